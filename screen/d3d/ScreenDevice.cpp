/*
 * Draws frames into a 32-bit image and hands them to a window, working out at Present which rows
 * changed so that the window can repaint just those. A frame starts with one of the Clear calls,
 * is drawn over through Painter with NoteDrawn naming the places, and ends with Present, which
 * shares the back buffer with the front buffer. While the last frame is still held, a second image
 * takes its turn as back buffer, and a BufferState travels with each image to tell what it holds.
 * QImage cache keys tie recorded changes to exact pixels: once an image is written through its own
 * calls, its key moves and the record no longer applies.
 */
#include "screen/d3d/ScreenDevice.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace {

QImage::Format QtFormatOf(D3DFORMAT eFormat)
{
    return eFormat == D3DFMT_A8R8G8B8 ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// The window's part that shows the given rows of a frame drawn over the whole window (scaled): whole
// rows of the window, a row more each side for the smoothing filter's reach.
QRegion WindowRowsOf(const QWidget& window, const QImage& frame, const std::vector<ScreenRowChanges::Rows>& rows)
{
    QRegion region;
    const qint64 nFrameRows = std::max(1, frame.height());
    const qint64 nWindowRows = window.height();
    // The reach grows with the enlargement, since one frame row then covers several window rows:
    // 480 frame rows in a window 1080 high give 1 + 2 = 3, a shrunk frame gives 1.
    const int nReach = 1 + static_cast<int>(nWindowRows / nFrameRows);
    for (const ScreenRowChanges::Rows& r : rows) {
        // The top rounds down and the bottom up, so window rows covered in part are included. With
        // 480 and 1080 again, frame rows 10 to 11 (exclusive) give 22 - 3 = 19 and 25 + 3 = 28, so
        // window rows 19 to 27 are repainted.
        const int nTop = static_cast<int>(r.nTop * nWindowRows / nFrameRows) - nReach;
        const int nBottom = static_cast<int>((r.nBottom * nWindowRows + nFrameRows - 1) / nFrameRows) + nReach;
        region += QRect(0, nTop, window.width(), nBottom - nTop);
    }
    return region & window.rect();
}

}  // namespace

DWORD ScreenTimeMs()
{
    // The clock starts at the first call, so that call returns about 0. The cast to DWORD wraps
    // after 2^32 ms, some 49.7 days; unsigned differences stay right across the wrap.
    static QElapsedTimer s_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<DWORD>(s_clock.elapsed());
}

// Without a window the result is the invalid QSize(), otherwise both sides are at least 1. A width
// of 801 at a ratio of 1.25 is 1001.25 and rounds to 1001.
QSize ClientPixelSize(const QWidget* pWindow)
{
    if (!pWindow)
        return QSize();
    const qreal dpr = pWindow->devicePixelRatioF();
    return QSize(qMax(1, qRound(pWindow->width() * dpr)), qMax(1, qRound(pWindow->height() * dpr)));
}

CScreenTexture::CScreenTexture(UINT nWidth, UINT nHeight, D3DFORMAT eFormat) : m_eFormat(eFormat)
{
    // A side of 0 or above 16384 leaves the image null; IsValid then answers false and
    // CreateTexture refuses the texture.
    if (nWidth > 0 && nHeight > 0 && nWidth <= 16384 && nHeight <= 16384)
        m_image = QImage(static_cast<int>(nWidth), static_cast<int>(nHeight), QtFormatOf(eFormat));
    if (!m_image.isNull())
        m_image.fill(eFormat == D3DFMT_A8R8G8B8 ? 0u : 0xFF000000u);
}

