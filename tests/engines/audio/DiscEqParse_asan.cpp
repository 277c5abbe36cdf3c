// Under AddressSanitizer: track-file headers, ".EQF" presets and disc images of any bytes and length
// are read without touching memory outside their buffers.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <random>

#include "engines/audio/DiscFile.h"
#include "engines/eq/EqfPreset.h"

namespace {
// Keeps the low byte of each draw. The callers seed the generator with a constant, so a failing
// input comes back on the next run; n = 0 gives an empty array.
QByteArray RandomBytes(std::mt19937& gen, int n)
{
    QByteArray b(n, 0);
    for (auto& c : b)
        c = static_cast<char>(gen());
    return b;
}
}  // namespace

TEST(DiscEqParseAsan, TrackFileHeadersOfAnyLength)
{
    std::mt19937 gen(11);
    for (int i = 0; i < 3000; ++i) {
        QByteArray b = RandomBytes(gen, static_cast<int>(gen() % 64));
        // Odd rounds get a valid magic, upper case when i % 4 is 1 and lower case when it is 3, so
        // the parser gets past its first check. With at least 12 bytes both replacements stay
        // inside the array and its length does not change.
        if (i % 2 && b.size() >= 12) {
            b.replace(0, 4, "RIFF");
            b.replace(8, 4, i % 4 == 1 ? "CDDA" : "cdda");
        }
        int nTrack = -1;
        LONG nFirst = 0;
        DWORD nCount = 0;
        const bool bOk = CDiscFile::ParseTrackFile(b, &nTrack, &nFirst, &nCount);
        // The sector count occupies bytes 32 to 35, so a shorter header cannot be complete. For
        // longer ones either result is accepted.
        if (b.size() < 36) {
            EXPECT_FALSE(bOk);
        }
    }
}

TEST(DiscEqParseAsan, PresetBytesOfAnyLength)
{
    std::mt19937 gen(12);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray b = RandomBytes(gen, static_cast<int>(gen() % 48));
        EqGains g{};
        if (eqf::FromBytes(b, &g)) {
            // A NaN gain would fail here too, since both comparisons are false for it.
            for (float f : g)
                EXPECT_TRUE(f >= -20.0f && f <= 20.0f);
        }
    }
}

TEST(DiscEqParseAsan, DiscImagesOfAnyBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 gen(13);
    for (int i = 0; i < 40; ++i) {
        const QString strPath = dir.filePath(i % 2 ? "x.bin" : "x.img");
        // From nothing up to one byte short of 90 raw sectors, so nearly every image ends in the
        // middle of a sector.
        const int nBytes = static_cast<int>(gen() % (CDiscFile::kRawBytes * 90));
        QFile f(strPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(RandomBytes(gen, nBytes));
        f.close();
        CDiscFile disc;
        ASSERT_EQ(disc.Open(strPath, nullptr, nullptr), S_OK);
        // The bound turns a source that never finishes into a failed count below instead of a
        // hang.
        for (int n = 0; n < 1000 && disc.PollCompletion() == S_OK; ++n)
            disc.Pump();
        EXPECT_EQ(disc.GetSectorsRead(), disc.GetSectorCount());
        EXPECT_LE(disc.GetSubcodeFill(), disc.GetSubcodeStore().size());
    }
}
