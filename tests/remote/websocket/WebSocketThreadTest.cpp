#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>
#include <vector>

#include "remote/BackEndPeer.h"
#include "remote/RemoteTestUtil.h"
#include "remote/websocket/WebMessage.h"
#include "remote/websocket/WebSocketThread.h"
#include "shell/RegisteredMessages.h"

using remotetest::CBackEndPeer;
using remotetest::CMessageSink;
using remotetest::UnusedPort;
using remotetest::WaitFor;

namespace {

class WebSocketThreadTest : public ::testing::Test {
protected:
    void StartLink(quint16 nPort)
    {
        // The link stands for a player that started a back end (the peer stands in for it).
        remotetest::EnsurePlayerKey();
        m_pThread = std::make_unique<CWebSocketThread>();
        m_pThread->m_msReconnect = 200;
        m_pThread->SetNotifyWindow(m_sink.GetSafeHwnd());
        m_pThread->InitInstance(QStringLiteral("127.0.0.1"), QString::number(nPort));
        m_pThread->start();
    }
    void TearDown() override
    {
        if (m_pThread) {
            EXPECT_TRUE(m_pThread->Stop());
        }
        m_pThread.reset();
    }
    std::vector<remotetest::PostedMessage> Notices(WPARAM w) const
    {
        std::vector<remotetest::PostedMessage> out;
        for (const auto& m : m_sink.Of(regmsg::UPM_WEBSOCKET_FRAME))
            if (m.wParam == w)
                out.push_back(m);
        return out;
    }

    CMessageSink m_sink;
    std::unique_ptr<CWebSocketThread> m_pThread;
};

}  // namespace

TEST_F(WebSocketThreadTest, ConnectsWithSubprotocolAndDeliversQueueInOrder)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    StartLink(peer.Port());
    // Queued before the link is up: kept and sent once it is.
    EXPECT_EQ(m_pThread->SendText("first\n"), 1);
    EXPECT_EQ(m_pThread->SendText(std::string("second\n")), 1);
    const unsigned char bytes[] = {0, 1, 2, 255};
    EXPECT_EQ(m_pThread->SendBinary(bytes, sizeof bytes), 1);

    ASSERT_TRUE(WaitFor([&] { return peer.m_arrTexts.size() == 2 && peer.m_arrBinaries.size() == 1; }));
    EXPECT_EQ(peer.m_arrTexts[0], "first\n");
    EXPECT_EQ(peer.m_arrTexts[1], "second\n");
    EXPECT_EQ(peer.m_arrBinaries[0], QByteArray(reinterpret_cast<const char*>(bytes), 4));
    ASSERT_EQ(peer.m_arrProtocols.size(), 1u);
    EXPECT_EQ(peer.m_arrProtocols[0], QStringLiteral("ws-connect"));
    EXPECT_TRUE(m_pThread->IsConnected());
    ASSERT_TRUE(WaitFor([&] { return Notices(CWebSocketThread::kFrameConnected).size() == 1; }));
    EXPECT_EQ(m_pThread->QueuedCount(), 0u);
    EXPECT_EQ(m_pThread->GetServerUrl(), "ws://127.0.0.1:" + std::to_string(peer.Port()));
}

TEST_F(WebSocketThreadTest, ReceivedFramesReachTheFrameAsOwnedBytes)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    StartLink(peer.Port());
    ASSERT_TRUE(WaitFor([&] { return peer.Client() && m_pThread->IsConnected(); }));
    const QString strText = QStringLiteral(
        "{\"clientId\":\"b\",\"key\":\"command\",\"operation\":\"code\",\"data\":{\"t\":\"\u00e9\"}}");
    peer.Client()->sendTextMessage(strText);
    peer.Client()->sendTextMessage(QStringLiteral("not json at all"));
    ASSERT_TRUE(WaitFor([&] { return Notices(CWebSocketThread::kFrameText).size() == 2; }));
    const auto frames = Notices(CWebSocketThread::kFrameText);
    EXPECT_TRUE(frames[0].bHasBytes);
    EXPECT_EQ(frames[0].bytes, strText.toUtf8());
    EXPECT_EQ(frames[0].lParam, 0);
    EXPECT_EQ(frames[1].bytes, QByteArray("not json at all"));
    // The connected notice carries nothing.
    const auto up = Notices(CWebSocketThread::kFrameConnected);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_FALSE(up[0].bHasBytes);
}

