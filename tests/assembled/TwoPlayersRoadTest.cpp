// Two players on one machine set to the same port for phones: the first one's web back end holds
// it; the second says its phones are off and never reads or changes the first one's queue, while
// both run.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include "assembled/RemoteRoad.h"
#include "shell/IniFile.h"

using namespace assembled;

namespace {

const std::vector<RoadSong> kSongsA = {
    {101, "First Harbour", "Player A", 20.0},
    {102, "First Lantern", "Player A", 20.0},
};
const std::vector<RoadSong> kSongsB = {{201, "Second Valley", "Player B", 20.0}};

class TwoPlayersRoad : public BackEndRoad {
protected:
    // The titles of the back end's queue, as a phone page reads them.
    QStringList BackEndTitles() const
    {
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(Url("/samples/server/queue")))));
        if (!RunUntil([&] { return reply->isFinished(); }, 10000))
            return {"(no answer)"};
        QStringList titles;
        for (const QJsonValue& v : QJsonDocument::fromJson(reply->readAll()).array())
            titles << v.toObject().value("title").toString();
        return titles;
    }
    QStringList QueueTitles() const
    {
        QStringList titles;
        for (const _ITEMINFO& item : QueueOf(Frame()).Items())
            titles << itemlist::Text(item.szTitle);
        return titles;
    }
};

}  // namespace

TEST_F(TwoPlayersRoad, TheSecondPlayerOnTheSamePortSaysPhonesAreOffAndLeavesTheFirstOnesQueueAlone)
{
    PrepareBackEnd(kSongsA);
    StartLinked();
    // Player A's host reserves both songs; its back end holds them.
    for (const char* psz : {"101", "102"}) {
        Type(QString::fromLatin1(psz));
        Press(Qt::Key_PageUp);
    }
    ASSERT_TRUE(RunUntil([&] { return BackEndTitles().size() == 2; }, 20000))
        << BackEndTitles().join(", ").toStdString();
    const QStringList aQueue = QueueTitles();
    ASSERT_EQ(aQueue, (QStringList{"First Harbour", "First Lantern"}));

    // Player B: its own data root, its own library and Queue, the same port.
    QTemporaryDir rootB;
    ASSERT_TRUE(rootB.isValid());
    ASSERT_TRUE(WriteSongbook(rootB.path(), kSongsB));
    {
        CIniFile ini(rootB.path() + "/KT420Mini.ini");
        ini.WriteString("Settings", "bEnableWebServer", "1");
        ini.WriteString("Settings", "strLocalHost", "127.0.0.1");
        ini.WriteString("Settings", "strLocalPort", QString::number(m_nPort));
    }
    QDir().mkpath(rootB.path() + "/History");
    {
        QFile f(rootB.path() + "/History/Queue.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QString text = "000201|Second Valley|Player B|(0,0,Bea)|0|" + rootB.path() + "/Songs|201.wav|0|0";
        f.write(QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    }
    QProcess playerB;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KT420_HOME", rootB.path());
    env.insert("KT420_NULL_AUDIO", "1");
    env.insert("KT420_LOG_SOCKET_PORT", "0");
    env.insert("KT420_LOG_TO_TERMINAL", "1");
    playerB.setProcessEnvironment(env);
    playerB.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray outB;
    QObject::connect(&playerB, &QProcess::readyRead, [&] { outB += playerB.readAll(); });
    playerB.start(QStringLiteral(KT_PLAYER_PROGRAM), {});
    ASSERT_TRUE(playerB.waitForStarted(30000));
    // B names the taken port and says its phones are off.
    EXPECT_TRUE(RunUntil([&] { return outB.contains("is in use by another program; phones are off"); }, 60000))
        << outB.right(3000).constData();
    ASSERT_TRUE(RunUntil([&] { return outB.contains("USER_NOTIFY_START : 5 queue restore"); }, 60000));
    // Long enough for several of B's link attempts, while both run.
    Pump(12000);
    EXPECT_EQ(playerB.state(), QProcess::Running);
    for (const char* psz : {"web link up", "MergeWebQueue", "LoadWebQueue", "First Harbour", "First Lantern"})
        EXPECT_FALSE(outB.contains(psz)) << psz << "\n" << outB.right(3000).constData();
    EXPECT_EQ(QueueTitles(), aQueue);
    EXPECT_EQ(BackEndTitles(), aQueue);
    EXPECT_TRUE(Frame()->ListServices().IsWebSocketConnected());

    // B closes as its window does; its Queue file holds its own song and nothing of A's.
    playerB.terminate();
    ASSERT_TRUE(WaitForProgram(playerB, 60000));
    QFile queueB(rootB.path() + "/History/Queue.txt");
    ASSERT_TRUE(queueB.open(QIODevice::ReadOnly));
    const QString strQueueB = FileText(queueB.readAll());
    EXPECT_TRUE(strQueueB.contains("Second Valley")) << strQueueB.toStdString();
    EXPECT_FALSE(strQueueB.contains("First")) << strQueueB.toStdString();
    EXPECT_EQ(QueueTitles(), aQueue);
    EXPECT_EQ(BackEndTitles(), aQueue);
    EXPECT_EQ(StopPlayer(), 0);
}