const QImage& CScreenTexture::Drawable() const
{
    if (m_image.format() != QImage::Format_ARGB32)
        return m_image;
    // The conversion is kept for as long as the source's key stands still. Writers must therefore
    // call Lock or Image again for every round of writing: pixels changed through a pointer kept
    // from earlier do not move the key, and the old conversion would be drawn.
    if (!m_drawable.isNull() && m_nDrawableKey == m_image.cacheKey())
        return m_drawable;
    bool bOpaque = true;
    for (int y = 0; y < m_image.height() && bOpaque; ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        for (int x = 0; x < m_image.width(); ++x)
            if (qAlpha(p[x]) != 255) {
                bOpaque = false;
                break;
            }
    }
    m_drawable = m_image.convertToFormat(bOpaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    m_nDrawableKey = m_image.cacheKey();
    return m_drawable;
}

uint8_t* CScreenTexture::Lock(int* pPitch)
{
    if (m_image.isNull())
        return nullptr;
    if (pPitch)
        *pPitch = static_cast<int>(m_image.bytesPerLine());
    // The non-const bits() detaches the image from any copy that shares it and moves its cache
    // key, which is what makes Drawable convert again.
    return m_image.bits();
}

CScreenSurface::CScreenSurface(UINT nWidth, UINT nHeight, D3DFORMAT eFormat) : m_eFormat(eFormat)
{
    if (nWidth > 0 && nHeight > 0 && nWidth <= 16384 && nHeight <= 16384) {
        m_image = QImage(static_cast<int>(nWidth), static_cast<int>(nHeight), QtFormatOf(eFormat));
        m_image.fill(0xFF000000u);
    }
}

CScreenDevice::CScreenDevice(QWidget* pWindow) : m_pWindow(pWindow)
{
    if (pWindow)
        pWindow->installEventFilter(this);
}

CScreenDevice::~CScreenDevice()
{
    EndPaint();
    // The QPointer is null when the window was destroyed first, so the filter is removed only from
    // a living window.
    if (m_pWindow)
        m_pWindow->removeEventFilter(this);
}

// The caller gets a device only after a successful Reset; on failure out stays empty. The zero
// fields of params may already be filled in by then.
HRESULT CScreenDevice::Create(QWidget* pWindow, ScreenPresentParameters& params, std::unique_ptr<CScreenDevice>& out)
{
    out.reset();
    if (!pWindow || QGuiApplication::screens().isEmpty())
        return E_FAIL;
    std::unique_ptr<CScreenDevice> pDevice(new CScreenDevice(pWindow));
    const HRESULT hr = pDevice->Reset(params);
    if (FAILED(hr))
        return hr;
    out = std::move(pDevice);
    return S_OK;
}

void CScreenDevice::ResolveSize(ScreenPresentParameters& params) const
{
    const QSize client = ClientPixelSize(m_pWindow);
    // The size is written back into params, so a later Reset with the same structure keeps it. To
    // follow the window's new size the caller must set width and height to 0 again.
    if (params.nBackBufferWidth == 0)
        params.nBackBufferWidth = static_cast<UINT>(qMax(1, client.width()));
    if (params.nBackBufferHeight == 0)
        params.nBackBufferHeight = static_cast<UINT>(qMax(1, client.height()));
    if (params.eBackBufferFormat == D3DFMT_UNKNOWN)
        params.eBackBufferFormat = D3DFMT_X8R8G8B8;
    if (params.nBackBufferCount == 0)
        params.nBackBufferCount = 1;
}

HRESULT CScreenDevice::Reset(ScreenPresentParameters& params)
{
    if (!m_pWindow)
        return D3DERR_INVALIDCALL;
    EndPaint();
    ResolveSize(params);
    if (params.nBackBufferWidth > 16384 || params.nBackBufferHeight > 16384)
        return D3DERR_INVALIDCALL;
    // The new image is built aside and moved in only when it exists, so a failed Reset leaves the
    // old back buffer and the lost state in place.
    QImage back(static_cast<int>(params.nBackBufferWidth), static_cast<int>(params.nBackBufferHeight),
                QImage::Format_RGB32);
    if (back.isNull())
        return E_OUTOFMEMORY;
    back.fill(0xFF000000u);
    m_backBuffer = std::move(back);
    // The old generations and keys say nothing about the new buffer. With them cleared, the next
    // ClearWithChanges writes the whole frame and the next Present repaints the whole window.
    m_backState = BufferState{};
    m_spareState = BufferState{};
    m_presentedState = BufferState{};
    m_nPresentedKey = 0;
    m_presentedChanges = ScreenRowChanges{};
    m_bLost = false;
    m_nChecksStillLost = 0;
    m_bInScene = false;
    return S_OK;
}

HRESULT CScreenDevice::TestCooperativeLevel() const
{
    if (!m_bLost)
        return S_OK;
    // After MarkLost(2), two calls answer D3DERR_DEVICELOST and the third D3DERR_DEVICENOTRESET.
    // The counter is mutable because this const query uses it up.
    if (m_nChecksStillLost > 0) {
        --m_nChecksStillLost;
        return D3DERR_DEVICELOST;
    }
    // An image back buffer can be rebuilt at any time, also while the window is minimised, so a
    // lost device never keeps the waiting loops of the windows spinning.
    return D3DERR_DEVICENOTRESET;
}

void CScreenDevice::MarkLost(int nChecksStillLost)
{
    m_bLost = true;
    m_nChecksStillLost = qMax(0, nChecksStillLost);
}

bool CScreenDevice::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pWindow &&
        (pEvent->type() == QEvent::ScreenChangeInternal || pEvent->type() == QEvent::WindowStateChange))
        MarkLost();
    // The event is only observed: the base class returns false, so the window still handles it.
    return QObject::eventFilter(pWatched, pEvent);
}

