/*
 * Shows the karaoke views, the media sources and the drives as one tree, and turns a selected node
 * into calls on the frame or the list. Each node carries a role, plus a view index or a drive root
 * where needed, and GetItemPath joins the node texts into the path that OnSelChanged dispatches
 * on. SelectPath walks a path level by level; selecting each node runs OnSelChanged, and the list
 * can answer through the hooks set in SetBrowserList by adding child nodes for the next level.
 * m_bPathFollows and m_strPendingListFile carry the state of that walk into the handlers. The
 * karaoke root has to be the first top-level node, because several methods find it by position.
 */
#include "browser/tree/DirTreeView.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QUrl>

#include "browser/list/DirListView.h"
#include "shell/Log.h"
#include "shell/ProcessHelpers.h"
#include "shell/TunedeckApp.h"

// The position in this table is the view index stored in a node and handed to the frame, so the
// cases in HandleKaraokeNode and the k <= 2 test in DropFiles depend on this order.
const char* const kKaraokeNodes[8] = {"Playlist", "Picture",   "Message", "History",
                                      "Homepage", "Interlude", "Contest", "Advertisement"};

namespace {

int RoleOf(const QTreeWidgetItem* p)
{
    // A null item gives -1, so callers can compare roles without a null check.
    return p ? p->data(0, DirNodeRoleData).toInt() : -1;
}

QIcon NodeIcon(int nImage)
{
    QIcon icon = CShGetFileInfo::GetIcon(nImage);
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(nImage == -2 ? QStyle::SP_DesktopIcon : QStyle::SP_DirIcon);
    return icon;
}

constexpr int kDesktopIcon = -2;

// Pre-order successor, wrapping to the first top-level node at the end.
QTreeWidgetItem* NextPreOrder(const QTreeWidget* pTree, QTreeWidgetItem* p)
{
    if (!p)
        return pTree->topLevelItemCount() ? pTree->topLevelItem(0) : nullptr;
    if (p->childCount())
        return p->child(0);
    // With no children left to enter, climbs until some ancestor has a next sibling. Running out
    // of ancestors means the last node was reached, and the walk wraps to the top.
    while (p) {
        QTreeWidgetItem* parent = p->parent();
        const int n = parent ? parent->indexOfChild(p) : pTree->indexOfTopLevelItem(p);
        const int count = parent ? parent->childCount() : pTree->topLevelItemCount();
        if (n + 1 < count)
            return parent ? parent->child(n + 1) : pTree->topLevelItem(n + 1);
        p = parent;
    }
    return pTree->topLevelItemCount() ? pTree->topLevelItem(0) : nullptr;
}

}  // namespace

QTreeWidgetItem* TreeInsertChild(QTreeWidget* pTree, QTreeWidgetItem* pParent, const QString& strText, int nImage,
                                 int nSelectedImage, QTreeWidgetItem* pInsertAfter, DirNodeRole role)
{
    Q_UNUSED(nSelectedImage);
    auto* item = new QTreeWidgetItem(QStringList{strText});
    item->setIcon(0, NodeIcon(nImage));
    item->setData(0, DirNodeRoleData, static_cast<int>(role));
    if (pParent) {
        // Without pInsertAfter the item goes last. A pInsertAfter that is not a child of pParent
        // gives index -1, so the item goes first.
        const int at = pInsertAfter ? pParent->indexOfChild(pInsertAfter) + 1 : pParent->childCount();
        pParent->insertChild(at, item);
    } else {
        const int at = pInsertAfter ? pTree->indexOfTopLevelItem(pInsertAfter) + 1 : pTree->topLevelItemCount();
        pTree->insertTopLevelItem(at, item);
    }
    return item;
}

namespace {
// Each row as high as the style makes it, plus the tree's extra pixels.
class CTreeRowDelegate : public QStyledItemDelegate {
public:
    explicit CTreeRowDelegate(CDirTreeView* pTree) : QStyledItemDelegate(pTree), m_pTree(pTree) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Read at each size request, so a new height needs just a fresh layout and no new
        // delegate.
        size.rheight() += m_pTree->ItemHeightExtra();
        return size;
    }

private:
    const CDirTreeView* m_pTree;
};
}  // namespace

