/*
 * Checks the service side of the announce lists: the notices they post to the main window, and the
 * video lengths and thumbnails they ask for. In the first test a list calls
 * CFrameAnnounceServices, which posts to a message window; the messages wait until processEvents
 * runs and WindowProc records them. The second test makes a clip with ffmpeg and asks the services
 * directly, then looks at the seconds a CAdvList derives from the same files.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>

#include "AnnounceTestUtil.h"
#include "announce/AdvList.h"
#include "announce/AnnounceServices.h"
#include "common/TestUtil.h"
#include "lists/FrameMessageServices.h"
#include "platform/Messages.h"

namespace {

struct Received {
    WPARAM wParam;
    LPARAM lParam;
    QString text;
};

// Stands in for the main window and records each WM_USER_THREAD_NOTIFY it gets. The text is copied
// out while the message is being handled, since the payload is that of the current message; it
// stays empty when there is no CListNoticeText.
class FakeFrameWindow : public QObject, public platform::CMessageWindow {
public:
    FakeFrameWindow() { CreateMessageWindow(this); }
    ~FakeFrameWindow() override { DestroyMessageWindow(); }
    std::vector<Received> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_USER_THREAD_NOTIFY)
            return 0;
        Received r{wParam, lParam, QString()};
        if (auto* p = platform::CurrentPayloadAs<CListNoticeText>())
            r.text = p->strText;
        received.push_back(r);
        return 0;
    }
};

TEST(AnnounceServices, NoticesCarryTheirOwnCopy)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("svc"));
    announcetest::WritePng(dir + QStringLiteral("/a.png"));
    announcetest::WritePng(dir + QStringLiteral("/b.png"));
    FakeFrameWindow frame;
    CFrameAnnounceServices services(frame.GetSafeHwnd());
    CAdvList list(&services);
    list.AddFiles(false, {dir + QStringLiteral("/a.png"), dir + QStringLiteral("/b.png")});
    // Two shows before the frame runs: each notice keeps the path it was posted with.
    list.ShowRow(0);
    list.ShowRow(1);
    services.SelectVirtualFolder(VIRTUAL_FOLDER_PICTURE, QStringLiteral("/x/list.zml"));
    QApplication::processEvents();
    std::vector<Received> shows;
    // wParam holds the notice case in its low word and the code in its high word, so one
    // comparison picks the play notices out from the others.
    for (const Received& r : frame.received)
        if (r.wParam == MAKELONG(NOTIFY_PLAY_FILE, 1))
            shows.push_back(r);
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].text, dir + QStringLiteral("/a.png|20"));
    EXPECT_EQ(shows[1].text, dir + QStringLiteral("/b.png|20"));
    EXPECT_EQ(frame.received.back().wParam, MAKELONG(NOTIFY_PANEL_COMMAND, PANEL_SELECT_LIST));
    EXPECT_EQ(frame.received.back().lParam, VIRTUAL_FOLDER_PICTURE);
    EXPECT_EQ(frame.received.back().text, QStringLiteral("/x/list.zml"));
    int nRefresh = 0;
    for (const Received& r : frame.received)
        nRefresh += r.wParam == MAKELONG(NOTIFY_SWITCH_VIEW, 8);
    // One refresh is expected for the AddFiles call, which takes both files, and one for each of
    // the two shows.
    EXPECT_EQ(nRefresh, 3);
}

TEST(AnnounceServices, VideoLengthAndThumbnail)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "ffmpeg not installed";
    const QString dir = kttest::MakeTempFolder(QStringLiteral("svc"));
    const QString video = dir + QStringLiteral("/clip.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=duration=3:size=64x48:rate=10", "-pix_fmt", "yuv420p", video});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
    CAnnounceServices& services = NullAnnounceServices();
    const int n = services.GetVideoDuration100ths(video);
    // Three seconds are 300 hundredths; the range allows a tenth of a second either way.
    EXPECT_GE(n, 290);
    EXPECT_LE(n, 310);
    EXPECT_EQ(services.GetVideoDuration100ths(dir + QStringLiteral("/none.mp4")), -1);
    announcetest::Touch(dir + QStringLiteral("/junk.mp4"), QByteArray(100, '\x17'));
    EXPECT_EQ(services.GetVideoDuration100ths(dir + QStringLiteral("/junk.mp4")), -1);

    CAdvList list;
    list.AddFiles(false, {video, dir + QStringLiteral("/junk.mp4")});
    ASSERT_EQ(list.GetItemCount(), 2);
    // The measured length becomes whole seconds. The junk file, whose length is -1, gets 99
    // instead.
    EXPECT_EQ(CAdvList::RowSeconds(*list.GetRow(0)), QStringLiteral("3"));
    EXPECT_EQ(CAdvList::RowSeconds(*list.GetRow(1)), QStringLiteral("99"));

    QImage big(64, 64, QImage::Format_RGB32);
    big.fill(QColor(0, 0, 255));
    big.save(dir + QStringLiteral("/blue.png"));
    const QImage thumb = services.MakeThumbnail(dir + QStringLiteral("/blue.png"));
    ASSERT_EQ(thumb.size(), QSize(32, 32));
    // A single colour survives scaling, so the middle pixel can be compared exactly.
    EXPECT_EQ(thumb.pixel(16, 16), qRgb(0, 0, 255));
    announcetest::Touch(dir + QStringLiteral("/bad.png"), "not a picture");
    EXPECT_TRUE(services.MakeThumbnail(dir + QStringLiteral("/bad.png")).isNull());
}

}  // namespace
