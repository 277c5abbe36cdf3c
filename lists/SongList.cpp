/*
 * Keeps a list of song records in order, together with the state that refers to them by position:
 * the rows of an active search, the play cursor and the search index. A row is what the user sees
 * and a position is an index into m_items; the two differ while a search is on, so callers convert
 * with MapRowToItem and MapItemToRow. Structural edits such as AdoptItem and RemoveItems flush
 * pending flags first, change the records, correct the position-based state, and call Changed last
 * so that listeners see a consistent list. File checks are put off until a record is fetched by
 * row or its path is wanted.
 */
#include "lists/SongList.h"

#include <QChar>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <cstdint>
#include <string>
#include <thread>
#include <string_view>

#include "lists/ItemLine.h"
#include "lists/SongListParts.h"
#include "shell/Log.h"

using namespace itemlist;

namespace {

// "D:\Songs" with the letter E gives "E:\Songs". A folder without a drive prefix, such as a
// network path, gives an empty string, which callers skip.
QString ReplaceDrive(const QString& folder, QChar letter)
{
    if (folder.size() >= 2 && folder.at(1) == u':')
        return QString(letter) + folder.mid(1);
    return QString();
}

}  // namespace

CSongList::CSongList(int nListId) : m_nListId(nListId), m_pServices(&NullListFrameServices())
{
    m_random = [] { return std::rand(); };
}

CSongList::~CSongList()
{
    // Attachments are released by hand here, in RemoveItems and in DeleteAllItems. This works
    // because inserting clears the pointers in the other copy, so two records do not hold the same
    // attachment.
    for (_ITEMINFO& item : m_items)
        ReleaseAttachments(item);
}

void CSongList::SetServices(CListFrameServices* pServices)
{
    m_pServices = pServices ? pServices : &NullListFrameServices();
}

void CSongList::Changed()
{
    if (m_changed)
        m_changed();
    if (m_contentChanged)
        m_contentChanged();
}

// ---- records and rows ----------------------------------------------------------------------------

int CSongList::GetShownCount() const
{
    return m_bSearchOn ? static_cast<int>(m_filterRows.size()) : GetItemCount();
}

int CSongList::MapRowToItem(int nRow) const
{
    // A row outside the search result is returned unchanged, so the caller has to check the range
    // itself.
    if (m_bSearchOn && nRow >= 0 && nRow < static_cast<int>(m_filterRows.size()))
        return m_filterRows[static_cast<size_t>(nRow)];
    return nRow;
}

int CSongList::MapItemToRow(int nPos) const
{
    if (nPos < 0 || nPos >= GetItemCount())
        return -1;
    if (!m_bSearchOn)
        return nPos;
    // The binary search serves a result in position order, and its answer counts only if the entry
    // really equals nPos. For rows {7, 2, 5} and position 2 it stops at 7, and the linear search
    // then finds row 1.
    const auto it = std::lower_bound(m_filterRows.begin(), m_filterRows.end(), nPos);
    if (it != m_filterRows.end() && *it == nPos)
        return static_cast<int>(it - m_filterRows.begin());
    // A sorted search result is not in position order.
    const auto lin = std::find(m_filterRows.begin(), m_filterRows.end(), nPos);
    return lin == m_filterRows.end() ? -1 : static_cast<int>(lin - m_filterRows.begin());
}

_ITEMINFO* CSongList::GetItemAtRow(int nRow)
{
    // Without this test, row 5 of a three-row search result would pass through MapRowToItem
    // unchanged and return the unrelated record at position 5.
    if (m_bSearchOn && nRow >= static_cast<int>(m_filterRows.size()))
        return nullptr;
    const int nPos = MapRowToItem(nRow);
    if (nPos < 0 || nPos >= GetItemCount())
        return nullptr;
    ApplyFlags(static_cast<size_t>(nPos));
    // The caller may change the record: the search folds it again and sees whether its text changed.
    m_searchIndex.MarkChanged(nPos);
    _ITEMINFO& item = m_items[static_cast<size_t>(nPos)];
    // This can look for the file and rewrite the record's folder and flags, so fetching by row
    // costs more than ItemAt, which does no file check.
    RunPendingFileCheck(item);
    return &item;
}

