// The melody score model: input, tempo map, lyric clean-up, lyric lines, measures and metric entries.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "score/MelodyScore.h"

namespace {

// A model at 48 ticks a quarter, so ticks are positions.
struct Song {
    // The model sits behind a pointer, so s->x reaches the model while s.x reaches the helpers of
    // this struct.
    std::unique_ptr<CMelodyScore> score = std::make_unique<CMelodyScore>(48);
    CMelodyScore* operator->() { return score.get(); }

    Song& Meter(int pos, int num, int power, int sharps = 0)
    {
        // A key signature is added with the time signature at the same position, so both change
        // together at that place.
        score->AddKeySignature(pos, sharps, 0);
        score->AddTimeSignature(pos, 48, num, power);
        return *this;
    }
    Song& Notes(int track, const std::vector<std::array<int, 3>>& notes)  // pos, key, length
    {
        // Clearing first makes a second call replace the notes. With an empty list the track has
        // still been selected but holds nothing.
        score->ClearNoteTrack(track);
        score->SelectNoteTrack(track);
        for (const auto& n : notes)
            score->AddNote(n[0], 0x90, n[1], 100, n[2]);
        return *this;
    }
    // Ends the input and builds the model. A tempo is added only if the test gave none, and the
    // tempo times have to be computed before PositionToTime can give the end time. measureTicks is
    // the length that Build adds twice after the end, and it does not follow the meter.
    void Build(int endPos, int measureTicks = 192)
    {
        if (score->m_tempos.IsEmpty())
            score->AddTempo(0, 12000);
        score->ComputeTempoTimes(endPos);
        tagScoreSongInfo info;
        info.nEndTick = endPos;
        info.nStartMeasureTicks = measureTicks;
        info.nEndTime = score->PositionToTime(endPos);
        info.strTitle = QStringLiteral("Title");
        score->Build(info);
    }
    // The metric entries of a track in one measure: {pos, length, status, flags}.
    std::vector<std::array<int, 4>> Measure(int track, int m)
    {
        // Entries of all measures share one list per track, so they are filtered by measure number
        // and keep their order.
        std::vector<std::array<int, 4>> out;
        for (const tagMetricEntry& e : score->m_metric[track].entries)
            if (e.wMeasure == m)
                out.push_back({e.nPos, e.nLength, e.wStatus, e.wFlags});
        return out;
    }
};

using E4 = std::array<int, 4>;

}  // namespace

TEST(MelodyScoreInput, TicksBecomePositionsAtTheSongsResolution)
{
    // At 480 ticks a quarter ten ticks make one unit: 960 becomes 96 and 240 becomes 24. The
    // status byte is kept with its channel, 0x91.
    CMelodyScore s(480);
    s.SelectNoteTrack(0);
    s.AddNote(960, 0x91, 64, 90, 240);
    ASSERT_EQ(s.m_noteTracks[0].Count(), 1);
    EXPECT_EQ(s.m_noteTracks[0].First()->nPos, 96);
    EXPECT_EQ(s.m_noteTracks[0].First()->nLength, 24);
    EXPECT_EQ(s.m_noteTracks[0].First()->byStatus, 0x91);
    EXPECT_EQ(s.m_nNoteTracks, 1);
}

TEST(MelodyScoreInput, TimeSignatureLengths)
{
    // The beat is 192 divided by the denominator and the measure is the numerator times the beat,
    // so 6/8 gives 6 x 24 = 144. In the last two rows only the bad part is replaced: 3/64 keeps
    // its 3 and becomes 3/4, and a numerator of 0 becomes 4.
    struct Case {
        int num, power, beat, measure, den;
    } cases[] = {
        {4, 2, 48, 192, 4},
        {6, 3, 24, 144, 8},
        {3, 1, 96, 288, 2},
        {2, 0, 192, 384, 1},
        {7, 4, 12, 84, 16},
        {5, 5, 6, 30, 32},
        // A denominator no note value has (1/64) and a numerator of 0 would make endless tables.
        {3, 6, 48, 144, 4},
        {0, 2, 48, 192, 4},
    };
    for (const Case& c : cases) {
        CMelodyScore s(48);
        s.AddTimeSignature(0, 48, c.num, c.power);
        const tagTimeSignature* t = s.m_timeSigs.Last();
        EXPECT_EQ(t->nBeatLength, c.beat) << c.num << "/" << c.power;
        EXPECT_EQ(t->nMeasureLength, c.measure) << c.num << "/" << c.power;
        EXPECT_EQ(t->nDenominator, c.den) << c.num << "/" << c.power;
    }
}

