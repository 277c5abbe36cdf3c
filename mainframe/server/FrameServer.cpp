// The frame's end of the reservation-server link: connecting, reading the server's packets and acting
// on them, and every packet the player writes.
#include <QTcpSocket>

#include <algorithm>

#include "lists/PlaylistView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "mainframe/server/ServerPacket.h"
#include "platform/LocalBridge.h"
#include "remote/websocket/WebSocketThread.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {

// Position from 0, out of the index text that shows it from 1: OnServerQueue writes "3 (001234)"
// for position 2, and this gives 2 back.
int RowPosition(const _ITEMINFO& item)
{
    return LeadingNumber(itemlist::Text(item.szIndex)) - 1;
}

}  // namespace

bool CMainFrame::IsServerConnected() const
{
    return m_serverLink.IsConnected();
}

// Looks for the server while no link is up. Mode 2 stops the timer; any mode other than 1 (also 0,
// when there is no app object) does nothing but lets it tick on, so a later change of mode is
// still noticed.
void CMainFrame::OnServerLinkTimer()
{
    CTunedeckApp* pApp = TheApp();
    const int nMode = pApp ? pApp->m_nServerMode : 0;
    if (nMode == 2) {
        KillTimer(TIMER_SERVER_LINK);
        return;
    }
    if (nMode != 1)
        return;
    // The reservation server holds the web clients: the player's own web link stays quiet.
    if (m_pRemote)
        if (CWebSocketThread* pThread = m_pRemote->WebSocketThread())
            pThread->SuspendLink();
    // Until that window exists the tick ends here and the timer runs on; ConnectServerSocket stops
    // it once an attempt begins.
    if (platform::FindWindow(QStringLiteral("ZemoRsvSysClass2")))
        ConnectServerSocket();
}

// Starts an attempt and returns at once: 1 means a socket is held, not that the link is up. The
// outcome arrives later in OnServerConnect. 0 is returned in web back-end mode.
int CMainFrame::ConnectServerSocket()
{
    // The timer is stopped for the length of the attempt; OnServerConnect(false) and OnServerClose
    // start it again.
    KillTimer(TIMER_SERVER_LINK);
    if (m_serverLink.HasSocket())
        return 1;
    if (CTunedeckApp* pApp = TheApp()) {
        // The frame keeps its own copy of the mode, because SendServerPacket picks the packet
        // magic by it.
        m_nServerMode = pApp->m_nServerMode;
        // With the web back end the player talks to it over the web link; nothing listens on 3838.
        if (m_nServerMode == 2) {
            PrintMessage("Reservation server : web back-end mode, no link\n");
            return 0;
        }
    }
    // The host set on the link comes first, then the app's local host, then this machine.
    QString strHost = m_serverLink.GetServerHost();
    if (strHost.isEmpty())
        if (CTunedeckApp* pApp = TheApp())
            strHost = pApp->m_strLocalHost;
    if (strHost.isEmpty())
        strHost = QStringLiteral("127.0.0.1");
    // The handlers are attached before connectToHost so that no signal of the attempt is missed.
    // The error and read handlers compare pSocket with the held socket, so a late signal from one
    // already replaced is passed over.
    QTcpSocket* pSocket = m_serverLink.OpenSocket();
    QObject::connect(pSocket, &QTcpSocket::connected, this, [this] { OnServerConnect(true); });
    QObject::connect(pSocket, &QTcpSocket::errorOccurred, this, [this, pSocket](QAbstractSocket::SocketError) {
        if (!m_serverLink.IsSocket(pSocket))
            return;
        PrintMessage("Reservation server : %s\n", qUtf8Printable(pSocket->errorString()));
        // A failed attempt and a dropped link end alike: the socket goes and the timer tries again.
        if (m_serverLink.GetServerConnected())
            OnServerClose();
        else
            OnServerConnect(false);
    });
    QObject::connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] {
        if (m_serverLink.IsSocket(pSocket))
            OnServerReceive(pSocket->readAll());
    });
    pSocket->connectToHost(strHost, m_serverLink.GetServerPort());
    return 1;
}

