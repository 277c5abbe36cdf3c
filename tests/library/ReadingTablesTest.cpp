/*
 * Checks the conversion of Chinese titles to pinyin and zhuyin, first with small hand-written
 * tables, then with the tables the build produces. LoadReadingTables reads a dictionary from
 * ideograph to accented pinyin and a file with zhuyin spellings, tones and tone marks. A lookup
 * goes from the ideograph to its accented reading, then to a plain syllable with a tone digit, and
 * for zhuyin on to the spelling and its mark. The last case runs the song index step without
 * reading data and checks the log and the song lines it leaves behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/TestUtil.h"
#include "library/songindex/ReadingTables.h"
#include "library/songindex/SongIndex.h"
#include "platform/DataRoot.h"
#include "shell/Log.h"

namespace {

// Table files written to the line rules the loader reads: a few real ideographs with their readings.
const char kDict[] =
    "\xEF\xBB\xBF// readings of CJK ideographs\n"
    "var dict = {};\n"
    "dict[0x4e2d]=\"zh\xC5\x8Dng,zh\xC3\xB2ng\";\n"  // 中 zhōng, zhòng
    "dict[0x56fd]=\"gu\xC3\xB3\";\r\n"               // 国 guó
    "dict[0x7eff]=\"l\xC7\x9C\";\n"                  // 绿 lǜ
    "dict[0x884c]=\"x\xC3\xADng,h\xC3\xA1ng\";\n"    // 行 xíng, háng
    "dict[0x597d]=\"h\xC7\x8Eo\";\n"                 // 好 hǎo
    "dict[0x41]=\"not-an-ideograph\";\n"
    "dict[0xfa20]=\"\";\n"
    "  \n";

// Holds three parts: syllable spellings, the split of accented vowels into a letter and a tone
// digit, and the tone marks. In the ǜ entry the string literal is broken before the 4, because a
// hex escape takes in all hex digits that follow and would read \xBC4 as one character.
const char kCjst[] =
    "var pinyin2zhuyin = {\n"
    "zhong:'\xE3\x84\x93\xE3\x84\xA8\xE3\x84\xA5',\n"  // ㄓㄨㄥ
    "guo:'\xE3\x84\x8D\xE3\x84\xA8\xE3\x84\x9B',\n"    // ㄍㄨㄛ
    "hao:'\xE3\x84\x8F\xE3\x84\xA0',\n"                // ㄏㄠ
    "hang:'\xE3\x84\x8F\xE3\x84\xA4',\n"               // ㄏㄤ
    "l\xC3\xBC:'\xE3\x84\x8C\xE3\x84\xA9',\n"          // lü: ㄌㄩ
    "xing:'\xE3\x84\x92\xE3\x84\xA7\xE3\x84\xA5',\n"   // ㄒㄧㄥ
    "9x:'bad',\n"
    "};\n"
    "var tones = {\n"
    "'\xC5\x8D':\"o1\",\n"  // ō
    "'\xC3\xB2':\"o4\",\n"  // ò
    "'\xC3\xB3':\"o2\",\n"  // ó
    "'\xC3\xAD':\"i2\",\n"  // í
    "'\xC3\xA1':\"a2\",\n"  // á
    "'\xC7\x8E':\"a3\",\n"  // ǎ
    "'\xC7\x9C':\"\xC3\xBC"
    "4\",\n"  // ǜ -> ü4
    "};\n"
    "var __zhuyinTones = '\xCB\x99 \xCB\x8A\xCB\x87\xCB\x8B';\n";  // ˙ ˊˇˋ

class ReadingTables : public ::testing::Test {
protected:
    // Both files must exist under these names before LoadReadingTables runs. A failed write stops
    // SetUp, and the test body is then not run.
    void SetUp() override
    {
        m_strFolder = kttest::MakeTempFolder("reading");
        ASSERT_TRUE(kttest::WriteAll(m_strFolder + "/dict-zi.js", QByteArray(kDict)));
        ASSERT_TRUE(kttest::WriteAll(m_strFolder + "/cjst.js", QByteArray(kCjst)));
        m_tables.LoadReadingTables(m_strFolder);
    }
    static QString U(const char* s) { return QString::fromUtf8(s); }

    QString m_strFolder;
    CReadingTables m_tables;
};

TEST_F(ReadingTables, PinyinKeepsLatinTextAndGivesToneDigits)
{
    // The separator goes in front of an ideograph's reading, and Latin text is copied with its
    // blanks. That gives " zhong1", " guo2", " Love " and " lv4"; the double blank is the copied
    // one plus the separator. The first reading is used, and ü is written as v.
    EXPECT_EQ(m_tables.ToPinyin(U("中国 Love 绿"), U(" ")), U(" zhong1 guo2 Love  lv4"));
    EXPECT_EQ(m_tables.ToPinyin(U("好"), U("")), U("hao3"));
    // An ideograph without an entry still gets its separator.
    EXPECT_EQ(m_tables.ToPinyin(U("一"), U("|")), U("|"));
}

TEST_F(ReadingTables, AllReadingsUpperCaseJoinedByComma)
{
    // Readings of one ideograph keep the dictionary's order and are joined by commas, with a blank
    // between ideographs. The Latin "a" is dropped.
    EXPECT_EQ(m_tables.ToPinyinAllReadings(U("中a行")), U("ZHONG1,ZHONG4 XING2,HANG2"));
}

TEST_F(ReadingTables, ZhuyinWithToneMarks)
{
    // Tone 1 has no mark: the blank at its place in the marks is trimmed away.
    EXPECT_EQ(m_tables.ToZhuyin(U("中国"), U("")), U("ㄓㄨㄥㄍㄨㄛˊ"));
    // For 绿, lǜ splits into lü and tone 4; the key lü gives ㄌㄩ, and the mark at position 4 of the
    // tone marks, ˋ, is added. The Latin "x" leaves neither text nor a blank.
    EXPECT_EQ(m_tables.ToZhuyinSpaced(U("x好绿行")), U("ㄏㄠˇ ㄌㄩˋ ㄒㄧㄥˊ"));
    EXPECT_EQ(m_tables.LookupZhuyin(U("hang")), U("ㄏㄤ"));
    EXPECT_EQ(m_tables.LookupZhuyin(U("qqq")), U(""));
}

TEST_F(ReadingTables, SyllableIndexSkipsKeysOutsideTheLetters)
{
    // The count of 7 includes "9x": the key is stored but belongs to no letter's slot.
    EXPECT_EQ(m_tables.Syllables().size(), 7);
    const DWORD h = m_tables.LetterSlot('h' - 'a');
    EXPECT_EQ(h & 0xFFFF, 2u);
    // The high word is the number of keys under the letter: hao and hang for h, and just xing for
    // x.
    EXPECT_EQ(h >> 16, 2u);
    EXPECT_EQ(m_tables.LetterSlot('x' - 'a') >> 16, 1u);
}

TEST_F(ReadingTables, SplitToneTakesTheLastMarkedVowel)
{
    QString strTone;
    // Both accents are removed, but one tone is returned: ǎ gives 3 and then ó gives 2, so the
    // result is "hao" with "2".
    EXPECT_EQ(m_tables.SplitTone(U("hǎó"), false, strTone), U("hao"));
    EXPECT_EQ(strTone, U("2"));
    EXPECT_EQ(m_tables.SplitTone(U("plain"), false, strTone), U("plain"));
    // strTone still holds "2" from the call before, so this also checks that a text without
    // accents clears it.
    EXPECT_TRUE(strTone.isEmpty());
    // This private use character is not among the tones in kCjst, so its result does not come from
    // the loaded file.
    EXPECT_EQ(m_tables.ToneOf(QChar(0xE7C7)), U("m2"));
    EXPECT_EQ(m_tables.ToneOf(QChar('a')), U(""));
}

// Loading from an empty folder is not an error; the conversions simply return nothing. Even the
// separator is left out here, whereas with a dictionary loaded an ideograph without an entry still
// gets it.
TEST(ReadingTablesMissing, EmptyTablesGiveEmptyTexts)
{
    CReadingTables tables;
    tables.LoadReadingTables(kttest::MakeTempFolder("reading-none"));
    EXPECT_FALSE(tables.HasDictionary());
    EXPECT_FALSE(tables.HasSyllables());
    EXPECT_EQ(tables.ToPinyin("中", " "), QString());
    EXPECT_EQ(tables.ToZhuyin("中", " "), QString());
    EXPECT_EQ(tables.ToPinyinAllReadings("中"), QString());
    EXPECT_EQ(tables.ToZhuyinSpaced("中"), QString());
}

// Three code point ranges are packed into one gapless index: 0x3400 to 0x9FCC gives 0 to 27596,
// 0xFA1E to 0xFA29 gives 27597 to 27608, and 0x20000 to 0x2A599 gives 27609 to 70002. For example,
// 0x2A599 - 0x20000 is 42393, plus 27609 is 70002. The cases test the edges and their neighbours,
// which must give -1.
TEST(ReadingTablesIndex, CodePointRanges)
{
    const struct {
        char32_t c;
        int n;
    } cases[] = {{0x3400, 0},  {0x9FCC, 27596}, {0x9FCD, -1},     {0xFA1E, 27597}, {0xFA29, 27608},
                 {0xFA2A, -1}, {131072, 27609}, {0x2A599, 70002}, {0x2A59A, -1},   {0x41, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(CReadingTables::DictionaryIndex(c.c), c.n) << std::hex << static_cast<unsigned>(c.c);
}

TEST(ReadingTablesNormalize, ChineseAndJapaneseTitles)
{
    // Blanks beside an ideograph go, while those between Latin words stay, as in "A  B".
    // Surrounding quotes are removed when the text is closed by one, but a lone opening quote is
    // kept. The two languages differ in the second case, where just the Japanese form drops the
    // "<12>" prefix.
    const struct {
        const char* in;
        const char* chinese;
        const char* japanese;
    } cases[] = {
        {"  \"\"我 爱 ( Ni / Ta ) A  B\"  ", "我爱(Ni/Ta ) A  B", "我爱(Ni/Ta ) A  B"},
        {"<12>Song 歌   x", "<12>Song 歌x", "Song 歌x"},
        {"\"only opening", "\"only opening", "\"only opening"},
        {"Abc / 中 文", "Abc/中文", "Abc/中文"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CReadingTables::NormalizeChineseText(QString::fromUtf8(c.in)), QString::fromUtf8(c.chinese)) << c.in;
        EXPECT_EQ(CReadingTables::NormalizeJapaneseText(QString::fromUtf8(c.in)), QString::fromUtf8(c.japanese))
            << c.in;
    }
    EXPECT_EQ(CReadingTables::StripReadingPrefix("<ab> Title"), QStringLiteral("Title"));
    // The prefix counts only at the very start, so a leading blank leaves the text unchanged.
    EXPECT_EQ(CReadingTables::StripReadingPrefix(" <ab> Title"), QStringLiteral(" <ab> Title"));
}

// The tables the build writes for the player, read as the library view reads them.
class ShippedReadingTables : public ::testing::Test {
protected:
    // The tables are loaded once for the suite and shared by its cases, which only read from them.
    // A case that reloaded or changed them would affect the others.
    static void SetUpTestSuite()
    {
        s_pTables = new CReadingTables;
        s_pTables->LoadReadingTables(QStringLiteral(KT_READING_TABLES_DIR));
    }
    static void TearDownTestSuite()
    {
        delete s_pTables;
        s_pTables = nullptr;
    }
    static CReadingTables* s_pTables;
};
CReadingTables* ShippedReadingTables::s_pTables = nullptr;

TEST_F(ShippedReadingTables, CommonIdeographsGiveTheirPinyinAndZhuyin)
{
    ASSERT_TRUE(s_pTables->HasDictionary()) << KT_READING_TABLES_DIR;
    ASSERT_TRUE(s_pTables->HasSyllables()) << KT_READING_TABLES_DIR;
    // Covers the special spellings: ü comes out as v in pinyin but still finds its ㄩ, and the
    // toneless "de" gets neither a digit nor a mark.
    const struct {
        const char* ideograph;
        const char* pinyin;
        const char* zhuyin;
    } cases[] = {
        {"中", "zhong1", "ㄓㄨㄥ"}, {"国", "guo2", "ㄍㄨㄛˊ"}, {"好", "hao3", "ㄏㄠˇ"}, {"爱", "ai4", "ㄞˋ"},
        {"绿", "lv4", "ㄌㄩˋ"},     {"女", "nv3", "ㄋㄩˇ"},    {"月", "yue4", "ㄩㄝˋ"}, {"的", "de", "ㄉㄜ"},
        {"说", "shuo1", "ㄕㄨㄛ"},  {"嗯", "ng3", "ㄫˇ"},      {"你", "ni3", "ㄋㄧˇ"},
    };
    for (const auto& c : cases) {
        const QString strChar = QString::fromUtf8(c.ideograph);
        EXPECT_EQ(s_pTables->ToPinyin(strChar, QString()), QString::fromUtf8(c.pinyin)) << c.ideograph;
        EXPECT_EQ(s_pTables->ToZhuyin(strChar, QString()), QString::fromUtf8(c.zhuyin)) << c.ideograph;
    }
    // These tables list hang before xing for 行, the reverse of the small test dictionary, so the
    // order expected here depends on the tables that were built.
    EXPECT_EQ(s_pTables->ToPinyinAllReadings(QString::fromUtf8("行好")), QStringLiteral("HANG2,XING2 HAO3,HAO4"));
    EXPECT_EQ(s_pTables->ToZhuyinSpaced(QString::fromUtf8("我爱你 Yes")), QString::fromUtf8("ㄨㄛˇ ㄞˋ ㄋㄧˇ"));
}

TEST_F(ShippedReadingTables, EveryReadingOfTheDictionaryHasAZhuyinSpelling)
{
    int nIdeographs = 0;
    QStringList unspelt;
    for (char16_t u = 0x3400; u <= 0x9FCC; ++u) {
        const QString strChar(QChar{u});
        const QString strAll = s_pTables->ToPinyinAllReadings(strChar);
        if (strAll.isEmpty())
            continue;
        ++nIdeographs;
        // Only letters and tone digits: every accented vowel of the dictionary is in the tone table.
        for (const QChar c : strAll)
            if (!(c.isDigit() || (c >= u'A' && c <= u'Z') || c == u','))
                unspelt << strChar + QStringLiteral(": ") + strAll;
        // Turns a printed reading back into a table key: "LV4" is lowered to "lv4", loses its
        // digit and becomes "lü", since the zhuyin table is keyed with ü and without tones.
        for (QString strSyllable : strAll.toLower().split(u',')) {
            while (!strSyllable.isEmpty() && strSyllable.back().isDigit())
                strSyllable.chop(1);
            strSyllable.replace(u'v', QChar(0x00FC));
            if (s_pTables->LookupZhuyin(strSyllable).isEmpty())
                unspelt << strChar + QStringLiteral(": ") + strSyllable;
        }
    }
    // Ideographs without a reading are skipped above, so an empty dictionary would leave unspelt
    // empty as well. This minimum keeps the test from passing without having checked anything.
    EXPECT_GT(nIdeographs, 20000);
    EXPECT_TRUE(unspelt.isEmpty()) << qPrintable(unspelt.mid(0, 20).join(u' '));
}

// A song index built where the reading data are missing says which are missing and what it costs.
TEST(ReadingDataMissing, TheReadingStepNamesWhatIsMissing)
{
    const QString strHome = kttest::MakeTempFolder("reading-missing");
    // Points KT420_HOME at the test's folder for the length of the test and puts the saved value
    // back on leaving, also when an ASSERT returns early. The data root is reset after both
    // changes so that the new value takes effect. It is declared before the tables and the
    // builder, and so outlives them.
    struct HomeFor {
        explicit HomeFor(const QString& strHome) : saved(qgetenv("KT420_HOME"))
        {
            qputenv("KT420_HOME", strHome.toUtf8());
            platform::ResetDataRoot();
        }
        ~HomeFor()
        {
            qputenv("KT420_HOME", saved);
            platform::ResetDataRoot();
        }
        QByteArray saved;
    } home(strHome);
    ASSERT_TRUE(QDir().mkpath(strHome + "/index"));
    CReadingTables tables;
    tables.LoadReadingTables(strHome + "/Utility");
    CSongIndexHost host;
    CSongIndexBuilder builder(&tables, &host);
    builder.m_strConverterScript = strHome + "/nodejs/cli-apps.js";
    QStringList lines{QString::fromUtf8("000001|中国|王菲|a.mp3||||0--0-0|lang=chi"),
                      QString::fromUtf8("000002|桜|森山|b.mp3||||0--0-0|lang=jpn")};

    // Changes the lines in place. With no dictionary and no converter, the lang=chi line gains two
    // empty fields, while the lang=jpn line keeps its text exactly.
    builder.AddSongReadings(lines);
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << qPrintable(GetLogFilePath());
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("AddSongReadings : no reading dictionary " + strHome + "/Utility/dict-zi.js"))
        << qPrintable(text);
    EXPECT_TRUE(text.contains("AddSongReadings : no zhuyin table " + strHome + "/Utility/cjst.js")) << qPrintable(text);
    EXPECT_TRUE(text.contains("AddSongReadings : no converter " + strHome + "/nodejs/cli-apps.js")) << qPrintable(text);
    // The Chinese line still gets its (empty) reading fields; the Japanese line stays.
    EXPECT_EQ(lines[0], QString::fromUtf8("000001|中国|王菲|a.mp3||||0--0-0|lang=chi||"));
    EXPECT_EQ(lines[1], QString::fromUtf8("000002|桜|森山|b.mp3||||0--0-0|lang=jpn"));
}

}  // namespace
