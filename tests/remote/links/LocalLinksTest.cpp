/*
 * Tests the buffer that cuts the streamer's byte stream into messages, then the local links
 * themselves over loopback sockets. In the link tests a CTcpPeer plays the streamer, the server or
 * the staff receiver, and CLocalLinks connects to it. Streamer bytes go through the links and the
 * web socket thread to a fake back end, while timers, message boxes and server events end up in
 * CFakeHost. Socket events arrive later, as events are processed, so the tests wait for a
 * condition before they check a result.
 */
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <utility>
#include <vector>

#include "common/TestUtil.h"
#include "remote/BackEndPeer.h"
#include "remote/RemoteTestUtil.h"
#include "remote/links/LocalLinks.h"
#include "remote/websocket/WebSocketThread.h"
#include "shell/IniFile.h"

using remotetest::CBackEndPeer;
using remotetest::CMessageSink;
using remotetest::WaitFor;

namespace {

// The period of 251 does not divide 8192, so blocks at different offsets differ, and the seed
// makes successive chunks start with different bytes. Swapped or repeated blocks therefore show
// up.
QByteArray Pattern(int n, int nSeed = 0)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>((i + nSeed) % 251);
    return b;
}

}  // namespace

// ---- the streamer's receive buffer ----

TEST(StreamerReceiveBuffer, ShortReadEndsAMessage)
{
    // A read of fewer than 8192 bytes ends a message; a full read means that more may follow. So
    // 8192 + 808 gives one message of 9000, while 8192 + 8192 stays held until a shorter read
    // comes.
    struct Case {
        const char* name;
        std::vector<int> reads;
        std::vector<int> messages;  // sizes of all messages handed over, in order
        int nFillAfter;
    } cases[] = {
        {"one short read", {100}, {100}, 0},
        {"9000 as 8192 + 808", {8192, 808}, {9000}, 0},
        {"whole multiple waits", {8192, 8192}, {}, 16384},
        {"whole multiple with next short read", {8192, 8192, 10}, {16394}, 0},
        {"two messages", {5, 8192, 1}, {5, 8193}, 0},
        // Eight full reads would pass 65535: the first seven go out before the eighth is stored.
        {"overflow hands over first", {8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192, 1}, {57344, 8193}, 0},
    };
    for (const auto& c : cases) {
        // A new buffer for each case, so bytes held at the end of one don't run into the next.
        CStreamerReceiveBuffer buffer;
        QByteArray all;
        std::vector<QByteArray> out;
        int nSeed = 0;
        for (int n : c.reads) {
            const QByteArray chunk = Pattern(n, nSeed++);
            all += chunk;
            for (auto& m : buffer.Append(chunk.constData(), chunk.size()))
                out.push_back(std::move(m));
        }
        // Must stop the test on a mismatch, because the loop below uses the same index for both
        // lists.
        ASSERT_EQ(out.size(), c.messages.size()) << c.name;
        QByteArray joined;
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].size(), c.messages[i]) << c.name;
            joined += out[i];
        }
        // Compares with the front part only, since bytes still held have not been handed over. In
        // the overflow case 7 x 8192 = 57344 go out first, then 8192 + 1 = 8193.
        EXPECT_EQ(joined, all.left(joined.size())) << c.name;
        EXPECT_EQ(buffer.GetFillCount(), c.nFillAfter) << c.name;
        EXPECT_LE(buffer.GetFillCount(), CStreamerReceiveBuffer::kCapacity);
    }
}

TEST(StreamerReceiveBuffer, EmptyOrNullReadsChangeNothing)
{
    CStreamerReceiveBuffer buffer;
    // A null pointer is ignored even with a positive length, and so are zero and negative lengths.
    EXPECT_TRUE(buffer.Append(nullptr, 10).empty());
    EXPECT_TRUE(buffer.Append("x", 0).empty());
    EXPECT_TRUE(buffer.Append("x", -5).empty());
    EXPECT_EQ(buffer.GetFillCount(), 0);
}

// ---- the links over loopback ----

