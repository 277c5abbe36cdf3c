// The Queue through restarts on the assembled player: it comes back as it was left, row for row
// (the same files, keys, tempos, singers and order, none twice, a sung song not waiting again),
// with a library whose numbers are those of the queued songs from outside it, with the web back end
// on and off; a play list's tab keeps its list to itself; a Queue of songs from outside the library
// starts by itself when the jukebox plays on by itself.
#include <QDir>
#include <QStatusBar>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>

#include "assembled/RemoteRoad.h"
#include "mainframe/commands/QueueFile.h"

using namespace assembled;

namespace {

// The library: numbers 1 to 3, the same numbers the songs from outside it carry in the Queue.
const std::vector<RoadSong> kLibrary = {
    {1, "Lib One", "The Library", 20.0},
    {2, "Lib Two", "The Library", 20.0},
    {3, "Lib Three", "The Library", 20.0},
};

// A row as the person and the file see it: the song's file, key, tempo, singer, and whether it was sung.
struct Row {
    QString strFile;
    int nKey;
    int nTempo;
    QString strSinger;
    bool bSung;
    bool operator==(const Row&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.strFile.toStdString() << " key " << r.nKey << " tempo " << r.nTempo << " singer "
              << r.strSinger.toStdString() << (r.bSung ? " sung" : "");
}

class QueueRestartRoad : public BackEndRoad {
protected:
    QString Outside(const QString& strName) const { return Root() + "/Outside/" + strName; }

    // Songs from outside the library, and a play list of two of them for tab 1.
    void WriteOutsideSongs()
    {
        QDir().mkpath(Root() + "/Outside");
        for (const char* psz : {"Ann Song", "Bob Song", "Dan Song", "Tab A", "Tab B"})
            ASSERT_TRUE(WriteToneWav(Outside(QString::fromLatin1(psz) + ".wav"), 20.0, 500.0));
        CSongList tab(LIST_ID_LIBRARY);
        tab.AddMediaFile("Tab A.wav", Root() + "/Outside");
        tab.AddMediaFile("Tab B.wav", Root() + "/Outside");
        QDir().mkpath(Root() + "/Playlist");
        ASSERT_TRUE(tab.SaveListFile(Root() + "/Playlist/Tab One.txt"));
        SetIni("ListLoadFile", "CRevListView0", Root() + "/Playlist/Tab One.txt");
    }

    // The Queue the last run left: two songs from outside the library numbered 000001 and 000002
    // (sung, the second one last), a library song, and one more from outside, each with its settings.
    bool WriteLeftQueue() const
    {
        const QString o = Root() + "/Outside", s = Root() + "/Songs";
        const QStringList lines = {
            "000001|Ann Song||(2,-1,Ann)|0|" + o + "|Ann Song.wav|1|0",
            "000002|Bob Song||(-3,2,Bob)|0|" + o + "|Bob Song.wav|3|0",
            "000002|Lib Two|The Library|(1,0,Cat)|0|" + s + "|2.wav|0|0",
            "000003|Dan Song||(0,3,Dan)|0|" + o + "|Dan Song.wav|0|0",
        };
        QDir().mkpath(Root() + "/History");
        QFile f(Root() + "/History/Queue.txt");
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const QString text = lines.join("\r\n");
        QByteArray bytes("\xFF\xFE");
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return f.write(bytes) == bytes.size();
    }

    std::vector<Row> Rows() const
    {
        std::vector<Row> out;
        for (const _ITEMINFO& item : QueueOf(Frame()).Items())
            out.push_back({itemlist::Text(item.szFolder) + u'/' + itemlist::MainFileName(item),
                           itemlist::GetSetting(item, SET_PITCH), itemlist::GetSetting(item, SET_TEMPO),
                           itemlist::Text(item.szCustomer), (item.dwFlags & kItemSung) != 0});
        return out;
    }
    QStringList QueueCells() const { return ShownRows(Frame()->GetPlaylistView()->GetList(CPlaylistView::kQueueTab)); }
    int TabRows(int nTab) const { return Frame()->GetPlaylistView()->GetList(nTab)->List().GetItemCount(); }

