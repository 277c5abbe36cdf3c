// The song lists as a person uses them: the rows each pane draws, the library's context menu and
// search box, drops on the singer tree, the source tree and the playlists, and the file browser's
// folders. Everything is done through the widgets and read back as a screen reader reads it.
#include "assembled/AssembledPlayer.h"
#include "assembled/ScreenExtras.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QImage>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "announce/AdvList.h"
#include "announce/AdvListView.h"
#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "announce/MsgList.h"
#include "announce/MsgListView.h"
#include "announce/PicList.h"
#include "announce/PicListView.h"
#include "announce/PictureView.h"
#include "browser/views/DirectoryView.h"
#include "browser/tree/DirTreeView.h"
#include "disc/tools/FileSearch.h"
#include "library/hosts/BackgroundView.h"
#include "library/hosts/ServerView.h"
#include "library/hosts/SublistView.h"
#include "lists/PlaylistView.h"
#include "lists/QueTreeView.h"
#include "lists/RevListView.h"
#include "lists/RotationView.h"
#include "lists/QueueIteminfo.h"
#include "shell/SongListTextFile.h"
#include "shell/StaticTables.h"
#include "shell/controls/ColorButton.h"

using namespace assembled;

namespace {

// The table's accessibility interface as a screen reader that starts reading now gets it. Without a
// desktop reader the toolkit sends no model-change notices to the cached interface, so a stale one is
// dropped first.
QAccessibleInterface* FreshInterface(QAbstractItemView* pView)
{
    if (!pView)
        return nullptr;
    if (QAccessibleInterface* pOld = QAccessible::queryAccessibleInterface(pView))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(pOld));
    return QAccessible::queryAccessibleInterface(pView);
}

// The rows of a table that are on screen, each as the texts of its visible cells, read through the
// accessibility interface.
QList<QStringList> VisibleRows(QAbstractItemView* pView)
{
    QList<QStringList> rows;
    QAccessibleInterface* pIface = FreshInterface(pView);
    QAccessibleTableInterface* pTable = pIface ? pIface->tableInterface() : nullptr;
    if (!pTable || !pView->isVisible())
        return rows;
    const QRect area(pView->viewport()->mapToGlobal(QPoint(0, 0)), pView->viewport()->size());
    for (int r = 0; r < pTable->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < pTable->columnCount(); ++c) {
            QAccessibleInterface* pCell = pTable->cellAt(r, c);
            if (!pCell)
                continue;
            const QRect rc = pCell->rect();
            if (!rc.isEmpty() && area.intersects(rc))
                cells << pCell->text(QAccessible::Name);
        }
        if (!cells.isEmpty())
            rows << cells;
    }
    return rows;
}

// The visible row whose first cell starts with the text, -1 when none.
int VisibleRowStarting(QAbstractItemView* pView, const QString& strText)
{
    const QList<QStringList> rows = VisibleRows(pView);
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!rows[i].isEmpty() && rows[i].first().startsWith(strText))
            return static_cast<int>(i);
    return -1;
}

// Whether a visible row has a cell with this text.
bool ShowsCell(QAbstractItemView* pView, const QString& strText)
{
    for (const QStringList& row : VisibleRows(pView))
        if (row.contains(strText))
            return true;
    return false;
}

// The visible row that has a cell with this text, -1 when none.
int VisibleRowWith(QAbstractItemView* pView, const QString& strText)
{
    const QList<QStringList> rows = VisibleRows(pView);
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].contains(strText))
            return static_cast<int>(i);
    return -1;
}

QTreeWidgetItem* Child(QTreeWidgetItem* pParent, const QString& strText)
{
    for (int i = 0; pParent && i < pParent->childCount(); ++i)
        if (pParent->child(i)->text(0).trimmed() == strText || pParent->child(i)->text(0).startsWith(strText))
            return pParent->child(i);
    return nullptr;
}

void ClickItem(QTreeWidget* pTree, QTreeWidgetItem* pItem)
{
    ASSERT_NE(pItem, nullptr);
    pTree->scrollToItem(pItem);
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, pTree->visualItemRect(pItem).center());
}

// Clicks the row of a table whose cell shows the text (Ctrl adds it to the selection).
void ClickRow(QAbstractItemView* pView, const QString& strText, Qt::KeyboardModifiers mods = {})
{
    QAccessibleInterface* pIface = FreshInterface(pView);
    ASSERT_NE(pIface, nullptr);
    QAccessibleTableInterface* pTable = pIface->tableInterface();
    ASSERT_NE(pTable, nullptr);
    for (int r = 0; r < pTable->rowCount(); ++r)
        for (int c = 0; c < pTable->columnCount(); ++c)
            if (QAccessibleInterface* pCell = pTable->cellAt(r, c);
                pCell && pCell->text(QAccessible::Name) == strText) {
                const QRect rc = pCell->rect();
                ASSERT_FALSE(rc.isEmpty()) << qPrintable(strText);
                const QPoint at = pView->viewport()->mapFromGlobal(rc.center());
                QTest::mouseClick(pView->viewport(), Qt::LeftButton, mods, at);
                return;
            }
    FAIL() << "no row shows " << qPrintable(strText);
}