namespace {

// Answers the links' questions from plain fields and records what they ask for. Timers are noted
// but not started, so a test has to make the retry itself.
class CFakeHost : public ILocalLinksHost {
public:
    bool IsFrameVisible() const override { return m_bVisible; }
    HWND FrameHwnd() const override { return m_hFrame; }
    bool IsWebServerMode() const override { return m_bWebServer; }
    CWebSocketThread* GetWebSocketThread() const override { return m_pThread; }
    void StartFrameTimer(UINT nIDEvent, UINT msElapse) override { m_arrTimers.emplace_back(nIDEvent, msElapse); }
    void ShowMessageBox(const QString& strText) override { m_arrBoxes.push_back(strText); }
    void OnServerConnect(int nErrorCode) override { m_arrServerConnects.push_back(nErrorCode); }
    // Appends, because TCP may deliver one write in several pieces.
    void OnServerReceive(CClientSocket* pSocket) override { m_serverBytes += pSocket->readAll(); }

    bool m_bVisible = true;
    bool m_bWebServer = true;
    HWND m_hFrame = nullptr;
    CWebSocketThread* m_pThread = nullptr;
    std::vector<std::pair<UINT, UINT>> m_arrTimers;
    std::vector<QString> m_arrBoxes;
    std::vector<int> m_arrServerConnects;
    QByteArray m_serverBytes;
};

// A loopback TCP peer that accepts one connection and collects what arrives.
class CTcpPeer {
public:
    // Port 0 lets the system pick a free port, which Port() then reports. The handlers capture
    // this, so the peer must stay where it is while it is in use.
    CTcpPeer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // The server is the parent of this socket and deletes it, so a peer that goes out of
            // scope also ends the connection.
            m_pConn = m_server.nextPendingConnection();
            QObject::connect(m_pConn, &QTcpSocket::readyRead, [this] { m_received += m_pConn->readAll(); });
        });
    }
    quint16 Port() const { return m_server.serverPort(); }
    QTcpServer m_server;
    QTcpSocket* m_pConn = nullptr;
    QByteArray m_received;
};

class LocalLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pIni = std::make_unique<CIniFile>(kttest::MakeTempFolder(QStringLiteral("links")) +
                                            QStringLiteral("/KT420Mini.ini"));
        SetAppIniFile(m_pIni.get());
        m_host.m_hFrame = m_sink.GetSafeHwnd();
    }
    // The links go first, because they reach the thread through the host. The thread is stopped
    // before it is destroyed, and the global ini pointer is cleared before the fixture frees the
    // file.
    void TearDown() override
    {
        m_pLinks.reset();
        if (m_pThread) {
            m_pThread->Stop();
            m_pThread.reset();
        }
        SetAppIniFile(nullptr);
    }
    // The address is set before the thread starts. The host gets a plain pointer; the fixture
    // stays the owner.
    void StartWebLink(quint16 nPort)
    {
        m_pThread = std::make_unique<CWebSocketThread>();
        m_pThread->InitInstance(QStringLiteral("127.0.0.1"), QString::number(nPort));
        m_pThread->start();
        m_host.m_pThread = m_pThread.get();
    }
    // Created on first use, so a test can change the host beforehand. After m_pLinks.reset() the
    // next call makes a new object.
    CLocalLinks& Links()
    {
        if (!m_pLinks)
            m_pLinks = std::make_unique<CLocalLinks>(&m_host);
        return *m_pLinks;
    }
    std::vector<remotetest::PostedMessage> SocketStates() const { return m_sink.Of(CRoomSocket::WM_SOCKET_STATE); }

    CMessageSink m_sink;
    CFakeHost m_host;
    std::unique_ptr<CIniFile> m_pIni;
    std::unique_ptr<CWebSocketThread> m_pThread;
    std::unique_ptr<CLocalLinks> m_pLinks;
};

}  // namespace

