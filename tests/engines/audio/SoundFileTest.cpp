/*
 * Checks the byte ring and the decoded-sound store by feeding them known bytes and comparing what
 * comes back. The store tests open a CTestSource on PCM and read it raw, through the processing
 * chain, or with Read, which also feeds the tap ring and the live sink. The index tests map
 * seconds of output to byte offsets in the song and check the position derived from them. The seek
 * tests store sound in small blocks and check where the read position lands.
 */
#include <gtest/gtest.h>

#include "engines/audio/PcmRing.h"
#include "tests/engines/audio/AudioTestUtil.h"

using audiotest::CTestSource;
using audiotest::Pattern;

namespace {

constexpr DWORD kRate = 44100;
// Bytes per second of 16-bit stereo: 44100 x 4 = 176400. A byte position divided by it gives the
// second.
constexpr DWORD kAvg = kRate * 4;

TEST(PcmRing, WrapsAndNeverMovesTheReadPosition)
{
    CPcmRing ring(10);
    BYTE out[16] = {};
    // Starts at 99 so that the zero checked below shows that a failing Read still writes the
    // count.
    DWORD n = 99;
    EXPECT_EQ(ring.Read(out, 16, &n), E_FAIL);
    EXPECT_EQ(n, 0u);
    const BYTE a[] = {1, 2, 3, 4, 5, 6, 7};
    ring.Write(7, a);
    EXPECT_EQ(ring.Read(out, 4, &n), S_OK);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 4);
    const BYTE b[] = {8, 9, 10, 11, 12};
    ring.Write(5, b);  // wraps at the end
    // 7 + 5 = 12, less the size 10, gives 2. Three bytes were still unread, so 3 + 5 = 8 fit and
    // nothing is lost.
    EXPECT_EQ(ring.GetWritePosition(), 2u);
    EXPECT_EQ(ring.Read(out, 16, &n), S_OK);
    ASSERT_EQ(n, 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], 5 + i);
    // A writer that runs ahead overwrites unread data; the read position stays where it was.
    const BYTE c[] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    ring.Write(10, c);
    EXPECT_EQ(ring.GetReadPosition(), 2u);
    ring.Reset();
    EXPECT_EQ(ring.Read(out, 16, &n), E_FAIL);
}

TEST(SoundFileStore, ReadPastTheEndPadsAndSetsTheEndFlag)
{
    CTestSource src;
    const auto pcm = Pattern(10000);
    ASSERT_EQ(src.OpenPcm(pcm, kRate, 2, 16), S_OK);
    src.SetDspEnabled(false);
    std::vector<BYTE> buf(12000, 0xEE);
    // Raw reads return what there is.
    EXPECT_EQ(src.ReadDecoded(buf.data(), 12000), 10000u);
    EXPECT_EQ(0, std::memcmp(buf.data(), pcm.data(), 10000));
    EXPECT_EQ(src.ReadDecoded(buf.data(), 100), 0u);

    // Through the chain: the remainder, then zero padding, then only padding.
    CTestSource src2;
    ASSERT_EQ(src2.OpenPcm(pcm, kRate, 2, 16), S_OK);
    src2.SetDspEnabled(true);
    // With 0xEE everywhere, a zero found later can only come from the call itself.
    std::fill(buf.begin(), buf.end(), 0xEE);
    const DWORD n = src2.ReadProcessed(buf.data(), 12000);
    EXPECT_TRUE(src2.IsEnded());
    // The count has only an upper bound here; wherever the chain's output stops, the rest of the
    // 12000 bytes must be zero.
    EXPECT_LE(n, 10000u);
    for (DWORD i = n; i < 12000; ++i)
        ASSERT_EQ(buf[i], 0) << i;
    std::fill(buf.begin(), buf.end(), 0xEE);
    EXPECT_EQ(src2.ReadProcessed(buf.data(), 4000), 0u);
    for (DWORD i = 0; i < 4000; ++i)
        ASSERT_EQ(buf[i], 0);
}

TEST(SoundFileStore, AppendIsCutAtCapacity)
{
    CTestSource src;
    ASSERT_EQ(src.OpenPcm({}, kRate, 2, 16, 1000), S_OK);
    const auto block = Pattern(600);
    EXPECT_EQ(src.AppendDecoded(block.data(), 600), 600u);
    // 600 of 1000 bytes are taken, so 400 still fit; after that the store takes 0.
    EXPECT_EQ(src.AppendDecoded(block.data(), 600), 400u);
    EXPECT_EQ(src.AppendDecoded(block.data(), 600), 0u);
    EXPECT_EQ(src.GetWritePosition(), 1000u);
}

TEST(SoundFileStore, DspFlagClearedGivesDecodedPcmUnchanged)
{
    CTestSource src;
    const auto pcm = audiotest::ToBytes(audiotest::SineFrames(440, kRate, kRate, 2));
    ASSERT_EQ(src.OpenPcm(pcm, kRate, 2, 16), S_OK);
    // Settings that would change the sound are made first, so that equal bytes prove the chain is
    // bypassed and not merely neutral.
    src.Processor().SetPitch(5);
    src.Processor().SetTempo(30);
    src.Processor().SetEqualizerEnabled(true);
    src.SetDspEnabled(false);
    std::vector<BYTE> buf(pcm.size());
    DWORD n = 0;
    ASSERT_EQ(src.Read(buf.data(), static_cast<DWORD>(buf.size()), &n), S_OK);
    EXPECT_EQ(n, pcm.size());
    EXPECT_TRUE(buf == pcm);
}

