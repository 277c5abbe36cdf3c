/*
 * Builds the browser's list widget: it owns the listing, lays the model and the colour header over
 * it, and keeps columns, sorting, selection and hidden rows in step. Column visibility is held
 * twice, in m_columns and in Qt's header; ShowColumn changes both, and EnforceHiddenColumns hides
 * again whatever m_columns says is hidden. The constructor wires the signals and then calls
 * OnInitialUpdate, which sets the defaults before loading the saved layout; the destructor writes
 * the layout back. Header clicks arrive in OnColumnClick, column menu commands in RunCommand.
 */
#include "browser/list/DirListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/TunedeckApp.h"
#include "shell/controls/ColorHeaderCtrl.h"

namespace {
const char* const kSection = "CDirListView";
const char* const kKey = "ColumnHeaderCtrl";

// Reads the digits at the start of the text; without any the result is 0. Stopping once past 1000
// keeps a long run of digits from overflowing: "12345" stops at 1234, which the caller clamps to
// 100.
int LeadingPercent(const QString& s)
{
    int n = 0;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c.unicode() - u'0');
        if (n > 1000)
            break;
    }
    return n;
}
}  // namespace

// ---- Result cell ----

int CDirResultDelegate::ProgressSplit(const QString& strText, int nWidth)
{
    if (!strText.endsWith(u'%'))
        return -1;
    const int nPercent = std::clamp(LeadingPercent(strText.trimmed()), 0, 100);
    // Adding 50 rounds to the nearest pixel: "45%" in a width of 54 gives (2430 + 50) / 100 = 24.
    return (nWidth * nPercent + 50) / 100;
}

// Paints the whole cell without the base class, so neither the selection nor the model's marked
// and filter backgrounds appear in this column.
void CDirResultDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QColor rowColor = CDirListModel::PlainRowColor(index.row());
    p->save();
    p->fillRect(option.rect, rowColor);
    QRect rc = option.rect.adjusted(2, 1, -2, -1);
    const QString text = index.data(Qt::DisplayRole).toString();
    // The 2 is the bar's frame, one pixel on each side, so the split fits the rectangle that is
    // left after the frame is drawn.
    const int nSplit = ProgressSplit(text, rc.width() - 2);
    if (nSplit < 0) {
        p->setPen(Qt::white);
        p->drawText(rc, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, text);
    } else {
        p->setPen(Qt::white);
        // A one-pixel outline reaches one pixel beyond the rectangle at the right and bottom,
        // hence the -1.
        p->drawRect(rc.adjusted(0, 0, -1, -1));
        rc.adjust(1, 1, -1, -1);
        const QRect left(rc.left(), rc.top(), nSplit, rc.height());
        const QRect right(rc.left() + nSplit, rc.top(), rc.width() - nSplit, rc.height());
        p->fillRect(left, option.palette.color(QPalette::Highlight));
        p->fillRect(right, option.palette.color(QPalette::Button));
        // The same text is drawn twice at the same place, each time clipped to one part of the
        // bar, so its colour changes exactly at the split, even in the middle of a digit.
        p->setClipRect(left);
        p->setPen(rowColor);
        p->drawText(rc, Qt::AlignCenter | Qt::TextSingleLine, text);
        p->setClipRect(right);
        p->setPen(Qt::white);
        p->drawText(rc, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
    // Also lifts the clip, which would otherwise cut off the cells painted next.
    p->restore();
}

// ---- view ----

CDirListView::CDirListView(CBrowserFrameServices* pFrame, QWidget* pParent)
    : QTableView(pParent), m_pFrame(pFrame ? pFrame : &m_ownFrame)
{
    // Created before the model, which takes its pointer and connects to its signals at once.
    m_pListing = std::make_unique<CDirListing>(m_pFrame);
    m_pModel = new CDirListModel(m_pListing.get(), this);
    m_pHeader = new CColorHeaderCtrl(this);
    setHorizontalHeader(m_pHeader);
    setModel(m_pModel);
    m_pHeader->setSectionsMovable(true);
    m_pHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pHeader->setStretchLastSection(false);
    verticalHeader()->hide();
    setShowGrid(false);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // A view does not take ownership of a delegate; the parent given here is what deletes it.
    setItemDelegateForColumn(DIRCOL_RESULT, new CDirResultDelegate(this));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorOf(kDirOddRowColor));
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &CDirListView::OnColumnClick);
    connect(m_pHeader, &QWidget::customContextMenuRequested, this, [this](const QPoint& pt) {
        std::unique_ptr<QMenu> menu(BuildColumnMenu(this));
        // exec returns null when the menu is closed without a choice.
        if (QAction* a = menu->exec(m_pHeader->mapToGlobal(pt)))
            RunCommand(a->data().toInt());
    });
    // Carries the rows' filtered-out flags over to the view, which hides rows by position. Only
    // differences are applied, sparing setRowHidden calls on a long list. SetFilterMode comes last
    // and refreshes all cells.
    auto applyHidden = [this] {
        for (int r = 0; r < m_pListing->RowCount(); ++r) {
            const bool bHide = (m_pListing->Row(r)->item.dwFlags & ITEM_FILTERED_OUT) != 0;
            if (isRowHidden(r) != bHide)
                setRowHidden(r, bHide);
        }
        m_pModel->SetFilterMode(m_pListing->FilterMode());
    };
    connect(m_pListing.get(), &CDirListing::rowsFiltered, this, [this, applyHidden] {
        applyHidden();
        ScrollToTopAndRedraw();
    });
    // After a reset the positions stand for other rows, so the hiding is worked out again. The
    // connection is made after setModel, so the view's own reset handling has already run.
    connect(m_pModel, &QAbstractItemModel::modelReset, this, applyHidden);
    connect(m_pListing.get(), &CDirListing::mediaInfoFinished, this, [this](int nResult) {
        if (nResult != 0) {
            viewport()->update();
            AutoSizeColumns();
        }
    });
    // Last, because it needs the header and the model in place.
    OnInitialUpdate();
}