const _ITEMINFO* CSongList::ItemAt(int nPos) const
{
    if (nPos < 0 || nPos >= GetItemCount())
        return nullptr;
    ApplyFlags(static_cast<size_t>(nPos));
    return &m_items[static_cast<size_t>(nPos)];
}

// The caller may write to the record in ways this method cannot see, so the search text, the
// current result and the highlight state are all treated as possibly out of date. The pointer goes
// into m_items and is invalid once records are inserted or removed.
_ITEMINFO* CSongList::MutableItemAt(int nPos)
{
    if (nPos < 0 || nPos >= GetItemCount())
        return nullptr;
    ApplyFlags(static_cast<size_t>(nPos));
    m_searchIndex.MarkChanged(nPos);
    m_bResultCurrent = false;
    m_bMayHaveHighlight = true;
    return &m_items[static_cast<size_t>(nPos)];
}

// Expects positions from before the insertion. Inserting at 3 turns rows {1, 3, 6} into {1, 4, 7}
// and a cursor at 3 into 4; a cursor of -1 stays. The new record itself gets no row here.
void CSongList::ShiftAfterInsert(int nPos)
{
    for (int& r : m_filterRows)
        if (r >= nPos)
            ++r;
    if (m_nCursor >= nPos)
        ++m_nCursor;
    m_bResultCurrent = false;
}

int CSongList::InsertItem(int nPos, const _ITEMINFO& item)
{
    _ITEMINFO copy = item;
    // The caller's record keeps its attachments, and the stored copy starts without them.
    copy.pObject = nullptr;
    copy.pBlock = nullptr;
    return AdoptItem(nPos, std::move(copy));
}

int CSongList::AdoptItem(int nPos, _ITEMINFO&& item)
{
    // A position out of range means append, which is why the position really used is returned.
    if (nPos < 0 || nPos > GetItemCount())
        nPos = GetItemCount();
    // ApplyFlags works by position, so pending flags have to be written before the insertion
    // shifts the records.
    FlushFlags();
    StampListId(item, m_nListId);
    ShiftAfterInsert(nPos);
    m_bMayHaveHighlight = m_bMayHaveHighlight || (item.dwFlags & ITEM_HIGHLIGHTED);
    m_items.insert(m_items.begin() + nPos, item);
    m_searchIndex.Inserted(nPos);
    // The insertion copied the record, pointers included. Clearing them in the source leaves the
    // list as the sole holder; otherwise the attachments could be released twice.
    item.pObject = nullptr;
    item.pBlock = nullptr;
    Changed();
    return nPos;
}

void CSongList::AppendItems(std::vector<_ITEMINFO>&& items)
{
    FlushFlags();
    for (_ITEMINFO& item : items) {
        StampListId(item, m_nListId);
        m_bMayHaveHighlight = m_bMayHaveHighlight || (item.dwFlags & ITEM_HIGHLIGHTED);
    }
    const size_t nAdded = items.size();
    if (m_items.empty()) {
        // A whole list loaded at once is taken over, not copied: its records are large.
        m_items = std::move(items);
    } else {
        m_items.insert(m_items.end(), items.begin(), items.end());
    }
    // After the move the source vector's contents are unspecified, and after the copy its records
    // still carry the attachment pointers. Clearing it gives the caller an empty vector in both
    // cases.
    items.clear();
    m_searchIndex.Appended(m_items.size());
    // A large list loaded has its titles and artists folded for the search now, while it loads, so
    // the first keystroke does not wait for it.
    if (nAdded > 4096)
        m_searchIndex.Refresh(m_items, SEARCH_TITLE_ARTIST);
    m_bResultCurrent = false;
    Changed();
}