QPainter* CScreenDevice::Painter()
{
    if (m_backBuffer.isNull())
        return nullptr;
    if (!m_pPainter) {
        // Opening a painter detaches the back buffer, so drawing after a Present does not reach
        // the front buffer. As the same painter is returned until EndPaint, a clip, transform or
        // pen left set by one user is still there for the next.
        m_pPainter = std::make_unique<QPainter>(&m_backBuffer);
        m_pPainter->setRenderHint(QPainter::Antialiasing, true);
        m_pPainter->setRenderHint(QPainter::TextAntialiasing, true);
    }
    return m_pPainter.get();
}

void CScreenDevice::EndPaint()
{
    if (m_pPainter) {
        m_pPainter->end();
        m_pPainter.reset();
    }
}

HRESULT CScreenDevice::Clear(QRgb argb)
{
    if (m_backBuffer.isNull())
        return D3DERR_INVALIDCALL;
    TakeUnsharedBackBuffer();
    // Alpha is forced to 255 as Format_RGB32 expects: 0x00123456 is stored as 0xFF123456. The
    // state is cleared below because the buffer no longer starts from any generation.
    m_backBuffer.fill(argb | 0xFF000000u);
    m_backState = BufferState{};
    return S_OK;
}

HRESULT CScreenDevice::ClearWith(const QImage& frame)
{
    if (m_backBuffer.isNull() || frame.size() != m_backBuffer.size() || frame.format() != m_backBuffer.format())
        return D3DERR_INVALIDCALL;
    TakeUnsharedBackBuffer();
    m_backState = BufferState{};
    if (frame.bytesPerLine() == m_backBuffer.bytesPerLine()) {
        std::memcpy(m_backBuffer.bits(), frame.constBits(), static_cast<size_t>(frame.sizeInBytes()));
        return S_OK;
    }
    // With different pitches only the pixels of a row are copied, 4 bytes each, without the
    // padding.
    const size_t nRow = static_cast<size_t>(frame.width()) * 4;
    for (int y = 0; y < frame.height(); ++y)
        std::memcpy(m_backBuffer.scanLine(y), frame.constScanLine(y), nRow);
    return S_OK;
}

