// The file browser's listers: plain folders, song grouping, orders, song-folder indexes, juke folders,
// the drive list and the media-information pass.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <vector>

#include "browser/list/DirListing.h"
#include "common/TestUtil.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"

namespace {

// Missing parent folders are made first, so a test can name a file several levels down in one
// call. Empty content is the default, for tests where only the name matters.
void Touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(kttest::WriteAll(path, bytes)) << qPrintable(path);
}

QStringList Names(const CDirListing& l)
{
    QStringList out;
    for (int i = 0; i < l.RowCount(); ++i)
        out << l.Row(i)->Name();
    return out;
}

// Keeps all posts with their codes so that a test can count them afterwards. The posts may come
// from the thread of the media-information pass, hence the mutex.
struct RecordingFrame : CBrowserFrameServices {
    struct Post {
        int nCase, nCode;
        LPARAM lParam;
        QString text;
    };
    QMutex lock;
    std::vector<Post> posts;
    void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text) override
    {
        QMutexLocker l(&lock);
        posts.push_back({nCase, nCode, lParam, text});
    }
    // Takes the lock itself. A caller must not already hold it, because a QMutex is not recursive
    // by default and would deadlock.
    int Count(int nCase, int nCode)
    {
        QMutexLocker l(&lock);
        int n = 0;
        for (auto& p : posts)
            n += (p.nCase == nCase && p.nCode == nCode);
        return n;
    }
};

QString TreePath(const QString& folder)
{
    // "My Computer\<mount point>\rest" as the tree builds it; '/' is a mount point of its own.
    return QStringLiteral("My Computer\\") + folder;
}

}  // namespace

TEST(DirListing, PlainFolderGroupsSongFilesAndSkipsBackupsAndDotUnderscore)
{
    const QString dir = kttest::MakeTempFolder("plain");
    Touch(dir + "/song.mp3");
    Touch(dir + "/song.cdg");
    Touch(dir + "/other.txt");
    Touch(dir + "/old.BAK");
    Touch(dir + "/._song.mp3");
    QDir().mkpath(dir + "/Sub");
    CDirListing l;
    QStringList mirrored;
    l.m_fnMirrorFolders = [&](const QStringList& names) { mirrored = names; };
    l.ListSelectDirectory(TreePath(dir));
    // The pass works on the rows in the background, so the tests wait for it before they read rows
    // or leave the folder.
    l.WaitMediaInfo();
    // The order is "..", then folders, then files by name. song.mp3 and song.cdg share a base name
    // and become one row, with the cdg part first. "old.BAK" shows that the backup extension is
    // matched in either case.
    EXPECT_EQ(Names(l), (QStringList{"..", "Sub", "other.txt", "song.cdg;song.mp3"}));
    EXPECT_EQ(mirrored, QStringList{"Sub"});
    EXPECT_EQ(l.GetDirectory(), QDir::cleanPath(dir));
    const DirRow* song = l.Row(3);
    // A grouped row has one path, that of its first part, here the cdg file.
    EXPECT_EQ(song->strPath, dir + "/song.cdg");
    // Masking with both flags and comparing with both makes the check fail if either one is
    // missing. Other flags are left out of it.
    EXPECT_EQ(song->item.dwFlags & (ITEM_SHOWN | ITEM_FILE_FOUND), ITEM_SHOWN | ITEM_FILE_FOUND);
    EXPECT_EQ(song->item.nSettings[SET_SILENCE], -9);
}

TEST(DirListing, RootNamesThatListNothingAndMyDocuments)
{
    for (const char* root : {"My Playlist", "My Record", "My Server\\x"}) {
        CDirListing l;
        l.ListSelectDirectory(root);
        // These roots give no rows at all, not even "..".
        EXPECT_EQ(l.RowCount(), 0) << root;
    }
    Touch(GetMyDocumentsFolder() + "/docfile.txt");
    CDirListing l;
    l.ListSelectDirectory("My Documents");
    l.WaitMediaInfo();
    // The documents folder can hold other files too, so the test looks for its own file and does
    // not compare the whole list.
    EXPECT_TRUE(Names(l).contains("docfile.txt"));
    EXPECT_EQ(l.GetDirectory(), QDir::cleanPath(GetMyDocumentsFolder()));
}

