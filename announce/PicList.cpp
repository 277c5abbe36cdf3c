/*
 * Keeps the background slides as rows and picks the next one to show. Every way in, whether a
 * dropped file, a pasted row text or a line of a text list, ends in InsertPicture, which probes
 * the file and so settles the row's kind. The counting methods, SuitsMode and GetNextPicture then
 * work from that kind, the check mark and the frame's current background mode. CountPlayable and
 * SuitsMode must follow the same rules, because GetNextPicture uses the first to decide whether a
 * search is worthwhile and the second to carry it out.
 */
#include "announce/PicList.h"

#include <QFileInfo>

#include <algorithm>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

using itemlist::SetText;
using itemlist::Text;

namespace {
QString VideoSeconds(int nDuration100ths)
{
    // Whole seconds, with the rest cut off: 1250 hundredths give "12" and 99 give "0". A negative
    // duration gives "99".
    return nDuration100ths < 0 ? QStringLiteral("99") : QString::number(nDuration100ths / 100);
}

}  // namespace

CPicList::CPicList(CAnnounceServices* pServices)
    : CMediaAnnounceList(3, pServices, QStringLiteral("Picture list"), QStringLiteral("30"), QStringLiteral("30"))
{
}

// Returns the number of rows added, 1 or 0, so callers can move their insert position on only
// after a success.
int CPicList::InsertPicture(int nPosition, const QString& strIndex, const QString& strFolder, const QString& strName,
                            const QString& strSeconds, bool bChecked)
{
    _ITEMINFO* p = NewRecord();
    if (!p) {
        PrintMessage("Picture list: no memory for a row\n");
        return 0;
    }
    p->dwFlags |= ITEM_FILE_FOUND;
    if (bChecked)
        p->dwFlags |= ITEM_MARKED;
    SetText(p->szFileName, strName);
    SetText(p->szFolder, strFolder);
    SetText(p->szIndex, strIndex);
    // The record's song fields are reused here: the title holds the full path and the artist holds
    // the display seconds.
    SetText(p->szTitle, JoinFullPath(strFolder, strName));
    SetText(p->szArtist, strSeconds);
    ProbeRowMedia(*p, &VideoSeconds);
    // This test has to follow the probe. A missing file stays in the list as a row but loses its
    // check mark, so neither the counts nor the slide search pick it.
    if (p->nIcon == ANNOUNCE_KIND_MISSING)
        p->dwFlags &= ~ITEM_MARKED;
    InsertRecord(nPosition, p);
    return 1;
}

// AddFiles splits these texts again by field position when bInternal is set, so both must keep the
// same five fields in the same order. Row numbers without a record are skipped.
QStringList CPicList::BuildRowTexts(const std::vector<int>& arrRows) const
{
    QStringList texts;
    for (int nRow : arrRows)
        if (const _ITEMINFO* p = GetRow(nRow))
            texts << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(RowIndex(*p), Text(p->szFolder), Text(p->szFileName), RowSeconds(*p))
                         .arg((p->dwFlags & ITEM_MARKED) ? 1 : 0);
    return texts;
}

