// The source and karaoke trees: nodes, paths, path selection through the browser list, the view
// switches and drops by node role.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "browser/list/DirListView.h"
#include "browser/tree/DirTreeView.h"
#include "common/TestUtil.h"

namespace {

// Stands in for the frame around the tree. Each override records its call and does nothing else,
// so the vectors hold the calls in order, while copied and library keep just the latest drop. The
// flags passed to OpenKaraokeList and CopyFilesToListedFolder are not recorded.
struct FakeFrame : CBrowserFrameServices {
    std::vector<int> lowerViews, karaokeViews, extraViews, playlistTabs;
    std::vector<std::pair<int, QString>> opened;
    std::vector<std::pair<int, QStringList>> drops;
    QStringList copied;
    bool bLowerShown = true;
    CDirTreeView* pTree = nullptr;
    // One entry per SelectExtraView call, added when pTree is set. It holds PathFollows() as it
    // stood during that call, because the value has changed once SelectPath() has returned.
    std::vector<bool> follows;
    void ShowLowerView(int n) override { lowerViews.push_back(n); }
    void ShowKaraokeView(int n) override { karaokeViews.push_back(n); }
    void SelectExtraView(int n) override
    {
        extraViews.push_back(n);
        if (pTree)
            follows.push_back(pTree->PathFollows());
    }
    void SelectPersonalPlaylist(int n) override { playlistTabs.push_back(n); }
    void OpenKaraokeList(int k, const QString& f, bool) override { opened.push_back({k, f}); }
    void DropOnKaraokeView(int k, const QStringList& f) override { drops.push_back({k, f}); }
    void CopyFilesToListedFolder(const QStringList& f, bool) override { copied = f; }
    QStringList library;
    void DropOnLibrary(const QStringList& f) override { library = f; }
    // The tree asks this before it switches a lower view. Tests clear bLowerShown to play a hidden
    // browser row.
    bool IsLowerRowShown() const override { return bLowerShown; }
};

// A null item gives an empty list, because the loop tests p before it asks for the child count.
QStringList ChildTexts(QTreeWidgetItem* p)
{
    QStringList out;
    for (int i = 0; p && i < p->childCount(); ++i)
        out << p->child(i)->text(0);
    return out;
}

}  // namespace

TEST(DirTreeView, KaraokeRootAndAdvertisementNode)
{
    FakeFrame frame;
    CDirTreeView t(&frame);
    t.AddKaraokeRoot();
    QTreeWidgetItem* root = t.topLevelItem(0);
    EXPECT_EQ(root->text(0), "ZEMO Karaoke");
    // The position of a child is also the number the frame gets in ShowKaraokeView: Playlist is 0,
    // Picture 1, Message 2, History 3, and Advertisement, once added, 7.
    EXPECT_EQ(ChildTexts(root),
              (QStringList{"Playlist", "Picture", "Message", "History", "Homepage", "Interlude", "Contest"}));
    t.ShowAdvertisementNode(0);  // none there: nothing
    EXPECT_EQ(root->childCount(), 7);
    t.ShowAdvertisementNode(1);
    // The second call must find the node already there and add no duplicate, hence the count of 1
    // below.
    t.ShowAdvertisementNode(1);
    EXPECT_EQ(ChildTexts(root).count("Advertisement"), 1);
    t.SelectKaraokeNode(7);
    // Comparing the whole vector also shows that building the root and adding the node asked for
    // no view.
    EXPECT_EQ(frame.karaokeViews, std::vector<int>{7});
    // The node goes away while it is the current one. Qt can then make another item current, so
    // the next check looks at the last view and not at the whole list.
    t.ShowAdvertisementNode(0);
    EXPECT_EQ(root->childCount(), 7);
    t.SelectKaraokeNode(3);
    EXPECT_EQ(frame.karaokeViews.back(), 3);
}

