/*
 * Chooses which row plays next, moves the play cursor to it, and formats rows as text lines for
 * upcoming songs. The cursor is held twice, as a flag on the row and as a remembered index, and
 * the flag decides when the two disagree. The next, previous and marked steps pick a row number
 * and hand it to one shared step that finds the path before it moves the cursor. Playing a given
 * row first maps the row number to an item and then posts a notification.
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

// ---- play cursor and next song -------------------------------------------------------------------

int CSongList::LocateCursor() const
{
    // The remembered index counts only while its row still carries the flag. If the cursor was at
    // 5 and a row above it went away, the flag now sits at 4 and the scan below finds it there.
    if (m_nCursor >= 0 && m_nCursor < GetItemCount() &&
        (m_items[static_cast<size_t>(m_nCursor)].dwFlags & ITEM_PLAY_CURSOR))
        return m_nCursor;
    m_nCursor = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_items[static_cast<size_t>(i)].dwFlags & ITEM_PLAY_CURSOR) {
            m_nCursor = i;
            break;
        }
    }
    return m_nCursor;
}

int CSongList::GetPlayCursor() const
{
    return LocateCursor();
}

void CSongList::ClearPlayCursor()
{
    // Every row is cleared, not just the remembered one, because a flag left behind would be
    // picked up by the scan in LocateCursor.
    for (_ITEMINFO& item : m_items)
        item.dwFlags &= ~ITEM_PLAY_CURSOR;
    m_nCursor = -1;
}

void CSongList::SetPlayCursor(int nPos)
{
    // The old cursor goes before the range check, so a position outside the list leaves no cursor
    // at all.
    ClearPlayCursor();
    if (nPos < 0 || nPos >= GetItemCount())
        return;
    _ITEMINFO& item = m_items[static_cast<size_t>(nPos)];
    StampListId(item, m_nListId);
    item.dwFlags |= ITEM_PLAY_CURSOR;
    m_nCursor = nPos;
}

// The result can be nCount, one past the last row, when the list has ended without repeat;
// GetNextSongFile turns that into E_FAIL.
int CSongList::ChooseNextIndex(int nCursor, int nCount)
{
    FlushFlags();
    if (m_pServices->IsRotation()) {
        const QString next = m_pServices->GetNextSinger();
        int nIndex = -1;
        if (!next.isEmpty()) {
            for (int i = 0; i < GetItemCount(); ++i) {
                if (Text(m_items[static_cast<size_t>(i)].szCustomer) == next) {
                    nIndex = i;
                    break;
                }
            }
        }
        // In rotation the first row of the next singer wins; with no such singer or row it falls
        // back to row 0.
        const int nResult = nIndex >= 0 ? nIndex : 0;
        const _ITEMINFO* p = ItemAt(nResult);
        PrintMessage("m_strPlayedCustomer %s, strNextCustomer %s, nIndex %d, nCursor %d, %s\n",
                     qUtf8Printable(m_pServices->GetLastPlayedSinger()), qUtf8Printable(next), nIndex, nResult,
                     qUtf8Printable(p ? Text(p->szCustomer) : QString()));
        return nResult;
    }
    const int nRepeat = m_pServices->GetRepeatMode();
    if (nRepeat == 1)
        return nCursor < 0 ? 0 : nCursor;
    int b = nCursor + 1;
    // The draw repeats until it differs from the cursor, which could never end with a single row
    // at the cursor. One or two rows therefore go in order.
    if (m_pServices->IsRandomPlay() && nCount > 2) {
        do {
            b = m_random() % nCount;
            if (b < 0)
                b = -b;
        } while (b == nCursor);
    }
    // With 10 rows and the cursor at 9, b is 10 and wraps to 0 here.
    if (nRepeat == 2 && b >= nCount)
        b = 0;
    if (!m_bSearchOn)
        return b;
    // During a search b is only the starting point: the first row from there on that is shown and
    // not filtered out is taken.
    for (int i = b; i < nCount && i < GetItemCount(); ++i) {
        const DWORD f = m_items[static_cast<size_t>(i)].dwFlags;
        if ((f & ITEM_SHOWN) && !(f & ITEM_FILTERED_OUT))
            return i;
    }
    return 0;
}

bool CSongList::HasNextSong() const
{
    const int n = GetItemCount();
    int a = GetPlayCursor();
    // Rotation without a next singer counts as being past the end, so the answer then rests on
    // repeat and random play alone.
    if (m_pServices->IsRotation() && m_pServices->GetNextSinger().isEmpty())
        a = n;
    if (a + 1 < n)
        return true;
    if (m_pServices->GetRepeatMode() != 0)
        return true;
    return m_pServices->IsRandomPlay();
}

HRESULT CSongList::GetNextSongFile(QString& path)
{
    path.clear();
    const int n = GetItemCount();
    if (n == 0)
        return E_FAIL;
    const int nNext = ChooseNextIndex(GetPlayCursor(), n);
    if (nNext < 0 || nNext >= n)
        return E_FAIL;
    return PlayCursorTo(nNext, path);
}

HRESULT CSongList::PlayCursorTo(int nRow, QString& path)
{
    // The path comes first: a row without one fails with the cursor and m_strPath unchanged.
    const QString resolved = GetItemPath(nRow);
    if (resolved.isEmpty())
        return E_FAIL;
    SetPlayCursor(nRow);
    m_strPath = resolved;
    path = resolved;
    RefreshList();
    return S_OK;
}

HRESULT CSongList::GetPrevSongFile(QString& path)
{
    path.clear();
    const int nCursor = GetPlayCursor();
    // Stepping back never wraps, whatever the repeat mode: both the first row and a missing cursor
    // (-1) fail.
    if (GetItemCount() < 2 || nCursor <= 0)
        return E_FAIL;
    // The cursor moves only once the row above gives a path: a failed step back keeps it.
    return PlayCursorTo(nCursor - 1, path);
}

HRESULT CSongList::GetNextMarkedFile(QString& path)
{
    path.clear();
    const int n = GetItemCount();
    int nMarked = 0;
    for (const _ITEMINFO& item : m_items)
        if (item.dwFlags & ITEM_MARKED)
            ++nMarked;
    if (n == 0 || nMarked == 0)
        return E_FAIL;
    const int nCursor = GetPlayCursor();
    int nNext = -1;
    // Draws go over all rows until a marked one other than the cursor comes up; more than two
    // marked rows guarantee that one exists.
    if (nMarked > 2 && m_pServices->IsRandomPlay()) {
        do {
            nNext = m_random() % n;
            if (nNext < 0)
                nNext = -nNext;
        } while (nNext == nCursor || !(m_items[static_cast<size_t>(nNext)].dwFlags & ITEM_MARKED));
    } else {
        // The walk wraps and tests the cursor row last: with 5 rows and the cursor at 3 it goes 4,
        // 0, 1, 2, 3. A lone marked row is thus chosen again.
        const int nStart = nCursor < 0 ? 0 : nCursor + 1;
        for (int k = 0; k < n; ++k) {
            const int i = (nStart + k) % n;
            if (m_items[static_cast<size_t>(i)].dwFlags & ITEM_MARKED) {
                nNext = i;
                break;
            }
        }
    }
    if (nNext < 0)
        return E_FAIL;
    return PlayCursorTo(nNext, path);
}

bool CSongList::PlayItem(int nRow)
{
    if (nRow < 0)
        return false;
    // The credit check comes before the cursor, path or list is touched, so a refusal changes none
    // of them here.
    if (!m_pServices->CheckCoinCredit())
        return false;
    const int nPos = MapRowToItem(nRow);
    const QString resolved = GetItemPath(nPos);
    if (resolved.isEmpty())
        return false;
    if (m_bFileMode)
        ClearPlayCursor();
    else
        SetPlayCursor(nPos);
    m_strPath = resolved;
    RefreshList();
    if (m_nListId >= 0 && m_nListId <= 9)
        m_pServices->PostThreadNotify(4, 2, 0, m_strPath);
    return true;
}

// Unlike PlayItem, this asks for no credit, sets the cursor in file mode too, and notifies for any
// list id.
bool CSongList::PlayInterludeItem(int nRow)
{
    if (nRow < 0)
        return false;
    const int nPos = MapRowToItem(nRow);
    const QString resolved = GetItemPath(nPos);
    if (resolved.isEmpty())
        return false;
    SetPlayCursor(nPos);
    m_strPath = resolved;
    RefreshList();
    m_pServices->PostThreadNotify(4, 77, 0, m_strPath);
    return true;
}

// Returns 1 only when a row was removed; a list that is not a queue, or has no cursor, gives 0.
int CSongList::DeletePlayListCursor()
{
    if (!IsQueue())
        return 0;
    const int nCursor = GetPlayCursor();
    PrintMessage("DeletePlayListCursor %d, nCursor %d\n", m_nListId, nCursor);
    if (nCursor < 0)
        return 0;
    RemoveItem(nCursor);
    ReapplyQueueFilter();
    CloseGaps();
    RefreshList();
    if (m_pServices->IsRequestEnabled())
        m_pServices->PostThreadNotify(10, 5, 0);
    return 1;
}

// ---- upcoming songs ------------------------------------------------------------------------------

int CSongList::FormatUpcomingSongs(int nStartRow, QStringList& lines, int nCount)
{
    // Taken from the start row as passed in, before it may be reset to 0 below.
    int nRunning = nStartRow != 0 ? std::max(0, m_pServices->GetPlayingRemainingSeconds()) : 0;
    // lines carries the templates in and the result out, so they are copied before it is cleared.
    const QStringList templates = lines;
    lines.clear();
    const bool bHasLibrary = m_pServices->GetLibraryItemCount() > 0;
    if ((m_pServices->IsServerLinked() && bHasLibrary) || (m_pServices->IsTapboardPresent() && bHasLibrary))
        nStartRow = 0;
    auto split = [](const QString& line, QString& fieldPart, QString& rest) {
        const qsizetype bar = line.indexOf(u'|');
        fieldPart = bar >= 0 ? line.left(bar) : line;
        rest = bar >= 0 ? line.mid(bar + 1) : QString();
    };
    const int n = GetItemCount();
    if (n > 0 && nStartRow >= 0 && nStartRow < n) {
        for (int r = nStartRow; r < n; ++r) {
            for (const QString& tpl : templates) {
                QString fieldPart, rest;
                split(tpl, fieldPart, rest);
                const qsizetype close = fieldPart.indexOf(u'}');
                QString text = fieldPart;
                // For "{Title}|x" the brace closes at 6, so mid(1, 5) gives "Title"; the "x" is
                // put back after the bar.
                if (close >= 0)
                    text = FormatTemplateField(r, fieldPart.mid(1, close - 1), nRunning);
                lines << text + u'|' + rest;
            }
            // Tested after the row is written, so nCount 3 from row 0 gives rows 0 to 3, four in
            // all.
            if (r - nStartRow >= nCount)
                break;
            // Added after formatting, so each row gets the seconds before its own start: 60 left
            // and a first song of 200 give 60, then 260.
            nRunning += m_items[static_cast<size_t>(r)].nDuration;
        }
    } else if (n == 0) {
        // An empty list yields the bare field names as placeholders, again for nCount + 1 rows.
        for (int k = 0; k <= nCount; ++k) {
            for (const QString& tpl : templates) {
                QString fieldPart, rest;
                split(tpl, fieldPart, rest);
                const qsizetype close = fieldPart.indexOf(u'}');
                lines << (close >= 0 ? fieldPart.mid(1, close - 1) : fieldPart) + u'|' + rest;
            }
        }
    }
    return nStartRow;
}

QString CSongList::FormatTemplateField(int nRow, const QString& nameIn, int nSeconds)
{
    static const char* const kNames[] = {"Index",   "Title",    "Artist",   "Album",    "Track",    "Genre", "Year",
                                         "Memo",    "Volume",   "Pitch",    "Tempo",    "Vocal",    "Sync",  "Silence",
                                         "On time", "Off time", "Duration", "Filename", "Customer", "Time"};
    int nKind = LeadingNumber(nameIn);
    if (nKind == 0) {
        QString name = nameIn.trimmed();
        if (!name.isEmpty() && name.back().isDigit()) {
            const int d = name.back().digitValue();
            name.chop(1);
            // A final digit looks further down: "Title2" for row 4 reads the title of row 5, while
            // 0 and 1 stay on the row.
            if (d > 1)
                nRow += d - 1;
        }
        for (int i = 0; i < 20; ++i) {
            if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0) {
                // The kind is the place in kNames plus one, so the order of the names must keep
                // matching the numbers FormatCellText takes.
                nKind = i + 1;
                break;
            }
        }
    }
    if (nKind == 20)
        return FormatMinutesSeconds(nSeconds);
    if (nKind < 1 || nKind > 19)
        return QString();
    const _ITEMINFO* p = ItemAt(nRow);
    return p ? FormatCellText(*p, nKind) : QString();
}
