#pragma once
// The header layout of a song list as kept in the settings file: section "CRevListView", key
// "ColumnHeaderCtrl%02d" with the list id; text "(count,auto) : shown,order,width ...". The older
// form begins with "[" and gives each column's display position instead of the order array.
#include <QString>

#include <vector>

namespace itemlist {

constexpr int kColumnCount = 21;

// Header texts and default widths of the columns (column 0 is the check box).
QString ColumnHeaderText(int nColumn);
int ColumnTableWidth(int nColumn, bool bCheckBoxes);
// Qt alignment flags of a column's cells (left, centre or right).
int ColumnAlignment(int nColumn);

// The settings key of a list id: "ColumnHeaderCtrl00" .. "ColumnHeaderCtrl12", "ColumnHeaderCtrl-1".
QString HeaderLayoutKey(int nListId);

struct HeaderLayout {
    bool bAutoWidth = true;
    std::vector<bool> shown;  // per column
    std::vector<int> order;   // order[i] = the column shown at display position i
    std::vector<int> widths;  // per column; 0 for a hidden column
};

// widths of 0 are written as the column's table width.
QString FormatHeaderLayout(const HeaderLayout& layout, bool bCheckBoxes);
// False (out untouched) when the text is empty, of another column count, of another first character
// or cut short; the columns then keep the table layout.
bool ParseHeaderLayout(const QString& text, int nColumns, HeaderLayout& out);

// Columns the Write and interlude lists always hide (and offer no menu entry for).
bool IsFixedHiddenColumn(int nListId, int nColumn);

}  // namespace itemlist
