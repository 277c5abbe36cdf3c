// Cameras and the frame grabber: the camera list from the device class, FFmpeg's test source as a
// camera, file mode with durations and seeks, and copies into textures.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "common/TestUtil.h"
#include "engines/capture/CameraDevices.h"
#include "engines/capture/FrameGrabber.h"
#include "engines/video/VideoTestUtil.h"

namespace {

// The URL is a filter graph rather than a device path. FFmpeg's lavfi input generates the frames
// from it, so no hardware is needed.
CameraDevice TestCamera(const char* szName, const char* szGraph)
{
    return CameraDevice{QString::fromUtf8(szName), QString::fromUtf8(szGraph), QStringLiteral("lavfi")};
}

// The lister and the device folder outlive a single test, so each test must give them back or its
// fake cameras would show up in the next one.
class CameraListTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetCameraLister({});
        SetVideoDeviceClassFolder(QStringLiteral("/sys/class/video4linux"));
    }
};

}  // namespace

TEST_F(CameraListTest, NamesAreCutAndAdjacentTwinsShownOnce)
{
    // The name is cut one character before the bracket, where a space normally stands. That is why
    // "Cam(usb)" loses its "m", and why a name that starts with the bracket becomes empty.
    const struct {
        const char* in;
        const char* out;
    } cuts[] = {{"HD Webcam C270 (046d:0825)", "HD Webcam C270"},
                {"Cam(usb)", "Ca"},  // the character before "(" goes too
                {"Plain Camera   ", "Plain Camera"},
                {"(x)", ""}};
    for (const auto& c : cuts)
        EXPECT_EQ(CutCameraName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // Four devices give two names: the second Stage Cam folds into the first because they are
    // equal once cut, and Third Cam does not appear in the list.
    SetCameraLister([] {
        return std::vector<CameraDevice>{TestCamera("Stage Cam (a)", "testsrc=size=160x120:rate=25"),
                                         TestCamera("Stage Cam (b)", "testsrc=size=160x120:rate=25"),
                                         TestCamera("Desk Cam (c)", "testsrc2=size=800x600:rate=10"),
                                         TestCamera("Third Cam (d)", "testsrc=size=64x48:rate=25")};
    });
    QStringList names;
    EXPECT_EQ(EnumerateWebcams(names), 2);
    EXPECT_EQ(names, QStringList({"Stage Cam", "Desk Cam"}));
    // The index of the list names the same device.
    CameraDevice d;
    // Index 1 counts shown names, not devices, so it must skip the folded twin and land on the
    // third device. The result keeps its full, uncut name. An index past the list or a null target
    // gives 0.
    ASSERT_EQ(FindWebcamFilter(1, &d), 1);
    EXPECT_EQ(d.strName, "Desk Cam (c)");
    EXPECT_EQ(FindWebcamFilter(2, &d), 0);
    EXPECT_EQ(FindWebcamFilter(0, nullptr), 0);
}

TEST_F(CameraListTest, DeviceClassFolderIsRead)
{
    const QString strRoot = kttest::MakeTempFolder("v4l");
    SetVideoDeviceClassFolder(strRoot);
    QStringList names;
    EXPECT_EQ(EnumerateWebcams(names), 0);
    // The folders are made with video10 first, yet video2 must be listed first: the order is by
    // number, where plain text order would put video10 ahead. The vbi0 entry is left out, and the
    // line end in the name file is stripped.
    for (const auto& [dir, name] : std::vector<std::pair<QString, QByteArray>>{{"video10", "Later Cam\n"},
                                                                               {"video2", "USB Cam (1234)\n"},
                                                                               {"vbi0", "not a camera\n"}}) {
        QDir().mkpath(strRoot + "/" + dir);
        ASSERT_TRUE(kttest::WriteAll(strRoot + "/" + dir + "/name", name));
    }
    const auto devices = ListV4l2Devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].strUrl, "/dev/video2");
    EXPECT_EQ(devices[0].strFormat, "v4l2");
    EXPECT_EQ(devices[1].strName, "Later Cam");
    EXPECT_EQ(EnumerateWebcams(names), 2);
    EXPECT_EQ(names, QStringList({"USB Cam", "Later Cam"}));

    // A missing folder gives -1, which callers can tell from the 0 of an existing but empty one.
    SetVideoDeviceClassFolder(strRoot + "/none");
    EXPECT_EQ(EnumerateWebcams(names), -1);
}

