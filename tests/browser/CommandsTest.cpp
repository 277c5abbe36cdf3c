// The browser list's commands: the search filter, FileFilter, FileNaming, LoadText, LoadTag, SubFolder.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>

#include "browser/list/DirListView.h"
#include "common/TestUtil.h"
#include "shell/SongListTextFile.h"

namespace {

// PostFrame keeps the code, the number and the text of every notification in the order they arrive
// and drops the LPARAM. The LoadTag test reads the record only after WaitMediaInfo() has returned.
struct PostFrame : CBrowserFrameServices {
    std::vector<std::tuple<int, int, QString>> posts;
    void PostThreadNotify(int c, int n, LPARAM, const QString& t) override { posts.emplace_back(c, n, t); }
};

// Appends a row through AddFileRow() with an empty QFileInfo, so no file has to exist on disk. The
// texts are written into the row afterwards, which lets a test set a title and artist that no tag
// reader supplied.
DirRow* Add(CDirListing& l, const QString& name, const QString& title = QString(), const QString& artist = QString(),
            bool bFolder = false)
{
    QFileInfo none;
    l.AddFileRow("/x/" + name, 0, none);
    DirRow* r = l.Row(l.RowCount() - 1);
    itemlist::SetText(r->item.szFileName, name);
    itemlist::SetText(r->item.szTitle, title);
    itemlist::SetText(r->item.szArtist, artist);
    if (bFolder)
        r->item.dwAttributes = DIR_ATTR_FOLDER;
    return r;
}

// Reads ITEM_FILTERED_OUT row by row and keeps the listing's order. A filter only flags rows, so
// RowCount() still counts the hidden ones and the flag has to be tested here.
QStringList Shown(const CDirListing& l)
{
    QStringList out;
    for (int i = 0; i < l.RowCount(); ++i)
        if (!(l.Row(i)->item.dwFlags & ITEM_FILTERED_OUT))
            out << l.Row(i)->Name();
    return out;
}

}  // namespace

TEST(DirListCommands, SearchFilterTextRule)
{
    CDirListing l;
    Add(l, "Love-Song_01.mp3");
    Add(l, "other.mp3", "Star Man", "Bowie");
    Add(l, "third.mp3", "Star", "X");
    Add(l, "Folder", QString(), QString(), true);
    // Mode 4 looks in the file name, 1 in the title, 2 in the artist, and -1 takes the patterns
    // from inside the parentheses. One word matches inside a longer one ("tar" in "Star") and
    // several match in any order ("man star" finds "Star Man"), but "man tar" finds nothing. The
    // paths begin with "/x/", so "x" in mode 3 finding one file shows that the folder is not
    // searched. The folder row stays shown throughout.
    struct Case {
        int mode;
        const char* text;
        QStringList shown;
    } cases[] = {
        {4, "love", {"Love-Song_01.mp3", "Folder"}},
        {4, "song love", {"Love-Song_01.mp3", "Folder"}},
        {4, "ong", {"Love-Song_01.mp3", "Folder"}},
        {1, "tar", {"other.mp3", "third.mp3", "Folder"}},
        {1, "man star", {"other.mp3", "Folder"}},
        {1, "man tar", {"Folder"}},
        {2, "BOW", {"other.mp3", "Folder"}},
        {3, "x", {"third.mp3", "Folder"}},
        {-1, "Audio (*.mp3;*.wav)", {"Love-Song_01.mp3", "other.mp3", "third.mp3", "Folder"}},
        {-1, "Graphics (*.cdg)", {"Folder"}},
        {-1, "All (*.*)", {"Love-Song_01.mp3", "other.mp3", "third.mp3", "Folder"}},
    };
    // The cases share one listing with no reset between them, so a filter has to judge all rows
    // afresh. After "man tar" has left only the folder, "BOW" must bring other.mp3 back.
    for (const Case& c : cases) {
        l.FilterRows(c.mode, c.text);
        EXPECT_EQ(Shown(l), c.shown) << c.mode << " " << c.text;
        EXPECT_TRUE(l.FilterMode());
    }
    l.FilterRows(1, "man tar");
    // The result counts the rows brought back, not the rows in the list: "man tar" had hidden the
    // three files while the folder stayed, so 3 of the 4 rows return.
    EXPECT_EQ(l.ShowAllRows(), 3);
    EXPECT_FALSE(l.FilterMode());
    EXPECT_EQ(Shown(l).size(), 4);
}

TEST(DirListCommands, FileFilterByTypeAndNameFragment)
{
    CDirListing l;
    Add(l, "a.mp3");
    Add(l, "b.cdg");
    Add(l, "loveme.mp3");
    Add(l, "Sub", QString(), QString(), true);
    l.ApplyFileFilter("", "*.mp3");
    EXPECT_EQ(Shown(l), (QStringList{"a.mp3", "loveme.mp3"})) << "folders hidden too";
    // The name fragment and the type must both match. b.cdg passes the type list and fails "LOVE",
    // a.mp3 likewise, and loveme.mp3 passes both because case is ignored.
    l.ApplyFileFilter("LOVE", "*.mp3;*.cdg");
    EXPECT_EQ(Shown(l), QStringList{"loveme.mp3"});
    l.ApplyFileFilter("", "*.*");
    EXPECT_EQ(Shown(l).size(), 4);
}

