// The picture side of the karaoke screen: textures, the frame, text bands, jukebox texts and the
// device's reset path.
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cmath>

#include "screen/d3d/DrawScreen.h"
#include "shell/Log.h"

namespace {

constexpr UINT kWmActivateApp = 0x001C;
constexpr DWORD kTouchListPowerCode = 1005;

// COLORREF keeps red in the lowest byte and QRgb keeps it in the third, so the channels have to be
// swapped: 0x0000FF, which is red, becomes 0xFFFF0000. The alpha is set to 255 because a COLORREF
// carries none.
QRgb ArgbOfColorRef(COLORREF c)
{
    return qRgba(GetRValue(c), GetGValue(c), GetBValue(c), 255);
}

// Reads the digits in COLORREF order, blue first: "0xFF0000" is blue once ArgbOfColorRef has
// converted it. Empty or malformed text gives 0, black, and a fourth byte is masked off.
COLORREF ParseHexColour(const QString& strText)
{
    QString t = strText.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        t = t.mid(2);
    bool bOk = false;
    const uint v = t.toUInt(&bOk, 16);
    return bOk ? static_cast<COLORREF>(v & 0xFFFFFF) : 0;
}

// Halves the alpha by whole-number division, so an opaque colour ends at 127. RenderOutlineText
// uses it for the shadow and the outer outline.
QColor HalfAlpha(QRgb c)
{
    QColor q = QColor::fromRgba(c);
    q.setAlpha(q.alpha() / 2);
    return q;
}

TextColour Col(float r, float g, float b, float a = 1.0f)
{
    return TextColour{r, g, b, a};
}

}  // namespace

// ---- device ----------------------------------------------------------------------------------------

HRESULT CDrawScreen::CreateCleared(CD3DHelper9* pHelper, UINT w, UINT h, D3DFORMAT f, std::unique_ptr<CD3DTexture>& out)
{
    // The old texture goes before the new one is made, even when the helper is null, so a caller
    // that must keep its picture on failure has to pass a temporary, as SetPictureFile and
    // PreparePicture do.
    out.reset();
    if (!pHelper)
        return E_FAIL;
    // New textures start cleared: transparent for A8R8G8B8, black for X8R8G8B8.
    return pHelper->CreateTexture(w, h, f, &out);
}

// Rebuilds what depends on the device after a successful Reset: the viewport rectangle, the three
// fonts, the copy surface and any fixed texture that is still missing. The viewport comes first
// because the font sizes and the black texture are derived from it. It fails only for the helper,
// the device or a font; a missing texture is just logged, if at all.
HRESULT CDrawScreen::OnResetDevice()
{
    if (!m_pD3DHelper)
        return E_FAIL;
    CScreenDevice* pDevice = m_pD3DHelper->GetD3Device();
    if (FAILED(m_pD3DHelper->OnResetDevice()) || !pDevice)
        return E_FAIL;
    ScreenViewport vp;
    pDevice->GetViewport(&vp);
    // The origin is fixed at 0,0, so every later layout can use the width and height as its right
    // and bottom edges.
    m_rcViewport = {0, 0, static_cast<LONG>(vp.nWidth), static_cast<LONG>(vp.nHeight)};
    DebugLog("CDrawScreen::OnResetDevice (Width=%d, Height=%d) (%d, %d)\n", static_cast<int>(vp.nWidth),
             static_cast<int>(vp.nHeight), width(), height());

    const double W = vp.nWidth, H = vp.nHeight;
    // Tells 4:3 and 5:4 screens from wide ones: 1024 x 768 gives 0.75 and is narrow, 1920 x 1080
    // gives 0.56 and is not. Only narrow screens get an explicit character width; the others pass
    // 0.
    const bool bNarrow = W > 0 && H / W > 0.65;
    const int arrHeights[3] = {static_cast<int>(H * 0.06), static_cast<int>(H * 7.0 / 75.0),
                               static_cast<int>(H * 0.12)};
    const int arrWidths[3] = {bNarrow ? static_cast<int>(W * 0.02) : 0, bNarrow ? static_cast<int>(W * 0.025) : 0,
                              bNarrow ? static_cast<int>(W * 0.03) : 0};
    // The index is the font number that DrawOverlayTexts selects, from smallest to largest. At
    // 1024 x 768 the heights are 46, 71 and 92 and the widths 20, 25 and 30.
    for (int i = 0; i < 3; ++i) {
        if (FAILED(m_pD3DHelper->CreateFont(i, arrHeights[i], arrWidths[i])))
            return E_FAIL;
    }
    // The copy surface takes its size and format from the render target, so it is made anew only
    // after OnLostDevice has cleared the flag. It is filled at once, which gives readers a picture
    // before the first Render.
    if (!m_bRenderTargetHeld) {
        const ScreenPresentParameters desc = pDevice->GetRenderTargetDesc();
        m_pCopySurface = std::make_unique<CScreenSurface>(desc.nBackBufferWidth, desc.nBackBufferHeight,
                                                          desc.eBackBufferFormat);
        if (m_pCopySurface->IsValid()) {
            pDevice->GetRenderTargetData(m_pCopySurface.get());
            m_bRenderTargetHeld = true;
        } else {
            // An invalid surface is dropped, so a null pointer is the one sign that there is no
            // copy; Render then skips copying and IsFrameBlack answers true.
            m_pCopySurface.reset();
        }
    }
    // OnLostDevice does not release the textures, so on later resets this finds them present and
    // keeps their pictures.
    if (!m_pCdgTexture && FAILED(CreateCleared(m_pD3DHelper.get(), CDib::kFrameWidth, CDib::kFrameHeight,
                                               D3DFMT_A8R8G8B8, m_pCdgTexture)))
        DebugLog("CreateTexture error : m_pCdgTexture\n");
    if (!m_pBmpTexture && FAILED(CreateCleared(m_pD3DHelper.get(), 640, 480, D3DFMT_A8R8G8B8, m_pBmpTexture)))
        DebugLog("CreateTexture error : m_pBmpTexture\n");
    // A new A8R8G8B8 texture is transparent, so it must be filled with opaque black before it can
    // serve as a background.
    if (!m_pBlackTexture &&
        SUCCEEDED(CreateCleared(m_pD3DHelper.get(), vp.nWidth, vp.nHeight, D3DFMT_A8R8G8B8, m_pBlackTexture)))
        m_pBlackTexture->m_pTexture->Image().fill(0xFF000000u);
    return S_OK;
}

// Must run before Reset. Dropping the copy surface and its flag together makes the next
// OnResetDevice build one that fits the new target. Anyone holding the pointer from GetCopySurface
// has to fetch it again afterwards.
void CDrawScreen::OnLostDevice()
{
    m_pCopySurface.reset();
    m_bRenderTargetHeld = false;
    if (m_pD3DHelper)
        m_pD3DHelper->OnLostDevice();
}

