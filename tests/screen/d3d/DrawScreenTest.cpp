/*
 * Checks the main screen window from its state to finished pixels. A test sets fields in
 * FakeFrame's state, loads textures or text, calls Render and examines the copy surface that
 * Render leaves behind. The device's present count tells whether a frame was drawn or skipped.
 * Size changes and full-screen switches only schedule a reset; until OnTimer has carried it out,
 * Render draws nothing, so the tests call the timer handler themselves. Further tests cover device
 * loss, dragging and the capture region kept in the registry.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include <set>

#include "platform/RegistryStore.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/ScreenTestSupport.h"
#include "common/TestUtil.h"

using screentest::BoundsNot;
using screentest::FakeFrame;
using screentest::Rgb;

namespace {

// Written without alpha, to be compared with what Rgb and BoundsNot work on.
constexpr QRgb kGreen = 0x00FF00u, kRed = 0xFF0000u, kBlue = 0x0000FFu;

// Describes a 32-bit picture; 40 is the size of the header structure itself. h may be negative,
// which in this format gives the row order, so textures have to use its absolute value.
BITMAPINFOHEADER Header(int w, int h)
{
    BITMAPINFOHEADER bih{};
    bih.biSize = 40;
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    return bih;
}

// Opens the main screen at 320 x 240 with neither background nor jukebox texts, so a frame is
// black unless a test asks for something.
class DrawScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(screen.CreateScreen(), 1);
        ResizeTo(320, 240);
        frame.state.m_bProgramMode = FALSE;  // no jukebox texts unless a test asks
        frame.state.m_nBackgroundMode = 0;
    }

    // Takes the window through a complete size change: the events deliver the new size and
    // schedule the reset, and the timer call carries it out. Skipping the last step would leave a
    // reset pending and Render would do nothing.
    void ResizeTo(int w, int h)
    {
        screen.resize(w, h);
        QApplication::processEvents();
        screen.OnTimer(1);  // the deferred reset
        ASSERT_FALSE(screen.IsResetPending());
        ASSERT_EQ(screen.GetViewportRect(), (ScreenRect{0, 0, w, h}));
    }

    // Renders one frame and returns the copy that the other windows would be given. The image is
    // null when there is no copy surface.
    QImage Frame()
    {
        screen.Render();
        const CScreenSurface* copy = screen.GetCopySurface();
        return copy ? copy->Image() : QImage();
    }

    // Goes through a real file, and PNG keeps the colour exactly. SetPictureFile only takes the
    // file in; the texture exists after PreparePicture, so the two calls have to stay in this
    // order.
    void SetPicture(int w, int h, QRgb rgb)
    {
        const QString strPath = kttest::MakeTempFolder(QStringLiteral("pic")) + QStringLiteral("/bg.png");
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(0xFF000000u | rgb);
        ASSERT_TRUE(img.save(strPath));
        ASSERT_EQ(screen.SetPictureFile(strPath), 0);
        screen.PreparePicture();
        ASSERT_NE(screen.PictureTexture(), nullptr);
    }

    // A CD+G picture: colour 0 black (transparent over the background), one red tile at row 5,
    // column 10.
    void LoadLyrics()
    {
        cdgtest::Stream s;
        s.Add(cdgtest::LoadColours(false, {0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF}));
        s.Add(cdgtest::MemoryPreset(0, 0));
        // Row 5 and column 10 with tiles of 6 x 12 pixels put its top left corner at x = 60, y =
        // 60.
        s.Add(cdgtest::Tile(false, 0, 1, 5, 10, cdgtest::SolidRows()));
        const auto& bytes = s.Bytes();
        ASSERT_TRUE(decoder.LoadMemory(bytes.data(), bytes.size()));
        decoder.Decode(1000);
        // 300 x 216 is the full CD+G picture. The texture has to exist before the decoder can draw
        // into its image.
        ASSERT_EQ(screen.CreateLyricTexture(Header(300, 216), TRUE), 1);
        ASSERT_EQ(decoder.DrawToTexture(&screen.LyricTexture()->m_pTexture->Image(), true), 1);
    }

    // Stays above the screen, so that it is destroyed after the window that uses it.
    FakeFrame frame;
    CDrawScreen screen;
    CTctDecode decoder;
};

}  // namespace

TEST_F(DrawScreenTest, EmptyBackgroundGivesABlackFrame)
{
    const QImage img = Frame();
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(320, 240));
    EXPECT_TRUE(BoundsNot(img, 0).isNull());
    // A drawn frame without content and a missing copy surface are both reported as black.
    EXPECT_TRUE(screen.IsFrameBlack());
    // The window shows the same frame.
    EXPECT_EQ(screen.GetD3DHelper()->GetD3Device()->FrontBuffer().pixel(5, 5), img.pixel(5, 5));
}

TEST_F(DrawScreenTest, PictureBackgroundStretchedCentredOrFitted)
{
    frame.state.m_nBackgroundMode = 1;
    SetPicture(50, 40, kGreen);
    QImage img = Frame();
    EXPECT_EQ(Rgb(img, 0, 0), kGreen);
    EXPECT_EQ(Rgb(img, 319, 239), kGreen);
    EXPECT_FALSE(screen.IsFrameBlack());

    // With a custom background entry: doubled while both sides stay below the screen (200 x 160).
    frame.state.m_strCustomBackground = QStringLiteral("custom.jpg");
    img = Frame();
    // 50 x 40 doubles to 100 x 80 and 200 x 160; the next step, 400 x 320, would exceed the
    // screen. The margins are (320 - 200) / 2 = 60 and (240 - 160) / 2 = 40.
    EXPECT_EQ(BoundsNot(img, 0), QRect(60, 40, 200, 160));

    // Fitted picture: the smaller scale of the two sides, centred.
    frame.state.m_nBackgroundFit = 1;
    SetPicture(100, 50, kGreen);
    img = Frame();
    // The scales are 320 / 100 = 3.2 and 240 / 50 = 4.8. The smaller one gives 320 x 160, which
    // leaves 40 rows free above and below.
    EXPECT_EQ(BoundsNot(img, 0), QRect(0, 40, 320, 160));
}

TEST_F(DrawScreenTest, LyricsShowWhilePlayingOrPausedOverTheBackground)
{
    frame.state.m_nBackgroundMode = 1;
    SetPicture(8, 8, kGreen);
    LoadLyrics();
    frame.state.m_nScreenKind = 1;
    // Taken from the decoder and not written out, because the 12-bit colour is widened there. The
    // mask removes alpha for the comparison with Rgb.
    const QRgb kLyric = decoder.ArgbPalette()[1] & 0x00FFFFFFu;  // 12-bit red as the decoder widens it
    ASSERT_GT(qRed(kLyric), 0xE0);
    // The tile covers x 60..65, y 60..71 of 300 x 216: its middle on a 320 x 240 screen.
    const QPoint tile(static_cast<int>(63 * 320 / 300.0), static_cast<int>(66 * 240 / 216.0));
    // States 1 and 2 both show the lyrics; state 0 below hides them and leaves only the picture.
    for (int nState : {1, 2}) {
        frame.state.m_nPlayState = nState;
        const QImage img = Frame();
        EXPECT_EQ(Rgb(img, tile.x(), tile.y()), kLyric) << nState;
        EXPECT_EQ(Rgb(img, 300, 220), kGreen) << nState;  // transparent colour 0 lets the picture through
    }
    frame.state.m_nPlayState = 0;
    EXPECT_EQ(Rgb(Frame(), tile.x(), tile.y()), kGreen);
    frame.state.m_nPlayState = 1;
    // Even while playing, the lyrics disappear when m_bForeground is off.
    frame.state.m_bForeground = FALSE;
    EXPECT_EQ(Rgb(Frame(), tile.x(), tile.y()), kGreen);
    // The point filter keeps the tile's edge hard.
    frame.state.m_bForeground = TRUE;
    frame.state.m_nZoomFilter = 0;
    const QImage hard = Frame();
    std::set<QRgb> colours;
    // On the screen the tile reaches from x = 64 to about 70, so 55 to 79 crosses both of its
    // edges. A smoothed edge would add a mixed colour to the set.
    for (int x = 55; x < 80; ++x)
        colours.insert(Rgb(hard, x, tile.y()));
    EXPECT_EQ(colours, (std::set<QRgb>{kGreen, kLyric}));
}

TEST_F(DrawScreenTest, VideoReplacesBackgroundAndLyrics)
{
    LoadLyrics();
    ASSERT_EQ(screen.CreateVideoTexture(Header(64, -32)), 1);  // bottom-up header: absolute height
    // The header says -32; the texture has to get 32 rows.
    ASSERT_EQ(screen.VideoTexture()->m_nHeight, 32u);
    screen.VideoTexture()->m_pTexture->Image().fill(0xFF0000FFu);
    frame.state.m_nPlayState = 1;
    frame.state.m_nScreenKind = 2;
    QImage img = Frame();
    EXPECT_TRUE(BoundsNot(img, kBlue).isNull());  // stretched over everything, no lyrics on top
    frame.state.m_nBackgroundFit = 2;
    img = Frame();
    // 64 x 32 scales by 320 / 64 = 5 or 240 / 32 = 7.5. With 5 it becomes 320 x 160, centred with
    // 40 rows above. For video this is checked with fit value 2, for the picture above with 1.
    EXPECT_EQ(BoundsNot(img, 0), QRect(0, 40, 320, 160));
    // Stopped: the background again (none).
    frame.state.m_nPlayState = 0;
    frame.state.m_nBackgroundFit = 0;
    EXPECT_TRUE(Frame().pixel(160, 120) == 0xFF000000u);
}

TEST_F(DrawScreenTest, CameraBackgroundAndScoreOverlay)
{
    ASSERT_EQ(screen.CreateCameraTexture(Header(32, -24)), 1);
    screen.CameraTexture()->m_pTexture->Image().fill(0xFFFF0000u);
    frame.state.m_nBackgroundMode = 2;
    EXPECT_EQ(Rgb(Frame(), 10, 10), kRed);

    // The score texture is there without a call to create it here, as the fixture's screen has
    // already been opened.
    ASSERT_NE(screen.ScoreTexture(), nullptr);
    screen.ScoreTexture()->m_pTexture->Image().fill(0xFF0000FFu);
    frame.state.m_bScoreOverlay = TRUE;
    EXPECT_EQ(Rgb(Frame(), 10, 10), kRed);  // neither "shown" flag
    // The overlay needs m_bScoreOverlay together with a "shown" flag; either one alone must not
    // cover the background.
    frame.state.m_bNextSingerShown = TRUE;
    EXPECT_EQ(Rgb(Frame(), 10, 10), kBlue);
}

TEST_F(DrawScreenTest, CentredBandIsDrawnWhereItsLayoutSays)
{
    CTextBand& band = frame.state.m_arrTextBands[0];
    // m_nIndex picks the texture and the layout. It is independent of the band's place in
    // m_arrTextBands: here entry 0 uses number 1.
    band.m_nIndex = 1;
    band.m_bCentred = TRUE;
    band.m_fPlacement = -1;
    band.m_fVertical = 0.5f;
    ASSERT_EQ(screen.RenderOutlineText(band, {QStringLiteral("HELLO|Arial,20,FFFFFF,0000FF,1,0|00FFFF,FF0000,000000")}),
              0);
    const TextBandLayout& L = screen.BandLayout(1);
    ASSERT_NE(screen.TextTexture(1), nullptr);
    EXPECT_EQ(L.m_nMode, -1);
    EXPECT_EQ(L.m_nTextWidth, static_cast<int>(screen.TextTexture(1)->m_nWidth));
    // The text is centred on the 320 pixels, but its left edge does not go below 20, so a text
    // wider than 280 starts at 20.
    EXPECT_EQ(L.m_rcDest.left, std::max(20, (320 - L.m_nTextWidth) / 2));
    // 0.5 of the screen height of 240.
    EXPECT_EQ(L.m_rcDest.top, 120);
    EXPECT_EQ(L.m_rcDest.Height(), L.m_nTextHeight);
    // Inactive: nothing.
    EXPECT_TRUE(BoundsNot(Frame(), 0).isNull());
    // Rendering the text only prepares the texture and the layout. The band shows once it is
    // active and its countdown runs.
    band.m_bActive = TRUE;
    band.m_nCountdown = 10;
    const QRect drawn = BoundsNot(Frame(), 0);
    ASSERT_FALSE(drawn.isNull());
    const QRect dest(L.m_rcDest.left, L.m_rcDest.top, L.m_rcDest.Width(), L.m_rcDest.Height());
    EXPECT_TRUE(dest.contains(drawn)) << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height();
    // Being inside the rectangle would also hold for a few stray pixels; this makes sure that most
    // of the text is there.
    EXPECT_GT(drawn.width(), L.m_nTextWidth / 2);
}

TEST_F(DrawScreenTest, TextIsOutlinedWithAGradientFill)
{
    CTextBand band;
    band.m_nIndex = 0;
    band.m_bCentred = TRUE;
    band.m_fPlacement = -1;
    // Red to green gradient, blue outline.
    ASSERT_EQ(screen.RenderOutlineText(band, {QStringLiteral("IIII|Arial,40,0000FF,FF0000,1,0|00FF00,FF0000,000000")}),
              0);
    const QImage& t = screen.TextTexture(0)->m_pTexture->Image();
    const QRect ink = BoundsNot(t.convertToFormat(QImage::Format_RGB32), 0);
    ASSERT_FALSE(ink.isNull());
    // Down the middle of the first letter: red at the top, green at the bottom, blue outline above.
    int nTopRed = 0, nBottomGreen = 0, nBlue = 0;
    for (int x = 0; x < t.width(); ++x) {
        for (int y = 0; y < t.height(); ++y) {
            const QRgb p = t.pixel(x, y);
            // Pixels below alpha 250 are blends at smoothed edges and would blur the colour
            // counts.
            if (qAlpha(p) < 250)
                continue;
            if (qRed(p) > 200 && qGreen(p) < 60 && y < t.height() / 2)
                ++nTopRed;
            if (qGreen(p) > 200 && qRed(p) < 60 && y > t.height() / 2)
                ++nBottomGreen;
            if (qBlue(p) > 200 && qRed(p) < 40 && qGreen(p) < 40)
                ++nBlue;
        }
    }
    // The limits are low on purpose: they prove that each colour is present in its place without
    // depending on the exact letter shapes of the installed font.
    EXPECT_GT(nTopRed, 10);
    EXPECT_GT(nBottomGreen, 10);
    EXPECT_GT(nBlue, 50);
    EXPECT_EQ(qAlpha(t.pixel(0, 0)), 0);  // transparent canvas around it
}

TEST_F(DrawScreenTest, RowsEndAtTheLineBreakMarker)
{
    CTextBand band;
    ASSERT_EQ(screen.RenderOutlineText(band, {QStringLiteral("ONE|Arial,20,FFFFFF,000000,1,0")}), 0);
    // The size of a single row is the measure for the two-part texts below, so no pixel sizes of a
    // font are written into the test.
    const int nOneRowH = screen.BandLayout(0).m_nTextHeight;
    const int nOneRowW = screen.BandLayout(0).m_nTextWidth;
    // The marker is the two characters backslash and n, not a real line feed. It ends the row, so
    // the second part goes below: the height grows and the width stays about the same.
    ASSERT_EQ(screen.RenderOutlineText(band, {QStringLiteral("ONE\\n|Arial,20,FFFFFF,000000,1,0"),
                                              QStringLiteral("ONE|Arial,20,FFFFFF,000000,1,0")}),
              0);
    EXPECT_GT(screen.BandLayout(0).m_nTextHeight, nOneRowH * 3 / 2);
    EXPECT_LT(screen.BandLayout(0).m_nTextWidth, nOneRowW + 4);
    ASSERT_EQ(screen.RenderOutlineText(band, {QStringLiteral("ONE|Arial,20,FFFFFF,000000,1,0"),
                                              QStringLiteral("ONE|Arial,20,FFFFFF,000000,1,0")}),
              0);
    // Without the marker the parts stand side by side: now the width grows and the height stays
    // that of one row.
    EXPECT_GT(screen.BandLayout(0).m_nTextWidth, nOneRowW * 3 / 2);
    EXPECT_LT(screen.BandLayout(0).m_nTextHeight, nOneRowH + 4);
}

TEST_F(DrawScreenTest, ScaledBandBlinksOffEveryEighthTick)
{
    CTextBand& band = frame.state.m_arrTextBands[1];
    band.m_nIndex = 2;
    band.m_bCentred = TRUE;
    band.m_fPlacement = 0.5f;
    band.m_fVertical = 0.25f;
    ASSERT_EQ(screen.RenderOutlineText(band, {QStringLiteral("BLINK|Arial,16,FFFFFF,0000FF,1,0|FFFFFF,FF0000,000000")}),
              0);
    const TextBandLayout& L = screen.BandLayout(2);
    EXPECT_EQ(L.m_nMode, -2);
    // This mode is laid out in a space 480 units high: 0.25 x 480 = 120, plus twice the text
    // height. The drawn result is scaled by 240 / 480 further down.
    EXPECT_EQ(L.m_rcDest.top, 120 + 2 * L.m_nTextHeight);
    EXPECT_EQ(L.m_rcDest.Height(), 2 * L.m_nTextHeight);
    band.m_bActive = TRUE;
    // 16 is a multiple of 8, so the text is hidden for this tick; at 15 it is visible again.
    band.m_nCountdown = 16;
    EXPECT_TRUE(BoundsNot(Frame(), 0).isNull());
    band.m_nCountdown = 15;
    const QRect drawn = BoundsNot(Frame(), 0);
    ASSERT_FALSE(drawn.isNull());
    // Design units scaled to the 320 x 240 screen.
    EXPECT_GE(drawn.top(), L.m_rcDest.top * 240 / 480 - 1);
    EXPECT_LE(drawn.bottom(), L.m_rcDest.bottom * 240 / 480 + 1);
}

TEST_F(DrawScreenTest, BandSlidesInFromTheRightAndRestartsWhenNarrow)
{
    CTextBand& band = frame.state.m_arrTextBands[2];
    band.m_nIndex = 0;
    band.m_fVertical = -1.0f;  // measured to the bottom edge
    ASSERT_EQ(screen.RenderOutlineText(band, {QStringLiteral("A LONG SLIDING MESSAGE|Arial,20,FFFFFF,0000FF,1,0")}), 0);
    // A reference to the live layout: it follows each frame, and the test also writes to it
    // further down.
    TextBandLayout& L = screen.BandLayout(0);
    EXPECT_EQ(L.m_nMode, 0);
    // The text starts just outside the right edge and comes in with the first step.
    EXPECT_EQ(L.m_rcDest.left, 320);
    EXPECT_EQ(L.m_rcDest.bottom, 240);
    band.m_bActive = TRUE;
    band.m_nCountdown = 40;
    QRect drawn = BoundsNot(Frame(), 0);
    // One step is 24 pixels: 320 - 24 = 296, and at the next countdown value 296 - 24 = 272.
    EXPECT_EQ(L.m_rcDest.left, 296);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_GE(drawn.left(), 296);
    // The step depends on a changed countdown, not on a drawn frame, so extra redraws can't speed
    // the text up.
    Frame();  // same countdown: no step
    EXPECT_EQ(L.m_rcDest.left, 296);
    band.m_nCountdown = 39;
    Frame();
    EXPECT_EQ(L.m_rcDest.left, 272);

    // A text narrower than 24 pixels that reached the left edge starts again from the right.
    L.m_nTextWidth = 20;
    L.m_rcDest.left = 0;
    L.m_rcDest.right = 20;
    band.m_nCountdown = 38;
    // After the restart left and right are both 320. The rectangle is empty and this frame shows
    // nothing.
    EXPECT_TRUE(BoundsNot(Frame(), 0).isNull());
    EXPECT_EQ(L.m_nMode, 0);
    EXPECT_EQ(L.m_rcDest.left, 320);
    EXPECT_EQ(L.m_rcDest.right, 320);
}

TEST_F(DrawScreenTest, DimmingKeepsOnlyTheTopBitOfAlpha)
{
    CTextBand band;
    ASSERT_EQ(screen.RenderOutlineText(band, {QStringLiteral("DIM|Arial,20,FFFFFF,0000FF,1,0")}), 0);
    QImage& t = screen.TextTexture(0)->m_pTexture->Image();
    // Alpha 0xFF has the top bit set and becomes 0x80, while 0x7F lacks it and becomes 0. The
    // colour bytes 123456 stay the same in both cases.
    t.setPixel(0, 0, 0xFF123456u);
    t.setPixel(1, 0, 0x7F123456u);
    screen.DimTextOverlay(0);
    EXPECT_EQ(t.pixel(0, 0), 0x80123456u);
    EXPECT_EQ(t.pixel(1, 0), 0x00123456u);
    screen.DimTextOverlay(3);  // no texture: nothing happens
}

TEST_F(DrawScreenTest, ProgramModeOffLeavesOnlyTheNotice)
{
    // Coin state, reserve list and standby text are all asked for, yet each of them needs program
    // mode. Only the notice is drawn without it.
    frame.state.m_bCoinMode = TRUE;
    frame.state.m_bReserveMode = TRUE;
    frame.state.m_strStandbyText = QStringLiteral("WELCOME");
    EXPECT_TRUE(BoundsNot(Frame(), 0).isNull());
    frame.state.m_bNotice = TRUE;
    frame.state.m_strNotice = QStringLiteral("NOTE|second");
    const QRect drawn = BoundsNot(Frame(), 0);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_LT(drawn.bottom(), 120);
    // 320 / 30 = 10 is the left margin; the notice also has to stay in the upper half.
    EXPECT_GE(drawn.left(), 320 / 30);
}

TEST_F(DrawScreenTest, CoinStateIsRightAligned)
{
    frame.state.m_bProgramMode = TRUE;
    // Keeps the standby texts away, so the measured rectangle belongs to the coin state alone.
    frame.state.m_bSuppressStandby = TRUE;
    frame.state.m_bCoinMode = TRUE;
    const QRect drawn = BoundsNot(Frame(), 0);  // "FREE"
    ASSERT_FALSE(drawn.isNull());
    EXPECT_GT(drawn.left(), 160);
    // 0.95 x 320 = 304 is the right edge of the text itself.
    EXPECT_LE(drawn.right(), static_cast<int>(0.95 * 320) + 10);  // outline and shadow past the edge
    EXPECT_LT(drawn.bottom(), 80);
}

TEST_F(DrawScreenTest, MoreThanEightQueuedNumbersShowPlusN)
{
    frame.state.m_bProgramMode = TRUE;
    frame.state.m_bSuppressStandby = TRUE;
    frame.state.m_bReserveMode = TRUE;
    // Counts clearly magenta pixels. They appear only once the list is longer than eight, so they
    // identify the "+N" mark without reading its text.
    auto countMagenta = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) > 200;
            }
        return n;
    };
    frame.state.m_arrQueuedNumbers = {1, 2, 3, 4, 5, 6, 7, 8};
    const QImage eight = Frame();
    EXPECT_FALSE(BoundsNot(eight, 0).isNull());
    EXPECT_EQ(countMagenta(eight), 0);
    // The ninth number crosses the limit; with exactly eight there must be no mark.
    frame.state.m_arrQueuedNumbers.push_back(9);
    EXPECT_GT(countMagenta(Frame()), 5);
}

TEST_F(DrawScreenTest, PowerPromptTellsTheTouchListAndBlinks)
{
    frame.state.m_bProgramMode = TRUE;
    frame.state.m_bPowerPrompt = TRUE;
    frame.state.m_bPowerShown = TRUE;
    frame.state.m_strPowerCode = QStringLiteral("12");
    frame.state.m_nPlayState = 1;
    frame.state.m_nSelectedNumber = 123;
    // Each rendered frame sends one message and advances m_nPowerBlink. The middle field therefore
    // reads 0 in the first message and 1 in the second, and the counter ends at 2.
    Frame();
    Frame();
    ASSERT_EQ(frame.sent.size(), 2u);
    EXPECT_EQ(frame.sent[0].first, 1005u);
    EXPECT_EQ(frame.sent[0].second, QStringLiteral("Power(1,0,12)"));
    EXPECT_EQ(frame.sent[1].second, QStringLiteral("Power(1,1,12)"));
    EXPECT_EQ(frame.state.m_nPowerBlink, 2);
}

TEST_F(DrawScreenTest, LostDeviceIsResetAndDrawingGoesOn)
{
    frame.state.m_nBackgroundMode = 1;
    SetPicture(4, 4, kGreen);
    CScreenDevice* dev = screen.GetD3DHelper()->GetD3Device();
    Frame();
    const int nPresents = dev->PresentCount();
    dev->MarkLost();
    screen.Render();  // drawn, but the present fails
    // A failed present is not counted, so the count can serve below to prove that exactly one
    // frame followed.
    EXPECT_EQ(dev->PresentCount(), nPresents);
    EXPECT_EQ(screen.GetD3DHelper()->IsDeviceLost(), 1);
    const QImage img = Frame();  // reset inside CheckDevice, then drawn
    EXPECT_EQ(dev->PresentCount(), nPresents + 1);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(Rgb(img, 100, 100), kGreen);
    // Sprite and fonts are given up with a lost device, so they have to be there again after the
    // reset, before texts can be drawn.
    ASSERT_NE(screen.GetD3DHelper()->Sprite(), nullptr);
    EXPECT_NE(screen.GetD3DHelper()->Fonts()[2], nullptr);
}

TEST_F(DrawScreenTest, ResizeWaitsForTheFrameThenResetsToTheNewSize)
{
    frame.state.m_nBackgroundMode = 1;
    SetPicture(4, 4, kGreen);
    screen.resize(400, 300);
    QApplication::processEvents();
    ASSERT_TRUE(screen.IsResetPending());
    const int nPresents = screen.GetD3DHelper()->GetD3Device()->PresentCount();
    screen.Render();  // skipped while the reset is pending
    EXPECT_EQ(screen.GetD3DHelper()->GetD3Device()->PresentCount(), nPresents);
    // Set by hand to act as a frame in progress. A reset now would replace the buffers under it,
    // so the timer handler has to leave the reset pending and try again later.
    screen.RenderBusy().store(1);
    screen.OnTimer(1);  // a frame is being drawn: wait
    EXPECT_TRUE(screen.IsResetPending());
    screen.RenderBusy().store(0);
    const int nEvents = frame.nRenderEvents;
    screen.OnTimer(1);
    EXPECT_FALSE(screen.IsResetPending());
    // After the reset the screen asks for one new frame, because the fresh buffers have no picture
    // yet.
    EXPECT_EQ(frame.nRenderEvents, nEvents + 1);
    EXPECT_EQ(screen.GetViewportRect(), (ScreenRect{0, 0, 400, 300}));
    const QImage img = Frame();
    EXPECT_EQ(img.size(), QSize(400, 300));
    EXPECT_EQ(Rgb(img, 399, 299), kGreen);
}

TEST_F(DrawScreenTest, FontWidthsFollowTheScreenShape)
{
    ResizeTo(1600, 900);  // 16:9: natural widths
    // A width of 0 leaves the font its natural proportions.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(screen.GetD3DHelper()->Fonts()[i]->Width(), 0) << i;
    EXPECT_EQ(screen.GetD3DHelper()->Fonts()[0]->Height(), 54);
    EXPECT_EQ(screen.GetD3DHelper()->Fonts()[1]->Height(), 84);
    EXPECT_EQ(screen.GetD3DHelper()->Fonts()[2]->Height(), 108);
    ResizeTo(1024, 768);  // 4:3: fixed widths
    EXPECT_EQ(screen.GetD3DHelper()->Fonts()[0]->Width(), 20);
    EXPECT_EQ(screen.GetD3DHelper()->Fonts()[1]->Width(), 25);
    EXPECT_EQ(screen.GetD3DHelper()->Fonts()[2]->Width(), 30);
    // The height follows the screen height: 84 of 900 applied to 768 rows is 71.68, cut to 71.
    EXPECT_EQ(screen.GetD3DHelper()->Fonts()[1]->Height(), 71);
}

TEST_F(DrawScreenTest, TwoDoubleClicksBeforeAFrameToggleOnce)
{
    const int nEvents = frame.nRenderEvents;
    // The click itself does not switch the window; Render does so between frames and treats all
    // pending clicks as one toggle.
    screen.OnLButtonDblClk();
    screen.OnLButtonDblClk();
    EXPECT_EQ(screen.PendingToggles(), 2);
    EXPECT_EQ(frame.nRenderEvents, nEvents + 2);
    screen.Render();
    EXPECT_EQ(screen.PendingToggles(), 0);
    EXPECT_EQ(screen.IsFullScreen(), TRUE);
    // The capture region depends on the window's place, so it is updated once with the switch.
    EXPECT_EQ(frame.nCaptureUpdates, 1);
    // The new size needs new buffers, so the toggle schedules a reset and the viewport fits only
    // after the timer call.
    EXPECT_TRUE(screen.IsResetPending());
    screen.OnTimer(1);
    const QSize full = screen.size();
    EXPECT_EQ(screen.GetViewportRect(), (ScreenRect{0, 0, full.width(), full.height()}));
    // And back to the saved rectangle.
    screen.RequestToggleTopmost();
    screen.Render();
    QApplication::processEvents();
    EXPECT_EQ(screen.IsFullScreen(), FALSE);
    // The windowed size was stored when full-screen mode began and has to come back unchanged.
    EXPECT_EQ(screen.size(), QSize(320, 240));
}

TEST_F(DrawScreenTest, DraggingMovesTheWindowAndSkipsFrames)
{
    const QPoint start = screen.pos();
    screen.OnLButtonDown(QPoint(100, 100));
    screen.OnMouseMove(QPoint(130, 110));
    // (130, 110) - (100, 100) = (30, 10), added to the place the window had at the press.
    EXPECT_EQ(screen.pos(), start + QPoint(30, 10));
    EXPECT_EQ(screen.MouseMoved(), 1);
    const int nPresents = screen.GetD3DHelper()->GetD3Device()->PresentCount();
    // While a drag has moved the window, Render skips its frame; drawing resumes once the button
    // is released.
    screen.Render();
    EXPECT_EQ(screen.GetD3DHelper()->GetD3Device()->PresentCount(), nPresents);
    screen.OnLButtonUp();
    EXPECT_EQ(screen.IsDragging(), FALSE);
    // The region is updated once, at the end of the drag and not with each movement.
    EXPECT_EQ(frame.nCaptureUpdates, 1);
    screen.Render();
    EXPECT_EQ(screen.GetD3DHelper()->GetD3Device()->PresentCount(), nPresents + 1);
    // No dragging in full-screen mode.
    screen.ToggleTopmost();
    screen.OnLButtonDown(QPoint(0, 0));
    EXPECT_EQ(screen.IsDragging(), FALSE);
}

TEST_F(DrawScreenTest, EnterAndEscapeDoNothing)
{
    screen.show();
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&screen, &e);
        // A close that was only queued by the key takes effect here, before the visibility is
        // checked.
        QApplication::processEvents();
        EXPECT_TRUE(screen.isVisible()) << key;
    }
}

TEST_F(DrawScreenTest, RenderGateAndMissingFrameSkipTheFrame)
{
    CScreenDevice* dev = screen.GetD3DHelper()->GetD3Device();
    const int nPresents = dev->PresentCount();
    frame.state.m_bRenderEnabled = FALSE;
    screen.Render();
    EXPECT_EQ(dev->PresentCount(), nPresents);
    frame.state.m_bRenderEnabled = TRUE;
    // Takes the frame away completely: Render has to cope with having no state to read.
    SetScreenFrame(nullptr);
    screen.Render();
    EXPECT_EQ(dev->PresentCount(), nPresents);
    // Registered again, so that the last call proves the skipped frames left the screen able to
    // draw.
    SetScreenFrame(&frame);
    screen.Render();
    EXPECT_EQ(dev->PresentCount(), nPresents + 1);
}

TEST_F(DrawScreenTest, NoCopySurfaceCountsAsBlack)
{
    frame.state.m_nBackgroundMode = 1;
    SetPicture(4, 4, kGreen);
    Frame();
    EXPECT_FALSE(screen.IsFrameBlack());
    // Gives up the copy surface, so the windows that show copies have nothing to present until a
    // new frame has been drawn.
    screen.OnLostDevice();
    EXPECT_EQ(screen.GetCopySurface(), nullptr);
    EXPECT_TRUE(screen.IsFrameBlack());
}

TEST_F(DrawScreenTest, BrokenPictureFileIsRefusedAndTheOldOneKept)
{
    frame.state.m_nBackgroundMode = 1;
    SetPicture(4, 4, kGreen);
    const QString strBad = kttest::MakeTempFolder(QStringLiteral("badpic")) + QStringLiteral("/bad.png");
    // The file begins with a PNG signature but has no valid picture after it, so its start looks
    // right and decoding is what fails.
    ASSERT_TRUE(kttest::WriteAll(strBad, QByteArray("\x89PNG\r\n\x1a\nbroken")));
    EXPECT_NE(screen.SetPictureFile(strBad), 0);
    screen.PreparePicture();
    // The refused file must not touch the picture taken in before, even though PreparePicture is
    // called again.
    EXPECT_EQ(Rgb(Frame(), 10, 10), kGreen);
}

namespace {

// Stands in for the application's main window: counts WM_ACTIVATEAPP.
class MainWindowStandIn : public QObject, public platform::CMessageWindow {
public:
    MainWindowStandIn() { CreateMessageWindow(this, {QStringLiteral("MainStandIn")}); }
    // The message window is removed while this object still exists, so no message can reach a
    // destroyed receiver.
    ~MainWindowStandIn() override { DestroyMessageWindow(); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message == 0x001C)
            ++nActivate;
        return 0;
    }
    int nActivate = 0;
};

// Adds a real window handle to the fake frame, so that the message for the main window has a
// receiver that can count it.
class MainFrameWithWindow : public FakeFrame {
public:
    HWND GetMainWindowHandle() override { return main.GetSafeHwnd(); }
    MainWindowStandIn main;
};

}  // namespace

TEST(DrawScreenDevice, DeactivationWaitsOutALostDeviceAndTellsTheMainWindow)
{
    MainFrameWithWindow frame;
    frame.state.m_bProgramMode = FALSE;
    CDrawScreen screen;
    ASSERT_EQ(screen.CreateScreen(), 1);
    screen.OnTimer(1);  // the reset that showing the window scheduled
    CScreenDevice* dev = screen.GetD3DHelper()->GetD3Device();
    dev->MarkLost(1);  // one more check still lost: one wait of a second
    // Returns only after the device has come back and has been reset, so the checks below need no
    // timer call.
    screen.OnActivateApp(false);
    EXPECT_FALSE(dev->IsLost());
    EXPECT_FALSE(screen.IsResetPending());
    ASSERT_NE(screen.GetCopySurface(), nullptr);
    // The message is posted, not sent, so it arrives only when events are processed.
    QApplication::processEvents();
    EXPECT_EQ(frame.main.nActivate, 1);
    // A device that is not lost: nothing is reset and nothing posted.
    screen.OnActivateApp(false);
    QApplication::processEvents();
    EXPECT_EQ(frame.main.nActivate, 1);
}

TEST(DrawScreenDevice, StillLostDeviceSkipsTheFrame)
{
    FakeFrame frame;
    frame.state.m_bProgramMode = FALSE;
    CDrawScreen screen;
    ASSERT_EQ(screen.CreateScreen(), 1);
    screen.OnTimer(1);  // the reset that showing the window scheduled
    CScreenDevice* dev = screen.GetD3DHelper()->GetD3Device();
    dev->MarkLost(1);
    screen.Render();  // present fails
    // Taken after the failed present. The second Render must leave it alone, and the third, which
    // finds the device ready for a reset, adds exactly one.
    const int nPresents = dev->PresentCount();
    screen.Render();  // still lost: skipped after a short wait
    EXPECT_EQ(dev->PresentCount(), nPresents);
    screen.Render();  // reset and drawn
    EXPECT_EQ(dev->PresentCount(), nPresents + 1);
}

TEST(DrawScreenDevice, WithoutTheWrapperTextureCallsFail)
{
    CDrawScreen screen;  // never created
    // CreateScreen has not been called, so there is no drawing helper behind the window. Each call
    // has to report failure instead of using it.
    EXPECT_EQ(screen.CreateLyricTexture(Header(300, 216), TRUE), E_FAIL);
    EXPECT_EQ(screen.CreateVideoTexture(Header(64, 48)), E_FAIL);
    EXPECT_EQ(screen.CreateCameraTexture(Header(64, 48)), E_FAIL);
    EXPECT_EQ(screen.SetPictureFile(QStringLiteral("/nonexistent.png")), E_FAIL);
    CTextBand band;
    EXPECT_EQ(screen.RenderOutlineText(band, {QStringLiteral("X|Arial,10,0,0,0,0")}), E_FAIL);
    EXPECT_EQ(screen.OnResetDevice(), E_FAIL);
    EXPECT_FALSE(screen.CheckDevice());
    EXPECT_EQ(screen.Render(), 0);
    // Without a helper there is nothing to reset, so no reset may stay pending.
    screen.ScheduleDeviceReset();
    EXPECT_FALSE(screen.IsResetPending());
}

TEST_F(DrawScreenTest, StandbyShowsTheWelcomeLinesPricesAndTheSelectedSong)
{
    frame.state.m_bProgramMode = TRUE;
    frame.state.m_strStandbyText = QStringLiteral("WELCOME||TO THE SHOW");
    QImage img = Frame();
    // Lines centred from 0.14 H, an empty field keeping its line; the song number (0) at 11 H / 15.
    const QRect top = BoundsNot(img, 0, QRect(0, 0, 320, 120));
    ASSERT_FALSE(top.isNull());
    // 0.14 x 240 = 33.6, cut to 33; the 2 rows of tolerance leave room for the outline.
    EXPECT_GE(top.top(), static_cast<int>(0.14 * 240) - 2);
    EXPECT_NEAR(top.center().x(), 160, 12);
    // 11 x 240 / 15 = 176, so the number falls in the strip from row 170 to 199. The strip below
    // it is reserved for the song lines.
    const QRect number = BoundsNot(img, 0, QRect(0, 170, 320, 30));
    ASSERT_FALSE(number.isNull());
    EXPECT_NEAR(number.center().x(), 160, 12);
    EXPECT_TRUE(BoundsNot(img, 0, QRect(0, 200, 320, 40)).isNull());  // no song lines for number 0

    // A number other than 0 makes the song lines appear in the lowest strip.
    frame.state.m_nSelectedNumber = 42;
    frame.state.m_strSongText = QStringLiteral("Title|Artist||Hidden");
    img = Frame();
    const QRect lines = BoundsNot(img, 0, QRect(0, 200, 320, 40));
    ASSERT_FALSE(lines.isNull());

    // Coin mode with equal prices: one price line.
    frame.state.m_bCoinMode = TRUE;
    frame.state.m_nCoinsPerSong = 2;
    frame.state.m_dKaraokePrice = frame.state.m_dJukeboxPrice = 1.0;
    frame.state.m_nCredits = 1;
    const QImage withPrice = Frame();
    // The price line changes where the upper block ends; comparing with the earlier bottom edge
    // avoids naming an exact row.
    EXPECT_NE(BoundsNot(withPrice, 0, QRect(0, 0, 320, 150)).bottom(), top.bottom());
}

TEST(CaptureRegion, DesktopOrScreenWindowShrunkByTheFrame)
{
    const QString strKey = QStringLiteral("Software\\screen-capture-recorder");
    FakeFrame frame;
    CDrawScreen screen;
    ASSERT_EQ(screen.CreateScreen(), 1);
    screen.setGeometry(100, 50, 400, 300);
    // With false the region is the whole desktop, with true the screen window. Both are written to
    // the same registry values, so they are read again after the second call.
    UpdateCaptureRegion(&screen, false);
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    DWORD x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(platform::RegReadDword(platform::RegistryRoot::CurrentUser, strKey, QStringLiteral("start_x"), x));
    platform::RegReadDword(platform::RegistryRoot::CurrentUser, strKey, QStringLiteral("start_y"), y);
    platform::RegReadDword(platform::RegistryRoot::CurrentUser, strKey, QStringLiteral("capture_width"), w);
    platform::RegReadDword(platform::RegistryRoot::CurrentUser, strKey, QStringLiteral("capture_height"), h);
    // The region is pulled in by 6 pixels at the left and right and by 7 at the top and bottom, so
    // the width loses 12 and the height 14.
    EXPECT_EQ(x, static_cast<DWORD>(desk.left() + 6));
    EXPECT_EQ(y, static_cast<DWORD>(desk.top() + 7));
    EXPECT_EQ(w, static_cast<DWORD>(desk.width() - 12));
    EXPECT_EQ(h, static_cast<DWORD>(desk.height() - 14));
    UpdateCaptureRegion(&screen, true);
    // frameGeometry() includes the window's title bar and borders, so the region is measured from
    // the outer edge.
    const QRect win = screen.frameGeometry();
    platform::RegReadDword(platform::RegistryRoot::CurrentUser, strKey, QStringLiteral("start_x"), x);
    platform::RegReadDword(platform::RegistryRoot::CurrentUser, strKey, QStringLiteral("capture_width"), w);
    EXPECT_EQ(x, static_cast<DWORD>(win.left() + 6));
    EXPECT_EQ(w, static_cast<DWORD>(win.width() - 12));
}

TEST_F(DrawScreenTest, TheWindowPaintsThePresentedFrame)
{
    frame.state.m_nBackgroundMode = 1;
    SetPicture(4, 4, kGreen);
    screen.Render();
    // grab() makes the widget paint itself, so this checks the window's own painting and not just
    // the device's buffers.
    const QImage shown = screen.grab().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(Rgb(shown, shown.width() / 2, shown.height() / 2), kGreen);
}
