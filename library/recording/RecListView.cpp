/*
 * Shows a CRecordList as a table and turns mouse, drag and delete actions into calls on that list.
 * The list owns the rows; CRecordModel only reads them by row and column, and CRecordDelegate
 * takes colours straight from the record flags. Changes flow back through one callback: the list's
 * RefreshList resets the model and emits RowsChanged. List calls that do not refresh by
 * themselves, such as loading or emptying, need a model reset afterwards. A reset also drops the
 * selection, so row numbers are collected before a change.
 */
#include "library/recording/RecListView.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStyledItemDelegate>
#include <QUrl>

#include "lists/ItemLine.h"
#include "lists/RevListView.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StaticTables.h"
#include "shell/controls/ColorHeaderCtrl.h"
#include "shell/controls/ControlTypes.h"

namespace {

struct ColumnDef {
    const char* title;
    Qt::Alignment align;
    int width;
};
// The position in this table is the column number used by the model, the delegate, the list's
// GetRowText and the column checks below. Column 0 is a narrow strip without text.
const ColumnDef kColumns[] = {
    {"", Qt::AlignLeft, 5},          {"Index", Qt::AlignRight, 60},
    {"Title", Qt::AlignLeft, 250},   {"Artist", Qt::AlignHCenter, 200},
    {"Memo", Qt::AlignHCenter, 100}, {"Customer", Qt::AlignHCenter, 150},
};
// Must equal the number of rows in kColumns, since headerData and the delegate index that table
// with columns below this count.
constexpr int kColumnCount = 6;

// Paints whole cells itself. The background is chosen in this order: selection, play cursor,
// highlight, then the alternating row stripe. Records whose file was not found get a different
// text colour unless selected.
class CRecordDelegate : public QStyledItemDelegate {
public:
    CRecordDelegate(CRecListView* pView) : QStyledItemDelegate(pView), m_pView(pView) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const _ITEMINFO* pItem = m_pView->List().GetItem(index.row());
        QColor back = ctl::ToQColor(index.row() % 2 ? 0x262525 : 0x302D2D);
        if (pItem && (pItem->dwFlags & ITEM_PLAY_CURSOR))
            back = ctl::ToQColor(0x0048B8);
        else if (pItem && (pItem->dwFlags & ITEM_HIGHLIGHTED))
            back = ctl::ToQColor(0xFFE09F);
        QColor text = ctl::ToQColor(pItem && !(pItem->dwFlags & ITEM_FILE_FOUND) ? 0xAAAAAA : 0xFFFFFF);
        if (option.state & QStyle::State_Selected) {
            back = option.palette.highlight().color();
            text = option.palette.highlightedText().color();
        }
        p->fillRect(option.rect, back);
        p->setPen(text);
        // The 4 pixels are the 2 left free on each side by the text rectangle below, so the elided
        // text fits it exactly.
        const QString s = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                        option.rect.width() - 4);
        p->drawText(option.rect.adjusted(2, 0, -2, 0),
                    static_cast<int>(kColumns[index.column()].align | Qt::AlignVCenter), s);
    }

private:
    CRecListView* m_pView;
};

}  // namespace

int CRecordModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: only the invisible root has rows, so a valid parent reports none.
    return parent.isValid() ? 0 : m_list.GetItemCount();
}

int CRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CRecordModel::data(const QModelIndex& index, int role) const
{
    // Both roles give the same text, so an editor opens with what the cell shows. Other roles stay
    // empty because the delegate decides alignment and colours.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_list.GetRowText(index.row(), index.column());
    return QVariant();
}

bool CRecordModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole)
        return false;
    QString text = value.toString();
    // '|' and ';' would split the record's fields.
    text.remove(QLatin1Char('|'));
    text.remove(QLatin1Char(';'));
    // No dataChanged is emitted here. SetRowText refreshes the list, whose callback resets the
    // whole model, and a column it does not accept returns false.
    return m_list.SetRowText(index.row(), index.column(), text);
}

QVariant CRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return QString::fromLatin1(kColumns[section].title);
    return QVariant();
}