// The order is release, Reset, rebuild. If Reset fails, the rebuild is skipped and the copy
// surface stays released, so GetCopySurface returns null until a later reset succeeds.
HRESULT CDrawScreen::ResetDevice()
{
    CScreenDevice* pDevice = m_pD3DHelper ? m_pD3DHelper->GetD3Device() : nullptr;
    if (!pDevice)
        return E_FAIL;
    OnLostDevice();
    const HRESULT hr = pDevice->Reset(m_pD3DHelper->PresentParameters());
    if (FAILED(hr))
        return hr;
    return OnResetDevice();
}

// Hands the release and rebuild steps to the shared device check, so a reset made there goes
// through the same two methods as ResetDevice. Render calls this before it touches the device.
bool CDrawScreen::CheckDevice()
{
    return CheckScreenDevice(
        m_pD3DHelper.get(), [this] { OnLostDevice(); }, [this] { OnResetDevice(); });
}

// Blocks until the device can be used again, asking once a second, and then resets it if required.
// Events are processed between the waits, so other code of this window can run inside this call;
// the pending mark keeps Render from drawing meanwhile.
void CDrawScreen::HandleDeviceLost()
{
    CScreenDevice* pDevice = m_pD3DHelper ? m_pD3DHelper->GetD3Device() : nullptr;
    if (!pDevice)
        return;
    m_lResetPending.store(1);
    int nWaits = 0;
    HRESULT hr;
    while ((hr = pDevice->TestCooperativeLevel()) == D3DERR_DEVICELOST) {
        QThread::msleep(1000);
        QCoreApplication::processEvents();
        ++nWaits;
    }
    // Only this answer calls for a Reset. Any other one ends the wait, and the pending mark is
    // simply cleared below.
    if (hr == D3DERR_DEVICENOTRESET) {
        DebugLog("CDrawScreen::D3DERR_DEVICENOTRESET(%d)\n", nWaits);
        OnLostDevice();
        if (SUCCEEDED(pDevice->Reset(m_pD3DHelper->PresentParameters())))
            OnResetDevice();
        IScreenFrame* pFrame = GetScreenFrame();
        // The copy surface was released above, so finding one here shows that both the Reset and
        // the rebuild got through. Only then is the main window sent the activation message.
        if (m_pCopySurface && pFrame)
            platform::PostMessage(pFrame->GetMainWindowHandle(), kWmActivateApp, 0, 0);
    }
    m_lResetPending.store(0);
}

// Puts the reset off to timer 1 instead of doing it here, so it cannot pull the surfaces away from
// a frame being drawn. The mark is set at once, and Render draws nothing from now until OnTimer
// has cleared it. A call without a device does nothing.
void CDrawScreen::ScheduleDeviceReset()
{
    if (!m_pD3DHelper || !m_pD3DHelper->GetD3Device())
        return;
    m_lResetPending.store(1);
    SetTimer(1, 50);
}

void CDrawScreen::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != 1)
        return;
    // The timer is left running and the pending mark stays set, so the reset is retried every 50
    // ms until the render step is idle.
    if (m_lRenderBusy.load() != 0)
        return;  // a frame is being drawn; the next tick tries again
    ResetDevice();
    // The mark has to be cleared before SignalRender, because Render returns without drawing while
    // it is set.
    m_lResetPending.store(0);
    KillTimer(1);
    SignalRender();
}

// A quick test that reads only the diagonal from the top left corner: on a 1024 x 768 copy that is
// 768 pixels, and columns 768 to 1023 are not looked at. True therefore means that the diagonal is
// black, not that each pixel is. With no copy to read, the frame counts as black.
bool CDrawScreen::IsFrameBlack() const
{
    if (!m_pCopySurface || !m_pCopySurface->IsValid())
        return true;
    const QImage& img = m_pCopySurface->Image();
    const int n = qMin(img.width(), img.height());
    if (n <= 0)
        return true;
    // The first pixel must be black whatever its alpha; the others are then compared with it in
    // full, so a differing alpha on the diagonal also gives false.
    const QRgb first = img.pixel(0, 0);
    if ((first & 0x00FFFFFFu) != 0)
        return false;
    for (int i = 1; i < n; ++i) {
        if (img.pixel(i, i) != first)
            return false;
    }
    return true;
}

// ---- textures --------------------------------------------------------------------------------------

int CDrawScreen::CreateLyricTexture(const BITMAPINFOHEADER& bih, BOOL bTransparent)
{
    // The height of a bitmap header is negative for a top-down picture, hence the absolute values.
    // With bTransparent the texture has alpha and lets the background through; without it the
    // lyrics cover the background. The result 1 says only that creation was attempted: the texture
    // may still be null, which the drawing code skips.
    if (!m_pD3DHelper)
        return E_FAIL;
    m_pCdgTexture.reset();
    CreateCleared(m_pD3DHelper.get(), static_cast<UINT>(std::abs(bih.biWidth)),
                  static_cast<UINT>(std::abs(bih.biHeight)), bTransparent ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
                  m_pCdgTexture);
    return 1;
}

// Replaces the video texture with an empty one of the given size. The previous one is destroyed,
// so a pointer taken earlier from VideoTexture must not be used after this call.
int CDrawScreen::CreateVideoTexture(const BITMAPINFOHEADER& bih)
{
    if (!m_pD3DHelper)
        return E_FAIL;
    m_pVideoTexture.reset();
    CreateCleared(m_pD3DHelper.get(), static_cast<UINT>(std::abs(bih.biWidth)),
                  static_cast<UINT>(std::abs(bih.biHeight)), D3DFMT_X8R8G8B8, m_pVideoTexture);
    return 1;
}

int CDrawScreen::CreateCameraTexture(const BITMAPINFOHEADER& bih)
{
    if (!m_pD3DHelper)
        return E_FAIL;
    m_pCameraTexture.reset();
    // Camera frames may be bottom-up: the absolute height.
    CreateCleared(m_pD3DHelper.get(), static_cast<UINT>(std::abs(bih.biWidth)),
                  static_cast<UINT>(std::abs(bih.biHeight)), D3DFMT_X8R8G8B8, m_pCameraTexture);
    return 1;
}

