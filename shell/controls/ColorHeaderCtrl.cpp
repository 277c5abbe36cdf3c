/*
 * Draws a list header by hand and keeps its interactive sections at least as wide as their
 * captions. A new model, a font change or a section resize leads to FitSection, which measures
 * with the same bold font that paintSection draws with. SetSort and the mouse handlers store the
 * sort and pressed state and ask for a repaint, and paintSection turns it into the arrow and the
 * shifted caption.
 */
#include "shell/controls/ColorHeaderCtrl.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>

#include "shell/controls/ApplicationFont.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/DrawHelpers.h"

CColorHeaderCtrl::CColorHeaderCtrl(QWidget* pParent) : QHeaderView(Qt::Horizontal, pParent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MakeHeaderFont();
    setMinimumHeight(kHeaderHeight);
    setMaximumHeight(kHeaderHeight);
    // A caption is never cut: a column given, restored or dragged narrower keeps its caption's width.
    connect(this, &QHeaderView::sectionResized, this,
            [this](int nLogicalIndex, int, int) { FitSection(nLogicalIndex); });
}

void CColorHeaderCtrl::setModel(QAbstractItemModel* pModel)
{
    // The base class has to take the model first, because count() and the captions come from it.
    QHeaderView::setModel(pModel);
    for (int i = 0; i < count(); ++i)
        FitSection(i);
}

int CColorHeaderCtrl::CaptionWidth(int nLogicalIndex) const
{
    const QString strText =
        model() ? model()->headerData(nLogicalIndex, orientation(), Qt::DisplayRole).toString().left(255) : QString();
    if (strText.isEmpty())
        return 0;
    // The margins paintSection keeps, the sort arrow's included.
    const int nMargin = kHeaderHeight / 4;
    // One margin on the left and three on the right, the room paintSection leaves in a sort
    // column. It is reserved for every caption, so moving the sort does not cut one. At a height
    // of 28 the margin is 7, and a caption of 50 pixels needs 78.
    return QFontMetrics(m_fontHeader).horizontalAdvance(strText) + 4 * nMargin;
}

void CColorHeaderCtrl::FitSection(int nLogicalIndex)
{
    const int nSize = sectionSize(nLogicalIndex);
    if (nSize <= 0 || isSectionHidden(nLogicalIndex))
        return;
    const int nNeeds = CaptionWidth(nLogicalIndex);
    // resizeSection emits sectionResized, which calls this method again; the nested call finds the
    // needed width reached and ends. Sections in the other resize modes keep the size their mode
    // gives them.
    if (nSize < nNeeds && sectionResizeMode(nLogicalIndex) == QHeaderView::Interactive)
        resizeSection(nLogicalIndex, nNeeds);
}

void CColorHeaderCtrl::MakeHeaderFont()
{
    // Bold, cell height 16, in the face of the control's own font.
    m_fontHeader = CApplicationFont::MakeFont(font().family(), 16, 700);
    m_fontHeader.setFamily(font().family());
}

void CColorHeaderCtrl::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::FontChange) {
        // The font is remade before the loop because CaptionWidth measures with it.
        MakeHeaderFont();
        for (int i = 0; i < count(); ++i)
            FitSection(i);
    }
    QHeaderView::changeEvent(pEvent);
}

QSize CColorHeaderCtrl::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(kHeaderHeight);
    return size;
}

void CColorHeaderCtrl::SetSort(int nColumn, bool bAscending)
{
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending;
    viewport()->update();
}

void CColorHeaderCtrl::mousePressEvent(QMouseEvent* pEvent)
{
    // Kept only for the shifted caption. Other buttons store -1, and so does a press beyond the
    // last section, where logicalIndexAt returns -1; no section matches that.
    m_nPressed = pEvent->button() == Qt::LeftButton ? logicalIndexAt(pEvent->position().toPoint()) : -1;
    QHeaderView::mousePressEvent(pEvent);
    viewport()->update();
}

void CColorHeaderCtrl::mouseReleaseEvent(QMouseEvent* pEvent)
{
    m_nPressed = -1;
    QHeaderView::mouseReleaseEvent(pEvent);
    viewport()->update();
}

void CColorHeaderCtrl::paintEvent(QPaintEvent* pEvent)
{
    {
        // The inner block ends this painter before the base class opens its own on the viewport,
        // since a widget takes one active painter at a time.
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), ctl::ToQColor(kHeaderColor));
    }
    QHeaderView::paintEvent(pEvent);
    // After the items: the area right of the last item in the header grey.
    int nRight = length() - offset();
    if (nRight < viewport()->width()) {
        QPainter painter(viewport());
        painter.fillRect(QRect(nRight, 0, viewport()->width() - nRight, viewport()->height()),
                         ctl::ToQColor(kHeaderColor));
    }
}

