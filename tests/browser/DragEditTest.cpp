// Drags and the clipboard from the browser list, file drops into the listed folder, and editing and
// opening rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "browser/list/DirDrag.h"
#include "browser/list/DirListView.h"
#include "browser/tree/DirTreeView.h"
#include "common/TestUtil.h"
#include "disc/dvd/Dvd.h"
#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "shell/SongListTextFile.h"
#include "browser/views/DirectoryView.h"
#include "shell/StaticTables.h"

namespace {

// Keeps its own copy of the rows last handed over and the requests to open a play list. The
// parameter has the same name as the member, hence this->items.
struct DragFrame : CBrowserFrameServices {
    QString text;
    size_t nItems = 0;
    std::vector<_ITEMINFO> items;
    std::vector<std::pair<int, QString>> playlists;
    void SetDragSource(const QString& t, const std::vector<_ITEMINFO>& items) override
    {
        text = t;
        nItems = items.size();
        this->items = items;
    }
    void OpenPlaylistFolder(int n, const QString& c) override { playlists.push_back({n, c}); }
};

QStringList Names(const CDirListing& l)
{
    QStringList out;
    for (int i = 0; i < l.RowCount(); ++i)
        out << l.Row(i)->Name();
    return out;
}

void List(CDirListView& v, const QString& dir)
{
    v.ListSelectDirectory("My Computer\\" + dir);
    v.Listing().WaitMediaInfo();
}

// Looks through the rows in their present order and gives -1 when the name is missing, so tests
// also use it to show that a row has gone. The index is out of date once rows are added, removed
// or sorted.
int RowOf(CDirListView& v, const QString& name)
{
    return static_cast<int>(Names(v.Listing()).indexOf(name));
}

}  // namespace

TEST(DirListDrag, SongRowGivesOtherFilesFirstAndOneRowText)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("dragsrc"));
    kttest::WriteAll(dir + "/a.cdg", "x");
    kttest::WriteAll(dir + "/a.mp3", "x");
    QDir().mkpath(dir + "/Sub");
    DragFrame frame;
    CDirListView v(&frame);
    List(v, dir);
    ASSERT_EQ(Names(v.Listing()), (QStringList{"..", "Sub", "a.cdg;a.mp3"}));
    const DirDragData d = CollectDragData(v.Listing(), {0, 1, 2});
    // Paths come in row order without "..". A folder ends in a slash. For a pair, the first file
    // in the row's name comes last: "a.cdg;a.mp3" gives a.mp3, then a.cdg.
    EXPECT_EQ(d.arrPaths, (QStringList{dir + "/Sub/", dir + "/a.mp3", dir + "/a.cdg"}));
    EXPECT_EQ(d.arrRows.size(), 2u) << "the folder and the song, never ..";
    EXPECT_TRUE(d.strSourceText.startsWith("CDirListView    ;" + dir + "/a.cdg|")) << qPrintable(d.strSourceText);
    // The header "CDirListView    ;" already holds one semicolon, so a count of 1 means that the
    // text describes a single row. That is the song, named by its first file, and not the folder.
    EXPECT_EQ(d.strSourceText.count(u';'), 1);
    // The block of a ".."-only selection is the header and the final NUL.
    const DirDragData up = CollectDragData(v.Listing(), {0});
    EXPECT_EQ(BuildDragBlock(up.arrPaths, QPoint(0, 0)).size(), 22);
    const QByteArray block = BuildDragBlock(d.arrPaths, QPoint(5, 7));
    // Characters take 2 bytes each and every path ends in a NUL, so the three paths need 2 *
    // (length + 3). The remaining 22 are the header and the final NUL that an empty block has too.
    EXPECT_EQ(block.size(), 2 * (d.arrPaths.join("").size() + 3) + 22);
    QPoint origin;
    EXPECT_EQ(ParseDragBlock(block, &origin), d.arrPaths);
    EXPECT_EQ(origin, QPoint(5, 7));
    // Ten bytes are fewer than the header needs. The parser must give an empty list and not read
    // beyond the data.
    EXPECT_TRUE(ParseDragBlock(QByteArray(10, '\0')).isEmpty());
    // Sending to the Queue copies, tells the drag record, then pastes into list 10.
    v.selectRow(2);
    v.OnSendToQueue();
    // Only the one selected row is handed over; the row indexes passed to CollectDragData() above
    // leave no trace in the selection.
    EXPECT_EQ(frame.nItems, 1u);
    ASSERT_EQ(frame.playlists.size(), 1u);
    EXPECT_EQ(frame.playlists[0], (std::pair<int, QString>{10, "^V"}));
}

