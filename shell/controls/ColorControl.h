#pragma once
// The colour mix-in of the dark owner-drawn controls: normal, hover and disabled colours, the two
// brushes (white until colours are set) and the hover flag that the enter/leave events drive.
#include <QColor>

#include "platform/WinTypes.h"

class QWidget;

class CColorControl {
public:
    virtual ~CColorControl() = default;

    // Stores the four colours and remakes both brushes from the two backgrounds.
    void SetColors(COLORREF crText, COLORREF crBackground, COLORREF crHoverText, COLORREF crHoverBackground);

    COLORREF m_crText = 0;
    COLORREF m_crBackground = 0xFFFFFF;
    COLORREF m_crDisabledText = RGB(109, 109, 109);
    COLORREF m_crDisabledBackground = RGB(240, 240, 240);
    COLORREF m_crHoverText = 0;
    COLORREF m_crHoverBackground = 0xFFFFFF;

    // The hover state; the poll timer of the desktop program is replaced by enter and leave events,
    // which arrive at once when the pointer leaves.
    UINT m_nHoverTimerId = 1;
    UINT m_nHoverPollMs = 10;
    bool m_bHovering = false;

    QColor m_brBackground = Qt::white;
    QColor m_brHover = Qt::white;

    // The colours to draw with now: hover while hovering, else normal.
    QColor CurrentTextColor() const;
    QColor CurrentBrush() const;

protected:
    // Shared by every member of the family: set or clear the hover flag and repaint.
    void OnHoverEnter(QWidget* pWidget);
    void OnHoverLeave(QWidget* pWidget);
    // Called after the colours or the hover state change, so a control can restyle its parts.
    virtual void OnColorsChanged() {}
};
