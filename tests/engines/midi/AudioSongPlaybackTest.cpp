// Playback stepped one timer tick at a time, with every message recorded against the driven clock.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "MidiTestUtil.h"
#include "MidiWriter.h"
#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "engines/midi/MidiSongInfo.h"
#include "score/MelodyScore.h"

using namespace miditest;

namespace {

// One recorded note-on: ms is the fixture's driven clock at the send, and status keeps the channel
// nibble so that drums (0x99) and melody (0x90) can be told apart.
struct NoteOn {
    std::int64_t ms;
    int status;
    int note;
    int velocity;
};

// Runs a real CAudioManager and its songs without a timer thread. Load writes a song file, loads
// it, adds it to the manager and opens device 0; Step then calls OnTimer once for each simulated
// millisecond, and NoteOns and Controls filter what the port recorded. At 120 BPM and 480 ticks a
// quarter a step is 480 * 1000 / 500000 = 0.96 ticks, the figure behind the step counts of the
// BeatSong(480, 500000, ...) tests.
class Playback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder stamps messages through this callback, so m_ms has to outlive the manager
        // that owns the provider; m_pProvider is a borrowed pointer to it.
        auto provider = std::make_unique<platform::RecordingMidiOutProvider>(2, [this] { return m_ms; });
        m_pProvider = provider.get();
        m_manager = std::make_unique<CAudioManager>(std::move(provider));
        // false leaves the real timer off, so that time passes in Step alone.
        m_manager->Initialize(false);
    }
    void TearDown() override
    {
        for (CAudioSong* s : m_songs) {
            // The manager must let go of a song before it is deleted, or its next timer call would
            // reach freed memory.
            m_manager->RemoveSong(s);
            delete s;
        }
    }
    CAudioSong* Load(const QByteArray& bytes, const char* name = "song.mid")
    {
        CAudioSong* song = nullptr;
        EXPECT_EQ(m_manager->LoadSong(&song, FixturePath(name, bytes)), 1);
        // LoadSong can return 1 and still leave the pointer null, as it does for an unknown
        // extension.
        if (!song)
            return nullptr;
        m_songs.push_back(song);
        m_manager->AddSong(song);
        EXPECT_EQ(m_manager->OpenSongPorts(song, 1), 1);  // row 1 of the list is device 0
        return song;
    }
    void Step(int n)
    {
        for (int i = 0; i < n; ++i) {
            // The tick runs before the clock moves, so messages of a test's first step are stamped
            // 0 ms.
            m_manager->OnTimer();
            ++m_ms;
        }
    }
    // Steps until the predicate holds (at most n steps); false when it never did.
    template <typename F>
    bool StepUntil(int n, F pred)
    {
        // The predicate is tested before each step, so one that already holds costs no time, and
        // once more after the last step.
        for (int i = 0; i < n; ++i) {
            if (pred())
                return true;
            Step(1);
        }
        return pred();
    }
    std::shared_ptr<platform::RecordingMidiOut> Port() { return m_pProvider->Port(0); }
    std::vector<NoteOn> NoteOns()
    {
        std::vector<NoteOn> out;
        for (const auto& m : Port()->Messages())
            if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0)
                out.push_back({m.msTime, m.bytes[0], m.bytes[1], m.bytes[2]});
        return out;
    }
    std::vector<std::vector<BYTE>> Controls(int ch, int c)
    {
        std::vector<std::vector<BYTE>> out;
        for (const auto& m : Port()->Messages())
            if (m.bytes.size() == 3 && m.bytes[0] == (0xB0 | ch) && m.bytes[1] == c)
                out.push_back(m.bytes);
        return out;
    }

    std::int64_t m_ms = 0;
    platform::RecordingMidiOutProvider* m_pProvider = nullptr;
    std::unique_ptr<CAudioManager> m_manager;
    std::vector<CAudioSong*> m_songs;
};