void CMainFrame::DropServerSocket()
{
    m_serverLink.DropSocket(this);
}

// Both ends of an attempt. On failure the socket is dropped and a new attempt is left to the timer
// in 5 seconds; on success the player introduces itself with its state and asks for the queue.
void CMainFrame::OnServerConnect(bool bConnected)
{
    if (!bConnected) {
        DropServerSocket();
        SetTimer(TIMER_SERVER_LINK, 5000);
        return;
    }
    // Set before anything is sent: SendServerPacket refuses every packet while this flag is false.
    m_serverLink.SetServerConnected(true);
    PrintMessage("Reservation server : connected to %s:%u\n", qUtf8Printable(m_serverLink.PeerName()),
                 static_cast<unsigned>(m_serverLink.GetServerPort()));
    if (!m_strServerIndexPath.isEmpty()) {
        PrintMessage("TOUCH-connect : Path=%s\n", qUtf8Printable(m_strServerIndexPath));
        SendToTapboard(1007,
                       FormatDeviceState(m_nPlayState, m_song.GetPlayKind(), QStringLiteral("connect")) +
                           QStringLiteral(";StandbyTitle(") + m_utilities.GetStandbyTitle() +
                           QStringLiteral(");SelectNumber(") + m_strSelectTitle + u')',
                       3);
        SendToTapboard(1009, m_strServerIndexPath, 3);
        SendServerText(GetDocumentsAppPath(QStringLiteral("History\\qtrakinfo.dat")));
        SendServerState();
    }
    // The same key code, when it is received, makes HandleServerPacket send the queue back.
    SendServerPacket(server::CMD_KEY, server::kKeyQueueRequest, QByteArray());
    NotifyClientCommand(QStringLiteral("connect"), -1);
}

void CMainFrame::OnServerClose()
{
    PrintMessage("Reservation server : link closed\n");
    // The socket has to go before the timer ticks: with one still held, ConnectServerSocket would
    // return 1 without trying.
    DropServerSocket();
    SetTimer(TIMER_SERVER_LINK, 5000);
}

// Every packet to the server leaves through here. The result is false without a link or when the
// socket took fewer bytes than given. bStateMagic forces "ZEM2" whatever the mode; otherwise mode
// 0 gives "ZEMO" and the others "ZEM2".
bool CMainFrame::SendServerPacket(uint32_t nCommand, uint32_t nArgument, const QByteArray& payload, bool bStateMagic)
{
    if (!IsServerConnected())
        return false;
    const QByteArray magic = bStateMagic ? QByteArrayLiteral("ZEM2") : server::MagicFor(m_nServerMode);
    const QByteArray bytes = server::Encode(magic, nCommand, nArgument, payload);
    return m_serverLink.Write(bytes);
}

// The bytes may hold part of a packet or several; the handler runs once for each complete one,
// before this returns.
void CMainFrame::OnServerReceive(const QByteArray& bytes)
{
    m_serverLink.Receive(bytes, [this](const server::Packet& p) { HandleServerPacket(p); });
}