// Accepts positions in any order; duplicates and values out of range are ignored, and if nothing
// valid remains no listener is called.
void CSongList::RemoveItems(std::vector<int> positions)
{
    const int n = GetItemCount();
    std::vector<char> removed(static_cast<size_t>(n), 0);
    bool bAny = false;
    for (int p : positions) {
        if (p >= 0 && p < n && !removed[static_cast<size_t>(p)]) {
            removed[static_cast<size_t>(p)] = 1;
            bAny = true;
        }
    }
    if (!bAny)
        return;
    FlushFlags();
    // Maps old positions to new ones, with -1 for a removed record. Removing 1 and 3 from five
    // records gives {0, -1, 1, -1, 2}, so rows {1, 2, 4} become {1, 2}, a cursor at 4 moves to 2
    // and a cursor at 3 becomes -1.
    std::vector<int> newIndex(static_cast<size_t>(n), -1);
    int w = 0;
    for (int r = 0; r < n; ++r) {
        _ITEMINFO& item = m_items[static_cast<size_t>(r)];
        if (removed[static_cast<size_t>(r)]) {
            ReleaseAttachments(item);
            continue;
        }
        newIndex[static_cast<size_t>(r)] = w;
        if (w != r)
            m_items[static_cast<size_t>(w)] = item;
        ++w;
    }
    // The records cut off here were either released above or copied to a lower slot, so their
    // attachments must not be released again.
    m_items.resize(static_cast<size_t>(w));
    m_searchIndex.Removed(newIndex, static_cast<size_t>(w));
    std::vector<int> rows;
    rows.reserve(m_filterRows.size());
    for (int r : m_filterRows)
        if (r >= 0 && r < n && newIndex[static_cast<size_t>(r)] >= 0)
            rows.push_back(newIndex[static_cast<size_t>(r)]);
    m_filterRows.swap(rows);
    m_nCursor = (m_nCursor >= 0 && m_nCursor < n) ? newIndex[static_cast<size_t>(m_nCursor)] : -1;
    m_bResultCurrent = false;
    Changed();
}

void CSongList::DeleteRows(std::vector<int> positions, bool bDropRowSet)
{
    if (positions.empty())
        return;
    // Sorting and removing duplicates keeps a position listed twice from being sent to the server
    // twice.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    // The deletions are sent before RemoveItems because SendQueueDelete needs the records.
    // bDropRowSet suppresses the messages but not the local removal.
    if (IsQueue() && m_pServices->IsWebSocketConnected() && !bDropRowSet) {
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            if (const _ITEMINFO* p = ItemAt(*it))
                m_pServices->SendQueueDelete(*p);
    }
    RemoveItems(positions);
    ReapplyQueueFilter();
    if (IsQueue()) {
        m_pServices->PostThreadNotify(12, 3, 0);
        if (m_pServices->IsRequestEnabled())
            m_pServices->PostThreadNotify(10, 5, 0);
    }
}

void CSongList::DeleteAllItems()
{
    for (_ITEMINFO& item : m_items)
        ReleaseAttachments(item);
    m_items.clear();
    // Pending flags are dropped rather than flushed, since the records they were meant for are
    // gone.
    m_flagPlan = FlagPlan::NONE;
    m_flagStamp.clear();
    m_passMark.clear();
    m_searchIndex.Invalidate();
    m_filterRows.clear();
    m_nCursor = -1;
    m_bResultCurrent = false;
    // A customer search outlives the emptying of the list: its field and text stay set, and with
    // no rows left the shown count is 0. Other searches are switched off.
    if (m_nSearchField != SEARCH_CUSTOMER) {
        m_bSearchOn = false;
        m_nSearchField = SEARCH_NONE;
        m_strSearchText.clear();
    }
    Changed();
}

void CSongList::RefreshList()
{
    if (IsQueue())
        m_pServices->SetReserveMode(true);
    Changed();
    m_pServices->PostThreadNotify(8, 4, m_nListId);
}

// ---- numbering and rows --------------------------------------------------------------------------

int CSongList::GetMaxIndexNumber() const
{
    int nMax = 0;
    for (const _ITEMINFO& item : m_items)
        nMax = std::max(nMax, IndexNumber(item));
    return nMax;
}

// Mode 1 numbers the shown rows from nFirstRow on, so a search limits which records change; other
// modes close gaps instead. With first row 4, a start number of 0 gives 5, 6, 7 from the row
// itself, while a start number of 10 gives 10, 11, 12.
void CSongList::RenumberItems(int nMode, int nFirstRow, int nStartNumber)
{
    if (nMode != 1) {
        CloseGaps();
        return;
    }
    const int nShown = GetShownCount();
    int nNumber = nStartNumber;
    for (int row = std::max(0, nFirstRow); row < nShown; ++row) {
        _ITEMINFO* p = MutableItemAt(MapRowToItem(row));
        if (!p)
            continue;
        SetIndexNumberKeepingPart(*p, nStartNumber == 0 ? row + 1 : nNumber);
        ++nNumber;
    }
    Changed();
}