// Opens the context menu over a point of a widget and chooses the item with this text.
void ChooseFromContextMenu(QWidget* pWidget, QPoint at, const QString& strItem)
{
    bool bChosen = false;
    QTimer::singleShot(0, [&] {
        QElapsedTimer clock;
        clock.start();
        while (!qobject_cast<QMenu*>(QApplication::activePopupWidget()) && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        for (QAction* pAction : pMenu->actions())
            if (pAction->text() == strItem && pAction->isEnabled()) {
                pMenu->setActiveAction(pAction);
                QTest::keyClick(pMenu, Qt::Key_Return);
                bChosen = true;
                return;
            }
        pMenu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pWidget->mapToGlobal(at));
    QApplication::sendEvent(pWidget, &event);
    EXPECT_TRUE(bChosen) << qPrintable(strItem);
}

// Drops data on a point of a widget as the desktop delivers a drop.
void DropOn(QWidget* pTarget, QPoint at, QMimeData* pData, Qt::DropAction action = Qt::CopyAction)
{
    QDragEnterEvent enter(at, action, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    QDragMoveEvent move(at, action, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &move);
    QDropEvent drop(QPointF(at), action, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &drop);
}

// The push button of a view with this caption.
QPushButton* Button(QWidget* pView, const QString& strText)
{
    for (QPushButton* p : pView ? pView->findChildren<QPushButton*>() : QList<QPushButton*>())
        if (p->text() == strText)
            return p;
    return nullptr;
}

class ListsRoad : public PlayerFixture {
protected:
    // Clicks the button, which opens the player's open-file dialog, and chooses these files of the folder there.
    static void ChooseInOpenDialog(QPushButton* pButton, const QString& strFolder, const QStringList& names)
    {
        ASSERT_NE(pButton, nullptr);
        DriveModal([&] { QTest::mouseClick(pButton, Qt::LeftButton); },
                   [&](QWidget* pDialog) {
                       QAbstractItemView* pView = ShowFolderInFileDialog(pDialog, strFolder, names.last());
                       ASSERT_NE(pView, nullptr);
                       // The files are clicked in the folder's listing, the first alone, the others with Ctrl.
                       for (qsizetype i = 0; i < names.size(); ++i) {
                           const QModelIndex root = pView->rootIndex();
                           QModelIndex at;
                           for (int r = 0; r < pView->model()->rowCount(root); ++r)
                               if (pView->model()->index(r, 0, root).data().toString() == names[i])
                                   at = pView->model()->index(r, 0, root);
                           ASSERT_TRUE(at.isValid()) << qPrintable(names[i]);
                           pView->scrollTo(at);
                           QTest::mouseClick(pView->viewport(), Qt::LeftButton,
                                             i ? Qt::ControlModifier : Qt::NoModifier, pView->visualRect(at).center());
                       }
                       auto* pButtons = pDialog->findChild<QDialogButtonBox*>("buttonBox");
                       ASSERT_NE(pButtons, nullptr);
                       ASSERT_FALSE(pButtons->buttons().isEmpty());
                       for (QAbstractButton* pButton : pButtons->buttons())
                           if (pButtons->buttonRole(pButton) == QDialogButtonBox::AcceptRole) {
                               ASSERT_TRUE(pButton->isEnabled());
                               QTest::mouseClick(pButton, Qt::LeftButton);
                               break;
                           }
                       RejectIfStillOpen(pDialog);
                   });
    }
    // A song list file of n songs "<stem> i" by "Artist i" in the folder, written in the Unicode form.
    QString WriteList(const QString& strName, const QString& strStem, int n, const QString& strSongFolder,
                      const QStringList& files = {})
    {
        QStringList lines;
        for (int i = 0; i < n; ++i) {
            SongListRecord r;
            r.strIndex = QString::asprintf("%06d", i + 1);
            r.strTitle = QStringLiteral("%1 %2").arg(strStem).arg(i);
            r.strArtist = QStringLiteral("Artist %1").arg(i);
            r.strFileName = i < files.size() ? QFileInfo(files[i]).fileName() : QString::asprintf("%06d.mp3", i + 1);
            r.strFolder = strSongFolder;
            lines << FormatItemInfoLine(r);
        }
        const QString path = Folder("Lists") + "/" + strName;
        EXPECT_TRUE(SaveListFileLines(path, TRUE, 0, lines));
        return path;
    }
    QTreeWidget* TreeWithRoot(const QString& strRoot) const
    {
        for (CDirTreeView* p : Frame()->findChildren<CDirTreeView*>())
            if (p->topLevelItemCount() && p->FindTopLevel(strRoot))
                return p;
        return nullptr;
    }
    QTreeWidgetItem* SourceNode(const QString& strRoot) const
    {
        QTreeWidget* p = TreeWithRoot(strRoot);
        for (int i = 0; p && i < p->topLevelItemCount(); ++i)
            if (p->topLevelItem(i)->text(0) == strRoot)
                return p->topLevelItem(i);
        return nullptr;
    }
    void ClickSource(const QString& strRoot) { ClickItem(TreeWithRoot(strRoot), SourceNode(strRoot)); }
    void ClickKaraoke(const QString& strNode)
    {
        ClickItem(TreeWithRoot("ZEMO Karaoke"), Child(SourceNode("ZEMO Karaoke"), strNode));
    }
    template <class T>
    T* View() const
    {
        return Frame()->findChild<T*>();
    }
    // Songs of the library put in the Queue with the library's context menu.
    void QueueFromLibrary(const QStringList& titles)
    {
        ClickSource("My Server");
        CRevListView* pLibrary = View<CServerView>()->GetList();
        ASSERT_TRUE(RunUntil([&] { return ShowsCell(pLibrary, titles.first()); }, 10000));
        for (qsizetype i = 0; i < titles.size(); ++i)
            ClickRow(pLibrary, titles[i], i ? Qt::ControlModifier : Qt::NoModifier);
        const QRect rc = pLibrary->visualRect(
            pLibrary->model()->index(pLibrary->selectionModel()->selectedRows().first().row(), 2));
        ChooseFromContextMenu(pLibrary->viewport(), rc.center(), "Queue");
    }
    // The queue-entry dialogs that are open now.
    QList<CQueueIteminfo*> EntryDialogs() const
    {
        QList<CQueueIteminfo*> out;
        for (CQueueIteminfo* p : Frame()->findChildren<CQueueIteminfo*>())
            if (p->isVisible())
                out << p;
        return out;
    }
    // Answers an open queue-entry dialog with the singer (kept when empty) and OK.
    void AnswerEntryDialog(const QString& strSinger)
    {
        ASSERT_TRUE(RunUntil([&] { return !EntryDialogs().isEmpty(); }, 10000));
        const qsizetype nOpen = EntryDialogs().size();
        CQueueIteminfo* p = EntryDialogs().first();
        if (!strSinger.isEmpty()) {
            p->CustomerEdit()->clear();
            QTest::keyClicks(p->CustomerEdit(), strSinger);
        }
        QTest::mouseClick(static_cast<QWidget*>(p->OkButton()), Qt::LeftButton);
        ASSERT_TRUE(RunUntil([&] { return EntryDialogs().size() < nOpen; }, 10000));
    }
    // The library's rows with these titles, as a drag from it carries them.
    QMimeData* DragFromLibrary(const QStringList& titles)
    {
        ClickSource("My Server");
        CRevListView* pLibrary = View<CServerView>()->GetList();
        for (qsizetype i = 0; i < titles.size(); ++i)
            ClickRow(pLibrary, titles[i], i ? Qt::ControlModifier : Qt::NoModifier);
        return pLibrary->model()->mimeData(pLibrary->selectionModel()->selectedIndexes());
    }
    // The Queue as the Playlist pane shows it.
    CRevListView* ShownQueue()
    {
        ClickKaraoke("Playlist");
        CPlaylistView* pHost = View<CPlaylistView>();
        return pHost ? pHost->GetList(CPlaylistView::kQueueTab) : nullptr;
    }
};

}  // namespace

TEST_F(ListsRoad, LibraryPlaylistAndInterludePanesDrawTheRowsTheyLoad)
{
    SetIni("ListLoadFile", "CServerView", WriteList("Library.txt", "Song", 40, Root() + "/Songs"));
    SetIni("ListLoadFile", "CSubListView0", WriteList("Party.txt", "Party", 12, Root() + "/Songs"));
    SetIni("ListLoadFile", "CBackgroundView", WriteList("Breaks.txt", "Break", 5, Root() + "/Songs"));
    ASSERT_TRUE(StartPlayer());

    ClickSource("My Server");
    CServerView* pServer = View<CServerView>();
    ASSERT_NE(pServer, nullptr);
    EXPECT_TRUE(RunUntil([&] { return ShowsCell(pServer->GetList(), "Song 0"); }, 10000));
    EXPECT_TRUE(ShowsCell(pServer->GetList(), "Artist 1"));

    ClickSource("My Playlist");
    CSublistView* pSub = View<CSublistView>();
    ASSERT_NE(pSub, nullptr);
    EXPECT_TRUE(RunUntil([&] { return ShowsCell(pSub->GetCurrentList(), "Party 0"); }, 10000));
    // The pane may be shorter than the list: the last row shows once a person scrolls to it.
    pSub->GetCurrentList()->scrollToBottom();
    EXPECT_TRUE(RunUntil([&] { return ShowsCell(pSub->GetCurrentList(), "Party 11"); }, 10000));

    ClickKaraoke("Interlude");
    CBackgroundView* pBreaks = View<CBackgroundView>();
    ASSERT_NE(pBreaks, nullptr);
    EXPECT_TRUE(RunUntil([&] { return VisibleRows(pBreaks->GetCurrentList()).size() == 5; }, 10000));
    EXPECT_TRUE(ShowsCell(pBreaks->GetCurrentList(), "Break 4"));

    // Select all marks the rows that are drawn.
    ClickSource("My Server");
    pServer->GetList()->setFocus();
    QTest::keyClick(pServer->GetList(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pServer->GetList()->selectionModel()->selectedRows().size(), 40);
}

TEST_F(ListsRoad, TheLibrarysQueueCommandAddsTheSelectedSongsAndEnterInItsSearchBoxOnlySearches)
{
    const QStringList songs = DemoSongs(Folder("Songs"));
    ASSERT_GE(songs.size(), 3);
    SetIni("ListLoadFile", "CServerView", WriteList("Library.txt", "Song", 3, Root() + "/Songs", songs));
    ASSERT_TRUE(StartPlayer());
    ClickSource("My Server");
    CRevListView* pLibrary = View<CServerView>()->GetList();
    ASSERT_TRUE(RunUntil([&] { return ShowsCell(pLibrary, "Song 2"); }, 10000));

    ClickRow(pLibrary, "Song 0");
    ClickRow(pLibrary, "Song 2", Qt::ControlModifier);
    const QRect rc = pLibrary->visualRect(pLibrary->model()->index(0, 2));
    ChooseFromContextMenu(pLibrary->viewport(), rc.center(), "Queue");
    CRevListView* pQueue = ShownQueue();
    ASSERT_NE(pQueue, nullptr);
    EXPECT_TRUE(RunUntil([&] { return VisibleRows(pQueue).size() == 2; }, 10000));
    EXPECT_TRUE(ShowsCell(pQueue, "Song 0"));
    EXPECT_TRUE(ShowsCell(pQueue, "Song 2"));
    EXPECT_FALSE(ShowsCell(pQueue, "Song 1"));

    // Enter in the search box filters the library; the Queue does not start.
    ClickSource("My Server");
    CountLoudBlocks();
    auto* pBox = qobject_cast<QComboBox*>(View<CServerView>()->GetControl(CServerView::IDC_SEARCH_BOX));
    ASSERT_NE(pBox, nullptr);
    ASSERT_NE(pBox->lineEdit(), nullptr);
    pBox->lineEdit()->setFocus();
    QTest::keyClicks(pBox->lineEdit(), "Song 1");
    QTest::keyClick(pBox->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(RunUntil([&] { return VisibleRows(pLibrary).size() == 1; }, 10000));
    EXPECT_TRUE(ShowsCell(pLibrary, "Song 1"));
    Pump(1500);
    EXPECT_EQ(m_nLoudBlocks.load(), 0);
    // Enter on the window itself does start it.
    Frame()->activateWindow();
    Frame()->setFocus();
    QTest::keyClick(Frame(), Qt::Key_Return);
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 0; }, 20000));
}

TEST_F(ListsRoad, TheFileBrowserOpensFoldersByDoubleClickAndEnterListsTheHomeFolderAndTakesFilesDroppedOnMyComputer)
{
    const QString home = Folder("home");
    QDir().mkpath(home + "/Karaoke/Inner");
    QFile song(home + "/Karaoke/Tune.mp3");
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.close();
    struct HomeGuard {
        QByteArray saved = qgetenv("HOME");
        ~HomeGuard() { qputenv("HOME", saved); }
    } guard;
    qputenv("HOME", home.toUtf8());
    const QStringList songs = DemoSongs(Folder("Songs"));
    ASSERT_GE(songs.size(), 3);
    SetIni("ListLoadFile", "CServerView", WriteList("Library.txt", "Song", 3, Root() + "/Songs", songs));
    ASSERT_TRUE(StartPlayer());
    QueueFromLibrary({"Song 0"});
    CountLoudBlocks();

    ClickSource("My Computer");
    CDirectoryView* pBrowser = View<CDirectoryView>();
    ASSERT_NE(pBrowser, nullptr);
    auto* pList = pBrowser->findChild<QTableView*>();
    ASSERT_NE(pList, nullptr);

    ASSERT_TRUE(RunUntil([&] { return VisibleRowStarting(pList, home) >= 0; }, 10000));
    // The desktop's media folders and the system's own mounts are told apart.
    EXPECT_LT(VisibleRowStarting(pList, "/etc"), 0);
    EXPECT_LT(VisibleRowStarting(pList, "/proc"), 0);

    // A double-click on the home folder lists it.
    {
        const int nRow = VisibleRowStarting(pList, home);
        const QPoint at = pList->visualRect(pList->model()->index(nRow, 0)).center();
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, at);
    }
    ASSERT_TRUE(RunUntil([&] { return ShowsCell(pList, "Karaoke"); }, 10000));

    // Enter on a folder opens it, Enter on ".." goes back; the Queue never starts.
    ClickRow(pList, "Karaoke");
    QTest::keyClick(pList, Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return ShowsCell(pList, "Tune.mp3") && ShowsCell(pList, "Inner"); }, 10000));
    ClickRow(pList, "..");
    QTest::keyClick(pList, Qt::Key_Return);
    EXPECT_TRUE(RunUntil([&] { return ShowsCell(pList, "Karaoke") && !ShowsCell(pList, "Tune.mp3"); }, 10000));
    Pump(1500);
    EXPECT_EQ(m_nLoudBlocks.load(), 0);

    // A file dropped on My Computer is copied into the folder the browser lists.
    QFile extra(Folder("Outside") + "/Extra.mp3");
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
    extra.write("ID3");
    extra.close();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(extra.fileName())});
    QTreeWidget* pSources = TreeWithRoot("My Computer");
    DropOn(pSources->viewport(), pSources->visualItemRect(SourceNode("My Computer")).center(), &files);
    EXPECT_TRUE(RunUntil([&] { return ShowsCell(pList, "Extra.mp3"); }, 10000));
    EXPECT_TRUE(QFile::exists(home + "/Extra.mp3"));
    EXPECT_TRUE(QFile::exists(extra.fileName()));
}

