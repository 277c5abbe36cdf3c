// The MIDI sequencer's costs: one 1 ms timer step of a dense song, a seek by measure snapshot against
// replaying the song from its start, and loading (reading, preparing, building the score).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "engines/midi/MidiWriter.h"
#include "engines/midi/SrcMidiFile.h"

namespace {

// 16 channels, a note every 60 ticks on each, controllers along the way, 200 measures of 4/4 at 480.
QString DenseSong()
{
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty())
        return path;
    using namespace miditest;
    std::vector<SmfTrack> tracks;
    SmfTrack conductor;
    conductor.Tempo(0, 500000).TimeSig(0, 4, 2).End(0);
    tracks.push_back(conductor);
    const int end = 200 * 1920;
    for (int ch = 0; ch < 16; ++ch) {
        SmfTrack t;
        t.Program(0, ch, ch * 5).Control(0, ch, 7, 100);
        for (int tick = 0; tick < end; tick += 60) {
            t.NoteOn(tick, ch, 40 + (tick / 60 + ch) % 40, 90);
            if (tick % 480 == 0)
                t.Control(tick, ch, 11, 64 + (tick / 480) % 64);
            t.NoteOff(tick + 50, ch, 40 + (tick / 60 + ch) % 40);
        }
        t.End(end);
        tracks.push_back(t);
    }
    path = QDir(dir.path()).filePath(QStringLiteral("dense.mid"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(Smf(1, 480, tracks));
    return path;
}

struct Rig {
    Rig() : manager(std::make_unique<platform::RecordingMidiOutProvider>(1))
    {
        manager.Initialize(false);
        manager.LoadSong(&song, DenseSong());
        song->Channel()->OpenPorts(manager.m_midiOut, 0, 1);
    }
    ~Rig() { delete song; }
    CAudioManager manager;
    CAudioSong* song = nullptr;
};

void BM_MidiTimerStep(benchmark::State& state)
{
    Rig rig;
    rig.song->Play();
    for (auto _ : state) {
        rig.song->OnTimer();
        if (rig.song->PlayState() != MIDI_PLAYING) {
            rig.song->Stop();
            rig.song->Play();
        }
    }
}
BENCHMARK(BM_MidiTimerStep);

void BM_MidiSeekBySnapshot(benchmark::State& state)
{
    Rig rig;
    rig.song->Play();
    int second = 10;
    for (auto _ : state) {
        rig.song->StepBack(1);
        rig.song->SeekToSecond(second);
        second = second == 10 ? 300 : 10;
        for (int i = 0; i < 5000 && rig.song->SeekState() != 0; ++i)
            rig.song->OnTimer();
    }
}
BENCHMARK(BM_MidiSeekBySnapshot);

// What a seek would cost without snapshots: reading every event from the start to the target.
void BM_MidiReplayToTarget(benchmark::State& state)
{
    Rig rig;
    rig.song->Channel()->MuteAll();  // state only, as a replay for a seek would be
    for (auto _ : state) {
        int n = 0;
        CMidiNote ev;
        for (auto& t : rig.song->Reader()->m_tracks) {
            t->m_stream.Rewind();
            while (t->m_stream.PeekTick() >= 0 && t->m_stream.PeekTick() < 150 * 1920 && t->m_stream.ReadEvent(ev))
                n += rig.song->Channel()->ProcessEvent(ev);
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_MidiReplayToTarget);

void BM_MidiLoadSong(benchmark::State& state)
{
    CAudioManager manager(std::make_unique<platform::RecordingMidiOutProvider>(1));
    manager.Initialize(false);
    const QString path = DenseSong();
    for (auto _ : state) {
        CAudioSong* song = nullptr;
        manager.LoadSong(&song, path);
        benchmark::DoNotOptimize(song);
        delete song;
    }
}
BENCHMARK(BM_MidiLoadSong)->Unit(benchmark::kMillisecond);

}  // namespace
