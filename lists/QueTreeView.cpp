/*
 * Keeps a tree of singers in step with the Queue's records and turns drags on it into a new order
 * or into queue-entry dialogs. Rows are written by two paths: a rebuild tallies the Queue's
 * customers and reuses rows by position, while a dragged entry goes through text lines
 * "check|label" that are reordered and written back. Each label has the form "[count] name", and
 * item data roles cache its parts so that a rebuild can compare before writing. The last-played
 * singer is kept by name, so both paths have to look up its position before they overwrite rows.
 * m_bApplying marks writes made by code, so that the itemChanged handler can tell them from a
 * user's click.
 */
#include "lists/QueTreeView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include "lists/ItemInfo.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "shell/Log.h"

using namespace itemlist;

namespace {
// A COLORREF holds red in its lowest byte, the reverse of the usual RRGGBB notation. 0x262525
// therefore gives red 0x25, green 0x25 and blue 0x26.
QColor ColorFromRef(COLORREF cr)
{
    return QColor(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}

// What an entry's data keeps beside its label: the customer it was made from, the singer its label
// names and the song count.
constexpr int kCustomerRole = Qt::UserRole + 1;
// Parsed back from the label, so trailing blanks are gone, while the customer role keeps the text
// exactly as the Queue has it. Lookups by singer use this value, and change detection uses the
// customer.
constexpr int kSingerRole = Qt::UserRole + 2;
// Lets SetEntry detect a changed song count without parsing the label.
constexpr int kCountRole = Qt::UserRole + 3;

// The entry belongs to no tree yet, so setting it up emits no itemChanged. The caller must insert
// it, which hands ownership to the tree.
QTreeWidgetItem* MakeEntry(const QString& text, bool bChecked)
{
    auto* pItem = new QTreeWidgetItem(QStringList{text});
    // ItemIsEditable is left out, so a label cannot be edited in place. That matters because the
    // singer can be read back from the label text.
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
                    Qt::ItemIsDropEnabled);
    // Qt draws a check box only once a check state is set; the checkable flag alone does not show
    // one.
    pItem->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
    return pItem;
}

// The count of a "[n] ..." label, -1 when it has none.
int CountOfLabel(const QString& label)
{
    // For "[12] Anna" the bracket is at 3, so two characters from position 1 give 12. An empty
    // "[]" has it at 1 and yields -1, as does text that is not a number.
    const qsizetype close = label.indexOf(u']');
    bool bOk = false;
    const int n = label.startsWith(u'[') && close > 1 ? label.mid(1, close - 1).toInt(&bOk) : -1;
    return bOk ? n : -1;
}
}  // namespace

const char* const kQueTreeEntryMimeType = "application/x-kt420mini-singer-entry";

namespace quetree {

QString FormatLabel(int nCount, const QString& customer)
{
    // The negative width pads on the right to 40 characters; longer names are not cut. The
    // customer is substituted last, so a "%1" inside a name stays as it is.
    return QStringLiteral("[%1] %2").arg(nCount).arg(customer, -40);
}

// "[3] Anna Maria" followed by padding gives "Anna Maria": the cut is at the first blank, so
// blanks inside the name survive. An entry for an empty customer holds just padding after the
// count and gives an empty name, which the lookups treat as no singer.
QString SingerOfLabel(const QString& label)
{
    if (!label.startsWith(u'['))
        return QString();
    const qsizetype blank = label.indexOf(u' ');
    if (blank < 0)
        return QString();
    QString name = label.mid(blank + 1);
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name;
}

QString FormatEntry(int nCheck, const QString& label)
{
    return QStringLiteral("%1|%2").arg(nCheck).arg(label);
}

int CheckOfEntry(const QString& entry)
{
    // Text that is not a number gives 0, which means unchecked.
    return entry.section(u'|', 0, 0).toInt();
}

QString LabelOfEntry(const QString& entry)
{
    // Splits at the first bar, so a name that itself contains "|" stays whole. A line without a
    // bar is taken as a label.
    const qsizetype bar = entry.indexOf(u'|');
    return bar >= 0 ? entry.mid(bar + 1) : entry;
}

int FindSinger(const QStringList& entries, const QString& singer)
{
    if (singer.isEmpty())
        return -1;
    // The comparison is exact and case-sensitive, and the first match wins.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (SingerOfLabel(LabelOfEntry(entries[i])) == singer)
            return static_cast<int>(i);
    return -1;
}

// With A checked, B unchecked and C checked, playing A starts the search at 1, skips B and returns
// C. After C, the last entry, the search starts at 0 and returns A. If A was played and neither B
// nor C is checked, the result is empty even though A is checked.
QString NextSinger(const QStringList& entries, const QString& played)
{
    if (entries.isEmpty())
        return QString();
    qsizetype start = 0;
    const int p = FindSinger(entries, played);
    if (p >= 0 && p + 1 < entries.size())
        start = p + 1;
    for (qsizetype i = start; i < entries.size(); ++i)
        if (CheckOfEntry(entries[i]) != 0)  // -1 (no check images) counts as checked
            return SingerOfLabel(LabelOfEntry(entries[i]));
    return QString();
}

}  // namespace quetree

