/*
 * Shows a CAnnounceList as a table and turns keys, clicks, drags and clipboard data into calls on
 * that list. The model keeps no copy of the rows: data() reads the list's record each time and
 * asks the view for text and colours. Changes come back through the list's changed handler, which
 * resets or repaints the model, sets the sort mark and fills in row buttons. Copy, paste and drag
 * share one payload, built by BuildRowPayload and taken in by DropData, whose callers must set
 * m_nDropRow first. The view owns the list, so the model has to go before it.
 */
#include "announce/AnnounceListView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>

#include "lists/ListColors.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/ColorHeaderCtrl.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/InPlaceEdit.h"

namespace {
// Payload format that carries the id of the list the rows came from, beside the row texts
// themselves.
const char kSourceKey[] = "application/x-kt420mini-announce-source";

// The id is the list object's address in hexadecimal, so it holds only while that object lives. It
// has at least one digit, so a payload without the source format, which reads as empty bytes,
// cannot match any list.
QByteArray ListId(const CAnnounceList* pList)
{
    return QByteArray::number(static_cast<qulonglong>(reinterpret_cast<quintptr>(pList)), 16);
}
}  // namespace

// ---- model ---------------------------------------------------------------------------------------

CAnnounceListModel::CAnnounceListModel(CAnnounceListView& view, CAnnounceList& list,
                                       std::vector<AnnounceColumn> columns)
    : QAbstractTableModel(&view), m_view(view), m_list(list), m_arrColumns(std::move(columns))
{
}

int CAnnounceListModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows; Qt asks with a valid parent when it looks for a tree.
    return parent.isValid() ? 0 : m_list.GetItemCount();
}

int CAnnounceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_arrColumns.size());
}

QVariant CAnnounceListModel::data(const QModelIndex& index, int role) const
{
    const _ITEMINFO* p = m_list.GetRow(index.row());
    if (!p)
        return QVariant();
    const int nColumn = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return m_view.CellText(*p, nColumn);
    case Qt::CheckStateRole:
        if (nColumn == 0 && m_view.HasCheckBoxes())
            return (p->dwFlags & ITEM_MARKED) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::DecorationRole:
        if (nColumn == m_view.PreviewColumn()) {
            const auto& thumbs = m_list.Thumbnails();
            // The record's kind doubles as the thumbnail index: 1 gives the video image, 3 the
            // first picture row's own. A negative kind is raised to 0, the image for a missing
            // file, and an index past the end shows no image.
            const size_t n = static_cast<size_t>(std::max(p->nIcon, 0));
            if (n < thumbs.size())
                return thumbs[n];
        }
        return QVariant();
    case Qt::BackgroundRole: return m_view.CellBackground(*p, index.row(), nColumn);
    case Qt::ForegroundRole: return m_view.CellForeground(*p, nColumn);
    case Qt::TextAlignmentRole:
        return nColumn < static_cast<int>(m_arrColumns.size())
                   ? QVariant(m_arrColumns[static_cast<size_t>(nColumn)].alignment | Qt::AlignVCenter)
                   : QVariant();
    default: return QVariant();
    }
}

QVariant CAnnounceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_arrColumns.size()))
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_arrColumns[static_cast<size_t>(section)].strTitle;
    if (role == Qt::DecorationRole && section == 0 && m_view.HasCheckBoxes()) {
        // The header's check box shows the check-all state.
        QImage box(14, 14, QImage::Format_ARGB32);
        box.fill(Qt::white);
        // The cross is two diagonals that leave a margin of three pixels: i = 3 sets (3,3) and
        // (10,3), i = 10 sets (10,10) and (3,10).
        if (m_list.GetCheckAllState())
            for (int i = 3; i < 11; ++i) {
                box.setPixel(i, i, qRgb(0, 0, 0));
                box.setPixel(13 - i, i, qRgb(0, 0, 0));
            }
        return box;
    }
    return QVariant();
}

Qt::ItemFlags CAnnounceListModel::flags(const QModelIndex& index) const
{
    // An invalid index gets these flags too, so the empty area below the rows also counts as a
    // drop target.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == 0 && m_view.HasCheckBoxes())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool CAnnounceListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::CheckStateRole && index.column() == 0 && m_view.HasCheckBoxes()) {
        // The list may decline the check, as it does for a row whose file is missing. The Refresh
        // that follows makes the view read the real state again.
        m_list.SetChecked(index.row(), value.toInt() == Qt::Checked);
        m_list.Refresh();
        return true;
    }
    return false;
}

