/*
 * Checks the path and file helpers against real folders and against paths stored in Windows form.
 * Folder helpers are compared with the data root and the program folder; splitting and name rules
 * are checked on plain strings; reading, writing and deleting work in temporary folders. The tests
 * share the process-wide data root, which one of them switches through KT420_HOME and must put
 * back before it ends. The song tests check how neighbouring files with the same base name are
 * gathered into one song.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "common/TestUtil.h"
#include "platform/DataRoot.h"
#include "shell/Paths.h"

namespace {

// Callers pass names with backslashes, with or without a leading one. The result has forward
// slashes, a single separator after the root, and keeps a trailing separator.
TEST(FolderHelpers, LieUnderTheDataRootAndJoinWithOneSeparator)
{
    const QString root = platform::DataRoot();
    EXPECT_EQ(GetDocumentsAppPath(), root);
    EXPECT_EQ(GetSystemDriveAppPath(), root);
    EXPECT_EQ(GetDocumentsAppPath(QStringLiteral("\\KT420Mini.ini")), root + "/KT420Mini.ini");
    EXPECT_EQ(GetDocumentsAppPath(QStringLiteral("History\\History.txt")), root + "/History/History.txt");
    EXPECT_EQ(GetSystemDriveAppPath(QStringLiteral("whdump\\")), root + "/whdump/");
    EXPECT_TRUE(QFileInfo(root).isDir());
}

TEST(FolderHelpers, ExeDirIsTheProgramFolder)
{
    EXPECT_EQ(GetExeDirPath(), platform::ProgramFolder());
    // Both results are held before either is compared, so the second call must not change what the
    // first returned.
    const QString first = GetExeDirPath(QStringLiteral("a.txt"));
    const QString second = GetExeDirPath(QStringLiteral("b.txt"));
    EXPECT_EQ(first, platform::ProgramFolder() + "/a.txt");
    EXPECT_EQ(second, platform::ProgramFolder() + "/b.txt");
}

// The folder's path ends with a separator, which is why the expected results below add "_unzip"
// straight to it.
TEST(FolderHelpers, TempWorkFolderIsPrivateAndCollapsesDoubleSeparators)
{
    const QString folder = GetTempWorkPath();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(folder.startsWith(platform::DataRoot()));
    EXPECT_TRUE(folder.contains(AppIdentifier()));
    EXPECT_EQ(AppIdentifier().size(), 38);
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder would fail the S_ISDIR check.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the nine permission bits; 0700 leaves the folder to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(GetTempWorkPath(QStringLiteral("\\_unzip")), folder + "_unzip");
    // The C++ literal holds two backslashes in a row, and they must come out as one slash.
    EXPECT_EQ(GetTempWorkPath(QStringLiteral("LoadJuke\\\\x.txt")), folder + "LoadJuke/x.txt");
}

TEST(FolderHelpers, TempWorkFolderWidenedByOthersIsMadePrivateAgain)
{
    const QString folder = GetTempWorkPath();
    // Opens the folder to everybody, the state that the later call has to repair.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    // A different root makes the check run again; switching back checks the widened folder.
    const QByteArray old = qgetenv("KT420_HOME");
    const QString other = kttest::MakeTempFolder("otherroot");
    qputenv("KT420_HOME", QFile::encodeName(other));
    platform::ResetDataRoot();
    EXPECT_TRUE(GetTempWorkPath().startsWith(other));
    // Puts the first root back. This brings the widened folder under the check again and leaves
    // later tests with the root they expect.
    qputenv("KT420_HOME", old);
    platform::ResetDataRoot();
    const QString again = GetTempWorkPath();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(again).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// One path and the parts expected from it. The folder keeps its closing separator or drive colon,
// the extension keeps its dot, and title plus ext gives name.
struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* title;
    const char* ext;
};

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PathSplit, GivesFolderNameTitleAndExtension)
{
    const SplitCase& c = GetParam();
    QString folder, name, title, ext;
    EXPECT_TRUE(GetFolderOfPath(QString::fromUtf8(c.path), folder));
    GetFileNameOfPath(QString::fromUtf8(c.path), name);
    GetFileTitleOfPath(QString::fromUtf8(c.path), title);
    GetFileExtensionOfPath(QString::fromUtf8(c.path), ext);
    EXPECT_EQ(folder, QString::fromUtf8(c.folder));
    EXPECT_EQ(name, QString::fromUtf8(c.name));
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    EXPECT_EQ(ext, QString::fromUtf8(c.ext));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathSplit,
    ::testing::Values(SplitCase{"C:\\Songs\\\\Abba - Waterloo.mp3", "C:\\Songs\\", "Abba - Waterloo.mp3",
                                "Abba - Waterloo", ".mp3"},
                      SplitCase{"/home/u/Karaoke/song.cdg", "/home/u/Karaoke/", "song.cdg", "song", ".cdg"},
                      SplitCase{"mixed/dir\\file.tar.gz", "mixed/dir\\", "file.tar.gz", "file.tar", ".gz"},
                      SplitCase{"noext", "", "noext", "noext", ""},
                      SplitCase{"D:track.wav", "D:", "track.wav", "track", ".wav"}));

TEST(PathHelpers, DriveLetterOnlyForWindowsStoredPaths)
{
    // The letter comes back in upper case; a path without a drive gives 0.
    EXPECT_EQ(GetDriveLetterOfPath(QStringLiteral("d:\\x")), u'D');
    EXPECT_EQ(GetDriveLetterOfPath(QStringLiteral("/mnt/x")), 0);
    EXPECT_EQ(GetDriveLetterOfPath(QString()), 0);
    EXPECT_EQ(NativePath(QStringLiteral("History\\Queue.txt")), QStringLiteral("History/Queue.txt"));
}

// Nine characters that Windows forbids in names are each replaced by one blank, so the 19
// characters stay 19.
TEST(PathHelpers, MakeValidFileNameKeepsLength)
{
    QString s = QStringLiteral("a\\b/c:d*e?f\"g<h>i|j");
    const auto n = s.size();
    MakeValidFileName(s);
    EXPECT_EQ(s.size(), n);
    EXPECT_EQ(s, QStringLiteral("a b c d e f g h i j"));
}

TEST(PathHelpers, SplitSemicolonListSkipsEmptyAndCuts)
{
    // The old entry must be gone afterwards: the list is replaced, not extended.
    QStringList parts{QStringLiteral("old")};
    EXPECT_EQ(SplitSemicolonList(QStringLiteral(";a;;b;"), parts), 2);
    EXPECT_EQ(parts, (QStringList{"a", "b"}));
    // The x run fills 518 characters and yz starts at index 519. The count of 1 shows that the
    // input is cut before yz can become a second part.
    const QString longText = QString(518, u'x') + QStringLiteral(";yz");
    EXPECT_EQ(SplitSemicolonList(longText, parts), 1);
}

// Letter case does not matter, but the dot does: "mp3" alone has no extension and is refused.
TEST(PathHelpers, SongFileNames)
{
    for (const char* ok : {"a.MP3", "b.cdg", "c.scdg", "d.zip", "e.Kar"})
        EXPECT_TRUE(IsSongFileName(QString::fromUtf8(ok))) << ok;
    for (const char* no : {"a.txt", "b", "c.mp4", "mp3"})
        EXPECT_FALSE(IsSongFileName(QString::fromUtf8(no))) << no;
}

TEST(PathHelpers, FileExistsInFolderMatchesWildcardsWithoutRegardToCase)
{
    const QString dir = kttest::MakeTempFolder("exists");
    ASSERT_TRUE(kttest::WriteAll(dir + "/Song.MP3", "x"));
    EXPECT_TRUE(FileExistsInFolder(dir, QStringLiteral("Song.MP3")));
    EXPECT_TRUE(FileExistsInFolder(dir + "/", QStringLiteral("song.mp3;other.txt")));
    EXPECT_TRUE(FileExistsInFolder(dir, QStringLiteral("*.mp3")));
    // Song.MP3 exists but stands second in the list, and just the first name is looked for.
    EXPECT_FALSE(FileExistsInFolder(dir, QStringLiteral("other.txt;Song.MP3")));
    EXPECT_FALSE(FileExistsInFolder(dir, QStringLiteral("*.cdg")));
}

TEST(PathHelpers, BufferRoundTripAndBoundedRead)
{
    const QString dir = kttest::MakeTempFolder("buffer");
    // The length is given because the data starts with a NUL, where a plain C string would end.
    const QByteArray bytes("\x00\x01\x02hello", 8);
    ASSERT_TRUE(WriteBufferToFile(dir + "/b.bin", bytes));
    EXPECT_EQ(ReadFileToBuffer(dir + "/b.bin"), bytes);
    char small[4] = {};
    // The bounded form returns the number of bytes read, at most the size passed: 4 of the 8 here.
    // A missing file gives -1, which sets it apart from an empty one.
    EXPECT_EQ(ReadFileToBuffer(dir + "/b.bin", small, 4), 4);
    EXPECT_EQ(QByteArray(small, 4), bytes.left(4));
    EXPECT_EQ(ReadFileToBuffer(dir + "/missing.bin", small, 4), -1);
    EXPECT_TRUE(ReadFileToBuffer(dir + "/missing.bin").isEmpty());
}

// Deleting must stay inside the folder. A link is removed as a link, and what it points to outside
// is kept.
TEST(PathHelpers, DeleteFolderTreeRemovesPatternFilesAndSubfoldersButNotLinkTargets)
{
    const QString dir = kttest::MakeTempFolder("tree");
    const QString outside = kttest::MakeTempFolder("tree-outside");
    ASSERT_TRUE(kttest::WriteAll(outside + "/keep.txt", "keep"));
    QDir().mkpath(dir + "/sub/deeper");
    kttest::WriteAll(dir + "/a.tmp", "1");
    kttest::WriteAll(dir + "/b.txt", "2");
    kttest::WriteAll(dir + "/sub/deeper/c.txt", "3");
    ASSERT_TRUE(QFile::link(outside, dir + "/link"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", dir + "/filelink.txt"));

    // FALSE keeps the folder itself. The pattern limits the files at the top level but not the
    // subfolders: sub goes although c.txt inside it does not match.
    DeleteFolderTree(dir, FALSE, QStringLiteral("*.tmp"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/a.tmp"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/b.txt"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/sub"));
    // isSymLink looks at the link itself, so this proves that the link is gone whatever its target
    // is.
    EXPECT_FALSE(QFileInfo(dir + "/link").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFileInfo(dir + "/filelink.txt").isSymLink());  // does not match the pattern

    // TRUE removes the folder too, and without a pattern the remaining files go as well,
    // filelink.txt among them.
    DeleteFolderTree(dir, TRUE, QString());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST(CollectSongFiles, GraphicsFirstThenAudioThenDashVariant)
{
    const QList<SongFileRef> recs = {{"C:\\K\\", "Song.cdg"},
                                     {"C:\\K\\", "Song.mp3"},
                                     {"C:\\K\\", "song-.mp3"},
                                     {"C:\\K\\", "Other.mp3"}};
    QString files;
    EXPECT_EQ(CollectSongFiles(recs, 0, files), 2);
    EXPECT_EQ(files, QStringLiteral("Song.cdg;Song.mp3;song-.mp3"));
}

TEST(CollectSongFiles, CasesThatAreNotOneSong)
{
    // Filled beforehand to show that a result of 0 also clears the output.
    QString files = QStringLiteral("stale");
    // No follower.
    EXPECT_EQ(CollectSongFiles({{"/k/", "a.mp3"}, {"/k/", "b.cdg"}}, 0, files), 0);
    EXPECT_TRUE(files.isEmpty());
    // Audio only.
    EXPECT_EQ(CollectSongFiles({{"/k/", "a.mp3"}, {"/k/", "a.wav"}}, 0, files), 0);
    // Another folder.
    EXPECT_EQ(CollectSongFiles({{"/k/", "a.mp3"}, {"/j/", "a.cdg"}}, 0, files), 0);
    // Out of range and not a song.
    EXPECT_EQ(CollectSongFiles({{"/k/", "a.txt"}, {"/k/", "a.cdg"}}, 0, files), 0);
    // Index 3 lies past the end of an empty list and must give 0 rather than be read.
    EXPECT_EQ(CollectSongFiles({}, 3, files), 0);
    // A zip after the first follower ends the walk.
    EXPECT_EQ(CollectSongFiles({{"/k/", "a.cdg"}, {"/k/", "a.mp3"}, {"/k/", "a.zip"}}, 0, files), 1);
    // The zip has the same base name but is not added, so one follower is counted.
    EXPECT_EQ(files, QStringLiteral("a.cdg;a.mp3"));
}

// Here each item is a line whose path ends at the first bar. The folders C:\a and D:\b differ and
// the files still form one song, unlike in the record form. The graphics file is put first
// although its line comes second.
TEST(CollectSongFiles, ItemLinesCompareBaseNamesOnly)
{
    const QStringList lines = {QStringLiteral("C:\\a\\Song-.mp3|t|a"), QStringLiteral("D:\\b\\song.cdg|t|a"),
                               QStringLiteral("D:\\b\\x.mp3|t|a")};
    QString files;
    EXPECT_EQ(CollectSongFilesOfLines(lines, 0, files), 1);
    EXPECT_EQ(files, QStringLiteral("song.cdg;Song-.mp3"));
    // The last line has nothing after it, so no follower is found.
    EXPECT_EQ(CollectSongFilesOfLines(lines, 2, files), 0);
}

TEST(AppTextFiles, WriteThenReadBackSortedAndTrimmed)
{
    // The blanks at the end and the empty line are there to be dropped on reading; the accented
    // line checks that Unicode text survives.
    const QStringList lines = {QStringLiteral("b line  "), QString(), QStringLiteral("a line"),
                               QStringLiteral("Ünïcode")};
    ASSERT_TRUE(WriteAppTextFile(QStringLiteral("History\\Test.txt"), lines, FALSE));
    const QByteArray raw = kttest::ReadAll(GetDocumentsAppPath(QStringLiteral("History/Test.txt")));
    // These two bytes are the byte order mark of little-endian UTF-16.
    ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
    // Six letters and blanks plus CR and LF make 8 units of two bytes, hence 16.
    EXPECT_TRUE(raw.contains(QByteArray("a\0 \0l\0i\0n\0e\0\r\0\n\0", 16)));
    QStringList back;
    ReadAppTextFile(QStringLiteral("History\\Test.txt"), back, FALSE);
    EXPECT_EQ(back, (QStringList{"b line", "a line", QStringLiteral("Ünïcode")}));
    // TRUE sorts the lines, which moves "a line" ahead of "b line".
    ReadAppTextFile(QStringLiteral("History\\Test.txt"), back, TRUE);
    EXPECT_EQ(back.first(), QStringLiteral("a line"));
    // A missing file must empty the list and not leave the lines of the last read.
    ReadAppTextFile(QStringLiteral("History\\Missing.txt"), back, FALSE);
    EXPECT_TRUE(back.isEmpty());
}

TEST(PathHelpers, BaseFolderAndPlaceholders)
{
    SetBaseFolder(QStringLiteral("/base"));
    EXPECT_EQ(AppendToBaseFolder(QStringLiteral("\\sub")), QStringLiteral("/base/sub"));
    // The call above changed the base folder itself, so this name lands below sub. The two calls
    // depend on their order.
    EXPECT_EQ(AppendToBaseFolder(QStringLiteral("f.txt")), QStringLiteral("/base/sub/f.txt"));
    EXPECT_EQ(GetTagPlaceholder(0), QStringLiteral("{Album}"));
    EXPECT_EQ(GetTagPlaceholder(6), QStringLiteral("{Year}"));
    // Valid indexes run from 0 to 6; the next one gives an empty text.
    EXPECT_TRUE(GetTagPlaceholder(7).isEmpty());
}

TEST(PathHelpers, VolumeRootsAreMountedFolders)
{
    const QStringList roots = GetVolumeRoots();
    for (const QString& r : roots) {
        EXPECT_TRUE(QFileInfo(r).isAbsolute()) << qPrintable(r);
        EXPECT_NE(GetVolumeInfo(r, nullptr, nullptr), 0u) << qPrintable(r);
    }
    // removeDuplicates changes the list it is called on and returns how many entries it took out,
    // so 0 means that no root is listed twice.
    QStringList copy = roots;
    EXPECT_EQ(copy.removeDuplicates(), 0);
}

TEST(PathHelpers, VolumeInfoOfTheDataRoot)
{
    QString label, fs;
    EXPECT_NE(GetVolumeInfo(platform::DataRoot(), &label, &fs), 0u);
    EXPECT_FALSE(fs.isEmpty());
    // A result of 0 marks a path whose volume cannot be found.
    EXPECT_EQ(GetVolumeInfo(QStringLiteral("/no/such/path"), &label, &fs), 0u);
}

}  // namespace