TEST_F(LocalLinksTest, StreamerMessagesAreRelayedToTheWebClients)
{
    CBackEndPeer backEnd;
    ASSERT_TRUE(backEnd.Listen());
    StartWebLink(backEnd.Port());
    ASSERT_TRUE(WaitFor([&] { return m_pThread->IsConnected(); }));

    CTcpPeer streamer;
    Links().m_nStreamerPort = streamer.Port();
    EXPECT_EQ(Links().ConnectStreamerSocket(), 1);
    // Waits for both sides: the peer has accepted the connection, and the links have passed the
    // socket to the thread.
    ASSERT_TRUE(WaitFor([&] { return streamer.m_pConn && m_pThread->HasCameraStreamerSocket(); }));

    streamer.m_pConn->write("frame-1");
    ASSERT_TRUE(WaitFor([&] { return backEnd.m_arrBinaries.size() == 1; }));
    EXPECT_EQ(backEnd.m_arrBinaries[0], QByteArray("frame-1"));

    // However the bytes are split on the way, all of them arrive, in order, and none is left held.
    const QByteArray big = Pattern(9000);
    streamer.m_pConn->write(big);
    QByteArray joined;
    // The number of messages depends on how TCP splits the bytes, so the text is rebuilt at each
    // check. Index 0 is "frame-1" and is left out.
    ASSERT_TRUE(WaitFor([&] {
        joined.clear();
        for (size_t i = 1; i < backEnd.m_arrBinaries.size(); ++i)
            joined += backEnd.m_arrBinaries[i];
        return joined.size() >= big.size();
    }));
    EXPECT_EQ(joined, big);
    EXPECT_EQ(Links().GetStreamerFillCount(), 0);

    // Live audio now goes to the streamer.
    m_pThread->EnableAudioStream(2, 44100);
    // The first two values are those passed to EnableAudioStream; the third is added on the way.
    ASSERT_TRUE(WaitFor([&] { return streamer.m_received == "Wave.Enable(2,44100,128)"; }));
    EXPECT_TRUE(m_host.m_arrTimers.empty());
    EXPECT_TRUE(m_host.m_arrBoxes.empty());
}

TEST_F(LocalLinksTest, StreamerOutsideWebServerModeIsNotHandedToTheLink)
{
    // Set before the connect, because the mode decides whether the connected socket is handed to
    // the thread.
    m_host.m_bWebServer = false;
    CBackEndPeer backEnd;
    ASSERT_TRUE(backEnd.Listen());
    StartWebLink(backEnd.Port());
    ASSERT_TRUE(WaitFor([&] { return m_pThread->IsConnected(); }));
    CTcpPeer streamer;
    Links().m_nStreamerPort = streamer.Port();
    Links().ConnectStreamerSocket();
    ASSERT_TRUE(WaitFor([&] { return Links().GetStreamerSocket() && Links().GetStreamerSocket()->m_bConnected; }));
    // There is no event to wait for when something should not happen, so this gives a handover
    // time to show itself.
    remotetest::Pump(50);
    EXPECT_FALSE(m_pThread->HasCameraStreamerSocket());
    // Its messages are still relayed.
    streamer.m_pConn->write("x");
    ASSERT_TRUE(WaitFor([&] { return backEnd.m_arrBinaries.size() == 1; }));
}

TEST_F(LocalLinksTest, StreamerCloseAndFailedConnectScheduleARetry)
{
    // No back end answers on this port, yet the thread still has to take and give back the
    // streamer's socket.
    StartWebLink(remotetest::UnusedPort());
    {
        CTcpPeer streamer;
        Links().m_nStreamerPort = streamer.Port();
        Links().ConnectStreamerSocket();
        ASSERT_TRUE(WaitFor([&] { return streamer.m_pConn && m_pThread->HasCameraStreamerSocket(); }));
        streamer.m_pConn->close();
        ASSERT_TRUE(WaitFor([&] { return !m_host.m_arrTimers.empty(); }));
    }
    EXPECT_EQ(Links().GetStreamerSocket(), nullptr);
    EXPECT_FALSE(m_pThread->HasCameraStreamerSocket());
    ASSERT_EQ(m_host.m_arrTimers.size(), 1u);
    // The pair is the timer id and the delay: timer 6000 after 3000 ms.
    EXPECT_EQ(m_host.m_arrTimers[0], std::make_pair(UINT(6000), UINT(3000)));

    // Nothing listens now: the connect fails and another retry is scheduled.
    Links().m_nStreamerPort = remotetest::UnusedPort();
    // Does by hand what the timer would bring about, since the fake host only notes it. A failed
    // connect schedules the same timer as a close.
    Links().ConnectStreamerSocket();
    ASSERT_TRUE(WaitFor([&] { return m_host.m_arrTimers.size() == 2; }));
    EXPECT_EQ(m_host.m_arrTimers[1], std::make_pair(UINT(6000), UINT(3000)));
    EXPECT_EQ(Links().GetStreamerSocket(), nullptr);
}

