#pragma once
// What the secondary screen and the preview share: a window with its own drawing device that shows
// copies of the main screen's finished frames, stretched over its client area. Neither draws
// layers or texts of its own.
#include <QDialog>

#include <atomic>
#include <memory>

#include "platform/Messages.h"
#include "screen/d3d/D3DHelper9.h"

class CCopyScreen : public QDialog, public platform::CMessageWindow {
    Q_OBJECT
public:
    ~CCopyScreen() override;

    // Shows one frame from the main screen's system-memory copy; returns 0.
    int PresentSurface(const CScreenSurface* pSurface);
    HRESULT OnResetDevice();
    // Waits out a lost device when the application is deactivated.
    void OnActivateApp(bool bActive);

    CD3DHelper9* GetD3DHelper() const { return m_pD3DHelper.get(); }
    const ScreenRect& GetViewportRect() const { return m_rcViewport; }
    CD3DTexture* CopyTexture() const { return m_pCopyTexture.get(); }
    bool IsBusy() const { return m_lBusy.load() != 0; }
    // The last presented frame (what the window paints), for tests.
    QImage PresentedFrame() const;

protected:
    CCopyScreen(QWidget* pParent, Qt::WindowFlags flags, const char* pszName, const QString& strClass);
    // Creates the device on the window and resets it; logs "<name>::InitD3D(%x), GetD3Device=%x".
    void InitD3D();
    bool CheckDevice();
    // The window's own lost-device step.
    virtual void OnLostDevice();
    // Secondary only: a pending full-screen toggle before the frame.
    virtual void BeforePresent() {}
    void paintEvent(QPaintEvent*) override;
    // A finished resize only asks for a frame; the back buffer keeps its size (no reset).
    void resizeEvent(QResizeEvent* e) override;
    void SignalRender() const;

    const char* m_pszName;
    std::unique_ptr<CD3DHelper9> m_pD3DHelper;
    ScreenRect m_rcViewport{0, 0, 300, 216};
    std::atomic<int> m_lBusy{0};
    std::unique_ptr<CD3DTexture> m_pCopyTexture;
};