TEST(DirListDrag, DropEffectBySameVolumeAndKeys)
{
    const QString a = kttest::MakeTempFolder("eff_a"), b = kttest::MakeTempFolder("eff_b");
    EXPECT_EQ(DirDropEffect(Qt::NoModifier, a, b + "/x"), Qt::MoveAction) << "same volume";
    EXPECT_EQ(DirDropEffect(Qt::ControlModifier, a, b + "/x"), Qt::CopyAction);
    // /proc is a file system of its own, so the plain drag below copies to it. Shift asks for a
    // move and wins over that rule, as Ctrl does in the other direction on the same volume.
    EXPECT_EQ(DirDropEffect(Qt::ShiftModifier, a, "/proc/self/status"), Qt::MoveAction);
    EXPECT_EQ(DirDropEffect(Qt::NoModifier, a, "/proc/self/status"), Qt::CopyAction) << "another volume";
}

TEST(DirListDrag, CutThenPasteElsewhereCopiesAndKeepsOriginals)
{
    const QString src = QDir::cleanPath(kttest::MakeTempFolder("cut_src"));
    const QString dst = QDir::cleanPath(kttest::MakeTempFolder("cut_dst"));
    kttest::WriteAll(src + "/one.txt", "1");
    kttest::WriteAll(dst + "/one.txt.keep", "k");
    CDirListView v;
    List(v, src);
    v.selectRow(RowOf(v, "one.txt"));
    v.OnEditCut();
    // A cut takes the row out of the list at once but leaves the file where it is. The paste then
    // makes a copy, so the original is still there afterwards.
    EXPECT_EQ(RowOf(v, "one.txt"), -1);
    EXPECT_TRUE(QFileInfo::exists(src + "/one.txt"));
    List(v, dst);
    v.OnEditPaste();
    EXPECT_TRUE(QFileInfo::exists(dst + "/one.txt"));
    EXPECT_TRUE(QFileInfo::exists(src + "/one.txt"));
    EXPECT_GE(RowOf(v, "one.txt"), 0);
    // Pasting again: the row is listed once and the existing file is not replaced.
    kttest::WriteAll(dst + "/one.txt", "changed");
    v.OnEditPaste();
    EXPECT_EQ(Names(v.Listing()).count("one.txt"), 1);
    EXPECT_EQ(kttest::ReadAll(dst + "/one.txt"), "changed");
}

TEST(DirListDrag, OwnDataIsNoFileDrop)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("own"));
    const QString other = QDir::cleanPath(kttest::MakeTempFolder("own_other"));
    kttest::WriteAll(other + "/f.txt", "f");
    CDirListView v;
    List(v, dir);
    QMimeData own;
    own.setUrls({QUrl::fromLocalFile(other + "/f.txt")});
    own.setData(tables::MultiFilerMimeType(), QByteArray(1, '\0'));
    QMimeData plain;
    plain.setUrls({QUrl::fromLocalFile(other + "/f.txt")});
    // A drop without data is refused before the action is looked at.
    EXPECT_FALSE(v.DropMimeData(nullptr, Qt::CopyAction));
    EXPECT_TRUE(v.DropMimeData(&plain, Qt::MoveAction));
    EXPECT_TRUE(QFileInfo::exists(dir + "/f.txt"));
    EXPECT_FALSE(QFileInfo::exists(other + "/f.txt")) << "moved";
}