TEST(SoundFileStore, ReadFeedsTheTapRing)
{
    CTestSource src;
    const auto pcm = Pattern(8000);
    ASSERT_EQ(src.OpenPcm(pcm, kRate, 2, 16), S_OK);
    src.SetDspEnabled(false);
    src.SetTapRing(std::make_unique<CPcmRing>(16000));
    std::vector<BYTE> buf(3000);
    DWORD n = 0;
    src.Read(buf.data(), 3000, &n);
    std::vector<BYTE> tap(16000);
    DWORD nTap = 0;
    ASSERT_EQ(src.GetTapRing()->Read(tap.data(), 16000, &nTap), S_OK);
    EXPECT_EQ(nTap, 3000u);
    EXPECT_EQ(0, std::memcmp(tap.data(), pcm.data(), 3000));
}

class RecordingSink : public ILiveAudioSink {
public:
    void SendLiveAudio(const BYTE* p, DWORD n) override { bytes.insert(bytes.end(), p, p + n); }
    std::vector<BYTE> bytes;
};

TEST(SoundFileStore, ReadPassesBlocksToTheLiveSinkUntilCleared)
{
    CTestSource src;
    const auto pcm = Pattern(8000);
    ASSERT_EQ(src.OpenPcm(pcm, kRate, 2, 16), S_OK);
    src.SetDspEnabled(false);
    RecordingSink sink;
    src.SetLiveSink(&sink);
    std::vector<BYTE> buf(2000);
    DWORD n = 0;
    src.Read(buf.data(), 2000, &n);
    // sink is declared after src and so destroyed before it; the pointer is taken back while both
    // exist. The second read must leave the sink at 2000 bytes.
    src.SetLiveSink(nullptr);
    src.Read(buf.data(), 2000, &n);
    ASSERT_EQ(sink.bytes.size(), 2000u);
    EXPECT_EQ(0, std::memcmp(sink.bytes.data(), pcm.data(), 2000));
}

struct FirstSoundCase {
    int nLeft;
    int nRight;
    bool bFound;
};

class SoundFileFirstSound : public ::testing::TestWithParam<FirstSoundCase> {};

TEST_P(SoundFileFirstSound, OnlyTheFirstChannelCounts)
{
    const auto& c = GetParam();
    CTestSource src;
    // Three silent seconds are stored, so the write position of 3 x kAvg puts the next block at
    // second 3. The block itself is only examined, not appended.
    ASSERT_EQ(src.OpenPcm(std::vector<BYTE>(kAvg * 3, 0), kRate, 2, 16, kAvg * 10), S_OK);
    std::vector<std::int16_t> block(2 * 1000);
    for (int i = 0; i < 1000; ++i) {
        block[2 * i] = static_cast<std::int16_t>((i & 1) ? c.nLeft : -c.nLeft);
        block[2 * i + 1] = static_cast<std::int16_t>((i & 1) ? c.nRight : -c.nRight);
    }
    const auto bytes = audiotest::ToBytes(block);
    EXPECT_EQ(src.DetectFirstSound(bytes.data(), static_cast<DWORD>(bytes.size())), c.bFound ? 1 : 0);
    // The second at which this block will be stored.
    EXPECT_EQ(src.GetFirstSoundSecond(), c.bFound ? 3 : -1);
}

// 256 against 257 fixes the limit: the left sample must exceed 256. A right channel at 30000 is
// ignored while the left is at 100.
INSTANTIATE_TEST_SUITE_P(Table, SoundFileFirstSound,
                         ::testing::Values(FirstSoundCase{256, 0, false}, FirstSoundCase{100, 30000, false},
                                           FirstSoundCase{257, 0, true}, FirstSoundCase{20000, 20000, true}));

TEST(SoundFileIndex, MissingEntriesAreInterpolated)
{
    CTestSource src;
    ASSERT_EQ(src.OpenPcm(Pattern(kAvg), kRate, 2, 16), S_OK);
    src.SetSecondIndex(0, 1000);
    src.SetSecondIndex(1, 2000);
    src.SetSecondIndex(3, 6000);  // two seconds after the previous entry
    // Second 2 lies halfway between the entries for 1 and 3: (2000 + 6000) / 2 = 4000. Second 4
    // has no later entry to interpolate towards, so it stays unknown.
    EXPECT_EQ(src.GetSecondIndex(2), 4000u);
    EXPECT_EQ(src.GetSecondIndex(3), 6000u);
    EXPECT_EQ(src.GetSecondIndex(4), CSoundFile::kUnknownEntry);
    src.SetSecondIndex(7, 6000 + 4 * 999);
    EXPECT_EQ(src.GetSecondIndex(5), 6000u + 999 * 2);
}