// A null pServices is replaced by the shared null services, so the other methods can call
// m_pServices without a check.
CQueTreeView::CQueTreeView(CListFrameServices* pServices, QWidget* pParent)
    : QTreeWidget(pParent), m_pServices(pServices ? pServices : &NullListFrameServices())
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorFromRef(0x262525));
    pal.setColor(QPalette::Window, ColorFromRef(0x262525));
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    connect(this, &QTreeWidget::itemChanged, this, &CQueTreeView::OnItemChanged);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CQueTreeView::OnSelectionChanged);
}

// Repeated calls return the existing root, so callers can use this whenever they need one. The
// singer methods treat the first top-level item as the root.
QTreeWidgetItem* CQueTreeView::InsertRootEntry()
{
    if (QTreeWidgetItem* pRoot = RootEntry())
        return pRoot;
    QTreeWidgetItem* pRoot = InsertEntry(nullptr, QStringLiteral("Queue"));
    pRoot->setIcon(0, style()->standardIcon(QStyle::SP_DesktopIcon));
    pRoot->setExpanded(true);
    return pRoot;
}

QTreeWidgetItem* CQueTreeView::RootEntry() const
{
    return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
}

QTreeWidgetItem* CQueTreeView::InsertEntry(QTreeWidgetItem* pParent, const QString& text, bool bChecked)
{
    // The former value is restored rather than cleared, because ApplyEntries calls this in the
    // middle of its own guarded loop. Clearing the flag here would make the loop's next
    // check-state write look like a click.
    const bool bWas = m_bApplying;
    m_bApplying = true;
    QTreeWidgetItem* pItem = MakeEntry(text, bChecked);
    if (pParent)
        pParent->addChild(pItem);
    else
        addTopLevelItem(pItem);
    m_bApplying = bWas;
    return pItem;
}

int CQueTreeView::SingerCount() const
{
    const QTreeWidgetItem* pRoot = RootEntry();
    return pRoot ? pRoot->childCount() : 0;
}

QTreeWidgetItem* CQueTreeView::SingerAt(int n) const
{
    QTreeWidgetItem* pRoot = RootEntry();
    return pRoot && n >= 0 && n < pRoot->childCount() ? pRoot->child(n) : nullptr;
}

// The returned position counts from pFirst, not from the top of the tree. If pFirst is itself a
// top-level entry it has no parent, so the list comes back empty with -1.
int CQueTreeView::GetSingerEntries(QTreeWidgetItem* pFirst, QStringList& entries) const
{
    entries.clear();
    QTreeWidgetItem* pParent = pFirst ? pFirst->parent() : RootEntry();
    if (!pParent)
        return -1;
    const int nStart = pFirst ? pParent->indexOfChild(pFirst) : 0;
    for (int i = std::max(0, nStart); i < pParent->childCount(); ++i) {
        const QTreeWidgetItem* p = pParent->child(i);
        entries << quetree::FormatEntry(p->checkState(0) == Qt::Checked ? 1 : 0, p->text(0));
    }
    return quetree::FindSinger(entries, m_strPlayedSinger);
}

QString CQueTreeView::GetNextSinger() const
{
    QStringList entries;
    GetSingerEntries(nullptr, entries);
    return quetree::NextSinger(entries, m_strPlayedSinger);
}

