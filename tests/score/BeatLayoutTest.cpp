// Note values, group descriptors and beams, and the beat layout that uses them.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "score/MelodyScore.h"

namespace {

// Lays the lengths end to end, so {36, 12} gets positions 0 and 36, and gives the drawn lengths
// and positions the same values. A 'w' in rests makes that entry a rest; other characters, or a
// null pointer, make it a note. A string that is passed needs one character per length, because it
// is indexed as far as lengths goes.
tagBeatGroup Group(const std::vector<int>& lengths, const char* rests = nullptr)
{
    tagBeatGroup g;
    g.nCount = int(lengths.size());
    int pos = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        g.rests[i] = rests && rests[i] == 'w' ? 'w' : 's';
        g.lengths[i] = g.drawLengths[i] = lengths[i];
        g.positions[i] = g.drawPositions[i] = pos;
        pos += lengths[i];
    }
    return g;
}

// Flattens the beam records to {from, to, level} in the order they were stored. The comparisons
// below therefore depend on that order, for instance on the bracket of the eighth triplet standing
// before its beam.
std::vector<std::array<int, 3>> Records(const tagBeatGroup& g)
{
    std::vector<std::array<int, 3>> out;
    for (int i = 0; i < g.nBeams; ++i)
        out.push_back({g.beams[i].nFrom, g.beams[i].nTo, g.beams[i].nLevel});
    return out;
}

using R3 = std::array<int, 3>;

}  // namespace

