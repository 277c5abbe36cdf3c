/*
 * Turns a sorted array of history items into collapsible group rows and keeps them in step as
 * groups open and close. Rebuild makes the top groups and sorts the songs inside each by a second
 * key; ToggleRow then inserts or erases the rows under one group. Rows refer to songs by array
 * index, so after songs are added, removed or moved between groups the rows must be rebuilt or
 * cleared.
 */
#include "library/history/HistoryTree.h"

#include <algorithm>

#include "library/history/HistoryFile.h"

void SortHistoryRange(HistoryItems& items, int nFirst, int nCount, int nColumn, bool bAscending)
{
    const int nEnd = std::min<int>(nFirst + nCount, static_cast<int>(items.size()));
    if (nFirst < 0 || nFirst >= nEnd)
        return;
    std::stable_sort(items.begin() + nFirst, items.begin() + nEnd,
                     [&](const std::unique_ptr<_ITEMINFO>& a, const std::unique_ptr<_ITEMINFO>& b) {
                         const int c = historyfile::CompareItems(*a, *b, nColumn);
                         // Descending swaps the test instead of reversing the result, so items
                         // that compare equal keep their earlier order both ways.
                         return bAscending ? c < 0 : c > 0;
                     });
}

bool CHistoryTree::BuildGroups(const HistoryItems& items, int s, int n, int nLevel, int nColumn,
                               const char szParentMarks[3], std::vector<HistoryTreeRow>& out)
{
    if (nLevel >= 2)
        return false;
    const size_t nBefore = out.size();
    const int nEnd = std::min<int>(s + n, static_cast<int>(items.size()));
    int i = std::max(s, 0);
    while (i < nEnd) {
        // Only neighbours with the same trimmed key join, so the range has to be sorted by nColumn
        // already; songs with a blank key get no row.
        const QString key = historyfile::GroupKey(*items[i], nColumn, true).trimmed();
        int j = i + 1;
        while (j < nEnd && historyfile::GroupKey(*items[j], nColumn, true).trimmed() == key)
            ++j;
        if (!key.isEmpty()) {
            HistoryTreeRow row;
            std::copy(szParentMarks, szParentMarks + 3, row.szMarks);
            row.szMarks[nLevel] = 'o';
            row.cState = '+';
            row.nLevel = nLevel;
            row.nFirst = i;
            row.nCount = row.nSongs = j - i;
            row.nRange = n;
            row.strLabel = QStringLiteral("(%1) %2").arg(j - i).arg(key);
            out.push_back(row);
        }
        i = j;
    }
    // Each group was first marked as having a later sibling; the last one made is corrected here,
    // which also holds when blank keys end the range.
    if (out.size() > nBefore)
        out.back().szMarks[nLevel] = 'x';
    return n >= 2 && out.size() > nBefore;
}

void CHistoryTree::Rebuild(HistoryItems& items, int nSortColumn)
{
    m_rows.clear();
    if (nSortColumn <= 1)
        return;
    const char szFresh[3] = {'x', 'x', 'x'};
    if (BuildGroups(items, 0, static_cast<int>(items.size()), 0, nSortColumn, szFresh, m_rows)) {
        const int nInner = nSortColumn == 2 ? 3 : 2;
        // ToggleRow groups by this same column when a top group opens, so each group's songs must
        // already be in that order.
        for (const HistoryTreeRow& row : m_rows)
            SortHistoryRange(items, row.nFirst, row.nSongs, nInner, true);
    }
}

bool CHistoryTree::ToggleRow(HistoryItems& items, int nRow, int nSortColumn)
{
    HistoryTreeRow* pRow = Row(nRow);
    if (!pRow || pRow->cState == '=' || pRow->nSongs < 2)
        return false;
    const int nLevel = pRow->nLevel;
    if (pRow->cState == '-') {
        auto it = m_rows.begin() + nRow + 1;
        auto itEnd = it;
        while (itEnd != m_rows.end() && itEnd->nLevel > nLevel)
            ++itEnd;
        m_rows.erase(it, itEnd);
        pRow = &m_rows[nRow];
        pRow->cState = '+';
        pRow->nCount = pRow->nSongs;
        return true;
    }

    const HistoryTreeRow parent = *pRow;
    std::vector<HistoryTreeRow> children;
    const int nKeyColumn = nSortColumn == 2 ? 3 : 2;
    // Fails for a level 1 parent, whose children would be at level 2, or when all second keys are
    // blank; then each song gets its own row.
    if (!BuildGroups(items, parent.nFirst, parent.nSongs, nLevel + 1, nKeyColumn, parent.szMarks, children)) {
        children.clear();
        int nLabelColumn = nSortColumn;
        if (nLevel != 0) {
            // Sorted by title (4), songs at the last level are labelled and ordered by customer
            // (3), otherwise by title. The sort stays inside the parent's range, so sibling groups
            // keep their indexes.
            nLabelColumn = nSortColumn == 4 ? 3 : 4;
            SortHistoryRange(items, parent.nFirst, parent.nSongs, nLabelColumn, true);
        }
        for (int k = 0; k < parent.nSongs; ++k) {
            const int nItem = parent.nFirst + k;
            if (nItem >= static_cast<int>(items.size()))
                break;
            HistoryTreeRow song;
            std::copy(parent.szMarks, parent.szMarks + 3, song.szMarks);
            song.szMarks[nLevel + 1] = k + 1 < parent.nSongs ? 'o' : 'x';
            song.cState = '=';
            song.nLevel = nLevel + 1;
            song.nFirst = nItem;
            song.nCount = song.nSongs = 1;
            song.nRange = parent.nSongs;
            song.strLabel = historyfile::GroupKey(*items[nItem], nLabelColumn, true);
            children.push_back(song);
        }
    }
    m_rows[nRow].cState = '-';
    m_rows[nRow].nCount = static_cast<int>(children.size());
    m_rows.insert(m_rows.begin() + nRow + 1, children.begin(), children.end());
    return true;
}

int CHistoryTree::ItemOfRow(int nRow, int nItemCount) const
{
    if (nRow < 0)
        return -1;
    // A group row answers with its first song; with no tree, row and item numbers are the same.
    if (nRow < static_cast<int>(m_rows.size()))
        return m_rows[nRow].nFirst;
    return nRow < nItemCount ? nRow : -1;
}
