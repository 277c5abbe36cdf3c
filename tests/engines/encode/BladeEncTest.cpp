// MP3 encoder: the ring, the chunking, and real MP3 output checked by decoding it again.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <cmath>

#include "engines/audio/AudioTestUtil.h"
#include "common/TestUtil.h"
#include "engines/encode/BladeEnc.h"
#include "platform/FfmpegDecoder.h"

namespace {

struct Opened {
    CBladeEnc enc;
    bool ok = false;
    explicit Opened(int nRate = 44100, const QString* pPath = nullptr, QString* pFinal = nullptr)
    {
        ok = enc.LoadEncoder() && enc.Open(2, nRate, 128, pPath, pFinal) == 1;
    }
};

// Dominant frequency from the rising zero crossings of the left channel.
double ZeroCrossingHz(const std::vector<BYTE>& pcm, int nRate, size_t nSkipFrames)
{
    const auto s = audiotest::ToSamples(pcm.data(), pcm.size());
    int nCross = 0;
    size_t nFrames = 0;
    for (size_t i = (nSkipFrames + 1) * 2; i < s.size(); i += 2, ++nFrames)
        if (s[i - 2] < 0 && s[i] >= 0)
            ++nCross;
    return nFrames ? nCross * static_cast<double>(nRate) / nFrames : 0;
}

}  // namespace

TEST(BladeEnc, MissingLibraryFailsToLoadAndOpenRefuses)
{
    CBladeEnc enc;
    EXPECT_FALSE(enc.LoadEncoder("libkt-no-such-encoder.so.0"));
    EXPECT_FALSE(enc.IsLoaded());
    EXPECT_EQ(enc.Open(2, 44100, 128), -1);
    enc.WritePcm(reinterpret_cast<const BYTE*>("abcd"), 4);
    EXPECT_EQ(enc.GetPendingBlocks(), 0u);
    EXPECT_EQ(enc.EncodeAvailable(), 0u);
    EXPECT_TRUE(enc.Close());
}

TEST(BladeEnc, RateOutsideMpeg1IsRefused)
{
    CBladeEnc enc;
    ASSERT_TRUE(enc.LoadEncoder());
    EXPECT_EQ(enc.Open(2, 22050, 128), -1);
    EXPECT_FALSE(enc.IsStreamOpen());
}

