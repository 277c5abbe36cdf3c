/*
 * Shows the rows of a message list as table cells and passes user edits back to that list. Cell
 * text and colours are worked out from the row record on each call, so this class keeps no copy of
 * a row. Edits, calls and font choices go through Messages(), the typed form of the base class's
 * m_list. Column numbers follow the order of the constructor's table, and each test of nColumn
 * depends on that order.
 */
#include "announce/MsgListView.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QMenu>

#include "lists/ListColors.h"
#include "shell/controls/ControlTypes.h"

namespace {
// Cancelling either dialog gives nullopt, so a font already chosen is dropped when the colour
// dialog is cancelled. Fields that no dialog asks for, such as crText, keep the row's values
// because the result starts as a copy.
std::optional<MessageFont> RunFontDialogs(const MessageFont& font)
{
    // QFont wants a positive point size, so a row without one opens the dialog at 24.
    QFont start(font.strFace, font.nPoints > 0 ? font.nPoints : 24, font.bBold ? QFont::Bold : QFont::Normal,
                font.bItalic);
    bool bOk = false;
    const QFont chosen = QFontDialog::getFont(&bOk, start, nullptr, QStringLiteral("Font"));
    if (!bOk)
        return std::nullopt;
    const QColor back = QColorDialog::getColor(ctl::ToQColor(font.crBack), nullptr, QStringLiteral("Background"));
    if (!back.isValid())
        return std::nullopt;
    MessageFont out = font;
    out.strFace = chosen.family();
    // pointSize() is -1 for a font sized in pixels; the row keeps its old size then.
    out.nPoints = chosen.pointSize() > 0 ? chosen.pointSize() : font.nPoints;
    out.crBack = RGB(back.red(), back.green(), back.blue());
    out.bBold = chosen.weight() >= QFont::Bold;
    out.bItalic = chosen.italic();
    return out;
}
}  // namespace

CMsgListView::CMsgListView(CAnnounceServices* pServices, QWidget* pParent)
    : CAnnounceListView(std::make_unique<CMsgList>(pServices),
                        {{QString(), 0, Qt::AlignLeft},
                         {QStringLiteral("No."), 40, Qt::AlignRight},
                         {QStringLiteral("Call message"), 330, Qt::AlignLeft},
                         {QStringLiteral("Interval"), 60, Qt::AlignHCenter},
                         {QStringLiteral("Font&Color"), 80, Qt::AlignLeft},
                         {QStringLiteral("Button"), 60, Qt::AlignLeft}},
                        pParent),
      m_fnFontDialog(&RunFontDialogs)
{
    setColumnHidden(0, true);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
}

QString CMsgListView::CellText(const _ITEMINFO& item, int nColumn) const
{
    switch (nColumn) {
    case 1: return CAnnounceList::RowIndex(item);
    case 2: return CMsgList::RowMessage(item);
    case 3: return CAnnounceList::RowSeconds(item);
    case 4: return CMsgList::FontColumnText(item);
    default: return QString();
    }
}

bool CMsgListView::EditCell(int nRow, int nColumn, const QString& strText)
{
    if (nColumn == 2)
        return Messages().SetMessageText(nRow, strText);
    if (nColumn == 3)
        return Messages().SetIntervalText(nRow, strText);
    return false;
}

QColor CMsgListView::CellBackground(const _ITEMINFO& item, int nRow, int nColumn) const
{
    // The order decides: a highlighted row hides the message's own background, and the even and
    // odd stripes reach only the other columns.
    if (item.dwFlags & ITEM_HIGHLIGHTED)
        return ctl::ToQColor(itemlist::kHighlightColor);
    if (nColumn == 2)
        return ctl::ToQColor(ParseMessageFontSpec(CMsgList::RowFontSpec(item)).crBack);
    return ctl::ToQColor(nRow % 2 == 0 ? itemlist::kEvenRowColor : itemlist::kOddRowColor);
}

QColor CMsgListView::CellForeground(const _ITEMINFO& item, int nColumn) const
{
    if (nColumn == 2)
        return ctl::ToQColor(ParseMessageFontSpec(CMsgList::RowFontSpec(item)).crText);
    return Qt::white;
}

void CMsgListView::DropShellFiles(const QStringList& arrFiles)
{
    QStringList others;
    // Lists of their own open in the source tree; other files are not added to a message list.
    m_list.RouteDroppedListFiles(arrFiles, others);
}

void CMsgListView::ActivateRow(int nRow, int nColumn)
{
    // Calling an empty std::function throws, so clearing m_fnFontDialog simply turns the font
    // column's activation off.
    if (nColumn != 4 || !m_fnFontDialog)
        return;
    const _ITEMINFO* p = m_list.GetRow(nRow);
    if (!p)
        return;
    if (const std::optional<MessageFont> font = m_fnFontDialog(ParseMessageFontSpec(CMsgList::RowFontSpec(*p))))
        Messages().SetFont(nRow, *font);
    else
        m_list.Refresh();
}

void CMsgListView::AddMenuItems(QMenu& menu)
{
    const std::vector<int> rows = SelectedRows();
    menu.addAction(QStringLiteral("Insert"), this,
                   [this] {
                       // The selection is read again when the item is chosen; rows only decided
                       // whether it was enabled.
                       const std::vector<int> sel = SelectedRows();
                       if (!sel.empty())
                           Messages().InsertNewMessage(sel.front());
                   })
        ->setEnabled(!rows.empty());
    menu.addAction(QStringLiteral("Append"), this, [this] { Messages().AppendNewMessage(); })->setEnabled(rows.empty());
}
