// The Standard MIDI File and ".kar" reader on files built byte by byte.
#include <gtest/gtest.h>

#include "engines/midi/AudioSong.h"
#include "engines/midi/MidiSongInfo.h"
#include "engines/midi/SrcMidiFile.h"
#include "score/MelodyScore.h"
#include "MidiTestUtil.h"
#include "MidiWriter.h"

using namespace miditest;

namespace {

// Conductor: tempo 500000, 3/4 at 0, 4/4 three measures later (tick 4320 at 480), key D major.
SmfTrack Conductor()
{
    SmfTrack t;
    // Times are absolute ticks, and the last argument of TimeSig is a power of two, so 3 and 2
    // mean 3/4. Such a measure has 3 * 480 = 1440 ticks, which puts the change after three
    // measures at 4320.
    t.Text(0, 3, "Conductor Title").Tempo(0, 500000).TimeSig(0, 3, 2).KeySig(0, 2, 0).TimeSig(4320, 4, 2);
    t.Control(4320, 0, 7, 10);  // channel events of the conductor are dropped
    t.End(4800);
    return t;
}

}  // namespace

TEST(SrcMidiFile, FormatOneNotesTempoMetersAndTrackHeader)
{
    SmfTrack piano;
    // The first value of each controller ahead of the notes goes to the track header. The volume
    // appears twice so that the second one shows up as an event in the stream.
    piano.Text(0, 3, "Piano")
        .Control(0, 2, 0, 1)    // bank MSB -> header
        .Control(0, 2, 32, 3)   // bank LSB -> header
        .Program(0, 2, 5)       // program -> header
        .Control(0, 2, 7, 90)   // volume -> header
        .Control(0, 2, 10, 40)  // pan -> header
        .Control(0, 2, 7, 80)   // second volume -> written
        .NoteOn(0, 2, 60, 100)
        .NoteOff(480, 2, 60)
        .NoteOn(480, 2, 62, 90)
        .Raw(960, {62, 0})  // running status velocity 0 ends it
        .End(1000);
    const QByteArray file = Smf(1, 480, {Conductor(), piano});
    auto reader = LoadReader("song.mid", file);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->m_tracks.size(), 1u);  // the conductor makes no track
    CAudioTrack& t = *reader->m_tracks[0];
    EXPECT_STREQ(t.m_info.szName, "Piano");
    EXPECT_EQ(t.m_info.nBank, 1 * 128 + 3);
    EXPECT_EQ(t.m_info.nProgram, 5);
    EXPECT_EQ(t.m_info.nVolume, 90);
    EXPECT_EQ(t.m_info.nPan, 40);
    EXPECT_EQ(t.m_info.byChannel, 2);
    EXPECT_TRUE(t.m_info.IsPlayable());
    const auto events = StreamEvents(t);
    // The second volume and two notes. Note ends make no events of their own but become the
    // durations of their notes.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].m_byStatus, 0xB2);
    EXPECT_EQ(events[0].m_byData2, 80);
    EXPECT_EQ(events[1].m_byData1, 60);
    EXPECT_EQ(events[1].m_wDuration, 480);
    EXPECT_EQ(events[2].m_nTick, 480);
    EXPECT_EQ(events[2].m_wDuration, 480);
    // The conductor ends at 4800 and the piano at 1000. The later end counts, even though the
    // conductor makes no track.
    EXPECT_EQ(reader->m_nEndTick, 4800);

    CAudioClock& clock = *reader->m_pClock;
    EXPECT_EQ(clock.PPQ(), 480);
    ASSERT_EQ(clock.m_tempos.size(), 1u);
    // 60000000 / 500000 is 120 BPM, kept in hundredths.
    EXPECT_EQ(clock.m_tempos[0].nBpm100, 12000);
    ASSERT_EQ(clock.m_meters.size(), 2u);
    EXPECT_EQ(clock.m_meters[0].nTicksPerMeasure, 1440);
    EXPECT_EQ(clock.m_meters[0].nSharps, 2);
    // Measures are counted from 1 here, so three measures of 3/4 make the 4/4 begin at measure 4.
    EXPECT_EQ(clock.m_meters[1].nFirstMeasure, 4);
    EXPECT_EQ(clock.m_meters[1].nStartTick, 4320);
    EXPECT_EQ(clock.Text(CLOCK_TITLE), QByteArray("Conductor Title"));
    // One whole 4/4 measure of 1920 ticks and five ticks past the change, hence tick 5 of measure
    // 5.
    const CAudioPositionInfo at = clock.GetPositionInfo(4320 + 1920 + 5);
    EXPECT_EQ(at.nMeasure, 5);
    EXPECT_EQ(at.nTickInMeasure, 5);
}