void CDirTreeView::ApplyItemHeight()
{
    // These defaults apply when there is no application object. Otherwise its settings decide,
    // with the extra held to 0..32 pixels: 50 becomes 32, and a zero switch gives 0 whatever the
    // extra is.
    int bOn = 1, nExtra = 8;
    if (CTunedeckApp* pApp = TheApp()) {
        bOn = pApp->m_nTreeItemHeight;
        nExtra = pApp->m_nTreeItemHeight2;
    }
    const int nNew = bOn ? std::clamp(nExtra, 0, 32) : 0;
    // An unchanged value skips the layout, which would otherwise measure the rows again for
    // nothing.
    if (nNew == m_nItemExtra)
        return;
    m_nItemExtra = nNew;
    scheduleDelayedItemsLayout();
}

// Without a frame the tree talks to its own m_ownFrame, so the handlers can use m_pFrame without a
// null check.
CDirTreeView::CDirTreeView(CBrowserFrameServices* pFrame, QWidget* pParent)
    : QTreeWidget(pParent), m_pFrame(pFrame ? pFrame : &m_ownFrame)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setAcceptDrops(true);
    setDragEnabled(false);
    setDropIndicatorShown(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(0x25, 0x25, 0x26));
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    // Every change of selection arrives here, by mouse, by keyboard or by setCurrentItem in code.
    // SelectPath relies on the handler having finished when setCurrentItem returns.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CDirTreeView::OnSelChanged);
    setItemDelegate(new CTreeRowDelegate(this));
    ApplyItemHeight();
}

void CDirTreeView::SetBrowserList(CDirListView* pList)
{
    m_pList = pList;
    if (!pList)
        return;
    // The hooks capture this tree, so it must still exist whenever the list calls one of them.
    pList->Listing().m_fnMirrorFolders = [this](const QStringList& names) { MirrorFolders(names); };
    pList->Listing().m_fnMirrorNewFolder = [this](const QString& name) { MirrorNewFolder(name); };
    pList->m_fnSelectTreePath = [this](const QString& path) { SelectPath(path); };
    // Looks at the direct children of the current node, which stands for the listed folder. The
    // match is exact in case, the first one wins, and no selection gives null.
    auto child = [this](const QString& name) -> QTreeWidgetItem* {
        QTreeWidgetItem* sel = currentItem();
        for (int i = 0; sel && i < sel->childCount(); ++i)
            if (sel->child(i)->text(0) == name)
                return sel->child(i);
        return nullptr;
    };
    pList->m_fnRemoveFolderNode = [this, child](const QString& name) {
        if (QTreeWidgetItem* sel = currentItem())
            sel->setExpanded(true);
        // Deleting an item also takes it and its subtree out of the tree; a name without a node
        // gives null, which delete accepts.
        delete child(name);
    };
    pList->Listing().m_fnRenameFolderNode = [child](const QString& oldName, const QString& newName) {
        if (QTreeWidgetItem* c = child(oldName))
            c->setText(0, newName);
    };
}

// ---- nodes ----

void CDirTreeView::AddKaraokeRoot()
{
    QTreeWidgetItem* root = TreeInsertChild(this, nullptr, QStringLiteral("ZEMO Karaoke"), kDesktopIcon, kDesktopIcon,
                                            nullptr, NODE_KARAOKE_ROOT);
    // Stops before the advertisement entry, which ShowAdvertisementNode adds and removes on its
    // own.
    for (int k = 0; k < KARAOKE_ADVERTISEMENT; ++k) {
        QTreeWidgetItem* c = TreeInsertChild(this, root, QString::fromLatin1(kKaraokeNodes[k]), kDesktopIcon,
                                             kDesktopIcon, nullptr, NODE_KARAOKE_VIEW);
        c->setData(0, DirNodeIndexData, k);
    }
    root->setExpanded(true);
}