// Acts on one packet. Reservations and cancels are taken only with a private collection, and a
// payload that does not decode is dropped without an answer. After a reservation or cancel has
// been handled the queue is sent back, even if nothing changed.
void CMainFrame::HandleServerPacket(const server::Packet& p)
{
    switch (p.nCommand) {
    case server::CMD_KEY: {
        // The low half of the argument is the key code and the high half its value: 0x00050101 is
        // code 0x101 with value 5.
        const uint32_t nCode = p.nArgument & 0xFFFF;
        const int nValue = static_cast<int>(p.nArgument >> 16);
        if (nCode == server::kKeyVocal) {
            // The value is the vocal mode (stereo, left, right): it changes the channels, not a level.
            SetRemoteNotice(QStringLiteral("Vocal"));
            SetVocalMode(nValue);
            NotifyClientCommand(QStringLiteral("vocal"), -1);
        } else if (nCode == server::kKeyQueueRequest) {
            DpfServerUpdateKey(1, 0, m_pQueueList ? m_pQueueList->GetItemCount() : 0);
        } else if (const int nHotKey = server::HotKeyForKeyCode(nCode)) {
            OnHotKey(nHotKey, 0);
        } else {
            // Codes without a hot key come here, since HotKeyForKeyCode returns 0 for them; only
            // this branch and the vocal one use the value.
            SendMixerCommand(static_cast<int>(nCode), nValue);
        }
        break;
    }
    case server::CMD_RESERVE: {
        server::Reservation r;
        if (!m_bPrivateCollection || !server::DecodeReservation(p.payload, r))
            break;
        const bool bFirst = (p.nArgument & 0xFF) != 0;
        if (m_pPlaylistView)
            m_pPlaylistView->SelectList(CPlaylistView::kQueueTab);
        // The number is capped before the cast, as anything above 0x7FFFFFFF would turn negative.
        // A true result also means that m_pQueueList exists, so the lines below use it without a
        // test.
        if (ReserveSongAt(static_cast<int>(std::min<uint32_t>(r.nSongNumber, 0x7FFFFFFF)), r.nKey, r.nTempo,
                          QStringLiteral("Book:") + r.strSinger, bFirst)) {
            // The row keeps who asked: the request word and the terminal's request id, so the
            // answers and the queue sent back name the request.
            if (_ITEMINFO* pItem = m_pQueueList->MutableItemAt(bFirst ? 0 : m_pQueueList->GetItemCount() - 1)) {
                pItem->wExtraA = static_cast<WORD>((p.nArgument >> 16) & 0xFF);
                pItem->nExtraB = static_cast<INT>(p.nArgument & 0xFFFF);
            }
            if (bFirst)
                m_pQueueList->RenumberItems(1, 0);
        }
        // The server always gets the queue back, so a number the library does not know shows as
        // a reservation that did not happen.
        if (m_pQueueList)
            DpfServerUpdateKey(1, 0, m_pQueueList->GetItemCount());
        break;
    }
    case server::CMD_CANCEL: {
        server::Cancel c;
        if (!m_bPrivateCollection || !m_pQueueList || !server::DecodeCancel(p.payload, c) ||
            m_pQueueList->GetItemCount() == 0)
            break;
        bool bChanged = false;
        // Song number -1 stands for the whole queue; any other number below 1 is refused in the
        // next branch.
        if (c.nSongNumber == -1) {
            m_pQueueList->DeleteAllItems();
            bChanged = true;
        } else if (c.nSongNumber <= 0) {
            // Number 0 would take the first row whatever it is.
            PrintMessage("OnServerReceive : cancel of song %d passed over\n", c.nSongNumber);
        } else if (c.nKey == -1 && c.nOperation == -1) {
            // Key and operation both -1 is the form EncodeCancel writes: for song 1234 the fields
            // are 1234, -1, -1, and that song is removed.
            bChanged = m_pQueueList->RemoveItemByNumber(c.nSongNumber, 0);
        } else if (c.nOperation >= MOVE_REMOVE && c.nOperation <= MOVE_END) {
            bChanged = m_pQueueList->MoveItemByNumber(c.nSongNumber, c.nOperation);
        } else {
            PrintMessage("OnServerReceive : cancel operation %d unknown\n", c.nOperation);
        }
        if (bChanged)
            PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_QUEUE, 3), 0);
        // Sent even when no row matched, so the server's view returns to what the queue really
        // holds.
        DpfServerUpdateKey(1, 0, m_pQueueList->GetItemCount());
        break;
    }
    // The payload is not read here; the packet only causes a posted notice.
    case server::CMD_MIXER: PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_MIXER_UPDATE, 0), 0); break;
    case server::CMD_VOTE: {
        server::Vote v;
        if (server::DecodeVote(p, v))
            OnContestVote(v.nAddress, v.nVote, v.nWeightRequest);
        break;
    }
    case server::CMD_SERVER_QUEUE: OnServerQueue(p); break;
    default: break;  // 0x142, 0x8143 and the rest need nothing
    }
}

