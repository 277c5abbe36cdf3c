/*
 * Holds the advert rows, loads and saves them, and picks the advert to play next. Rows from a text
 * list or a paste go through InsertAdvert, which ties a record to the row data that keeps its
 * schedule text and due tick. GetNextAdvert drives the choice: it asks FindNextDue for a row, arms
 * the due tick of a repeating advert and makes the row current, so that the next call goes on
 * behind it. The round counter and the current row carry state between calls, so the choice
 * depends on what was played before.
 */
#include "announce/AdvList.h"

#include <QFileInfo>

#include <algorithm>

#include "controls/DateTimeEx.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

using itemlist::SetText;
using itemlist::Text;

CAdvList::CAdvList(CAnnounceServices* pServices)
    : CMediaAnnounceList(8, pServices, QStringLiteral("Advert list"), QStringLiteral("10"), QStringLiteral("20"))
{
}

// A row without row data answers with the default schedule, so callers get a text they can parse
// and need no null test.
QString CAdvList::RowSchedule(const _ITEMINFO& item)
{
    const CAnnounceRowData* p = RowData(item);
    return p ? p->strSchedule : QString::fromUtf16(kDefaultAdvertSchedule);
}

// Turns a length in hundredths of a second into whole display seconds, cut off and held to 60:
// 4550 gives "45" and 9000 gives "60". A negative length gives "99".
QString CAdvList::VideoInterval(int nDuration100ths)
{
    if (nDuration100ths < 0)
        return QStringLiteral("99");
    return QString::number(std::min(nDuration100ths, 6000) / 100);
}

// Makes the record and its row data together and hands them to the list as one. It returns 0 with
// nothing inserted when either allocation failed; AddFiles moves its insert position on only after
// a 1.
int CAdvList::InsertAdvert(int nPosition, const QString& strIndex, const QString& strFolder, const QString& strName,
                           const QString& strInterval, const QString& strSchedule, bool bChecked)
{
    _ITEMINFO* p = NewRecord();
    auto* pData = new (std::nothrow) CAnnounceRowData;
    // Both allocations are tested in one place. Deleting null does nothing, so whichever one
    // succeeded is given back.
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
    // The artist field of the shared record carries the display seconds here;
    // ApplyScheduleExchange writes the same field.
    SetText(p->szArtist, strInterval);
    pData->strSchedule = strSchedule;
    p->pObject = pData;
    // The probe comes after the path texts are in the record and before the kind is tested below.
    ProbeRowMedia(*p, &CAdvList::VideoInterval);
    // A missing file stays in the list but loses its check mark, whatever the caller asked for, so
    // FindNextDue does not take it as a candidate.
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

// Here k is the number of the row being read and k - 1 its insert position. The index written in
// the file is not used, as rows are renumbered from k. A field that a line lacks comes back from
// value() as an empty string.
BOOL CAdvList::ReadTextList(const QString& strPath)
{
    int k = 0;
    const bool bRead = ReadRowLines(strPath, QStringLiteral("Advertisement"), false, [&](const QStringList& f) {
        ++k;
        const QString strFull = f.value(1);
        QString strCheck = f.value(3);
        // A line without a check field counts as checked, and one without a schedule gets the
        // default, so short lines still load.
        if (strCheck.isEmpty())
            strCheck = QStringLiteral("1");
        QString strSchedule = f.value(4);
        if (strSchedule.isEmpty())
            strSchedule = QString::fromUtf16(kDefaultAdvertSchedule);
        // A date rule that cannot be read would decide nothing: the row is left out.
        if (!IsAdvertScheduleReadable(strSchedule)) {
            PrintMessage("Advert list %s: row %d has a broken schedule \"%s\", skipped\n", qUtf8Printable(strPath), k,
                         qUtf8Printable(strSchedule));
            // Takes the count back so that the next good line fills the gap: if the third line is
            // broken, the fourth becomes row 3 at position 2.
            --k;
            return;
        }
        QString strFolder, strName;
        SplitFullPath(strFull, strFolder, strName);
        if (InsertAdvert(k - 1, Index3(k), strFolder, strName, f.value(2), strSchedule, LeadingNumber(strCheck) != 0))
            if (const _ITEMINFO* p = GetRow(k - 1); p && p->nIcon == ANNOUNCE_KIND_MISSING)
                PrintMessage("Advert list %s: row %d names a missing file %s, not played\n", qUtf8Printable(strPath), k,
                             qUtf8Printable(strFull));
    });
    if (!bRead)
        return FALSE;
    // The list takes on the file name and encoding only after a successful read; a failed one
    // leaves both as they were.
    SetListFile(strPath);
    m_nListEncoding = CStdioFileEx::GetFileEncoding(strPath);
    return TRUE;
}

BOOL CAdvList::ReadImageList(const QString& strPath)
{
    if (!ReadImageRows(strPath))
        return FALSE;
    SetListFile(strPath);
    return TRUE;
}

// The field order must match what ReadTextList expects. The schedule can keep its commas because
// the fields are parted by "|".
BOOL CAdvList::WriteTextList(const QString& strPath, BOOL bAppend)
{
    if (!WriteRowLines(strPath, bAppend, QString::fromUtf16(kAdvertHeaderLine),
                       QStringLiteral("Cannot save Text Advertisement"), [](int, const _ITEMINFO& item) {
                           return QStringLiteral("%1|%2|%3|%4|%5")
                               .arg(RowIndex(item), RowFullPath(item), RowSeconds(item))
                               .arg((item.dwFlags & ITEM_MARKED) ? 1 : 0)
                               .arg(RowSchedule(item));
                       }))
        return FALSE;
    m_nListEncoding = 1;
    return TRUE;
}

// An empty path leaves the present rows alone. Otherwise the rows go first, since a text list
// inserts from position 0 and would mix with them.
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

// Uses the same row test as the candidate list in FindNextDue. The two must stay alike, because
// GetNextAdvert gives up early when this count is 0.
int CAdvList::CountCheckedItems() const
{
    int n = 0;
    for (const _ITEMINFO* p : m_arrRows)
        if ((p->dwFlags & ITEM_MARKED) && (p->nIcon == ANNOUNCE_KIND_VIDEO || p->nIcon > ANNOUNCE_KIND_CAMERA))
            ++n;
    return n;
}

// The candidates are the checked rows of a playable kind, and nPlace is where nStart stands among
// them. With rows 0, 2 and 5 as candidates, nStart 2 gives place 1: the first pass tries 2 and 5,
// and the next round begins again at row 0.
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

    // Stepping back takes the candidate before nStart without asking its schedule or the round.
    // There is none when nStart is the first candidate or not a candidate.
    if (!bForward) {
        if (nPlace <= 0)
            return -1;
        const int nRow = candidates[static_cast<size_t>(nPlace - 1)];
        return IsChecked(nRow) ? nRow : -1;
    }

    if (m_nRound > 9)
        m_nRound = 0;
    for (bool bFirstPass = true;; bFirstPass = false) {
        // A start that is no candidate, such as the number behind the last row, makes the first
        // pass empty, and the search moves straight to the next round.
        const size_t nFrom = bFirstPass ? (nPlace < 0 ? candidates.size() : static_cast<size_t>(nPlace)) : 0;
        for (size_t k = nFrom; k < candidates.size(); ++k) {
            const int nRow = candidates[k];
            const _ITEMINFO* p = m_arrRows[static_cast<size_t>(nRow)];
            const CAnnounceRowData* pData = RowData(*p);
            const QString strSchedule = RowSchedule(*p);
            // Priorities above 10 (lists from older versions) play in the last round instead of never.
            const int nPriority = std::min(AdvertSchedulePriority(strSchedule), 10);
            // Priority 1 passes in rounds 0 to 9, priority 3 in rounds 2 to 9 and priority 10 in
            // round 9 alone, so a low number gets more turns in a cycle of ten rounds.
            if (IsChecked(nRow) && IsScheduleDue(strSchedule, pData ? pData->nDueTickMs : 0) &&
                m_nRound >= nPriority - 1)
                return nRow;
        }
        // After round 9 the cycle is over: the caller gets -1, even when the search began in the
        // middle of the cycle, and the next call starts with round 0.
        if (++m_nRound > 9) {
            m_nRound = 0;
            return -1;
        }
    }
}

