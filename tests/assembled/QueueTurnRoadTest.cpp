// The Queue's turns on the assembled player: a phone's request waits its turn behind the songs that
// were asked for first, a queue the last run left behind starts by itself when the jukebox plays on
// by itself, and the first run with the web back end brings back the queue the file kept.
#include <QAccessible>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include "assembled/RemoteRoad.h"
#include "library/history/HistoryFile.h"

using namespace assembled;

namespace {

const std::vector<RoadSong> kSongs = {
    {101, "Blue Harbour", "The Testers", 40.0},
    {102, "Green Valley", "The Testers", 12.0},
    {103, "Red Lantern", "Night Owls", 12.0},
};

// The titles of the songs the history file kept, in the order they were played.
QStringList PlayedTitles(const QString& strRoot)
{
    QFile f(strRoot + "/History/History.txt");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList titles;
    for (const QString& line : historyfile::ReadHistoryLines(f.readAll()))
        titles << line.section(u'|', 3, 3);
    return titles;
}

// The Queue view's title column as a screen reader reads it.
QStringList QueueViewTitles(CMainFrame* pFrame)
{
    QStringList out;
    CRevListView* pView = pFrame->GetPlaylistView()->GetList(CPlaylistView::kQueueTab);
    // Without an accessibility bus (offscreen) the table's cells are not told of model resets: the
    // view is read afresh each time, as a screen reader that comes to the window does.
    if (QAccessibleInterface* pOld = QAccessible::queryAccessibleInterface(pView))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(pOld));
    QAccessibleInterface* pIface = QAccessible::queryAccessibleInterface(pView);
    QAccessibleTableInterface* pTable = pIface ? pIface->tableInterface() : nullptr;
    if (!pTable)
        return out;
    for (int r = 0; r < pTable->rowCount(); ++r)
        for (int c = 0; c < pTable->columnCount(); ++c)
            if (QAccessibleInterface* pCell = pTable->cellAt(r, c)) {
                const QString s = pCell->text(QAccessible::Name);
                for (const RoadSong& song : kSongs)
                    if (s == QString::fromUtf8(song.pszTitle))
                        out << s;
            }
    return out;
}

// The queue file as the player writes it: UTF-16LE after its mark, one record a line.
bool WriteQueueFile(const QString& strRoot, const QStringList& lines)
{
    QDir().mkpath(strRoot + "/History");
    QFile f(strRoot + "/History/Queue.txt");
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QString text = lines.join("\r\n");
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return f.write(bytes) == bytes.size();
}

class QueueTurnRoad : public BackEndRoad, public ::testing::WithParamInterface<int> {
protected:
    void StartWithBackEnd() { StartWithWebBackEnd(); }
    bool OpenPhone(QWebSocket& ws)
    {
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("ws-connect")});
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(m_nPort)));
        request.setRawHeader("Origin", QStringLiteral("http://127.0.0.1:%1").arg(m_nPort).toUtf8());
        ws.open(request, options);
        return RunUntil([&] { return ws.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    static void Request(QWebSocket& ws, int nNumber, const char* pszTitle, const char* pszSinger)
    {
        ws.sendTextMessage(
            QString::asprintf(R"({"key":"queue","operation":"insert","data":{"rank":99,"number":"%d",)"
                              R"("title":"%s","artist":"The Testers","customer":"%s","pitch":0,"tempo":0}})",
                              nNumber, pszTitle, pszSinger));
    }
};

}  // namespace

// With and without request mode (a song leaves the Queue when it opens).
TEST_P(QueueTurnRoad, AWaitingPhoneRequestPlaysBeforeOneMadeAfterAStop)
{
    ASSERT_TRUE(WriteSongbook(Root(), kSongs));
    SetIni("Settings", "bRequest", QString::number(GetParam()));
    StartWithBackEnd();
    CountLoudBlocks();
    QWebSocket phone;
    ASSERT_TRUE(OpenPhone(phone));
    Request(phone, 101, "Blue Harbour", "Alice");
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks > 0; }, 30000)) << "the first request did not start";
    Request(phone, 102, "Green Valley", "Bob");
    ASSERT_TRUE(RunUntil([&] { return QueueViewTitles(Frame()).contains("Green Valley"); }, 20000));
    // The host stops the first song; a third singer asks while Bob's song waits.
    Press(Qt::Key_F7);
    Pump(1000);
    Request(phone, 103, "Red Lantern", "Carol");
    ASSERT_TRUE(RunUntil([&] { return PlayedTitles(Root()).size() >= 2; }, 90000))
        << PlayedTitles(Root()).join(", ").toStdString();
    const QStringList played = PlayedTitles(Root());
    EXPECT_EQ(played, QStringList({"Green Valley", "Red Lantern"})) << played.join(", ").toStdString();
    phone.close();
    EXPECT_EQ(StopPlayer(), 0);
}

