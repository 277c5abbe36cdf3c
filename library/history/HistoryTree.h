#pragma once
// The three-level tree that the history list shows in its first column while it is sorted by any
// column but Index: level 0 groups by the sorted column, level 1 by date (by singer when sorted by
// date), level 2 one song a row. Plain rows over the list's item array; the list draws them.
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

#include "lists/ItemInfo.h"

using HistoryItems = std::vector<std::unique_ptr<_ITEMINFO>>;

struct HistoryTreeRow {
    char cState = '+';                  // '+' closed group, '-' open group, '=' song row
    char szMarks[3] = {'x', 'x', 'x'};  // per level: 'o' a later sibling follows, 'x' the last one
    int nLevel = 0;
    int nFirst = 0;  // item index of the group's first song, or the row's song
    int nCount = 1;  // open group: rows under it; closed group: songs; song row: 1
    int nSongs = 1;  // songs of the group
    int nRange = 0;  // size of the range the row was built from
    QRect rcBox;     // plus/minus box, set when drawn
    QString strLabel;
};

class CHistoryTree {
public:
    bool IsShown() const { return !m_rows.empty(); }
    void Clear() { m_rows.clear(); }
    const std::vector<HistoryTreeRow>& Rows() const { return m_rows; }
    HistoryTreeRow* Row(int n) { return n >= 0 && n < static_cast<int>(m_rows.size()) ? &m_rows[n] : nullptr; }

    // Group rows of items s .. s+n-1 at a level by a key column (appended to out). Reports whether
    // groups count (at least two items in the range and a group was made).
    static bool BuildGroups(const HistoryItems& items, int s, int n, int nLevel, int nColumn,
                            const char szParentMarks[3], std::vector<HistoryTreeRow>& out);

    // After the whole array was sorted by the sort column: no tree for Index (column 1), else the
    // level-0 groups, each group's songs sorted by date (by customer when sorted by date).
    void Rebuild(HistoryItems& items, int nSortColumn);

    // A click on a group's box: opens or closes it. Returns whether the rows changed.
    bool ToggleRow(HistoryItems& items, int nRow, int nSortColumn);

    // The item a control row stands for (-1 none).
    int ItemOfRow(int nRow, int nItemCount) const;

private:
    std::vector<HistoryTreeRow> m_rows;
};

// Sorts items [first, first + count) by a column (stable; descending reverses).
void SortHistoryRange(HistoryItems& items, int nFirst, int nCount, int nColumn, bool bAscending);