TEST(DirListing, DriveListOneRowPerVolumeWithLabelInParentheses)
{
    const QString a = kttest::MakeTempFolder("vol_a");
    CDirListing l;
    l.m_fnDriveRoots = [&] { return QStringList{a, "/"}; };
    l.ListSelectDirectory("My Computer");
    l.WaitMediaInfo();
    ASSERT_EQ(l.RowCount(), 2);
    QStringList texts = Names(l);
    // Whether a volume has a label depends on the machine, so two forms are accepted: the bare
    // root, or the root followed by a space and the label in parentheses.
    for (const QString& t : texts) {
        const bool bPlain = t == a || t == "/";
        const bool bLabelled = (t.startsWith(a + " (") || t.startsWith("/ (")) && t.endsWith(')');
        EXPECT_TRUE(bPlain || bLabelled) << qPrintable(t);
    }
    EXPECT_TRUE(l.Row(0)->IsFolder());
    // The roots are remembered in listing order. UpdateDrives compares against such a remembered
    // set.
    EXPECT_EQ(l.RememberedDrives(), (QStringList{a, "/"}));
}

TEST(DirListing, UpdateDrivesReportsAddedAndRemovedVolumes)
{
    QStringList roots{"/a", "/b"};
    CDirListing l;
    // roots is captured by reference, so assigning to it below acts like plugging and unplugging
    // drives.
    l.m_fnDriveRoots = [&] { return roots; };
    QStringList added, removed;
    // Without an earlier drive listing there is nothing to compare with, so the two roots must not
    // be reported as new.
    l.UpdateDrives(&added, &removed);  // no drive listing yet
    EXPECT_TRUE(added.isEmpty() && removed.isEmpty());
    l.ListSelectDirectory("My Computer");
    l.WaitMediaInfo();
    // From {/a, /b} to {/a, /c, /d}: /c and /d are added, /b is removed, and /a appears in neither
    // list.
    roots = {"/a", "/c", "/d"};
    l.UpdateDrives(&added, &removed);
    EXPECT_EQ(added, (QStringList{"/c", "/d"}));
    EXPECT_EQ(removed, QStringList{"/b"});
    // Three roots before and three after, so comparing the counts would miss the change. Only the
    // names show that /c went and /e came.
    roots = {"/a", "/e", "/d"};  // same count, one swapped
    l.UpdateDrives(&added, &removed);
    // The list still held /c and /d from the call before, so this also shows that results are
    // replaced, not appended.
    EXPECT_EQ(added, QStringList{"/e"});
    EXPECT_EQ(removed, QStringList{"/c"});
    // Each update becomes the base for the next one. With the roots unchanged, a second call
    // reports nothing.
    l.UpdateDrives(&added, &removed);
    EXPECT_TRUE(added.isEmpty() && removed.isEmpty());
}

TEST(DirListing, NameColumnOrderNumbersAndText)
{
    const QString dir = kttest::MakeTempFolder("numbers");
    for (const char* n : {"10.txt", "2.txt", "10a.txt", "2a.txt", "0.txt"})
        Touch(dir + "/" + n);
    QDir().mkpath(dir + "/zfolder");
    CDirListing l;
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    const QStringList names = Names(l);
    // Five files, the folder and the ".." row make seven.
    ASSERT_EQ(names.size(), 7);
    EXPECT_EQ(names.mid(0, 2), (QStringList{"..", "zfolder"}));
    EXPECT_LT(names.indexOf("2.txt"), names.indexOf("10.txt"));
    // Numbers on their own: 2 before 10; "2a"/"10a" as text.
    auto row = [](const QString& name, bool folder = false) {
        DirRow r;
        // The row must count as shown, or the rule that puts hidden records first would decide
        // every comparison.
        r.item.dwFlags = ITEM_SHOWN;
        r.item.dwAttributes = folder ? DIR_ATTR_FOLDER : 0;
        itemlist::SetText(r.item.szFileName, name);
        return r;
    };
    // The last argument joins two things: the low bits are the column, here 0 for the name, and
    // the bit 0x10000 asks for ascending order. A negative result puts the first row before the
    // second.
    EXPECT_LT(CDirListing::CompareRows(row("2.mp3"), row("10.mp3"), 0x10000), 0);
    // With a letter after the digits the names compare as text, and '1' comes before '2', so "10a"
    // precedes "2a" and the result is positive.
    EXPECT_GT(CDirListing::CompareRows(row("2a.mp3"), row("10a.mp3"), 0x10000), 0);
    // Descending flips names but never the folder and ".." rules.
    EXPECT_GT(CDirListing::CompareRows(row("2.mp3"), row("10.mp3"), 0), 0);
    EXPECT_LT(CDirListing::CompareRows(row("f", true), row("a.mp3"), 0), 0);
    EXPECT_LT(CDirListing::CompareRows(row(".."), row("f", true), 0), 0);
    // Hidden records come first on every column.
    DirRow hidden = row("z.mp3");
    // Without ITEM_SHOWN the record counts as hidden. The loop passes the bare column numbers, so
    // it checks descending order, where a plain flip would have sent the hidden row to the end.
    hidden.item.dwFlags = 0;
    for (int c = 0; c <= 10; ++c)
        EXPECT_LT(CDirListing::CompareRows(hidden, row("a.mp3"), c), 0) << c;
}