INSTANTIATE_TEST_SUITE_P(RequestMode, QueueTurnRoad, ::testing::Values(0, 1));

namespace {

// The last run's queue as its file kept it after a stop mid-evening.
const QStringList kSavedQueue = {
    "000102|Green Valley|The Testers|(0,0,Bob)|1",
    "000103|Red Lantern|Night Owls|(0,0,Carol)|1",
    "000101|Blue Harbour|The Testers|(0,0,Alice)|1",
};

class QueueRestoreRoad : public QueueTurnRoad {};

}  // namespace

TEST_F(QueueRestoreRoad, AQueueLeftByTheLastRunStartsByItselfWhenTheJukeboxPlaysOn)
{
    ASSERT_TRUE(WriteSongbook(Root(), kSongs));
    ASSERT_TRUE(WriteQueueFile(Root(), kSavedQueue));
    SetIni("Settings", "bServerStart", "1");
    SetIni("Settings", "bAutoContinuous", "1");
    ASSERT_TRUE(StartPlayer());
    CountLoudBlocks();
    // Nobody presses Play: the restored queue's first song is heard and counts as played.
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks > 0; }, 60000)) << "the restored queue did not start";
    ASSERT_TRUE(RunUntil([&] { return !PlayedTitles(Root()).isEmpty(); }, 60000));
    EXPECT_EQ(PlayedTitles(Root()).first(), QString("Green Valley"));
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(QueueRestoreRoad, WithoutBothSwitchesTheRestoredQueueWaitsForPlay)
{
    ASSERT_TRUE(WriteSongbook(Root(), kSongs));
    ASSERT_TRUE(WriteQueueFile(Root(), kSavedQueue));
    SetIni("Settings", "bAutoContinuous", "1");
    ASSERT_TRUE(StartPlayer());
    CountLoudBlocks();
    ASSERT_TRUE(RunUntil([&] { return QueueViewTitles(Frame()).size() == 3; }, 30000));
    Pump(3000);
    EXPECT_EQ(m_nLoudBlocks, 0);
    Press(Qt::Key_F5);
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks > 0; }, 30000));
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(QueueRestoreRoad, TheFirstRunWithTheWebBackEndBringsBackTheQueueOfTheFile)
{
    ASSERT_TRUE(WriteSongbook(Root(), kSongs));
    ASSERT_TRUE(WriteQueueFile(Root(), kSavedQueue));
    StartWithBackEnd();
    ASSERT_TRUE(RunUntil([&] { return QueueViewTitles(Frame()).size() == 3; }, 30000))
        << QueueViewTitles(Frame()).join(", ").toStdString();
    EXPECT_EQ(QueueViewTitles(Frame()), QStringList({"Green Valley", "Red Lantern", "Blue Harbour"}));
    // A phone that comes now reads the same queue from the back end, as the phone page does.
    QNetworkAccessManager net;
    QByteArray body;
    EXPECT_TRUE(RunUntil(
        [&] {
            std::unique_ptr<QNetworkReply> reply(net.get(
                QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/samples/server/queue").arg(m_nPort)))));
            if (!RunUntil([&] { return reply->isFinished(); }, 10000))
                return false;
            body = reply->readAll();
            return body.contains("Green Valley") && body.contains("Red Lantern") && body.contains("Blue Harbour");
        },
        20000))
        << body.left(2000).constData();
    EXPECT_EQ(QueueViewTitles(Frame()), QStringList({"Green Valley", "Red Lantern", "Blue Harbour"}));
    EXPECT_EQ(StopPlayer(), 0);
}
