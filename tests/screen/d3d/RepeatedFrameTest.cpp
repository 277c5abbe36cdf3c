// Frames drawn again from what earlier frames kept (stretched copies updated row by row, outlined
// texts taken over unchanged pixels) against the same frames drawn afresh with plain painter draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <memory>
#include <vector>

#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"
#include "common/TestUtil.h"
#include "screen/d3d/D3DHelper9.h"
#include "screen/d3d/DrawDialog.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/DrawSecondary.h"
#include "screen/d3d/ScreenTestSupport.h"

namespace {

void FillBackground(QImage& img, int nShift)
{
    for (int y = 0; y < img.height(); ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            pLine[x] = qRgb((x * 3 + nShift) % 256, (y * 5) % 256, (x ^ y) % 256);
    }
}

// The background picture of a karaoke screen, as a file in a new temporary folder; empty when it
// could not be written.
QString BackgroundPictureFile(const QString& strFolder, QSize size)
{
    const QString strPath = kttest::MakeTempFolder(strFolder) + QStringLiteral("/bg.png");
    QImage bg(size, QImage::Format_RGB32);
    FillBackground(bg, 0);
    return bg.save(strPath) ? strPath : QString();
}

class RepeatedFrameTest : public ::testing::Test {
protected:
    void Open(QSize size)
    {
        window.resize(size);
        ASSERT_EQ(helper.Create(&window), S_OK);
        ASSERT_EQ(helper.OnResetDevice(), S_OK);
        device = helper.GetD3Device();
        ASSERT_NE(device, nullptr);
    }