TEST(NoteValues, NearestValues)
{
    // In these rows the result is not above the length: 60 gives 48, and the short lengths 2 and 3
    // give 0. The hint changes which values can be picked, since with type 3 a length of 40 gives
    // 32 under hint 4 but 24 under hint 0.
    struct Case {
        int type, hint, length, want;
    } cases[] = {
        {1, 192, 60, 48}, {1, 192, 192, 192}, {1, 144, 100, 96}, {1, 192, 2, 0},  {1, 192, 500, 384}, {3, 4, 40, 32},
        {3, 0, 40, 24},   {3, 5, 39, 20},     {3, 7, 30, 24},    {3, 0x14, 9, 8}, {3, 4, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMelodyScore::NearestNoteValue(c.type, c.hint, c.length), c.want)
            << c.type << "," << c.hint << "," << c.length;
}

TEST(NoteValues, ClassesOfTupletCodes)
{
    // Codes 5, 7 and 9 are their own class and plain code 0 has class 3. The remaining codes
    // listed share class 4.
    const int want[][2] = {{0, 3}, {3, 4}, {6, 4}, {5, 5}, {7, 7}, {9, 9}, {12, 4}, {19, 4}, {11, 4}};
    for (const auto& w : want)
        EXPECT_EQ(CMelodyScore::NoteValueClass(w[0]), w[1]) << w[0];
}

TEST(NoteValues, SnapTableBounds)
{
    // The pairs sit on edges of the table. Snapping can go up, unlike the results of the search
    // above: 2 becomes 3, and 60, halfway between 48 and 72, becomes 72 while 59 still gives 48.
    // Both 1 and 408 give 0, so a caller has to expect 0 for a very long length as well as for a
    // very short one.
    const int want[][2] = {{1, 0},   {2, 3},   {3, 3},   {4, 6},     {14, 12},   {29, 24},
                           {50, 48}, {59, 48}, {60, 72}, {200, 192}, {407, 384}, {408, 0}};
    for (const auto& w : want)
        EXPECT_EQ(CMelodyScore::SnapNoteValue(w[0]), w[1]) << w[0];
}

TEST(Beams, FourSixteenthsShareTwoBeams)
{
    // The notes start at 0, 12, 24 and 36. A beam's end is the start of the last note, 36, and not
    // the end of the group at 48.
    tagBeatGroup g = Group({12, 12, 12, 12});
    CMelodyScore::BuildGroupDescriptors(g);
    ASSERT_EQ(g.nDescriptors, 1);
    // Bits 0 to 4 of a descriptor hold the number of entries and bits 8 to 12 the tuplet code,
    // which is 0 for plain values.
    EXPECT_EQ(g.descriptors[0] & 0x1F, 4);
    EXPECT_EQ((g.descriptors[0] >> 8) & 0x1F, 0);
    CMelodyScore::ComputeBeams(0, g);
    EXPECT_EQ(Records(g), (std::vector<R3>{{0, 36, 0}, {0, 36, 1}}));
    // Levels count from 0, so two beams make the deepest level 1.
    EXPECT_EQ(g.nDeepest, 1);
}

TEST(Beams, EighthTripletsGetABracketAndOneBeam)
{
    // Three notes of 16 fill one quarter of 48.
    tagBeatGroup g = Group({16, 16, 16});
    CMelodyScore::BuildGroupDescriptors(g);
    ASSERT_EQ(g.nDescriptors, 1);
    EXPECT_EQ(g.descriptors[0] & 0x1F, 3);
    EXPECT_EQ((g.descriptors[0] >> 5) & 7, 1);
    EXPECT_EQ((g.descriptors[0] >> 8) & 0x1F, 3);
    CMelodyScore::ComputeBeams(0, g);
    // Level 19 stands for the tuplet bracket, not for a twentieth beam, so code that reads the
    // records has to tell it from the real beam levels.
    EXPECT_EQ(Records(g), (std::vector<R3>{{0, 32, 19}, {0, 32, 0}}));
}

TEST(Beams, QuarterTripletsGetABracketOnly)
{
    // Three notes of 32 fill a half note of 96. The tuplet code is 19 here instead of the 3 of the
    // eighth triplet, and since quarters carry no beam the bracket is the only record.
    tagBeatGroup g = Group({32, 32, 32});
    CMelodyScore::BuildGroupDescriptors(g);
    ASSERT_EQ(g.nDescriptors, 1);
    EXPECT_EQ((g.descriptors[0] >> 8) & 0x1F, 19);
    CMelodyScore::ComputeBeams(0, g);
    EXPECT_EQ(Records(g), (std::vector<R3>{{0, 64, 19}}));
}

TEST(Beams, DottedEighthAndSixteenthHookPointsLeft)
{
    // The level 0 beam joins both notes. Level 1 is needed by the second note alone, so it has no
    // partner to run to and becomes a hook.
    tagBeatGroup g = Group({36, 12});
    CMelodyScore::BuildGroupDescriptors(g);
    CMelodyScore::ComputeBeams(0, g);
    // the hook on level 1 ends at the sixteenth and reaches half the dotted eighth back
    EXPECT_EQ(Records(g), (std::vector<R3>{{0, 36, 0}, {36 - 18, 36, 1}}));
}

TEST(Beams, ASingleNoteWithRestsHasNoBeam)
{
    // Only the first entry sounds. Its length of 12 gave beams among four notes, but here there is
    // no second note for a beam to reach.
    tagBeatGroup g = Group({12, 12, 24}, "sww");
    CMelodyScore::BuildGroupDescriptors(g);
    CMelodyScore::ComputeBeams(1, g);
    EXPECT_EQ(g.nBeams, 0);
}

TEST(Beams, TupletCodes)
{
    // The sum of the lengths matters as well as their values: three 8s give code 3 and six of them
    // code 6. For the two mixed groups the code is the sum divided by 4, 24 / 4 = 6 and 48 / 4 =
    // 12.
    struct Case {
        std::vector<int> lengths;
        int want;
    } cases[] = {
        {{4, 4, 4}, 3},                                     // sixteenth triplet in 12
        {{8, 8, 8}, 3},           {{8, 8, 8, 8, 8, 8}, 6},  // 48 of eighths: a sextuplet
        {{12, 12, 12, 12}, 0},                              // plain values
        {{12, 24, 12}, 0},        {{12, 36}, 0},            // 36 is no tuplet length
        {{4, 8, 12}, 6},                                    // mixed values on a grid of 4: a / 4
        {{12, 12, 12, 8, 4}, 12}, {{5, 5}, 0},              // not on the grid of 12
    };
    for (const Case& c : cases) {
        tagBeatGroup g = Group(c.lengths);
        EXPECT_EQ(CMelodyScore::TupletCode(g, 0, g.nCount), c.want) << c.lengths.size();
    }
}

namespace {

// Owns the model and hands out pointers into it. Entries returned by Measure are valid only as
// long as this object lives.
struct Built {
    std::unique_ptr<CMelodyScore> s = std::make_unique<CMelodyScore>(48);
    std::vector<const tagBeatEntry*> Measure(int m) const
    {
        std::vector<const tagBeatEntry*> out;
        // The header is used without a null check, so m has to be a measure that the build
        // produced.
        const tagBeatMeasure* h = s->BeatMeasure(m);
        int n = 0;
        for (int k = 0; k < h->byStaves; ++k)
            n += h->byEntries[k];
        // The entries of a measure stand in one run, staff after staff, from nFirstEntry on.
        // Adding up byEntries over the staves gives the length of that run.
        for (int i = 0; i < n; ++i)
            out.push_back(s->BeatEntryArray()[size_t(h->nFirstEntry + i)]);
        return out;
    }
};

// Builds a one-track song at 48 ticks a quarter, so ticks and positions are the same numbers.
// Notes are {position, key, length}, syllables are {offset in measure 0, text}, and the
// denominator is 2 to the given power. All input goes in before Build, which makes the measures
// and entries from it.
Built BuildSong(int num, int power, const std::vector<std::array<int, 3>>& notes,
                const std::vector<std::pair<int, const char*>>& syllables = {})
{
    Built b;
    b.s->AddKeySignature(0, 0, 0);
    b.s->AddTimeSignature(0, 48, num, power);
    b.s->AddTempo(0, 12000);
    b.s->ComputeTempoTimes(192 * 2);
    b.s->SelectNoteTrack(0);
    for (const auto& n : notes)
        b.s->AddNote(n[0], 0x90, n[1], 100, n[2]);
    if (!syllables.empty()) {
        b.s->SelectLyricTrack(0);
        for (const auto& y : syllables)
            b.s->AddSyllable(0, y.first, 1, y.second);
    }
    tagScoreSongInfo info;
    // These two lengths are fixed whatever the meter is. The song runs on past its end tick, so
    // measures without notes follow the ones given.
    info.nEndTick = 192;
    info.nStartMeasureTicks = 192;
    b.s->Build(info);
    return b;
}

}  // namespace

TEST(BeatLayout, MeasureHeadersCarryTheSignatureAndGrouping)
{
    // The grouping is the number of beats that may share a beam: 2 quarters in 4/4, 3 eighths in
    // 6/8, single beats in 3/4 and 2/2.
    struct Case {
        int num, power, grouping;
    } cases[] = {{3, 2, 1}, {4, 2, 2}, {6, 3, 3}, {2, 1, 1}};
    for (const Case& c : cases) {
        Built b = BuildSong(c.num, c.power, {{0, 60, 12}});
        const tagBeatMeasure* h = b.s->BeatMeasure(0);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->wGrouping, c.grouping) << c.num;
        EXPECT_EQ(h->byNumerator, c.num);
        EXPECT_EQ(h->byStaves, 1);
    }
}

