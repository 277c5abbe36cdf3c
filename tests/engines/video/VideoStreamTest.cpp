// Video streams over real files made with ffmpeg: frame choice by song position, the frame queue and
// its pause and restart, seeking, Windows Media files, and broken files.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "common/TestUtil.h"
#include "engines/video/ShowStream.h"
#include "engines/video/VideoTestUtil.h"
#include "engines/video/WmvStream.h"

namespace {

class VideoStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = kttest::MakeTempFolder("video");
        s_bMade = videotest::MakeNumberedVideo(s_folder + "/two.mp4", 2) &&
                  videotest::MakeNumberedVideo(s_folder + "/long.avi", 8) &&
                  videotest::MakeNumberedVideo(s_folder + "/two.wmv", 2, QStringLiteral("wmv2"));
    }
    void SetUp() override { ASSERT_TRUE(s_bMade) << "ffmpeg could not make the test videos"; }

    static int ShownFrame(CVideoStream& s)
    {
        std::vector<BYTE> bits(videotest::kWidth * videotest::kHeight * 4);
        if (s.CopyFrameBits(bits.data()) != bits.size())
            return -1;
        return videotest::FrameNumberOf(bits.data());  // mod 100
    }

    static QString s_folder;
    static bool s_bMade;
};
QString VideoStreamTest::s_folder;
bool VideoStreamTest::s_bMade = false;

}  // namespace

TEST_F(VideoStreamTest, OpenDescribesFrames)
{
    CShowStream s;
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.GetFrameTime(), -1);
    ASSERT_TRUE(s.Open(nullptr, s_folder + "/two.mp4"));
    EXPECT_TRUE(s.IsOpen());
    VideoFrameHeader h;
    s.GetBitmapInfoHeader(&h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, videotest::kWidth);
    EXPECT_EQ(h.biHeight, -videotest::kHeight);  // top-down rows
    EXPECT_EQ(h.biBitCount, 32);
    EXPECT_EQ(h.biSizeImage, static_cast<DWORD>(videotest::kWidth * videotest::kHeight * 4));
    EXPECT_EQ(s.GetFrameCount(), 50);
    EXPECT_EQ(s.GetFrameDuration100ns(), 400000);
    EXPECT_EQ(s.GetDuration(), 2);
    EXPECT_EQ(s.GetFrameTime(), 0);
}

TEST_F(VideoStreamTest, PositionsPickFirstFrameAtOrAfterTime)
{
    CShowStream s;
    ASSERT_TRUE(s.Open(nullptr, s_folder + "/two.mp4"));
    ASSERT_EQ(s.Seek(0), 1);
    ASSERT_TRUE(s.WaitForFrames(50, 20000));
    ASSERT_TRUE(audiotest::WaitFor([&] { return s.DecodingEnded(); }, 20000));
    EXPECT_EQ(s.QueuedFrames(), 50);

    // Times in 1/100 s and the frame each one shows (frames are 4/100 s apart).
    const struct {
        LONGLONG t;
        int nResult;
        int nFrame;
    } steps[] = {
        {0, 0, 0},                // after open the frame time 0 already reaches position 0
        {1, 1, 1},    {1, 0, 1},  // the same request again returns at once
        {4, 0, 1},                // the shown frame already reaches the time
        {5, 1, 2},                // between frames: the next one
        {6, 0, 2},    {40, 1, 10},
        {101, 1, 26}, {100, 0, 26},  // going back is not possible: the older frames were dropped
    };
    for (const auto& st : steps) {
        EXPECT_EQ(s.SetPosition(st.t), st.nResult) << "t=" << st.t;
        EXPECT_EQ(ShownFrame(s), st.nFrame) << "t=" << st.t;
    }
    EXPECT_EQ(s.GetFrameTime(), 1040);
    EXPECT_EQ(s.GetPosition(), 104);
    EXPECT_EQ(s.QueuedFrames(), 50 - 26);
}