TEST_F(ListsRoad, SongsDroppedOnASingerOfTheRotationTreeAreQueuedForThatSinger)
{
    SetIni("Settings", "bRotation", "1");
    SetIni("ListLoadFile", "CServerView", WriteList("Library.txt", "Song", 3, Root() + "/Songs"));
    ASSERT_TRUE(StartPlayer());
    // Anna's first song goes in through the library's Queue command and its dialog.
    QueueFromLibrary({"Song 0"});
    AnswerEntryDialog("Anna");
    CRotationView* pRotation = View<CRotationView>();
    ASSERT_NE(pRotation, nullptr);
    CQueTreeView* pTree = pRotation->Tree();
    QTreeWidgetItem* pAnna = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (pAnna = Child(pTree->RootEntry(), "[1] Anna")) != nullptr; }, 10000));

    // A drag of two library songs onto her entry asks once per song, with her name preset.
    std::unique_ptr<QMimeData> pData(DragFromLibrary({"Song 1", "Song 2"}));
    pTree->scrollToItem(pAnna);
    DropOn(pTree->viewport(), pTree->visualItemRect(pAnna).center(), pData.get());
    ASSERT_TRUE(RunUntil([&] { return EntryDialogs().size() == 2; }, 10000));
    for (CQueueIteminfo* p : EntryDialogs())
        EXPECT_EQ(p->CustomerEdit()->text(), QString("Anna"));
    AnswerEntryDialog(QString());
    AnswerEntryDialog(QString());
    CRevListView* pQueue = ShownQueue();
    ASSERT_TRUE(RunUntil([&] { return VisibleRows(pQueue).size() == 3; }, 10000));
    for (const char* szTitle : {"Song 0", "Song 1", "Song 2"})
        EXPECT_GE(VisibleRowWith(pQueue, szTitle), 0) << szTitle;
    // All three are hers, and the Queue numbers every entry alike: position and song number.
    EXPECT_TRUE(RunUntil([&] { return Child(pTree->RootEntry(), "[3] Anna") != nullptr; }, 10000));
    EXPECT_EQ(pTree->RootEntry()->childCount(), 1);
    const QRegularExpression queueIndex(QStringLiteral("^\\d+ \\(\\d{6}\\)$"));
    for (const QStringList& row : VisibleRows(pQueue))
        EXPECT_TRUE(queueIndex.match(row.first()).hasMatch()) << qPrintable(row.first());
}