TEST(BeatLayout, SixtyUnitsOnABeatBecomeAQuarterTiedToASixteenth)
{
    // No single note value is 60 long, so the note is written as 48 + 12 with a tie on the first
    // part. The high four bits of the status are 9 for a note and 8 for a rest.
    Built b = BuildSong(4, 2, {{0, 60, 60}, {96, 62, 96}});
    const auto m = b.Measure(0);
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[0]->nLength, 48);
    EXPECT_TRUE(m[0]->wFlags & BEF_TIED);
    EXPECT_EQ(m[1]->nLength, 12);
    EXPECT_EQ(m[1]->nPos, 48);
    EXPECT_EQ(m[0]->byStatus >> 4, 9);
}

TEST(BeatLayout, EighthsInABeatAreBeamedAndRestsAreMarked)
{
    Built b = BuildSong(4, 2, {{0, 72, 24}, {24, 71, 24}, {48, 69, 48}});
    const auto m = b.Measure(0);
    ASSERT_EQ(m.size(), 4u);  // two eighths, a quarter, a half rest
    // The size of a beamed group stands on its first entry only, and the other members carry 0.
    EXPECT_EQ(m[0]->byGroup, 2);
    EXPECT_EQ(m[0]->nGroupCount, 1);
    EXPECT_EQ(m[0]->byStatus, 0x93);
    EXPECT_EQ(m[1]->byGroup, 0);
    EXPECT_EQ(m[3]->byStatus, 0x83);
    EXPECT_EQ(m[3]->byCount, 1);
    // A rest has one key as well, 60, so reading Key(0) of a rest gives a value that looks like a
    // note.
    EXPECT_EQ(m[3]->Key(0), 60);
    EXPECT_EQ(m[0]->Key(0), 72);
}

TEST(BeatLayout, ChordKeysStandHighestFirst)
{
    // The keys go in as 60, 67, 64, so neither the input order nor its reverse would pass.
    Built b = BuildSong(4, 2, {{0, 60, 192}, {0, 67, 192}, {0, 64, 192}});
    const auto m = b.Measure(0);
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(m[0]->byCount, 3);
    EXPECT_EQ(m[0]->Key(0), 67);
    EXPECT_EQ(m[0]->Key(1), 64);
    EXPECT_EQ(m[0]->Key(2), 60);
}

