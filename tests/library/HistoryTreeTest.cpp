/*
 * Checks how a history list sorts its songs, shows them as a tree of groups and numbers its rows.
 * Fill stores songs as items, OnColumnClick sorts them and, for columns such as date or title,
 * puts closed group rows in their place, and ClickTreeRow then opens or closes a group.
 * GetItemCount counts stored songs while GetRowCount counts visible rows, so the two differ as
 * soon as a tree is shown. Labels reads the visible rows, which makes the tree's state after a
 * click comparable as a plain list of texts.
 */
#include <gtest/gtest.h>

#include "library/history/HistoryFile.h"
#include "library/history/HistoryList.h"

#include "common/TestUtil.h"

namespace {

struct Song {
    const char* date;
    const char* customer;
    const char* title;
};

// Builds the 12 values of a history row in order: number, date, time, customer, title, with the
// rest left empty. Numbers start at 1 on each call, whatever the list already holds, so call it on
// an empty list if the numbers matter.
void Fill(CHistoryList& list, std::initializer_list<Song> songs)
{
    int n = 0;
    for (const Song& s : songs) {
        QStringList values(12);
        values[0] = QString::number(++n);
        values[1] = QString::fromLatin1(s.date);
        values[2] = QStringLiteral("10:00:00");
        values[3] = QString::fromLatin1(s.customer);
        values[4] = QString::fromLatin1(s.title);
        list.InsertHistoryRow(list.GetItemCount(), values);
    }
}

// Column 0 holds the tree label, such as "(2) A" for a group of two songs, or a customer or title
// for a song row. Rows inside closed groups do not appear.
QStringList Labels(const CHistoryList& list)
{
    QStringList out;
    for (int r = 0; r < list.GetRowCount(); ++r)
        out << list.GetRowText(r, 0);
    return out;
}

TEST(HistorySort, IndexSortsByNumberAndShowsNoTree)
{
    CHistoryList list;
    Fill(list, {{"2026-01-01", "A", "x"}, {"2026-01-01", "A", "y"}, {"2026-01-01", "A", "z"}});
    // Renumbers the first song to 10. The numbers are then 10, 2, 3, which sort to 2, 3, 10 by
    // value but to 10, 2, 3 as text, so the checks below can tell the two apart.
    historyfile::SetDateTimeTexts(*list.GetItem(0), QStringLiteral("10"), QStringLiteral("2026-01-01"), QString());
    ASSERT_TRUE(list.OnColumnClick(1));
    EXPECT_FALSE(list.Tree().IsShown());
    EXPECT_EQ(list.GetRowText(0, 1), "2");
    EXPECT_EQ(list.GetRowText(1, 1), "3");
    EXPECT_EQ(list.GetRowText(2, 1), "10");  // as numbers, not as text
    ASSERT_TRUE(list.OnColumnClick(1));      // again: descending
    EXPECT_FALSE(list.IsAscending());
    EXPECT_EQ(list.GetRowText(0, 1), "10");
}

TEST(HistorySort, OnlySortableColumnsReact)
{
    CHistoryList list;
    Fill(list, {{"2026-01-01", "B", "b"}, {"2026-01-02", "A", "a"}});
    for (int col : {0, 10, 12, 13, -1})
        EXPECT_FALSE(list.OnColumnClick(col)) << col;
    // A refused click must leave both the sort column and the row order alone; "b" is still first
    // although "a" would sort before it.
    EXPECT_EQ(list.GetSortColumn(), 0);
    EXPECT_EQ(list.GetRowText(0, 4), "b");
    for (int col : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11})
        EXPECT_TRUE(list.OnColumnClick(col)) << col;
}

