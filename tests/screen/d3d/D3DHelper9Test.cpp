/*
 * Checks the drawing layer beneath the screen windows: device, texture records, quads, fonts,
 * sprite and text items. The usual path is to write pixels into a texture's image, draw it with
 * DrawTextureRect and read the device's back buffer. Where exact scaling matters, the result is
 * compared with the same picture painted by QPainter. The fixture makes the device with Create and
 * then calls OnResetDevice. Drawing needs that second call, and OnLostDevice undoes it.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include <set>

#include "screen/d3d/D3DHelper9.h"
#include "screen/d3d/ScreenTestSupport.h"

using screentest::BoundsNot;
using screentest::MaxChannel;
using screentest::Rgb;

namespace {

// Gives each test a window, a helper on it and a device that is ready to draw. Derived fixtures
// pick another size by setting m_size before this SetUp reads it.
class HelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Create takes the back buffer and viewport size from the window, so the resize has to
        // come first.
        window.resize(m_size);
        ASSERT_EQ(helper.Create(&window), S_OK);
        ASSERT_EQ(helper.OnResetDevice(), S_OK);
        device = helper.GetD3Device();
        ASSERT_NE(device, nullptr);
    }
    // The record stays with the caller through rec, and the returned pointer is valid only as long
    // as that record lives. EXPECT is used because the fatal ASSERT macros can't stand in a
    // function that returns a value.
    CScreenTexture* MakeTexture(UINT w, UINT h, D3DFORMAT f, std::unique_ptr<CD3DTexture>& rec)
    {
        EXPECT_EQ(helper.CreateTexture(w, h, f, &rec), S_OK);
        return rec ? rec->m_pTexture.get() : nullptr;
    }

    QSize m_size{64, 32};
    // The window is declared before the helper, so the helper and its device are destroyed while
    // the window still exists.
    QWidget window;
    CD3DHelper9 helper;
    CScreenDevice* device = nullptr;
};

}  // namespace

TEST(TextColour, ChannelsBecomeArgbWithClampAndRounding)
{
    // The fields are in the order red, green, blue, alpha, while the result has alpha in the top
    // byte. In {2, -1, 0, 1.5} the channels clamp to 255, 0, 0 and 255, which gives 0xFFFF0000.
    struct Case {
        TextColour c;
        DWORD argb;
    } cases[] = {
        {{1, 1, 1, 1}, 0xFFFFFFFFu},           {{0, 0, 1, 1}, 0xFF0000FFu},
        {{0, 0, 0, 0.3f}, 0x4D000000u},  // 0.3 x 255 + 0.5 = 77
        {{0.5f, 0, 0, 1}, 0xFF800000u},  // 128
        {{2.0f, -1.0f, 0, 1.5f}, 0xFFFF0000u}, {{0, 0, 0, 0}, 0x00000000u},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.c.ToArgb(), k.argb) << k.c.r << "," << k.c.g << "," << k.c.b << "," << k.c.a;
}

TEST(D3DHelper9, EverythingFailsWithoutADevice)
{
    CD3DHelper9 helper;
    std::unique_ptr<CD3DTexture> rec;
    // Without a device no record is stored at all. With a device, a failed creation still leaves a
    // record behind.
    EXPECT_EQ(helper.CreateTexture(4, 4, D3DFMT_A8R8G8B8, &rec), E_FAIL);
    EXPECT_EQ(rec, nullptr);
    EXPECT_EQ(helper.CreateFont(0, 10, 0), E_FAIL);
    EXPECT_EQ(helper.OnResetDevice(), E_FAIL);
    EXPECT_EQ(helper.Present(), E_FAIL);
    EXPECT_EQ(helper.DrawTexture(nullptr), E_FAIL);
    helper.OnLostDevice();  // always succeeds
}

TEST_F(HelperTest, CreateTakesTheClientSizeAndMakesThreeEmptyFontSlots)
{
    EXPECT_EQ(helper.Viewport(), (ScreenRect{0, 0, 64, 32}));
    // The back buffer size comes from the window, 64 x 32; the test passes no size to Create.
    EXPECT_EQ(helper.PresentParameters().nBackBufferWidth, 64u);
    EXPECT_EQ(helper.PresentParameters().nBackBufferHeight, 32u);
    ASSERT_EQ(helper.Fonts().size(), 3u);
    for (auto& f : helper.Fonts())
        EXPECT_EQ(f, nullptr);
    // The arguments are the slot, the cell height and the average width, where 0 keeps the font's
    // natural width.
    EXPECT_EQ(helper.CreateFont(1, 20, 0), S_OK);
    EXPECT_NE(helper.Fonts()[1], nullptr);
    // A slot beyond 2 leaves the array as it is.
    EXPECT_EQ(helper.CreateFont(3, 20, 0), S_OK);
    // The call for slot 3 reports S_OK although it makes nothing, so the result alone does not
    // tell a caller that a font exists.
    EXPECT_EQ(helper.Fonts().size(), 3u);
    EXPECT_EQ(helper.Fonts()[0], nullptr);
    EXPECT_EQ(helper.Fonts()[2], nullptr);
}

TEST_F(HelperTest, FontHeightIsTheCellHeight)
{
    ASSERT_EQ(helper.CreateFont(0, 40, 0), S_OK);
    const QFontMetrics fm(helper.Fonts()[0]->Font());
    // Font metrics are whole pixels, so ascent plus descent may miss the requested 40 by a little.
    EXPECT_NEAR(fm.ascent() + fm.descent(), 40, 2);
    ASSERT_EQ(helper.CreateFont(2, 40, 30), S_OK);  // a fixed average width widens the letters
    EXPECT_GT(QFontMetrics(helper.Fonts()[2]->Font()).averageCharWidth(), fm.averageCharWidth() + 5);
}

TEST_F(HelperTest, ATextureRecordIsStoredEvenWhenCreationFails)
{
    std::unique_ptr<CD3DTexture> rec;
    // A width of 0 can't give a texture, yet the record is still stored with an empty m_pTexture.
    // Callers therefore have to test m_pTexture as well as the record.
    EXPECT_NE(helper.CreateTexture(0, 10, D3DFMT_A8R8G8B8, &rec), S_OK);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->m_pTexture, nullptr);
    EXPECT_EQ(helper.DrawTexture(rec.get()), E_FAIL);
    EXPECT_EQ(helper.CreateTexture(4, 4, D3DFMT_A8R8G8B8, nullptr), E_FAIL);
}

TEST_F(HelperTest, QuadVerticesFollowTheStripLayout)
{
    std::unique_ptr<CD3DTexture> rec;
    CScreenTexture* tex = MakeTexture(8, 4, D3DFMT_X8R8G8B8, rec);
    // The texture coordinates are source edges divided by the texture size: u ends at 16 / 8 = 2
    // and v at 4 / 4 = 1.
    const ScreenRect dst{2, 3, 10, 7}, src{0, 0, 16, 4};  // source wider than the texture
    ASSERT_EQ(helper.DrawTextureRect(tex, &dst, &src, kFilterPoint), S_OK);
    const auto& q = *helper.QuadBuffer();
    // Each row holds x, y, u and v. The first three vertices form the left triangle and the last
    // three the right one; they share the diagonal from (2, 3) to (10, 7).
    const float expected[6][4] = {{2, 7, 0, 1},  {2, 3, 0, 0},  {10, 7, 2, 1},
                                  {10, 3, 2, 0}, {10, 7, 2, 1}, {2, 3, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(q[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(q[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(q[i].u, expected[i][2]) << i;  // above 1: no clamping
        EXPECT_FLOAT_EQ(q[i].v, expected[i][3]) << i;
        EXPECT_FLOAT_EQ(q[i].z, 0.5f);
        // The vertices are already in screen coordinates, so rhw stays 1, and the white diffuse
        // colour leaves the texture's colours as they are.
        EXPECT_FLOAT_EQ(q[i].rhw, 1.0f);
        EXPECT_EQ(q[i].dwDiffuse, 0xFFFFFFFFu);
    }
}

TEST_F(HelperTest, SourceBeyondTheTextureRepeatsIt)
{
    std::unique_ptr<CD3DTexture> rec;
    CScreenTexture* tex = MakeTexture(2, 1, D3DFMT_X8R8G8B8, rec);
    tex->Image().setPixel(0, 0, 0xFFFF0000u);
    tex->Image().setPixel(1, 0, 0xFF00FF00u);
    // Eight source columns over a texture of two make u run from 0 to 4. The pair repeats four
    // times at one texel per pixel: red on even x, green on odd x.
    const ScreenRect dst{0, 0, 8, 1}, src{0, 0, 8, 1};
    ASSERT_EQ(helper.DrawTextureRect(tex, &dst, &src, kFilterPoint), S_OK);
    const QImage& back = device->BackBuffer();
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(Rgb(back, x, 0), x % 2 ? 0x00FF00u : 0xFF0000u) << x;
}

TEST_F(HelperTest, PointFilterKeepsTexelsLinearBlendsThem)
{
    std::unique_ptr<CD3DTexture> rec;
    CScreenTexture* tex = MakeTexture(2, 1, D3DFMT_X8R8G8B8, rec);
    tex->Image().setPixel(0, 0, 0xFF000000u);
    tex->Image().setPixel(1, 0, 0xFFFFFFFFu);
    // Each of the two texels covers eight pixels, so the border between them falls at x = 8, where
    // the linear filter is sampled below.
    const ScreenRect dst{0, 0, 16, 4};
    helper.DrawTextureRect(tex, &dst, nullptr, kFilterPoint);
    std::set<QRgb> pointColours;
    for (int x = 0; x < 16; ++x)
        pointColours.insert(Rgb(device->BackBuffer(), x, 1));
    // The point filter may only return colours that are in the texture; one grey pixel would add a
    // third entry to the set.
    EXPECT_EQ(pointColours, (std::set<QRgb>{0x000000u, 0xFFFFFFu}));
    helper.DrawTextureRect(tex, &dst, nullptr, kFilterLinear);
    const int mid = qRed(device->BackBuffer().pixel(8, 1));
    // The limits only ask for a clear grey between black and white, without tying the test to one
    // exact blending weight.
    EXPECT_GT(mid, 40);
    EXPECT_LT(mid, 215);
}

TEST_F(HelperTest, OpaqueStretchesRepeatedAreThePixelsOfOneDrawAndFollowWrites)
{
    // The picture is drawn from a stretched copy while it and its place stay the same; every frame
    // must still be what a plain draw of it gives, and a write to it must show in the next frame.
    std::unique_ptr<CD3DTexture> rec;
    CScreenTexture* tex = MakeTexture(13, 7, D3DFMT_A8R8G8B8, rec);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            tex->Image().setPixel(x, y, qRgb(x * 19, y * 36, (x * y * 7) % 256));
    // Paints the expected frame with one plain QPainter draw over black. It reads the texture's
    // image at the moment of the call, so it also serves after the texture has been changed.
    const auto reference = [&](const QRect& target, bool bSmooth) {
        QImage img(m_size, QImage::Format_RGB32);
        img.fill(0xFF000000u);
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform, bSmooth);
        p.drawImage(QRectF(target), tex->Image().convertToFormat(QImage::Format_RGB32), QRectF(0, 0, 13, 7));
        return img;
    };
    // The order matters. The second and fifth entries repeat the one before them and so may use
    // the stretched copy. The third changes only the filter and the fourth the place, and there an
    // older copy would be the wrong picture.
    const struct {
        ScreenRect dst;
        int nFilter;
    } cases[] = {{{0, 0, 64, 32}, kFilterLinear},
                 {{0, 0, 64, 32}, kFilterLinear},
                 {{0, 0, 64, 32}, kFilterPoint},
                 {{5, 3, 50, 29}, kFilterLinear},
                 {{5, 3, 50, 29}, kFilterLinear}};
    for (const auto& c : cases) {
        // Cleared before each draw, so a frame left over from the previous case can't pass for the
        // new one.
        device->Clear(0xFF000000u);
        ASSERT_EQ(helper.DrawTextureRect(tex, &c.dst, nullptr, c.nFilter), S_OK);
        // ScreenRect edges exclude right and bottom: {5, 3, 50, 29} is 45 x 26 pixels.
        const QRect target(c.dst.left, c.dst.top, c.dst.right - c.dst.left, c.dst.bottom - c.dst.top);
        EXPECT_EQ(device->BackBuffer().convertToFormat(QImage::Format_RGB32),
                  reference(target, c.nFilter != kFilterPoint))
            << c.dst.left << " " << c.nFilter;
    }
    // One changed texel, with place and filter as in an earlier case, is enough to require a new
    // stretched copy.
    tex->Image().setPixel(6, 3, 0xFFFFFFFFu);
    device->Clear(0xFF000000u);
    const ScreenRect whole{0, 0, 64, 32};
    ASSERT_EQ(helper.DrawTextureRect(tex, &whole, nullptr, kFilterLinear), S_OK);
    EXPECT_EQ(device->BackBuffer().convertToFormat(QImage::Format_RGB32), reference(QRect(0, 0, 64, 32), true));
}

TEST_F(HelperTest, LyricsWithAlphaRewrittenAlikeAreThePixelsOfOneDraw)
{
    // A texture with see-through pixels over a background, drawn again after a rewrite with the same
    // pixels (drawn from the stretched copy) and after one with other pixels.
    std::unique_ptr<CD3DTexture> rec;
    CScreenTexture* tex = MakeTexture(10, 6, D3DFMT_A8R8G8B8, rec);
    // Writes all pixels again even when nShift is the same, so the image counts as written while
    // its content is equal. Every third diagonal is see-through: at (1, 2) the sum is 3, and alpha
    // becomes 60.
    const auto paint = [&](int nShift) {
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                tex->Image().setPixel(x, y,
                                      qRgba((x * 25 + nShift) % 256, y * 40, 200, (x + y) % 3 ? 255 : (x * 60) % 256));
    };
    const auto background = [&](QImage& img) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x * 4, 255 - y * 8, 90));
    };
    const auto reference = [&] {
        QImage img(m_size, QImage::Format_RGB32);
        background(img);
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The texture is converted to premultiplied alpha before it is stretched, so the colour of
        // see-through texels is weighted by their alpha when neighbours are blended.
        p.drawImage(QRectF(0, 0, 64, 32), tex->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                    QRectF(0, 0, 10, 6));
        return img;
    };
    // The first three rounds rewrite equal pixels. The change to 7 has to be noticed at once, and
    // the last round repeats the new content.
    for (int nShift : {0, 0, 0, 7, 7}) {
        paint(nShift);
        device->Clear(0xFF000000u);
        // The gradient is painted after the clear and directly into the back buffer. Blending with
        // a wrong or older background would show, which a plain colour could hide.
        background(device->BackBuffer());
        ASSERT_EQ(helper.DrawTextureRect(tex, nullptr, nullptr, kFilterLinear), S_OK);
        EXPECT_EQ(device->BackBuffer().convertToFormat(QImage::Format_RGB32), reference()) << nShift;
    }
}

TEST_F(HelperTest, TextureAlphaDecidesHowItCoversWhatIsThere)
{
    device->Clear(0xFFFF0000u);
    std::unique_ptr<CD3DTexture> rec;
    CScreenTexture* tex = MakeTexture(4, 1, D3DFMT_A8R8G8B8, rec);
    // The blue under alpha 0 must not leak through: the red background stays as it is.
    tex->Image().setPixel(0, 0, 0x000000FFu);  // transparent blue
    tex->Image().setPixel(1, 0, 0x800000FFu);  // half blue
    tex->Image().setPixel(2, 0, 0xFF0000FFu);  // opaque blue
    tex->Image().setPixel(3, 0, 0xFF00FF00u);
    const ScreenRect dst{0, 0, 4, 1};
    ASSERT_EQ(helper.DrawTextureRect(tex, &dst, nullptr, kFilterPoint), S_OK);
    const QImage& b = device->BackBuffer();
    EXPECT_EQ(Rgb(b, 0, 0), 0xFF0000u);
    // Alpha 0x80 is 128 of 255, so red keeps 255 x 127 / 255 = 127 and blue gains 128. The
    // tolerance of 2 allows for rounding.
    EXPECT_NEAR(qRed(b.pixel(1, 0)), 127, 2);
    EXPECT_NEAR(qBlue(b.pixel(1, 0)), 128, 2);
    EXPECT_EQ(Rgb(b, 2, 0), 0x0000FFu);
    EXPECT_EQ(Rgb(b, 3, 0), 0x00FF00u);
    EXPECT_EQ(Rgb(b, 3, 1), 0xFF0000u);  // nothing outside the destination
}

TEST_F(HelperTest, PresentSetsTheLostFlagOnlyForALostDevice)
{
    EXPECT_EQ(helper.Present(), S_OK);
    EXPECT_EQ(helper.IsDeviceLost(), 0);
    device->MarkLost();
    EXPECT_EQ(helper.Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(helper.IsDeviceLost(), 1);
    ScreenPresentParameters& pp = helper.PresentParameters();
    // The device is reset directly here, without the helper. The next successful Present leaves
    // the helper's own flag at 0 again.
    ASSERT_EQ(device->Reset(pp), S_OK);
    EXPECT_EQ(helper.Present(), S_OK);
    EXPECT_EQ(helper.IsDeviceLost(), 0);
    // Another failure is passed on to the caller but does not set the lost flag, so it is not
    // taken for a reason to reset the device.
    device->FailNextPresent(D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(helper.Present(), D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(helper.IsDeviceLost(), 0);
}

TEST_F(HelperTest, LostDeviceDropsSpriteAndQuadBufferUntilReset)
{
    std::unique_ptr<CD3DTexture> rec;
    CScreenTexture* tex = MakeTexture(2, 2, D3DFMT_X8R8G8B8, rec);
    helper.OnLostDevice();
    EXPECT_EQ(helper.Sprite(), nullptr);
    EXPECT_EQ(helper.QuadBuffer(), nullptr);
    // The texture is still there, but without the quad buffer the draw has to fail. OnResetDevice
    // brings back what drawing needs.
    EXPECT_EQ(helper.DrawTextureRect(tex, nullptr, nullptr, kFilterLinear), E_FAIL);
    ASSERT_EQ(helper.OnResetDevice(), S_OK);
    EXPECT_EQ(helper.DrawTextureRect(tex, nullptr, nullptr, kFilterLinear), S_OK);
    // Textures survive the reset.
    EXPECT_TRUE(tex->IsValid());
}

// ---- text item -------------------------------------------------------------------------------------

namespace {

// Adds three fonts of one height to the helper. Differences between the slots then come from the
// text item and not from the size of the letters.
class TextItemTest : public HelperTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, which creates the window with this size.
        m_size = QSize(200, 100);
        HelperTest::SetUp();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(helper.CreateFont(i, 30, 0), S_OK);
    }
    // Draws one text on a cleared buffer with the given colours, so a test can make text, outline
    // or shadow visible alone by giving the others alpha 0.
    QImage DrawOne(int nFont, int nOutline, int bShadow, TextColour text, TextColour outline, TextColour shadow)
    {
        device->Clear(0xFF000000u);
        CD3DTextItem item;
        // Init fills in the default colours, outline, shadow and slot, so it has to come before
        // the assignments below.
        item.Init(&helper.Fonts(), helper.Sprite());
        item.Begin();
        item.m_nFont = nFont;
        item.m_nOutline = nOutline;
        item.m_bShadow = bShadow;
        item.m_colText = text;
        item.m_colOutline = outline;
        item.m_colShadow = shadow;
        EXPECT_EQ(item.DrawAt(40, 30, QStringLiteral("HIH")), S_OK);
        // Begin and End enclose the draw; the buffer is read only after End.
        helper.Sprite()->End();
        // A deep copy, because the next call clears and reuses the same back buffer.
        return device->BackBuffer().copy();
    }
};

}  // namespace

TEST_F(TextItemTest, InitGivesWhiteTextWithABlueOutlineAndAShadow)
{
    CD3DTextItem item;
    item.Init(&helper.Fonts(), helper.Sprite());
    EXPECT_EQ(item.m_colText.ToArgb(), 0xFFFFFFFFu);
    EXPECT_EQ(item.m_colOutline.ToArgb(), 0xFF0000FFu);
    EXPECT_EQ(item.m_colShadow.ToArgb(), 0x4D000000u);
    EXPECT_EQ(item.m_nOutline, 3);
    EXPECT_EQ(item.m_bShadow, 1);
    EXPECT_EQ(item.m_nFont, 1);
}

TEST_F(TextItemTest, OutlineRingsFadeOutward)
{
    const TextColour none{0, 0, 0, 0}, blue{0, 0, 1, 1};
    // Width 0: only the (transparent) text, no outline.
    EXPECT_EQ(MaxChannel(DrawOne(1, 0, 0, none, blue, none), 0), 0);
    // Width 1: the single ring is the outermost one at alpha x 0.1; its eight offsets overlap at
    // most eight times: 1 - 0.9^8 = 0.57 of full blue.
    const int nRing0 = MaxChannel(DrawOne(1, 1, 0, none, blue, none), 0);
    EXPECT_GT(nRing0, 0);
    // 0.57 x 255 is about 145; the limit of 147 leaves two levels for rounding.
    EXPECT_LE(nRing0, 147);
    // Width 2: rings at 0.1 and 0.2, still short of opaque.
    const int nRing1 = MaxChannel(DrawOne(1, 2, 0, none, blue, none), 0);
    EXPECT_GT(nRing1, nRing0);
    EXPECT_LT(nRing1, 255);
    // Width 4: the inner ring is drawn at full alpha.
    EXPECT_EQ(MaxChannel(DrawOne(1, 4, 0, none, blue, none), 0), 255);
}

TEST_F(TextItemTest, ShadowOffsetGrowsWithTheFontSlot)
{
    const TextColour none{0, 0, 0, 0}, red{1, 0, 0, 1};
    // The offset is 3 + 2 x slot to the right and 5 + 2 x slot down, so slot 1 gives (5, 7).
    const int offsets[3][2] = {{3, 5}, {5, 7}, {7, 9}};
    for (int slot = 0; slot < 3; ++slot) {
        const QRect text = BoundsNot(DrawOne(slot, 0, 0, red, none, none), 0);
        // Text and shadow are drawn in separate frames in the same red. Their rectangles then have
        // equal size, and their corners differ by the offset alone.
        const QRect shadow = BoundsNot(DrawOne(slot, 0, 1, none, none, red), 0);
        ASSERT_FALSE(text.isNull());
        EXPECT_EQ(shadow.topLeft() - text.topLeft(), QPoint(offsets[slot][0], offsets[slot][1])) << slot;
        EXPECT_EQ(shadow.size(), text.size());
    }
}

TEST_F(TextItemTest, EmptySlotMeasuresNothingAndRefusesToDraw)
{
    helper.Fonts()[1].reset();
    CD3DTextItem item;
    item.Init(&helper.Fonts(), helper.Sprite());
    ScreenRect rc{1, 2, 3, 4};
    // Measuring with an empty slot reports S_OK but leaves the rectangle as it was, so a caller
    // has to give it a sensible value beforehand.
    EXPECT_EQ(item.Measure(&rc, QStringLiteral("abc")), S_OK);
    EXPECT_EQ(rc, (ScreenRect{1, 2, 3, 4}));
    EXPECT_EQ(item.DrawAt(0, 0, QStringLiteral("abc")), E_INVALIDARG);
    // A slot number beyond the array is refused in the same way as an empty slot.
    item.m_nFont = 7;
    EXPECT_EQ(item.DrawAt(0, 0, QStringLiteral("abc")), E_INVALIDARG);
    item.m_nFont = 0;
    EXPECT_EQ(item.Measure(&rc, QStringLiteral("abc")), S_OK);
    EXPECT_EQ(rc.left, 0);
    EXPECT_GT(rc.right, 20);
    // One row is measured from 0, so its bottom is about the cell height of 30 given to the font.
    EXPECT_NEAR(rc.bottom, 30, 3);
}

TEST_F(TextItemTest, FillRectCoversExactlyTheRectangle)
{
    device->Clear(0xFF000000u);
    CD3DTextItem::FillRect(device, helper.Sprite(), {10, 20, 30, 25}, 0xFF00FF00u);
    // The right and bottom edges 30 and 25 are not filled. QRect names its last pixel inclusively,
    // hence (29, 24).
    EXPECT_EQ(BoundsNot(device->BackBuffer(), 0), QRect(QPoint(10, 20), QPoint(29, 24)));
    // The fill also works without a sprite, and it blends: white at alpha 0x80 over black gives
    // about 128.
    CD3DTextItem::FillRect(device, nullptr, {0, 0, 4, 4}, 0x80FFFFFFu);
    EXPECT_NEAR(qRed(device->BackBuffer().pixel(1, 1)), 128, 2);
}

namespace {

class LargeHelperTest : public HelperTest {
protected:
    // Set in the constructor, which runs before SetUp, so the base fixture already makes the
    // window with 640 x 400.
    LargeHelperTest() { m_size = QSize(640, 400); }
};

// A texture stretched over many rows is drawn in bands of rows on the calling thread; every pixel is
// the one a single stretched draw gives, with and without the linear filter, and with alpha.
TEST_F(LargeHelperTest, AStretchedTextureDrawnInBandsEqualsOneDraw)
{
    std::unique_ptr<CD3DTexture> rec;
    CScreenTexture* tex = MakeTexture(37, 23, D3DFMT_A8R8G8B8, rec);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            tex->Image().setPixel(x, y, qRgba(x * 7, y * 11, (x * y) % 256, (x + y) % 3 ? 255 : 90));
    for (int nFilter : {kFilterPoint, kFilterLinear}) {
        const ScreenRect dst{5, 3, 630, 397};
        // Both images start from the same colour. The texture is partly see-through, so a
        // difference in the background would appear in the blended pixels.
        device->BackBuffer().fill(0xFF203040u);
        ASSERT_EQ(helper.DrawTextureRect(tex, &dst, nullptr, nFilter), S_OK);
        QImage expected(device->BackBuffer().size(), device->BackBuffer().format());
        expected.fill(0xFF203040u);
        {
            // The inner block ends the painter before the image is compared. The target 625 x 394
            // is 630 - 5 by 397 - 3.
            QPainter p(&expected);
            p.setRenderHint(QPainter::SmoothPixmapTransform, nFilter != kFilterPoint);
            p.drawImage(QRectF(5, 3, 625, 394), tex->Image(), QRectF(0, 0, 37, 23));
        }
        // Compared without tolerance: a band that restarts its sampling slightly off would show as
        // a wrong row at its edge.
        ASSERT_EQ(device->BackBuffer(), expected) << "filter " << nFilter;
    }
}

}  // namespace