TEST(BeatLayout, SyllablesMoveOntoNearNotesOrAreMarkedAsFree)
{
    // "la" at 50 is 2 units from the note at 48 and moves there. "free" at 120 and "<x" at 144
    // fall while the last note still sounds, but only a note's start counts, so both are marked. A
    // leading "- " or "<" is removed from the text.
    Built b = BuildSong(4, 2, {{0, 60, 48}, {48, 62, 48}, {96, 64, 96}},
                        {{50, "la"}, {120, "free"}, {0, "-"}, {96, "- mi"}, {144, "<x"}});
    std::vector<const tagBeatEntry*> lyrics;
    for (const tagBeatEntry* e : b.Measure(0))
        if (e->byKind == BEK_LYRIC0)
            lyrics.push_back(e);
    ASSERT_EQ(lyrics.size(), 4u);  // the bare "-" is not shown
    // The syllables keep the order they were added in: the one at 120 comes before the one at 96.
    EXPECT_EQ(lyrics[0]->nPos, 48);
    EXPECT_TRUE(lyrics[0]->wFlags & BEF_MOVED);
    EXPECT_EQ(lyrics[1]->nPos, 120);
    EXPECT_TRUE(lyrics[1]->wFlags & BEF_NO_NOTE);
    EXPECT_EQ(lyrics[2]->Text(), QByteArray("mi"));
    EXPECT_EQ(lyrics[3]->Text(), QByteArray("x"));
    EXPECT_TRUE(lyrics[3]->wFlags & BEF_NO_NOTE);
}

TEST(BeatLayout, GbPartNamesAreStripped)
{
    // The prefixes are three and four bytes long, and both have to go completely. The letter after
    // the last escape must not be a hexadecimal digit, or the compiler would read it as part of
    // the escape; "l" is none.
    const QByteArray man = QByteArray("\xC4\xD0:la");
    const QByteArray both = QByteArray("\xBA\xCF\xA3\xBAla");
    Built b = BuildSong(4, 2, {{0, 60, 96}, {96, 62, 96}}, {{0, man.constData()}, {96, both.constData()}});
    std::vector<QByteArray> texts;
    for (const tagBeatEntry* e : b.Measure(0))
        if (e->byKind == BEK_LYRIC0)
            texts.push_back(e->Text());
    EXPECT_EQ(texts, (std::vector<QByteArray>{"la", "la"}));
}

TEST(BeatLayout, EveryMeasureOfAStaffAddsUpToItsLength)
{
    // The lengths 20, 50, 100 and 7 are no plain note values and leave gaps, so splitting,
    // quantising and filling with rests all have to keep the sum of 3 x 48 = 144. Measures after
    // the last note must add up as well.
    Built b = BuildSong(3, 2, {{0, 60, 20}, {20, 62, 50}, {70, 64, 100}, {200, 65, 7}});
    for (int m = 0; m < b.s->m_nMeasureCount; ++m) {
        int sum = 0;
        for (const tagBeatEntry* e : b.Measure(m))
            if (e->IsNoteOrRest()) {
                sum += e->nLength;
                EXPECT_GT(e->nLength, 0);
            }
        EXPECT_EQ(sum, 144) << "measure " << m;
    }
}

namespace {

// Lengths (and a group size and tie flag) of the notes and rests of measure 0.
struct Laid {
    // group is the group size on the first member and 0 on the others, as in the entries
    // themselves.
    int pos, len, group;
    bool tied, rest;
};

std::vector<Laid> Laidout(int num, int power, const std::vector<std::array<int, 3>>& notes)
{
    // The model is freed on return, which is why the entries are copied out as values and not
    // returned as pointers.
    Built b = BuildSong(num, power, notes);
    std::vector<Laid> out;
    for (const tagBeatEntry* e : b.Measure(0))
        if (e->IsNoteOrRest())
            out.push_back({e->nPos, e->nLength, e->byGroup, (e->wFlags & BEF_TIED) != 0, e->IsRest()});
    return out;
}

// The first n lengths.
std::vector<int> Lengths(const std::vector<Laid>& v, size_t n)
{
    // A list shorter than n comes back shorter, so a missing entry fails the comparison and is not
    // read past the end.
    std::vector<int> out;
    for (size_t i = 0; i < v.size() && i < n; ++i)
        out.push_back(v[i].len);
    return out;
}

}  // namespace

TEST(BeatSplits, AQuarterOffTheBeatIn34IsTiedAcrossTheBeat)
{
    // The note covers 12 to 60 and crosses the beat at 48, so it is split there into 36 + 12.
    const auto m = Laidout(3, 2, {{12, 60, 48}});
    ASSERT_GE(m.size(), 3u);
    EXPECT_TRUE(m[0].rest);
    EXPECT_EQ(m[1].pos, 12);
    EXPECT_EQ(m[1].len, 36);
    EXPECT_TRUE(m[1].tied);
    EXPECT_EQ(m[2].pos, 48);
    EXPECT_EQ(m[2].len, 12);
    EXPECT_FALSE(m[2].rest);
}

