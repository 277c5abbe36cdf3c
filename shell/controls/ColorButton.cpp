/*
 * Paints a push button in the colours kept by CColorControl, which also receives the hover changes
 * from the enter, leave and enabled events. Both constructors go through Init(), so the starting
 * colours are the same with or without a caption.
 */
#include "shell/controls/ColorButton.h"

#include <QEvent>
#include <QPainter>

#include "shell/controls/ControlTypes.h"
#include "shell/controls/DrawHelpers.h"

CColorButton::CColorButton(QWidget* pParent) : QPushButton(pParent)
{
    Init();
}

CColorButton::CColorButton(const QString& strText, QWidget* pParent) : QPushButton(strText, pParent)
{
    Init();
}

void CColorButton::Init()
{
    SetColors(0xFFFFFF, 0x000000, 0xFFFFFF, 0x808080);
    m_crDisabledText = 0x000000;
    m_crDisabledBackground = 0x808080;
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CColorButton::sizeHint() const
{
    QFontMetrics fm(font());
    QSize size(fm.horizontalAdvance(text()) + 16, fm.height() + 10);
    return size.expandedTo(QSize(75, 23));
}

QSize CColorButton::minimumSizeHint() const
{
    const QFontMetrics fm(font());
    // The & that marks the shortcut letter is not painted, so it is not measured. BarWidth()
    // relies on this width to keep captions whole.
    return QSize(fm.horizontalAdvance(QString(text()).remove(u'&')) + 6, fm.height() + 4);
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect rc = rect();
    const bool bPushed = isDown() || isChecked();
    const bool bEnabled = isEnabled();

    ctl::DrawButtonFrame(painter, rc, bPushed);

    QColor fill = !bEnabled ? ctl::ToQColor(m_crDisabledBackground) : CurrentBrush();
    // Inset by one pixel to leave the outermost line of the frame visible.
    painter.fillRect(rc.adjusted(1, 1, -1, -1), fill);

    if (!text().isEmpty()) {
        // Inside the two-pixel edge the desktop draws its buttons with.
        QRect rcText = rc.adjusted(2, 2, -2, -2);
        if (bPushed)
            rcText.translate(1, 1);
        painter.setFont(font());
        if (!bEnabled) {
            // The embossed disabled look: a light copy one pixel down and right under the text.
            painter.setPen(ctl::SysQColor(ctl::COLOR_BTNHIGHLIGHT));
            // Drawn before the text proper, which then covers it except for the lower right edge.
            painter.drawText(rcText.translated(1, 1), Qt::AlignCenter | Qt::TextShowMnemonic, text());
            painter.setPen(ctl::ToQColor(m_crDisabledText));
        } else {
            painter.setPen(CurrentTextColor());
        }
        painter.drawText(rcText, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    }

    // The focus frame comes last, over the fill and caption, and a disabled button gets none.
    if (hasFocus() && bEnabled)
        ctl::DrawFocusRect(painter, rc.adjusted(3, 3, -3, -3), CurrentTextColor());
}

void CColorButton::enterEvent(QEnterEvent* pEvent)
{
    OnHoverEnter(this);
    QPushButton::enterEvent(pEvent);
}

void CColorButton::leaveEvent(QEvent* pEvent)
{
    OnHoverLeave(this);
    QPushButton::leaveEvent(pEvent);
}

void CColorButton::changeEvent(QEvent* pEvent)
{
    // A button disabled under the pointer gets no leave event, so the hover is ended here;
    // otherwise it could still look hovered when enabled again.
    if (pEvent->type() == QEvent::EnabledChange && !isEnabled())
        OnHoverLeave(this);
    QPushButton::changeEvent(pEvent);
}
