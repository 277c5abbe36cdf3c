// The player's link to the reservation server, against a loopback server: the greeting, the queue on
// request, reservations and cancels from the server, keys, votes, the server's own queue, and hostile
// packets that must change nothing.
#include <gtest/gtest.h>

#include <utility>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/server/ServerPacket.h"
#include "peers/ReservationServerPeer.h"

namespace {

// Runs the event loop until the condition holds, since socket data is only delivered there. The
// condition is tested before the first pass, so one already met returns at once; false means the
// time ran out.
bool RunUntil(const std::function<bool()>& fnDone, int msLimit = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!fnDone()) {
        if (t.elapsed() > msLimit)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Frames a payload the way the server would; another magic can be given for a packet the player
// should not recognise.
QByteArray Packet(uint32_t nCommand, uint32_t nArgument, const QByteArray& payload, const char* szMagic = "ZEMO")
{
    return server::Encode(szMagic, nCommand, nArgument, payload);
}

class ServerLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Listening comes first because the port to connect to is read from the peer below.
        ASSERT_TRUE(m_peer.Listen());
        for (int n : {101, 102, 103, 104}) {
            _ITEMINFO item = itemlist::MakeItem();
            itemlist::SetText(item.szIndex, QString::asprintf("%06d", n));
            itemlist::SetText(item.szTitle, QStringLiteral("Song %1").arg(n));
            itemlist::SetText(item.szFileName, QStringLiteral("s%1.mp3").arg(n));
            m_library.AppendItem(item);
        }
        // The lists are in place before the link is opened, as packets from the server are looked
        // up in the library and put into the Queue.
        m_frame.SetServerList(&m_library);
        m_frame.SetQueueList(&m_queue);
        m_frame.SetPlayList(&m_queue);
        m_frame.ServerLink().SetServerHost(QStringLiteral("127.0.0.1"));
        m_frame.ServerLink().SetServerPort(m_peer.Port());
        m_frame.ConnectServerSocket();
        // The two ends learn of the connection at different moments, so both are waited for.
        ASSERT_TRUE(RunUntil([&] { return m_frame.IsServerConnected() && m_peer.HasPlayer(); }));
        // The client state ends the greeting. Waiting for it keeps a late greeting packet from
        // being taken for the answer to a test's first request.
        ASSERT_TRUE(RunUntil([&] { return !m_peer.ReceivedOf(server::CMD_CLIENT_STATE).empty(); }));
    }

    // Sends bytes and waits until the player answered with a packet of the command.
    std::vector<peers::PeerPacket> Exchange(const QByteArray& bytes, uint32_t nAnswer)
    {
        // Older packets are dropped first, or one with the same command would end the wait before
        // the new answer came. After five seconds without an answer the result is empty, which
        // callers see as a wrong size.
        m_peer.ClearReceived();
        m_peer.Send(bytes);
        RunUntil([&] { return !m_peer.ReceivedOf(nAnswer).empty(); }, 5000);
        return m_peer.ReceivedOf(nAnswer);
    }

    QStringList QueueTitles() const
    {
        QStringList s;
        for (const _ITEMINFO& item : m_queue.Items())
            s << itemlist::Text(item.szTitle);
        return s;
    }

    // The packet's argument, not its payload, says whether the song goes to the top of the Queue.
    QByteArray Reserve(uint32_t nNumber, int nKey, int nTempo, const QString& strSinger, bool bFirst)
    {
        server::Reservation r{nNumber, nKey, nTempo, strSinger};
        return Packet(server::CMD_RESERVE, bFirst ? 1 : 0, server::EncodeReservation(r));
    }

    peers::ReservationServerPeer m_peer;
    CMainFrame m_frame;
    CSongList m_library{LIST_ID_LIBRARY};
    CSongList m_queue{LIST_ID_QUEUE};
};

}  // namespace

TEST_F(ServerLink, GreetsWithAQueueRequestAndItsState)
{
    const auto keys = m_peer.ReceivedOf(server::CMD_KEY);
    // Exactly one request is expected, so a greeting sent twice over one link fails here.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].nArgument, server::kKeyQueueRequest);
    EXPECT_EQ(keys[0].nLength, 0u);
    EXPECT_EQ(keys[0].magic, "ZEMO");
    const auto state = m_peer.ReceivedOf(server::CMD_CLIENT_STATE);
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0].nArgument, 0u);  // -1: the number being typed, none yet
    EXPECT_EQ(state[0].payload, QByteArray::fromHex("00000100"));
    EXPECT_EQ(m_peer.Garbage(), 0);
}