// Loads a file into m_pImageTexture, which is not drawn; the screen goes on showing m_pPicTexture
// until PreparePicture is called. The new texture is built in a local, so an unreadable file or a
// failed creation leaves the earlier image and its path as they were.
HRESULT CDrawScreen::SetPictureFile(const QString& strPath)
{
    if (!m_pD3DHelper || !m_pD3DHelper->GetD3Device())
        return E_FAIL;
    QImage img(strPath);
    if (img.isNull()) {
        PrintMessage("CDrawScreen::SetPictureFile cannot read \"%s\"\n", qUtf8Printable(strPath));
        return D3DERR_INVALIDCALL;
    }
    const D3DFORMAT f = img.hasAlphaChannel() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    std::unique_ptr<CD3DTexture> pImage;
    const HRESULT hr = CreateCleared(m_pD3DHelper.get(), static_cast<UINT>(img.width()),
                                     static_cast<UINT>(img.height()), f, pImage);
    if (FAILED(hr))
        return hr;
    QImage& dst = pImage->m_pTexture->Image();
    // The pixels are converted to the format the texture's image already has, so the image and the
    // D3D format chosen above keep matching.
    dst = img.convertToFormat(dst.format());
    m_pImageTexture = std::move(pImage);
    m_strImagePath = strPath;
    return 0;
}

// Publishes the loaded image as the picture that Render draws. The loaded one is kept, so this can
// be repeated, and if the new texture cannot be made the old picture stays on screen.
void CDrawScreen::PreparePicture()
{
    if (!m_pD3DHelper || !m_pImageTexture || !m_pImageTexture->m_pTexture)
        return;
    std::unique_ptr<CD3DTexture> pPicture;
    if (FAILED(CreateCleared(m_pD3DHelper.get(), m_pImageTexture->m_nWidth, m_pImageTexture->m_nHeight,
                             m_pImageTexture->m_pTexture->Format(), pPicture)))
        return;
    // A deep copy, so the drawn picture and the loaded image share no pixels.
    pPicture->m_pTexture->Image() = m_pImageTexture->m_pTexture->Image().copy();
    m_pPicTexture = std::move(pPicture);
}

// Dims a band's text in place by masking the alpha with 0x80: 255 becomes 128, and anything below
// 128, such as soft edges, becomes 0. This is not a halving, so a second call changes nothing
// more. Only a new RenderOutlineText brings the full strength back.
void CDrawScreen::DimTextOverlay(int nIndex)
{
    CD3DTexture* pRecord = TextTexture(nIndex);
    if (!pRecord || !pRecord->m_pTexture)
        return;
    QImage& img = pRecord->m_pTexture->Image();
    const TextBandLayout& L = BandLayout(nIndex);
    // Works on the text's own size where the layout has one, else on the whole image, and never
    // beyond the image.
    const int w = qMin(img.width(), L.m_nTextWidth > 0 ? L.m_nTextWidth : img.width());
    const int h = qMin(img.height(), L.m_nTextHeight > 0 ? L.m_nTextHeight : img.height());
    for (int y = 0; y < h; ++y) {
        auto* pLine = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            pLine[x] &= 0x80FFFFFFu;
    }
}

// ---- frame -----------------------------------------------------------------------------------------

ScreenRect CDrawScreen::FittedRect(const CD3DTexture* pTexture, bool bPowerOfTwo) const
{
    // The caller must have ruled out a texture of zero width or height, since both are divisors
    // below.
    const double W = m_rcViewport.Width(), H = m_rcViewport.Height();
    const double w = pTexture->m_nWidth, h = pTexture->m_nHeight;
    double dw, dh;
    if (bPowerOfTwo) {
        dw = w;
        dh = h;
        // Doubles only while the result stays strictly smaller than the viewport both ways. On
        // 1920 x 1080 a 300 x 200 picture goes to 600 x 400, then 1200 x 800, and is placed at
        // 360, 140. A picture larger than the viewport is not shrunk, and its left or top becomes
        // negative.
        while (dw * 2 < W && dh * 2 < H) {
            dw *= 2;
            dh *= 2;
        }
    } else {
        // The smaller ratio keeps the whole picture visible: 640 x 480 on 1920 x 1080 scales by
        // 2.25 to 1440 x 1080, leaving 240 pixels free on each side.
        const double s = qMin(H / h, W / w);
        dw = w * s;
        dh = h * s;
    }
    ScreenRect dst;
    dst.left = static_cast<LONG>((W - dw) / 2);
    dst.top = static_cast<LONG>((H - dh) / 2);
    dst.right = dst.left + static_cast<LONG>(dw);
    dst.bottom = dst.top + static_cast<LONG>(dh);
    return dst;
}

void CDrawScreen::AddFitted(std::vector<CD3DHelper9::Layer>& layers, const CD3DTexture* pTexture,
                            bool bPowerOfTwo) const
{
    // The size test protects FittedRect, which divides by the width and the height.
    if (!pTexture || !pTexture->m_pTexture || pTexture->m_nWidth == 0 || pTexture->m_nHeight == 0)
        return;
    const ScreenRect src{0, 0, static_cast<LONG>(pTexture->m_nWidth), static_cast<LONG>(pTexture->m_nHeight)};
    layers.push_back({pTexture->m_pTexture.get(), FittedRect(pTexture, bPowerOfTwo), kFilterLinear, src});
}