QStringList CAnnounceListModel::mimeTypes() const
{
    return {QString::fromLatin1(kAnnounceRowsMimeType), QStringLiteral("text/uri-list")};
}

QMimeData* CAnnounceListModel::mimeData(const QModelIndexList&) const
{
    return m_view.BuildRowPayload();
}

// Looks at the formats alone; whether row texts come from the right list is decided later, in
// DropData.
bool CAnnounceListModel::canDropMimeData(const QMimeData* pData, Qt::DropAction, int, int, const QModelIndex&) const
{
    return pData && (pData->hasFormat(QString::fromLatin1(kAnnounceRowsMimeType)) || pData->hasUrls());
}

bool CAnnounceListModel::dropMimeData(const QMimeData* pData, Qt::DropAction action, int row, int,
                                      const QModelIndex& parent)
{
    // Qt names a row that was hit directly through parent, a gap between rows through row, and
    // passes -1 for empty space. All three end up in m_nDropRow, where -1 means no drop row.
    const int nRow = parent.isValid() ? parent.row() : row;
    m_list.m_nDropRow = nRow >= 0 ? nRow : -1;
    return m_view.DropData(pData, action == Qt::MoveAction);
}

// The list has already changed when this runs, so the reset only announces it. Attached views
// forget their selection, current row and index widgets, which is why OnListChanged adds the row
// buttons afterwards.
void CAnnounceListModel::Reset()
{
    beginResetModel();
    endResetModel();
}

void CAnnounceListModel::RepaintAll()
{
    // With no rows the last index would be invalid, so only the header is announced. The header
    // needs its own signal because its check box follows the check-all state.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// ---- view ----------------------------------------------------------------------------------------

CAnnounceListView::CAnnounceListView(std::unique_ptr<CAnnounceList> pList, std::vector<AnnounceColumn> columns,
                                     QWidget* pParent)
    : QTableView(pParent), m_pOwnedList(std::move(pList)), m_list(*m_pOwnedList)
{
    // m_list refers to the object held by m_pOwnedList, so the pointer member has to be
    // initialised first and pList must not be null.
    CAnnounceList& list = m_list;
    m_pHeader = new CColorHeaderCtrl(this);
    setHorizontalHeader(m_pHeader);
    m_pModel = new CAnnounceListModel(*this, list, std::move(columns));
    setModel(m_pModel);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setShowGrid(false);
    setIconSize(QSize(32, 32));
    setStyleSheet(QStringLiteral("QTableView { background: #252526; color: white; }"));
    // Widths can be set only now, because the header has no sections until the model is attached.
    const auto& cols = m_pModel->Columns();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i)
        setColumnWidth(i, cols[static_cast<size_t>(i)].nWidth);
    m_pHeader->setSectionsClickable(true);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &CAnnounceListView::OnHeaderClicked);
    list.SetChangedHandler([this] { OnListChanged(); });
}

CAnnounceListView::~CAnnounceListView()
{
    // The handler captures this view, so it is removed before teardown starts; a late change in
    // the list would otherwise call into a half-destroyed object.
    m_list.SetChangedHandler({});
    // The model reads the rows, which go with this object's members: it must not outlive them.
    setModel(nullptr);
    delete m_pModel;
    m_pModel = nullptr;
}

QColor CAnnounceListView::CellBackground(const _ITEMINFO& item, int nRow, int) const
{
    // The play cursor wins over the highlight, and both win over the alternating row colours, so a
    // row with both flags shows the cursor colour.
    if (item.dwFlags & ITEM_PLAY_CURSOR)
        return ctl::ToQColor(itemlist::kCursorColor);
    if (item.dwFlags & ITEM_HIGHLIGHTED)
        return ctl::ToQColor(itemlist::kHighlightColor);
    return ctl::ToQColor(nRow % 2 == 0 ? itemlist::kEvenRowColor : itemlist::kOddRowColor);
}

QColor CAnnounceListView::CellForeground(const _ITEMINFO& item, int) const
{
    return ctl::ToQColor((item.dwFlags & ITEM_FILE_FOUND) ? itemlist::kFoundTextColor : itemlist::kMissingTextColor);
}

