/*
 * Holds the rows of an announcement list and the work its kinds of list share: checking, the play
 * cursor, deleting, sorting, dropped files, media probing and the text list files. Rows are raw
 * _ITEMINFO pointers owned by m_arrRows; they come from NewRecord, enter through InsertRecord and
 * are freed on deletion. Row state sits in dwFlags and so moves with the record, while nIcon
 * indexes m_arrThumbnails. Methods that end in Refresh tell the view themselves; after the others,
 * such as DeleteRow or SetChecked, the caller has to do it.
 */
#include "announce/AnnounceList.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

using itemlist::SetText;
using itemlist::Text;

// A null pServices is replaced by the null services, so m_pServices can be used without a check.
CAnnounceList::CAnnounceList(int nRefreshCode, CAnnounceServices* pServices)
    : m_pServices(pServices ? pServices : &NullAnnounceServices()), m_nRefreshCode(nRefreshCode)
{
    // Preset images of the missing file, the video and the camera rows.
    for (int i = 0; i < 3; ++i) {
        // These take indexes 0 to 2 of m_arrThumbnails and must be pushed first and in this order,
        // as a row without a picture of its own uses its kind as the index.
        QImage image(32, 32, QImage::Format_RGB32);
        image.fill(i == 0 ? Qt::darkGray : i == 1 ? Qt::darkBlue : Qt::darkGreen);
        m_arrThumbnails.push_back(image);
    }
}

CAnnounceList::~CAnnounceList()
{
    for (_ITEMINFO* p : m_arrRows)
        FreeRecord(p);
}

// Returns null for any index outside the list, so the -1 of a failed search can be passed straight
// in.
_ITEMINFO* CAnnounceList::GetRow(int nRow) const
{
    return nRow >= 0 && nRow < GetItemCount() ? m_arrRows[static_cast<size_t>(nRow)] : nullptr;
}

// Gives null both when nothing is attached and when the attached object is of another type;
// callers have to check.
CAnnounceRowData* CAnnounceList::RowData(const _ITEMINFO& item)
{
    return dynamic_cast<CAnnounceRowData*>(item.pObject);
}

// The caller owns the record until InsertRecord takes it, and must expect null when memory runs
// out. The ITEM_SHOWN set here also makes the row deletable, see DeleteRow.
_ITEMINFO* CAnnounceList::NewRecord()
{
    auto* p = new (std::nothrow) _ITEMINFO;
    if (!p)
        return nullptr;
    *p = _ITEMINFO{};
    p->dwFlags = ITEM_SHOWN | ITEM_FROM_TEXT;
    p->dwAttributes = ITEM_ATTR_NO_SEARCH;
    return p;
}

void CAnnounceList::FreeRecord(_ITEMINFO* pItem)
{
    if (!pItem)
        return;
    // Attachments go first, since they are reached through the record that is deleted next.
    itemlist::ReleaseAttachments(*pItem);
    delete pItem;
}

// Takes over pItem. The position is clamped, not refused: with 3 rows, 10 appends at 3 and -1
// inserts at the front.
void CAnnounceList::InsertRecord(int nPosition, _ITEMINFO* pItem)
{
    const int n = std::clamp(nPosition, 0, GetItemCount());
    m_arrRows.insert(m_arrRows.begin() + n, pItem);
}

bool CAnnounceList::IsChecked(int nRow) const
{
    const _ITEMINFO* p = GetRow(nRow);
    return p && (p->dwFlags & ITEM_MARKED);
}

// A row whose file is missing cannot be checked; asking for it clears the mark instead.
void CAnnounceList::SetChecked(int nRow, bool bChecked)
{
    _ITEMINFO* p = GetRow(nRow);
    if (!p)
        return;
    if (bChecked && p->nIcon != ANNOUNCE_KIND_MISSING)
        p->dwFlags |= ITEM_MARKED;
    else
        p->dwFlags &= ~ITEM_MARKED;
}

