// Outside input of the companion programs and the update sources through their parsers under
// AddressSanitizer: WM_COPYDATA texts of every code (with odd byte counts), console-tool lines,
// queue texts, version texts, addresses, update lists and update.txt files of random bytes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include "ParserTestFrames.h"
#include "remote/companions/ChildProcessMessages.h"
#include "remote/companions/CompanionMessages.h"
#include "remote/companions/TapboardWindow.h"
#include "remote/update/AutoUpdater.h"
#include "remote/update/DriveUpgrade.h"

namespace {

// Gives 0 to nMax - 1 bytes, so 200 yields at most 199 and an empty text is a normal case; nMax
// must be above zero because it is the divisor.
QByteArray RandomBytes(std::mt19937& rng, int nMax)
{
    // These characters are ones the parsers can split on or read as numbers, so that random input
    // gets past the first check. The embedded zero byte belongs to the choice; only the terminator
    // is left out below.
    const char kAlphabet[] = "0123456789()|,;:_-+ abcPlayMixerSeekResponse\0\xff\xfe\n\r[]=.";
    QByteArray b;
    const int n = static_cast<int>(rng() % static_cast<unsigned>(nMax));
    for (int i = 0; i < n; ++i)
        b.append(rng() % 4 == 0 ? static_cast<char>(rng()) : kAlphabet[rng() % (sizeof kAlphabet - 1)]);
    return b;
}

TEST(CompanionParsers, CopyDataOfRandomBytes)
{
    // A fixed seed makes a failing run repeat with the same bytes.
    std::mt19937 rng(1234);
    remotetest::CCompanionTestFrame frame;
    CCompanionMessages msgs(frame);
    msgs.m_bRemoteEnable = 1;
    const UINT_PTR codes[] = {1001, 1002, 1004, 1007, 1009, 2001, 2003, 5};
    for (int i = 0; i < 20000; ++i) {
        const QByteArray b = RandomBytes(rng, 200);
        platform::COPYDATASTRUCT cds;
        cds.dwData = codes[rng() % 8];
        cds.cbData = static_cast<DWORD>(b.size());
        cds.lpData = b.constData();
        EXPECT_EQ(msgs.OnCopyData(nullptr, &cds), 0);
        // Set again in every round, so a message that changed the flag cannot leave the later
        // rounds running with it off.
        msgs.m_bRemoteEnable = 1;
        msgs.OnSecondTimer();
    }
}

TEST(CompanionParsers, ToolLinesQueueAndPlayerTexts)
{
    std::mt19937 rng(99);
    CTapboardState state;
    for (int i = 0; i < 20000; ++i) {
        CChildProcessProgress p;
        // Small ranges make a zero total common, which covers progress worked out against nothing.
        p.m_nJobKind = static_cast<int>(rng() % 4);
        p.m_nJobTotalBytes = rng() % 3;
        p.m_nJobTotalFrames = static_cast<int32_t>(rng() % 3);
        const QString line = QString::fromLatin1(RandomBytes(rng, 80));
        p.OnCmdLine(QStringLiteral("dump:") + line);
        p.OnCmdLine(QStringLiteral("frame=") + line);
        p.OnCmdLine(QStringLiteral("Duration:") + line);
        // Codes 1005 to 1010 go into one state that lives through the whole loop, so texts also
        // meet what earlier ones left behind.
        state.Apply(1005 + rng() % 6, line);
        CTapboardState::ParseQueue(line);
    }
}

TEST(CompanionParsers, VersionsAddressesAndFiles)
{
    std::mt19937 rng(7);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f"));
    for (int i = 0; i < 3000; ++i) {
        const QString a = QString::fromLatin1(RandomBytes(rng, 300));
        CompareVersionText(a, QString::fromLatin1(RandomBytes(rng, 20)));
        RewriteUpdateAddress(QStringLiteral("https://h/80vxnew/x64") + a);
        QByteArray file = RandomBytes(rng, 400);
        // Odd rounds begin with a well-formed header, and the random bytes continue its FILENAME
        // value. Even rounds are noise from the start.
        if (i % 2)
            file.prepend("[HEADER]\nAPPTITLE=t\nFILENUMBER=3\n[FILE1]\nFILENAME=");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Every third file begins with the UTF-16 little-endian byte order mark, with and without
        // the header.
        f.write(i % 3 == 0 ? QByteArray("\xff\xfe", 2) + file : file);
        f.close();
        ReadUpdateListLines(path);
        ReadUpdateTxt(path, i % 2 == 0);
        ReadSongIndexList(path);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
