// The Cakewalk ".wrk" reader on files built chunk by chunk.
#include <gtest/gtest.h>

#include "MidiTestUtil.h"
#include "MidiWriter.h"
#include "engines/midi/SrcCakewalkFile.h"

using namespace miditest;

namespace {

// Three events, a volume change and two notes, which is why callers pass 3 as the count. The last
// note starts at 480 and lasts 240, so the stream ends at 720.
QByteArray TwoNotes()
{
    QByteArray ev;
    StreamControl(ev, 0, 0xB0, 7, 100);
    StreamNote(ev, 0, 0x90, 60, 100, 240);
    StreamNote(ev, 480, 0x90, 64, 90, 240);
    return ev;
}

}  // namespace

TEST(SrcCakewalkFile, ReadsTimingTextsTracksAndStreams)
{
    // The same content is read behind both header forms, and the results must not differ.
    for (bool v9 : {false, true}) {
        SCOPED_TRACE(v9 ? "9.00 header" : "short header");
        Wrk w(v9);
        // Tempos are in hundredths of a beat per minute, so 12000 is 120 BPM. Meters name the
        // measure where they start, counted from 1, and give the beat as a power of two: 4 and 2
        // mean 4/4.
        w.Timebase(480)
            .Tempos({{0, 12000}, {1920, 6000}})
            .Meters({{1, 4, 2, 0}, {9, 3, 2, 1}})
            .Variable("Title", QByteArray("Work Title\0", 11))
            .Variable("Author", "Work Author")
            .Variable("FILE", "ignored")
            .TrackNew(0, "Lead", 5, 24, 90, 64, 0, 3, 0, 2, -10)
            .StreamNew(0, TwoNotes(), 3)
            .EndTick(7680);
        auto reader = LoadReader("song.wrk", w.Bytes());
        ASSERT_TRUE(reader);
        CAudioClock& clock = *reader->m_pClock;
        EXPECT_EQ(clock.PPQ(), 480);
        ASSERT_EQ(clock.m_tempos.size(), 2u);
        EXPECT_EQ(clock.m_tempos[1].nBpm100, 6000);
        ASSERT_EQ(clock.m_meters.size(), 2u);
        // Measure 9 comes after eight measures of 4 * 480 = 1920 ticks.
        EXPECT_EQ(clock.m_meters[1].nStartTick, 15360);  // eight measures of 4/4
        EXPECT_EQ(clock.m_meters[1].nSharps, 1);
        // The title was stored with a closing zero byte and the author without one. Both must come
        // out without it.
        EXPECT_EQ(clock.Text(CLOCK_TITLE), QByteArray("Work Title"));
        EXPECT_EQ(clock.Text(CLOCK_AUTHOR), QByteArray("Work Author"));
        // The end stored in the file counts here, not the end of the last note at 720.
        EXPECT_EQ(reader->m_nEndTick, 7680);
        ASSERT_EQ(reader->m_tracks.size(), 1u);
        CAudioTrack& t = *reader->m_tracks[0];
        EXPECT_EQ(t.m_info.nProgram, 24);
        EXPECT_EQ(t.m_info.byChannel, 3);
        EXPECT_EQ(t.m_event.m_cTranspose, 2);
        EXPECT_EQ(t.m_event.m_cVelocityOffset, -10);
        EXPECT_TRUE(t.m_info.IsPlayable());
        const auto notes = StreamNotes(t);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[1].m_nTick, 480);
        EXPECT_EQ(notes[1].m_byData1, 64);
        EXPECT_EQ(notes[1].m_wDuration, 240);
        // The first 1920 ticks at 120 BPM take 2 s, then 60 BPM.
        clock.ComputeTempoTimes();
        EXPECT_EQ(clock.TickToMs(1920), 2000);
        // The 480 ticks after the change are one quarter, which lasts 1 s at 60 BPM.
        EXPECT_EQ(clock.TickToMs(2400), 3000);
    }
}

TEST(SrcCakewalkFile, StreamsGoToTheirFirstAnnouncedTrack)
{
    Wrk w;
    // The order of the chunks is the point of this test. Two tracks share the number 7, and the
    // stream after them must go to the first. Had the early stream been kept as well, that track
    // would hold four notes.
    w.Timebase(120)
        .StreamNew(7, TwoNotes(), 3)  // before its track: dropped
        .TrackNew(7, "A", -1, -1, -1, -1, 0, 0)
        .TrackNew(7, "B", -1, -1, -1, -1, 0, 1)
        .StreamNew(7, TwoNotes(), 3)
        .EndTick(960);
    auto reader = LoadReader("dup.wrk", w.Bytes());
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->m_tracks.size(), 2u);
    EXPECT_EQ(StreamNotes(*reader->m_tracks[0]).size(), 2u);
    EXPECT_FALSE(reader->m_tracks[1]->m_stream.m_bExists);
}

