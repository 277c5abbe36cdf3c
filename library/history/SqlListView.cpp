/*
 * Shows a CHistoryList as a table, with the group tree drawn in column 0 by a custom delegate. The
 * model keeps no rows of its own: the list's changed callback resets it, and the view reads
 * everything again. Selected rows are mapped to item indexes through ItemOfRow before any command
 * uses them. Copy, drag and the playlist commands all go through MakeMimeData, which also hands
 * the records to the frame services, where DropData looks for them. OnInitialUpdate registers the
 * view and loads its file; SaveSettings stores the settings once and empties the list.
 */
#include "library/history/SqlListView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QUrl>

#include "library/history/HistoryFile.h"
#include "lists/ItemLine.h"
#include "lists/RevListView.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StaticTables.h"
#include "shell/controls/ColorHeaderCtrl.h"
#include "shell/controls/ControlTypes.h"

using ctl::ToQColor;
using tables::MultiFilerMimeType;

namespace {

// The view that last ran OnInitialUpdate. Only this one may save settings, and the QPointer turns
// null when the view is destroyed.
QPointer<CSqlListView> g_pHistoryList;

struct ColumnDef {
    const char* title;
    Qt::Alignment align;
    int width;
};
// The position in this table is the column number used everywhere, including as sort key: 2 is
// Date, 3 Customer, 4 Title. Column 0 holds the tree and has width 0 until one is shown.
const ColumnDef kColumns[] = {
    {"Tree thing", Qt::AlignRight, 0},  {"Index", Qt::AlignHCenter, 50},   {"Date", Qt::AlignHCenter, 50},
    {"Customer", Qt::AlignHCenter, 50}, {"Title", Qt::AlignLeft, 50},      {"Artist", Qt::AlignLeft, 50},
    {"Album", Qt::AlignLeft, 50},       {"Track", Qt::AlignRight, 30},     {"Genre", Qt::AlignLeft, 30},
    {"Year", Qt::AlignRight, 30},       {"Ctrl&Memo", Qt::AlignLeft, 120}, {"Filename", Qt::AlignLeft, 120},
    {"Language", Qt::AlignLeft, 60},
};
// Must equal the number of entries above, since it bounds the indexing of kColumns.
constexpr int kColumnCount = 13;
constexpr int kTreeImage = 16;

// The row record as a song list takes it: the ctrl+memo text read back into settings and memo.
_ITEMINFO AsSongRecord(const _ITEMINFO& row)
{
    _ITEMINFO item = row;
    // The copy leaves the list, so it must not carry the row's pointers along.
    item.pObject = nullptr;
    item.pBlock = nullptr;
    itemlist::ParseSettingsField(itemlist::Text(row.szSettings), item);
    itemlist::SetText(item.szIndex, historyfile::RowNumberText(row));
    return item;
}

class CHistoryDelegate : public QStyledItemDelegate {
public:
    CHistoryDelegate(CSqlListView* pView) : QStyledItemDelegate(pView), m_pView(pView) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CHistoryList& list = m_pView->List();
        const int nRow = index.row();
        // A group row resolves to its first song, so that song decides the play cursor colour and
        // the grey of a file not found.
        const _ITEMINFO* pItem = list.GetItem(list.ItemOfRow(nRow));
        const bool bSelected = option.state & QStyle::State_Selected;
        QColor back = ToQColor(nRow % 2 ? CSqlListView::kOddRow : CSqlListView::kEvenRow);
        if (pItem && (pItem->dwFlags & ITEM_PLAY_CURSOR))
            back = ToQColor(CSqlListView::kPlayCursor);
        if (bSelected)
            back = option.palette.highlight().color();
        p->fillRect(option.rect, back);

        QColor text = ToQColor(pItem && !(pItem->dwFlags & ITEM_FILE_FOUND) ? 0xAAAAAA : 0xFFFFFF);
        if (bSelected)
            text = option.palette.highlightedText().color();