TEST_F(ListsRoad, ThePopUpOptionAsksForTheSingerWithoutRotation)
{
    SetIni("Settings", "bPopupWindow", "1");
    SetIni("ListLoadFile", "CServerView", WriteList("Library.txt", "Song", 3, Root() + "/Songs"));
    ASSERT_TRUE(StartPlayer());
    QueueFromLibrary({"Song 1"});
    AnswerEntryDialog("Bob");
    CRevListView* pQueue = ShownQueue();
    ASSERT_TRUE(RunUntil([&] { return VisibleRows(pQueue).size() == 1; }, 10000));
    EXPECT_TRUE(VisibleRows(pQueue).first().contains("Song 1"));
    EXPECT_TRUE(
        RunUntil([&] { return Child(View<CRotationView>()->Tree()->RootEntry(), "[1] Bob") != nullptr; }, 10000));
}

TEST_F(ListsRoad, DropsOnThePlaylistAndPictureNodesAddTheDraggedSongsAndFiles)
{
    SetIni("ListLoadFile", "CServerView", WriteList("Library.txt", "Song", 3, Root() + "/Songs"));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString pictureFile = Folder("Pictures") + "/Slide.png";
    ASSERT_TRUE(picture.save(pictureFile));
    ASSERT_TRUE(StartPlayer());
    QTreeWidget* pKaraoke = TreeWithRoot("ZEMO Karaoke");
    ASSERT_NE(pKaraoke, nullptr);

    // The library's records go into the playlist pane's list as they are (no file is read).
    std::unique_ptr<QMimeData> pData(DragFromLibrary({"Song 2"}));
    QTreeWidgetItem* pPlaylist = Child(SourceNode("ZEMO Karaoke"), "Playlist");
    ASSERT_NE(pPlaylist, nullptr);
    pData->setUrls({QUrl::fromLocalFile(Root() + "/Songs/000003.mp3")});
    DropOn(pKaraoke->viewport(), pKaraoke->visualItemRect(pPlaylist).center(), pData.get());
    CPlaylistView* pHost = View<CPlaylistView>();
    ASSERT_NE(pHost, nullptr);
    EXPECT_TRUE(RunUntil(
        [&] { return ShowsCell(pHost->CurrentList(), "Song 2") && ShowsCell(pHost->CurrentList(), "Artist 2"); },
        10000));

    // A picture file dropped on the Picture node joins the picture list.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(pictureFile)});
    QTreeWidgetItem* pPicture = Child(SourceNode("ZEMO Karaoke"), "Picture");
    ASSERT_NE(pPicture, nullptr);
    DropOn(pKaraoke->viewport(), pKaraoke->visualItemRect(pPicture).center(), &files);
    CPictureView* pPictures = View<CPictureView>();
    ASSERT_NE(pPictures, nullptr);
    EXPECT_TRUE(RunUntil([&] { return ShowsCell(pPictures->List(), pictureFile); }, 10000));
}