TEST(DirTreeView, SourceRootsCloudChildrenAndLowerViews)
{
    FakeFrame frame;
    CDirTreeView t(&frame);
    t.AddSourceRoots(2);
    QStringList tops;
    for (int i = 0; i < t.topLevelItemCount(); ++i)
        tops << t.topLevelItem(i)->text(0);
    EXPECT_EQ(tops, (QStringList{"My Server", "My Cloud", "My Record", "My Playlist", "My Documents", "My Computer"}));
    QTreeWidgetItem* cloud = t.FindTopLevel("My Cloud");
    // With 2 as the argument the cloud root gets this single child. With 0, as at the end of this
    // test, there is no cloud root at all.
    EXPECT_EQ(ChildTexts(cloud), QStringList{"Starlane Karaoke"});
    t.setCurrentItem(cloud->child(0));
    t.setCurrentItem(cloud);
    t.setCurrentItem(t.FindTopLevel("My Server"));
    // One entry per selection, in order: the cloud's child asks for view 5, the cloud root for 4
    // and My Server for 3.
    EXPECT_EQ(frame.lowerViews, (std::vector<int>{5, 4, 3}));
    QTreeWidgetItem* pl = t.FindTopLevel("My Playlist");
    QTreeWidgetItem* list = TreeInsertChild(&t, pl, "(13) Friday.txt", 0, 0, nullptr, NODE_PLAYLIST);
    t.setCurrentItem(list);
    EXPECT_EQ(frame.playlistTabs, std::vector<int>{2});
    // With the browser row hidden the lower views are left alone.
    frame.bLowerShown = false;
    t.setCurrentItem(t.FindTopLevel("My Server"));
    t.setCurrentItem(t.FindTopLevel("My Cloud"));
    // Three entries come from the cloud's child, the cloud and the server, and the fourth from the
    // playlist node. The two selections made while the row is hidden add none.
    EXPECT_EQ(frame.lowerViews.size(), 4u);
    // This root switches the extra view instead, which happens even while the lower row is hidden.
    t.setCurrentItem(t.FindTopLevel("My Record"));
    EXPECT_EQ(frame.extraViews, std::vector<int>{2});

    CDirTreeView none(&frame);
    none.AddSourceRoots(0);
    EXPECT_EQ(none.FindTopLevel("My Cloud"), nullptr);
}

TEST(DirTreeView, ItemPathsAndFindByText)
{
    CDirTreeView t;
    t.AddSourceRoots(0);
    QTreeWidgetItem* computer = t.FindTopLevel("My Computer");
    QTreeWidgetItem* drive = TreeInsertChild(&t, computer, "/media/usb (SONGS)", 0, 0, nullptr, NODE_DRIVE);
    // The label carries the volume name, but the path below is built from this stored root:
    // "/media/usb" appears in it and "(SONGS)" does not.
    drive->setData(0, DirNodeRootData, "/media/usb");
    QTreeWidgetItem* songs = TreeInsertChild(&t, drive, "Songs", 0, 0);
    EXPECT_EQ(t.GetItemPath(songs), "My Computer\\/media/usb\\Songs");
    EXPECT_EQ(t.GetItemPath(t.FindTopLevel("My Server")), "My Server");
    // Pre-order from the node after start, wrapping; never the start node.
    QTreeWidgetItem* again = TreeInsertChild(&t, t.FindTopLevel("My Server"), "Songs", 0, 0);
    // This start node lies under My Computer, the last root, so the search has to wrap to the top
    // to reach the one under My Server. The next check goes the other way and needs no wrap.
    EXPECT_EQ(t.FindItemByText("Songs", songs), again);
    EXPECT_EQ(t.FindItemByText("Songs", again), songs);
    EXPECT_EQ(t.FindItemByText("songs", computer), nullptr) << "exact case";
    QTreeWidgetItem* only = TreeInsertChild(&t, nullptr, "Unique", 0, 0);
    // The sole match is the start node itself, so a full round ends with null.
    EXPECT_EQ(t.FindItemByText("Unique", only), nullptr);
}

