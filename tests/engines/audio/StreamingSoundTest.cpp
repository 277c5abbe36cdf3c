/*
 * Runs streaming playback, one-shot sounds and microphone capture on a null audio device and
 * compares the bytes that come out. In the fixture the device clock moves only when a test
 * advances it: Start resets, primes and plays a sound, Tick moves the clock and refills, and the
 * output tap gathers what was played in m_played. Capture runs the other way, from a test function
 * through the device's buffer into a ring. The test at the end uses a device that follows real
 * time instead.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engines/audio/SoundManager.h"
#include "engines/audio/WaveFile.h"
#include "platform/NullAudioDevice.h"
#include "tests/common/TestUtil.h"
#include "tests/engines/audio/AudioTestUtil.h"

using audiotest::CTestSource;
using audiotest::Pattern;

namespace {

constexpr DWORD kRate = 44100;

// A sound manager on a null device whose clock the test moves, with everything played collected.
class StreamingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // false leaves the clock to the test. The raw pointer is taken before the manager receives
        // ownership, and is good for as long as the manager keeps the device.
        auto pDevice = std::make_unique<platform::NullAudioDevice>(false);
        m_pDevice = pDevice.get();
        m_pDevice->SetOutputTap([this](const platform::AudioBuffer*, const BYTE* p, DWORD n) {
            m_played.insert(m_played.end(), p, p + n);
        });
        ASSERT_EQ(m_manager.Initialize(std::move(pDevice)), S_OK);
    }

    // Opens a streaming sound on a source made from pcm, reset, filled and playing (as a song starts).
    CStreamingSound* Start(std::unique_ptr<CTestSource> pSource, bool bPlay = true)
    {
        const DWORD dwNotify = StreamingNotifySize(*pSource->GetFormat());
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns a pointer.
        EXPECT_EQ(m_manager.SetupStreaming(&m_pSound, std::move(pSource), nullptr, dwNotify), S_OK);
        EXPECT_EQ(m_pSound->Reset(), S_OK);
        // Priming comes before Play, so the buffer already holds its four notify blocks when the
        // clock first moves.
        EXPECT_EQ(m_pSound->FillBufferWithSound(m_pSound->GetBuffer(0)), S_OK);
        if (bPlay) {
            EXPECT_EQ(m_pSound->Play(0, DSBPLAY_LOOPING), S_OK);
        }
        return m_pSound.get();
    }

    // The timer: 10 ms ticks, a refill on each.
    void Tick(int nTicks)
    {
        for (int i = 0; i < nTicks; ++i) {
            m_pDevice->AdvanceMs(10);
            // A failure here leaves Tick only; the calling test goes on.
            ASSERT_EQ(m_pSound->HandleWaveStreamNotification(), S_OK);
        }
    }

    static std::unique_ptr<CTestSource> Source(const std::vector<BYTE>& pcm, WORD nChannels = 2, WORD nBits = 16)
    {
        auto p = std::make_unique<CTestSource>();
        EXPECT_EQ(p->OpenPcm(pcm, kRate, nChannels, nBits), S_OK);
        return p;
    }

    platform::NullAudioDevice* m_pDevice = nullptr;
    CSoundManager m_manager;
    std::unique_ptr<CStreamingSound> m_pSound;
    std::vector<BYTE> m_played;
};

TEST_F(StreamingFixture, RefillsWholeQuarterSecondsAfterTheyArePlayed)
{
    auto pSrc = Source(Pattern(kRate * 4 * 5));
    pSrc->SetDspEnabled(false);
    CStreamingSound* s = Start(std::move(pSrc));
    CSoundFile* src = s->GetSource();
    const DWORD q = s->GetNotifySize();
    // A quarter of the 176400 bytes per second; Start has written four such blocks.
    ASSERT_EQ(q, 44100u);
    EXPECT_EQ(src->m_nBytesWritten, 4ull * q);
    // Less than a quarter second played: nothing happens.
    m_pDevice->AdvanceMs(240);
    ASSERT_EQ(s->HandleWaveStreamNotification(), S_OK);
    EXPECT_EQ(src->m_nBytesWritten, 4ull * q);
    m_pDevice->AdvanceMs(20);
    ASSERT_EQ(s->HandleWaveStreamNotification(), S_OK);
    EXPECT_EQ(src->m_nBytesWritten, 5ull * q);
    // With the chain off, output and source bytes match one for one, so both counts stand at five
    // blocks.
    EXPECT_EQ(src->GetReadPosition(), 5 * q);
}

TEST_F(StreamingFixture, ARefillStopsAtTheEndOfTheBufferAndContinuesAtZero)
{
    auto pSrc = Source(Pattern(kRate * 4 * 5));
    pSrc->SetDspEnabled(false);
    CStreamingSound* s = Start(std::move(pSrc));
    CSoundFile* src = s->GetSource();
    const DWORD q = s->GetNotifySize();
    // Three blocks are played and refilled: 4 + 3 = 7 written, and 7 mod 4 = 3.
    m_pDevice->AdvanceMs(750);
    s->HandleWaveStreamNotification();
    EXPECT_EQ(src->m_nBytesWritten % (4 * q), 3ull * q);  // write offset at the last block
    m_pDevice->AdvanceMs(500);                            // two blocks free, across the end
    s->HandleWaveStreamNotification();
    // At 1250 ms five blocks are played, so up to 5 + 4 = 9 may be written. The eighth ends the
    // buffer, and the ninth needs a second call because a refill does not cross the end.
    EXPECT_EQ(src->m_nBytesWritten, 8ull * q);  // only the last block
    s->HandleWaveStreamNotification();
    EXPECT_EQ(src->m_nBytesWritten, 9ull * q);  // then from offset 0
}

TEST_F(StreamingFixture, PlaysTheSourceExactlyThenStopsAtTheEnd)
{
    const auto pcm = Pattern(kRate * 4 * 3 + 10000);  // ends inside a block
    auto pSrc = Source(pcm);
    pSrc->SetDspEnabled(false);
    CStreamingSound* s = Start(std::move(pSrc));
    int nTicks = 0;
    // The limit of 1000 ticks, 10 s of device time, ends the loop if the sound never stops.
    while (!s->IsStopped() && nTicks < 1000) {
        Tick(1);
        ++nTicks;
    }
    ASSERT_TRUE(s->IsStopped());
    EXPECT_TRUE(s->IsSourceEnded());
    EXPECT_FALSE(s->IsSoundPlaying());
    EXPECT_LE(s->GetEndedRefills(), 4u);
    // Stopped within the song plus the buffer's second.
    EXPECT_LE(nTicks * 10, 3000 + 1000 + 300);
    // Every whole second of the song was heard, unchanged; the stop comes once the heard position
    // reaches the song's last whole second, and anything after the song is silence.
    ASSERT_GE(m_played.size(), 3u * kRate * 4);
    // Playback may stop before the 10000 bytes past the third second are heard, so only the common
    // length is compared.
    const size_t nCompare = std::min(m_played.size(), pcm.size());
    EXPECT_EQ(0, std::memcmp(m_played.data(), pcm.data(), nCompare));
    for (size_t i = pcm.size(); i < m_played.size(); ++i)
        ASSERT_EQ(m_played[i], 0) << "silence after the end at " << i;
}

// Unsigned 8-bit samples have their middle at 0x80, so zero padding would be a full negative swing
// and not silence.
TEST_F(StreamingFixture, EightBitSourcesPadWith0x80)
{
    auto pSrc = std::make_unique<CTestSource>();
    ASSERT_EQ(pSrc->OpenPcm(std::vector<BYTE>(30000, 0x10), kRate, 1, 8), S_OK);
    pSrc->SetDspEnabled(false);
    CStreamingSound* s = Start(std::move(pSrc));
    void* p1 = nullptr;
    DWORD n1 = 0;
    // The flag asks for the whole buffer despite the zero length. Only the priming fill is
    // checked, since the clock has not moved.
    ASSERT_EQ(s->GetBuffer(0)->Lock(0, 0, &p1, &n1, nullptr, nullptr, platform::kAudioLockEntireBuffer), S_OK);
    const auto* b = static_cast<const BYTE*>(p1);
    EXPECT_EQ(b[29999], 0x10);
    EXPECT_EQ(b[30000], 0x80);
    EXPECT_EQ(b[n1 - 1], 0x80);
    s->GetBuffer(0)->Unlock(p1, n1, nullptr, 0);
}

struct PositionCase {
    float fTempo;
    float fPitch;
};

class StreamingPosition : public StreamingFixture, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(StreamingPosition, PositionFollowsTheSongAtAnyTempo)
{
    const auto& c = GetParam();
    auto pSrc = Source(audiotest::ToBytes(audiotest::SineFrames(440, kRate, kRate * 40, 2)));
    // The chain is left on, because tempo and pitch have no effect with it off.
    pSrc->Processor().SetTempo(c.fTempo);
    pSrc->Processor().SetPitch(c.fPitch);
    CStreamingSound* s = Start(std::move(pSrc));
    CSoundFile* src = s->GetSource();
    // Only tempo enters the factor: pitch must not move the position. At -25 % 20 s of output are
    // 15 s of song; at 50 % they are 30 s, still inside the 40 s source.
    const double fFactor = 1.0 + c.fTempo / 100.0;
    for (int nSeconds = 2; nSeconds <= 20; nSeconds += 6) {
        // Two seconds first, then six more each round, to match 2, 8, 14 and 20.
        Tick(nSeconds == 2 ? 200 : 600);
        src->UpdateHeardPosition();
        const double fSong = src->GetPosition100ths() / 100.0;
        // Heard now: nSeconds of output, which is nSeconds x tempo of the song.
        EXPECT_NEAR(fSong, nSeconds * fFactor, 0.35) << "after " << nSeconds << " s of output";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, StreamingPosition,
                         ::testing::Values(PositionCase{0, 0}, PositionCase{-25, 0}, PositionCase{50, 0},
                                           PositionCase{20, 3}, PositionCase{-25, -6}));

TEST_F(StreamingFixture, VolumeIsInHundredthsOfADecibel)
{
    std::vector<std::int16_t> loud(kRate * 2 * 2, 16000);
    auto pSrc = Source(audiotest::ToBytes(loud));
    pSrc->SetDspEnabled(false);
    CStreamingSound* s = Start(std::move(pSrc), false);
    // Set before Play so that the first samples are already scaled: 10^(-6.02 / 20) is about 0.5,
    // so 16000 becomes about 8000.
    ASSERT_EQ(s->GetBuffer(0)->SetVolume(-602), S_OK);  // half amplitude
    ASSERT_EQ(s->Play(0, DSBPLAY_LOOPING), S_OK);
    Tick(10);
    ASSERT_FALSE(m_played.empty());
    const auto v = audiotest::ToSamples(m_played.data(), m_played.size());
    EXPECT_NEAR(v[100], 8000, 20);
    // -10000 is the lowest value taken and gives silence. m_played is cleared after it is set, so
    // that w holds nothing louder from before.
    EXPECT_EQ(s->GetBuffer(0)->SetVolume(-10001), E_INVALIDARG);
    s->GetBuffer(0)->SetVolume(-10000);
    m_played.clear();
    Tick(5);
    const auto w = audiotest::ToSamples(m_played.data(), m_played.size());
    EXPECT_EQ(w[10], 0);
}

TEST_F(StreamingFixture, NotificationWavPlaysOnceAndStops)
{
    const QString strPath = kttest::MakeTempFolder("notify") + "/ding.wav";
    const WAVEFORMATEX wfx = platform::MakePcmFormat(22050, 1, 16);
    const auto pcm = audiotest::ToBytes(audiotest::SineFrames(880, 22050, 5000, 1));
    {
        // The inner scope destroys the writer, so the file is complete before CreateSound opens
        // it.
        CWaveFile w;
        ASSERT_EQ(w.Open(strPath, &wfx, WAVEFILE_WRITE), S_OK);
        DWORD n = 0;
        ASSERT_EQ(w.Write(static_cast<DWORD>(pcm.size()), pcm.data(), &n), S_OK);
    }
    std::unique_ptr<CSound> pSound;
    ASSERT_EQ(m_manager.CreateSound(&pSound, strPath), S_OK);
    EXPECT_EQ(pSound->GetCreationFlags(), DSBCAPS_GLOBALFOCUS);
    EXPECT_EQ(pSound->GetBufferSize(), pcm.size());
    // No looping flag, so the 5000 samples, about 227 ms at 22050 Hz, end well inside the 1000 ms
    // that follow.
    ASSERT_EQ(pSound->Play(0, 0), S_OK);
    EXPECT_TRUE(pSound->IsSoundPlaying());
    m_pDevice->AdvanceMs(1000);
    EXPECT_FALSE(pSound->IsSoundPlaying());
    // The sound and nothing after it: the device's period ends with the sound.
    ASSERT_EQ(m_played.size(), pcm.size());
    EXPECT_EQ(0, std::memcmp(m_played.data(), pcm.data(), pcm.size()));
}

TEST_F(StreamingFixture, CreateSoundRefusesMissingAndEmptyFiles)
{
    std::unique_ptr<CSound> pSound;
    EXPECT_EQ(m_manager.CreateSound(&pSound, QString()), E_INVALIDARG);
    EXPECT_EQ(m_manager.CreateSound(nullptr, "x.wav"), E_INVALIDARG);
    EXPECT_TRUE(FAILED(m_manager.CreateSound(&pSound, kttest::DataRoot() + "/missing.wav")));
    const QString strEmpty = kttest::MakeTempFolder("empty") + "/empty.wav";
    const WAVEFORMATEX wfx = platform::MakePcmFormat(22050, 1, 16);
    {
        CWaveFile w;
        // Opened for writing but given no data, so the file has a format and no sound. CreateSound
        // must fail and leave the pointer null.
        ASSERT_EQ(w.Open(strEmpty, &wfx, WAVEFILE_WRITE), S_OK);
    }
    EXPECT_EQ(m_manager.CreateSound(&pSound, strEmpty), E_FAIL);
    EXPECT_EQ(pSound, nullptr);
}

TEST_F(StreamingFixture, UninitialisedManagerAndStreamFail)
{
    CSoundManager none;
    EXPECT_EQ(none.SetPrimaryBufferFormat(2, 44100, 16), CO_E_NOTINITIALIZED);
    std::unique_ptr<CSoundCapture> pCap;
    const WAVEFORMATEX wfx = platform::MakePcmFormat(44100, 2, 16);
    EXPECT_EQ(none.CreateCaptureBuffer(&pCap, &wfx, 44100, [] {}), CO_E_NOTINITIALIZED);
    std::unique_ptr<CStreamingSound> p;
    // m_manager is initialised, so this error comes from the null source.
    EXPECT_EQ(m_manager.SetupStreaming(&p, nullptr, nullptr, 44100), E_INVALIDARG);
    EXPECT_EQ(m_manager.SetPrimaryBufferFormat(1, 8000, 8), S_OK);
}

TEST_F(StreamingFixture, MicrophoneIsCapturedIntoTheRing)
{
    std::atomic<DWORD> nCounter{0};
    m_pDevice->SetCaptureSource([&](const WAVEFORMATEX&, BYTE* p, DWORD n) {
        // Each byte carries its place in the stream modulo 256. A lost or repeated block would
        // shift the pattern by 44100 mod 256 = 68 and show up in the final comparison.
        for (DWORD i = 0; i < n; ++i)
            p[i] = static_cast<BYTE>(nCounter++ & 0xFF);
    });
    const WAVEFORMATEX wfx = platform::MakePcmFormat(kRate, 2, 16);
    const DWORD q = StreamingNotifySize(wfx);
    std::atomic<int> nEvents{0};
    std::unique_ptr<CSoundCapture> pCap;
    ASSERT_EQ(m_manager.CreateCaptureBuffer(&pCap, &wfx, q, [&] { ++nEvents; }), S_OK);
    EXPECT_EQ(pCap->GetRing()->GetSize(), 16 * q);
    ASSERT_EQ(pCap->Start(), S_OK);
    m_pDevice->AdvanceMs(200);
    // 200 ms is 35280 bytes, under the 44100 of a block. 1 is S_FALSE, a success code that here
    // says nothing was taken.
    EXPECT_EQ(pCap->ReadCaptured(), 1);  // less than a notify block
    EXPECT_EQ(nEvents.load(), 0);
    m_pDevice->AdvanceMs(400);  // 0.6 s: two whole blocks
    // 0.6 s is 105840 bytes: two blocks count, and the remaining 17640 bytes wait for the third.
    EXPECT_EQ(nEvents.load(), 2);
    EXPECT_EQ(pCap->ReadCaptured(), S_OK);
    EXPECT_EQ(pCap->GetNextOffset(), 2 * q);
    m_pDevice->AdvanceMs(700);  // 1.3 s: the capture cursor wrapped
    EXPECT_EQ(nEvents.load(), 5);
    EXPECT_EQ(pCap->ReadCaptured(), S_OK);
    // Five blocks are taken in all; with four to the capture buffer the next offset is (5 mod 4) x
    // q.
    EXPECT_EQ(pCap->GetNextOffset(), q);
    EXPECT_EQ(pCap->Stop(), S_OK);  // nothing whole left to take
    std::vector<BYTE> got(16 * q);
    DWORD n = 0;
    ASSERT_EQ(pCap->GetRing()->Read(got.data(), 16 * q, &n), S_OK);
    ASSERT_EQ(n, 5 * q);
    for (DWORD i = 0; i < n; ++i)
        ASSERT_EQ(got[i], static_cast<BYTE>(i & 0xFF)) << i;
}

TEST_F(StreamingFixture, ARestartAfterDiscardingReadsOnlyWhatCameAfterIt)
{
    // Bytes captured before the stop are 1, after the restart 2.
    std::atomic<BYTE> nMark{1};
    m_pDevice->SetCaptureSource([&](const WAVEFORMATEX&, BYTE* p, DWORD n) { std::memset(p, nMark.load(), n); });
    const WAVEFORMATEX wfx = platform::MakePcmFormat(kRate, 2, 16);
    const DWORD q = StreamingNotifySize(wfx);
    std::unique_ptr<CSoundCapture> pCap;
    ASSERT_EQ(m_manager.CreateCaptureBuffer(&pCap, &wfx, q, [] {}), S_OK);
    ASSERT_EQ(pCap->Start(), S_OK);
    m_pDevice->AdvanceMs(400);  // one whole block and most of the next, which the stop leaves unread
    ASSERT_EQ(pCap->Stop(), S_OK);
    // Old bytes sit in two places: the whole block already in the ring, and 70560 - 44100 = 26460
    // bytes still in the capture buffer. Both must go, or a byte of 1 could turn up after the
    // restart.
    pCap->GetRing()->Reset();
    pCap->DiscardUnread();
    nMark = 2;
    ASSERT_EQ(pCap->Start(), S_OK);
    m_pDevice->AdvanceMs(300);
    ASSERT_EQ(pCap->ReadCaptured(), S_OK);
    std::vector<BYTE> got(16 * q);
    DWORD n = 0;
    ASSERT_EQ(pCap->GetRing()->Read(got.data(), 16 * q, &n), S_OK);
    ASSERT_EQ(n, q);
    EXPECT_EQ(std::count(got.begin(), got.begin() + n, BYTE{1}), 0);
}

}  // namespace

namespace {

TEST(NullAudioDeviceRealTime, PlayCursorFollowsTheWallClock)
{
    platform::NullAudioDevice dev(true);
    std::unique_ptr<platform::AudioBuffer> p;
    const WAVEFORMATEX wfx = platform::MakePcmFormat(8000, 1, 16);
    ASSERT_EQ(dev.CreateBuffer(wfx, 16000, &p), S_OK);
    // Starts at 1 so that reading 0 shows the position was written.
    DWORD dwPlay = 1;
    p->GetCurrentPosition(&dwPlay, nullptr);
    EXPECT_EQ(dwPlay, 0u);
    ASSERT_EQ(p->Play(platform::kAudioPlayLooping), S_OK);
    // The 10 s limit is far above the time needed, so that a busy machine does not fail the test.
    EXPECT_TRUE(audiotest::WaitFor([&] { return p->GetTotalBytes() >= 1600; }, 10000));  // 100 ms of sound
    p->Stop();
    // A block already being rendered when Stop came may still count; after that nothing moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const ULONGLONG n = p->GetTotalBytes();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(p->GetTotalBytes(), n);  // a stopped buffer stands still
}

}  // namespace
