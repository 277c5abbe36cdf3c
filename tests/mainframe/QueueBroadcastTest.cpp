// The frame's queue file across runs and what the touch-screen list receives.
#include "PlaybackTestUtil.h"

#include <QFileInfo>

#include "lists/ItemLine.h"
#include "mainframe/commands/QueueFile.h"
#include "platform/LocalBridge.h"
#include "shell/Paths.h"

using namespace frametest;

namespace {

// Stands in for the touch-screen list's first window: keeps every WM_COPYDATA it is sent.
class CTapboardPeer : public QObject, public platform::CMessageWindow {
public:
    // The class name is what the frame looks a touch-list window up by, so the argument decides
    // which of its two windows this peer plays.
    explicit CTapboardPeer(const char* szClass) { CreateMessageWindow(this, {QString::fromLatin1(szClass)}); }
    // The window is destroyed here, while `received` still exists, so no message can reach
    // WindowProc after the list is gone.
    ~CTapboardPeer() override { DestroyMessageWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            // The sender's buffer is only good during the call, so the text is copied into a
            // QString. cbData counts bytes and includes the closing zero: "abc" comes as 8 bytes,
            // 8 / 2 - 1 gives 3 characters, and the unit at index 3 is the one checked for zero.
            const auto* pCds = reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam);
            const auto* p = static_cast<const char16_t*>(pCds->lpData);
            received.push_back({static_cast<int>(pCds->dwData), QString::fromUtf16(p, pCds->cbData / 2 - 1),
                                p[pCds->cbData / 2 - 1] == 0});
            // A nonzero result tells the sender that the data was taken.
            return 1;
        }
        return CMessageWindow::WindowProc(message, wParam, lParam);
    }
    struct Item {
        int nCode;
        QString strText;
        bool bTerminated;
    };
    std::vector<Item> received;
    // Messages of all codes share one list in order of arrival, so back() of the filtered texts is
    // the latest broadcast of that code.
    std::vector<QString> Texts(int nCode) const
    {
        std::vector<QString> v;
        for (const auto& r : received)
            if (r.nCode == nCode)
                v.push_back(r.strText);
        return v;
    }
};

// A library row carries the bare number, such as "000123". A Queue row has its place in front, "1
// (000123)", so a test that queues one of these rewrites szIndex first.
_ITEMINFO LibrarySong(int nNumber, const QString& strTitle, const QString& strFile)
{
    _ITEMINFO item = itemlist::MakeItem();
    itemlist::SetText(item.szIndex, QString::asprintf("%06d", nNumber));
    itemlist::SetText(item.szTitle, strTitle);
    itemlist::SetText(item.szArtist, QStringLiteral("Artist"));
    itemlist::SetText(item.szFileName, strFile);
    return item;
}

}  // namespace

// Every test gets a new frame and an empty Queue, but the queue file has one fixed path. A test
// that depends on its content therefore removes, writes or saves it first.
class QueueBroadcast : public FrameFixture {};

TEST_F(QueueBroadcast, QueueChangesReachTheTouchListAndTheFileOnlyAfterStartUp)
{
    CTapboardPeer peer(CMainFrame::kszTapboardClass);
    // A file left by another test would make the check that nothing was saved fail.
    QFile::remove(QueueFilePath());
    _ITEMINFO a = LibrarySong(123, "Alpha", "a.mp3");
    itemlist::SetText(a.szIndex, "1 (000123)");
    itemlist::SetText(a.szCustomer, "Ann");
    m_queue.AppendItem(a);
    // Before start-up stage 5 the file is left alone.
    ASSERT_EQ(m_pFrame->GetQueueRestore(), 0);
    // The checks follow without pumping events, so they need SendMessage to return only after the
    // frame has handled the notification and told the peer.
    platform::SendMessage(m_pFrame->GetSafeHwnd(), WM_USER_THREAD_NOTIFY, NotifyWParam(10, 1), 0);
    ASSERT_EQ(peer.Texts(1008).size(), 1u);
    // The fields are number, title, artist, (pitch,tempo,singer) and the remote mark. The number
    // is taken from inside the brackets of "1 (000123)".
    EXPECT_EQ(peer.Texts(1008)[0], "000123|Alpha|Artist|(0,0,Ann)|0");
    EXPECT_TRUE(peer.received.back().bTerminated);
    EXPECT_FALSE(QFile::exists(QueueFilePath()));

    // From then on every change is saved.
    m_pFrame->SetQueueRestore(2);
    _ITEMINFO b = LibrarySong(45, "Beta", "b.mp3");
    itemlist::SetText(b.szIndex, "2 (000045)");
    m_queue.AppendItem(b);
    platform::SendMessage(m_pFrame->GetSafeHwnd(), WM_USER_THREAD_NOTIFY, NotifyWParam(10, 1), 0);
    // Both rows are in the file although only Beta was added after saving began: a save writes the
    // whole Queue, not just the change.
    std::vector<QueueFileEntry> entries;
    ASSERT_TRUE(ReadQueueFile(QueueFilePath(), entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].nSongNumber, 45);
    EXPECT_EQ(peer.Texts(1008).back(), "000123|Alpha|Artist|(0,0,Ann)|0;000045|Beta|Artist|(0,0,)|0");
}

