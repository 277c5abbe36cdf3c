/*
 * A line edit coloured through its palette while enabled and painted by hand while disabled. Enter
 * and leave events flip the shared hover flag, which comes back through OnColorsChanged to
 * ApplyPalette.
 */
#include "shell/controls/ColorEdit.h"

#include <QEvent>
#include <QPainter>

#include "shell/controls/ControlTypes.h"
#include "shell/controls/DrawHelpers.h"

CColorEdit::CColorEdit(QWidget* pParent) : QLineEdit(pParent)
{
    setAttribute(Qt::WA_Hover);
    ApplyPalette();
}

void CColorEdit::ApplyPalette()
{
    QPalette pal = palette();
    // The Disabled group keeps its own values here, as paintEvent draws that state itself.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, CurrentBrush());
        pal.setColor(group, QPalette::Text, CurrentTextColor());
        pal.setColor(group, QPalette::Window, CurrentBrush());
    }
    pal.setColor(QPalette::Highlight, ctl::SysQColor(ctl::COLOR_HIGHLIGHT));
    pal.setColor(QPalette::HighlightedText, ctl::SysQColor(ctl::COLOR_HIGHLIGHTTEXT));
    setPalette(pal);
}

void CColorEdit::OnColorsChanged()
{
    ApplyPalette();
}

void CColorEdit::paintEvent(QPaintEvent* pEvent)
{
    if (isEnabled()) {
        QLineEdit::paintEvent(pEvent);
        return;
    }
    // Disabled: the field in the disabled background with the text at (2, 2) in the disabled colour.
    QPainter painter(this);
    painter.fillRect(rect(), ctl::ToQColor(m_crDisabledBackground));
    painter.setPen(ctl::ToQColor(m_crDisabledText));
    painter.setFont(font());
    QFontMetrics fm(font());
    // drawText takes a baseline, so the ascent is added to bring the top of the text to 2.
    // displayText keeps the mask of a password field.
    painter.drawText(QPoint(2, 2 + fm.ascent()), displayText());
}

void CColorEdit::enterEvent(QEnterEvent* pEvent)
{
    OnHoverEnter(this);
    QLineEdit::enterEvent(pEvent);
}

void CColorEdit::leaveEvent(QEvent* pEvent)
{
    OnHoverLeave(this);
    QLineEdit::leaveEvent(pEvent);
}

void CColorEdit::changeEvent(QEvent* pEvent)
{
    // A field disabled under the pointer drops its hover colours, so it does not come back with
    // them when enabled.
    if (pEvent->type() == QEvent::EnabledChange && !isEnabled())
        OnHoverLeave(this);
    QLineEdit::changeEvent(pEvent);
}