TEST(HistoryTree, TitleGroupsOpenIntoDaysAndSongs)
{
    CHistoryList list;
    // Inserted out of date order on purpose: the title A group holds Al's song of January 1 and
    // Bo's of January 3, which lets the checks see the sorting inside a group.
    Fill(list, {{"2026-01-02", "Cy", "B"}, {"2026-01-01", "Al", "A"}, {"2026-01-03", "Bo", "A"}});
    ASSERT_TRUE(list.OnColumnClick(4));
    EXPECT_EQ(Labels(list), (QStringList{"(2) A", "(1) B"}));
    // A closed group row shows its first song; the single-song group has no box to open.
    EXPECT_EQ(list.GetRowText(0, 4), "A");
    EXPECT_EQ(list.GetRowText(0, 2), "2026-01-01 10:00:00");  // the group's songs sorted by date
    EXPECT_FALSE(list.ClickTreeRow(1));

    ASSERT_TRUE(list.ClickTreeRow(0));
    EXPECT_EQ(Labels(list), (QStringList{"(2) A", "(1) 2026-01-01", "(1) 2026-01-03", "(1) B"}));
    EXPECT_EQ(list.GetRowText(0, 4), "");  // an open group row shows no texts
    EXPECT_EQ(list.Tree().Rows()[1].nLevel, 1);
    // Of the two day rows, the first carries 'o' at its level's mark and the last carries 'x', so
    // the mark depends on whether another day follows in the group.
    EXPECT_EQ(list.Tree().Rows()[1].szMarks[1], 'o');
    EXPECT_EQ(list.Tree().Rows()[2].szMarks[1], 'x');

    // Closing the level-0 group removes everything under it.
    ASSERT_TRUE(list.ClickTreeRow(0));
    EXPECT_EQ(Labels(list), (QStringList{"(2) A", "(1) B"}));

    // Sorting by Index removes the tree.
    list.OnColumnClick(1);
    EXPECT_FALSE(list.Tree().IsShown());
    EXPECT_EQ(list.GetRowCount(), 3);
}

TEST(HistoryTree, OneDayGroupOpensIntoSongRowsByTitle)
{
    CHistoryList list;
    // Two songs share a day and the third has no date. The title group still counts 3, while the
    // single day row under it counts 2.
    Fill(list, {{"2026-01-05", "Zed", "Same"}, {"2026-01-05", "Amy", "Same"}, {"", "Bob", "Same"}});
    ASSERT_TRUE(list.OnColumnClick(4));
    ASSERT_EQ(Labels(list), (QStringList{"(3) Same"}));
    ASSERT_TRUE(list.ClickTreeRow(0));
    // The song without a date is left out of the day groups.
    ASSERT_EQ(Labels(list), (QStringList{"(3) Same", "(2) 2026-01-05"}));
    ASSERT_TRUE(list.ClickTreeRow(1));
    // Sorted by title, the day's songs are ordered (and labelled) by customer.
    EXPECT_EQ(Labels(list), (QStringList{"(3) Same", "(2) 2026-01-05", "Amy", "Zed"}));
    // Song rows carry the state '=' and sit at level 2, below the title group at level 0 and the
    // day at level 1.
    EXPECT_EQ(list.Tree().Rows()[2].cState, '=');
    EXPECT_EQ(list.Tree().Rows()[2].nLevel, 2);
    EXPECT_EQ(list.GetRowText(2, 3), "Amy");
    EXPECT_EQ(list.GetRowText(3, 3), "Zed");
    // A song row does not toggle.
    EXPECT_FALSE(list.ClickTreeRow(2));
}

TEST(HistoryTree, DateSortGroupsByCustomerAndEmptyKeysGetTheirNames)
{
    CHistoryList list;
    // Sorting by date puts days at level 0 and customers at level 1. The two songs without a
    // customer are gathered under "No Customer", and their song rows are labelled by title.
    Fill(list, {{"2026-02-01", "", "t1"}, {"2026-02-01", "", "t2"}, {"2026-02-02", "Al", "t3"}});
    ASSERT_TRUE(list.OnColumnClick(2));
    EXPECT_EQ(Labels(list), (QStringList{"(2) 2026-02-01", "(1) 2026-02-02"}));
    ASSERT_TRUE(list.ClickTreeRow(0));
    EXPECT_EQ(Labels(list), (QStringList{"(2) 2026-02-01", "(2) No Customer", "(1) 2026-02-02"}));
    ASSERT_TRUE(list.ClickTreeRow(1));
    EXPECT_EQ(Labels(list), (QStringList{"(2) 2026-02-01", "(2) No Customer", "t1", "t2", "(1) 2026-02-02"}));
}