    // Starts the player (linked when the back end is on) and waits for its restore.
    void Start(bool bBackEnd)
    {
        if (bBackEnd) {
            StartLinked();
            ASSERT_TRUE(RunUntil([] { return RunLog().contains("MergeWebQueue: "); }, 30000));
        } else {
            ASSERT_TRUE(StartPlayer());
            ASSERT_TRUE(RunUntil([&] { return Frame()->GetQueueRestore() == 2; }, 30000));
        }
        // The restore has been saved once the rotation upkeep it asks for ran.
        Pump(500);
    }

    // The waiting entries of the back end's queue, as its phone page reads them: the titles.
    QStringList BackEndWaiting() const
    {
        QNetworkAccessManager net;
        std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(QUrl(Url("/samples/server/queue")))));
        if (!RunUntil([&] { return reply->isFinished(); }, 10000))
            return {"(no answer)"};
        QStringList titles;
        for (const QJsonValue& v : QJsonDocument::fromJson(reply->readAll()).array())
            if (!v.toObject().value("played").toBool())
                titles << v.toObject().value("title").toString();
        return titles;
    }
};

class QueueRestartBackEnd : public QueueRestartRoad, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(QueueRestartBackEnd, TheQueueComesBackAsItWasLeftThroughThreeRestarts)
{
    const bool bBackEnd = GetParam();
    ASSERT_TRUE(WriteSongbook(Root(), kLibrary));
    WriteOutsideSongs();
    ASSERT_TRUE(WriteLeftQueue());
    if (bBackEnd)
        UseBackEndPort();

    Start(bBackEnd);
    const std::vector<Row> left = {
        {Outside("Ann Song.wav"), 2, -1, "Ann", true},
        {Outside("Bob Song.wav"), -3, 2, "Bob", true},
        {Root() + "/Songs/2.wav", 1, 0, "Cat", false},
        {Outside("Dan Song.wav"), 0, 3, "Dan", false},
    };
    EXPECT_EQ(Rows(), left);
    EXPECT_EQ(TabRows(0), 2);
    // The host reserves library song 3 by its number.
    Type("3");
    Press(Qt::Key_PageUp);
    ASSERT_TRUE(RunUntil([&] { return Rows().size() == 5; }, 10000));
    QWebSocket phone;
    if (bBackEnd) {
        // A phone asks for library song 1 while the player runs.
        ASSERT_TRUE(OpenPhone(phone));
        phone.sendTextMessage(
            R"({"key":"queue","operation":"insert","data":{"rank":1,"number":"1","title":"Lib One","artist":"The Library","customer":"Eve","pitch":0,"tempo":0}})");
        ASSERT_TRUE(RunUntil([&] { return Rows().size() == 6; }, 20000));
        phone.close();
        ASSERT_TRUE(RunUntil([&] { return BackEndWaiting().size() == 4; }, 20000))
            << BackEndWaiting().join(", ").toStdString();
    }
    Pump(500);
    const std::vector<Row> rows = Rows();
    const QStringList cells = QueueCells();
    ASSERT_EQ(rows.size(), bBackEnd ? 6u : 5u);
    EXPECT_EQ(rows[4].strFile, Root() + "/Songs/3.wav");
    if (bBackEnd) {
        EXPECT_EQ(rows[5], (Row{Root() + "/Songs/1.wav", 0, 0, "Eve", false}));
    }
    ASSERT_EQ(StopPlayer(), 0);