TEST(BladeEnc, Mp3PathNames)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/r/song", "/r/song.mp3"},         {"/r/song.MP3", "/r/song.MP3"},       {"/r/song.mp3", "/r/song.mp3"},
        {"/r/song.wav", "/r/song.wav.mp3"}, {"/r/song.mp3x", "/r/song.mp3x.mp3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBladeEnc::Mp3PathFor(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(BladeEnc, ChunksAndRingPositions)
{
    Opened o;
    ASSERT_TRUE(o.ok);
    const DWORD nChunk = o.enc.GetChunkSamples() * 2;
    EXPECT_EQ(nChunk, 1152u * 2 * 2);  // one MPEG-1 stereo frame of 16-bit samples
    EXPECT_GE(o.enc.GetMp3BufferSize(), 7200u);

    // Less than a chunk encodes nothing and stays pending.
    std::vector<BYTE> pcm = audiotest::ToBytes(audiotest::SineFrames(440, 44100, 1000, 2));
    o.enc.WritePcm(pcm.data(), static_cast<DWORD>(pcm.size()));
    EXPECT_EQ(o.enc.GetPendingBlocks(), 0u);
    std::vector<BYTE> out;
    EXPECT_EQ(o.enc.EncodeAvailable(&out), 0u);
    EXPECT_EQ(o.enc.GetReadPosition(), 0u);
    // Completing the chunk makes it encodable; the read position moves by exactly one chunk.
    o.enc.WritePcm(pcm.data(), static_cast<DWORD>(nChunk - pcm.size()));
    EXPECT_EQ(o.enc.GetPendingBlocks(), 1u);
    o.enc.EncodeAvailable(&out);
    EXPECT_EQ(o.enc.GetReadPosition(), nChunk);
    EXPECT_EQ(o.enc.GetPendingBlocks(), 0u);
}

TEST(BladeEnc, WriteToExactEndOfRingWrapsToZero)
{
    Opened o;
    ASSERT_TRUE(o.ok);
    std::vector<BYTE> big(CBladeEnc::kRingBytes - 4);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<BYTE>(i * 7);
    o.enc.WritePcm(big.data(), static_cast<DWORD>(big.size()));
    EXPECT_EQ(o.enc.GetWritePosition(), CBladeEnc::kRingBytes - 4);
    const BYTE tail[4] = {1, 2, 3, 4};
    o.enc.WritePcm(tail, 4);
    EXPECT_EQ(o.enc.GetWritePosition(), 0u);
    // Reading across the wrap returns the bytes in order.
    std::vector<BYTE> back(CBladeEnc::kRingBytes - 8);
    o.enc.ReadPcm(back.data(), static_cast<DWORD>(back.size()));
    BYTE last[12];
    o.enc.WritePcm(tail, 4);
    o.enc.ReadPcm(last, 8);
    EXPECT_EQ(0, std::memcmp(last, big.data() + big.size() - 4, 4));
    EXPECT_EQ(0, std::memcmp(last + 4, tail, 4));
    EXPECT_EQ(0, std::memcmp(back.data(), big.data(), back.size()));
}

TEST(BladeEnc, EncodesSineToFileThatDecodesBack)
{
    const QString strFolder = kttest::MakeTempFolder("blade");
    const QString strPath = strFolder + "/take.wav";
    QString strFinal;
    Opened o(44100, &strPath, &strFinal);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(strFinal, strPath + ".mp3");

    // Two seconds of 1 kHz, fed in odd-sized blocks as a recorder would.
    const auto pcm = audiotest::ToBytes(audiotest::SineFrames(1000, 44100, 88200, 2));
    std::vector<BYTE> live;
    DWORD nEncoded = 0;
    for (size_t i = 0; i < pcm.size(); i += 7000) {
        const DWORD n = static_cast<DWORD>(std::min<size_t>(7000, pcm.size() - i));
        o.enc.WritePcm(pcm.data() + i, n);
        nEncoded += o.enc.EncodeAvailable(&live);
    }
    EXPECT_GT(nEncoded, 20000u);  // about 128 kbit/s x 2 s = 32000 bytes
    EXPECT_EQ(live.size(), nEncoded);
    ASSERT_TRUE(o.enc.Close());

    const QByteArray file = kttest::ReadAll(strFinal);
    ASSERT_GE(file.size(), static_cast<int>(nEncoded));
    EXPECT_EQ(static_cast<unsigned char>(file[0]), 0xFF);  // a frame sync, no tag before it
    EXPECT_TRUE(file.contains("Info"));                    // the header frame of a constant-rate stream

    platform::FfmpegAudioDecoder dec;
    ASSERT_TRUE(dec.Open(strFinal)) << qPrintable(dec.GetLastError());
    EXPECT_EQ(dec.GetSampleRate(), 44100);
    EXPECT_EQ(dec.GetChannels(), 2);
    std::vector<BYTE> back;
    while (dec.Decode(back, 1 << 20) == platform::FfmpegAudioDecoder::Status::Data) {}
    const double fSeconds = back.size() / 4.0 / 44100;
    EXPECT_NEAR(fSeconds, 2.0, 0.1);
    EXPECT_NEAR(ZeroCrossingHz(back, 44100, 4410), 1000, 15);
}

TEST(BladeEnc, LiveStreamWithoutFileHandsBytesBack)
{
    Opened o(48000);
    ASSERT_TRUE(o.ok);
    EXPECT_TRUE(o.enc.GetOutputPath().isEmpty());
    const auto pcm = audiotest::ToBytes(audiotest::SineFrames(500, 48000, 48000, 2));
    o.enc.WritePcm(pcm.data(), static_cast<DWORD>(pcm.size()));
    std::vector<BYTE> live;
    const DWORD n = o.enc.EncodeAvailable(&live);
    EXPECT_EQ(n, live.size());
    ASSERT_GT(live.size(), 4u);
    // Every frame starts with a sync word: 0xFFF, MPEG-1 layer III.
    size_t nFrames = 0;
    for (size_t i = 0; i + 1 < live.size(); ++i)
        if (live[i] == 0xFF && (live[i + 1] & 0xFE) == 0xFA)
            ++nFrames;
    EXPECT_GE(nFrames, 30u);  // 48000 / 1152 = 41 chunks, the first few held by the encoder
    EXPECT_TRUE(o.enc.Close());
}