TEST_F(QueueBroadcast, TheSavedQueueComesBackFromTheLibraryAtTheNextStart)
{
    const QString strFile = QueueFilePath();
    // Four records for three outcomes: 123 and 45 are in the library, 999 is a number it lacks,
    // and D1-001 is a disc entry without a song number.
    const QString strSaved =
        "000123|Alpha|x|(2,-1,Ann)|0;D1-001|Disc|y|(0,0,Bo)|0;000999|Gone|z|(0,0,Cy)|0;000045|Beta|w|(0,0,Di)|1";
    ASSERT_TRUE(WriteQueueFileText(strFile, strSaved));
    // The library holds the songs in the opposite order to the file and without singer or
    // settings, so the order and values checked below can only come from the saved records.
    CSongList library;
    library.AppendItem(LibrarySong(45, "Beta", "b.mp3"));
    library.AppendItem(LibrarySong(123, "Alpha", "a.mp3"));
    m_pFrame->SetServerList(&library);

    // Before start-up stage 5 a change of the Queue leaves the saved file alone.
    platform::SendMessage(m_pFrame->GetSafeHwnd(), WM_USER_THREAD_NOTIFY, NotifyWParam(10, 1), 0);
    std::vector<QueueFileEntry> entries;
    ASSERT_TRUE(ReadQueueFile(strFile, entries));
    // Three of the four records: the reader does not return the disc entry.
    EXPECT_EQ(entries.size(), 3u);

    // Stage 5 (timer 8000) restores once, whatever it finds.
    m_pFrame->OnTimer(8000);
    Pump();
    // The state reaches 2 even though two records found no song, so a missing song does not bring
    // on another restore.
    EXPECT_EQ(m_pFrame->GetQueueRestore(), 2);
    ASSERT_EQ(m_queue.GetItemCount(), 2);
    const _ITEMINFO* p0 = m_queue.ItemAt(0);
    EXPECT_EQ(itemlist::Text(p0->szTitle), "Alpha");
    EXPECT_EQ(itemlist::GetSetting(*p0, SET_PITCH), 2);
    EXPECT_EQ(itemlist::GetSetting(*p0, SET_TEMPO), -1);
    EXPECT_EQ(itemlist::Text(p0->szCustomer), "Ann");
    EXPECT_EQ(itemlist::Text(m_queue.ItemAt(1)->szTitle), "Beta");
    EXPECT_TRUE(LogText().contains("song 000999 (Gone) not found"));
    // The file now holds what was restored; the songs that did not come back are kept beside it.
    ASSERT_TRUE(ReadQueueFile(strFile, entries));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].nSongNumber, 123);
    EXPECT_EQ(entries[1].nSongNumber, 45);
    std::vector<QueueFileEntry> kept;
    ASSERT_TRUE(ReadQueueFile(strFile + ".unrestored", kept));
    // Three entries, as many as the saved file gave before the restore. The file set aside thus
    // holds more than song 999, the one numbered song that is missing.
    EXPECT_EQ(kept.size(), 3u);
}

