// Adding songs to a list: copies of other lists' records, records built from text fields, queue
// additions and the lines of a drop or paste.
#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "shell/Log.h"
#include "shell/SongFileTags.h"
#include "shell/Paths.h"

using namespace itemlist;

namespace {

// Reads the list id kept in the flag bits. InsertItemFromSource asks this of the source record,
// because StampListId later gives the copy the id of the receiving list.
bool IsLibraryRecord(const _ITEMINFO& item)
{
    return (item.dwFlags & ITEM_LIST_ID) == ListIdBits(LIST_ID_LIBRARY);
}

// "Book:Ann" gives "Ann" and a bare "Book:" gives an empty text; the match is case-sensitive and
// one prefix is cut. AddItemsFromLines puts the prefix on when the server is linked, so even a
// blank customer reaches InsertItemFromFields as a non-empty text.
QString CutBookPrefix(const QString& customer)
{
    return customer.startsWith(QStringLiteral("Book:")) ? customer.mid(5) : customer;
}

}  // namespace

// Empty parts are skipped and a name that is no existing file adds nothing, so "a.cdg;;a.mp3" sums
// at most two sizes.
LONGLONG CSongList::GetSongFilesSize(const QString& folder, const QString& files) const
{
    LONGLONG llTotal = 0;
    for (const QString& name : files.split(u';', Qt::SkipEmptyParts)) {
        const QFileInfo info(LocalPath(JoinFolderFile(folder, name)));
        if (info.isFile())
            llTotal += info.size();
    }
    return llTotal;
}

// Gives a new Queue record its web id and sends it. It runs before AdoptItem, so that the id and
// source tag written here are stored with the record. A record that already has an id is left
// alone and not sent again. The tag comes from the separate source, since InsertItemFromSource has
// by then rewritten the index text of the copy.
void CSongList::AnnounceToWeb(_ITEMINFO& item, const _ITEMINFO& source)
{
    if (!IsQueue() || item.llUniqueId != 0 || !m_pServices->IsWebSocketConnected())
        return;
    item.llUniqueId = QDateTime::currentMSecsSinceEpoch();
    item.nPosition = 199;
    if (source.dwFlags & (ITEM_EXTRA | ITEM_CLOUD))
        SetText(item.szSourceTag, Text(source.szIndex));
    else
        SetText(item.szSourceTag, QStringLiteral("LocalData"));
    m_pServices->SendQueueInsert(item);
}

// A disc song is judged by one fixed file in its folder and a CD track counts as present without a
// lookup; any other record needs its main file in the folder.
bool CSongList::CheckFieldFile(const _ITEMINFO& item) const
{
    if (IsDiscSong(item))
        return m_pServices->FileExistsInFolder(Text(item.szFolder), QStringLiteral("zmmd0001.dat"));
    if (IsCdTrack(item))
        return true;
    return m_pServices->FileExistsInFolder(Text(item.szFolder), MainFileName(item));
}

