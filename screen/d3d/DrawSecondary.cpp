/*
 * Runs a borderless top-level copy of the screen that opens at its stored position, can be dragged
 * and switches between normal and full-screen size. A double click or RequestToggleTopmost counts
 * a pending toggle and asks for a render; BeforePresent then carries it out through ToggleTopmost.
 * As this changes the window size, ToggleTopmost sets m_lBusy and starts a 50 ms timer, and
 * OnTimer resets the device to the size the window has by then and clears the flag. CreateScreen
 * comes first, since it places the window and sets up the device through OnInitDialog.
 */
#include "screen/d3d/DrawSecondary.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include "screen/d3d/DrawScreen.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"

CDrawSecondary::CDrawSecondary()
    : CCopyScreen(nullptr, Qt::Window | Qt::FramelessWindowHint, "CDrawSecondary", QStringLiteral("CDrawSecondary"))
{
    // The size of its dialog template (533 x 369 dialog units).
    resize(800, 600);
}

CDrawSecondary::~CDrawSecondary() = default;

int CDrawSecondary::CreateScreen(int nShowCmd)
{
    if (!OnInitDialog())
        return 0;
    if (nShowCmd == 0) {
        hide();
    } else if (nShowCmd == 3) {
        show();
        // Comes after OnInitDialog has placed the window, so the rectangle saved for the way back
        // is the start position.
        ToggleTopmost();
    } else {
        show();
    }
    return 1;
}

bool CDrawSecondary::OnInitDialog()
{
    setWindowTitle(QStringLiteral("CDG Secondary"));
    DebugLog("CDrawSecondary (%d, %d)\n", width(), height());
    const QString strIni = GetAppIniFile() ? GetAppIniFile()->GetPath()
                                           : GetDocumentsAppPath(QStringLiteral("KT420Mini.ini"));
    if (GetPrivateProfileInt(QStringLiteral("Settings"), QStringLiteral("SavePosition"), 1, strIni) != 0) {
        const QString sec = QStringLiteral("CDrawSecondary");
        const int nTop = GetPrivateProfileInt(sec, QStringLiteral("WndTop"), -1, strIni);
        const int nLeft = GetPrivateProfileInt(sec, QStringLiteral("WndLeft"), -1, strIni);
        const int nBottom = GetPrivateProfileInt(sec, QStringLiteral("WndBottom"), -1, strIni);
        const int nRight = GetPrivateProfileInt(sec, QStringLiteral("WndRight"), -1, strIni);
        // -1 stands for a missing key. One missing edge drops the whole stored position, WP
        // included, and the constructor's 800 x 600 stays.
        if (nTop != -1 && nLeft != -1 && nBottom != -1 && nRight != -1) {
            QScreen* pPrimary = QGuiApplication::primaryScreen();
            const int cx = pPrimary ? pPrimary->geometry().width() : 1024;
            const int cy = pPrimary ? pPrimary->geometry().height() : 768;
            DebugLog("x %d (%d, %d)\n", nLeft, cx, 32);
            DebugLog("y %d (%d, %d)\n", nTop, cy, 32);
            DebugLog("CDrawSecondary (%d, %d, %d, %d)\n", nLeft, nTop, nRight, nBottom);
            ScreenPlacement wp;
            wp.rcNormal = {qMin(nLeft, cx - 32), qMin(nTop, cy - 32), nRight, nBottom};
            QString strWp;
            GetPrivateProfileString(sec, QStringLiteral("WP"), QString(), strWp, 1024, strIni);
            if (!strWp.isEmpty() && !DecodePlacementStruct(strWp, wp))
                PrintMessage("CDrawSecondary: stored WP placement is not readable, ignored\n");
            if (!wp.rcNormal.IsEmpty())
                setGeometry(wp.rcNormal.left, wp.rcNormal.top, wp.rcNormal.Width(), wp.rcNormal.Height());
        }
    }
    InitD3D();
    return true;
}

