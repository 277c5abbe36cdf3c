/*
 * Shows one song list as a table and turns mouse, keyboard, menu, clipboard and drag input into
 * operations on it. Changes in the list come back through its change hook, which resets the model
 * and emits ListChanged. Commands meet in OnCommand, which works on list positions mapped from the
 * selected rows. Paste and drop meet in OnDropData, which separates the list's own lines from data
 * of other views and from outside files. OnInitialUpdate has to run before a column layout can be
 * restored, and the destructor saves the layout only after it has run.
 */
#include "lists/RevListView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "lists/HeaderLayout.h"
#include "lists/ItemLine.h"
#include "lists/ListColors.h"
#include "shell/Log.h"
#include "shell/StaticTables.h"
#include "shell/StdioFileEx.h"
#include "shell/controls/ColorHeaderCtrl.h"
#include "shell/controls/InPlaceEdit.h"

using namespace itemlist;

// Format of the program's own song data: UTF-8 text with one song line per row. This view puts a
// line with its 16-character source tag first.
const char* const kListItemsMimeType = "application/x-kt420mini-song-lines";

namespace {

const QString kLayoutSection = QStringLiteral("CRevListView");

QColor ToColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// One entry of the Language submenu: the command id, the code handed to the list and the text
// shown.
struct LanguageCommand {
    int nId;
    const char* code;
    const char* label;
};
// The submenu follows this order. A new id must also lie between ID_LANG_FIRST and ID_LANG_LAST,
// or OnCommand will not look for it here.
const LanguageCommand kLanguages[] = {{32859, "eng", "English"},   {32861, "chi", "Chinese"},
                                      {32869, "fra", "French"},    {32868, "deu", "German"},
                                      {32867, "ita", "Italian"},   {32862, "jpn", "Japanese"},
                                      {32860, "kor", "Korean"},    {32866, "phi", "Filipino"},
                                      {32865, "rus", "Russian"},   {32864, "spa", "Spanish"},
                                      {32863, "vie", "Vietnamese"}};

// A singer-call message list: its first line holds "zemo call".
bool IsSingerCallList(const QString& path)
{
    // A file that cannot be opened counts as an ordinary text file, so its drop continues down the
    // normal path.
    CStdioFileEx file;
    if (!file.Open(path, 0))
        return false;
    QString first;
    file.ReadString(first);
    return first.toLower().contains(QStringLiteral("zemo call"));
}

}  // namespace

// An unknown id gives an empty string, which OnCommand takes as a refusal.
QString LanguageOfCommand(int nId)
{
    for (const LanguageCommand& l : kLanguages)
        if (l.nId == nId)
            return QString::fromLatin1(l.code);
    return QString();
}

CRevListView::CRevListView(int nListId, CListFrameServices* pServices, QWidget* pParent)
    : QTableView(pParent), m_list(nListId), m_model(m_list)
{
    m_list.SetServices(pServices);
    // The sublist, library and cloud lists work in file mode: they hand out file lines and URLs
    // when dragged and refuse their own rows as a drop.
    m_list.SetFileMode(nListId == LIST_ID_SUBLIST || nListId == LIST_ID_LIBRARY || nListId == LIST_ID_CLOUD);
    m_list.SetChangeHook([this] {
        m_model.Reset();
        emit ListChanged();
    });
    // The frame must know the source before the data is made, because a drop inside the program
    // asks the frame for the records and not only the MIME data.
    m_model.SetMimeMaker([this] {
        TellDragSource();
        return MakeMimeData();
    });
    setModel(&m_model);
    // Rows come in bursts: the key columns are fitted once the burst is in.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, [this] { FitKeyColumnsLater(); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { FitKeyColumnsLater(); });
    CreateMessageWindow(this, {QStringLiteral("CRevListView"), QString()});
    connect(&m_model, &CRevListModel::cellEdited, this,
            [this](int nRow, int nColumn, const QString& text) { CommitEdit(nRow, nColumn, text); });
    // Sized here and not in OnInitialUpdate, since IsColumnShown and SetColumnVisible index this
    // vector without asking whether the view is initialised.
    m_columns.resize(kColumnCount);
}

CRevListView::~CRevListView()
{
    // The layout is saved before the records go.
    if (m_bInitialised)
        SaveHeaderLayout();
    // The hook captures this view; clearing it keeps the list from calling into a view that is
    // being torn down.
    m_list.SetChangeHook({});
    DestroyMessageWindow();
}

void CRevListView::SetServices(CListFrameServices* pServices)
{
    m_list.SetServices(pServices);
}

void CRevListView::OnInitialUpdate()
{
    // A second run would replace the header and throw away the user's column states, so repeated
    // calls do nothing.
    if (m_bInitialised)
        return;
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt starts no editor by itself; editing goes through BeginCellEdit, which places its own edit
    // control.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 4 plus the extra: a font of 16 pixels and an extra of 6
    // give 26.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4 + m_nExtraRowHeight);
    m_pHeader = new CColorHeaderCtrl(this);
    // The new header must be in place before the settings and connections below, which all go to
    // the header current at that time.
    setHorizontalHeader(m_pHeader);
    QHeaderView* pHeader = horizontalHeader();
    pHeader->setSectionsMovable(true);
    pHeader->setSectionsClickable(true);
    pHeader->setHighlightSections(false);
    // A minimum of 0 lets ApplyColumnVisibility shrink column 0 to nothing; with Qt's own minimum
    // a strip would remain.
    pHeader->setMinimumSectionSize(0);
    pHeader->setStretchLastSection(false);
    pHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pHeader, &QHeaderView::sectionClicked, this, &CRevListView::OnHeaderClicked);
    connect(pHeader, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu lives only for this click. exec returns null when it is dismissed, and then
        // nothing changes.
        std::unique_ptr<QMenu> pMenu(BuildColumnMenu(this));
        if (QAction* pChosen = pMenu->exec(horizontalHeader()->mapToGlobal(pos)))
            OnColumnMenuCommand(pChosen->data().toInt());
    });
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToColor(kOddRowColor));
    pal.setColor(QPalette::Window, ToColor(kOddRowColor));
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);

    const bool bCheck = m_list.HasCheckBoxes();
    for (int i = 0; i < kColumnCount; ++i) {
        m_columns[static_cast<size_t>(i)] = ColumnState{};
        setColumnWidth(i, ColumnTableWidth(i, bCheck));
    }
    // Set before the two calls below, because both return at once while it is false.
    m_bInitialised = true;
    RestoreHeaderLayout();
    ApplyColumnVisibility();
}

void CRevListView::SetExtraRowHeight(int nPixels)
{
    // A negative extra counts as 0, so rows never get lower than the font needs.
    m_nExtraRowHeight = std::max(0, nPixels);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4 + m_nExtraRowHeight);
}

// ---- header layout -------------------------------------------------------------------------------

void CRevListView::SaveHeaderLayout()
{
    HeaderLayout layout;
    layout.bAutoWidth = m_bAutoWidth;
    const QHeaderView* pHeader = horizontalHeader();
    // The shown flags and widths are stored by logical column, the order by visual place. With
    // column 3 dragged to the front the order starts 3, 0, 1, 2, while its width stays in entry 3.
    for (int i = 0; i < kColumnCount; ++i) {
        layout.shown.push_back(m_columns[static_cast<size_t>(i)].bShown);
        layout.order.push_back(pHeader->logicalIndex(i));
        layout.widths.push_back(pHeader->isSectionHidden(i) ? 0 : pHeader->sectionSize(i));
    }
    m_list.Services().WriteProfileString(kLayoutSection, HeaderLayoutKey(GetListId()),
                                         FormatHeaderLayout(layout, m_list.HasCheckBoxes()));
}

