/*
 * Checks the conversion between code-page bytes and QString in both directions, along with the
 * reports of bad input and lost characters. One parameterised test covers clean text in several
 * pages, and single tests cover an undefined byte, a cut-off sequence, a character the page lacks
 * and the system page setting.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"

using platform::DecodeCodePage;
using platform::EncodeCodePage;

namespace {

struct PageCase {
    UINT nCodePage;
    QByteArray bytes;
    QString text;
};

class CodePageRoundTrip : public ::testing::TestWithParam<PageCase> {};

TEST_P(CodePageRoundTrip, DecodesAndEncodesBackExactly)
{
    const PageCase& c = GetParam();
    // Starts at a value the test would reject, so the check also proves that the decoder wrote the
    // count.
    int nBad = -1;
    EXPECT_EQ(DecodeCodePage(c.bytes, c.nCodePage, &nBad), c.text);
    EXPECT_EQ(nBad, 0);
    bool bLossless = false;
    EXPECT_EQ(EncodeCodePage(c.text, c.nCodePage, &bLossless), c.bytes);
    EXPECT_TRUE(bLossless);
}

// The suffix is built from the page number, as in "cp1252", and suffixes must be unique, so each
// page can have just one case here.
INSTANTIATE_TEST_SUITE_P(
    Pages, CodePageRoundTrip,
    ::testing::Values(PageCase{1252, QByteArray("Caf\xE9 \x80 \x93quoted\x94"), QString::fromUtf8("Café € “quoted”")},
                      PageCase{1251, QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"), QString::fromUtf8("Привет")},
                      PageCase{949, QByteArray("\xC7\xD1\xB1\xB9"), QString::fromUtf8("한국")},
                      PageCase{932, QByteArray("\x93\xFA\x96\x7B"), QString::fromUtf8("日本")},
                      PageCase{936, QByteArray("\xD6\xD0\xCE\xC4"), QString::fromUtf8("中文")},
                      PageCase{CP_UTF8, QByteArray("\xE2\x82\xAC"), QString::fromUtf8("€")}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return "cp" + std::to_string(info.param.nCodePage); });

TEST(CodePage, UndefinedSingleByteSurvivesRoundTrip)
{
    // 0x81 has no character in 1252; it must come back as the same byte, not as '?'.
    const QByteArray bytes("a\x81z");
    const QString text = DecodeCodePage(bytes, 1252);
    EXPECT_EQ(text.size(), 3);
    EXPECT_EQ(EncodeCodePage(text, 1252), bytes);
}

TEST(CodePage, BrokenMultiByteSequenceIsCountedNotFatal)
{
    int nBad = 0;
    // A lead byte with no trail byte at the end of the text.
    const QString text = DecodeCodePage(QByteArray("ab\xC7"), 949, &nBad);
    // The lone lead byte counts as one bad sequence and decodes to U+FFFD, whose UTF-8 form is EF
    // BF BD.
    EXPECT_EQ(nBad, 1);
    EXPECT_EQ(text, QString::fromUtf8("ab\xEF\xBF\xBD"));
}

TEST(CodePage, MissingCharacterIsReportedAsLossy)
{
    bool bLossless = true;
    EXPECT_EQ(EncodeCodePage(QString::fromUtf8("a日"), 1252, &bLossless), QByteArray("a?"));
    EXPECT_FALSE(bLossless);
}

TEST(CodePage, AcpFollowsTheSetting)
{
    const UINT nOld = platform::SystemCodePage();
    platform::SetSystemCodePage(1251);
    EXPECT_EQ(DecodeCodePage(QByteArray("\xC0"), CP_ACP), QString::fromUtf8("А"));
    // The page is a process-wide setting, so it is put back for later tests. The last check relies
    // on the earlier page reading C0 as "À", as 1252 does.
    platform::SetSystemCodePage(nOld);
    EXPECT_EQ(DecodeCodePage(QByteArray("\xC0"), CP_ACP), QString::fromUtf8("À"));
}

}  // namespace