// Checks whether the list may take the record, settles the position, then reworks a copy by source
// class and hands it to AdoptItem. The position must be final before the index text is written,
// because that text contains it.
bool CSongList::InsertItemFromSource(const QString& sourceClass, int nPos, const _ITEMINFO& source,
                                     const QString& customer)
{
    if (m_nListId == LIST_ID_WRITE && (IsDiscSong(source) || IsCdTrack(source))) {
        PrintMessage("Write list: disc songs and CD tracks cannot be written, %s skipped\n",
                     qUtf8Printable(MainFileName(source)));
        return false;
    }
    // Three cases for the Queue. Without a server link, or with an empty library, a notification
    // is posted and the song is added here. With a link, a library song is offered to ReserveSong
    // first: when that returns true no row is added and the result is false, otherwise the song is
    // added here after all. Any other song needs requests to be enabled.
    if (IsQueue()) {
        const bool bLinkUp = m_pServices->IsServerLinked();
        if (!bLinkUp || m_pServices->GetLibraryItemCount() == 0) {
            m_pServices->PostThreadNotify(10, 1, 0);
        } else if (IsLibraryRecord(source)) {
            const QString who = customer.isEmpty() ? QStringLiteral("Local") : customer;
            if (m_pServices->ReserveSong(SongNumber(source), GetSetting(source, SET_PITCH),
                                         GetSetting(source, SET_TEMPO), who))
                return false;
        } else if (!m_pServices->IsRequestEnabled()) {
            return false;
        }
    }
    if (nPos < 0 || nPos > GetItemCount())
        nPos = GetItemCount();
    // In rotation a singer's new song goes right behind that singer's last one, whatever position
    // was asked for. With customers A, B, A, C and a new song for A, the backward scan stops at 2
    // and the position becomes 3. A singer without songs keeps the requested position.
    if (IsQueue() && m_pServices->IsRotation() && !customer.isEmpty()) {
        for (int i = GetItemCount() - 1; i >= 0; --i) {
            if (Text(m_items[static_cast<size_t>(i)].szCustomer) == customer) {
                nPos = i + 1;
                break;
            }
        }
    }

    _ITEMINFO item = source;
    // The copied pointers still belong to the source record; AdoptItem takes over attachments, so
    // leaving them set would give one object two owners.
    item.pObject = nullptr;
    item.pBlock = nullptr;
    // Cursor and highlight describe the row in the source list and must not appear on the new one.
    item.dwFlags &= ~(ITEM_PLAY_CURSOR | ITEM_HIGHLIGHTED);
    // At position 4 with song number 123 the Queue gets "5 (000123)", while another list gets
    // "000005".
    if (IsQueue())
        SetText(item.szIndex, QString::asprintf("%d (%06d)", nPos + 1, SongNumber(source)));
    else
        SetText(item.szIndex, QString::asprintf("%06d", nPos + 1));
    const bool bFromLibrary = IsLibraryRecord(source);
    const QString cls = sourceClass.trimmed();
    const bool bListSource = cls.compare(QStringLiteral("CRevListView"), Qt::CaseInsensitive) == 0 ||
                             cls.compare(QStringLiteral("CRecListView"), Qt::CaseInsensitive) == 0;
    // Pitch and tempo survive for every source. The other settings are cleared unless a library
    // record comes from one of the two list views; that one keeps them all and is marked
    // ITEM_EXTRA. The mark goes on the copy, so AnnounceToWeb, which tests the source's flags,
    // does not see it.
    if (!(bListSource && bFromLibrary)) {
        for (int k = 0; k < SET_COUNT; ++k)
            if (k != SET_PITCH && k != SET_TEMPO)
                SetSetting(item, k, 0);
        // Has to follow the loop, which sets this entry to 0 as well.
        SetSetting(item, SET_SILENCE, -9);
    } else {
        item.dwFlags |= ITEM_EXTRA;
    }
    if (cls.compare(QStringLiteral("CDirListView"), Qt::CaseInsensitive) == 0) {
        QString folder = Text(item.szFolder);
        // The added separator follows the style of the path: "/music/a" gets a slash, "D:\a" a
        // backslash, and so does a folder with no separator at all. An empty folder stays empty.
        if (!folder.isEmpty() && !folder.endsWith(u'\\') && !folder.endsWith(u'/'))
            SetText(item.szFolder, folder + (folder.contains(u'/') && !folder.contains(u'\\') ? u'/' : u'\\'));
        SetText(item.szCustomer, QString());
        SetText(item.szMemo, QString());
    } else if (cls.compare(QStringLiteral("CSqlListView"), Qt::CaseInsensitive) == 0) {
        const QString settings = Text(item.szSettings);
        // Parsed after the reset above, so that settings stored in the text are not wiped by it.
        if (!settings.isEmpty())
            ParseSettingsField(settings, item);
        // The found flag is decided afresh for this class; the other classes keep the flag copied
        // from the source.
        if (CheckFieldFile(item))
            item.dwFlags |= ITEM_FILE_FOUND;
        else
            item.dwFlags &= ~ITEM_FILE_FOUND;
    }
    // Comes after the class branches because one of them empties the customer.
    if (IsQueue())
        SetText(item.szCustomer, customer.isEmpty() ? m_pServices->GetPlaylistEntryText() : customer);
    StampListId(item, m_nListId);
    // Needs the finished record, and must come before the move below, which leaves the local copy
    // unusable.
    AnnounceToWeb(item, source);
    AdoptItem(nPos, std::move(item));
    return true;
}