TEST(DirTreeView, SelectPathWalksVolumeAndFoldersListingEach)
{
    const QString base = QDir::cleanPath(kttest::MakeTempFolder("treevol"));
    QDir().mkpath(base + "/Karaoke/Disco");
    kttest::WriteAll(base + "/Karaoke/Disco/hit.mp3", "x");
    FakeFrame frame;
    CDirListView list(&frame);
    // Both roots are prefixes of the folder to be selected, so the walk has to decide between
    // them.
    list.Listing().m_fnDriveRoots = [&] { return QStringList{"/", base}; };
    CDirTreeView t(&frame);
    frame.pTree = &t;
    t.SetBrowserList(&list);
    t.AddSourceRoots(0);
    // base is absolute, so the text reads "My Computer//...". The slashes inside the volume's path
    // must not split it: GetSelectedPath() below shows base as one component.
    t.SelectPath("My Computer/" + base + "/Karaoke/Disco");
    list.Listing().WaitMediaInfo();
    EXPECT_EQ(list.Listing().GetDirectory(), base + "/Karaoke/Disco");
    EXPECT_EQ(t.GetSelectedPath(), "My Computer\\" + base + "\\Karaoke\\Disco");
    ASSERT_EQ(frame.follows.size(), 4u);  // My Computer, the volume, Karaoke, Disco
    // The value is true while more components are to come and false at Disco, the last one. This
    // lets a callback tell a step on the way from the arrival.
    EXPECT_EQ(frame.follows, (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(t.PathFollows());
    // The volume node went under "My Computer", the longest mount point won over "/".
    QTreeWidgetItem* computer = t.FindTopLevel("My Computer");
    EXPECT_EQ(computer->childCount(), 2);
    // Listing the same folder again mirrors no second node.
    t.SelectPath("My Computer/" + base + "/Karaoke");
    list.Listing().WaitMediaInfo();
    // Karaoke was listed during the first walk and is listed again here, so a careless mirror
    // would show Disco twice.
    EXPECT_EQ(ChildTexts(t.currentItem()), QStringList{"Disco"});
    // A component with no node ends the walk quietly.
    t.SelectPath("My Computer/" + base + "/Nowhere");
    // The selection stays on the last component that was found, here the volume node.
    EXPECT_EQ(t.GetSelectedPath(), "My Computer\\" + base);
}

TEST(DirTreeView, KaraokePathWithListFileOpensItOnce)
{
    FakeFrame frame;
    CDirTreeView t(&frame);
    t.AddKaraokeRoot();
    // "ZEMO Karaoke/Picture" names the node and the rest is the list file. Its backslashes and
    // drive colon have to survive, as the opened name shows.
    t.SelectPath("ZEMO Karaoke/Picture/D:\\Pics\\show.txt");
    ASSERT_EQ(frame.opened.size(), 1u);
    EXPECT_EQ(frame.opened[0].first, 1);
    EXPECT_EQ(frame.opened[0].second, "D:\\Pics\\show.txt");
    // The file waits as pending until its node is selected and is cleared once opened, so a later
    // selection cannot open it again.
    EXPECT_TRUE(t.PendingListFile().isEmpty());
    EXPECT_EQ(frame.karaokeViews, std::vector<int>{1});
    // An absolute path after the node path is the list file as well (a colon in it is a name's).
    t.SelectPath("ZEMO Karaoke/Message//home/kj/Calls 9:30.txt");
    ASSERT_EQ(frame.opened.size(), 2u);
    EXPECT_EQ(frame.opened[1].first, 2);
    EXPECT_EQ(frame.opened[1].second, "/home/kj/Calls 9:30.txt");
    EXPECT_EQ(frame.karaokeViews.back(), 2);
    // An operator's selection opens nothing.
    t.setCurrentItem(t.topLevelItem(0)->child(0));
    // A list file still pending from the paths above would show up here as a third entry.
    EXPECT_EQ(frame.opened.size(), 2u);
    EXPECT_EQ(frame.karaokeViews.back(), 0);
}

TEST(DirTreeView, DropsGoByNodeRoleNotByText)
{
    FakeFrame frame;
    CDirTreeView t(&frame);
    t.AddKaraokeRoot();
    t.ShowAdvertisementNode(1);
    t.AddSourceRoots(0);
    QTreeWidgetItem* computer = t.FindTopLevel("My Computer");
    // Inserted without a role, so it counts as a folder although its text equals that of a karaoke
    // node.
    QTreeWidgetItem* folder = TreeInsertChild(&t, computer, "Playlist", 0, 0);
    const QStringList files{"/x/a.mp3"};
    EXPECT_EQ(t.DropFiles(folder, files, false), 1);
    EXPECT_TRUE(frame.drops.empty()) << "a folder called Playlist is a folder";
    EXPECT_EQ(t.DropFiles(computer, files, true), 1);
    EXPECT_EQ(frame.copied, files);
    QTreeWidgetItem* karaoke = t.topLevelItem(0);
    t.DropFiles(karaoke->child(7), files, false);  // Advertisement: shown, nothing added
    EXPECT_TRUE(frame.drops.empty());
    EXPECT_EQ(frame.karaokeViews.back(), 7);
    t.DropFiles(karaoke->child(1), files, false);
    ASSERT_EQ(frame.drops.size(), 1u);
    EXPECT_EQ(frame.drops[0].first, 1);
    // A drop also makes its target the current node, so the operator sees the view that received
    // the files.
    EXPECT_EQ(t.currentItem(), karaoke->child(1));
    // An empty file list is refused with 0, even on a node that takes drops.
    EXPECT_EQ(t.DropFiles(karaoke->child(0), {}, false), 0);
}

TEST(DirTreeView, DriveNodesFollowTheVolumes)
{
    QStringList roots{"/", "/media/a"};
    CDirListView list;
    // The lambda captures roots by reference, so assigning a new list further down changes what
    // the next query returns.
    list.Listing().m_fnDriveRoots = [&] { return roots; };
    CDirTreeView t;
    t.SetBrowserList(&list);
    t.AddSourceRoots(0);
    t.setCurrentItem(t.FindTopLevel("My Computer"));
    list.Listing().WaitMediaInfo();
    QTreeWidgetItem* computer = t.FindTopLevel("My Computer");
    // Selecting My Computer is what creates the volume nodes, one for each root.
    ASSERT_EQ(computer->childCount(), 2);
    roots = {"/", "/media/b"};
    t.UpdateDrives();
    // The count stays at 2 because one node goes and one comes: "/media/a" is dropped, "/media/b"
    // is added and "/" stays. The keys are sorted before the comparison, so the order of the nodes
    // does not matter.
    ASSERT_EQ(computer->childCount(), 2);
    QStringList keys;
    for (int i = 0; i < computer->childCount(); ++i)
        keys << computer->child(i)->data(0, DirNodeRootData).toString();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"/", "/media/b"}));
}

