/*
 * Holds a control's colours and hover flag and picks the pair to draw with now. New colours and
 * hover changes both end in OnColorsChanged, where a derived control restyles itself; only the
 * hover changes also ask the widget for a repaint.
 */
#include "shell/controls/ColorControl.h"

#include <QWidget>

#include "shell/controls/ControlTypes.h"

void CColorControl::SetColors(COLORREF crText, COLORREF crBackground, COLORREF crHoverText, COLORREF crHoverBackground)
{
    m_crText = crText;
    m_crBackground = crBackground;
    m_crHoverText = crHoverText;
    m_crHoverBackground = crHoverBackground;
    m_brBackground = ctl::ToQColor(crBackground);
    m_brHover = ctl::ToQColor(crHoverBackground);
    OnColorsChanged();
}

QColor CColorControl::CurrentTextColor() const
{
    return ctl::ToQColor(m_bHovering ? m_crHoverText : m_crText);
}

QColor CColorControl::CurrentBrush() const
{
    return m_bHovering ? m_brHover : m_brBackground;
}

void CColorControl::OnHoverEnter(QWidget* pWidget)
{
    // A repeated enter changes nothing, so it costs no restyle or repaint.
    if (m_bHovering)
        return;
    m_bHovering = true;
    OnColorsChanged();
    pWidget->update();
}

void CColorControl::OnHoverLeave(QWidget* pWidget)
{
    if (!m_bHovering)
        return;
    m_bHovering = false;
    OnColorsChanged();
    pWidget->update();
}
