// Score display costs: building the model of a long melody, one tracking step of the score control
// (the decode-and-render thread's call on every tick) and a whole song's steps with systems and
// lyric lines drawn as they fall due.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

#include "score/MelodyScore.h"
#include "score/ScoreCtrl.h"

namespace {

std::unique_ptr<CMelodyScore> LongSong(int measures)
{
    auto s = std::make_unique<CMelodyScore>(480);
    s->AddKeySignature(0, 2, 0);
    s->AddTimeSignature(0, 48, 4, 2);
    s->AddTempo(0, 12000);
    s->ComputeTempoTimes(measures * 1920);
    s->SelectNoteTrack(0);
    s->SelectLyricTrack(0);
    static const int pattern[][2] = {{0, 240},    {240, 120},  {360, 120},  {480, 480}, {960, 160},
                                     {1120, 160}, {1280, 160}, {1440, 360}, {1800, 120}};
    for (int m = 0; m < measures; ++m)
        for (int i = 0; i < 9; ++i) {
            const int tick = m * 1920 + pattern[i][0];
            s->AddNote(tick, 0x90, 62 + (m * 3 + i * 5) % 17, 100, pattern[i][1]);
            if (i % 2 == 0)
                s->AddSyllable(m, pattern[i][0] / 10, 1, i == 8 ? QByteArray(" word\r") : QByteArray(" la"));
        }
    s->SplitLyricLinesMid(0);
    tagScoreSongInfo info;
    info.nEndTick = measures * 1920;
    info.nEndTime = s->PositionToTime(measures * 192);
    info.nStartMeasureTicks = 1920;
    info.nCodePage = 1252;
    info.strTitle = QStringLiteral("Bench");
    s->Build(info);
    return s;
}

void BM_BuildModel(benchmark::State& state)
{
    for (auto _ : state) {
        auto s = LongSong(int(state.range(0)));
        benchmark::DoNotOptimize(s->m_beatEntries.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildModel)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The steady step: the same position again, as between two sequencer ticks.
void BM_UpdateSamePosition(benchmark::State& state)
{
    auto s = LongSong(40);
    CScoreCtrl c;
    c.SetModel(s.get(), false);
    c.Initialize(true);
    c.Start();
    c.UpdatePosition(100, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.UpdatePosition(100, 0));
}
BENCHMARK(BM_UpdateSamePosition);

// A whole song at the render thread's 10 ms steps, everything drawn as it falls due.
void BM_PlayThrough(benchmark::State& state)
{
    auto s = LongSong(40);
    for (auto _ : state) {
        CScoreCtrl c;
        c.SetModel(s.get(), false);
        c.Initialize(true);
        c.Start();
        int changes = 0;
        for (int ms = 0; ms < s->m_nEndTime; ms += 10)
            changes += c.UpdatePosition(s->TimeToPosition(ms), 0);
        benchmark::DoNotOptimize(changes);
    }
}
BENCHMARK(BM_PlayThrough)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