// Draws from back to front: background, lyrics, score picture, text bands, jukebox texts. It then
// presents the frame and copies it to system memory. The result is 0 whether or not a frame was
// drawn, so it tells the caller nothing about success.
int CDrawScreen::Render()
{
    IScreenFrame* pFrame = GetScreenFrame();
    // CheckDevice stands last so that the device is left alone during a drag or while rendering is
    // off. A missing frame is let through here, so a pending toggle is still carried out, and is
    // stopped further down.
    if (m_bDragging || (pFrame && !pFrame->ScreenState().m_bRenderEnabled) || !CheckDevice())
        return 0;
    // A toggle asked for earlier is done here, between two frames. The count is cleared first, and
    // whatever its value it causes a single toggle.
    if (m_nPendingToggle != 0) {
        m_nPendingToggle = 0;
        ToggleTopmost();
        if (pFrame)
            pFrame->UpdateCaptureRegion();
    }
    // Tested after the toggle, so a reset scheduled while toggling also stops this frame.
    if (!m_pD3DHelper || m_lResetPending.load() != 0 || !pFrame)
        return 0;
    CScreenDevice* pDevice = m_pD3DHelper->GetD3Device();
    if (!pDevice)
        return 0;
    ScreenFrameState& s = pFrame->ScreenState();

    // The background and the lyrics over it, on black.
    std::vector<CD3DHelper9::Layer> layers;
    // A missing texture adds no layer, and what lies behind it, at the last the black clear
    // colour, shows instead.
    const auto addWhole = [&](const CD3DTexture* pRecord, int nFilter) {
        if (pRecord && pRecord->m_pTexture)
            layers.push_back({pRecord->m_pTexture.get(), std::nullopt, nFilter, std::nullopt});
    };
    const bool bSong = s.m_nPlayState == 1 || s.m_nPlayState == 2;
    // In this case the video is the only layer; the lyrics texture is added only in the other
    // branch.
    if (bSong && s.m_nScreenKind == 2) {
        if (s.m_nBackgroundFit == 2)
            AddFitted(layers, m_pVideoTexture.get(), false);
        else
            addWhole(m_pVideoTexture.get(), kFilterLinear);
    } else {
        // Background mode 0 wins over the fit setting. Otherwise a fit other than 0 decides by
        // itself: 2 takes the camera, the rest the picture. With fit 0 the mode decides, 1 for the
        // picture and other values for the camera, and a custom picture is enlarged by doubling so
        // that it keeps its proportions.
        if (s.m_nBackgroundMode == 0)
            addWhole(m_pBlackTexture.get(), kFilterLinear);
        else if (s.m_nBackgroundFit != 0)
            AddFitted(layers, s.m_nBackgroundFit == 2 ? m_pCameraTexture.get() : m_pPicTexture.get(), false);
        else if (s.m_nBackgroundMode == 1) {
            if (!s.m_strCustomBackground.isEmpty())
                AddFitted(layers, m_pPicTexture.get(), true);
            else
                addWhole(m_pPicTexture.get(), kFilterLinear);
        } else {
            addWhole(m_pCameraTexture.get(), kFilterLinear);
        }
        // The lyrics' alpha lets the background show through.
        if (bSong && s.m_bForeground && s.m_nScreenKind != 0)
            addWhole(m_pCdgTexture.get(), s.m_nZoomFilter);
    }
    m_pD3DHelper->ClearAndDrawLayers(0xFF000000u, layers);
    if (s.m_bScoreOverlay && m_pBmpTexture && (s.m_bScoreShown || s.m_bNextSingerShown))
        m_pD3DHelper->DrawTexture(m_pBmpTexture.get());
    // Runs from the last band to the first, so where bands overlap the first one ends on top.
    for (int i = static_cast<int>(s.m_arrTextBands.size()) - 1; i >= 0; --i)
        DrawTextBand(s.m_arrTextBands[static_cast<size_t>(i)]);
    DrawOverlayTexts(pFrame);
    m_pD3DHelper->Present();
    // Copied only once all layers and texts are drawn, because this copy is what IsFrameBlack and
    // the other screens read.
    if (m_pCopySurface)
        pDevice->GetRenderTargetData(m_pCopySurface.get());
    return 0;
}

// ---- text bands ------------------------------------------------------------------------------------

void CDrawScreen::DrawTextBand(CTextBand& band)
{
    // The band's index picks both its texture and its layout, which RenderOutlineText filled
    // together. A band that is inactive, out of range or without a texture draws nothing.
    const int nIndex = band.m_nIndex;
    if (!band.m_bActive || nIndex < 0 || nIndex >= kTextOverlays)
        return;
    CD3DTexture* pRecord = m_pTextTexture[static_cast<size_t>(nIndex)].get();
    if (!pRecord || !pRecord->m_pTexture)
        return;
    // The slide below advances only when the countdown has changed since the last drawn frame, so
    // its speed follows the countdown and not the frame rate.
    const bool bChanged = band.m_nCountdown != band.m_nLastCountdown;
    if (bChanged)
        band.m_nLastCountdown = band.m_nCountdown;
    TextBandLayout& L = m_arrBandLayout[static_cast<size_t>(nIndex)];
    CScreenTexture* pTexture = pRecord->m_pTexture.get();
    switch (L.m_nMode) {
    // The text enters from the right edge, 24 pixels for each change of the countdown. On a 1024
    // pixel screen 43 changes bring the left edge from 1024 to 0, the last step being cut short by
    // qMax. The change after that sets mode 24, and from then on the default case draws the band
    // where it stands.
    case 0: {
        if (bChanged) {
            if (L.m_rcDest.left == 0)
                L.m_nMode = 24;
            else
                L.m_rcDest.left = qMax<LONG>(0, L.m_rcDest.left - 24);
        }
        // Sends the band back to the right edge when no text is left beyond the offset, as with a
        // text at most 24 pixels wide once the mode is 24. Nothing is drawn in that frame.
        if (L.m_nMode >= L.m_nTextWidth) {
            L.m_nMode = 0;
            L.m_rcDest.left = L.m_rcDest.right = m_rcViewport.Width();
            break;
        }
        // Cuts the target to the text that is left, which keeps source and target equally wide so
        // the text is not stretched. A 300 pixel text with its left edge at 712 on a 1024 pixel
        // screen would span 312, so its right edge moves to 1012.
        if (L.m_nTextWidth - L.m_nMode < L.m_rcDest.Width())
            L.m_rcDest.right = L.m_rcDest.left + L.m_nTextWidth - L.m_nMode;
        L.m_rcSource.left = L.m_nMode;
        L.m_rcSource.right = L.m_nMode + L.m_rcDest.Width();
        m_pD3DHelper->DrawTextureRect(pTexture, &L.m_rcDest, &L.m_rcSource, kFilterLinear);
        break;
    }
    case -2: {
        const double W = m_rcViewport.Width(), H = m_rcViewport.Height();
        // Converts from design units on each draw, so the band follows a changed viewport without
        // a new layout. On 1920 x 1080 a left of 20 becomes 60 and a top of 100 becomes 225.
        const ScreenRect dst{static_cast<LONG>(L.m_rcDest.left / 640.0 * W),
                             static_cast<LONG>(L.m_rcDest.top / 480.0 * H),
                             static_cast<LONG>(L.m_rcDest.right / 640.0 * W),
                             static_cast<LONG>(L.m_rcDest.bottom / 480.0 * H)};
        // Leaves the text out at each countdown value divisible by 8, which makes it blink: hidden
        // at 16, shown from 15 down to 9, hidden at 8.
        if (band.m_nCountdown % 8 != 0)
            m_pD3DHelper->DrawTextureRect(pTexture, &dst, &L.m_rcSource, kFilterLinear);
        break;
    }
    default: m_pD3DHelper->DrawTextureRect(pTexture, &L.m_rcDest, &L.m_rcSource, kFilterLinear); break;
    }
}