// Flips the list's own flag rather than looking at the rows, so boxes changed one by one do not
// affect which way it goes. Rows with missing files stay unchecked even when it returns true.
bool CAnnounceList::ToggleCheckAll()
{
    m_bCheckAll = !m_bCheckAll;
    for (int i = 0; i < GetItemCount(); ++i)
        SetChecked(i, m_bCheckAll);
    Refresh();
    return m_bCheckAll;
}

int CAnnounceList::GetCurrentItem() const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (m_arrRows[static_cast<size_t>(i)]->dwFlags & ITEM_PLAY_CURSOR)
            return i;
    return -1;
}

// The flag is cleared on all rows before it is set, so at most one row has the cursor. An index
// outside the list, such as -1, leaves no current row.
void CAnnounceList::SetCurrentRow(int nRow)
{
    for (_ITEMINFO* p : m_arrRows)
        p->dwFlags &= ~ITEM_PLAY_CURSOR;
    if (_ITEMINFO* p = GetRow(nRow))
        p->dwFlags |= ITEM_PLAY_CURSOR;
}

bool CAnnounceList::DeleteRow(int nRow)
{
    _ITEMINFO* p = GetRow(nRow);
    // Refuses a bad index and a record that is neither shown nor filtered out. After a deletion
    // the rows behind it move up by one, so indexes held elsewhere are stale.
    if (!p || !(p->dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)))
        return false;
    m_arrRows.erase(m_arrRows.begin() + nRow);
    FreeRecord(p);
    return true;
}

void CAnnounceList::DeleteAllRows()
{
    for (_ITEMINFO* p : m_arrRows)
        FreeRecord(p);
    m_arrRows.clear();
}

void CAnnounceList::DeleteSelectedRows(std::vector<int> arrRows)
{
    std::sort(arrRows.begin(), arrRows.end());
    // A row named twice would otherwise cost its neighbour, which slides into the same index after
    // the first deletion.
    arrRows.erase(std::unique(arrRows.begin(), arrRows.end()), arrRows.end());
    for (int nRow : arrRows)
        if (m_nDropRow >= 0 && nRow < m_nDropRow)
            --m_nDropRow;
    // Back to front, so the smaller indexes stay valid: for rows 1 and 3, row 3 goes first and 1
    // still names the same record.
    for (auto it = arrRows.rbegin(); it != arrRows.rend(); ++it)
        DeleteRow(*it);
}

// Highlights the first row whose index has this number. The loop runs on after a match to clear
// old highlights, so at most one is left; 0 matches nothing and just clears them.
int CAnnounceList::JumpToNumber(int nNumber)
{
    int nFound = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        _ITEMINFO* p = m_arrRows[static_cast<size_t>(i)];
        p->dwFlags &= ~ITEM_HIGHLIGHTED;
        if (nFound < 0 && nNumber != 0 && LeadingNumber(RowIndex(*p)) == nNumber) {
            p->dwFlags |= ITEM_HIGHLIGHTED;
            nFound = i;
        }
    }
    Refresh();
    return nFound;
}

// Collects the row JumpToNumber highlighted and removes the mark, so a second call returns -1. It
// does not refresh; FinishNumberEntry does.
int CAnnounceList::EndNumberEntry()
{
    int nFound = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        _ITEMINFO* p = m_arrRows[static_cast<size_t>(i)];
        if (p->dwFlags & ITEM_HIGHLIGHTED)
            nFound = i;
        p->dwFlags &= ~ITEM_HIGHLIGHTED;
    }
    return nFound;
}

// Column 1 compares the index, any other the title. A leading byte order mark is dropped, as it
// would sort its row away from its equals. The comparison is by text, so "10" comes before "9".
int CAnnounceList::CompareListRows(const _ITEMINFO& a, const _ITEMINFO& b, int nColumn)
{
    auto key = [nColumn](const _ITEMINFO& item) {
        QString s = nColumn == 1 ? Text(item.szIndex) : Text(item.szTitle);
        if (s.startsWith(QChar(0xFEFF)))
            s.remove(0, 1);
        return s;
    };
    return QString::compare(key(a), key(b), Qt::CaseInsensitive);
}