void CDirTreeView::ShowAdvertisementNode(int bOn)
{
    QTreeWidgetItem* root = topLevelItemCount() ? topLevelItem(0) : nullptr;
    if (!root)
        return;
    // Looking for the node first makes repeated calls harmless: switching on twice adds one node,
    // and switching off without a node does nothing.
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == QLatin1String(kKaraokeNodes[KARAOKE_ADVERTISEMENT]))
            found = root->child(i);
    if (bOn && !found) {
        QTreeWidgetItem* c = TreeInsertChild(this, root, QString::fromLatin1(kKaraokeNodes[KARAOKE_ADVERTISEMENT]),
                                             kDesktopIcon, kDesktopIcon, nullptr, NODE_KARAOKE_VIEW);
        c->setData(0, DirNodeIndexData, KARAOKE_ADVERTISEMENT);
    } else if (!bOn && found) {
        delete found;
    }
}

void CDirTreeView::AddSourceRoots(int nCloudSet)
{
    auto root = [this](const char* text) {
        return TreeInsertChild(this, nullptr, QString::fromLatin1(text), kDesktopIcon, kDesktopIcon, nullptr,
                               NODE_SOURCE_ROOT);
    };
    root("My Server");
    // A bit set: 1 adds the first cloud node, 2 the second, 3 both. With 0 the cloud root is left
    // out altogether.
    if (nCloudSet != 0) {
        QTreeWidgetItem* cloud = root("My Cloud");
        const int nText = CShGetFileInfo::GetIconIndex(QStringLiteral("README.txt"));
        if (nCloudSet & 1)
            TreeInsertChild(this, cloud, QStringLiteral("Karaoke Cloud"), nText, nText, nullptr, NODE_CLOUD);
        if (nCloudSet & 2)
            TreeInsertChild(this, cloud, QStringLiteral("Starlane Karaoke"), nText, nText, nullptr, NODE_CLOUD);
        cloud->setExpanded(true);
    }
    // These texts also serve as keys: OnSelChanged compares the start of the path with them, and
    // FindTopLevel and DropFiles look for the exact text.
    root("My Record");
    root("My Playlist");
    root("My Documents");
    root("My Computer");
}

QTreeWidgetItem* CDirTreeView::FindTopLevel(const QString& strText) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(0) == strText)
            return topLevelItem(i);
    return nullptr;
}

void CDirTreeView::AddDriveNode(const QString& strRoot)
{
    QTreeWidgetItem* computer = FindTopLevel(QStringLiteral("My Computer"));
    const int nIcon = CShGetFileInfo::GetIconIndex(strRoot.endsWith(u'/') ? strRoot : strRoot + u'/');
    // Without a "My Computer" node the parent is null and the drive becomes a top-level node.
    QTreeWidgetItem* item = TreeInsertChild(this, computer, CDirListing::DriveRowText(strRoot), nIcon, nIcon, nullptr,
                                            NODE_DRIVE);
    // The root is kept apart from the shown text, which may carry a label. GetItemPath, SelectPath
    // and RemoveDriveNode all read this value.
    item->setData(0, DirNodeRootData, strRoot);
    if (computer)
        computer->sortChildren(0, Qt::AscendingOrder);
}

void CDirTreeView::RemoveDriveNode(const QString& strRoot)
{
    QTreeWidgetItem* computer = FindTopLevel(QStringLiteral("My Computer"));
    if (!computer)
        return;
    for (int i = 0; i < computer->childCount(); ++i) {
        QTreeWidgetItem* c = computer->child(i);
        if (RoleOf(c) == NODE_DRIVE && c->data(0, DirNodeRootData).toString() == strRoot) {
            // Returning at once matters, because the deletion changes the child count and the
            // indexes the loop runs on.
            delete c;
            return;
        }
    }
}

void CDirTreeView::UpdateDrives()
{
    if (!m_pList)
        return;
    QStringList added, removed;
    m_pList->Listing().UpdateDrives(&added, &removed);
    // Removals go first, so a root that is in both lists ends up with one fresh node.
    for (const QString& r : removed)
        RemoveDriveNode(r);
    for (const QString& r : added)
        AddDriveNode(r);
}