// Turns the lines into one texture and sets the band's layout for DrawTextBand. A line reads
// "text|face,size,colour,outline,bold,italic|gradient,outer outline,shadow", and a text ending in
// a backslash and n closes its row. The glyphs are gathered as paths first, because the canvas can
// be sized only when all of them are placed.
HRESULT CDrawScreen::RenderOutlineText(CTextBand& band, const QStringList& arrLines)
{
    if (!m_pD3DHelper || !m_pD3DHelper->GetD3Device())
        return E_FAIL;
    const int nIndex = band.m_nIndex;
    if (nIndex < 0 || nIndex >= kTextOverlays)
        return E_INVALIDARG;
    const bool bCentred = band.m_bCentred != 0;
    const int nDpi = logicalDpiY() > 0 ? logicalDpiY() : 96;

    struct TextRun {
        QPainterPath path;
        QRgb text, outline, gradient, outline2, shadow;
    };
    std::vector<TextRun> runs;
    const double kMargin = 16;  // room for the outline and the shadow left and above
    double x = kMargin, y = kMargin, dRowHeight = 0;
    for (const QString& strLine : arrLines) {
        const QStringList fields = strLine.split(QLatin1Char('|'));
        // QStringList::value gives an empty string for a missing field, so a short line is valid:
        // it falls back to Arial, 24 points, black, neither bold nor italic.
        QString strText = fields.value(0);
        const QStringList font = fields.value(1).split(QLatin1Char(','));
        const QStringList colours = fields.value(2).split(QLatin1Char(','));
        bool bEndRow = false;
        if (strText.endsWith(QLatin1String("\\n"))) {
            strText.chop(2);
            bEndRow = true;
        }
        // The face name is cut to 31 characters, the most a Windows LOGFONT can hold.
        QFont f(font.value(0).left(31).isEmpty() ? QStringLiteral("Arial") : font.value(0).left(31));
        const double dSize = font.value(1).toDouble();
        // Points to pixels: 24 points at 96 dpi give 32 pixels. The bounds keep the size valid for
        // Qt and cap absurd values at 1000.
        f.setPixelSize(qBound(1, static_cast<int>(std::lround((dSize > 0 ? dSize : 24) * nDpi / 72.0)), 1000));
        f.setWeight(font.value(4).trimmed().toInt() != 0 ? QFont::Bold : QFont::Normal);
        f.setItalic(font.value(5).trimmed().toInt() != 0);
        const QFontMetricsF fm(f);
        TextRun run;
        run.text = ArgbOfColorRef(ParseHexColour(font.value(2)));
        run.outline = ArgbOfColorRef(ParseHexColour(font.value(3)));
        // The extra colours count only for a centred band and only when all three are given.
        // Otherwise the gradient equals the text colour, the outer outline equals the inner one
        // and the shadow is black.
        if (bCentred && colours.size() >= 3) {
            run.gradient = ArgbOfColorRef(ParseHexColour(colours[0]));
            run.outline2 = ArgbOfColorRef(ParseHexColour(colours[1]));
            run.shadow = ArgbOfColorRef(ParseHexColour(colours[2]));
        } else {
            run.gradient = run.text;
            run.outline2 = run.outline;
            run.shadow = qRgba(0, 0, 0, 255);
        }
        // Raised even for an empty text, so an empty line that ends its row leaves a blank row of
        // its font's height.
        dRowHeight = qMax(dRowHeight, fm.height());
        if (!strText.isEmpty()) {
            // Qt places text by its baseline, so the ascent is added to y. Runs of one row
            // therefore share their top edge, not their baseline, when their fonts differ.
            run.path.addText(QPointF(x, y + fm.ascent()), f, strText);
            runs.push_back(run);
            x += fm.horizontalAdvance(strText) + 8;
        }
        if (bEndRow) {
            x = kMargin;
            y += dRowHeight;
            dRowHeight = 0;
        }
    }

    // Outline 4 (and 4 more for the double outline), shadow of thickness 8 at (4, 4).
    const double dOuter = bCentred ? 8 : 4;
    QRectF bounds;
    for (const TextRun& p : runs) {
        const QRectF r = p.path.boundingRect();
        // A stroke lies half on each side of the path, so the pen of 16 used below reaches 8
        // pixels out and the pen of 8 reaches 4.
        bounds |= r.adjusted(-dOuter, -dOuter, dOuter, dOuter);
        bounds |= r.translated(4, 4).adjusted(-4, -4, 4, 4);
    }
    QSize desktop(1920, 1080);
    if (QScreen* pScreen = screen())
        desktop = pScreen->geometry().size();
    // Caps the texture at the desktop plus the margins, 1952 x 1112 on a 1920 x 1080 screen; text
    // running past that is cut off at the right or the bottom.
    bounds &= QRectF(0, 0, desktop.width() + 2 * kMargin, desktop.height() + 2 * kMargin);
    // The left is rounded down and the right up, so pixels covered in part are kept: 10.6 to 200.2
    // gives 201 - 10 = 191. The origin must be cut the same way, or the drawing would shift
    // against the canvas.
    const int w = qMax(1, static_cast<int>(std::ceil(bounds.right())) - static_cast<int>(bounds.left()));
    const int h = qMax(1, static_cast<int>(std::ceil(bounds.bottom())) - static_cast<int>(bounds.top()));
    const QPointF origin(static_cast<int>(bounds.left()), static_cast<int>(bounds.top()));

    // With no text at all the band still gets a transparent 1 x 1 texture, which wipes the earlier
    // text without counting as a failure.
    QImage canvas(runs.empty() ? 1 : w, runs.empty() ? 1 : h, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.translate(-origin);
        for (const TextRun& run : runs) {
            QPainterPathStroker stroker;
            stroker.setJoinStyle(Qt::RoundJoin);
            stroker.setCapStyle(Qt::RoundCap);
            const QPainterPath shadow = run.path.translated(4, 4);
            stroker.setWidth(8);
            // The stroke and the glyph are united into one shape before filling. Filled one after
            // the other, the half-transparent colour would darken where they overlap.
            p.fillPath(stroker.createStroke(shadow).united(shadow), HalfAlpha(run.shadow));
            if (bCentred) {
                stroker.setWidth(2 * 8);
                p.fillPath(stroker.createStroke(run.path), HalfAlpha(run.outline2));
            }
            // Drawn after the wider outline and before the glyph fill, which then covers the inner
            // half of the stroke.
            stroker.setWidth(2 * 4);
            p.fillPath(stroker.createStroke(run.path), QColor::fromRgba(run.outline));
            if (bCentred) {
                const QRectF r = run.path.boundingRect();
                // Runs from the text colour at the top of the run to the gradient colour at its
                // bottom.
                QLinearGradient g(r.topLeft(), r.bottomLeft());
                g.setColorAt(0, QColor::fromRgba(run.text));
                g.setColorAt(1, QColor::fromRgba(run.gradient));
                p.fillPath(run.path, g);
            } else {
                p.fillPath(run.path, QColor::fromRgba(run.text));
            }
        }
    }
    std::unique_ptr<CD3DTexture> pRecord;
    if (FAILED(m_pD3DHelper->CreateTexture(static_cast<UINT>(canvas.width()), static_cast<UINT>(canvas.height()),
                                           D3DFMT_A8R8G8B8, &pRecord)) ||
        !pRecord->m_pTexture) {
        // Replaces the old text even on failure, so DrawTextBand finds no usable texture and draws
        // nothing rather than outdated words. The layout is left unchanged.
        m_pTextTexture[static_cast<size_t>(nIndex)] = std::move(pRecord);
        return E_FAIL;
    }
    // Back from premultiplied to straight alpha. DimTextOverlay relies on this, since it changes
    // the alpha and leaves the colours alone.
    pRecord->m_pTexture->Image() = canvas.convertToFormat(QImage::Format_ARGB32);
    m_pTextTexture[static_cast<size_t>(nIndex)] = std::move(pRecord);

    // Layout.
    const LONG W = m_rcViewport.Width(), H = m_rcViewport.Height();
    const LONG tw = canvas.width(), th = canvas.height();
    TextBandLayout& L = m_arrBandLayout[static_cast<size_t>(nIndex)];
    L.m_nTextWidth = tw;
    L.m_nTextHeight = th;
    // A positive value places the top of the text at that fraction of the height, a negative one
    // places its bottom there. At a height of 768, 0.1 gives a top of 76, and -0.9 with a text 60
    // high gives 691 - 60 = 631.
    const double v = band.m_fVertical;
    LONG ty = static_cast<LONG>(H * std::fabs(v));
    if (v < 0)
        ty -= th;
    ty = qMax<LONG>(0, ty);
    // A sliding band starts with an empty target at the right edge, so nothing shows until
    // DrawTextBand moves it. The source width set here is replaced on the first draw.
    if (!bCentred || band.m_fPlacement == 0) {
        L.m_nMode = 0;
        L.m_rcSource = {0, 0, W, th};
        L.m_rcDest = {W, ty, W, ty + th};
    } else if (band.m_fPlacement == -1) {
        L.m_nMode = -1;
        L.m_rcSource = {0, 0, tw, th};
        // Keeps 20 pixels free on both sides. On a 1024 pixel screen a 400 pixel text spans 312 to
        // 712, while a 1200 pixel text is squeezed into 20 to 1004, because the source stays the
        // whole texture.
        L.m_rcDest.left = qMax<LONG>(20, (W - tw) / 2);
        L.m_rcDest.right = qMin<LONG>(L.m_rcDest.left + tw, W - 20);
        L.m_rcDest.top = ty;
        L.m_rcDest.bottom = ty + th;
    } else {
        L.m_nMode = -2;
        L.m_rcSource = {0, 0, tw, th};
        // The same centring in 640 x 480 design units, which DrawTextBand scales on each draw. The
        // target is twice the text's height: with a value of 0.5 and a text 20 high the top is 240
        // + 40 = 280 and the bottom 320.
        L.m_rcDest.left = qMax<LONG>(20, (640 - tw) / 2);
        L.m_rcDest.right = qMin<LONG>(L.m_rcDest.left + tw, 620);
        LONG top = static_cast<LONG>(480 * std::fabs(v)) + (v < 0 ? -2 * th : 2 * th);
        L.m_rcDest.top = qMax<LONG>(0, top);
        L.m_rcDest.bottom = L.m_rcDest.top + 2 * th;
    }
    return 0;
}

