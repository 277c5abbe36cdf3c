/*
 * Paints a text button with a drop-down part on its right wholly by hand, while QToolButton keeps
 * handling clicks, menu and state. paintEvent reads that state, then draws frame, fill, caption,
 * split line, arrow and focus frame in turn. The caption and the focus frame both stop short of
 * the drop-down part.
 */
#include "shell/controls/ColorSplitButton.h"

#include <QPainter>
#include <QStyleOptionToolButton>

#include "shell/controls/ControlTypes.h"
#include "shell/controls/DrawHelpers.h"

namespace {
constexpr int kSplitWidth = 16;
}

CColorSplitButton::CColorSplitButton(QWidget* pParent)
    : QToolButton(pParent), m_brBackground(ctl::ToQColor(kBackground))
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

QSize CColorSplitButton::sizeHint() const
{
    QFontMetrics fm(font());
    // A caption 60 pixels wide in a font 14 high gives 92 by 24; the height does not go below 23.
    return QSize(fm.horizontalAdvance(text()) + 16 + kSplitWidth, std::max(23, fm.height() + 10));
}

void CColorSplitButton::paintEvent(QPaintEvent*)
{
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    QPainter painter(this);
    const QRect rc = rect();
    const bool bEnabled = isEnabled();
    const bool bHover = underMouse() && bEnabled;
    const bool bPushed = isDown();
    // Sunken alone can also mean a press on the main part, so the active sub-control must name the
    // menu part as well.
    const bool bMenuDown = opt.state & QStyle::State_Sunken && opt.activeSubControls & QStyle::SC_ToolButtonMenu;

    painter.fillRect(rc, m_brBackground);
    ctl::DrawButtonFrame(painter, rc, bPushed);
    QColor fill = bHover ? ctl::ToQColor(0x808080) : m_brBackground;
    // A held menu part gives the whole face the hover grey, wherever the pointer is.
    painter.fillRect(rc.adjusted(1, 1, -1, -1), bMenuDown ? ctl::ToQColor(0x808080) : fill);

    const QColor crText = bEnabled ? QColor(Qt::white) : ctl::SysQColor(ctl::COLOR_GRAYTEXT);
    QRect rcText = rc.adjusted(2, 2, -kSplitWidth - 2, -2);
    if (bPushed)
        rcText.translate(1, 1);
    painter.setPen(crText);
    painter.setFont(font());
    painter.drawText(rcText, Qt::AlignCenter | Qt::TextShowMnemonic, text());

    // The split: a line and the drop arrow.
    const int xSplit = rc.right() - kSplitWidth;
    painter.fillRect(QRect(xSplit, rc.top() + 4, 1, rc.height() - 8), ctl::SysQColor(ctl::COLOR_BTNSHADOW));
    const int cx = xSplit + kSplitWidth / 2;
    const int cy = rc.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(crText);
    // Smoothing is for the arrow's slanted edges only and goes off again before the focus frame.
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPoint arrow[3] = {QPoint(cx - 4, cy - 2), QPoint(cx + 4, cy - 2), QPoint(cx, cy + 2)};
    painter.drawPolygon(arrow, 3);
    painter.setRenderHint(QPainter::Antialiasing, false);

    if (hasFocus() && bEnabled)
        ctl::DrawFocusRect(painter, rc.adjusted(3, 3, -kSplitWidth - 2, -3), crText);
}
