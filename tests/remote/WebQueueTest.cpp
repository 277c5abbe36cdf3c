// The player's web queue against the real back end (node, loopback, a free port) and a fake frame.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>

#include "common/TestUtil.h"
#include "remote/BackendProcess.h"
#include "lists/SongList.h"
#include "remote/web/WebQueue.h"
#include "remote/websocket/WebMessage.h"

using itemlist::SetText;
using itemlist::Text;

namespace {

// Stands in for the player's frame: the queue calls back into it, and the counters and events keep
// a trace that the tests compare afterwards.
class FakeQueueFrame : public IWebQueueFrame {
public:
    FakeQueueFrame() : queue(LIST_ID_QUEUE) { queue.SetServices(&services); }
    CSongList* GetQueueList() override { return &queue; }
    // Compares the leading number, so a catalogue index of "001234" answers a request for 1234.
    // Number 0 matches nothing. The pointer goes into the server vector, so a later push_back can
    // leave it dangling.
    _ITEMINFO* FindServerItemByNumber(int n) override
    {
        for (auto& item : server)
            if (LeadingNumber(Text(item.szIndex)) == n && n != 0)
                return &item;
        return nullptr;
    }
    QString ResolveMediaFileName(const _ITEMINFO&) override { return resolved; }
    // Keeps the id and not the pointer, so an event can still be checked after the list has moved
    // its items. A null item is recorded as id 0.
    void PostCloudResult(const QString& e, _ITEMINFO* p) override { events.push_back({e, p ? p->llUniqueId : 0}); }
    void SelectQueueList() override { ++nSelects; }
    void RefreshQueueList() override { ++nRefreshes; }
    void RebuildQueueNumbers() override { ++nRebuilds; }

    // Declared before the list, which is given its address: members are destroyed in reverse
    // order, so the services outlive the list.
    CListFrameServices services;
    CSongList queue;
    std::vector<_ITEMINFO> server;
    QString resolved;
    std::vector<std::pair<QString, int64_t>> events;
    int nSelects = 0, nRefreshes = 0, nRebuilds = 0;
};

// Marks the item as found without touching the disk; a test that needs an absent file has to clear
// the flag itself. The fixed title differs from the one in Record, so a copied entry shows which
// of the two won.
_ITEMINFO CatalogueItem(const QString& number, const QString& folder, const QString& file, const QString& album)
{
    _ITEMINFO item = itemlist::MakeItem();
    SetText(item.szIndex, number);
    SetText(item.szFolder, folder);
    SetText(item.szFileName, file);
    SetText(item.szAlbum, album);
    SetText(item.szTitle, QStringLiteral("Catalogue title"));
    item.dwFlags |= ITEM_FILE_FOUND;
    return item;
}

// Builds the JSON by plain joining, so extra must start with a comma and its texts must already be
// valid JSON. Title and artist carry HTML entities to be decoded, and the tempo of 300 lies
// outside the range of a signed byte.
std::string Record(int64_t id, int rank, const std::string& number, const std::string& extra = {},
                   const std::string& owner = "web-7")
{
    return "{\"id\":" + std::to_string(id) + ",\"rank\":" + std::to_string(rank) +
           ",\"pitch\":-2,\"tempo\":300,\"number\":\"" + number +
           "\",\"title\":\"Tom &amp; Jerry\",\"artist\":\"A &lt;B&gt;\",\"customer\":\"Ann\",\"clientId\":\"" + owner +
           "\"" + extra + "}";
}

// One of the player's own entries, as the back end returns it.
std::string OwnRecord(int64_t id, int rank, const std::string& extra = {})
{
    return Record(id, rank, "LocalData", extra, "localhost");
}

// The file closes when f goes out of scope, so the JSON has left the buffer before a caller starts
// the back end. A short write gives false.
bool WriteQueueFile(const QString& root, const QByteArray& json)
{
    QDir().mkpath(root + QStringLiteral("/data"));
    QFile f(root + QStringLiteral("/data/queue.json"));
    return f.open(QIODevice::WriteOnly) && f.write(json) == json.size();
}

}  // namespace

