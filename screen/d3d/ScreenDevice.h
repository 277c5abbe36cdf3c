#pragma once
// The drawing device of the screen windows: a small compositor of our own in place of a Direct3D 9
// device. It draws into a 32-bit back buffer (a QImage) with QPainter and presents the finished
// frame to its window, which paints it scaled to its client area. Textures are 32-bit images that
// their writers fill in place.
//
// The device is "lost" when its window moves to another monitor or changes its state (full
// screen, maximised, minimised): Present then reports D3DERR_DEVICELOST and TestCooperativeLevel
// D3DERR_DEVICENOTRESET until Reset rebuilds the back buffer. A plain resize keeps the back
// buffer; the window scales the picture.
//
// User-interface thread only.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QRgb>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class QPainter;
class QWidget;

constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827u);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);

// Pixel formats, numbered as the shared screen memory and its readers expect.
enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
};

// Texture filters of the quad draws: 0 point, 1 linear, anything else anisotropic.
enum : int { kFilterPoint = 0, kFilterLinear = 1, kFilterAnisotropic = 2 };

// left, top, right, bottom as the screens keep their rectangles (right and bottom exclusive).
struct ScreenRect {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const ScreenRect&) const = default;
};

// An image's rows that may differ from those of an earlier image: nKey is the cache key of the image
// described, nSinceKey that of the earlier one; outside the row ranges (top to bottom exclusive, in
// order and apart) the two are the same. Unknown (nKey 0) means every row may differ.
struct ScreenRowChanges {
    struct Rows {
        int nTop;
        int nBottom;
    };
    qint64 nKey = 0;
    qint64 nSinceKey = 0;
    std::vector<Rows> rows;
    bool Describes(const QImage& img) const { return nKey != 0 && nKey == img.cacheKey(); }
};

struct ScreenDisplayMode {
    UINT nWidth = 0;
    UINT nHeight = 0;
    UINT nRefreshRate = 0;
    D3DFORMAT eFormat = D3DFMT_UNKNOWN;
};

// The presentation settings kept for Reset. A width or height of 0 takes the window's client size;
// Create and Reset write the size they used back.
struct ScreenPresentParameters {
    UINT nBackBufferWidth = 0;
    UINT nBackBufferHeight = 0;
    D3DFORMAT eBackBufferFormat = D3DFMT_UNKNOWN;
    UINT nBackBufferCount = 0;
    BOOL bWindowed = FALSE;
    BOOL bDiscard = FALSE;
};

struct ScreenViewport {
    DWORD nX = 0;
    DWORD nY = 0;
    DWORD nWidth = 0;
    DWORD nHeight = 0;
};

// A one-level texture: A8R8G8B8 is a QImage::Format_ARGB32 (alpha not premultiplied, so the writers'
// colour values stay as they are), X8R8G8B8 a Format_RGB32.
class CScreenTexture {
public:
    CScreenTexture(UINT nWidth, UINT nHeight, D3DFORMAT eFormat);
    bool IsValid() const { return !m_image.isNull(); }
    UINT Width() const { return static_cast<UINT>(m_image.width()); }
    UINT Height() const { return static_cast<UINT>(m_image.height()); }
    D3DFORMAT Format() const { return m_eFormat; }
    // Level 0 for writing in place: bits and pitch in bytes.
    uint8_t* Lock(int* pPitch);
    void Unlock() {}
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    // The image as it is drawn: premultiplied, or without alpha when every pixel is opaque, which
    // the raster engine blends far faster and to the same pixels. Made again after any write (the
    // image's cache key moves with each one).
    const QImage& Drawable() const;
    // What the writer knows of the rows it changed (the copy windows: the frame before and this one).
    void SetRowChanges(const ScreenRowChanges& changes) { m_rowChanges = changes; }
    const ScreenRowChanges& RowChanges() const { return m_rowChanges; }

private:
    D3DFORMAT m_eFormat;
    QImage m_image;
    ScreenRowChanges m_rowChanges;
    mutable QImage m_drawable;
    mutable qint64 m_nDrawableKey = 0;
};

// A plain surface: the render target's system-memory copy that the preview and secondary windows read.
class CScreenSurface {
public:
    CScreenSurface() = default;
    CScreenSurface(UINT nWidth, UINT nHeight, D3DFORMAT eFormat);
    UINT Width() const { return static_cast<UINT>(m_image.width()); }
    UINT Height() const { return static_cast<UINT>(m_image.height()); }
    D3DFORMAT Format() const { return m_eFormat; }
    bool IsValid() const { return !m_image.isNull(); }
    const QImage& Image() const { return m_image; }
    QImage& Image() { return m_image; }
    // The rows in which this frame may differ from the one presented before it.
    const ScreenRowChanges& RowChanges() const { return m_rowChanges; }
    void SetRowChanges(const ScreenRowChanges& changes) { m_rowChanges = changes; }

private:
    D3DFORMAT m_eFormat = D3DFMT_X8R8G8B8;
    ScreenRowChanges m_rowChanges;
    QImage m_image;
};

