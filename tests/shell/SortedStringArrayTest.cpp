/*
 * Checks the ordering of '|'-separated record lines in CSortedStringArray, of plain strings in
 * CSortStringArray, and the lookup of a menu entry by its text. The fixture fills small reading,
 * tone and syllable tables by hand, since sorting Chinese titles goes through them. A test appends
 * lines, calls SortWithKey with a field number and a language code, then compares the titles or
 * whole lines in their new order. CompareLines takes no key of its own, so its result depends on
 * the SortWithKey call before it.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "shell/SortedStringArray.h"

namespace {

// A record line with the given title (field 1) and artist (field 2), and more fields as given.
QString Line(const QString& title, const QString& artist = QStringLiteral("A"),
             const QString& info = QStringLiteral("0--0-0"), const QString& tail = QString())
{
    // The title is field 1, the artist 2, the file 3, the album 5, the ctrl field 6 and the info
    // 7. A tail has to bring its own leading '|': "|lang=chi|ZZ|AA" puts the language tag in field
    // 8 and the readings in 9 and 10.
    return QStringLiteral("000001|") + title + QLatin1Char('|') + artist + QStringLiteral("|f.mp3|p|al|c|") + info +
           tail;
}

QStringList Titles(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        out << l.section(QLatin1Char('|'), 1, 1);
    return out;
}

// A few stand-in table entries: the real tables come from the song-index builder.
constexpr char16_t kMa = u'\u9A6C';      // reading "mǎ"
constexpr char16_t kFa = u'\u53D1';      // reading "fā"
constexpr char16_t kCompat = u'\uFA1F';  // in the second range of the table

class SortedStringArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sized by the index of U+FA29, so the compatibility ideograph has a slot too. Slots that
        // are not filled below stay null strings.
        m_arr.m_arrReading = QStringList(CSortedStringArray::ReadingIndex(0xFA29) + 1);
        m_arr.m_arrReading[CSortedStringArray::ReadingIndex(kMa)] = QStringLiteral(u"m\u01ce,ma3");
        m_arr.m_arrReading[CSortedStringArray::ReadingIndex(kFa)] = QStringLiteral(u"f\u0101,fa1");
        m_arr.m_arrReading[CSortedStringArray::ReadingIndex(kCompat)] = QStringLiteral("aaa");
        // One slot for each code from 224 to 476, which makes 253. U+01CE is 462 and lands in slot
        // 238; U+0101 is 257 and lands in slot 33.
        m_arr.m_arrToneTable = QStringList(476 - 224 + 1);
        m_arr.m_arrToneTable[0x01CE - 224] = QStringLiteral("a3");
        m_arr.m_arrToneTable[0x0101 - 224] = QStringLiteral("a1");
        // Indexed by the tone digit that ends a tone table entry: "a3" leads to slot 3, U+02C7,
        // and "a1" to the blank in slot 1.
        m_arr.m_arrToneMarks = {QString(), QStringLiteral(" "), QStringLiteral(u"\u02ca"), QStringLiteral(u"\u02c7"),
                                QStringLiteral(u"\u02cb")};
        // Runs by first letter: "f" holds "fa", "m" holds "ma".
        m_arr.m_arrSyllables = {QStringLiteral(u"fa:\u3108\u311a"), QStringLiteral(u"ma:\u3107\u311a")};
        m_arr.m_arrSyllableIndex.assign(26, 0);
        // The low 16 bits give the position of the run in m_arrSyllables, the high 16 bits its
        // length. Both runs hold one entry, "fa" at 0 and "ma" at 1, so a change in the order of
        // m_arrSyllables must be made here too.
        m_arr.m_arrSyllableIndex['f' - 'a'] = (1u << 16) | 0;
        m_arr.m_arrSyllableIndex['m' - 'a'] = (1u << 16) | 1;
    }
    CSortedStringArray m_arr;
};

TEST_F(SortedStringArrayTest, ChineseTitlesSortByReading)
{
    const QString ma = QString(QChar(kMa)) + QStringLiteral("Song");
    m_arr << Line(QStringLiteral("Nothing")) << Line(ma) << Line(QStringLiteral("Lemon"))
          << Line(QStringLiteral("apple"));
    // The ideograph is compared as its reading without the tone, "ma", which falls between "Lemon"
    // and "Nothing". Case is ignored, or "apple" would come last among the Latin titles.
    m_arr.SortWithKey(1, QStringLiteral("chi"));
    EXPECT_EQ(Titles(m_arr), (QStringList{"apple", "Lemon", ma, "Nothing"}));
    m_arr.SortWithKey(1, QStringLiteral("zhs"), false);
    EXPECT_EQ(Titles(m_arr), (QStringList{"Nothing", ma, "Lemon", "apple"}));
    // Without the language key the ideograph sorts after every Latin letter.
    m_arr.SortWithKey(1, QStringLiteral("eng"));
    EXPECT_EQ(Titles(m_arr).last(), ma);
    // An ideograph from the compatibility range reads from the entries after U+9FCC.
    m_arr.SortWithKey(1, QStringLiteral("chi"));
    // The entry "aaa" stands before "AAB" only when case is ignored. The "chi" sort above must
    // come first, because the "eng" sort before it leaves ideographs without a reading.
    EXPECT_LT(m_arr.CompareLines(Line(QString(QChar(kCompat))), Line(QStringLiteral("AAB"))), 0);
}

TEST_F(SortedStringArrayTest, TraditionalChineseUsesSyllableReadings)
{
    // Pinyin puts f before m; the phonetic readings put m (U+3107) before f (U+3108).
    const QString fa = QString(QChar(kFa)), ma = QString(QChar(kMa));
    m_arr << Line(fa) << Line(ma) << Line(QStringLiteral("Zebra"));
    m_arr.SortWithKey(1, QStringLiteral("chi"));
    EXPECT_EQ(Titles(m_arr), (QStringList{fa, ma, "Zebra"}));
    m_arr.SortWithKey(1, QStringLiteral("zht"));
    // "Zebra" now leads because Latin letters have lower codes than the phonetic signs from U+3107
    // on.
    EXPECT_EQ(Titles(m_arr), (QStringList{"Zebra", ma, fa}));
    // The third tone's mark follows the reading; the first tone's mark is blank and left off.
    EXPECT_LT(m_arr.CompareLines(Line(ma), Line(QStringLiteral(u"\u3107\u311a\u02c8"))), 0);
    EXPECT_EQ(m_arr.CompareLines(Line(fa), Line(QStringLiteral(u"\u3108\u311a"))), 0);
}

TEST_F(SortedStringArrayTest, ReadingColumnsWhenAsked)
{
    // Fields 9 and 10 hold the title and artist readings.
    const QString ma = QString(QChar(kMa));
    // Title and artist readings run in opposite directions, and both artists are "A", so the
    // resulting order shows which column was used.
    m_arr << Line(QStringLiteral("B"), "A", "0--0-0", "|lang=chi|ZZ|AA") << Line(ma, "A", "0--0-0", "|lang=chi|AA|ZZ");
    m_arr.SortWithKey(1, QStringLiteral("chi"));
    EXPECT_EQ(Titles(m_arr), (QStringList{"B", ma}));  // by the table: "B" before "MǍ"
    // With the option set, field 9 replaces the table: "AA" of the ideograph goes before "ZZ" of
    // "B". For the artist sort below, field 10 turns the order round.
    m_arr.m_nOption = CSortedStringArray::kOptionChineseReadingColumns;
    m_arr.SortWithKey(1, QStringLiteral("chi"));
    EXPECT_EQ(Titles(m_arr), (QStringList{ma, "B"}));
    m_arr.SortWithKey(2, QStringLiteral("zht"));
    EXPECT_EQ(Titles(m_arr), (QStringList{"B", ma}));
    // The Japanese bit is separate from the Chinese one.
    m_arr.SortWithKey(1, QStringLiteral("jpn"));
    EXPECT_EQ(Titles(m_arr), (QStringList{"B", ma}));
    // Assigned, not or-ed, so the Chinese bit is cleared and only the Japanese one can cause the
    // new order.
    m_arr.m_nOption = CSortedStringArray::kOptionJapaneseReadingColumns;
    m_arr.SortWithKey(1, QStringLiteral("jpn"));
    EXPECT_EQ(Titles(m_arr), (QStringList{ma, "B"}));
}

TEST_F(SortedStringArrayTest, JapaneseReadingNumbers)
{
    // Compared as numbers these are 3, 12, 100; compared as text they are "<100", "<12", "<3". The
    // two orders are exact opposites, so "jpn" and "kor" cannot be confused.
    m_arr << Line(QStringLiteral("<12>Second")) << Line(QStringLiteral("<3>First"))
          << Line(QStringLiteral("<100>Third"));
    m_arr.SortWithKey(1, QStringLiteral("jpn"));
    EXPECT_EQ(Titles(m_arr), (QStringList{"<3>First", "<12>Second", "<100>Third"}));
    m_arr.SortWithKey(1, QStringLiteral("jpn"), false);
    EXPECT_EQ(Titles(m_arr), (QStringList{"<100>Third", "<12>Second", "<3>First"}));
    // As text "<12" comes before "<3".
    m_arr.SortWithKey(1, QStringLiteral("kor"));
    EXPECT_EQ(Titles(m_arr), (QStringList{"<100>Third", "<12>Second", "<3>First"}));
}

TEST_F(SortedStringArrayTest, FieldRules)
{
    struct Case {
        const char* name;
        // The field number, plus 16 or 32 to pick a part of the info field. Split at '-',
        // "9-Rock-1980-0" gives "Rock" for 7 + 16 and "1980" for 7 + 32.
        int nMode;
        QStringList lines;  // given in the expected ascending order
    };
    // Keys differ within each case, so the descending order is the exact reverse. The file case
    // compares "abc", "abd" and "b"; the memo case compares "a memo" with "b memo" although "[9]"
    // comes after "[1]". A line without a language tag counts as "eng", between "chi" and "jpn".
    // The index is not read as a number, or "000010" and "10" would be equal.
    const QList<Case> cases = {
        {"year part of info (7 + 32)",
         7 + 32,
         {Line("c", "A", "9-Rock-1980-0"), Line("a", "A", "1-Pop-1995-0"), Line("b", "A", "5-Jazz-2020-1")}},
        {"genre part of info (7 + 16)",
         7 + 16,
         {Line("b", "A", "5-Jazz-2020-1"), Line("a", "A", "1-Pop-1995-0"), Line("c", "A", "9-Rock-1980-0")}},
        {"file stem of the first part", 3, {"1|x|A|abc.mp3;zzz|p", "2|y|A|abd.cdg|p", "3|z|A|b|p"}},
        {"album without regard to case", 5, {"1|a|A|f|p|alpha", "2|b|A|f|p|Beta", "3|c|A|f|p|gamma"}},
        {"memo of the ctrl field", 6, {"1|c|A|f|p|al|[9](a memo)Zed", "2|a|A|f|p|al|[1](b memo)Ann"}},
        {"language tag, eng when none",
         8,
         {"1|a|A|f|p|al|c|i|lang=chi", "2|b|A|f|p|al|c|i", "3|c|A|f|p|al|c|i|lang=jpn"}},
        {"byte-order mark ignored", 1, {Line(QStringLiteral(u"\ufeffAlpha")), Line("Beta")}},
        {"index as text", 0, {"000002|b", "000010|a", "10|c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This array has no reading tables; the "eng" sorts here work without them.
        CSortedStringArray arr;
        // Filled backwards, so an ascending sort that did nothing would fail.
        for (auto it = c.lines.rbegin(); it != c.lines.rend(); ++it)
            arr << *it;
        arr.SortWithKey(c.nMode, QStringLiteral("eng"));
        EXPECT_EQ(QStringList(arr), c.lines);
        arr.SortWithKey(c.nMode, QStringLiteral("eng"), false);
        QStringList reversed(c.lines.rbegin(), c.lines.rend());
        EXPECT_EQ(QStringList(arr), reversed);
    }
}

TEST(SortStringArrayTest, PlainLinesInCodePointOrder)
{
    // Code points are 0x41 for "A", 0x42 for "B", 0x61 for "a", 0x62 for "b" and 0xE9 for the
    // accented letter. Unlike the record sort, case matters here.
    CSortStringArray arr{"b", "B", "a", QStringLiteral(u"\u00e9"), "A"};
    arr.Sort();
    EXPECT_EQ(QStringList(arr), (QStringList{"A", "B", "a", "b", QStringLiteral(u"\u00e9")}));
    arr.Sort(false);
    EXPECT_EQ(QStringList(arr), (QStringList{QStringLiteral(u"\u00e9"), "b", "a", "B", "A"}));
    // Positive means that "a" belongs after "b", the reverse of their code order.
    EXPECT_GT(CSortStringArray::CompareDescending("a", "b"), 0);
}

TEST(FindMenuItemByTextTest, ExactTextByPosition)
{
    // QMenu is a widget, so a QApplication has to exist in the test process.
    QMenu menu;
    menu.addAction("Open");
    menu.addSeparator();
    menu.addAction("Playlist");
    // The separator takes position 1, so the result is a position among the menu's actions, not
    // among its texts. A difference in case or a null menu gives -1.
    EXPECT_EQ(FindMenuItemByText(&menu, "Playlist"), 2);
    EXPECT_EQ(FindMenuItemByText(&menu, "playlist"), -1);
    EXPECT_EQ(FindMenuItemByText(&menu, "Open"), 0);
    EXPECT_EQ(FindMenuItemByText(nullptr, "Open"), -1);
}

}  // namespace