void CAnnounceList::SortByColumn(int nColumn)
{
    if (nColumn != 1 && nColumn != 2)
        return;
    // A second sort by the same column reverses the order; another column starts ascending.
    m_bSortAscending = nColumn == m_nSortColumn ? !m_bSortAscending : true;
    m_nSortColumn = nColumn;
    const bool bAscending = m_bSortAscending;
    std::stable_sort(m_arrRows.begin(), m_arrRows.end(), [nColumn, bAscending](const _ITEMINFO* a, const _ITEMINFO* b) {
        const int n = CompareListRows(*a, *b, nColumn);
        // Both directions use a strict comparison, as the sort requires, so equal rows keep their
        // order even when descending.
        return bAscending ? n < 0 : n > 0;
    });
    Refresh();
}

// The local callback, if set, runs at once; the notice with this list's refresh code is posted
// after it.
void CAnnounceList::Refresh()
{
    if (m_fnChanged)
        m_fnChanged();
    m_pServices->PostThreadNotify(NOTIFY_SWITCH_VIEW, m_nRefreshCode);
}

void CAnnounceList::SplitFullPath(const QString& strPath, QString& strFolder, QString& strName)
{
    GetFolderOfPath(strPath, strFolder);
    GetFileNameOfPath(strPath, strName);
}

// "D:\Pic" and "a.jpg" give "D:\Pic\a.jpg", while "/home/pic" or a folder with both separators
// gets "/". An empty folder returns the bare name.
QString CAnnounceList::JoinFullPath(const QString& strFolder, const QString& strName)
{
    if (strFolder.isEmpty() || strFolder.endsWith(QLatin1Char('\\')) || strFolder.endsWith(QLatin1Char('/')))
        return strFolder + strName;
    // Windows folders of old lists keep their own separator.
    const bool bBackslash = strFolder.contains(QLatin1Char('\\')) && !strFolder.contains(QLatin1Char('/'));
    return strFolder + (bBackslash ? QLatin1Char('\\') : QLatin1Char('/')) + strName;
}

