/*
 * Checks what CSongList does to its rows without any view: numbering, moving, deleting, reading
 * and setting fields, the batch commands, and the text templates for the upcoming songs. An index
 * text is either a bare number such as 000003 or a place with the song's own number behind it,
 * such as 1 (000123), and much here turns on which of the two parts an operation reads or
 * rewrites. A fake frame stands in where the list reports to others or asks for playing state.
 */
#include <gtest/gtest.h>

#include "lists/SongList.h"
#include "ListTestUtil.h"

using namespace itemlist;
using listtest::Column;
using listtest::Song;

namespace {
QStringList Indexes(CSongList& list)
{
    return Column(list, FIELD_INDEX);
}
}  // namespace

// Row i starts with the index text before[i] and must end with after[i]; the rows themselves do
// not change places.
struct GapCase {
    std::vector<const char*> before;
    std::vector<const char*> after;
};

class CloseGaps : public ::testing::TestWithParam<GapCase> {};

TEST_P(CloseGaps, RenumbersByRank)
{
    const GapCase c = GetParam();
    CSongList list(0);
    for (const char* index : c.before)
        list.AppendItem(Song(QString::fromUtf8(index), QStringLiteral("t")));
    // Numbers are given by the rank of the old number, not by the row: 000005, 000001, 000003
    // turns into 000003, 000001, 000002.
    list.RenumberItems(0);
    QStringList expected;
    for (const char* index : c.after)
        expected << QString::fromUtf8(index);
    EXPECT_EQ(Indexes(list), expected);
}

// With a number in parentheses the part before it is ranked and written without leading zeros,
// while the parentheses stay as they are. Equal numbers are ranked in row order, so 4, 4, 9 gives
// 1, 2, 3. An empty index stays empty and uses up no rank, which is why the 7 next to it becomes
// 1.
INSTANTIATE_TEST_SUITE_P(Table, CloseGaps,
                         ::testing::Values(GapCase{{"000001", "000003", "000005"}, {"000001", "000002", "000003"}},
                                           GapCase{{"000005", "000001", "000003"}, {"000003", "000001", "000002"}},
                                           GapCase{{"1 (000123)", "3 (000200)", "5 (000050)"},
                                                   {"1 (000123)", "2 (000200)", "3 (000050)"}},
                                           GapCase{{"000002", "000003", "000004"}, {"000001", "000002", "000003"}},
                                           GapCase{{"000001", "000002"}, {"000001", "000002"}},
                                           GapCase{{"000004", "000004", "000009"}, {"000001", "000002", "000003"}},
                                           GapCase{{"", "000007"}, {"", "000001"}}));

TEST(Rows, DeleteRowThreeOfFiveThenCloseGaps)
{
    CSongList list(0);
    for (int i = 1; i <= 5; ++i)
        list.AppendItem(Song(QString::asprintf("%06d", i), QString::number(i)));
    // Rows count from zero, so 2 is the third song; the titles below prove that it was the one to
    // go.
    list.DeleteRows({2}, false);
    list.RenumberItems(0);
    EXPECT_EQ(Indexes(list), (QStringList{"000001", "000002", "000003", "000004"}));
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"1", "2", "4", "5"}));
}

TEST(Rows, RenumberFromARowWithStartNumber)
{
    CSongList list(0);
    list.AppendItem(Song("000009", "a"));
    list.AppendItem(Song("7 (000100)", "b"));
    list.AppendItem(Song("000003", "c"));
    // With 1 as first argument the rows are numbered by position: from row 1 on they held 7 and 3,
    // yet they become 50 and 51 in that order, where ranking would have swapped them. Row 0 lies
    // before the start and keeps its 9.
    list.RenumberItems(1, 1, 50);
    EXPECT_EQ(Indexes(list), (QStringList{"000009", "50 (000100)", "000051"}));
    list.RenumberItems(1, 0, 0);
    EXPECT_EQ(Indexes(list), (QStringList{"000001", "2 (000100)", "000003"}));
    // The maximum is taken from the place numbers: the 100 in parentheses does not count.
    EXPECT_EQ(list.GetMaxIndexNumber(), 3);
    CSongList empty(0);
    EXPECT_EQ(empty.GetMaxIndexNumber(), 0);
}