void CRevListView::RestoreHeaderLayout()
{
    if (!m_bInitialised)
        return;
    const QString text = m_list.Services().GetProfileString(kLayoutSection, HeaderLayoutKey(GetListId()));
    HeaderLayout layout;
    // When the stored text does not parse, the table widths set by OnInitialUpdate remain.
    if (!ParseHeaderLayout(text, kColumnCount, layout))
        return;
    m_bAutoWidth = layout.bAutoWidth;
    QHeaderView* pHeader = horizontalHeader();
    // Widths go in before columns are hidden, because SetColumnVisible keeps the width a column
    // has at the moment of hiding.
    for (int i = 0; i < kColumnCount; ++i)
        setColumnWidth(i, layout.widths[static_cast<size_t>(i)]);
    // Filled from left to right: after each step the places up to this one are final, since later
    // moves take sections from further right. For the order 2, 0, 1 the first step moves column 2
    // from place 2 to 0, and the other two are then already right.
    for (int visual = 0; visual < kColumnCount; ++visual) {
        const int logical = layout.order[static_cast<size_t>(visual)];
        const int from = pHeader->visualIndex(logical);
        if (from != visual)
            pHeader->moveSection(from, visual);
    }
    for (int i = 0; i < kColumnCount; ++i)
        if (layout.shown[static_cast<size_t>(i)] != m_columns[static_cast<size_t>(i)].bShown)
            SetColumnVisible(i, layout.shown[static_cast<size_t>(i)]);
}

// Shows or hides one column and remembers its width across the hiding. Returns 0 for a column
// outside the table and 1 otherwise, even when the column was already in the wanted state.
int CRevListView::SetColumnVisible(int nColumn, bool bShow)
{
    if (nColumn < 0 || nColumn >= kColumnCount)
        return 0;
    ColumnState& state = m_columns[static_cast<size_t>(nColumn)];
    QHeaderView* pHeader = horizontalHeader();
    if (bShow) {
        // A saved width of 0 means that none is known, so the table width is used. A column hidden
        // at 140 pixels comes back at 140.
        const int nWidth = state.nSavedWidth > 0 ? state.nSavedWidth
                                                 : ColumnTableWidth(nColumn, m_list.HasCheckBoxes());
        pHeader->showSection(nColumn);
        setColumnWidth(nColumn, nWidth);
        state.bShown = true;
    } else {
        // A hidden section reports size 0, so hiding it twice without this test would lose the
        // saved width.
        if (!pHeader->isSectionHidden(nColumn))
            state.nSavedWidth = pHeader->sectionSize(nColumn);
        pHeader->hideSection(nColumn);
        state.bShown = false;
    }
    viewport()->update();
    return 1;
}

bool CRevListView::IsColumnShown(int nColumn) const
{
    return nColumn >= 0 && nColumn < kColumnCount && m_columns[static_cast<size_t>(nColumn)].bShown;
}

int CRevListView::GetColumnSavedWidth(int nColumn) const
{
    return nColumn >= 0 && nColumn < kColumnCount ? m_columns[static_cast<size_t>(nColumn)].nSavedWidth : 0;
}

// Brings the header in line with the column states, then applies the list's fixed rules. It runs
// after a restored layout and after each automatic sizing, because both can bring back a column
// this list must not show.
void CRevListView::ApplyColumnVisibility()
{
    if (!m_bInitialised)
        return;
    QHeaderView* pHeader = horizontalHeader();
    for (int i = 0; i < kColumnCount; ++i)
        if (!m_columns[static_cast<size_t>(i)].bShown && !pHeader->isSectionHidden(i))
            pHeader->hideSection(i);
    // These columns stay hidden in this list whatever the stored layout or ApplyDefaultLayout
    // asked for.
    for (int i = 0; i < kColumnCount; ++i)
        if (IsFixedHiddenColumn(GetListId(), i))
            SetColumnVisible(i, false);
    // Column 0 only carries the check boxes.
    if (!m_list.HasCheckBoxes())
        pHeader->resizeSection(0, 0);
}

// Joins several requests into one sizing, done when control is back in the event loop.
// AutoSizeColumns clears the flag, so a direct call in between makes the waiting timer do nothing.
void CRevListView::RequestAutoSizeColumns()
{
    if (m_bAutoSizePending)
        return;
    m_bAutoSizePending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_bAutoSizePending && isVisible())
            AutoSizeColumns();
    });
}

void CRevListView::showEvent(QShowEvent* pEvent)
{
    QTableView::showEvent(pEvent);
    if (m_bAutoSizePending)
        RequestAutoSizeColumns();
}

// Fits columns 2 to 7 to their contents and then lets FitKeyColumns widen columns 1 to 3. With
// automatic width off the widths stay as the user left them, and only the visibility is applied
// again.
void CRevListView::AutoSizeColumns()
{
    m_bAutoSizePending = false;
    if (m_bAutoWidth) {
        for (int c = 2; c <= 7; ++c) {
            if (!m_columns[static_cast<size_t>(c)].bShown)
                continue;
            const int nContents = sizeHintForColumn(c);
            // The 16 pixels leave room around the header text: contents of 80 and a header text of
            // 70 give a width of 86.
            const int nHeader = horizontalHeader()->fontMetrics().horizontalAdvance(ColumnHeaderText(c)) + 16;
            setColumnWidth(c, std::max(nContents, nHeader));
        }
        FitKeyColumns();
    }
    ApplyColumnVisibility();
}

void CRevListView::FitKeyColumnsLater()
{
    if (m_bFitPending)
        return;
    // A burst of 500 row insertions starts one timer and so one fit. The flag is cleared before
    // fitting, so that a request raised during the fit starts a new timer.
    m_bFitPending = true;
    QTimer::singleShot(0, this, [this] {
        m_bFitPending = false;
        FitKeyColumns();
    });
}

void CRevListView::resizeEvent(QResizeEvent* pEvent)
{
    QTableView::resizeEvent(pEvent);
    // Only growth matters: the cap in FitKeyColumns rises with the viewport width, and that method
    // does not narrow columns.
    if (pEvent->size().width() > pEvent->oldSize().width())
        FitKeyColumnsLater();
}

// Widens columns 1 to 3 to their texts but never narrows them, so a width the user enlarged
// survives. Nothing happens while automatic width is off or before OnInitialUpdate.
void CRevListView::FitKeyColumns()
{
    if (!m_bAutoWidth || !m_bInitialised)
        return;
    // One column gets at most a third of the view, but the cap does not go below 120: a view of
    // 900 pixels gives 300, one of 300 gives 120.
    const int nCap = std::max(120, viewport()->width() / 3);
    for (int c = 1; c <= 3; ++c) {
        if (!m_columns[static_cast<size_t>(c)].bShown || horizontalHeader()->isSectionHidden(c))
            continue;
        // The rows' own texts, not only those in sight (a hidden view has few), the first thousands of a
        // large library enough to size by.
        int nText = 0;
        const int nRows = std::min(m_model.rowCount(), 4000);
        // Measuring stops as soon as one text reaches the cap, since longer ones could not change
        // the result.
        for (int r = 0; r < nRows && nText < nCap; ++r)
            nText = std::max(nText, fontMetrics().horizontalAdvance(m_model.index(r, c).data().toString()));
        // With a cap of 300, a hint of 100, a text of 150 and a width of 140 the column wants
        // max(108, 162, 140) = 162 and grows. A column of 400 wants 300, which is not more than it
        // has, and stays.
        const int nWants = std::min(nCap, std::max({sizeHintForColumn(c) + 8, nText + 12, columnWidth(c)}));
        if (nWants > columnWidth(c))
            setColumnWidth(c, nWants);
    }
}