// Builds the record first, then applies the Write list and Queue rules to it; on each false return
// nothing has been inserted.
bool CSongList::InsertItemFromFields(int nPos, const QStringList& fields, const QString& customerIn, bool bHasCustomer)
{
    _ITEMINFO item;
    if (!BuildItemFromFields(fields, m_nListId, HasCheckBoxes(), item)) {
        PrintMessage("InsertItemFromFields: %d fields, at least 5 are needed\n", static_cast<int>(fields.size()));
        return false;
    }
    if (m_nListId == LIST_ID_WRITE) {
        if (IsDiscSong(item) || IsCdTrack(item)) {
            PrintMessage("Write list: disc songs and CD tracks cannot be written, %s skipped\n",
                         qUtf8Printable(MainFileName(item)));
            return false;
        }
        item.llTotalSize = GetSongFilesSize(Text(item.szFolder), Text(item.szFileName));
    }
    if (IsQueue()) {
        QString customer = customerIn;
        // With requests enabled the customer may stay empty. Otherwise a linked server demands a
        // customer, tested before the prefix is cut: a bare "Book:" passes, becomes empty and is
        // then replaced by the playlist entry text. Without a link a notification is posted and
        // the same replacement applies.
        if (m_pServices->IsRequestEnabled()) {
            customer = CutBookPrefix(customer);
        } else {
            if (m_pServices->IsServerLinked()) {
                if (!bHasCustomer || customerIn.isEmpty())
                    return false;
            } else {
                m_pServices->PostThreadNotify(10, 2, 0);
            }
            customer = CutBookPrefix(customer);
            if (customer.isEmpty())
                customer = m_pServices->GetPlaylistEntryText();
        }
        SetText(item.szCustomer, customer);
    }
    // Clears the flag when the file is missing; when it is present the flag stays as
    // BuildItemFromFields left it.
    if (!CheckFieldFile(item))
        item.dwFlags &= ~ITEM_FILE_FOUND;
    if (nPos < 0 || nPos > GetItemCount())
        nPos = GetItemCount();
    // Copied before AnnounceToWeb writes into the record, which here serves as its own source.
    const _ITEMINFO source = item;
    AnnounceToWeb(item, source);
    AdoptItem(nPos, std::move(item));
    return true;
}

int CSongList::InsertItemAt(int nPos, const _ITEMINFO& record)
{
    // Clamped before the index text is built, so that the number shown matches the row: position 0
    // with song number 42 gives "1 (000042)".
    if (nPos < 0 || nPos > GetItemCount())
        nPos = GetItemCount();
    _ITEMINFO item = record;
    item.pObject = nullptr;
    item.pBlock = nullptr;
    SetText(item.szIndex, QString::asprintf("%d (%06d)", nPos + 1, SongNumber(record)));
    return AdoptItem(nPos, std::move(item));
}

void CSongList::AppendNumberedItems(const std::vector<_ITEMINFO>& items)
{
    // Read once and then counted on for records without an index. With a largest number of 7,
    // indexes "", "000020", "" become "000008", "000020", "000009".
    int nNumber = GetMaxIndexNumber();
    std::vector<_ITEMINFO> copies;
    copies.reserve(items.size());
    for (const _ITEMINFO& source : items) {
        _ITEMINFO item = source;
        item.pObject = nullptr;
        item.pBlock = nullptr;
        item.dwFlags &= ~(ITEM_PLAY_CURSOR | ITEM_HIGHLIGHTED);
        if (Length(item.szIndex) == 0)
            SetText(item.szIndex, QString::asprintf("%06d", ++nNumber));
        copies.push_back(item);
    }
    AppendItems(std::move(copies));
}