TEST(WebQueueEntry, CatalogueEntryCopiedWithWebTexts)
{
    FakeQueueFrame frame;
    frame.server.push_back(CatalogueItem(QStringLiteral("001234"), QStringLiteral("/songs"),
                                         QStringLiteral("a.mp3;a.cdg"), QStringLiteral("Best of")));
    CWebQueue wq(&frame);
    // The record says "1234" and the catalogue "001234"; they meet through their leading numbers.
    EXPECT_EQ(wq.InsertWebQueueEntry(Record(99001, 4, "1234"), true), 1);
    ASSERT_EQ(frame.queue.GetItemCount(), 1);
    const _ITEMINFO& e = *frame.queue.ItemAt(0);
    EXPECT_EQ(e.llUniqueId, 99001);
    EXPECT_EQ(e.nPosition, 4);
    // Folder and album come from the catalogue, because the record has neither; title, artist and
    // customer come from the record with their entities decoded.
    EXPECT_EQ(Text(e.szFolder), QStringLiteral("/songs"));
    EXPECT_EQ(Text(e.szAlbum), QStringLiteral("Best of"));
    EXPECT_EQ(Text(e.szTitle), QStringLiteral("Tom & Jerry"));
    EXPECT_EQ(Text(e.szArtist), QStringLiteral("A <B>"));
    EXPECT_EQ(Text(e.szCustomer), QStringLiteral("Ann"));
    EXPECT_EQ(Text(e.szSourceTag), QStringLiteral("1234"));
    // The visible index is built from rank and number: rank 4 and number 1234 give "4 (1234)",
    // while the source tag keeps the bare number.
    EXPECT_EQ(Text(e.szIndex), QStringLiteral("4 (1234)"));
    EXPECT_EQ(e.nSettings[SET_PITCH], -2);
    EXPECT_EQ(e.nSettings[SET_TEMPO], 44);  // 300 cut to signed 8 bits
    EXPECT_EQ(webqueue::GetRequesterClientId(e), "web-7");
    // The catalogue item is flagged as found, so no file has to be asked for.
    EXPECT_TRUE(frame.events.empty());
    // The second argument, true, asks for one refresh and one renumbering for this insert.
    EXPECT_EQ(frame.nRefreshes, 1);
    EXPECT_EQ(frame.nRebuilds, 1);
}