// A 4/4 song with a note on every beat (ch 0, pitch 60 + beat) for nMeasures and a drum on ch 9.
QByteArray BeatSong(int ppq, unsigned usPerQuarter, int nMeasures, int nVolume = 100)
{
    // A meter of (4, 2) is 4/4, as MIDI files store the denominator as a power of two.
    SmfTrack conductor;
    conductor.Tempo(0, usPerQuarter).TimeSig(0, 4, 2).End(0);
    SmfTrack lead;
    lead.Text(0, 3, "Lead").Control(0, 0, 7, nVolume).Program(0, 0, 0);
    SmfTrack drums;
    drums.Text(0, 3, "Kit");
    // Pitches repeat after 12 beats (beat 12 is 60 again), so a test that tells beats apart by
    // pitch must stay within three measures. Each melody note lasts half a beat, each drum note 10
    // ticks.
    for (int b = 0; b < nMeasures * 4; ++b) {
        lead.NoteOn(b * ppq, 0, 60 + b % 12, 100).NoteOff(b * ppq + ppq / 2, 0, 60 + b % 12);
        drums.Raw(b * ppq, {0x99, 36, 100}).Raw(b * ppq + 10, {0x89, 36, 0});
    }
    lead.End(nMeasures * 4 * ppq);
    drums.End(nMeasures * 4 * ppq);
    return Smf(1, ppq, {conductor, lead, drums});
}

}  // namespace

TEST_F(Playback, TicksAgainstTimeAtTempoAndResolution)
{
    // Ticks per step are ppq * 1000 / us: 96 * 1000 / 250000 = 0.384, so 1000 steps give 384
    // ticks. A fraction lost at each step would add up and fail the exact comparison.
    const struct {
        unsigned us;
        int ppq;
        int steps;
        int ticks;
    } cases[] = {{500000, 480, 1000, 960},
                 {250000, 96, 1000, 384},
                 {1000000, 480, 500, 240},
                 {500000, 960, 1000, 1920}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppq);
        CAudioSong* song = Load(BeatSong(c.ppq, c.us, 8));
        ASSERT_TRUE(song);
        song->Play();
        Step(1);  // the first step handles tick 0 and advances
        const int start = song->CurrentTick();
        Step(c.steps - 1);
        EXPECT_EQ(song->CurrentTick() - start + (start), c.ticks);
        // Earlier songs stay in the manager until TearDown, so each is stopped before the next is
        // loaded.
        song->Stop();
    }
}

TEST_F(Playback, NotesLeaveAtTheirTime)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 2));
    ASSERT_TRUE(song);
    song->Play();
    Step(1100);
    const auto notes = NoteOns();
    std::vector<NoteOn> lead;
    for (const auto& n : notes)
        if (n.status == 0x90)
            lead.push_back(n);
    ASSERT_GE(lead.size(), 3u);
    // Beat b is tick 480 b, reached after 500 b steps at 0.96 ticks a step.
    for (int b = 0; b < 3; ++b) {
        EXPECT_NEAR(lead[b].ms, 500 * b, 1) << b;
        EXPECT_EQ(lead[b].note, 60 + b);
    }
    EXPECT_EQ(song->CurrentMs(), static_cast<int>(song->Clock()->TickToMs(song->CurrentTick())));
}

TEST_F(Playback, TempoOffsetChangesSpeed)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 8));
    ASSERT_TRUE(song);
    // The offset is in BPM and adds to the song's own tempo: 120 + 10 = 130, kept as 13000
    // hundredths.
    song->SetTempoOffset(10.0f);
    song->Play();
    Step(1001);
    EXPECT_EQ(song->Clock()->m_position.m_nBpm100, 13000);
    // 480,000 against 6e9 / 13000 = 461,538 us per quarter.
    EXPECT_NEAR(song->CurrentTick(), 1040, 1);
}

TEST_F(Playback, KeyShiftMovesNotesButNotDrums)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 1));
    ASSERT_TRUE(song);
    song->SetKeyShift(-2.0f);
    song->Play();
    // Ten steps cover 9.6 ticks, so beat 0 alone sounds: one melody note, 60 - 2 = 58, and one
    // drum note, left at 36.
    Step(10);
    const auto notes = NoteOns();
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& n : notes) {
        if (n.status == 0x90)
            EXPECT_EQ(n.note, 58);
        else
            EXPECT_EQ(n.note, 36);
    }
}

