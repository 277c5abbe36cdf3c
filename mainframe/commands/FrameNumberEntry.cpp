// The typed song number shared with the library view: its file-number matches, the entry sources
// that key 97 steps through, and the touch lists' select notice.
#include <algorithm>
#include <utility>

#include "library/hosts/ServerView.h"
#include "lists/ItemInfo.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/commands/FrameNumberEntry.h"
#include "shell/Log.h"

namespace {

// "0 (D:) ...": the character after the first "(", none when there is none.
QChar DriveOfEntry(const QString& strEntry)
{
    const qsizetype i = strEntry.indexOf(u'(');
    return i >= 0 && i + 1 < strEntry.size() ? strEntry[i + 1] : QChar();
}

}  // namespace

void CMainFrame::SyncTypedNumber()
{
    if (!m_pServerView || m_pServerView->GetTypedNumber() == m_numberEntry.GetTypedNumber())
        return;
    // A number taken or cleared here ends the view's entry as its own clear does, with the notice
    // that tells the touch lists.
    if (m_numberEntry.GetTypedNumber() == 0)
        m_pServerView->TypeSongNumber(-1);
    else
        m_pServerView->SetTypedNumber(m_numberEntry.GetTypedNumber());
}

int CMainFrame::TypedMatchIndex() const
{
    if (!m_pServerView || m_pServerView->GetMatchCount() == 0)
        return 0;
    return m_pServerView->GetMatchCursor();
}

int CMainFrame::FileSongNumber(int nNumber, int nMatch) const
{
    if (GetEntryKindCode() != 1)
        return nNumber;
    if (!m_pServerList)
        return 0;
    int nSeen = 0;
    for (const _ITEMINFO& item : m_pServerList->Items())
        if (LeadingNumber(itemlist::Text(item.szFileName)) == nNumber && nSeen++ == std::max(0, nMatch))
            return itemlist::SongNumber(item);
    PrintMessage("ReserveSong : no file numbered %d (match %d)\n", nNumber, nMatch);
    return 0;
}

void CMainFrame::EjectDisc(bool bEject)
{
    const int nDrive = m_numberEntry.TakeFirstDiscDrive();
    // The drive object moves the tray itself: no outside disc tool is needed.
    const bool bDone = m_discs.EjectTray(nDrive, bEject);
    PrintMessage("EjectDisc : drive %d %s%s\n", nDrive, bEject ? "eject" : "inject", bDone ? "" : " failed");
}

QString CMainFrame::FormatSelectNotice() const
{
    const int nMatch = m_pServerView ? m_pServerView->GetMatchCursor() : 0;
    const int nCount = m_pServerView ? m_pServerView->GetMatchCount() : 0;
    return QString::asprintf("Select(%d-%d,%s);Juke(%d,%d)", m_numberEntry.GetLookupNumber(), GetEntryKindCode(),
                             qUtf8Printable(m_numberEntry.GetLookupText()), nMatch, nCount);
}

void CMainFrame::StepEntrySource()
{
    if (m_numberEntry.StepEntrySource()) {
        if (!m_numberEntry.GetEntryDrive().isNull())
            ShowDriveInBrowser(m_numberEntry.GetEntryDrive());
        PrintMessage("OnHotKey : number entry source %d of %d\n", m_numberEntry.GetEntrySource(),
                     static_cast<int>(m_numberEntry.GetEntrySources().size()));
    }
    // A number typed for one source means nothing for the next.
    m_numberEntry.SetTypedNumber(0);
    if (m_pServerView)
        m_pServerView->SetTypedNumber(0);
    const int nKind = GetEntryKindCode();
    const QString strWord = nKind == 1    ? QStringLiteral("File")
                            : (nKind & 2) ? QStringLiteral("Disc")
                                          : QStringLiteral("Juke");
    QString strLookup;
    const int nLookup = LookupTypedSong(strLookup);
    m_numberEntry.SetLookup(nLookup, strLookup);
    SendToTapboard(1005, FormatSelectNotice(), 3);
    SetRemoteNotice(strWord);
}

void CFrameNumberEntry::TypeDigit(int nDigit)
{
    if (m_nTypedNumber < 100000)
        m_nTypedNumber = m_nTypedNumber * 10 + nDigit;
}

bool CFrameNumberEntry::StepEntrySource()
{
    if (m_arrEntrySources.isEmpty())
        return false;
    if (m_nEntrySource < m_arrEntrySources.size()) {
        const QString strEntry = m_arrEntrySources[m_nEntrySource];
        ++m_nEntrySource;
        m_chEntryDrive = strEntry == QLatin1String("[Filename]") ? QChar() : DriveOfEntry(strEntry);
    } else {
        m_nEntrySource = 0;
        m_chEntryDrive = QChar();
    }
    return true;
}

int CFrameNumberEntry::TakeFirstDiscDrive()
{
    for (const QString& strEntry : m_arrEntrySources) {
        if (strEntry.contains(QLatin1String("Filename")) || DriveOfEntry(strEntry).isNull())
            continue;
        m_chEntryDrive = DriveOfEntry(strEntry);
        return LeadingNumber(strEntry);
    }
    return 0;
}

bool CFrameNumberEntry::StartPowerEntry()
{
    if (m_bPowerEntry)
        return false;
    m_bPowerEntry = true;
    m_strPowerDigits.clear();
    return true;
}

bool CFrameNumberEntry::TypePowerDigit(QChar chDigit)
{
    if (m_strPowerDigits.size() < 4)
        m_strPowerDigits.append(chDigit);
    return m_strPowerDigits.size() == 4;
}

std::optional<unsigned> CFrameNumberEntry::MarkedQueueNumber() const
{
    if (m_nReserveMark <= 0 || m_nReserveMark > static_cast<int>(m_arrQueueNumbers.size()))
        return std::nullopt;
    return m_arrQueueNumbers[static_cast<size_t>(m_nReserveMark - 1)];
}

void CFrameNumberEntry::AddCredit(int nCredits)
{
    m_nCredit += nCredits;
    m_bInsertMoney = false;
}

void CFrameNumberEntry::ChargeCredit(int nPrice)
{
    m_nUsedCredit += std::min(m_nCredit, nPrice);
    m_nCredit = m_nCredit < nPrice ? 0 : m_nCredit - nPrice;
}

void CFrameNumberEntry::RemoveQueueNumber(unsigned nNumber)
{
    const auto it = std::find(m_arrQueueNumbers.begin(), m_arrQueueNumbers.end(), nNumber);
    if (it != m_arrQueueNumbers.end())
        m_arrQueueNumbers.erase(it);
}

std::optional<QPoint> CFrameNumberEntry::TakeStoredPointer()
{
    return std::exchange(m_ptStoredPointer, std::nullopt);
}