// Both steps belong here, while the header can still be asked for widths and order and the listing
// still exists.
CDirListView::~CDirListView()
{
    SaveColumnState();
    m_pListing->StopMediaInfoAndClear();
}

void CDirListView::ApplyRowHeight()
{
    // Measured once and kept; OnInitialUpdate sets it back to -1 to have it measured again.
    if (m_nNaturalRowHeight < 0)
        m_nNaturalRowHeight = fontMetrics().height() + 2;
    int nExtra = 8, bOn = 1;
    if (CTunedeckApp* pApp = TheApp()) {
        bOn = pApp->m_nListItemHeight;
        nExtra = pApp->m_nListItemHeight2;
    }
    // With a font height of 16 and no application object the rows are 16 + 2 + 8 = 26 pixels high.
    verticalHeader()->setDefaultSectionSize(m_nNaturalRowHeight + (bOn ? nExtra : 0));
}

void CDirListView::OnInitialUpdate()
{
    // Every column starts visible; a stored width of 0 means none is remembered yet.
    m_columns.assign(DIRCOL_COUNT, DirColumnRecord{true, 0});
    for (int c = 0; c < DIRCOL_COUNT; ++c)
        setColumnWidth(c, DirColumnDefinition(c).nWidth);
    // Until this is set SaveColumnState writes nothing, so a half-built view cannot replace the
    // saved layout.
    m_bColumnsReady = true;
    m_nNaturalRowHeight = -1;
    ApplyRowHeight();
    // Comes after the defaults, which therefore remain when the saved layout is absent or
    // rejected.
    LoadColumnState();
}

int CDirListView::CurrentWidth(int nColumn) const
{
    // A hidden column counts as 0, and that is also what SaveColumnState records for it.
    return isColumnHidden(nColumn) ? 0 : columnWidth(nColumn);
}

bool CDirListView::IsColumnShown(int nColumn) const
{
    return nColumn >= 0 && nColumn < static_cast<int>(m_columns.size()) &&
           m_columns[static_cast<size_t>(nColumn)].bVisible;
}