TEST_F(QueueBroadcast, ASongFromOutsideTheLibraryComesBackFromItsPath)
{
    ASSERT_TRUE(MakeTone(Song("loose.mp3"), 1.0));
    // With number 0 Enqueue sets no szIndex, so there is no song number to find the row by.
    Enqueue("loose.mp3", "Loose", 0);
    itemlist::SetSetting(*m_queue.MutableItemAt(0), SET_PITCH, -3);
    itemlist::SetText(m_queue.MutableItemAt(0)->szCustomer, "Eve");
    m_pFrame->SetQueueRestore(2);
    platform::SendMessage(m_pFrame->GetSafeHwnd(), WM_USER_THREAD_NOTIFY, NotifyWParam(10, 1), 0);
    // No notification is sent between emptying the list and restoring it; in state 2 it would save
    // the empty Queue over the record.
    m_queue.DeleteAllItems();

    // No library at all: the entry is found by its folder and file name.
    m_pFrame->SetQueueRestore(1);
    ASSERT_TRUE(m_pFrame->RestoreQueue());
    ASSERT_EQ(m_queue.GetItemCount(), 1);
    const _ITEMINFO* p = m_queue.ItemAt(0);
    EXPECT_EQ(itemlist::Text(p->szTitle), "Loose");
    EXPECT_EQ(itemlist::Text(p->szCustomer), "Eve");
    EXPECT_EQ(itemlist::GetSetting(*p, SET_PITCH), -3);
    EXPECT_EQ(itemlist::Text(p->szFileName), "loose.mp3");
    // The joined path must exist on disk, so a lost or altered folder fails here even when the
    // file name came back right.
    EXPECT_TRUE(
        QFileInfo::exists(itemlist::LocalPath(itemlist::JoinFolderFile(itemlist::Text(p->szFolder), "loose.mp3"))));
}

TEST_F(QueueBroadcast, TheTouchListHearsPlayTimeStateAndDeviceState)
{
    CTapboardPeer peer(CMainFrame::kszTapboardClass);
    CTapboardPeer second(CMainFrame::kszTapboardClass1);
    ASSERT_TRUE(MakeTone(Song("t.mp3"), 3.0));
    ASSERT_TRUE(kttest::WriteAll(Song("t.cdg"), MakeCdg(1, 3)));
    // The Queue is empty, so Enqueue builds the index "1 (000005)" that the broadcasts below
    // repeat.
    Enqueue("t.mp3", "Tone", 5);
    m_pFrame->DispatchPanelCommand(3, 0);
    // GetHead() is null until a song is loaded, hence the test before reading the position. At 210
    // the two-second report is out and the three-second song is still running, so the last state
    // is Play and not an end.
    ASSERT_TRUE(RunUntil([&] { return m_pFrame->GetHead() && m_pFrame->GetHead()->m_nPosition >= 210; }));
    Pump();
    const auto times = peer.Texts(1006);
    auto has = [&](const QString& s) { return std::find(times.begin(), times.end(), s) != times.end(); };
    EXPECT_TRUE(has("PLAY_TIME:1"));
    EXPECT_TRUE(has("PLAY_TIME:2"));
    EXPECT_TRUE(has("PLAY_STATE:Play,1 (000005)|Tone|Tester|"));
    EXPECT_TRUE(has("PLAY_DURATION:3,1 (000005)|Tone|Tester|"));
    const auto states = peer.Texts(1007);
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.back().startsWith("Play;Setting(0,0,)")) << qPrintable(states.back());
    EXPECT_TRUE(states.back().contains("Mixer(0,0,)"));
    // The picture file is the one named when the song opens, although the row only names the mp3.
    EXPECT_EQ(states.front(), "Open;" + Song("t.cdg"));
    // Both windows hear the broadcast.
    EXPECT_EQ(second.Texts(1006).size(), times.size());
}

// The file is looked for while a frame is constructed. The inner block ends the first frame before
// the file is made, and the second frame then starts with it present.
TEST(FrameStartUp, ADurationNoneFileSwitchesTheSponsorBannerOff)
{
    {
        CMainFrame frame;
        EXPECT_EQ(frame.GetToolsDuration(), 1);
        EXPECT_EQ(frame.GetToolsSchedule(), 1);
        EXPECT_EQ(frame.Utilities().GetStandbyTitle(), "WELCOME|To|ZEMO SING ALONG");
        // The expected delay is derived from the interval the frame reports, so the check holds
        // for either pairing.
        EXPECT_EQ(frame.Clock().GetTimerDelay(), frame.Clock().GetServiceInterval() == 50 ? 20u : 10u);
        frame.SetLoadFigures(7, 42, 25);
        EXPECT_EQ(frame.LoadPaneText(), "CPU  7% RAM 42% FPS 25");
    }
    ASSERT_TRUE(kttest::WriteAll(GetDocumentsAppPath("Duration-none.txt.txt"), "x"));
    CMainFrame frame;
    EXPECT_EQ(frame.GetToolsDuration(), 0);
    // Left in place, the file would switch the banner off for frames made by later tests.
    QFile::remove(GetDocumentsAppPath("Duration-none.txt.txt"));
}