Qt::ItemFlags CRecordModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // The same columns that SetRowText accepts: title, artist and memo. Index and customer can be
    // read but not edited.
    if (index.column() >= 2 && index.column() <= 4)
        f |= Qt::ItemIsEditable;
    return f;
}

void CRecordModel::Reset()
{
    // The rows have already changed when this runs. The empty reset makes the view discard its old
    // indexes and read everything again.
    beginResetModel();
    endResetModel();
}

// m_list is declared before m_model because the model keeps a reference to it.
CRecListView::CRecListView(CListFrameServices* pServices, QWidget* pParent)
    : QTableView(pParent), m_pServices(pServices), m_list(pServices), m_model(m_list)
{
    m_pHeader = new CColorHeaderCtrl(this);
    setHorizontalHeader(m_pHeader);
    setModel(&m_model);
    setItemDelegate(new CRecordDelegate(this));
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view never starts editing by itself; mouseDoubleClickEvent opens the editor explicitly.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setStyleSheet(QStringLiteral("QTableView { background: #252526; color: white; }"));
    for (int c = 0; c < kColumnCount; ++c)
        setColumnWidth(c, kColumns[c].width);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &CRecListView::OnHeaderClicked);
    m_list.SetChangedCallback([this] {
        m_model.Reset();
        emit RowsChanged();
    });
    m_fnErrorBox = [this](const QString& text) { QMessageBox::critical(this, QString(), text); };
    m_fnConfirm = [this](const QString& text) {
        return QMessageBox::question(this, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    m_fnRunPreview = [](const QStringList& argv) {
        if (!argv.isEmpty())
            QProcess::startDetached(argv.first(), argv.mid(1));
    };
}

CRecListView::~CRecListView()
{
    // The callback captures this view, and m_model is destroyed before m_list, so the link is cut
    // while both still exist.
    m_list.SetChangedCallback({});
}

void CRecListView::OnInitialUpdate()
{
    // The work folder holds only what the last run left; it starts empty.
    const QString temp = GetSystemDriveAppPath(QStringLiteral("Temp"));
    DeleteFolderTree(temp, TRUE);
    QDir().mkpath(NativePath(temp));
    // Asking for the default path also creates the "Record" folder.
    m_list.SetFilePath(CRecordList::DefaultFilePath());
}

BOOL CRecListView::LoadRecordFile(const QString& strPath)
{
    const BOOL b = m_list.LoadRecordFile(strPath);
    // A failure without an error text, such as a file that cannot be opened after its header was
    // read, returns FALSE without a message box.
    if (!b && !m_list.GetLastError().isEmpty() && m_fnErrorBox)
        m_fnErrorBox(m_list.GetLastError());
    m_model.Reset();
    return b;
}

BOOL CRecListView::SaveRecordFile(const QString& strPath)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BOOL b = m_list.SaveRecordFile(strPath);
    // The normal cursor returns before a message box can open. Saving an empty list fails without
    // an error text, so no box appears.
    QApplication::restoreOverrideCursor();
    if (!b && !m_list.GetLastError().isEmpty() && m_fnErrorBox)
        m_fnErrorBox(m_list.GetLastError());
    return b;
}

void CRecListView::DeleteAllItems()
{
    m_list.DeleteAllItems();
    m_model.Reset();
}

std::vector<int> CRecListView::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    // selectedRows follows the order of selection, so the rows are sorted to put dragged items in
    // list order.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CRecListView::DeleteSelectedRecordings()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // With no confirm function set, deletion goes ahead without a question.
    if (m_fnConfirm && !m_fnConfirm(QStringLiteral("Delete the files of %1 recording(s)?").arg(rows.size())))
        return;
    m_list.DeleteRecordings(rows);
    clearSelection();
    m_list.RefreshList();
}

void CRecListView::DeleteAllRecordings()
{
    if (m_list.GetItemCount() == 0)
        return;
    if (m_fnConfirm &&
        !m_fnConfirm(QStringLiteral("Delete all %1 recording(s) with their files?").arg(m_list.GetItemCount())))
        return;
    m_list.DeleteAllRecordings();
    m_list.RefreshList();
}