void CDirTreeView::MirrorFolders(const QStringList& arrNames)
{
    QTreeWidgetItem* sel = currentItem();
    if (!sel)
        return;
    QTreeWidgetItem* computer = FindTopLevel(QStringLiteral("My Computer"));
    const bool bDrives = sel == computer;
    // Taken once before the loop: a node that starts empty is filled without any search for
    // duplicates. Children that are not in arrNames stay where they are.
    const bool bHadChildren = sel->childCount() > 0;
    for (const QString& name : arrNames) {
        if (bHadChildren) {
            bool bFound = false;
            // Only the node's own children count: a folder of the same name elsewhere in the tree is
            // another folder.
            for (int i = 0; i < sel->childCount() && !bFound; ++i) {
                QTreeWidgetItem* c = sel->child(i);
                // A drive also matches by the row text worked out now from its root, so a node
                // whose shown text is out of date does not get a second one beside it.
                bFound = c->text(0) == name ||
                         (bDrives && RoleOf(c) == NODE_DRIVE &&
                          CDirListing::DriveRowText(c->data(0, DirNodeRootData).toString()) == name);
            }
            if (bFound)
                continue;
        }
        if (bDrives) {
            // Drive rows carry "<root> (<label>)"; the node keeps the root itself.
            const QString root = name.section(QStringLiteral(" ("), 0, 0);
            // For "/media/disc (Music)" the stored root is "/media/disc"; a name without " (" is
            // used whole.
            QTreeWidgetItem* item = TreeInsertChild(this, sel, name, CShGetFileInfo::GetIconIndex(root + u'/'), 0,
                                                    nullptr, NODE_DRIVE);
            item->setData(0, DirNodeRootData, root);
        } else {
            TreeInsertChild(this, sel, name, -1, -1);
        }
    }
}

void CDirTreeView::MirrorNewFolder(const QString& strName)
{
    if (QTreeWidgetItem* sel = currentItem())
        TreeInsertChild(this, sel, strName, -1, -1);
}

// ---- paths ----

QString CDirTreeView::GetItemPath(QTreeWidgetItem* pItem) const
{
    QString acc;
    // Climbs from the node to the top and puts each text in front. A drive adds its root instead
    // of its text, so "home" below the drive "/" gives "My Computer\/\home".
    for (QTreeWidgetItem* p = pItem; p; p = p->parent()) {
        const QString text = RoleOf(p) == NODE_DRIVE ? p->data(0, DirNodeRootData).toString() : p->text(0);
        acc = text + u'\\' + acc;
    }
    if (acc.endsWith(u'\\'))
        acc.chop(1);
    return acc;
}

QString CDirTreeView::GetSelectedPath() const
{
    return currentItem() ? GetItemPath(currentItem()) : QString();
}

QTreeWidgetItem* CDirTreeView::FindItemByText(const QString& strText, QTreeWidgetItem* pStart) const
{
    QTreeWidgetItem* start = pStart ? pStart : currentItem();
    QTreeWidgetItem* p = NextPreOrder(this, start);
    const QTreeWidgetItem* first = p;
    // The start node itself is not tested, so repeated calls step from one match to the next. When
    // the start is the sole match the result is null.
    while (p && p != start) {
        if (p->text(0) == strText)
            return p;
        p = NextPreOrder(this, p);
        if (p == first)
            break;  // no start node in the walk: one full round
    }
    return nullptr;
}

