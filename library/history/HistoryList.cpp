/*
 * Holds the history rows in memory and moves them to and from text files: a load parses lines into
 * records, a played song goes to the file first and then into the list, and an export turns
 * records back into lines. Line format and comparisons come from the historyfile functions. The
 * tree and the groups refer to entries by their index in m_items, so ItemsChanged sorts again and
 * rebuilds a shown tree before RefreshList tells the view and the main window. Inserting, copying,
 * removing and clearing rows leave that last call to the caller.
 */
#include "library/history/HistoryList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "library/history/HistoryFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"

namespace {
constexpr int kNotifySwitchView = 8;
}

CHistoryList::CHistoryList(CListFrameServices* pServices) : m_pServices(pServices) {}

CHistoryList::~CHistoryList()
{
    DeleteAllItems();
}

// Falls back to a null service object, so RefreshList can post without testing the pointer.
CListFrameServices& CHistoryList::Services() const
{
    return m_pServices ? *m_pServices : NullListFrameServices();
}

QString CHistoryList::DefaultFilePath()
{
    return GetDocumentsAppPath(QStringLiteral("History")) + QStringLiteral("/History.txt");
}

const _ITEMINFO* CHistoryList::GetItem(int n) const
{
    return n >= 0 && n < GetItemCount() ? m_items[n].get() : nullptr;
}

_ITEMINFO* CHistoryList::GetItem(int n)
{
    return n >= 0 && n < GetItemCount() ? m_items[n].get() : nullptr;
}

void CHistoryList::AppendPlayedSong(const QString& strLine)
{
    AppendPlayedSong(strLine, QDateTime::currentDateTime());
}

// The file is written before the list is touched, so a failed append leaves the rows as they were.
void CHistoryList::AppendPlayedSong(const QString& strLine, const QDateTime& when)
{
    if (m_strLoadFile.isEmpty())
        return;
    // Only an existing file takes the song: a missing one is not made here (the view makes it).
    if (!QFileInfo(NativePath(m_strLoadFile)).isFile())
        return;
    const int n = GetItemCount();
    QStringList values;
    // One call builds both the file line and the row values, so the two carry the same date and
    // time. With 3 items the new row is numbered 4 and inserted at index 3.
    const QString line = historyfile::FormatPlayedLine(strLine, when, &values, n + 1);
    if (!historyfile::AppendLineDurably(m_strLoadFile, line, false)) {
        PrintMessage("History: cannot append to %s\n", qUtf8Printable(m_strLoadFile));
        return;
    }
    PrintMessage("History: %s\n", qUtf8Printable(line));
    // At the item count, not the row count: while the tree is shown the two differ.
    InsertHistoryRow(n, values);
    ItemsChanged();
    RefreshList();
}

BOOL CHistoryList::CreateHistoryFile(const QString&)
{
    m_strLastError.clear();
    if (m_strLoadFile.isEmpty())
        return FALSE;
    CStdioFileEx file;
    if (!file.Open(m_strLoadFile,
                   CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode)) {
        m_strLastError = QString::fromUtf16(historyfile::kErrCannotSave);
        return FALSE;
    }
    file.WriteString(QString::fromUtf16(historyfile::kHeaderLine) + QStringLiteral("\r\n;\r\n"));
    // The rows are dropped only once the close has succeeded; a failure before that returns with
    // the list still filled.
    if (!file.Close()) {
        m_strLastError = QString::fromUtf16(historyfile::kErrCannotSave);
        return FALSE;
    }
    DeleteAllItems();
    RefreshList();
    return TRUE;
}

// A file that cannot be read is logged and then treated as empty: no rows are added and the result
// is still TRUE.
BOOL CHistoryList::LoadHistoryFile(const QString& strPath)
{
    QFile file(NativePath(strPath));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    else
        PrintMessage("History: cannot read %s: %s\n", qUtf8Printable(strPath), qUtf8Printable(file.errorString()));
    int nDamaged = 0;
    const QStringList lines = historyfile::ReadHistoryLines(bytes, &nDamaged);
    if (nDamaged > 0)
        PrintMessage("History: %s has %d damaged lines; they are skipped\n", qUtf8Printable(strPath), nDamaged);
    int k = 0;
    for (const QString& line : lines) {
        ++k;
        // The first kept line gets number 1 and index 0. Rows still in the list would end up
        // behind the loaded ones, since the insert positions count from the front.
        InsertHistoryRow(k - 1, historyfile::RowValuesFromLine(line, k));
    }
    // The returned groups are not needed here; the call sorts the new rows by the group column and
    // makes it the sort column.
    if (m_nGroupByColumn > 1)
        ShowGroupView(m_nGroupByColumn);
    ItemsChanged();
    RefreshList();
    return TRUE;
}

BOOL CHistoryList::ExportHistoryFile(const QString& strPath)
{
    // An empty path or an empty list returns FALSE with no error text, so only a failed open or
    // close leaves a message.
    m_strLastError.clear();
    if (strPath.isEmpty() || m_items.empty())
        return FALSE;
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode)) {
        m_strLastError = QString::fromUtf16(historyfile::kErrCannotSave);
        return FALSE;
    }
    file.SeekToEnd();
    QString text;
    // Rows go out in the current item order, so an earlier sort shows in the exported block.
    for (const auto& p : m_items)
        text += historyfile::FormatExportLine(*p) + QStringLiteral("\r\n");
    text += QStringLiteral(";\r\n");
    file.WriteString(text);
    if (!file.Close()) {
        m_strLastError = QString::fromUtf16(historyfile::kErrCannotSave);
        return FALSE;
    }
    return TRUE;
}