TEST_F(LocalLinksTest, HiddenFrameGetsNoStreamerEventsAndSchedulesNothing)
{
    CTcpPeer streamer;
    m_host.m_bVisible = false;
    Links().m_nStreamerPort = streamer.Port();
    Links().ConnectStreamerSocket();
    ASSERT_TRUE(WaitFor([&] { return streamer.m_pConn != nullptr; }));
    streamer.m_pConn->close();
    // Time for the close to arrive; a visible frame would have had its retry timer by then.
    remotetest::Pump(200);
    EXPECT_TRUE(m_host.m_arrTimers.empty());
    ASSERT_NE(Links().GetStreamerSocket(), nullptr);  // kept until the frame closes it
    Links().CloseStreamerSocket();
    EXPECT_EQ(Links().GetStreamerSocket(), nullptr);
}

TEST_F(LocalLinksTest, ServerLinkForwardsAndReconnectsOnlyWhenVisible)
{
    for (bool bVisible : {true, false}) {
        // Clears the records of the previous round. It also resets the frame handle from SetUp to
        // null, which this test doesn't need.
        m_host = CFakeHost();
        m_host.m_bVisible = bVisible;
        // The second round needs new links; the host object keeps its address, so the old ones can
        // still be destroyed after the assignment above.
        m_pLinks.reset();
        CTcpPeer server;
        Links().m_nServerPort = server.Port();
        ASSERT_TRUE(Links().ConnectServerSocket(QStringLiteral("127.0.0.1")));
        EXPECT_FALSE(Links().ConnectServerSocket(QStringLiteral("127.0.0.1")));  // one at a time
        ASSERT_TRUE(WaitFor([&] { return server.m_pConn && Links().GetServerSocket()->m_bConnected; }));
        server.m_pConn->write("ZEM2");
        // Received bytes are passed on in both rounds, so a hidden frame does not stop the data.
        ASSERT_TRUE(WaitFor([&] { return m_host.m_serverBytes == "ZEM2"; }));
        server.m_pConn->close();
        remotetest::Pump(200);
        if (bVisible) {
            // One entry with error code 0, from the connect; the close is not reported through
            // this call. It drops the socket and sets timer 4000 to 5000 ms.
            ASSERT_EQ(m_host.m_arrServerConnects, std::vector<int>{0});
            EXPECT_EQ(Links().GetServerSocket(), nullptr);
            ASSERT_EQ(m_host.m_arrTimers.size(), 1u);
            EXPECT_EQ(m_host.m_arrTimers[0], std::make_pair(UINT(4000), UINT(5000)));
        } else {
            EXPECT_TRUE(m_host.m_arrServerConnects.empty());
            EXPECT_TRUE(m_host.m_arrTimers.empty());
            ASSERT_NE(Links().GetServerSocket(), nullptr);
            // With a hidden frame the socket object stays, but its flag must show that the
            // connection is gone.
            EXPECT_EQ(Links().GetServerSocket()->m_bConnected, 0);
        }
    }
}