HRESULT CScreenDevice::ClearSharing(const QImage& frame)
{
    if (m_backBuffer.isNull() || frame.size() != m_backBuffer.size() || frame.format() != m_backBuffer.format() ||
        frame.devicePixelRatio() != m_backBuffer.devicePixelRatio())
        return D3DERR_INVALIDCALL;
    // The painter works on the image about to be replaced, so it has to end first. Nothing is
    // written here, so no unshared buffer is needed; the next painter makes the copy.
    EndPaint();
    m_backBuffer = frame;
    m_backState = BufferState{};
    return S_OK;
}

void CScreenDevice::TakeUnsharedBackBuffer()
{
    EndPaint();
    if (!m_backBuffer.isDetached()) {
        // The last frame is still held (front buffer, copy surface): the new one is drawn into the
        // frame before it, which nothing holds any more, instead of copying the last one only to
        // overwrite it.
        if (m_spareBuffer.isNull() || !m_spareBuffer.isDetached() || m_spareBuffer.size() != m_backBuffer.size() ||
            m_spareBuffer.format() != m_backBuffer.format()) {
            m_spareBuffer = QImage(m_backBuffer.size(), m_backBuffer.format());
            m_spareBuffer.setDevicePixelRatio(m_backBuffer.devicePixelRatio());
            m_spareState = BufferState{};
        }
        std::swap(m_backBuffer, m_spareBuffer);
        // The state has to move with its pixels. If generation 5 was drawn into one image and 6
        // into the other, generation 7 goes over the image that holds 5, and ClearWithChanges must
        // ask for the rows changed since 5, not 6.
        std::swap(m_backState, m_spareState);
    }
}

HRESULT CScreenDevice::ClearWithChanges(const QImage& frame, quint64 nGeneration,
                                        const std::function<bool(quint64, int&, int&)>& fnChangedRows)
{
    // ClearWith sorts out these cases: it refuses a wrong size or format and copies row by row
    // when just the pitch differs.
    if (m_backBuffer.isNull() || frame.size() != m_backBuffer.size() || frame.format() != m_backBuffer.format() ||
        frame.bytesPerLine() != m_backBuffer.bytesPerLine())
        return ClearWith(frame);
    TakeUnsharedBackBuffer();
    const BufferState was = m_backState;
    int nTop = 0, nBottom = 0;
    // Generation 0 stands for an unknown start, so a frame passed with 0 is written whole the next
    // time too.
    if (was.nGeneration == 0 || was.bUntracked || !fnChangedRows(was.nGeneration, nTop, nBottom)) {
        ClearWith(frame);
    } else {
        // The buffer holds the frame of that generation and what was drawn over it: only the rows of
        // the frame changed since and the places drawn over are written again.
        const qsizetype nPitch = frame.bytesPerLine();
        uchar* pDst = m_backBuffer.bits();
        const uchar* pSrc = frame.constBits();
        nTop = std::max(0, nTop);
        nBottom = std::min(frame.height(), nBottom);
        if (nTop < nBottom)
            std::memcpy(pDst + nTop * nPitch, pSrc + nTop * nPitch, static_cast<size_t>((nBottom - nTop) * nPitch));
        for (const QRect& r : was.drawn) {
            const QRect c = r & frame.rect();
            // QRect's bottom is inclusive, hence the <=. A place wholly outside the frame gives an
            // empty rectangle whose bottom lies above its top, and the loop does not run.
            for (int y = c.top(); y <= c.bottom(); ++y)
                std::memcpy(pDst + y * nPitch + c.left() * 4, pSrc + y * nPitch + c.left() * 4,
                            static_cast<size_t>(c.width()) * 4);
        }
    }
    m_backState = BufferState{};
    m_backState.nGeneration = nGeneration;
    // The frame presented last started from a generation too: the two starts differ only in the
    // rows changed since that generation.
    const BufferState& shown = m_presentedState;
    int nFrom = 0, nTo = 0;
    // This second question concerns the frame on show, not the old content of this buffer.
    // ChangesFromFront uses the answer only if the presented key is still the same at Present.
    if (m_nPresentedKey != 0 && shown.nGeneration != 0 && !shown.bUntracked &&
        fnChangedRows(shown.nGeneration, nFrom, nTo)) {
        m_backState.nSinceKey = m_nPresentedKey;
        m_backState.nStartTop = nFrom;
        m_backState.nStartBottom = nTo;
    }
    return S_OK;
}