// The dotted text is the voter's identity from here on: CContestVotes finds repeated votes by
// comparing it.
void CMainFrame::OnContestVote(uint32_t nAddress, int nVote, uint32_t nWeightRequest)
{
    m_contest.CountVote(server::FormatVoterAddress(nAddress), nVote, nWeightRequest != 0);
}

void CMainFrame::AddContestLogLine(const QString& strLine)
{
    m_contest.AddLogLine(strLine);
}

// Takes over the server's queue. A high word of 0 in the argument updates rows that exist, any
// other value rebuilds the queue from the records. With a private collection the rows stay
// untouched, but the notice and the automatic start below still happen.
void CMainFrame::OnServerQueue(const server::Packet& p)
{
    if (!m_pQueueList)
        return;
    if (!m_bPrivateCollection) {
        const std::vector<server::QueueRecord> records = server::DecodeQueueRecords(p.payload, p.nArgument);
        if ((p.nArgument >> 16) == 0) {
            for (const server::QueueRecord& r : records) {
                // In this form wIdOrRow is a row of the local queue, and nPosition is only what
                // the row displays.
                _ITEMINFO* pItem = m_pQueueList->MutableItemAt(r.wIdOrRow);
                if (!pItem)
                    continue;  // a row the queue does not have
                // Position 2 with song 1234 becomes "3 (001234)"; RowPosition later reads the
                // leading number back.
                itemlist::SetText(pItem->szIndex, QString::asprintf("%d (%06u)", r.nPosition + 1, r.nSongNumber));
                itemlist::SetText(pItem->szCustomer, r.strSinger);
                // Any request word becomes 1 here, while the rebuild below keeps the word itself.
                pItem->wExtraA = r.wRequest != 0 ? 1 : 0;
                // Key and tempo in the order the player writes them (byte 4 key, byte 5 tempo).
                itemlist::SetSetting(*pItem, SET_PITCH, std::clamp<int>(r.nKey, -6, 6));
                itemlist::SetSetting(*pItem, SET_TEMPO, std::clamp<int>(r.nTempo, -10, 10));
            }
        } else {
            // Emptied first, so the rows inserted below are counted against the new queue alone.
            m_pQueueList->DeleteAllItems();
            for (const server::QueueRecord& r : records) {
                // A song the library lacks leaves a gap, so a position can lie past the end. If
                // the record for position 0 failed, the one for position 1 goes to row 0. The
                // capped row is also where ReserveSongAt inserts, so MutableItemAt(nRow) finds the
                // new row.
                const int nRow = std::min<int>(r.nPosition, m_pQueueList->GetItemCount());
                if (ReserveSongAt(static_cast<int>(std::min<uint32_t>(r.nSongNumber, 0x7FFFFFFF)), r.nKey, r.nTempo,
                                  QStringLiteral("Book:") + r.strSinger, false, nRow))
                    if (_ITEMINFO* pItem = m_pQueueList->MutableItemAt(nRow))
                        pItem->wExtraA = r.wRequest;
            }
        }
    }
    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_QUEUE, 3), 0);
    CTunedeckApp* pApp = TheApp();
    // Presses hot key 3, the one HotKeyForKeyCode gives for 0x101. It needs play kind 2 or play
    // state 0, single play off, both app switches on and at least one row in the queue.
    if ((m_song.GetPlayKind() == 2 || m_nPlayState == 0) && !m_panel.GetSinglePlay() && pApp && pApp->m_bServerStart &&
        pApp->m_bAutoContinuous && m_pQueueList->GetItemCount() > 0)
        OnHotKey(3, 0);
}