    for (int nRun = 1; nRun <= 3; ++nRun) {
        Start(bBackEnd);
        EXPECT_EQ(Rows(), rows) << "run " << nRun;
        EXPECT_EQ(QueueCells().join(u'\n').toStdString(), cells.join(u'\n').toStdString()) << "run " << nRun;
        // The play list of tab 1 is in its tab, and only there.
        EXPECT_EQ(TabRows(0), 2) << "run " << nRun;
        for (const Row& r : Rows())
            EXPECT_FALSE(r.strFile.contains("Tab ")) << "run " << nRun << ": " << r;
        if (bBackEnd) {
            // The back end holds each waiting song once, as the player does.
            const QStringList waiting = BackEndWaiting();
            EXPECT_EQ(waiting, (QStringList{"Lib Two", "Dan Song", "Lib Three", "Lib One"})) << "run " << nRun;
        }
        if (nRun < 3) {
            ASSERT_EQ(StopPlayer(), 0);
        }
    }
    // Play takes the first song still waiting, not one sung before the first stop.
    Press(Qt::Key_F5);
    EXPECT_TRUE(RunUntil([&] { return PlayingTitle(Frame()).contains("Lib Two"); }, 30000))
        << PlayingTitle(Frame()).toStdString();
    EXPECT_EQ(StopPlayer(), 0);
}

INSTANTIATE_TEST_SUITE_P(WebBackEnd, QueueRestartBackEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST_F(QueueRestartRoad, AFileOfTheRecordFieldsAloneComesBackByItsNumbers)
{
    ASSERT_TRUE(WriteSongbook(Root(), kLibrary));
    QDir().mkpath(Root() + "/History");
    QFile f(Root() + "/History/Queue.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString text = "000003|Lib Three|The Library|(-2,4,Ann)|0\r\n000001|Lib One|The Library|(0,0,Bo)|1";
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.write(bytes);
    f.close();
    Start(false);
    const std::vector<Row> want = {{Root() + "/Songs/3.wav", -2, 4, "Ann", false},
                                   {Root() + "/Songs/1.wav", 0, 0, "Bo", false}};
    EXPECT_EQ(Rows(), want);
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(QueueRestartRoad, AQueueOfSongsFromOutsideTheLibraryStartsByItself)
{
    WriteOutsideSongs();
    const QString o = Root() + "/Outside";
    QDir().mkpath(Root() + "/History");
    QFile f(Root() + "/History/Queue.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString text = "000001|Ann Song||(0,0,Ann)|0|" + o + "|Ann Song.wav|0|0\r\n000002|Bob Song||(0,0,Bob)|0|" +
                         o + "|Bob Song.wav|0|0";
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    f.write(bytes);
    f.close();
    SetIni("Settings", "bServerStart", "1");
    SetIni("Settings", "bAutoContinuous", "1");
    ASSERT_TRUE(StartPlayer());
    CountLoudBlocks();
    // Nobody presses Play: the first song is heard.
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks > 0; }, 60000)) << "the restored Queue did not start";
    EXPECT_TRUE(PlayingTitle(Frame()).contains("Ann Song")) << PlayingTitle(Frame()).toStdString();
    EXPECT_EQ(TabRows(0), 2);
    EXPECT_EQ(QueueOf(Frame()).GetItemCount(), 2);
    EXPECT_EQ(StopPlayer(), 0);
}

namespace {

// The Queue view's row whose cells hold the text, clicked as a person does; -1 when none shows it.
int ClickQueueRow(CMainFrame* pFrame, const QString& strText)
{
    CRevListView* pView = pFrame->GetPlaylistView()->GetList(CPlaylistView::kQueueTab);
    const QAbstractItemModel* pModel = pView->model();
    for (int r = 0; r < pModel->rowCount(); ++r) {
        bool bHolds = false;
        for (int c = 0; c < pModel->columnCount(); ++c)
            bHolds = bHolds || pModel->index(r, c).data().toString().contains(strText);
        if (!bHolds)
            continue;
        const QPoint at = pView->visualRect(pView->model()->index(r, 1)).center();
        QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, at);
        return r;
    }
    return -1;
}

}  // namespace

