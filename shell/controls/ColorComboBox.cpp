/*
 * Paints the closed field of a combo box itself and colours the edit field and the drop-down list
 * through palettes. ApplyPalettes() is the one place where those palettes are built, and it runs
 * at construction, on colour and enabled changes and when an edit field appears. Return and Delete
 * are reported to the owner through NoticeKey(), from the combo box itself or from its edit field.
 */
#include "shell/controls/ColorComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QHelpEvent>
#include <QToolTip>

#include "shell/controls/ControlMessages.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/DrawHelpers.h"

CColorComboBox::CColorComboBox(QWidget* pParent) : QComboBox(pParent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    ApplyPalettes();
}

CColorComboBox::~CColorComboBox()
{
    delete m_pChildWindow;
}

int CColorComboBox::DropDownWidth() const
{
    QFontMetrics fm(font());
    int nWidest = 0;
    for (int i = 0; i < count(); ++i)
        nWidest = std::max(nWidest, fm.horizontalAdvance(itemText(i)));
    // Room for a scroll bar is added whether or not the list will need one, so it cannot cover the
    // widest item.
    int nScrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return nWidest + nScrollBar;
}

void CColorComboBox::showPopup()
{
    // Worked out at each opening, before the list is shown, because the items, the font or the
    // field's width may have changed since the last time.
    view()->setMinimumWidth(std::max(width(), DropDownWidth()));
    QComboBox::showPopup();
}

void CColorComboBox::NoticeKey(int nQtKey)
{
    UINT nVk = ctl::VirtualKeyFromQtKey(nQtKey);
    if (nVk != ctl::VK_RETURN && nVk != ctl::VK_DELETE)
        return;
    // The owner hears of the key twice, by signal and by message, with the same tag. This happens
    // before the combo box acts on the key.
    emit keyTyped(nVk, m_nKeyTag);
    ctl::PostToParent(this, WM_VIEW_KEY_TYPED, nVk, m_nKeyTag);
}

void CColorComboBox::keyPressEvent(QKeyEvent* pEvent)
{
    // With an edit field the keys arrive through the event filter instead.
    if (!lineEdit())
        NoticeKey(pEvent->key());
    QComboBox::keyPressEvent(pEvent);
}

bool CColorComboBox::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Only takes note of the key; whether the event goes on to the edit field is left to the base
    // class.
    if (pWatched == lineEdit() && pEvent->type() == QEvent::KeyPress)
        NoticeKey(static_cast<QKeyEvent*>(pEvent)->key());
    return QComboBox::eventFilter(pWatched, pEvent);
}

void CColorComboBox::enterEvent(QEnterEvent* pEvent)
{
    OnHoverEnter(this);
    QComboBox::enterEvent(pEvent);
}

void CColorComboBox::leaveEvent(QEvent* pEvent)
{
    OnHoverLeave(this);
    QComboBox::leaveEvent(pEvent);
}

void CColorComboBox::changeEvent(QEvent* pEvent)
{
    QComboBox::changeEvent(pEvent);
    // Only the enabled change is acted on. ApplyPalettes() sets a palette, which itself brings
    // another change event here, so reacting to that one would recurse.
    if (pEvent->type() == QEvent::EnabledChange) {
        // A disabled control gets no leave event: end the hover here.
        if (!isEnabled())
            m_bHovering = false;
        ApplyPalettes();
    }
}

// Shared by the painting and the tool tip test. A field of 100 x 23 has a 17 pixel button and
// gives x = 2, y = 2, 80 x 19.
QRect CColorComboBox::TextRect() const
{
    const QRect rc = rect();
    const int nButton = std::min(rc.height(), 17);
    return QRect(rc.left() + 2, rc.top() + 2, rc.width() - nButton - 3, rc.height() - 4);
}

// The width compared is the one paintEvent() shortens the text to, so the tip appears when the
// choice is really cut. A tool tip set by the owner takes precedence, and an editable box shows
// none of its own.
bool CColorComboBox::event(QEvent* pEvent)
{
    // A choice cut short in a narrow box is shown whole when the pointer rests on it.
    if (pEvent->type() == QEvent::ToolTip && toolTip().isEmpty() && !lineEdit() &&
        QFontMetrics(font()).horizontalAdvance(currentText()) > TextRect().width() - 4) {
        QToolTip::showText(static_cast<QHelpEvent*>(pEvent)->globalPos(), currentText(), this);
        return true;
    }
    // setEditable() adds the edit field later; colour it and watch its keys as soon as it appears.
    if (pEvent->type() == QEvent::ChildPolished && lineEdit() && !m_bHookedEdit)
        ApplyPalettes();
    return QComboBox::event(pEvent);
}