TEST(WebQueueEntry, OwnFieldsBuildTheFullPathOfTheFirstFile)
{
    FakeQueueFrame frame;
    const QString dir = kttest::MakeTempFolder(QStringLiteral("webq"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at once. Its
    // existence is enough for the found flag.
    QFile(dir + QStringLiteral("/x.mp3")).open(QIODevice::WriteOnly);
    CWebQueue wq(&frame);
    // x.cdg is not created, so the found flag checked below depends on the first name of the list
    // alone. This path ends in a slash, the one in the next record does not.
    const std::string extra = ",\"file\":\"x.mp3;x.cdg\",\"path\":\"" + dir.toStdString() + "/\",\"album\":\"R&amp;B\"";
    wq.InsertWebQueueEntry(OwnRecord(5, 2, extra), false);
    wq.InsertWebQueueEntry(OwnRecord(6, 3, ",\"file\":\"gone.mp3\",\"path\":\"/nowhere\""), false);
    ASSERT_EQ(frame.queue.GetItemCount(), 2);
    const _ITEMINFO& e = *frame.queue.ItemAt(0);
    EXPECT_EQ(e.llUniqueId, 5);
    EXPECT_EQ(Text(e.szFileName), QStringLiteral("x.mp3;x.cdg"));
    EXPECT_EQ(Text(e.szAlbum), QStringLiteral("R&B"));
    EXPECT_EQ(Text(e.szTitle), QStringLiteral("Tom & Jerry"));
    EXPECT_TRUE(e.dwFlags & ITEM_FILE_FOUND);
    EXPECT_FALSE(frame.queue.ItemAt(1)->dwFlags & ITEM_FILE_FOUND);
    // Inserting with false leaves the screen alone, which lets a caller add many entries and
    // refresh once.
    EXPECT_EQ(frame.nRefreshes, 0);
}

TEST(WebQueueEntry, APhonesEntryIsTheSongbooksOrNothing)
{
    FakeQueueFrame frame;
    frame.server.push_back(
        CatalogueItem(QStringLiteral("101"), QStringLiteral("/songs"), QStringLiteral("101.wav"), QString()));
    CWebQueue wq(&frame);
    const std::string planted = ",\"file\":\"passwd\",\"path\":\"/etc/\"";
    // Outside the songbook: dropped, live or in a queue the player takes over, whoever it names.
    struct Case {
        std::string strNumber, strOwner;
        bool bRefresh;
    };
    // None of these numbers is in the catalogue, which holds 101 alone. The last row has the
    // number and owner of the player's own entry but arrives with true, and is dropped too; the
    // same pair is accepted with false in the tests that use OwnRecord.
    for (const Case& c :
         {Case{"987654", "web-7", false}, Case{"987654", "web-7", true}, Case{"LocalData", "web-7", false},
          Case{"LocalData", "", false}, Case{"LocalData", "localhost", true}})
        wq.InsertWebQueueEntry(Record(9, 1, c.strNumber, planted, c.strOwner), c.bRefresh);
    EXPECT_EQ(frame.queue.GetItemCount(), 0);
    // In the songbook: the songbook's file, never the record's.
    wq.InsertWebQueueEntry(Record(10, 2, "101", planted), false);
    ASSERT_EQ(frame.queue.GetItemCount(), 1);
    EXPECT_EQ(Text(frame.queue.ItemAt(0)->szFolder), QStringLiteral("/songs"));
    EXPECT_EQ(Text(frame.queue.ItemAt(0)->szFileName), QStringLiteral("101.wav"));
}

TEST(WebQueueEntry, CloudEntryNotOnDiskAsksForTheFile)
{
    FakeQueueFrame frame;
    _ITEMINFO cloud = CatalogueItem(QStringLiteral("77"), QString(), QStringLiteral("kca_77.mp4.enc"), QString());
    // Sets the cloud flag and clears the found flag that CatalogueItem put in, so the entry has to
    // ask for its file.
    cloud.dwFlags = (cloud.dwFlags | ITEM_CLOUD) & ~ITEM_FILE_FOUND;
    frame.server.push_back(cloud);
    CWebQueue wq(&frame);
    wq.InsertWebQueueEntry(Record(700, 1, "77"), true);
    ASSERT_EQ(frame.events.size(), 1u);
    EXPECT_EQ(frame.events[0].first, QStringLiteral("cache"));
    // The event carries the id of the new queue entry, 700, and not that of the catalogue item.
    EXPECT_EQ(frame.events[0].second, 700);

    // Once the resolver finds the file, the catalogue entry is marked found and nothing is fetched.
    frame.resolved = QStringLiteral("/cache/kca_77.mp4");
    wq.InsertWebQueueEntry(Record(701, 2, "77"), true);
    EXPECT_EQ(frame.events.size(), 1u);
    // Looks at server[0] and not at the local cloud, because push_back made a copy. The lookup
    // returns a pointer into that vector, so the insert can update the catalogue itself.
    EXPECT_TRUE(frame.server[0].dwFlags & ITEM_FILE_FOUND);
    // The second queue entry takes the resolved full path in place of the catalogue's encoded
    // name.
    EXPECT_EQ(Text(frame.queue.ItemAt(1)->szFileName), QStringLiteral("/cache/kca_77.mp4"));
}

TEST(WebQueueEntry, BadRecordsChangeNothing)
{
    FakeQueueFrame frame;
    CWebQueue wq(&frame);
    // The return value is 1 for unreadable text as well, so a caller can't use it to tell whether
    // an entry was added; the item count shows that.
    for (const char* bad : {"", "{", "[1,2]", "\"text\"", "{\"id\":"})
        EXPECT_EQ(wq.InsertWebQueueEntry(bad, true), 1) << bad;
    EXPECT_EQ(frame.queue.GetItemCount(), 0);
    // Wrong member types read as missing.
    frame.server.push_back(
        CatalogueItem(QStringLiteral("12"), QStringLiteral("/songs"), QStringLiteral("12.mp3"), QString()));
    wq.InsertWebQueueEntry("{\"id\":\"x\",\"rank\":[],\"title\":5,\"number\":{},\"clientId\":\"localhost\"}", false);
    ASSERT_EQ(frame.queue.GetItemCount(), 1);
    // The id "x" is a string and therefore reads as 0. The entry is still made, because the owner
    // is localhost and the insert is not live.
    EXPECT_EQ(frame.queue.ItemAt(0)->llUniqueId, 0);
    // Over-long client ids are cut to 31 bytes.
    wq.InsertWebQueueEntry("{\"id\":3,\"number\":\"12\",\"clientId\":\"" + std::string(80, 'c') + "\"}", false);
    EXPECT_EQ(webqueue::GetRequesterClientId(*frame.queue.ItemAt(1)), std::string(31, 'c'));
}

TEST(WebQueueUpdate, UpdatesTheMatchingEntryOnly)
{
    FakeQueueFrame frame;
    CWebQueue wq(&frame);
    frame.server.push_back(
        CatalogueItem(QStringLiteral("555"), QStringLiteral("/songs"), QStringLiteral("555.mp3"), QString()));
    wq.InsertWebQueueEntry(OwnRecord(1, 1, ",\"file\":\"a.mp3\",\"path\":\"/s\""), false);
    wq.InsertWebQueueEntry(Record(2, 2, "555"), false);
    // The update names no number, so the 555 expected below has to come from the entry as it was
    // inserted.
    const std::string upd =
        "{\"id\":2,\"rank\":9,\"pitch\":3,\"tempo\":-4,\"title\":\"X &amp; Y\",\"artist\":\"Z\","
        "\"customer\":\"Bo\",\"clientId\":\"localhost\"}";
    // bCopy decides whether the update's client id replaces the stored one; the other fields
    // change either way.
    struct Case {
        bool bCopy;
        std::string strId;
    };
    // The pass with false must come first: it shows that "web-7" survives an update that says
    // "localhost", and the pass with true then overwrites it.
    for (const Case& c : {Case{false, "web-7"}, Case{true, "localhost"}}) {
        wq.UpdateWebQueueEntry(upd, c.bCopy);
        const _ITEMINFO& e = *frame.queue.ItemAt(1);
        EXPECT_EQ(e.nPosition, 9);
        // The index text follows the new rank: 9 and the kept number 555 give "9 (555)".
        EXPECT_EQ(Text(e.szIndex), QStringLiteral("9 (555)"));
        EXPECT_EQ(Text(e.szTitle), QStringLiteral("X & Y"));
        EXPECT_EQ(e.nSettings[SET_PITCH], 3);
        EXPECT_EQ(e.nSettings[SET_TEMPO], -4);
        EXPECT_EQ(webqueue::GetRequesterClientId(e), c.strId);
    }
    EXPECT_EQ(Text(frame.queue.ItemAt(0)->szTitle), QStringLiteral("Tom & Jerry"));
    const int nBefore = frame.nRefreshes;
    wq.UpdateWebQueueEntry("{\"id\":12345,\"title\":\"nobody\"}", false);
    // An unknown id changes no entry but still costs one refresh.
    EXPECT_EQ(frame.nRefreshes, nBefore + 1);
    EXPECT_EQ(Text(frame.queue.ItemAt(0)->szTitle), QStringLiteral("Tom & Jerry"));
}

TEST(WebQueueOrder, ReordersByIds)
{
    FakeQueueFrame frame;
    CWebQueue wq(&frame);
    // The id doubles as the rank, so the entries start in the order 10, 20, 30.
    for (int id : {10, 20, 30})
        wq.InsertWebQueueEntry(OwnRecord(id, id), false);
    wq.ReorderWebQueue("[30,10,20]");
    std::vector<int64_t> got;
    for (const auto& e : frame.queue.Items())
        got.push_back(e.llUniqueId);
    EXPECT_EQ(got, (std::vector<int64_t>{30, 10, 20}));
    // The single renumbering belongs to the reorder, since the three inserts with false made none.
    EXPECT_EQ(frame.nRebuilds, 1);
    // Valid JSON that is not an array leaves the order as it was.
    wq.ReorderWebQueue("{\"not\":\"array\"}");
    EXPECT_EQ(frame.queue.ItemAt(0)->llUniqueId, 30);
}

TEST(WebQueueLoad, Address)
{
    EXPECT_EQ(CWebQueue::QueueUrl(QStringLiteral("127.0.0.1"), QStringLiteral("5000"), 42u),
              QStringLiteral("http://127.0.0.1:5000/samples/server/queue?t=42"));
    const uint32_t t = CWebQueue::YearStamp();
    // The bound is 3,162,240,000 seconds. That fits in 32 unsigned bits but not in a signed int,
    // so the u suffix is needed.
    EXPECT_LE(t, 366u * 24 * 3600 * 100);
}

TEST(WebQueueLoad, NoBackEndLeavesTheQueue)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    // The port must be read before close(), because a server that no longer listens reports port
    // 0.
    const QString port = QString::number(probe.serverPort());
    probe.close();  // a port that nobody listens on now
    FakeQueueFrame frame;
    CWebQueue wq(&frame);
    wq.InsertWebQueueEntry(OwnRecord(1, 1), false);
    wq.m_strLocalPort = port;
    // A failed load must not clear the list first: the old entry stays and nothing is renumbered.
    EXPECT_FALSE(wq.LoadWebQueue());
    EXPECT_EQ(frame.queue.GetItemCount(), 1);
    EXPECT_EQ(frame.nRebuilds, 0);
}

TEST(WebQueueLoad, RebuildsFromTheBackEnd)
{
    const QString root = kttest::MakeTempFolder(QStringLiteral("lyriva"));
    // One catalogue song, one of the player's own entries, and one that has the own-entry number
    // but a phone as its owner. The third is dropped, so three records give two entries.
    const std::string arr = "[" + Record(41, 1, "1234") + "," +
                            OwnRecord(42, 2, ",\"file\":\"b.mp3;c.mp3\",\"path\":\"/music\"") + "," +
                            Record(43, 3, "LocalData", ",\"file\":\"passwd\",\"path\":\"/etc\"") + "]";
    // Written before the back end starts, so the queue is in place whenever it is read.
    ASSERT_TRUE(WriteQueueFile(root, QByteArray::fromStdString(arr)));
    remotetest::BackendProcess backend;
    // A machine without a usable node skips the test and does not fail it.
    if (!backend.Start(root))
        GTEST_SKIP() << "node back end not startable";

    FakeQueueFrame frame;
    frame.server.push_back(CatalogueItem(QStringLiteral("1234"), QStringLiteral("/songs"), QStringLiteral("s.mp3"),
                                         QStringLiteral("Alb")));
    CWebQueue wq(&frame);
    wq.m_strLocalPort = backend.port;
    wq.InsertWebQueueEntry(OwnRecord(1, 1), false);  // replaced by the load
    ASSERT_TRUE(wq.LoadWebQueue());
    ASSERT_EQ(frame.queue.GetItemCount(), 2);
    EXPECT_EQ(frame.queue.ItemAt(0)->llUniqueId, 41);
    EXPECT_EQ(Text(frame.queue.ItemAt(0)->szFolder), QStringLiteral("/songs"));
    EXPECT_EQ(Text(frame.queue.ItemAt(0)->szAlbum), QStringLiteral("Alb"));
    EXPECT_EQ(frame.queue.ItemAt(1)->llUniqueId, 42);
    EXPECT_EQ(Text(frame.queue.ItemAt(1)->szFileName), QStringLiteral("b.mp3;c.mp3"));
    EXPECT_EQ(Text(frame.queue.ItemAt(1)->szFolder), QStringLiteral("/music"));
    // One renumbering for the whole load, not one for each entry.
    EXPECT_EQ(frame.nRebuilds, 1);

    // An empty queue on the back end empties the list.
    std::string body;
    EXPECT_EQ(HttpGetText(QStringLiteral("http://127.0.0.1:%1/process/state").arg(backend.port), {}, body), 200);
    EXPECT_NE(body.find("running"), std::string::npos);
    // A page that is not JSON is kept as text (text/html) but is not a queue.
    EXPECT_EQ(HttpGetText(QStringLiteral("http://127.0.0.1:%1/").arg(backend.port), {QStringLiteral("a=b c")}, body),
              200);
    EXPECT_NE(body.find("<html"), std::string::npos);
    EXPECT_EQ(HttpGetText(QStringLiteral("http://127.0.0.1:%1/nothing").arg(backend.port), {}, body), 404);
    // body still held the page of the call before, so this shows that a 404 clears the caller's
    // string.
    EXPECT_TRUE(body.empty());
}

TEST(WebQueueLoad, EmptyQueueEmptiesTheList)
{
    const QString root = kttest::MakeTempFolder(QStringLiteral("lyriva0"));
    // An empty array is a valid queue, unlike a back end that does not answer: the load succeeds
    // and removes the entry inserted below.
    ASSERT_TRUE(WriteQueueFile(root, "[]"));
    remotetest::BackendProcess backend;
    if (!backend.Start(root))
        GTEST_SKIP() << "node back end not startable";
    FakeQueueFrame frame;
    CWebQueue wq(&frame);
    wq.m_strLocalPort = backend.port;
    wq.InsertWebQueueEntry(OwnRecord(1, 1), false);
    ASSERT_TRUE(wq.LoadWebQueue());
    EXPECT_EQ(frame.queue.GetItemCount(), 0);
    EXPECT_EQ(frame.nRebuilds, 1);
}
