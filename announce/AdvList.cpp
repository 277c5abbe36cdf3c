#include "announce/AdvList.h"

#include <QFileInfo>

#include <algorithm>

#include "announce/ImageListFile.h"
#include "controls/DateTimeEx.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

using itemlist::SetText;
using itemlist::Text;

namespace {
const QString kAppCaption = QStringLiteral("KT420Mini");

}  // namespace

CAdvList::CAdvList(CAnnounceServices* pServices) : CAnnounceList(8, pServices) {}

QString CAdvList::RowSchedule(const _ITEMINFO& item)
{
    const CAnnounceRowData* p = RowData(item);
    return p ? p->strSchedule : QString::fromUtf16(kDefaultAdvertSchedule);
}

QString CAdvList::VideoInterval(int nDuration100ths)
{
    if (nDuration100ths < 0)
        return QStringLiteral("99");
    return QString::number(std::min(nDuration100ths, 6000) / 100);
}

int CAdvList::InsertAdvert(int nPosition, const QString& strIndex, const QString& strFolder, const QString& strName,
                           const QString& strInterval, const QString& strSchedule, bool bChecked)
{
    _ITEMINFO* p = NewRecord();
    auto* pData = new (std::nothrow) CAnnounceRowData;
    if (!p || !pData) {
        delete p;
        delete pData;
        PrintMessage("Advert list: no memory for a row\n");
        return 0;
    }
    p->dwFlags |= ITEM_FILE_FOUND;
    if (bChecked)
        p->dwFlags |= ITEM_MARKED;
    SetText(p->szFileName, strName);
    SetText(p->szFolder, strFolder);
    SetText(p->szIndex, strIndex);
    SetText(p->szTitle, JoinFullPath(strFolder, strName));
    SetText(p->szArtist, strInterval);
    pData->strSchedule = strSchedule;
    p->pObject = pData;
    ProbeRowMedia(*p, &CAdvList::VideoInterval);
    if (p->nIcon == ANNOUNCE_KIND_MISSING)
        p->dwFlags &= ~ITEM_MARKED;
    InsertRecord(nPosition, p);
    return 1;
}

// ---- list files ----------------------------------------------------------------------------------

BOOL CAdvList::ReadListFile(const QString& strPath)
{
    if (HasTxtExtension(strPath))
        return ReadTextList(strPath);
    return ReadImageList(strPath);
}

BOOL CAdvList::ReadTextList(const QString& strPath)
{
    if (GetListFileHeaderType(strPath).compare(QStringLiteral("Advertisement"), Qt::CaseInsensitive) != 0) {
        Services().ShowError(QStringLiteral("Advertisement : Invalid ZEMO Unicode *.txt file"), kAppCaption);
        return FALSE;
    }
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead | CStdioFileEx::typeText))
        return FALSE;
    QString line;
    int k = 0;
    while (file.ReadString(line)) {
        qsizetype i = 0;
        while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t')))
            ++i;
        const QString t = line.mid(i);
        if (t.startsWith(QLatin1Char(';')) || !t.contains(QLatin1Char('|')))
            continue;
        const QStringList f = t.split(QLatin1Char('|'));
        ++k;
        const QString strFull = f.value(1);
        QString strCheck = f.value(3);
        if (strCheck.isEmpty())
            strCheck = QStringLiteral("1");
        QString strSchedule = f.value(4);
        if (strSchedule.isEmpty())
            strSchedule = QString::fromUtf16(kDefaultAdvertSchedule);
        // A date rule that cannot be read would decide nothing: the row is left out.
        if (!IsAdvertScheduleReadable(strSchedule)) {
            PrintMessage("Advert list %s: row %d has a broken schedule \"%s\", skipped\n", qUtf8Printable(strPath), k,
                         qUtf8Printable(strSchedule));
            --k;
            continue;
        }
        QString strFolder, strName;
        SplitFullPath(strFull, strFolder, strName);
        if (InsertAdvert(k - 1, Index3(k), strFolder, strName, f.value(2), strSchedule, LeadingNumber(strCheck) != 0))
            if (const _ITEMINFO* p = GetRow(k - 1); p && p->nIcon == ANNOUNCE_KIND_MISSING)
                PrintMessage("Advert list %s: row %d names a missing file %s, not played\n", qUtf8Printable(strPath), k,
                             qUtf8Printable(strFull));
    }
    file.Close();
    SetListFile(strPath);
    m_nListEncoding = CStdioFileEx::GetFileEncoding(strPath);
    return TRUE;
}