// Replaces the numbers with their rank, without moving records or touching those numbered 0 or
// below. Numbers 3, 0, 7, 3 become 1, 0, 3, 2: the stable sort lets the earlier of two equal
// numbers rank first.
void CSongList::CloseGaps()
{
    std::vector<int> numbered;
    for (int i = 0; i < GetItemCount(); ++i)
        if (IndexNumber(m_items[static_cast<size_t>(i)]) > 0)
            numbered.push_back(i);
    std::stable_sort(numbered.begin(), numbered.end(), [&](int a, int b) {
        return IndexNumber(m_items[static_cast<size_t>(a)]) < IndexNumber(m_items[static_cast<size_t>(b)]);
    });
    int nRank = 0;
    for (int pos : numbered) {
        _ITEMINFO& item = m_items[static_cast<size_t>(pos)];
        ++nRank;
        if (IndexNumber(item) != nRank)
            SetIndexNumberKeepingPart(item, nRank);
    }
    Changed();
}

// Ranks by list position rather than by old number: 5, 0, 2 becomes 1, 0, 2, where CloseGaps would
// give 2, 0, 1. Listeners are not called, so the caller has to do that.
void CSongList::NumberInListOrder()
{
    int nNumber = 0;
    for (_ITEMINFO& item : m_items) {
        if (IndexNumber(item) <= 0)
            continue;
        ++nNumber;
        if (IndexNumber(item) != nNumber)
            SetIndexNumberKeepingPart(item, nNumber);
    }
}

// Finds the record by the number in parentheses in its index text: "3 (12)" answers to 12, not to
// 3, and text without a parenthesis is not matched. The first match is used.
bool CSongList::MoveItemByNumber(int nSongNumber, int nOperation)
{
    if (nSongNumber == 0)
        return false;
    FlushFlags();
    int nFound = -1;
    for (int i = 0; i < GetItemCount() && nFound < 0; ++i) {
        const _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        if (!(item.dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)))
            continue;
        const QString index = Text(item.szIndex);
        const qsizetype open = index.indexOf(u'(');
        if (open >= 0 && LeadingNumber(index.mid(open + 1)) == nSongNumber)
            nFound = i;
    }
    if (nFound < 0)
        return false;
    // The copy is needed because the erase below destroys the record before it is put back.
    _ITEMINFO copy = m_items[static_cast<size_t>(nFound)];
    const int n = GetItemCount();
    int nTarget = -1;
    switch (nOperation) {
    case MOVE_REMOVE: break;
    case MOVE_UP: nTarget = nFound > 0 ? nFound - 1 : nFound; break;
    case MOVE_DOWN: nTarget = nFound < n - 1 ? nFound + 1 : nFound; break;
    case MOVE_TOP: nTarget = 0; break;
    case MOVE_END: nTarget = n - 1; break;
    default: return false;
    }
    // Must be asked before the records move, as nFound then refers to a different place.
    const bool bCursor = GetPlayCursor() == nFound;
    if (nOperation == MOVE_REMOVE) {
        RemoveItem(nFound);
    } else if (nTarget != nFound) {
        // nTarget is the final position, so it needs no correction after the erase. With five
        // records, moving position 1 to the end gives target 4, which is the end of the remaining
        // four. Moving the first record up or the last one down changes no order but still
        // renumbers and refreshes.
        m_items.erase(m_items.begin() + nFound);
        m_items.insert(m_items.begin() + nTarget, copy);
        m_searchIndex.Invalidate();
        m_nCursor = bCursor ? nTarget : -1;
    }
    ReapplyQueueFilter();
    // The Queue's numbers are positions: after a move they follow the new order.
    NumberInListOrder();
    m_bResultCurrent = false;
    RefreshList();
    return true;
}