// Puts order, widths and visibility back to the table's defaults and turns automatic width on.
void CRevListView::ApplyDefaultLayout()
{
    const bool bCheck = m_list.HasCheckBoxes();
    QHeaderView* pHeader = horizontalHeader();
    // Going upwards, column i is moved to place i; the places before it are already right and are
    // not disturbed.
    for (int i = 0; i < kColumnCount; ++i) {
        const int from = pHeader->visualIndex(i);
        if (from != i)
            pHeader->moveSection(from, i);
        if (!pHeader->isSectionHidden(i))
            setColumnWidth(i, ColumnTableWidth(i, bCheck));
        ColumnState& state = m_columns[static_cast<size_t>(i)];
        // A hidden column drops its remembered width here, so that showing it below uses the table
        // width and not the user's old one.
        if (state.nSavedWidth == 0 || !state.bShown)
            state.nSavedWidth = ColumnTableWidth(i, bCheck);
    }
    // This shows even the columns this list keeps hidden; AutoSizeColumns ends in
    // ApplyColumnVisibility, which hides those again.
    for (int i = 0; i < kColumnCount; ++i)
        if (!m_columns[static_cast<size_t>(i)].bShown)
            SetColumnVisible(i, true);
    m_bAutoWidth = true;
    AutoSizeColumns();
}

// Builds the header's menu, with each column's number coded in its command id. The caller owns the
// result. Column 0 has no entry, and columns this list always hides are left out, as showing them
// would not last.
QMenu* CRevListView::BuildColumnMenu(QWidget* pParent)
{
    auto* pMenu = new QMenu(pParent);
    for (int i = 1; i < kColumnCount; ++i) {
        if (IsFixedHiddenColumn(GetListId(), i))
            continue;
        QAction* pAction = pMenu->addAction(ColumnHeaderText(i));
        pAction->setData(ID_COLUMN_FIRST + i);
        pAction->setCheckable(true);
        pAction->setChecked(IsColumnShown(i));
        // The index column is never hidden from this menu.
        if (i == 1)
            pAction->setEnabled(false);
    }
    pMenu->addSeparator();
    QAction* pWidth = pMenu->addAction(QStringLiteral("Column Width"));
    pWidth->setData(ID_COLUMN_WIDTH);
    pWidth->setCheckable(true);
    pWidth->setChecked(m_bAutoWidth);
    pMenu->addAction(QStringLiteral("Default"))->setData(ID_COLUMN_DEFAULT);
    return pMenu;
}

void CRevListView::OnColumnMenuCommand(int nId)
{
    if (nId == ID_COLUMN_WIDTH) {
        m_bAutoWidth = !m_bAutoWidth;
        AutoSizeColumns();
    } else if (nId == ID_COLUMN_DEFAULT) {
        // Resets the whole layout, including the automatic width that the "Column Width" entry
        // toggles.
        ApplyDefaultLayout();
    } else if (nId > ID_COLUMN_FIRST + 1 && nId < ID_COLUMN_FIRST + kColumnCount) {
        // The range tested above begins at column 2, so neither column 0 nor the index column can
        // be toggled. ID_COLUMN_FIRST + 5 toggles column 5.
        const int nColumn = nId - ID_COLUMN_FIRST;
        SetColumnVisible(nColumn, !IsColumnShown(nColumn));
    }
}

// ---- sorting -------------------------------------------------------------------------------------

void CRevListView::OnHeaderClicked(int nSection)
{
    // When the list does not act on the click, scroll position, arrow and rows stay untouched.
    if (!m_list.OnColumnClick(nSection))
        return;
    // The model draws the header's check box from its own flag, so the list's state has to be
    // copied over.
    m_model.SetCheckAllState(m_list.GetCheckAll());
    // Column 0 carries check marks and no sort order, so a click there keeps the scroll position
    // and the arrow.
    if (nSection != 0) {
        scrollToTop();
        UpdateSortIndicator();
    }
    RefreshList();
}