void CColorHeaderCtrl::paintSection(QPainter* pPainter, const QRect& rc, int nLogicalIndex) const
{
    if (!rc.isValid())
        return;
    QPainter& painter = *pPainter;
    // The base class passes its own painter in, so the font, pen and render hint set below must be
    // undone by the restore at the end.
    painter.save();
    const QColor grey = ctl::ToQColor(kHeaderColor);
    painter.fillRect(rc, grey);
    ctl::DrawRaisedEdge(painter, rc);
    painter.fillRect(rc.adjusted(2, 2, -2, -2), grey);

    QAbstractItemModel* pModel = model();
    const int nMargin = rc.height() / 4;
    const bool bSortColumn = nLogicalIndex == m_nSortColumn;

    if (pModel) {
        QVariant deco = pModel->headerData(nLogicalIndex, orientation(), Qt::DecorationRole);
        if (deco.canConvert<QIcon>() && !deco.value<QIcon>().isNull()) {
            QIcon icon = deco.value<QIcon>();
            QSize sz(16, 16);
            QRect rcIcon(QPoint(0, 0), sz);
            rcIcon.moveCenter(rc.center());
            icon.paint(&painter, rcIcon);
        }

        QString strText = pModel->headerData(nLogicalIndex, orientation(), Qt::DisplayRole).toString().left(255);
        if (!strText.isEmpty()) {
            QVariant align = pModel->headerData(nLogicalIndex, orientation(), Qt::TextAlignmentRole);
            Qt::Alignment hAlign = Qt::AlignLeft;
            if (align.isValid()) {
                Qt::Alignment a = Qt::Alignment(align.toInt());
                // Only the horizontal part of the model's alignment counts. Anything but centre or
                // right falls back to left, and the caption is centred vertically in each case.
                if (a & Qt::AlignHCenter)
                    hAlign = Qt::AlignHCenter;
                else if (a & Qt::AlignRight)
                    hAlign = Qt::AlignRight;
            }
            // The sort column gives up three margins on the right: one beyond the arrow, one for
            // the arrow and one between arrow and caption. At a height of 28 that is 21 pixels
            // instead of 7.
            QRect rcText = rc.adjusted(nMargin, 0, -(bSortColumn ? 3 * nMargin : nMargin), 0);
            if (nLogicalIndex == m_nPressed)
                rcText.translate(1, 2);
            painter.setFont(m_fontHeader);
            painter.setPen(Qt::white);
            QFontMetrics fm(m_fontHeader);
            painter.drawText(rcText, hAlign | Qt::AlignVCenter | Qt::TextSingleLine,
                             fm.elidedText(strText, Qt::ElideRight, rcText.width()));
        }
    }

    if (bSortColumn) {
        // A triangle of 1-pixel lines one margin from the right and from the top and bottom: light on
        // the lit side, shadow on the other, apex up while ascending.
        const QColor light = ctl::SysQColor(ctl::COLOR_HIGHLIGHT);
        const QColor shadow = ctl::SysQColor(ctl::COLOR_BTNSHADOW);
        // For a section at (0, 0) of 100 by 28, right() is 99 and bottom() is 27, so the triangle
        // spans x 85 to 92 and y 7 to 20 with its apex at x 88.
        const int nRight = rc.right() - nMargin;
        const int nLeft = nRight - nMargin;
        const int nTop = rc.top() + nMargin;
        const int nBottom = rc.bottom() - nMargin;
        const int nMid = (nLeft + nRight) / 2;
        painter.setRenderHint(QPainter::Antialiasing, false);
        if (m_bSortAscending) {
            painter.setPen(light);
            painter.drawLine(nMid, nTop, nRight, nBottom);
            painter.drawLine(nLeft, nBottom, nRight, nBottom);
            painter.setPen(shadow);
            painter.drawLine(nMid, nTop, nLeft, nBottom);
        } else {
            painter.setPen(shadow);
            painter.drawLine(nLeft, nTop, nRight, nTop);
            painter.drawLine(nLeft, nTop, nMid, nBottom);
            painter.setPen(light);
            painter.drawLine(nRight, nTop, nMid, nBottom);
        }
    }
    painter.restore();
}