TEST(DirListing, ColumnComparisons)
{
    auto row = [](const QString& title, int track, qint64 size, const QString& type) {
        DirRow r;
        r.item.dwFlags = ITEM_SHOWN;
        itemlist::SetText(r.item.szFileName, QStringLiteral("x.mp3"));
        itemlist::SetText(r.item.szTitle, title);
        r.item.nTrack = track;
        r.item.llTotalSize = size;
        r.strType = type;
        return r;
    };
    // The rows differ in title, track, size and type and share the file name. The values are
    // picked to catch wrong comparisons: "apple" precedes "Banana" only if the leading U+FEFF and
    // the letter case are ignored, and 2 precedes 10 only if they are compared as numbers.
    const DirRow a = row(QString(QChar(0xFEFF)) + "apple", 2, 100, "B"), b = row("Banana", 10, 50, "a");
    struct Case {
        int col;
        int ascSign;
    } cases[] = {{2, -1}, {5, -1}, {1, 1}, {9, -1}, {8, 0}, {10, 0}};
    for (const Case& c : cases) {
        const int asc = CDirListing::CompareRows(a, b, 0x10000 | c.col);
        const int desc = CDirListing::CompareRows(a, b, c.col);
        // Only the sign of a comparison matters, so the result is reduced to -1, 0 or 1 before
        // checking. Descending must give the opposite sign, and a tie, as on columns 8 and 10,
        // stays 0 both ways.
        EXPECT_EQ((asc > 0) - (asc < 0), c.ascSign) << c.col;
        EXPECT_EQ((desc > 0) - (desc < 0), -c.ascSign) << c.col;
    }
}

TEST(DirListing, SongFolderIndexRowsFromCatalogues)
{
    const QString dir = kttest::MakeTempFolder("index");
    // A catalogue line is number, title and artist divided by bars. Neither the header line nor
    // the line without a bar yields a row, and number 125 has no file, so it yields none either.
    Touch(dir + "/KT000000/KT000000.TXT",
          "0|header|x\r\nno bar line\r\n123|My Song|The Band|x\r\n124|Dash|Artist\r\n"
          "125|Missing|Nobody\r\n");
    Touch(dir + "/KT000000/000123.mp3");
    Touch(dir + "/KT000000/000123.cdg");
    // The trailing dash does not make this a song of its own. It joins number 124 as the last part
    // of that row.
    Touch(dir + "/KT000000/000124-.mp3");
    Touch(dir + "/KT000000/000124.mp3");
    Touch(dir + "/KT000000/000124.cdg");
    Touch(dir + "/KT000000/000126.mp3");   // no catalogue entry
    Touch(dir + "/KT000000/000123.mpeg");  // four-letter extension: never taken
    Touch(dir + "/KT002000/KT002000.txt", "2001|Far|Away\r\n");
    // The catalogue number 2001 matches a file name without leading zeros here, while 123 matches
    // "000123" above.
    Touch(dir + "/KT002000/2001.wav");
    CDirListing l;
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    QStringList names = Names(l);
    // Only songs: KT000000 and KT002000 both (no stop at the missing KT001000), no folder rows.
    EXPECT_EQ(names, (QStringList{"000123.cdg;000123.mp3", "000124.cdg;000124.mp3;000124-.mp3", "2001.wav"}));
    // The title comes from the catalogue and is still there after the media-information pass.
    EXPECT_EQ(itemlist::Text(l.Row(0)->item.szTitle), "My Song");
}