// Expects the singer's position from before the entries changed. If the singer is gone, the entry
// before that place takes over, so rotation continues with whoever moved up: from former position
// 3 with four entries left, entry 2 becomes the last played. For former position 0 the missing
// name is kept, and NextSinger then starts from the top, which is the right place.
void CQueTreeView::UpdatePlayedSinger(int nFormerPosition)
{
    QStringList entries;
    const int nNow = GetSingerEntries(nullptr, entries);
    if (entries.isEmpty()) {
        m_strPlayedSinger.clear();
        return;
    }
    if (nFormerPosition < 0 || nNow >= 0 || nFormerPosition == 0)
        return;
    // Limits the position to the last entry, in case several entries disappeared at once.
    const qsizetype before = std::min<qsizetype>(nFormerPosition - 1, entries.size() - 1);
    m_strPlayedSinger = quetree::SingerOfLabel(quetree::LabelOfEntry(entries[before]));
}

QString CQueTreeView::GetSelectedSinger() const
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? QString() : quetree::SingerOfLabel(sel.first()->text(0));
}

// Writes the lines over the existing rows from the top, creating or deleting rows at the end as
// needed. Items are not moved, so a selection stays on its row instead of following a singer.
void CQueTreeView::ApplyEntries(const QStringList& entries)
{
    QTreeWidgetItem* pRoot = RootEntry();
    if (!pRoot)
        pRoot = InsertRootEntry();
    m_bApplying = true;
    while (pRoot->childCount() > entries.size())
        delete pRoot->takeChild(pRoot->childCount() - 1);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString label = quetree::LabelOfEntry(entries[i]);
        const bool bChecked = quetree::CheckOfEntry(entries[i]) != 0;
        QTreeWidgetItem* pItem = i < pRoot->childCount() ? pRoot->child(static_cast<int>(i))
                                                         : InsertEntry(pRoot, label, bChecked);
        pItem->setText(0, label);
        pItem->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
        // Only the label is known here: the next rebuild writes the entry again from its customer.
        pItem->setData(0, kCustomerRole, QVariant());
        // Set along with the label, since EntrySinger prefers this role to the text and would
        // otherwise report the row's former singer.
        pItem->setData(0, kSingerRole, quetree::SingerOfLabel(label));
        pItem->setData(0, kCountRole, CountOfLabel(label));
    }
    m_bApplying = false;
}

// Entries made by InsertEntry alone carry no roles, so the label is parsed for them.
QString CQueTreeView::EntrySinger(const QTreeWidgetItem* pItem)
{
    const QVariant v = pItem->data(0, kSingerRole);
    return v.isValid() ? v.toString() : quetree::SingerOfLabel(pItem->text(0));
}

int CQueTreeView::EntryCount(const QTreeWidgetItem* pItem)
{
    const QVariant v = pItem->data(0, kCountRole);
    return v.isValid() ? v.toInt() : CountOfLabel(pItem->text(0));
}

// Writes the label and roles only when the customer or count differs, which spares unchanged rows
// a repaint. A new entry, or one written by ApplyEntries, has no valid customer role and is
// therefore always written in full. The caller sets m_bApplying, because these writes emit
// itemChanged for entries already in the tree.
void CQueTreeView::SetEntry(QTreeWidgetItem* pItem, const QString& customer, int nCount, bool bChecked)
{
    const QVariant was = pItem->data(0, kCustomerRole);
    if (!was.isValid() || was.toString() != customer || EntryCount(pItem) != nCount) {
        const QString label = quetree::FormatLabel(nCount, customer);
        pItem->setText(0, label);
        pItem->setData(0, kCustomerRole, customer);
        pItem->setData(0, kSingerRole, quetree::SingerOfLabel(label));
        pItem->setData(0, kCountRole, nCount);
    }
    const Qt::CheckState state = bChecked ? Qt::Checked : Qt::Unchecked;
    if (pItem->checkState(0) != state)
        pItem->setCheckState(0, state);
}

// The queue is held by pointer until the rebuild runs, so it must outlive the wait; the latest one
// passed is used.
void CQueTreeView::RequestRebuild(const CSongList* pQueue, int nCode)
{
    if (!pQueue)
        return;
    const bool bQueued = m_pPendingQueue != nullptr;
    m_pPendingQueue = pQueue;
    // Code 1 sticks: notices 0, 1, 2 arriving together rebuild with code 1, while 0 then 2 rebuild
    // with code 2.
    if (nCode == 1 || m_nPendingCode != 1)
        m_nPendingCode = nCode;
    // One timer serves the whole burst. Passing this as context drops the call if the tree is
    // destroyed first.
    if (!bQueued)
        QTimer::singleShot(0, this, &CQueTreeView::FlushRebuild);
}