TEST_F(Playback, MelodyMuteSilencesOnlyTheMelodyChannel)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 1));
    ASSERT_TRUE(song);
    song->SetMelodyMute(true);
    song->Play();
    Step(600);
    for (const auto& n : NoteOns())
        EXPECT_EQ(n.status, 0x99);  // channel 0 holds the melody by default
    // 600 steps reach tick 576, so the drums have played beats 0 and 1.
    EXPECT_EQ(NoteOns().size(), 2u);
    song->SetMelodyMute(false);
    Step(500);
    bool bLead = false;
    for (const auto& n : NoteOns())
        bLead |= n.status == 0x90;
    EXPECT_TRUE(bLead);
}

TEST_F(Playback, PartLevelsApplyAtOnce)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 2, 100));
    ASSERT_TRUE(song);
    song->Play();
    Step(5);
    ASSERT_EQ(Controls(0, 7).size(), 1u);  // the track's volume from its set-up
    EXPECT_EQ(Controls(0, 7)[0][2], 100);
    const int positions[6] = {0, 50, 0, 0, 20, 0};  // slider positions: level = 100 - position
    // No Step follows: the new volumes go out inside the call. Channel 0 gets 100 * 50 / 100 = 50.
    // The song sets no volume on channel 9, so its one message comes from the level change, at 100
    // - 20 = 80.
    song->SetPartLevels(positions);
    const auto sent = Controls(0, 7);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1][2], 50);
    const auto drums = Controls(9, 7);
    ASSERT_EQ(drums.size(), 1u);
    EXPECT_EQ(drums[0][2], 80);
}

TEST_F(Playback, SeekWhilePlayingWaitsForTheNextBeat)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 8));
    ASSERT_TRUE(song);
    song->Play();
    Step(300);                            // tick 288, inside beat 1
    ASSERT_EQ(song->SeekToSecond(4), 1);  // measure 3 starts at 4 s
    EXPECT_EQ(song->SeekToSecond(6), 0);  // one seek at a time
    // State 1 means the seek is still waiting for the beat; the jump runs once it has changed, and
    // 0 means done. From tick 288 the wait ends just before tick 480.
    ASSERT_TRUE(StepUntil(1000, [&] { return song->SeekState() != 1; }));
    EXPECT_GE(song->CurrentTick(), 477);
    EXPECT_LE(song->CurrentTick(), 480);
    ASSERT_TRUE(StepUntil(10, [&] { return song->SeekState() == 0; }));
    EXPECT_NEAR(song->CurrentTick(), 3840, 1);  // the measure start, less the tick before it
    Port()->Clear();
    Step(3);
    const auto notes = NoteOns();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].note, 60 + 8 % 12);  // the first beat of measure 3
    EXPECT_EQ(song->Clock()->m_position.m_nMeasure, 3);
}

TEST_F(Playback, SeekWhileStoppedTakesEffectAfterPlay)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 8));
    ASSERT_TRUE(song);
    // A stopped song accepts the seek but keeps it pending, since the jump is carried out by timer
    // steps.
    ASSERT_EQ(song->SeekToSecond(2), 1);
    Step(5);  // not playing: the sequencer does not step it
    EXPECT_EQ(song->CurrentTick(), 0);
    song->Play();
    ASSERT_TRUE(StepUntil(20, [&] { return song->SeekState() == 0; }));
    EXPECT_NEAR(song->CurrentTick(), 1920, 1);
    Step(2);
    for (const auto& n : NoteOns())
        EXPECT_NE(n.note, 60) << "the first measure was skipped";
}

TEST_F(Playback, NoteSoundingAcrossTheTargetSoundsAgain)
{
    SmfTrack t;
    t.Text(0, 3, "Pad").NoteOn(0, 0, 48, 90).NoteOff(1920, 0, 48).End(3840);
    CAudioSong* song = Load(Smf(1, 480, {SmfTrack().TimeSig(0, 4, 2).End(0), t}));
    ASSERT_TRUE(song);
    song->Play();
    Step(100);
    // The target lies inside the note held from 0 to 1920, so the jump strikes it again: one
    // note-on at the start, one after the step. Tick 480 is some 400 steps away, so 20 steps are
    // enough only if the jump does not wait for the beat.
    ASSERT_EQ(song->StepForward(0), 1);  // to the next beat, tick 480
    ASSERT_TRUE(StepUntil(20, [&] { return song->SeekState() == 0; }));
    EXPECT_NEAR(song->CurrentTick(), 480, 1);
    int count = 0;
    for (const auto& n : NoteOns())
        count += n.note == 48;
    EXPECT_EQ(count, 2);
}