// On FALSE the path is empty, nSeconds is 10 and the current row has not moved.
BOOL CAdvList::GetNextAdvert(QString& strPath, int& nSeconds)
{
    nSeconds = 10;
    strPath.clear();
    if (CountCheckedItems() == 0)
        return FALSE;
    const int c = GetCurrentItem();
    int r;
    // A step back is a one-time request: the flag is cleared before the search, so the following
    // call goes forward again.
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
        // The display time is added to the repeat period: 10 seconds in mode 4 gives (10 + 900) *
        // 1000 = 910000 milliseconds from now. A negative interval counts as 0.
        if (CAnnounceRowData* pData = RowData(*p))
            pData->nDueTickMs = Services().TickNowMs() +
                                static_cast<std::uint64_t>(std::max(nSeconds, 0) + nRepeat) * 1000u;
    }
    SetCurrentRow(r);
    Refresh();
    return TRUE;
}

// ---- row operations ------------------------------------------------------------------------------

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
    // The split is at the first comma because the schedule has commas of its own: "20,1,(3,0,23)"
    // gives interval "20" and schedule "1,(3,0,23)".
    const qsizetype nComma = strExchange.indexOf(QLatin1Char(','));
    // "|" parts the fields of list lines and row texts, so a value containing it would shift the
    // fields when the row is read back.
    if (!pData || nComma < 0 || strExchange.contains(QLatin1Char('|')))
        return false;
    SetText(p->szArtist, strExchange.left(nComma));
    pData->strSchedule = strExchange.mid(nComma + 1);
    Refresh();
    return true;
}

// Unlike a list line, a row text keeps folder and name apart, which makes six fields. AddFiles
// picks them out by the same positions.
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
    // Row texts begin with their index, so this puts pasted rows in the order of their index
    // texts.
    std::sort(arrTexts.begin(), arrTexts.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    if (bInternal) {
        int nPos = TakeInternalInsertPosition(m_nInsertPosition);
        for (const QString& text : arrTexts) {
            const QStringList f = text.split(QLatin1Char('|'));
            const QString strIndex = UniquePastedIndex(f.value(0));
            QString strSchedule = f.value(5);
            if (strSchedule.isEmpty())
                strSchedule = QString::fromUtf16(kDefaultAdvertSchedule);
            // The position moves on only after an insertion, so pasted rows follow each other
            // without a gap.
            if (InsertAdvert(nPos, strIndex, f.value(1), f.value(2), f.value(3), strSchedule,
                             LeadingNumber(f.value(4)) != 0))
                ++nPos;
        }
    } else {
        AddShellFiles(arrTexts);
    }
    Refresh();
}