void CDirTreeView::SelectPath(QString strPath)
{
    if (strPath.isEmpty())
        return;
    // Drops a list file from an earlier call, so that it cannot open in a view selected on this
    // walk.
    m_strPendingListFile.clear();
    const bool bComputer = strPath.left(11).compare(QStringLiteral("My Computer"), Qt::CaseInsensitive) == 0;
    if (!bComputer) {
        // A list file follows the node path: an absolute path right after the node's "/", or a drive path.
        const qsizetype nAbsolute = strPath.indexOf(QStringLiteral("//"));
        const qsizetype colon = strPath.indexOf(u':');
        if (nAbsolute >= 0) {
            // "ZEMO Karaoke/Playlist//home/a.lst" has its "//" at 21: the list file becomes
            // "/home/a.lst" and the node path "ZEMO Karaoke/Playlist".
            m_strPendingListFile = strPath.mid(nAbsolute + 1);
            strPath = strPath.left(nAbsolute);
        } else if (colon > 0) {
            // The drive letter stands just before the colon and a separator before that. In "ZEMO
            // Karaoke/Playlist/C:/a.lst" the colon is at 23, so the file starts at 22 and the node
            // path keeps 21 characters.
            m_strPendingListFile = strPath.mid(colon - 1);
            strPath = strPath.left(std::max<qsizetype>(colon - 2, 0));
        }
    }
    // Done after the list file is cut off, so that file keeps its own separators.
    strPath.replace(u'\\', u'/');
    // "My Computer//" names the root volume ("/" after the node's separator), not "My Computer" itself.
    const bool bRootVolume = bComputer && strPath.size() > 12 && strPath.mid(11).count(u'/') == strPath.size() - 11;
    // From here on node is the first sibling of the level being searched, and pos is the place in
    // strPath reached so far.
    QTreeWidgetItem* node = topLevelItemCount() ? topLevelItem(0) : nullptr;
    int nLevel = 0;
    qsizetype pos = 0;
    while (node && pos < strPath.size()) {
        while (pos < strPath.size() && strPath[pos] == u'/')
            ++pos;
        // Nothing but separators left normally ends the walk. "My Computer//" is the exception: at
        // level 1 its remainder is empty, yet the root volume still has to be matched.
        if (pos >= strPath.size() && !(bRootVolume && nLevel == 1))
            break;
        QTreeWidgetItem* match = nullptr;
        qsizetype next;
        if (nLevel == 1 && bComputer) {
            // Below "My Computer" the first level is a volume: the longest mount point that holds the
            // rest of the path.
            const QString rest = QDir::cleanPath(u'/' + strPath.mid(pos));
            // With drives "/" and "/home", the rest "/home/user" fits both, and "/home" wins with
            // 5 characters against 1. Adding a slash in the test keeps "/home2" from counting as
            // part of "/home".
            qsizetype best = -1;
            for (QTreeWidgetItem* s = node; s;
                 s = s->parent() ? s->parent()->child(s->parent()->indexOfChild(s) + 1) : nullptr) {
                if (RoleOf(s) != NODE_DRIVE)
                    continue;
                const QString root = QDir::cleanPath(s->data(0, DirNodeRootData).toString());
                const bool bHolds = root == QStringLiteral("/") || rest == root || rest.startsWith(root + u'/');
                if (bHolds && root.size() > best) {
                    best = root.size();
                    match = s;
                }
            }
            if (!match)
                break;
            // Skip the characters of the mount point in the (slash-cleaned) rest.
            const QString root = QDir::cleanPath(match->data(0, DirNodeRootData).toString());
            const QString tail = root == QStringLiteral("/") ? rest.mid(1) : rest.mid(root.size() + 1);
            // The mount point may span several components, so the path is rebuilt without it. "My
            // Computer//home/user" with drive "/home" has pos 13 and becomes "My
            // Computer////user"; next is 14, and the slash there is skipped in the next round.
            strPath = strPath.left(pos) + QStringLiteral("//") + tail;  // the component ends here
            next = pos + 1;
        } else {
            next = strPath.indexOf(u'/', pos);
            if (next < 0)
                next = strPath.size();
            const QString component = strPath.mid(pos, next - pos);
            // Goes through the siblings from the first one and takes the first whose text equals
            // the component, ignoring case.
            for (QTreeWidgetItem* s = node; s;) {
                if (s->text(0).compare(component, Qt::CaseInsensitive) == 0) {
                    match = s;
                    break;
                }
                QTreeWidgetItem* parent = s->parent();
                const int i = parent ? parent->indexOfChild(s) : indexOfTopLevelItem(s);
                const int count = parent ? parent->childCount() : topLevelItemCount();
                s = i + 1 < count ? (parent ? parent->child(i + 1) : topLevelItem(i + 1)) : nullptr;
            }
            if (!match)
                break;
        }
        pos = next;
        // More follows when anything but separators is left.
        bool bMore = false;
        for (qsizetype k = pos; k < strPath.size() && !bMore; ++k)
            bMore = strPath[k] != u'/';
        // Has to be set before the selection below, since OnSelChanged passes it on to the list or
        // the frame while setCurrentItem is still running.
        m_bPathFollows = bMore;
        setCurrentItem(match);  // runs the selection handler now
        match->setExpanded(true);
        // Read after the selection, because the handler may just have added the children through
        // MirrorFolders. Without children the walk ends and the deepest match stays selected.
        node = match->childCount() ? match->child(0) : nullptr;
        ++nLevel;
    }
    // The breaks above lead here too, so a path that was found in part also leaves no walk state
    // behind for the next click.
    m_bPathFollows = false;
    m_strLastPath = strPath;
    m_strPendingListFile.clear();
}

