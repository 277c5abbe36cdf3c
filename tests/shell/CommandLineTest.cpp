/*
 * Checks how a command line is split into arguments, how the player's switches and document are
 * read from them, and that joining and parsing are inverse steps. CmdLineParser does the
 * splitting, and CCommandLineSwitches::FromArguments works on the parsed result, so Parse has to
 * come first. The splitting rules stand in one parameter table.
 */
#include <gtest/gtest.h>

#include "shell/CommandLine.h"

namespace {

struct ParseCase {
    const char* text;
    QStringList args;
};

class CmdLineSplit : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CmdLineSplit, GivesTheArguments)
{
    CmdLineParser p;
    p.Parse(QString::fromUtf8(GetParam().text));
    QStringList got;
    for (int i = 0; i < p.GetCount(); ++i)
        got.append(p.GetArgument(i));
    EXPECT_EQ(got, GetParam().args) << GetParam().text;
    // An index one past the end or below zero gives an empty string, so callers may ask without
    // checking the count.
    EXPECT_TRUE(p.GetArgument(p.GetCount()).isEmpty());
    EXPECT_TRUE(p.GetArgument(-1).isEmpty());
}

// A closing quote ends its argument, so "ab"cd gives two. A quote inside a bare word is an
// ordinary character, a tab does not separate, an unclosed quote runs to the end, and "" counts as
// an empty argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, CmdLineSplit,
    ::testing::Values(ParseCase{"prog -a \"b c\" d", {"prog", "-a", "b c", "d"}}, ParseCase{"    ", {}},
                      ParseCase{"", {}},
                      ParseCase{"\"/opt/K T/KT420Mini\" -iPatchwell", {"/opt/K T/KT420Mini", "-iPatchwell"}},
                      ParseCase{"\"ab\"cd", {"ab", "cd"}}, ParseCase{"ab\"cd", {"ab\"cd"}},
                      ParseCase{"a\tb  c", {"a\tb", "c"}}, ParseCase{"prog \"unclosed arg", {"prog", "unclosed arg"}},
                      ParseCase{"prog \"\" x", {"prog", "", "x"}}));

TEST(CmdLineParser, SecondParseReplacesEarlierArguments)
{
    CmdLineParser p;
    p.Parse(QStringLiteral("a b c d"));
    EXPECT_EQ(p.GetCount(), 4);
    p.Parse(QStringLiteral("x"));
    EXPECT_EQ(p.GetCount(), 1);
    EXPECT_EQ(p.GetArgument(0), QStringLiteral("x"));
    EXPECT_TRUE(p.GetArgument(1).isEmpty());
}

TEST(CmdLineSwitches, PlayerSwitchesAndDocument)
{
    // Switches ignore case, and the first argument that is not a switch becomes the document, so
    // song.mpl wins over other.mpl.
    struct Case {
        const char* line;
        bool patch;
        bool restart;
        const char* doc;
    } cases[] = {
        {"KT420Mini", false, false, ""},
        {"KT420Mini -IPATCHWELL", true, false, ""},
        {"KT420Mini -restart_whdump \"/home/u/My List.mpl\"", false, true, "/home/u/My List.mpl"},
        {"-iPatchwell KT420Mini", false, false, "KT420Mini"},  // entry 0 is the program path
        {"KT420Mini song.mpl -iPatchwell other.mpl", true, false, "song.mpl"},
    };
    for (const Case& c : cases) {
        CmdLineParser p;
        p.Parse(QString::fromUtf8(c.line));
        const CCommandLineSwitches s = CCommandLineSwitches::FromArguments(p);
        EXPECT_EQ(s.bIPatchwell, c.patch) << c.line;
        EXPECT_EQ(s.bRestartWhdump, c.restart) << c.line;
        EXPECT_EQ(s.strDocument, QString::fromUtf8(c.doc)) << c.line;
    }
}

TEST(CmdLineSwitches, JoinedProcessArgumentsParseBack)
{
    const QStringList args = {"/opt/K T/KT420Mini", "-restart_whdump", "a b.mpl", "plain"};
    CmdLineParser p;
    // Arguments with blanks have to be quoted when joined; otherwise "a b.mpl" would come back as
    // two and the count would be 5 or more.
    p.Parse(JoinCommandLine(args));
    ASSERT_EQ(p.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.GetArgument(i), args[i]);
}

}  // namespace