void CPicList::AddFiles(bool bInternal, const QStringList& arrGiven)
{
    QStringList arrTexts = arrGiven;
    // Row texts begin with their index, so moved rows go in by index text, "002" before "010",
    // whatever order they were selected in.
    std::sort(arrTexts.begin(), arrTexts.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    if (bInternal) {
        int nPos = TakeInternalInsertPosition(m_nLastFocused);
        for (const QString& text : arrTexts) {
            const QStringList f = text.split(QLatin1Char('|'));
            // value() gives an empty string for a field that is not there, so a short text cannot
            // read past the end.
            const QString strIndex = UniquePastedIndex(f.value(0));
            if (InsertPicture(nPos, strIndex, f.value(1), f.value(2), f.value(3), LeadingNumber(f.value(4)) != 0))
                ++nPos;
        }
    } else {
        AddShellFiles(arrTexts);
    }
    Refresh();
}

// ---- the next slide ------------------------------------------------------------------------------

int CPicList::CountCheckedPictures() const
{
    // The test is "at least", so each kind numbered from ANNOUNCE_KIND_PICTURE upwards counts as a
    // picture, while videos and cameras are matched exactly.
    return static_cast<int>(std::count_if(m_arrRows.begin(), m_arrRows.end(), [](const _ITEMINFO* p) {
        return (p->dwFlags & ITEM_MARKED) && p->nIcon >= ANNOUNCE_KIND_PICTURE;
    }));
}

int CPicList::CountCheckedVideos() const
{
    return static_cast<int>(std::count_if(m_arrRows.begin(), m_arrRows.end(), [](const _ITEMINFO* p) {
        return (p->dwFlags & ITEM_MARKED) && p->nIcon == ANNOUNCE_KIND_VIDEO;
    }));
}

int CPicList::CountPlayable() const
{
    if (GetItemCount() == 0)
        return 0;
    switch (Services().GetBackgroundMode()) {
    case BACKGROUND_PICTURES: return CountCheckedPictures();
    case BACKGROUND_VIDEOS: {
        const int nVideos = CountCheckedVideos();
        // Checked cameras stand in only when no video is checked: two videos and three cameras
        // give 2, no video and three cameras give 3.
        return nVideos ? nVideos : CountCheckedCameras(QString());
    }
    case BACKGROUND_CAMERAS: return CountCheckedCameras(QString());
    default: return 0;
    }
}

bool CPicList::SuitsMode(int nRow) const
{
    const _ITEMINFO* p = GetRow(nRow);
    if (!p || !(p->dwFlags & ITEM_MARKED))
        return false;
    switch (Services().GetBackgroundMode()) {
    case BACKGROUND_PICTURES: return p->nIcon >= ANNOUNCE_KIND_PICTURE;
    // One checked video anywhere in the list rules out all cameras, which matches the count in
    // CountPlayable.
    case BACKGROUND_VIDEOS: return p->nIcon == (CountCheckedVideos() ? ANNOUNCE_KIND_VIDEO : ANNOUNCE_KIND_CAMERA);
    case BACKGROUND_CAMERAS: return p->nIcon == ANNOUNCE_KIND_CAMERA;
    default: return false;
    }
}

// Searches to the end of the list without wrapping; GetNextPicture starts again from row 0 itself.
int CPicList::SearchForward(int nFrom) const
{
    for (int i = nFrom; i < GetItemCount(); ++i)
        if (SuitsMode(i))
            return i;
    return -1;
}

// Returns 1 with the slide's path and seconds and makes that row current. On 0 the path is empty,
// the seconds are 30 and the current row is unchanged.
int CPicList::GetNextPicture(QString& strPath, int& nSeconds)
{
    nSeconds = 30;
    strPath.clear();
    if (CountPlayable() == 0)
        return 0;
    const int nCount = GetItemCount();
    const int nCurrent = GetCurrentItem();
    int nFound = -1;
    if (m_bStepBack == 1) {
        // A step back is good for one call. Clearing the request before the search means it is
        // used up even if no earlier row suits.
        m_bStepBack = 0;
        for (int i = nCurrent - 1; i >= 0 && nFound < 0; --i)
            if (SuitsMode(i))
                nFound = i;
    } else {
        // The remainder wraps the start: with five rows, current row 4 starts at 0 and current row
        // 2 starts at 3.
        nFound = SearchForward((nCurrent + 1) % nCount);
    }
    // Second pass from the top. With five rows, current row 3 and only row 1 suitable, the first
    // search covers row 4 and this one finds row 1. A forward search over a single row has already
    // begun at row 0, so it needs no repeat.
    if (nFound < 0) {
        if (nCount < 2)
            return 0;
        nFound = SearchForward(0);
        if (nFound < 0)
            return 0;
    }
    const _ITEMINFO* p = m_arrRows[static_cast<size_t>(nFound)];
    strPath = RowFullPath(*p);
    nSeconds = LeadingNumber(RowSeconds(*p));
    SetCurrentRow(nFound);
    Refresh();
    return 1;
}

// ---- list files ----------------------------------------------------------------------------------

void CPicList::OpenListFile(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    DeleteAllRows();
    // The dummy path stands for a new list: the rows are gone and the file name is forgotten, so
    // the panel's Save asks for a name.
    if (IsDummyListPath(strPath)) {
        m_strListFile.clear();
        Refresh();
        return;
    }
    if (!QFileInfo::exists(NativePath(strPath)))
        return;
    const BOOL bRead = HasTxtExtension(strPath) ? ReadTextList(strPath) : ReadImageRows(strPath);
    if (bRead) {
        SetListFile(strPath);
        Refresh();
    }
}

BOOL CPicList::ReadTextList(const QString& strPath)
{
    if (!ReadRowLines(strPath, QStringLiteral("Picture"), false, [this](const QStringList& f) {
            // A line without a check field loads as checked. The index in field 0 is not used;
            // rows are numbered by their place in the list instead.
            QString strCheck = f.value(3);
            if (strCheck.isEmpty())
                strCheck = QStringLiteral("1");
            QString strFolder, strName;
            SplitFullPath(f.value(1), strFolder, strName);
            const int n = GetItemCount();
            InsertPicture(n, Index3(n + 1), strFolder, strName, f.value(2), LeadingNumber(strCheck) != 0);
        }))
        return FALSE;
    m_nListEncoding = CStdioFileEx::GetFileEncoding(strPath);
    return TRUE;
}

BOOL CPicList::WriteTextList(const QString& strPath, BOOL bAppend)
{
    if (!WriteRowLines(strPath, bAppend, QString::fromUtf16(kPictureHeaderLine),
                       QStringLiteral("Cannot save Text Picture"), [](int, const _ITEMINFO& item) {
                           // Four fields with folder and name joined, as ReadTextList expects
                           // them, unlike the five fields of BuildRowTexts.
                           return QStringLiteral("%1|%2|%3|%4")
                               .arg(RowIndex(item), RowFullPath(item), RowSeconds(item))
                               .arg((item.dwFlags & ITEM_MARKED) ? 1 : 0);
                       }))
        return FALSE;
    m_nListEncoding = 1;
    return TRUE;
}

// ---- row operations ------------------------------------------------------------------------------

void CPicList::ShowRowIfSuits(int nRow)
{
    // The row's own check mark is not tested, so an unchecked row can be shown as long as the list
    // has something playable.
    const _ITEMINFO* p = GetRow(nRow);
    if (!p || CountPlayable() == 0)
        return;
    const QString strPath = RowFullPath(*p);
    const QString tail = strPath.right(4);
    // Compares the last four characters without regard to case, so "CLIP.AVI" matches ".avi". The
    // choice rests on the name alone, not on the probed kind that SuitsMode uses.
    auto is = [&tail](const char* ext) { return tail.compare(QLatin1String(ext), Qt::CaseInsensitive) == 0; };
    bool bSuits = false;
    switch (Services().GetBackgroundMode()) {
    case BACKGROUND_PICTURES: bSuits = IsPictureFileName(strPath); break;
    // Only ".avi" videos start this way; ".mp4" ones play in the slide show.
    case BACKGROUND_VIDEOS: bSuits = CountCheckedVideos() ? is(".avi") : is(".wec"); break;
    case BACKGROUND_CAMERAS: bSuits = is(".wec"); break;
    default: break;
    }
    if (bSuits)
        ShowRow(nRow);
}