        // PaintTree uses the row pointer without a null test, so this range check is its
        // precondition.
        if (index.column() == 0 && list.Tree().IsShown() && nRow < static_cast<int>(list.Tree().Rows().size())) {
            PaintTree(p, option.rect, nRow, text, back);
            return;
        }
        p->setPen(text);
        const Qt::Alignment align = kColumns[std::clamp(index.column(), 0, kColumnCount - 1)].align | Qt::AlignVCenter;
        const QString s = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight,
                                                        option.rect.width() - 4);
        p->drawText(option.rect.adjusted(2, 0, -2, 0), static_cast<int>(align), s);
    }

private:
    void PaintTree(QPainter* p, const QRect& rc, int nRow, const QColor& text, const QColor&) const
    {
        CHistoryList& list = m_pView->List();
        HistoryTreeRow* pRow = list.Tree().Row(nRow);
        const int W = kTreeImage;
        const int H = kTreeImage;
        // Each level is indented by 16 pixels and x is the middle of its step. For a cell at 0,0
        // with height 20, level 1 gives x = 24 and ym = 10.
        const int x = pRow->nLevel * W + rc.left() + W / 2;
        const int ym = rc.top() + (rc.height() - H) / 2 + W / 2;
        const bool bLastRow = nRow + 1 >= list.GetRowCount();
        p->setPen(ToQColor(0xC0C0C0));
        const int xEnd = std::min(rc.right(), x + W / 2);
        // With a later sibling the vertical line runs through the whole row; for the last one it
        // stops at the middle and forms a corner.
        if (!bLastRow && pRow->szMarks[pRow->nLevel] != 'x') {
            p->drawLine(x, ym, xEnd, ym);
            p->drawLine(x, rc.top(), x, rc.bottom());
        } else {
            p->drawLine(x, rc.top(), x, ym);
            p->drawLine(x, ym, xEnd, ym);
        }
        // Ancestors that still have siblings further down need their line carried through this
        // row; those marked 'x' have ended.
        for (int k = 0; k < pRow->nLevel; ++k)
            if (pRow->szMarks[k] == 'o')
                p->drawLine(k * W + rc.left() + W / 2, rc.top(), k * W + rc.left() + W / 2, rc.bottom());

        // A group of one song looks like a song and has no box, matching ToggleRow, which refuses
        // to open it.
        const bool bGroup = pRow->cState != '=' && pRow->nSongs > 1;
        QStyle::StandardPixmap img = QStyle::SP_FileIcon;
        if (bGroup)
            img = pRow->cState == '+' ? QStyle::SP_DirClosedIcon : QStyle::SP_DirOpenIcon;
        const QRect rcImage((pRow->nLevel + 1) * W + rc.left(), rc.top() + (rc.height() - H) / 2, W, H);
        m_pView->style()->standardIcon(img).paint(p, rcImage);

        if (bGroup) {
            pRow->rcBox = CSqlListView::TreeBoxRect(rc, pRow->nLevel);
            p->fillRect(pRow->rcBox, Qt::white);
            p->setPen(ToQColor(0xC6C6C6));
            // An outline drawn with a one pixel pen reaches one pixel past the rectangle's size,
            // so it is shrunk to stay inside the box.
            p->drawRect(pRow->rcBox.adjusted(0, 0, -1, -1));
            p->setPen(Qt::black);
            p->drawLine(x - 2, ym, x + 2, ym);
            if (pRow->cState == '+')
                p->drawLine(x, ym - 2, x, ym + 2);
            else {
                p->setPen(ToQColor(0xC0C0C0));
                // Starts the line that the children continue: at level 0, x + W is 24, the middle
                // of the level 1 step.
                p->drawLine(x + W, rcImage.bottom(), x + W, rc.bottom());
            }
        }
        p->setPen(text);
        const QRect rcLabel = rc.adjusted((pRow->nLevel + 2) * W + 2, 0, 0, 0);
        p->drawText(rcLabel, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    p->fontMetrics().elidedText(pRow->strLabel, Qt::ElideRight, std::max(0, rcLabel.width() - 4)));
    }

    CSqlListView* m_pView;
};

}  // namespace

int CHistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_list.GetRowCount();
}

int CHistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CHistoryModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole)
        return m_list.GetRowText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(kColumns[index.column()].align | Qt::AlignVCenter);
    return QVariant();
}

QVariant CHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnCount)
        return QString::fromLatin1(kColumns[section].title);
    return QVariant();
}

Qt::ItemFlags CHistoryModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
}

void CHistoryModel::Reset()
{
    // The pair encloses no change because the data lives in the list. It makes the view read
    // everything again, and the selection is lost with it.
    beginResetModel();
    endResetModel();
}

CSqlListView::CSqlListView(CListFrameServices* pServices, QWidget* pParent)
    : QTableView(pParent), m_pServices(pServices), m_list(pServices), m_model(m_list)
{
    m_pHeader = new CColorHeaderCtrl(this);
    setHorizontalHeader(m_pHeader);
    setModel(&m_model);
    setItemDelegate(new CHistoryDelegate(this));
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setWordWrap(false);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setStyleSheet(QStringLiteral("QTableView { background: #252526; color: white; }"));
    // Comes after setModel, because the header has no sections to size until the model supplies
    // its columns.
    for (int c = 0; c < kColumnCount; ++c)
        setColumnWidth(c, kColumns[c].width);
    m_pHeader->setSectionsMovable(true);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &CSqlListView::OnHeaderClicked);
    // The model is reset before the signal goes out, so receivers find the view already matching
    // the list.
    m_list.SetChangedCallback([this] {
        m_model.Reset();
        emit RowsChanged();
    });
    m_fnErrorBox = [this](const QString& text) { QMessageBox::critical(this, QString(), text); };
}

CSqlListView::~CSqlListView()
{
    // Saving comes first, while the list still holds its file path. The callback is then removed
    // so that the list cannot reach the model or emit a signal while the members are torn down.
    SaveSettings();
    m_list.SetChangedCallback({});
}

CSqlListView* CSqlListView::GetInstance()
{
    return g_pHistoryList.data();
}

void CSqlListView::ShowError(const QString& strText)
{
    PrintMessage("History: %s\n", qUtf8Printable(strText));
    if (m_fnErrorBox)
        m_fnErrorBox(strText);
}

void CSqlListView::OnInitialUpdate()
{
    CListFrameServices& services = m_pServices ? *m_pServices : NullListFrameServices();
    const QString section = QString::fromLatin1(kHistorySection);
    QString path = services.GetProfileString(section, QStringLiteral("strLoadFile"));
    // A stored path that is empty or no longer names a file gives way to the default.
    if (path.isEmpty() || !QFileInfo(NativePath(path)).isFile())
        path = CHistoryList::DefaultFilePath();
    m_list.SetFilePath(path);
    bool bOk = false;
    const int nGroup = services.GetProfileString(section, QStringLiteral("nGroupByColumn")).toInt(&bOk);
    m_list.m_nGroupByColumn = bOk ? nGroup : -1;
    g_pHistoryList = this;
    // Arms SaveSettings again, so a view that is initialised a second time also saves a second
    // time.
    m_bSaved = false;

    // The folder is made before any file is created, and a file is created only if the path has
    // none, so existing history is kept.
    QDir().mkpath(NativePath(GetDocumentsAppPath(QStringLiteral("History"))));
    if (!QFileInfo::exists(NativePath(path)))
        CreateHistoryFile();
    m_list.LoadHistoryFile(path);
    AutoSizeColumns();
}

void CSqlListView::SaveSettings()
{
    // Runs once per initialisation: an explicit call makes the later one from the destructor do
    // nothing, and a view that was never registered leaves the stored settings alone.
    if (m_bSaved || g_pHistoryList != this)
        return;
    m_bSaved = true;
    CListFrameServices& services = m_pServices ? *m_pServices : NullListFrameServices();
    const QString section = QString::fromLatin1(kHistorySection);
    services.WriteProfileString(section, QStringLiteral("strLoadFile"), m_list.GetFilePath());
    services.WriteProfileString(section, QStringLiteral("nGroupByColumn"), QString::number(m_list.m_nGroupByColumn));
    m_list.DeleteAllItems();
}

