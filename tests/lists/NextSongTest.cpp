/*
 * Checks which song a list plays next and what happens to the play cursor on the way. ListSetup
 * joins a list to a fake frame, whose fields set repeat, random and rotation and whose file set
 * says what exists. Random draws are replaced by a fixed sequence, so each choice can be worked
 * out by hand. ChooseNextIndex is tested alone first, then the calls that also resolve a path and
 * move the cursor. The later tests follow a row to its file: on disk, in the cloud or inside an
 * archive.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <zip.h>

#include "lists/SongList.h"
#include "ListTestUtil.h"
#include "common/TestUtil.h"

using namespace itemlist;
using listtest::Song;

namespace {

// A list of n songs whose files all exist (as far as the fake frame tells).
struct ListSetup {
    // Declared before the list, so it is destroyed after it; the list is given a pointer to this
    // member. For the same reason a ListSetup should not be copied or moved.
    listtest::FakeFrame frame;
    CSongList list{0};
    explicit ListSetup(int n, int nListId = 0)
    {
        // The id and the frame are set before rows go in, so the rows are added under the right
        // kind of list.
        list.SetListId(nListId);
        list.SetServices(&frame);
        frame.bUseExisting = true;
        for (int i = 0; i < n; ++i) {
            _ITEMINFO item = Song(QString::asprintf("%06d", i + 1), QString::number(i));
            // Singers alternate S0, S1, S0, S1, which the rotation test counts on.
            SetText(item.szCustomer, QString::asprintf("S%d", i % 2));
            list.AppendItem(item);
            // The key must match what the frame is asked for, hence the main file name and not the
            // whole stored field, which may name several files.
            frame.existing << QStringLiteral("/songs|") + MainFileName(item);
        }
    }
};

// A random source that plays back a fixed sequence.
std::function<int()> Sequence(std::vector<int> values)
{
    // std::function may be copied; shared storage keeps all copies at the same place in the
    // sequence.
    auto shared = std::make_shared<std::vector<int>>(std::move(values));
    auto at = std::make_shared<size_t>(0);
    // Starts over after the last value. The sequence must not be empty, since the remainder by
    // zero is undefined.
    return [shared, at] { return (*shared)[(*at)++ % shared->size()]; };
}

}  // namespace

// A cursor of -1 means that no song has been played yet, and an expected value equal to nRows
// means there is no next song. The random values are raw draws and may exceed the row count.
struct ChoiceCase {
    const char* name;
    int nRows;
    int nRepeat;
    bool bRandom;
    int nCursor;
    std::vector<int> randomValues;
    int nExpected;
};

class NextChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(NextChoice, PicksTheRow)
{
    const ChoiceCase c = GetParam();
    ListSetup s(c.nRows);
    s.frame.nRepeat = c.nRepeat;
    s.frame.bRandom = c.bRandom;
    // Cases without draws keep the list's own source, which also keeps an empty sequence out of
    // Sequence.
    if (!c.randomValues.empty())
        s.list.SetRandom(Sequence(c.randomValues));
    EXPECT_EQ(s.list.ChooseNextIndex(c.nCursor, c.nRows), c.nExpected) << c.name;
}

// With three rows, cursor 1 and the draws 4, 7, 2, the remainders by 3 are 1, 1 and 2: the first
// two hit the current row and are drawn again, so row 2 is chosen. With two rows the draw has no
// say and the other row follows. Repeat mode 1 stays on the current row even when random is on,
// and mode 2 goes from the last row back to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, NextChoice,
    ::testing::Values(
        ChoiceCase{"plain next", 5, 0, false, 1, {}, 2}, ChoiceCase{"plain no cursor", 5, 0, false, -1, {}, 0},
        ChoiceCase{"plain after last: no next", 5, 0, false, 4, {}, 5}, ChoiceCase{"repeat one", 5, 1, false, 3, {}, 3},
        ChoiceCase{"repeat one no cursor", 5, 1, false, -1, {}, 0},
        ChoiceCase{"repeat all wraps", 5, 2, false, 4, {}, 0}, ChoiceCase{"repeat all middle", 5, 2, false, 2, {}, 3},
        ChoiceCase{"random one row", 1, 0, true, 0, {0}, 1},
        ChoiceCase{"random two rows in order", 2, 0, true, 0, {1}, 1},
        ChoiceCase{"random two rows after last", 2, 2, true, 1, {1}, 0},
        ChoiceCase{"random three rows redraws the current", 3, 0, true, 1, {4, 7, 2}, 2},
        ChoiceCase{"random three rows", 3, 0, true, 2, {3}, 0},
        ChoiceCase{"random with repeat one", 3, 1, true, 2, {0}, 2}));

TEST(NextSong, RandomThreeRowsNeverRepeatsTheCurrentRow)
{
    ListSetup s(3);
    s.frame.bRandom = true;
    // Taken modulo 3, with a new draw whenever the current row comes up, these values visit rows
    // 1, 2, 1, 0, 2. That uses up all ten, so the sixth choice starts the sequence again and gives
    // 0.
    s.list.SetRandom(Sequence({0, 0, 0, 1, 2, 2, 1, 1, 0, 2}));
    int nCursor = 0;
    for (int k = 0; k < 6; ++k) {
        const int nNext = s.list.ChooseNextIndex(nCursor, 3);
        EXPECT_NE(nNext, nCursor);
        EXPECT_GE(nNext, 0);
        EXPECT_LT(nNext, 3);
        nCursor = nNext;
    }
}

TEST(NextSong, FilterSkipsHiddenRowsAndFallsBackToZero)
{
    ListSetup s(6);
    // titles "0".."5": search for the even ones through their indexes is awkward, so name them
    for (int i = 0; i < 6; ++i)
        SetText(s.list.MutableItemAt(i)->szTitle, i % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
    // The search leaves rows 1, 3 and 5 shown. The choice still speaks in list indexes, not in
    // positions among the shown rows.
    s.list.SearchItems(SEARCH_TITLE, QStringLiteral("odd"));
    EXPECT_EQ(s.list.ChooseNextIndex(1, 6), 3);
    EXPECT_EQ(s.list.ChooseNextIndex(-1, 6), 1);
    // After the last match the answer is 0, although row 0 is hidden, and not 6 as an unfiltered
    // list would give at its end.
    EXPECT_EQ(s.list.ChooseNextIndex(5, 6), 0);
}

TEST(NextSong, RotationPlaysTheNextSingersFirstSong)
{
    ListSetup s(4);
    s.frame.bRotation = true;
    s.frame.strNextSinger = QStringLiteral("S1");
    // S1 sings rows 1 and 3. The first of them is chosen even though the cursor already stands
    // there.
    EXPECT_EQ(s.list.ChooseNextIndex(1, 4), 1);
    s.frame.strNextSinger = QStringLiteral("Nobody");
    // An unknown singer, like an empty name below, falls back to row 0 instead of reporting that
    // there is no next song.
    EXPECT_EQ(s.list.ChooseNextIndex(2, 4), 0);
    s.frame.strNextSinger.clear();
    EXPECT_EQ(s.list.ChooseNextIndex(2, 4), 0);
    s.frame.nRepeat = 1;  // rotation decides alone
    s.frame.strNextSinger = QStringLiteral("S0");
    // Repeat mode 1 alone would stay on row 3; the first song of S0 is row 0.
    EXPECT_EQ(s.list.ChooseNextIndex(3, 4), 0);
}

TEST(NextSong, EmptyListFails)
{
    ListSetup s(0);
    // Filled beforehand to show that a failed call clears the path, so a caller can't go on with
    // an old one.
    QString path = QStringLiteral("stale");
    EXPECT_EQ(s.list.GetNextSongFile(path), E_FAIL);
    EXPECT_TRUE(path.isEmpty());
    EXPECT_EQ(s.list.GetPrevSongFile(path), E_FAIL);
    EXPECT_EQ(s.list.GetNextMarkedFile(path), E_FAIL);
    EXPECT_FALSE(s.list.HasNextSong());
}

TEST(NextSong, WalksTheListAndMovesTheCursor)
{
    ListSetup s(3);
    QString path;
    ASSERT_EQ(s.list.GetNextSongFile(path), S_OK);
    // The result is the file path, then "|" and the song's index.
    EXPECT_EQ(path, QStringLiteral("/songs/000001.mp3|000001"));
    EXPECT_EQ(s.list.GetPlayCursor(), 0);
    EXPECT_TRUE(s.list.ItemAt(0)->dwFlags & ITEM_PLAY_CURSOR);
    ASSERT_EQ(s.list.GetNextSongFile(path), S_OK);
    ASSERT_EQ(s.list.GetNextSongFile(path), S_OK);
    EXPECT_EQ(s.list.GetPlayCursor(), 2);
    EXPECT_FALSE(s.list.HasNextSong());
    // Failing at the end must not move the cursor past the last row, or a later change of repeat
    // mode would start from a wrong place.
    EXPECT_EQ(s.list.GetNextSongFile(path), E_FAIL);
    EXPECT_EQ(s.list.GetPlayCursor(), 2);
    // The cursor is kept both as an index and as a flag in the record. Exactly one row may carry
    // the flag, so each move has to clear the old one.
    int nCursors = 0;
    for (const _ITEMINFO& item : s.list.Items())
        nCursors += (item.dwFlags & ITEM_PLAY_CURSOR) ? 1 : 0;
    EXPECT_EQ(nCursors, 1);
    EXPECT_TRUE(s.frame.HasNotice(8, 4));
    s.frame.nRepeat = 2;
    EXPECT_TRUE(s.list.HasNextSong());
    ASSERT_EQ(s.list.GetNextSongFile(path), S_OK);
    EXPECT_EQ(s.list.GetPlayCursor(), 0);
}

TEST(NextSong, MissingFileKeepsTheCursor)
{
    ListSetup s(3);
    QString path;
    ASSERT_EQ(s.list.GetNextSongFile(path), S_OK);
    // Without a file name the next row has no path. The call fails there and does not go on to row
    // 2.
    SetText(s.list.MutableItemAt(1)->szFileName, QString());
    EXPECT_EQ(s.list.GetNextSongFile(path), E_FAIL);
    EXPECT_EQ(s.list.GetPlayCursor(), 0);
}

TEST(NextSong, PreviousKeepsTheCursorWhenThePathFails)
{
    ListSetup s(3);
    s.list.SetPlayCursor(2);
    SetText(s.list.MutableItemAt(1)->szFileName, QString());
    QString path;
    // The path is resolved before the cursor is given up, so after a failure both the index and
    // the flag still point at row 2.
    EXPECT_EQ(s.list.GetPrevSongFile(path), E_FAIL);
    EXPECT_EQ(s.list.GetPlayCursor(), 2);
    EXPECT_TRUE(s.list.ItemAt(2)->dwFlags & ITEM_PLAY_CURSOR);
    SetText(s.list.MutableItemAt(1)->szFileName, QStringLiteral("000002.mp3"));
    ASSERT_EQ(s.list.GetPrevSongFile(path), S_OK);
    EXPECT_EQ(s.list.GetPlayCursor(), 1);
    EXPECT_FALSE(s.list.ItemAt(2)->dwFlags & ITEM_PLAY_CURSOR);
    s.list.SetPlayCursor(0);
    // There is nothing before row 0, and with repeat off the call does not wrap to the end.
    EXPECT_EQ(s.list.GetPrevSongFile(path), E_FAIL);
}

TEST(NextSong, MarkedInterludeSongs)
{
    ListSetup s(5, LIST_ID_INTERLUDE);
    QString path;
    // Rows exist but none is marked, which counts as a failure and does not fall back to unmarked
    // songs.
    EXPECT_EQ(s.list.GetNextMarkedFile(path), E_FAIL);
    s.list.SetItemMarked(1, true);
    s.list.SetItemMarked(3, true);
    ASSERT_EQ(s.list.GetNextMarkedFile(path), S_OK);
    EXPECT_EQ(s.list.GetPlayCursor(), 1);
    ASSERT_EQ(s.list.GetNextMarkedFile(path), S_OK);
    EXPECT_EQ(s.list.GetPlayCursor(), 3);
    // After row 3 the search wraps to the first marked row, although repeat is off.
    ASSERT_EQ(s.list.GetNextMarkedFile(path), S_OK);
    EXPECT_EQ(s.list.GetPlayCursor(), 1);
    s.list.SetItemMarked(4, true);
    s.frame.bRandom = true;
    // Read as row numbers, 1 is the current row, 2 and 0 are not marked, and 4 is the first draw
    // that can be used.
    s.list.SetRandom(Sequence({1, 2, 0, 4}));
    ASSERT_EQ(s.list.GetNextMarkedFile(path), S_OK);
    EXPECT_EQ(s.list.GetPlayCursor(), 4);
}

TEST(NextSong, PlayItemAsksTheFrame)
{
    ListSetup s(3);
    EXPECT_FALSE(s.list.PlayItem(-1));
    ASSERT_TRUE(s.list.PlayItem(2));
    EXPECT_EQ(s.list.GetPlayCursor(), 2);
    // Asserted because back() on an empty vector is undefined.
    ASSERT_FALSE(s.frame.notices.empty());
    EXPECT_TRUE(s.frame.HasNotice(4, 2));
    EXPECT_EQ(s.frame.notices.back().text, QStringLiteral("/songs/000003.mp3|000003"));
    s.frame.bCoinCredit = false;
    // Refused for lack of credit, so the cursor stays on row 2.
    EXPECT_FALSE(s.list.PlayItem(0));
    EXPECT_EQ(s.list.GetPlayCursor(), 2);
    // Credit is still refused here, yet the interlude song plays: it doesn't depend on the coin
    // check.
    ASSERT_TRUE(s.list.PlayInterludeItem(0));
    EXPECT_TRUE(s.frame.HasNotice(4, 77));
}

TEST(NextSong, QueueRemovesItsCursor)
{
    ListSetup s(3, LIST_ID_QUEUE);
    // With no cursor set there is nothing to remove, and the call returns 0.
    EXPECT_EQ(s.list.DeletePlayListCursor(), 0);
    s.list.SetPlayCursor(1);
    s.frame.bRequest = true;
    EXPECT_EQ(s.list.DeletePlayListCursor(), 1);
    EXPECT_EQ(s.list.GetItemCount(), 2);
    EXPECT_EQ(s.list.GetPlayCursor(), -1);
    // The song that was 000003 now shows 000002: the indexes close up after the removal. The
    // cursor is back to -1 and does not slide onto the row that moved up.
    EXPECT_EQ(listtest::Column(s.list, FIELD_INDEX), (QStringList{"000001", "000002"}));
    EXPECT_TRUE(s.frame.HasNotice(10, 5));
}

TEST(NextSong, FileIsCheckedOnlyWhenFirstNeeded)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("lazy"));
    ASSERT_TRUE(kttest::WriteAll(folder + QStringLiteral("/there.mp3"), QByteArray("x")));
    // No fake frame is set, so the files are looked for in the real folder.
    CSongList list(0);
    _ITEMINFO there = Song("1", "there");
    SetText(there.szFolder, folder);
    SetText(there.szFileName, QStringLiteral("THERE.MP3"));  // case differs, as on a copied Windows folder
    // Song has already set ITEM_FILE_FOUND. The unchecked flag means that this answer can't be
    // relied on until someone looks.
    there.dwFlags |= ITEM_FILE_UNCHECKED;
    _ITEMINFO gone = Song("2", "gone");
    SetText(gone.szFolder, folder);
    SetText(gone.szFileName, QStringLiteral("gone.mp3"));
    gone.dwFlags |= ITEM_FILE_UNCHECKED;
    list.AppendItems({there, gone});
    EXPECT_TRUE(list.ItemAt(0)->dwFlags & ITEM_FILE_UNCHECKED);
    // GetItemAtRow sets off the check for this one row, while ItemAt reads the record as it is.
    // For the missing file the check must also clear the found flag that Song had set.
    ASSERT_NE(list.GetItemAtRow(1), nullptr);
    EXPECT_FALSE(list.ItemAt(1)->dwFlags & ITEM_FILE_UNCHECKED);
    EXPECT_FALSE(list.ItemAt(1)->dwFlags & ITEM_FILE_FOUND);
    EXPECT_TRUE(list.ItemAt(0)->dwFlags & ITEM_FILE_UNCHECKED);  // not looked at yet
    EXPECT_TRUE(list.LocateItemFile(0));
    EXPECT_EQ(list.ItemAt(0)->dwFlags & ITEM_FILE_UNCHECKED, 0u);
}

TEST(NextSong, CloudSongWithoutFileIsHandedToTheFrame)
{
    // The frame's file set is empty and in use, so the cloud song has no local file at first.
    ListSetup s(0, LIST_ID_CLOUD);
    _ITEMINFO cloud = Song("1", "c");
    cloud.dwFlags |= ITEM_CLOUD;
    cloud.nCloudNumber = 12;
    SetText(cloud.szLanguage, QStringLiteral("KR01"));
    s.list.AppendItem(cloud);
    EXPECT_TRUE(s.list.ResolveItemPath(0).isEmpty());
    // An empty path alone would not tell the caller that the song is on its way; the frame is told
    // through PostCloudResult.
    ASSERT_EQ(s.frame.cloudResults.size(), 1u);
    EXPECT_EQ(s.frame.cloudResults[0], QStringLiteral("enter"));
    // The local name is built from the language field and the cloud number: "KR01" and 12 give
    // "KR01_12.zip.enc". Once that file exists, the same call returns its path.
    s.frame.existing << QStringLiteral("/songs|KR01_12.zip.enc");
    EXPECT_EQ(s.list.ResolveItemPath(0), QStringLiteral("/songs/KR01_12.zip.enc|000001"));
    EXPECT_TRUE(s.list.ItemAt(0)->dwFlags & ITEM_FILE_FOUND);
}

TEST(NextSong, PathForms)
{
    ListSetup s(0);
    _ITEMINFO a = Song("3 (000123)", "a");
    SetText(a.szFolder, QStringLiteral("D:\\Karaoke"));
    SetText(a.szFileName, QStringLiteral("a.mp3;a.cdg"));
    _ITEMINFO b = Song("", "b");
    SetText(b.szFolder, QStringLiteral("D:\\Karaoke\\"));
    SetText(b.szFileName, QStringLiteral("b.mp3"));
    s.list.AppendItem(a);
    s.list.AppendItem(b);
    // Of "a.mp3;a.cdg" the first file is used, and of the index "3 (000123)" the number in
    // parentheses.
    EXPECT_EQ(s.list.ResolveItemPath(0), QStringLiteral("D:\\Karaoke\\a.mp3|000123"));
    // A folder that already ends in a backslash gets no second one, and an empty index leaves out
    // the "|" part.
    EXPECT_EQ(s.list.ResolveItemPath(1), QStringLiteral("D:\\Karaoke\\b.mp3"));
    // An index past the end gives an empty path instead of reading outside the list.
    EXPECT_EQ(s.list.ResolveItemPath(5), QString());
}

namespace {
// Adds the one call that FakeFrame does not record, and keeps the last bytes handed over.
struct GraphicsFrame : listtest::FakeFrame {
    QByteArray graphics;
    void SetPendingGraphics(const QByteArray& bytes) override { graphics = bytes; }
};
}  // namespace

TEST(NextSong, ArchiveSongIsUnpackedAndItsGraphicsGoToTheFrame)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("ziplist"));
    const QString path = folder + QStringLiteral("/0042 Song.zip");
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    const QByteArray cdg(2400, '\x09');
    // The graphics entry comes first, so taking the first entry of the archive as the song would
    // fail the test.
    const QList<QPair<QByteArray, QByteArray>> entries{{"Song.cdg", cdg}, {"Song.mp3", "ID3mp3data"}};
    for (const auto& e : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(z, e.first.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        zipWriteInFileInZip(z, e.second.constData(), static_cast<unsigned>(e.second.size()));
        zipCloseFileInZip(z);
    }
    // Closing writes the archive's directory of entries, so it must happen before the list opens
    // the file.
    zipClose(z, nullptr);

    // Made before the list so that it outlives it. The file set is not in use here, so the real
    // file system is asked.
    GraphicsFrame frame;
    CSongList list(0);
    list.SetServices(&frame);
    _ITEMINFO song = Song("000042", "Zipped");
    SetText(song.szFolder, folder);
    SetText(song.szFileName, QStringLiteral("0042 Song.zip"));
    list.AppendItem(song);
    // This archive is not written to disk. It cannot be unpacked, and its own path is expected
    // back unchanged.
    _ITEMINFO plain = Song("000043", "Not a song archive");
    SetText(plain.szFolder, folder);
    SetText(plain.szFileName, QStringLiteral("other.zip"));
    list.AppendItem(plain);
    const QString resolved = list.ResolveItemPath(0);
    EXPECT_TRUE(resolved.endsWith(QStringLiteral("Song.mp3|000042"))) << qPrintable(resolved);
    // Cuts off the index after "|" to get the path of the unpacked file, then checks that its
    // content came through whole.
    EXPECT_EQ(kttest::ReadAll(resolved.section(u'|', 0, 0)), QByteArray("ID3mp3data"));
    EXPECT_EQ(frame.graphics, cdg);
    EXPECT_EQ(list.ResolveItemPath(1), folder + QStringLiteral("/other.zip|000043"));
}