    QWidget window;
    CD3DHelper9 helper;
    CScreenDevice* device = nullptr;
};

// A CD+G song decoded frame by frame (small tile draws, a scroll, a whole-screen preset) and drawn
// over a stretched picture, as the karaoke screen draws its lyrics, with either filter.
TEST_F(RepeatedFrameTest, CdgLyricsOverAPictureEqualPlainDrawsFrameByFrame)
{
    Open(QSize(1000, 700));  // not a whole multiple of 300 x 216
    const std::vector<uint8_t> song = cdgtest::LongSong(30);
    std::unique_ptr<CD3DTexture> picture, lyrics;
    ASSERT_EQ(helper.CreateTexture(320, 180, D3DFMT_X8R8G8B8, &picture), S_OK);
    FillBackground(picture->m_pTexture->Image(), 0);
    ASSERT_EQ(helper.CreateTexture(CTctDecode::kWidth, CTctDecode::kHeight, D3DFMT_A8R8G8B8, &lyrics), S_OK);
    QImage& lyricImage = lyrics->m_pTexture->Image();

    std::vector<uint32_t> times;
    for (uint32_t t = 3; t <= 90; t += 3)
        times.push_back(t);
    for (uint32_t t = 966; t <= 996; t += 3)  // a scroll at block 977
        times.push_back(t);
    for (uint32_t t = 1494; t <= 1530; t += 3)  // the screen preset again at block 1500
        times.push_back(t);
    for (int nFilter : {kFilterLinear, kFilterPoint}) {
        CTctDecode decoder;
        ASSERT_TRUE(decoder.LoadMemory(song.data(), song.size()));
        int nFrame = 0;
        for (uint32_t t : times) {
            decoder.Decode(t);
            ASSERT_EQ(decoder.DrawToTexture(&lyricImage, true), 1);
            device->Clear(0xFF000000u);
            ASSERT_EQ(helper.DrawTexture(picture.get()), S_OK);
            ASSERT_EQ(helper.DrawTextureRect(lyrics->m_pTexture.get(), nullptr, nullptr, nFilter), S_OK);

            QImage expected(device->BackBuffer().size(), QImage::Format_RGB32);
            expected.fill(0xFF000000u);
            {
                QPainter p(&expected);
                p.setRenderHint(QPainter::SmoothPixmapTransform, true);
                p.drawImage(QRectF(expected.rect()), picture->m_pTexture->Image(), QRectF(0, 0, 320, 180));
                p.setRenderHint(QPainter::SmoothPixmapTransform, nFilter != kFilterPoint);
                p.drawImage(QRectF(expected.rect()), lyricImage.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                            QRectF(0, 0, CTctDecode::kWidth, CTctDecode::kHeight));
            }
            ASSERT_EQ(device->BackBuffer(), expected) << "filter " << nFilter << ", t " << t;
            ++nFrame;
        }
        EXPECT_EQ(nFrame, static_cast<int>(times.size()));
    }
}

// Outlined texts of every slot, drawn frame after frame over a background that changes under some
// of them only now and then, equal the same texts drawn by fonts that never drew before.
TEST_F(RepeatedFrameTest, OutlinedTextsEqualFreshDrawsWhileThePixelsUnderThemChange)
{
    Open(QSize(480, 200));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(helper.CreateFont(i, 24 + 12 * i, 0), S_OK);
    struct Text {
        int nFont, x, y, nOutline, bShadow;
        TextColour text, outline;
        QString str;
    };
    const std::vector<Text> texts = {
        {1, 20, 10, 3, 1, {1, 1, 0, 1}, {0, 0, 0, 0.7f}, QStringLiteral("12345")},
        {0, 200, 14, 2, 1, {0, 1, 1, 1}, {0, 0, 0, 0.7f}, QStringLiteral("My Way")},
        {2, 380, 8, 3, 1, {1, 1, 1, 1}, {1, 0, 0, 1}, QStringLiteral("03")},
        {0, 20, 120, 2, 1, {1, 1, 0, 1}, {0, 0, 0, 1}, QStringLiteral("000123")},
        {0, 140, 120, 2, 1, {1, 1, 0, 1}, {0, 0, 0, 1}, QStringLiteral("000123")},  // the same text elsewhere
        {0, 300, 130, 1, 0, {1, 0, 1, 0.5f}, {0, 0, 0, 0.5f}, QStringLiteral("+4")},
    };
    const auto drawTexts = [&](CFontArray& fonts, CScreenSprite* pSprite, const std::vector<Text>& list) {
        CD3DTextItem item;
        item.Init(&fonts, pSprite);
        item.Begin();
        for (const Text& t : list) {
            item.m_nFont = t.nFont;
            item.m_nOutline = t.nOutline;
            item.m_bShadow = t.bShadow;
            item.m_colText = t.text;
            item.m_colOutline = t.outline;
            EXPECT_EQ(item.DrawAt(t.x, t.y, t.str), S_OK);
        }
        pSprite->End();
    };
    // Frame by frame: the background's shift (moving every pixel), a spot changed under one text,
    // and how many of the texts are drawn.
    const struct {
        int nShift;
        QPoint spot;
        size_t nTexts;
    } frames[] = {{0, {}, 6}, {0, {}, 6},         {0, {}, 6}, {0, {40, 30}, 6},   {0, {}, 6}, {7, {}, 6},
                  {7, {}, 6}, {7, {150, 130}, 4}, {7, {}, 6}, {7, {470, 195}, 6}, {7, {}, 6}};
    int nFrame = 0;
    for (const auto& f : frames) {
        const std::vector<Text> list(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(f.nTexts));
        const auto background = [&](QImage& img) {
            FillBackground(img, f.nShift);
            if (!f.spot.isNull())
                img.setPixel(f.spot, 0xFFFFFFFFu);
        };
        device->Clear(0xFF000000u);
        background(device->BackBuffer());
        drawTexts(helper.Fonts(), helper.Sprite(), list);

        QWidget freshWindow;
        freshWindow.resize(window.size());
        CD3DHelper9 fresh;
        ASSERT_EQ(fresh.Create(&freshWindow), S_OK);
        ASSERT_EQ(fresh.OnResetDevice(), S_OK);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(fresh.CreateFont(i, 24 + 12 * i, 0), S_OK);
        fresh.GetD3Device()->Clear(0xFF000000u);
        background(fresh.GetD3Device()->BackBuffer());
        drawTexts(fresh.Fonts(), fresh.Sprite(), list);
        ASSERT_EQ(device->BackBuffer(), fresh.GetD3Device()->BackBuffer()) << "frame " << nFrame;
        ++nFrame;
    }
}

// The karaoke screen's frames of a CD+G song over a picture, with a text band and the jukebox texts:
// each frame of a screen that drew all the frames before it equals the one a new screen draws.
TEST(RepeatedScreenFrames, AScreenDrawingFrameAfterFrameShowsWhatANewScreenShows)
{
    screentest::FakeFrame frame;
    const QString strPicture = BackgroundPictureFile(QStringLiteral("repeated"), QSize(200, 150));
    ASSERT_FALSE(strPicture.isEmpty());
    ScreenFrameState& s = frame.state;
    screentest::PlayingWithTexts(s, 3, QStringLiteral("My Way|Frank Sinatra"));
    CTextBand& band = s.m_arrTextBands[0];
    band.m_nIndex = 0;
    band.m_bCentred = 1;
    band.m_fPlacement = -1;  // standing still, so a new screen has it where the old one has it
    band.m_fVertical = -0.9f;

    BITMAPINFOHEADER bih{};
    bih.biWidth = CTctDecode::kWidth;
    bih.biHeight = CTctDecode::kHeight;
    const auto open = [&](CDrawScreen& screen) {
        ASSERT_EQ(screen.CreateScreen(), 1);
        screen.resize(640, 360);
        QApplication::processEvents();
        screen.OnTimer(1);
        ASSERT_EQ(screen.GetViewportRect(), (ScreenRect{0, 0, 640, 360}));
        ASSERT_EQ(screen.SetPictureFile(strPicture), 0);
        screen.PreparePicture();
        ASSERT_EQ(screen.CreateLyricTexture(bih, TRUE), 1);
        ASSERT_EQ(screen.RenderOutlineText(
                      band, {QStringLiteral("Next singer: ANNA|Arial,20,FFFFFF,FF0000,1,0|00FFFF,0000FF,000000")}),
                  0);
    };
    const auto frameOf = [](CDrawScreen& screen) {
        screen.Render();
        const CScreenSurface* pCopy = screen.GetCopySurface();
        return pCopy ? pCopy->Image().copy() : QImage();
    };
    CDrawScreen screen;
    open(screen);
    band.m_bActive = TRUE;
    band.m_nCountdown = 100000;

    const std::vector<uint8_t> song = cdgtest::LongSong(30);
    CTctDecode decoder;
    ASSERT_TRUE(decoder.LoadMemory(song.data(), song.size()));
    int nCompared = 0;
    for (uint32_t t = 3; t <= 1020; t += 3) {
        decoder.Decode(t);
        ASSERT_EQ(decoder.DrawToTexture(&screen.LyricTexture()->m_pTexture->Image(), true), 1);
        --band.m_nCountdown;
        const QImage img = frameOf(screen);
        if ((t / 3) % 9 != 0 && !(t >= 966 && t <= 996))
            continue;
        CDrawScreen fresh;
        open(fresh);
        ASSERT_EQ(decoder.DrawToTexture(&fresh.LyricTexture()->m_pTexture->Image(), true), 1);
        const QImage expected = frameOf(fresh);
        ASSERT_FALSE(expected.isNull());
        ASSERT_EQ(img, expected) << "t " << t;
        ++nCompared;
    }
    EXPECT_GT(nCompared, 40);
}

// The preview and the secondary screen stretch each frame of the karaoke screen again only in the
// rows that changed since the frame before (a sliding band, lyrics, texts that come and go, the
// band ending, another background): what they show equals what windows that never showed a frame before show of it.
TEST(RepeatedScreenFrames, CopyWindowsShowingFrameAfterFrameShowWhatNewOnesShow)
{
    screentest::FakeFrame frame;
    const QString strPicture = BackgroundPictureFile(QStringLiteral("repeatedcopy"), QSize(320, 180));
    ASSERT_FALSE(strPicture.isEmpty());
    ScreenFrameState& s = frame.state;
    screentest::PlayingWithTexts(s, 3, QStringLiteral("My Way|Frank Sinatra"));
    CTextBand& band = s.m_arrTextBands[0];
    band.m_nIndex = 0;
    band.m_fVertical = -0.9f;  // sliding in from the right

    // Larger than the copy windows keep whole to compare, so only the told rows say what changed.
    CDrawScreen screen;
    ASSERT_EQ(screen.CreateScreen(), 1);
    screen.resize(1280, 720);
    QApplication::processEvents();
    screen.OnTimer(1);
    ASSERT_EQ(screen.GetViewportRect(), (ScreenRect{0, 0, 1280, 720}));
    ASSERT_EQ(screen.SetPictureFile(strPicture), 0);
    screen.PreparePicture();
    BITMAPINFOHEADER bih{};
    bih.biWidth = CTctDecode::kWidth;
    bih.biHeight = CTctDecode::kHeight;
    ASSERT_EQ(screen.CreateLyricTexture(bih, TRUE), 1);
    ASSERT_EQ(screen.RenderOutlineText(band, {QStringLiteral("Next singer: ANNA, please|Arial,24,FFFFFF,FF0000,1,0")}),
              0);
    band.m_bActive = TRUE;
    band.m_nCountdown = 100000;

    const auto openPreview = [](CDrawDialog& w) {
        w.resize(300, 216);
        return w.OnInitDialog();
    };
    const auto openSecondary = [](CDrawSecondary& w) {
        w.resize(640, 360);
        return w.CreateScreen(1) == 1;
    };
    CDrawDialog preview;
    ASSERT_TRUE(openPreview(preview));
    CDrawSecondary secondary;
    ASSERT_TRUE(openSecondary(secondary));
    // And one of the screen's own size, which shows the frames unstretched.
    CDrawSecondary sameSize;
    sameSize.resize(1280, 720);
    ASSERT_EQ(sameSize.CreateScreen(1), 1);
    QApplication::processEvents();
    ASSERT_EQ(sameSize.GetViewportRect(), (ScreenRect{0, 0, 1280, 720}));

    const std::vector<uint8_t> song = cdgtest::LongSong(30);
    CTctDecode decoder;
    ASSERT_TRUE(decoder.LoadMemory(song.data(), song.size()));
    int nCompared = 0, nTold = 0;
    for (uint32_t t = 3; t <= 1020; t += 3) {
        decoder.Decode(t);
        ASSERT_EQ(decoder.DrawToTexture(&screen.LyricTexture()->m_pTexture->Image(), true), 1);
        --band.m_nCountdown;
        if (t == 300)
            s.m_nCredits = 12;  // a wider credit text
        if (t == 450)
            s.m_bCoinMode = FALSE;  // the texts go
        if (t == 600)
            band.m_bActive = FALSE;  // the band ends where it stood
        if (t == 750)
            s.m_bCoinMode = TRUE;
        if (t == 900)
            s.m_nBackgroundMode = 0;  // the whole frame changes: black behind the lyrics
        screen.Render();
        const CScreenSurface* pCopy = screen.GetCopySurface();
        ASSERT_NE(pCopy, nullptr);
        if (pCopy->RowChanges().Describes(pCopy->Image()))
            ++nTold;
        preview.PresentSurface(pCopy);
        secondary.PresentSurface(pCopy);
        sameSize.PresentSurface(pCopy);
        ASSERT_EQ(sameSize.PresentedFrame(), pCopy->Image()) << "t " << t;
        if ((t / 3) % 7 != 0 && !(t >= 297 && t <= 303) && !(t >= 597 && t <= 603) && !(t >= 897 && t <= 906) &&
            !(t >= 966 && t <= 996))
            continue;
        CDrawDialog freshPreview;
        ASSERT_TRUE(openPreview(freshPreview));
        freshPreview.PresentSurface(pCopy);
        CDrawSecondary freshSecondary;
        ASSERT_TRUE(openSecondary(freshSecondary));
        freshSecondary.PresentSurface(pCopy);
        ASSERT_FALSE(freshPreview.PresentedFrame().isNull());
        ASSERT_EQ(preview.PresentedFrame(), freshPreview.PresentedFrame()) << "preview, t " << t;
        ASSERT_EQ(secondary.PresentedFrame(), freshSecondary.PresentedFrame()) << "secondary, t " << t;
        ++nCompared;
    }
    EXPECT_GT(nCompared, 50);
    // Nearly every frame tells its changed rows (not the first, nor one after a whole redraw).
    EXPECT_GT(nTold, 300);
}

}  // namespace