void CAnnounceListView::OnListChanged()
{
    const int nRows = m_pModel->rowCount();
    // A reset costs the user the selection and scroll position, so it is kept for a changed row
    // count. With an equal count, as after a sort or a check, repainting is enough because the
    // cells are read from the list anew.
    if (nRows != m_nShownRows) {
        m_nShownRows = nRows;
        m_pModel->Reset();
    } else {
        m_pModel->RepaintAll();
    }
    // The list uses column 0 for "not sorted", while the header is given -1 for that.
    m_pHeader->SetSort(m_list.GetSortColumn() > 0 ? m_list.GetSortColumn() : -1, m_list.IsSortAscending());
    UpdateRowButtons();
}

// Gives a button to each row that has none yet and leaves existing ones in place, so it can run
// after every change. A negative ButtonColumn means the view has no buttons.
void CAnnounceListView::UpdateRowButtons()
{
    const int nColumn = ButtonColumn();
    if (nColumn < 0)
        return;
    for (int i = 0; i < m_pModel->rowCount(); ++i) {
        const QModelIndex index = m_pModel->index(i, nColumn);
        auto* pButton = qobject_cast<QPushButton*>(indexWidget(index));
        if (!pButton) {
            pButton = new QPushButton(ButtonText());
            pButton->setMaximumWidth(100);
            // The view takes ownership of the button here and deletes it when the model is reset.
            setIndexWidget(index, pButton);
            connect(pButton, &QPushButton::clicked, this, [this, pButton] {
                // The button stands in whatever row it is now shown in.
                for (int r = 0; r < m_pModel->rowCount(); ++r)
                    if (indexWidget(m_pModel->index(r, ButtonColumn())) == pButton) {
                        OnRowButton(r);
                        return;
                    }
            });
        }
    }
}

// Returns the rows in ascending order, whatever order they were selected in. Copied texts
// therefore keep the list's order, and front() is the topmost selected row.
std::vector<int> CAnnounceListView::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Returns null when nothing is selected; otherwise the caller owns the result. Row texts are
// joined by line breaks, so one text must not contain any.
QMimeData* CAnnounceListView::BuildRowPayload(bool bWithFiles) const
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return nullptr;
    auto* pData = new QMimeData;
    pData->setData(QString::fromLatin1(kAnnounceRowsMimeType), RowTexts(rows).join(QLatin1Char('\n')).toUtf8());
    pData->setData(QString::fromLatin1(kSourceKey), ListId(&m_list));
    if (!bWithFiles)
        return pData;
    QList<QUrl> urls;
    for (int nRow : rows)
        if (const _ITEMINFO* p = m_list.GetRow(nRow))
            if (p->dwFlags & ITEM_FILE_FOUND)
                urls << QUrl::fromLocalFile(NativePath(CAnnounceList::RowFullPath(*p)));
    if (!urls.isEmpty())
        pData->setUrls(urls);
    return pData;
}