TEST_F(Playback, StepBackAndForwardByMeasure)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 8));
    ASSERT_TRUE(song);
    song->Play();
    Step(2200);                       // measure 2, about 190 ticks in
    // 2200 steps reach tick 2112, 192 into measure 2; below 320, two thirds of a quarter, the step
    // goes to the measure before.
    ASSERT_EQ(song->StepBack(1), 1);  // less than 2/3 of a quarter in: back to measure 1
    ASSERT_TRUE(StepUntil(20, [&] { return song->SeekState() == 0; }));
    EXPECT_NEAR(song->CurrentTick(), 0, 1);
    ASSERT_EQ(song->StepForward(1), 1);
    ASSERT_TRUE(StepUntil(20, [&] { return song->SeekState() == 0; }));
    EXPECT_NEAR(song->CurrentTick(), 1920, 1);
}

TEST_F(Playback, PauseStopsNotesAndResumesAtTheNextMeasure)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 8));
    ASSERT_TRUE(song);
    song->Play();
    Step(300);
    ASSERT_EQ(song->PauseResume(), 1);
    EXPECT_EQ(song->PlayState(), MIDI_PAUSED);
    const int at = song->CurrentTick();
    EXPECT_FALSE(Controls(0, 123).empty());  // all notes off
    Step(100);
    EXPECT_EQ(song->CurrentTick(), at);
    // Resuming seeks to the next measure start, tick 1920, rather than going on from the paused
    // tick.
    ASSERT_EQ(song->PauseResume(), 1);
    EXPECT_EQ(song->PlayState(), MIDI_PLAYING);
    ASSERT_TRUE(StepUntil(20, [&] { return song->SeekState() == 0; }));
    EXPECT_NEAR(song->CurrentTick(), 1920, 1);
}

TEST_F(Playback, EndOfSongAndStop)
{
    CAudioSong* song = Load(BeatSong(480, 500000, 1));
    ASSERT_TRUE(song);
    // Durations are in hundredths of a second: four quarters of 0.5 s make 200.
    EXPECT_EQ(song->GetDuration(), 200);
    song->Play();
    ASSERT_TRUE(StepUntil(3000, [&] { return song->PlayState() == MIDI_ATEND; }));
    EXPECT_NEAR(m_ms, 2000, 3);
    // Reaching the end leaves the song in MIDI_ATEND; Stop moves it to MIDI_STOPPED and leaves no
    // note held.
    song->Stop();
    EXPECT_EQ(song->PlayState(), MIDI_STOPPED);
    EXPECT_EQ(song->m_bPlaying.load(), 0);
    EXPECT_EQ(song->Channel()->HeldNoteCount(), 0);
}

TEST_F(Playback, DurationExtrapolatesTheLastTempoAndDefaults)
{
    SmfTrack conductor;
    conductor.Tempo(0, 500000).Tempo(960, 1000000).End(0);
    SmfTrack t;
    t.NoteOn(0, 0, 60, 100).NoteOff(1920, 0, 60).End(1920);
    CAudioSong* song = Load(Smf(1, 480, {conductor, t}));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->GetDuration(), 300);  // 1 s at 120 BPM, then 2 s at 60 BPM
    // Without tempo or meter: 120 BPM and measures of 4/4.
    CAudioSong* plain = Load(Smf(1, 480, {SmfTrack().End(0), t}), "plain.mid");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetDuration(), 200);
    // Measures count from 1 and beats from 0: tick 2400 is 480 past the first 1920-tick measure,
    // so measure 2, beat 1.
    EXPECT_EQ(plain->Clock()->GetPositionInfo(1920 + 480).nMeasure, 2);
    EXPECT_EQ(plain->Clock()->GetPositionInfo(1920 + 480).nBeat, 1);
}

