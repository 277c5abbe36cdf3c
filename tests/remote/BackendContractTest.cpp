// The player's link thread and web queue against the real back end: the echoes and fetches the
// player relies on.
#include <gtest/gtest.h>

#include <QDir>

#include "common/TestUtil.h"
#include "lists/SongList.h"
#include "remote/BackendProcess.h"
#include "remote/RemoteTestUtil.h"
#include "remote/web/WebQueue.h"
#include "remote/websocket/WebMessage.h"
#include "remote/websocket/WebSocketThread.h"
#include "shell/RegisteredMessages.h"
#include "shell/WebRedirector.h"

using itemlist::SetText;

namespace {

class QueueOnlyFrame : public IWebQueueFrame {
public:
    QueueOnlyFrame() : queue(LIST_ID_QUEUE) { queue.SetServices(&services); }
    CSongList* GetQueueList() override { return &queue; }
    CListFrameServices services;
    CSongList queue;
};

std::vector<WebMessage> Received(const remotetest::CMessageSink& sink)
{
    std::vector<WebMessage> out;
    for (const auto& m : sink.Of(regmsg::UPM_WEBSOCKET_FRAME)) {
        WebMessage msg;
        if (m.wParam == CWebSocketThread::kFrameText && m.bHasBytes && webmsg::ParseWebMessage(m.bytes, msg))
            out.push_back(msg);
    }
    return out;
}

void StartLink(CWebSocketThread& link, remotetest::CMessageSink& sink, const QString& port)
{
    link.m_msReconnect = 200;
    link.SetNotifyWindow(sink.GetSafeHwnd());
    link.InitInstance(QStringLiteral("127.0.0.1"), port);
    link.start();
}

}  // namespace

TEST(BackendContract, PlayerInsertIsEchoedWithItsRankAndFetchedBack)
{
    const QString root = kttest::MakeTempFolder(QStringLiteral("lyriva-contract"));
    remotetest::BackendProcess backend;
    if (!backend.Start(root))
        GTEST_SKIP() << "node back end not startable";

    remotetest::CMessageSink sink;
    CWebSocketThread link;
    StartLink(link, sink, backend.port);

    _ITEMINFO item = itemlist::MakeItem();
    item.llUniqueId = 1700000000123;
    SetText(item.szSourceTag, QStringLiteral("LocalData"));
    SetText(item.szTitle, QStringLiteral("Rock & Roll"));
    SetText(item.szArtist, QStringLiteral("Band"));
    SetText(item.szCustomer, QStringLiteral("Ann"));
    SetText(item.szFileName, QStringLiteral("r.mp3"));
    SetText(item.szFolder, QStringLiteral("/music"));
    EXPECT_EQ(link.SendQueueInsert(&item), 1);
    EXPECT_EQ(link.SendText(webmsg::CommandText("load", Json::Value(Json::objectValue))), 1);

    ASSERT_TRUE(remotetest::WaitFor([&] { return Received(sink).size() >= 2; }));
    const auto msgs = Received(sink);
    EXPECT_EQ(msgs[0].strClientId, "localhost");
    EXPECT_EQ(msgs[0].strKey, "queue");
    EXPECT_EQ(msgs[0].strOperation, "insert");
    EXPECT_EQ(webmsg::GetInt64(msgs[0].data, "id"), 1700000000123);
    EXPECT_EQ(webmsg::GetInt(msgs[0].data, "rank"), 1);
    EXPECT_EQ(msgs[1].strOperation, "load");

    // The fetch the echoed load asks for rebuilds the same entry, texts unescaped.
    QueueOnlyFrame frame;
    CWebQueue wq(&frame);
    wq.m_strLocalPort = backend.port;
    ASSERT_TRUE(wq.LoadWebQueue());
    ASSERT_EQ(frame.queue.GetItemCount(), 1);
    const _ITEMINFO& e = *frame.queue.ItemAt(0);
    EXPECT_EQ(e.llUniqueId, 1700000000123);
    EXPECT_EQ(e.nPosition, 1);
    EXPECT_EQ(itemlist::Text(e.szTitle), QStringLiteral("Rock & Roll"));
    EXPECT_EQ(itemlist::Text(e.szFolder), QStringLiteral("/music"));
    EXPECT_EQ(webqueue::GetRequesterClientId(e), "localhost");
    EXPECT_TRUE(link.Stop());
}

// A link that does not present the key the back end was given is never welcomed: it never comes up,
// so nothing it holds reaches the back end's queue and nothing of that queue reaches it.
TEST(BackendContract, LinkWithoutTheBackendsKeyNeverComesUp)
{
    const QString root = kttest::MakeTempFolder(QStringLiteral("lyriva-contract"));
    remotetest::BackendProcess backend;
    if (!backend.Start(root))
        GTEST_SKIP() << "node back end not startable";
    const QByteArray key = CWebRedirector::PlayerKey();
    CWebRedirector::SetPlayerKey(CWebRedirector::NewPlayerKey());

    remotetest::CMessageSink sink;
    CWebSocketThread link;
    StartLink(link, sink, backend.port);
    _ITEMINFO item = itemlist::MakeItem();
    item.llUniqueId = 1700000000456;
    SetText(item.szTitle, QStringLiteral("Song"));
    EXPECT_EQ(link.SendQueueInsert(&item), 1);
    EXPECT_FALSE(remotetest::WaitFor([&] { return link.IsConnected(); }, 3000));
    EXPECT_TRUE(Received(sink).empty());
    std::string strBody;
    EXPECT_EQ(HttpGetText(QStringLiteral("http://127.0.0.1:%1/samples/server/queue").arg(backend.port), {}, strBody),
              200);
    EXPECT_EQ(strBody, "[]");
    EXPECT_TRUE(link.Stop());
    CWebRedirector::SetPlayerKey(key);
}
