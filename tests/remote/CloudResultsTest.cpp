// The download queue of cloud songs and the service error boxes.
#include <gtest/gtest.h>

#include <QMap>

#include <map>

#include "lists/SongList.h"
#include "remote/cloud/CloudResults.h"

using itemlist::SetText;
using itemlist::Text;

namespace {

_ITEMINFO CloudSong(int nList, const char* tag, int nNumber, bool bFound, const char* index = "")
{
    _ITEMINFO r = itemlist::MakeItem();
    r.dwFlags |= ITEM_CLOUD;
    itemlist::StampListId(r, nList);
    if (bFound)
        r.dwFlags |= ITEM_FILE_FOUND;
    else
        r.dwFlags &= ~ITEM_FILE_FOUND;
    SetText(r.szLanguage, QLatin1String(tag));
    SetText(r.szIndex, QLatin1String(index));
    SetText(r.szFileName, QStringLiteral("%1_%2").arg(QLatin1String(tag)).arg(nNumber));
    r.nCloudNumber = nNumber;
    return r;
}

class FakeResultsFrame : public ICloudResultsFrame {
public:
    void ShowTimedMessage(const QString& t, int s) override { boxes << QStringLiteral("%1|%2").arg(t).arg(s); }
    _ITEMINFO* FindCloudRecord(int nList, const QString& tag, int n) override
    {
        auto it = lists.find({nList, n});
        return it == lists.end() ? nullptr : &it->second;
    }
    QString ResolveMediaFileName(int, const _ITEMINFO& r) override { return onDisk.value(r.nCloudNumber); }
    void PlayCloudRecord(int nList, const _ITEMINFO& r) override
    {
        log << QStringLiteral("play %1 %2").arg(nList).arg(r.nCloudNumber);
    }
    void QueueCloudRecord(const _ITEMINFO& r) override { log << QStringLiteral("queue %1").arg(r.nCloudNumber); }
    void ReserveSong(int n, int k, int t, const QString& s) override
    {
        log << QStringLiteral("reserve %1 %2 %3 %4").arg(n).arg(k).arg(t).arg(s);
    }
    void SendQueueDelete(const _ITEMINFO& r) override { log << QStringLiteral("webdelete %1").arg(r.llUniqueId); }
    void RemoveReservation(int n) override { log << QStringLiteral("unreserve %1").arg(n); }
    void PostCloudRequest(const QString& req, const QString& tag, const std::string& j) override
    {
        log << QStringLiteral("request %1 %2 %3").arg(req, tag, QString::fromStdString(j));
    }
    void SetProgressText(const QString& t) override { progress = t; }
    void ShowProgress(bool b) override { bShown = b; }

    std::map<std::pair<int, int>, _ITEMINFO> lists;
    QMap<int, QString> onDisk;
    QStringList boxes, log;
    QString progress;
    bool bShown = false;
};

}  // namespace

TEST(CloudResults, ErrorBoxes)
{
    FakeResultsFrame frame;
    CCloudResults results(&frame);
    results.OnEvent(QStringLiteral("error"), "{\"code\":7,\"string\":\"Bad\",\"details\":\"why\",\"time\":9}");
    results.OnEvent(QStringLiteral("error"), "{\"string\":\"S\",\"details\":\"D\"}");
    results.OnEvent(QStringLiteral("error"), "not json");
    EXPECT_EQ(frame.boxes, (QStringList{QStringLiteral("Server responded with error: 7\n\nBad : why|9"),
                                        QStringLiteral("Server responded with error: 0\n\nS : D|5")}));
}

TEST(CloudResults, SongOnDiskIsQueuedAtOnce)
{
    FakeResultsFrame frame;
    CCloudResults results(&frame);
    results.OnItemEvent(QStringLiteral("queue"), CloudSong(LIST_ID_CLOUD, "kca", 11, true));
    EXPECT_EQ(frame.log, QStringList{QStringLiteral("queue 11")});
    EXPECT_TRUE(results.Pending().empty());
    EXPECT_FALSE(frame.bShown);

    // A touch-screen reservation is reserved rather than queued.
    _ITEMINFO r = CloudSong(LIST_ID_CLOUD, "kca", 12, true);
    cloudrec::SetRequestText(r, "control:12,-2,3,Ann, the singer");
    results.OnItemEvent(QStringLiteral("queue"), r);
    EXPECT_EQ(frame.log.last(), QStringLiteral("reserve 12 -2 3 Ann, the singer"));
}

