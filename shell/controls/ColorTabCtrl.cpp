#include "shell/controls/ColorTabCtrl.h"

#include <QPainter>

#include "shell/controls/ControlTypes.h"
#include "shell/controls/DrawHelpers.h"

CColorTabCtrl::CColorTabCtrl(QWidget* pParent) : QTabBar(pParent)
{
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideRight);
    setFocusPolicy(Qt::TabFocus);
}

QSize CColorTabCtrl::tabSizeHint(int nIndex) const
{
    QFontMetrics fm(font());
    return QSize(std::min(fm.horizontalAdvance(tabText(nIndex).left(520)) + 20, 200), fm.height() + 10);
}

void CColorTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor bg = ctl::ToQColor(m_crBackground);
    painter.fillRect(rect(), bg);
    painter.setFont(font());
    const QColor frame = ctl::SysQColor(ctl::COLOR_BTNSHADOW);
    const QColor text = isEnabled() ? ctl::ToQColor(m_crText) : ctl::SysQColor(ctl::COLOR_GRAYTEXT);
    for (int i = 0; i < count(); ++i) {
        QRect rc = tabRect(i);
        const bool bSelected = i == currentIndex();
        // Unselected tabs sit two pixels lower, as on the desktop's tab strip.
        if (!bSelected)
            rc.adjust(0, 2, 0, 0);
        painter.fillRect(rc, bg);
        painter.fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), frame);
        painter.fillRect(QRect(rc.left(), rc.top(), 1, rc.height()), frame);
        painter.fillRect(QRect(rc.right(), rc.top(), 1, rc.height()), frame);
        if (!bSelected)
            painter.fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), frame);
        QRect rcText = rc.adjusted(4, 1, -4, -1);
        painter.setPen(text);
        QString strText = tabText(i).left(520);
        painter.drawText(rcText, Qt::AlignCenter | Qt::TextSingleLine,
                         QFontMetrics(font()).elidedText(strText, Qt::ElideRight, rcText.width()));
        if (bSelected && hasFocus())
            ctl::DrawFocusRect(painter, rc.adjusted(3, 3, -3, -3), text);
    }
}
