// A song played through the sound source, the DSP chain at key 0 and tempo 0 and the streaming output
// gives exactly the samples ffmpeg decodes from the same file: none missing, no silence after the last
// one up to the device's period, a short file not stretched to the refill's quarter second.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "engines/audio/DsDecodeFile.h"
#include "engines/audio/SoundManager.h"
#include "platform/NullAudioDevice.h"
#include "tests/common/TestUtil.h"
#include "tests/engines/audio/AudioTestUtil.h"

namespace {

// The file's samples as ffmpeg decodes them (16-bit stereo at 44.1 kHz).
QByteArray FfmpegPcm(const QString& strPath)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-i", strPath, "-f", "s16le", "-acodec",
                                       "pcm_s16le", "-ac", "2", "-ar", "44100", "-"});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// The bytes the device played for the song, the timer ticking every 10 ms until the song stops.
QByteArray PlayedPcm(const QString& strPath)
{
    auto pDevice = std::make_unique<platform::NullAudioDevice>(false);
    platform::NullAudioDevice* pNull = pDevice.get();
    QByteArray played;
    pNull->SetOutputTap([&](const platform::AudioBuffer*, const BYTE* p, DWORD n) {
        played.append(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
    });
    CSoundManager manager;
    EXPECT_EQ(manager.Initialize(std::move(pDevice)), S_OK);
    auto pSource = std::make_unique<CDsDecodeFile>();
    if (FAILED(pSource->Open(strPath, nullptr, [] {})))
        return QByteArray();
    pSource->SeekToSecond(0);
    audiotest::WaitFor([&] { return !pSource->IsDecoding(); }, 30000);
    const WAVEFORMATEX wfx = *pSource->GetFormat();
    std::unique_ptr<CStreamingSound> pSound;
    EXPECT_EQ(manager.SetupStreaming(&pSound, std::move(pSource), nullptr, StreamingNotifySize(wfx)), S_OK);
    pSound->Reset();
    pSound->GetSource()->Processor().SetPitch(0);
    pSound->GetSource()->Processor().SetTempo(0);
    pSound->FillBufferWithSound(pSound->GetBuffer(0));
    pSound->Play(0, DSBPLAY_LOOPING);
    for (int n = 0; n < 100000 && !pSound->IsStopped(); ++n) {
        pNull->AdvanceMs(10);
        pSound->HandleWaveStreamNotification();
    }
    EXPECT_TRUE(pSound->IsStopped());
    return played;
}

}  // namespace

TEST(DecodedLength, ThePlayedSongEndsOnTheLastSampleFfmpegDecodes)
{
    if (!audiotest::HaveFfmpeg())
        GTEST_SKIP() << "no ffmpeg program";
    struct Case {
        const char* szName;
        double fSeconds;
        QStringList codecArgs;
    };
    // Lengths that end inside the device's 10 ms period, one under the refill's quarter second, and
    // a coded file whose decoder drops its own padding.
    const std::vector<Case> cases = {
        {"short.wav", 0.1234, {"-c:a", "pcm_s16le"}}, {"quarter.wav", 0.2567, {"-c:a", "pcm_s16le"}},
        {"odd.wav", 1.1755, {"-c:a", "pcm_s16le"}},   {"song.mp3", 2.3456, {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"song.flac", 1.0003, {"-c:a", "flac"}},
    };
    const QString strFolder = kttest::MakeTempFolder("decoded-length");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        const QString strPath = strFolder + u'/' + QString::fromLatin1(c.szName);
        ASSERT_TRUE(audiotest::RunFfmpeg(
            QStringList{"-f", "lavfi", "-i",
                        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(c.fSeconds), "-ac",
                        "2"} +
            c.codecArgs + QStringList{strPath}));
        const QByteArray want = FfmpegPcm(strPath);
        ASSERT_GT(want.size(), 0);
        const QByteArray got = PlayedPcm(strPath);
        EXPECT_EQ(got.size() / 4, want.size() / 4) << "frames played against ffmpeg's";
        EXPECT_TRUE(got.left(want.size()) == want) << "the samples differ";
    }
}