TEST(Rows, MoveQueueEntryByNumber)
{
    CSongList queue(LIST_ID_QUEUE);
    queue.AppendItem(Song("1 (000100)", "a"));
    queue.AppendItem(Song("2 (000110)", "b"));
    queue.AppendItem(Song("3 (000123)", "c"));
    queue.AppendItem(Song("4 (000130)", "d"));
    // The song is found by the number in parentheses, so 123 means the third row. After the move
    // the places are numbered afresh from the top, and the number in parentheses travels with its
    // song.
    ASSERT_TRUE(queue.MoveItemByNumber(123, MOVE_TOP));
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"c", "a", "b", "d"}));
    EXPECT_EQ(Indexes(queue), (QStringList{"1 (000123)", "2 (000100)", "3 (000110)", "4 (000130)"}));
    ASSERT_TRUE(queue.MoveItemByNumber(100, MOVE_END));
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"c", "b", "d", "a"}));
    // The result says that the song was found, not that something moved: going up from the top is
    // still true.
    ASSERT_TRUE(queue.MoveItemByNumber(123, MOVE_UP));  // already at the top
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"c", "b", "d", "a"}));
    ASSERT_TRUE(queue.MoveItemByNumber(123, MOVE_DOWN));
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"b", "c", "d", "a"}));
    ASSERT_TRUE(queue.MoveItemByNumber(130, MOVE_REMOVE));
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(Indexes(queue), (QStringList{"1 (000110)", "2 (000123)", "3 (000100)"}));
    // An unknown number and 0 are both refused, so 0 is no wildcard here, unlike in
    // RemoveItemByNumber.
    EXPECT_FALSE(queue.MoveItemByNumber(999, MOVE_TOP));
    EXPECT_FALSE(queue.MoveItemByNumber(0, MOVE_TOP));
}

TEST(Rows, RemoveByNumberAndPair)
{
    CSongList queue(LIST_ID_QUEUE);
    queue.AppendItem(Song("1 (000100)", "a"));
    queue.AppendItem(Song("3-0012", "disc"));
    queue.AppendItem(Song("3 (000200)", "b"));
    // An index with a dash is matched by both halves, 3 before it and 12 behind it. The row 3
    // (000200) also begins with 3 and has to stay.
    EXPECT_TRUE(queue.RemoveItemByNumber(12, 3));
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"a", "b"}));
    EXPECT_TRUE(queue.RemoveItemByNumber(200, 0));
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"a"}));
    EXPECT_FALSE(queue.RemoveItemByNumber(555, 0));
    // Two zeros are accepted without naming a song. As one row is left, this does not tell
    // emptying the list from removing a single row.
    EXPECT_TRUE(queue.RemoveItemByNumber(0, 0));
    EXPECT_EQ(queue.GetItemCount(), 0);
}

TEST(Rows, RemoteIdsAndOrder)
{
    CSongList queue(LIST_ID_QUEUE);
    for (int i = 0; i < 3; ++i) {
        _ITEMINFO item = Song(QString::number(i + 1), QString(QChar(u'a' + i)));
        item.llUniqueId = 1000 + i;
        SetText(item.szSourceTag, QString::asprintf("%06d", 50 + i));
        queue.AppendItem(item);
    }
    // The rows follow the order of the ids, and each index is written anew as the place plus the
    // record's source tag: id 1002 carries 000052 and becomes 1 (000052), though its index was a
    // plain 3 before.
    queue.ReorderByIdList({1002, 1000, 1001});
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(Indexes(queue), (QStringList{"1 (000052)", "2 (000050)", "3 (000051)"}));
    EXPECT_TRUE(queue.RemoveItemById(1000));
    EXPECT_EQ(Column(queue, FIELD_TITLE), (QStringList{"c", "b"}));
    EXPECT_FALSE(queue.RemoveItemById(77));
    EXPECT_EQ(Indexes(queue), (QStringList{"1 (000052)", "2 (000051)"}));
}