ScreenRowChanges CScreenDevice::ChangesFromFront() const
{
    const BufferState& now = m_backState;
    const BufferState& shown = m_presentedState;
    // A second Present without a new start ends here: nSinceKey still names the frame before,
    // while m_nPresentedKey has moved on. The empty result means unknown, not unchanged.
    if (now.nSinceKey == 0 || now.nSinceKey != m_nPresentedKey || now.nGeneration == 0 || now.bUntracked ||
        shown.bUntracked || m_frontBuffer.cacheKey() != m_nPresentedKey ||
        m_frontBuffer.size() != m_backBuffer.size() || m_frontBuffer.format() != m_backBuffer.format() ||
        m_frontBuffer.bytesPerLine() != m_backBuffer.bytesPerLine())
        return {};
    // Outside the start's changed rows the two frames differ only where either was drawn over; there
    // the pixels themselves tell (a text drawn again the same way changes nothing). Past some area
    // the rows are taken as changed without looking.
    const int H = m_backBuffer.height();
    std::vector<char> rows(static_cast<size_t>(H), 0);
    for (int y = std::max(0, now.nStartTop); y < std::min(H, now.nStartBottom); ++y)
        rows[static_cast<size_t>(y)] = 1;
    const qint64 nArea = static_cast<qint64>(m_backBuffer.width()) * H;
    qint64 nCompared = 0;
    // Both lists count: a text drawn only on the shown frame has to vanish, one drawn only on the
    // new frame has to appear.
    for (const std::vector<QRect>* pList : {&shown.drawn, &now.drawn}) {
        for (const QRect& r : *pList) {
            const QRect c = r & m_backBuffer.rect();
            if (c.isEmpty())
                continue;
            nCompared += static_cast<qint64>(c.width()) * c.height();
            // The budget is a quarter of the frame. At 1920 x 1080 that is 518400 pixels: a first
            // place of 1920 x 200 (384000) is compared, a second one brings the sum to 768000 and
            // its rows are marked unseen.
            const bool bLook = nCompared * 4 <= nArea;
            const size_t nBytes = static_cast<size_t>(c.width()) * 4;
            for (int y = c.top(); y <= c.bottom(); ++y) {
                char& b = rows[static_cast<size_t>(y)];
                if (!b)
                    b = !bLook || std::memcmp(m_frontBuffer.constScanLine(y) + c.left() * 4,
                                              m_backBuffer.constScanLine(y) + c.left() * 4, nBytes) != 0;
            }
        }
    }
    ScreenRowChanges changes;
    changes.nKey = m_backBuffer.cacheKey();
    changes.nSinceKey = m_nPresentedKey;
    for (int y = 0; y < H; ++y) {
        if (!rows[static_cast<size_t>(y)])
            continue;
        // Neighbouring rows grow into one range: changed rows 3, 4 and 7 become 3 to 5 and 7 to 8,
        // bottoms exclusive.
        if (!changes.rows.empty() && changes.rows.back().nBottom == y)
            changes.rows.back().nBottom = y + 1;
        else
            changes.rows.push_back({y, y + 1});
    }
    return changes;
}

void CScreenDevice::NoteDrawn(const QRect& rc)
{
    // Past some number of places the whole frame is written again anyway.
    constexpr size_t kPlaces = 64;
    // The list holds 64 places; the 65th call marks the buffer untracked until its next start. Its
    // changes are then unknown at Present, and the next ClearWithChanges on this image copies
    // everything.
    if (m_backState.drawn.size() >= kPlaces)
        m_backState.bUntracked = true;
    else if (!rc.isEmpty())
        m_backState.drawn.push_back(rc);
}

