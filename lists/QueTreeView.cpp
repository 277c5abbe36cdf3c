#include "lists/QueTreeView.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QStyle>

#include "lists/ItemInfo.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "shell/Log.h"

using namespace itemlist;

namespace {
QColor ColorFromRef(COLORREF cr)
{
    return QColor(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
}
}  // namespace

const char* const kQueTreeEntryMimeType = "application/x-kt420mini-singer-entry";

namespace quetree {

QString FormatLabel(int nCount, const QString& customer)
{
    return QStringLiteral("[%1] %2").arg(nCount).arg(customer, -40);
}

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
    return entry.section(u'|', 0, 0).toInt();
}

QString LabelOfEntry(const QString& entry)
{
    const qsizetype bar = entry.indexOf(u'|');
    return bar >= 0 ? entry.mid(bar + 1) : entry;
}

int FindSinger(const QStringList& entries, const QString& singer)
{
    if (singer.isEmpty())
        return -1;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (SingerOfLabel(LabelOfEntry(entries[i])) == singer)
            return static_cast<int>(i);
    return -1;
}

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
    const bool bWas = m_bApplying;
    m_bApplying = true;
    auto* pItem = new QTreeWidgetItem(QStringList{text});
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
                    Qt::ItemIsDropEnabled);
    pItem->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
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
    const qsizetype before = std::min<qsizetype>(nFormerPosition - 1, entries.size() - 1);
    m_strPlayedSinger = quetree::SingerOfLabel(quetree::LabelOfEntry(entries[before]));
}

QString CQueTreeView::GetSelectedSinger() const
{
    const QList<QTreeWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? QString() : quetree::SingerOfLabel(sel.first()->text(0));
}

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
        if (i < pRoot->childCount()) {
            pRoot->child(static_cast<int>(i))->setText(0, label);
            pRoot->child(static_cast<int>(i))->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
        } else {
            InsertEntry(pRoot, label, bChecked);
        }
    }
    m_bApplying = false;
}

void CQueTreeView::RebuildFromQueue(const CSongList& queue, int nCode)
{
    QStringList entries;
    const int nPlayed = GetSingerEntries(nullptr, entries);
    QStringList customers;
    queue.GetCustomerList(customers, entries);
    const int nExisting = SingerCount();
    QStringList rebuilt;
    for (qsizetype i = 0; i < customers.size(); ++i) {
        const QStringList f = customers[i].split(u'|');
        const QString name = f.mid(2).join(u'|');
        int nCheck = f.value(0).toInt();
        if (i >= nExisting && nCode == 1)
            nCheck = 1;
        rebuilt << quetree::FormatEntry(nCheck, quetree::FormatLabel(f.value(1).toInt(), name));
    }
    ApplyEntries(rebuilt);
    UpdatePlayedSinger(nPlayed);
    if (QTreeWidgetItem* pRoot = RootEntry())
        pRoot->setExpanded(true);
}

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
    const QString customer = pTarget && pTarget != RootEntry() ? quetree::SingerOfLabel(pTarget->text(0)) : QString();
    // The source's class: the first 16 characters of the drag-source text without the list id.
    const QString sourceName =
        m_pServices->GetDragSourceText().left(16).section(u';', 0, 0).section(u'(', 0, 0).trimmed();
    PrintMessage("%s, Please wait...\n", "File Menu - Begin dropped.");
    const std::vector<_ITEMINFO> items = m_pServices->GetDragItems();
    int nOpened = 0;
    if (!items.empty()) {
        m_pServices->PostThreadNotify(4, 0, -1);  // the frame shows its default panel views
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (Length(it->szFileName) == 0)
                continue;  // a folder entry
            _ITEMINFO copy = *it;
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
    if (m_nItemHeight < 0)
        m_nItemHeight = fontMetrics().height() + 2;
    setStyleSheet(nPixels > 0 ? QStringLiteral("QTreeView::item { height: %1px; }").arg(m_nItemHeight + nPixels)
                              : QString());
}

void CQueTreeView::OnItemChanged(QTreeWidgetItem* pItem, int nColumn)
{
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
    while (!label.isEmpty() && label.back().isSpace())
        label.chop(1);
    m_strSelectedLabel = label;
    m_pServices->PostThreadNotify(12, 4, 0, label);
}

void CQueTreeView::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* pItem = currentItem();
    if (!pItem || pItem == RootEntry())
        return;
    auto* pData = new QMimeData;
    pData->setData(QString::fromLatin1(kQueTreeEntryMimeType), pItem->text(0).toUtf8());
    auto* pDrag = new QDrag(this);
    pDrag->setMimeData(pData);
    pDrag->exec(Qt::CopyAction | Qt::MoveAction);
}

void CQueTreeView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    const bool bOwn = pData->hasFormat(QString::fromLatin1(kQueTreeEntryMimeType));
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
        int nFrom = -1;
        for (int i = 0; i < SingerCount(); ++i)
            if (SingerAt(i)->text(0) == label)
                nFrom = i;
        const int nBefore = pTarget && pTarget->parent() == RootEntry() ? RootEntry()->indexOfChild(pTarget) : -1;
        MoveEntry(nFrom, nBefore);
        pEvent->setDropAction(Qt::IgnoreAction);  // the tree reorders itself; the source removes nothing
        pEvent->accept();
        return;
    }
    DropSongsOnEntry(pTarget);
    pEvent->acceptProposedAction();
}

void CSongList::GetCustomerList(QStringList& lines, const QStringList& entries) const
{
    lines.clear();
    QStringList names;
    std::vector<int> counts;
    for (const _ITEMINFO& item : m_items) {
        const QString customer = Text(item.szCustomer);
        const qsizetype at = names.indexOf(customer);
        if (at >= 0) {
            ++counts[static_cast<size_t>(at)];
            continue;
        }
        names << customer;
        counts.push_back(1);
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        const int p = quetree::FindSinger(entries, names[i]);
        const QString check = p >= 0 ? entries[p].section(u'|', 0, 0) : QStringLiteral("1");
        lines << QStringLiteral("%1|%2|%3").arg(check).arg(counts[static_cast<size_t>(i)]).arg(names[i]);
    }
}
