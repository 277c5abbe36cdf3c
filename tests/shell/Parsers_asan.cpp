// Random and hostile input through the parsers of outside text, built with AddressSanitizer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include "platform/DataRoot.h"
#include "shell/Algorithms.h"
#include "shell/CommandLine.h"
#include "shell/IniFile.h"
#include "shell/TextConvert.h"

namespace {

// Gives 0 to nMax bytes, both ends included, so empty input turns up as well. With an alphabet the
// bytes are picked from it, which hits the parsers' special characters far more often than plain
// random bytes would. The alphabet ends at its first NUL and must hold at least one character,
// since the pick runs from 0 to k - 1.
QByteArray RandomBytes(std::mt19937& rng, int nMax, const char* alphabet = nullptr)
{
    std::uniform_int_distribution<int> len(0, nMax);
    const int n = len(rng);
    QByteArray b;
    for (int i = 0; i < n; ++i) {
        if (alphabet) {
            const int k = static_cast<int>(std::strlen(alphabet));
            b.append(alphabet[std::uniform_int_distribution<int>(0, k - 1)(rng)]);
        } else {
            b.append(static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng)));
        }
    }
    return b;
}

TEST(Parsers, SettingsFilesOfRandomBytes)
{
    // A fixed seed repeats the same inputs on the next run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    const QString path = QDir(platform::DataRoot()).filePath(QStringLiteral("fuzz.ini"));
    for (int i = 0; i < 300; ++i) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Odd passes use the characters of INI syntax plus a few high bytes; even passes use any
        // byte value.
        f.write(RandomBytes(rng, 400, i % 2 ? "[]=;\"' \r\nabcS\\\x80\xC3\xFF" : nullptr));
        f.close();
        CIniFile ini(path);
        QString out;
        // The last argument runs from 1 to 7 as i grows.
        ini.GetString(QStringLiteral("S"), QStringLiteral("a"), out, QStringLiteral("d"), 1 + i % 7);
        ini.GetInt(QStringLiteral("a"), QStringLiteral("b"), 3);
        ini.GetSectionNames();
        ini.WriteString(QStringLiteral("S\\T"), QStringLiteral("k"), QString::fromLatin1(RandomBytes(rng, 30)));
        ini.DeleteKey(QStringLiteral("S"), QStringLiteral("a"));
    }
}

// Most results are ignored here: the calls run so that the sanitizer can stop on a bad memory
// access. The escape round trip is the one value compared.
TEST(Parsers, CommandLinesListingsEscapesPatterns)
{
    std::mt19937 rng(99);
    for (int i = 0; i < 2000; ++i) {
        const QString text = QString::fromUtf8(RandomBytes(rng, 60, "ab \"\t%0123456789&;lt#x2F-|\r\n"));
        CmdLineParser p;
        p.Parse(text);
        // Starts one below the first index and ends one past the last, so both out-of-range sides
        // are asked for.
        for (int k = -1; k <= p.GetCount(); ++k)
            p.GetArgument(k);
        HtmlUnescape(text);
        HtmlUnescape(HtmlEscape(text));
        EXPECT_EQ(HtmlUnescape(HtmlEscape(text)), text);
        NamingFields f;
        f.strFileName = text.left(3);
        ExpandNamingPattern(text, f);
        DWORD a, g, fl;
        ParseZipListing(text.split(u'\n'), a, g, fl);
        CompareVersionStrings(text, text.left(5));
        const QByteArray bytes = RandomBytes(rng, 40);
        GuessCodePage(bytes);
        Utf8ToWide(bytes);
        MultiByteToWideCP(949, bytes);
        QStringList parts;
        SplitString(text, QStringLiteral("|"), parts);
        TokenizeString(text, QStringLiteral(" ;"), parts);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The folder lives until main returns, after the tests have run, and is then removed with what
    // they wrote.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/kt420asan-XXXXXX"));
    // Set before ResetDataRoot and before any test asks for the data root, so that fuzz.ini lands
    // in the temporary folder.
    setenv("KT420_HOME", root.path().toUtf8().constData(), 1);
    platform::ResetDataRoot();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
