// The readers of outside files run over damaged copies of good files under AddressSanitizer: every
// read must stay inside its buffers and end.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <array>
#include <cstdlib>

#include "platform/DataRoot.h"

#include "shell/JukeCache.h"
#include "shell/MP3Info.h"
#include "shell/MediaInfoReader.h"
#include "shell/SongListTextFile.h"
#include "shell/SortedStringArray.h"
#include "shell/StdioFileEx.h"
#include "shell/MediaFileFixtures.h"
#include "shell/TextFileFixtures.h"

using namespace textfixture;

namespace {

// Settings and work folders go to a temporary data root, never the user's.
class TempRootEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        // The variable is set before the reset, so that a root worked out from the old environment
        // is not kept.
        setenv("KT420_HOME", m_root.path().toUtf8().constData(), 1);
        platform::ResetDataRoot();
    }
    QTemporaryDir m_root;
};
// Registered while statics are initialised, so it is in place before the tests run. GoogleTest
// takes ownership and deletes the object, which also removes the temporary folder.
const auto* const g_pEnvironment = ::testing::AddGlobalTestEnvironment(new TempRootEnvironment);

// A xorshift generator with a fixed seed, so each run repeats the same damage and a failing round
// can be found again. The state must not be zero, because zero would only yield zero.
struct Rng {
    quint32 n = 0x12345678;
    quint32 Next()
    {
        n ^= n << 13;
        n ^= n >> 17;
        n ^= n << 5;
        return n;
    }
};

// Works on its own copy, so the seed stays whole for later rounds. It makes one to eight edits and
// stops early once the array is empty, since the modulo by its size would then divide by zero.
QByteArray Mutate(QByteArray b, Rng& rng)
{
    const int nEdits = 1 + rng.Next() % 8;
    for (int i = 0; i < nEdits && !b.isEmpty(); ++i) {
        const qsizetype at = rng.Next() % b.size();
        switch (rng.Next() % 4) {
        case 0: b[at] = char(rng.Next()); break;
        case 1: b.remove(at, 1 + rng.Next() % 16); break;
        case 2: b.insert(at, QByteArray(1 + rng.Next() % 8, char(rng.Next()))); break;
        default: b.truncate(at); break;
        }
    }
    return b;
}

bool Write(const QString& p, const QByteArray& b)
{
    QFile f(p);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size();
}

class ParserAsanTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* n) const { return m_dir.path() + "/" + n; }
    QTemporaryDir m_dir;
};

TEST_F(ParserAsanTest, ListReadersOnDamagedFiles)
{
    const QList<QByteArray> seeds = SampleListFiles();
    Rng rng;
    const QString p = Path("list.txt");
    for (int i = 0; i < 1500; ++i) {
        const QByteArray b = Mutate(seeds[i % seeds.size()], rng);
        ASSERT_TRUE(Write(p, b));
        QStringList lines;
        ReadListFile(p, lines);
        const JukeCacheResult r = ConvertListFileToJukeCache(p, m_dir.path());
        // A damaged list may be refused; only an accepted one has to report a sensible count.
        if (r.bOk) {
            EXPECT_GE(r.nRecords, 0);
        }
        GetListFileHeaderType(p);
        std::array<qint16, 9> v{};
        QString memo, customer;
        // Field 6, counted from zero, holds the bracketed control values in the sample records. A
        // line with fewer fields gives an empty string, which the parser must take too.
        for (const QString& l : lines)
            ParseCtrlField(l.section('|', 6, 6), v, memo, customer);
        CSortedStringArray sorted;
        sorted << lines;
        sorted.m_arrReading = QStringList(10);
        // Keys run from 1 to 8 while the language alternates, so odd keys are sorted with jpn and
        // even keys with zht.
        sorted.SortWithKey(1 + (i % 8), i % 2 ? QStringLiteral("zht") : QStringLiteral("jpn"));
    }
}

TEST_F(ParserAsanTest, Mp3ReadersOnDamagedFiles)
{
    const QList<QByteArray> seeds = mediafixture::SampleMp3Files(20);
    Rng rng;
    const QString p = Path("x.mp3");
    for (int i = 0; i < 1500; ++i) {
        const QByteArray b = Mutate(seeds[i % seeds.size()], rng);
        ASSERT_TRUE(Write(p, b));
        CMP3Info info(p);
        EstimateMp3Duration(b.left(1024), b.size());
        WORD wVersion = 0;
        DWORD nBody = 0;
        BYTE nFlags = 0;
        // The body starts after the ten-byte ID3v2 header. A damaged size may reach past the end
        // of the file, and mid() then returns just the bytes that exist.
        if (ReadId3v2Header(b, wVersion, nBody, &nFlags))
            WalkId3v2Frames(b.mid(10, nBody), wVersion, nFlags, [](const QByteArray& id, const QByteArray& data) {
                // The first byte of a text frame names its encoding, so an empty frame has nothing
                // to decode and data[0] would be out of range.
                if (!data.isEmpty())
                    DecodeId3Text(data[0], data.mid(1));
                return !id.isEmpty();
            });
        // Writes the tag in 30 of the 1500 rounds. The next round replaces the file, so the result
        // does not carry over.
        if (i % 50 == 0)
            info.WriteTag(p);
    }
}

TEST(ReportAsanTest, LookupsOnDamagedReports)
{
    const QByteArray report =
        "General\r\nDuration                                 : 3 min 25 s\r\n\r\n"
        "Audio\r\nBit rate                                 : 1 411 kb/s\r\n";
    Rng rng;
    // No library has this name, so the lookups have only the text handed to SetReport.
    CMediaInfoReader r("libkt-no-such-mediainfo.so.0");
    for (int i = 0; i < 3000; ++i) {
        // Latin-1 maps each byte to one character, so the damage reaches the lookups unchanged.
        r.SetReport(QString::fromLatin1(Mutate(report, rng)));
        r.GetDurationSeconds();
        r.GetAudioBitRate();
        r.GetTitle();
    }
}

}  // namespace
