// The after-song score, ranking and next-singer overlay.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <deque>

#include "screen/d3d/ScreenDevice.h"
#include "screen/overlays/ScoreOverlay.h"
#include "shell/Paths.h"

namespace {

// Distinct colours per sprite cell, so the picture shows which cell a sprite was drawn from.
QRgb DigitColour(int d)
{
    // Red alone carries the digit, in steps of 20: digit 0 gives 10, digit 9 gives 190, and the
    // extra cell 10 gives 210, still within one byte.
    return qRgb(10 + d * 20, 200, 30);
}
QRgb StarColour(int cell)
{
    // Green alone carries the cell, in steps of 40, so cells 0 to 5 give 10 to 210 and can't be
    // taken for a digit, whose green is fixed at 200 and whose blue differs.
    return qRgb(30, 10 + cell * 40, 220);
}
// qRgb sets the top byte to 0xFF, while surface pixels keep their own alpha there, so the checks
// mask this with 0xFFFFFF first.
const QRgb kBackground = qRgb(90, 60, 40);

// Lays out the sheet the overlay cuts its sprites from: digits in a column at x 1, stars at x 150,
// and the 640x480 background at x 250, which makes the width 890. The height sets how many digit
// cells of 113 rows exist: 1130 holds digits 0 to 9, 1243 also holds a cell 10.
QString WriteSpriteImage(int nHeight = 1130)
{
    QImage image(890, nHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    for (int d = 0; d * 113 < nHeight; ++d)
        p.fillRect(1, d * 113, 149, 113, QColor::fromRgb(DigitColour(d)));
    for (int c = 0; c < 6; ++c)
        p.fillRect(150, c * 113, 100, 113, QColor::fromRgb(StarColour(c)));
    p.fillRect(250, 0, 640, 480, QColor::fromRgb(kBackground));
    p.end();
    QDir().mkpath(GetDocumentsAppPath(QStringLiteral("Utility")));
    const QString strPath = GetDocumentsAppPath(QStringLiteral("Utility")) + QStringLiteral("/ScoreNum.bmp");
    // EXPECT is used because a gtest ASSERT returns without a value and would not compile in a
    // function that returns a QString.
    EXPECT_TRUE(image.save(strPath, "BMP"));
    return strPath;
}

quint32 Px(const CScoreOverlay& o, int x, int y)
{
    // Reads the raw 32-bit pixel with alpha in the top byte, which Rgb and Alpha then split.
    // Nothing checks the range, so x and y must lie inside the surface, and the surface must
    // exist.
    return reinterpret_cast<const quint32*>(o.Surface()->constScanLine(y))[x];
}
quint32 Rgb(const CScoreOverlay& o, int x, int y)
{
    return Px(o, x, y) & 0x00FFFFFFu;
}
int Alpha(const CScoreOverlay& o, int x, int y)
{
    return static_cast<int>(Px(o, x, y) >> 24);
}

// Each test gets a new overlay and a newly written sprite sheet. The rewrite matters because one
// test leaves a taller sheet under the same file name.
struct ScoreOverlayTest : ::testing::Test {
    CScoreOverlay overlay;
    std::deque<int> randoms;

    void SetUp() override
    {
        WriteSpriteImage();
        ASSERT_TRUE(overlay.LoadImage(0, 0, QStringLiteral("ScoreNum.bmp")));
        // Scripted numbers are handed out in order, then 0 for good, so a test that sets none
        // still gets the same roll every time.
        overlay.m_fnRand = [this] {
            if (randoms.empty())
                return 0;
            const int n = randoms.front();
            randoms.pop_front();
            return n;
        };
    }
    // Runs the animation to its end as the render step would.
    int RunToEnd()
    {
        // ShowScore leaves this flag false, and Animate returns 0 at once without it, so the loop
        // below would end before its first frame.
        overlay.m_bScoring = true;
        int nFrames = 0;
        // t counts in the units of stopTime, so a digit stopping at 600 needs about 150 steps of
        // 4. The limit of 1000 frames ends the loop if Animate never gets to 0.
        for (int t = 0; overlay.Animate(t) > 0 && nFrames < 1000; t += 4)
            ++nFrames;
        // Lays the background down again, so the sprites of the last rolling frame don't remain
        // beneath the final picture.
        overlay.DrawToDC();
        overlay.Animate(2000);  // all stopped: draws the final picture
        return nFrames;
    }
};

// Without a picture, every drawing call must report 0 rather than touch the null surface.
TEST_F(ScoreOverlayTest, MissingImageLeavesNoPictures)
{
    CScoreOverlay none;
    EXPECT_FALSE(none.LoadImage(0, 0, QStringLiteral("NoSuch.bmp")));
    EXPECT_EQ(none.Surface(), nullptr);
    EXPECT_EQ(none.DrawToDC(), 0);
    EXPECT_EQ(none.SetAlpha(nullptr, 255), 0);
    EXPECT_EQ(none.DrawRanking({QStringLiteral("90 A")}), 0);
    EXPECT_EQ(none.DrawNextSinger({}, 3), 0);
    // A texture of the right size is passed, so the 0 can only come from the missing picture.
    CScreenTexture texture(640, 480, D3DFMT_A8R8G8B8);
    EXPECT_EQ(none.UploadToTexture(&texture), 0);
}

TEST_F(ScoreOverlayTest, StarsForLowScores)
{
    // A star's value is 2 for full, 1 for half and 0 for empty, and the values add up to the
    // score: 7 becomes 2+2+2+1+0. A score of -1 shows the same empty stars as 0.
    const struct {
        int nScore;
        int values[5];
    } cases[] = {
        {10, {2, 2, 2, 2, 2}}, {7, {2, 2, 2, 1, 0}}, {0, {0, 0, 0, 0, 0}}, {-1, {0, 0, 0, 0, 0}}, {1, {1, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nScore);
        overlay.ShowScore(c.nScore);
        EXPECT_TRUE(overlay.m_bStars);
        // ShowScore only prepares the slots; rolling starts when RunToEnd sets the flag.
        EXPECT_FALSE(overlay.m_bScoring);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(overlay.m_slot[k].value, c.values[k]) << k;
        // The stars are then probed at x 210, 270, 330, 390 and 450. For score 7 the colours must
        // be those of cells 4, 4, 4, 2 and 0.
        RunToEnd();
        // Stopped stars show cell 0 (empty), 2 (half) or 4 (full).
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Rgb(overlay, 210 + 60 * k, 286), StarColour(c.values[k] * 2) & 0xFFFFFF) << k;
        // Outside the sprites the background stays.
        EXPECT_EQ(Rgb(overlay, 100, 100), kBackground & 0xFFFFFF);
    }
    overlay.ShowScore(-1);
    EXPECT_TRUE(overlay.m_strFanfare.endsWith(QStringLiteral("/FanfareGong.wmv")));
}

TEST_F(ScoreOverlayTest, DigitsForScoresFromElevenAndTheirFanfares)
{
    // The pairs 84/85 and 94/95 sit on both sides of the fanfare limits. 11 is the lowest score
    // shown in digits, as 10 still gives five full stars.
    const struct {
        int nScore;
        const char* szFanfare;
    } cases[] = {{11, "Fanfare3.wmv"}, {57, "Fanfare3.wmv"}, {84, "Fanfare3.wmv"}, {85, "Fanfare2.wmv"},
                 {94, "Fanfare2.wmv"}, {95, "Fanfare1.wmv"}, {99, "Fanfare1.wmv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nScore);
        // Refilled for each case because the numbers are used up. The first one becomes the start
        // position of slot 0, hence the 500 expected below.
        randoms = {500, 77};
        overlay.ShowScore(c.nScore);
        EXPECT_FALSE(overlay.m_bStars);
        // Slot 0 holds the tens and slot 1 the ones, so 57 gives 5 and 7.
        EXPECT_EQ(overlay.m_slot[0].value, c.nScore / 10);
        EXPECT_EQ(overlay.m_slot[1].value, c.nScore % 10);
        EXPECT_EQ(overlay.m_slot[0].pos, 500);
        EXPECT_EQ(overlay.m_slot[0].stopTime, 600);
        EXPECT_EQ(overlay.m_slot[1].stopTime, 400);
        EXPECT_TRUE(overlay.m_strFanfare.endsWith(QLatin1Char('/') + QLatin1String(c.szFanfare)));
        RunToEnd();
        // x 255 lies inside the tens sprite and x 405 inside the ones. For 84 they show the
        // colours of cells 8 and 4.
        EXPECT_EQ(Rgb(overlay, 255, 280), DigitColour(c.nScore / 10) & 0xFFFFFF);
        EXPECT_EQ(Rgb(overlay, 405, 280), DigitColour(c.nScore % 10) & 0xFFFFFF);
    }
}

TEST_F(ScoreOverlayTest, TensDigitStopsTwoSecondsAfterTheOnes)
{
    overlay.ShowScore(42);
    overlay.m_bScoring = true;
    // The result is the number of slots still rolling when the frame began, so a slot that stops
    // during a frame is counted once more.
    EXPECT_EQ(overlay.Animate(100), 2);
    EXPECT_EQ(overlay.Animate(401), 2);  // the ones stop now, still counted this frame
    EXPECT_TRUE(overlay.m_slot[1].stopped);
    EXPECT_FALSE(overlay.m_slot[0].stopped);
    EXPECT_EQ(overlay.Animate(500), 1);
    EXPECT_EQ(overlay.Animate(601), 1);
    EXPECT_EQ(overlay.Animate(602), 0);
    // All five calls count as frames, including the last one, which returned 0.
    EXPECT_EQ(overlay.m_nFrames, 5);
}

// The step is 20 pixels plus 5 for each full 100 units left until the slot's stop time. The times
// may run backwards here because only the time left matters, and all three lie before the stop at
// 600.
TEST_F(ScoreOverlayTest, RollSlowsAsTheStopNears)
{
    overlay.ShowScore(42);
    overlay.m_bScoring = true;
    overlay.m_slot[0].pos = 0;
    overlay.Animate(0);  // (600 - 0) / 100 = 6: 50 pixels
    EXPECT_EQ(overlay.m_slot[0].pos, 50);
    overlay.Animate(550);  // 0: 20 pixels
    EXPECT_EQ(overlay.m_slot[0].pos, 70);
    overlay.Animate(380);  // 2: 30 pixels
    EXPECT_EQ(overlay.m_slot[0].pos, 100);
}

TEST_F(ScoreOverlayTest, AnimateDoesNothingWithoutScoringOrInFanfareFolderMode)
{
    overlay.ShowScore(50);
    overlay.DrawToDC();
    // Surface() points at the overlay's own image, so without a copy the later comparison would
    // set the picture against itself.
    const QImage before = overlay.Surface()->copy();
    EXPECT_EQ(overlay.Animate(10), 0);
    overlay.m_bScoring = true;
    // Folder mode wins over the scoring flag: even with both set, nothing is drawn and no frame is
    // counted.
    overlay.m_bFanfareFolder = true;
    EXPECT_EQ(overlay.Animate(10), 0);
    EXPECT_EQ(*overlay.Surface(), before);
    EXPECT_EQ(overlay.m_nFrames, 0);
}

TEST_F(ScoreOverlayTest, ScoreOfHundredDoesNotReadPastTheImage)
{
    // The tens value is 100 / 10 = 10. Its cell would begin at row 1130, just past the last row,
    // 1129.
    overlay.ShowScore(100);
    EXPECT_EQ(overlay.m_slot[0].value, 10);
    RunToEnd();
    // No tens cell in a 1130-row image: the tens sprite leaves the background.
    EXPECT_EQ(Rgb(overlay, 255, 280), kBackground & 0xFFFFFF);
    // The missing tens cell must not stop the ones digit from being drawn.
    EXPECT_EQ(Rgb(overlay, 405, 280), DigitColour(0) & 0xFFFFFF);

    // An image that provides the cell shows it.
    WriteSpriteImage(1243);
    CScoreOverlay tall;
    ASSERT_TRUE(tall.LoadImage(0, 0, QStringLiteral("ScoreNum.bmp")));
    tall.m_fnRand = [] { return 0; };
    tall.ShowScore(100);
    tall.m_bScoring = true;
    tall.DrawToDC();
    // 5000 lies past both stop times. The first call brings the slots to rest and the second draws
    // them in their final place.
    tall.Animate(5000);
    tall.Animate(5000);
    EXPECT_EQ(Rgb(tall, 255, 280), DigitColour(10) & 0xFFFFFF);
}

TEST_F(ScoreOverlayTest, BackgroundAlphaAndUpload)
{
    ASSERT_EQ(overlay.DrawToDC(), 1);
    // Px compares the whole pixel, so this also shows that DrawToDC leaves alpha at 0.
    EXPECT_EQ(Px(overlay, 0, 0), kBackground & 0xFFFFFF);
    EXPECT_EQ(Px(overlay, 639, 479), kBackground & 0xFFFFFF);
    const QRect r(10, 20, 5, 5);  // 10..14 x 20..24, corners included
    ASSERT_EQ(overlay.SetAlpha(&r, 0x40), 1);
    EXPECT_EQ(Alpha(overlay, 10, 20), 0x40);
    EXPECT_EQ(Alpha(overlay, 14, 24), 0x40);
    EXPECT_EQ(Alpha(overlay, 15, 24), 0);
    // A null rectangle means the whole surface. Inside the earlier rectangle the alpha becomes
    // 0x40 | 0x81 = 0xC1.
    overlay.SetAlpha(nullptr, 0x81);
    EXPECT_EQ(Alpha(overlay, 12, 22), 0xC1);  // ORed, not set
    EXPECT_EQ(Alpha(overlay, 300, 300), 0x81);

    CScreenTexture texture(640, 480, D3DFMT_A8R8G8B8);
    ASSERT_EQ(overlay.UploadToTexture(&texture), 1);
    EXPECT_EQ(texture.Image().pixel(12, 22), Px(overlay, 12, 22));
    EXPECT_EQ(texture.Image().pixel(639, 479), Px(overlay, 639, 479));
    // The upload demands a texture of matching size and neither scales nor crops; a null texture
    // also gives 0.
    CScreenTexture wrongSize(320, 240, D3DFMT_A8R8G8B8);
    EXPECT_EQ(overlay.UploadToTexture(&wrongSize), 0);
    EXPECT_EQ(overlay.UploadToTexture(nullptr), 0);
}

TEST_F(ScoreOverlayTest, RankingPanelAlphaAndRows)
{
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("%1 Singer %2").arg(50 + i).arg(i);
    ASSERT_EQ(overlay.DrawRanking(lines), 1);
    // Outside the panel: brush colour, fully clear.
    EXPECT_EQ(Px(overlay, 5, 5), 0x00628ACEu);
    // Panel and header band alphas, grid lines opaque.
    EXPECT_EQ(Alpha(overlay, 45, 22), 0x74);
    EXPECT_EQ(Alpha(overlay, 580, 455), 0x50);
    // x 40 and x 100 are vertical grid lines and y 100 is a horizontal one, the bottom of the
    // first 40-pixel row.
    EXPECT_EQ(Alpha(overlay, 40, 300), 0xFF);
    EXPECT_EQ(Alpha(overlay, 100, 300), 0xFF);
    EXPECT_EQ(Alpha(overlay, 300, 100), 0xFF);
    EXPECT_EQ(Rgb(overlay, 300, 100), 0x628ACEu);
    // The newest result (line 0, score 50) is the lowest of twelve: not among the ten shown, so no
    // band is highlighted.
    for (int y = 61; y < 460; ++y)
        ASSERT_NE(Alpha(overlay, 41, y), 0xD6) << y;
}

TEST_F(ScoreOverlayTest, RankingHighlightsTheNewestAndOrdersScoresAsNumbers)
{
    ASSERT_EQ(overlay.DrawRanking(
                  {QStringLiteral("85.0 Newest"), QStringLiteral("9.5 Low"), QStringLiteral("92.5 Top")}),
              1);
    // 92.5 first, 85.0 second (the newest: its band is raised), 9.5 third; as text 85.0 would be last.
    EXPECT_EQ(Alpha(overlay, 510, 102), 0xD6);
    // Rows are 40 pixels apart, so y 62, 102 and 142 fall in rows one to three. x 510 is right of
    // these short names, so only the band's own alpha is read.
    EXPECT_EQ(Alpha(overlay, 510, 62), 0x50);
    EXPECT_EQ(Alpha(overlay, 510, 142), 0x50);
    // Every row band holds its rank number: opaque text pixels inside the rank cells of rows 4..10.
    for (int r = 3; r < 10; ++r) {
        // Opacity alone doesn't prove text, since grid lines are opaque too; the colour must also
        // differ from theirs.
        bool bText = false;
        for (int y = 61 + 40 * r; y < 99 + 40 * r && !bText; ++y)
            for (int x = 41; x < 99 && !bText; ++x)
                bText = Alpha(overlay, x, y) == 0xFF && Rgb(overlay, x, y) != 0x628ACEu;
        EXPECT_TRUE(bText) << r;
        // ... and no name text in those rows.
        bool bName = false;
        // x 105 to 514 stays clear of the grid line at x 100 and of the score column, so any
        // opaque pixel here would be part of a name.
        for (int y = 61 + 40 * r; y < 99 + 40 * r && !bName; ++y)
            for (int x = 105; x < 515 && !bName; ++x)
                bName = Alpha(overlay, x, y) == 0xFF;
        EXPECT_FALSE(bName) << r;
    }
}

TEST_F(ScoreOverlayTest, LongNamesAreShortenedToTheNameColumn)
{
    // The long name comes second in the list but has the higher score, so it takes row 0, and the
    // newest line with score 1 goes below it.
    ASSERT_EQ(overlay.DrawRanking({QStringLiteral("1 Old"), QStringLiteral("99 ") + QString(80, QLatin1Char('W'))}), 1);
    // Row 0 holds the long name: its text ends before the score column at x 520 but fills most of it.
    int nRight = 0;
    // Finds the rightmost text pixel of row 0. Reaching past x 440 shows that the name was not cut
    // much shorter than the column allows.
    for (int y = 61; y < 99; ++y)
        for (int x = 101; x < 520; ++x)
            if (Alpha(overlay, x, y) == 0xFF && Rgb(overlay, x, y) != 0x628ACEu)
                nRight = std::max(nRight, x);
    EXPECT_GT(nRight, 440);
    EXPECT_LE(nRight, 105 + 415 + 1);
}

TEST_F(ScoreOverlayTest, NextSingerPanelSpansByRowCount)
{
    // A header and n rows of 60 pixels each are centred on y 240. Three rows make 240 pixels, from
    // 120 to 360; five make 360, from 60 to 420. nBottom is the first row below the panel.
    const struct {
        int n;
        int nTop;
        int nBottom;
    } cases[] = {{3, 120, 360}, {5, 60, 420}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        ASSERT_EQ(overlay.DrawNextSinger({QStringLiteral("000123|Song|Artist|Ann|Album")}, c.n), 1);
        EXPECT_EQ(Alpha(overlay, 300, c.nTop - 1), 0);
        EXPECT_EQ(Alpha(overlay, 300, c.nTop), 0xFF);
        EXPECT_EQ(Alpha(overlay, 300, c.nBottom - 1), 0xFF);
        EXPECT_EQ(Alpha(overlay, 300, c.nBottom), 0);
        // The header band has alpha 0x74 and the body 0x50, as in the ranking table.
        EXPECT_EQ(Alpha(overlay, 45, c.nTop + 2), 0x74);
        EXPECT_EQ(Alpha(overlay, 45, c.nBottom - 3), 0x50);
        EXPECT_EQ(Alpha(overlay, 80, c.nTop + 90), 0xFF);
        // The singer is drawn in yellow from x 85 on the first row.
        bool bYellow = false;
        for (int y = c.nTop + 60; y < c.nTop + 120 && !bYellow; ++y)
            for (int x = 85; x < 200 && !bYellow; ++x) {
                // The limits leave room for softened glyph edges: red and green must be nearly
                // full and blue nearly absent.
                const quint32 p = Rgb(overlay, x, y);
                bYellow = ((p >> 16) & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && (p & 0xFF) < 0x40;
            }
        EXPECT_TRUE(bYellow);
        // Rows without an item stay empty.
        for (int y = c.nTop + 121; y < c.nBottom - 1; ++y)
            for (int x = 82; x < 598; ++x)
                if (y % 60 != c.nTop % 60) {
                    // Lines where y % 60 equals that of the panel's top are the horizontal grid
                    // lines and are skipped, such as y 300 for three rows.
                    ASSERT_EQ(Alpha(overlay, x, y), 0x50) << x << "," << y;
                }
    }
}

TEST_F(ScoreOverlayTest, FanfareFolderPicks)
{
    const QString strFolder = GetDocumentsAppPath(QStringLiteral("fanfare"));
    QDir().mkpath(strFolder);
    // Files left by an earlier run would change the count of 2 expected below.
    for (const QString& n : QDir(strFolder).entryList(QDir::Files))
        QFile::remove(strFolder + '/' + n);
    // The match ignores case, so "b.AVI" counts, while the text file does not.
    for (const char* n : {"a.mp4", "b.AVI", "notes.txt"}) {
        QFile f(strFolder + '/' + QLatin1String(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile w(GetDocumentsAppPath(QStringLiteral("Utility")) + QStringLiteral("/WelcomeVideo.mp4"));
    ASSERT_TRUE(w.open(QIODevice::WriteOnly));
    w.close();

    CScoreOverlay o;
    o.m_fnRand = [] { return 0; };
    EXPECT_EQ(o.ScanFanfareFolder(), 2);
    EXPECT_TRUE(o.m_strWelcomeVideo.endsWith(QStringLiteral("/WelcomeVideo.mp4")));
    // An entry is the full path and the bare file name, joined by a bar.
    EXPECT_EQ(o.m_arrFanfare[0], strFolder + QStringLiteral("/a.mp4|a.mp4"));
    o.m_strFanfare = QStringLiteral("score.wmv");
    EXPECT_EQ(o.PickFanfareFile(), QStringLiteral("score.wmv"));  // folder mode off
    o.m_bFanfareFolder = true;
    // Two files alternate.
    EXPECT_EQ(o.PickFanfareFile(), o.m_arrFanfare[1]);
    EXPECT_EQ(o.PickFanfareFile(), o.m_arrFanfare[0]);
    EXPECT_EQ(o.PickFanfareFile(), o.m_arrFanfare[1]);

    // Three or more: never the same twice in a row.
    o.m_arrFanfare << QStringLiteral("c|c") << QStringLiteral("d|d");
    int n = 0;
    // The numbers run 0, 0, 1, 1, 2, 2, 3, 3, so a pick that used them directly would name the
    // same file twice in a row.
    o.m_fnRand = [&n] { return (n++ / 2) % 4; };  // repeats each number once
    QString strLast = o.PickFanfareFile();
    for (int i = 0; i < 20; ++i) {
        const QString strNext = o.PickFanfareFile();
        EXPECT_NE(strNext, strLast);
        strLast = strNext;
    }
}

}  // namespace