// ---- jukebox texts ---------------------------------------------------------------------------------

std::vector<std::pair<int, int>> CDrawScreen::LyricRows(bool bShown)
{
    // Finds the rows that hold words by scanning the lyrics picture, and keeps the result in
    // members, because scanning every pixel on each frame would be costly.
    const CScreenTexture* pTexture = m_pCdgTexture ? m_pCdgTexture->m_pTexture.get() : nullptr;
    if (!bShown || !pTexture || !pTexture->IsValid()) {
        // Forgetting the key makes the next visible picture be scanned afresh.
        m_nLyricRowsKey = 0;
        m_arrLyricRows.clear();
        return m_arrLyricRows;
    }
    const QImage& img = pTexture->Image();
    const int H = m_rcViewport.Height();
    // QImage changes its cache key when its pixels are modified, so an equal key and an equal
    // viewport height mean that the stored spans still hold.
    if (img.cacheKey() == m_nLyricRowsKey && H == m_nLyricRowsHeight)
        return m_arrLyricRows;
    m_nLyricRowsKey = img.cacheKey();
    m_nLyricRowsHeight = H;
    m_arrLyricRows.clear();
    // Words are what is neither the page's commonest colour (its background) nor the border's colour
    // in the corner, nor see-through.
    const int w = img.width(), h = img.height();
    QHash<QRgb, int> counts;
    // Every third pixel of every third row, about a ninth of the picture, is enough to find the
    // commonest colour.
    for (int y = 0; y < h; y += 3) {
        const auto* p = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; x += 3)
            ++counts[p[x]];
    }
    QRgb background = 0;
    int nMost = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > nMost) {
            nMost = it.value();
            background = it.key();
        }
    const QRgb border = img.pixel(0, 0);
    const bool bAlpha = img.hasAlphaChannel();
    int nStart = -1;
    // Goes one row past the end. That extra row has no ink, so a span reaching the bottom of the
    // picture is closed and stored like the others.
    for (int y = 0; y <= h; ++y) {
        bool bInk = false;
        if (y < h) {
            const auto* p = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < w && !bInk; ++x)
                bInk = p[x] != background && p[x] != border && (!bAlpha || qAlpha(p[x]) != 0);
        }
        if (bInk && nStart < 0)
            nStart = y;
        if (!bInk && nStart >= 0) {
            // The top is rounded down and the bottom up, so scaling never cuts into a line. In a
            // picture 240 high on a 768 high viewport, rows 51 to 69 become the span 163 to 224.
            m_arrLyricRows.emplace_back(static_cast<int>(static_cast<double>(nStart) * H / h),
                                        static_cast<int>(std::ceil(static_cast<double>(y) * H / h)));
            nStart = -1;
        }
    }
    return m_arrLyricRows;
}