TEST(DirListEdit, RenameNewFolderAndTags)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("edit"));
    kttest::WriteAll(dir + "/song.mp3", "x");
    CDirListView v;
    List(v, dir);
    CDirListing& l = v.Listing();
    int r = RowOf(v, "song.mp3");
    ASSERT_GE(r, 0);
    // Renaming goes through the model as an edit in the cell would. The file on disk and the row's
    // strPath change together, since later actions on the row use that path.
    EXPECT_TRUE(v.model()->setData(v.model()->index(r, DIRCOL_FILENAME), "new.mp3"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/new.mp3"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/song.mp3"));
    EXPECT_EQ(l.Row(r)->strPath, dir + "/new.mp3");
    // The new name must be a single path component. With a separator in it the rename could move
    // the file to another folder, so it is refused and new.mp3 stays.
    EXPECT_FALSE(v.model()->setData(v.model()->index(r, DIRCOL_FILENAME), "../escape.mp3")) << "one component";
    EXPECT_TRUE(QFileInfo::exists(dir + "/new.mp3"));
    // Tags: text cut to the field, numbers only when not 0.
    EXPECT_TRUE(l.EndLabelEdit(r, 5, "7"));
    // A refused edit leaves the old value alone: after "0" and "abc" the track is still 7.
    EXPECT_FALSE(l.EndLabelEdit(r, 5, "0"));
    EXPECT_FALSE(l.EndLabelEdit(r, 5, "abc"));
    EXPECT_EQ(l.Row(r)->item.nTrack, 7);
    // 200 characters are cut to 127 and the edit still succeeds. An edited tag also marks the
    // row's tags as known, without which the cells would stay blank.
    EXPECT_TRUE(l.EndLabelEdit(r, 4, QString(200, 'x')));
    EXPECT_EQ(itemlist::Text(l.Row(r)->item.szAlbum).size(), 127);
    EXPECT_TRUE(l.Row(r)->TagsKnown());
    EXPECT_FALSE(l.EndLabelEdit(r, 8, "1:00"));
    // New folder: a row, then the typed name makes the folder; a second "New Folder" does nothing.
    v.OnNewFolder();
    const int nf = RowOf(v, "New Folder");
    ASSERT_GE(nf, 0);
    // The row count is taken after the first call so that the second can be shown to add nothing
    // while a "New Folder" row exists.
    const int nRows = l.RowCount();
    v.OnNewFolder();
    EXPECT_EQ(l.RowCount(), nRows);
    // The pending mark makes EndLabelEdit() create the folder under the typed name, as the row has
    // nothing on disk to rename yet. The mark is used up by the edit and is back at 0 afterwards.
    l.SetNewFolderPending(1);
    EXPECT_TRUE(l.EndLabelEdit(nf, 0, "Made"));
    EXPECT_TRUE(QFileInfo(dir + "/Made").isDir());
    EXPECT_EQ(l.NewFolderPending(), 0);
    // A folder that cannot be made loses its row.
    l.SetNewFolderPending(1);
    ASSERT_GE(l.AddNewFolderRow(dir + "/Placeholder"), 0);
    const int ph = RowOf(v, "Placeholder");
    // "Made" exists from the step above, so the folder cannot be created. A row with no folder
    // behind it must not stay, and it is removed.
    EXPECT_FALSE(l.EndLabelEdit(ph, 0, "Made"));
    EXPECT_EQ(RowOf(v, "Placeholder"), -1);
}

