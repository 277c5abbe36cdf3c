/*
 * Checks the ways songs enter a CSongList: from another list, from field lists and text lines,
 * from dropped files and folders, and as numbered or tagged media. A fake frame plays the main
 * window and its server, web and rotation switches decide whether a song is stored locally,
 * reserved elsewhere or refused. The tests set those switches first, add songs, then compare rows,
 * flags and settings as well as the notices and calls the frame recorded. Queue tests share a
 * fixture; the others build the list they need, because the list id changes the rules.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "ListTestUtil.h"
#include "common/TestUtil.h"

using namespace itemlist;
using listtest::Column;
using listtest::Song;

namespace {
// Makes a song as the library list would hold it, loaded with settings and with the cursor and
// highlight flags set. The tests can then tell what a queue takes over from the source and what it
// must leave behind.
_ITEMINFO LibrarySong(const QString& index, const QString& title)
{
    _ITEMINFO item = Song(index, title);
    StampListId(item, LIST_ID_LIBRARY);
    SetSetting(item, SET_PITCH, 3);
    SetSetting(item, SET_TEMPO, -2);
    SetSetting(item, SET_VOLUME, 70);
    item.dwFlags |= ITEM_PLAY_CURSOR | ITEM_HIGHLIGHTED;
    return item;
}
}  // namespace

// The frame is declared before the queue, which keeps a pointer to it, so the frame is destroyed
// last.
struct QueueAddFixture : ::testing::Test {
    listtest::FakeFrame frame;
    CSongList queue{LIST_ID_QUEUE};
    void SetUp() override { queue.SetServices(&frame); }
};

TEST_F(QueueAddFixture, LinkDownInsertsAndTellsTheFrame)
{
    frame.strEntryText = QStringLiteral("Host");
    // The empty customer makes the queue take the frame's entry text, "Host". The queue index
    // combines the row number with the song's own number, so 000042 in the first row reads "1
    // (000042)".
    ASSERT_TRUE(queue.InsertItemFromSource(QStringLiteral("CRevListView"), 0, LibrarySong("000042", "a"), QString()));
    EXPECT_TRUE(frame.HasNotice(10, 1));
    const _ITEMINFO* p = queue.ItemAt(0);
    EXPECT_EQ(Text(p->szIndex), QStringLiteral("1 (000042)"));
    EXPECT_EQ(Text(p->szCustomer), QStringLiteral("Host"));
    EXPECT_EQ(p->dwFlags & ITEM_LIST_ID, ListIdBits(LIST_ID_QUEUE));
    // Cursor and highlight belong to the row in the source list and must not follow the song into
    // the queue.
    EXPECT_FALSE(p->dwFlags & (ITEM_PLAY_CURSOR | ITEM_HIGHLIGHTED));
    EXPECT_TRUE(p->dwFlags & ITEM_EXTRA);  // from the library list
    EXPECT_EQ(GetSetting(*p, SET_PITCH), 3);
    EXPECT_EQ(GetSetting(*p, SET_VOLUME), 70);
}

TEST_F(QueueAddFixture, OtherSourcesKeepOnlyPitchAndTempo)
{
    _ITEMINFO song = LibrarySong("000007", "p");
    // The same song, restamped as coming from list 3. Pitch 3 and tempo -2 survive, but volume 70
    // falls back to 0 and silence becomes -9, unlike the library case above.
    StampListId(song, 3);
    // The source name is in lower case here and is still accepted. Row 5 lies past the end of the
    // empty queue, and the song ends up in row 0.
    ASSERT_TRUE(queue.InsertItemFromSource(QStringLiteral("crevlistview"), 5, song, QStringLiteral("Anna")));
    const _ITEMINFO* p = queue.ItemAt(0);
    EXPECT_EQ(Text(p->szCustomer), QStringLiteral("Anna"));
    EXPECT_EQ(GetSetting(*p, SET_PITCH), 3);
    EXPECT_EQ(GetSetting(*p, SET_TEMPO), -2);
    EXPECT_EQ(GetSetting(*p, SET_VOLUME), 0);
    EXPECT_EQ(GetSetting(*p, SET_SILENCE), -9);
    EXPECT_FALSE(p->dwFlags & ITEM_EXTRA);
}

TEST_F(QueueAddFixture, LinkUpWithRequestsDisabledAddsNothing)
{
    // With the server linked, the request switch decides: the same call first fails and leaves the
    // queue empty, then succeeds once bRequest is set.
    frame.bServerLinked = true;
    frame.nLibraryCount = 10;
    _ITEMINFO song = Song("000001", "x");
    StampListId(song, 2);
    EXPECT_FALSE(queue.InsertItemFromSource(QStringLiteral("CRevListView"), 0, song, QString()));
    EXPECT_EQ(queue.GetItemCount(), 0);
    frame.bRequest = true;
    EXPECT_TRUE(queue.InsertItemFromSource(QStringLiteral("CRevListView"), 0, song, QString()));
    EXPECT_EQ(queue.GetItemCount(), 1);
}

TEST_F(QueueAddFixture, LibrarySongIsReservedOnTheServer)
{
    frame.bServerLinked = true;
    frame.nLibraryCount = 10;
    // A successful reservation leaves the song to the server, so the call returns false and no
    // local row appears. When the reservation fails, the song is put into the local queue instead.
    // A false result is therefore not always an error.
    frame.bReserveResult = true;
    EXPECT_FALSE(queue.InsertItemFromSource(QStringLiteral("CRevListView"), 0, LibrarySong("000005", "a"), QString()));
    EXPECT_EQ(frame.nReserves, 1);
    EXPECT_EQ(queue.GetItemCount(), 0);
    frame.bReserveResult = false;
    EXPECT_TRUE(queue.InsertItemFromSource(QStringLiteral("CRevListView"), 0, LibrarySong("000005", "a"), QString()));
    EXPECT_EQ(queue.GetItemCount(), 1);
}

TEST_F(QueueAddFixture, RotationPutsTheSongAfterTheSingersLast)
{
    frame.bRotation = true;
    // Titles equal the singers' names, so the title column shows the singing order.
    for (const char* who : {"Ann", "Bob", "Ann", "Cy"}) {
        _ITEMINFO item = Song("1", QString::fromUtf8(who));
        SetText(item.szCustomer, QString::fromUtf8(who));
        queue.AppendItem(item);
    }
    ASSERT_TRUE(
        queue.InsertItemFromSource(QStringLiteral("CRevListView"), 0, Song("000009", "new"), QStringLiteral("Ann")));
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"Ann", "Bob", "Ann", "new", "Cy"}));
    EXPECT_EQ(Text(queue.ItemAt(3)->szIndex), QStringLiteral("4 (000009)"));
}

TEST_F(QueueAddFixture, WebLinkGivesAnIdAndAnnounces)
{
    frame.bWeb = true;
    ASSERT_TRUE(
        queue.InsertItemFromSource(QStringLiteral("CRevListView"), 0, Song("000003", "w"), QStringLiteral("A")));
    const _ITEMINFO* p = queue.ItemAt(0);
    // The exact id is not fixed, just that it is not zero; the web link test further down uses
    // such ids to name rows in a new order.
    EXPECT_NE(p->llUniqueId, 0);
    EXPECT_EQ(p->nPosition, 199);
    EXPECT_EQ(Text(p->szSourceTag), QStringLiteral("LocalData"));
    EXPECT_EQ(frame.nInserts, 1);
}

TEST_F(QueueAddFixture, QueueAddMessageWithItemLine)
{
    _ITEMINFO song = Song("000077", "Line Song", "Singer Band");
    // Keeps the first eight fields of the line, 0 to 7, and adds the customer as the ninth.
    const QString line = FormatItemLine(song).section(u'|', 0, 7) + QStringLiteral("|Mia");
    EXPECT_TRUE(queue.OnQueueAddItem(line, nullptr));
    ASSERT_EQ(queue.GetItemCount(), 1);
    EXPECT_EQ(Text(queue.ItemAt(0)->szCustomer), QStringLiteral("Mia"));
    EXPECT_EQ(Text(queue.ItemAt(0)->szTitle), QStringLiteral("Line Song"));
    ASSERT_FALSE(frame.notices.empty());
    EXPECT_TRUE(frame.HasNotice(10, 2));
    bool bSinger = false;
    // The singer's notice may stand anywhere among the recorded ones, so the whole list is
    // searched, and its text has to match along with case and code.
    for (const auto& n : frame.notices)
        bSinger |= n.nCase == 12 && n.nCode == 1 && n.text == QStringLiteral("Mia");
    EXPECT_TRUE(bSinger);
}

TEST_F(QueueAddFixture, QueueAddMessageWithRecord)
{
    const _ITEMINFO song = Song("000008", "Rec");
    // When a record is passed, the text holds just the source name and the customer, and the song
    // data comes from the record. A list with id 2 refuses the same message and stays empty.
    EXPECT_TRUE(queue.OnQueueAddItem(QStringLiteral("CRevListView|Zoe"), &song));
    ASSERT_EQ(queue.GetItemCount(), 1);
    EXPECT_EQ(Text(queue.ItemAt(0)->szCustomer), QStringLiteral("Zoe"));
    CSongList playlist(2);
    EXPECT_FALSE(playlist.OnQueueAddItem(QStringLiteral("CRevListView|Zoe"), &song));
    EXPECT_EQ(playlist.GetItemCount(), 0);
}

TEST_F(QueueAddFixture, BookPrefixIsCutAndServerNeedsACustomer)
{
    frame.bServerLinked = true;
    // The order differs from an item line: title, artist and index come after an empty first
    // field, then the files and the folder.
    QStringList fields{"", "t", "a", "1 (000001)", "f.mp3", "/s"};
    // With the server linked, a song without a customer is refused. "Book:Lee" counts as a
    // customer and is stored as "Lee".
    EXPECT_FALSE(queue.InsertItemFromFields(0, fields, QString(), false));
    EXPECT_TRUE(queue.InsertItemFromFields(0, fields, QStringLiteral("Book:Lee"), true));
    EXPECT_EQ(Text(queue.ItemAt(0)->szCustomer), QStringLiteral("Lee"));
}

TEST(AddItems, WriteListRefusesDiscSongsAndCdTracks)
{
    // The refusal depends on the file name, .scdg or .cda, and holds for both ways in: from a
    // source record and from fields. None of the named files exists, so the names alone must be
    // enough.
    CSongList write(LIST_ID_WRITE);
    _ITEMINFO disc = Song("1", "d");
    SetText(disc.szFileName, QStringLiteral("0001.scdg"));
    _ITEMINFO track = Song("2", "t");
    SetText(track.szFileName, QStringLiteral("Track01.cda"));
    EXPECT_FALSE(write.InsertItemFromSource(QStringLiteral("CRevListView"), 0, disc, QString()));
    EXPECT_FALSE(write.InsertItemFromSource(QStringLiteral("CRevListView"), 0, track, QString()));
    EXPECT_FALSE(write.InsertItemFromFields(0, {"", "t", "a", "1", "x.cda", "/s"}, QString(), false));
    EXPECT_EQ(write.GetItemCount(), 0);
}

TEST(AddItems, WriteListSumsTheFileSizes)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("sizes"));
    kttest::WriteAll(folder + QStringLiteral("/a.mp3"), QByteArray(100, 'x'));
    kttest::WriteAll(folder + QStringLiteral("/a.cdg"), QByteArray(23, 'y'));
    CSongList write(LIST_ID_WRITE);
    // Three names share one field, separated by semicolons. The sizes add up to 100 + 23 = 123;
    // missing.txt adds nothing and does not take away the found flag, since other files of the
    // song are there.
    ASSERT_TRUE(
        write.InsertItemFromFields(0, {"", "t", "a", "1", "a.mp3;a.cdg;missing.txt", folder}, QString(), false));
    EXPECT_EQ(write.ItemAt(0)->llTotalSize, 123);
    EXPECT_TRUE(write.ItemAt(0)->dwFlags & ITEM_FILE_FOUND);
    // With no file of the song present, the flag stays off, but the song is still added.
    ASSERT_TRUE(write.InsertItemFromFields(1, {"", "t", "a", "2", "gone.mp3", folder}, QString(), false));
    EXPECT_FALSE(write.ItemAt(1)->dwFlags & ITEM_FILE_FOUND);
}

TEST(AddItems, DropInsideAPlaylistMovesRowsBelowAndRenumbersCollisions)
{
    CSongList list(1);
    for (int i = 1; i <= 6; ++i)
        list.AppendItem(Song(QString::asprintf("%06d", i), QString::asprintf("s%d", i)));
    // rows 1 and 2 ("s2", "s3") dragged onto row 4 ("s5")
    QStringList lines{FormatItemLine(*list.ItemAt(1)), FormatItemLine(*list.ItemAt(2))};
    // Lines carry the text of the dragged rows, while the state says which rows they were and
    // where they go. Both are needed for a move: the originals have to disappear, or the songs
    // would be doubled.
    CSongList::DropState state;
    state.nDropRow = 4;
    state.selectedRows = {1, 2};
    state.nSourceListId = 1;
    EXPECT_EQ(list.AddItemsFromLines(true, lines, state), 2);
    // Dragged downwards, the block lands right before the target: s5 was in row 4, and s2 and s3
    // now fill rows 2 and 3. The drop row is reset to -1 afterwards, so a state object must be
    // filled again before reuse.
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"s1", "s4", "s2", "s3", "s5", "s6"}));
    EXPECT_EQ(state.nDropRow, -1);
    // A pasted copy of rows already there gets even numbers above the largest.
    CSongList::DropState paste;
    // A paste has no selected rows, so the originals stay and their numbers collide. The largest
    // number is 6, so the two copies become 8 and 10.
    paste.nPastePos = 1;
    EXPECT_EQ(list.AddItemsFromLines(true, {FormatItemLine(*list.ItemAt(0)), FormatItemLine(*list.ItemAt(1))}, paste),
              2);
    EXPECT_EQ(Column(list, FIELD_INDEX).mid(1, 2), (QStringList{"000008", "000010"}));
}

TEST(AddItems, ServerLinkSkipsQueueLinesWithoutANumberInParentheses)
{
    listtest::FakeFrame frame;
    frame.bServerLinked = true;
    CSongList queue(LIST_ID_QUEUE);
    queue.SetServices(&frame);
    // The first line has the plain index "000001" and is skipped; "2 (000020)" is taken. The
    // return value counts accepted lines, so it is 1, and the server is told once.
    QStringList lines{"000001|plain|a|f1.mp3|/s|||0-0-0|Ann", "2 (000020)|numbered|b|f2.mp3|/s|||0-0-0|Bob"};
    CSongList::DropState state;
    state.nSourceListId = LIST_ID_QUEUE;
    EXPECT_EQ(queue.AddItemsFromLines(true, lines, state), 1);
    EXPECT_EQ(Column(queue, FIELD_TITLE), QStringList{"numbered"});
    EXPECT_EQ(Text(queue.ItemAt(0)->szCustomer), QStringLiteral("Bob"));
    EXPECT_EQ(frame.nServerUpdates, 1);
}

TEST(AddItems, WebLinkReorderChangesNothingLocally)
{
    listtest::FakeFrame frame;
    frame.bWeb = true;
    CSongList queue(LIST_ID_QUEUE);
    queue.SetServices(&frame);
    // Ids 100 to 103 stand for rows 0 to 3, which lets the order sent to the frame be read
    // directly.
    for (int i = 0; i < 4; ++i) {
        _ITEMINFO item = Song(QString::asprintf("%d (%06d)", i + 1, i + 1), QString::number(i));
        item.llUniqueId = 100 + i;
        queue.AppendItem(item);
    }
    CSongList::DropState state;
    state.nDropRow = 3;
    state.selectedRows = {0};
    // Row 0 dropped on row 3 would give 101, 102, 100, 103. That order goes to the frame, while
    // the local rows stay as they are and the result is 0.
    EXPECT_EQ(queue.AddItemsFromLines(true, {FormatItemLine(*queue.ItemAt(0))}, state), 0);
    EXPECT_EQ(frame.order, (std::vector<LONGLONG>{101, 102, 100, 103}));
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"0", "1", "2", "3"}));
}

TEST(AddItems, RotationMovesASingersBlockTogether)
{
    listtest::FakeFrame frame;
    frame.bRotation = true;
    CSongList queue(LIST_ID_QUEUE);
    queue.SetServices(&frame);
    const char* singers[] = {"Ann", "Ann", "Ann", "Bob", "Bob", "Cy"};
    for (int i = 0; i < 6; ++i) {
        // The title joins the singer and the old row, such as "Ann1", so the check can tell
        // whether the songs inside a block kept their order.
        _ITEMINFO item = Song(QString::asprintf("%d (%06d)", i + 1, 10 + i), QString::asprintf("%s%d", singers[i], i));
        SetText(item.szCustomer, QString::fromUtf8(singers[i]));
        queue.AppendItem(item);
    }
    CSongList::DropState state;
    // One row is selected, yet Ann's three songs move together. The target block is passed as a
    // whole: Ann's songs come after both of Bob's and before Cy's, not between Bob's two.
    state.nDropRow = 3;  // onto Bob's block, moving down
    state.selectedRows = {0};
    state.nSourceListId = LIST_ID_QUEUE;
    queue.AddItemsFromLines(true, {FormatItemLine(*queue.ItemAt(0))}, state);
    EXPECT_EQ(Column(queue, FIELD_CUSTOMER), (QStringList{"Bob", "Bob", "Ann", "Ann", "Ann", "Cy"}));
    EXPECT_EQ(Column(queue, FIELD_TITLE).mid(2, 3), (QStringList{"Ann0", "Ann1", "Ann2"}));
}

TEST(AddItems, FilesFoldCompanionsIntoOneSong)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("drop"));
    // The files are made out of order, so the sorted result below cannot come from the order of
    // creation.
    for (const char* name : {"b.cdg", "b.mp3", "a.mp3"})
        kttest::WriteAll(folder + u'/' + QString::fromUtf8(name), QByteArray("x"));
    CSongList list(LIST_ID_SUBLIST);
    list.AppendItem(Song("000004", "old"));
    CSongList::DropState state;
    // A folder path is expanded into its files. The three files give two songs because b.cdg and
    // b.mp3 share a base name; the second new song follows 000004 by two and becomes 000006.
    EXPECT_EQ(list.AddItemsFromLines(false, {folder}, state), 2);
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(Text(list.ItemAt(1)->szFileName), QStringLiteral("a.mp3"));
    EXPECT_EQ(Text(list.ItemAt(2)->szFileName), QStringLiteral("b.cdg;b.mp3"));
    EXPECT_EQ(Text(list.ItemAt(2)->szIndex), QStringLiteral("000006"));
    EXPECT_TRUE(list.ItemAt(2)->dwFlags & ITEM_FILE_FOUND);
}

TEST(AddItems, AppendNumberedItems)
{
    CSongList list(LIST_ID_LIBRARY);
    list.AppendItem(Song("000010", "a"));
    // The empty index is filled with the largest number plus one, 10 + 1 = 11, and the given
    // 000500 is kept.
    list.AppendNumberedItems({Song("", "b"), Song("000500", "c")});
    EXPECT_EQ(Column(list, FIELD_INDEX), (QStringList{"000010", "000011", "000500"}));
    EXPECT_EQ(list.ItemAt(1)->dwFlags & ITEM_LIST_ID, ListIdBits(LIST_ID_LIBRARY));
}

TEST(AddItems, MediaFileTakesItsTags)
{
    // A missing ffmpeg fails the test instead of skipping it, so the tool is a requirement for
    // this suite.
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg makes the tagged test file";
    const QString folder = kttest::MakeTempFolder(QStringLiteral("media"));
    QProcess p;
    // Makes two seconds of a tone with title and artist tags. The arguments are passed as a list,
    // so the blanks in "Tagged Title" and in the path need no quoting.
    p.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-metadata",
                     "title=Tagged Title", "-metadata", "artist=Tag Artist", "-write_id3v1", "true",
                     folder + QStringLiteral("/tagged.mp3")});
    // The exit code means something only after the process has ended, so the wait of up to 60
    // seconds comes first.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Four bytes are no playable sound and hold no tags, so the title has to come from the file
    // name without its extension.
    kttest::WriteAll(folder + QStringLiteral("/plain name.wav"), QByteArray("RIFF"));
    CSongList list(0);
    list.AppendItem(Song("000041", "old"));
    // The result is the row of the added song, 1 and then 2, since "old" occupies row 0.
    EXPECT_EQ(list.AddMediaFile(QStringLiteral("tagged.mp3"), folder), 1);
    EXPECT_EQ(list.AddMediaFile(QStringLiteral("plain name.wav"), folder), 2);
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"old", "Tagged Title", "plain name"}));
    EXPECT_EQ(list.GetCellText(1, FIELD_ARTIST), QStringLiteral("Tag Artist"));
    EXPECT_EQ(Column(list, FIELD_INDEX), (QStringList{"000041", "000042", "000043"}));
    EXPECT_TRUE(list.ItemAt(1)->dwFlags & ITEM_FILE_FOUND);
    // Only a lower bound is checked, as the encoded length need not be exactly two seconds.
    EXPECT_GE(list.ItemAt(1)->nDuration, 1);
}
