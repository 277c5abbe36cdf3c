/*
 * A list whose entries carry their own text colour in an item data role. AddString and SetItemData
 * store the colour, and the delegate reads it back when it paints. ItemHeight sets the height of
 * the delegate's rows and of the focus frame in an empty list, so the two agree.
 */
#include "shell/controls/ColorListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "shell/controls/ControlTypes.h"
#include "shell/controls/DrawHelpers.h"

namespace {

constexpr int kMenuCheckHeight = 15;

class CColorListBoxDelegate : public QStyledItemDelegate {
public:
    explicit CColorListBoxDelegate(CColorListBox* pList) : QStyledItemDelegate(pList), m_pList(pList) {}

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QPainter& painter = *pPainter;
        painter.save();
        const bool bSelected = option.state & QStyle::State_Selected;
        const bool bEnabled = option.state & QStyle::State_Enabled;
        if (bSelected)
            painter.fillRect(option.rect, ctl::SysQColor(ctl::COLOR_HIGHLIGHT));
        else
            painter.fillRect(option.rect, m_pList->palette().color(QPalette::Base));

        QColor text;
        // Selection comes before the disabled state, and both come before the entry's own colour,
        // which therefore shows only on an enabled, unselected row.
        if (bSelected)
            text = ctl::SysQColor(ctl::COLOR_HIGHLIGHTTEXT);
        else if (!bEnabled)
            text = ctl::SysQColor(ctl::COLOR_GRAYTEXT);
        else
            text = ctl::ToQColor(COLORREF(index.data(CColorListBox::kColorRole).toUInt()));
        painter.setPen(text);
        painter.setFont(option.font);
        QString strText = index.data(Qt::DisplayRole).toString();
        painter.drawText(option.rect.adjusted(2, 0, -2, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs, strText);
        if ((option.state & QStyle::State_HasFocus) && m_pList->hasFocus())
            ctl::DrawFocusRect(painter, option.rect, bSelected ? ctl::SysQColor(ctl::COLOR_HIGHLIGHTTEXT) : text);
        painter.restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_pList->ItemHeight());
        return size;
    }

private:
    CColorListBox* m_pList;
};

}  // namespace

CColorListBox::CColorListBox(QWidget* pParent) : QListWidget(pParent)
{
    setItemDelegate(new CColorListBoxDelegate(this));
    // Each row gets its height from ItemHeight, so the view can measure one item and reuse the
    // size.
    setUniformItemSizes(true);
}

int CColorListBox::ItemHeight() const
{
    // A font 13 pixels high still gives rows of 15, while one of 18 gives 18.
    return std::max(kMenuCheckHeight, fontMetrics().height());
}

int CColorListBox::AddString(const QString& strText, COLORREF crText)
{
    // Passing the list as parent inserts the item and makes the list its owner. The index is then
    // looked up with row(), as a list with sorting on may not place the item last.
    auto* pItem = new QListWidgetItem(strText, this);
    pItem->setData(kColorRole, uint(crText));
    return row(pItem);
}

void CColorListBox::SetItemData(int nIndex, COLORREF crText)
{
    // item() returns null for an index outside the list, so such a call does nothing.
    if (QListWidgetItem* pItem = item(nIndex))
        pItem->setData(kColorRole, uint(crText));
}

void CColorListBox::paintEvent(QPaintEvent* pEvent)
{
    QListWidget::paintEvent(pEvent);
    if (count() == 0 && hasFocus()) {
        // An empty list with the focus shows where the first entry would be.
        QPainter painter(viewport());
        ctl::DrawFocusRect(painter, QRect(0, 0, viewport()->width(), ItemHeight()), palette().color(QPalette::Text));
    }
}