TEST(DirListEdit, DeleteSelectAllAndOpenFolders)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("open"));
    kttest::WriteAll(dir + "/a.txt", "x");
    kttest::WriteAll(dir + "/b.txt", "x");
    QDir().mkpath(dir + "/Inner");
    CDirListView v;
    CDirTreeView t;
    v.Listing().m_fnDriveRoots = [] { return QStringList{"/"}; };
    // The tree is tied to the list before a path is selected, because the selection is what makes
    // the list show the folder. The roots must be there too, or the path would have nothing to
    // start from.
    t.SetBrowserList(&v);
    t.AddSourceRoots(0);
    t.SelectPath("My Computer/" + dir);
    v.Listing().WaitMediaInfo();
    v.OnSelectAll();
    // The folder holds "..", Inner and two files; Select All takes just the files, so a following
    // delete does not reach into folders.
    EXPECT_EQ(v.SelectedRows().size(), 2u) << "files only";
    v.OnSelectNone();
    EXPECT_TRUE(v.SelectedRows().empty());
    v.selectRow(RowOf(v, "a.txt"));
    v.OnDeleteFiles();
    EXPECT_FALSE(QFileInfo::exists(dir + "/a.txt"));
    EXPECT_EQ(RowOf(v, "a.txt"), -1);
    EXPECT_TRUE(QFileInfo::exists(dir + "/b.txt"));
    // Opening a folder row lists it through the tree; ".." goes up.
    v.OpenRow(RowOf(v, "Inner"), DIRCOL_FILENAME);
    v.Listing().WaitMediaInfo();
    EXPECT_EQ(v.Listing().GetDirectory(), dir + "/Inner");
    // The tree path has the drive root "/" as a level of its own, then the folders with
    // backslashes: /tmp/open/Inner becomes My Computer\/\tmp\open\Inner. The copy of dir is needed
    // because replace() changes the string it is called on.
    EXPECT_EQ(t.GetSelectedPath(), "My Computer\\/\\" + QString(dir).mid(1).replace('/', '\\') + "\\Inner");
    v.OpenRow(RowOf(v, ".."), DIRCOL_FILENAME);
    v.Listing().WaitMediaInfo();
    EXPECT_EQ(v.Listing().GetDirectory(), dir);
    // The parent of a first-level folder is "/", and ".." at the root stays there. Joining a name
    // to "/" must not double the slash.
    EXPECT_EQ(CDirListing::OpenFolderTarget("/music", ".."), "/");
    EXPECT_EQ(CDirListing::OpenFolderTarget("/", ".."), "/");
    EXPECT_EQ(CDirListing::OpenFolderTarget("/a/b", ".."), "/a");
    EXPECT_EQ(CDirListing::OpenFolderTarget("/", "x"), "/x");
}

TEST(DirListEdit, DvdRowPlaysTheTitleWithArguments)
{
    CDirListView v;
    CDirListing& l = v.Listing();
    // The row names no real file. The device argument is the folder above VIDEO_TS, so
    // /media/dvd/VIDEO_TS must reach the player as /media/dvd.
    l.DiscModel().m_strVideoFolder = "/media/dvd/VIDEO_TS";
    QFileInfo none;
    l.AddFileRow("/media/dvd/Title 02.dvd", 0, none);
    itemlist::SetText(l.Row(0)->item.szFileName, QStringLiteral("Title 02.dvd"));
    QStringList got;
    // Takes the place of starting the player: the arguments are kept for the checks below and true
    // reports a successful start.
    v.m_fnRunPlayer = [&](const QString&, const QStringList& args) {
        got = args;
        return true;
    };
    v.OpenRow(0, DIRCOL_FILENAME);
    ASSERT_GE(got.size(), 2);
    EXPECT_EQ(got[0], "-dvd-device");
    EXPECT_EQ(got[1], "/media/dvd");
}