namespace {

// The file whose tags name a song: the audio of a song's file set ("a.cdg;a.mp3"), else its first.
QString AudioFileOf(const QString& strPath)
{
    if (!strPath.contains(u';'))
        return strPath;
    // For "/s/a.cdg;a.mp3" the first part gives the folder "/s"; cutting its length plus the
    // separator leaves "a.cdg;a.mp3", and the first name not ending in .cdg yields "/s/a.mp3". A
    // set of .cdg files alone falls back to its first file.
    const QFileInfo first(strPath.section(u';', 0, 0));
    const QStringList names = strPath.mid(first.absolutePath().size() + 1).split(u';', Qt::SkipEmptyParts);
    for (const QString& name : names)
        if (!name.endsWith(QLatin1String(".cdg"), Qt::CaseInsensitive))
            return first.absolutePath() + u'/' + name;
    return strPath.section(u';', 0, 0);
}

}  // namespace

int CSongList::AddMediaFile(const QString& file, const QString& folder)
{
    _ITEMINFO item = MakeItem();
    item.dwFlags |= ITEM_FROM_TEXT;
    item.dwAttributes = ITEM_ATTR_FROM_TEXT;
    SetText(item.szFileName, file);
    SetText(item.szFolder, folder);
    const QString path = LocalPath(JoinFolderFile(folder, file));
    QString title = QFileInfo(file).completeBaseName();
    QString artist;
    // The song's own tags name it; a file without them keeps its file name.
    QStringList tags;
    // The size test covers entries 3 to 5; entry 7 may still be absent, which is why it is read
    // with value(), giving an empty text then. A blank title tag does not replace the file name.
    if (GetMediaFileTags(AudioFileOf(path), tags) && tags.size() > 5) {
        if (!tags[3].trimmed().isEmpty())
            title = tags[3].trimmed();
        artist = tags[4].trimmed();
        SetText(item.szAlbum, tags[5].trimmed());
        item.nTrack = LeadingNumber(tags.value(7));
    }
    // Stands apart from the test above, so a short tag list can still supply the duration. Zero or
    // unreadable text leaves the default.
    if (!tags.isEmpty() && LeadingNumber(tags[0]) > 0)
        item.nDuration = LeadingNumber(tags[0]);
    SetText(item.szTitle, title);
    SetText(item.szArtist, artist);
    SetText(item.szIndex, QString::asprintf("%06d", GetMaxIndexNumber() + 1));
    if (CheckFieldFile(item))
        item.dwFlags |= ITEM_FILE_FOUND;
    return AdoptItem(GetItemCount(), std::move(item));
}

bool CSongList::OnQueueAddItem(const QString& text, const _ITEMINFO* pItem)
{
    // Held through the re-filter below, which takes the same mutex again; this works because it is
    // recursive.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!IsQueue())
        return false;
    bool bAdded = false;
    QString customer;
    if (pItem) {
        // Split at the first bar: "CDirListView|Ann" gives the class and "Ann", and further bars
        // stay in the customer. Without a bar the whole text is the class and the customer is
        // empty.
        const qsizetype bar = text.indexOf(u'|');
        const QString source = bar >= 0 ? text.left(bar) : text;
        customer = bar >= 0 ? text.mid(bar + 1) : QString();
        bAdded = InsertItemFromSource(source, GetItemCount(), *pItem, customer);
    } else {
        const QStringList fields = ItemLineToInsertFields(text, &customer);
        bAdded = InsertItemFromFields(GetItemCount(), fields, customer, !customer.isEmpty());
        // A line from another list carries that list's index: the Queue's own form is its position
        // and the song number.
        _ITEMINFO* pAdded = bAdded ? MutableItemAt(GetItemCount() - 1) : nullptr;
        // The record was inserted at the end, so it is the last one and the count is its 1-based
        // position: as seventh record with song number 123 it becomes "7 (000123)". An index that
        // already has a parenthesis is kept.
        if (pAdded && !Text(pAdded->szIndex).contains(u'('))
            SetText(pAdded->szIndex, QString::asprintf("%d (%06d)", GetItemCount(), SongNumber(*pAdded)));
    }
    // From here on the steps run even when nothing was added: the customer is remembered and
    // announced, and the filter is run again before the repaint.
    m_strQueueCustomer = customer;
    m_pServices->PostThreadNotify(12, 1, 0, m_strQueueCustomer);
    ReapplyQueueFilter();
    RefreshList();
    return bAdded;
}