TEST_F(Playback, ScoreGetsTheNoteTrackOfAnInfoSong)
{
    SmfTrack info;
    info.Text(0, 3, "INFO-ENG(01|Title|Artist)").End(0);
    SmfTrack score;
    score.Text(0, 3, "SCORE")
        .NoteOn(0, 0, 64, 100)
        .NoteOff(240, 0, 64)
        .NoteOn(480, 0, 65, 100)
        .NoteOff(960, 0, 65)
        .End(960);
    // The INFO track names the song in its second field, and the track named SCORE supplies the
    // notes. Score lengths count 48 to a quarter, and -1 in the key signature is one flat.
    CAudioSong* song = Load(Smf(1, 480, {SmfTrack().TimeSig(0, 4, 2).KeySig(0, -1, 0).End(0), score, info}));
    ASSERT_TRUE(song);
    ASSERT_NE(song->Score(), nullptr);
    EXPECT_TRUE(song->Score()->HasContent());
    ASSERT_EQ(song->Score()->m_noteTracks[0].Count(), 2);
    EXPECT_EQ(song->Score()->m_noteTracks[0].At(1)->nLength, 48);  // 480 ticks at 480 a quarter
    ASSERT_EQ(song->Score()->m_keySigs.Count(), 1);
    EXPECT_EQ(song->Score()->m_keySigs.First()->nSharps, -1);
    EXPECT_EQ(song->SongInfo()->GetTitle(), QStringLiteral("Title"));
    EXPECT_EQ(song->m_nFirstNoteMs, 0);
}

TEST_F(Playback, SongWithoutTracksPlaysSilentlyToItsEnd)
{
    SmfTrack conductor;
    conductor.Tempo(0, 500000).End(480);
    // With the conductor track alone, its end at tick 480 sets the song's end, 500 steps in.
    CAudioSong* song = Load(Smf(1, 480, {conductor}));
    ASSERT_TRUE(song);
    song->Play();
    ASSERT_TRUE(StepUntil(1000, [&] { return song->PlayState() == MIDI_ATEND; }));
    EXPECT_TRUE(NoteOns().empty());
}

TEST(AudioManager, DeviceListAndIndexMapping)
{
    auto provider = std::make_unique<platform::RecordingMidiOutProvider>(3);
    provider->SetNames({QStringLiteral("Synth"), QStringLiteral("Port A"), QStringLiteral("Port A #2")});
    auto* raw = provider.get();
    CAudioManager manager(std::move(provider));
    manager.Initialize(false);
    // Row 0 is the default device (id -1) and row n is device n - 1, so three devices give four
    // rows; row 4 is past the end and maps to -2.
    ASSERT_EQ(manager.m_arrMidiOutNames.size(), 4);
    EXPECT_EQ(manager.m_arrMidiOutNames[0], QStringLiteral("-1:Recorder Mapper"));
    EXPECT_EQ(manager.m_arrMidiOutNames[1], QStringLiteral("0:Synth"));
    EXPECT_EQ(manager.DeviceIdOfIndex(0), -1);
    EXPECT_EQ(manager.DeviceIdOfIndex(2), 1);
    EXPECT_EQ(manager.DeviceIdOfIndex(4), -2);

    CAudioSong* song = nullptr;
    SmfTrack t;
    t.NoteOn(0, 0, 60, 100).NoteOff(10, 0, 60).End(10);
    ASSERT_EQ(manager.LoadSong(&song, FixturePath("m.mid", Smf(1, 480, {SmfTrack().End(0), t}))), 1);
    ASSERT_TRUE(song);
    // The row shown is the device opened: row 1 is device 0, not device 1.
    EXPECT_EQ(manager.OpenSongPorts(song, 1), 1);
    EXPECT_EQ(raw->OpenCount(0), 1);
    EXPECT_EQ(raw->OpenCount(1), 0);
    // A device whose next row carries its name opens as two ports.
    EXPECT_EQ(manager.OpenSongPorts(song, 2), 2);
    EXPECT_EQ(raw->OpenCount(1), 1);
    EXPECT_EQ(raw->OpenCount(2), 1);
    // The default device.
    EXPECT_EQ(manager.OpenSongPorts(song, 0), 1);
    EXPECT_EQ(raw->OpenCount(-1), 1);
    EXPECT_EQ(manager.OpenSongPorts(song, 9), 0);
    // This song was not added to the manager, so it needs no RemoveSong before the delete.
    delete song;
}

