/*
 * Answers the view's questions about cells, headers and flags straight from the song list, keeping
 * no copy of the records. Edits take two ways: a check mark is written to the list at once, while
 * a text edit is only passed on with cellEdited, for the view to commit. Whoever changes the list
 * must call Reset or RepaintAll afterwards, or the view goes on showing old rows.
 */
#include "lists/RevListModel.h"

#include <QColor>
#include <QFont>
#include <QMimeData>

#include "lists/HeaderLayout.h"
#include "lists/ListColors.h"
#include "lists/RevListView.h"

using namespace itemlist;

namespace {
// A COLORREF keeps red in its lowest byte, the reverse of Qt's packed colour, so the channels are
// taken out one by one.
QColor ToColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
}  // namespace

CRevListModel::CRevListModel(CSongList& list, QObject* pParent) : QAbstractTableModel(pParent), m_list(list) {}

int CRevListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_list.GetShownCount();
}

int CRevListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CRevListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int nColumn = index.column();
    // The first display of a row runs its pending file check.
    const _ITEMINFO* p = m_list.GetItemAtRow(index.row());
    if (!p)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Column 0 has no text; it shows nothing but the check box.
        if (nColumn == 0)
            return {};
        // The edit value is derived from the displayed text, so an editor starts from what the
        // cell shows.
        return role == Qt::EditRole ? EditValueFromCellText(nColumn, FormatCellText(*p, nColumn))
                                    : FormatCellText(*p, nColumn);
    case Qt::CheckStateRole:
        if (nColumn == 0 && m_list.HasCheckBoxes())
            return (p->dwFlags & ITEM_MARKED) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole: return ColumnAlignment(nColumn);
    case Qt::BackgroundRole: return ToColor(RowBackground(*p, index.row(), m_list.GetListId(), m_list.IsSearchOn()));
    case Qt::ForegroundRole: return ToColor(RowText(*p, m_bRequestEnabled));
    default: return {};
    }
}

QVariant CRevListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnHeaderText(section);
    if (role == Qt::TextAlignmentRole)
        return ColumnAlignment(section);
    if (role == Qt::CheckStateRole && section == 0 && m_list.HasCheckBoxes())
        return m_bCheckAll ? Qt::Checked : Qt::Unchecked;
    return {};
}

QStringList CRevListModel::mimeTypes() const
{
    return {QString::fromLatin1(kListItemsMimeType), QStringLiteral("text/uri-list")};
}

QMimeData* CRevListModel::mimeData(const QModelIndexList& indexes) const
{
    // Without a maker set by the view, Qt's default drag data is used.
    return m_fnMakeMime ? m_fnMakeMime() : QAbstractTableModel::mimeData(indexes);
}

Qt::ItemFlags CRevListModel::flags(const QModelIndex& index) const
{
    // The empty area below the rows has an invalid index and still accepts drops.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    const int c = index.column();
    // Columns 0 and 17 stay read-only; BeginCellEdit in the view relies on this flag.
    if ((c >= 1 && c <= 16) || (c >= 18 && c <= 20))
        f |= Qt::ItemIsEditable;
    if (c == 0 && m_list.HasCheckBoxes())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool CRevListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    if (role == Qt::CheckStateRole && index.column() == 0) {
        m_list.SetItemMarked(m_list.MapRowToItem(index.row()), value.toInt() == Qt::Checked);
        emit dataChanged(index, index);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    // The true returned here means that the text was passed on, not that the list accepted it.
    emit cellEdited(index.row(), index.column(), value.toString());
    return true;
}

void CRevListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void CRevListModel::RepaintAll()
{
    // An empty list has no last row, so there would be no valid index pair to report.
    if (rowCount() > 0)
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, kColumnCount - 1));
}