void CColorComboBox::OnColorsChanged()
{
    // The edit field and the list do not take their colours from paintEvent(), so a repaint alone
    // would leave them in the old ones.
    ApplyPalettes();
}

void CColorComboBox::ApplyPalettes()
{
    // Forgets a removed edit field, so that one added later gets the event filter again.
    if (!lineEdit())
        m_bHookedEdit = false;
    if (lineEdit() && !m_bHookedEdit) {
        lineEdit()->installEventFilter(this);
        m_bHookedEdit = true;
    }
    QPalette pal = palette();
    const QColor text = CurrentTextColor();
    const QColor brush = CurrentBrush();
    // Active and Inactive are set alike, so the colours stay when the window loses activation.
    for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) {
        pal.setColor(QPalette::Active, role, brush);
        pal.setColor(QPalette::Inactive, role, brush);
    }
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        pal.setColor(QPalette::Active, role, text);
        pal.setColor(QPalette::Inactive, role, text);
    }
    pal.setColor(QPalette::Disabled, QPalette::Base, ctl::SysQColor(ctl::COLOR_BTNFACE));
    pal.setColor(QPalette::Disabled, QPalette::Text, ctl::SysQColor(ctl::COLOR_GRAYTEXT));
    setPalette(pal);
    if (lineEdit())
        lineEdit()->setPalette(pal);
    // The list part takes the normal colours (it is not under the pointer while the field is).
    QPalette palList = pal;
    palList.setColor(QPalette::Base, m_brBackground);
    palList.setColor(QPalette::Text, ctl::ToQColor(m_crText));
    palList.setColor(QPalette::Highlight, ctl::SysQColor(ctl::COLOR_HIGHLIGHT));
    palList.setColor(QPalette::HighlightedText, ctl::SysQColor(ctl::COLOR_HIGHLIGHTTEXT));
    view()->setPalette(palList);
}

void CColorComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect rc = rect();
    const bool bEnabled = isEnabled();
    const QColor fill = bEnabled ? CurrentBrush() : ctl::SysQColor(ctl::COLOR_BTNFACE);
    const QColor text = bEnabled ? CurrentTextColor() : ctl::SysQColor(ctl::COLOR_GRAYTEXT);

    painter.fillRect(rc, fill);
    ctl::DrawOutline(painter, rc, ctl::SysQColor(ctl::COLOR_BTNSHADOW));

    // The drop button: a square at the right with a small arrow in the text colour.
    const int nButton = std::min(rc.height(), 17);
    // At 100 pixels wide and 23 high this starts at x = 83, just right of TextRect(), which ends
    // at 81.
    QRect rcButton(rc.right() - nButton + 1, rc.top() + 1, nButton - 1, rc.height() - 2);
    const int cx = rcButton.center().x();
    const int cy = rcButton.center().y();
    painter.setPen(Qt::NoPen);
    painter.setBrush(text);
    const QPoint arrow[3] = {QPoint(cx - 4, cy - 2), QPoint(cx + 4, cy - 2), QPoint(cx, cy + 2)};
    // Smoothing is only for the slanted sides of the arrow; it is switched off again before the
    // text field is filled.
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPolygon(arrow, 3);
    painter.setRenderHint(QPainter::Antialiasing, false);

    if (lineEdit())
        return;  // the edit field draws the text

    const QRect rcText = TextRect();
    QColor textNow = text;
    // While the list is open the selection is shown there, so the field keeps its normal colours.
    if (hasFocus() && bEnabled && !view()->isVisible()) {
        // The selected text of a focused drop-down list shows in the selection colours.
        painter.fillRect(rcText, ctl::SysQColor(ctl::COLOR_HIGHLIGHT));
        textNow = ctl::SysQColor(ctl::COLOR_HIGHLIGHTTEXT);
        ctl::DrawFocusRect(painter, rcText, ctl::SysQColor(ctl::COLOR_HIGHLIGHTTEXT));
    }
    painter.setPen(textNow);
    painter.setFont(font());
    painter.drawText(rcText.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(currentText(), Qt::ElideRight, rcText.width() - 4));
}