// Sends the rows from nStart on, at most nCount of them, as one packet of queue records. The
// result is 0 whether or not anything was sent. An empty queue still sends a packet with count 0,
// which is how the server learns that it is empty.
int CMainFrame::DpfServerUpdateKey(int nKind, int nStart, int nCount)
{
    PrintMessage("DpfServerUpdateKey(%d, %d, %d)\n", nKind, nStart, nCount);
    if (!IsServerConnected() || !m_pQueueList)
        return 0;
    QByteArray payload;
    int nWritten = 0;
    // Cut to the queue's length: with 5 rows, a start of 3 and a count of 10 the end is 5, so rows
    // 3 and 4 are looked at.
    const int nEnd = std::min(m_pQueueList->GetItemCount(), nStart + std::max(0, nCount));
    for (int i = std::max(0, nStart); i < nEnd; ++i) {
        const _ITEMINFO* pItem = m_pQueueList->ItemAt(i);
        if (!pItem)
            continue;
        // With a private collection only rows marked as requests from the link are reported; the
        // player's own rows stay out.
        if (m_bPrivateCollection && !(pItem->dwFlags & ITEM_EXTRA))
            continue;
        server::QueueRecord r;
        // A negative number is sent as 0, as the unsigned cast would make it a huge one.
        r.nSongNumber = static_cast<uint32_t>(std::max(0, itemlist::SongNumber(*pItem)));
        r.nKey = static_cast<int8_t>(itemlist::GetSetting(*pItem, SET_PITCH));
        r.nTempo = static_cast<int8_t>(itemlist::GetSetting(*pItem, SET_TEMPO));
        // The record has one byte for the position, so anything beyond 255 is sent as 255 instead
        // of wrapping.
        r.nPosition = static_cast<uint8_t>(std::clamp(RowPosition(*pItem), 0, 255));
        r.wRequest = pItem->wExtraA;
        if (m_bPrivateCollection) {
            // Counts the records written, not the rows: if row 1 is skipped, rows 0 and 2 get
            // sequence 0 and 1.
            r.nSequence = static_cast<uint8_t>(nWritten);
            // The id that the CMD_RESERVE branch stored in the row, so the server can tell whose
            // request this is.
            r.wIdOrRow = static_cast<uint16_t>(pItem->nExtraB);
        } else {
            r.wIdOrRow = static_cast<uint16_t>(nWritten);
        }
        r.strSinger = itemlist::Text(pItem->szCustomer).left(server::kSingerChars);
        payload.append(server::EncodeQueueRecord(r));
        ++nWritten;
    }
    // Kind in the high half and the number of records written in the low half: kind 1 with 3
    // records is 0x00010003.
    SendServerPacket(server::CMD_QUEUE, static_cast<uint32_t>(nKind) << 16 | static_cast<uint32_t>(nWritten), payload);
    return 0;
}

// The result is 0 even when there is no link and the text was not sent.
int CMainFrame::SendServerText(const QString& strText)
{
    SendServerPacket(server::CMD_TEXT, 0, server::EncodeTextPayload(strText));
    return 0;
}

int CMainFrame::SendServerState()
{
    // The 16 bytes of switches and panel steps, then the mixer's kind and state when one is linked.
    QByteArray payload(16, '\0');
    // Each step count becomes one signed byte, so -3 travels as 0xFD. The bytes not set here stay
    // 0.
    payload[12] = static_cast<char>(m_panel.GetPitchSteps());
    payload[13] = static_cast<char>(m_panel.GetTempoSteps());
    payload[14] = static_cast<char>(m_panel.GetVocalPos());
    if (const int nKind = MixerLinkKind()) {
        payload.append(static_cast<char>(nKind));
        payload.append(MixerStateBytes());
        // Kind 2 carries one more zero byte after its state than the other kinds.
        if (nKind == 2)
            payload.append('\0');
    }
    // The last argument asks for the "ZEM2" magic, whatever mode the frame is in.
    SendServerPacket(server::CMD_STATE, 0, payload, true);
    return 0;
}