TEST_F(ListsRoad, TheStatusBarsSongErrorStaysForTheSongThatPlaysInsteadAndGoesWithTheNext)
{
    QStringList songs = DemoSongs(Folder("Songs"));
    ASSERT_GE(songs.size(), 3);
    // The first song's file is gone.
    songs.prepend(Root() + "/Songs/Gone.mp3");
    SetIni("ListLoadFile", "CServerView", WriteList("Library.txt", "Song", 3, Root() + "/Songs", songs));
    ASSERT_TRUE(StartPlayer());
    QueueFromLibrary({"Song 0", "Song 1", "Song 2"});
    CRevListView* pQueue = ShownQueue();
    ASSERT_TRUE(RunUntil([&] { return VisibleRows(pQueue).size() == 3; }, 10000));
    CountLoudBlocks();
    Frame()->activateWindow();
    QTest::keyClick(Frame(), Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 0; }, 20000));
    QStatusBar* pStatus = Frame()->statusBar();
    // The bar says what went wrong with the missing song while the next one plays.
    auto namesTheMissingSong = [&] {
        const QString s = pStatus->currentMessage();
        return s.contains("Gone.mp3") || s.contains("\"Song 0\"");
    };
    EXPECT_TRUE(RunUntil(namesTheMissingSong, 10000)) << qPrintable(pStatus->currentMessage());
    Pump(500);
    EXPECT_TRUE(namesTheMissingSong()) << qPrintable(pStatus->currentMessage());
    // The next song starts: the notice is old news.
    QTest::keyClick(Frame(), Qt::Key_F8);
    EXPECT_TRUE(RunUntil([&] { return pStatus->currentMessage().isEmpty(); }, 20000))
        << qPrintable(pStatus->currentMessage());
}