TEST_F(VideoStreamTest, FarAheadShowsNewestAndEmptiesQueue)
{
    CShowStream s;
    ASSERT_TRUE(s.Open(nullptr, s_folder + "/two.mp4"));
    ASSERT_EQ(s.Seek(0), 1);
    ASSERT_TRUE(audiotest::WaitFor([&] { return s.DecodingEnded(); }, 20000));
    EXPECT_EQ(s.SetPosition(1000), 1);
    EXPECT_EQ(ShownFrame(s), 49);
    EXPECT_EQ(s.QueuedFrames(), 0);
    EXPECT_EQ(s.SetPosition(1100), 0);  // nothing left
    EXPECT_EQ(ShownFrame(s), 49);
}

TEST_F(VideoStreamTest, FullQueuePausesDecoderAndDrainingRestartsIt)
{
    CShowStream s;
    ASSERT_TRUE(s.Open(nullptr, s_folder + "/long.avi"));
    ASSERT_EQ(s.Seek(0), 1);
    ASSERT_TRUE(audiotest::WaitFor([&] { return s.IsBacklogged(); }, 20000));
    // Paused with fewer than 32 free slots: 97 queued, and no more arrive.
    EXPECT_EQ(s.QueuedFrames(), CShowStream::kQueueSlots - CShowStream::kLowWater + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s.QueuedFrames(), 97);
    EXPECT_FALSE(s.DecodingEnded());

    // Showing frame 80 drops 80 frames; with 17 left the decoder runs again and fills up.
    EXPECT_EQ(s.SetPosition(320), 1);
    EXPECT_EQ(ShownFrame(s), 80);
    ASSERT_TRUE(audiotest::WaitFor([&] { return s.QueuedFrames() == 97 && s.IsBacklogged(); }, 20000));
    EXPECT_EQ(s.SetPosition(324), 1);
    EXPECT_EQ(ShownFrame(s), 81);
    EXPECT_EQ(s.SetPosition(700), 1);
    EXPECT_EQ(ShownFrame(s), 175 % 100);
}

TEST_F(VideoStreamTest, SeekStartsAtTheSecond)
{
    CShowStream s;
    ASSERT_TRUE(s.Open(nullptr, s_folder + "/long.avi"));
    ASSERT_EQ(s.Seek(5), 1);
    ASSERT_TRUE(s.WaitForFrames(1, 20000));
    EXPECT_EQ(s.SetPosition(500), 1);
    EXPECT_EQ(ShownFrame(s), 125 % 100);
    // A second seek back clears what was queued.
    ASSERT_EQ(s.Seek(1), 1);
    EXPECT_EQ(s.GetFrameTime(), 0);
    ASSERT_TRUE(s.WaitForFrames(3, 20000));
    EXPECT_EQ(s.SetPosition(108), 1);
    EXPECT_EQ(ShownFrame(s), 27);
    EXPECT_EQ(s.GetFrameTime(), 1080);
}

TEST_F(VideoStreamTest, CopiesIntoTextureAndPainter)
{
    CShowStream s;
    EXPECT_EQ(s.DrawFrame(nullptr), 0);
    ASSERT_TRUE(s.Open(nullptr, s_folder + "/two.mp4"));
    ASSERT_EQ(s.Seek(0), 1);
    ASSERT_TRUE(s.WaitForFrames(20, 20000));
    ASSERT_EQ(s.SetPosition(40), 1);  // frame 10
    QImage texture(128, 64, QImage::Format_RGB32);
    texture.fill(Qt::red);
    EXPECT_EQ(s.DrawFrame(&texture), 1);
    EXPECT_EQ(qRed(texture.pixel(10, 10)), qGreen(texture.pixel(10, 10)));  // grey from the frame
    EXPECT_EQ(texture.pixel(100, 10), QColor(Qt::red).rgb());               // outside the frame: untouched
    EXPECT_NEAR(qGreen(texture.pixel(32, 24)) * 219.0 / 255.0 / 2.0, 10, 0.6);

    QImage target(32, 32, QImage::Format_RGB32);
    target.fill(Qt::blue);
    {
        QPainter p(&target);
        EXPECT_TRUE(s.BlitFrame(&p, QRect(8, 8, 16, 16)));
    }
    EXPECT_EQ(target.pixel(4, 4), QColor(Qt::blue).rgb());
    EXPECT_EQ(target.pixel(30, 30), QColor(Qt::blue).rgb());
    EXPECT_EQ(target.pixel(10, 10), texture.pixel(2, 2));
}

