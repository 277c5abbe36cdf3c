#include "shell/controls/EditList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include "shell/controls/ComboItem.h"
#include "shell/controls/EditItem.h"

const char* const CEditList::kSkip = "Skip";

namespace {
// The drop-down of the first column shows up to this many cell heights.
constexpr int kComboCellHeights = 31;
}  // namespace

CEditList::CEditList(QWidget* pParent) : QTableWidget(pParent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setShowGrid(false);
    setWordWrap(false);
}

void CEditList::InsertColumn(int nColumn, const QString& strHeading, Qt::Alignment alignment, int nWidth)
{
    insertColumn(nColumn);
    auto* pHeader = new QTableWidgetItem(strHeading);
    pHeader->setTextAlignment(alignment | Qt::AlignVCenter);
    setHorizontalHeaderItem(nColumn, pHeader);
    setColumnWidth(nColumn, nWidth);
}

int CEditList::InsertItem(int nRow, const QString& strText)
{
    nRow = std::clamp(nRow, 0, rowCount());
    insertRow(nRow);
    for (int c = 0; c < columnCount(); ++c) {
        auto* pItem = new QTableWidgetItem(c == 0 ? strText : QString());
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (c == 0) {
            flags |= Qt::ItemIsUserCheckable;
            pItem->setCheckState(Qt::Unchecked);
        }
        pItem->setFlags(flags);
        if (QTableWidgetItem* pHead = horizontalHeaderItem(c))
            pItem->setTextAlignment(Qt::Alignment(pHead->textAlignment()));
        setItem(nRow, c, pItem);
    }
    return nRow;
}

void CEditList::SetItemText(int nRow, int nColumn, const QString& strText)
{
    if (QTableWidgetItem* pItem = item(nRow, nColumn))
        pItem->setText(strText);
}

QString CEditList::GetItemText(int nRow, int nColumn) const
{
    QTableWidgetItem* pItem = item(nRow, nColumn);
    return pItem ? pItem->text() : QString();
}

bool CEditList::GetCheck(int nRow) const
{
    QTableWidgetItem* pItem = item(nRow, 0);
    return pItem && pItem->checkState() == Qt::Checked;
}

void CEditList::SetCheck(int nRow, bool bChecked)
{
    if (QTableWidgetItem* pItem = item(nRow, 0))
        pItem->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
}

bool CEditList::IsOnCheckBox(const QModelIndex& index, const QPoint& pos) const
{
    if (index.column() != 0)
        return false;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    QRect rcCheck = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, this);
    return rcCheck.adjusted(-2, -2, 2, 2).contains(pos);
}

void CEditList::mouseReleaseEvent(QMouseEvent* pEvent)
{
    const QPoint pos = pEvent->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool bCheck = index.isValid() && IsOnCheckBox(index, pos);
    QTableWidget::mouseReleaseEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    if (index.isValid() && !bCheck)
        EditCell(index.row(), index.column());
}

void CEditList::EditCell(int nRow, int nColumn)
{
    if (nRow < 0 || nRow >= rowCount() || nColumn < 0 || nColumn >= columnCount())
        return;
    if (ActiveEditItem() || ActiveComboItem())
        return;  // one editor at a time; the open one ends when it loses the focus
    const QModelIndex index = model()->index(nRow, nColumn);
    scrollTo(index);
    QRect rc = visualRect(index);
    if (nColumn != 0 && (rc.left() < 0 || rc.right() > viewport()->width())) {
        // Bring the cell's left edge into view as well.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + rc.left());
        rc = visualRect(index);
    }
    const QString strText = GetItemText(nRow, nColumn);

    if (nColumn != 0) {
        rc.setRight(std::min(rc.right(), viewport()->width() - 1));
        auto* pEdit = new CEditItem(nRow, nColumn, strText, this, viewport());
        if (QTableWidgetItem* pHead = horizontalHeaderItem(nColumn))
            pEdit->setAlignment(Qt::Alignment(pHead->textAlignment()) & Qt::AlignHorizontal_Mask);
        pEdit->setGeometry(rc);
        pEdit->selectAll();
        connect(pEdit, &CEditItem::endLabelEdit, this,
                [this](int r, int c, const QString& s, bool b) { OnEndLabelEdit(r, c, s, b); });
        m_pEditItem = pEdit;
        return;
    }

    auto* pCombo = new CComboItem(nRow, nColumn, m_aChoices, this, viewport());
    pCombo->setMaxVisibleItems(kComboCellHeights - 1);
    pCombo->setGeometry(rc.left(), rc.top(), std::min(rc.width(), viewport()->width() - rc.left()), rc.height());
    for (int i = 0; i < pCombo->count(); ++i) {
        if (pCombo->itemText(i).startsWith(strText, Qt::CaseInsensitive)) {
            pCombo->setCurrentIndex(i);
            break;
        }
    }
    connect(pCombo, &CComboItem::endLabelEdit, this,
            [this](int r, int c, const QString& s, bool b, int) { OnEndLabelEdit(r, c, s, b); });
    m_pComboItem = pCombo;
    pCombo->showPopup();
}

bool CEditList::OnEndLabelEdit(int nRow, int nColumn, const QString& strText, bool bCancelled)
{
    if (bCancelled || nRow < 0 || nRow >= rowCount() || nColumn < 0 || nColumn >= columnCount())
        return false;
    if (nColumn == 0 && strText != QLatin1String(kSkip)) {
        for (int r = 0; r < rowCount(); ++r) {
            if (r != nRow && GetItemText(r, 0) == strText) {
                emit editRefused(nRow, nColumn, strText);
                return false;
            }
        }
    }
    SetItemText(nRow, nColumn, strText);
    emit cellEdited(nRow, nColumn, strText);
    return true;
}

void CEditList::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Delete) {
        const int nRow = currentRow();
        if (nRow >= 0 && selectionModel()->isRowSelected(nRow, QModelIndex()))
            removeRow(nRow);
        pEvent->accept();
        return;
    }
    if ((pEvent->key() == Qt::Key_F2 || pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        // The keyboard way to the same editors a click opens.
        EditCell(currentRow(), currentColumn());
        pEvent->accept();
        return;
    }
    QTableWidget::keyPressEvent(pEvent);
}