TEST_F(WebSocketThreadTest, BackEndStartingLaterIsReachedByARetry)
{
    const quint16 nPort = UnusedPort();
    StartLink(nPort);
    ASSERT_TRUE(WaitFor([&] { return !Notices(CWebSocketThread::kFrameClosed).empty(); }));
    EXPECT_TRUE(Notices(CWebSocketThread::kFrameConnected).empty());
    EXPECT_FALSE(m_pThread->IsConnected());

    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen(nPort));
    ASSERT_TRUE(WaitFor([&] { return m_pThread->IsConnected(); }));
    remotetest::Pump(500);
    EXPECT_EQ(Notices(CWebSocketThread::kFrameConnected).size(), 1u);
}

TEST_F(WebSocketThreadTest, RestartOfBackEndReconnectsAndKeepsQueuedOrder)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    const quint16 nPort = peer.Port();
    StartLink(nPort);
    ASSERT_TRUE(WaitFor([&] { return m_pThread->IsConnected(); }));
    peer.Close();
    ASSERT_TRUE(WaitFor([&] { return !m_pThread->IsConnected(); }));
    ASSERT_TRUE(WaitFor([&] { return !Notices(CWebSocketThread::kFrameClosed).empty(); }));
    for (int i = 0; i < 5; ++i)
        m_pThread->SendText("m" + std::to_string(i));

    CBackEndPeer peer2;
    ASSERT_TRUE(peer2.Listen(nPort));
    ASSERT_TRUE(WaitFor([&] { return peer2.m_arrTexts.size() == 5; }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(peer2.m_arrTexts[static_cast<size_t>(i)], QByteArray("m") + QByteArray::number(i));
    EXPECT_EQ(Notices(CWebSocketThread::kFrameConnected).size(), 2u);
}

TEST_F(WebSocketThreadTest, OversizedFrameIsRefusedAndTheLinkComesBack)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    m_pThread = std::make_unique<CWebSocketThread>();
    m_pThread->m_msReconnect = 200;
    m_pThread->m_nMaxIncomingBytes = 64 * 1024;
    m_pThread->SetNotifyWindow(m_sink.GetSafeHwnd());
    m_pThread->InitInstance(QStringLiteral("127.0.0.1"), QString::number(peer.Port()));
    m_pThread->start();
    ASSERT_TRUE(WaitFor([&] { return peer.Client() && m_pThread->IsConnected(); }));
    peer.Client()->sendBinaryMessage(QByteArray(256 * 1024, 'x'));
    ASSERT_TRUE(WaitFor([&] { return !Notices(CWebSocketThread::kFrameClosed).empty(); }));
    EXPECT_TRUE(Notices(CWebSocketThread::kFrameText).empty());
    ASSERT_TRUE(WaitFor([&] { return Notices(CWebSocketThread::kFrameConnected).size() == 2; }));
    peer.Client()->sendTextMessage(QStringLiteral("{}"));
    ASSERT_TRUE(WaitFor([&] { return Notices(CWebSocketThread::kFrameText).size() == 1; }));
}