void CQueTreeView::FlushRebuild()
{
    // After an early flush the timer still fires, finds no pending queue and does nothing.
    if (const CSongList* pQueue = m_pPendingQueue)
        RebuildFromQueue(*pQueue, m_nPendingCode);
}

void CQueTreeView::RebuildFromQueue(const CSongList& queue, int nCode)
{
    // Cleared first, so a direct rebuild also settles a waiting request.
    m_pPendingQueue = nullptr;
    m_nPendingCode = 0;
    QTreeWidgetItem* pRoot = RootEntry();
    if (!pRoot)
        pRoot = InsertRootEntry();
    // Each former singer's check (from the first entry naming it) and the last-played position.
    const int nExisting = pRoot->childCount();
    // Checks and the played position are gathered before any row is written. Rows are reused by
    // position, so a row may name a different singer afterwards.
    QHash<QString, bool> checkOf;
    checkOf.reserve(nExisting);
    int nPlayed = -1;
    for (int i = 0; i < nExisting; ++i) {
        const QTreeWidgetItem* p = pRoot->child(i);
        const QString singer = EntrySinger(p);
        if (singer.isEmpty())
            continue;
        if (!checkOf.contains(singer))
            checkOf.insert(singer, p->checkState(0) == Qt::Checked);
        if (nPlayed < 0 && singer == m_strPlayedSinger)
            nPlayed = i;
    }
    // The Queue's customers in order of first appearance, with their song counts.
    QHash<QString, int> positionOf;
    std::vector<std::pair<QString, int>> customers;
    for (const _ITEMINFO& item : queue.Items()) {
        QString customer = Text(item.szCustomer);
        const auto it = positionOf.constFind(customer);
        if (it != positionOf.constEnd()) {
            ++customers[static_cast<size_t>(it.value())].second;
            continue;
        }
        // Must come before the append: it copies the name that the next line moves away, and the
        // size at this point is the index the new customer will get.
        positionOf.insert(customer, static_cast<int>(customers.size()));
        customers.emplace_back(std::move(customer), 1);
    }
    m_bApplying = true;
    while (pRoot->childCount() > static_cast<int>(customers.size()))
        delete pRoot->takeChild(pRoot->childCount() - 1);
    QList<QTreeWidgetItem*> added;
    bool bPlayedThere = false;
    for (size_t i = 0; i < customers.size(); ++i) {
        const auto& [name, nCount] = customers[i];
        // Under code 1 a row beyond the former count is checked outright. Otherwise the check
        // follows the singer's name to whatever row it now has, and a name not seen before starts
        // checked.
        const bool bChecked = (static_cast<int>(i) >= nExisting && nCode == 1) || checkOf.value(name, true);
        QTreeWidgetItem* pItem = static_cast<int>(i) < pRoot->childCount() ? pRoot->child(static_cast<int>(i))
                                                                           : added.emplace_back(MakeEntry({}, true));
        SetEntry(pItem, name, nCount, bChecked);
        bPlayedThere = bPlayedThere || (!m_strPlayedSinger.isEmpty() && EntrySinger(pItem) == m_strPlayedSinger);
    }
    // New entries are filled while outside the tree and inserted in one step, which also keeps
    // childCount() constant during the loop above.
    if (!added.isEmpty())
        pRoot->addChildren(added);
    m_bApplying = false;
    // The last-played singer stays valid: gone from the Queue, the entry before its place takes over.
    if (customers.empty())
        m_strPlayedSinger.clear();
    else if (nPlayed > 0 && !bPlayedThere)
        m_strPlayedSinger = EntrySinger(pRoot->child(std::min(nPlayed - 1, pRoot->childCount() - 1)));
    pRoot->setExpanded(true);
}

