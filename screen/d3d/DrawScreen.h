#pragma once
// The karaoke screen "CDG Screen": a borderless top-level window with its own drawing device. It
// opens on the chosen monitor at its saved position, toggles full screen, is moved by dragging and
// draws one frame of the playing song's layers with the jukebox texts whenever the frame's render
// step asks (at most every 40 ms). Every finished frame is copied into system memory for the
// preview, the secondary screen and the shared screen memory.
//
// User-interface thread only.
#include <QDialog>

#include <functional>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>

#include "platform/Messages.h"
#include "screen/d3d/D3DHelper9.h"
#include "screen/d3d/Monitors.h"
#include "screen/d3d/ScreenFrame.h"
#include "screen/overlays/Dib.h"

// The layout of one text band's overlay texture on the screen.
struct TextBandLayout {
    int m_nTextWidth = 0;
    int m_nTextHeight = 0;
    ScreenRect m_rcDest;    // screen pixels, or 640 x 480 design units in mode -2
    ScreenRect m_rcSource;  // texture pixels
    int m_nSpare = 0;
    int m_nMode = 0;  // 0 sliding in, 24 slid in, -1 centred, -2 scaled from 640 x 480
};

// The saved window placement "WP" (44 bytes as the profile-struct functions store it).
struct ScreenPlacement {
    UINT nLength = 44;
    UINT nFlags = 0;
    UINT nShowCmd = 1;
    LONG ptMinX = -1, ptMinY = -1, ptMaxX = -1, ptMaxY = -1;
    ScreenRect rcNormal;
};
// The profile-struct text form: the bytes in hexadecimal and a checksum byte (sum of the bytes).
QString EncodePlacementStruct(const ScreenPlacement& wp);
bool DecodePlacementStruct(const QString& strText, ScreenPlacement& wp);

class CDrawScreen : public QDialog, public platform::CMessageWindow {
    Q_OBJECT
public:
    static constexpr int kTextOverlays = 4;

    CDrawScreen();
    ~CDrawScreen() override;

    // 5.102: the window.
    int CreateScreen();
    bool OnInitDialog();
    ScreenRect DetectMonitors();
    bool IsPrimaryMonitor(const QString& strDevice) const;
    // Leaves rc unchanged for an n beyond the list.
    void GetMonitorRect(int n, ScreenRect& rc) const;
    QString GetMonitorDeviceName(int n) const;
    static void RunPortprobe();
    HRESULT MoveToMainMonitor(QWidget* pMainWnd);
    void ToggleTopmost();
    void RequestToggleTopmost();
    // Writes [CDrawScreen] WndTop/WndLeft/WndBottom/WndRight, WP and WndName (the frame at exit).
    void SavePosition() const;

    // 5.103: the picture.
    int Render();
    HRESULT OnResetDevice();
    void OnLostDevice();
    bool CheckDevice();
    void HandleDeviceLost();
    void ScheduleDeviceReset();
    bool IsFrameBlack() const;
    int CreateLyricTexture(const BITMAPINFOHEADER& bih, BOOL bTransparent);
    int CreateVideoTexture(const BITMAPINFOHEADER& bih);
    int CreateCameraTexture(const BITMAPINFOHEADER& bih);
    HRESULT SetPictureFile(const QString& strPath);
    void PreparePicture();
    HRESULT RenderOutlineText(CTextBand& band, const QStringList& arrLines);
    void DimTextOverlay(int nIndex);

    // Window messages.
    void OnLButtonDown(const QPoint& ptScreen);
    void OnMouseMove(const QPoint& ptScreen);
    void OnLButtonUp();
    void OnLButtonDblClk();
    void OnExitSizeMove();
    void OnActivateApp(bool bActive);
    void OnTimer(UINT_PTR nIDEvent) override;

    // The words of the lyric line being sung (set by the frame; empty when nothing is sung), which the
    // screen's accessible text gives beside the song number being typed.
    std::function<QString()> m_fnLyricLine;
    // What a screen reader is told the screen shows: the prompt and the number typed, and the song
    // chosen with it.
    QString NumberEntryText() const;
    // The reserve list as the screen draws it: the count, then at most 8 numbers, then "+n" for the rest.
    static QStringList ReserveListTexts(const ScreenFrameState& s);
    // The reserve list's texts when the screen draws it, else none.
    QString ReserveListText() const;

