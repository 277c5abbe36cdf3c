#pragma once
// The saved layout of the browser list's columns ([CDirListView] ColumnHeaderCtrl):
// "(count,auto) : v,o,w v,o,w ..." with, for each column i, its visible flag, the column shown at
// display position i and its width. An older "[" form carries each column's display position instead.
#include <QString>

#include <vector>

struct DirColumnRecord {
    bool bVisible = true;
    int nWidth = 0;  // remembered width (only its low 16 bits are used when shown again)
};

struct DirColumnLayout {
    bool bAutoWidth = true;
    bool bOlderForm = false;    // "[": aMiddle holds display positions, not the column order
    std::vector<int> aVisible;  // per column
    std::vector<int> aMiddle;   // per position (order) or per column (older form)
    std::vector<int> aWidth;    // per column
};

// aOrder[i] = the column at display position i; aWidth = current widths (0 for hidden columns);
// aDefault = default widths, written for a column whose width is 0.
QString FormatColumnState(const std::vector<DirColumnRecord>& records, const std::vector<int>& aOrder,
                          const std::vector<int>& aWidth, const std::vector<int>& aDefault, bool bAutoWidth);
// False (and the layout untouched) when the value is not of either form or holds another count.
bool ParseColumnState(const QString& strValue, int nColumnCount, DirColumnLayout& layout);

class CIniFile;
// The application's settings file, or the default one when none is set (tests, tools).
CIniFile* BrowserIniFile();
