// An advert video that a singer's song cuts into comes back where it was when the advert view keeps
// the last position, and from its start when it does not.
#include <QProcess>

#include "assembled/RemoteRoad.h"
#include "assembled/ScreenExtras.h"

using namespace assembled;

namespace {

const QRgb kFirstHalf = qRgb(255, 0, 0);
const QRgb kSecondHalf = qRgb(0, 0, 255);

// A silent 16 s video: red for its first 12 s (long enough that a slow look after the song still sees a
// restarted advert red), blue for the rest.
bool WriteTwoColourVideo(const QString& strPath)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
             "color=c=red:s=320x240:r=10:d=12[a];color=c=blue:s=320x240:r=10:d=4[b];[a][b]concat=n=2:v=1:a=0[out0]",
             "-c:v", "mpeg4", "-q:v", "2", "-pix_fmt", "yuv420p", strPath});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(strPath);
}

class AdvertResumeRoad : public PlayerFixture, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(AdvertResumeRoad, ASongCutsIntoAnAdvertVideoThatThenGoesOn)
{
    const bool bLastPosition = GetParam() != 0;
    ASSERT_TRUE(WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", 7.0}}));
    QDir().mkpath(Root() + "/Adverts");
    const QString strVideo = Root() + "/Adverts/Sale.mp4";
    ASSERT_TRUE(WriteTwoColourVideo(strVideo));
    const QString strList = Root() + "/Adverts/Adverts.txt";
    ASSERT_TRUE(WriteAdvertList(strList, {"001|" + strVideo + "|8|1|1,(3,0,23),(0,0~0,[],[])"}));
    SetIni("Settings", "bAdvertisement", "1");
    SetIni("ListLoadFile", "CAdvListView", strList);
    SetIni("CAdvertiseView", "bLastPosition", bLastPosition ? "1" : "0");
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    // The adverts start by themselves; the video reaches its blue half.
    ASSERT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kFirstHalf) > 0.5; }, 40000));
    ASSERT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kSecondHalf) > 0.5; }, 30000));
    // A singer's song comes in and outlasts the advert's turn, then ends.
    CountLoudBlocks();
    Type("101");
    Press(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks > 0; }, 20000));
    ASSERT_TRUE(RunUntil(
        [&] {
            const int n = m_nLoudBlocks;
            Pump(500);
            return m_nLoudBlocks == n;
        },
        30000));
    // The advert's next frame: the blue half where it was, or red from its start.
    bool bRed = false, bBlue = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            const QImage shot = ScreenImage(pFrame);
            bRed = ShareOfColour(shot, kFirstHalf) > 0.5;
            bBlue = ShareOfColour(shot, kSecondHalf) > 0.5;
            return bRed || bBlue;
        },
        90000));
    EXPECT_EQ(bBlue, bLastPosition);
    EXPECT_EQ(bRed, !bLastPosition);
    EXPECT_EQ(StopPlayer(), 0);
}

INSTANTIATE_TEST_SUITE_P(LastPosition, AdvertResumeRoad, ::testing::Values(0, 1));