TEST_F(CameraListTest, TestSourceCameraIsGrabbed)
{
    SetCameraLister([] {
        return std::vector<CameraDevice>{TestCamera("Test Cam (lavfi)", "testsrc2=size=320x240:rate=25"),
                                         TestCamera("Big Cam (lavfi)", "testsrc2=size=800x600:rate=25")};
    });
    CFrameGrabber g;
    // Before a successful open there is nothing to run, and an index past the camera list opens
    // nothing and returns 0.
    EXPECT_EQ(g.Run(), E_POINTER);
    EXPECT_EQ(g.SetVolume(1), E_ABORT);
    EXPECT_EQ(g.OpenCaptureDevice(5, 0), 0);
    ASSERT_EQ(g.OpenCaptureDevice(0, 0), 1);
    ASSERT_NE(g.Callback(), nullptr);
    EXPECT_EQ(g.Callback()->m_header.biWidth, 320);
    // A negative height marks rows stored top-down, so this frame is copied without flipping.
    EXPECT_EQ(g.Callback()->m_header.biHeight, -240);
    EXPECT_EQ(g.Callback()->m_header.biBitCount, 32);

    // Before the first frame: E_FAIL and the texture untouched.
    QImage texture(320, 240, QImage::Format_RGB32);
    texture.fill(Qt::magenta);
    EXPECT_EQ(g.CopyToTexture(&texture), E_FAIL);
    EXPECT_EQ(texture.pixel(100, 100), QColor(Qt::magenta).rgb());
    EXPECT_FALSE(g.IsFrameConsumed());
    // A null texture gives 0 even while no frame has arrived, a different answer from the E_FAIL
    // above.
    EXPECT_EQ(g.CopyToTexture(nullptr), 0);

    ASSERT_EQ(g.Run(), S_OK);
    EXPECT_TRUE(g.IsRunning());
    // The wait is an upper limit of ten seconds; the frame comes from a running source, so a copy
    // right after Run could find none yet.
    ASSERT_TRUE(g.WaitForFrame(10000));
    EXPECT_EQ(g.CopyToTexture(&texture), 1);
    EXPECT_TRUE(g.IsFrameConsumed());
    // The test picture is colourful: far from the fill everywhere, and not one flat colour.
    int nMagenta = 0;
    QSet<QRgb> colours;
    // Every eighth pixel gives 30 x 40 = 1200 samples. A few of them may be magenta by chance, so
    // fewer than 20 are allowed rather than none.
    for (int y = 0; y < 240; y += 8)
        for (int x = 0; x < 320; x += 8) {
            nMagenta += texture.pixel(x, y) == QColor(Qt::magenta).rgb();
            colours.insert(texture.pixel(x, y));
        }
    EXPECT_LT(nMagenta, 20);
    EXPECT_GT(colours.size(), 8);

    // A camera already at 640 x 480 or more keeps its size; a new open starts afresh.
    ASSERT_EQ(g.OpenCaptureDevice(1, 0), 1);
    EXPECT_FALSE(g.IsFrameConsumed());
    EXPECT_EQ(g.Callback()->m_header.biWidth, 800);
    EXPECT_EQ(g.Callback()->m_header.biHeight, -600);
}