TEST_F(ListsRoad, InterludeOpenAddsTheChosenFiles)
{
    const QStringList songs = DemoSongs(Folder("Songs"));
    ASSERT_GE(songs.size(), 3);
    ASSERT_TRUE(StartPlayer());
    ClickKaraoke("Interlude");
    CBackgroundView* pInterlude = View<CBackgroundView>();
    ASSERT_NE(pInterlude, nullptr);
    const QString first = QFileInfo(songs[0]).fileName(), third = QFileInfo(songs[2]).fileName();
    ChooseInOpenDialog(Button(pInterlude, "Open"), Root() + "/Songs", {first, third});
    CRevListView* pList = pInterlude->GetCurrentList();
    ASSERT_TRUE(RunUntil([&] { return VisibleRows(pList).size() == 2; }, 10000));
    EXPECT_TRUE(ShowsCell(pList, first));
    EXPECT_TRUE(ShowsCell(pList, third));
}

TEST_F(ListsRoad, FilesDroppedOnTheFileSearchFromAnotherProgramAreListedOnceAndOwnRowsAreRefused)
{
    const QString strFolder = Folder("Dropped");
    ASSERT_TRUE(WriteToneWav(strFolder + "/Song A.wav", 1));
    ASSERT_TRUE(WriteToneWav(strFolder + "/song a.wav", 1));
    ASSERT_TRUE(QFile::link(strFolder + "/Song A.wav", strFolder + "/Link.wav"));
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetDirectoryView(), nullptr);
    // The browser's search button: its menu opens the file search.
    QWidget* pButton = pFrame->GetDirectoryView()->findChild<QWidget*>(QString::number(CDirectoryView::IDC_SEARCH));
    ASSERT_NE(pButton, nullptr);
    ChooseFromContextMenu(pButton, pButton->rect().center(), QStringLiteral("File Search"));
    CFileSearch* pDialog = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        pDialog = pFrame->findChild<CFileSearch*>();
        return pDialog && pDialog->isVisible() && pDialog->windowHandle();
    }));
    QTreeWidget* pResults = pDialog->ResultList();
    const QPoint at = pResults->viewport()->mapTo(pDialog, pResults->viewport()->rect().center());
    // A file manager's drag, delivered to the dialog's window, which finds the widget that takes it.
    auto drop = [&](QMimeData* pData) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pDialog->windowHandle(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pDialog->windowHandle(), &move);
        const bool bTaken = move.isAccepted();
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, pData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pDialog->windowHandle(), &dropped);
        return bTaken;
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(strFolder + "/Song A.wav"), QUrl::fromLocalFile(strFolder + "/song a.wav"),
                   QUrl::fromLocalFile(strFolder + "/Link.wav")});
    EXPECT_TRUE(drop(&files));
    // One row per file (two names that differ in case are two files), the full path in "In Folder".
    EXPECT_TRUE(RunUntil([&] { return VisibleRows(pResults).size() == 3; }, 10000));
    EXPECT_TRUE(ShowsCell(pResults, strFolder + "/Song A.wav"));
    EXPECT_TRUE(ShowsCell(pResults, strFolder + "/song a.wav"));
    EXPECT_TRUE(ShowsCell(pResults, QStringLiteral("Song A.wav")));
    // A link is drawn dimmed, a file not.
    const QList<QTreeWidgetItem*> links = pResults->findItems(QStringLiteral("Link.wav"), Qt::MatchExactly, 0);
    ASSERT_EQ(links.size(), 1);
    const QList<QTreeWidgetItem*> plain = pResults->findItems(QStringLiteral("Song A.wav"), Qt::MatchExactly, 0);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_NE(links.first()->foreground(0), plain.first()->foreground(0));
    // The same files again add nothing.
    drop(&files);
    EXPECT_EQ(VisibleRows(pResults).size(), 3);
    // Rows dragged out of the program's own lists carry its own format: refused, though files come too.
    QMimeData own;
    own.setUrls({QUrl::fromLocalFile(strFolder + "/Other.wav")});
    own.setData(tables::MultiFilerMimeType(), QByteArray(1, '\0'));
    ASSERT_TRUE(WriteToneWav(strFolder + "/Other.wav", 1));
    EXPECT_FALSE(drop(&own));
    EXPECT_FALSE(ShowsCell(pResults, strFolder + "/Other.wav"));
    pDialog->close();
}