bool CAnnounceList::IsPictureFileName(const QString& strName)
{
    static const char* const kExtensions[] = {".bmp", ".jpg", ".tag", ".png", ".tga"};
    const QString tail = strName.right(4);
    for (const char* ext : kExtensions)
        if (tail.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
            return true;
    // Five characters long, so the four-character test above cannot match it.
    return strName.right(5).compare(QStringLiteral(".jpeg"), Qt::CaseInsensitive) == 0;
}

// The list files keep one row per line with fields split at "|", so a path holding either would be
// read back as different fields or rows.
bool CAnnounceList::IsStorablePath(const QString& strPath)
{
    return !strPath.contains(QLatin1Char('|')) && !strPath.contains(QLatin1Char('\n')) &&
           !strPath.contains(QLatin1Char('\r'));
}

bool CAnnounceList::IsDummyListPath(const QString& strPath)
{
    // Six characters take in the separator, so "C:\dummy" matches but "C:\mydummy" does not.
    const QString tail = strPath.right(6);
    return tail.compare(QStringLiteral("\\dummy"), Qt::CaseInsensitive) == 0 ||
           tail.compare(QStringLiteral("/dummy"), Qt::CaseInsensitive) == 0;
}

// Sets nIcon from what the row's path turns out to be. Missing is set first, so the early return
// for a file that is not there leaves the right kind.
void CAnnounceList::ProbeRowMedia(_ITEMINFO& item, const std::function<QString(int)>& fnVideoSeconds)
{
    const QString strName = Text(item.szFileName);
    const QString strPath = Text(item.szTitle);
    item.nIcon = ANNOUNCE_KIND_MISSING;
    // Camera rows are told by name alone, before the disk is asked, because they would otherwise
    // count as missing.
    if (IsWecFileName(strName)) {
        item.nIcon = ANNOUNCE_KIND_CAMERA;
        SetText(item.szArtist, QStringLiteral("9999"));
        return;
    }
    const QFileInfo info(NativePath(strPath));
    if (!info.exists() || !info.isFile()) {
        item.dwFlags &= ~ITEM_FILE_FOUND;
        return;
    }
    item.dwFlags |= ITEM_FILE_FOUND;
    item.llTotalSize = info.size();
    if (IsVideoFileName(strName)) {
        item.nIcon = ANNOUNCE_KIND_VIDEO;
        SetText(item.szArtist, fnVideoSeconds(m_pServices->GetVideoDuration100ths(strPath)));
        return;
    }
    QImage thumb = m_pServices->MakeThumbnail(strPath);
    if (thumb.isNull()) {
        // The row is kept with a blank preview.
        thumb = QImage(32, 32, QImage::Format_RGB32);
        thumb.fill(Qt::white);
    }
    // Pictures are appended and nIcon keeps the index, so taking one out of the middle would make
    // later rows show the wrong preview. After the three presets the first picture gets index 3.
    m_arrThumbnails.push_back(thumb);
    item.nIcon = static_cast<int>(m_arrThumbnails.size()) - 1;
}

void CAnnounceList::SetListFile(const QString& strPath)
{
    m_strListFile = strPath;
    GetFolderOfPath(strPath, m_strListFolder);
}

bool CAnnounceList::IsCallMessageListFile(const QString& strPath)
{
    // The extension is tested first, so other files are not opened just to look at their first
    // line. A file that cannot be read counts as no message list.
    if (!HasTxtExtension(strPath))
        return false;
    CStdioFileEx file;
    QString strFirst;
    return file.Open(strPath, CStdioFileEx::modeRead) && file.ReadString(strFirst) &&
           strFirst.toLower().contains(QStringLiteral("zemo call"));
}

// The first list file found wins and the rest of the drop is ignored: for a.jpg, b.mpl, c.jpg,
// b.mpl is selected, arrOthers ends empty and the result is true. Only on false does arrOthers
// hold files to add.
bool CAnnounceList::RouteDroppedListFiles(const QStringList& arrFiles, QStringList& arrOthers)
{
    arrOthers.clear();
    for (const QString& strFile : arrFiles) {
        const QString tail = strFile.right(4).toLower();
        int nKind = -1;
        if (tail == QStringLiteral(".mpl")) {
            nKind = VIRTUAL_FOLDER_PLAYLIST;
        } else if (tail == QStringLiteral(".zml")) {
            nKind = VIRTUAL_FOLDER_PICTURE;
        } else if (IsCallMessageListFile(strFile)) {
            nKind = VIRTUAL_FOLDER_MESSAGE;
        }
        if (nKind >= 0) {
            arrOthers.clear();
            m_pServices->SelectVirtualFolder(nKind, strFile);
            return true;
        }
        arrOthers << strFile;
    }
    return false;
}

// The added text has to use the encoding the file already has, or one file would mix two.
// modeCreate is left out because the present content must survive.
bool CAnnounceList::OpenListForAppend(CStdioFileEx& file, const QString& strPath)
{
    const int nEncoding = CStdioFileEx::GetFileEncoding(strPath);
    UINT nFlags = CStdioFileEx::modeWrite;
    if (nEncoding == 1)
        nFlags |= CStdioFileEx::modeWriteUnicode;
    else if (nEncoding == 65001)
        file.SetCodePage(65001);
    if (!file.Open(strPath, nFlags))
        return false;
    file.SeekToEnd();
    return true;
}

// Uses up the pending position: both requests are reset to -1, so the next insert goes to the end
// again. A drop inside the list has priority over nRequested. With 10 rows and no drop, a request
// of 4 gives 4 and one of 20 gives 10.
int CAnnounceList::TakeInternalInsertPosition(int& nRequested)
{
    int nPos = GetItemCount();
    if (m_nDropRow >= 0) {
        // A drop inside the list moves the selected rows.
        DeleteSelectedRows(m_arrSelection);
        m_arrSelection.clear();
        // Limited only after the deletion, because the list is shorter by then.
        nPos = std::min(m_nDropRow, GetItemCount());
    } else if (nRequested >= 0) {
        nPos = std::min(nRequested, GetItemCount());
    }
    m_nDropRow = -1;
    nRequested = -1;
    return nPos;
}

QString CAnnounceList::UniquePastedIndex(const QString& strIndex) const
{
    for (const _ITEMINFO* p : m_arrRows)
        if (RowIndex(*p) == strIndex)
            return Index3(GetItemCount() + 1);
    return strIndex;
}

// The interval is kept in szArtist. Text without a leading number other than 0 is refused, and so
// is text with a bar or line break, which would break the row's line in the file.
bool CAnnounceList::SetIntervalText(int nRow, const QString& strText)
{
    _ITEMINFO* p = GetRow(nRow);
    if (!p || LeadingNumber(strText) == 0 || !IsStorablePath(strText))
        return false;
    itemlist::SetText(p->szArtist, strText);
    Refresh();
    return true;
}

void CAnnounceList::HandleDroppedFiles(const QStringList& arrFiles)
{
    if (arrFiles.isEmpty())
        return;
    QStringList others;
    if (RouteDroppedListFiles(arrFiles, others))
        return;
    AddFiles(false, others);
}

// The entry is ended even when cancelled, since that is what removes the highlight; the row found
// is acted on only when committed.
void CAnnounceList::FinishNumberEntry(bool bCommitted)
{
    const int nRow = EndNumberEntry();
    if (bCommitted && nRow >= 0)
        ActOnRow(nRow);
    Refresh();
}

// Calls fnRow with the fields of each row line. The result is false for a wrong header type, which
// is reported, or a file that does not open; a list without rows still returns true.
bool CAnnounceList::ReadRowLines(const QString& strPath, const QString& strType, bool bTrimEnds,
                                 const std::function<void(const QStringList& arrFields)>& fnRow)
{
    if (GetListFileHeaderType(strPath).compare(strType, Qt::CaseInsensitive) != 0) {
        Services().ShowError(strType + QStringLiteral(" : Invalid ZEMO Unicode *.txt file"),
                             QStringLiteral("KT420Mini"));
        return false;
    }
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead | CStdioFileEx::typeText))
        return false;
    QString line;
    while (file.ReadString(line)) {
        QString t;
        if (bTrimEnds) {
            t = line.trimmed();
        } else {
            // Only leading blanks are skipped here, so blanks at the end of the last field are
            // kept.
            qsizetype i = 0;
            while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
                ++i;
            t = line.mid(i);
        }
        if (t.startsWith(QLatin1Char(';')) || !t.contains(QLatin1Char('|')))
            continue;
        // Empty fields are kept: "1|a.jpg|" arrives as three fields, the last one empty, so
        // positions stay fixed.
        fnRow(t.split(QLatin1Char('|')));
    }
    file.Close();
    return true;
}