BOOL CSqlListView::CreateHistoryFile(const QString& s)
{
    const BOOL b = m_list.CreateHistoryFile(s);
    // A failure without an error text is passed on only through the return value.
    if (!b && !m_list.GetLastError().isEmpty())
        ShowError(m_list.GetLastError());
    return b;
}

BOOL CSqlListView::ExportHistoryFile(const QString& strPath)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const BOOL b = m_list.ExportHistoryFile(strPath);
    // Override cursors are stacked, so each one set needs its own restore; it comes before the
    // error box so that the box does not show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!b && !m_list.GetLastError().isEmpty())
        ShowError(m_list.GetLastError());
    return b;
}

void CSqlListView::DeleteAllItems()
{
    m_list.DeleteAllItems();
    m_model.Reset();
}

void CSqlListView::AutoSizeColumns()
{
    for (int c = 2; c <= 10; ++c)
        resizeColumnToContents(c);
}

// Shared by the delegate and the mouse handler, so the area that reacts is the box that was drawn.
QRect CSqlListView::TreeBoxRect(const QRect& rc, int nLevel)
{
    const int W = kTreeImage;
    const int x = nLevel * W + rc.left() + W / 2;
    const int ym = rc.top() + (rc.height() - W) / 2 + W / 2;
    // 8 + 3 gives 11, an odd size with a true centre pixel. For a cell at 0,0 with height 20,
    // level 1 gives a box from 19,5 to 29,15 around 24,10.
    const int w = W / 2 + 3;
    const int h = W / 2 + 3;
    return QRect(x - w / 2, ym - h / 2, w, h);
}

void CSqlListView::OnHeaderClicked(int nSection)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool bSorted = m_list.OnColumnClick(nSection);
    QApplication::restoreOverrideCursor();
    if (!bSorted)
        return;
    if (m_list.Tree().IsShown()) {
        // Only a narrow or hidden tree column is widened, so a width the user has set survives the
        // next sort.
        if (columnWidth(0) < 50)
            setColumnWidth(0, 200);
    } else {
        setColumnWidth(0, 0);
    }
    m_pHeader->SetSort(m_list.GetSortColumn(), m_list.IsAscending());
    m_pHeader->viewport()->update();
}

void CSqlListView::mousePressEvent(QMouseEvent* pEvent)
{
    QTableView::mousePressEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton || !m_list.Tree().IsShown())
        return;
    const QModelIndex index = indexAt(pEvent->position().toPoint());
    if (!index.isValid())
        return;
    HistoryTreeRow* pRow = m_list.Tree().Row(index.row());
    if (!pRow)
        return;
    // The box lies in column 0, so that cell is measured whichever column was hit.
    const QRect rcCell = visualRect(m_model.index(index.row(), 0));
    // Nothing may use pRow after the click is handled, since opening or closing a group inserts or
    // erases rows in the vector it points into.
    if (TreeBoxRect(rcCell, pRow->nLevel).contains(pEvent->position().toPoint()))
        m_list.ClickTreeRow(index.row());
}

void CSqlListView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (!selectionModel()->hasSelection())
        return;
    QTableView::mouseDoubleClickEvent(pEvent);
}

void CSqlListView::keyPressEvent(QKeyEvent* pEvent)
{
    // Kept from the base class, whose own copy handling puts just the current cell's text on the
    // clipboard.
    if (pEvent->matches(QKeySequence::Copy)) {
        OnCommand(ID_HISTORY_COPY);
        return;
    }
    QTableView::keyPressEvent(pEvent);
}

void CSqlListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    if (m_list.GetRowCount() == 0 || SelectedItems().empty())
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Playlist"))->setData(ID_HISTORY_TO_PLAYLIST);
    menu.addAction(QStringLiteral("Playlist-Queue"))->setData(ID_HISTORY_TO_QUEUE);
    menu.addAction(QStringLiteral("Playlist-Write"))->setData(ID_HISTORY_TO_WRITE);
    if (QAction* pChosen = menu.exec(pEvent->globalPos()))
        OnCommand(pChosen->data().toInt());
}

std::vector<int> CSqlListView::SelectedItems() const
{
    std::vector<int> out;
    if (!selectionModel())
        return out;
    QModelIndexList rows = selectionModel()->selectedRows();
    // The selection model promises no order, so rows are sorted to keep songs in display order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows) {
        // A group row contributes only its first song. If an open group starting at item 10 and
        // the song row of item 10 are both selected, 10 is returned twice.
        const int n = m_list.ItemOfRow(index.row());
        if (n >= 0)
            out.push_back(n);
    }
    return out;
}

// Builds the same songs in several forms: source text and records for the frame services, file
// URLs, and text lines under the list's own format. The caller hands the returned object to the
// clipboard or a QDrag, which takes ownership, and clears the drag source afterwards.
QMimeData* CSqlListView::MakeMimeData(const std::vector<int>& items)
{
    CListFrameServices& services = m_pServices ? *m_pServices : NullListFrameServices();
    services.SetStatusText(QStringLiteral("History - Begin drag., Please wait..."));
    // The name is padded to 16 characters, the width DropData cuts off to learn where the rows
    // came from.
    QString strSource = QStringLiteral("CSqlListView    ");
    std::vector<_ITEMINFO> records;
    QList<QUrl> urls;
    QStringList lines;
    for (int n : items) {
        const _ITEMINFO* p = m_list.GetItem(n);
        if (!p)
            continue;
        const _ITEMINFO record = AsSongRecord(*p);
        records.push_back(record);
        QString folder;
        const QString strFolder = itemlist::Text(p->szFolder);
        folder = strFolder.isEmpty() || strFolder.endsWith(QLatin1Char('\\')) || strFolder.endsWith(QLatin1Char('/'))
                     ? strFolder
                     : strFolder + QLatin1Char('/');
        // One song can name several files: "a.mp3;b.txt" yields the URLs of b.txt and then a.mp3,
        // while the source text mentions only a.mp3.
        QStringList parts = itemlist::Text(p->szFileName).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QString first = parts.isEmpty() ? QString() : parts.first();
        strSource += QLatin1Char(';') + folder + first + QLatin1Char('|') + itemlist::Text(p->szTitle) +
                     QLatin1Char('|') + itemlist::Text(p->szArtist) + QLatin1Char('|') + itemlist::Text(p->szAlbum) +
                     QLatin1Char('|') + itemlist::Text(p->szSettings) + QLatin1Char('|') +
                     QStringLiteral("%1-%2-%3").arg(p->nTrack).arg(itemlist::Text(p->szGenre)).arg(p->nYear);
        // Further files of the song first, then its main file.
        for (int i = 1; i < parts.size(); ++i)
            urls.append(QUrl::fromLocalFile(QFileInfo(NativePath(folder + parts[i])).absoluteFilePath()));
        if (!first.isEmpty())
            urls.append(QUrl::fromLocalFile(QFileInfo(NativePath(folder + first)).absoluteFilePath()));
        lines.append(itemlist::FormatItemLine(record));
    }
    services.SetDragSource(strSource, records);
    auto* pData = new QMimeData;
    pData->setUrls(urls);
    pData->setData(QString::fromLatin1(kListItemsMimeType), lines.join(QLatin1Char('\n')).toUtf8());
    // Only the presence of this format matters to dragEnterEvent, which looks for it beside URLs.
    pData->setData(MultiFilerMimeType(), QByteArray(1, '\0'));
    services.SetStatusText(QStringLiteral("History - End drag., OK"));
    return pData;
}