int CSongList::AddItemsFromLines(bool bInternal, const QStringList& lines, DropState& state)
{
    // The code below reads m_items directly instead of through Items(), so pending search flags
    // are written into the records first.
    FlushFlags();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int nBefore = GetItemCount();
    QStringList work;
    for (const QString& text : lines) {
        if (text.isEmpty())
            continue;
        if (bInternal)
            work << text;
        else
            m_pServices->CollectMediaFiles(text, work);
    }
    // Files with the same base name come to stand together, which the folding of companion files
    // relies on. Internal lines begin with their index, so zero-padded numbers come out in
    // ascending order.
    work.sort(Qt::CaseSensitive);

    // The rows in the caller's state go stale once rows have moved. The source list id and name
    // are left alone, because the insert loop still reads them after the reset.
    auto resetDrag = [&state] {
        state.nDropRow = -1;
        state.nPastePos = -1;
        state.selectedRows.clear();
    };
    int nAdded = 0;
    bool bBook = false;

    if (bInternal) {
        // Singer block move: in rotation the rows of one singer move together.
        if (IsQueue() && m_pServices->IsRotation() && state.nDropRow >= 0 && !state.selectedRows.empty()) {
            // Example with rows Ann, Ann, Bob, Bob, Cy and Ann's first row dropped on row 2: the
            // target moves behind Bob's block to 4, Ann's two rows are taken out, the target drops
            // to 2, and the lines go in before Cy.
            const _ITEMINFO* pFirst = ItemAt(MapRowToItem(state.selectedRows.front()));
            const _ITEMINFO* pDrop = ItemAt(MapRowToItem(state.nDropRow));
            if (pFirst && pDrop) {
                const QString singerA = Text(pFirst->szCustomer);
                const QString singerB = Text(pDrop->szCustomer);
                std::vector<int> rowsA, rowsB;
                for (int r = 0; r < GetShownCount(); ++r) {
                    const QString who = Text(m_items[static_cast<size_t>(MapRowToItem(r))].szCustomer);
                    if (who == singerA)
                        rowsA.push_back(r);
                    if (who == singerB)
                        rowsB.push_back(r);
                }
                // A drop between the singer's own first and last row is no block move; it goes on
                // as an ordinary move of the selected rows.
                const bool bOutsideA = rowsA.empty() || state.nDropRow < rowsA.front() || state.nDropRow > rowsA.back();
                if (rowsB.size() > 1 && bOutsideA) {
                    const bool bMovingUp = !rowsA.empty() && state.nDropRow < rowsA.front();
                    // Another singer's block is not split: moving up lands before its first row,
                    // moving down after its last.
                    state.nDropRow = bMovingUp ? rowsB.front() : rowsB.back() + 1;
                }
                if (rowsA.size() > 1 && bOutsideA) {
                    // The selection is emptied because the whole block is removed right here; the
                    // general move further down would otherwise delete rows by outdated numbers.
                    // The lines are rebuilt since they held just the dragged rows, and must be
                    // formatted before the removal.
                    state.selectedRows.clear();
                    work.clear();
                    std::vector<int> positions;
                    int nAbove = 0;
                    for (int r : rowsA) {
                        work << FormatItemLine(m_items[static_cast<size_t>(MapRowToItem(r))]);
                        positions.push_back(MapRowToItem(r));
                        if (r < state.nDropRow)
                            ++nAbove;
                    }
                    // Each removed row above the target shifts it up by one.
                    state.nDropRow -= nAbove;
                    RemoveItems(positions);
                }
            }
        }
        // With the web link up the back end owns the Queue's order: send the new order and wait.
        if (state.nDropRow >= 0 && IsQueue() && m_pServices->IsWebSocketConnected()) {
            // With ids 11, 12, 13, 14 and the first row dropped on row 3, the order sent is 12,
            // 13, 11, 14. No record is touched here and the result is 0.
            std::vector<LONGLONG> selected, order;
            std::vector<char> isSelected(static_cast<size_t>(GetItemCount()), 0);
            for (int r : state.selectedRows) {
                const int pos = MapRowToItem(r);
                if (pos >= 0 && pos < GetItemCount()) {
                    selected.push_back(m_items[static_cast<size_t>(pos)].llUniqueId);
                    isSelected[static_cast<size_t>(pos)] = 1;
                }
            }
            bool bInserted = false;
            for (int r = 0; r < GetShownCount(); ++r) {
                if (r == state.nDropRow) {
                    order.insert(order.end(), selected.begin(), selected.end());
                    bInserted = true;
                }
                const int pos = MapRowToItem(r);
                if (!isSelected[static_cast<size_t>(pos)])
                    order.push_back(m_items[static_cast<size_t>(pos)].llUniqueId);
            }
            // A drop below the last row matches no row in the loop, so the moved ids go to the
            // end.
            if (!bInserted)
                order.insert(order.end(), selected.begin(), selected.end());
            m_pServices->SendQueueOrder(order);
            resetDrag();
            return 0;
        }
    }

    int nInsertPos = GetItemCount();
    if (bInternal) {
        if (state.nDropRow >= 0) {
            // Rows 1 and 2 dropped on row 5 aim at row 3 once they are gone. The comparison uses
            // the unchanged drop row, not the shrinking copy.
            int nDropRow = state.nDropRow;
            std::vector<int> positions;
            for (int r : state.selectedRows) {
                if (r < state.nDropRow)
                    --nDropRow;
                positions.push_back(MapRowToItem(r));
            }
            DeleteRows(positions, true);
            // Deleting re-applies the Queue filter, so the shown count may have changed; the row
            // is turned into a record position only now, as earlier positions no longer hold.
            nDropRow = std::clamp(nDropRow, 0, GetShownCount());
            nInsertPos = nDropRow < GetShownCount() ? MapRowToItem(nDropRow) : GetItemCount();
        } else if (state.nPastePos >= 0) {
            const int nRow = std::min(state.nPastePos, GetShownCount());
            nInsertPos = nRow < GetShownCount() ? MapRowToItem(nRow) : GetItemCount();
        }
        resetDrag();

        // Collected after the moved rows were deleted, so that a moved song does not clash with
        // its own former index.
        QSet<QString> indexes;
        for (const _ITEMINFO& item : m_items)
            indexes.insert(Text(item.szIndex));
        int nRunning = GetMaxIndexNumber();
        for (const QString& line : work) {
            const int nPos = nInsertPos++;
            QStringList f = line.split(u'|');
            // Padding lets the fixed positions up to 9 be read from shorter lines.
            while (f.size() < 10)
                f << QString();
            QString index = f[0];
            // A taken index gets a new number and keeps its parenthesised part. With a running
            // number of 20, "000007" becomes "000022" and "3 (000123)" becomes "22 (000123)".
            if (indexes.contains(index)) {
                nRunning += 2;
                const qsizetype open = index.indexOf(u'(');
                index = open >= 0 ? QString::number(nRunning) + u' ' + index.mid(open)
                                  : QString::asprintf("%06d", nRunning);
            }
            // Reorders the line into the field order InsertItemFromFields expects. The customer,
            // f[8], travels separately and is passed on for the Queue alone.
            QStringList fields{JoinFolderFile(f[4], f[3]), f[1], f[2], index, f[3], f[4], f[5], f[6], f[7]};
            if (!f[9].isEmpty())
                fields << f[9];
            const QString customer = f[8];
            bool bOk = false;
            if (!IsQueue()) {
                bOk = InsertItemFromFields(nPos, fields, QString(), false);
            } else if (m_pServices->IsServerLinked() && !index.contains(u'(') && !index.contains(u')')) {
                // With the server linked, a Queue line whose index has no parenthesis is skipped.
                continue;
            } else if (state.nSourceListId == LIST_ID_QUEUE ||
                       (!m_pServices->IsRotation() && !m_pServices->IsPopupWindow())) {
                if (m_pServices->IsServerLinked()) {
                    // The prefix keeps a blank customer from being refused; InsertItemFromFields
                    // cuts it off again.
                    bOk = InsertItemFromFields(nPos, fields, QStringLiteral("Book:") + customer, true);
                    bBook = true;
                } else {
                    bOk = InsertItemFromFields(nPos, fields, customer, !customer.isEmpty());
                    m_pServices->PostThreadNotify(12, 2, 0);
                }
            } else {
                // Songs from other lists go to the entry dialog in rotation or with the popup
                // window; they are not counted as added here.
                m_pServices->OpenQueueEntryDialog(state.strSourceName, line, nullptr);
            }
            if (bOk) {
                ++nAdded;
                // A later line of the same batch with this index is then renumbered too.
                indexes.insert(index);
            }
        }
    } else {
        int nRunning = GetMaxIndexNumber();
        // Companion files of one song (same base name) fold into one record.
        for (qsizetype i = 0; i < work.size(); ++i) {
            QStringList f = work[i].split(u'|');
            const QString firstPath = f[0];
            const QFileInfo info(LocalPath(firstPath));
            QString files;
            const int nFollowers = CollectSongFilesOfLines(work, static_cast<int>(i), files);
            if (nFollowers > 0) {
                // The fields come from the line that stays: the first one with fields, if any.
                for (qsizetype j = i; j <= i + nFollowers; ++j) {
                    if (work[j].contains(u'|')) {
                        f = work[j].split(u'|');
                        break;
                    }
                }
                // Skips the lines already folded into this record; the loop's own increment then
                // moves to the next song.
                i += nFollowers;
            } else {
                files = info.fileName();
            }
            const QStringList names = files.split(u';');
            while (f.size() < 6)
                f << QString();
            // Cutting just the file name keeps the trailing separator: "D:\Songs\a.mp3" leaves
            // "D:\Songs\".
            QString folder = firstPath.left(firstPath.size() - info.fileName().size());
            folder.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            if (f[1].isEmpty() && f[2].isEmpty()) {
                // A file from outside the program carries no fields: its own tags name it.
                QStringList tags;
                if (GetMediaFileTags(AudioFileOf(LocalPath(firstPath.left(firstPath.size() - info.fileName().size()) +
                                                           names.join(u';'))),
                                     tags) &&
                    tags.size() > 5) {
                    f[1] = tags[3].trimmed();
                    f[2] = tags[4].trimmed();
                    // An album that came with the line wins over the tag; title and artist were
                    // both empty to get here.
                    if (f[3].isEmpty())
                        f[3] = tags[5].trimmed();
                }
            }
            ++nRunning;
            // The first field is filled for a set of several files and left empty for a single
            // one; the file names and the folder are passed in their own fields either way.
            QStringList fields{names.size() > 1 ? names.join(u';') : QString(),
                               f[1],
                               f[2],
                               QString::asprintf("%06d", nRunning),
                               names.join(u';'),
                               folder,
                               f[3],
                               f[4],
                               f[5]};
            if (InsertItemFromFields(GetItemCount(), fields, QString(), false))
                ++nAdded;
        }
    }
    if (IsQueue())
        ReapplyQueueFilter();
    RefreshList();
    // Sent once for the whole batch, with the final record count, rather than for each song.
    if (bBook)
        m_pServices->DpfServerUpdateKey(1, 0, GetItemCount());
    (void)nBefore;
    return nAdded;
}
