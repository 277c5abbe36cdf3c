/*
 * Paints a slider whose level bars are independent of its thumb: SetBarValue and SetSecondBarValue
 * store a level and repaint, while the slider's own value places the thumb. ChannelRect is the
 * base for the groove, the bars and the tick marks, and BarRect turns a level into a filled
 * length. paintEvent draws from back to front: groove, second bar, main bar, ticks, thumb and
 * focus frame.
 */
#include "shell/controls/ColorSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>

#include "shell/controls/ControlTypes.h"
#include "shell/controls/DrawHelpers.h"

CColorSlider::CColorSlider(Qt::Orientation orientation, QWidget* pParent)
    : QSlider(orientation, pParent), m_brBackground(ctl::ToQColor(kBackground))
{
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint on enter and leave, which the thumb's hot colour in paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    if (orientation == Qt::Vertical) {
        // A vertical track bar has its minimum at the top, where its bars start, and Up moves the
        // thumb up.
        setInvertedAppearance(true);
        setInvertedControls(true);
    }
}

QSize CColorSlider::sizeHint() const
{
    return orientation() == Qt::Horizontal ? QSize(120, 28) : QSize(28, 120);
}

QSize CColorSlider::minimumSizeHint() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const int nThick = style()->pixelMetric(QStyle::PM_SliderThickness, &opt, this);
    const int nLength = style()->pixelMetric(QStyle::PM_SliderLength, &opt, this) * 2;
    return orientation() == Qt::Horizontal ? QSize(nLength, nThick) : QSize(nThick, nLength);
}

void CColorSlider::SetBarValue(int nValue)
{
    m_nBarValue = nValue;
    update();
}

void CColorSlider::SetSecondBarValue(int nValue)
{
    // While the second bar is off its level is dropped, not kept for later, so m_bSecondBar has to
    // be set first.
    if (!m_bSecondBar)
        return;
    m_nSecondValue = nValue;
    update();
}

void CColorSlider::SetToolTipText(const QString& strText)
{
    setToolTip(strText);
    m_bHasToolTip = true;
}

void CColorSlider::UpdateToolTipText(const QString& strText)
{
    // An update only replaces a tooltip given through SetToolTipText; it does not create one.
    if (m_bHasToolTip)
        setToolTip(strText);
}

QRect CColorSlider::ChannelRect() const
{
    if (orientation() == Qt::Horizontal) {
        // Centres the 4-pixel channel: a height of 28 gives rows 12 to 15. The std::max below
        // keeps the length at 0 when the control is shorter than its two margins.
        const int y = height() / 2 - 2;
        return QRect(kChannelMargin, y, std::max(0, width() - 2 * kChannelMargin), 4);
    }
    const int x = width() / 2 - 2;
    return QRect(x, kChannelMargin, 4, std::max(0, height() - 2 * kChannelMargin));
}

QRect CColorSlider::BarRect(int nValue) const
{
    const int nMax = maximum();
    // The maximum is the divisor below, so a range ending at 0 has no bar.
    if (nMax == 0)
        return QRect();
    const QRect rcChannel = ChannelRect();
    // The groove: the channel widened by 4 across, less its 2-pixel sunken edge, plus 1 across.
    if (orientation() == Qt::Horizontal) {
        // The product is formed in 64 bits so a large range cannot overflow it. A slider 120 wide
        // has a channel of 104, and level 25 of 100 fills 26 pixels.
        const int nLength = int(qint64(rcChannel.width()) * nValue / nMax);
        if (nLength <= 0)
            return QRect();
        // For channel rows 12 to 15 this gives 9 to 18, a bar 10 pixels thick.
        const int nTop = rcChannel.top() - 4 + 2 - 1;
        const int nBottom = rcChannel.bottom() + 4 - 2 + 1;
        return QRect(kBarStart, nTop, nLength, nBottom - nTop + 1);
    }
    const int nLength = int(qint64(rcChannel.height()) * nValue / nMax);
    if (nLength <= 0)
        return QRect();
    const int nLeft = rcChannel.left() - 4 + 2 - 1;
    const int nRight = rcChannel.right() + 4 - 2 + 1;
    return QRect(nLeft, kBarStart, nRight - nLeft + 1, nLength);
}