namespace {

// A picture of one colour saved as a file of the folder.
QString WritePicture(const QString& strFolder, const QString& strName, Qt::GlobalColor color)
{
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(color);
    const QString path = strFolder + "/" + strName;
    EXPECT_TRUE(picture.save(path));
    return path;
}

// A message list file in the form the message view saves, one row per message.
QString WriteMessageList(const QString& strPath, const QStringList& messages)
{
    CMsgList list;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        list.AppendNewMessage();
        EXPECT_TRUE(list.SetMessageText(static_cast<int>(i), messages[i]));
    }
    EXPECT_TRUE(list.WriteUnicodeList(strPath, FALSE));
    return strPath;
}

}  // namespace

TEST_F(ListsRoad, OfTheFilesDroppedOnTheMessageNodeOnlyAMessageListIsTakenAndItOpens)
{
    const QString picture = WritePicture(Folder("Pictures"), "Slide.png", Qt::darkCyan);
    const QString notes = Folder("Pictures") + "/Notes.txt";
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Shopping|30|ffffff|Arial,24\r\n");
    }
    const QString saved = WriteMessageList(Folder("Lists") + "/Calls.txt", {"Next singer please", "Last call"});
    QFile callList(Folder("Lists") + "/Plain.txt");
    ASSERT_TRUE(callList.open(QIODevice::WriteOnly));
    callList.write("; ZEMO Call list\r\nTime for a break|20|ffff|Arial,28\r\n;\r\n");
    callList.close();
    ASSERT_TRUE(StartPlayer());
    QTreeWidget* pKaraoke = TreeWithRoot("ZEMO Karaoke");
    ASSERT_NE(pKaraoke, nullptr);
    QTreeWidgetItem* pMessage = Child(SourceNode("ZEMO Karaoke"), "Message");
    ASSERT_NE(pMessage, nullptr);
    auto dropFiles = [&](const QStringList& paths) {
        QMimeData files;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        files.setUrls(urls);
        DropOn(pKaraoke->viewport(), pKaraoke->visualItemRect(pMessage).center(), &files);
    };

    // A picture and a text that is no message list have no place in the message list.
    dropFiles({picture, notes});
    CMessageView* pMessages = View<CMessageView>();
    ASSERT_NE(pMessages, nullptr);
    ASSERT_TRUE(RunUntil([&] { return pMessages->List()->isVisible(); }, 10000));
    Pump(300);
    EXPECT_TRUE(VisibleRows(pMessages->List()).isEmpty()) << VisibleRows(pMessages->List()).size();

    // A list the message view saved opens as the message list.
    dropFiles({picture, saved});
    EXPECT_TRUE(RunUntil(
        [&] { return ShowsCell(pMessages->List(), "Next singer please") && ShowsCell(pMessages->List(), "Last call"); },
        10000));
    EXPECT_FALSE(ShowsCell(pMessages->List(), picture));
    // So does a plain call list; it replaces the list that was open.
    dropFiles({callList.fileName()});
    EXPECT_TRUE(RunUntil([&] { return ShowsCell(pMessages->List(), "Time for a break"); }, 10000));
    EXPECT_FALSE(ShowsCell(pMessages->List(), "Last call"));
}