bool CSongList::RemoveItemByNumber(int nNumber, int nPair)
{
    FlushFlags();
    int nFound = -1;
    for (int i = 0; i < GetItemCount() && nFound < 0; ++i) {
        const _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        if (!(item.dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)))
            continue;
        const QString index = Text(item.szIndex);
        // With a pair, "2-15" matches pair 2 and number 15; just the one character before the dash
        // is read, so the pair is a single digit.
        if (nPair != 0) {
            const qsizetype dash = index.indexOf(u'-');
            if (dash >= 0 && LeadingNumber(index.mid(std::max<qsizetype>(0, dash - 1))) == nPair &&
                LeadingNumber(index.mid(dash + 1)) == nNumber)
                nFound = i;
        } else if (nNumber != 0) {
            // Without a pair, the number in parentheses takes precedence: "3 (12)" is compared as
            // 12 and a plain "7" as 7.
            const qsizetype open = index.indexOf(u'(');
            const int n = open >= 0 ? LeadingNumber(index.mid(open + 1)) : LeadingNumber(index);
            if (n == nNumber)
                nFound = i;
        } else {
            // With both arguments 0, the first record that passes the flag test is taken.
            nFound = i;
        }
    }
    if (nFound < 0)
        return false;
    RemoveItem(nFound);
    ReapplyQueueFilter();
    CloseGaps();
    return true;
}

bool CSongList::RemoveItemById(LONGLONG llId)
{
    FlushFlags();
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_items[static_cast<size_t>(i)].llUniqueId == llId) {
            // Positions shift after the removal, so the loop ends here; a second record with the
            // same id would stay.
            RemoveItem(i);
            return true;
        }
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        item.nPosition = i + 1;
        SetText(item.szIndex, QString::number(i + 1) + QStringLiteral(" (") + Text(item.szSourceTag) + u')');
    }
    Changed();
    return false;
}

void CSongList::ReorderByIdList(const std::vector<LONGLONG>& ids)
{
    FlushFlags();
    m_searchIndex.Invalidate();
    int k = 0;
    for (LONGLONG id : ids) {
        // An id that matches no record still uses up a number. Records not named in the list keep
        // their old position value and are sorted in among the rest: for A, B, C at 1, 2, 3 and
        // ids {C, A}, C gets 1 and A gets 2, and the stable sort yields C, A, B.
        ++k;
        for (_ITEMINFO& item : m_items) {
            if (item.llUniqueId == id) {
                item.nPosition = k;
                SetText(item.szIndex, QString::number(k) + QStringLiteral(" (") + Text(item.szSourceTag) + u')');
                break;
            }
        }
    }
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const _ITEMINFO& a, const _ITEMINFO& b) { return a.nPosition < b.nPosition; });
    m_nCursor = -1;
    m_bResultCurrent = false;
    ReapplySearch();
    Changed();
}

int CSongList::InsertRemoteItem(int nPos, const _ITEMINFO& source)
{
    _ITEMINFO item = source;
    item.pObject = nullptr;
    item.pBlock = nullptr;
    // The play cursor and highlight describe the sender's list, so they are not carried over into
    // this one.
    item.dwFlags = (item.dwFlags | ITEM_EXTRA) & ~(ITEM_PLAY_CURSOR | ITEM_HIGHLIGHTED);
    const QString tag = Text(item.szSourceTag);
    // Position 4 with tag "12" gives "4 (12)", the form in which MoveItemByNumber looks for its
    // number. A tag without a leading number leaves the index text as received.
    if (LeadingNumber(tag) != 0)
        SetText(item.szIndex, QString::number(item.nPosition) + QStringLiteral(" (") + tag + u')');
    if (m_pServices->IsRotation()) {
        const QString customer = Text(item.szCustomer);
        // In rotation a singer's songs stay together: for customers A, B, A, C a new song of A
        // goes to position 3, after A's last one. A customer not yet listed keeps the requested
        // position.
        for (int i = GetItemCount() - 1; i >= 0; --i) {
            if (Text(m_items[static_cast<size_t>(i)].szCustomer) == customer) {
                nPos = i + 1;
                break;
            }
        }
    }
    return AdoptItem(nPos, std::move(item));
}

bool CSongList::SetItemField(int nRow, int nKind, const QString& text)
{
    _ITEMINFO* p = GetItemAtRow(nRow);
    if (!p)
        return false;
    // GetItemAtRow marks the search text but leaves the current result as valid, so that is
    // withdrawn here.
    m_bResultCurrent = false;
    // The namespace has to be named, because the member function of the same name hides the free
    // one.
    const bool bKnown = itemlist::SetItemField(*p, nKind, text);
    if (bKnown)
        Changed();
    return bKnown;
}