// Takes the rows out of the list and leaves their files on disk. RemoveRows does not refresh, so
// RefreshList must follow.
void CRecListView::RemoveSelectedRows()
{
    m_list.RemoveRows(SelectedRows());
    clearSelection();
    m_list.RefreshList();
}

void CRecListView::OnHeaderClicked(int nSection)
{
    // False means the column cannot be sorted, and the header keeps its present sort mark.
    if (!m_list.OnColumnClick(nSection))
        return;
    m_pHeader->SetSort(m_list.GetSortColumn(), m_list.IsAscending());
}

void CRecListView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (!selectionModel()->hasSelection())
        return;
    const QModelIndex index = indexAt(pEvent->position().toPoint());
    if (index.isValid() && index.column() == 1) {
        // The preview player gets the file as one argument; no shell sees it.
        const QString player = GetScreenRecorderFfmpegPath(QStringLiteral("ffplay"));
        const QStringList files = m_list.PreviewArguments(index.row());
        if (!player.isEmpty() && QFileInfo::exists(NativePath(player)) && !files.isEmpty() && m_fnRunPreview)
            m_fnRunPreview(QStringList{NativePath(player)} + files);
    } else if (index.isValid() && index.column() >= 2 && index.column() <= 4) {
        // AllEditTriggers forces the editor open although the view has no edit triggers. A row
        // that is not selected yet is only selected.
        if (selectionModel()->isRowSelected(index.row(), QModelIndex()))
            edit(index, QAbstractItemView::AllEditTriggers, pEvent);
        else
            selectRow(index.row());
    }
    QTableView::mouseDoubleClickEvent(pEvent);
}

QMimeData* CRecListView::MakeMimeData(const std::vector<int>& rows)
{
    CListFrameServices& services = m_pServices ? *m_pServices : NullListFrameServices();
    std::vector<_ITEMINFO> records;
    QList<QUrl> urls;
    QStringList lines;
    for (int n : rows) {
        const _ITEMINFO* p = m_list.GetItem(n);
        if (!p)
            continue;
        records.push_back(*p);
        // Only the copy loses these pointers. The row in the list keeps its attachments and
        // releases them when it is removed.
        records.back().pObject = nullptr;
        records.back().pBlock = nullptr;
        QStringList files = m_list.RowFiles(n);
        // Further files first, then the main file.
        if (!files.isEmpty())
            files.move(0, files.size() - 1);
        for (const QString& f : files)
            urls.append(QUrl::fromLocalFile(QFileInfo(NativePath(f)).absoluteFilePath()));
        lines.append(itemlist::FormatItemLine(*p));
    }
    services.SetDragSource(QStringLiteral("CRecListView    "), records);
    auto* pData = new QMimeData;
    pData->setUrls(urls);
    pData->setData(QString::fromLatin1(kListItemsMimeType), lines.join(QLatin1Char('\n')).toUtf8());
    pData->setData(tables::MultiFilerMimeType(), QByteArray(1, '\0'));
    return pData;
}

void CRecListView::startDrag(Qt::DropActions)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(MakeMimeData(rows));
    // exec returns when the drag is over. A move removes only the rows; copy is the default and
    // changes nothing here.
    if (pDrag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction) == Qt::MoveAction)
        RemoveSelectedRows();
    CListFrameServices& services = m_pServices ? *m_pServices : NullListFrameServices();
    // Clears the source records that MakeMimeData registered, once the target has had its chance
    // to read them.
    services.SetDragSource(QString(), {});
}

void CRecListView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (pEvent->source() != this && pEvent->mimeData()->hasUrls()) {
        // Dropped files are offered as a copy, so the source is not told to remove its originals.
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    } else {
        pEvent->ignore();
    }
}

void CRecListView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (pEvent->source() == this || !pEvent->mimeData()->hasUrls()) {
        pEvent->ignore();
        return;
    }
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}

void CRecListView::dropEvent(QDropEvent* pEvent)
{
    if (pEvent->source() == this)
        return;
    QStringList paths;
    // Web addresses and other URLs that are not local files are skipped.
    for (const QUrl& url : pEvent->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    m_list.DropFiles(paths);
    resizeColumnToContents(2);
    resizeColumnToContents(3);
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}
