// Song-number entry and reservations: the number sources, the queued numbers the clients show, the
// requests of clients and the coin credit.
#include "lists/PlaylistView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "remote/companions/CompanionMessages.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/TunedeckApp.h"

namespace {

bool IsFileSource(const QString& strEntry)
{
    return strEntry == QLatin1String("[Filename]");
}

}  // namespace

int CMainFrame::GetEntryKindCode() const
{
    if (m_numberEntry.GetEntrySource() <= 0 || m_numberEntry.GetEntrySource() > m_numberEntry.GetEntrySources().size())
        return 0;
    if (IsFileSource(m_numberEntry.GetEntrySources()[m_numberEntry.GetEntrySource() - 1]))
        return 1;
    const int nDisc =
        m_numberEntry.GetEntrySource() -
        (!m_numberEntry.GetEntrySources().isEmpty() && IsFileSource(m_numberEntry.GetEntrySources()[0]) ? 1 : 0);
    return nDisc << 4 | 2;
}

QString CMainFrame::FormatSongNumber(int nNumber)
{
    const int nKind = GetEntryKindCode();
    if (nKind == 1)
        return QString::asprintf("FN %06d", nNumber);
    if (nKind & 2)
        return QString::asprintf("D%d-%03d", nKind >> 4, nNumber);
    return QString::asprintf("%06d", nNumber);
}

QString CMainFrame::GetSelectPrompt()
{
    const int nKind = GetEntryKindCode();
    if (nKind == 1)
        return QStringLiteral("Select File Number");
    if (nKind & 2)
        return QStringLiteral("Select Disc Number");
    return m_strSelectTitle;
}

unsigned CMainFrame::DecodeQueueNumber(const QString& strIndex)
{
    QString t = strIndex;
    unsigned n = static_cast<unsigned>(std::max(0, LeadingNumber(t)));
    const qsizetype open = t.indexOf(u'(');
    if (open >= 0) {
        const qsizetype close = t.indexOf(u')', open + 1);
        t = t.mid(open + 1, close < 0 ? -1 : close - open - 1);
        n = static_cast<unsigned>(std::max(0, LeadingNumber(t)));
        const qsizetype dash = t.indexOf(u'-');
        if (dash >= 0) {
            const unsigned nTrack = static_cast<unsigned>(std::max(0, LeadingNumber(t.mid(dash + 1))));
            const unsigned nDisc = static_cast<unsigned>(std::max(0, LeadingNumber(t.mid(1))));
            n = nTrack | (nDisc << 24);
        }
    }
    return n;
}

void CMainFrame::RebuildQueueNumbers()
{
    m_numberEntry.ClearQueueNumbers();
    if (!m_pQueueList)
        return;
    for (const _ITEMINFO& item : m_pQueueList->Items()) {
        if (m_bPrivateCollection && !(item.dwFlags & ITEM_EXTRA))
            continue;
        // A song that was played is no reservation any more (it stays in the Queue, marked).
        if (item.dwFlags & 0x40)
            continue;
        const QString strIndex = GetEntryKindCode() == 1 ? itemlist::Text(item.szFileName).section(u';', 0, 0)
                                                         : itemlist::Text(item.szIndex);
        m_numberEntry.AddQueueNumber(DecodeQueueNumber(strIndex));
    }
    // A jukebox that plays on by itself starts whatever the Queue holds once nothing else plays (a
    // queue restored at start, a reservation made while stopped).
    CTunedeckApp* pApp = TheApp();
    if ((m_song.GetPlayKind() == 2 || m_nPlayState == 0) && !m_panel.GetSinglePlay() && pApp && pApp->m_bServerStart &&
        pApp->m_bAutoContinuous && m_pQueueList->HasNextSong())
        OnHotKey(3, 0);
}

int CMainFrame::ReserveSong(int nSongNumber, int nKey, int nTempo, const QString& strSinger, int bFirst, int nMatch)
{
    nSongNumber = FileSongNumber(nSongNumber, nMatch);
    if (IsServerConnected()) {
        SendReservation(nSongNumber, nKey, nTempo, strSinger, bFirst != 0);
        RebuildQueueNumbers();
        return 1;
    }
    if (m_pPlaylistView)
        m_pPlaylistView->SelectList(CPlaylistView::kQueueTab);
    if (ReserveSongAt(nSongNumber, nKey, nTempo, strSinger.left(79), bFirst != 0, -1, false))
        PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_ROTATION_TREE, 2), 0);
    RebuildQueueNumbers();
    return 0;
}