QString CSongList::GetCellText(int nRow, int nKind)
{
    const _ITEMINFO* p = GetItemAtRow(nRow);
    return p ? FormatCellText(*p, nKind) : QString();
}

bool CSongList::IsItemMarked(int nPos) const
{
    const _ITEMINFO* p = ItemAt(nPos);
    return p && (p->dwFlags & ITEM_MARKED);
}

void CSongList::SetItemMarked(int nPos, bool bOn)
{
    if (nPos < 0 || nPos >= GetItemCount())
        return;
    _ITEMINFO& item = m_items[static_cast<size_t>(nPos)];
    if (bOn)
        item.dwFlags |= ITEM_MARKED;
    else
        item.dwFlags &= ~ITEM_MARKED;
    Changed();
}

int CSongList::FindCloudItem(int nCloudNumber) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        const _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        // The flag is tested as well, since the number alone could also match a record that is not
        // a cloud song.
        if ((item.dwFlags & ITEM_CLOUD) && item.nCloudNumber == nCloudNumber)
            return i;
    }
    return -1;
}

int CSongList::HighlightNumber(int nNumber)
{
    FlushFlags();
    int nFound = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        // The old highlight is cleared in the same pass, so the loop has to run to the end even
        // after a match. If several records share the number, the first one gets the highlight.
        item.dwFlags &= ~ITEM_HIGHLIGHTED;
        if (nFound < 0 && IndexNumber(item) == nNumber) {
            item.dwFlags |= ITEM_HIGHLIGHTED;
            nFound = i;
            m_bMayHaveHighlight = true;
        }
    }
    Changed();
    return nFound;
}

void CSongList::ClearHighlight()
{
    FlushFlags();
    for (_ITEMINFO& item : m_items)
        item.dwFlags &= ~ITEM_HIGHLIGHTED;
    Changed();
}

// ---- commands ------------------------------------------------------------------------------------

QString CSongList::CheckDuplicateIndexes() const
{
    std::vector<std::pair<int, QString>> indexes;
    indexes.reserve(m_items.size());
    for (const _ITEMINFO& item : m_items)
        indexes.emplace_back(IndexNumber(item), ShownIndex(item));
    std::stable_sort(indexes.begin(), indexes.end());
    QStringList dups;
    // Equal numbers are neighbours after the sort, and each one after the first is reported: 5, 3,
    // 5, 5 lists two entries.
    for (size_t i = 1; i < indexes.size(); ++i)
        if (indexes[i].first == indexes[i - 1].first)
            dups << indexes[i].second;
    if (dups.isEmpty())
        return QStringLiteral("No duplicate indexes.");
    return QStringLiteral("Duplicate index : ") + dups.join(u',');
}