bool CHistoryList::InsertHistoryRow(int nPosition, const QStringList& values)
{
    // A position out of range is pulled to the nearest end: 9 in a list of 3 appends at 3.
    nPosition = std::clamp(nPosition, 0, GetItemCount());
    auto p = std::make_unique<_ITEMINFO>(historyfile::BuildHistoryRow(values));
    m_items.insert(m_items.begin() + nPosition, std::move(p));
    return true;
}

void CHistoryList::InsertRowCopy(const QString&, int nPosition, const _ITEMINFO& entry)
{
    nPosition = std::clamp(nPosition, 0, GetItemCount());
    auto p = std::make_unique<_ITEMINFO>(entry);
    p->pObject = nullptr;  // what the entry owns stays with the source list
    p->pBlock = nullptr;
    // Another list's index text is not a history row number; it has no date or time.
    historyfile::SetDateTimeTexts(*p, QString::asprintf("%06d", nPosition + 1), QString(), QString());
    m_items.insert(m_items.begin() + nPosition, std::move(p));
    ItemsChanged();
}

void CHistoryList::DeleteAllItems()
{
    // Attachments are released while the records still exist; clear() then frees the records
    // themselves.
    for (auto& p : m_items)
        itemlist::ReleaseAttachments(*p);
    m_items.clear();
    m_tree.Clear();
}

void CHistoryList::RemoveItems(std::vector<int> items)
{
    std::sort(items.begin(), items.end());
    // A repeated index would otherwise delete the neighbour that moved into the freed place.
    items.erase(std::unique(items.begin(), items.end()), items.end());
    // Highest index first, so the ones still to come stay right: {4,1,4} becomes {1,4}, then 4
    // goes and 1 still names the same entry.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (*it < 0 || *it >= GetItemCount())
            continue;
        itemlist::ReleaseAttachments(*m_items[*it]);
        m_items.erase(m_items.begin() + *it);
    }
    ItemsChanged();
}

int CHistoryList::GetRowCount() const
{
    return m_tree.IsShown() ? static_cast<int>(m_tree.Rows().size()) : GetItemCount();
}

int CHistoryList::ItemOfRow(int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return -1;
    const int n = m_tree.ItemOfRow(nRow, GetItemCount());
    return n < GetItemCount() ? n : -1;
}

QString CHistoryList::GetRowText(int nRow, int nColumn) const
{
    const int nItem = ItemOfRow(nRow);
    if (nItem < 0)
        return QString();
    if (m_tree.IsShown() && nRow < static_cast<int>(m_tree.Rows().size())) {
        const HistoryTreeRow& row = m_tree.Rows()[nRow];
        if (nColumn == 0)
            return row.strLabel;
        // An open group row shows only its label; other tree rows fall through to the text of the
        // item they stand for.
        if (row.cState == '-')
            return QString();
    }
    return historyfile::CellText(*m_items[nItem], nColumn);
}

// Reorders the items only. Remembering the column and direction and rebuilding the tree are up to
// the caller.
void CHistoryList::SortItems(int nColumn, bool bAscending)
{
    SortHistoryRange(m_items, 0, GetItemCount(), nColumn, bAscending);
}

bool CHistoryList::OnColumnClick(int nColumn)
{
    if (nColumn < 1 || nColumn > 11 || nColumn == 10)
        return false;
    // Clicking 4, 4, 5 sorts by 4 ascending, 4 descending, then 5 ascending.
    if (nColumn == m_nSortColumn) {
        m_bAscending = !m_bAscending;
    } else {
        m_nSortColumn = nColumn;
        m_bAscending = true;
    }
    SortItems(m_nSortColumn, m_bAscending);
    m_tree.Rebuild(m_items, m_nSortColumn);
    RefreshList();
    return true;
}

bool CHistoryList::ClickTreeRow(int nRow)
{
    if (!m_tree.ToggleRow(m_items, nRow, m_nSortColumn))
        return false;
    RefreshList();
    return true;
}

std::vector<CHistoryList::Group> CHistoryList::ShowGroupView(int nColumn)
{
    m_nSortColumn = nColumn;
    SortItems(nColumn, m_bAscending);
    std::vector<Group> groups;
    std::vector<QString> keys;
    for (int i = 0; i < GetItemCount(); ++i) {
        const QString key = historyfile::GroupKey(*m_items[i], nColumn, false);
        // Looks through all keys so far, not just the last one: sorting ignores case but this
        // match does not, so "Anna" and "anna" form two groups whose items may alternate.
        auto it = std::find(keys.begin(), keys.end(), key);
        size_t g = static_cast<size_t>(it - keys.begin());
        if (it == keys.end()) {
            keys.push_back(key);
            groups.push_back({});
        }
        // These are indexes into the array as sorted now; a later sort, insert or removal makes
        // them stale.
        groups[g].items.push_back(i);
    }
    for (size_t g = 0; g < groups.size(); ++g)
        groups[g].strHeader = QStringLiteral("%1 : %2 items").arg(keys[g]).arg(groups[g].items.size());
    m_nGroupByColumn = nColumn;
    return groups;
}

void CHistoryList::ItemsChanged()
{
    if (!m_tree.IsShown())
        return;
    SortItems(m_nSortColumn, m_bAscending);
    m_tree.Rebuild(m_items, m_nSortColumn);
}

void CHistoryList::RefreshList()
{
    if (m_fnChanged)
        m_fnChanged();
    Services().PostThreadNotify(kNotifySwitchView, 5, 0);
}