TEST(SrcMidiFile, OverlappingSamePitchNotesEndAtTheFirstNoteOff)
{
    SmfTrack t;
    t.Text(0, 3, "Lead").NoteOn(0, 0, 64, 100).NoteOn(100, 0, 64, 100).NoteOff(300, 0, 64).NoteOff(400, 0, 64).End(500);
    auto reader = LoadReader("overlap.mid", Smf(1, 96, {SmfTrack().End(0), t}));
    ASSERT_TRUE(reader);
    const auto notes = StreamNotes(*reader->m_tracks[0]);
    ASSERT_EQ(notes.size(), 2u);
    // The note end at 300 closes both notes, giving durations of 300 and 200. The one at 400 then
    // finds no open note.
    EXPECT_EQ(notes[0].m_nTick + notes[0].m_wDuration, 300);
    EXPECT_EQ(notes[1].m_nTick + notes[1].m_wDuration, 300);
}

TEST(SrcMidiFile, UnpairedNoteOnEndsAtTrackEndAndTheRestIsKept)
{
    SmfTrack t;
    t.NoteOn(0, 0, 60, 100)  // never ends
        .NoteOn(200, 0, 67, 100)
        .NoteOff(300, 0, 67)
        .Control(400, 0, 1, 20)
        .End(960);
    auto reader = LoadReader("unpaired.mid", Smf(1, 480, {SmfTrack().End(0), t}));
    ASSERT_TRUE(reader);
    const auto events = StreamEvents(*reader->m_tracks[0]);
    ASSERT_EQ(events.size(), 3u);
    // The unpaired note keeps its place by start time, though its duration is known only when the
    // track ends at 960.
    EXPECT_EQ(events[0].m_byData1, 60);
    EXPECT_EQ(events[0].m_wDuration, 960);
    EXPECT_EQ(events[1].m_byData1, 67);
    EXPECT_EQ(events[1].m_wDuration, 100);
    EXPECT_EQ(events[2].m_byStatus, 0xB0);
}

TEST(SrcMidiFile, FormatZeroSplitsByChannelWithNoteOffs)
{
    SmfTrack t;
    // Type 3 is the track name, 1 plain text and 5 a lyric. The first plain text becomes the
    // instructions and the second the author. Status bytes 0x99 and 0x89 start and end a note on
    // channel 9.
    t.Text(0, 3, "Zero Title")
        .Text(0, 1, "Sing along")
        .Text(0, 1, "Some Author")
        .NoteOn(0, 0, 60, 100)
        .Raw(0, {0x99, 36, 120})
        .Raw(120, {0x89, 36, 0})
        .Raw(240, {0x80, 60, 0})
        .Raw(240, {0x90, 61, 99})
        .Raw(480, {61, 0})  // running status note end
        .Text(480, 5, "la")
        .End(480);
    auto reader = LoadReader("zero.mid", Smf(0, 480, {t}));
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->m_tracks.size(), 2u);  // channels without notes are dropped
    // A split track takes its channel, counted from 0, as its number.
    EXPECT_EQ(reader->m_tracks[0]->m_nTrackNumber, 0);
    EXPECT_EQ(reader->m_tracks[1]->m_nTrackNumber, 9);
    const auto melody = StreamEvents(*reader->m_tracks[0]);
    ASSERT_GE(melody.size(), 3u);
    // Key 60 sounds from 0 to 240 and key 61 from 240 to 480, the latter ended by running status
    // with velocity 0.
    EXPECT_EQ(melody[0].m_wDuration, 240);
    EXPECT_EQ(melody[1].m_wDuration, 240);
    EXPECT_EQ(melody[2].m_byStatus, 2);  // the lyric goes to the channel of the last channel event
    const auto drums = StreamNotes(*reader->m_tracks[1]);
    ASSERT_EQ(drums.size(), 1u);
    EXPECT_EQ(drums[0].m_wDuration, 120);
    EXPECT_EQ(reader->m_pClock->Text(CLOCK_TITLE), QByteArray("Zero Title"));
    EXPECT_EQ(reader->m_pClock->Text(CLOCK_INSTRUCTIONS), QByteArray("Sing along"));
    EXPECT_EQ(reader->m_pClock->Text(CLOCK_AUTHOR), QByteArray("Some Author"));
}