void CRevListView::UpdateSortIndicator()
{
    QHeaderView* pHeader = horizontalHeader();
    // Draws the arrow only; the list has already sorted its records. With no sort column the
    // header is left as it is.
    if (m_list.GetSortColumn() > 0) {
        pHeader->setSortIndicatorShown(true);
        pHeader->setSortIndicator(m_list.GetSortColumn(),
                                  m_list.IsSortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
        if (m_pHeader)
            m_pHeader->SetSort(m_list.GetSortColumn(), m_list.IsSortAscending());
    }
}

// ---- rows and commands ---------------------------------------------------------------------------

std::vector<int> CRevListView::SelectedRows() const
{
    // Gives the selected rows from top to bottom. Qt may deliver them in the order they were
    // clicked, so they are sorted: rows clicked as 5, 2, 9 come out as 2, 5, 9.
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CRevListView::SelectRows(const std::vector<int>& rows)
{
    // The given rows replace the old selection, and rows outside the table are skipped.
    clearSelection();
    for (int r : rows)
        if (r >= 0 && r < m_model.rowCount())
            selectionModel()->select(m_model.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Maps the selected rows to positions in the list. Commands need positions, because what the table
// shows is reached through the list's own row mapping.
std::vector<int> CRevListView::SelectedPositions() const
{
    std::vector<int> positions;
    for (int r : SelectedRows())
        positions.push_back(m_list.MapRowToItem(r));
    return positions;
}

// Decides both whether a menu entry is grey and whether OnCommand runs, so a keyboard shortcut
// obeys the same rules as the menu.
bool CRevListView::IsCommandEnabled(int nId) const
{
    const bool bEmpty = m_list.GetShownCount() == 0;
    const bool bSelection = !SelectedRows().empty();
    switch (nId) {
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_LIST_DELETE:
    case ID_LIST_EXCHANGE:
    case ID_LIST_INDEX_START: return bSelection && !bEmpty;
    // Paste is offered only while no row is selected, the opposite of cut and copy.
    case ID_EDIT_PASTE: return !bSelection;
    case ID_LIST_CHECK:
    case ID_LIST_INDEX:
    case ID_LIST_INDEX_FILENAME:
    case ID_LIST_FILENAMING: return !bEmpty;
    case ID_LIST_TO_QUEUE:
    case ID_LIST_TO_WRITE: return GetListId() <= 9;
    case ID_LIST_CLOUD_BUFFERING:
        // One selected cloud song without its file is enough; OnCommand skips the others of a
        // mixed selection.
        for (int pos : SelectedPositions()) {
            const _ITEMINFO* p = m_list.ItemAt(pos);
            if (p && (p->dwFlags & ITEM_CLOUD) && !(p->dwFlags & ITEM_FILE_FOUND))
                return true;
        }
        return false;
    default: return true;
    }
}

// Builds the menu for a right click with each entry enabled by the selection of the moment, so it
// has to be built anew each time. The caller owns it.
QMenu* CRevListView::BuildContextMenu(QWidget* pParent)
{
    auto* pMenu = new QMenu(pParent);
    // The key names after the tab are only displayed; keyPressEvent and the table itself react to
    // the keys.
    auto add = [&](QMenu* pTo, int nId, const QString& text) {
        QAction* pAction = pTo->addAction(text);
        pAction->setData(nId);
        pAction->setEnabled(IsCommandEnabled(nId));
        return pAction;
    };
    add(pMenu, ID_EDIT_CUT, QStringLiteral("Cu&t\tCtrl+X"));
    add(pMenu, ID_EDIT_COPY, QStringLiteral("&Copy\tCtrl+C"));
    add(pMenu, ID_EDIT_PASTE, QStringLiteral("&Paste\tCtrl+V"));
    add(pMenu, ID_EDIT_SELECT_ALL, QStringLiteral("Select all\tCtrl+A"));
    add(pMenu, ID_LIST_DELETE, QStringLiteral("&Delete\tDelete"));
    pMenu->addSeparator();
    add(pMenu, ID_LIST_CLOUD_BUFFERING, QStringLiteral("CLOUD Buffering"));
    QMenu* pLanguage = pMenu->addMenu(QStringLiteral("Language"));
    for (const LanguageCommand& l : kLanguages)
        add(pLanguage, l.nId, QString::fromLatin1(l.label));
    add(pMenu, ID_LIST_EXCHANGE, QStringLiteral("Exchange Title&&Artist"));
    pMenu->addSeparator();
    add(pMenu, ID_LIST_CHECK, QStringLiteral("Check"));
    add(pMenu, ID_LIST_INDEX, QStringLiteral("Index"));
    add(pMenu, ID_LIST_INDEX_START, QStringLiteral("Index with Start Number"));
    add(pMenu, ID_LIST_INDEX_FILENAME, QStringLiteral("Index with Filename"));
    add(pMenu, ID_LIST_FILENAMING, QStringLiteral("Filenaming"));
    pMenu->addSeparator();
    add(pMenu, ID_LIST_TO_QUEUE, QStringLiteral("Queue"));
    add(pMenu, ID_LIST_TO_WRITE, QStringLiteral("Write"));
    add(pMenu, ID_LIST_REFRESH, QStringLiteral("&Refresh"));
    return pMenu;
}

void CRevListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    std::unique_ptr<QMenu> pMenu(BuildContextMenu(this));
    // The entry's data is the command id, so the menu runs through the same path as the keyboard.
    if (QAction* pChosen = pMenu->exec(pEvent->globalPos()))
        OnCommand(pChosen->data().toInt());
}

// Runs one command on the current selection. False means refused or unknown; true means handled,
// even when the user answered No or there was nothing to do.
bool CRevListView::OnCommand(int nId)
{
    if (!IsCommandEnabled(nId))
        return false;
    // Taken once before anything changes, since deleting or refreshing alters the rows that the
    // selection refers to.
    const std::vector<int> positions = SelectedPositions();
    if (nId >= ID_LANG_FIRST && nId <= ID_LANG_LAST) {
        const QString code = LanguageOfCommand(nId);
        if (code.isEmpty())
            return false;
        // With nothing selected the user is asked first; after Yes the empty position list is what
        // SetLanguage receives for the whole list.
        if (positions.empty()) {
            if (QMessageBox::question(this, QString(), QStringLiteral("Do you want to select all?"),
                                      QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return true;
        }
        if (m_list.SetLanguage(positions, code))
            RefreshList();
        return true;
    }
    switch (nId) {
    case ID_EDIT_COPY:
        CopyToClipboard();
        m_state.nPastePos = -1;
        return true;
    case ID_EDIT_CUT:
        // The copy comes first, because it reads the records that the next line deletes.
        CopyToClipboard();
        m_list.DeleteRows(positions, false);
        m_state.nPastePos = -1;
        RefreshList();
        return true;
    case ID_EDIT_PASTE:
        PasteFromClipboard();
        m_state.nPastePos = -1;
        return true;
    case ID_EDIT_SELECT_ALL: selectAll(); return true;
    case ID_LIST_DELETE:
        m_list.DeleteRows(positions, m_state.nDropRow >= 0);
        // In the Queue the gaps are closed before the server is told, so that it gets the item
        // count after the deletion.
        if (m_list.IsQueue()) {
            m_list.CloseGaps();
            m_list.Services().DpfServerUpdateKey(1, 0, m_list.GetItemCount());
        }
        RefreshList();
        return true;
    case ID_LIST_CLOUD_BUFFERING:
        // The same test as in IsCommandEnabled, applied song by song: a song whose file is already
        // there is not requested again.
        for (int pos : positions) {
            const _ITEMINFO* p = m_list.ItemAt(pos);
            if (p && (p->dwFlags & ITEM_CLOUD) && !(p->dwFlags & ITEM_FILE_FOUND))
                m_list.Services().PostCloudResult(QStringLiteral("download"), *p);
        }
        return true;
    case ID_LIST_EXCHANGE:
        m_list.ExchangeTitleArtist(positions);
        RefreshList();
        return true;
    case ID_LIST_CHECK: QMessageBox::information(this, QString(), m_list.CheckDuplicateIndexes()); return true;
    case ID_LIST_INDEX:
        m_list.RenumberItems(1, 0, 0);
        RefreshList();
        return true;
    case ID_LIST_INDEX_START: {
        // front() is valid because IsCommandEnabled lets this command through only with a
        // selection. Of several rows the topmost is used, and CommitEdit renumbers from there once
        // a number is entered.
        const int nRow = SelectedRows().front();
        SelectRows({nRow});
        return BeginCellEdit(nRow, FIELD_INDEX);
    }
    case ID_LIST_INDEX_FILENAME:
        m_list.IndexWithFilename(positions);
        RefreshList();
        return true;
    case ID_LIST_FILENAMING: {
        // An empty pattern ends the command without naming anything.
        const QStringList pattern = m_list.Services().AskNamingPattern();
        if (!pattern.isEmpty() && m_list.NameFromPattern(pattern, positions))
            RefreshList();
        return true;
    }
    case ID_LIST_TO_QUEUE:
    case ID_LIST_TO_WRITE: {
        QStringList lines;
        // The songs travel as text lines, so the Queue or Write list builds its own records and
        // shares nothing with this list.
        for (int pos : positions)
            if (const _ITEMINFO* p = m_list.ItemAt(pos))
                lines << FormatItemLine(*p);
        m_list.Services().PasteIntoList(nId == ID_LIST_TO_QUEUE ? LIST_ID_QUEUE : LIST_ID_WRITE, lines);
        return true;
    }
    case ID_LIST_REFRESH:
        // Refreshing the Queue also sends it to the web side again, if that side is connected.
        if (m_list.IsQueue() && m_list.Services().IsWebSocketConnected())
            m_list.Services().ResendQueueToWeb();
        RefreshList();
        return true;
    case ID_REQUEST_ACCEPT:
    case ID_REQUEST_CANCEL:
    case ID_REQUEST_REJECT:
    case ID_REQUEST_BUTTON: {
        // The row was noted earlier by WM_LIST_SET_REQUEST_ROW. If it is unset or gone, the
        // command counts as handled and does nothing.
        _ITEMINFO* p = m_nRequestRow >= 0 ? m_list.GetItemAtRow(m_nRequestRow) : nullptr;
        if (!p)
            return true;
        // The cast gives null when the record holds no object or one of another type; the text
        // then starts empty.
        auto* pButton = dynamic_cast<CRequestButton*>(p->pObject);
        // The text is held in its own string because AnswerRequestRow deletes the row it came
        // from.
        QString text = pButton ? pButton->strText : QString();
        if (nId != ID_REQUEST_BUTTON) {
            text = nId == ID_REQUEST_ACCEPT
                       ? QStringLiteral("Accept")
                       : (nId == ID_REQUEST_CANCEL ? QStringLiteral("Cancel") : QStringLiteral("Reject"));
            if (pButton)
                pButton->strText = text;
        }
        AnswerRequestRow(text, m_nRequestRow);
        return true;
    }
    default: return false;
    }
}

void CRevListView::RefreshList()
{
    m_list.RefreshList();
    viewport()->update();
}

void CRevListView::ScrollToRow(int nRow)
{
    // A negative row means the top of the list. A row past the end does not scroll, but the list
    // is still refreshed.
    if (nRow < 0)
        scrollToTop();
    else if (nRow < m_model.rowCount())
        scrollTo(m_model.index(nRow, 1), QAbstractItemView::PositionAtTop);
    RefreshList();
}

// Opens the edit control over one cell. Returns false for a row outside the table, a column
// narrower than 5 pixels, which includes hidden ones, and a column the model marks read-only.
bool CRevListView::BeginCellEdit(int nRow, int nColumn)
{
    if (nRow < 0 || nRow >= m_model.rowCount() || columnWidth(nColumn) < 5)
        return false;
    if (!(m_model.flags(m_model.index(nRow, nColumn)) & Qt::ItemIsEditable))
        return false;
    const QModelIndex index = m_model.index(nRow, nColumn);
    // Scrolling comes first, since the rectangle used for the edit control is that of the cell
    // after scrolling.
    scrollTo(index);
    const QString value = EditValueFromCellText(nColumn, m_list.GetCellText(nRow, nColumn));
    auto* pEdit = new CInPlaceEdit(this, nRow, nColumn, value, TRUE);
    pEdit->setAlignment(static_cast<Qt::Alignment>(ColumnAlignment(nColumn)));
    pEdit->setGeometry(visualRect(index));
    // The edit ends long after this method has returned, so the result arrives by signal, and a
    // cancelled edit is dropped.
    connect(pEdit, &CInPlaceEdit::endLabelEdit, this,
            [this](int nItem, int nSubItem, const QString& text, bool bCancelled) {
                if (!bCancelled)
                    CommitEdit(nItem, nSubItem, text);
            });
    pEdit->show();
    pEdit->setFocus();
    return true;
}

// Writes an edited text into the list, for this view's own edit control and for the model's
// cellEdited alike.
void CRevListView::CommitEdit(int nRow, int nColumn, const QString& text)
{
    // The row is checked again because the list can have shrunk while the editor was open.
    if (nRow < 0 || nRow >= m_list.GetShownCount())
        return;
    // An index edit renumbers from this row on instead of setting one field: 100 typed in row 4
    // calls RenumberItems(1, 4, 100). A text without a positive number changes nothing.
    if (nColumn == FIELD_INDEX) {
        const int nNumber = LeadingNumber(text);
        if (nNumber > 0)
            m_list.RenumberItems(1, nRow, nNumber);
    } else if (!m_list.SetItemField(nRow, nColumn, text)) {
        return;
    }
    RefreshList();
    // Of the edits, only pitch, tempo and customer in a linked Queue are reported to the server.
    if (m_list.IsQueue() && m_list.Services().IsServerLinked() &&
        (nColumn == FIELD_PITCH || nColumn == FIELD_TEMPO || nColumn == FIELD_CUSTOMER))
        m_list.Services().DpfServerUpdateKey(1, 0, m_list.GetItemCount());
}

void CRevListView::mousePressEvent(QMouseEvent* pEvent)
{
    // In rotation a click in the Queue selects only the clicked row; the press still goes on to the
    // table without its modifiers, so that a drag of that row (its singer's songs) can start from it.
    if (m_list.IsQueue() && m_list.Services().IsRotation() && pEvent->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(pEvent->position().toPoint());
        if (index.isValid()) {
            SelectRows({index.row()});
            setCurrentIndex(index);
            // Qt would read Ctrl as toggling the row and Shift as extending the selection; a copy
            // of the event without modifiers keeps the single row selected.
            QMouseEvent plain(pEvent->type(), pEvent->position(), pEvent->scenePosition(), pEvent->globalPosition(),
                              pEvent->button(), pEvent->buttons(), Qt::NoModifier, pEvent->source(),
                              pEvent->pointingDevice());
            QTableView::mousePressEvent(&plain);
            // The table handled the copy, so its verdict has to be carried back to the real event.
            pEvent->setAccepted(plain.isAccepted());
            return;
        }
    }
    QTableView::mousePressEvent(pEvent);
}

// Plays or edits, depending on the list and the column that was hit.
void CRevListView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const QModelIndex index = indexAt(pEvent->pos());
    if (!index.isValid()) {
        QTableView::mouseDoubleClickEvent(pEvent);
        return;
    }
    const int nColumn = index.column();
    // In lists 0 to 9 and in file mode a double click on the index plays the song. In other lists
    // the index falls through to editing.
    if (nColumn == FIELD_INDEX && ((GetListId() >= 0 && GetListId() <= 9) || m_list.IsFileMode())) {
        m_list.PlayItem(index.row());
        return;
    }
    // In the interlude list only columns 9 to 11 are edited by double click. Anywhere else the row
    // is played, provided it is marked.
    if (GetListId() == LIST_ID_INTERLUDE && (nColumn < 9 || nColumn > 11)) {
        const _ITEMINFO* p = m_list.GetItemAtRow(index.row());
        if (p && (p->dwFlags & ITEM_MARKED))
            m_list.PlayInterludeItem(index.row());
        return;
    }
    BeginCellEdit(index.row(), nColumn);
}

// Runs at each change of the typed number: finds the song, highlights it and scrolls to it.
// m_nJumpRow remembers the hit for EndJumpToNumber.
void CRevListView::OnJumpTextChanged(const QString& text)
{
    const int nPos = m_list.HighlightNumber(LeadingNumber(text));
    m_nJumpRow = m_list.MapItemToRow(nPos);
    // Without a hit the row is negative; the list goes to its top, and ending the entry then plays
    // nothing.
    if (m_nJumpRow >= 0)
        scrollTo(m_model.index(m_nJumpRow, 1), QAbstractItemView::PositionAtTop);
    else
        scrollToTop();
    if (GetListId() == LIST_ID_LIBRARY)
        m_list.Services().NotifyClientCommand(QStringLiteral("user"), -1);
    viewport()->update();
}

void CRevListView::BeginJumpToNumber(const QString& firstDigit)
{
    // While the entry is open a further digit is appended: "4" followed by "2" searches for 42.
    if (m_pJumpEdit) {
        m_pJumpEdit->setText(m_pJumpEdit->text() + firstDigit);
        return;
    }
    auto* pEdit = new CInPlaceEdit(this, -1, FIELD_INDEX, QString(), FALSE, this);
    m_pJumpEdit = pEdit;
    connect(pEdit, &QLineEdit::textChanged, this, &CRevListView::OnJumpTextChanged);
    connect(pEdit, &CInPlaceEdit::endLabelEdit, this,
            [this](int, int, const QString&, bool bCancelled) { EndJumpToNumber(!bCancelled); });
    const int x = horizontalHeader()->sectionViewportPosition(FIELD_INDEX);
    // The entry lies over the index column's header, so it covers no song.
    const QRect rect(x, 0, columnWidth(FIELD_INDEX), horizontalHeader()->height());
    pEdit->setGeometry(rect.adjusted(3, 3, -3, -3));
    pEdit->show();
    pEdit->setFocus();
    // Set last, after the connections, so that the first digit already starts a search through
    // textChanged.
    pEdit->setText(firstDigit);
}

void CRevListView::EndJumpToNumber(bool bPlay)
{
    // Kept in a local variable, because m_nJumpRow is reset before the song is played.
    const int nRow = m_nJumpRow;
    m_list.ClearHighlight();
    if (m_pJumpEdit) {
        CInPlaceEdit* pEdit = m_pJumpEdit;
        // The member is cleared and signals are blocked before hiding: hiding takes the focus
        // away, and an end signal from that would enter this method again. deleteLater is needed
        // because the call may come from the edit control's own signal.
        m_pJumpEdit = nullptr;
        pEdit->blockSignals(true);
        pEdit->hide();
        pEdit->deleteLater();
    }
    m_nJumpRow = -1;
    setFocus();
    // Playing comes after the entry is gone and the focus is back on the table.
    if (bPlay && nRow >= 0)
        m_list.PlayItem(nRow);
    viewport()->update();
}

// Sends the editing keys to OnCommand and plain digits to the number entry. A key handled here
// stops even if the command was refused, so the table does not also act on it.
void CRevListView::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->matches(QKeySequence::Copy)) {
        OnCommand(ID_EDIT_COPY);
        return;
    }
    if (pEvent->matches(QKeySequence::Cut)) {
        OnCommand(ID_EDIT_CUT);
        return;
    }
    if (pEvent->matches(QKeySequence::Paste)) {
        OnCommand(ID_EDIT_PASTE);
        return;
    }
    if (pEvent->key() == Qt::Key_Delete) {
        OnCommand(ID_LIST_DELETE);
        return;
    }
    const QString text = pEvent->text();
    // Tested before the table sees the key, since Qt's item views would use a typed digit for
    // their own keyboard search.
    if (text.size() == 1 && text.at(0).isDigit() && pEvent->modifiers() == Qt::NoModifier) {
        BeginJumpToNumber(text);
        return;
    }
    QTableView::keyPressEvent(pEvent);
}

void CRevListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class goes first, as it does the view's own work for a change of the current cell.
    QTableView::currentChanged(current, previous);
    // A row that becomes selected and focused is where a paste goes.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), QModelIndex()))
        m_state.nPastePos = current.row();
}

// ---- painting ------------------------------------------------------------------------------------

void CRevListView::paintEvent(QPaintEvent* pEvent)
{
    {
        // Stripes below the last song keep the striping of the rows.
        QPainter painter(viewport());
        // The painter lives in its own block because the table opens another one on the same
        // viewport below, and Qt allows only one at a time.
        const QRect area = viewport()->rect();
        painter.fillRect(area, ToColor(kOddRowColor));
        // At least 1, or the stripe loop would not advance.
        const int nRowHeight = std::max(1, verticalHeader()->defaultSectionSize());
        const int nRows = m_model.rowCount();
        // Stripes start at the bottom edge of the last row, or at the top when the list is empty.
        // If that edge lies above the view they start at 0.
        int y = nRows > 0 ? rowViewportPosition(nRows - 1) + rowHeight(nRows - 1) : 0;
        if (nRows > 0 && rowViewportPosition(nRows - 1) < 0 && y < 0)
            y = 0;
        // Counting goes on from the number of rows: after 7 songs the first empty stripe is drawn
        // as row 7, so the alternation is not broken.
        int nRow = nRows;
        // Stripes end where the last column ends when scrolled; the rest of the width keeps the
        // plain background.
        const int nWidth = std::min(area.width(), horizontalHeader()->length() - horizontalOffset());
        for (; y < area.height(); y += nRowHeight, ++nRow)
            painter.fillRect(QRect(0, y, std::max(0, nWidth), nRowHeight),
                             ToColor(StripeColor(nRow, m_list.IsSearchOn())));
    }
    QTableView::paintEvent(pEvent);
}

// ---- clipboard and drops -------------------------------------------------------------------------

QMimeData* CRevListView::MakeMimeData(bool bAll) const
{
    // Packs the selected songs, or all shown ones with bAll, as program lines, as plain text and,
    // in file mode, as file URLs. The caller receives a new object that it must hand on or delete.
    std::vector<int> positions;
    if (bAll) {
        for (int r = 0; r < m_list.GetShownCount(); ++r)
            positions.push_back(m_list.MapRowToItem(r));
    } else {
        positions = SelectedPositions();
    }
    QStringList lines;
    QList<QUrl> urls;
    for (int pos : positions) {
        const _ITEMINFO* p = m_list.ItemAt(pos);
        if (!p)
            continue;
        // File mode uses the file-drop form of a line, whose first field DropNames compares with
        // the dropped names.
        lines << (m_list.IsFileMode() ? FormatFileDropLine(*p) : FormatItemLine(*p));
        urls << QUrl::fromLocalFile(LocalPath(JoinFolderFile(Text(p->szFolder), MainFileName(*p))));
    }
    auto* pData = new QMimeData;
    // The tag is padded to 16 characters: "CRevListView(3)" has 15 and gets one space. Readers
    // take the first 16 and trim them.
    pData->setData(QString::fromLatin1(kListItemsMimeType),
                   (QString::asprintf("CRevListView(%d)", GetListId()).leftJustified(16, u' ') + u'\n' +
                    lines.join(u'\n'))
                       .toUtf8());
    // Only file-mode lists offer URLs, which makes their songs droppable as files in other
    // programs.
    if (m_list.IsFileMode())
        pData->setUrls(urls);
    pData->setText(lines.join(u'\n'));
    return pData;
}

// Gives the frame the source tag and copies of the selected records, for a drop elsewhere in the
// program. In file mode the file lines follow the tag from character 16 on, joined by ';', and
// DropNames takes them apart the same way.
void CRevListView::TellDragSource()
{
    QString tag = QString::asprintf("CRevListView(%d)", GetListId()).leftJustified(16, u' ');
    std::vector<_ITEMINFO> items;
    QStringList fileLines;
    for (int pos : SelectedPositions()) {
        if (const _ITEMINFO* p = m_list.ItemAt(pos)) {
            items.push_back(*p);
            // The copies do not own the source's attachments, so the pointers are cleared to keep
            // them from being released twice.
            items.back().pObject = nullptr;
            items.back().pBlock = nullptr;
            if (m_list.IsFileMode())
                fileLines << FormatFileDropLine(*p);
        }
    }
    m_list.Services().SetDragSource(tag + fileLines.join(u';'), items);
}

void CRevListView::CopyToClipboard()
{
    TellDragSource();
    QApplication::clipboard()->setMimeData(MakeMimeData());
    // The rows and the list id are remembered for a later paste into this same list, which passes
    // them to the list in m_state.
    m_state.selectedRows = SelectedRows();
    m_state.nSourceListId = GetListId();
}

void CRevListView::PasteFromClipboard()
{
    const QMimeData* pData = QApplication::clipboard()->mimeData();
    if (!pData)
        return;
    const QByteArray bytes = pData->data(QString::fromLatin1(kListItemsMimeType));
    // The paste is internal only if the tag names this very list: data from list 4 is internal in
    // list 4 and foreign in list 5.
    const bool bInternal = !bytes.isEmpty() && QString::fromUtf8(bytes).left(16).trimmed() ==
                                                   QString::asprintf("CRevListView(%d)", GetListId());
    OnDropData(pData, bInternal, -1);
}

namespace {
// "CRevListView(10)" gives the name and the list id; without "(n)" the id is -1.
QString SplitSourceTag(const QString& source, int* pnListId)
{
    // "CRevListView(10)" is cut at the bracket into "CRevListView" and 10. The id is optional, and
    // a null pointer skips it.
    const qsizetype open = source.indexOf(u'(');
    if (pnListId)
        *pnListId = open >= 0 ? LeadingNumber(source.mid(open + 1)) : -1;
    return open >= 0 ? source.left(open) : source;
}
}  // namespace

// Takes the data of a paste or drop. Rows of this list go to the list with the remembered state,
// everything else goes to DropNames. False means that there was nothing usable; true does not
// promise that a song was added.
bool CRevListView::OnDropData(const QMimeData* pData, bool bInternal, int nDropRow)
{
    if (!pData)
        return false;
    const QString type = QString::fromLatin1(kListItemsMimeType);
    QStringList lines;
    QString tag;
    if (pData->hasFormat(type)) {
        lines = QString::fromUtf8(pData->data(type)).split(u'\n');
        // The song lists put their tag first; other views give the lines alone.
        if (!lines.isEmpty() && !lines.first().contains(u'|') && lines.first().startsWith(u'C'))
            tag = lines.takeFirst().left(16).trimmed();
        // Empty lines, such as one after a trailing line break, would otherwise count as songs.
        lines.removeAll(QString());
    }
    QStringList names;
    // Web addresses are passed over; only local files count as names.
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    if (!pData->hasFormat(type) && names.isEmpty())
        return false;
    int nAdded = 0;
    if (bInternal) {
        PrintMessage("%s, Please wait...\n", "Playlist - Begin drop.");
        m_state.nDropRow = nDropRow;
        m_state.strSourceName = SplitSourceTag(tag, &m_state.nSourceListId);
        // A drop needs the rows being moved; if none were remembered, the present selection stands
        // in.
        if (nDropRow >= 0 && m_state.selectedRows.empty())
            m_state.selectedRows = SelectedRows();
        nAdded = m_list.AddItemsFromLines(true, lines, m_state);
        RefreshList();
        AutoSizeColumns();
        PrintMessage("%s, OK (%d added)\n", "Playlist - End drop.", nAdded);
    } else {
        // Data that one of the program's views made: the frame keeps its drag-source text and records.
        const bool bOurs = pData->hasFormat(type) || pData->hasFormat(tables::MultiFilerMimeType());
        // File names win over song lines when the data holds both. The last argument tells
        // DropNames which of the two it received.
        nAdded = DropNames(names.isEmpty() ? lines : names, bOurs, tag, !names.isEmpty());
    }
    // A result of -1 means that a list file was opened instead of songs being added, so no notice
    // is sent.
    if (nAdded >= 0 && m_list.Services().IsRequestEnabled())
        m_list.Services().PostThreadNotify(10, 6, 0);
    return true;
}

// Adds what came from outside this list by the richest source at hand: the added-files handler,
// the dragged records, the source's file lines or the bare names. Returns the number added, or -1
// if a list file was opened.
int CRevListView::DropNames(QStringList names, bool bOurs, const QString& fallbackSource, bool bPaths)
{
    CListFrameServices& services = m_list.Services();
    // The first list file found decides the whole drop: it is opened as a virtual folder and the
    // other names are ignored. This runs before anything is added, so no half-finished drop
    // remains.
    for (const QString& path : names) {
        const QString ext = path.right(4).toLower();
        const int nKind = ext == u".mpl"                                        ? 0
                          : ext == u".zml"                                      ? 1
                          : ext == u".txt" && IsSingerCallList(LocalPath(path)) ? 2
                                                                                : -1;
        if (nKind >= 0) {
            services.SelectVirtualFolder(nKind, path);
            return -1;
        }
    }
    // The frame's text describes a drag within the program, so it is not asked about files from
    // elsewhere.
    const QString sourceText = bOurs ? services.GetDragSourceText() : QString();
    const QString source = sourceText.isEmpty() ? fallbackSource : sourceText.left(16).trimmed();
    const QString sourceName = SplitSourceTag(source, nullptr);
    PrintMessage("%s, Please wait...\n", "Playlist - Begin drop.");
    int nAdded = 0;
    // The file browser, CDirListView, does not count as a list: its files take the same path as
    // those from outside.
    const bool bFromList = !sourceName.isEmpty() &&
                           sourceName.compare(QStringLiteral("CDirListView"), Qt::CaseInsensitive) != 0;
    // Used for real paths without a song list behind them, and only if a handler has been set.
    if (m_fnAddDroppedFiles && bPaths && !bFromList) {
        nAdded = m_fnAddDroppedFiles(names);
        RefreshList();
        AutoSizeColumns();
        PrintMessage("%s, OK (%d added)\n", "Playlist - End drop.", nAdded);
        return nAdded;
    }
    std::vector<_ITEMINFO> records = bOurs ? services.GetDragItems() : std::vector<_ITEMINFO>();
    if (!records.empty()) {
        nAdded = AddDraggedRecords(sourceName, records, names);
    } else if (sourceText.mid(16).contains(u';')) {
        // File-drop lines of the source carry the titles and settings of the names dropped.
        const QStringList dropLines = sourceText.mid(16).split(u';', Qt::SkipEmptyParts);
        QStringList byLine;
        // Each name is looked up in the first field of the source's lines, ignoring case, and the
        // first match is taken.
        for (const QString& name : names) {
            for (const QString& line : dropLines) {
                if (line.section(u'|', 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
                    byLine << line;
                    break;
                }
            }
        }
        // The lines replace the names only if every name found one. With 3 names and 2 matches the
        // plain names stay, so no file is lost.
        if (byLine.size() == names.size())
            names = byLine;
    }
    if (!names.isEmpty()) {
        // A row left from an earlier drop inside this list must not place these songs.
        m_state.nDropRow = -1;
        // Added to the count because AddDraggedRecords may already have inserted songs and left
        // only folders in names.
        nAdded += m_list.AddItemsFromLines(false, names, m_state);
    }
    RefreshList();
    AutoSizeColumns();
    PrintMessage("%s, OK (%d added)\n", "Playlist - End drop.", nAdded);
    return nAdded;
}

// Inserts dragged records and returns how many went in. It works on its own copy of the records;
// names is emptied and filled again with folders, which DropNames then adds by name.
int CRevListView::AddDraggedRecords(const QString& sourceName, std::vector<_ITEMINFO> records, QStringList& names)
{
    CListFrameServices& services = m_list.Services();
    names.clear();
    // Cloud songs not on the disk yet go to the frame to be fetched instead.
    for (auto it = records.begin(); it != records.end();) {
        if (!(it->dwFlags & ITEM_CLOUD)) {
            ++it;
            continue;
        }
        const QString found = m_list.ResolveMediaFileName(*it);
        if (!found.isEmpty()) {
            // The file is there although the record came from the cloud, so the record gets the
            // resolved name and the found flag and is treated like a local song.
            SetText(it->szFileName, found);
            it->dwFlags |= ITEM_FILE_FOUND;
            ++it;
        } else {
            it->dwFlags &= ~ITEM_FILE_FOUND;
            services.PostCloudResult(QStringLiteral("queue"), *it);
            // erase returns the next record, so the loop must not advance here as well.
            it = records.erase(it);
        }
    }
    if (m_list.IsQueue() && (services.IsRotation() || services.IsPopupWindow())) {
        // Each song asks for its singer, key and tempo first; the dialog adds it.
        const QString singer = services.GetSelectedSinger();
        // Opened from the last song to the first, so the first song's dialog is the latest one
        // opened.
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            if (Length(it->szFileName) == 0)
                continue;
            // The singer goes into a copy, leaving the dragged record as it was.
            _ITEMINFO copy = *it;
            SetText(copy.szCustomer, singer);
            services.OpenQueueEntryDialog(sourceName, QString(), &copy);
        }
        // Nothing is inserted yet, and names is empty, so DropNames adds nothing either; each song
        // arrives later with WM_QUEUE_ADD_ITEM.
        return 0;
    }
    const QString customer = m_list.IsQueue() ? services.GetPlaylistEntryText() : QString();
    int nNumber = m_list.GetMaxIndexNumber();
    int nAdded = 0;
    // The file browser's folder rows carry their name and the folder bit; their folder is the whole path.
    const bool bFromBrowser = sourceName.trimmed().compare(QStringLiteral("CDirListView"), Qt::CaseInsensitive) == 0;
    for (const _ITEMINFO& record : records) {
        if (Length(record.szFileName) == 0 || (bFromBrowser && (record.dwAttributes & 0x10))) {
            // A folder: its songs are added by name.
            QString folder = Text(record.szFolder);
            // The separator follows the style of the path: "D:/Songs" becomes "D:/Songs/", and a
            // path without '/' gets a backslash.
            if (!folder.isEmpty() && !folder.endsWith(u'\\') && !folder.endsWith(u'/'))
                folder += folder.contains(u'/') ? u'/' : u'\\';
            names << folder;
            continue;
        }
        if (!m_list.InsertItemFromSource(sourceName, m_list.GetItemCount(), record, customer))
            continue;
        ++nAdded;
        // The song just inserted is the last item. With 41 as the highest number so far it becomes
        // "000042"; a failed insertion uses up no number. Queue entries keep their index.
        if (!m_list.IsQueue())
            SetText(m_list.MutableItemAt(m_list.GetItemCount() - 1)->szIndex, QString::asprintf("%06d", ++nNumber));
    }
    return nAdded;
}

// Runs a whole drag from this list, from remembering the rows to clearing them again.
void CRevListView::startDrag(Qt::DropActions supportedActions)
{
    if (SelectedRows().empty())
        return;
    // Needed before exec, because a drop on this same list reads them while exec is still running.
    m_state.selectedRows = SelectedRows();
    m_state.nSourceListId = GetListId();
    m_list.Services().SetStatusText(QStringLiteral("Playlist - Begin drag."));
    auto* pDrag = new QDrag(this);
    // Asking the model calls the maker set in the constructor, which also tells the frame about
    // the source.
    pDrag->setMimeData(m_model.mimeData(selectedIndexes()));
    // Returns only after the drop or its cancelling. A drop on this list reports IgnoreAction, so
    // MoveAction means that another target took the files.
    const Qt::DropAction action = pDrag->exec(supportedActions | Qt::MoveAction, Qt::CopyAction);
    if (action == Qt::MoveAction && m_list.IsFileMode())
        m_list.DeleteRows(SelectedPositions(), false);
    m_state.selectedRows.clear();
    m_list.Services().SetStatusText(QStringLiteral("Playlist - End drag."));
    // Emptied so that a later drop does not find the records of this finished drag.
    m_list.Services().SetDragSource(QString(), {});
}

void CRevListView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Anything other than the program's lines or URLs is refused at the edge of the view.
    if (pEvent->mimeData()->hasFormat(QString::fromLatin1(kListItemsMimeType)) || pEvent->mimeData()->hasUrls())
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CRevListView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    const bool bOwn = pEvent->source() == this;
    // A file-mode list does not take its own rows back.
    if (bOwn && m_list.IsFileMode()) {
        pEvent->ignore();
        return;
    }
    if (bOwn) {
        // Moving within the list only changes the order, so the cursor shows a move.
        pEvent->setDropAction(Qt::MoveAction);
        pEvent->accept();
    } else if (pEvent->mimeData()->hasUrls() &&
               !pEvent->mimeData()->hasFormat(QString::fromLatin1(kListItemsMimeType))) {
        pEvent->setDropAction(DropActionForFiles(pEvent->mimeData()->urls(), pEvent->modifiers()));
        pEvent->accept();
    } else {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
}

Qt::DropAction CRevListView::DropActionForFiles(const QList<QUrl>& urls, Qt::KeyboardModifiers modifiers) const
{
    // Ctrl copies; Shift, or a file on the same drive as the list's folder, moves; else copy.
    if (modifiers & Qt::ControlModifier)
        return Qt::CopyAction;
    if (modifiers & Qt::ShiftModifier)
        return Qt::MoveAction;
    const QString first = urls.isEmpty() ? QString() : urls.first().toLocalFile();
    const QString folder = m_list.GetListFileName();
    // The first characters are compared, which on Windows are the drive letters: "D:/a.mp3" and a
    // list on D: give a move, "E:/a.mp3" a copy. If either path is empty the files are copied.
    if (!first.isEmpty() && !folder.isEmpty() && first.at(0) == folder.at(0))
        return Qt::MoveAction;
    return Qt::CopyAction;
}

void CRevListView::dropEvent(QDropEvent* pEvent)
{
    const bool bOwn = pEvent->source() == this;
    const QModelIndex index = indexAt(pEvent->position().toPoint());
    // An own drop below the last song gets the row after it: with 12 shown rows that is 12.
    // Foreign data gets -1, no row.
    const int nDropRow = bOwn ? (index.isValid() ? index.row() : m_list.GetShownCount()) : -1;
    if (OnDropData(pEvent->mimeData(), bOwn, nDropRow)) {
        // IgnoreAction tells startDrag that this list has already moved its rows; reporting a move
        // could make it delete them.
        pEvent->setDropAction(bOwn ? Qt::IgnoreAction : Qt::CopyAction);
        pEvent->accept();
    }
}

// ---- requests and messages -----------------------------------------------------------------------

void CRevListView::AnswerRequestRow(const QString& text, int nRow)
{
    // Turns the button text into the answer code. The words are tried in this order, and a text
    // with none of them leaves the row in place.
    int nAnswer = 0;
    if (text.contains(QStringLiteral("Accept")))
        nAnswer = 1;
    else if (text.contains(QStringLiteral("Cancel")))
        nAnswer = 2;
    else if (text.contains(QStringLiteral("Allow")))
        nAnswer = 3;
    if (nAnswer == 0)
        return;
    const _ITEMINFO* p = m_list.GetItemAtRow(nRow);
    if (!p)
        return;
    // The answer goes out before the deletion, because p points at the record that the next line
    // removes.
    m_list.Services().AnswerRequest(nAnswer, *p);
    m_list.DeleteRows({m_list.MapRowToItem(nRow)}, false);
    // The number no longer refers to the answered request, so a repeated command finds no row.
    m_nRequestRow = -1;
    RefreshList();
}

bool CRevListView::LoadListFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    // On failure the method leaves before any refresh or sizing.
    const bool bOk = m_list.LoadPlaylistFile(path);
    if (!bOk)
        return false;
    RefreshList();
    AutoSizeColumns();
    if (selectionBehavior() != QAbstractItemView::SelectRows) {
        m_state.nDropRow = -1;
        setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    return true;
}

// Receives finished queue entries, such as those from the entry dialog, and the row that the
// request commands work on. Other messages go to the base class.
LRESULT CRevListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUEUE_ADD_ITEM) {
        // The entry travels as a payload beside the message; a message without one is answered
        // with 0.
        CQueueAddItem* pAdd = platform::CurrentPayloadAs<CQueueAddItem>();
        if (!pAdd)
            return 0;
        const bool bAdded = m_list.OnQueueAddItem(pAdd->strText, pAdd->bHasItem ? &pAdd->item : nullptr);
        // Done after the list has handled the entry, since the record and its attachments are read
        // during that call.
        if (pAdd->bHasItem)
            ReleaseAttachments(pAdd->item);
        // Requested and not run at once, so several entries arriving together cause one sizing.
        RequestAutoSizeColumns();
        return bAdded ? 1 : 0;
    }
    if (message == WM_LIST_SET_REQUEST_ROW) {
        // WPARAM is unsigned; going through INT_PTR brings a -1 back as -1, which means no row.
        m_nRequestRow = static_cast<int>(static_cast<INT_PTR>(wParam));
        return 0;
    }
    return CMessageWindow::WindowProc(message, wParam, lParam);
}
