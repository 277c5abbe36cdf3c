// A song is heard to its last sample at every key and tempo, and at key 0 and tempo 0 exactly as the
// file holds it: the assembled frame plays a generated tone on the null device, and the test keeps
// every byte the device renders.
#include "PlaybackTestUtil.h"

#include <cmath>
#include <cstring>

using namespace frametest;

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 5.6;

// The PCM of a WAV file's data chunk.
QByteArray WavData(const QString& strPath)
{
    const QByteArray b = kttest::ReadAll(strPath);
    qsizetype i = 12;
    while (i + 8 <= b.size()) {
        quint32 n = 0;
        std::memcpy(&n, b.constData() + i + 4, 4);
        if (b.mid(i, 4) == "data")
            return b.mid(i + 8, n);
        i += 8 + n + (n & 1);
    }
    return {};
}

std::vector<std::int16_t> Samples(const QByteArray& b, qsizetype nFrom, qsizetype nBytes)
{
    std::vector<std::int16_t> v(static_cast<size_t>(std::max<qsizetype>(0, nBytes) / 2));
    if (!v.empty())
        std::memcpy(v.data(), b.constData() + nFrom, v.size() * 2);
    return v;
}

double Rms(const std::vector<std::int16_t>& v)
{
    double s = 0;
    for (auto x : v)
        s += static_cast<double>(x) * x;
    return v.empty() ? 0 : std::sqrt(s / v.size());
}

// The largest step between neighbouring samples of one channel.
int LargestStep(const std::vector<std::int16_t>& v)
{
    int nMax = 0;
    for (size_t i = 2; i < v.size(); i += 2)
        nMax = std::max(nMax, std::abs(v[i] - v[i - 2]));
    return nMax;
}

struct EndCase {
    const char* szName;
    int nKey;
    float fTempo;
    double fLength;    // rendered length over the file's
    int nKeyAt100ths;  // > 0: the key starts at 0 and changes to nKey at this position
};

class SongEnd : public FrameFixture, public ::testing::WithParamInterface<EndCase> {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        m_pDevice->SetOutputTap([this](const platform::AudioBuffer*, const BYTE* p, DWORD n) {
            m_rendered.append(reinterpret_cast<const char*>(p), n);
        });
    }
    QByteArray m_rendered;
};

TEST_P(SongEnd, EverySampleIsHeardAndNeutralIsUntouched)
{
    const EndCase& c = GetParam();
    const QString strSong = Song("tone.wav");
    ASSERT_TRUE(MakeTone(strSong, kSeconds, 440));
    const QByteArray pcm = WavData(strSong);
    ASSERT_EQ(pcm.size(), static_cast<qsizetype>(std::lround(kSeconds * kRate)) * 4);

    CMainFrame& f = *m_pFrame;
    f.SetVolumePos(0, 100);
    f.SetPitchSteps(c.nKeyAt100ths > 0 ? 0 : c.nKey);
    f.SetTempo(c.fTempo);
    ASSERT_EQ(f.OpenSoundFile(0, strSong, 0), S_OK);
    ASSERT_EQ(f.PlaySoundFile(0), S_OK);
    CMediaSource* pHead = f.GetHead();
    ASSERT_TRUE(pHead && pHead->m_pSound);
    // The fade-in is not under test: full volume from the first sample, so the device gets the
    // chain's samples unscaled.
    pHead->m_fFadeLevel = 1.0f;
    pHead->m_bFading = 0;
    f.ApplyVolume(pHead);

    CStreamingSound* pSound = pHead->m_pSound;
    if (c.nKeyAt100ths > 0) {
        ASSERT_TRUE(RunUntil([&] { return pHead->m_nPosition >= static_cast<DWORD>(c.nKeyAt100ths); }, 2000));
        f.SetPitchSteps(c.nKey);
    }
    ASSERT_TRUE(RunUntil([&] { return pSound->IsStopped(); }, 3000));
    const qsizetype nSound = static_cast<qsizetype>(pSound->GetSoundBytes());

    // The whole rendered song reached the device before the stop, and only silence after it.
    ASSERT_GE(m_rendered.size(), nSound);
    for (qsizetype i = nSound; i < m_rendered.size(); ++i)
        ASSERT_EQ(m_rendered[i], 0) << "sound after the end at byte " << i;
    // Stopped soon after the last sample was heard (two service intervals).
    EXPECT_LE(m_rendered.size() - nSound, 2 * 20 * kRate * 4 / 1000 + 4 * 441 * 4);

    const double fExpected = pcm.size() * c.fLength;
    EXPECT_NEAR(static_cast<double>(nSound), fExpected, 2048.0 * 4) << c.szName;
    // The song ends on sound, and so does what was heard: its last 100 ms are about as loud as the
    // tone (the stretch may place its last frames up to its 28 ms search window early).
    const auto tail = Samples(m_rendered, nSound - kRate / 10 * 4, kRate / 10 * 4);
    const double fTone = Rms(Samples(pcm, pcm.size() / 2, kRate / 10 * 4));
    EXPECT_GT(Rms(tail), 0.5 * fTone) << c.szName;
    const auto heard = Samples(m_rendered, 0, nSound);
    if (c.nKey == 0 && c.fTempo == 0) {
        ASSERT_EQ(nSound, pcm.size());
        EXPECT_EQ(0, std::memcmp(m_rendered.constData(), pcm.constData(), static_cast<size_t>(pcm.size())))
            << "key 0 and tempo 0 pass the song through unchanged";
    }
    // No click anywhere, including where a key change starts: no step much larger than the tone's
    // own largest step (raised by the key).
    const int nToneStep = LargestStep(Samples(pcm, 0, pcm.size()));
    EXPECT_LE(LargestStep(heard), 2 * nToneStep) << c.szName;
}

INSTANTIATE_TEST_SUITE_P(Table, SongEnd,
                         ::testing::Values(EndCase{"neutral", 0, 0.0f, 1.0, 0}, EndCase{"key+3", 3, 0.0f, 1.0, 0},
                                           EndCase{"tempo-25", 0, -25.0f, 4.0 / 3.0, 0},
                                           EndCase{"key-6 tempo+50", -6, 50.0f, 1.0 / 1.5, 0},
                                           EndCase{"key change after 2 s", 3, 0.0f, 1.0, 200}),
                         [](const auto& info) {
                             std::string s = info.param.szName;
                             for (char& ch : s)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s;
                         });

}  // namespace