TEST(BeatSplits, AQuarterOnTheHalfBeatIn44StaysWhole)
{
    // The note covers 24 to 72 and also crosses the beat at 48, yet 4/4 groups beats in pairs and
    // leaves it whole. The found flag keeps the test from passing when no note was laid out at
    // all.
    const auto m = Laidout(4, 2, {{24, 60, 48}});
    bool found = false;
    for (const Laid& l : m)
        if (!l.rest) {
            EXPECT_EQ(l.pos, 24);
            EXPECT_EQ(l.len, 48);
            EXPECT_FALSE(l.tied);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(BeatSplits, FourSixtyFourthTripletsAndA32TakeThe32Apart)
{
    // The four short notes end at 16 and the 32 would run to 48 across the half beat. It is cut at
    // 24 into 8 + 24, and all six pieces form one group.
    const auto m = Laidout(4, 2, {{0, 60, 4}, {4, 62, 4}, {8, 64, 4}, {12, 65, 4}, {16, 67, 32}});
    ASSERT_GE(m.size(), 6u);
    EXPECT_EQ(Lengths(m, 6), (std::vector<int>{4, 4, 4, 4, 8, 24}));
    EXPECT_EQ(m[0].group, 6);
    EXPECT_TRUE(m[4].tied);
}

TEST(BeatSplits, AShortRestInAGroupJoinsTheNoteBeforeIt)
{
    // The rest from 8 to 12 is 4 long and is added to the note before it, 8 + 4 = 12.
    const auto merged = Laidout(4, 2, {{0, 60, 8}, {12, 62, 12}, {24, 64, 24}});
    EXPECT_EQ(Lengths(merged, 3), (std::vector<int>{12, 12, 24}));
    EXPECT_EQ(merged[0].group, 3);
    // with a note of length 4 in the group the rest stays
    const auto kept = Laidout(4, 2, {{0, 60, 4}, {8, 62, 16}, {24, 64, 24}});
    EXPECT_EQ(Lengths(kept, 4), (std::vector<int>{4, 4, 16, 24}));
    EXPECT_TRUE(kept[1].rest);
}

TEST(BeatSplits, ALength20FirstInItsGroupBecomes16And4)
{
    // The note of 20 is written as 16 + 4 with a tie, and the beat then holds 16 + 4 + 4 + 24 = 48
    // in one group of four.
    const auto m = Laidout(4, 2, {{0, 60, 20}, {20, 62, 4}, {24, 64, 24}});
    ASSERT_GE(m.size(), 4u);
    EXPECT_EQ(Lengths(m, 4), (std::vector<int>{16, 4, 4, 24}));
    EXPECT_TRUE(m[0].tied);
    EXPECT_EQ(m[0].group, 4);
}

TEST(BeatGroups, EvenValuesFillingAGroupOfBeatsShareOneBeam)
{
    // A beam over several beats needs equal values. In 4/4 four eighths fill the pair of beats, 96
    // units, and give one group of 4; with sixteenths among them the same 96 units fall back to
    // single beats, 2 and 3 entries.
    struct Case {
        int num, power;
        std::vector<std::array<int, 3>> notes;
        std::vector<int> groups;  // group size of each note and rest in order
    } cases[] = {
        // four eighths over half a bar of 4/4, then a half note
        {4, 2, {{0, 60, 24}, {24, 62, 24}, {48, 64, 24}, {72, 65, 24}, {96, 67, 96}}, {4, 0, 0, 0, 0}},
        // eighths then sixteenths: beamed by beats
        {4, 2, {{0, 60, 24}, {24, 62, 24}, {48, 64, 12}, {60, 65, 12}, {72, 67, 24}, {96, 69, 96}}, {2, 0, 3, 0, 0, 0}},
        // three eighths of 6/8 twice
        {6,
         3,
         {{0, 60, 24}, {24, 62, 24}, {48, 64, 24}, {72, 65, 24}, {96, 67, 24}, {120, 69, 24}},
         {3, 0, 0, 3, 0, 0}},
        // 3/4 eighths by beats
        {3, 2, {{0, 60, 24}, {24, 62, 24}, {48, 64, 96}}, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        Built b = BuildSong(c.num, c.power, c.notes);
        std::vector<int> groups;
        for (const tagBeatEntry* e : b.Measure(0))
            if (e->IsNoteOrRest())
                groups.push_back(e->byGroup);
        EXPECT_EQ(groups, c.groups) << c.num << "/" << (1 << c.power) << " first " << c.notes[0][2];
    }
}