TEST(MelodyScoreInput, ABadDenominatorStillGivesAFiniteMeasureTable)
{
    Song s;
    s.Meter(0, 4, 7);  // 1/128
    s.Notes(0, {{0, 60, 48}});
    s.Build(192 * 3);
    // The song length is 576 + 384 = 960. Measures start at 0, 192 and so on up to 960 itself,
    // which makes six and not five.
    EXPECT_EQ(s->m_nMeasureCount, 6);  // song length = end + two measures
    EXPECT_EQ(s->m_pMeasures[1].nStart, 192);
}

TEST(MelodyScoreTempo, TwoTemposMapTimesAndPositionsBothWays)
{
    // Tempos are in hundredths of a beat per minute: 12000 gives 500 ms a quarter and 6000 gives
    // 1000 ms. The second tempo starts after four quarters, at 2000 ms, so position 288 is two
    // slow quarters later at 4000 ms, and 2500 ms is half a slow quarter past 192, at 216.
    CMelodyScore s(48);
    s.AddTempo(0, 12000);
    s.AddTempo(192, 6000);
    s.ComputeTempoTimes(192 * 4);
    const tagScoreTempo* second = s.m_tempos.Last();
    EXPECT_EQ(s.m_tempos.First()->nUsPerQuarter, 500000);
    EXPECT_EQ(second->nStartTime, 2000);
    EXPECT_EQ(s.PositionToTime(288), 4000);
    EXPECT_EQ(s.TimeToPosition(2500), 216);
    EXPECT_EQ(s.TimeToPosition(1000), 96);
    EXPECT_EQ(s.PositionToTime(96), 1000);
    // Round trips over the whole song.
    for (int pos = 0; pos < 192 * 4; pos += 12)
        EXPECT_EQ(s.TimeToPosition(s.PositionToTime(pos)), pos) << pos;
}

TEST(MelodyScoreTempo, NoTempoGivesZeroBothWays)
{
    // With an empty tempo list both conversions return 0, so a time of 0 does not prove that a
    // position is the start of the song.
    CMelodyScore s(48);
    s.ComputeTempoTimes(1000);
    EXPECT_EQ(s.PositionToTime(500), 0);
    EXPECT_EQ(s.TimeToPosition(500), 0);
}

TEST(MelodyScoreTempo, AZeroTempoIsNotADivisionByZero)
{
    // A tempo of 0 counts as 120 beats a minute, which puts one quarter at 500 ms.
    CMelodyScore s(48);
    s.AddTempo(0, 0);
    s.ComputeTempoTimes(192);
    EXPECT_EQ(s.PositionToTime(48), 500);
}

TEST(MelodyScoreChords, ChordTextsSnapToTheNearestBeat)
{
    // Positions are given from the start of the song and stored as a measure and an offset in it.
    // A chord moves by up to two units to a beat: 190 is two short of 192 and becomes measure 1,
    // offset 0.
    struct Case {
        int pos, measure, offset;
    } cases[] = {
        {2, 0, 0},          // two units into the first beat: back to its start
        {48 + 1, 0, 48},    // one unit into beat 2
        {46, 0, 48},        // two short of beat 2: forward
        {144 + 46, 1, 0},   // two short of the bar line: the next measure's start
        {96 + 10, 0, 106},  // elsewhere: kept
        {192 + 96, 1, 96},  // on a beat: kept
    };
    for (const Case& c : cases) {
        CMelodyScore s(48);
        s.AddTimeSignature(0, 48, 4, 2);
        s.AddLyricText(c.pos, USTEXT_CHORD, "Am");
        ASSERT_EQ(s.m_chords.Count(), 1);
        EXPECT_EQ(s.m_chords.First()->nMeasure, c.measure) << c.pos;
        EXPECT_EQ(s.m_chords.First()->nPos, c.offset) << c.pos;
        EXPECT_EQ(s.m_chords.First()->Text(), QByteArray("Am"));
    }
}