TEST(DirListing, SongFolderIndexDirectLister)
{
    const QString dir = kttest::MakeTempFolder("index2");
    Touch(dir + "/KT000000/KT000000.TXT", "123|My Song|The Band|x\r\n");
    Touch(dir + "/KT000000/000123.mp3");
    Touch(dir + "/KT000000/000123.cdg");
    Touch(dir + "/KT002000/KT002000.txt", "2001|Far|Away\r\n");
    Touch(dir + "/KT002000/2001.wav");
    CDirListing l;
    // The lister is called directly, with no pass to wait for, so the titles and artists checked
    // below can only come from the catalogues.
    l.ListSongFolderIndex(dir);
    ASSERT_EQ(l.RowCount(), 2);
    EXPECT_EQ(l.Row(0)->Name(), "000123.cdg;000123.mp3");
    EXPECT_EQ(itemlist::Text(l.Row(0)->item.szTitle), "My Song");
    EXPECT_EQ(itemlist::Text(l.Row(0)->item.szArtist), "The Band");
    // Catalogue data counts as known tags at once.
    EXPECT_TRUE(l.Row(0)->TagsKnown());
    // The row's path leads into the numbered subfolder, not to the folder that was listed.
    EXPECT_EQ(l.Row(0)->strPath, dir + "/KT000000/000123.cdg");
    EXPECT_EQ(l.Row(1)->Name(), "2001.wav");
    EXPECT_EQ(itemlist::Text(l.Row(1)->item.szTitle), "Far");
}

TEST(DirListing, JukeFolderWithSongsSubfolderAndSmallJukeIgnored)
{
    const QString dir = kttest::MakeTempFolder("juke");
    QDir().mkpath(dir);
    // The list names the file without a folder. The row is still found in _Songs below the listed
    // folder, as its path shows.
    ASSERT_TRUE(SaveListFileLines(dir + "/juke.txt", TRUE, 0, {"0001|Juke Title|Juke Artist|0001 song.mp3|"}));
    Touch(dir + "/_Songs/0001 song.mp3");
    Touch(dir + "/outside.mp3");
    CDirListing l;
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    // The juke list replaces the plain listing: outside.mp3, juke.txt and the ".." row are all
    // absent.
    ASSERT_EQ(Names(l), QStringList{"0001 song.mp3"});
    EXPECT_EQ(l.Row(0)->strPath, QDir::cleanPath(dir) + "/_Songs/0001 song.mp3");
    EXPECT_EQ(l.GetJukeListPath(), QDir::cleanPath(dir) + "/juke.txt");
    EXPECT_EQ(l.GetJukeListEncoding(), 1);
    EXPECT_EQ(itemlist::Text(l.Row(0)->item.szTitle), "Juke Title");

    const QString small = kttest::MakeTempFolder("juke_small");
    // At seven bytes the file is too small to count as a juke list. The folder is then listed as a
    // plain one, and juke.txt appears as an ordinary row.
    Touch(small + "/juke.txt", "1|a|b|c");  // 7 bytes
    Touch(small + "/x.mp3");
    CDirListing s;
    s.ListSelectDirectory(TreePath(small));
    s.WaitMediaInfo();
    EXPECT_EQ(Names(s), (QStringList{"..", "juke.txt", "x.mp3"}));
    EXPECT_TRUE(s.GetJukeListPath().isEmpty());
}

TEST(DirListing, SubfolderFlagListsTheWholeTreeOnce)
{
    const QString dir = kttest::MakeTempFolder("tree");
    Touch(dir + "/a.mp3");
    Touch(dir + "/deep/b.mp3");
    Touch(dir + "/deep/deeper/c.txt");
    Touch(dir + "/deep/x.bak");
    // The link leads from the deepest folder back to "deep", so a walk that followed it without a
    // check would go round again and list b.mp3 more than once.
    QFile::link(dir + "/deep", dir + "/deep/deeper/loop");
    CDirListing l;
    l.SetSubFolderFlag(1);
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    QStringList names = Names(l);
    // Sorting takes the row order out of the check, which is about what the walk finds. Folders,
    // "..", and x.bak give no row here.
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.mp3", "b.mp3", "c.txt"}));
    // The flag holds for one listing only.
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    // The same path now gives a plain listing again, with ".." and the folder "deep" as rows,
    // because the first listing used up the flag.
    EXPECT_EQ(Names(l), (QStringList{"..", "deep", "a.mp3"}));
}