TEST_F(WebSocketThreadTest, EmptyMessagesAndOverflowAreRefused)
{
    CWebSocketThread thread;  // never started: messages only queue
    thread.m_nQueueByteLimit = 10;
    EXPECT_EQ(thread.SendText(""), 0);
    EXPECT_EQ(thread.SendText(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(thread.SendText(std::string()), 0);
    EXPECT_EQ(thread.SendBinary("x", 0), 0);
    EXPECT_EQ(thread.SendText("12345678"), 1);
    EXPECT_EQ(thread.SendText("123"), 0);  // over the limit
    EXPECT_EQ(thread.SendText("12"), 1);
    EXPECT_EQ(thread.QueuedCount(), 2u);
    EXPECT_EQ(thread.QueuedBytes(), 10u);
    EXPECT_EQ(thread.SendQueueInsert(nullptr), 0);
    EXPECT_EQ(thread.SendQueueDelete(nullptr), 0);
    EXPECT_TRUE(thread.Stop());
}

TEST_F(WebSocketThreadTest, QueueWritersSendTheirMessages)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    StartLink(peer.Port());
    _ITEMINFO item = itemlist::MakeItem();
    item.llUniqueId = 42;
    itemlist::SetText(item.szSourceTag, QStringLiteral("000123"));
    itemlist::SetText(item.szTitle, QStringLiteral("T"));
    EXPECT_EQ(m_pThread->SendQueueInsert(&item), 1);
    EXPECT_EQ(m_pThread->SendQueueDelete(&item), 1);
    EXPECT_EQ(m_pThread->SendQueueOrder({42, 7}), 1);
    ASSERT_TRUE(WaitFor([&] { return peer.m_arrTexts.size() == 3; }));
    EXPECT_EQ(peer.m_arrTexts[0].toStdString(), webmsg::QueueInsertText(item));
    EXPECT_EQ(peer.m_arrTexts[1].toStdString(), webmsg::QueueDeleteText(item));
    EXPECT_EQ(peer.m_arrTexts[2].toStdString(), webmsg::QueueOrderText({42, 7}));
}

TEST_F(WebSocketThreadTest, LiveAudioGoesOverTheLinkWithoutAStreamer)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    StartLink(peer.Port());
    ASSERT_TRUE(WaitFor([&] { return m_pThread->IsConnected(); }));
    const QByteArray pcm(4096, '\x11');
    EXPECT_EQ(m_pThread->SendAudio(pcm.constData(), pcm.size()), 0);  // off
    m_pThread->EnableAudioStream(2, 44100);
    EXPECT_TRUE(m_pThread->IsAudioStreamEnabled());
    EXPECT_EQ(m_pThread->SendAudio(pcm.constData(), pcm.size()), 1);
    EXPECT_EQ(m_pThread->SendAudio(pcm.constData(), 100), 1);
    ASSERT_TRUE(WaitFor([&] { return peer.m_arrBinaries.size() == 2; }));
    EXPECT_EQ(peer.m_arrBinaries[0], pcm);
    EXPECT_EQ(peer.m_arrBinaries[1], pcm.left(100));
    m_pThread->DisableAudioStream();
    EXPECT_EQ(m_pThread->SendAudio(pcm.constData(), pcm.size()), 0);
}

TEST_F(WebSocketThreadTest, LiveAudioGoesToTheCameraStreamerWhenSet)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    StartLink(peer.Port());
    ASSERT_TRUE(WaitFor([&] { return m_pThread->IsConnected(); }));

    QTcpServer streamer;
    ASSERT_TRUE(streamer.listen(QHostAddress::LocalHost, 0));
    QTcpSocket toStreamer;
    toStreamer.connectToHost(QHostAddress::LocalHost, streamer.serverPort());
    ASSERT_TRUE(WaitFor(
        [&] { return streamer.hasPendingConnections() && toStreamer.state() == QAbstractSocket::ConnectedState; }));
    QTcpSocket* pAtStreamer = streamer.nextPendingConnection();
    QByteArray received;
    QObject::connect(pAtStreamer, &QTcpSocket::readyRead, [&] { received += pAtStreamer->readAll(); });

    m_pThread->SetCameraStreamerSocket(&toStreamer);
    m_pThread->EnableAudioStream(2, 48000);
    m_pThread->EnableAudioStream(1, 22050);  // already on: nothing
    const QByteArray pcm("ABCDEF");
    EXPECT_EQ(m_pThread->SendAudio(pcm.constData(), pcm.size()), 0);
    m_pThread->DisableAudioStream();
    m_pThread->DisableAudioStream();  // already off: nothing
    const QByteArray expected = QByteArray("Wave.Enable(2,48000,128)") + "Wave" + pcm + "Wave.Disable()";
    ASSERT_TRUE(WaitFor([&] { return received.size() >= expected.size(); }));
    remotetest::Pump(100);
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(peer.m_arrBinaries.empty());

    // Cleared before the socket goes: later audio no longer touches it.
    m_pThread->SetCameraStreamerSocket(nullptr);
    EXPECT_FALSE(m_pThread->HasCameraStreamerSocket());
}

