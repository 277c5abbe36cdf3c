// The 10 ms sound timer tick of the assembled frame while a song plays: refill of the device buffer
// through the DSP chain, the pending settings and the position. The frame runs on the null sound
// device, stepped 10 ms at a time; each tick is timed alone. The counters give the 50th and 99th
// percentile and the worst tick, and the 99th percentile as a share of the 10 ms period.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engines/audio/StreamingSound.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "platform/NullAudioDevice.h"

namespace {

QApplication* App()
{
    return bench::App();
}

constexpr int kRate = 44100;

// A WAV file of music-like stereo sound.
QString SongFile(int nSeconds)
{
    static const QString path = [nSeconds] {
        const QString p = QDir::tempPath() +
                          QStringLiteral("/kt420-tickbench-%1.wav").arg(QCoreApplication::applicationPid());
        const std::vector<std::int16_t> s = bench::MusicLikeStereo(kRate, nSeconds);
        QByteArray wav;
        auto u32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
        const quint32 nData = static_cast<quint32>(s.size() * 2);
        wav.append("RIFF");
        u32(36 + nData);
        wav.append("WAVEfmt ");
        u32(16);
        u16(1);
        u16(2);
        u32(kRate);
        u32(kRate * 4);
        u16(4);
        u16(16);
        wav.append("data");
        u32(nData);
        wav.append(reinterpret_cast<const char*>(s.data()), static_cast<qsizetype>(nData));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write(wav);
        return p;
    }();
    return path;
}

class NoScreen : public IFrameScreen {
public:
    bool IsReady() const override { return false; }
    void RenderLayers(const CFrameLayers&) override {}
};

void BM_SoundTimerTick(benchmark::State& state)
{
    App();
    const QString strSong = SongFile(60);
    NoScreen screen;
    CSongList queue(LIST_ID_QUEUE);
    auto pFrame = std::make_unique<CMainFrame>();
    CMainFrame& f = *pFrame;
    // The benchmark is the sound timer.
    f.Clock().SetTimerActive(0);
    while (f.Clock().GetTimerBusy())
        QThread::msleep(1);
    auto pDevice = std::make_unique<platform::NullAudioDevice>(false);
    platform::NullAudioDevice* pNull = pDevice.get();
    if (f.InitDirectSound(std::move(pDevice)) != S_OK) {
        state.SkipWithError("no null sound device");
        return;
    }
    DWORD ms = 100000;
    f.Clock().SetNow([&ms] { return ms; });
    f.SetScreen(&screen);
    queue.SetServices(&f.ListServices());
    f.SetPlayList(&queue);
    f.SetQueueList(&queue);
    f.SetPitchSteps(static_cast<int>(state.range(0)));
    f.SetTempo(static_cast<float>(state.range(1)));
    if (f.OpenSoundFile(0, strSong, 0) != S_OK || f.PlaySoundFile(0) != S_OK) {
        state.SkipWithError("the song did not start");
        return;
    }
    CMediaSource* pHead = f.GetHead();
    for (int i = 0; i < 20000 && pHead->m_pSound->GetSource()->IsDecoding(); ++i)
        QThread::usleep(500);

    std::vector<double> ticks;
    for (auto _ : state) {
        // 40 s of play: 4000 ticks.
        for (int i = 0; i < 4000; ++i) {
            pNull->AdvanceMs(10);
            ms += 10;
            const auto t0 = std::chrono::steady_clock::now();
            f.OnVedoradavaTimer();
            ticks.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(ticks.begin(), ticks.end());
    auto at = [&](double q) { return ticks[std::min(ticks.size() - 1, static_cast<size_t>(q * ticks.size()))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["worst_us"] = ticks.back();
    state.counters["p99_percent_of_period"] = at(0.99) / 10000.0 * 100.0;
    f.SetScreen(nullptr);
    pFrame.reset();
}
BENCHMARK(BM_SoundTimerTick)
    ->ArgNames({"pitch", "tempo"})
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({-6, -25})
    ->Args({6, 50})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