// Takes in row texts or, failing that, local files, and returns false when nothing usable was
// found. Row texts are checked first because a payload may hold both, and its own rows must not
// come back as plain files.
bool CAnnounceListView::DropData(const QMimeData* pData, bool bMove)
{
    if (!pData)
        return false;
    const QString strType = QString::fromLatin1(kAnnounceRowsMimeType);
    if (pData->hasFormat(strType)) {
        const QStringList texts = QString::fromUtf8(pData->data(strType)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (texts.isEmpty())
            return false;
        // Row texts are only understood by the list they came from.
        if (pData->data(QString::fromLatin1(kSourceKey)) != ListId(&m_list))
            return false;
        // A move hands the selected rows to the list, which takes them out while inserting the
        // texts. Dragging rows 1 and 2 onto row 5 sets m_arrSelection to {1, 2}. A paste must
        // leave it empty, or the rows selected at that moment would be removed.
        if (bMove && m_list.m_nDropRow >= 0)
            m_list.m_arrSelection = SelectedRows();
        else
            m_list.m_arrSelection.clear();
        AddRowTexts(true, texts);
        return true;
    }
    if (pData->hasUrls()) {
        QStringList files;
        for (const QUrl& url : pData->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
        // Files dropped from outside do not use the drop row, so it is cleared before they are
        // added and cannot affect a later insert.
        m_list.m_nDropRow = -1;
        if (files.isEmpty())
            return false;
        DropShellFiles(files);
        return true;
    }
    return false;
}

void CAnnounceListView::CopyToClipboard()
{
    // The clipboard takes ownership of the payload. With no selection it keeps its earlier
    // content.
    if (QMimeData* pData = BuildRowPayload(true))
        QApplication::clipboard()->setMimeData(pData);
    m_list.m_nLastFocused = -1;
}

void CAnnounceListView::Cut()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // The texts are built from the rows, so copying has to come before the deletion.
    CopyToClipboard();
    DeleteSelected();
}

void CAnnounceListView::Paste()
{
    m_list.m_nDropRow = -1;
    DropData(QApplication::clipboard()->mimeData(), false);
    m_list.m_nLastFocused = -1;
}

void CAnnounceListView::DeleteSelected()
{
    // The row numbers are taken before the selection is cleared. Clearing comes before the
    // deletion so that no selection stays on numbers that then belong to other rows.
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    clearSelection();
    m_list.DeleteSelectedRows(rows);
    m_list.Refresh();
}

// Opens an edit field over the header of column 1, starting with the digit just typed, and scrolls
// to the matching row as the number grows. An entry already open or an empty list makes it do
// nothing.
void CAnnounceListView::BeginNumberEntry(QChar chTyped)
{
    if (m_pNumberEdit || m_list.GetItemCount() == 0)
        return;
    m_pNumberEdit = new CInPlaceEdit(this, -1, -1, QString(chTyped), FALSE, m_pHeader);
    const QRect rc(m_pHeader->sectionViewportPosition(1), 0, m_pHeader->sectionSize(1), m_pHeader->height());
    m_pNumberEdit->setGeometry(rc.adjusted(3, 3, -3, -3));
    m_pNumberEdit->show();
    m_pNumberEdit->setFocus();
    auto jump = [this](const QString& text) {
        // JumpToNumber also marks the row it finds. Without a match the table goes back to the
        // top, so an earlier match does not stay in view as if it still applied.
        const int nRow = m_list.JumpToNumber(LeadingNumber(text));
        if (nRow >= 0)
            scrollTo(m_pModel->index(nRow, 0), QAbstractItemView::PositionAtTop);
        else
            scrollToTop();
    };
    connect(m_pNumberEdit, &CInPlaceEdit::numberTyped, this, jump);
    connect(m_pNumberEdit, &CInPlaceEdit::endLabelEdit, this, [this](int, int, const QString& text, bool bCancelled) {
        // Cleared first, since a set pointer blocks the next entry. A cancelled or emptied field
        // counts as not committed, but FinishNumberEntry still runs so that the entry is ended in
        // the list.
        m_pNumberEdit = nullptr;
        FinishNumberEntry(!bCancelled && !text.isEmpty());
        setFocus();
    });
    // The first digit was put in before the signals were connected, so its jump is made by hand.
    jump(QString(chTyped));
}

void CAnnounceListView::RequestCellEdit(int nRow, int nColumn)
{
    // One cell editor at a time; a read-only column or a row that does not exist is ignored.
    if (!IsEditableColumn(nColumn) || !m_list.GetRow(nRow) || m_pCellEdit)
        return;
    const QModelIndex index = m_pModel->index(nRow, nColumn);
    // Scrolling comes first because visualRect below gives the cell's place in the viewport as it
    // is now scrolled.
    scrollTo(index);
    m_pCellEdit = new CInPlaceEdit(this, nRow, nColumn, m_pModel->data(index).toString(), TRUE, viewport());
    m_pCellEdit->setGeometry(visualRect(index).adjusted(4, 0, -3, 0));
    m_pCellEdit->setAlignment(m_pModel->Columns()[static_cast<size_t>(nColumn)].alignment);
    m_pCellEdit->show();
    m_pCellEdit->setFocus();
    m_pCellEdit->selectAll();
    connect(m_pCellEdit, &CInPlaceEdit::endLabelEdit, this,
            [this](int nItem, int nSubItem, const QString& text, bool bCancelled) {
                // Cleared before EditCell, so that a further cell edit requested from there is not
                // refused. An empty text is dropped like a cancelled one, so a cell cannot be
                // blanked this way.
                m_pCellEdit = nullptr;
                if (!bCancelled && !text.isEmpty())
                    EditCell(nItem, nSubItem, text);
                setFocus();
            });
}

void CAnnounceListView::OnHeaderClicked(int nSection)
{
    if (nSection == 0 && HasCheckBoxes())
        m_list.ToggleCheckAll();
    else if (nSection == 1 || nSection == 2)
        m_list.SortByColumn(nSection);
}

// An editable column opens its editor on the cell that was hit. Elsewhere the topmost selected row
// is activated, with the column that was hit, except in the button column, where the buttons do
// the work.
void CAnnounceListView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const QModelIndex index = indexAt(pEvent->pos());
    if (SelectedRows().empty() || !index.isValid())
        return;
    if (IsEditableColumn(index.column()))
        RequestCellEdit(index.row(), index.column());
    else if (index.column() != ButtonColumn())
        ActivateRow(SelectedRows().front(), index.column());
}