TEST(DirListing, QuickPassIsSilentUpTo256RowsAndReportsAbove)
{
    // The two counts lie on either side of the limit: 256 rows must post no progress, 257 must.
    for (int nFiles : {256, 257}) {
        const QString dir = kttest::MakeTempFolder(QStringLiteral("many%1").arg(nFiles));
        // The numbers are padded to four digits, f0000.txt onwards, which keeps the names unique
        // and of equal length.
        for (int i = 0; i < nFiles; ++i)
            Touch(dir + QStringLiteral("/f%1.txt").arg(i, 4, 10, QChar('0')));
        RecordingFrame frame;
        CDirListing l(&frame);
        l.SetSubFolderFlag(1);  // no ".." row: exactly nFiles rows
        l.ListSelectDirectory(TreePath(dir));
        l.WaitMediaInfo();
        ASSERT_EQ(l.RowCount(), nFiles);
        const bool bProgress = nFiles > 256;
        EXPECT_EQ(frame.Count(NOTIFY_PROGRESS, 3), bProgress ? 1 : 0) << nFiles;
        EXPECT_EQ(frame.Count(NOTIFY_PROGRESS, 4), bProgress ? 1 : 0) << nFiles;
        EXPECT_EQ(frame.Count(NOTIFY_PROGRESS, 2), bProgress ? 1 : 0) << nFiles;
        // Texts are checked as at least two, since how many are posted along the way is not fixed
        // here. Codes 2, 3 and 4 must come exactly once.
        EXPECT_GE(frame.Count(NOTIFY_PROGRESS, 1), bProgress ? 2 : 0) << nFiles;
        if (!bProgress) {
            // For 256 rows the check above asks for at least 0 and passes with any count, so
            // silence needs this exact check.
            EXPECT_EQ(frame.Count(NOTIFY_PROGRESS, 1), 0);
        }
    }
}

TEST(DirListing, MediaInfoReadsTagsOfMp3AndMissingPartEndsPass)
{
    const QString dir = kttest::MakeTempFolder("tags");
    const QString mp3 = dir + "/song.mp3";
    // A real MP3 is made with a two-second tone and two tags. This needs ffmpeg on the path of the
    // shell, and the quotes keep a path with spaces in one piece.
    const int rc = std::system(qPrintable(
        QStringLiteral("ffmpeg -v error -y -f lavfi -i sine=d=2 -metadata title=Tagged -metadata artist=Singer "
                       "-id3v2_version 3 '%1'")
            .arg(mp3)));
    ASSERT_EQ(rc, 0);
    Touch(dir + "/song.cdg", QByteArray(96, '\0'));
    CDirListing l;
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    ASSERT_EQ(Names(l), (QStringList{"..", "song.cdg;song.mp3"}));
    EXPECT_TRUE(l.Row(1)->TagsKnown());
    EXPECT_EQ(itemlist::Text(l.Row(1)->item.szTitle), "Tagged");
    EXPECT_EQ(itemlist::Text(l.Row(1)->item.szArtist), "Singer");
    EXPECT_GE(l.Row(1)->item.nDuration, 1);
    // A positive result means the pass went through. It is the counterpart of the 0 expected
    // below.
    EXPECT_GT(l.LastMediaInfoResult(), 0);

    // One file of the song gone: the forced pass fails with result 0 and keeps the tags.
    ASSERT_TRUE(QFile::remove(dir + "/song.cdg"));
    // Row 1 is the song, as row 0 is "..". Its tags are already known, so the pass is asked for by
    // row number to make it read the files again.
    l.StartMediaInfo(0, {1});
    l.WaitMediaInfo();
    EXPECT_EQ(l.LastMediaInfoResult(), 0);
    // A failed pass must leave the earlier title in place and not blank it.
    EXPECT_EQ(itemlist::Text(l.Row(1)->item.szTitle), "Tagged");
}

TEST(DirListing, NewListingStopsARunningPassBeforeFreeingRows)
{
    const QString dir = kttest::MakeTempFolder("restart");
    // With 600 files a pass is likely still at work when the next listing starts, which is the
    // situation under test.
    for (int i = 0; i < 600; ++i)
        Touch(dir + QStringLiteral("/s%1.mp3").arg(i), QByteArray(64, 'x'));
    CDirListing l;
    for (int k = 0; k < 5; ++k)
        l.ListSelectDirectory(TreePath(dir));  // each one stops the pass the last one started
    l.WaitMediaInfo();
    // 600 songs and the ".." row: the four stopped listings leave nothing behind.
    EXPECT_EQ(l.RowCount(), 601);
    EXPECT_FALSE(l.IsMediaInfoRunning());
}