void CDirListView::ShowColumn(int nColumn, bool bShow)
{
    if (nColumn < 0 || nColumn >= static_cast<int>(m_columns.size()))
        return;
    DirColumnRecord& r = m_columns[static_cast<size_t>(nColumn)];
    setUpdatesEnabled(false);
    if (bShow) {
        setColumnHidden(nColumn, false);
        // A remembered width of 0 falls back to the default, so a shown column never comes back
        // with no width.
        const int w = r.nWidth & 0xFFFF;
        setColumnWidth(nColumn, w > 0 ? w : DirColumnDefinition(nColumn).nWidth);
        r.bVisible = true;
    } else {
        // Read before hiding, because CurrentWidth gives 0 for a hidden column and the old width
        // would be lost.
        r.nWidth = CurrentWidth(nColumn);
        setColumnHidden(nColumn, true);
        r.bVisible = false;
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

// Works in one direction only: it hides columns that m_columns marks as hidden but never shows
// one.
void CDirListView::EnforceHiddenColumns()
{
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c)
        if (!m_columns[static_cast<size_t>(c)].bVisible && !isColumnHidden(c))
            setColumnHidden(c, true);
}

// Fits Title to Duration to their contents; Filename, Size, Type and Result keep their widths.
// With automatic widths off only the hiding is enforced.
void CDirListView::AutoSizeColumns()
{
    if (m_bAutoWidth) {
        for (int c = DIRCOL_TITLE; c <= DIRCOL_DURATION; ++c) {
            if (isColumnHidden(c))
                continue;
            const int nContents = sizeHintForColumn(c);
            const int nHeader = QFontMetrics(m_pHeader->GetHeaderFont())
                                    .horizontalAdvance(QString::fromLatin1(DirColumnDefinition(c).szHeading)) +
                                20;
            // The heading plus 20 pixels is the lower limit: contents of 35 under a heading of 30
            // give 50.
            setColumnWidth(c, std::max(nContents, nHeader));
        }
    }
    EnforceHiddenColumns();
}

void CDirListView::OnToggleColumn(int nCommand)
{
    // Command 12007 minus 12003 is 4, the Album column.
    const int nColumn = nCommand - ID_DIRCOL_FIRST;
    if (nColumn <= 0 || nColumn >= static_cast<int>(m_columns.size()))
        return;  // "Filename" can never be hidden; ids past the columns do nothing
    ShowColumn(nColumn, !m_columns[static_cast<size_t>(nColumn)].bVisible);
}

void CDirListView::OnColumnWidth()
{
    // Switching it off leaves the columns at their present widths.
    m_bAutoWidth = !m_bAutoWidth;
    AutoSizeColumns();
}

void CDirListView::OnDefaultColumns()
{
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        const int v = m_pHeader->visualIndex(c);
        // Going upwards, the columns before c are already in place and a move from further right
        // does not disturb them.
        if (v != c)
            m_pHeader->moveSection(v, c);
        if (!isColumnHidden(c))
            setColumnWidth(c, DirColumnDefinition(c).nWidth);
        if (m_columns[static_cast<size_t>(c)].nWidth == 0)
            m_columns[static_cast<size_t>(c)].nWidth = DirColumnDefinition(c).nWidth;
    }
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c)
        if (!m_columns[static_cast<size_t>(c)].bVisible) {
            // Set first, since ShowColumn takes its width from this record.
            m_columns[static_cast<size_t>(c)].nWidth = DirColumnDefinition(c).nWidth;
            ShowColumn(c, true);
        }
    m_bAutoWidth = true;
    // Title to Duration are fitted to their contents again, so the default widths last only for
    // the other columns.
    AutoSizeColumns();
}

// The check marks come from m_columns, and each action carries the id that RunCommand expects.
// Filename is greyed out because it cannot be hidden.
QMenu* CDirListView::BuildColumnMenu(QWidget* pParent)
{
    auto* menu = new QMenu(pParent);
    for (int c = 0; c < static_cast<int>(m_columns.size()); ++c) {
        QAction* a = menu->addAction(QString::fromLatin1(DirColumnDefinition(c).szHeading));
        a->setCheckable(true);
        a->setChecked(m_columns[static_cast<size_t>(c)].bVisible);
        a->setData(ID_DIRCOL_FIRST + c);
        a->setEnabled(c != 0);
    }
    menu->addSeparator();
    QAction* w = menu->addAction(QStringLiteral("Column Width"));
    w->setCheckable(true);
    w->setChecked(m_bAutoWidth);
    w->setData(ID_DIRCOL_WIDTH);
    menu->addAction(QStringLiteral("Default"))->setData(ID_DIRCOL_DEFAULT);
    return menu;
}

void CDirListView::RunCommand(int nCommand)
{
    if (nCommand >= ID_DIRCOL_FIRST && nCommand <= ID_DIRCOL_LAST)
        OnToggleColumn(nCommand);
    else if (nCommand == ID_DIRCOL_DEFAULT)
        OnDefaultColumns();
    else if (nCommand == ID_DIRCOL_WIDTH)
        OnColumnWidth();
}

// State -1 removes the arrow, 0 means descending and any other value ascending.
void CDirListView::SetSortArrow(int nState, int nColumn)
{
    if (nState == -1)
        m_pHeader->SetSort(-1, true);
    else
        m_pHeader->SetSort(nColumn, nState != 0);
}