TEST(MelodyScoreChords, EmptyTextsAreNotKeptAndLongOnesAreCut)
{
    CMelodyScore s(48);
    s.AddTimeSignature(0, 48, 4, 2);
    s.AddLyricText(0, USTEXT_CHORD, QByteArray());
    EXPECT_EQ(s.m_chords.Count(), 0);
    s.AddLyricText(0, USTEXT_CHORD, QByteArray(60, 'x'));
    ASSERT_EQ(s.m_chords.Count(), 1);
    // The text is cut to 29 bytes, and the zero byte after it stands at index 29.
    EXPECT_EQ(s.m_chords.First()->byLength, 29);
    EXPECT_EQ(s.m_chords.First()->szText[29], '\0');
}

namespace {

struct Syl {
    // end tells whether a line ends after this syllable.
    QByteArray text;
    bool end;
};

// Runs one clean-up over the texts as syllables 12 units apart. Kinds other than "wrk" and "mid"
// go to the third routine.
std::vector<Syl> RunCleanUp(const char* kind, const std::vector<QByteArray>& texts)
{
    CMelodyScore s(48);
    s.ClearLyricTrack(0);
    s.SelectLyricTrack(0);
    int i = 0;
    for (const QByteArray& t : texts)
        s.AddSyllable(0, 12 * i++, 1, t);
    if (QByteArray(kind) == "wrk")
        s.SplitLyricLinesWrk(0);
    else if (QByteArray(kind) == "mid")
        s.SplitLyricLinesMid(0);
    else
        s.SplitLyricLinesKar(0);
    std::vector<Syl> out;
    for (const tagUsText* u = s.m_lyricTracks[0].First(); u; u = u->pNext)
        out.push_back({u->Text(), u->EndsLine()});
    // The clean-up can take syllables out of the linked list. The count has to match what the walk
    // finds, and the last node must not point on to a removed one.
    EXPECT_EQ(int(out.size()), s.m_lyricTracks[0].Count());
    EXPECT_EQ(s.m_lyricTracks[0].Count() ? s.m_lyricTracks[0].Last()->pNext : nullptr, nullptr);
    return out;
}

void ExpectSyllables(const std::vector<Syl>& got, const std::vector<Syl>& want, const char* what)
{
    // With different sizes the helper returns here, so the loop does not index past the shorter
    // list.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << what << " #" << i;
        EXPECT_EQ(got[i].end, want[i].end) << what << " #" << i;
    }
}

}  // namespace

TEST(MelodyScoreLyrics, CleanUpByFileKind)
{
    // A syllable that is only a line break is removed and its line end goes to the one before it.
    // With none before it, as in the third row, it stays as an empty syllable that ends a line.
    ExpectSyllables(RunCleanUp("mid", {"word", "\r", "next"}), {{"word", true}, {"next", false}}, "mid bare CR");
    ExpectSyllables(RunCleanUp("mid", {"end\n", "go"}), {{"end", true}, {"go", false}}, "mid text with LF");
    ExpectSyllables(RunCleanUp("mid", {"\n", "go"}), {{"", true}, {"go", false}}, "mid bare LF first");
    // A comma turns into a space and a line feed into a line end.
    ExpectSyllables(RunCleanUp("wrk", {"one,", "two \n", "three "}),
                    {{"one ", false}, {"two ", true}, {"three", false}}, "wrk");
    // What follows the line feed in the same syllable is lost, while the carriage return before it
    // stays in the text.
    ExpectSyllables(RunCleanUp("wrk", {"a\r\nb"}), {{"a\r", true}}, "wrk cut at the line feed");
    // A leading "/" or "\\" starts a new line, so the line end goes to the syllable before:
    // "/World" ends the line at "lo". The mark is removed, which leaves "\\" empty, and a slash
    // inside a text, as in "a/b", means nothing.
    ExpectSyllables(RunCleanUp("kar", {"Hel", "lo", "/World", "\\", "a/b"}),
                    {{"Hel", false}, {"lo", true}, {"World", true}, {"", false}, {"a/b", false}}, "kar");
}

