// The karaoke screen's texts over a CD+G song whose lyric lines are known: the first visible column
// shows, nothing stands at the top while nothing is typed or reserved, and a typed number and the
// tempo notice keep off the lyric lines. Read from the screen's finished frames.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <utility>
#include <vector>

#include "assembled/AssembledPlayer.h"
#include "assembled/ScreenExtras.h"
#include "screen/CdgStreamBuilder.h"

using namespace assembled;

namespace {

constexpr QRgb kPage = qRgb(0x00, 0x11, 0x33), kWords = qRgb(0x00, 0xFF, 0x00), kFirst = qRgb(0xFF, 0x00, 0x00);

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

// A page that stays: lyric lines as solid bars in tile rows 1-2 and 9-10 (the first at the top, where
// the jukebox texts stand), and a red tile in the first visible column of the first line.
QByteArray StillPage(int nSeconds)
{
    cdgtest::Stream s;
    s.Add(cdgtest::LoadColours(false, {0x013, 0x0F0, 0xF00, 0x000, 0x226, 0x000, 0x000, 0x000}));
    for (int r = 0; r < 16; ++r)
        s.Add(cdgtest::MemoryPreset(0, r));
    s.Add(cdgtest::BorderPreset(4));
    for (const int nRow : {1, 2, 9, 10})
        for (int c = 1; c <= 48; ++c)
            s.Add(cdgtest::Tile(false, 0, c == 1 && nRow == 1 ? 2 : 1, nRow, c, cdgtest::SolidRows()));
    s.PadToBlock(static_cast<size_t>(nSeconds) * 75);
    const std::vector<uint8_t> bytes = s.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The rows of the frame the lyric lines cover, as [top, bottom) spans.
std::vector<std::pair<int, int>> WordRows(const QImage& frame)
{
    std::vector<std::pair<int, int>> spans;
    int nStart = -1;
    for (int y = 0; y <= frame.height(); ++y) {
        const bool bWords = y < frame.height() && Near(frame.pixel(frame.width() / 2, y), kWords);
        if (bWords && nStart < 0)
            nStart = y;
        if (!bWords && nStart >= 0) {
            spans.emplace_back(nStart, y);
            nStart = -1;
        }
    }
    return spans;
}

// Rows where the two frames differ.
std::vector<int> ChangedRows(const QImage& a, const QImage& b)
{
    std::vector<int> rows;
    for (int y = 0; y < a.height() && y < b.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

class ScreenOverlaysRoad : public PlayerFixture {
protected:
    void Key(Qt::Key key) const { QTest::keyClick(Frame(), key); }
    // The frame once it has stayed the same for a moment.
    QImage Still()
    {
        QImage last;
        QImage now;
        RunUntil([&] {
            Pump(250);
            now = ScreenImage(Frame());
            const bool bSame = !now.isNull() && now == last;
            last = now;
            return bSame;
        });
        return now;
    }
};

}  // namespace

TEST_F(ScreenOverlaysRoad, TextsOnTheScreenKeepOffTheLyricLines)
{
    const QString strSongs = Folder("songs");
    QProcess tone;
    tone.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=30",
                          strSongs + "/Still Page.mp3"});
    ASSERT_TRUE(tone.waitForFinished(60000) && tone.exitCode() == 0);
    {
        QFile cdg(strSongs + "/Still Page.cdg");
        ASSERT_TRUE(cdg.open(QIODevice::WriteOnly));
        cdg.write(StillPage(30));
    }
    // The page's own colour lets the screen's background show through: one plain colour behind it.
    ASSERT_TRUE(QDir().mkpath(Root() + "/Utility"));
    ASSERT_TRUE(WriteSolidPicture(Root() + "/Utility/ScreenBG.bmp", 320, 240, kPage));
    ASSERT_TRUE(StartPlayer({strSongs + "/Still Page.mp3"}));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 30000));
    ASSERT_TRUE(RunUntil([&] { return WordRows(ScreenImage(Frame())).size() == 2; }, 20000));
    const QImage idle = Still();
    SaveShot(Frame(), "overlays-idle");
    const auto words = WordRows(idle);
    ASSERT_EQ(words.size(), 2u);
    // A line's rows, with the two rows of each edge the stretch blends into the page.
    const auto overWords = [&](int y) {
        for (const auto& w : words)
            if (y >= w.first - 2 && y < w.second + 2)
                return true;
        return false;
    };

    // The first visible column: the red tile shows at the left edge of the first line.
    int nRed = 0;
    for (int y = words[0].first; y < words[0].second; ++y)
        for (int x = 0; x < idle.width() / 20; ++x)
            nRed += Near(idle.pixel(x, y), kFirst) ? 1 : 0;
    EXPECT_GT(nRed, 0) << "the first column of the lyrics is cut";

    // Nothing typed, nothing reserved: no counter or other text stands on the page.
    int nStray = 0;
    for (int y = 0; y < idle.height(); ++y)
        for (int x = 0; x < idle.width(); ++x)
            if (!overWords(y) && !Near(idle.pixel(x, y), kPage))
                ++nStray;
    EXPECT_EQ(nStray, 0) << "a text is drawn over the page with nothing typed or reserved";

    // A typed number and the tempo notice: drawn, and not on a lyric line.
    const struct {
        const char* pszWhat;
        std::function<void()> fnDo;
    } steps[] = {
        {"typed number", [&] { Type("7"); }},
        {"tempo notice", [&] { Key(Qt::Key_Right); }},
    };
    QImage before = idle;
    for (const auto& step : steps) {
        step.fnDo();
        ASSERT_TRUE(RunUntil([&] { return !ChangedRows(before, ScreenImage(Frame())).empty(); }, 10000))
            << step.pszWhat << " never shows";
        const QImage after = Still();
        const std::vector<int> changed = ChangedRows(idle, after);
        ASSERT_FALSE(changed.empty()) << step.pszWhat;
        for (const int y : changed)
            EXPECT_FALSE(overWords(y)) << step.pszWhat << " stands on a lyric line at row " << y << " of "
                                       << after.height();
        before = after;
    }
    SaveShot(Frame(), "overlays-texts");
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(ScreenOverlaysRoad, AWideVideoShowsWholeOnANarrowerScreen)
{
    // 16:9, its left tenth red, its right tenth blue, green between.
    const QString strVideo = Folder("songs") + "/wide.mp4";
    QProcess clip;
    clip.start("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=green:s=320x180:r=25:d=20", "-f",
                          "lavfi", "-i", "sine=frequency=440:duration=20", "-vf",
                          "drawbox=x=0:y=0:w=32:h=180:color=red:t=fill,drawbox=x=288:y=0:w=32:h=180:color=blue:t=fill",
                          "-pix_fmt", "yuv420p", "-shortest", strVideo});
    ASSERT_TRUE(clip.waitForFinished(60000) && clip.exitCode() == 0);
    ASSERT_TRUE(StartPlayer({strVideo}));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 30000));
    ASSERT_TRUE(RunUntil(
        [&] {
            const QImage f = ScreenImage(Frame());
            return !f.isNull() && Near(f.pixel(f.width() / 2, f.height() / 2), qRgb(0, 128, 0));
        },
        20000));
    const QImage frame = Still();
    SaveShot(Frame(), "wide-video");
    const double dScreen = static_cast<double>(frame.width()) / frame.height();
    ASSERT_LT(dScreen, 1.5) << "the screen is as wide as the video";
    // Both coloured edges are on the screen, each about a tenth of what the video covers.
    const int y = frame.height() / 2;
    int nRed = 0, nBlue = 0, nLeft = frame.width(), nRight = -1;
    for (int x = 0; x < frame.width(); ++x) {
        const QRgb p = frame.pixel(x, y);
        const bool bRed = Near(p, qRgb(255, 0, 0)), bBlue = Near(p, qRgb(0, 0, 255));
        nRed += bRed;
        nBlue += bBlue;
        if (bRed || bBlue || Near(p, qRgb(0, 128, 0))) {
            nLeft = std::min(nLeft, x);
            nRight = std::max(nRight, x);
        }
    }
    const int nShown = nRight - nLeft + 1;
    EXPECT_GT(nRed, nShown / 20) << "the left edge of the video is cut";
    EXPECT_GT(nBlue, nShown / 20) << "the right edge of the video is cut";
    EXPECT_EQ(StopPlayer(), 0);
}