void CDirTreeView::SelectKaraokeNode(int nIndex)
{
    QTreeWidgetItem* root = topLevelItemCount() ? topLevelItem(0) : nullptr;
    if (!root || nIndex < 0 || nIndex > KARAOKE_ADVERTISEMENT)
        return;
    // A view without a node, such as the advertisement while it is switched off, leaves the
    // selection alone.
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0).compare(QLatin1String(kKaraokeNodes[nIndex]), Qt::CaseInsensitive) == 0) {
            setCurrentItem(root->child(i));
            return;
        }
}

// ---- selection ----

void CDirTreeView::HandleKaraokeNode(int nIndex)
{
    m_pFrame->ShowKaraokeView(nIndex);
    switch (nIndex) {
    case 0:  // Playlist
    case 1:  // Picture
    case 2:  // Message
    case 5:  // Interlude
    case KARAOKE_ADVERTISEMENT:
        // The list file is set during SelectPath and cleared at its end, so a plain click just
        // shows the view.
        if (!m_strPendingListFile.isEmpty())
            m_pFrame->OpenKaraokeList(nIndex, m_strPendingListFile, m_bPathFollows);
        break;
    default: break;
    }
}

void CDirTreeView::OnSelChanged()
{
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    // Override cursors form a stack, so each path from here has to reach the restore at the end;
    // the early return stands before this line.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = GetItemPath(item);
    auto begins = [&path](const char* s) { return path.startsWith(QLatin1String(s), Qt::CaseInsensitive); };
    const bool bShown = m_pFrame->IsLowerRowShown();
    // The path begins with the top-level text, so a folder called "My Server" on a drive still
    // counts as "My Computer".
    if (begins("My Server")) {
        if (bShown)
            m_pFrame->ShowLowerView(3);
    } else if (begins("My Cloud")) {
        if (bShown)
            m_pFrame->ShowLowerView(path.contains(QStringLiteral("Starlane Karaoke")) ? 5 : 4);
    } else if (begins("My Playlist")) {
        if (bShown) {
            m_pFrame->ShowLowerView(1);
            const qsizetype paren = path.indexOf(u'(');
            // Takes the number in the first parentheses: "My Playlist\Party (12)" gives 12 and
            // selects 1. No parentheses or no number gives 0, and nothing is selected.
            const int n = paren >= 0 ? path.mid(paren + 1).section(u')', 0, 0).toInt() : 0;
            if (n != 0)
                m_pFrame->SelectPersonalPlaylist(n - 11);
        }
    } else if (begins("My Record")) {
        m_pFrame->SelectExtraView(2);
    } else if (begins("My Documents") || begins("My Computer")) {
        m_pFrame->SelectExtraView(0);
        if (m_pList)
            m_pList->ListSelectDirectory(path, m_bPathFollows ? 1 : 0);
        if (!item->isExpanded())
            item->setExpanded(true);
    } else {
        const int role = RoleOf(item);
        // The karaoke root has another role, so selecting it changes no view.
        if (role == NODE_KARAOKE_VIEW)
            HandleKaraokeNode(item->data(0, DirNodeIndexData).toInt());
    }
    QApplication::restoreOverrideCursor();
}

// ---- drops ----