TEST_F(ServerLink, ReservationsFromTheServerGoIntoTheQueueAndTheQueueGoesBack)
{
    auto answer = Exchange(Reserve(102, 2, -1, QStringLiteral("Ann"), false), server::CMD_QUEUE);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(QueueTitles(), QStringList{"Song 102"});
    // A singer who comes with a reservation from the server is stored with "Book:" in front, and
    // goes back to the server in that form.
    EXPECT_EQ(itemlist::Text(m_queue.Items()[0].szCustomer), "Book:Ann");
    EXPECT_EQ(itemlist::GetSetting(m_queue.Items()[0], SET_PITCH), 2);
    EXPECT_EQ(itemlist::GetSetting(m_queue.Items()[0], SET_TEMPO), -1);

    // Insert-first puts the next one at the top and renumbers the rows.
    answer = Exchange(Reserve(104, 0, 0, QStringLiteral("Bob"), true), server::CMD_QUEUE);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(QueueTitles(), (QStringList{"Song 104", "Song 102"}));
    // The high half of the argument is 1 and the low half is the number of records, so two rows
    // give 0x10002.
    EXPECT_EQ(answer[0].nArgument, (1u << 16) + 2);
    const auto records = server::DecodeQueueRecords(answer[0].payload, answer[0].nArgument);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].nSongNumber, 104u);
    // Position and sequence both follow the new row order: song 104, though reserved later, is now
    // 0, and song 102 has moved to 1.
    EXPECT_EQ(records[0].nPosition, 0);
    EXPECT_EQ(records[0].nSequence, 0);
    EXPECT_EQ(records[1].nSongNumber, 102u);
    EXPECT_EQ(records[1].nPosition, 1);
    EXPECT_EQ(records[1].nSequence, 1);
    EXPECT_EQ(records[1].nKey, 2);
    EXPECT_EQ(records[1].strSinger, "Book:Ann");

    // A number the library does not know reserves nothing; the server gets the unchanged queue back.
    answer = Exchange(Reserve(999, 0, 0, QStringLiteral("Cy"), false), server::CMD_QUEUE);
    ASSERT_EQ(answer.size(), 1u);
    // Each record takes 52 bytes, so two rows make 104. The refused reservation is answered all
    // the same, which lets the server see that nothing was added.
    EXPECT_EQ(answer[0].nLength, 2u * 52);
    EXPECT_EQ(answer[0].nArgument, (1u << 16) + 2);
    EXPECT_EQ(m_queue.GetItemCount(), 2);

    // Cancels: one entry, then all.
    QByteArray cancel = server::EncodeCancel(104);
    answer = Exchange(Packet(server::CMD_CANCEL, 0, cancel), server::CMD_QUEUE);
    EXPECT_EQ(QueueTitles(), QStringList{"Song 102"});
    answer = Exchange(Packet(server::CMD_CANCEL, 0, server::EncodeCancel(0xFFFFFFFFu)), server::CMD_QUEUE);
    EXPECT_EQ(m_queue.GetItemCount(), 0);
    // An empty Queue is still announced: the high half stays 1 and the count is 0. at() throws if
    // no answer came, where [] would read past the end.
    EXPECT_EQ(answer.at(0).nArgument, 1u << 16);
}

TEST_F(ServerLink, HostilePacketsChangeNothing)
{
    // Two known rows to start from, so that a wrongly added, removed or moved entry shows in the
    // titles.
    Exchange(Reserve(101, 0, 0, QStringLiteral("Ann"), false), server::CMD_QUEUE);
    Exchange(Reserve(103, 0, 0, QStringLiteral("Bob"), false), server::CMD_QUEUE);
    ASSERT_EQ(m_queue.GetItemCount(), 2);

    // Four bytes of payload cannot hold number, key, tempo and singer, so the packet has to be
    // refused as a whole instead of being filled up with zeros.
    QByteArray shortReserve = Packet(server::CMD_RESERVE, 0, QByteArray::fromHex("00000067"));
    // Number 0 matches no song and must not be read as the cancel for all.
    QByteArray cancelZero = Packet(server::CMD_CANCEL, 0, server::EncodeCancel(0));
    // Song 101 is in the Queue, so its number is not what stops this packet; the 77 written at
    // offset 8 is.
    QByteArray badMove = server::EncodeCancel(101);
    server::PutU32(badMove, 4, 0);
    server::PutU32(badMove, 8, 77);
    QByteArray moveUnknown = Packet(server::CMD_CANCEL, 0, badMove);
    // The header promises about 2 GB that never come. The player must not wait for them, or the
    // queue request that follows would get no answer.
    QByteArray hugeLength = peers::ReservationServerPeer::Header("ZEMO", server::CMD_RESERVE, 0x7FFFFFF0, 0);
    QByteArray unframed = QByteArray("GET / HTTP/1.1\r\n\r\n");
    // The low half of the argument claims 65535 records, while the ten bytes sent are less than
    // one record of 52.
    QByteArray overclaimedQueue = Packet(server::CMD_SERVER_QUEUE, 0x1FFFF, QByteArray(10, '\x7f'));
    // In the last two cases a valid reservation for song 102 is joined to the bad bytes. It must
    // be dropped with them, so 102 may not appear among the titles.
    for (const QByteArray& bytes :
         {shortReserve, cancelZero, moveUnknown, overclaimedQueue, hugeLength + Reserve(102, 0, 0, "x", false),
          unframed + Reserve(102, 0, 0, "x", false)}) {
        // Sent without waiting, because a refused packet need not be answered and Exchange would
        // then use up its whole time limit.
        m_peer.Send(bytes);
        // Each is followed by a queue request, whose answer shows the player read on.
        const auto answer = Exchange(Packet(server::CMD_KEY, server::kKeyQueueRequest, QByteArray()),
                                     server::CMD_QUEUE);
        ASSERT_FALSE(answer.empty());
        EXPECT_EQ(QueueTitles(), (QStringList{"Song 101", "Song 103"}));
    }
}