BOOL CAdvList::ReadImageList(const QString& strPath)
{
    QStringList arrPaths;
    const ImageListResult result = ReadImageListFile(strPath, arrPaths);
    // Rows read before a fault stay in the list.
    for (int i = 0; i < arrPaths.size(); ++i) {
        QString strFolder, strName;
        SplitFullPath(arrPaths[i], strFolder, strName);
        InsertAdvert(i, Index3(i + 1), strFolder, strName, QStringLiteral("10"),
                     QString::fromUtf16(kDefaultAdvertSchedule), true);
    }
    if (result != ImageListResult::Ok) {
        Services().ShowError(ImageListErrorText(result), QString::fromUtf16(kImageListCaption));
        return FALSE;
    }
    SetListFile(strPath);
    m_nListEncoding = 0;
    return TRUE;
}

BOOL CAdvList::SaveListFile(const QString& strPath)
{
    if (strPath.isEmpty())
        return FALSE;
    if (HasTxtExtension(strPath))
        return WriteTextList(strPath, FALSE);
    if (GetItemCount() == 0)
        return FALSE;
    return WriteImageList(strPath);
}

BOOL CAdvList::WriteImageList(const QString& strPath)
{
    std::vector<ImageListEntry> entries;
    for (const _ITEMINFO* p : m_arrRows)
        entries.push_back({RowFullPath(*p), p->llTotalSize});
    const ImageListResult result = WriteImageListFile(strPath, entries);
    if (result != ImageListResult::Ok) {
        Services().ShowError(ImageListErrorText(result), QString::fromUtf16(kImageListCaption));
        return FALSE;
    }
    SetListFile(strPath);
    m_nListEncoding = 0;
    return TRUE;
}

BOOL CAdvList::WriteTextList(const QString& strPath, BOOL bAppend)
{
    if (strPath.isEmpty() || GetItemCount() == 0)
        return FALSE;
    CStdioFileEx file;
    const bool bOpen = bAppend ? OpenListForAppend(file, strPath)
                               : file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite |
                                                        CStdioFileEx::modeWriteUnicode);
    if (!bOpen) {
        Services().ShowError(QStringLiteral("Cannot save Text Advertisement"), kAppCaption);
        return FALSE;
    }
    if (!bAppend) {
        file.WriteString(QString::fromUtf16(kAdvertHeaderLine));
        file.WriteString(QStringLiteral(";\r\n"));
    }
    for (const _ITEMINFO* p : m_arrRows) {
        file.WriteString(QStringLiteral("%1|%2|%3|%4|%5\r\n")
                             .arg(RowIndex(*p), RowFullPath(*p), RowSeconds(*p))
                             .arg((p->dwFlags & ITEM_MARKED) ? 1 : 0)
                             .arg(RowSchedule(*p)));
    }
    file.WriteString(QStringLiteral(";\r\n"));
    if (!file.Close()) {
        Services().ShowError(QStringLiteral("Cannot save Text Advertisement"), kAppCaption);
        return FALSE;
    }
    SetListFile(strPath);
    m_nListEncoding = 1;
    return TRUE;
}

void CAdvList::OpenListFile(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    DeleteAllRows();
    if (IsDummyListPath(strPath)) {
        m_strListFile.clear();
        m_nListEncoding = 0;
        Refresh();
        return;
    }
    if (QFileInfo::exists(NativePath(strPath)) && ReadListFile(strPath))
        Refresh();
}

// ---- the schedule and the next advert ------------------------------------------------------------

BOOL CAdvList::IsScheduleDue(const QString& strSchedule, std::uint64_t nDueTickMs) const
{
    return IsAdvertScheduleDue(ParseAdvertSchedule(strSchedule), COleDateTime::GetCurrentTime(), nDueTickMs,
                               Services().TickNowMs());
}

int CAdvList::CountCheckedItems() const
{
    int n = 0;
    for (const _ITEMINFO* p : m_arrRows)
        if ((p->dwFlags & ITEM_MARKED) && (p->nIcon == ANNOUNCE_KIND_VIDEO || p->nIcon > ANNOUNCE_KIND_CAMERA))
            ++n;
    return n;
}