TEST(SoundFileIndex, OutputsPastOneHourStayInTheIndex)
{
    CTestSource src;
    ASSERT_EQ(src.OpenPcm(Pattern(kAvg), kRate, 2, 16), S_OK);
    // Tempo -25 % stretches a 70-minute song to over 93 minutes of output.
    const DWORD nOutSeconds = 93 * 60;
    src.SetSecondIndex(0, 0);
    src.SetSecondIndex(nOutSeconds, 70u * 60 * kAvg);
    src.SetSecondIndex(nOutSeconds + 1, 70u * 60 * kAvg + kAvg * 3 / 4);
    EXPECT_EQ(src.GetSecondIndex(nOutSeconds + 2), CSoundFile::kUnknownEntry);
    EXPECT_NE(src.GetSecondIndex(3600), CSoundFile::kUnknownEntry);
    // Half a second past the entry for 5580, so half of the 3/4 step is added, which is 3/8 of a
    // second. That is 37.5 hundredths, cut to 37.
    src.m_nBytesPlayed = static_cast<ULONGLONG>(nOutSeconds) * kAvg + kAvg / 2;
    const DWORD nHeard = src.UpdateHeardPosition();
    EXPECT_EQ(nHeard, 70u * 60 * kAvg + kAvg * 3 / 8);
    EXPECT_EQ(src.GetPosition100ths(), 70 * 60 * 100 + 37);
}

TEST(SoundFileIndex, NoEntryMeansPositionZero)
{
    CTestSource src;
    ASSERT_EQ(src.OpenPcm(Pattern(kAvg), kRate, 2, 16), S_OK);
    src.m_nBytesPlayed = 5 * kAvg;
    EXPECT_EQ(src.UpdateHeardPosition(), 0u);
    EXPECT_EQ(src.GetPosition100ths(), 0);
}

struct SeekCase {
    int nStartSecond;  // -1 none
    DWORD dwFlags;
    int nFirstSound;  // second of the first sound, -1 none
    DWORD nExpectedSecond;
};

class SoundFileSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(SoundFileSeek, SetsTheReadPosition)
{
    const auto& c = GetParam();
    CTestSource src;
    std::vector<BYTE> pcm(kAvg * 6, 0);
    if (c.nFirstSound >= 0)
        for (size_t i = static_cast<size_t>(c.nFirstSound) * kAvg; i < pcm.size(); i += 2)
            pcm[i + 1] = 0x40;  // 0x4000: loud
    ASSERT_EQ(src.OpenPcm({}, kRate, 2, 16, static_cast<DWORD>(pcm.size())), S_OK);
    // 24 quarter-second blocks fill the store exactly. Detection takes the current write position
    // as the block's time, so it runs before the append that moves it.
    for (size_t pos = 0; pos < pcm.size(); pos += kAvg / 4) {
        src.DetectFirstSound(pcm.data() + pos, kAvg / 4);
        src.AppendDecoded(pcm.data() + pos, kAvg / 4);
    }
    if (c.nStartSecond >= 0)
        src.SetStartSecond(c.nStartSecond);
    ASSERT_EQ(src.SeekToSecond(c.dwFlags), S_OK);
    EXPECT_EQ(src.GetReadPosition(), c.nExpectedSecond * kAvg);
    EXPECT_EQ(src.GetPendingStartSecond(), -1);
}

TEST(SoundFileSeekStall, ADecoderWithoutProgressDoesNotHoldTheSeek)
{
    CTestSource src;
    ASSERT_EQ(src.OpenPcm({}, kRate, 2, 16, kAvg * 4), S_OK);
    // Nothing is stored and nothing will be, so second 2 never becomes available. The seek waits
    // out the 200 ms limit, yet still succeeds and sets the position to 352800. The wide upper
    // bound leaves room for a slow machine.
    src.SetStuckDecoding(true);
    src.SetSeekStallLimit(200);
    src.SetStartSecond(2);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(src.SeekToSecond(0), S_OK);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 200);
    EXPECT_LT(ms, 20000);
    EXPECT_EQ(src.GetReadPosition(), 2 * kAvg);
}

// A start second wins over the first sound, and without 0x100 the first sound is not used. The low
// byte acts as a signed offset in seconds: 0xFF gives 2 - 1 = 1, 0xFD gives 2 - 3 = -1, which is
// raised to 0, and 0x02 gives 4. With no sound found, -1 itself enters the sum, so -1 + 3 = 2.
INSTANTIATE_TEST_SUITE_P(Table, SoundFileSeek,
                         ::testing::Values(SeekCase{-1, 0, 2, 0}, SeekCase{3, 0x100, 2, 3}, SeekCase{-1, 0x100, 2, 2},
                                           SeekCase{-1, 0x100 | 0xFF, 2, 1}, SeekCase{-1, 0x100 | 0xFD, 2, 0},
                                           SeekCase{-1, 0x100 | 0x02, 2, 4}, SeekCase{-1, 0x100, -1, 0},
                                           SeekCase{-1, 0x100 | 0x03, -1, 2}));

}  // namespace