int CMainFrame::LookupTypedSong(QString& strText)
{
    const int nNumber = m_numberEntry.GetTypedNumber();
    strText = QStringLiteral("Song not found");
    if (GetEntryKindCode() == 0 && m_pServerList) {
        for (const _ITEMINFO& item : m_pServerList->Items())
            if (nNumber != 0 && itemlist::SongNumber(item) == nNumber) {
                strText = itemlist::Text(item.szTitle);
                break;
            }
    } else if (GetEntryKindCode() == 1 && m_pServerList) {
        QStringList titles;
        for (const _ITEMINFO& item : m_pServerList->Items())
            if (nNumber != 0 && itemlist::Text(item.szFileName).startsWith(QString::number(nNumber)))
                titles << itemlist::Text(item.szTitle);
        strText = titles.isEmpty() ? QStringLiteral("File not found") : titles.join(u'|');
    } else {
        strText = QStringLiteral("Disc not found");
    }
    if (CCompanionMessages* pRemote = EnabledRemoteControl())
        pRemote->ShowRemoteLookupResult(nNumber, strText);
    return nNumber;
}

void CMainFrame::AnswerRequest(int nKind, const _ITEMINFO& record, uint32_t nRequestId)
{
    if (!m_pQueueList)
        return;
    const QString strSinger = itemlist::Text(record.szCustomer);
    QString strAnswer;
    if (nKind == 1 || nKind == 3) {
        _ITEMINFO copy = record;
        copy.pObject = nullptr;
        copy.pBlock = nullptr;
        const bool bAdded = m_pQueueList->InsertItemAt(m_pQueueList->GetItemCount(), copy) >= 0;
        if (bAdded && nKind == 1)
            strAnswer = strSinger.isEmpty() ? QStringLiteral("Accepted your request.")
                                            : QStringLiteral("Accepted your request a '%1'.").arg(strSinger);
    } else if (nKind == 2) {
        strAnswer = strSinger.isEmpty() ? QStringLiteral("Canceled your request.")
                                        : QStringLiteral("Canceled your request a '%1'.").arg(strSinger);
    }
    if (!strAnswer.isEmpty())
        SendRequestAnswer(nRequestId, strAnswer);
    DpfServerUpdateKey(1, 0, m_pQueueList->GetItemCount());
}

void CMainFrame::UpdateCoinCredit(int nEvent, int nValue)
{
    if (nEvent == 1) {
        m_numberEntry.AddCredit(nValue * m_comm.nCredit);
    } else {
        const int nPrice = nValue == 1 ? m_comm.nMusic : nValue == 2 ? m_comm.nDisc : m_comm.nKaraoke;
        m_numberEntry.ChargeCredit(nPrice);
        if (nValue == 0 || nValue == 1)
            m_numberEntry.SetSongPaid(true);
    }
    if (CCompanionMessages* pRemote = EnabledRemoteControl())
        pRemote->ShowRemoteCredits(m_comm.bBillAcceptor, m_numberEntry.GetCredit());
    SetRenderEvent();
    SendToTapboard(1007, FormatDeviceState(m_nPlayState, m_song.GetPlayKind(), QStringLiteral("coin")), 3);
    // The balance goes to the settings file at once, so paid credit survives a crash or power cut.
    m_nCoinCount = m_numberEntry.GetCredit();
    if (CIniFile* pIni = GetAppIniFile())
        pIni->WriteInt(QStringLiteral("Settings"), QStringLiteral("CoinCount"), m_numberEntry.GetCredit());
}

int CMainFrame::CheckCoinCredit(int nSongKind)
{
    if (!m_numberEntry.GetRxMode() || !m_comm.bBillAcceptor || m_comm.nCredit == 0)
        return 1;
    const int nPrice = nSongKind == 1 ? m_comm.nMusic : nSongKind == 2 ? m_comm.nDisc : m_comm.nKaraoke;
    if (m_numberEntry.GetCredit() >= nPrice)
        return 1;
    m_numberEntry.SetInsertMoney(true);
    SetRenderEvent();
    SendToTapboard(1007, FormatDeviceState(m_nPlayState, m_song.GetPlayKind(), QStringLiteral("coin-state")), 3);
    return 0;
}