TEST(Rows, DeleteTellsWebClientsAndFrame)
{
    listtest::FakeFrame frame;
    frame.bWeb = true;
    frame.bRequest = true;
    CSongList queue(LIST_ID_QUEUE);
    queue.SetServices(&frame);
    for (int i = 0; i < 4; ++i)
        queue.AppendItem(Song(QString::number(i + 1), "t"));
    // The frame is told of a delete once per row, hence two for this call.
    queue.DeleteRows({3, 1}, false);
    EXPECT_EQ(frame.nDeletes, 2);
    EXPECT_TRUE(frame.HasNotice(12, 3));
    EXPECT_TRUE(frame.HasNotice(10, 5));
    queue.DeleteRows({0}, true);  // a move: the web clients get the new order instead
    EXPECT_EQ(frame.nDeletes, 2);
}

TEST(Rows, DeletingFreesAttachments)
{
    // Static because a member function of a local struct cannot use an automatic variable of the
    // enclosing function.
    static int nDeleted = 0;
    struct Counted : CItemAttachment {
        ~Counted() override { ++nDeleted; }
    };
    {
        CSongList list(0);
        _ITEMINFO item = Song("1", "a");
        item.pObject = new Counted;
        list.AdoptItem(0, std::move(item));
        _ITEMINFO other = Song("2", "b");
        other.pObject = new Counted;
        list.AdoptItem(1, std::move(other));
        // Were the pointer copied along, two records would delete the same attachment.
        list.InsertItem(2, *list.ItemAt(0));  // a copy never takes the attachment over
        EXPECT_EQ(list.ItemAt(2)->pObject, nullptr);
        list.RemoveItem(0);
        EXPECT_EQ(nDeleted, 1);
    }
    // Leaving the block destroyed the list and with it the second attachment. The copied row adds
    // nothing, so the count stops at 2.
    EXPECT_EQ(nDeleted, 2);
}

TEST(Rows, CellTextsAndFields)
{
    CSongList list(0);
    _ITEMINFO item = Song("000007;x", "<4> Tagged ", "Artist");
    item.nDuration = 185;
    SetText(item.szFileName, QStringLiteral("a.mp3;a.cdg"));
    list.AppendItem(item);
    // Stored and shown texts differ: the index and the file name are cut at the first semicolon,
    // the title loses its order tag and outer blanks, and 185 seconds read as 3:05.
    EXPECT_EQ(list.GetCellText(0, FIELD_INDEX), QStringLiteral("000007"));
    EXPECT_EQ(list.GetCellText(0, FIELD_TITLE), QStringLiteral("Tagged"));
    EXPECT_EQ(list.GetCellText(0, FIELD_DURATION), QStringLiteral("3:05"));
    EXPECT_EQ(list.GetCellText(0, FIELD_FILENAME), QStringLiteral("a.mp3"));
    // A pitch out of range is limited and not refused, so 9 is stored as 6 and the call succeeds.
    // An unknown field or a row past the end gives false.
    EXPECT_TRUE(list.SetItemField(0, FIELD_PITCH, QStringLiteral("9")));
    EXPECT_EQ(list.GetCellText(0, FIELD_PITCH), QStringLiteral("6"));
    EXPECT_FALSE(list.SetItemField(0, 42, QStringLiteral("9")));
    EXPECT_FALSE(list.SetItemField(5, FIELD_PITCH, QStringLiteral("1")));
    EXPECT_EQ(list.GetCellText(5, FIELD_TITLE), QString());
}

TEST(Commands, DuplicateIndexCheck)
{
    CSongList list(0);
    list.AppendItem(Song("000002", "a"));
    list.AppendItem(Song("000001", "b"));
    EXPECT_EQ(list.CheckDuplicateIndexes(), QStringLiteral("No duplicate indexes."));
    list.AppendItem(Song("2", "c"));
    list.AppendItem(Song("000001", "d"));
    // Compared by number, so 000002 and 2 collide although their texts differ. The report goes up
    // by number, and for the 2 it names the text of the later row.
    EXPECT_EQ(list.CheckDuplicateIndexes(), QStringLiteral("Duplicate index : 000001,2"));
}

