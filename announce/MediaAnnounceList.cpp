/*
 * Turns camera picks, dropped files, opened files and the paths of image lists into rows, and rows
 * back into a play request or an image list file. New rows go through InsertMediaRow, which a
 * derived list supplies, as it does the text list writer. SaveListFile chooses between the two
 * file forms by the extension. Seconds are carried as text, so this code never calculates with
 * them.
 */
#include "announce/MediaAnnounceList.h"

#include "announce/ImageListFile.h"
#include "shell/Log.h"
#include "shell/SongFileTags.h"

using itemlist::Text;

CMediaAnnounceList::CMediaAnnounceList(int nRefreshCode, CAnnounceServices* pServices, QString strLogName,
                                       QString strRowSeconds, QString strDroppedSeconds)
    : CAnnounceList(nRefreshCode, pServices),
      m_strLogName(std::move(strLogName)),
      m_strRowSeconds(std::move(strRowSeconds)),
      m_strDroppedSeconds(std::move(strDroppedSeconds))
{
}

void CMediaAnnounceList::ShowRow(int nRow)
{
    _ITEMINFO* p = GetRow(nRow);
    if (!p || !(p->dwFlags & ITEM_MARKED) || p->nIcon == ANNOUNCE_KIND_MISSING)
        return;
    // Path and seconds travel as one text, for example "C:\Ads\a.jpg|10"; it is built in a member,
    // so it outlives this call.
    m_strShowRequest = RowFullPath(*p) + QLatin1Char('|') + RowSeconds(*p);
    SetCurrentRow(nRow);
    Services().PostThreadNotify(NOTIFY_PLAY_FILE, 1, m_strShowRequest);
    Refresh();
}

int CMediaAnnounceList::CountCheckedCameras(const QString& strName) const
{
    int n = 0;
    for (const _ITEMINFO* p : m_arrRows)
        if ((p->dwFlags & ITEM_MARKED) && p->nIcon == ANNOUNCE_KIND_CAMERA &&
            (strName.isEmpty() || Text(p->szFileName).compare(strName, Qt::CaseInsensitive) == 0))
            ++n;
    return n;
}

bool CMediaAnnounceList::OnAddCamera(int nCamera)
{
    const QStringList names = Services().GetCameraNames();
    // Camera numbers count from 0 and stop at 5, so with eight names the last two cannot be added.
    if (nCamera < 0 || nCamera >= names.size() || nCamera > 5)
        return false;
    const QString strName = names[nCamera] + QStringLiteral(".wec");
    // The count covers checked rows, so an unchecked row of the same camera does not block a new
    // one.
    if (CountCheckedCameras(strName) > 0)
        return false;
    const int n = InsertMediaRow(GetItemCount(), Index3(GetItemCount() + 1), QString::fromUtf16(kCameraFolder), strName,
                                 m_strRowSeconds, true);
    Refresh();
    return n != 0;
}

void CMediaAnnounceList::AddShellFiles(const QStringList& arrPaths)
{
    for (const QString& strPath : arrPaths) {
        if (!IsStorablePath(strPath)) {
            PrintMessage("%s: \"%s\" cannot be stored in a list (\"|\" in the name)\n", qUtf8Printable(m_strLogName),
                         qUtf8Printable(strPath));
            continue;
        }
        QString strFolder, strName;
        SplitFullPath(strPath, strFolder, strName);
        if (!IsPictureFileName(strName) && !IsVideoFileName(strName))
            continue;
        // The count is read again for each file, so accepted files keep their order and a skipped
        // one leaves no gap in the numbers.
        InsertMediaRow(GetItemCount(), Index3(GetItemCount() + 1), strFolder, strName, m_strDroppedSeconds, true);
    }
}

BOOL CMediaAnnounceList::ReadImageRows(const QString& strPath)
{
    QStringList arrPaths;
    const ImageListResult result = ReadImageListFile(strPath, arrPaths);
    // The rows go in at 0, 1, 2 and so on, which pushes rows already present down. An image list
    // holds no display time, hence m_strRowSeconds.
    for (int i = 0; i < arrPaths.size(); ++i) {
        QString strFolder, strName;
        SplitFullPath(arrPaths[i], strFolder, strName);
        InsertMediaRow(i, Index3(i + 1), strFolder, strName, m_strRowSeconds, true);
    }
    if (result != ImageListResult::Ok) {
        Services().ShowError(ImageListErrorText(result), QString::fromUtf16(kImageListCaption));
        return FALSE;
    }
    m_nListEncoding = 0;
    return TRUE;
}

BOOL CMediaAnnounceList::WriteImageRows(const QString& strPath)
{
    std::vector<ImageListEntry> entries;
    for (const _ITEMINFO* p : m_arrRows)
        entries.push_back({RowFullPath(*p), p->llTotalSize});
    const ImageListResult result = WriteImageListFile(strPath, entries);
    if (result != ImageListResult::Ok) {
        Services().ShowError(ImageListErrorText(result), QString::fromUtf16(kImageListCaption));
        return FALSE;
    }
    // The list takes the new file name only after a successful write; a refusal, such as for 128
    // rows, leaves name and encoding as they were.
    SetListFile(strPath);
    m_nListEncoding = 0;
    return TRUE;
}

BOOL CMediaAnnounceList::SaveListFile(const QString& strPath)
{
    if (strPath.isEmpty())
        return FALSE;
    if (HasTxtExtension(strPath))
        return WriteTextList(strPath, FALSE);
    // An empty list is refused for the image form, without a message; the text form is left to
    // WriteTextList even with no rows.
    if (GetItemCount() == 0)
        return FALSE;
    return WriteImageRows(strPath);
}

void CMediaAnnounceList::AddOpenedFiles(const QStringList& arrFiles)
{
    for (const QString& strFile : arrFiles) {
        QString strFolder, strName;
        SplitFullPath(strFile, strFolder, strName);
        strFolder.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        const int nRow = GetItemCount();
        InsertMediaRow(nRow, Index3(nRow + 1), strFolder, strName, m_strRowSeconds, true);
    }
}
