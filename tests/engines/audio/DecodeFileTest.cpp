/*
 * Runs the two decoding sources, CDsDecodeFile and CDecodeFile, through the same tests by way of a
 * Kind parameter. Input songs are made with ffmpeg and cached in a temporary folder, and tests
 * that need them are skipped when ffmpeg is absent. A typical test opens a file, drives the source
 * with PollCompletion and Pump until decoding ends, then checks the stored length, the sound or
 * the error state. Other tests cover files that can't be opened, damaged files, deletion during
 * decoding and seeking.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <random>

#include "engines/audio/DecodeFile.h"
#include "engines/audio/DsDecodeFile.h"
#include "tests/common/TestUtil.h"
#include "tests/engines/audio/AudioTestUtil.h"
#include "tests/engines/dsp/DspTestUtil.h"

using audiotest::RunFfmpeg;
using audiotest::WaitFor;

namespace {

// Files made once for the whole suite with the ffmpeg program.
class DecodeFixtures {
public:
    // The folder is made on the first call and shared by the later tests of the same run.
    static const QString& Folder()
    {
        static const QString s = kttest::MakeTempFolder("decode");
        return s;
    }
    // A 3 s 440 Hz sine made into the given file (cached).
    static QString Sine(const QString& strName, const QStringList& codecArgs, int nRate, int nChannels,
                        double fSeconds = 3)
    {
        const QString strPath = Folder() + "/" + strName;
        // The file name alone is the cache key. Two calls with the same name but other codec
        // arguments, rate or length would both get the first file, so each variant needs its own
        // name.
        if (!QFile::exists(strPath)) {
            const QString src =
                QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(nRate).arg(fSeconds);
            EXPECT_TRUE(RunFfmpeg(QStringList{"-f", "lavfi", "-i", src, "-ac", QString::number(nChannels)} + codecArgs +
                                  QStringList{strPath}))
                << qPrintable(strName);
        }
        return strPath;
    }
};

enum class Kind { Push, Pull };

// Push stands for CDsDecodeFile and Pull for CDecodeFile; the tests see both through CSoundFile.
std::unique_ptr<CSoundFile> MakeSource(Kind k)
{
    if (k == Kind::Push)
        return std::make_unique<CDsDecodeFile>();
    return std::make_unique<CDecodeFile>();
}

// Decodes to the end as the main frame's decode thread would; false on a hang.
bool DecodeToEnd(CSoundFile& src, int msTimeout = 30000)
{
    // The condition does the work: each pass polls and pumps once, then looks at the decoding flag
    // again. Both calls are made for either kind, so one loop serves both sources.
    return WaitFor(
        [&] {
            if (!src.IsDecoding())
                return true;
            src.PollCompletion();
            src.Pump();
            return !src.IsDecoding();
        },
        msTimeout);
}

// Returns the decoded samples as stored. DSP is switched off first so that the sound is not
// altered on the way out, and it stays off afterwards. Call it once decoding has ended and before
// other reads, since the buffer is sized from the write position and cut to what Read delivered.
std::vector<std::int16_t> StoredPcm(CSoundFile& src)
{
    src.SetDspEnabled(false);
    std::vector<BYTE> bytes(src.GetWritePosition());
    DWORD n = 0;
    src.Read(bytes.data(), static_cast<DWORD>(bytes.size()), &n);
    bytes.resize(n);
    return audiotest::ToSamples(bytes.data(), bytes.size());
}

// One row of the format table: how to make the file, and the rate and channel count expected from
// the decoder.
struct FormatCase {
    const char* szName;
    QStringList codecArgs;
    int nRate;
    int nChannelsIn;
    int nChannelsOut;
    double fTolerance;  // seconds of encoder padding allowed
};

class DecodeFormats : public ::testing::TestWithParam<std::tuple<FormatCase, Kind>> {};

TEST_P(DecodeFormats, DecodesTheWholeSongWithItsContent)
{
    if (!audiotest::HaveFfmpeg()) {
        GTEST_SKIP() << "no ffmpeg program";
    }
    const auto& [c, kind] = GetParam();
    const QString strPath = DecodeFixtures::Sine(c.szName, c.codecArgs, c.nRate, c.nChannelsIn);
    // Made before the source: the decode thread's last event may come until the source is gone.
    std::atomic<int> nEvents{0};
    auto pSrc = MakeSource(kind);
    ASSERT_EQ(pSrc->Open(strPath, nullptr, [&] { ++nEvents; }), S_OK);
    const WAVEFORMATEX* pwfx = pSrc->GetFormat();
    ASSERT_NE(pwfx, nullptr);
    EXPECT_EQ(pwfx->wBitsPerSample, 16);
    EXPECT_EQ(pwfx->nChannels, c.nChannelsOut);
    EXPECT_EQ(static_cast<int>(pwfx->nSamplesPerSec), c.nRate);
    EXPECT_TRUE(pSrc->IsDspEnabled());
    // Taken before decoding has finished, so this is the length announced by the file and 0.1 s of
    // error is allowed. After the end, the size must equal the bytes really stored.
    const DWORD nReported = pSrc->GetSize();
    EXPECT_NEAR(nReported / static_cast<double>(pwfx->nAvgBytesPerSec), 3.0, 0.1);
    ASSERT_TRUE(DecodeToEnd(*pSrc));
    // Bytes divided by bytes per second: 44.1 kHz stereo in 16 bits has 176400 a second, so 529200
    // bytes are 3 s.
    const double fSeconds = pSrc->GetWritePosition() / static_cast<double>(pwfx->nAvgBytesPerSec);
    EXPECT_NEAR(fSeconds, 3.0, c.fTolerance);
    EXPECT_EQ(pSrc->GetSize(), pSrc->GetWritePosition());
    EXPECT_FALSE(pSrc->EndedWithErrors());
    EXPECT_GE(nEvents.load(), 3);
    const auto pcm = StoredPcm(*pSrc);
    const double f = dsptest::MeasureFrequency(pcm, pwfx->nChannels, c.nRate, c.nRate / 2);
    EXPECT_NEAR(f, 440.0, 1.0);
    if (pwfx->nChannels == 2) {
        // Both sides carry the tone (a down-mixed centre channel lands in both).
        double l = 0, r = 0;
        // Sums the absolute values of left and right separately; dividing by half the sample count
        // gives the mean per side. The limit of 300 rules out a silent side, and the two sums may
        // differ by 5 percent.
        for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
            l += std::abs(pcm[i]);
            r += std::abs(pcm[i + 1]);
        }
        EXPECT_GT(l / (pcm.size() / 2.0), 300);
        EXPECT_NEAR(l, r, 0.05 * l);
    }
}

// The lossless rows allow 0.01 s and the lossy ones more, for codec padding. The surround row
// checks that six channels come out as two, and the 8-bit row must still decode to 16 bits.
const FormatCase kFormats[] = {
    {"wav.wav", {"-c:a", "pcm_s16le"}, 44100, 2, 2, 0.01},
    {"mp3.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 44100, 2, 2, 0.06},
    {"ogg.ogg", {"-c:a", "libvorbis"}, 48000, 2, 2, 0.06},
    {"flac.flac", {"-c:a", "flac"}, 22050, 1, 1, 0.01},
    {"aac.m4a", {"-c:a", "aac", "-b:a", "128k"}, 44100, 2, 2, 0.08},
    {"adts.aac", {"-c:a", "aac", "-f", "adts"}, 44100, 2, 2, 0.08},
    {"surround.flac", {"-c:a", "flac"}, 48000, 6, 2, 0.01},
    {"u8.wav", {"-c:a", "pcm_u8"}, 11025, 1, 1, 0.01},
};

// Eight formats with two kinds of source give sixteen tests.
INSTANTIATE_TEST_SUITE_P(Table, DecodeFormats,
                         ::testing::Combine(::testing::ValuesIn(kFormats), ::testing::Values(Kind::Push, Kind::Pull)));

class DecodeBroken : public ::testing::TestWithParam<Kind> {};

TEST_P(DecodeBroken, GarbageAndEmptyFilesFailToOpen)
{
    // The fixed seed gives the same junk on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    QByteArray junk(50000, 0);
    for (auto& b : junk)
        b = static_cast<char>(rng());
    const QString strJunk = kttest::MakeTempFolder("junk") + "/junk.mp3";
    ASSERT_TRUE(kttest::WriteAll(strJunk, junk));
    const QString strEmpty = kttest::MakeTempFolder("empty") + "/empty.ogg";
    ASSERT_TRUE(kttest::WriteAll(strEmpty, QByteArray()));
    // The third path is a file that does not exist. After each failed open the source has to
    // report size 0 and refuse a start second, a reset and a seek.
    for (const QString& s : {strJunk, strEmpty, kttest::DataRoot() + "/missing.flac"}) {
        auto pSrc = MakeSource(GetParam());
        EXPECT_EQ(pSrc->Open(s, nullptr, [] {}), E_FAIL) << qPrintable(s);
        EXPECT_EQ(pSrc->GetSize(), 0u);
        EXPECT_EQ(pSrc->SetStartSecond(1), E_FAIL);
        EXPECT_EQ(pSrc->ResetFile("x"), E_FAIL);
        EXPECT_EQ(pSrc->SeekToSecond(0), E_FAIL);
    }
}

TEST_P(DecodeBroken, TruncatedAndDamagedFilesEndCleanly)
{
    if (!audiotest::HaveFfmpeg()) {
        GTEST_SKIP() << "no ffmpeg program";
    }
    const QString strMp3 = DecodeFixtures::Sine("long.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 44100, 2, 10);
    const QString strWav = DecodeFixtures::Sine("long.wav", {"-c:a", "pcm_s16le"}, 44100, 2, 10);
    const QByteArray mp3 = kttest::ReadAll(strMp3);
    const QByteArray wav = kttest::ReadAll(strWav);
    ASSERT_GT(mp3.size(), 100000);
    const QString dir = kttest::MakeTempFolder("broken");

    struct Case {
        QString strName;
        QByteArray bytes;
        double fMinSeconds, fMaxSeconds;
        bool bError;  // must be reported as broken (short of what the file says, or errors)
    };
    QByteArray damaged = mp3;
    std::mt19937 rng(9);
    // Overwrites 20000 bytes from one third of the way in. At 128 kbit/s that is 16000 bytes a
    // second, so about 1.25 s of the 10 is hit; the lower bound of 6 s leaves room for the decoder
    // to find its place again.
    for (int i = damaged.size() / 3; i < damaged.size() / 3 + 20000; ++i)
        damaged[i] = static_cast<char>(rng());
    // The header says 10 s, the file holds 4 s.
    QByteArray cutWav = wav.left(44 + 4 * 176400);
    // A data size of almost 4 GB over one second of sound.
    QByteArray hugeWav = wav.left(44 + 176400);
    // The chunk's size field is the four bytes after its name, lowest byte first, so the values
    // below make 0xFFFFFFF0, or 4294967280 bytes.
    const int nData = hugeWav.indexOf("data");
    ASSERT_GT(nData, 0);
    hugeWav[nData + 4] = static_cast<char>(0xF0);
    hugeWav[nData + 5] = static_cast<char>(0xFF);
    hugeWav[nData + 6] = static_cast<char>(0xFF);
    hugeWav[nData + 7] = static_cast<char>(0xFF);
    // The MP3 cut to 4/10 of its bytes should hold about 4 of its 10 seconds. For the WAV files
    // the 0.01 s margin is 1764 bytes, which absorbs a header somewhat longer than 44 bytes. A
    // false last field means that the error state is not checked, not that it must be clear.
    const Case cases[] = {
        {"half.mp3", mp3.left(mp3.size() * 4 / 10), 3.5, 4.5, true},
        {"damaged.mp3", damaged, 6.0, 10.1, false},
        // FFmpeg already sizes these from the file, not from their header.
        {"cut.wav", cutWav, 3.99, 4.01, false},
        {"huge.wav", hugeWav, 0.99, 1.01, false},
    };
    for (const Case& c : cases) {
        const QString strPath = dir + "/" + c.strName;
        ASSERT_TRUE(kttest::WriteAll(strPath, c.bytes));
        auto pSrc = MakeSource(GetParam());
        ASSERT_EQ(pSrc->Open(strPath, nullptr, [] {}), S_OK) << qPrintable(c.strName);
        ASSERT_TRUE(DecodeToEnd(*pSrc)) << "decoding hung on " << qPrintable(c.strName);
        const double fSeconds = pSrc->GetWritePosition() / static_cast<double>(pSrc->GetFormat()->nAvgBytesPerSec);
        EXPECT_GE(fSeconds, c.fMinSeconds) << qPrintable(c.strName);
        EXPECT_LE(fSeconds, c.fMaxSeconds) << qPrintable(c.strName);
        // Once decoding has ended the size is what was really decoded, not what the file said.
        EXPECT_EQ(pSrc->GetSize(), pSrc->GetWritePosition()) << qPrintable(c.strName);
        EXPECT_EQ(pSrc->PollCompletion(), E_FAIL);
        if (c.bError) {
            EXPECT_TRUE(pSrc->EndedWithErrors()) << qPrintable(c.strName);
        }
    }
}

TEST_P(DecodeBroken, DeletingWhileDecodingDoesNotHang)
{
    if (!audiotest::HaveFfmpeg()) {
        GTEST_SKIP() << "no ffmpeg program";
    }
    const QString strPath = DecodeFixtures::Sine("minute.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, 44100, 2, 60);
    // The file lasts a minute so that decoding is likely to be still under way when the source is
    // destroyed. Here that happens right after one poll; the source after the loop goes through
    // StopWhenReady first. There is no time limit, so a hang would show as a test that doesn't
    // return.
    for (int i = 0; i < 3; ++i) {
        auto pSrc = MakeSource(GetParam());
        ASSERT_EQ(pSrc->Open(strPath, nullptr, [] {}), S_OK);
        pSrc->PollCompletion();
        pSrc.reset();
    }
    auto pSrc = MakeSource(GetParam());
    ASSERT_EQ(pSrc->Open(strPath, nullptr, [] {}), S_OK);
    EXPECT_EQ(pSrc->StopWhenReady(), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeBroken, ::testing::Values(Kind::Push, Kind::Pull));

class DecodeSeek : public ::testing::TestWithParam<Kind> {};

TEST_P(DecodeSeek, StartSecondAndLeadingSilence)
{
    if (!audiotest::HaveFfmpeg()) {
        GTEST_SKIP() << "no ffmpeg program";
    }
    const QString strPath = DecodeFixtures::Folder() + "/lead.wav";
    if (!QFile::exists(strPath)) {
        // Five seconds of sound: silence up to 2.5 s, then a 440 Hz tone. The first sound
        // therefore falls in second 2.
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "aevalsrc=if(gt(t\\,2.5)\\,0.5*sin(2*PI*440*t)\\,0):s=44100:d=5",
                               "-ac", "2", "-c:a", "pcm_s16le", strPath}));
    }
    // Bytes in one second of 44.1 kHz stereo with 16-bit samples: 176400.
    const DWORD b = 44100 * 4;
    {
        auto pSrc = MakeSource(GetParam());
        ASSERT_EQ(pSrc->Open(strPath, nullptr, [] {}), S_OK);
        ASSERT_EQ(pSrc->SetStartSecond(3), S_OK);
        // The start second set by hand wins over the detected one: the flag 0x100 alone would lead
        // to second 2, but the read position must be at second 3.
        ASSERT_EQ(pSrc->SeekToSecond(0x100), S_OK);
        EXPECT_EQ(pSrc->GetReadPosition(), 3 * b);
        EXPECT_GT(pSrc->GetWritePosition(), 3 * b);
    }
    // The low byte acts as a signed offset from the first sound at second 2: 0x00 stays at 2, 0xFF
    // is -1 and gives 1, and 0xFD is -3, which would give -1 and is held at 0.
    for (const auto& [dwFlags, nSecond] : std::vector<std::pair<DWORD, DWORD>>{{0x100, 2}, {0x1FF, 1}, {0x1FD, 0}}) {
        auto pSrc = MakeSource(GetParam());
        ASSERT_EQ(pSrc->Open(strPath, nullptr, [] {}), S_OK);
        ASSERT_EQ(pSrc->SeekToSecond(dwFlags), S_OK);
        EXPECT_EQ(pSrc->GetFirstSoundSecond(), 2);
        EXPECT_EQ(pSrc->GetReadPosition(), nSecond * b) << dwFlags;
    }
    {
        // A start beyond the end: the seek returns when decoding is over and reads give silence.
        auto pSrc = MakeSource(GetParam());
        ASSERT_EQ(pSrc->Open(strPath, nullptr, [] {}), S_OK);
        ASSERT_EQ(pSrc->SetStartSecond(30), S_OK);
        ASSERT_EQ(pSrc->SeekToSecond(0), S_OK);
        EXPECT_FALSE(pSrc->IsDecoding());
        EXPECT_GT(pSrc->GetReadPosition(), pSrc->GetWritePosition());
        // The buffer is filled with 0xAA and n starts at 1, so the checks show that Read itself
        // wrote the silence and the zero count.
        std::vector<BYTE> buf(8192, 0xAA);
        DWORD n = 1;
        pSrc->Read(buf.data(), 8192, &n);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(buf[100], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeSeek, ::testing::Values(Kind::Push, Kind::Pull));

}  // namespace