void CDirListView::OnColumnClick(int nColumn)
{
    // Result, the one column after Type, cannot be sorted by.
    if (nColumn < 0 || nColumn > DIRCOL_TYPE)
        return;
    CDirListing& l = *m_pListing;
    bool bAscending = true;
    // A click on the sorted column reverses it. Another column starts ascending, with the old
    // arrow removed and the list back at the top.
    if (nColumn == l.SortColumn()) {
        bAscending = !l.SortAscending();
    } else {
        SetSortArrow(-1, l.SortColumn());
        ScrollToTopAndRedraw();
    }
    // Selection survives the reorder by row identity.
    std::vector<const DirRow*> selected;
    // Must be collected before SortRows, after which the old row numbers stand for other rows.
    for (int r : SelectedRows())
        selected.push_back(l.Row(r));
    l.SortRows(nColumn, bAscending);
    QItemSelection sel;
    for (const DirRow* p : selected) {
        const int r = l.IndexOf(p);
        // If the row selected at 2 is now at 9, row 9 is selected; a row no longer found is left
        // out.
        if (r >= 0)
            sel.select(m_pModel->index(r, 0), m_pModel->index(r, DIRCOL_COUNT - 1));
    }
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    SetSortArrow(bAscending ? 1 : 0, nColumn);
}

std::vector<int> CDirListView::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    // The selection model returns rows in no promised order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CDirListView::RedrawAllRows()
{
    viewport()->update();
    m_pFrame->PostThreadNotify(NOTIFY_SWITCH_VIEW, 1, 0);
}

void CDirListView::ScrollToTopAndRedraw()
{
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

// An intermediate call only lists; the wait cursor, the sort arrow and the column fitting are kept
// for the final one. The cursor is set and restored under the same condition, as Qt stacks
// override cursors.
void CDirListView::ListSelectDirectory(const QString& strPath, int bIntermediate)
{
    if (!bIntermediate)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pListing->ListSelectDirectory(strPath, bIntermediate);
    if (!bIntermediate) {
        SetSortArrow(1, 0);
        AutoSizeColumns();
        QApplication::restoreOverrideCursor();
    }
}

void CDirListView::SaveColumnState()
{
    if (!m_bColumnsReady)
        return;
    std::vector<int> order, widths, defaults;
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
        // Here i is a position and the entry is the column shown there; in the other two lists i
        // is the column itself.
        order.push_back(m_pHeader->logicalIndex(i));
        widths.push_back(CurrentWidth(i));
        defaults.push_back(DirColumnDefinition(i).nWidth);
    }
    const QString value = FormatColumnState(m_columns, order, widths, defaults, m_bAutoWidth);
    if (CIniFile* pIni = BrowserIniFile())
        pIni->WriteString(QString::fromLatin1(kSection), QString::fromLatin1(kKey), value);
}

void CDirListView::LoadColumnState()
{
    CIniFile* pIni = BrowserIniFile();
    if (!pIni)
        return;
    const QString value = pIni->ReadString(QString::fromLatin1(kSection), QString::fromLatin1(kKey));
    DirColumnLayout layout;
    if (value.isEmpty())
        return;
    if (!ParseColumnState(value, static_cast<int>(m_columns.size()), layout)) {
        PrintMessage("CDirListView: column state ignored: %s\n", qUtf8Printable(value));
        return;
    }
    m_bAutoWidth = layout.bAutoWidth;
    const int n = static_cast<int>(m_columns.size());
    // Done before the hiding below, where ShowColumn remembers the width a column has at that
    // moment.
    for (int c = 0; c < n; ++c)
        setColumnWidth(c, layout.aWidth[static_cast<size_t>(c)]);
    // Place the columns: by order (position -> column) or, in the older form, by position per column.
    std::vector<int> columnAt(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The list {2, 0, 1} reads differently in the two forms. In the older one column 0 goes to
        // position 2, giving the order 1, 2, 0; otherwise position 0 holds column 2, giving 2, 0,
        // 1.
        if (layout.bOlderForm)
            columnAt[static_cast<size_t>(layout.aMiddle[static_cast<size_t>(i)])] = i;
        else
            columnAt[static_cast<size_t>(i)] = layout.aMiddle[static_cast<size_t>(i)];
    }
    for (int pos = 0; pos < n; ++pos) {
        const int c = columnAt[static_cast<size_t>(pos)];
        const int v = m_pHeader->visualIndex(c);
        // Filled from the left, so each move only shifts positions that are still to be settled.
        if (v != pos)
            m_pHeader->moveSection(v, pos);
    }
    // Starts at 1 because Filename stays visible whatever was saved.
    for (int c = 1; c < n; ++c) {
        const bool bVisible = layout.aVisible[static_cast<size_t>(c)] != 0;
        if (bVisible != m_columns[static_cast<size_t>(c)].bVisible)
            ShowColumn(c, bVisible);
    }
}