// Works on the text lines and writes them back in the new order. A negative or too large nFrom, or
// a list of fewer than two entries, changes nothing and posts no notice.
bool CQueTreeView::MoveEntry(int nFrom, int nBefore)
{
    QStringList entries;
    const int nPlayed = GetSingerEntries(nullptr, entries);
    if (entries.size() <= 1 || nFrom < 0 || nFrom >= entries.size())
        return false;
    const QString moved = entries.takeAt(nFrom);
    int nAt = 0;
    if (nBefore >= 0) {
        // The target's position once the dragged entry is out of the list.
        nAt = nBefore > nFrom ? nBefore - 1 : nBefore;
        nAt = std::clamp(nAt, 0, static_cast<int>(entries.size()));
    }
    entries.insert(nAt, moved);
    ApplyEntries(entries);
    m_pServices->PostThreadNotify(12, 5, 0);
    UpdatePlayedSinger(nPlayed);
    return true;
}

int CQueTreeView::DropSongsOnEntry(QTreeWidgetItem* pTarget)
{
    // The root and a null target give an empty customer, so the dialogs open without a singer.
    const QString customer = pTarget && pTarget != RootEntry() ? quetree::SingerOfLabel(pTarget->text(0)) : QString();
    // The source's class: the first 16 characters of the drag-source text without the list id.
    const QString sourceName =
        m_pServices->GetDragSourceText().left(16).section(u';', 0, 0).section(u'(', 0, 0).trimmed();
    PrintMessage("%s, Please wait...\n", "File Menu - Begin dropped.");
    // The records come from the frame services, not from the drop's mime data, and are held in a
    // local vector while the dialogs run.
    const std::vector<_ITEMINFO> items = m_pServices->GetDragItems();
    int nOpened = 0;
    if (!items.empty()) {
        m_pServices->PostThreadNotify(4, 0, -1);  // the frame shows its default panel views
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (Length(it->szFileName) == 0)
                continue;  // a folder entry
            _ITEMINFO copy = *it;
            // The copy drops the source record's pointers, so the new queue entry does not refer
            // to objects attached to the dragged one.
            copy.pObject = nullptr;
            copy.pBlock = nullptr;
            SetText(copy.szCustomer, customer);
            if (m_pServices->OpenQueueEntryDialog(sourceName, QString(), &copy))
                ++nOpened;
        }
    }
    PrintMessage("%s, Please wait...\n", "File Menu - End dropped.");
    return nOpened;
}

void CQueTreeView::SetExtraItemHeight(int nPixels)
{
    // Measured once and kept, so repeated calls do not add up: with a base of 18, extras of 4 and
    // then 6 give 22 and 24. Zero or less removes the style sheet and restores the default height.
    if (m_nItemHeight < 0)
        m_nItemHeight = fontMetrics().height() + 2;
    setStyleSheet(nPixels > 0 ? QStringLiteral("QTreeView::item { height: %1px; }").arg(m_nItemHeight + nPixels)
                              : QString());
}

void CQueTreeView::OnItemChanged(QTreeWidgetItem* pItem, int nColumn)
{
    // itemChanged is also emitted for text and data written by code; those writes set the flag and
    // end here.
    if (m_bApplying || !pItem)
        return;
    // The children follow a clicked entry's box; a click also brings back the frame's default panels.
    SetChildrenChecked(pItem, pItem->checkState(0) == Qt::Checked);
    m_pServices->PostThreadNotify(4, 0, -1);
}

void CQueTreeView::SetChildrenChecked(QTreeWidgetItem* pItem, bool bChecked)
{
    m_bApplying = true;
    for (int i = 0; i < pItem->childCount(); ++i) {
        pItem->child(i)->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
        SetChildrenChecked(pItem->child(i), bChecked);
    }
    m_bApplying = false;
}

void CQueTreeView::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
    QString label = sel.isEmpty() ? QString() : sel.first()->text(0);
    // Removes the label's padding, so "[3] Anna" is stored and posted without its trailing blanks.
    // Clearing the selection posts an empty label.
    while (!label.isEmpty() && label.back().isSpace())
        label.chop(1);
    m_strSelectedLabel = label;
    m_pServices->PostThreadNotify(12, 4, 0, label);
}

// Replaces Qt's own drag, which would remove the dragged row after a move. The reordering is done
// in dropEvent instead.
void CQueTreeView::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* pItem = currentItem();
    if (!pItem || pItem == RootEntry())
        return;
    auto* pData = new QMimeData;
    // The label is sent with its padding, because dropEvent finds the entry by comparing the
    // complete text.
    pData->setData(QString::fromLatin1(kQueTreeEntryMimeType), pItem->text(0).toUtf8());
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(pData);
    pDrag->exec(Qt::CopyAction | Qt::MoveAction);
}