int CAdvList::FindNextDue(int nStart, BOOL bForward)
{
    std::vector<int> candidates;
    for (int i = 0; i < GetItemCount(); ++i) {
        const _ITEMINFO* p = m_arrRows[static_cast<size_t>(i)];
        if ((p->dwFlags & ITEM_MARKED) && (p->nIcon == ANNOUNCE_KIND_VIDEO || p->nIcon > ANNOUNCE_KIND_CAMERA))
            candidates.push_back(i);
    }
    const auto it = std::find(candidates.begin(), candidates.end(), nStart);
    const int nPlace = it == candidates.end() ? -1 : static_cast<int>(it - candidates.begin());

    if (!bForward) {
        if (nPlace <= 0)
            return -1;
        const int nRow = candidates[static_cast<size_t>(nPlace - 1)];
        return IsChecked(nRow) ? nRow : -1;
    }

    if (m_nRound > 9)
        m_nRound = 0;
    for (bool bFirstPass = true;; bFirstPass = false) {
        const size_t nFrom = bFirstPass ? (nPlace < 0 ? candidates.size() : static_cast<size_t>(nPlace)) : 0;
        for (size_t k = nFrom; k < candidates.size(); ++k) {
            const int nRow = candidates[k];
            const _ITEMINFO* p = m_arrRows[static_cast<size_t>(nRow)];
            const CAnnounceRowData* pData = RowData(*p);
            const QString strSchedule = RowSchedule(*p);
            // Priorities above 10 (lists from older versions) play in the last round instead of never.
            const int nPriority = std::min(AdvertSchedulePriority(strSchedule), 10);
            if (IsChecked(nRow) && IsScheduleDue(strSchedule, pData ? pData->nDueTickMs : 0) &&
                m_nRound >= nPriority - 1)
                return nRow;
        }
        if (++m_nRound > 9) {
            m_nRound = 0;
            return -1;
        }
    }
}

BOOL CAdvList::GetNextAdvert(QString& strPath, int& nSeconds)
{
    nSeconds = 10;
    strPath.clear();
    if (CountCheckedItems() == 0)
        return FALSE;
    const int c = GetCurrentItem();
    int r;
    if (m_bStepBack == 1) {
        m_bStepBack = 0;
        r = FindNextDue(c, FALSE);
    } else {
        r = FindNextDue(c + 1, TRUE);
    }
    if (r < 0)
        return FALSE;
    _ITEMINFO* p = m_arrRows[static_cast<size_t>(r)];
    strPath = RowFullPath(*p);
    nSeconds = LeadingNumber(RowSeconds(*p));
    const int nRepeat = AdvertRepeatSeconds(AdvertScheduleTimeMode(RowSchedule(*p)));
    if (nRepeat > 0) {
        if (CAnnounceRowData* pData = RowData(*p))
            pData->nDueTickMs = Services().TickNowMs() +
                                static_cast<std::uint64_t>(std::max(nSeconds, 0) + nRepeat) * 1000u;
    }
    SetCurrentRow(r);
    Refresh();
    return TRUE;
}

// ---- row operations ------------------------------------------------------------------------------

void CAdvList::ShowRow(int nRow)
{
    _ITEMINFO* p = GetRow(nRow);
    if (!p || !(p->dwFlags & ITEM_MARKED) || p->nIcon == ANNOUNCE_KIND_MISSING)
        return;
    m_strShowRequest = RowFullPath(*p) + QLatin1Char('|') + RowSeconds(*p);
    SetCurrentRow(nRow);
    Services().PostThreadNotify(NOTIFY_PLAY_FILE, 1, m_strShowRequest);
    Refresh();
}

bool CAdvList::SetIntervalText(int nRow, const QString& strText)
{
    _ITEMINFO* p = GetRow(nRow);
    if (!p || LeadingNumber(strText) == 0 || !IsStorablePath(strText))
        return false;
    SetText(p->szArtist, strText);
    Refresh();
    return true;
}

bool CAdvList::SetPriorityText(int nRow, const QString& strText)
{
    _ITEMINFO* p = GetRow(nRow);
    CAnnounceRowData* pData = p ? RowData(*p) : nullptr;
    const int n = LeadingNumber(strText);
    if (!pData || n == 0)
        return false;
    pData->strSchedule = SetAdvertSchedulePriority(pData->strSchedule, n);
    Refresh();
    return true;
}

