#pragma once
// "CDG Secondary": a borderless top-level copy of the karaoke screen for a second monitor, moved by
// dragging (also in full-screen mode) and toggled to full screen by a double click.
#include <QRect>

#include "screen/d3d/CopyScreen.h"

class CDrawSecondary : public CCopyScreen {
    Q_OBJECT
public:
    CDrawSecondary();
    ~CDrawSecondary() override;

    // Creates the window and shows it with the show command (0 hidden, 3 full screen, other normal);
    // returns 1 or 0.
    int CreateScreen(int nShowCmd);
    bool OnInitDialog();
    void RequestToggleTopmost();
    void ToggleTopmost();

    void OnLButtonDown(const QPoint& ptScreen);
    void OnMouseMove(const QPoint& ptScreen);
    void OnLButtonUp();
    void OnLButtonDblClk();
    void OnTimer(UINT_PTR nIDEvent) override;

    int PendingToggles() const { return m_nPendingToggle; }
    BOOL IsFullScreen() const { return m_bFullScreen; }
    BOOL IsDragging() const { return m_bDragging; }

protected:
    void BeforePresent() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QRect m_rcDragStart;
    QPoint m_ptDragStart;
    BOOL m_bDragging = FALSE;
    int m_nPendingToggle = 0;
    QRect m_rcNormal;
    BOOL m_bFullScreen = FALSE;
};
