#include "announce/PicList.h"

#include <QFileInfo>

#include <algorithm>

#include "announce/ImageListFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

using itemlist::SetText;
using itemlist::Text;

namespace {
const QString kAppCaption = QStringLiteral("KT420Mini");

QString VideoSeconds(int nDuration100ths)
{
    return nDuration100ths < 0 ? QStringLiteral("99") : QString::number(nDuration100ths / 100);
}

}  // namespace

CPicList::CPicList(CAnnounceServices* pServices) : CAnnounceList(3, pServices) {}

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
    SetText(p->szTitle, JoinFullPath(strFolder, strName));
    SetText(p->szArtist, strSeconds);
    ProbeRowMedia(*p, &VideoSeconds);
    if (p->nIcon == ANNOUNCE_KIND_MISSING)
        p->dwFlags &= ~ITEM_MARKED;
    InsertRecord(nPosition, p);
    return 1;
}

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
    std::sort(arrTexts.begin(), arrTexts.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    if (bInternal) {
        int nPos = TakeInternalInsertPosition(m_nLastFocused);
        for (const QString& text : arrTexts) {
            const QStringList f = text.split(QLatin1Char('|'));
            const QString strIndex = UniquePastedIndex(f.value(0));
            if (InsertPicture(nPos, strIndex, f.value(1), f.value(2), f.value(3), LeadingNumber(f.value(4)) != 0))
                ++nPos;
        }
    } else {
        for (const QString& strPath : arrTexts) {
            if (!IsStorablePath(strPath)) {
                PrintMessage("Picture list: \"%s\" cannot be stored in a list (\"|\" in the name)\n",
                             qUtf8Printable(strPath));
                continue;
            }
            QString strFolder, strName;
            SplitFullPath(strPath, strFolder, strName);
            if (!IsPictureFileName(strName) && !IsVideoFileName(strName))
                continue;
            InsertPicture(GetItemCount(), Index3(GetItemCount() + 1), strFolder, strName, QStringLiteral("30"), true);
        }
    }
    Refresh();
}

void CPicList::HandleDroppedFiles(const QStringList& arrFiles)
{
    if (arrFiles.isEmpty())
        return;
    QStringList others;
    if (RouteDroppedListFiles(arrFiles, others))
        return;
    AddFiles(false, others);
}

// ---- the next slide ------------------------------------------------------------------------------

int CPicList::CountCheckedPictures() const
{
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

int CPicList::CountCheckedCameras(const QString& strName) const
{
    int n = 0;
    for (const _ITEMINFO* p : m_arrRows)
        if ((p->dwFlags & ITEM_MARKED) && p->nIcon == ANNOUNCE_KIND_CAMERA &&
            (strName.isEmpty() || Text(p->szFileName).compare(strName, Qt::CaseInsensitive) == 0))
            ++n;
    return n;
}

int CPicList::CountPlayable() const
{
    if (GetItemCount() == 0)
        return 0;
    switch (Services().GetBackgroundMode()) {
    case BACKGROUND_PICTURES: return CountCheckedPictures();
    case BACKGROUND_VIDEOS: {
        const int nVideos = CountCheckedVideos();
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
    case BACKGROUND_VIDEOS: return p->nIcon == (CountCheckedVideos() ? ANNOUNCE_KIND_VIDEO : ANNOUNCE_KIND_CAMERA);
    case BACKGROUND_CAMERAS: return p->nIcon == ANNOUNCE_KIND_CAMERA;
    default: return false;
    }
}

int CPicList::SearchForward(int nFrom) const
{
    for (int i = nFrom; i < GetItemCount(); ++i)
        if (SuitsMode(i))
            return i;
    return -1;
}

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
        m_bStepBack = 0;
        for (int i = nCurrent - 1; i >= 0 && nFound < 0; --i)
            if (SuitsMode(i))
                nFound = i;
    } else {
        nFound = SearchForward((nCurrent + 1) % nCount);
    }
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
    if (IsDummyListPath(strPath)) {
        m_strListFile.clear();
        Refresh();
        return;
    }
    if (!QFileInfo::exists(NativePath(strPath)))
        return;
    const BOOL bRead = HasTxtExtension(strPath) ? ReadTextList(strPath) : ReadImageList(strPath);
    if (bRead) {
        SetListFile(strPath);
        Refresh();
    }
}

BOOL CPicList::ReadTextList(const QString& strPath)
{
    if (GetListFileHeaderType(strPath).compare(QStringLiteral("Picture"), Qt::CaseInsensitive) != 0) {
        Services().ShowError(QStringLiteral("Picture : Invalid ZEMO Unicode *.txt file"), kAppCaption);
        return FALSE;
    }
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead | CStdioFileEx::typeText))
        return FALSE;
    QString line;
    while (file.ReadString(line)) {
        qsizetype i = 0;
        while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
            ++i;
        const QString t = line.mid(i);
        if (t.startsWith(QLatin1Char(';')) || !t.contains(QLatin1Char('|')))
            continue;
        const QStringList f = t.split(QLatin1Char('|'));
        QString strCheck = f.value(3);
        if (strCheck.isEmpty())
            strCheck = QStringLiteral("1");
        QString strFolder, strName;
        SplitFullPath(f.value(1), strFolder, strName);
        const int n = GetItemCount();
        InsertPicture(n, Index3(n + 1), strFolder, strName, f.value(2), LeadingNumber(strCheck) != 0);
    }
    return TRUE;
}