TEST(SrcMidiFile, KarWordsTrackGivesTitleAndLyrics)
{
    SmfTrack words;
    // Texts that start with @ describe the song and must not appear among the lyrics. The first @T
    // gives the title and the second the author.
    words.Text(0, 3, "Words")
        .Text(0, 1, "@KMIDI KARAOKE FILE")
        .Text(0, 1, "@LENGL")
        .Text(0, 1, "@TKar Title")
        .Text(0, 1, "@TKar Author")
        .Text(480, 1, "Hel")
        .Text(600, 1, "lo")
        .End(960);
    SmfTrack melody;
    melody.Text(0, 3, "Melody").NoteOn(480, 0, 60, 100).NoteOff(960, 0, 60).End(960);
    // This name would be the title of a plain MIDI file, but the @T text takes its place.
    SmfTrack conductor;
    conductor.Text(0, 3, "Ignored Title").Tempo(0, 600000).End(0);
    auto reader = LoadReader("song.kar", Smf(1, 480, {conductor, words, melody}));
    ASSERT_TRUE(reader);
    CAudioClock& clock = *reader->m_pClock;
    EXPECT_EQ(clock.Text(CLOCK_TITLE), QByteArray("Kar Title"));
    EXPECT_EQ(clock.Text(CLOCK_AUTHOR), QByteArray("Kar Author"));
    EXPECT_EQ(clock.Text(CLOCK_INSTRUCTIONS), QByteArray("MIDI KARAOKE FILE"));
    EXPECT_EQ(clock.Text(CLOCK_SUBTITLE), QByteArray("ENGL"));
    ASSERT_EQ(reader->m_tracks.size(), 2u);
    const auto lyric = StreamEvents(*reader->m_tracks[0]);
    // Only the two syllables remain of the six texts after the track name.
    ASSERT_EQ(lyric.size(), 2u);
    EXPECT_EQ(lyric[0].m_byStatus, 2);
    EXPECT_EQ(QByteArray(lyric[0].m_szText), QByteArray("Hel"));
    EXPECT_FALSE(reader->m_tracks[0]->m_info.IsPlayable());  // a words track has no notes
    EXPECT_TRUE(reader->m_tracks[1]->m_info.IsPlayable());

    // As a loaded song, the words track is the lyric track and the melody track is named as such.
    auto song = LoadSong("song2.kar", Smf(1, 480, {conductor, words, melody}));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->Kind(), SONGKIND_WORDS);
    EXPECT_EQ(song->Reader()->m_tracks[0]->m_nRoleFlags, TRACK_LYRIC0);
    EXPECT_EQ(song->Reader()->m_tracks[1]->m_nRoleFlags, TRACK_MELODY);
    ASSERT_NE(song->Score(), nullptr);
    ASSERT_EQ(song->Score()->m_lyricTracks[0].Count(), 2);
    // The score counts measures from 0, unlike the clock, which counts from 1. Positions have 48
    // steps to a quarter, so tick 480 at 480 per quarter is position 48.
    EXPECT_EQ(song->Score()->m_lyricTracks[0].First()->nMeasure, 0);
    EXPECT_EQ(song->Score()->m_lyricTracks[0].First()->nPos, 48);  // one quarter into the measure
}