TEST(MelodyScoreLyrics, LinesStartAtTheSyllableAfterEachLineEnd)
{
    CMelodyScore s(48);
    s.SelectLyricTrack(0);
    for (const char* t : {"one", "two", "three", "four"})
        s.AddSyllable(0, 0, 1, t);
    // The line end is a flag beside the kind, so it is set with |= to keep the other bits.
    s.m_lyricTracks[0].At(1)->byKind |= USTEXT_LINE_END;
    s.m_lyricTracks[0].At(2)->byKind |= USTEXT_LINE_END;
    std::vector<tagUsText*> lines;
    EXPECT_EQ(s.LayoutLyricLines(nullptr, lines), 0);
    // With line ends after "two" and "three" the lines are "one two", "three" and "four". The last
    // line needs no end mark to count.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->Text(), QByteArray("one"));
    EXPECT_EQ(lines[1]->Text(), QByteArray("three"));
    EXPECT_EQ(lines[2]->Text(), QByteArray("four"));
}

TEST(MelodyScoreLyrics, LyricTracksBeyondTheFourListsAreIgnored)
{
    // Selecting a track number with no list must also keep the syllable from landing in a track
    // selected earlier or in the first one, hence the look at all lists.
    CMelodyScore s(48);
    s.ClearLyricTrack(6);
    s.SelectLyricTrack(6);
    s.AddSyllable(0, 0, 1, "lost");
    for (const auto& t : s.m_lyricTracks)
        EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(s.m_nLyricTracks, 0);
}

TEST(MelodyScoreMeasures, TableCoversTheSongAndClosesAfterIt)
{
    // The song length is 672 + 384 = 1056, so measures go on at 144 units after 384.
    Song s;
    s.Meter(0, 4, 2).Meter(384, 3, 2, 2);
    s.Notes(0, {{0, 60, 48}});
    s.Build(384 + 144 * 2);
    // 2 measures of 4/4, then 3/4 up to the song length (end + 2 x 192)
    ASSERT_GE(s->m_nMeasureCount, 4);
    EXPECT_EQ(s->m_pMeasures[2].nStart, 384);
    EXPECT_EQ(s->m_pMeasures[2].nMeasureLength, 144);
    EXPECT_EQ(s->m_pMeasures[2].nKeySharps, 2);
    EXPECT_EQ(s->m_pMeasures[1].nKeySharps, 0);
    EXPECT_EQ(s->m_pMeasures[3].nStart, 384 + 144);
    // The table has one entry more than the measure count. That closing entry starts after the
    // song's end, so the end of the last measure can be read as the start of the next entry.
    const tagMeasureInfo& close = s->m_pMeasures[size_t(s->m_nMeasureCount)];
    EXPECT_GT(close.nStart, s->m_nSongLength);
    EXPECT_EQ(close.nIndex, s->m_nMeasureCount);
    // Measure 1 starts after four quarters of 500 ms.
    EXPECT_EQ(s->m_pMeasures[1].nStartTime, 2000);
}

TEST(MelodyScoreMeasures, AChangeInsideAMeasureWaitsForTheBarLine)
{
    Song s;
    s.Meter(0, 4, 2).Meter(96, 3, 2);
    s.Build(192 * 3);
    EXPECT_EQ(s->m_pMeasures[1].nStart, 192);    // old spacing
    // The numerator cannot be used to find the next bar line here: 3 x 48 is 144, but measure 1
    // starts at 192.
    EXPECT_EQ(s->m_pMeasures[0].nNumerator, 3);  // but the new signature recorded
    EXPECT_EQ(s->m_pMeasures[2].nStart, 192 + 144);
}

TEST(MelodyScoreMeasures, TheLastTempoChangeIsWrittenIntoItsMeasure)
{
    // Both changes fall in measure 0. The later one, at 96, wins there and is carried on into the
    // measures that follow.
    Song s;
    s.Meter(0, 4, 2);
    s->AddTempo(0, 12000);
    s->AddTempo(96, 9000);
    s.Build(192 * 3);
    EXPECT_EQ(s->m_pMeasures[0].nTempo, 9000);
    EXPECT_EQ(s->m_pMeasures[2].nTempo, 9000);
}