int CMainFrame::SendServerMixerState()
{
    QByteArray payload(1, static_cast<char>(MixerLinkKind()));
    payload.append(MixerStateBytes());
    // The payload is exactly 38 bytes: a shorter state is filled with zeros and, because of the
    // last argument, a longer one is cut.
    payload = payload.leftJustified(38, '\0', true);
    if (IsServerConnected())
        SendServerPacket(server::CMD_MIXER, static_cast<uint32_t>(-1), payload);
    return 1;
}

// Request id 0 means there is no request to answer, and nothing is sent. Otherwise the result is 1
// even if the link is down.
int CMainFrame::SendRequestAnswer(uint32_t nRequestId, const QString& strText)
{
    if (nRequestId == 0)
        return 0;
    SendServerPacket(server::CMD_ANSWER, 0, server::EncodeAnswerPayload(nRequestId, strText.left(40)));
    return 1;
}

// Tells the server and the tapboard about a command of the player. The result says only whether
// the client-state packet was written; the steps after it run without a link too.
int CMainFrame::NotifyClientCommand(const QString& strCommand, int nSongNumber)
{
    int nSent = 0;
    if (GetEntryKindCode() == 0 && IsServerConnected()) {
        // -1 stands for the number being typed.
        const int nNumber = nSongNumber == -1 ? m_numberEntry.GetTypedNumber() : nSongNumber;
        QByteArray payload(4, '\0');
        payload[0] = static_cast<char>(m_panel.GetPitchSteps());
        payload[1] = static_cast<char>(m_panel.GetTempoSteps());
        payload[2] = static_cast<char>(m_bPrivateCollection ? 1 : 0);
        payload[3] = static_cast<char>(m_bRotation ? 1 : 0);
        nSent = SendServerPacket(server::CMD_CLIENT_STATE, static_cast<uint32_t>(nNumber), payload) ? 1 : 0;
    }
    // Commands that change the device state; for these the full state goes out as well as the
    // short packet above.
    static const char* const kStateTags[] = {"pitch", "tempo", "vocal", "back.g", "fore.g", "record"};
    for (const char* sz : kStateTags)
        if (strCommand == QLatin1String(sz)) {
            SendServerState();
            SendToTapboard(1007, FormatDeviceState(m_nPlayState, m_song.GetPlayKind(), QStringLiteral("Client")), 3);
            break;
        }
    if (strCommand == QLatin1String("select") || strCommand == QLatin1String("delete")) {
        // The library view clearing its entry (its time-out) clears the number typed here too.
        if (strCommand == QLatin1String("delete") && nSongNumber == 0 && m_numberEntry.GetTypedNumber() != 0) {
            m_numberEntry.SetTypedNumber(0);
            UpdateNumberPrompt();
        }
        QString strLookup;
        // Comes after the clearing above, so a number that was just cleared is no longer looked
        // up.
        const int nLookup = LookupTypedSong(strLookup);
        m_numberEntry.SetLookup(nLookup, strLookup);
        SendToTapboard(1005, FormatSelectNotice(), 3);
    }
    SetRenderEvent();
    return nSent;
}

// Announces the current song with the time its scoring is open. Without a link an empty line goes
// to the contest log and the result is 0.
int CMainFrame::SendScoringEnabled(int nSeconds)
{
    // QStringList::value gives an empty string for a field that is not there, so a short or empty
    // song line sends blank texts instead of failing.
    const QStringList fields = m_song.GetCurrentSong().split(u'|');
    if (!IsServerConnected()) {
        AddContestLogLine(QString());
        return 0;
    }
    // Seconds become milliseconds: 30 is sent as 30000. A negative time is sent as 0, the value
    // SendScoringDisabled uses.
    SendServerPacket(server::CMD_SCORING, 0,
                     server::EncodeScoringPayload(fields.value(1), fields.value(2),
                                                  static_cast<uint32_t>(std::max(0, nSeconds)) * 1000));
    AddContestLogLine(QStringLiteral("Enable Scoring."));
    return 1;
}

