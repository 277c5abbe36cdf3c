/*
 * Checks the conversions between UTF-8, UTF-16 and code pages, and the helpers that split, escape
 * and format text. Each test calls free functions with literal input and compares exact bytes or
 * text, and no state passes from one test to the next. Two limits run through the length checks,
 * 2047 units for a wide result and 4095 bytes for an 8-bit one, and a cut must leave whole
 * characters.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "shell/TextConvert.h"

namespace {

TEST(TextConvert, EmptyAndOneCharacterInputs)
{
    EXPECT_TRUE(Utf8ToWide("").isEmpty());
    EXPECT_TRUE(Utf8ToWide(static_cast<const char*>(nullptr)).isEmpty());
    EXPECT_EQ(Utf8ToWide("a"), QStringLiteral("a"));
    EXPECT_EQ(Utf8ToWideA("\xC3\xA9"), QStringLiteral("é"));
    EXPECT_EQ(WideToUtf8(QStringLiteral("é")), QByteArray("\xC3\xA9"));
    EXPECT_TRUE(WideToAnsi(QString()).isEmpty());
    // Byte 0x80 is the euro sign in code page 1252 but a control character in Latin-1, so this
    // pair tells the two apart.
    EXPECT_EQ(AnsiToWide("\x80"), QStringLiteral("€"));
    EXPECT_EQ(WideToAnsi(QStringLiteral("€")), QByteArray("\x80"));
    EXPECT_EQ(MultiByteToWideCP(949, "\xC7\xD1"), QStringLiteral("한"));
}

TEST(TextConvert, LongTextIsCutAtACharacterBoundary)
{
    // 1500 two-byte characters: 3000 bytes of UTF-8, 1500 units; fits the wide result.
    const QByteArray utf8 = QByteArray("\xC3\xA9").repeated(1500);
    EXPECT_EQ(Utf8ToWide(utf8).size(), 1500);
    // 3000 units cut to 2047.
    EXPECT_EQ(Utf8ToWide(QByteArray(3000, 'x')).size(), 2047);
    // A surrogate pair is not split: 1024 emoji are 2048 units; 1023 pairs survive.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xA4").repeated(1024);
    const QString cut = Utf8ToWide(emoji.toUtf8());
    // A plain cut at 2047 would end on the high half of pair 1024; dropping that half too leaves
    // 2046.
    EXPECT_EQ(cut.size(), 2046);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    // 8-bit results hold at most 4095 bytes of whole characters: 3-byte characters cut to 1365.
    const QByteArray enc = WideToUtf8(QString(2000, QChar(0x20AC)));
    EXPECT_EQ(enc.size(), 1365 * 3);
    EXPECT_EQ(QString::fromUtf8(enc), QString(1365, QChar(0x20AC)));
}

TEST(TextConvert, WideToMultiByteIntoCallerBuffer)
{
    char buf[8];
    const QString text = QStringLiteral("한국어");
    ASSERT_NE(WideToMultiByte(buf, &text, sizeof buf, 949), nullptr);
    EXPECT_EQ(QByteArray(buf), QByteArray("\xC7\xD1\xB1\xB9\xBE\xEE"));
    char small[4];
    // Three bytes are left beside the terminator: the first syllable takes two, and the second
    // would need bytes three and four.
    ASSERT_EQ(WideToMultiByte(small, &text, sizeof small, 949), small);
    EXPECT_EQ(QByteArray(small), QByteArray("\xC7\xD1"));  // no half character
    EXPECT_EQ(WideToMultiByte(buf, nullptr, sizeof buf, 949), nullptr);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(WideToMultiByte(nullptr, &text, 8, 949), nullptr);
    // A known byte goes in first, so the empty string found below must come from the failing call.
    buf[0] = 'x';
    EXPECT_EQ(WideToMultiByte(buf, &text, sizeof buf, 12345), nullptr);
    EXPECT_EQ(buf[0], '\0');
}

TEST(TextConvert, GuessCodePage)
{
    // One pair of high bytes decides for 949: B0 41 fails on its second byte and AF A1 on its
    // first. A lone 80 before a good pair does no harm, an unpaired B0 at the end gives 1252, and
    // empty input gives 0.
    struct Case {
        QByteArray bytes;
        UINT page;
    } cases[] = {
        {QByteArray(), 0},
        {QByteArray("\xB0\xA1"), 949},
        {QByteArray("\xB0\x41"), 1252},
        {QByteArray("plain"), 1252},
        {QByteArray("\x80\xB0\xA1"), 949},
        {QByteArray("ab\xB0"), 1252},
        {QByteArray("\xAF\xA1"), 1252},
        {QByteArray("\xE9t\xE9"), 1252},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuessCodePage(c.bytes), c.page) << c.bytes.toHex().constData();
}

TEST(TextConvert, SplitAndTokenize)
{
    QStringList parts;
    EXPECT_EQ(SplitString(QStringLiteral("a||b"), QStringLiteral("|"), parts), 3);
    EXPECT_EQ(parts, (QStringList{"a", "", "b"}));
    // Splitting empty text still gives one empty part, while tokenizing it gives none.
    EXPECT_EQ(SplitString(QString(), QStringLiteral("|"), parts), 1);
    EXPECT_EQ(parts, QStringList{QString()});
    // The separator counts as a whole string here, whereas TokenizeString takes each character of
    // its set as a separator and drops empty pieces.
    EXPECT_EQ(SplitString(QStringLiteral("a|b"), QStringLiteral("||"), parts), 1);
    EXPECT_EQ(parts, QStringList{"a|b"});
    EXPECT_EQ(TokenizeString(QStringLiteral(" a,,b ;c "), QStringLiteral(" ,;"), parts), 3);
    EXPECT_EQ(parts, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(TokenizeString(QString(), QStringLiteral(","), parts), 0);
}

TEST(TextConvert, HtmlEscapeRoundTripAndSinglePassUnescape)
{
    const QString text = QStringLiteral("a<b & c>\"d' /`=");
    const QString esc = HtmlEscape(text);
    EXPECT_EQ(esc, QStringLiteral("a&lt;b &amp; c&gt;&quot;d&#39; &#x2F;&#x60;&#x3D;"));
    EXPECT_EQ(HtmlUnescape(esc), text);
    // The ampersand made from the first entity is not read again with the "lt;" behind it, or
    // escaped text would lose two levels at once.
    EXPECT_EQ(HtmlUnescape(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
    EXPECT_EQ(HtmlUnescape(QStringLiteral("&amp;amp;")), QStringLiteral("&amp;"));
    EXPECT_EQ(HtmlUnescape(QStringLiteral("& &x; &lt")), QStringLiteral("& &x; &lt"));
    EXPECT_EQ(HtmlEscape(HtmlEscape(QStringLiteral("<"))), QStringLiteral("&amp;lt;"));
}

TEST(TextConvert, FormatKilobytes)
{
    // A kilobyte is 1000 bytes, rounded down but never below 1: 999999 gives 999, and 0 gives 1.
    // The last row is the largest DWORD.
    struct Case {
        DWORD bytes;
        const char* text;
    } cases[] = {
        {0, "1 KB"},
        {999, "1 KB"},
        {1000, "1 KB"},
        {999999, "999 KB"},
        {1000000, "1,000 KB"},
        {123456789, "123,456 KB"},
        {4294967295u, "4,294,967 KB"},
    };
    for (const Case& c : cases) {
        QString s;
        FormatKilobytes(c.bytes, s);
        EXPECT_EQ(s, QString::fromUtf8(c.text)) << c.bytes;
    }
}

}  // namespace