TEST_F(ServerLink, KeysPressThePlayerAndDigitsReserve)
{
    // Digits 1 0 3 then reserve: with the server linked the reservation goes to it, as a guest's.
    for (uint32_t nCode : {0x201u, 0x200u, 0x203u})
        m_peer.Send(Packet(server::CMD_KEY, nCode, QByteArray()));
    const auto reserve = Exchange(Packet(server::CMD_KEY, 0x100, QByteArray()), server::CMD_RESERVE);
    ASSERT_EQ(reserve.size(), 1u);
    server::Reservation r;
    ASSERT_TRUE(server::DecodeReservation(reserve[0].payload, r));
    EXPECT_EQ(r.nSongNumber, 103u);
    EXPECT_EQ(r.strSinger, "Remote");
    EXPECT_EQ(reserve[0].nArgument, 0u);
    EXPECT_EQ(m_frame.NumberEntry().GetTypedNumber(), 0);
    // The local Queue stays empty: the song would only enter it when the server sends a
    // reservation back.
    EXPECT_EQ(m_queue.GetItemCount(), 0);
    // Each digit told the server the number so far (they came in the same stream before the reserve).
    std::vector<uint32_t> typed;
    // Exchange clears the received packets before the digits are answered, so these three states
    // are still in the list: 1, then 1 * 10 + 0 = 10, then 10 * 10 + 3 = 103.
    for (const auto& p : m_peer.ReceivedOf(server::CMD_CLIENT_STATE))
        typed.push_back(p.nArgument);
    EXPECT_EQ(typed, (std::vector<uint32_t>{1, 10, 103}));

    // Vocal carries the vocal mode in the high half (0 stereo, 1 left, 2 right; beyond is right) and
    // answers with the client state.
    for (const auto& [nValue, nMode] : {std::pair{1u, 1}, std::pair{40u, 2}, std::pair{0u, 0}}) {
        const auto state = Exchange(Packet(server::CMD_KEY, (nValue << 16) | server::kKeyVocal, QByteArray()),
                                    server::CMD_CLIENT_STATE);
        ASSERT_EQ(state.size(), 1u);
        EXPECT_EQ(m_frame.GetVocalPos(), nMode) << nValue;
    }

    // With no mixer linked the mixer request is not answered with made-up levels; the link stays up.
    m_peer.ClearReceived();
    m_peer.Send(Packet(server::CMD_MIXER, 0, QByteArray()));
    // Packets on one connection are handled in order, so once this answer is here the mixer
    // request has been dealt with. Its silence is shown without waiting for a time limit.
    const auto after = Exchange(Packet(server::CMD_KEY, server::kKeyQueueRequest, QByteArray()), server::CMD_QUEUE);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(m_peer.ReceivedOf(server::CMD_MIXER).empty());
}

