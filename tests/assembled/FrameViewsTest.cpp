// The main window hosts every view: the source tree's entries and the menu show the upper and lower
// views, the lower row comes and goes with View > File Browser.
#include "assembled/AssembledPlayer.h"

#include <QAction>
#include <QMenuBar>
#include <QTreeWidgetItem>

#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "browser/tree/DirSplitterView.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryTree.h"
#include "browser/views/DirectoryView.h"
#include "browser/views/ExplorerView.h"
#include "library/contest/ContestView.h"
#include "library/history/HistoryView.h"
#include "library/hosts/BackgroundView.h"
#include "library/hosts/ServerView.h"
#include "library/hosts/SublistView.h"
#include "library/recording/RecordingView.h"
#include "lists/PlaylistView.h"
#include "lists/RotationView.h"
#include "mainframe/views/CloudView.h"
#include "settings/mixer/MixerView.h"

using namespace assembled;

namespace {

QTreeWidgetItem* ChildByText(QTreeWidgetItem* pParent, const QString& strText)
{
    for (int i = 0; pParent && i < pParent->childCount(); ++i)
        if (pParent->child(i)->text(0) == strText)
            return pParent->child(i);
    return nullptr;
}

QAction* MenuAction(QMainWindow* pWindow, const QString& strMenu, const QString& strAction)
{
    for (QAction* pMenu : pWindow->menuBar()->actions()) {
        if (pMenu->text().remove(u'&') != strMenu || !pMenu->menu())
            continue;
        for (QAction* a : pMenu->menu()->actions())
            if (a->text().remove(u'&') == strAction)
                return a;
    }
    return nullptr;
}

}  // namespace

TEST_F(PlayerFixture, SourceTreeShowsEveryViewOfBothRows)
{
    SetIni("Settings", "bAdvertisement", "1");
    ASSERT_TRUE(StartPlayer());
    CMainFrame* f = Frame();
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->m_pMainSplitter, nullptr);
    // Every view exists and sits in its pane.
    const std::vector<QWidget*> upper = {f->m_pPlaylistView, f->m_pPictureView, f->m_pMessageView, f->m_pHistoryView,
                                         f->m_pExplorerView, f->m_pBackgroundView, f->m_pContestView, f->m_pAdvertiseView,
                                         f->m_pMixerView};
    const std::vector<QWidget*> lower = {f->m_pDirectoryView, f->m_pSublistView, f->m_pRecordingView, f->m_pServerView,
                                         f->m_pCloudViewKca, f->m_pCloudViewPtk};
    for (size_t i = 0; i < upper.size(); ++i) {
        ASSERT_NE(upper[i], nullptr) << i;
        EXPECT_EQ(f->m_pRightSplitter->GetViewWindow(static_cast<int>(i)), upper[i]) << i;
    }
    EXPECT_EQ(f->m_nDirectoryViewId, 9);
    for (size_t i = 0; i < lower.size(); ++i) {
        ASSERT_NE(lower[i], nullptr) << i;
        EXPECT_EQ(f->m_pRightSplitter->GetViewWindow(f->m_nDirectoryViewId + static_cast<int>(i)), lower[i]) << i;
    }
    EXPECT_EQ(f->GetCloudView("ptk"), f->m_pCloudViewPtk);
    EXPECT_EQ(f->GetCloudView("anything"), f->m_pCloudViewKca);
    EXPECT_EQ(f->m_pCloudViewKca->Company(), QString("kca"));
    EXPECT_EQ(f->centralWidget(), f->m_pMainSplitter);

    // The karaoke nodes of the source tree show the upper views.
    CDirTreeView* pTree = f->GetDirTreeView();
    QTreeWidgetItem* pRoot = pTree->FindTopLevel("ZEMO Karaoke");
    ASSERT_NE(pRoot, nullptr);
    const struct {
        const char* szNode;
        int nView;
    } karaoke[] = {{"Picture", 1}, {"Message", 2}, {"History", 3}, {"Homepage", 4}, {"Interlude", 5},
                   {"Contest", 6}, {"Advertisement", 7}, {"Playlist", 0}};
    for (const auto& k : karaoke) {
        QTreeWidgetItem* pNode = ChildByText(pRoot, k.szNode);
        ASSERT_NE(pNode, nullptr) << k.szNode;
        pTree->setCurrentItem(pNode);
        Pump(20);
        EXPECT_EQ(f->CurrentUpperView(), upper[static_cast<size_t>(k.nView)]) << k.szNode;
        EXPECT_EQ(f->m_nPanelMode, k.nView) << k.szNode;
        EXPECT_TRUE(upper[static_cast<size_t>(k.nView)]->isVisible()) << k.szNode;
    }

    // The source roots of the favourite-folder tree show the lower views.
    CDirTreeView* pSources = f->m_pDirectoryTree->Tree();
    const struct {
        const char* szRoot;
        const char* szChild;
        int nLower;
    } sources[] = {{"My Server", nullptr, 3}, {"My Cloud", "Karaoke Cloud", 4}, {"My Cloud", "Starlane Karaoke", 5},
                   {"My Playlist", nullptr, 1}, {"My Record", nullptr, 2}, {"My Computer", nullptr, 0}};
    for (const auto& s : sources) {
        QTreeWidgetItem* pNode = pSources->FindTopLevel(s.szRoot);
        ASSERT_NE(pNode, nullptr) << s.szRoot;
        if (s.szChild)
            pNode = ChildByText(pNode, s.szChild);
        ASSERT_NE(pNode, nullptr) << s.szChild;
        pSources->setCurrentItem(pNode);
        Pump(20);
        EXPECT_EQ(f->m_nLowerViewId, f->m_nDirectoryViewId + s.nLower) << s.szRoot;
        EXPECT_EQ(f->CurrentLowerView(), lower[static_cast<size_t>(s.nLower)]) << s.szRoot;
        EXPECT_TRUE(lower[static_cast<size_t>(s.nLower)]->isVisible()) << s.szRoot;
    }

    // View > File Browser takes the lower row away (and SelectExtraView then does nothing) and back.
    QAction* pBrowser = MenuAction(f, "View", "File Browser");
    ASSERT_NE(pBrowser, nullptr);
    f->SelectExtraView(3);
    pBrowser->trigger();
    Pump(20);
    EXPECT_EQ(f->m_bShowFileBrowser, 0);
    EXPECT_EQ(f->CurrentLowerView(), nullptr);
    EXPECT_FALSE(f->m_pServerView->isVisible());
    f->SelectExtraView(2);
    EXPECT_EQ(f->m_nLowerViewId, f->m_nDirectoryViewId + 3);
    pBrowser->trigger();
    Pump(20);
    EXPECT_EQ(f->m_bShowFileBrowser, 1);
    EXPECT_EQ(f->CurrentLowerView(), f->m_pServerView);
    EXPECT_TRUE(f->m_pServerView->isVisible());
    EXPECT_EQ(StopPlayer(), 0);
}
