/*
 * Checks a window-bound drawing device from creation through loss and reset to presenting and
 * making textures. Each test opens its device on a QWidget through Create, which hands it back in
 * a unique_ptr and fills in the same parameters that Reset later takes. Drawing goes into a back
 * buffer, Present makes it the front buffer, and GetRenderTargetData copies it into a surface of
 * the caller's. Once the device is lost, Present fails until Reset succeeds, and
 * TestCooperativeLevel tells when Reset is due.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "screen/d3d/ScreenDevice.h"

TEST(ScreenDevice, CreateNeedsAWindowAndTakesItsClientSize)
{
    ScreenPresentParameters pp;
    std::unique_ptr<CScreenDevice> dev;
    EXPECT_EQ(CScreenDevice::Create(nullptr, pp, dev), E_FAIL);
    EXPECT_EQ(dev, nullptr);

    QWidget w;
    w.resize(120, 80);
    ASSERT_EQ(CScreenDevice::Create(&w, pp, dev), S_OK);
    EXPECT_EQ(pp.nBackBufferWidth, 120u);  // written back, as Reset keeps it
    EXPECT_EQ(pp.nBackBufferHeight, 80u);
    EXPECT_EQ(pp.eBackBufferFormat, D3DFMT_X8R8G8B8);
    ScreenViewport vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.nWidth, 120u);
    EXPECT_EQ(vp.nHeight, 80u);

    // A resize alone keeps the back buffer; Reset with new parameters takes them.
    w.resize(60, 40);
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.nWidth, 120u);
    // Create left 120 x 80 in these fields. Zero asks for the window's client size again, so Reset
    // now picks up 60 x 40.
    pp.nBackBufferWidth = 0;
    pp.nBackBufferHeight = 0;
    ASSERT_EQ(dev->Reset(pp), S_OK);
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.nWidth, 60u);
    EXPECT_EQ(vp.nHeight, 40u);
}

TEST(ScreenDevice, LostUntilResetAndStillLostWhileItsWindowWaits)
{
    QWidget w;
    w.resize(32, 32);
    ScreenPresentParameters pp;
    std::unique_ptr<CScreenDevice> dev;
    ASSERT_EQ(CScreenDevice::Create(&w, pp, dev), S_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(dev->Present(), S_OK);

    // The argument is how many polls still answer DEVICELOST: with 2, the third answers
    // DEVICENOTRESET and so do later ones until Reset. The Present in between does not use up a
    // poll.
    dev->MarkLost(2);
    EXPECT_EQ(dev->Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(dev->Reset(pp), S_OK);
    EXPECT_EQ(dev->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(dev->Present(), S_OK);
}

TEST(ScreenDevice, FullScreenChangeLosesTheDevice)
{
    QWidget w;
    w.resize(64, 48);
    w.show();
    ScreenPresentParameters pp;
    std::unique_ptr<CScreenDevice> dev;
    ASSERT_EQ(CScreenDevice::Create(&w, pp, dev), S_OK);
    EXPECT_FALSE(dev->IsLost());
    w.showFullScreen();
    // The change of window state reaches the device through Qt's events, so they are run before
    // the loss is checked.
    QApplication::processEvents();
    EXPECT_TRUE(dev->IsLost());
    EXPECT_EQ(dev->Present(), D3DERR_DEVICELOST);
    // No waiting polls were asked for here, so the very first one already answers DEVICENOTRESET.
    EXPECT_EQ(dev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
}

TEST(ScreenDevice, PresentHandsTheFrameToTheWindowAndTheCopyMatchesIt)
{
    QWidget w;
    w.resize(16, 8);
    ScreenPresentParameters pp;
    std::unique_ptr<CScreenDevice> dev;
    ASSERT_EQ(CScreenDevice::Create(&w, pp, dev), S_OK);
    dev->Clear(0xFF123456u);
    ASSERT_EQ(dev->Present(), S_OK);
    EXPECT_EQ(dev->FrontBuffer().pixel(3, 3), 0xFF123456u);
    CScreenSurface copy(16, 8, D3DFMT_X8R8G8B8);
    ASSERT_EQ(dev->GetRenderTargetData(&copy), S_OK);
    EXPECT_EQ(copy.Image().pixel(15, 7), 0xFF123456u);
    // The next frame does not change what was copied or presented.
    dev->Clear(0xFF000000u);
    EXPECT_EQ(copy.Image().pixel(15, 7), 0xFF123456u);
    EXPECT_EQ(dev->FrontBuffer().pixel(0, 0), 0xFF123456u);
    // The target surface must have the back buffer's size: 8 x 8 against 16 x 8 is refused, not
    // cropped or stretched.
    CScreenSurface wrong(8, 8, D3DFMT_X8R8G8B8);
    EXPECT_EQ(dev->GetRenderTargetData(&wrong), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetRenderTargetData(nullptr), D3DERR_INVALIDCALL);
}

TEST(ScreenDevice, TexturesOfTheTwoFormats)
{
    QWidget w;
    w.resize(8, 8);
    ScreenPresentParameters pp;
    std::unique_ptr<CScreenDevice> dev;
    ASSERT_EQ(CScreenDevice::Create(&w, pp, dev), S_OK);
    std::unique_ptr<CScreenTexture> t;
    ASSERT_EQ(dev->CreateTexture(300, 216, D3DFMT_A8R8G8B8, t), S_OK);
    EXPECT_EQ(t->Image().format(), QImage::Format_ARGB32);
    EXPECT_EQ(t->Image().pixel(10, 10), 0u);  // cleared, transparent
    int nPitch = 0;
    ASSERT_NE(t->Lock(&nPitch), nullptr);
    // 300 pixels of 4 bytes each, with no padding at the row's end.
    EXPECT_EQ(nPitch, 1200);
    ASSERT_EQ(dev->CreateTexture(4, 4, D3DFMT_X8R8G8B8, t), S_OK);
    EXPECT_EQ(t->Image().format(), QImage::Format_RGB32);
    // An unknown format, a zero side and a side of 100000 are each refused with the same code.
    EXPECT_EQ(dev->CreateTexture(4, 4, D3DFMT_UNKNOWN, t), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTexture(0, 4, D3DFMT_A8R8G8B8, t), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTexture(100000, 4, D3DFMT_A8R8G8B8, t), D3DERR_INVALIDCALL);
}