TEST_F(VideoStreamTest, WindowsMediaReadsUpToPosition)
{
    auto p = CVideoStream::CreateForFile(s_folder + "/two.WMV");
    ASSERT_NE(dynamic_cast<CWmvStream*>(p.get()), nullptr);
    EXPECT_NE(dynamic_cast<CShowStream*>(CVideoStream::CreateForFile("a.mp4").get()), nullptr);
    CWmvStream& s = static_cast<CWmvStream&>(*p);
    ASSERT_TRUE(s.Open(nullptr, s_folder + "/two.wmv"));
    EXPECT_EQ(s.GetDuration(), 200);
    EXPECT_EQ(s.Run(), 0);
    EXPECT_EQ(s.SetPosition(0), 1);
    EXPECT_EQ(ShownFrame(s), 0);
    EXPECT_EQ(s.SetPosition(41), 1);
    EXPECT_EQ(ShownFrame(s), 11);
    EXPECT_EQ(s.GetFrameTime(), 12);  // frames decoded
    EXPECT_EQ(s.GetPosition(), 44);
    EXPECT_EQ(s.SetPosition(42), 1);  // same frame number: nothing read
    EXPECT_EQ(s.GetFrameTime(), 12);
    EXPECT_EQ(s.SetPosition(200), 0);  // at the duration
    EXPECT_EQ(s.SetPosition(500), 0);
    EXPECT_EQ(s.Seek(1), 1);
    EXPECT_EQ(s.SetPosition(120), 1);
    EXPECT_EQ(ShownFrame(s), 30);
}

TEST_F(VideoStreamTest, BrokenFilesFailOrEndCleanly)
{
    // Not a video at all.
    const QString strJunk = s_folder + "/junk.mp4";
    ASSERT_TRUE(kttest::WriteAll(strJunk, QByteArray(5000, 'x')));
    CShowStream s;
    EXPECT_FALSE(s.Open(nullptr, strJunk));
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Seek(0), E_POINTER);
    EXPECT_EQ(s.SetPosition(10), 0);
    CWmvStream w;
    EXPECT_FALSE(w.Open(nullptr, strJunk));
    EXPECT_EQ(w.SetPosition(10), 0);
    EXPECT_FALSE(s.Open(nullptr, s_folder + "/missing.avi"));

    // A file cut in the middle, its second half overwritten with noise: plays what it can, then ends.
    QByteArray bytes = kttest::ReadAll(s_folder + "/long.avi");
    ASSERT_GT(bytes.size(), 10000);
    bytes.truncate(bytes.size() / 2);
    for (int i = bytes.size() * 6 / 10; i < bytes.size(); i += 7)
        bytes[i] = static_cast<char>(i * 31);
    const QString strCut = s_folder + "/cut.avi";
    ASSERT_TRUE(kttest::WriteAll(strCut, bytes));
    ASSERT_TRUE(s.Open(nullptr, strCut));
    ASSERT_EQ(s.Seek(0), 1);
    LONGLONG t = 0;
    // Drive it as the timer would until nothing more comes.
    ASSERT_TRUE(audiotest::WaitFor(
        [&] {
            s.SetPosition(t += 4);
            return s.DecodingEnded() && s.QueuedFrames() == 0;
        },
        30000));
    EXPECT_GT(s.GetFrameTime(), 0);
    s.Close();
    ASSERT_TRUE(w.Open(nullptr, strCut));
    int nShown = 0;
    for (LONGLONG u = 0; u < 800; u += 4)
        nShown += w.SetPosition(u);
    EXPECT_GT(nShown, 0);
}
