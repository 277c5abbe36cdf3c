/*
 * Keeps ten song lists behind one tab bar and shows one at a time. SelectList does the switching:
 * it hides all lists, makes the chosen one the base class's current list and moves the tab to
 * match. AfterLoad and AfterNew then keep tab caption, source tree entry and saved settings in
 * step. LoadSavedLists restores the lists from the profile, and its tree entries appear only if
 * SetSourceTree ran before it.
 */
#include "library/hosts/SublistView.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QTreeWidget>

#include "shell/Paths.h"
#include "shell/controls/ColorTabCtrl.h"

namespace {
const CListHostView::ControlIds kIds = {1216, 1217, 1198, 1199, 1200, 1219, 1276};
const char kSection[] = "ListLoadFile";

// The text after the last backslash (or slash): a list file's name.
QString NameOfPath(const QString& strPath)
{
    // Taking the larger index copes with mixed separators: "C:\Lists/Rock.txt" gives "Rock.txt".
    // With neither present both searches give -1 and the whole text is returned.
    const qsizetype n = std::max(strPath.lastIndexOf(QLatin1Char('\\')), strPath.lastIndexOf(QLatin1Char('/')));
    return n < 0 ? strPath : strPath.mid(n + 1);
}

// The number after the first '(' of an entry text; -1 without one.
int EntryNumber(const QString& strText)
{
    const qsizetype n = strText.indexOf(QLatin1Char('('));
    return n < 0 ? -1 : LeadingNumber(strText.mid(n + 1));
}

// Looks at top-level items only and needs the exact caption. Null, for no tree or no such item,
// makes the callers do nothing.
QTreeWidgetItem* PlaylistRoot(QTreeWidget* pTree)
{
    if (!pTree)
        return nullptr;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        if (pTree->topLevelItem(i)->text(0) == QLatin1String("My Playlist"))
            return pTree->topLevelItem(i);
    return nullptr;
}
}  // namespace

CSublistView::CSublistView(CListFrameServices* pServices, QWidget* pParent) : CListHostView(pServices, kIds, pParent)
{
    m_strSearchCaption = QStringLiteral("Search - My Playlist");
    m_pTabArea = new QWidget(this);
    m_pTab = new CColorTabCtrl(m_pTabArea);
    m_pTab->setExpanding(false);
    for (int n = 0; n < kListCount; ++n) {
        m_pTab->addTab(QString::number(n + kFirstNumber));
        auto* pList = new CRevListView(LIST_ID_SUBLIST, pServices, m_pTabArea);
        pList->List().SetFileMode(true);
        pList->hide();
        connect(pList, &CRevListView::ListChanged, this, [this] { UpdateButtons(); });
        m_lists[n] = pList;
    }
    // Connected after the loop because adding the first tab already emits currentChanged, when
    // most lists do not exist yet. The comparison with m_pCurrentList avoids selecting the shown
    // list again.
    connect(m_pTab, &QTabBar::currentChanged, this, [this](int n) {
        if (n >= 0 && GetList(n) != m_pCurrentList)
            SelectList(n);
        UpdateButtons();
    });
}

CSublistView::~CSublistView()
{
    if (m_pCurrentList)
        m_pCurrentList->DeleteAllItems();
}

void CSublistView::OnInitialUpdate()
{
    for (CRevListView* p : m_lists)
        if (!p->IsInitialised())
            p->OnInitialUpdate();
    UpdateButtons();
    SelectList(0);
    OnSearchMenu(ID_SEARCH_TITLE_ARTIST);
}

int CSublistView::GetSelectedTab() const
{
    return m_pTab->currentIndex();
}

QRect CSublistView::ListRect() const
{
    const QRect rc = m_pTabArea->rect();
    const int nTabs = m_pTab ? m_pTab->height() : 22;
    return QRect(rc.left(), rc.top() + nTabs, std::max(0, rc.width() - 2), std::max(0, rc.height() - nTabs));
}

void CSublistView::SelectList(int n)
{
    for (CRevListView* p : m_lists)
        p->hide();
    if (n < 0 || n >= kListCount) {
        UpdateButtons();
        return;
    }
    CRevListView* pList = m_lists[n];
    SetCurrentList(pList);
    pList->setGeometry(ListRect());
    pList->show();
    // Only the first showing sizes the columns here; switching back to a tab leaves them alone.
    if (!m_bShownOnce[n]) {
        m_bShownOnce[n] = true;
        pList->AutoSizeColumns();
    }
    {
        // Without the blocker, setCurrentIndex would emit currentChanged and run the handler in
        // the middle of this switch.
        QSignalBlocker block(m_pTab);
        m_pTab->setCurrentIndex(n);
    }
    UpdateButtons();
}

