/*
 * Shows a copy of a screen's rendered surface in a dialog with a device of its own. PresentSurface
 * brings the surface into a texture, puts that into the device's back buffer and presents it;
 * paintEvent then paints the presented frame, scaled to the window. InitD3D must have created the
 * device before anything but plain blue appears. While OnActivateApp waits for a lost device,
 * m_lBusy keeps PresentSurface from drawing.
 */
#include "screen/d3d/CopyScreen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QThread>

#include <cstring>

#include "screen/d3d/ScreenFrame.h"
#include "shell/Log.h"

CCopyScreen::CCopyScreen(QWidget* pParent, Qt::WindowFlags flags, const char* pszName, const QString& strClass)
    : QDialog(pParent, flags), m_pszName(pszName)
{
    // A dialog made with a parent is a window of its own unless told to be a child.
    if ((flags & Qt::WindowType_Mask) == Qt::Widget)
        setWindowFlags(flags);
    // Qt no longer clears the background, so paintEvent has to cover the whole rectangle, as both
    // of its branches do.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setModal(false);
    CreateMessageWindow(this, {strClass, QString(), pParent == nullptr});
    // Passing this as the context ends the connection together with the dialog.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { OnActivateApp(s == Qt::ApplicationActive); });
}

CCopyScreen::~CCopyScreen()
{
    // The texture goes before the helper that created it.
    m_pCopyTexture.reset();
    m_pD3DHelper.reset();
    DestroyMessageWindow();
}

void CCopyScreen::InitD3D()
{
    m_pD3DHelper = std::make_unique<CD3DHelper9>();
    const HRESULT hr = m_pD3DHelper->Create(this);
    DebugLog("%s::InitD3D(%x), GetD3Device=%p\n", m_pszName, static_cast<unsigned>(hr),
             static_cast<void*>(m_pD3DHelper->GetD3Device()));
    // A newly created device takes the same path as a reset one, which fills m_rcViewport for the
    // size test in PresentSurface.
    if (SUCCEEDED(hr))
        OnResetDevice();
}

HRESULT CCopyScreen::OnResetDevice()
{
    if (!m_pD3DHelper || FAILED(m_pD3DHelper->OnResetDevice()))
        return E_FAIL;
    ScreenViewport vp;
    m_pD3DHelper->GetD3Device()->GetViewport(&vp);
    m_rcViewport = {0, 0, static_cast<LONG>(vp.nWidth), static_cast<LONG>(vp.nHeight)};
    DebugLog("%s::OnResetDevice (Width=%d, Height=%d)\n", m_pszName, static_cast<int>(vp.nWidth),
             static_cast<int>(vp.nHeight));
    return S_OK;
}

void CCopyScreen::OnLostDevice()
{
    if (m_pD3DHelper)
        m_pD3DHelper->OnLostDevice();
}

bool CCopyScreen::CheckDevice()
{
    return CheckScreenDevice(
        m_pD3DHelper.get(), [this] { OnLostDevice(); }, [this] { OnResetDevice(); });
}