int CDirTreeView::DropFiles(QTreeWidgetItem* pItem, const QStringList& arrFiles, bool bMove)
{
    // 0 means there was no node or no file. Every other case returns 1, even for a node that takes
    // no files.
    if (!pItem || arrFiles.isEmpty())
        return 0;
    const int role = RoleOf(pItem);
    if (role == NODE_SOURCE_ROOT && pItem->text(0) == QStringLiteral("My Computer")) {
        // The files go to the folder the list shows at the moment. This is the one target that
        // uses bMove.
        m_pFrame->CopyFilesToListedFolder(arrFiles, bMove);
        return 1;
    }
    if (role == NODE_SOURCE_ROOT && pItem->text(0) == QStringLiteral("My Server")) {
        setCurrentItem(pItem);  // the library shows the songs as they come in
        m_pFrame->DropOnLibrary(arrFiles);
        return 1;
    }
    if (role != NODE_KARAOKE_VIEW)
        return 1;
    const int k = pItem->data(0, DirNodeIndexData).toInt();
    // Selecting the node shows its view through OnSelChanged. The advertisement view is shown
    // directly instead, and the current selection stays.
    if (k != KARAOKE_ADVERTISEMENT)
        setCurrentItem(pItem);
    else
        m_pFrame->ShowKaraokeView(k);
    if (k <= 2)  // Playlist, Picture and Message take the files
        m_pFrame->DropOnKaraokeView(k, arrFiles);
    return 1;
}

void CDirTreeView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Drags that started in this tree are refused, as are those that carry no URLs.
    if (pEvent->source() != this && pEvent->mimeData()->hasUrls())
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CDirTreeView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (pEvent->source() == this || !pEvent->mimeData()->hasUrls()) {
        pEvent->ignore();
        return;
    }
    // Opens the node under the pointer, so that its children can be reached during the same drag.
    if (QTreeWidgetItem* item = itemAt(pEvent->position().toPoint()))
        item->setExpanded(true);
    // Copy is the default and Shift asks for a move, but Ctrl wins: Ctrl and Shift together copy.
    const bool bMove = !(pEvent->modifiers() & Qt::ControlModifier) && (pEvent->modifiers() & Qt::ShiftModifier);
    pEvent->setDropAction(bMove ? Qt::MoveAction : Qt::CopyAction);
    // A plain accept keeps the action chosen above; acceptProposedAction would put the proposed
    // one back.
    pEvent->accept();
}

void CDirTreeView::dropEvent(QDropEvent* pEvent)
{
    if (pEvent->source() == this)
        return;
    QStringList files;
    // URLs that are not local files are passed over. If none are left, DropFiles gets an empty
    // list and does nothing.
    for (const QUrl& u : pEvent->mimeData()->urls())
        if (u.isLocalFile())
            files << u.toLocalFile();
    QTreeWidgetItem* item = itemAt(pEvent->position().toPoint());
    // The action is read before acceptProposedAction, which replaces it with the proposed one.
    DropFiles(item, files, pEvent->dropAction() == Qt::MoveAction);
    pEvent->acceptProposedAction();
}

bool CDirTreeView::viewportEvent(QEvent* pEvent)
{
    // A node's name cut short by a narrow pane is shown whole when the pointer rests on it.
    if (pEvent->type() == QEvent::ToolTip) {
        const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        const QModelIndex index = indexAt(pHelp->pos());
        // A node with a tooltip of its own is left to the base class, and a point beside the nodes
        // gives a null item.
        if (QTreeWidgetItem* pItem = itemFromIndex(index); pItem && pItem->toolTip(0).isEmpty()) {
            // The part scrolled out of the viewport does not count as shown.
            const QRect rcShown = visualRect(index).intersected(viewport()->rect());
            const int nIcon = pItem->icon(0).isNull() ? 0 : iconSize().width() + 4;
            // Adds the icon with a gap of 4 and a margin of 8 to the text width: a text of 120
            // with a 16 pixel icon needs 148, so a shown width of 140 brings up the tooltip.
            if (fontMetrics().horizontalAdvance(pItem->text(0)) + nIcon + 8 > rcShown.width()) {
                QToolTip::showText(pHelp->globalPos(), pItem->text(0), this);
                return true;
            }
        }
    }
    return QTreeWidget::viewportEvent(pEvent);
}