TEST(DirListing, DroppedFileAndNewFolderRows)
{
    const QString dir = kttest::MakeTempFolder("drop");
    Touch(dir + "/have.mp3");
    CDirListing l;
    QString newNode;
    l.m_fnMirrorNewFolder = [&](const QString& n) { newNode = n; };
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    // n is 2 here, for ".." and have.mp3. The values returned below are the row counts after each
    // call, not row indexes.
    const int n = l.RowCount();
    // The name differs from the listed one only in case and still counts as the same file, so -1
    // is returned and no row is added.
    EXPECT_EQ(l.AddDroppedFile(dir + "/HAVE.mp3"), -1);
    // A file that does not exist adds no row, so the count comes back unchanged as n.
    EXPECT_EQ(l.AddDroppedFile(dir + "/absent.mp3"), n);
    Touch(dir + "/new.mp3");
    EXPECT_EQ(l.AddDroppedFile(dir + "/new.mp3"), n + 1);
    QDir().mkpath(dir + "/Fresh");
    // new.mp3 raised the count to n + 1 and the folder raises it to n + 2, so the folder's own row
    // is the last one, at index n + 1.
    EXPECT_EQ(l.AddNewFolderRow(dir + "/Fresh"), n + 2);
    // The tree is told the bare folder name, without its path.
    EXPECT_EQ(newNode, "Fresh");
    EXPECT_TRUE(l.Row(n + 1)->IsFolder());
    // Folder names are compared without regard to case too, so "fresh" is a duplicate of "Fresh".
    EXPECT_EQ(l.AddNewFolderRow(dir + "/fresh"), -1);
    l.RemoveRowByPointer(l.Row(0));
    // One row less than the n + 2 reached above, with the refused duplicates having added nothing.
    EXPECT_EQ(l.RowCount(), n + 1);
}

TEST(DirListing, DirectoryLogHoldsTheLastListingOnly)
{
    const QString a = kttest::MakeTempFolder("log_a"), b = kttest::MakeTempFolder("log_b");
    CDirListing l;
    l.ListSelectDirectory(TreePath(a));
    l.WaitMediaInfo();
    // The second listing starts the log afresh, so the name of the first folder must be gone from
    // it.
    l.ListSelectDirectory(TreePath(b));
    l.WaitMediaInfo();
    const QByteArray log = kttest::ReadAll(GetDocumentsAppPath("Utility") + "/directory.log");
    EXPECT_TRUE(log.contains("log_b"));
    EXPECT_FALSE(log.contains("log_a"));
    EXPECT_TRUE(log.contains("* ListSelectDirectory. OK"));
}

TEST(DirListing, ListingAskedWhilePumpingRunsAfterTheCurrentOne)
{
    const QString a = kttest::MakeTempFolder("reent_a"), b = kttest::MakeTempFolder("reent_b");
    for (int i = 0; i < 600; ++i)
        Touch(a + QStringLiteral("/a%1.txt").arg(i));
    Touch(b + "/only.txt");
    // This frame asks for another listing from inside the message pump, while the first listing is
    // still building its rows. Run at once, it would replace those rows under the code that is
    // filling them, so it has to wait its turn.
    struct PumpFrame : CBrowserFrameServices {
        CDirListing* pList = nullptr;
        QString path;
        int nPumps = 0;
        void PumpMessages() override
        {
            // The counter equals 2 only once, so the request is made a single time and the second
            // listing cannot ask again. pList is null until the test sets it, which makes earlier
            // pumps harmless.
            if (++nPumps == 2 && pList)
                pList->ListSelectDirectory(path);  // a click on another folder mid-listing
        }
    } frame;
    CDirListing l(&frame);
    frame.pList = &l;
    frame.path = TreePath(b);
    l.ListSelectDirectory(TreePath(a));
    l.WaitMediaInfo();
    // What remains is the second folder alone, so the late request wins and no row of the first is
    // left.
    EXPECT_EQ(Names(l), (QStringList{"..", "only.txt"}));
    // At least one pump must follow the one that made the request, which shows that the work went
    // on after it.
    EXPECT_GE(frame.nPumps, 3);
}