void CAnnounceListView::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->matches(QKeySequence::Copy)) {
        CopyToClipboard();
    } else if (pEvent->matches(QKeySequence::Cut)) {
        Cut();
    } else if (pEvent->matches(QKeySequence::Paste)) {
        Paste();
    } else if (pEvent->key() == Qt::Key_Delete) {
        DeleteSelected();
    } else if (pEvent->text().size() == 1 && pEvent->text()[0].isDigit() && pEvent->modifiers() == Qt::NoModifier) {
        BeginNumberEntry(pEvent->text()[0]);
    } else {
        QTableView::keyPressEvent(pEvent);
    }
}

void CAnnounceListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    const bool bSelected = !SelectedRows().empty();
    QMenu menu(this);
    // The part after the tab is only shown as text; the keys themselves are handled in
    // keyPressEvent.
    menu.addAction(QStringLiteral("Cu&t\tCtrl+X"), this, &CAnnounceListView::Cut)->setEnabled(bSelected);
    menu.addAction(QStringLiteral("&Copy\tCtrl+C"), this, &CAnnounceListView::CopyToClipboard)->setEnabled(bSelected);
    menu.addAction(QStringLiteral("&Paste\tCtrl+V"), this, &CAnnounceListView::Paste)->setEnabled(!bSelected);
    menu.addAction(QStringLiteral("&Delete\tDelete"), this, &CAnnounceListView::DeleteSelected)->setEnabled(bSelected);
    menu.addSeparator();
    AddMenuItems(menu);
    menu.exec(pEvent->globalPos());
}

void CAnnounceListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // An invalid index, as after a model reset, leaves the last focused row as it was.
    if (current.isValid())
        m_list.m_nLastFocused = current.row();
}

void CAnnounceListView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // The base class does the scrolling and the drop indicator, but may also refuse the position.
    // Its answer is then replaced for the two known formats, so this call has to come first.
    QTableView::dragMoveEvent(pEvent);
    const QMimeData* pData = pEvent->mimeData();
    if (!pData)
        return;
    const bool bOwn = pData->data(QString::fromLatin1(kSourceKey)) == ListId(&m_list);
    if (pData->hasFormat(QString::fromLatin1(kAnnounceRowsMimeType))) {
        // Rows move inside their own list and are copied into another.
        pEvent->setDropAction(bOwn ? Qt::MoveAction : Qt::CopyAction);
        pEvent->accept();
    } else if (pData->hasUrls()) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
}

// Handles the drop entirely by itself, without the base class, so the target row and the move
// decision are made here.
void CAnnounceListView::dropEvent(QDropEvent* pEvent)
{
    const QModelIndex index = indexAt(pEvent->position().toPoint());
    const QMimeData* pData = pEvent->mimeData();
    const bool bOwn = pData && pData->data(QString::fromLatin1(kSourceKey)) == ListId(&m_list);
    // Below the last row, the list's own rows get the row count as target: with 5 rows that is 5,
    // the end. It cannot be -1, because DropData treats a negative drop row as no move and the
    // rows would be doubled.
    m_list.m_nDropRow = index.isValid() ? index.row() : (bOwn ? m_list.GetItemCount() : -1);
    const bool bMove = bOwn;
    if (DropData(pData, bMove)) {
        // The rows were moved here; the source view must not delete them again.
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    } else {
        pEvent->ignore();
    }
}

// Offers at most six cameras. An entry is enabled while the list counts no checked row for the
// camera's name with ".wec" added.
void CAnnounceListView::AddCameraItems(QMenu& menu, CMediaAnnounceList& list)
{
    const QStringList cameras = list.Services().GetCameraNames();
    for (int i = 0; i < cameras.size() && i < 6; ++i) {
        // The index is captured by value because the loop moves on, but the list by reference, so
        // it must outlive the menu.
        QAction* pAction = menu.addAction(cameras[i], this, [&list, i] { list.OnAddCamera(i); });
        pAction->setEnabled(list.CountCheckedCameras(cameras[i] + QStringLiteral(".wec")) == 0);
    }
}