TEST(Commands, IndexWithFilename)
{
    CSongList list(0);
    _ITEMINFO a = Song("1", "a");
    SetText(a.szFileName, QStringLiteral("0042 - Song.mp3"));
    _ITEMINFO b = Song("3 (000010)", "b");
    SetText(b.szFileName, QStringLiteral("17.mp3"));
    _ITEMINFO c = Song("5", "c");
    SetText(c.szFileName, QStringLiteral("Song.mp3"));
    list.AppendItem(a);
    list.AppendItem(b);
    list.AppendItem(c);
    // An empty selection means all rows. The digits at the front of the file name become the
    // number: 0042 gives 000042, 17 replaces the place in 3 (000010) but not the part in
    // parentheses, and a name without leading digits gives 000000.
    list.IndexWithFilename({});
    EXPECT_EQ(Indexes(list), (QStringList{"000042", "17 (000010)", "000000"}));
}

TEST(Commands, ExchangeAndLanguage)
{
    CSongList list(0);
    list.AppendItem(Song("1", "Title", "Artist"));
    list.AppendItem(Song("2", "T2", "A2"));
    list.ExchangeTitleArtist({0});
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"Artist", "T2"}));
    EXPECT_EQ(Column(list, FIELD_ARTIST), (QStringList{"Title", "A2"}));
    EXPECT_TRUE(list.SetLanguage({1}, QStringLiteral("jpn")));
    // The result tells whether anything changed, so setting the same language again is false. The
    // empty selection below covers both rows.
    EXPECT_FALSE(list.SetLanguage({1}, QStringLiteral("jpn")));
    EXPECT_TRUE(list.SetLanguage({}, QStringLiteral("eng")));
    EXPECT_EQ(Column(list, FIELD_LANGUAGE), (QStringList{"eng", "eng"}));
}

TEST(Commands, NamingByPattern)
{
    CSongList list(0);
    _ITEMINFO a = Song("1", "", "");
    SetText(a.szFileName, QStringLiteral("07 - Queen - Bohemian Rhapsody.mp3;x.cdg"));
    list.AppendItem(a);
    EXPECT_FALSE(list.NameFromPattern({"{Album}", " - ", "{Track}"}, {}));
    // The pattern alternates fields and separators. The part of the name before the semicolon,
    // without its extension, splits into 07, Queen and Bohemian Rhapsody, and the track is stored
    // as the number 7.
    ASSERT_TRUE(list.NameFromPattern({"{Track}", " - ", "{Artist}", " - ", "{Title}"}, {}));
    EXPECT_EQ(list.GetCellText(0, FIELD_TITLE), QStringLiteral("Bohemian Rhapsody"));
    EXPECT_EQ(list.GetCellText(0, FIELD_ARTIST), QStringLiteral("Queen"));
    EXPECT_EQ(list.ItemAt(0)->nTrack, 7);
}

TEST(Commands, HighlightByNumber)
{
    CSongList list(0);
    list.AppendItem(Song("000010", "a"));
    list.AppendItem(Song("000020", "b"));
    EXPECT_EQ(list.HighlightNumber(20), 1);
    EXPECT_TRUE(list.ItemAt(1)->dwFlags & ITEM_HIGHLIGHTED);
    // A number that is not found still takes the highlight off the row that had it.
    EXPECT_EQ(list.HighlightNumber(99), -1);
    EXPECT_FALSE(list.ItemAt(0)->dwFlags & ITEM_HIGHLIGHTED);
    EXPECT_FALSE(list.ItemAt(1)->dwFlags & ITEM_HIGHLIGHTED);
}

TEST(Commands, CloudLookup)
{
    CSongList list(LIST_ID_CLOUD);
    _ITEMINFO a = Song("1", "a");
    a.dwFlags |= ITEM_CLOUD;
    a.nCloudNumber = 77;
    list.AppendItem(Song("2", "b"));
    list.AppendItem(a);
    EXPECT_EQ(list.FindCloudItem(77), 1);
    EXPECT_EQ(list.FindCloudItem(78), -1);
    CSongList empty(0);
    EXPECT_EQ(empty.FindCloudItem(77), -1);
}