// Draws the song, reserve, coin, power and notice texts over the finished layers. The top position
// is fixed first and shared by all texts at the top; the notice comes last because it is placed
// under whatever they used. The one text item keeps its font and colours between the helpers, so
// style has to be called before extent or DrawAt.
void CDrawScreen::DrawOverlayTexts(IScreenFrame* pFrame)
{
    CScreenSprite* pSprite = m_pD3DHelper->Sprite();
    if (!pSprite)
        return;
    ScreenFrameState& s = pFrame->ScreenState();
    const double W = m_rcViewport.Width(), H = m_rcViewport.Height();
    CD3DTextItem item;
    item.Init(&m_pD3DHelper->Fonts(), pSprite);
    item.Begin();
    item.m_colShadow = Col(0, 0, 0, 0.3f);
    item.m_bShadow = 1;

    auto style = [&](int nFont, TextColour text, TextColour outline, int nOutline) {
        item.m_nFont = nFont;
        item.m_colText = text;
        item.m_colOutline = outline;
        item.m_nOutline = nOutline;
    };
    auto extent = [&](const QString& str) {
        ScreenRect rc;
        item.Measure(&rc, str);
        return rc;
    };
    auto centred = [&](double y, const QString& str) {
        const ScreenRect rc = extent(str);
        item.DrawAt(static_cast<int>((W - rc.Width()) / 2), static_cast<int>(y), str);
        return rc.Height();
    };
    const TextColour white = Col(1, 1, 1), yellow = Col(1, 1, 0), cyan = Col(0, 1, 1), blue = Col(0, 0, 1);
    const TextColour black7 = Col(0, 0, 0, 0.7f), white7 = Col(1, 1, 1, 0.7f), blue7 = Col(0, 0, 1, 0.7f);
    const int xLeft = static_cast<int>(H / 15);
    const bool bSong = s.m_nPlayState == 1 || s.m_nPlayState == 2;
    // The texts at the top keep off the lyrics' lines: each goes down to the first place from its own
    // where it clears every line, when the screen has one.
    const std::vector<std::pair<int, int>> lyricRows = LyricRows(bSong && s.m_bForeground && s.m_nScreenKind == 1);
    // Tries the wanted place, then 2 pixels below each lyric line that ends at or under it. The
    // spans run downwards, so the first fit is the highest, and the search can stop once the
    // screen's bottom is passed. With spans 10 to 60 and 100 to 150, a text 50 high wanted at 20
    // tries 20 and 62 and lands at 152. If nothing fits, the wanted place is returned.
    const auto clearOfLyrics = [&](int y, int h) {
        std::vector<int> candidates{y};
        for (const auto& r : lyricRows)
            if (r.second >= y)
                candidates.push_back(r.second + 2);
        for (const int c : candidates) {
            if (c + h > static_cast<int>(H))
                break;
            bool bClear = true;
            for (const auto& r : lyricRows)
                bClear = bClear && (c + h <= r.first || c >= r.second);
            if (bClear)
                return c;
        }
        return y;
    };
    // Leaves the measured font selected, so style must be called again before anything is drawn.
    const auto fontHeight = [&](int nFont) {
        item.m_nFont = nFont;
        return static_cast<int>(extent(QStringLiteral("0Ag")).Height());
    };
    const int yPart = static_cast<int>(2 * H / 75);
    int yTop = yPart;
    if (!lyricRows.empty()) {
        // The tallest of the texts that may stand at the top this frame: the reserve counter's font,
        // or the typed number's.
        const bool bCounter = s.m_bReserveMode && !s.m_arrQueuedNumbers.empty() && s.m_nSelectedNumber <= 0;
        const int h = s.m_bProgramMode ? fontHeight(bCounter || s.m_bCoinMode ? 2 : 1) : fontHeight(0);
        // More than four reserved numbers need a second row, whose height is added so that it
        // clears the lyrics too.
        yTop = clearOfLyrics(yPart, h + (bCounter && s.m_arrQueuedNumbers.size() > 4 ? fontHeight(0) : 0));
    }

    bool bPowerDrawn = false;
    // The lowest line the top-left texts (power code, typed song, reserve counter) took: a notice goes below.
    int yTopUsed = 0;
    if (s.m_bPowerPrompt && s.m_bPowerShown) {
        style(0, white, blue, 2);
        item.DrawAt(xLeft, yTop, QStringLiteral("Power"));
        const int x2 = xLeft + extent(QStringLiteral("Power")).Width() + 8;
        QString strCode = QStringLiteral("----");
        // Shows one star for each character typed and dashes for the rest, at most four places:
        // two characters give "**--".
        for (int i = 0; i < qMin<int>(4, s.m_strPowerCode.size()); ++i)
            strCode[i] = QLatin1Char('*');
        // The count goes up once per drawn frame, so the code shows in every other frame while the
        // word beside it stays.
        if ((s.m_nPowerBlink & 1) == 0) {
            style(0, yellow, Col(0, 0, 0), 2);
            item.DrawAt(x2, yTop, strCode);
        }
        pFrame->SendTouchListText(
            kTouchListPowerCode,
            QStringLiteral("Power(%1,%2,%3)").arg(s.m_bPowerShown).arg(s.m_nPowerBlink & 1).arg(s.m_strPowerCode));
        ++s.m_nPowerBlink;
        bPowerDrawn = true;
        yTopUsed = yTop + extent(QStringLiteral("Power")).Height();
    }

    // Returns whether it drew a number, so the caller shows the reserve list only when this place
    // is free.
    auto songInfoPlaying = [&]() -> bool {
        if (s.m_nSelectedNumber <= 0)
            return false;
        const QString strNumber = pFrame->FormatSongNumber(s.m_nSelectedNumber);
        style(1, yellow, black7, 3);
        item.DrawAt(xLeft, yTop, strNumber);
        const int x2 = xLeft + extent(strNumber).Width() + 8;
        // Measured while the number's larger font is still selected; after the next style call it
        // would give the wrong height.
        yTopUsed = std::max(yTopUsed, yTop + static_cast<int>(extent(strNumber).Height()));
        style(0, cyan, black7, 2);
        item.DrawAt(x2, yTop, s.m_strSongText.section(QLatin1Char('|'), 0, 0));
        return true;
    };
    auto queueNumbers = [&]() {
        const QStringList texts = ReserveListTexts(s);
        const int nShown = qMin(static_cast<int>(s.m_arrQueuedNumbers.size()), 8);
        style(2, blue, white7, 3);
        const QString& strCount = texts.front();
        const int x0 = static_cast<int>(0.05 * W);
        item.DrawAt(x0, yTop, strCount);
        const ScreenRect rcCount = extent(strCount);
        yTopUsed = std::max(yTopUsed, yTop + static_cast<int>(rcCount.Height()));
        style(0, yellow, black7, 2);
        int x = x0 + rcCount.Width() + 8;
        // Each of the two rows keeps its own x, since numbers differ in width. Indexes 0 to 3 go
        // in the upper row and 4 to 7 half the counter's height lower.
        int nRowX[2] = {x, x};
        for (int i = 0; i < nShown; ++i) {
            const QString& str = texts[i + 1];
            const int nRow = i / 4;
            item.DrawAt(nRowX[nRow], yTop + nRow * rcCount.Height() / 2, str);
            nRowX[nRow] += extent(str).Width() + 8;
        }
        // One text more than the count and the shown numbers is the "+n" remainder. Ten songs give
        // 1 + 8 + 1 texts, so "+2" is drawn to the right of the longer row.
        if (texts.size() > nShown + 1) {
            style(0, Col(1, 0, 1), black7, 2);
            item.DrawAt(qMax(nRowX[0], nRowX[1]), yTop + rcCount.Height() / 2, texts.back());
        }
    };
    auto standby = [&]() {
        style(1, white, black7, 3);
        double y = 0.14 * H;
        const int nLine = extent(QStringLiteral("Ag")).Height();
        if (!s.m_strStandbyText.isEmpty()) {
            for (const QString& strLine : s.m_strStandbyText.split(QLatin1Char('|'))) {
                if (!strLine.isEmpty())
                    centred(y, strLine);
                // Advances for empty parts too, so two bars in a row leave a blank line. The
                // prices below continue from the y reached here.
                y += nLine;
            }
        }
        // The test for zero also protects the divisions below.
        if (s.m_bCoinMode && s.m_nCoinsPerSong != 0) {
            style(0, white, blue7, 2);
            const int nPriceLine = extent(QStringLiteral("$")).Height();
            // Equal prices are merged into one line, set half a line lower so that it sits in the
            // middle of the space two lines would take.
            if (s.m_dKaraokePrice == s.m_dJukeboxPrice) {
                centred(y + nPriceLine / 2,
                        QString::asprintf("$%1.2f per song", s.m_dKaraokePrice / s.m_nCoinsPerSong));
            } else {
                centred(y, QString::asprintf("$%1.2f per Karaoke", s.m_dKaraokePrice / s.m_nCoinsPerSong));
                centred(y + nPriceLine, QString::asprintf("$%1.2f per Jukebox", s.m_dJukeboxPrice / s.m_nCoinsPerSong));
            }
        }
        const QString strPrompt = pFrame->GetSelectPrompt();
        if (!strPrompt.isEmpty()) {
            style(1, white, black7, 3);
            centred(19 * H / 30, strPrompt);
        }
        // The song information in its standby form.
        style(1, yellow, black7, 3);
        // The number is drawn even when none is chosen, in whatever form FormatSongNumber gives
        // it; the song's texts below need a number above 0.
        centred(11 * H / 15, pFrame->FormatSongNumber(s.m_nSelectedNumber));
        if (s.m_nSelectedNumber > 0) {
            style(0, cyan, black7, 2);
            double yy = 5 * H / 6;
            const QStringList fields = s.m_strSongText.split(QLatin1Char('|'));
            // Shows at most three fields and stops at the first empty one, so a later field is not
            // shown after a gap.
            for (int i = 0; i < qMin<int>(3, fields.size()) && !fields[i].isEmpty(); ++i) {
                const ScreenRect rc = extent(fields[i]);
                const int x = static_cast<int>((W - rc.Width()) / 2);
                // The half-transparent bar is drawn before its line so that the text lies on top;
                // it reaches 4 pixels past the text on both sides.
                if (s.m_bHighlight && s.m_nHighlightLine == i)
                    CD3DTextItem::FillRect(m_pD3DHelper->GetD3Device(), pSprite,
                                           {x - 4, static_cast<LONG>(yy), x + rc.Width() + 4,
                                            static_cast<LONG>(yy) + rc.Height()},
                                           0x80FFFFFFu);
                item.DrawAt(x, static_cast<int>(yy), fields[i]);
                yy += rc.Height();
            }
        }
    };
    // Shows one of three things, in this order: the request for money, the credits when a song has
    // a price, or "FREE". Each is set flush right by subtracting its measured width from 95
    // percent of the screen width.
    auto coinState = [&]() {
        const int xRight = static_cast<int>(0.95 * W);
        int nCreditHeight = 0;
        if (s.m_bInsertMoney) {
            style(0, yellow, Col(0, 0, 0), 2);
            const QString str = QStringLiteral("* Insert money !!!");
            item.DrawAt(xRight - extent(str).Width(), yTop, str);
        } else if (s.m_nCoinsPerSong != 0) {
            style(2, white, s.m_bCreditChanged ? Col(1, 0, 0) : Col(0, 0, 0), 3);
            const QString str = QString::asprintf("%02d", s.m_nCredits);
            const ScreenRect rc = extent(str);
            item.DrawAt(xRight - rc.Width(), yTop, str);
            nCreditHeight = rc.Height();
        } else {
            style(0, white, Col(0, 0, 0), 1);
            const QString str = QStringLiteral("FREE");
            item.DrawAt(xRight - extent(str).Width(), yTop, str);
        }
        // The mark stands just right of the flush edge and a quarter of the credit's height down;
        // beside "FREE" that height is 0, so it stays at the top. It is red while a song plays and
        // yellow otherwise.
        if (s.m_bRecording && !s.m_bInsertMoney) {
            const bool bStopped = s.m_nPlayState == 0 || s.m_bNonSongPlayback;
            style(0, bStopped ? yellow : Col(1, 0, 0), Col(0, 0, 0), 1);
            item.DrawAt(xRight + 4, yTop + nCreditHeight / 4, QStringLiteral("R"));
        }
    };

    if (s.m_bProgramMode) {
        // During a song the top left corner holds one thing only: the power code, else the typed
        // number, else a reserve list that is not empty. Otherwise the standby texts show the
        // number themselves, and the reserve list may appear along with them.
        if (bSong && !s.m_bNonSongPlayback) {
            // While a song plays an empty reserve list ("00") says nothing and would stand over its words.
            if (!bPowerDrawn && !songInfoPlaying() && s.m_bReserveMode && !s.m_arrQueuedNumbers.empty())
                queueNumbers();
        } else {
            if (!s.m_bSuppressStandby)
                standby();
            if (!bPowerDrawn && s.m_bReserveMode)
                queueNumbers();
        }
        if (s.m_bCoinMode)
            coinState();
    }
    if (s.m_bNotice) {
        // Goes below the lowest text drawn at the top left, plus half the top margin, 10 pixels at
        // a height of 768. With nothing drawn there it takes the top place itself.
        int yNotice = yTopUsed > 0 ? yTopUsed + yPart / 2 : yTop;
        // The lowered place may fall on a lyric line again, so it is checked once more with the
        // notice's own height.
        if (!lyricRows.empty())
            yNotice = clearOfLyrics(yNotice, fontHeight(0));
        style(0, Col(1, 0, 1, 0.5f), Col(0, 0, 0, 0.5f), 2);
        const QString strFirst = s.m_strNotice.section(QLatin1Char('|'), 0, 0);
        item.DrawAt(xLeft, yNotice, strFirst);
        style(0, white, blue, 2);
        item.DrawAt(xLeft + extent(strFirst).Width() + 8, yNotice, s.m_strNotice.section(QLatin1Char('|'), 1, 1));
    }
    // Every path after item.Begin comes through here. An early return added above would skip this
    // End.
    pSprite->End();
}