// Keys count from 0 while tab numbers count from 11, so the list of tab 11 is saved under
// "CSubListView0". LoadSavedLists builds the same keys.
void CSublistView::SaveListSettings()
{
    for (int n = 0; n < kListCount; ++n)
        Services().WriteProfileString(QString::fromLatin1(kSection), QStringLiteral("CSubListView%1").arg(n),
                                      m_lists[n]->GetListFileName());
}

void CSublistView::LoadSavedLists()
{
    for (int n = 0; n < kListCount; ++n) {
        const QString key = QStringLiteral("CSubListView%1").arg(n);
        const QString path = Services().GetProfileString(QString::fromLatin1(kSection), key);
        if (path.isEmpty())
            continue;
        if (QFileInfo::exists(NativePath(path))) {
            // The tab is selected first because SetTabCaption writes to the current tab. The last
            // list found stays selected afterwards.
            SelectList(n);
            m_lists[n]->LoadListFile(path);
            SetTabCaption(path);
            AddTreeEntry(n, path);
        } else {
            Services().WriteProfileString(QString::fromLatin1(kSection), key, QString());
        }
    }
}

void CSublistView::SetTabCaption(const QString& strPath)
{
    const int n = m_pTab->currentIndex();
    if (n < 0 || m_pTab->count() == 0)
        return;
    m_pTab->setTabText(n, NameOfPath(strPath));
}

void CSublistView::AddTreeEntry(int n, const QString& strPath)
{
    QTreeWidgetItem* pRoot = PlaylistRoot(m_pSourceTree);
    if (!pRoot)
        return;
    const int nNumber = n + kFirstNumber;
    // Drops the old entry with this number before the new one goes in. takeChild only detaches the
    // item, so it is deleted here.
    for (int i = 0; i < pRoot->childCount(); ++i)
        if (pRoot->child(i)->text(0).contains(QLatin1Char('(')) && EntryNumber(pRoot->child(i)->text(0)) == nNumber) {
            delete pRoot->takeChild(i);
            break;
        }
    // For n = 0 and "C:\Lists\Rock.txt" this gives "(11) Rock.txt". The name is filled in last, so
    // a "%1" inside it stays as it is.
    const QString text = QStringLiteral("(%1) %2").arg(nNumber).arg(NameOfPath(strPath));
    int nAt = 0;
    while (nAt < pRoot->childCount() && QString::compare(pRoot->child(nAt)->text(0), text, Qt::CaseInsensitive) < 0)
        ++nAt;
    auto* pItem = new QTreeWidgetItem(QStringList{text});
    pItem->setIcon(0, QFileIconProvider().icon(QFileInfo(NativePath(strPath))));
    pRoot->insertChild(nAt, pItem);
    pRoot->setExpanded(true);
}

void CSublistView::RemoveTreeEntry(int n)
{
    QTreeWidgetItem* pRoot = PlaylistRoot(m_pSourceTree);
    if (!pRoot)
        return;
    for (int i = 0; i < pRoot->childCount(); ++i)
        if (EntryNumber(pRoot->child(i)->text(0)) == n + kFirstNumber) {
            delete pRoot->takeChild(i);
            return;
        }
}

void CSublistView::AfterNew()
{
    const int n = m_pTab->currentIndex();
    if (n >= 0)
        m_pTab->setTabText(n, QString::number(n + kFirstNumber));
    RemoveTreeEntry(n);
    SaveListSettings();
}

void CSublistView::AfterLoad(const QString& strPath)
{
    SetTabCaption(strPath);
    AddTreeEntry(m_pTab->currentIndex(), strPath);
    SaveListSettings();
}

void CSublistView::resizeEvent(QResizeEvent*)
{
    const int cx = width();
    const int cy = height();
    LayoutBottomBar(cx, cy);
    // The tab area and tab bar get their sizes first, because ListRect reads both.
    m_pTabArea->setGeometry(0, 0, cx, std::max(0, cy - kBar));
    m_pTab->setGeometry(0, 0, cx, std::max(22, m_pTab->minimumSizeHint().height()));
    if (m_pCurrentList) {
        m_pCurrentList->setGeometry(ListRect());
        m_pCurrentList->AutoSizeColumns();
    }
}

void CSublistView::SetSourceTree(QTreeWidget* pTree)
{
    // Held in a QPointer, so it turns null by itself when the tree is destroyed.
    m_pSourceTree = pTree;
}