// An empty selection stands for the whole list. ExchangeTitleArtist does not use this, so there an
// empty selection swaps nothing.
static std::vector<int> AllOr(const std::vector<int>& positions, int n)
{
    if (!positions.empty())
        return positions;
    std::vector<int> all(static_cast<size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

void CSongList::IndexWithFilename(const std::vector<int>& positions)
{
    for (int pos : AllOr(positions, GetItemCount())) {
        _ITEMINFO* p = MutableItemAt(pos);
        if (!p)
            continue;
        const QString name = MainFileName(*p);
        int nNumber = 0;
        // "0123 Song.mp3" gives 123, and a name without leading digits gives 0. isDigit also
        // accepts digits of other scripts, for which subtracting '0' would give nonsense, hence
        // the limit to ASCII.
        for (qsizetype i = 0; i < name.size() && name.at(i).isDigit() && name.at(i).unicode() < 0x80; ++i)
            nNumber = nNumber * 10 + (name.at(i).unicode() - u'0');
        SetIndexNumberKeepingPart(*p, nNumber);
    }
    Changed();
}

void CSongList::ExchangeTitleArtist(const std::vector<int>& positions)
{
    for (int pos : positions) {
        _ITEMINFO* p = MutableItemAt(pos);
        if (p)
            std::swap(p->szTitle, p->szArtist);
    }
    Changed();
}

bool CSongList::SetLanguage(const std::vector<int>& positions, const QString& code)
{
    bool bChanged = false;
    for (int pos : AllOr(positions, GetItemCount())) {
        _ITEMINFO* p = MutableItemAt(pos);
        // Listeners are called only if some record really had a different code.
        if (p && Text(p->szLanguage) != code) {
            SetText(p->szLanguage, code);
            bChanged = true;
        }
    }
    if (bChanged)
        Changed();
    return bChanged;
}

bool CSongList::NameFromPattern(const QStringList& pattern, const std::vector<int>& positions)
{
    auto isPlaceholder = [](const QString& part) { return part.startsWith(u'{') && part.endsWith(u'}'); };
    if (!pattern.contains(QStringLiteral("{Title}")) && !pattern.contains(QStringLiteral("{Artist}")))
        return false;
    for (int pos : AllOr(positions, GetItemCount())) {
        _ITEMINFO* p = MutableItemAt(pos);
        if (!p)
            continue;
        QString name = MainFileName(*p);
        // Drops a dot and a three-letter extension, such as ".mp3".
        name.chop(4);
        qsizetype at = 0;
        // For the pattern {"{Artist}", " - ", "{Title}"} and the name "Ann - Blue", the artist
        // runs up to the separator at 3, the literal moves at to 6, and the title takes the rest,
        // "Blue".
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QString& part = pattern[i];
            if (isPlaceholder(part)) {
                // Without a literal after it, or if that literal is not found, a placeholder takes
                // the rest of the name. Of two adjacent placeholders the first therefore gets the
                // text and the second an empty piece.
                qsizetype end = name.size();
                if (i + 1 < pattern.size() && !isPlaceholder(pattern[i + 1]) && !pattern[i + 1].isEmpty()) {
                    const qsizetype sep = name.indexOf(pattern[i + 1], at);
                    if (sep >= 0)
                        end = sep;
                }
                const QString piece = name.mid(at, end - at).trimmed();
                if (part == u"{Title}")
                    SetText(p->szTitle, piece);
                else if (part == u"{Artist}")
                    SetText(p->szArtist, piece);
                else if (part == u"{Album}")
                    SetText(p->szAlbum, piece);
                else if (part.contains(QStringLiteral("Track")))
                    p->nTrack = LeadingNumber(piece);
                // A placeholder with an unknown name still consumes its piece, which is a way to
                // skip part of the file name.
                at = end;
            } else if (!part.isEmpty()) {
                const qsizetype sep = name.indexOf(part, at);
                at = sep < 0 ? name.size() : sep + part.size();
            }
        }
    }
    Changed();
    return true;
}

// ---- file check and paths ------------------------------------------------------------------------

bool CSongList::RunFileCheck(_ITEMINFO& item) const
{
    // The drive the list file is on is tried before the others: "E:\a.lst" with drives "CD" gives
    // "ECD".
    const QString drives =
        QString(m_strListFile.size() >= 2 && m_strListFile.at(1) == u':' ? QString(m_strListFile.at(0)) : QString()) +
        m_pServices->GetDriveLetters();
    QString folder = Text(item.szFolder);
    // A disc song is judged by the index file in its folder rather than by a file of its own.
    if (IsDiscSong(item)) {
        static const QString kIndex = QStringLiteral("zmmd0001.dat");
        if (m_pServices->FileExistsInFolder(folder, kIndex))
            return true;
        for (QChar letter : drives) {
            const QString moved = ReplaceDrive(folder, letter);
            if (!moved.isEmpty() && m_pServices->FileExistsInFolder(moved, kIndex)) {
                // The folder that worked is stored in the record, so later lookups go straight to
                // it.
                SetText(item.szFolder, moved);
                return true;
            }
        }
        return false;
    }
    if (IsCdTrack(item))
        return true;
    const QString name = MainFileName(item);
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/')) {
        // Without a trailing slash the stored folder may itself name a file; its parent folder is
        // searched then.
        const QFileInfo info(LocalPath(folder));
        if (info.isFile())
            folder = info.path();
    }
    if (m_pServices->FileExistsInFolder(folder, name))
        return true;
    for (QChar letter : drives) {
        const QString moved = ReplaceDrive(folder, letter);
        if (!moved.isEmpty() && m_pServices->FileExistsInFolder(moved, name)) {
            SetText(item.szFolder, moved);
            return true;
        }
    }
    // Covers a collection folder that goes by another name. The prefix is 14 characters after the
    // drive, so the rest starts at 16: "D:\Karaoke Songs\Rock" becomes "D:\New Songs\Rock", which
    // is then tried on the listed drives.
    if (folder.mid(2, 14).compare(QStringLiteral("\\Karaoke Songs"), Qt::CaseInsensitive) == 0) {
        const QString renamed = folder.left(2) + QStringLiteral("\\New Songs") + folder.mid(16);
        for (QChar letter : drives) {
            const QString moved = ReplaceDrive(renamed, letter);
            if (!moved.isEmpty() && m_pServices->FileExistsInFolder(moved, name)) {
                SetText(item.szFolder, moved);
                return true;
            }
        }
    }
    return false;
}