TEST(DirTreeView, TheRootRowOfMyComputerOpensByDoubleClickAndEnter)
{
    const QString base = QDir::cleanPath(kttest::MakeTempFolder("rootrow"));
    FakeFrame frame;
    CDirListView list(&frame);
    list.Listing().m_fnDriveRoots = [&] { return QStringList{base, "/"}; };
    CDirTreeView t(&frame);
    frame.pTree = &t;
    t.SetBrowserList(&list);
    t.AddSourceRoots(0);
    // The list needs a real size and has to be shown, so that visualRect() gives a place to click.
    list.resize(600, 400);
    list.show();
    // Both ways run on the same list and tree. Each round first selects My Computer again, because
    // the round before ended inside "/".
    for (int nWay = 0; nWay < 2; ++nWay) {
        SCOPED_TRACE(nWay == 0 ? "double-click" : "Enter");
        t.setCurrentItem(t.FindTopLevel("My Computer"));
        list.Listing().WaitMediaInfo();
        int nRoot = -1;
        for (int r = 0; r < list.Listing().RowCount(); ++r)
            if (list.Listing().Row(r)->strPath == "/")
                nRoot = r;
        // Stops the test when no row stands for "/", as -1 is no row to click on.
        ASSERT_GE(nRoot, 0);
        const QRect rc = list.visualRect(list.Model().index(nRoot, DIRCOL_FILENAME));
        // The plain click makes the row current. Enter needs that, and a real double-click starts
        // with one as well.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rc.center());
        if (nWay == 0)
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rc.center());
        else
            QTest::keyClick(&list, Qt::Key_Return);
        list.Listing().WaitMediaInfo();
        EXPECT_EQ(list.Listing().GetDirectory(), "/");
        ASSERT_NE(t.currentItem(), nullptr);
        // Opening the row in the list must move the tree too, to the node whose stored root is
        // "/".
        EXPECT_EQ(t.currentItem()->data(0, DirNodeRootData).toString(), "/");
        // Looks for a folder found in the root of a Unix system, so this reads the machine's real
        // file system.
        bool bEtc = false;
        for (int r = 0; r < list.Listing().RowCount(); ++r)
            bEtc |= list.Listing().Row(r)->Name() == "etc";
        EXPECT_TRUE(bEtc) << "the root folder's own folders are listed";
    }
}

TEST(DirTreeView, FilesDroppedOnMyServerGoToTheLibraryWhichIsShown)
{
    FakeFrame frame;
    CDirTreeView t(&frame);
    t.AddSourceRoots(0);
    QTreeWidgetItem* server = t.FindTopLevel("My Server");
    ASSERT_NE(server, nullptr);
    // The folder, with its trailing slash, and the file reach the library unchanged and in the
    // same order.
    EXPECT_EQ(t.DropFiles(server, {"/songs/Disc 1/", "/songs/a.mp3"}, false), 1);
    EXPECT_EQ(frame.library, (QStringList{"/songs/Disc 1/", "/songs/a.mp3"}));
    EXPECT_EQ(t.currentItem(), server);
    frame.library.clear();
    // The result is 1 although no file is taken, so a return of 1 does not mean that the files
    // went anywhere.
    EXPECT_EQ(t.DropFiles(t.FindTopLevel("My Record"), {"/songs/a.mp3"}, false), 1);
    EXPECT_TRUE(frame.library.isEmpty()) << "other roots take nothing";
}