bool CSqlListView::OnCommand(int nId)
{
    CListFrameServices& services = m_pServices ? *m_pServices : NullListFrameServices();
    switch (nId) {
    case ID_HISTORY_COPY: {
        const std::vector<int> items = SelectedItems();
        if (items.empty())
            return false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::clipboard()->setMimeData(MakeMimeData(items));
        QApplication::restoreOverrideCursor();
        // The clipboard now has its data; records left with the services could be taken by a later
        // drop for a drag in progress.
        services.SetDragSource(QString(), {});
        return true;
    }
    case ID_HISTORY_TO_PLAYLIST:
    case ID_HISTORY_TO_QUEUE:
    case ID_HISTORY_TO_WRITE: {
        const std::vector<int> items = SelectedItems();
        if (items.empty())
            return false;
        // The songs therefore also end up on the clipboard, as after a plain copy.
        OnCommand(ID_HISTORY_COPY);
        QStringList lines;
        for (int n : items)
            lines.append(itemlist::FormatItemLine(AsSongRecord(*m_list.GetItem(n))));
        // -1: the playlist the Playlist folder shows.
        services.PasteIntoList(nId == ID_HISTORY_TO_PLAYLIST ? -1 : (nId == ID_HISTORY_TO_QUEUE ? 10 : 11), lines);
        return true;
    }
    case ID_HISTORY_DELETE:
        if (!SelectedItems().empty())
            RefreshList();
        return true;
    default: return false;
    }
}

void CSqlListView::startDrag(Qt::DropActions)
{
    const std::vector<int> items = SelectedItems();
    if (items.empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(MakeMimeData(items));
    QApplication::restoreOverrideCursor();
    // Blocks until the drag ends, so the drag source stays set for the drop target and is cleared
    // only afterwards. The result is not read: even a move leaves the rows here.
    pDrag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    CListFrameServices& services = m_pServices ? *m_pServices : NullListFrameServices();
    services.SetDragSource(QString(), {});
    services.SetStatusText(QString());
}

void CSqlListView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (pEvent->mimeData()->hasUrls() || pEvent->mimeData()->hasFormat(MultiFilerMimeType())) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    } else {
        pEvent->ignore();
    }
}

void CSqlListView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // Stricter than entering: the list's own rows are turned away, and the marker format alone is
    // not enough without URLs.
    if (pEvent->source() == this || !pEvent->mimeData()->hasUrls()) {
        pEvent->ignore();
        return;
    }
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}

void CSqlListView::dropEvent(QDropEvent* pEvent)
{
    // The base class is not called, so the drop never reaches the model and DropData alone decides
    // what is added.
    DropData(pEvent->mimeData(), pEvent->source() == this);
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}

int CSqlListView::DropData(const QMimeData* pData, bool bFromSelf)
{
    if (!pData || bFromSelf)
        return 0;  // rows dragged onto their own list are not doubled
    CListFrameServices& services = m_pServices ? *m_pServices : NullListFrameServices();
    services.SetStatusText(QStringLiteral("History - Begin drop., Please wait..."));
    QStringList paths;
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile().left(1023));
    int nAdded = 0;
    const std::vector<_ITEMINFO> dragged = services.GetDragItems();
    // Records from a drag inside the program take precedence, and the paths taken from the URLs
    // are dropped so the same songs are not handled twice.
    if (!dragged.empty()) {
        paths.clear();
        for (const _ITEMINFO& entry : dragged) {
            if (entry.dwAttributes & 0x10) {
                QString folder = itemlist::Text(entry.szFolder);
                paths.append(folder);
            } else {
                // The item count is read again for each entry, so songs are appended in the order
                // they were dragged.
                m_list.InsertRowCopy(services.GetDragSourceText().left(16).trimmed(), m_list.GetItemCount(), entry);
                ++nAdded;
            }
        }
    }
    // Plain files and folders are gathered but add no rows: the history lists only songs that played.
    QStringList media;
    for (const QString& path : paths)
        services.CollectMediaFiles(path, media);
    m_list.RefreshList();
    AutoSizeColumns();
    services.SetStatusText(QStringLiteral("History - End drop., OK"));
    return nAdded;
}