TEST_F(QueueRestartRoad, PlayTakesTheSongAfterTheLastPlayedWhateverRowIsSelected)
{
    WriteOutsideSongs();
    const QString o = Root() + "/Outside";
    QDir().mkpath(Root() + "/History");
    QFile f(Root() + "/History/Queue.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Ann's song was sung last; Bob's and Dan's wait.
    const QString text = "000001|Ann Song||(0,0,Ann)|0|" + o + "|Ann Song.wav|3|0\r\n000002|Bob Song||(0,0,Bob)|0|" +
                         o + "|Bob Song.wav|0|0\r\n000003|Dan Song||(0,0,Dan)|0|" + o + "|Dan Song.wav|0|0";
    f.write(QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    f.close();
    Start(false);
    Frame()->show();
    // Dan's row selected, Play pressed: Bob's song, the next after Ann's, plays.
    ASSERT_GE(ClickQueueRow(Frame(), "Dan Song"), 0);
    Press(Qt::Key_F5);
    ASSERT_TRUE(RunUntil([&] { return PlayingTitle(Frame()).contains("Bob Song"); }, 30000))
        << PlayingTitle(Frame()).toStdString();
    Press(Qt::Key_F8);
    ASSERT_TRUE(RunUntil([&] { return PlayingTitle(Frame()).contains("Dan Song"); }, 30000))
        << PlayingTitle(Frame()).toStdString();
    Press(Qt::Key_F7);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 30000));
    // Every song has been played: Play with Ann's row selected says so; Prev plays the selected row.
    ASSERT_GE(ClickQueueRow(Frame(), "Ann Song"), 0);
    Press(Qt::Key_F5);
    EXPECT_TRUE(
        RunUntil([&] { return Frame()->statusBar()->currentMessage().startsWith("No next song to play"); }, 10000))
        << Frame()->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(Frame()->GetPlayState(), 0);
    Press(Qt::Key_F4);
    EXPECT_TRUE(RunUntil([&] { return PlayingTitle(Frame()).contains("Ann Song"); }, 30000))
        << PlayingTitle(Frame()).toStdString();
    EXPECT_EQ(StopPlayer(), 0);
}

// A phone's request taken out of the Queue while the web back end was off does not come back from
// the back end's own copy when it is on again, and the back end forgets it too.
TEST_F(QueueRestartRoad, ARequestTakenOutWhileTheBackEndWasOffStaysOut)
{
    ASSERT_TRUE(WriteSongbook(Root(), kLibrary));
    UseBackEndPort();
    Start(true);
    QWebSocket phone;
    ASSERT_TRUE(OpenPhone(phone));
    for (
        const char* psz :
        {R"({"key":"queue","operation":"insert","data":{"number":"1","title":"Lib One","artist":"The Library","customer":"Eve","pitch":0,"tempo":0}})",
         R"({"key":"queue","operation":"insert","data":{"number":"2","title":"Lib Two","artist":"The Library","customer":"Fay","pitch":0,"tempo":0}})"})
        phone.sendTextMessage(QString::fromUtf8(psz));
    ASSERT_TRUE(RunUntil([&] { return Rows().size() == 2 && BackEndWaiting().size() == 2; }, 20000));
    phone.close();
    Pump(500);
    ASSERT_EQ(StopPlayer(), 0);

    // A night without phones: the host takes Eve's request out.
    SetIni("Settings", "bEnableWebServer", "0");
    Start(false);
    ASSERT_EQ(Rows().size(), 2u);
    ASSERT_GE(ClickQueueRow(Frame(), "Lib One"), 0);
    QTest::keyClick(Frame()->GetPlaylistView()->GetList(CPlaylistView::kQueueTab), Qt::Key_Delete);
    ASSERT_TRUE(RunUntil([&] { return Rows().size() == 1; }, 10000));
    Pump(500);
    ASSERT_EQ(StopPlayer(), 0);

    // Phones again: the Queue and the back end hold Fay's request alone.
    SetIni("Settings", "bEnableWebServer", "1");
    Start(true);
    EXPECT_EQ(Rows(), (std::vector<Row>{{Root() + "/Songs/2.wav", 0, 0, "Fay", false}}));
    EXPECT_TRUE(RunUntil([&] { return BackEndWaiting() == QStringList{"Lib Two"}; }, 10000))
        << BackEndWaiting().join(", ").toStdString();
    EXPECT_EQ(StopPlayer(), 0);
}
