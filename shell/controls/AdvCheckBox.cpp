/*
 * Draws and runs a check box, three-state box or radio button whose state lives in m_nState, while
 * QAbstractButton supplies focus, press tracking and clicked(). The constructor sorts the style
 * bits into flags, and paintEvent() then leaves the drawing to the desktop style through
 * PaintDefault() or does it itself. Left-button and Space releases go through AdvanceState()
 * before the base class handles them, so a clicked() handler already reads the new state. Radio
 * buttons exclude each other through their common parent and group number, without Qt's own
 * checked flag.
 */
#include "shell/controls/AdvCheckBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "shell/controls/ControlTypes.h"
#include "shell/controls/DrawHelpers.h"

using namespace ctl;

CAdvCheckBox::CAdvCheckBox(const QString& strText, DWORD nStyle, QWidget* pParent, bool bEnabled)
    : QAbstractButton(pParent), m_crFrame(GetSysColor(COLOR_HIGHLIGHT)), m_nStyle(nStyle)
{
    setText(strText);
    setEnabled(bEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    if (bEnabled) {
        const DWORD nType = nStyle & BS_TYPEMASK;
        // The default style 3 gives 3 & 5 = 1 and 3 & 6 = 2, so it stays a two-state box.
        m_bThreeState = (nStyle & 5) == 5 || (nStyle & 6) == 6;
        m_bConverted = m_bThreeState || nType == BS_CHECKBOX || nType == BS_AUTOCHECKBOX;
        m_bRadio = nType == BS_RADIOBUTTON || nType == BS_AUTORADIOBUTTON;
        // Only the type bits give way to BS_OWNERDRAW; BS_LEFTTEXT and the alignment bits stay,
        // because BoxRect() and paintEvent() still read them.
        if (m_bRadio || m_bConverted)
            m_nStyle = (nStyle & ~BS_TYPEMASK) | BS_OWNERDRAW;
    }
}

QSize CAdvCheckBox::sizeHint() const
{
    QFontMetrics fm(font());
    return QSize(kTextOffset + fm.horizontalAdvance(text()) + 4, std::max(kBoxSize + 4, fm.height() + 4));
}

QRect CAdvCheckBox::BoxRect() const
{
    // In a control 23 pixels high the box starts at (23 - 13) / 2 = 5; in one no higher than the
    // box it starts at 0.
    const int y = height() > kBoxSize ? (height() - kBoxSize) / 2 : 0;
    const int x = (m_nStyle & BS_LEFTTEXT) ? width() - kBoxSize : 0;
    return QRect(x, y, kBoxSize, kBoxSize);
}

bool CAdvCheckBox::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

// Takes the value as given: no range check, no unchecking of the radio group, no clicked(). Code
// that writes m_nState directly has to ask for the repaint itself.
void CAdvCheckBox::SetState(int nState)
{
    m_nState = nState;
    update();
}

// Reaches direct children of the same parent only, and changes them without a signal. The button's
// own state is left to the caller.
void CAdvCheckBox::UncheckGroup()
{
    QWidget* pParent = parentWidget();
    if (!pParent)
        return;
    for (CAdvCheckBox* pOther : pParent->findChildren<CAdvCheckBox*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (pOther != this && pOther->m_bRadio && pOther->m_nGroup == m_nGroup) {
            pOther->m_nState = 0;
            pOther->update();
        }
    }
}

void CAdvCheckBox::AdvanceState()
{
    if (m_bRadio) {
        m_nState = 1;
        UncheckGroup();
    } else if (m_bThreeState) {
        // Runs 0, 1, 2 and back to 0.
        m_nState = (m_nState + 1) % 3;
    } else {
        m_nState = m_nState ? 0 : 1;
    }
    update();
}

void CAdvCheckBox::enterEvent(QEnterEvent* pEvent)
{
    m_bHovering = true;
    update();
    QAbstractButton::enterEvent(pEvent);
}

void CAdvCheckBox::leaveEvent(QEvent* pEvent)
{
    m_bHovering = false;
    update();
    QAbstractButton::leaveEvent(pEvent);
}

void CAdvCheckBox::mousePressEvent(QMouseEvent* pEvent)
{
    QAbstractButton::mousePressEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton)
        m_bButtonDown = true;
}

void CAdvCheckBox::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // A press dragged off the control and released there changes nothing.
    if (pEvent->button() == Qt::LeftButton && m_bButtonDown && rect().contains(pEvent->position().toPoint()))
        AdvanceState();
    if (pEvent->button() == Qt::LeftButton)
        m_bButtonDown = false;
    QAbstractButton::mouseReleaseEvent(pEvent);  // sends clicked()
}

void CAdvCheckBox::keyReleaseEvent(QKeyEvent* pEvent)
{
    // Space works as a click, the way every Qt check box answers the keyboard.
    if (pEvent->key() == Qt::Key_Space && !pEvent->isAutoRepeat() && isDown())
        AdvanceState();
    // Has to come last: the base class ends the pressed state that isDown() reports and sends
    // clicked().
    QAbstractButton::keyReleaseEvent(pEvent);
}