TEST_F(WebSocketThreadTest, AudioIsNotKeptWhileTheLinkIsDown)
{
    StartLink(UnusedPort());
    m_pThread->EnableAudioStream(2, 44100);
    EXPECT_EQ(m_pThread->SendAudio("abcd", 4), 0);
    EXPECT_EQ(m_pThread->QueuedCount(), 0u);
}

TEST_F(WebSocketThreadTest, WithoutANotifyWindowNoticesGoToTopLevelWindows)
{
    CMessageSink topLevel(true);
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    m_pThread = std::make_unique<CWebSocketThread>();
    m_pThread->InitInstance(QStringLiteral("127.0.0.1"), QString::number(peer.Port()));
    m_pThread->start();
    ASSERT_TRUE(WaitFor([&] { return !topLevel.Of(regmsg::UPM_WEBSOCKET_FRAME).empty(); }));
    EXPECT_EQ(topLevel.Of(regmsg::UPM_WEBSOCKET_FRAME)[0].wParam, CWebSocketThread::kFrameConnected);
    EXPECT_TRUE(m_sink.m_arrMessages.empty());  // not top-level
}

TEST_F(WebSocketThreadTest, StopJoinsWhileAnAttemptIsPending)
{
    StartLink(UnusedPort());
    remotetest::Pump(50);
    EXPECT_TRUE(m_pThread->Stop());
    EXPECT_FALSE(m_pThread->isRunning());
    EXPECT_TRUE(m_pThread->Stop());  // twice is harmless
}

TEST_F(WebSocketThreadTest, ChangedUrlServesTheNextAttempt)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    StartLink(UnusedPort());
    ASSERT_TRUE(WaitFor([&] { return !Notices(CWebSocketThread::kFrameClosed).empty(); }));
    m_pThread->SetServerUrl(QStringLiteral("127.0.0.1"), QString::number(peer.Port()));
    ASSERT_TRUE(WaitFor([&] { return m_pThread->IsConnected(); }));
}

TEST_F(WebSocketThreadTest, SuspendedLinkHoldsTrafficUntilResumed)
{
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen());
    StartLink(peer.Port());
    ASSERT_TRUE(WaitFor([&] { return peer.Client() && m_pThread->IsConnected(); }));
    m_pThread->SuspendLink();
    EXPECT_TRUE(m_pThread->IsSuspended());
    m_pThread->SendText("held");
    peer.Client()->sendTextMessage(QStringLiteral("{}"));
    remotetest::Pump(300);
    EXPECT_TRUE(peer.m_arrTexts.empty());
    EXPECT_TRUE(Notices(CWebSocketThread::kFrameText).empty());
    EXPECT_EQ(m_pThread->QueuedCount(), 1u);

    m_pThread->ResumeLink();
    ASSERT_TRUE(WaitFor([&] { return peer.m_arrTexts.size() == 1; }));
    EXPECT_EQ(peer.m_arrTexts[0], QByteArray("held"));
    peer.Client()->sendTextMessage(QStringLiteral("{}"));
    ASSERT_TRUE(WaitFor([&] { return Notices(CWebSocketThread::kFrameText).size() == 1; }));
}

TEST_F(WebSocketThreadTest, SuspendedLinkMakesNoNewAttempt)
{
    const quint16 nPort = remotetest::UnusedPort();
    StartLink(nPort);
    ASSERT_TRUE(WaitFor([&] { return !Notices(CWebSocketThread::kFrameClosed).empty(); }));
    m_pThread->SuspendLink();
    CBackEndPeer peer;
    ASSERT_TRUE(peer.Listen(nPort));
    remotetest::Pump(600);  // three retry periods
    EXPECT_FALSE(m_pThread->IsConnected());
    m_pThread->ResumeLink();
    ASSERT_TRUE(WaitFor([&] { return m_pThread->IsConnected(); }));
}