// Five songs that last 1 to 5 minutes, so that sums of durations tell which songs were counted.
struct TemplateFixture : ::testing::Test {
    listtest::FakeFrame frame;
    CSongList queue{LIST_ID_QUEUE};
    void SetUp() override
    {
        queue.SetServices(&frame);
        const char* titles[] = {"Zero", "One", "Two", "Three", "Four"};
        for (int i = 0; i < 5; ++i) {
            _ITEMINFO item = Song(QString::asprintf("%d (%06d)", i + 1, 100 + i), QString::fromUtf8(titles[i]));
            item.nDuration = 60 * (i + 1);
            SetText(item.szCustomer, QString::asprintf("Singer%d", i));
            queue.AppendItem(item);
        }
    }
};

TEST_F(TemplateFixture, CountTwoListsThreeSongsWithRunningTime)
{
    QStringList lines{"{Title}|song", "{Time}|in", "{Title2}|then", "plain text|rest"};
    // The count is of songs after the start row, so 2 gives three blocks of the four template
    // lines. The time is the sum of the songs before: nothing for the first, 1:00, then 1:00 +
    // 2:00 = 3:00. Title2 is the title one row below the block's own.
    EXPECT_EQ(queue.FormatUpcomingSongs(0, lines, 2), 0);
    EXPECT_EQ(lines, (QStringList{"Zero|song", "|in", "One|then", "plain text|rest", "One|song", "1:00|in", "Two|then",
                                  "plain text|rest", "Two|song", "3:00|in", "Three|then", "plain text|rest"}));
}

TEST_F(TemplateFixture, StartRowAddsThePlayingSongsRemainingTime)
{
    frame.nRemaining = 30;
    QStringList lines{"{Customer}|", "{Time}|"};
    // The first block waits for the 30 seconds still playing; the next adds the 4 minutes of row 3
    // and gets 4:30. The queue ends there, so two blocks come out although five more songs were
    // asked for. A start row past the end empties the lines.
    EXPECT_EQ(queue.FormatUpcomingSongs(3, lines, 5), 3);
    EXPECT_EQ(lines, (QStringList{"Singer3|", "0:30|", "Singer4|", "4:30|"}));
    QStringList beyond{"{Title}|x"};
    queue.FormatUpcomingSongs(9, beyond, 1);
    EXPECT_TRUE(beyond.isEmpty());
}

TEST_F(TemplateFixture, LinkedServerStartsAtTheTop)
{
    frame.bServerLinked = true;
    frame.nLibraryCount = 3;
    QStringList lines{"{2}|"};
    // Row 2 is asked for, but with a linked server the list starts at row 0 and returns that row.
    // A field may also be given by number, here 2 for the title.
    EXPECT_EQ(queue.FormatUpcomingSongs(2, lines, 0), 0);
    EXPECT_EQ(lines, QStringList{"Zero|"});
}

TEST(Template, EmptyQueueGivesTheNames)
{
    CSongList queue(LIST_ID_QUEUE);
    QStringList lines{"{Title}|a", "none|b"};
    // With no song to fill them in, the fields turn into their bare names; a count of 1 still
    // makes two blocks.
    queue.FormatUpcomingSongs(0, lines, 1);
    EXPECT_EQ(lines, (QStringList{"Title|a", "none|b", "Title|a", "none|b"}));
}

TEST(Template, FieldNames)
{
    CSongList list(LIST_ID_QUEUE);
    _ITEMINFO item = Song("1 (000005)", "T", "A");
    SetSetting(item, SET_PITCH, -2);
    list.AppendItem(item);
    EXPECT_EQ(list.FormatTemplateField(0, QStringLiteral("artist"), 0), QStringLiteral("A"));
    EXPECT_EQ(list.FormatTemplateField(0, QStringLiteral("Pitch"), 0), QStringLiteral("-2"));
    EXPECT_EQ(list.FormatTemplateField(0, QStringLiteral("10"), 0), QStringLiteral("-2"));
    // Title1 is the row itself and Title2 the row after it, which does not exist here and gives an
    // empty text, as an unknown name does.
    EXPECT_EQ(list.FormatTemplateField(0, QStringLiteral("Title1"), 0), QStringLiteral("T"));
    EXPECT_EQ(list.FormatTemplateField(0, QStringLiteral("Title2"), 0), QString());
    EXPECT_EQ(list.FormatTemplateField(0, QStringLiteral("Time"), 125), QStringLiteral("2:05"));
    EXPECT_EQ(list.FormatTemplateField(0, QStringLiteral("Nonsense"), 0), QString());
}