void CAdvCheckBox::PaintDefault(QPainter& painter)
{
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.text = text();
    opt.state |= m_nState == 1 ? QStyle::State_On : m_nState == 2 ? QStyle::State_NoChange : QStyle::State_Off;
    // The type bits are still in m_nStyle here, since the constructor replaces them only for
    // controls that paint themselves; m_bRadio is false on this path.
    const DWORD nType = m_nStyle & BS_TYPEMASK;
    const bool bRadio = nType == BS_RADIOBUTTON || nType == BS_AUTORADIOBUTTON;
    style()->drawControl(bRadio ? QStyle::CE_RadioButton : QStyle::CE_CheckBox, &opt, &painter, this);
}

void CAdvCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!IsOwnerDrawn()) {
        PaintDefault(painter);
        return;
    }
    const QRect rc = rect();
    const QRect rcBox = BoxRect();
    const QColor bg = ToQColor(kTextBackground);

    // Text: opaque on the dark background.
    painter.fillRect(rc, bg);
    QRect rcText = (m_nStyle & BS_LEFTTEXT) ? QRect(0, 0, rcBox.left() - 4, rc.height())
                                            : QRect(kTextOffset, 0, rc.width() - kTextOffset, rc.height());
    Qt::Alignment hAlign = Qt::AlignLeft;
    // BS_CENTER is made of the BS_LEFT and BS_RIGHT bits, so the whole mask is compared before
    // BS_RIGHT is tried alone.
    if ((m_nStyle & BS_CENTER) == BS_CENTER)
        hAlign = Qt::AlignHCenter;
    else if (m_nStyle & BS_RIGHT)
        hAlign = Qt::AlignRight;
    painter.setFont(font());
    QFontMetrics fm(font());
    QString strShown = fm.elidedText(text(), Qt::ElideRight, rcText.width());
    painter.setPen(isEnabled() ? QColor(Qt::white) : SysQColor(COLOR_GRAYTEXT));
    painter.drawText(rcText, hAlign | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, strShown);
    if (hasFocus() && !strShown.isEmpty()) {
        QRect rcFocus = fm.boundingRect(rcText, hAlign | Qt::AlignVCenter | Qt::TextSingleLine, strShown);
        DrawFocusRect(painter, rcFocus.adjusted(-1, 0, 1, 0).intersected(rc), Qt::white);
    }

    const bool bHover = m_bHovering && isEnabled();
    // A hovered, unchecked radio button takes image 1 + 0 + 6 = 7; a hovered, checked check box
    // takes 1 + 2 = 3.
    const int nImage = (bHover ? 1 : 0) + 2 * m_nState + (m_bRadio ? 6 : 0);
    if (!m_imageList.isEmpty()) {
        if (nImage < m_imageList.size())
            painter.drawPixmap(rcBox.topLeft(), m_imageList.at(nImage));
        return;
    }

    DrawOutline(painter, rcBox, isEnabled() ? ToQColor(m_crFrame) : SysQColor(COLOR_BTNSHADOW));
    const QRect rcInside = rcBox.adjusted(1, 1, -1, -1);
    painter.fillRect(rcInside, isEnabled() ? SysQColor(COLOR_BTNHIGHLIGHT) : SysQColor(COLOR_BTNFACE));
    if (bHover) {
        // Two warm rings, lit at the top left and shaded at the bottom right.
        DrawOutline(painter, rcInside, ToQColor(0x79CBFF));
        DrawOutline(painter, rcInside.adjusted(1, 1, -1, -1), ToQColor(0x7ACCFF));
        // The corner pixels go over the finished rings. The colours are COLORREF, red in the low
        // byte: 0x79CBFF above is red 255, green 203, blue 121.
        painter.fillRect(QRect(rcInside.topLeft(), QSize(1, 1)), ToQColor(0xFFFFFE));
        painter.fillRect(QRect(rcInside.topLeft() + QPoint(1, 1), QSize(1, 1)), ToQColor(0xD9F3FF));
        painter.fillRect(QRect(rcInside.bottomRight() - QPoint(1, 1), QSize(1, 1)), ToQColor(0xB9DCFE));
        painter.fillRect(QRect(rcInside.bottomRight(), QSize(1, 1)), ToQColor(0x8BDCFE));
    }

    const QRect rcMark = rcBox.adjusted(2, 2, -2, -2);
    const QColor check = ToQColor(m_crCheck);
    if (m_nState == 1 && !m_bRadio) {
        // A tick three pixels thick.
        painter.setPen(check);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const int x = rcBox.left();
        const int y = rcBox.top();
        // Each pass draws the same two strokes one row lower, the first from (3, 5) through (5, 7)
        // to (9, 3) within the box.
        for (int d = 0; d < 3; ++d) {
            painter.drawLine(x + 3, y + 5 + d, x + 5, y + 7 + d);
            painter.drawLine(x + 5, y + 7 + d, x + 9, y + 3 + d);
        }
    } else if (m_nState == 1 || m_nState == 2) {
        painter.fillRect(rcMark, check);
    } else if (!bHover) {
        // Skipped under the pointer, because rcMark has the inner warm ring as its border and the
        // fill would wipe it out.
        painter.fillRect(rcMark, isEnabled() ? SysQColor(COLOR_BTNHIGHLIGHT) : SysQColor(COLOR_BTNFACE));
    }
}