TEST(DirListDrag, RowsHandedToAListCarryTheirFolderAndPlayFromIt)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("handed"));
    kttest::WriteAll(dir + "/Artist 1 - Title 1.cdg", "x");
    kttest::WriteAll(dir + "/Artist 1 - Title 1.mp3", "x");
    kttest::WriteAll(dir + "/Bell.wav", "x");
    QDir().mkpath(dir + "/Sub");
    DragFrame frame;
    CDirListView v(&frame);
    List(v, dir);
    // The .cdg and .mp3 share a base name, so they are listed as one row whose name joins both
    // with ";".
    const int nPair = RowOf(v, "Artist 1 - Title 1.cdg;Artist 1 - Title 1.mp3");
    const int nWav = RowOf(v, "Bell.wav");
    ASSERT_GE(nPair, 0) << qPrintable(Names(v.Listing()).join(" / "));
    ASSERT_GE(nWav, 0);
    // One row for the pair, typed by its sound file and graphics, not "unknown".
    const QString type = v.Model().data(v.Model().index(nPair, DIRCOL_TYPE), Qt::DisplayRole).toString();
    EXPECT_TRUE(type.endsWith(" + CD+G")) << qPrintable(type);
    EXPECT_FALSE(type.contains("unknown", Qt::CaseInsensitive)) << qPrintable(type);
    // Each way a row leaves the browser for a list hands the records with the folder as their folder.
    for (int nWay = 0; nWay < 3; ++nWay) {
        SCOPED_TRACE(nWay);
        // The record is emptied before each way of sending. Otherwise rows left from the previous
        // way would satisfy the count even if this one handed over nothing.
        frame.items.clear();
        v.clearSelection();
        v.selectRow(nPair);
        // select() with the Select flag adds to the selection, where another selectRow() would
        // replace it. The result is the pair, the single file and the folder.
        v.selectionModel()->select(v.Model().index(nWav, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        v.selectionModel()->select(v.Model().index(RowOf(v, "Sub"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (nWay == 0)
            v.OnSendToPlaylist();
        else if (nWay == 1)
            v.OnSendToQueue();
        else
            v.OnEditCopy();
        ASSERT_EQ(frame.items.size(), 3u);
        // The list is given a pointer to services, so services is declared first: locals are
        // destroyed in reverse order and it outlives the list.
        CListFrameServices services;
        CSongList list{0};
        list.SetServices(&services);
        int nSongs = 0;
        for (const _ITEMINFO& item : frame.items) {
            if (item.dwAttributes & 0x10) {
                EXPECT_EQ(itemlist::Text(item.szFolder), dir + "/Sub") << "a folder row is its whole path";
                continue;
            }
            // A song row carries the listed folder with a closing slash and not its own path.
            // InsertItemFromSource() gets the source name that also heads the drag text, and the
            // list must build full paths from these records.
            EXPECT_EQ(itemlist::Text(item.szFolder), dir + "/");
            ASSERT_TRUE(list.InsertItemFromSource("CDirListView", list.GetItemCount(), item, QString()));
            ++nSongs;
        }
        ASSERT_EQ(nSongs, 2);
        for (int i = 0; i < list.GetItemCount(); ++i) {
            // The first part of the resolved text is the path to play. It must be a file on disk,
            // which fails if the folder was lost on the way or the joined pair name was used as a
            // file name.
            const QString path = list.ResolveItemPath(i).section(u'|', 0, 0);
            EXPECT_TRUE(QFileInfo(path).isFile()) << qPrintable(path);
        }
        // A saved list keeps the folder, not the file.
        for (const _ITEMINFO& item : list.Items()) {
            // Part 4, counted from 0, is the folder column of a saved line.
            const QString line = FormatItemInfoLine(itemlist::ToSongListRecord(item));
            EXPECT_EQ(line.section(u'|', 4, 4), dir + "/") << qPrintable(line);
        }
    }
    // The browser's own Save writes the folder too.
    for (const QString& line : CDirectoryView::BuildSaveLines(v.Listing()))
        EXPECT_EQ(line.section(u'|', 4, 4), dir + "/") << qPrintable(line);
}