HRESULT CScreenDevice::BeginScene()
{
    if (m_bInScene || m_backBuffer.isNull())
        return D3DERR_INVALIDCALL;
    m_bInScene = true;
    return S_OK;
}

HRESULT CScreenDevice::EndScene()
{
    if (!m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = false;
    return S_OK;
}

HRESULT CScreenDevice::Present()
{
    EndPaint();
    // A failure set by FailNextPresent is used up by one call and comes before the lost check.
    // Neither failure touches the front buffer or the count.
    if (m_hrNextPresent != S_OK) {
        const HRESULT hr = m_hrNextPresent;
        m_hrNextPresent = S_OK;
        return hr;
    }
    if (m_bLost)
        return D3DERR_DEVICELOST;
    // This must run before the front buffer is replaced, since it compares the new frame with the
    // one still on show.
    m_presentedChanges = ChangesFromFront();
    m_frontBuffer = m_backBuffer;  // shared until the next frame writes the back buffer
    m_presentedState = m_backState;
    m_nPresentedKey = m_backBuffer.cacheKey();
    ++m_nPresentCount;
    // A frame known to equal the one shown needs no repaint of the window; one known to differ in some
    // rows repaints only the part of the window that shows them.
    const bool bKnown = m_presentedChanges.Describes(m_frontBuffer);
    if (m_pWindow && bKnown && !m_presentedChanges.rows.empty())
        m_pWindow->update(WindowRowsOf(*m_pWindow, m_frontBuffer, m_presentedChanges.rows));
    else if (m_pWindow && !bKnown)
        m_pWindow->update();
    return S_OK;
}

HRESULT CScreenDevice::GetViewport(ScreenViewport* pViewport) const
{
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    pViewport->nX = 0;
    pViewport->nY = 0;
    pViewport->nWidth = static_cast<DWORD>(m_backBuffer.width());
    pViewport->nHeight = static_cast<DWORD>(m_backBuffer.height());
    return S_OK;
}

HRESULT CScreenDevice::CreateTexture(UINT nWidth, UINT nHeight, D3DFORMAT eFormat, std::unique_ptr<CScreenTexture>& out)
{
    out.reset();
    if (eFormat != D3DFMT_A8R8G8B8 && eFormat != D3DFMT_X8R8G8B8)
        return D3DERR_INVALIDCALL;
    auto pTexture = std::make_unique<CScreenTexture>(nWidth, nHeight, eFormat);
    if (!pTexture->IsValid())
        return D3DERR_INVALIDCALL;
    out = std::move(pTexture);
    return S_OK;
}

HRESULT CScreenDevice::GetRenderTargetData(CScreenSurface* pSurface) const
{
    if (!pSurface || !pSurface->IsValid() || pSurface->Width() != static_cast<UINT>(m_backBuffer.width()) ||
        pSurface->Height() != static_cast<UINT>(m_backBuffer.height()))
        return D3DERR_INVALIDCALL;
    pSurface->Image() = m_backBuffer;  // implicitly shared; the next frame's writes detach it
    // The row changes are passed on only while the back buffer is still the presented frame; after
    // any write its key differs and the surface gets unknown changes instead.
    pSurface->SetRowChanges(m_presentedChanges.Describes(m_backBuffer) ? m_presentedChanges : ScreenRowChanges{});
    return S_OK;
}

ScreenPresentParameters CScreenDevice::GetRenderTargetDesc() const
{
    ScreenPresentParameters desc;
    desc.nBackBufferWidth = static_cast<UINT>(m_backBuffer.width());
    desc.nBackBufferHeight = static_cast<UINT>(m_backBuffer.height());
    desc.eBackBufferFormat = D3DFMT_X8R8G8B8;
    desc.nBackBufferCount = 1;
    desc.bWindowed = TRUE;
    return desc;
}