TEST(SrcCakewalkFile, MutedAndOldLayoutTracks)
{
    QByteArray old;
    StreamNote(old, 0, 0x90, 50, 80, 100);
    // Eight bytes per event: three for the time, then status, two data bytes and two for the
    // duration. This one is program 5 at tick 0.
    old.append(
        QByteArray::fromHex("0000"
                            "00"
                            "C0"
                            "05"
                            "00"
                            "0000"));  // program change, old layout
    QByteArray b;
    // The chunk body starts with the track number and the event count, both 16 bits wide with the
    // low byte first.
    Le16(b, 1);
    Le16(b, 2);
    b.append(old);
    Wrk w;
    w.TrackOld(1, "Old", 4, 0).Chunk(2, b).TrackNew(2, "Muted", -1, -1, -1, -1, 0, 0, 1).EndTick(480);
    auto reader = LoadReader("old.wrk", w.Bytes());
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader->m_tracks.size(), 2u);
    const auto events = StreamEvents(*reader->m_tracks[0]);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(reader->m_tracks[0]->m_stream.m_bOldLayout);
    EXPECT_EQ(events[1].m_byStatus, 0xC0);
    EXPECT_EQ(events[1].m_byData1, 5);
    EXPECT_FALSE(reader->m_tracks[1]->m_info.IsPlayable());
}

// Every field is checked against its chunk; a tempo below 1 BPM becomes 120 BPM.
TEST(SrcCakewalkFile, MalformedChunksAreSkipped)
{
    QByteArray shortVars(40, '\0');
    QByteArray tooManyTempos;
    // A count from the file must not be trusted beyond the bytes that follow it. The one entry
    // present is all zeros, so its tempo is unusable as well.
    Le16(tooManyTempos, 500);  // 500 entries announced, one present
    tooManyTempos.append(QByteArray(18, '\0'));
    QByteArray tooManyMarkers;
    Le32(tooManyMarkers, 1000000);
    Le16(tooManyMarkers, 1);
    QByteArray shortVariable("Title", 5);
    QByteArray sysex;
    Le16(sysex, 0);
    // Two complete messages follow in spite of the false length, and both are expected in the
    // clock's list.
    Le32(sysex, 100000);  // longer than the chunk
    sysex.append(
        QByteArray::fromHex("0000"
                            "01"
                            "00"
                            "F07E7F0901F7"
                            "F0410001F7"));
    Wrk w;
    // The tempo of 50 stands for 0.5 BPM, below the lowest one accepted. None of the bad chunks
    // may stop the reading of those after them.
    w.Chunk(3, shortVars)
        .Chunk(15, tooManyTempos)
        .Chunk(21, tooManyMarkers)
        .Chunk(26, shortVariable)
        .Chunk(36, QByteArray("\x01", 1))
        .Chunk(44, sysex)
        .Tempos({{0, 50}})
        .Chunk(23, QByteArray::fromHex("0300"
                                       "0100"));  // three meters announced, none whole
    auto reader = LoadReader("bad.wrk", w.Bytes());
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->m_tracks.empty());
    ASSERT_FALSE(reader->m_pClock->m_tempos.empty());
    // 100 is 1 BPM in hundredths.
    for (const CAudioTempo& t : reader->m_pClock->m_tempos)
        EXPECT_GE(t.nBpm100, 100);
    EXPECT_EQ(reader->m_pClock->m_sysex.size(), 2u);
    EXPECT_TRUE(reader->m_pClock->m_meters.empty());
}

TEST(SrcCakewalkFile, ChunkPastTheEndEndsTheReading)
{
    Wrk w;
    w.Timebase(240).TrackNew(0, "T", -1, -1, -1, -1, 0, 0).StreamNew(0, TwoNotes(), 3);
    QByteArray bytes = w.Bytes(false);
    // A chunk written by hand: its id, a length of 5000 and only five bytes of data. The timebase,
    // track and notes before it must survive.
    bytes.append(static_cast<char>(26));
    Le32(bytes, 5000);  // runs far past the end
    bytes.append("Title");
    auto reader = LoadReader("past.wrk", bytes);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->m_pClock->PPQ(), 240);
    ASSERT_EQ(reader->m_tracks.size(), 1u);
    // Without the variables chunk the end is the last note's end.
    EXPECT_EQ(reader->m_nEndTick, 720);
}

TEST(SrcCakewalkFile, RefusedFiles)
{
    EXPECT_FALSE(LoadReader("empty.wrk", QByteArray()));
    EXPECT_FALSE(LoadReader("other.wrk", QByteArray("MThd\0\0\0\6\0\1\0\1\1\xE0", 14)));
    // The signature is matched without regard to case, and a file that ends right after its header
    // still opens.
    EXPECT_TRUE(LoadReader("case.wrk", QByteArray("cakewalk\1\0\0", 11)));
}
