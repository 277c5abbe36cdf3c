// An advert video that a singer's song cuts into comes back where it was when the advert view keeps
// the last position, and from its start when it does not; shown silent or heard with its sound track.
#include <QProcess>

#include "assembled/RemoteRoad.h"
#include "assembled/ScreenExtras.h"

using namespace assembled;

namespace {

const QRgb kFirstHalf = qRgb(255, 0, 0);
const QRgb kSecondHalf = qRgb(0, 0, 255);

// A 24 s video: red for its first 12 s, blue for the rest, each half long enough that a slow look
// still finds it, with a small green box moving across its middle so that a playing advert can be told
// from a frame left standing. With a sound track (a quiet one, so that only the singer's song is heard
// as loud) the player plays it through the song road instead of showing it silent.
bool WriteTwoColourVideo(const QString& strPath, bool bSoundTrack)
{
    QString strGraph =
        "color=c=red:s=320x240:r=10:d=12[a];color=c=blue:s=320x240:r=10:d=12[b];"
        "[a][b]concat=n=2:v=1:a=0[bg];color=c=0x00FF00:s=16x16:r=10:d=24[box];"
        "[bg][box]overlay=x='mod(t*80,300)':y=112:shortest=1[out0]";
    if (bSoundTrack)
        strGraph += ";anullsrc=r=44100:cl=stereo,atrim=duration=24[out1]";
    QStringList args{"-hide_banner", "-loglevel", "error", "-y",   "-f", "lavfi",    "-i",
                     strGraph,       "-c:v",      "mpeg4", "-q:v", "2",  "-pix_fmt", "yuv420p"};
    if (bSoundTrack)
        args << "-c:a"
             << "aac";
    args << strPath;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(strPath);
}

// Where the advert's green box is along the screen's middle row; -1 when it is not there.
int BoxAt(const QImage& shot)
{
    const int y = shot.height() / 2;
    int nFirst = -1, nLast = -1;
    for (int x = 0; x < shot.width(); ++x) {
        const QRgb c = shot.pixel(x, y);
        if (qGreen(c) > 180 && qRed(c) < 90 && qBlue(c) < 90) {
            if (nFirst < 0)
                nFirst = x;
            nLast = x;
        }
    }
    return nFirst < 0 ? -1 : (nFirst + nLast) / 2;
}

struct AdvertCase {
    bool bLastPosition;
    bool bSoundTrack;
};

class AdvertResumeRoad : public PlayerFixture, public ::testing::WithParamInterface<AdvertCase> {};

}  // namespace

TEST_P(AdvertResumeRoad, ASongCutsIntoAnAdvertVideoThatThenGoesOn)
{
    const bool bLastPosition = GetParam().bLastPosition;
    // The song is shorter than what is left of the advert's turn in one case and longer in the other:
    // the advert comes back right either way.
    const double fSongSeconds = bLastPosition ? 16.0 : 7.0;
    ASSERT_TRUE(WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", fSongSeconds}}));
    QDir().mkpath(Root() + "/Adverts");
    const QString strVideo = Root() + "/Adverts/Sale.mp4";
    ASSERT_TRUE(WriteTwoColourVideo(strVideo, GetParam().bSoundTrack));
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
    // A singer's song cuts into the advert, then ends.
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
        60000));
    // The advert comes back playing, judged by a frame whose box moved since the look before (neither a
    // frame left standing nor the picture between songs counts): the blue half where it was, or red from
    // its start. The other half is never seen on the way, not even for a moment.
    const QRgb expected = bLastPosition ? kSecondHalf : kFirstHalf;
    const QRgb other = bLastPosition ? kFirstHalf : kSecondHalf;
    int nLastBox = -1;
    int nOtherFrames = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            const QImage shot = ScreenImage(pFrame);
            const int nBox = BoxAt(shot);
            if (nBox >= 0 && ShareOfColour(shot, other) > 0.5)
                ++nOtherFrames;
            const bool bMoved = nBox >= 0 && nLastBox >= 0 && nBox != nLastBox;
            nLastBox = nBox;
            return bMoved && ShareOfColour(shot, expected) > 0.5;
        },
        120000));
    EXPECT_EQ(nOtherFrames, 0);
    EXPECT_EQ(StopPlayer(), 0);
}

INSTANTIATE_TEST_SUITE_P(LastPosition, AdvertResumeRoad,
                         ::testing::Values(AdvertCase{false, false}, AdvertCase{true, false}, AdvertCase{true, true},
                                           AdvertCase{false, true}));