TEST(HistoryTree, PlayedSongWhileTreeShownIsAppendedAfterTheOthers)
{
    CHistoryList list;
    // The list gets a history file in a temporary folder before a song is played, so the test does
    // not depend on the default history file.
    list.SetFilePath(kttest::MakeTempFolder(QStringLiteral("tree")) + QStringLiteral("/History.txt"));
    ASSERT_TRUE(list.CreateHistoryFile());
    Fill(list, {{"2026-01-01", "A", "B"}, {"2026-01-01", "A", "A"}, {"2026-01-01", "A", "A"}});
    ASSERT_TRUE(list.OnColumnClick(4));
    ASSERT_EQ(list.GetRowCount(), 2);
    // A played song's line starts with the customer and title, unlike a history row, which starts
    // with number, date and time. The play time is passed in, which keeps the date fixed.
    list.AppendPlayedSong(QStringLiteral("Zoe|B|R|b.mp3|D:\\|||"), QDateTime(QDate(2026, 1, 2), QTime(8, 0)));
    ASSERT_EQ(list.GetItemCount(), 4);
    // The tree follows the new song and the song has the next row number.
    EXPECT_EQ(Labels(list), (QStringList{"(2) A", "(2) B"}));
    // The song is looked up by customer because the list is sorted by title, so its position among
    // the items need not be the last.
    bool bFound = false;
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (itemlist::Text(list.GetItem(i)->szCustomer) == "Zoe") {
            bFound = true;
            EXPECT_EQ(historyfile::RowNumberText(*list.GetItem(i)), "4");
        }
    EXPECT_TRUE(bFound);
}

TEST(HistoryGroups, KeysInOrderOfFirstAppearanceWithCounts)
{
    CHistoryList list;
    Fill(list,
         {{"2026-01-01", "A", "Yes"}, {"2026-01-01", "B", "No"}, {"2026-01-01", "C", "yes"}, {"2026-01-01", "D", ""}});
    // ShowGroupView also sorts by the column, so first appearance means sorted order: the empty
    // title, "No", "Yes", "yes". Keys are compared with case, which leaves "Yes" and "yes" as two
    // groups of one song.
    const auto groups = list.ShowGroupView(4);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].strHeader, " : 1 items");  // the plain key of an empty title stays empty
    EXPECT_EQ(groups[1].strHeader, "No : 1 items");
    EXPECT_EQ(groups[2].strHeader, "Yes : 1 items");
    EXPECT_EQ(groups[3].strHeader, "yes : 1 items");
    EXPECT_EQ(list.m_nGroupByColumn, 4);
    EXPECT_EQ(list.GetSortColumn(), 4);
}

TEST(HistoryRows, CopiesFromOtherListsOwnNothingAndAreNumbered)
{
    CHistoryList list;
    _ITEMINFO source{};
    itemlist::SetText(source.szTitle, QStringLiteral("Copied"));
    itemlist::SetText(source.szIndex, QStringLiteral("000123 a long index text of another list"));
    // An address that cannot be dereferenced, so a copy that followed the pointer would crash. The
    // copied row must hold a null pointer instead, since the attachment belongs to the source
    // list.
    source.pObject = reinterpret_cast<CItemAttachment*>(0x1);  // never touched by the copy
    list.InsertRowCopy(QStringLiteral("CDirListView"), 0, source);
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItem(0)->pObject, nullptr);
    // The number comes from the row's place in this list, not from the source's index text. Column
    // 2 joins date and time with a blank, so two empty texts leave just " ".
    EXPECT_EQ(list.GetRowText(0, 1), "000001");
    EXPECT_EQ(list.GetRowText(0, 2), " ");
    EXPECT_EQ(list.GetRowText(0, 4), "Copied");
    // A repeated index removes one row and an index past the end is ignored: {0, 0, 5} on a list
    // of one leaves it empty.
    list.RemoveItems({0, 0, 5});
    EXPECT_EQ(list.GetItemCount(), 0);
}

}  // namespace