TEST(MelodyScoreMeasures, ASongWithoutMeterIsInFourFour)
{
    Song s;
    s.Notes(0, {{0, 60, 48}});
    s.Build(192);
    ASSERT_GE(s->m_nMeasureCount, 1);
    EXPECT_EQ(s->m_pMeasures[0].nMeasureLength, 192);
}

TEST(MelodyScoreMetric, AWholeNoteAcrossTheBarLineIsTiedAndRestsFillBothMeasures)
{
    // The note covers 96 to 288 and is cut at 192. The first part carries the tie and the second
    // the continued flag, so the two can be told apart from two separate notes. Status 0x80 marks
    // a rest.
    Song s;
    s.Meter(0, 4, 2);
    s.Notes(0, {{96, 67, 192}});
    s.Build(192 * 2);
    EXPECT_EQ(s.Measure(0, 0), (std::vector<E4>{{0, 96, 0x80, MF_USED}, {96, 96, 0x90, MF_USED | MF_TIED}}));
    EXPECT_EQ(s.Measure(0, 1), (std::vector<E4>{{0, 96, 0x90, MF_USED | MF_CONTINUED}, {96, 96, 0x80, MF_USED}}));
    // Every later measure is one whole rest with key 60.
    const auto m2 = s.Measure(0, 2);
    ASSERT_EQ(m2.size(), 1u);
    EXPECT_EQ(m2[0], (E4{0, 192, 0x80, MF_USED}));
    // The index is by track and then by measure, and nFirst is a place in the track's entry list,
    // not in the measure.
    const tagMeasureIndex& idx = s->m_pMeasureIndex[0][2];
    EXPECT_EQ(idx.nVoices, 1);
    EXPECT_EQ(s->m_metric[0].entries[size_t(idx.voices[0].nFirst)].aSlots[0].byKey, 60);
}

TEST(MelodyScoreMetric, TwoUnitsPastTheBarLineAreCutOff)
{
    // The note ends at 194. The two units past 192 are dropped and the note keeps 42, so no tiny
    // tied note appears in measure 1.
    Song s;
    s.Meter(0, 4, 2);
    s.Notes(0, {{150, 60, 44}});
    s.Build(192 * 2);
    EXPECT_EQ(s.Measure(0, 0), (std::vector<E4>{{0, 150, 0x80, MF_USED}, {150, 42, 0x90, MF_USED}}));
    EXPECT_EQ(s.Measure(0, 1), (std::vector<E4>{{0, 192, 0x80, MF_USED}}));
}

TEST(MelodyScoreMetric, NotesOneUnitApartBecomeOneChord)
{
    // The second note starts at 1 and joins the first, and the entry takes the earlier start. The
    // other entry of the measure is the rest of 144.
    Song s;
    s.Meter(0, 4, 2);
    s.Notes(0, {{0, 60, 48}, {1, 64, 48}});
    s.Build(192);
    const auto m0 = s.Measure(0, 0);
    ASSERT_EQ(m0.size(), 2u);
    EXPECT_EQ(m0[0], (E4{0, 48, 0x90, MF_USED}));
    EXPECT_EQ(s->m_metric[0].entries[0].wCount, 2);
}

TEST(MelodyScoreMetric, LengthsAreQuantisedOntoNoteValues)
{
    // A note is brought to a note value or stretched to the next note. The note of length 1
    // becomes 12 because the next one starts at 12, and 45 becomes 48 when the gap is 3 but stays
    // 45 when it is 6.
    struct Case {
        std::vector<std::array<int, 3>> notes;
        int want;
    } cases[] = {
        {{{0, 60, 50}}, 48},
        {{{0, 60, 29}}, 24},
        {{{0, 60, 1}, {12, 62, 12}}, 12},
        {{{0, 60, 16}, {16, 62, 16}, {32, 64, 16}}, 16},  // triplets keep their length
        {{{0, 60, 45}, {48, 62, 48}}, 48},                // a wait of 3 is absorbed
        {{{0, 60, 45}, {51, 62, 48}}, 45},                // a wait of 6 stays a rest
    };
    for (const Case& c : cases) {
        Song s;
        s.Meter(0, 4, 2);
        s.Notes(0, c.notes);
        s.Build(192);
        const auto m0 = s.Measure(0, 0);
        ASSERT_FALSE(m0.empty());
        EXPECT_EQ(m0[0][1], c.want) << c.notes[0][2];
        // Every measure is covered end to end.
        int sum = 0;
        for (const auto& e : m0)
            sum += e[1];
        EXPECT_EQ(sum, 192) << c.notes[0][2];
    }
}