void CQueTreeView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    const bool bOwn = pData->hasFormat(QString::fromLatin1(kQueTreeEntryMimeType));
    // An entry dragged from another tree is refused, since its label means nothing here. Lists'
    // records and file URLs are accepted.
    if ((bOwn && pEvent->source() == this) ||
        (!bOwn && (pData->hasFormat(QString::fromLatin1(kListItemsMimeType)) || pData->hasUrls())))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CQueTreeView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    const QPoint pos = pEvent->position().toPoint();
    QTreeWidgetItem* pItem = itemAt(pos);
    if (pItem)
        pItem->setExpanded(true);
    m_pDropHilight = pItem;
    // NoUpdate moves the current item along with the cursor but leaves the selection alone, so no
    // selection notice is posted during the drag.
    if (pItem)
        setCurrentItem(pItem, 0, QItemSelectionModel::NoUpdate);
    // Scrolls while the cursor is within 10 pixels of an edge.
    const QRect r = viewport()->rect();
    if (pos.y() < 10)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 1);
    else if (pos.y() > r.height() - 10)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + 1);
    if (pos.x() < 10)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - 1);
    else if (pos.x() > r.width() - 10)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + 1);
    pEvent->acceptProposedAction();
}

void CQueTreeView::dropEvent(QDropEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    QTreeWidgetItem* pTarget = itemAt(pEvent->position().toPoint());
    m_pDropHilight = nullptr;
    if (pData->hasFormat(QString::fromLatin1(kQueTreeEntryMimeType))) {
        if (pEvent->source() != this) {
            pEvent->ignore();
            return;
        }
        const QString label = QString::fromUtf8(pData->data(QString::fromLatin1(kQueTreeEntryMimeType)));
        // The source entry is found by its label, as the current item has followed the cursor
        // since the drag began. If a rebuild changed that label meanwhile, nFrom stays -1 and
        // MoveEntry does nothing.
        int nFrom = -1;
        for (int i = 0; i < SingerCount(); ++i)
            if (SingerAt(i)->text(0) == label)
                nFrom = i;
        // A drop on the root or on empty space gives -1, which moves the entry to the top.
        const int nBefore = pTarget && pTarget->parent() == RootEntry() ? RootEntry()->indexOfChild(pTarget) : -1;
        MoveEntry(nFrom, nBefore);
        pEvent->setDropAction(Qt::IgnoreAction);  // the tree reorders itself; the source removes nothing
        pEvent->accept();
        return;
    }
    DropSongsOnEntry(pTarget);
    pEvent->acceptProposedAction();
}

// Builds one line "check|count|customer" per customer, in order of first appearance. Records for
// Anna, Ben, Anna with the entry "0|[1] Ben" give "1|2|Anna" and "0|1|Ben"; a customer without an
// entry counts as checked. The two lists must be different objects, because lines is cleared
// before entries is read.
void CSongList::GetCustomerList(QStringList& lines, const QStringList& entries) const
{
    lines.clear();
    QHash<QString, int> positionOf;
    QStringList names;
    std::vector<int> counts;
    for (const _ITEMINFO& item : m_items) {
        const QString customer = Text(item.szCustomer);
        const auto it = positionOf.constFind(customer);
        if (it != positionOf.constEnd()) {
            ++counts[static_cast<size_t>(it.value())];
            continue;
        }
        positionOf.insert(customer, static_cast<int>(names.size()));
        names << customer;
        counts.push_back(1);
    }
    // Each singer's check from the first entry naming it.
    QHash<QString, QString> checkOf;
    for (const QString& entry : entries) {
        const QString singer = quetree::SingerOfLabel(quetree::LabelOfEntry(entry));
        if (!singer.isEmpty() && !checkOf.contains(singer))
            checkOf.insert(singer, entry.section(u'|', 0, 0));
    }
    for (qsizetype i = 0; i < names.size(); ++i)
        lines << QStringLiteral("%1|%2|%3")
                     .arg(checkOf.value(names[i], QStringLiteral("1")))
                     .arg(counts[static_cast<size_t>(i)])
                     .arg(names[i]);
}
