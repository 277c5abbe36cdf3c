/*
 * Checks how a frame drawn for the main screen reaches the preview dialog and the secondary
 * window. A test hands a CScreenSurface to PresentSurface and then reads back PresentedFrame, the
 * copy texture or the device's present count. The FakeFrame in each test holds the flags that gate
 * drawing and counts the requests for a new frame, so it has to exist before a window is opened.
 * Size changes of the secondary window go through a pending toggle and a deferred reset, which the
 * tests step through by hand. The last test runs the whole chain from CDrawScreen::Render to both
 * windows.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <utility>

#include "screen/d3d/D3DHelper9.h"
#include "screen/d3d/DrawDialog.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/DrawSecondary.h"
#include "screen/d3d/ScreenTestSupport.h"

using screentest::BoundsNot;
using screentest::FakeFrame;
using screentest::Rgb;

namespace {

// A main-screen copy: left half red, right half blue, a green 1-pixel frame edge at the top.
CScreenSurface MainFrame(int w, int h)
{
    CScreenSurface s(static_cast<UINT>(w), static_cast<UINT>(h), D3DFMT_X8R8G8B8);
    QImage& img = s.Image();
    // The seam lies at w / 2 in whole numbers: for w = 64, columns 0 to 31 are red and 32 to 63
    // blue. Two samples left and right of the scaled seam are then enough to show how the frame
    // was stretched.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? 0xFFFF0000u : 0xFF0000FFu);
    return s;
}

}  // namespace

TEST(DrawDialog, PreviewSqueezesTheMainFrameIntoItsShape)
{
    // Declared ahead of the dialog because locals are destroyed in reverse order, so the frame
    // state outlives the window that uses it.
    FakeFrame frame;
    QWidget pane;
    CDrawDialog preview(&pane);
    // The size has to be set before OnInitDialog, which takes the viewport from it.
    preview.resize(300, 216);
    ASSERT_TRUE(preview.OnInitDialog());
    ASSERT_NE(preview.GetD3DHelper()->GetD3Device(), nullptr);
    EXPECT_EQ(preview.GetViewportRect(), (ScreenRect{0, 0, 300, 216}));
    const CScreenSurface main = MainFrame(1920, 1080);
    EXPECT_EQ(preview.PresentSurface(&main), 0);
    const QImage shown = preview.PresentedFrame();
    ASSERT_EQ(shown.size(), QSize(300, 216));
    // No aspect correction: the halves stay halves of the preview, top to bottom.
    EXPECT_EQ(Rgb(shown, 10, 0), 0xFF0000u);
    // The source seam at 960 of 1920 lands at 960 x 300 / 1920 = 150. The samples at 140 and 160
    // stay ten pixels away from it, so blending at the seam can't change them.
    EXPECT_EQ(Rgb(shown, 140, 215), 0xFF0000u);
    EXPECT_EQ(Rgb(shown, 160, 0), 0x0000FFu);
    EXPECT_EQ(Rgb(shown, 299, 215), 0x0000FFu);
    ASSERT_NE(preview.CopyTexture(), nullptr);
    // The copy texture keeps the size of the main frame, 1920, and not that of the preview, 300.
    // The scaling happens only when the texture is drawn.
    EXPECT_EQ(preview.CopyTexture()->m_nWidth, 1920u);
}

TEST(DrawDialog, EachFrameShowsTheSurfaceAsItWasWhenPresented)
{
    // The copy texture holds the surface's pixels without copying them: a frame written into the
    // surface afterwards must show in the next present, and must not reach the texture before it.
    FakeFrame frame;
    CDrawDialog preview;
    preview.resize(64, 48);
    ASSERT_TRUE(preview.OnInitDialog());
    CScreenSurface main = MainFrame(64, 48);
    preview.PresentSurface(&main);
    EXPECT_EQ(Rgb(preview.PresentedFrame(), 5, 20), 0xFF0000u);
    // QImage is copy-on-write: this fill gives the surface pixel memory of its own, and the
    // texture keeps the red pixels it shared until now.
    main.Image().fill(0xFF00FF00u);
    ASSERT_NE(preview.CopyTexture(), nullptr);
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(preview.CopyTexture()->m_pTexture->Image().pixel(5, 20) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(Rgb(preview.PresentedFrame(), 5, 20), 0xFF0000u);
    preview.PresentSurface(&main);
    EXPECT_EQ(Rgb(preview.PresentedFrame(), 5, 20), 0x00FF00u);
    EXPECT_EQ(Rgb(preview.PresentedFrame(), 60, 40), 0x00FF00u);
    // Writing the texture itself leaves the surface alone.
    preview.CopyTexture()->m_pTexture->Image().fill(0xFF000000u);
    // Sharing has to hold in the other direction too: a write to the texture's image detaches that
    // image, and the surface stays green.
    EXPECT_EQ(main.Image().pixel(5, 20) & 0xFFFFFFu, 0x00FF00u);
}

TEST(DrawDialog, NothingIsDrawnWithoutASurfaceWhileBusyOrBehindTheGate)
{
    FakeFrame frame;
    CDrawDialog preview;
    preview.resize(64, 48);
    ASSERT_TRUE(preview.OnInitDialog());
    CScreenDevice* dev = preview.GetD3DHelper()->GetD3Device();
    const CScreenSurface main = MainFrame(64, 48);
    // A null surface has to be dropped before anything reaches the device; the fresh device still
    // counts 0 presents afterwards.
    preview.PresentSurface(nullptr);
    EXPECT_EQ(dev->PresentCount(), 0);
    // m_bRenderEnabled is the gate: while it is FALSE, a valid surface is dropped as well.
    frame.state.m_bRenderEnabled = FALSE;
    preview.PresentSurface(&main);
    EXPECT_EQ(dev->PresentCount(), 0);
    frame.state.m_bRenderEnabled = TRUE;
    preview.PresentSurface(&main);
    // Exactly 1 shows that the two dropped calls were not kept and presented later.
    EXPECT_EQ(dev->PresentCount(), 1);
}

TEST(DrawDialog, CopyTextureFollowsTheMainFrameSizeAndTheDeviceLoss)
{
    FakeFrame frame;
    CDrawDialog preview;
    preview.resize(100, 60);
    ASSERT_TRUE(preview.OnInitDialog());
    const CScreenSurface small = MainFrame(320, 240);
    preview.PresentSurface(&small);
    ASSERT_NE(preview.CopyTexture(), nullptr);
    EXPECT_EQ(preview.CopyTexture()->m_nWidth, 320u);
    const CScreenSurface big = MainFrame(640, 360);
    preview.PresentSurface(&big);
    // The change from 320 x 240 to 640 x 360 has to be followed on the very next present.
    // CopyTexture() is asked again here instead of keeping the earlier pointer, which belonged to
    // the smaller frame.
    EXPECT_EQ(preview.CopyTexture()->m_nWidth, 640u);
    EXPECT_EQ(preview.CopyTexture()->m_nHeight, 360u);

    // A lost device: the preview gives its copy up, resets and draws the next frame.
    CScreenDevice* dev = preview.GetD3DHelper()->GetD3Device();
    dev->MarkLost();
    preview.PresentSurface(&big);  // present fails
    EXPECT_EQ(preview.GetD3DHelper()->IsDeviceLost(), 1);
    // Read after the failed present, so the + 1 below stands for the recovered frame alone: a
    // single PresentSurface call both resets the device and draws.
    const int nPresents = dev->PresentCount();
    preview.PresentSurface(&big);
    EXPECT_EQ(dev->PresentCount(), nPresents + 1);
    // The last pixel of the 100 x 60 preview is blue, so after the reset the picture again covers
    // the window down to its corner.
    EXPECT_EQ(Rgb(preview.PresentedFrame(), 99, 59), 0x0000FFu);
}

namespace {

// Opens a 200 x 150 secondary window for each test and lets the events of opening it run out, so
// that a test body starts with no reset pending.
class SecondaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sized before CreateScreen, so the back buffer is made with 200 x 150; a later resize
        // does not change it.
        secondary.resize(200, 150);
        ASSERT_EQ(secondary.CreateScreen(1), 1);
        QApplication::processEvents();
    }
    // Members are destroyed in reverse order, so the frame has to stay above the window that uses
    // it.
    FakeFrame frame;
    CDrawSecondary secondary;
};

}  // namespace

TEST_F(SecondaryTest, OpensAsCdgSecondaryAndShowsTheCopy)
{
    EXPECT_EQ(secondary.windowTitle(), QStringLiteral("CDG Secondary"));
    EXPECT_TRUE(secondary.isVisible());
    const CScreenSurface main = MainFrame(640, 480);
    secondary.PresentSurface(&main);
    const QImage shown = secondary.PresentedFrame();
    EXPECT_EQ(shown.size(), QSize(200, 150));
    EXPECT_EQ(Rgb(shown, 0, 0), 0xFF0000u);
    EXPECT_EQ(Rgb(shown, 199, 149), 0x0000FFu);
}

TEST_F(SecondaryTest, TwoDoubleClicksBeforeTheNextFrameToggleOnce)
{
    const int nEvents = frame.nRenderEvents;
    // A double click only adds to the pending toggles and asks for a frame. The switch itself is
    // made inside the next PresentSurface.
    secondary.OnLButtonDblClk();
    secondary.OnLButtonDblClk();
    EXPECT_EQ(secondary.PendingToggles(), 2);
    EXPECT_EQ(frame.nRenderEvents, nEvents + 2);
    const CScreenSurface main = MainFrame(64, 48);
    secondary.PresentSurface(&main);
    // Both pending clicks are used up by one toggle. Toggling once for each of them would lead
    // straight back to the windowed state.
    EXPECT_EQ(secondary.PendingToggles(), 0);
    EXPECT_EQ(secondary.IsFullScreen(), TRUE);
    EXPECT_TRUE(secondary.IsBusy());  // the deferred reset is pending; nothing drawn meanwhile
    const int nPresents = secondary.GetD3DHelper()->GetD3Device()->PresentCount();
    secondary.PresentSurface(&main);
    EXPECT_EQ(secondary.GetD3DHelper()->GetD3Device()->PresentCount(), nPresents);
    QApplication::processEvents();
    // The timer handler carries out the deferred reset. Calling it directly saves waiting for the
    // real timer; the events before it bring in the new window size.
    secondary.OnTimer(1);
    EXPECT_FALSE(secondary.IsBusy());
    const QSize full = secondary.size();
    // Unlike a plain resize, the full-screen switch makes the back buffer follow the new window
    // size.
    EXPECT_EQ(secondary.GetViewportRect(), (ScreenRect{0, 0, full.width(), full.height()}));
    secondary.PresentSurface(&main);
    EXPECT_EQ(secondary.GetD3DHelper()->GetD3Device()->PresentCount(), nPresents + 1);
    EXPECT_EQ(secondary.PresentedFrame().size(), full);
}

TEST_F(SecondaryTest, AWindowOfTheFramesSizeShowsItsPixelsWithoutCopyingThem)
{
    ASSERT_EQ(secondary.GetViewportRect(), (ScreenRect{0, 0, 200, 150}));
    CScreenSurface main(200, 150, D3DFMT_X8R8G8B8);
    // Red holds x and green holds y. Both stay below 256 (at most 199 and 149), so no two pixels
    // are alike and a shift by even one pixel would fail the comparison.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            main.Image().setPixel(x, y, qRgb(x, y, (x * y) % 256));
    // A deep copy, so the reference owns its pixels and stays as it is when the surface is filled
    // later.
    const QImage first = main.Image().copy();
    secondary.PresentSurface(&main);
    EXPECT_EQ(secondary.PresentedFrame(), first);
    {
        // What the window would show by drawing the frame over its own clear back buffer.
        QWidget window;
        window.resize(200, 150);
        CD3DHelper9 helper;
        ASSERT_EQ(helper.Create(&window), S_OK);
        ASSERT_EQ(helper.OnResetDevice(), S_OK);
        std::unique_ptr<CD3DTexture> texture;
        ASSERT_EQ(helper.CreateTexture(200, 150, D3DFMT_X8R8G8B8, &texture), S_OK);
        texture->m_pTexture->Image() = first;
        // A pixel that the draw missed would show this dark blue instead of the picture.
        helper.GetD3Device()->Clear(qRgba(0, 0, 128, 255));
        ASSERT_EQ(helper.DrawTexture(texture.get()), S_OK);
        EXPECT_EQ(secondary.PresentedFrame(), std::as_const(*helper.GetD3Device()).BackBuffer());
    }
    // Equal addresses prove that the shown frame uses the surface's own memory. constBits() reads
    // without detaching, so the check does not break the sharing it looks for.
    EXPECT_EQ(secondary.PresentedFrame().constBits(), main.Image().constBits());
    // The screen's next frame in the surface leaves the shown one as it was, until it is presented.
    main.Image().fill(0xFF00FF00u);
    EXPECT_EQ(secondary.PresentedFrame(), first);
    secondary.PresentSurface(&main);
    EXPECT_EQ(Rgb(secondary.PresentedFrame(), 199, 149), 0x00FF00u);
    // Another size is stretched over the window again.
    const CScreenSurface other = MainFrame(64, 48);
    secondary.PresentSurface(&other);
    EXPECT_EQ(Rgb(secondary.PresentedFrame(), 0, 0), 0xFF0000u);
    EXPECT_EQ(Rgb(secondary.PresentedFrame(), 199, 149), 0x0000FFu);
}

TEST_F(SecondaryTest, ResizingByTheFrameKeepsTheBackBuffer)
{
    const int nEvents = frame.nRenderEvents;
    // The back buffer stays at 200 x 150 although the window is now 400 x 100, so no reset becomes
    // pending and the next surface is drawn at once.
    secondary.resize(400, 100);
    QApplication::processEvents();
    EXPECT_FALSE(secondary.IsBusy());
    EXPECT_GT(frame.nRenderEvents, nEvents);  // a new frame is asked for
    const CScreenSurface main = MainFrame(64, 48);
    secondary.PresentSurface(&main);
    EXPECT_EQ(secondary.PresentedFrame().size(), QSize(200, 150));  // scaled by the presentation
    EXPECT_EQ(secondary.GetViewportRect(), (ScreenRect{0, 0, 200, 150}));
}

TEST_F(SecondaryTest, DraggingWorksAlsoInFullScreenMode)
{
    const QPoint start = secondary.pos();
    secondary.OnLButtonDown(QPoint(10, 10));
    secondary.OnMouseMove(QPoint(25, 40));
    // The window moves by the distance from the press: (25, 40) - (10, 10) = (15, 30).
    EXPECT_EQ(secondary.pos(), start + QPoint(15, 30));
    const int nEvents = frame.nRenderEvents;
    secondary.OnLButtonUp();
    EXPECT_EQ(frame.nRenderEvents, nEvents + 1);
    // Switches at once, without waiting for a frame as a double click does. The secondary window
    // still accepts a drag afterwards, which the main screen refuses in full-screen mode.
    secondary.ToggleTopmost();
    secondary.OnLButtonDown(QPoint(0, 0));
    EXPECT_EQ(secondary.IsDragging(), TRUE);
}

TEST(RenderStep, MainScreenFrameReachesPreviewAndSecondary)
{
    FakeFrame frame;
    // With the jukebox texts off and background mode 2, the camera picture alone fills the main
    // screen, so one colour can be expected everywhere.
    frame.state.m_bProgramMode = FALSE;
    frame.state.m_nBackgroundMode = 2;
    CDrawScreen screen;
    ASSERT_EQ(screen.CreateScreen(), 1);
    screen.resize(480, 270);
    QApplication::processEvents();
    // Carries out the reset that the resize scheduled. Without it Render would skip the frame.
    screen.OnTimer(1);
    BITMAPINFOHEADER bih{};
    bih.biWidth = 16;
    bih.biHeight = 9;
    ASSERT_EQ(screen.CreateCameraTexture(bih), 1);
    screen.CameraTexture()->m_pTexture->Image().fill(0xFF00FF00u);
    CDrawDialog preview;
    preview.resize(120, 90);
    ASSERT_TRUE(preview.OnInitDialog());
    CDrawSecondary secondary;
    ASSERT_EQ(secondary.CreateScreen(1), 1);

    // The render step: the main screen's frame, then its copy to the two windows.
    screen.Render();
    ASSERT_NE(screen.GetCopySurface(), nullptr);
    preview.PresentSurface(screen.GetCopySurface());
    secondary.PresentSurface(screen.GetCopySurface());
    // BoundsNot gives the rectangle around the pixels that differ from the colour, so a null
    // rectangle means that the whole window is green.
    EXPECT_TRUE(BoundsNot(preview.PresentedFrame(), 0x00FF00u).isNull());
    EXPECT_TRUE(BoundsNot(secondary.PresentedFrame(), 0x00FF00u).isNull());
    // 480 is the width of the main screen, neither the camera's 16 nor the preview's 120: what
    // travels is the finished frame and not its source picture.
    EXPECT_EQ(preview.CopyTexture()->m_nWidth, 480u);
}
