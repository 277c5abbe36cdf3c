// The internal command message: which cases reach what, the disc subcode block with no song, the
// background file, job progress in the status bar, and the singer filter of the Queue.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProgressBar>
#include <QStatusBar>

#include "disc/cdg/CdgPackBlock.h"
#include "lists/FrameMessageServices.h"
#include "lists/SongList.h"
#include "common/TestUtil.h"
#include "mainframe/MainFrame.h"
#include "shell/Paths.h"

#include <QDir>
#include <QImage>

namespace {

LRESULT Notify(CMainFrame& frame, int nCase, int nCode, LPARAM lParam = 0, const QString& strText = QString())
{
    std::unique_ptr<platform::MessagePayload> pPayload;
    if (!strText.isNull())
        pPayload = platform::MakePayload<CListNoticeText>(CListNoticeText{strText});
    return frame.SendMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(nCase, nCode), lParam, std::move(pPayload));
}

}  // namespace

TEST(FrameNotify, CasesReachTheirHandlersAndUnknownOnesNothing)
{
    CMainFrame frame;
    std::vector<std::pair<int, LPARAM>> reports;
    frame.SetPlayStateHook([&](int nCode, LPARAM lParam, const QString&) { reports.emplace_back(nCode, lParam); });
    EXPECT_EQ(frame.SendMessage(WM_USER_THREAD_NOTIFY, 0x20003, 1234), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, PLAYSTATE_DECODED);
    EXPECT_EQ(reports[0].second, 1234);
    for (WPARAM w : {WPARAM(2), WPARAM(9), WPARAM(13), WPARAM(15), WPARAM(0), WPARAM(0xFFFF), WPARAM(0x50009)}) {
        EXPECT_EQ(frame.SendMessage(WM_USER_THREAD_NOTIFY, w, 99), 0);
    }
    EXPECT_EQ(reports.size(), 1u);
    // The frame is free again for a command from another thread after every case.
    std::atomic<bool> bDone{false};
    std::thread t([&] {
        frame.DispatchPanelCommand(6, 0);
        bDone = true;
    });
    t.join();
    EXPECT_TRUE(bDone);
}

TEST(FrameNotify, ASubcodeBlockWithNoSongIsDroppedSafely)
{
    CMainFrame frame;
    std::vector<uint8_t> packs(96 * 2, 0);
    CdgPackBlock block = MakeCdgPackBlock(0, packs.data(), static_cast<int32_t>(packs.size()));
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(frame.SendMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(5, 0), static_cast<LPARAM>(block.size()),
                                platform::MakePayload<CdgPackBlock>(std::move(block))),
              0);
    // No payload at all, as a stray post would be.
    EXPECT_EQ(frame.SendMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(5, 0), 0x12345678), 0);
    EXPECT_EQ(frame.GetMediaSourceCount(), 0);
}

TEST(FrameNotify, BackgroundFileSetsTheLayerModeAndShowsPictures)
{
    CMainFrame frame;
    const QString strDir = kttest::MakeTempFolder("background");
    const QString strA = strDir + "/a.png", strB = strDir + "/b.jpg";
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(strA));
    ASSERT_TRUE(img.save(strB));
    const struct {
        QString strText;
        int nMode;
        QString strFile;
        int nNumber;
    } cases[] = {
        {strA + "|3", 1, strA, 3},
        {strDir + "/clip.mp4|12", 2, "", 12},  // a video that does not open leaves the layer empty
        {strB, 1, strB, 0},
        {"|7", 1, strB, 0},                     // no path: nothing changes
        {strDir + "/missing.png|1", 1, "", 1},  // a missing picture empties the layer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.strText));
        Notify(frame, 6, 0, 0, c.strText);
        EXPECT_EQ(frame.GetBackgroundMode(), c.nMode);
        EXPECT_EQ(frame.GetBackgroundFile(), c.strFile);
        EXPECT_EQ(frame.GetBackgroundNumber(), c.nNumber);
    }
    Notify(frame, 6, 1);  // no text at all
    EXPECT_EQ(frame.GetBackgroundFile(), "");
}