BOOL CPicList::ReadImageList(const QString& strPath)
{
    QStringList arrPaths;
    const ImageListResult result = ReadImageListFile(strPath, arrPaths);
    for (int i = 0; i < arrPaths.size(); ++i) {
        QString strFolder, strName;
        SplitFullPath(arrPaths[i], strFolder, strName);
        InsertPicture(i, Index3(i + 1), strFolder, strName, QStringLiteral("30"), true);
    }
    if (result != ImageListResult::Ok) {
        Services().ShowError(ImageListErrorText(result), QString::fromUtf16(kImageListCaption));
        return FALSE;
    }
    return TRUE;
}

BOOL CPicList::SaveListFile(const QString& strPath)
{
    if (strPath.isEmpty())
        return FALSE;
    if (HasTxtExtension(strPath))
        return WriteTextList(strPath, FALSE);
    if (GetItemCount() == 0)
        return FALSE;
    std::vector<ImageListEntry> entries;
    for (const _ITEMINFO* p : m_arrRows)
        entries.push_back({RowFullPath(*p), p->llTotalSize});
    const ImageListResult result = WriteImageListFile(strPath, entries);
    if (result != ImageListResult::Ok) {
        Services().ShowError(ImageListErrorText(result), QString::fromUtf16(kImageListCaption));
        return FALSE;
    }
    SetListFile(strPath);
    return TRUE;
}

BOOL CPicList::WriteTextList(const QString& strPath, BOOL bAppend)
{
    if (strPath.isEmpty() || GetItemCount() == 0)
        return FALSE;
    CStdioFileEx file;
    const bool bOpen = bAppend ? OpenListForAppend(file, strPath)
                               : file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite |
                                                        CStdioFileEx::modeWriteUnicode);
    if (!bOpen) {
        Services().ShowError(QStringLiteral("Cannot save Text Picture"), kAppCaption);
        return FALSE;
    }
    if (!bAppend) {
        file.WriteString(QString::fromUtf16(kPictureHeaderLine));
        file.WriteString(QStringLiteral(";\r\n"));
    }
    for (const _ITEMINFO* p : m_arrRows)
        file.WriteString(QStringLiteral("%1|%2|%3|%4\r\n")
                             .arg(RowIndex(*p), RowFullPath(*p), RowSeconds(*p))
                             .arg((p->dwFlags & ITEM_MARKED) ? 1 : 0));
    file.WriteString(QStringLiteral(";\r\n"));
    if (!file.Close()) {
        Services().ShowError(QStringLiteral("Cannot save Text Picture"), kAppCaption);
        return FALSE;
    }
    SetListFile(strPath);
    return TRUE;
}

// ---- row operations ------------------------------------------------------------------------------

void CPicList::ShowRow(int nRow)
{
    _ITEMINFO* p = GetRow(nRow);
    if (!p || !(p->dwFlags & ITEM_MARKED) || p->nIcon == ANNOUNCE_KIND_MISSING)
        return;
    m_strShowRequest = RowFullPath(*p) + QLatin1Char('|') + RowSeconds(*p);
    SetCurrentRow(nRow);
    Services().PostThreadNotify(NOTIFY_PLAY_FILE, 1, m_strShowRequest);
    Refresh();
}

void CPicList::ShowRowIfSuits(int nRow)
{
    const _ITEMINFO* p = GetRow(nRow);
    if (!p || CountPlayable() == 0)
        return;
    const QString strPath = RowFullPath(*p);
    const QString tail = strPath.right(4);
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

bool CPicList::SetIntervalText(int nRow, const QString& strText)
{
    _ITEMINFO* p = GetRow(nRow);
    if (!p || LeadingNumber(strText) == 0 || !IsStorablePath(strText))
        return false;
    SetText(p->szArtist, strText);
    Refresh();
    return true;
}

void CPicList::FinishNumberEntry(bool bCommitted)
{
    const int nRow = EndNumberEntry();
    if (bCommitted && nRow >= 0)
        ShowRow(nRow);
    Refresh();
}

bool CPicList::OnAddCamera(int nCamera)
{
    const QStringList names = Services().GetCameraNames();
    if (nCamera < 0 || nCamera >= names.size() || nCamera > 5)
        return false;
    const QString strName = names[nCamera] + QStringLiteral(".wec");
    if (CountCheckedCameras(strName) > 0)
        return false;
    const int n = InsertPicture(GetItemCount(), Index3(GetItemCount() + 1), QString::fromUtf16(kCameraFolder), strName,
                                QStringLiteral("30"), true);
    Refresh();
    return n != 0;
}