void CSongList::RunPendingFileCheck(_ITEMINFO& item) const
{
    if (!(item.dwFlags & ITEM_FILE_UNCHECKED))
        return;
    const bool bFound = RunFileCheck(item);
    // Cleared whether or not the file was found, so a missing file is not searched for again each
    // time its row is fetched.
    item.dwFlags &= ~ITEM_FILE_UNCHECKED;
    if (bFound)
        item.dwFlags |= ITEM_FILE_FOUND;
    else
        item.dwFlags &= ~ITEM_FILE_FOUND;
}

bool CSongList::LocateItemFile(int nPos)
{
    _ITEMINFO* p = MutableItemAt(nPos);
    if (!p)
        return false;
    RunPendingFileCheck(*p);
    return (p->dwFlags & ITEM_FILE_FOUND) != 0;
}

QString CSongList::ResolveMediaFileName(const _ITEMINFO& item) const
{
    const QString folder = Text(item.szFolder);
    const QString name = Text(item.szFileName);
    if (!name.isEmpty() && m_pServices->FileExistsInFolder(folder, name))
        return name;
    // Falls back to the name of a downloaded package: language "en" and cloud number 42 give
    // "en_42.zip.enc".
    const QString download = QString::asprintf("%s_%d.zip.enc", qUtf8Printable(Text(item.szLanguage)),
                                               item.nCloudNumber);
    if (m_pServices->FileExistsInFolder(folder, download))
        return download;
    return QString();
}

QString CSongList::ResolveItemPath(int nPos)
{
    _ITEMINFO* p = MutableItemAt(nPos);
    if (!p)
        return QString();
    if (p->dwFlags & ITEM_CLOUD) {
        const QString name = ResolveMediaFileName(*p);
        // With neither file present, the song is reported through PostCloudResult and the caller
        // gets an empty path.
        if (name.isEmpty()) {
            p->dwFlags &= ~ITEM_FILE_FOUND;
            m_pServices->PostCloudResult(QStringLiteral("enter"), *p);
            return QString();
        }
        // The resolved name is stored before MainFileName is asked for the name to play.
        SetText(p->szFileName, name);
        p->dwFlags |= ITEM_FILE_FOUND;
    }
    const int nNumber = SongNumber(*p);
    const QString folder = Text(p->szFolder);
    const QString name = MainFileName(*p);
    if (name.isEmpty())
        return QString();
    QString path;
    if (name.endsWith(QStringLiteral("scdg"), Qt::CaseInsensitive))
        path = m_pServices->ResolveDiscSong(folder, name, nNumber);
    else if (name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        path = m_pServices->ResolveZipSong(JoinFolderFile(folder, name));
    else
        path = JoinFolderFile(folder, name);
    // A path that was not found stays empty: a bare song number is no playable path.
    if (!path.isEmpty() && nNumber != 0)
        path += QString::asprintf("|%06d", nNumber);
    return path;
}

QString CSongList::GetItemPath(int nPos)
{
    _ITEMINFO* p = MutableItemAt(nPos);
    if (!p)
        return QString();
    // Has to come first, because the check may move the record's folder to another drive, and
    // ResolveItemPath builds the path from that folder.
    RunPendingFileCheck(*p);
    return ResolveItemPath(nPos);
}