// Leaves the window alone until the next BeforePresent. Two requests before that give one toggle,
// as the counter is only tested for non-zero.
void CDrawSecondary::RequestToggleTopmost()
{
    ++m_nPendingToggle;
    SignalRender();
}

void CDrawSecondary::ToggleTopmost()
{
    if (m_bFullScreen) {
        showNormal();
        if (m_rcNormal.isValid())
            setGeometry(m_rcNormal);
        m_bFullScreen = FALSE;
    } else {
        // Has to be read before showFullScreen, after which geometry() can already be the
        // full-screen rectangle.
        m_rcNormal = geometry();
        showFullScreen();
        m_bFullScreen = TRUE;
    }
    if (m_pD3DHelper && m_pD3DHelper->GetD3Device()) {
        const QSize client = ClientPixelSize(this);
        m_pD3DHelper->PresentParameters().nBackBufferWidth = static_cast<UINT>(client.width());
        m_pD3DHelper->PresentParameters().nBackBufferHeight = static_cast<UINT>(client.height());
        m_lBusy.store(1);
        SetTimer(1, 50);
    }
}

void CDrawSecondary::BeforePresent()
{
    if (m_nPendingToggle != 0) {
        // Cleared first, so that a nested call during ToggleTopmost finds 0 and does not toggle
        // back.
        m_nPendingToggle = 0;
        ToggleTopmost();
    }
}

void CDrawSecondary::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != 1)
        return;
    // Unlike the main screen, no frame can be in progress here: the copy is drawn in one call.
    CScreenDevice* pDevice = m_pD3DHelper ? m_pD3DHelper->GetD3Device() : nullptr;
    if (pDevice) {
        // The window system may apply the new state after the toggle returned: take the client
        // size as it is now.
        const QSize client = ClientPixelSize(this);
        m_pD3DHelper->PresentParameters().nBackBufferWidth = static_cast<UINT>(client.width());
        m_pD3DHelper->PresentParameters().nBackBufferHeight = static_cast<UINT>(client.height());
        OnLostDevice();
        if (SUCCEEDED(pDevice->Reset(m_pD3DHelper->PresentParameters())))
            OnResetDevice();
    }
    // Also reached without a device or after a failed Reset, so m_lBusy does not stay at 1.
    // Killing the timer makes it a one-shot.
    m_lBusy.store(0);
    KillTimer(1);
    SignalRender();
}

void CDrawSecondary::OnLButtonDown(const QPoint& ptScreen)
{
    m_bDragging = TRUE;
    m_rcDragStart = geometry();
    m_ptDragStart = ptScreen;
}

// Measures from the press, not from the last move: window at (100, 100), press at (150, 120),
// mouse now at (170, 110) puts the window at (120, 90). Screen coordinates are needed because
// window-relative ones would shift along with the window.
void CDrawSecondary::OnMouseMove(const QPoint& ptScreen)
{
    if (m_bDragging)
        move(m_rcDragStart.topLeft() + (ptScreen - m_ptDragStart));
}

void CDrawSecondary::OnLButtonUp()
{
    if (m_bDragging) {
        m_bDragging = FALSE;
        SignalRender();
    }
    update();
}

void CDrawSecondary::OnLButtonDblClk()
{
    ++m_nPendingToggle;
    SignalRender();
}

void CDrawSecondary::paintEvent(QPaintEvent* e)
{
    CCopyScreen::paintEvent(e);
    SignalRender();
}

void CDrawSecondary::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(e->globalPosition().toPoint());
}

void CDrawSecondary::mouseMoveEvent(QMouseEvent* e)
{
    OnMouseMove(e->globalPosition().toPoint());
}

void CDrawSecondary::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp();
}

// Does not go on to mousePressEvent as QWidget's version does, so the second press starts no drag
// and the release after it only repaints.
void CDrawSecondary::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk();
}

void CDrawSecondary::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape are used up here without any effect.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