TEST(SrcMidiFile, SysExGoesToTheClockList)
{
    SmfTrack t;
    t.SysEx(0, QByteArray::fromHex("4110421240007F0041F7"))  // GS reset
        .SysEx(0, QByteArray::fromHex("7E7F0901F7"))
        .NoteOn(0, 0, 60, 100)
        .NoteOff(10, 0, 60)
        .End(10);
    auto reader = LoadReader("sysex.mid", Smf(1, 480, {SmfTrack().End(0), t}));
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->m_pClock->m_sysex.size(), 2u);
    // In the file the leading F0 is the event's status and not part of its data. The reader puts
    // it back, so the five bytes of the second message become six.
    EXPECT_EQ(static_cast<BYTE>(reader->m_pClock->m_sysex[1].bytes[0]), 0xF0);
    EXPECT_EQ(reader->m_pClock->m_sysex[1].bytes.size(), 6);
    EXPECT_EQ(reader->m_pClock->m_sysex[1].bySend, 0);  // the plain reader never applies them
}

TEST(SrcMidiFile, RefusedFiles)
{
    SmfTrack t;
    t.End(0);
    // A format other than 0 and 1, no bytes, a RIFF wrapper around the song and a header cut after
    // nine bytes.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"format2.mid", Smf(2, 480, {t})},
        {"empty.mid", QByteArray()},
        {"riff.mid", QByteArray("RIFF\0\0\0\0RMIDdata", 16)},
        {"cut.mid", QByteArray("MThd\0\0\0\6\0", 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadReader(c.name, c.bytes));
    }
    CSrcMidiFile missing;
    EXPECT_EQ(missing.Open(QStringLiteral("/nonexistent/song.mid")), 0);
}

// Values from the file that would divide by zero fall back to 120 BPM, 4/4 and 480 per quarter.
TEST(SrcMidiFile, UnusableTimingFallsBack)
{
    SmfTrack conductor;
    // A tempo of zero, a beat of 2 to the power 40 and a measure of no beats. The quarter length
    // of 0 is given in the file header below.
    conductor.Tempo(0, 0).TimeSig(0, 4, 40).TimeSig(0, 0, 2).End(0);
    SmfTrack t;
    t.NoteOn(0, 0, 60, 100).NoteOff(480, 0, 60).End(960);
    auto song = LoadSong("zero.mid", Smf(1, 0, {conductor, t}));
    ASSERT_TRUE(song);
    CAudioClock& clock = *song->Clock();
    EXPECT_EQ(clock.PPQ(), 480);
    ASSERT_EQ(clock.m_tempos.size(), 1u);
    EXPECT_EQ(clock.m_tempos[0].nBpm100, 12000);
    // Both bad meters are dropped, leaving a single default of 4 * 480 = 1920 ticks.
    ASSERT_EQ(clock.m_meters.size(), 1u);
    EXPECT_EQ(clock.m_meters[0].nTicksPerMeasure, 1920);
    // The duration is in hundredths of a second.
    EXPECT_EQ(song->GetDuration(), 100);  // 960 ticks at 120 BPM and 480 = 1 s
    // The 960 ticks fill only half a measure, which still counts as one.
    EXPECT_EQ(song->Reader()->m_measures.size(), 1u);
}

TEST(SrcMidiFile, TruncatedChunkKeepsWhatWasRead)
{
    SmfTrack t;
    t.Text(0, 3, "Cut").NoteOn(0, 0, 60, 100).NoteOff(100, 0, 60).NoteOn(200, 0, 62, 100).NoteOff(300, 0, 62).End(400);
    QByteArray file = Smf(1, 480, {SmfTrack().End(0), t});
    // The chunk header still announces the full length, so the reader meets the end of the file
    // before the end of the chunk.
    file.chop(9);  // cut inside the second note
    auto reader = LoadReader("cut.mid", file);
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->m_tracks.size(), 1u);
    const auto notes = StreamNotes(*reader->m_tracks[0]);
    // At least one note is asked for, as only the first is whole. The test leaves open what
    // becomes of the second.
    ASSERT_GE(notes.size(), 1u);
    EXPECT_EQ(notes[0].m_wDuration, 100);
}