bool CAnnounceList::WriteRowLines(const QString& strPath, bool bAppend, const QString& strHeader,
                                  const QString& strFailure,
                                  const std::function<QString(int nRow, const _ITEMINFO& item)>& fnLine)
{
    // Checked before opening, so an empty list cannot truncate an existing file.
    if (strPath.isEmpty() || GetItemCount() == 0)
        return false;
    CStdioFileEx file;
    const bool bOpen = bAppend ? OpenListForAppend(file, strPath)
                               : file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite |
                                                        CStdioFileEx::modeWriteUnicode);
    if (!bOpen) {
        Services().ShowError(strFailure, QStringLiteral("KT420Mini"));
        return false;
    }
    // An appended file already has its header. The ";" lines are separators that ReadRowLines
    // skips.
    if (!bAppend) {
        file.WriteString(strHeader);
        file.WriteString(QStringLiteral(";\r\n"));
    }
    for (int i = 0; i < GetItemCount(); ++i)
        file.WriteString(fnLine(i, *m_arrRows[static_cast<size_t>(i)]) + QStringLiteral("\r\n"));
    file.WriteString(QStringLiteral(";\r\n"));
    // Closing may be where buffered text reaches the disk, so a failure here counts as a failed
    // save.
    if (!file.Close()) {
        Services().ShowError(strFailure, QStringLiteral("KT420Mini"));
        return false;
    }
    // Reached only on success, so a failed save keeps the former list file. An append also makes
    // its target the current file.
    SetListFile(strPath);
    return true;
}