class CScreenDevice : public QObject {
    Q_OBJECT
public:
    // A device for the window; E_FAIL without a window or without any monitor.
    static HRESULT Create(QWidget* pWindow, ScreenPresentParameters& params, std::unique_ptr<CScreenDevice>& out);
    ~CScreenDevice() override;

    HRESULT TestCooperativeLevel() const;
    // Rebuilds the back buffer from the parameters (0 = client size, written back); the device is no
    // longer lost afterwards.
    HRESULT Reset(ScreenPresentParameters& params);
    // Fills the back buffer with one colour.
    HRESULT Clear(QRgb argb);
    // Starts the back buffer from a whole frame of its size and format instead.
    HRESULT ClearWith(const QImage& frame);
    // The same without copying: the back buffer shares the frame's pixels until something draws
    // on it.
    HRESULT ClearSharing(const QImage& frame);
    // The same, for a frame that changes little from one time to the next: its generation is kept
    // with the buffer, and a buffer that started from an earlier generation is written again only in
    // the places drawn over since (NoteDrawn) and in the rows fnChangedRows (generation, top, bottom)
    // names as changed since that generation (false: unknown, the whole frame is written).
    HRESULT ClearWithChanges(const QImage& frame, quint64 nGeneration,
                             const std::function<bool(quint64, int&, int&)>& fnChangedRows);
    // Where a draw with the painter wrote; every draw on the back buffer notes its place.
    void NoteDrawn(const QRect& rc);
    HRESULT BeginScene();
    HRESULT EndScene();
    // Hands the back buffer to the window; D3DERR_DEVICELOST while the device is lost.
    HRESULT Present();
    HRESULT GetViewport(ScreenViewport* pViewport) const;
    HRESULT CreateTexture(UINT nWidth, UINT nHeight, D3DFORMAT eFormat, std::unique_ptr<CScreenTexture>& out);
    // Copies the back buffer into a surface of its size (the system-memory copy).
    HRESULT GetRenderTargetData(CScreenSurface* pSurface) const;
    ScreenPresentParameters GetRenderTargetDesc() const;

    // The painter on the back buffer, opened on first use and kept until EndPaint: the sprite pass and
    // the quad scenes share it, since one image takes one painter at a time.
    QPainter* Painter();
    void EndPaint();

    // Writing into it directly makes the next ClearWithChanges write the whole frame.
    QImage& BackBuffer()
    {
        m_backState.bUntracked = true;
        return m_backBuffer;
    }
    const QImage& BackBuffer() const { return m_backBuffer; }
    // The last presented frame, as the window paints it.
    const QImage& FrontBuffer() const { return m_frontBuffer; }
    QWidget* Window() const { return m_pWindow; }
    bool IsLost() const { return m_bLost; }
    int PresentCount() const { return m_nPresentCount; }

    // What the window did that loses the device; also the test hook for a loss. nChecksStillLost:
    // how many TestCooperativeLevel calls still answer D3DERR_DEVICELOST before D3DERR_DEVICENOTRESET.
    void MarkLost(int nChecksStillLost = 0);
    // Makes the next Present fail with the driver's internal error (tests).
    void FailNextPresent(HRESULT hr) { m_hrNextPresent = hr; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    explicit CScreenDevice(QWidget* pWindow);
    void ResolveSize(ScreenPresentParameters& params) const;
    // Ends painting and makes the back buffer one that nothing else holds, to be overwritten whole.
    void TakeUnsharedBackBuffer();
    // The rows in which the back buffer differs from the front buffer, for the frame about to be
    // presented (unknown when either started otherwise than from a generation).
    ScreenRowChanges ChangesFromFront() const;

    QPointer<QWidget> m_pWindow;
    QImage m_backBuffer;
    QImage m_frontBuffer;
    QImage m_spareBuffer;  // the frame before the last, drawn over again by Clear
    // What a buffer holds: the generation of the frame it started from (0: another start) and the
    // places drawn over it since.
    struct BufferState {
        quint64 nGeneration = 0;
        std::vector<QRect> drawn;
        bool bUntracked = false;
        // The frame presented before it (its key) and the rows of the start that differ from that
        // frame's start.
        qint64 nSinceKey = 0;
        int nStartTop = 0, nStartBottom = 0;
    };
    BufferState m_backState, m_spareState;
    // What the last presented frame held, to tell the next one's changed rows.
    BufferState m_presentedState;
    qint64 m_nPresentedKey = 0;
    ScreenRowChanges m_presentedChanges;  // the last presented frame's rows changed from the one before
    std::unique_ptr<QPainter> m_pPainter;
    bool m_bLost = false;
    mutable int m_nChecksStillLost = 0;
    bool m_bInScene = false;
    int m_nPresentCount = 0;
    HRESULT m_hrNextPresent = S_OK;
};

// A window's client area in device pixels (the back buffer's size for it).
QSize ClientPixelSize(const QWidget* pWindow);

// Milliseconds since the program started, as the multimedia time the texts use.
DWORD ScreenTimeMs();