TEST(MelodyScoreMetric, SevenHeadsAtOnePlaceKeepTheHighestSix)
{
    // An entry holds six heads. Of the keys 60 to 66 the lowest, 60, is the one left out.
    Song s;
    s.Meter(0, 4, 2);
    std::vector<std::array<int, 3>> notes;
    for (int k = 0; k < 7; ++k)
        notes.push_back({0, 60 + k, 48});
    s.Notes(0, notes);
    s.Build(192);
    const tagMetricEntry& e = s->m_metric[0].entries[0];
    ASSERT_EQ(e.wCount, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(e.aSlots[i].byKey, 60);
}

TEST(MelodyScoreMetric, ATrackWithoutNotesGetsNoEntries)
{
    // The empty track keeps its number, so the notes of track 1 are still found under index 1.
    Song s;
    s.Meter(0, 4, 2);
    s.Notes(0, {});
    s.Notes(1, {{0, 60, 48}});
    s.Build(192);
    EXPECT_TRUE(s->m_metric[0].entries.empty());
    EXPECT_FALSE(s->m_metric[1].entries.empty());
}

TEST(MelodyScoreMetric, ADamagedEndTickDoesNotMakeEndlessMeasures)
{
    // Without a limit, 2^30 units at 6 a measure would give about 179 million measures. The
    // headers for the beat layout have to stop at the same count as the measure table.
    Song s;
    s.Meter(0, 1, 5);  // 1/32: 6 units a measure
    s.Notes(0, {{0, 60, 6}});
    s.Build(1 << 30);
    EXPECT_LE(s->m_nMeasureCount, 10000);
    EXPECT_EQ(s->m_beatMeasures.Count(), s->m_nMeasureCount);
}

TEST(MelodyScoreBuild, ALyricsOnlySongHasMeasuresAndOnlyChordEntries)
{
    // The syllable is not laid out as a beat entry when there are no notes; only the chord is. The
    // measures still get a header with one staff, so code that walks them needs no special case.
    Song s;
    s.Meter(0, 4, 2);
    s->SelectLyricTrack(0);
    s->AddSyllable(0, 0, 1, "la");
    s->AddLyricText(0, USTEXT_CHORD, "C");
    s.Build(192 * 2);
    ASSERT_GT(s->m_nMeasureCount, 0);
    EXPECT_EQ(s->m_beatMeasures.Count(), s->m_nMeasureCount);
    ASSERT_GT(s->m_beatEntries.Count(), 0);
    for (const tagBeatEntry* e = s->m_beatEntries.First(); e; e = e->pNext)
        EXPECT_EQ(e->byKind, BEK_CHORD);
    EXPECT_EQ(s->m_beatMeasures.First()->byStaves, 1);
    EXPECT_EQ(s->m_strTitle, QStringLiteral("Title"));
}

TEST(MelodyScoreBuild, FreeLeavesAnEmptyModel)
{
    // Free has to empty the input lists as well as the tables made by Build.
    Song s;
    s.Meter(0, 4, 2);
    s.Notes(0, {{0, 60, 48}});
    s.Build(192);
    EXPECT_TRUE(s->HasContent());
    s->Free();
    EXPECT_FALSE(s->HasContent());
    EXPECT_EQ(s->m_beatEntries.Count(), 0);
    EXPECT_EQ(s->m_noteTracks[0].Count(), 0);
    EXPECT_TRUE(s->m_pMeasures.empty());
}