    // State the frame and the other screens read.
    CD3DHelper9* GetD3DHelper() const { return m_pD3DHelper.get(); }
    const CScreenSurface* GetCopySurface() const { return m_pCopySurface.get(); }
    const ScreenRect& GetViewportRect() const { return m_rcViewport; }
    CD3DTexture* LyricTexture() const { return m_pCdgTexture.get(); }
    CD3DTexture* VideoTexture() const { return m_pVideoTexture.get(); }
    CD3DTexture* CameraTexture() const { return m_pCameraTexture.get(); }
    CD3DTexture* ScoreTexture() const { return m_pBmpTexture.get(); }
    CD3DTexture* PictureTexture() const { return m_pPicTexture.get(); }
    CD3DTexture* TextTexture(int n) const { return (n >= 0 && n < kTextOverlays) ? m_pTextTexture[n].get() : nullptr; }
    const TextBandLayout& BandLayout(int n) const { return m_arrBandLayout[static_cast<size_t>(n & 3)]; }
    TextBandLayout& BandLayout(int n) { return m_arrBandLayout[static_cast<size_t>(n & 3)]; }
    const QStringList& MonitorInfo() const { return m_arrMonitorInfo; }
    const QStringList& EdidList() const { return m_arrEdid; }
    int TargetMonitor() const { return m_nTargetMonitor; }
    int PanelMonitor() const { return m_nPanelMonitor; }
    int MonitorCount() const { return m_nMonitorCount; }
    BOOL IsMultiMonitor() const { return m_bSecondary; }
    BOOL IsFullScreen() const { return m_bFullScreen; }
    BOOL HasFocus() const { return m_bKeyboardFocus; }
    BOOL IsDragging() const { return m_bDragging; }
    int PendingToggles() const { return m_nPendingToggle; }
    bool IsResetPending() const { return m_lResetPending.load() != 0; }
    bool IsInitialised() const { return m_bInitialised; }
    int TemplateId() const { return m_nTemplate; }
    BYTE MouseMoved() const { return m_bMouseMoved; }
    DWORD LastMouseMoveTime() const { return m_dwMouseMoveTime; }
    // The frame parked the pointer at a point of the desktop: the move that puts it there is not the
    // user's, the next one is.
    void PointerParkedAt(const QPoint& ptScreen)
    {
        m_bMouseMoved = 0;
        m_ptParked = ptScreen;
        m_bParked = true;
    }
    // The render step's busy mark (exchanged atomically with the deferred reset).
    std::atomic<int>& RenderBusy() { return m_lRenderBusy; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Where a texture is drawn fitted (or doubled while it fits) and centred, and that layer added.
    ScreenRect FittedRect(const CD3DTexture* pTexture, bool bPowerOfTwo) const;
    void AddFitted(std::vector<CD3DHelper9::Layer>& layers, const CD3DTexture* pTexture, bool bPowerOfTwo) const;
    void DrawTextBand(CTextBand& band);
    void DrawOverlayTexts(IScreenFrame* pFrame);
    // The screen rows the lyrics picture has words in, as [top, bottom) spans of the viewport; empty
    // when no lyrics picture is shown.
    std::vector<std::pair<int, int>> LyricRows(bool bShown);
    std::vector<std::pair<int, int>> m_arrLyricRows;
    qint64 m_nLyricRowsKey = 0;
    int m_nLyricRowsHeight = 0;
    void SignalRender() const;
    void ApplyClientSizeToPresent();
    HRESULT ResetDevice();
    static HRESULT CreateCleared(CD3DHelper9* pHelper, UINT w, UINT h, D3DFORMAT f, std::unique_ptr<CD3DTexture>& out);

    std::unique_ptr<CD3DHelper9> m_pD3DHelper;
    std::unique_ptr<CD3DTexture> m_pCdgTexture;
    std::unique_ptr<CD3DTexture> m_pPicTexture;
    std::unique_ptr<CD3DTexture> m_pVideoTexture;
    std::array<std::unique_ptr<CD3DTexture>, kTextOverlays> m_pTextTexture;
    std::unique_ptr<CD3DTexture> m_pImageTexture;
    std::unique_ptr<CD3DTexture> m_pCameraTexture;
    std::unique_ptr<CD3DTexture> m_pBmpTexture;
    std::unique_ptr<CD3DTexture> m_pBlackTexture;
    bool m_bRenderTargetHeld = false;
    std::unique_ptr<CScreenSurface> m_pCopySurface;
    ScreenRect m_rcViewport{0, 0, 1024, 768};
    std::array<TextBandLayout, kTextOverlays> m_arrBandLayout{};
    BOOL m_bVisible = FALSE;
    std::unique_ptr<CMonitors> m_pMonitors;
    int m_nPanelMonitor = 0;
    int m_nTargetMonitor = 0;
    int m_nMonitorCount = 0;
    BOOL m_bSecondary = FALSE;
    QStringList m_arrMonitorInfo;
    QStringList m_arrEdid;
    BOOL m_bKeyboardFocus = FALSE;
    bool m_bInitialised = false;
    std::atomic<int> m_lRenderBusy{0};
    std::atomic<int> m_lResetPending{0};
    QRect m_rcDragStart;
    QPoint m_ptDragStart;
    BOOL m_bDragging = FALSE;
    QPoint m_ptParked;
    bool m_bParked = false;
    int m_nPendingToggle = 0;
    QRect m_rcNormal;
    BOOL m_bFullScreen = FALSE;
    BYTE m_bMouseMoved = 0;
    DWORD m_dwMouseMoveTime = 0;
    int m_nTemplate = 0;
    QString m_strImagePath;
};

// The capture region for an outside screen recorder: HKCU "Software\\screen-capture-recorder"
// start_x, start_y, capture_width, capture_height, written only when they change. The region is the
// desktop, or the screen window when several monitors are in use or bCaptureScreenWindow is set.
void UpdateCaptureRegion(const CDrawScreen* pScreen, bool bCaptureScreenWindow);
