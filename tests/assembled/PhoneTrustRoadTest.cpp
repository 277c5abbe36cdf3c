// What a phone cannot plant in the player: a file or folder of its own, or a song outside the
// songbook. Neither reaches the Queue live, nor at the player's next starts, when the player takes
// over the queue its web back end kept (also one an older back end wrote with a phone's path in it).
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "assembled/RemoteRoad.h"
#include "shell/Paths.h"

using namespace assembled;

namespace {

const std::vector<RoadSong> kSongs = {
    {201, "Quiet Harbour", "The Testers", 3.0},
    {202, "Late Train", "Night Owls", 3.0},
};

// Texts that must never be in the Queue, its file or the paths of its entries.
const QStringList kPlanted = {"PLANT", "passwd", "/etc"};

class PhoneTrustRoad : public BackEndRoad {
protected:
    QStringList QueueRows() const { return ShownRows(Frame()->GetPlaylistView()->GetList(CPlaylistView::kQueueTab)); }

    // The folder and file of each Queue entry, as the player would open them.
    QStringList QueuePaths() const
    {
        QStringList out;
        for (const _ITEMINFO& item : QueueOf(Frame()).Items())
            out << itemlist::Text(item.szFolder) + u'/' + itemlist::Text(item.szFileName);
        return out;
    }

    static QString FileOf(const QString& strPath)
    {
        QFile f(strPath);
        return f.open(QIODevice::ReadOnly) ? FileText(f.readAll()) : QString();
    }

    static bool HoldsNoPlant(const QString& strText)
    {
        for (const QString& s : kPlanted)
            if (strText.contains(s))
                return false;
        return true;
    }
};

}  // namespace

TEST_F(PhoneTrustRoad, APlantedPathOrASongOutsideTheSongbookNeverReachesTheQueueNorItsFileAcrossRestarts)
{
    PrepareBackEnd(kSongs);
    StartLinked();
    QWebSocket phone;
    ASSERT_TRUE(OpenPhone(phone));
    for (
        const char* psz :
        {R"({"key":"queue","operation":"insert","data":{"rank":1,"number":"987654","title":"PATH-PLANT","artist":"x","customer":"Mallory","file":"passwd","path":"/etc/"}})",
         R"({"key":"queue","operation":"insert","data":{"rank":1,"number":"LocalData","title":"LOCAL-PLANT","artist":"x","customer":"Mallory","file":"passwd","path":"/etc/"}})",
         R"({"key":"queue","operation":"insert","data":{"rank":1,"number":"202","title":"Late Train","artist":"Night Owls","customer":"Mallory","file":"passwd","path":"/etc/"}})"})
        phone.sendTextMessage(QString::fromUtf8(psz));
    // The songbook's song comes in, with the songbook's own file.
    ASSERT_TRUE(RunUntil([&] { return QueueRows().join(u'\n').contains("Late Train"); }, 20000))
        << QueueRows().join(u'\n').toStdString();
    EXPECT_TRUE(HoldsNoPlant(QueueRows().join(u'\n'))) << QueueRows().join(u'\n').toStdString();
    EXPECT_EQ(QueuePaths(), QStringList{Root() + "/Songs/202.wav"});
    phone.close();
    ASSERT_EQ(StopPlayer(), 0);

    // What an older back end kept of phones' requests, as the next start finds it: a song outside
    // the songbook and a songbook song, each with a planted path.
    const QString strQueueJson = GetSystemDriveAppPath(QStringLiteral("Lyriva/data/queue.json"));
    QFile stored(strQueueJson);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << qUtf8Printable(strQueueJson);
    QJsonArray queue = QJsonDocument::fromJson(stored.readAll()).array();
    stored.close();
    ASSERT_EQ(queue.size(), 1);
    // The back end's ids are its clock's microseconds: these came after every entry the player heard of.
    const qint64 llNewer = QDateTime::currentMSecsSinceEpoch() * 1000;
    for (const auto& [nId, strNumber, strTitle] :
         {std::tuple{llNewer + 1, "987655", "OLD-PLANT"}, std::tuple{llNewer + 2, "201", "Quiet Harbour"}})
        queue.append(QJsonObject{{"id", nId},
                                 {"rank", static_cast<int>(nId % 1000)},
                                 {"number", strNumber},
                                 {"title", strTitle},
                                 {"artist", "x"},
                                 {"customer", "Mallory"},
                                 {"clientId", "web-0123456789abcdef01234567"},
                                 {"file", "passwd"},
                                 {"path", "/etc/"}});
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stored.write(QJsonDocument(queue).toJson());
    stored.close();

    const QString strConfig = GetSystemDriveAppPath(QStringLiteral("Lyriva/data/cache/config.json"));
    for (int nRun = 0; nRun < 2; ++nRun) {
        // A back end that has not heard of the songbook yet makes the player take in its queue as
        // soon as the link is up, whether or not the start's own queue restore came first.
        ASSERT_TRUE(!QFile::exists(strConfig) || QFile::remove(strConfig));
        const qsizetype nLoadsBefore = RunLog().count("MergeWebQueue: ");
        StartLinked();
        ASSERT_TRUE(RunUntil([&] { return RunLog().count("MergeWebQueue: ") > nLoadsBefore; }, 30000)) << nRun;
        const QString strRows = QueueRows().join(u'\n');
        EXPECT_TRUE(strRows.contains("Late Train") && strRows.contains("Quiet Harbour"))
            << nRun << ": " << strRows.toStdString();
        EXPECT_TRUE(HoldsNoPlant(strRows)) << nRun << ": " << strRows.toStdString();
        QStringList paths = QueuePaths();
        paths.sort();
        EXPECT_EQ(paths, (QStringList{Root() + "/Songs/201.wav", Root() + "/Songs/202.wav"})) << nRun;
        ASSERT_EQ(StopPlayer(), 0);
        const QString strFile = FileOf(GetDocumentsAppPath(QStringLiteral("History/Queue.txt")));
        EXPECT_TRUE(strFile.contains("Late Train")) << nRun << ": " << strFile.toStdString();
        EXPECT_TRUE(HoldsNoPlant(strFile)) << nRun << ": " << strFile.toStdString();
        const QString strKept = FileOf(strQueueJson);
        EXPECT_TRUE(!strKept.isEmpty() && !strKept.contains("passwd") && !strKept.contains("/etc"))
            << nRun << ": " << strKept.toStdString();
    }
    // The player said what it left out.
    EXPECT_TRUE(QString::fromUtf8(RunLog()).contains(
        "InsertWebQueueEntry: song \"987655\" is not in the songbook; phone's entry dropped"));
}