// The same packet as SendScoringEnabled with a window of 0; title and artist are still sent.
int CMainFrame::SendScoringDisabled()
{
    const QStringList fields = m_song.GetCurrentSong().split(u'|');
    if (!IsServerConnected()) {
        AddContestLogLine(QString());
        return 0;
    }
    SendServerPacket(server::CMD_SCORING, 0, server::EncodeScoringPayload(fields.value(1), fields.value(2), 0));
    AddContestLogLine(QStringLiteral("Disable Scoring"));
    return 1;
}

// Copies the song's library row into the queue with the key, tempo and singer asked for. The
// result is false, with the queue unchanged, when a list is missing, the number is below 1 or the
// library does not have it.
bool CMainFrame::ReserveSongAt(int nSongNumber, int nKey, int nTempo, const QString& strSinger, bool bFirst, int nRow,
                               bool bRemote)
{
    if (!m_pServerList || !m_pQueueList || nSongNumber <= 0)
        return false;
    if (const _ITEMINFO* pItem = m_libraryNumbers.Find(*m_pServerList, nSongNumber)) {
        _ITEMINFO copy = *pItem;
        // Cleared in the copy, or the library row and the queue row would point to the same object
        // and block.
        copy.pObject = nullptr;
        copy.pBlock = nullptr;
        itemlist::SetSetting(copy, SET_PITCH, std::clamp(nKey, -6, 6));
        itemlist::SetSetting(copy, SET_TEMPO, std::clamp(nTempo, -10, 10));
        itemlist::SetText(copy.szCustomer, strSinger);
        if (bRemote)
            copy.dwFlags |= ITEM_EXTRA;  // a request that came over the link
        else
            copy.dwFlags &= ~ITEM_EXTRA;
        // bFirst wins over nRow; a negative nRow or one past the end means the end. With 4 rows,
        // nRow 2 gives 2, while 9 and -1 both give 4.
        const int nAt = bFirst
                            ? 0
                            : (nRow >= 0 ? std::min(nRow, m_pQueueList->GetItemCount()) : m_pQueueList->GetItemCount());
        m_pQueueList->InsertItemAt(nAt, copy);
        // Done after the insert, which has moved the rows below the new one.
        RebuildQueueNumbers();
        return true;
    }
    PrintMessage("ReserveSong : song %d is not in the library\n", nSongNumber);
    return false;
}

// A result of 1 means that a link was up, not that the server accepted the song; the answer comes
// as packets of its own.
int CMainFrame::SendReservation(int nSongNumber, int nKey, int nTempo, const QString& strSinger, bool bFirst)
{
    if (!IsServerConnected())
        return 0;
    server::Reservation r;
    r.nSongNumber = static_cast<uint32_t>(std::max(0, nSongNumber));
    r.nKey = nKey;
    r.nTempo = nTempo;
    r.strSinger = strSinger.left(server::kSingerChars);
    SendServerPacket(server::CMD_RESERVE, bFirst ? 1 : 0, server::EncodeReservation(r));
    return 1;
}

// With a link only the request is sent and the local queue is left alone here. Without one the
// local row is removed, and the result is 0 even when that worked.
int CMainFrame::RemoveReservation(int nSongNumber)
{
    int nSent = 0;
    if (IsServerConnected()) {
        // A number of -1 travels as 0xFFFFFFFF, which DecodeCancel reads as -1, the whole queue.
        // The local branch below takes only numbers above 0.
        SendServerPacket(server::CMD_CANCEL, 0, server::EncodeCancel(static_cast<uint32_t>(nSongNumber)));
        nSent = 1;
    } else if (m_pQueueList && nSongNumber > 0) {
        // Without the server the local Queue changes instead.
        if (m_pQueueList->RemoveItemByNumber(nSongNumber, 0))
            PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_QUEUE, 5), 0);
    }
    RebuildQueueNumbers();
    return nSent;
}