TEST_F(LocalLinksTest, ServerLinkReportsAFailedConnect)
{
    Links().m_nServerPort = remotetest::UnusedPort();
    Links().ConnectServerSocket(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(WaitFor([&] { return !m_host.m_arrServerConnects.empty(); }));
    EXPECT_NE(m_host.m_arrServerConnects[0], 0);
    // A failed connect leaves the server socket object in place, unlike the streamer's, which is
    // dropped.
    EXPECT_EQ(Links().GetServerSocket()->m_bConnected, 0);
}

TEST_F(LocalLinksTest, CallClientSettingChoosesHostAndRoom)
{
    CTcpPeer receiver;
    struct Case {
        const char* setting;  // null: not set
        const char* host;
        bool bUsed;
        const char* room;
    } cases[] = {
        {"1,127.0.0.1,Lounge", "", true, "Lounge"},
        {"1,127.0.0.1,Lounge", "10.0.0.9", true, "Lounge"},
        {"0,x,y", "", false, ""},
        {"0,x,y", "127.0.0.1", true, "Room1"},
        {"abc", "127.0.0.1", true, "Room1"},
        {nullptr, "", false, ""},
        {nullptr, "127.0.0.1", true, "Room1"},
        {"2,,Bar", "", false, ""},
    };
    // The rows share one CLocalLinks, so the setting is read again at each connect, and an unused
    // row must also clear the socket and room name left by the row before.
    for (const auto& c : cases) {
        if (c.setting)
            m_pIni->WriteString(QStringLiteral("CToolsSetting"), QStringLiteral("CallClient"),
                                QString::fromLatin1(c.setting));
        else
            m_pIni->DeleteKey(QStringLiteral("CToolsSetting"), QStringLiteral("CallClient"));
        Links().m_nRoomPort = receiver.Port();
        EXPECT_EQ(Links().ConnectRoomSocket(QString::fromLatin1(c.host)), c.bUsed) << c.setting << " " << c.host;
        EXPECT_EQ(Links().GetRoomSocket() != nullptr, c.bUsed) << c.setting;
        EXPECT_EQ(Links().GetRoomName(), QString::fromLatin1(c.room)) << c.setting;
    }
}

TEST_F(LocalLinksTest, StaffCallSendsTheRoomRequestInUtf16)
{
    CTcpPeer receiver;
    m_pIni->WriteString(QStringLiteral("CToolsSetting"), QStringLiteral("CallClient"),
                        QStringLiteral("1,127.0.0.1,Lounge"));
    Links().m_nRoomPort = receiver.Port();
    ASSERT_TRUE(Links().ConnectRoomSocket(QString()));
    // ConnectRoomSocket returns true once the attempt has begun. Sending has to wait for the state
    // message with lParam 1.
    EXPECT_FALSE(Links().SendRoomCall());  // not connected yet
    ASSERT_TRUE(WaitFor([&] { return !SocketStates().empty(); }));
    EXPECT_EQ(SocketStates()[0].lParam, 1);
    EXPECT_EQ(SocketStates()[0].wParam, 0u);
    EXPECT_EQ(Links().GetRoomSocket()->m_strPeerAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Links().GetRoomSocket()->m_nPeerPort, receiver.Port());

    ASSERT_TRUE(Links().SendRoomCall());
    const QString strExpected = QStringLiteral("Lounge: Call me");
    QByteArray expected;
    // Low byte first, then a zero high byte, which is right because the text is plain ASCII. 15
    // characters give 30 bytes, with no terminator after them.
    for (QChar ch : strExpected) {
        expected.append(static_cast<char>(ch.unicode() & 0xFF));
        expected.append('\0');
    }
    ASSERT_TRUE(WaitFor([&] { return receiver.m_received.size() >= expected.size(); }));
    EXPECT_EQ(receiver.m_received, expected);

    // What the receiver sends is read and dropped.
    receiver.m_pConn->write(QByteArray(20000, 'z'));
    ASSERT_TRUE(WaitFor([&] { return Links().GetRoomSocket()->bytesAvailable() == 0; }));

    receiver.m_pConn->close();
    // The second state message, with lParam 0, reports the close. The socket object remains, but
    // its peer address and port are cleared and further calls are refused.
    ASSERT_TRUE(WaitFor([&] { return SocketStates().size() == 2; }));
    EXPECT_EQ(SocketStates()[1].lParam, 0);
    EXPECT_EQ(Links().GetRoomSocket()->m_nPeerPort, 0u);
    EXPECT_TRUE(Links().GetRoomSocket()->m_strPeerAddress.isEmpty());
    EXPECT_FALSE(Links().SendRoomCall());
}

TEST_F(LocalLinksTest, StaffCallToNobodyPostsAFailedState)
{
    m_pIni->WriteString(QStringLiteral("CToolsSetting"), QStringLiteral("CallClient"),
                        QStringLiteral("1,127.0.0.1,Lounge"));
    Links().m_nRoomPort = remotetest::UnusedPort();
    // True even though nobody listens: the refusal comes later, as a state message.
    ASSERT_TRUE(Links().ConnectRoomSocket(QString()));
    ASSERT_TRUE(WaitFor([&] { return !SocketStates().empty(); }));
    // The first message already says 0, so no connected state was posted before the failure.
    EXPECT_EQ(SocketStates()[0].lParam, 0);
    EXPECT_FALSE(Links().SendRoomCall());
}