void CColorSlider::mousePressEvent(QMouseEvent* pEvent)
{
    // Set by a press of any mouse button, also one that misses the thumb, and held until a
    // release.
    m_bDragging = true;
    QSlider::mousePressEvent(pEvent);
}

void CColorSlider::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_bDragging = false;
    QSlider::mouseReleaseEvent(pEvent);
}

void CColorSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_brBackground);

    // The main bar turns grey while the slider is disabled.
    m_bar.SetColor(isEnabled() ? kBarColor : kDisabledBarColor);
    m_bar.CreatePens();

    const bool bHorizontal = orientation() == Qt::Horizontal;
    QRect rcGroove = ChannelRect();
    rcGroove = bHorizontal ? rcGroove.adjusted(0, -4, 0, 4) : rcGroove.adjusted(-4, 0, 4, 0);
    ctl::DrawSunkenEdge(painter, rcGroove);
    painter.fillRect(rcGroove.adjusted(2, 2, -2, -2), m_brBackground);

    // Both bars start at the same point, so the second one is drawn first and shows only where it
    // is longer: at levels 80 and 50, the part from 50 to 80.
    if (m_bSecondBar) {
        QRect rc = BarRect(m_nSecondValue);
        if (!rc.isEmpty())
            bHorizontal ? m_secondBar.DrawHorizontal(painter, rc) : m_secondBar.DrawVertical(painter, rc);
    }
    QRect rcBar = BarRect(m_nBarValue);
    if (!rcBar.isEmpty())
        bHorizontal ? m_bar.DrawHorizontal(painter, rcBar) : m_bar.DrawVertical(painter, rcBar);

    // Tick marks and the thumb come from the style's geometry, so mouse and keyboard match them.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    if (tickPosition() != QSlider::NoTicks) {
        painter.setPen(ctl::SysQColor(ctl::COLOR_BTNSHADOW));
        // Without a tick interval the page step spaces the marks. The floor of 1 keeps the loop
        // below moving when the page step is 0 too.
        const int nInterval = tickInterval() > 0 ? tickInterval() : std::max(1, pageStep());
        const QRect rcChannel = ChannelRect();
        for (int v = minimum(); v <= maximum(); v += nInterval) {
            // The inverted appearance set in the constructor leaves upsideDown false for a
            // vertical slider, so its minimum maps to position 0 at the top.
            int nPos = QStyle::sliderPositionFromValue(minimum(), maximum(), v,
                                                       bHorizontal ? rcChannel.width() : rcChannel.height(),
                                                       opt.upsideDown);
            if (bHorizontal) {
                const int x = rcChannel.left() + nPos;
                if (tickPosition() & QSlider::TicksAbove)
                    painter.drawLine(x, 0, x, 2);
                if (tickPosition() & QSlider::TicksBelow)
                    painter.drawLine(x, height() - 3, x, height() - 1);
            } else {
                const int y = rcChannel.top() + nPos;
                // Qt gives TicksLeft the value of TicksAbove and TicksRight that of TicksBelow, so
                // the same tests serve a vertical slider.
                if (tickPosition() & QSlider::TicksAbove)
                    painter.drawLine(0, y, 2, y);
                if (tickPosition() & QSlider::TicksBelow)
                    painter.drawLine(width() - 3, y, width() - 1, y);
            }
        }
    }
    QRect rcThumb = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    if (rcThumb.isValid()) {
        const bool bHot = underMouse() && isEnabled();
        painter.fillRect(rcThumb, bHot ? ctl::SysQColor(ctl::COLOR_BTNHIGHLIGHT) : ctl::SysQColor(ctl::COLOR_BTNFACE));
        if (isSliderDown())
            ctl::DrawSunkenEdge(painter, rcThumb);
        else
            ctl::DrawRaisedEdge(painter, rcThumb);
    }
    if (hasFocus())
        ctl::DrawFocusRect(painter, rect(), Qt::white);
}