TEST(FrameNotify, TheBackgroundLayerTakesTheCoverThenTheDefaultPicture)
{
    CMainFrame frame;
    const QString strDir = kttest::MakeTempFolder("cover");
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(strDir + "/cover.png"));
    frame.SetBackgroundMode(1);
    frame.SetCoverLine(strDir + "/cover.png|8");
    frame.SendMessage(CMainFrame::kWmBackgroundLayer, 110, 0);
    EXPECT_EQ(frame.GetBackgroundFile(), strDir + "/cover.png");
    EXPECT_EQ(frame.GetBackgroundCountdown(), 32);
    // The countdown runs on timer 3000; at its end the next item is asked for.
    for (int i = 0; i < 32; ++i)
        frame.OnBackgroundTick();
    EXPECT_EQ(frame.GetBackgroundCountdown(), 0);
    // No cover: the default picture from the documents' Utility folder.
    frame.SetCoverLine(QString());
    QDir().mkpath(GetDocumentsAppPath("Utility"));
    ASSERT_TRUE(img.save(GetDocumentsAppPath("Utility\\CustomBG.bmp"), "BMP"));
    frame.UpdateBackgroundLayer();
    EXPECT_EQ(frame.GetBackgroundFile(), GetDocumentsAppPath("Utility\\CustomBG.bmp"));
    EXPECT_EQ(frame.GetBackgroundSeconds(), 30);
}

TEST(FrameNotify, JobProgressInTheStatusBar)
{
    CMainFrame frame;
    Notify(frame, 7, 5, 40);  // no job yet: nothing to move
    EXPECT_EQ(frame.ProgressBar(), nullptr);
    Notify(frame, 7, 3, 0);
    ASSERT_NE(frame.ProgressBar(), nullptr);
    EXPECT_EQ(frame.ProgressBar()->maximum(), 100);
    EXPECT_EQ(frame.GetCancelPane(), "Cancel : Double-click");
    EXPECT_FALSE(frame.IsCancelEnabled());
    Notify(frame, 7, 4, 500);
    EXPECT_EQ(frame.ProgressBar()->maximum(), 500);
    EXPECT_EQ(frame.ProgressBar()->value(), 0);
    Notify(frame, 7, 5, 250);
    EXPECT_EQ(frame.ProgressBar()->value(), 250);
    Notify(frame, 7, 5, 9999);
    EXPECT_EQ(frame.ProgressBar()->value(), 500);
    Notify(frame, 7, 1, 0, QStringLiteral("Ripping track 2"));
    EXPECT_EQ(frame.statusBar()->currentMessage(), "Ripping track 2");
    Notify(frame, 7, 2);
    EXPECT_EQ(frame.ProgressBar(), nullptr);
    EXPECT_TRUE(frame.GetCancelPane().isEmpty());
}

TEST(FrameNotify, TheRotationPickFiltersTheQueueBySinger)
{
    CMainFrame frame;
    CSongList queue(LIST_ID_QUEUE);
    for (const char* sz : {"Ann", "Bob", "Ann", ""}) {
        _ITEMINFO item = itemlist::MakeItem();
        itemlist::SetText(item.szTitle, QStringLiteral("t"));
        itemlist::SetText(item.szCustomer, QString::fromLatin1(sz));
        queue.AppendItem(item);
    }
    frame.SetQueueList(&queue);
    auto shown = [&] {
        int n = 0;
        for (const _ITEMINFO& item : queue.Items())
            n += (item.dwFlags & ITEM_FILTERED_OUT) ? 0 : 1;
        return n;
    };
    Notify(frame, 12, 4, 0, QStringLiteral("[2] Ann      "));
    EXPECT_EQ(shown(), 2);
    Notify(frame, 12, 4, 0, QStringLiteral("Singers"));
    EXPECT_EQ(shown(), 4);
    frame.SetQueueList(nullptr);
}
