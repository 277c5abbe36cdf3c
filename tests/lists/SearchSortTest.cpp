/*
 * Checks how CSongList searches and sorts, from small tables with written-out results to lists of
 * up to 50,000 random records compared with a plain model. A search filters the rows and sets
 * flags on the records without moving them, and a text typed key by key has to give the rows of a
 * fresh search at each key, even when the list was edited in between. The reference functions
 * spell out the matching rules in their simplest form, and std::stable_sort does the same for
 * sorting. The random generators have fixed seeds, so a failure can be repeated with the same
 * build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>

#include "lists/SongList.h"
#include "ListTestUtil.h"

using namespace itemlist;
using listtest::Column;
using listtest::Song;

namespace {
// Later tests rely on these places: Other is record 3 and carries the number 123, and four of the
// five titles contain love.
void Fill(CSongList& list)
{
    list.AppendItem(Song("000001", "Song of Love", "Alice Band"));
    list.AppendItem(Song("000002", "Lovely Songs", "Bob"));
    list.AppendItem(Song("000003", "Strong Love", "Carol"));
    list.AppendItem(Song("000123", "Other", "Dave"));
    list.AppendItem(Song("000005", "My love song", "Eve"));
}
}  // namespace

struct SearchCase {
    int nField;
    const char* text;
    std::vector<const char*> titles;
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, FindsByTheWordRules)
{
    const SearchCase c = GetParam();
    CSongList list(0);
    Fill(list);
    list.SearchItems(c.nField, QString::fromUtf8(c.text));
    QStringList expected;
    for (const char* t : c.titles)
        expected << QString::fromUtf8(t);
    EXPECT_EQ(Column(list, FIELD_TITLE), expected);
    // The shown count has to agree with the rows even for an empty result, and a search that finds
    // nothing still counts as switched on.
    EXPECT_EQ(list.GetShownCount(), expected.size());
    EXPECT_TRUE(list.IsSearchOn());
}

// Two words that appear nowhere as one piece must each start a word, which is why "ove ong" finds
// nothing. A search over title and artist is satisfied by either field. For the index, leading
// zeros need not be typed: 5 finds 000005.
INSTANTIATE_TEST_SUITE_P(
    Table, Search,
    ::testing::Values(
        // both words start words of "Song of Love"; "Lovely Songs" too; "Strong Love": "song" is inside "Strong"
        SearchCase{SEARCH_TITLE, "love song", {"Song of Love", "Lovely Songs", "My love song"}},
        SearchCase{SEARCH_TITLE, "LOVE SONG", {"Song of Love", "Lovely Songs", "My love song"}},
        // one word: contained anywhere
        SearchCase{SEARCH_TITLE, "ong", {"Song of Love", "Lovely Songs", "Strong Love", "My love song"}},
        // only where it is contained whole: "ong" starts no word of "Song of Love"
        SearchCase{SEARCH_TITLE, "ong lov", {"Strong Love"}}, SearchCase{SEARCH_TITLE, "ong of lov", {"Song of Love"}},
        SearchCase{SEARCH_TITLE, "ove ong", {}}, SearchCase{SEARCH_TITLE, "strong lo", {"Strong Love"}},
        SearchCase{SEARCH_ARTIST, "band", {"Song of Love"}}, SearchCase{SEARCH_TITLE_ARTIST, "bob", {"Lovely Songs"}},
        SearchCase{SEARCH_TITLE_ARTIST, "other", {"Other"}}, SearchCase{SEARCH_INDEX, "123", {"Other"}},
        SearchCase{SEARCH_INDEX, "5", {"My love song"}}, SearchCase{SEARCH_INDEX, "9", {}}));

TEST(Search, FileNameTreatsSeparatorsAsBlanks)
{
    CSongList list(0);
    _ITEMINFO a = Song("1", "A");
    SetText(a.szFileName, QStringLiteral("Queen-We_Will.Rock.mp3;Queen-We_Will.Rock.cdg"));
    list.AppendItem(a);
    _ITEMINFO b = Song("2", "B");
    SetText(b.szFileName, QStringLiteral("other.mp3;queen we will.txt"));
    list.AppendItem(b);
    // Hyphen, underscore and dot read as blanks, so the first name contains "we will rock" as one
    // piece. Record B has no rock in either of its file names.
    list.SearchItems(SEARCH_FILENAME, QStringLiteral("we will rock"));
    EXPECT_EQ(Column(list, FIELD_TITLE), QStringList{"A"});
}

TEST(Search, WordsAfterWideCharactersStartWords)
{
    CSongList list(0);
    list.AppendItem(Song("1", QString::fromUtf8("사랑의 노래")));
    list.AppendItem(Song("2", QString::fromUtf8("노래사랑")));
    list.AppendItem(Song("3", "xlove ysong"));
    // The first title has both words at word starts. In the second there is no blank, but a
    // character above U+00FF counts as the start of a word wherever it stands, so the word found
    // at position 2 passes too.
    list.SearchItems(SEARCH_TITLE, QString::fromUtf8("노래 사랑"));
    EXPECT_EQ(list.GetShownCount(), 2);
    // In "xlove ysong" both words follow a plain letter, so neither starts a word.
    list.SearchItems(SEARCH_TITLE, QStringLiteral("song love"));
    EXPECT_EQ(list.GetShownCount(), 0);
}

TEST(Search, NumberAndCustomerFields)
{
    CSongList list(LIST_ID_QUEUE);
    _ITEMINFO a = Song("1 (000010)", "A");
    a.nTrack = 4;
    a.nYear = 1999;
    SetText(a.szCustomer, QStringLiteral("Anna"));
    _ITEMINFO b = Song("2 (000011)", "B");
    b.nTrack = 5;
    b.nYear = 2001;
    SetText(b.szCustomer, QStringLiteral("Annabel"));
    list.AppendItem(a);
    list.AppendItem(b);
    list.SearchItems(SEARCH_TRACK, QStringLiteral("5"));
    EXPECT_EQ(Column(list, FIELD_TITLE), QStringList{"B"});
    list.SearchItems(SEARCH_YEAR, QStringLiteral("1999"));
    EXPECT_EQ(Column(list, FIELD_TITLE), QStringList{"A"});
    // The customer has to match as a whole, whatever the case: ANNA finds Anna but not Annabel.
    list.SearchItems(SEARCH_CUSTOMER, QStringLiteral("ANNA"));
    EXPECT_EQ(Column(list, FIELD_TITLE), QStringList{"A"});
}

TEST(Search, ExcludedRecordKeepsItsFlags)
{
    CSongList list(0);
    Fill(list);
    _ITEMINFO* p = list.MutableItemAt(0);
    p->dwAttributes |= ITEM_ATTR_NO_SEARCH;
    p->dwFlags |= ITEM_HIGHLIGHTED;
    // The highlight is left out because a search takes it off excluded records as well; the other
    // flags must come through unchanged.
    const DWORD before = p->dwFlags & ~ITEM_HIGHLIGHTED;
    list.SearchItems(SEARCH_TITLE, QStringLiteral("song of love"));
    EXPECT_EQ(list.GetShownCount(), 0);
    EXPECT_EQ(list.ItemAt(0)->dwFlags, before);
    // An excluded record may carry the shown flag without being among the rows. The filter rows,
    // not this flag, tell what a search has found.
    EXPECT_TRUE(list.ItemAt(0)->dwFlags & ITEM_SHOWN);
}

TEST(Search, FlagsAndClear)
{
    CSongList list(0);
    Fill(list);
    list.MutableItemAt(3)->dwFlags |= ITEM_HIGHLIGHTED;
    list.SearchItems(SEARCH_TITLE, QStringLiteral("other"));
    EXPECT_FALSE(list.ItemAt(3)->dwFlags & ITEM_HIGHLIGHTED);
    EXPECT_EQ(list.ItemAt(3)->dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT), ITEM_SHOWN);
    EXPECT_EQ(list.ItemAt(0)->dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT), ITEM_FILTERED_OUT);
    // With the filter on, row 0 stands for record 3. A row past the filter's end is handed back
    // unchanged by MapRowToItem, while GetItemAtRow gives null for it, so a caller cannot tell
    // from the mapped number alone that the row is not there.
    EXPECT_EQ(list.MapRowToItem(0), 3);
    EXPECT_EQ(list.MapRowToItem(7), 7);
    EXPECT_EQ(list.GetItemAtRow(1), nullptr);
    list.ClearSearch();
    EXPECT_FALSE(list.IsSearchOn());
    EXPECT_EQ(list.GetShownCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.ItemAt(i)->dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT), ITEM_SHOWN);
}

// Typing a text one character at a time gives the same rows as searching the whole text at once.
TEST(Search, TypingNarrowsToTheSameResult)
{
    // "song xlo love" fails "song lo" ("lo" first stands inside "xlo") but passes "song love".
    const QStringList titles{"love me", "Lovers",    "glove", "LOVE",          "Song of Love",
                             "xyz",     "Love Song", "lo fi", "song xlo love", "songs of glove"};
    // The text with two blanks checks that empty words are skipped: "song  of l" is no piece of
    // "Song of Love", but song, of and l each start a word there. In "songs of glove" the first l
    // stands inside a word, so that title fails.
    for (const QString& typed : {QStringLiteral("love"), QStringLiteral("love s"), QStringLiteral("lov s"),
                                 QStringLiteral("song love"), QStringLiteral("song  of l")}) {
        CSongList typing(0), whole(0);
        for (int i = 0; i < titles.size(); ++i) {
            typing.AppendItem(Song(QString::number(i + 1), titles[i]));
            whole.AppendItem(Song(QString::number(i + 1), titles[i]));
        }
        // The rows of a shorter text are not always a superset of the next ones. "song xlo love"
        // drops out at "song lo" and has to come back at "song love", so looking only through the
        // previous rows would lose it.
        for (int n = 1; n <= typed.size(); ++n)
            typing.SearchItems(SEARCH_TITLE, typed.left(n));
        whole.SearchItems(SEARCH_TITLE, typed);
        EXPECT_EQ(typing.FilterRows(), whole.FilterRows()) << qPrintable(typed);
        // Keeps the comparison from passing on two empty results.
        EXPECT_FALSE(whole.FilterRows().empty()) << qPrintable(typed);
        for (int i = 0; i < titles.size(); ++i)
            EXPECT_EQ(typing.ItemAt(i)->dwFlags, whole.ItemAt(i)->dwFlags) << i;
    }
}

TEST(Search, RowsAddedDuringASearchAreSearchedAgain)
{
    CSongList list(0);
    Fill(list);
    list.SearchItems(SEARCH_TITLE, QStringLiteral("o"));
    list.AppendItem(Song("9", "Lonely"));
    // The longer text could be answered from the rows of "o" alone, and these were found before
    // Lonely was added; the append has to make the list look at the new record too.
    list.SearchItems(SEARCH_TITLE, QStringLiteral("on"));
    EXPECT_TRUE(Column(list, FIELD_TITLE).contains("Lonely"));
}

TEST(Search, RemovingRowsKeepsTheFilterValid)
{
    CSongList list(0);
    Fill(list);
    list.SearchItems(SEARCH_TITLE, QStringLiteral("love"));
    ASSERT_EQ(list.GetShownCount(), 4);
    // RemoveItem takes a record's place, not a shown row. The filter held 0, 1, 2, 4; without
    // record 1 the later places move down by one and it becomes 0, 1, 3.
    list.RemoveItem(1);  // "Lovely Songs"
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"Song of Love", "Strong Love", "My love song"}));
    // A hidden record moves the later places down as well: the filter goes from 0, 1, 3 to 0, 1,
    // 2, or its last row would point past the end.
    list.RemoveItem(2);  // "Other", not shown
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"Song of Love", "Strong Love", "My love song"}));
}

TEST(Sort, TitleKeepsLanguageGroupsAscending)
{
    CSongList list(0);
    list.AppendItem(Song("1", "Banana", "", "kor"));
    list.AppendItem(Song("2", "apple", "", "eng"));
    list.AppendItem(Song("3", "Cherry", "", "eng"));
    list.AppendItem(Song("4", "Avocado", "", "kor"));
    list.AppendItem(Song("5", "banana", "", "eng"));
    ASSERT_TRUE(list.OnColumnClick(FIELD_TITLE));
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"apple", "banana", "Cherry", "Avocado", "Banana"}));
    // A second click on the same column turns the direction round, but only within a language: eng
    // stays before kor both times, and just the titles inside each group are reversed. Case plays
    // no part in the order apple, banana, Cherry.
    ASSERT_TRUE(list.OnColumnClick(FIELD_TITLE));
    EXPECT_FALSE(list.IsSortAscending());
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"Cherry", "banana", "apple", "Banana", "Avocado"}));
    EXPECT_EQ(Column(list, FIELD_LANGUAGE), (QStringList{"eng", "eng", "eng", "kor", "kor"}));
}

TEST(Sort, OrderTagsSortByNumber)
{
    CSongList list(0);
    list.AppendItem(Song("1", "<10>Zed"));
    list.AppendItem(Song("2", "<2>Yak"));
    list.AppendItem(Song("3", "<1>Xu"));
    list.OnColumnClick(FIELD_TITLE);
    // As text, <10> would come before <2>; the tags are compared as numbers, and the shown titles
    // have lost them.
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"Xu", "Yak", "Zed"}));
    // Without a tag on both sides the shown texts compare.
    list.AppendItem(Song("4", "Aardvark"));
    list.SortByColumn(FIELD_TITLE, true);
    EXPECT_EQ(Column(list, FIELD_TITLE).first(), QStringLiteral("Aardvark"));
}

struct SortCase {
    int nColumn;
    std::vector<const char*> order;  // titles after an ascending sort
};

class SortColumns : public ::testing::TestWithParam<SortCase> {};

// Three records whose columns put them in different orders. The tracks 9, 10 and 100 come out by
// number, where text order would give 10, 100, 9. Genre and memo ignore case: pop stands before
// Rock, and M3 after m2.
TEST_P(SortColumns, Ascending)
{
    CSongList list(0);
    _ITEMINFO a = Song("000003", "A");
    SetText(a.szAlbum, QStringLiteral("beta"));
    a.nTrack = 10;
    SetText(a.szGenre, QStringLiteral("Rock"));
    a.nYear = 2001;
    SetText(a.szMemo, QStringLiteral("m2"));
    SetText(a.szFileName, QStringLiteral("c.mp3"));
    SetText(a.szLanguage, QStringLiteral("kor"));
    _ITEMINFO b = Song("000001", "B");
    SetText(b.szAlbum, QString(QChar(0xFEFF)) + QStringLiteral("Gamma"));
    b.nTrack = 9;
    SetText(b.szGenre, QStringLiteral("pop"));
    b.nYear = 1999;
    SetText(b.szMemo, QStringLiteral("M3"));
    SetText(b.szFileName, QStringLiteral("A.mp3"));
    SetText(b.szLanguage, QStringLiteral("eng"));
    // For the volume column: a record without this flag sorts before the others, and A and C,
    // which do not differ there, keep their order.
    b.dwFlags &= ~ITEM_FILE_FOUND;
    _ITEMINFO c = Song("000002", "C");
    SetText(c.szAlbum, QStringLiteral("Alpha"));
    c.nTrack = 100;
    SetText(c.szGenre, QStringLiteral("Jazz"));
    c.nYear = 2020;
    SetText(c.szMemo, QStringLiteral("m1"));
    SetText(c.szFileName, QStringLiteral("b.mp3"));
    SetText(c.szLanguage, QStringLiteral("jpn"));
    list.AppendItem(a);
    list.AppendItem(b);
    list.AppendItem(c);
    const SortCase sc = GetParam();
    list.SortByColumn(sc.nColumn, true);
    QStringList expected;
    for (const char* t : sc.order)
        expected << QString::fromUtf8(t);
    EXPECT_EQ(Column(list, FIELD_TITLE), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SortColumns,
    ::testing::Values(SortCase{FIELD_INDEX, {"B", "C", "A"}}, SortCase{FIELD_ALBUM, {"C", "A", "B"}},
                      SortCase{FIELD_TRACK, {"B", "A", "C"}}, SortCase{FIELD_GENRE, {"C", "B", "A"}},
                      SortCase{FIELD_YEAR, {"B", "A", "C"}}, SortCase{FIELD_MEMO, {"C", "A", "B"}},
                      SortCase{FIELD_VOLUME, {"B", "A", "C"}}, SortCase{FIELD_FILENAME, {"B", "C", "A"}},
                      SortCase{FIELD_LANGUAGE, {"B", "C", "A"}}));

TEST(Sort, OnlyFilterRowsMoveWhileSearching)
{
    CSongList list(0);
    list.AppendItem(Song("1", "b love"));
    list.AppendItem(Song("2", "zzz"));
    list.AppendItem(Song("3", "a love"));
    list.SearchItems(SEARCH_TITLE, QStringLiteral("love"));
    // The click sorts the filter's rows and nothing else, so the order on screen and the order of
    // the records part ways until the search ends.
    list.OnColumnClick(FIELD_TITLE);
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"a love", "b love"}));
    EXPECT_EQ(Text(list.ItemAt(0)->szTitle), QStringLiteral("b love"));  // records stay in place
}

TEST(Sort, OtherColumnsDoNothingAndColumnZeroChecksAll)
{
    CSongList list(LIST_ID_INTERLUDE);
    list.AppendItem(Song("2", "b"));
    list.AppendItem(Song("1", "a"));
    for (int c : {10, 11, 12, 13, 14, 15, 16, 17, 19})
        EXPECT_FALSE(list.OnColumnClick(c)) << c;
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"b", "a"}));
    // Column 0 does not sort. The first click marks all rows, the second takes all marks off
    // again.
    EXPECT_TRUE(list.OnColumnClick(0));
    EXPECT_TRUE(list.IsItemMarked(0) && list.IsItemMarked(1));
    EXPECT_TRUE(list.OnColumnClick(0));
    EXPECT_FALSE(list.IsItemMarked(0) || list.IsItemMarked(1));
}

TEST(Sort, CursorFollowsItsRecord)
{
    CSongList list(0);
    list.AppendItem(Song("1", "c"));
    list.AppendItem(Song("2", "a"));
    list.AppendItem(Song("3", "b"));
    list.SetPlayCursor(0);
    list.SortByColumn(FIELD_TITLE, true);
    // The cursor names a row, so the sort has to carry it along: the record c goes from row 0 to
    // row 2, and the cursor with it.
    EXPECT_EQ(list.GetPlayCursor(), 2);
    EXPECT_EQ(Text(list.ItemAt(2)->szTitle), QStringLiteral("c"));
}

namespace {

// The search rules written plainly, for comparison with the list's own search.
bool ReferenceMatch(const QString& field, const QString& lower)
{
    // The second argument has to be in lower case already; only the field is folded here.
    const QString f = field.toLower();
    if (f.contains(lower))
        return true;
    const QStringList words = lower.split(u' ', Qt::SkipEmptyParts);
    // A single word has no second chance: it is either contained somewhere or the record fails.
    if (words.size() < 2)
        return false;
    for (const QString& w : words) {
        // Only the first place of a word is looked at. For "song lo" in "song xlo love" that is
        // the lo inside xlo, so the match fails although a later word starts with lo. The list's
        // own search must share this quirk.
        const qsizetype at = f.indexOf(w);
        // The wide character test reads the original field, not the folded one: the Kelvin sign
        // U+212A folds to a plain k but still counts as wide. The same position is used in both
        // strings, so this holds for texts whose length does not change in lower case.
        if (at < 0 || !(at == 0 || f.at(at - 1) == u' ' || field.at(at).unicode() > 0xFF))
            return false;
    }
    return true;
}

std::vector<int> ReferenceSearch(const CSongList& list, int nField, const QString& text)
{
    const QString lower = text.toLower();
    std::vector<int> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const _ITEMINFO& item = *list.ItemAt(i);
        const QString title = Text(item.szTitle), artist = Text(item.szArtist);
        // Title and artist are tested one after the other and never joined, so a text cannot match
        // across the border between them. Any field other than the two named ones means both.
        // Excluded records are not sorted out here; the callers do that.
        const bool bPass = nField == SEARCH_TITLE    ? ReferenceMatch(title, lower)
                           : nField == SEARCH_ARTIST ? ReferenceMatch(artist, lower)
                                                     : ReferenceMatch(title, lower) || ReferenceMatch(artist, lower);
        if (bPass)
            rows.push_back(i);
    }
    return rows;
}

}  // namespace

// A large list (searched in several parts at once), random words typed one key at a time: every
// keystroke gives exactly the rows and flags of the rules applied to every record.
TEST(Search, FastSearchEqualsAFullSearchOnRandomWords)
{
    static const char* const vocabulary[] = {"love", "Lovely", "song", "SONGS", "glove",    "night",
                                             "rain", "é",      "Été",  "über",  "愛の歌",   "歌",
                                             "x-lo", "lo",     "of",   "star",  "starlight"};
    std::mt19937 rng(2024);
    auto word = [&] { return QString::fromUtf8(vocabulary[rng() % std::size(vocabulary)]); };
    // Gives one word plus up to nMax - 1 more, so phrase(4) has one to four. About one gap in five
    // gets two blanks, which tells matching as one piece apart from matching by words.
    auto phrase = [&](int nMax) {
        QString s = word();
        for (int n = static_cast<int>(rng() % nMax); n > 0; --n)
            s += (rng() % 5 == 0 ? QStringLiteral("  ") : QStringLiteral(" ")) + word();
        return s;
    };
    CSongList list(0);
    std::vector<_ITEMINFO> items;
    for (int i = 0; i < 40000; ++i)
        items.push_back(Song(QString::asprintf("%06d", i + 1), phrase(4), phrase(2)));
    // Set before the records go in, so the list meets this one as excluded from the start; it is
    // checked separately below.
    items[5].dwAttributes |= ITEM_ATTR_NO_SEARCH;
    list.AppendItems(std::move(items));
    const DWORD dwExcluded = list.ItemAt(5)->dwFlags;
    for (int nCase = 0; nCase < 12; ++nCase) {
        const int nField = (nCase % 3 == 0) ? SEARCH_TITLE : (nCase % 3 == 1) ? SEARCH_ARTIST : SEARCH_TITLE_ARTIST;
        // Cutting the text at 4 to 15 characters leaves words broken off in the middle, as they
        // are while somebody types.
        const QString typed = phrase(3).left(static_cast<int>(4 + rng() % 12));
        list.ClearSearch();
        // A highlight set before the search must be gone after it, because the flag check below
        // allows none on a searchable record.
        if (nCase == 4)
            list.HighlightNumber(77);
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            list.SearchItems(nField, typed.left(n));
            auto expected = ReferenceSearch(list, nField, typed.left(n));
            // Takes out the value 5, the place of the excluded record, which the plain rules know
            // nothing about.
            expected.erase(std::remove(expected.begin(), expected.end(), 5), expected.end());
            ASSERT_EQ(list.FilterRows(), expected) << qPrintable(typed.left(n)) << " field " << nField;
        }
        std::vector<char> passing(static_cast<size_t>(list.GetItemCount()), 0);
        for (int r : list.FilterRows())
            passing[static_cast<size_t>(r)] = 1;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const DWORD f = list.ItemAt(i)->dwFlags;
            if (i == 5) {
                // The excluded record must keep its two visibility flags whether or not its text
                // would have matched.
                ASSERT_EQ(f & (ITEM_SHOWN | ITEM_FILTERED_OUT), dwExcluded & (ITEM_SHOWN | ITEM_FILTERED_OUT));
                continue;
            }
            ASSERT_EQ(f & (ITEM_SHOWN | ITEM_FILTERED_OUT | ITEM_HIGHLIGHTED),
                      passing[static_cast<size_t>(i)] ? ITEM_SHOWN : ITEM_FILTERED_OUT)
                << i;
        }
    }
}

namespace {

// The rows of the rules over every record that can be searched, in list order.
std::vector<int> SearchableReference(const CSongList& list, int nField, const QString& text)
{
    std::vector<int> rows = ReferenceSearch(list, nField, text);
    // The attribute is read at the time of the comparison, so a record excluded between two
    // keystrokes drops out of the expected rows at once.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](int r) { return (list.ItemAt(r)->dwAttributes & ITEM_ATTR_NO_SEARCH) != 0; }),
               rows.end());
    return rows;
}

// Every record that can be searched carries the flags of its place in the result.
void ExpectFlagsOfResult(const CSongList& list)
{
    std::vector<char> passing(static_cast<size_t>(list.GetItemCount()), 0);
    for (int r : list.FilterRows())
        passing[static_cast<size_t>(r)] = 1;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const _ITEMINFO& item = *list.ItemAt(i);
        if (item.dwAttributes & ITEM_ATTR_NO_SEARCH)
            continue;
        // A failing ASSERT leaves this helper but not the test that called it. Tests that would go
        // on after it look at HasFatalFailure themselves.
        ASSERT_EQ(item.dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT | ITEM_HIGHLIGHTED),
                  passing[static_cast<size_t>(i)] ? ITEM_SHOWN : ITEM_FILTERED_OUT)
            << i;
    }
}

// A list of the records (title, artist), numbered from one.
template <size_t N>
void AppendRecords(CSongList& list, const char* const (&records)[N][2])
{
    // The size N comes from the table, so a table can grow without a count to keep in step. Record
    // i gets the number i + 1.
    for (size_t i = 0; i < N; ++i)
        list.AppendItem(
            Song(QString::number(i + 1), QString::fromUtf8(records[i][0]), QString::fromUtf8(records[i][1])));
}

// Types the text key by key, edit run before keystroke nEditAt: every keystroke must give the rows of
// the rules over the list as it is then.
void TypeKeyByKey(CSongList& list, int nField, const QString& typed, int nEditAt, const std::function<void()>& edit)
{
    for (qsizetype n = 1; n <= typed.size(); ++n) {
        // The edit runs after the text of length nEditAt - 1 was searched and before the next one,
        // so the list may still hold results from the old state. As n starts at 1, the value -1
        // never matches and leaves the list alone.
        if (n == nEditAt)
            edit();
        list.SearchItems(nField, typed.left(n));
        ASSERT_EQ(list.FilterRows(), SearchableReference(list, nField, typed.left(n)))
            << "'" << qPrintable(typed.left(n)) << "' field " << nField;
    }
}

}  // namespace

// The list changed between keystrokes (a field edited through any of its ways in, records inserted,
// removed, appended, sorted, excluded from search, the search ended): the next keystroke gives the
// rows of the rules over the list as it is now. Characters that fold to plain letters from above
// U+00FF, blanks and empty texts are among the words.
TEST(Search, FastSearchFollowsEditsBetweenKeystrokes)
{
    // U+03A9 and U+03C9 are the two cases of one wide letter. U+212A folds to a plain k, so a
    // typed king finds that word too, while the sign still counts as wide for the start of a word.
    static const char* const vocabulary[] = {"love",       "LOVE",       "song",      "Song", "é",  "Été",
                                             "\u03A9mega", "\u03C9mega", "\u212Aing", "king", "歌", "lo",
                                             "of",         "x-lo",       "star",      "  ",   ""};
    std::mt19937 rng(77);
    auto word = [&] { return QString::fromUtf8(vocabulary[rng() % std::size(vocabulary)]); };
    auto phrase = [&](int nMax) {
        QString s = word();
        for (int n = static_cast<int>(rng() % nMax); n > 0; --n)
            s += QStringLiteral(" ") + word();
        return s;
    };
    CSongList list(0);
    std::vector<_ITEMINFO> items;
    for (int i = 0; i < 20000; ++i)
        items.push_back(Song(QString::asprintf("%06d", i + 1), phrase(4), phrase(2)));
    list.AppendItems(std::move(items));
    // The case number modulo EDIT_COUNT picks the edit, so EDIT_COUNT has to stay last. There are
    // 11 edits and 3 fields, which share no factor, so the first 33 of the 40 cases pair each edit
    // with each field once.
    enum Edit {
        TITLE_BY_ROW,
        ARTIST_IN_PLACE,
        THROUGH_ROW_POINTER,
        INSERT,
        REMOVE,
        APPEND,
        SORT_SHOWN,
        SORT_ALL,
        EXCLUDE,
        HIGHLIGHT,
        CLEAR,
        EDIT_COUNT
    };
    for (int nCase = 0; nCase < 40; ++nCase) {
        const int nField = (nCase % 3 == 0) ? SEARCH_TITLE : (nCase % 3 == 1) ? SEARCH_ARTIST : SEARCH_TITLE_ARTIST;
        const QString typed = QStringLiteral(" ") + phrase(3) + QStringLiteral(" ");
        const int nEdit = nCase % EDIT_COUNT;
        list.ClearSearch();
        // Starts with the empty text, which all searchable records pass, and goes on to a text
        // with blanks at both ends.
        for (qsizetype n = 0; n <= typed.size(); ++n) {
            const int nPos = static_cast<int>(rng() % static_cast<unsigned>(list.GetItemCount()));
            // After a search without results there is no row to draw from, and a modulo by zero
            // must not happen; row 0 is taken and the edits have to cope with it.
            const int nRow = list.GetShownCount()
                                 ? static_cast<int>(rng() % static_cast<unsigned>(list.GetShownCount()))
                                 : 0;
            // The edit comes before the texts of length 2, 5, 8 and so on, so there are keystrokes
            // with and without a change before them.
            if (n % 3 == 2) {
                switch (nEdit) {
                // This way in takes a shown row, the next one a record's place. MutableItemAt and
                // GetItemAtRow hand out a pointer and the text is written straight through it,
                // with no call that names the field, so the search has to notice such edits on its
                // own.
                case TITLE_BY_ROW: list.SetItemField(nRow, FIELD_TITLE, phrase(3)); break;
                case ARTIST_IN_PLACE: SetText(list.MutableItemAt(nPos)->szArtist, phrase(2)); break;
                case THROUGH_ROW_POINTER:
                    if (_ITEMINFO* p = list.GetItemAtRow(nRow))
                        SetText(p->szTitle, typed);
                    break;
                case INSERT: list.InsertItem(nPos, Song(QStringLiteral("900000"), typed, phrase(2))); break;
                // Both numbers may name the same record, so the list has to accept a duplicate in
                // one call.
                case REMOVE: list.RemoveItems({nPos, list.MapRowToItem(nRow)}); break;
                case APPEND: list.AppendItem(Song(QStringLiteral("900001"), phrase(2), typed)); break;
                case SORT_SHOWN: list.SortByColumn(FIELD_TITLE, n % 2 == 0); break;
                case SORT_ALL: {
                    // While a search is on, a sort moves just the filter's rows. To move the
                    // records themselves the search is ended first; its text is saved before that
                    // and searched again, so that the next keystroke continues from it.
                    const QString text = list.GetSearchText();
                    list.ClearSearch();
                    list.SortByColumn(FIELD_ARTIST, n % 2 == 0);
                    list.SearchItems(nField, text);
                    break;
                }
                // Toggles, so a record that is drawn again later can be searched once more.
                case EXCLUDE: list.MutableItemAt(nPos)->dwAttributes ^= ITEM_ATTR_NO_SEARCH; break;
                case HIGHLIGHT: list.HighlightNumber(static_cast<int>(1 + rng() % 20000)); break;
                case CLEAR: list.ClearSearch(); break;
                }
            }
            list.SearchItems(nField, typed.left(n));
            ASSERT_EQ(list.FilterRows(), SearchableReference(list, nField, typed.left(n)))
                << "case " << nCase << " '" << qPrintable(typed.left(n)) << "' field " << nField;
        }
        ExpectFlagsOfResult(list);
        // The checks inside the helper end only the helper; without this the loop would run on
        // with a list already known to be wrong.
        if (::testing::Test::HasFatalFailure())
            return;
    }
    // The end of the search gives every record the shown flag, those that cannot be searched too.
    list.ClearSearch();
    for (int i = 0; i < list.GetItemCount(); ++i)
        ASSERT_EQ(list.ItemAt(i)->dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT | ITEM_HIGHLIGHTED), ITEM_SHOWN) << i;
}

// A text typed key by key over a table of records, the list edited between two keystrokes: every
// keystroke gives the rows of the rules over the list as it is then. A grown text reads copies of
// the last candidates' texts, which an edit must not leave behind; the copies are made at the first
// keystroke that reads the texts (a single letter is decided on the masks alone).
struct TypingCase {
    int nField;
    const char* typed;
    int nEditAt;  // the keystroke before which the list is edited (-1: never)
    enum Edit { NONE, RETITLE, REARTIST, INSERT_FRONT, REMOVE_FIRST, SORT, EXCLUDE } edit;
    const char* newText;
};

class TypingOverCopies : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingOverCopies, EveryKeystrokeFollowsTheRules)
{
    const TypingCase c = GetParam();
    static const char* const records[][2] = {
        {"Yesterday", "Beatles"},           {"Love Song", "\u00C9t\u00E9 Band"},
        {"\u00C9T\u00C9 d'amour", "Zaz"},   {"Golden River", "\u611B\u306E\u6B4C"},
        {"Song of Love", "Golden"},         {"My love song", "yesterday's"},
        {"\u00DCber alles", "Stra\u00DFe"}, {"River golden", "Anna"},
        {"gloves on", "Lovesong"},          {"\u6B4Clove song", "\u212Aing"},
    };
    CSongList list(0);
    AppendRecords(list, records);
    // The edits aim at the first shown row, a record that has just matched and may therefore be
    // held as a candidate. RETITLE writes through the pointer and REARTIST goes through
    // SetItemField, so both ways of changing a text are covered. An insert at the front moves all
    // later records by one place.
    TypeKeyByKey(list, c.nField, QString::fromUtf8(c.typed), c.nEditAt, [&] {
        const QString text = QString::fromUtf8(c.newText);
        switch (c.edit) {
        case TypingCase::NONE: break;
        case TypingCase::RETITLE: SetText(list.MutableItemAt(list.MapRowToItem(0))->szTitle, text); break;
        case TypingCase::REARTIST: list.SetItemField(0, FIELD_ARTIST, text); break;
        case TypingCase::INSERT_FRONT: list.InsertItem(0, Song(QStringLiteral("99"), text, QStringLiteral("x"))); break;
        case TypingCase::REMOVE_FIRST: list.RemoveItems({list.MapRowToItem(0)}); break;
        case TypingCase::SORT: list.SortByColumn(FIELD_TITLE, false); break;
        case TypingCase::EXCLUDE: list.MutableItemAt(list.MapRowToItem(0))->dwAttributes |= ITEM_ATTR_NO_SEARCH; break;
        }
    });
    if (::testing::Test::HasFatalFailure())
        return;
    // Without an edit the finished text has to find something, or the table row would prove
    // nothing. After an edit an empty result can be right.
    EXPECT_FALSE(list.FilterRows().empty() && c.edit == TypingCase::NONE) << c.typed;
    ExpectFlagsOfResult(list);
}

// Take "love song" with the title changed before the fourth key. After "lov" the first row is
// "Love Song", which turns into "Glove puppets". It still contains "love" and "love ", but at
// "love s" the s fits nowhere and love stands inside a word, so the record has to go. The case
// "ove son" matches as one piece inside "Love Song", though neither word starts one there.
INSTANTIATE_TEST_SUITE_P(
    Table, TypingOverCopies,
    ::testing::Values(TypingCase{SEARCH_TITLE_ARTIST, "yesterday", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_TITLE_ARTIST, "love song", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_TITLE_ARTIST, "golden river", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_TITLE, "LOVE SO", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_ARTIST, "\u00E9t\u00E9 b", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_TITLE, "\u00E9t\u00E9", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_TITLE_ARTIST, "\u6B4Clove", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_TITLE_ARTIST, "song \u6B4C", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_ARTIST, "king", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_TITLE_ARTIST, "ove son", -1, TypingCase::NONE, ""},
                      TypingCase{SEARCH_TITLE, "love song", 4, TypingCase::RETITLE, "Glove puppets"},
                      TypingCase{SEARCH_TITLE, "love song", 5, TypingCase::RETITLE, "Song: love"},
                      TypingCase{SEARCH_TITLE_ARTIST, "golden", 3, TypingCase::REARTIST, "Goldfinger"},
                      TypingCase{SEARCH_TITLE_ARTIST, "yesterday", 4, TypingCase::INSERT_FRONT, "Yesterday once more"},
                      TypingCase{SEARCH_TITLE_ARTIST, "love song", 3, TypingCase::REMOVE_FIRST, ""},
                      TypingCase{SEARCH_TITLE_ARTIST, "love song", 6, TypingCase::SORT, ""},
                      TypingCase{SEARCH_TITLE, "love", 3, TypingCase::EXCLUDE, ""},
                      TypingCase{SEARCH_TITLE_ARTIST, "river", 2, TypingCase::SORT, ""},
                      TypingCase{SEARCH_TITLE, "love song", 4, TypingCase::RETITLE, "Love song \u6B4C"},
                      TypingCase{SEARCH_TITLE, "love song", 6, TypingCase::RETITLE, "\u6B4C love son"},
                      TypingCase{SEARCH_ARTIST, "king", 3, TypingCase::REARTIST, "Viking"},
                      TypingCase{SEARCH_ARTIST, "king", 2, TypingCase::REARTIST, "\u0178\u212Aing"},
                      TypingCase{SEARCH_TITLE_ARTIST, "\u00FFki", 2, TypingCase::REARTIST, "\u0178\u212Aing"},
                      TypingCase{SEARCH_TITLE_ARTIST, "stra\u00DF", 3, TypingCase::REARTIST, "Stra\u00DFe \u6B4C"}));

// Texts typed over records whose character pairs are easy to get wrong: a pair that runs over a
// blank, from a title into its artist or from one record into the next, letters that fold to
// others, characters above U+00FF, fields shorter than a pair; the list edited before a keystroke
// (a two-letter text is answered from the pairs alone, a longer one reads the pair's records).
struct PairCase {
    // Unlike in TypingCase, the edited record is given by its place in the list, so an edit can
    // also hit a record that the text so far has not found. APPEND, INSERT_FRONT and SORT do not
    // use nRecord.
    int nField;
    const char* typed;
    int nEditAt;  // the keystroke before which the list is edited (-1: never)
    enum Edit { NONE, RETITLE, APPEND, INSERT_FRONT, REMOVE, SORT, EXCLUDE } edit;
    int nRecord;  // the record edited
    const char* newText;
};

class TypingOverPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(TypingOverPairs, EveryKeystrokeFollowsTheRules)
{
    const PairCase c = GetParam();
    // The neighbours are chosen to mislead: "Yo" and "ung" would give oun if title and artist ran
    // together, and the title "a" is followed by an empty artist, an empty title and then "b",
    // which must not add up to ab.
    static const char* const records[][2] = {
        {"Yo", "ung"},
        {"Oui", "Do"},
        {"u2", "x"},
        {"Eye", "E"},
        {"a", ""},
        {"", "b"},
        {"\u00C9T\u00C9", "\u212Aing"},
        {"love song", "Band"},
        {"lo ve", "so ng"},
        {"\u6B4C\u306E", "\u611B"},
    };
    CSongList list(0);
    AppendRecords(list, records);
    TypeKeyByKey(list, c.nField, QString::fromUtf8(c.typed), c.nEditAt, [&] {
        const QString text = QString::fromUtf8(c.newText);
        switch (c.edit) {
        case PairCase::NONE: break;
        case PairCase::RETITLE: SetText(list.MutableItemAt(c.nRecord)->szTitle, text); break;
        case PairCase::APPEND: list.AppendItem(Song(QStringLiteral("99"), text, QStringLiteral("x"))); break;
        // The new text goes into the artist here, while APPEND puts it into the title, so both
        // fields receive a text that arrives in the middle of typing.
        case PairCase::INSERT_FRONT: list.InsertItem(0, Song(QStringLiteral("98"), QStringLiteral("x"), text)); break;
        case PairCase::REMOVE: list.RemoveItems({c.nRecord}); break;
        case PairCase::SORT: list.SortByColumn(FIELD_ARTIST, false); break;
        case PairCase::EXCLUDE: list.MutableItemAt(c.nRecord)->dwAttributes |= ITEM_ATTR_NO_SEARCH; break;
        }
    });
    if (::testing::Test::HasFatalFailure())
        return;
    ExpectFlagsOfResult(list);
}

// In the "eyes" cases record 0 is "Yo" by "ung", which does not even contain an e, and becomes
// "Eyes" before the second or third key. A search that only narrows its last rows would never see
// it. The other way round, "Eye" turns into "Ear" before the second key and has to disappear at
// "ey".
INSTANTIATE_TEST_SUITE_P(Table, TypingOverPairs,
                         ::testing::Values(PairCase{SEARCH_TITLE_ARTIST, "oui", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "ou", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "oun", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE, "EYE", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_ARTIST, "king", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_ARTIST, "KI", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE, "\u00E9t\u00E9", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "e s", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "love s", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "o v", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "ab", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_ARTIST, "b", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE, "\u6B4C\u306E", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "\u306E\u611B", -1, PairCase::NONE, 0, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "eyes", 2, PairCase::RETITLE, 0, "Eyes"},
                                           PairCase{SEARCH_TITLE_ARTIST, "eyes", 3, PairCase::RETITLE, 0, "Eyes"},
                                           PairCase{SEARCH_TITLE_ARTIST, "eye", 2, PairCase::RETITLE, 3, "Ear"},
                                           PairCase{SEARCH_TITLE_ARTIST, "ou", 2, PairCase::APPEND, 0, "Tout"},
                                           PairCase{SEARCH_TITLE_ARTIST, "out", 3, PairCase::APPEND, 0, "Tout"},
                                           PairCase{SEARCH_TITLE_ARTIST, "ou", 2, PairCase::INSERT_FRONT, 0, "Four"},
                                           PairCase{SEARCH_TITLE_ARTIST, "oui", 3, PairCase::INSERT_FRONT, 0, "oui"},
                                           PairCase{SEARCH_TITLE_ARTIST, "oui", 2, PairCase::REMOVE, 1, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "so n", 2, PairCase::SORT, 0, ""},
                                           PairCase{SEARCH_TITLE_ARTIST, "kin", 2, PairCase::EXCLUDE, 6, ""}));

// Many records edited between two keystrokes, records removed and the list sorted while a text is
// typed into a large list: every keystroke gives the rows of the rules over the list as it is then.
TEST(Search, ManyEditsWhileTypingFollowTheRules)
{
    static const char* const vocabulary[] = {"love", "Lovely", "song", "glove", "yes", "eye", "\u00E9t\u00E9", "x"};
    std::mt19937 rng(9);
    auto phrase = [&] {
        QString s = QString::fromUtf8(vocabulary[rng() % std::size(vocabulary)]);
        for (int n = static_cast<int>(rng() % 3); n > 0; --n)
            s += u' ' + QString::fromUtf8(vocabulary[rng() % std::size(vocabulary)]);
        return s;
    };
    CSongList list(0);
    std::vector<_ITEMINFO> items;
    for (int i = 0; i < 12000; ++i)
        items.push_back(Song(QString::asprintf("%06d", i + 1), phrase(), phrase()));
    list.AppendItems(std::move(items));
    const QString typed = QStringLiteral("love s");
    for (qsizetype n = 1; n <= typed.size(); ++n) {
        // Draws 6000 times from 12,000 records, so a large part of the list changes at once
        // between the first and the second key.
        if (n == 2)
            for (int i = 0; i < 6000; ++i)
                SetText(list.MutableItemAt(static_cast<int>(rng() % 12000))->szTitle, phrase());
        // Three records go, which leaves 11,997; the draw before the fifth key uses that number as
        // its limit.
        if (n == 3)
            list.RemoveItems({1, 500, 7000});
        // The search is ended before sorting so that the records themselves change places. The
        // next text is then searched with no earlier result to build on.
        if (n == 4) {
            list.ClearSearch();
            list.SortByColumn(FIELD_TITLE, true);
        }
        if (n == 5)
            for (int i = 0; i < 100; ++i)
                SetText(list.MutableItemAt(static_cast<int>(rng() % 11997))->szArtist, phrase());
        list.SearchItems(SEARCH_TITLE_ARTIST, typed.left(n));
        ASSERT_EQ(list.FilterRows(), SearchableReference(list, SEARCH_TITLE_ARTIST, typed.left(n)))
            << "'" << qPrintable(typed.left(n)) << "'";
    }
    ExpectFlagsOfResult(list);
}

// Long titles and artists, some holding characters above U+00FF in one field only, typed over while
// records change between such texts and plain ones: every keystroke gives the rows of the rules. The
// words sit at every place of a long field, also where a near miss comes just before them.
TEST(Search, RecordsTurningWideAndBackWhileTyping)
{
    // In "lolove" and "sonsong" a false start comes right before the real word, which a search
    // that skips too far after a mismatch would miss. U+00FF is the last character that is not
    // wide; U+0178 is wide but folds to it.
    static const char* const vocabulary[] = {"love",        "lolove",    "song", "sonsong",      "\u00E9t\u00E9",
                                             "stra\u00DFe", "\u00FF",    "x",    "lovesong",     "\u6B4C",
                                             "\u0178",      "\u212Aing", "king", "\u00C9T\u00C9"};
    std::mt19937 rng(31);
    // One word plus nMin to nMax more: titles get four to ten words, artists one to three.
    auto phrase = [&](int nMin, int nMax) {
        QString s = QString::fromUtf8(vocabulary[rng() % std::size(vocabulary)]);
        for (int n = nMin + static_cast<int>(rng() % static_cast<unsigned>(nMax - nMin + 1)); n > 0; --n)
            s += u' ' + QString::fromUtf8(vocabulary[rng() % std::size(vocabulary)]);
        return s;
    };
    // A plain text, the same with a wide character in it, and back.
    auto widen = [&](const QString& s) { return s + QString::fromUtf8(" \u6B4C"); };
    // Removes the three wide characters that the words can contain. The blank that widen put in
    // front of its character stays, so a text that goes there and back ends one blank longer than
    // it was.
    auto narrow = [](QString s) {
        s.remove(QChar(0x6B4C)).remove(QChar(0x0178)).remove(QChar(0x212A));
        return s;
    };
    CSongList list(0);
    std::vector<_ITEMINFO> items;
    for (int i = 0; i < 9000; ++i) {
        QString title = phrase(3, 9), artist = phrase(0, 2);
        // At least every third title and every fifth artist start out plain, so plain and wide
        // fields are mixed within records and between neighbours.
        if (i % 3 == 0)
            title = narrow(title);
        if (i % 5 == 0)
            artist = narrow(artist);
        items.push_back(Song(QString::asprintf("%06d", i + 1), title, artist));
    }
    list.AppendItems(std::move(items));
    // "lolove" and "sonsong lo" type the near misses themselves, and the last text ends in a k
    // that the Kelvin sign can answer.
    const char* const typed[] = {"love song",    "lolove", "sonsong lo", "\u00E9t\u00E9 stra\u00DF",
                                 "\u00FF\u00FF", "king",   "\u6B4C lo",  "song \u00FFk"};
    int nCase = 0;
    for (const char* text : typed) {
        for (const int nField : {SEARCH_TITLE, SEARCH_ARTIST, SEARCH_TITLE_ARTIST}) {
            list.ClearSearch();
            const QString t = QString::fromUtf8(text);
            for (qsizetype n = 1; n <= t.size(); ++n) {
                // Some records become wide, others plain again, some shown ones among them.
                for (int e = 0; e < 40; ++e) {
                    const int nPos = static_cast<int>(rng() % static_cast<unsigned>(list.GetItemCount()));
                    _ITEMINFO* p = list.MutableItemAt(nPos);
                    const QString title = Text(p->szTitle), artist = Text(p->szArtist);
                    // A text that narrow leaves unchanged is plain and is made wide; otherwise it
                    // is made plain. Titles and artists take turns, and nCase shifts which one
                    // comes first from case to case.
                    if ((e + nCase) % 2)
                        SetText(p->szTitle, title == narrow(title) ? widen(title) : narrow(title));
                    else
                        SetText(p->szArtist, artist == narrow(artist) ? widen(artist) : narrow(artist));
                }
                // The random picks above seldom hit a shown row in so long a list, so every second
                // keystroke also changes one on purpose, this time by its row through
                // SetItemField. The count is checked first because the modulo needs at least one
                // row.
                if (list.GetShownCount() > 0 && n % 2 == 0) {
                    const int nRow = static_cast<int>(rng() % static_cast<unsigned>(list.GetShownCount()));
                    const QString title = Text(list.GetItemAtRow(nRow)->szTitle);
                    list.SetItemField(nRow, FIELD_TITLE, title == narrow(title) ? widen(title) : narrow(title));
                }
                list.SearchItems(nField, t.left(n));
                ASSERT_EQ(list.FilterRows(), SearchableReference(list, nField, t.left(n)))
                    << "'" << qPrintable(t.left(n)) << "' field " << nField;
            }
            ExpectFlagsOfResult(list);
            if (::testing::Test::HasFatalFailure())
                return;
            ++nCase;
        }
    }
}

// A large list (sorted and moved in several parts at once) comes out in exactly the order of one
// stable sort by the column rules, with every record moved whole.
TEST(Sort, LargeListsSortLikeOneStableSortByTheRules)
{
    // No word without a tag begins with star. Two tagged titles compare by number but a tagged and
    // an untagged one by text, and these rules agree on one order only while no untagged text
    // falls between two tagged ones. Keep to this when adding words.
    static const char* const words[] = {"love",   "Love", "song", "<3>Star", "<12>star",
                                        "  blue", "été",  "Été",  "zoo",     "a"};
    static const char* const languages[] = {"eng", "ENG", "jpn", "", "kor"};
    std::mt19937 rng(99);
    auto pick = [&](const auto& table) { return QString::fromUtf8(table[rng() % std::size(table)]); };
    std::vector<_ITEMINFO> items;
    for (int i = 0; i < 50000; ++i) {
        // 50,000 records draw from 100,000 numbers, so indexes repeat; equal keys are what shows
        // whether the sort is stable.
        _ITEMINFO item = Song(QString::asprintf("%06d", static_cast<int>(rng() % 100000)),
                              pick(words) + (rng() % 2 ? QStringLiteral(" ") + pick(words) : QString()), pick(words),
                              pick(languages));
        item.nYear = static_cast<int>(1990 + rng() % 30);
        item.nDuration = i;  // identifies the record
        items.push_back(item);
    }
    for (int nColumn : {FIELD_INDEX, FIELD_TITLE, FIELD_ARTIST, FIELD_YEAR}) {
        for (bool bAscending : {true, false}) {
            CSongList list(0);
            // Hands over a copy: each column and direction has to start from the first order, and
            // the model below goes on reading items.
            list.AppendItems(std::vector<_ITEMINFO>(items));
            list.SortByColumn(nColumn, bAscending);
            // The model sorts places in items and not the records, so expected[k] names the record
            // that belongs in row k.
            std::vector<int> expected(items.size());
            std::iota(expected.begin(), expected.end(), 0);
            auto text = [&](const _ITEMINFO& it) {
                return nColumn == FIELD_INDEX   ? Text(it.szIndex).section(u';', 0, 0).toLower()
                       : nColumn == FIELD_TITLE ? StripOrderTag(Text(it.szTitle)).toLower()
                                                : StripOrderTag(Text(it.szArtist)).toLower();
            };
            std::stable_sort(expected.begin(), expected.end(), [&](int ia, int ib) {
                const _ITEMINFO& a = items[static_cast<size_t>(ia)];
                const _ITEMINFO& b = items[static_cast<size_t>(ib)];
                if (nColumn == FIELD_TITLE || nColumn == FIELD_ARTIST) {
                    // The language is settled before the direction is looked at, so its groups go
                    // up in both directions. ENG and eng are equal at first and are then told
                    // apart by case, which makes them two neighbouring groups with ENG in front.
                    int c = Text(a.szLanguage).toLower().compare(Text(b.szLanguage).toLower());
                    if (c == 0)
                        c = Text(a.szLanguage).compare(Text(b.szLanguage));
                    if (c != 0)
                        return c < 0;
                    const auto& fa = nColumn == FIELD_TITLE ? a.szTitle : a.szArtist;
                    const auto& fb = nColumn == FIELD_TITLE ? b.szTitle : b.szArtist;
                    // Two tagged texts are compared by number alone. With equal numbers they count
                    // as equal, whatever follows the tag, and keep their old order. If just one
                    // has a tag, the texts without tags decide below.
                    if (fa[0] == u'<' && fb[0] == u'<') {
                        const int ta = OrderTagNumber(fa), tb = OrderTagNumber(fb);
                        return bAscending ? ta < tb : ta > tb;
                    }
                }
                const int c = nColumn == FIELD_YEAR ? (a.nYear < b.nYear ? -1 : a.nYear > b.nYear)
                                                    : text(a).compare(text(b));
                // Descending asks for greater instead of turning the ascending result round, so
                // equal records stay in their first order in both directions.
                return bAscending ? c < 0 : c > 0;
            });
            ASSERT_EQ(list.GetItemCount(), static_cast<int>(items.size()));
            for (size_t k = 0; k < items.size(); ++k) {
                const _ITEMINFO& got = *list.ItemAt(static_cast<int>(k));
                const _ITEMINFO& want = items[static_cast<size_t>(expected[k])];
                // The duration names the record and so proves the order; the title after it shows
                // that the other fields moved along.
                ASSERT_EQ(got.nDuration, want.nDuration) << "column " << nColumn << " row " << k;
                ASSERT_TRUE(got.szTitle == want.szTitle);
            }
        }
    }
}