TEST_F(ListsRoad, TheLoadButtonsOpenTheChosenListsThroughTheSourceTree)
{
    SetIni("Settings", "bAdvertisement", "1");
    const QString slideA = WritePicture(Folder("Pictures"), "Beach.png", Qt::darkCyan);
    const QString slideB = WritePicture(Folder("Pictures"), "Stage.png", Qt::darkRed);
    const QString advert = WritePicture(Folder("Pictures"), "Drinks.png", Qt::darkYellow);
    {
        CPicList pictures;
        pictures.AddFiles(false, {slideA, slideB});
        ASSERT_TRUE(pictures.SaveListFile(Folder("Lists") + "/Slides.txt"));
        CAdvList adverts;
        adverts.AddFiles(false, {advert});
        ASSERT_TRUE(adverts.SaveListFile(Folder("Lists") + "/Adverts.txt"));
    }
    WriteMessageList(Folder("Lists") + "/Calls.txt", {"Please welcome our next singer"});
    ASSERT_TRUE(StartPlayer());

    ClickKaraoke("Picture");
    CPictureView* pPictures = View<CPictureView>();
    ASSERT_NE(pPictures, nullptr);
    ChooseInOpenDialog(Button(pPictures, "Load"), Folder("Lists"), {"Slides.txt"});
    EXPECT_TRUE(
        RunUntil([&] { return ShowsCell(pPictures->List(), slideA) && ShowsCell(pPictures->List(), slideB); }, 10000));

    ClickKaraoke("Message");
    CMessageView* pMessages = View<CMessageView>();
    ASSERT_NE(pMessages, nullptr);
    ChooseInOpenDialog(Button(pMessages, "Load"), Folder("Lists"), {"Calls.txt"});
    EXPECT_TRUE(RunUntil([&] { return ShowsCell(pMessages->List(), "Please welcome our next singer"); }, 10000));

    ClickKaraoke("Advertisement");
    CAdvertiseView* pAdverts = View<CAdvertiseView>();
    ASSERT_NE(pAdverts, nullptr);
    ChooseInOpenDialog(Button(pAdverts, "Load"), Folder("Lists"), {"Adverts.txt"});
    EXPECT_TRUE(RunUntil([&] { return ShowsCell(pAdverts->List(), "Drinks.png"); }, 10000));
    // Each list is the one its source-tree folder names now.
    QTreeWidget* pKaraoke = TreeWithRoot("ZEMO Karaoke");
    ASSERT_NE(pKaraoke, nullptr);
    ASSERT_NE(pKaraoke->currentItem(), nullptr);
    EXPECT_TRUE(pKaraoke->currentItem()->text(0).startsWith("Advertisement"))
        << qPrintable(pKaraoke->currentItem()->text(0));
}