TEST(DirListCommands, FileNamingFromPattern)
{
    CDirListing l;
    Add(l, "Queen - Bohemian Rhapsody.mp3");
    Add(l, "NoSeparator.mp3");
    Add(l, "Dir", QString(), QString(), true);
    // An album and track pattern is turned down for row 0, yet the same row accepts the patterns
    // below that hold {Title}.
    EXPECT_FALSE(l.ApplyFileNaming({"{Album}_", "{Track}"}, {0}));
    // The name without its extension is cut at the literal " - ": "Queen - Bohemian Rhapsody"
    // gives "Queen" and "Bohemian Rhapsody". Without the separator the whole name lands in the
    // first field and the second is left empty. Row 2 is passed in as well, but a folder gets no
    // tags.
    EXPECT_TRUE(l.ApplyFileNaming({"{Artist} - ", "{Title}"}, {0, 1, 2}));
    EXPECT_EQ(itemlist::Text(l.Row(0)->item.szArtist), "Queen");
    EXPECT_EQ(itemlist::Text(l.Row(0)->item.szTitle), "Bohemian Rhapsody");
    EXPECT_EQ(itemlist::Text(l.Row(1)->item.szArtist), "NoSeparator");
    EXPECT_EQ(itemlist::Text(l.Row(1)->item.szTitle), "");
    EXPECT_TRUE(l.Row(0)->TagsKnown());
    EXPECT_FALSE(l.Row(2)->TagsKnown());
    EXPECT_TRUE(l.ApplyFileNaming({"{Track}.", "{Title}"}, {0}));
}

TEST(DirListCommands, LoadTextLabelsNumberedFiles)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("loadtext"));
    kttest::WriteAll(dir + "/000123 x.mp3", "x");
    ASSERT_TRUE(SaveListFileLines(dir + "/cat.txt", TRUE, 0, {"000123|Labelled|Singer|000123 x.mp3|"}));
    CDirListing l;
    l.ListSelectDirectory("My Computer\\" + dir);
    l.WaitMediaInfo();
    QStringList lines;
    // -1 tells a file that cannot be read from one that merely holds no lines.
    EXPECT_EQ(l.CountListFileLines(dir + "/missing.txt", &lines), -1);
    ASSERT_EQ(l.CountListFileLines(dir + "/cat.txt", &lines), 1);
    l.LabelFromLines(lines);
    // The row is looked up by name because the listing holds more than this file, so its index is
    // not fixed.
    int r = -1;
    for (int i = 0; i < l.RowCount(); ++i)
        if (l.Row(i)->Name() == "000123 x.mp3")
            r = i;
    ASSERT_GE(r, 0);
    EXPECT_EQ(itemlist::Text(l.Row(r)->item.szTitle), "Labelled");
}

TEST(DirListCommands, LoadTagRestartsAFullPassAndSubFolderAsksOnce)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("loadtag"));
    for (int i = 0; i < 300; ++i)
        kttest::WriteAll(dir + QStringLiteral("/s%1.mp3").arg(i), "x");
    PostFrame frame;
    CDirListing l(&frame);
    l.ListSelectDirectory("My Computer\\" + dir);
    // A cancel left over from an earlier job is faked here. LoadTag() must clear it before its
    // pass begins, or the new pass would start out already cancelled.
    frame.m_bJobCancel = 1;
    l.LoadTag({});
    EXPECT_EQ(frame.m_bJobCancel.load(), 0);
    l.WaitMediaInfo();
    bool bFullStart = false;
    for (auto& [c, n, t] : frame.posts)
        bFullStart |= (c == NOTIFY_PROGRESS && n == 1 && t.contains("MediaInfo Search ... Please wait."));
    EXPECT_TRUE(bFullStart);
    // The progress posts of the tag pass are dropped so that the count of 1 below covers
    // SubFolder() alone: the first call posts and returns true, the second returns false and posts
    // nothing.
    frame.posts.clear();
    EXPECT_TRUE(l.SubFolder());
    EXPECT_FALSE(l.SubFolder());
    ASSERT_EQ(frame.posts.size(), 1u);
    EXPECT_EQ(std::get<0>(frame.posts[0]), 4);
    EXPECT_EQ(std::get<1>(frame.posts[0]), 29);
    EXPECT_EQ(std::get<2>(frame.posts[0]), dir);
}

TEST(DirListCommands, ViewHidesFilteredRows)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("hide"));
    kttest::WriteAll(dir + "/a.mp3", "x");
    kttest::WriteAll(dir + "/b.txt", "x");
    CDirListView v;
    v.ListSelectDirectory("My Computer\\" + dir);
    v.Listing().WaitMediaInfo();
    // The filter is set on the listing, not on the view, so the hidden rows show that the view
    // follows the listing by itself. Only b.txt is hidden; the ".." row is a folder and stays.
    v.Listing().FilterRows(-1, "(*.mp3)");
    int nHidden = 0;
    for (int r = 0; r < v.model()->rowCount(); ++r)
        nHidden += v.isRowHidden(r);
    EXPECT_EQ(nHidden, 1);
    EXPECT_TRUE(v.Model().FilterMode());
    v.Listing().ShowAllRows();
    for (int r = 0; r < v.model()->rowCount(); ++r)
        EXPECT_FALSE(v.isRowHidden(r));
}

TEST(DirListCommands, RowMenuAndNamingPattern)
{
    CDirListView v;
    // The menu is built without a parent, so nothing else would delete it and the unique_ptr has
    // to own it.
    std::unique_ptr<QMenu> menu(v.BuildRowMenu(nullptr));
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts.size(), 17);
    EXPECT_TRUE(texts.contains("Convert to AVI") && texts.contains("Convert to MP4"));
    EXPECT_EQ(texts.front(), "Cu&t\tCtrl+X");
    EXPECT_EQ(texts.back(), "&Delete\tDelete");
    EXPECT_TRUE(v.RunRowCommand(ID_SELECT_NONE));
    // An id that is no row command returns false, so a caller can tell it from a command that was
    // handled.
    EXPECT_FALSE(v.RunRowCommand(4242));
}