TEST(AudioManager, LoadSongByExtension)
{
    CAudioManager manager(std::make_unique<platform::RecordingMidiOutProvider>(1));
    manager.Initialize(false);
    // A non-null start value shows that LoadSong sets the pointer to null itself. Return 1 with
    // null comes from an extension it does not load, 0 from a file that does not exist.
    CAudioSong* song = reinterpret_cast<CAudioSong*>(1);
    EXPECT_EQ(manager.LoadSong(&song, FixturePath("a.txt", "MThd")), 1);
    EXPECT_EQ(song, nullptr);
    EXPECT_EQ(manager.LoadSong(&song, QStringLiteral("/nonexistent/a.mid")), 0);
    EXPECT_EQ(song, nullptr);
    Wrk w;
    w.Timebase(480).TrackNew(0, "T", -1, 0, -1, -1, 0, 0).EndTick(480);
    EXPECT_EQ(manager.LoadSong(&song, FixturePath("a.WRK", w.Bytes())), 1);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(manager.AddSong(song), 0);
    EXPECT_EQ(manager.SongCount(), 1);
    EXPECT_EQ(manager.RemoveSong(song), 1);
    EXPECT_EQ(manager.RemoveSong(nullptr), 0);
    delete song;
}

// The real 1 ms timer drives a short song to its end (generous bound: no tight timing).
TEST(AudioManager, TimerDrivesPlayingSongs)
{
    auto provider = std::make_unique<platform::RecordingMidiOutProvider>(1);
    auto* raw = provider.get();
    CAudioManager manager(std::move(provider));
    manager.Initialize(true);
    EXPECT_TRUE(manager.m_timer.IsRunning());
    SmfTrack t;
    // 96 ticks at the default 120 BPM last 100 ms.
    t.NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).End(96);
    CAudioSong* song = nullptr;
    ASSERT_EQ(manager.LoadSong(&song, FixturePath("t.mid", Smf(1, 480, {SmfTrack().End(0), t}))), 1);
    manager.AddSong(song);
    manager.OpenSongPorts(song, 1);
    song->Play();
    QElapsedTimer clock;
    clock.start();
    while (song->PlayState() != MIDI_ATEND && clock.elapsed() < 20000)
        QThread::msleep(5);
    EXPECT_EQ(song->PlayState(), MIDI_ATEND);
    // The timer is still running, so the song leaves the manager before it is stopped and deleted.
    manager.RemoveSong(song);
    song->Stop();
    bool bNote = false;
    for (const auto& m : raw->Port(0)->Messages())
        bNote |= m.bytes.size() == 3 && m.bytes[0] == 0x90 && m.bytes[1] == 60 && m.bytes[2] > 0;
    EXPECT_TRUE(bNote);
    delete song;
}

TEST_F(Playback, TrackWithoutNotesKeepsItsEventsChannels)
{
    SmfTrack setup;
    // The events carry channels 5 and 6 in a track without notes; moving them to a track channel
    // would put the volumes elsewhere, which the empty check on channel 0 guards against. The last
    // event, at tick 20, falls inside the 48 ticks stepped.
    setup.Text(0, 3, "Setup").Control(0, 5, 7, 90).Control(10, 5, 7, 70).Raw(20, {0xC6, 12}).End(100);
    SmfTrack lead;
    lead.NoteOn(0, 0, 60, 100).NoteOff(100, 0, 60).End(100);
    CAudioSong* song = Load(Smf(1, 480, {SmfTrack().End(0), setup, lead}));
    ASSERT_TRUE(song);
    song->Play();
    Step(50);
    const auto volumes = Controls(5, 7);  // both volumes, on their own channel
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[1][2], 70);
    EXPECT_TRUE(Controls(0, 7).empty());
    bool bProgram = false;
    for (const auto& m : Port()->Messages())
        bProgram |= m.bytes.size() == 2 && m.bytes[0] == 0xC6 && m.bytes[1] == 12;
    EXPECT_TRUE(bProgram);
}