QString CAdvList::GetScheduleExchange(int nRow) const
{
    const _ITEMINFO* p = GetRow(nRow);
    return p ? RowSeconds(*p) + QLatin1Char(',') + RowSchedule(*p) : QString();
}

bool CAdvList::ApplyScheduleExchange(int nRow, const QString& strExchange)
{
    _ITEMINFO* p = GetRow(nRow);
    CAnnounceRowData* pData = p ? RowData(*p) : nullptr;
    const qsizetype nComma = strExchange.indexOf(QLatin1Char(','));
    if (!pData || nComma < 0 || strExchange.contains(QLatin1Char('|')))
        return false;
    SetText(p->szArtist, strExchange.left(nComma));
    pData->strSchedule = strExchange.mid(nComma + 1);
    Refresh();
    return true;
}

QStringList CAdvList::BuildRowTexts(const std::vector<int>& arrRows) const
{
    QStringList texts;
    for (int nRow : arrRows) {
        const _ITEMINFO* p = GetRow(nRow);
        if (!p)
            continue;
        texts << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(RowIndex(*p), Text(p->szFolder), Text(p->szFileName), RowSeconds(*p))
                     .arg((p->dwFlags & ITEM_MARKED) ? 1 : 0)
                     .arg(RowSchedule(*p));
    }
    return texts;
}

void CAdvList::AddFiles(bool bInternal, const QStringList& arrGiven)
{
    QStringList arrTexts = arrGiven;
    std::sort(arrTexts.begin(), arrTexts.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    if (bInternal) {
        int nPos = TakeInternalInsertPosition(m_nInsertPosition);
        for (const QString& text : arrTexts) {
            const QStringList f = text.split(QLatin1Char('|'));
            const QString strIndex = UniquePastedIndex(f.value(0));
            QString strSchedule = f.value(5);
            if (strSchedule.isEmpty())
                strSchedule = QString::fromUtf16(kDefaultAdvertSchedule);
            if (InsertAdvert(nPos, strIndex, f.value(1), f.value(2), f.value(3), strSchedule,
                             LeadingNumber(f.value(4)) != 0))
                ++nPos;
        }
    } else {
        for (const QString& strPath : arrTexts) {
            if (!IsStorablePath(strPath)) {
                PrintMessage("Advert list: \"%s\" cannot be stored in a list (\"|\" in the name)\n",
                             qUtf8Printable(strPath));
                continue;
            }
            QString strFolder, strName;
            SplitFullPath(strPath, strFolder, strName);
            if (!IsPictureFileName(strName) && !IsVideoFileName(strName))
                continue;
            InsertAdvert(GetItemCount(), Index3(GetItemCount() + 1), strFolder, strName, QStringLiteral("20"),
                         QString::fromUtf16(kDefaultAdvertSchedule), true);
        }
    }
    Refresh();
}

int CAdvList::CountCheckedCameras(const QString& strName) const
{
    int n = 0;
    for (const _ITEMINFO* p : m_arrRows)
        if ((p->dwFlags & ITEM_MARKED) && p->nIcon == ANNOUNCE_KIND_CAMERA &&
            (strName.isEmpty() || Text(p->szFileName).compare(strName, Qt::CaseInsensitive) == 0))
            ++n;
    return n;
}

bool CAdvList::OnAddCamera(int nCamera)
{
    const QStringList names = Services().GetCameraNames();
    if (nCamera < 0 || nCamera >= names.size() || nCamera > 5)
        return false;
    const QString strName = names[nCamera] + QStringLiteral(".wec");
    if (CountCheckedCameras(strName) > 0)
        return false;
    const int n = InsertAdvert(GetItemCount(), Index3(GetItemCount() + 1), QString::fromUtf16(kCameraFolder), strName,
                               QStringLiteral("10"), QString::fromUtf16(kDefaultAdvertSchedule), true);
    Refresh();
    return n != 0;
}

void CAdvList::HandleDroppedFiles(const QStringList& arrFiles)
{
    if (arrFiles.isEmpty())
        return;
    QStringList others;
    if (RouteDroppedListFiles(arrFiles, others))
        return;
    AddFiles(false, others);
}

void CAdvList::FinishNumberEntry(bool bCommitted)
{
    const int nRow = EndNumberEntry();
    if (bCommitted && nRow >= 0)
        ShowRow(nRow);
    Refresh();
}