TEST(FrameGrabber, FileModeGivesDurationFramesAndSeeks)
{
    const QString strFolder = kttest::MakeTempFolder("grab");
    ASSERT_TRUE(videotest::MakeNumberedVideo(strFolder + "/clip.mp4", 2));
    CFrameGrabber g;
    // A failed open leaves the duration at 0, and the same object can still open a good file
    // afterwards.
    EXPECT_EQ(g.OpenFile(strFolder + "/missing.mp4"), E_FAIL);
    EXPECT_EQ(g.GetDuration(), 0);
    ASSERT_EQ(g.OpenFile(strFolder + "/clip.mp4"), S_OK);
    EXPECT_EQ(g.GetVolume(), 0.0);  // a file's sound is muted
    // Times are in hundredths of a second, so the two-second clip reports 200.
    EXPECT_EQ(g.GetDuration(), 200);
    ASSERT_EQ(g.Run(), S_OK);
    ASSERT_TRUE(g.WaitForFrame(10000));
    QImage texture(videotest::kWidth, videotest::kHeight, QImage::Format_RGB32);
    ASSERT_EQ(g.CopyToTexture(&texture), 1);
    EXPECT_LT(videotest::FrameNumberOf(texture.constBits()), 10);  // the start of the clip

    // Position 150 is 1.5 s, which falls at frame 37.5. The frame check takes 37 and the time
    // check 148, so a seek may land slightly early.
    EXPECT_EQ(g.SetPosition(150), 1);
    ASSERT_TRUE(g.WaitForFrame(10000));
    ASSERT_EQ(g.CopyToTexture(&texture), 1);
    EXPECT_GE(videotest::FrameNumberOf(texture.constBits()), 37);  // 1.5 s at 25 frames a second
    EXPECT_GE(g.Callback()->m_nSampleTime.load(), 148);

    // A still picture opens as a file too.
    QImage still(40, 30, QImage::Format_RGB32);
    still.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(still.save(strFolder + "/still.png"));
    CFrameGrabber p;
    ASSERT_EQ(p.OpenFile(strFolder + "/still.png"), S_OK);
    ASSERT_EQ(p.Run(), S_OK);
    ASSERT_TRUE(p.WaitForFrame(10000));
    QImage t2(40, 30, QImage::Format_RGB32);
    ASSERT_EQ(p.CopyToTexture(&t2), 1);
    // The colour goes through the decoder's conversion, so a difference of up to 6 levels is
    // accepted.
    EXPECT_NEAR(qGreen(t2.pixel(20, 15)), 200, 6);
    EXPECT_NEAR(qRed(t2.pixel(20, 15)), 10, 6);

    // Not a picture at all.
    ASSERT_TRUE(kttest::WriteAll(strFolder + "/junk.avi", QByteArray(3000, '\x07')));
    CFrameGrabber j;
    EXPECT_EQ(j.OpenFile(strFolder + "/junk.avi"), E_FAIL);
    // A failed open leaves the grabber as if nothing had been opened, so Run gives the same error
    // as on a fresh object.
    EXPECT_EQ(j.Run(), E_POINTER);
}

TEST(FrameGrabber, BottomUpFramesAreCopiedLastRowFirst)
{
    const QString strFolder = kttest::MakeTempFolder("grab");
    ASSERT_TRUE(videotest::MakeNumberedVideo(strFolder + "/clip.avi", 1));
    CFrameGrabber g;
    ASSERT_EQ(g.OpenFile(strFolder + "/clip.avi"), S_OK);
    // The clip is opened just to get a callback object. The grabber is not run, so the frame below
    // comes from the test's own SampleCB call.
    CFakeCallback* pCb = g.Callback();
    ASSERT_NE(pCb, nullptr);
    // A 4 x 3 frame delivered bottom-up, each row one grey level; the texture is larger.
    pCb->m_header.biWidth = 4;
    pCb->m_header.biHeight = 3;
    std::vector<BYTE> rows(4 * 3 * 4);
    // Rows get grey levels 10, 110 and 210 in memory order, with 255 in the fourth byte. After the
    // flip they must read 210, 110, 10 from the top.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                rows[(y * 4 + x) * 4 + c] = static_cast<BYTE>(c == 3 ? 255 : 10 + 100 * y);
    ASSERT_EQ(pCb->SampleCB(1.25, rows.data(), static_cast<DWORD>(rows.size())), 0);
    // The callback turns seconds into hundredths: 1.25 becomes 125.
    EXPECT_EQ(pCb->m_nSampleTime.load(), 125);
    QImage texture(8, 8, QImage::Format_RGB32);
    texture.fill(Qt::black);
    ASSERT_EQ(g.CopyToTexture(&texture), 1);
    EXPECT_EQ(qRed(texture.pixel(1, 0)), 210);  // the frame's last row at the top
    EXPECT_EQ(qRed(texture.pixel(1, 1)), 110);
    EXPECT_EQ(qRed(texture.pixel(3, 2)), 10);
    // Column 5 is right of the four-pixel frame and row 4 is below its three rows, so both keep
    // the fill: a small frame is neither stretched nor written past its edges.
    EXPECT_EQ(texture.pixel(5, 1), QColor(Qt::black).rgb());
    EXPECT_EQ(texture.pixel(1, 4), QColor(Qt::black).rgb());
}