TEST_F(ServerLink, VotesCountOnlyWhileTheContestCalls)
{
    // Sends one vote and returns the log line it caused. Accepted, skipped and repeated votes each
    // add a line, so a longer log is the sign that the vote was handled.
    auto vote = [&](uint32_t nAddress, int nVote) {
        QByteArray payload(12, '\0');
        // The vote sits at offset 4 of a 12-byte payload. The voter's address is the packet's
        // argument, with its first part in the lowest byte.
        server::PutU32(payload, 4, static_cast<uint32_t>(nVote));
        const int nLines = static_cast<int>(m_frame.Contest().Log().size());
        m_peer.Send(Packet(server::CMD_VOTE, nAddress, payload));
        EXPECT_TRUE(RunUntil([&] { return m_frame.Contest().Log().size() > nLines; }));
        return m_frame.Contest().Log().isEmpty() ? QString() : m_frame.Contest().Log().last();
    };
    // A vote before the call is logged but not counted, and does not mark its sender as having
    // voted: the same address is accepted below.
    EXPECT_EQ(vote(0x0100000A, 5), "10.0.0.1 : Skip");
    m_frame.Contest().ScheduleCall();
    m_frame.Contest().OpenVoting();
    // The figure in brackets is the running average: 5 / 1 = 5.0, then (5 + 3) / 2 = 4.0, then (5
    // + 3 + 4) / 3 = 4.0. The score of 8 is twice that.
    EXPECT_EQ(vote(0x0100000A, 5), "10.0.0.1 : (5.0) Rate:5 * 1");
    EXPECT_EQ(vote(0x0200000A, 3), "10.0.0.2 : (4.0) Rate:3 * 1");
    EXPECT_EQ(vote(0x0300000A, 4), "10.0.0.3 : (4.0) Rate:4 * 1");
    EXPECT_EQ(m_frame.Contest().Score(), 8);
    // A second vote from one address changes nothing. Counted as a fourth vote the 1 would give
    // 3.25, and in place of the earlier 4 it would give 3.0, but the average stays 4.0.
    EXPECT_EQ(vote(0x0300000A, 1), "10.0.0.3 : (4.0) Rate:1 * 1 Duplication");
    EXPECT_EQ(m_frame.Contest().Score(), 8);
}

TEST_F(ServerLink, TheServersOwnQueueRebuildsOrUpdatesTheRows)
{
    m_frame.SetPrivateCollection(false);
    // Pitch 2 and tempo -3 are the same in every record, so the checks at the end can tell them
    // from a row's default of 0.
    auto record = [](uint32_t n, uint8_t nPos, const char* szSinger, uint16_t wRow) {
        server::QueueRecord r;
        r.nKey = 2;
        r.nTempo = -3;
        r.nSongNumber = n;
        r.nPosition = nPos;
        r.strSinger = QString::fromLatin1(szSinger);
        r.wIdOrRow = wRow;
        r.wRequest = 5;
        return server::EncodeQueueRecord(r);
    };
    // A high half of 1 replaces the whole Queue, and the low half counts three records. Song 999
    // is not in the library, so two rows result and song 101 closes up to row 1.
    m_peer.Send(Packet(server::CMD_SERVER_QUEUE, (1u << 16) | 3,
                       record(103, 0, "A", 0) + record(999, 1, "B", 1) + record(101, 1, "C", 2)));
    ASSERT_TRUE(RunUntil([&] { return m_queue.GetItemCount() == 2; }));
    EXPECT_EQ(QueueTitles(), (QStringList{"Song 103", "Song 101"}));
    EXPECT_EQ(itemlist::Text(m_queue.Items()[1].szCustomer), "Book:C");
    // An update renames row 1 and passes over a row the queue does not have.
    m_peer.Send(Packet(server::CMD_SERVER_QUEUE, 2, record(101, 1, "Dee", 1) + record(104, 7, "E", 40)));
    ASSERT_TRUE(RunUntil([&] { return itemlist::Text(m_queue.Items()[1].szCustomer) == "Dee"; }));
    EXPECT_EQ(m_queue.GetItemCount(), 2);
    EXPECT_EQ(m_queue.Items()[1].wExtraA, 1);
    EXPECT_EQ(itemlist::GetSetting(m_queue.Items()[1], SET_PITCH), 2);
    EXPECT_EQ(itemlist::GetSetting(m_queue.Items()[1], SET_TEMPO), -3);
}

TEST_F(ServerLink, ALostServerIsTriedAgainLater)
{
    m_peer.DropPlayer();
    // The player learns of the closed connection only through the event loop, so the state is
    // waited for and not read straight away.
    ASSERT_TRUE(RunUntil([&] { return !m_frame.IsServerConnected(); }));
    // Writers send nothing without the link.
    EXPECT_EQ(m_frame.SendReservation(101, 0, 0, "x", false), 0);
    EXPECT_EQ(m_frame.SendRequestAnswer(0, "x"), 0);
    EXPECT_EQ(m_frame.SendScoringDisabled(), 0);
    // Timer 4000 reconnects in five seconds; here it is called at once.
    m_peer.ClearReceived();
    // The peer still remembers the key packet of the first greeting. Unless it is cleared, as
    // above, the last wait would succeed without a new greeting.
    m_frame.ConnectServerSocket();
    ASSERT_TRUE(RunUntil([&] { return m_frame.IsServerConnected() && m_peer.HasPlayer(); }));
    // A renewed link greets again, so the server gets its queue request after every reconnection.
    ASSERT_TRUE(RunUntil([&] { return !m_peer.ReceivedOf(server::CMD_KEY).empty(); }));
}