TEST(CloudResults, TwoMissingSongsAreFetchedOneAtATime)
{
    FakeResultsFrame frame;
    frame.lists[{LIST_ID_LIBRARY, 21}] = CloudSong(LIST_ID_LIBRARY, "kca", 21, false);
    frame.lists[{LIST_ID_CLOUD, 21}] = CloudSong(LIST_ID_CLOUD, "kca", 21, false);
    CCloudResults results(&frame);
    _ITEMINFO a = CloudSong(LIST_ID_LIBRARY, "kca", 21, false);
    cloudrec::SetRequestText(a, "clientId:web-3");
    results.OnItemEvent(QStringLiteral("enter"), a);
    results.OnItemEvent(QStringLiteral("enter"), CloudSong(LIST_ID_CLOUD, "ptk", 0, false, "000034"));
    EXPECT_EQ(frame.log,
              QStringList{QStringLiteral(
                  "request song kca {\"ID\":21,\"clientId\":\"web-3\",\"fileType\":2,\"protocol\":1,\"use\":1}")});
    EXPECT_EQ(frame.progress, QStringLiteral("0/2, enter kca '21' buffering, Please wait\r\n"
                                             "1/2, enter ptk '0' buffering, Please wait\r\n,........... Please wait"));
    EXPECT_TRUE(frame.bShown);

    // The first download is reported as a zip: named by tag and number, both copies alike, played.
    results.OnEvent(QStringLiteral("result"), {}, 5);
    EXPECT_EQ(Text(frame.lists[{LIST_ID_CLOUD, 21}].szFileName), QStringLiteral("kca_21.zip.enc"));
    EXPECT_TRUE((frame.lists[std::make_pair(LIST_ID_CLOUD, 21)].dwFlags & ITEM_FILE_FOUND));
    EXPECT_TRUE((frame.lists[std::make_pair(LIST_ID_LIBRARY, 21)].dwFlags & ITEM_FILE_FOUND));
    ASSERT_GE(frame.log.size(), 3);
    EXPECT_EQ(frame.log[1], QStringLiteral("play -2 21"));
    EXPECT_EQ(frame.log[2], QStringLiteral("request song ptk {\"track\":34}"));  // number from the index text
    EXPECT_EQ(results.Pending().size(), 1u);

    results.OnEvent(QStringLiteral("cancel"), {});
    EXPECT_TRUE(results.Pending().empty());
    EXPECT_FALSE(frame.bShown);
    EXPECT_EQ(frame.log.size(), 3);
}

TEST(CloudResults, FailedWebCacheIsTakenOffTheWebQueue)
{
    FakeResultsFrame frame;
    CCloudResults results(&frame);
    _ITEMINFO c = CloudSong(LIST_ID_LIBRARY, "kca", 40, false, "3 (000040)");
    c.llUniqueId = 777;
    results.OnItemEvent(QStringLiteral("cache"), c);
    _ITEMINFO d = CloudSong(LIST_ID_LIBRARY, "kca", 41, false, "41");
    results.OnItemEvent(QStringLiteral("cache"), d);
    results.OnEvent(QStringLiteral("result"), {}, 0);
    EXPECT_TRUE(frame.log.contains(QStringLiteral("webdelete 777")));
    EXPECT_TRUE(frame.log.contains(QStringLiteral("unreserve 40")));
    results.OnEvent(QStringLiteral("result"), {}, 0);  // web id 0: no web message
    EXPECT_EQ(frame.log.filter(QStringLiteral("webdelete")).size(), 1);
    EXPECT_TRUE(results.Pending().empty());
}

TEST(CloudResults, HeadFoundMeanwhileIsActedOnNotLeftStalled)
{
    FakeResultsFrame frame;
    CCloudResults results(&frame);
    results.OnItemEvent(QStringLiteral("queue"), CloudSong(LIST_ID_CLOUD, "kca", 50, false));
    results.OnItemEvent(QStringLiteral("queue"), CloudSong(LIST_ID_CLOUD, "kca", 51, false));
    frame.onDisk[51] = QStringLiteral("/db/kca_51.mp4.enc");
    // The first fails; the second's file has arrived meanwhile and is queued without a request.
    results.OnEvent(QStringLiteral("result"), {}, 0);
    EXPECT_EQ(frame.log.filter(QStringLiteral("request")).size(), 1);
    EXPECT_TRUE(frame.log.contains(QStringLiteral("queue 51")));
    EXPECT_TRUE(results.Pending().empty());
    EXPECT_FALSE(results.IsDownloadBusy());
}

TEST(CloudResults, ReloadedListDropsItsWaitingSongs)
{
    FakeResultsFrame frame;
    CCloudResults results(&frame);
    results.OnItemEvent(QStringLiteral("download"), CloudSong(LIST_ID_CLOUD, "kca", 60, false));
    results.OnItemEvent(QStringLiteral("download"), CloudSong(LIST_ID_LIBRARY, "kca", 61, false));
    results.DropList(LIST_ID_CLOUD);
    ASSERT_EQ(results.Pending().size(), 1u);
    EXPECT_EQ(results.Pending().front().nCloudNumber, 61);
    EXPECT_EQ(cloudrec::ListIdOf(results.Pending().front()), LIST_ID_LIBRARY);
}