int CCopyScreen::PresentSurface(const CScreenSurface* pSurface)
{
    IScreenFrame* pFrame = GetScreenFrame();
    // Without a screen frame rendering counts as enabled; only a frame that has it switched off
    // stops the copy here.
    if ((pFrame && !pFrame->ScreenState().m_bRenderEnabled) || !CheckDevice())
        return 0;
    BeforePresent();
    // A texture of another size is dropped here and made anew below, so the copy that follows can
    // rely on equal dimensions.
    if (m_pCopyTexture && pSurface &&
        (m_pCopyTexture->m_nWidth != pSurface->Width() || m_pCopyTexture->m_nHeight != pSurface->Height()))
        m_pCopyTexture.reset();
    if (!m_pD3DHelper || m_lBusy.load() != 0 || !pSurface || !pSurface->IsValid())
        return 0;
    CScreenDevice* pDevice = m_pD3DHelper->GetD3Device();
    if (!pDevice)
        return 0;
    if (!m_pCopyTexture)
        m_pD3DHelper->CreateTexture(pSurface->Width(), pSurface->Height(), pSurface->Format(), &m_pCopyTexture);
    if (m_pCopyTexture && m_pCopyTexture->m_pTexture) {
        const QImage& src = pSurface->Image();
        QImage& copy = m_pCopyTexture->m_pTexture->Image();
        if (!copy.isNull() && copy.format() == src.format() && copy.size() == src.size()) {
            // The surface is itself a shared copy of the screen's back buffer: a texture of its layout
            // shares it too instead of copying the frame again; the screen's next frame detaches.
            copy = src;
            m_pCopyTexture->m_pTexture->SetRowChanges(pSurface->RowChanges());
        } else {
            int nPitch = 0;
            uint8_t* pDst = m_pCopyTexture->m_pTexture->Lock(&nPitch);
            const int nRowBytes = static_cast<int>(pSurface->Width()) * 4;
            // With equal row lengths the picture is copied in one go. Otherwise only the pixel
            // bytes of each row are copied, four per pixel, as the padding differs.
            if (pDst && nPitch == src.bytesPerLine()) {
                std::memcpy(pDst, src.constBits(), static_cast<size_t>(nPitch) * pSurface->Height());
            } else if (pDst) {
                for (int y = 0; y < static_cast<int>(pSurface->Height()); ++y)
                    std::memcpy(pDst + y * nPitch, src.constScanLine(y), static_cast<size_t>(nRowBytes));
            }
            m_pCopyTexture->m_pTexture->Unlock();
        }
        // A window of the frame's own size shows the frame's pixels as they are, without a copy.
        const ScreenRect whole{0, 0, static_cast<LONG>(copy.width()), static_cast<LONG>(copy.height())};
        // The tests run from left to right, so ClearSharing is tried only for an RGB32 picture
        // that matches the viewport exactly. If it fails, or a test before it does, the picture is
        // drawn over a cleared background.
        if (copy.format() != QImage::Format_RGB32 || m_rcViewport != whole || FAILED(pDevice->ClearSharing(copy))) {
            pDevice->Clear(qRgba(0, 0, 128, 255));
            m_pD3DHelper->DrawTexture(m_pCopyTexture.get());
        }
    } else {
        // Without a texture the window still gets a fresh frame, in plain blue.
        pDevice->Clear(qRgba(0, 0, 128, 255));
    }
    m_pD3DHelper->Present();
    return 0;
}

void CCopyScreen::OnActivateApp(bool bActive)
{
    CScreenDevice* pDevice = m_pD3DHelper ? m_pD3DHelper->GetD3Device() : nullptr;
    // Only losing the focus leads to the device check; becoming active needs nothing here.
    if (bActive || !pDevice)
        return;
    // The wait below processes events, which can call PresentSurface again; the flag makes it
    // return before it touches the device.
    m_lBusy.store(1);
    int nWaits = 0;
    HRESULT hr;
    while ((hr = pDevice->TestCooperativeLevel()) == D3DERR_DEVICELOST) {
        QThread::msleep(1000);
        QCoreApplication::processEvents();
        ++nWaits;
    }
    if (hr == D3DERR_DEVICENOTRESET) {
        if (std::strcmp(m_pszName, "CDrawDialog") == 0)
            DebugLog("CDrawDialog::D3DERR_DEVICENOTRESET(%d) rect(%d, %d)\n", nWaits, width(), height());
        // The order matters: resources are let go first, then the device is reset, and only a
        // successful reset restores them and reads the new viewport.
        OnLostDevice();
        if (SUCCEEDED(pDevice->Reset(m_pD3DHelper->PresentParameters())))
            OnResetDevice();
    }
    m_lBusy.store(0);
}

QImage CCopyScreen::PresentedFrame() const
{
    const CScreenDevice* pDevice = m_pD3DHelper ? m_pD3DHelper->GetD3Device() : nullptr;
    // A null image stands for a missing device, and paintEvent answers it with plain blue.
    return pDevice ? pDevice->FrontBuffer() : QImage();
}

void CCopyScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage frame = PresentedFrame();
    if (frame.isNull()) {
        p.fillRect(rect(), QColor(0, 0, 128));
        return;
    }
    // The back buffer keeps its size until the next reset; the presentation scales it.
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(rect(), frame);
}

void CCopyScreen::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Asks the screen for a new frame; until it comes, paintEvent stretches the old one to the new
    // size.
    SignalRender();
}

void CCopyScreen::SignalRender() const
{
    if (IScreenFrame* pFrame = GetScreenFrame())
        pFrame->SetRenderEvent();
}
