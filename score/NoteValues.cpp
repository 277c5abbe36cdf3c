// Note values, tuplet groups and beams: the notation rules that the beat layout and the drawing share.
#include <algorithm>
#include <vector>

#include "score/MelodyScore.h"

namespace {

// Four lengths count as triplet values here. 64 is left out, so EighthTupletCode has to admit it
// by a test of its own.
bool IsTripletFamily(int n)
{
    return n == 4 || n == 8 || n == 16 || n == 32;
}

// The scan keeps the last entry not above n, so the table must be in ascending order. A length
// below the smallest entry gives 0.
int Largest(const std::vector<int>& values, int n)
{
    int r = 0;
    for (int v : values)
        if (v <= n)
            r = v;
    return r;
}

// Returns 0 when the range holds no triplet length, 1 when it holds nothing else, and 2 for a
// mixture.
int TripletMix(const tagBeatGroup& g, int first, int count)
{
    int yes = 0;
    for (int i = first; i < first + count; ++i)
        if (IsTripletFamily(g.lengths[i]))
            ++yes;
    if (yes == count)
        return 1;
    return yes ? 2 : 0;
}

// Packs a unit into one int: note count in bits 0-4, mix in bits 5-7, tuplet code in bits 8-12.
// Three notes, mix 1, code 3 give 3 + 32 + 768 = 803. Wider values are cut by the masks.
int Descriptor(int count, int mix, int code)
{
    return (count & 0x1F) | ((mix & 7) << 5) | ((code & 0x1F) << 8);
}
int DescCount(int d)
{
    return d & 0x1F;
}
int DescMix(int d)
{
    return (d >> 5) & 7;
}
int DescCode(int d)
{
    return (d >> 8) & 0x1F;
}

struct Unit {
    int nFirst = 0;
    int nCount = 0;
};

// Cuts the range into consecutive units that together cover every entry. With u above 0 a unit
// closes once the sum reaches u, and the excess carries over: 16, 16, 16 with u = 24 closes after
// the second note, carries 8, and closes again after the third.
std::vector<Unit> SplitIntoUnits(const tagBeatGroup& g, int first, int count, int u)
{
    std::vector<Unit> units;
    int sum = 0, start = first;
    for (int i = first; i < first + count; ++i) {
        sum += g.lengths[i];
        bool close;
        if (u > 0) {
            close = sum >= u;
            if (close)
                sum %= u;
        } else {
            // With u = 0 a sum of 12 closes a unit, but one between 13 and 23 stays open until it
            // reaches 24. So 8, 8, 8 stays together as one unit.
            close = sum == 12 || sum == 24 || sum > 23;
            if (close)
                sum %= 12;
        }
        if (close) {
            units.push_back({start, i - start + 1});
            start = i + 1;
        }
    }
    // Entries left after the last close form a short final unit.
    if (start < first + count)
        units.push_back({start, first + count - start});
    return units;
}

// True when a note runs across a multiple of bound instead of ending on it. For 24, the lengths
// 16, 8, 24 give false, while 16, 16 gives true at 32.
bool PassesWithRestart(const tagBeatGroup& g, int first, int count, int bound)
{
    int sum = 0;
    for (int i = first; i < first + count; ++i) {
        sum += g.lengths[i];
        if (sum > bound)
            return true;
        if (sum == bound)
            sum = 0;
    }
    return false;
}

}  // namespace

// Rounds down to a table entry, never up, even if the larger one is closer. For types other than 1
// the low four bits of the hint choose the table: length 20 becomes 16 with hint 4 and 12 with
// hint 3.
int CMelodyScore::NearestNoteValue(int nType, int nHint, int nLength)
{
    if (nType == 1) {
        // An exact match with the hint is kept even if the table lacks that length, such as 14.
        if (nLength == nHint)
            return nLength;
        static const std::vector<int> values = {3,  4,  5,  6,  7,  8,  9,   10,  12,  16,  18,  21,  24, 32,
                                                36, 42, 48, 72, 84, 96, 144, 168, 192, 240, 288, 336, 384};
        return Largest(values, nLength);
    }
    static const std::vector<int> four = {4, 8, 16, 32, 64, 128};
    static const std::vector<int> five = {5, 10, 20, 40};
    static const std::vector<int> seven = {7, 14, 24, 48};
    static const std::vector<int> plain = {3, 6, 12, 24, 48, 96, 144, 192, 240, 288, 336, 384};
    switch (nHint & 0x0F) {
    case 4: return Largest(four, nLength);
    case 5: return Largest(five, nLength);
    case 7: return Largest(seven, nLength);
    default: return Largest(plain, nLength);
    }
}

int CMelodyScore::NoteValueClass(int nCode)
{
    switch (nCode & 0x0F) {
    case 0: return 3;
    case 5:
    case 7:
    case 9: return nCode & 0x0F;
    default: return 4;
    }
}

// Gives the tuplet code for a run of notes, or 0 for none. The code 19 is 3 with bit 4 set, and
// ComputeBeams masks that bit off again.
int CMelodyScore::TupletCode(const tagBeatGroup& g, int first, int count)
{
    if (count <= 0)
        return 0;
    int a = 0, longest = 0, rests = 0, firstRest = -1, lastRest = -1;
    int n4 = 0, n8 = 0, n16 = 0;
    bool plain = false;
    for (int i = first; i < first + count; ++i) {
        const int n = g.lengths[i];
        switch (n) {
        case 4:
        case 8:
        case 12:
        case 16:
        case 24:
        case 32:
        case 48:
        case 64: break;
        default: return 0;
        }
        a += n;
        longest = std::max(longest, n);
        n4 += n == 4;
        n8 += n == 8;
        n16 += n == 16;
        plain = plain || n == 12 || n == 24 || n == 48;
        if (g.rests[i] == 'w') {
            ++rests;
            if (firstRest < 0)
                firstRest = i - first;
            lastRest = i - first;
        }
    }
    // A complete tuplet fills a multiple of 12: 8 + 4 passes, 8 + 8 does not.
    if (a % 12 != 0)
        return 0;
    if (rests && count > 2 && a >= 48) {
        bool onGrid = false;
        // Tests the inner note boundaries only, not the end of the run. The step adds the length
        // of entry i before i advances, so pos is where entry i begins.
        for (int i = first + 1, pos = g.lengths[first]; i < first + count; pos += g.lengths[i], ++i)
            if (pos % 24 == 0)
                onGrid = true;
        // For 16, 8, 16, 8 with a rest second, a boundary falls on 24 and the rest has index 1, so
        // the run gets no tuplet code.
        if (onGrid && (firstRest == 1 || lastRest == count - 1))
            return 0;
    }
    if (plain) {
        int other = 0;
        for (int i = first; i < first + count; ++i)
            other += !(g.lengths[i] == 12 || g.lengths[i] == 24 || g.lengths[i] == 48);
        // Plain lengths mixed with several triplet ones take their code from the total: 24, 16, 8
        // adds up to 48 and gives 12.
        return other <= 1 ? 0 : a / 4;
    }
    const int i = count;
    // Only 4, 8, 16, 32 and 64 are left here, so the longest note decides. Three 8s total 24 and
    // give 3, while six 8s total 48 and give 6.
    switch (longest) {
    case 4: return a <= 12 ? 3 : (i < 7 ? 6 : 12);
    case 8: return a <= 24 ? 3 : (i < 7 ? 6 : 12);
    case 16:
        if (i < 5 || n16 > 1)
            return 3;
        if (n16 == 1 && n8 > 1 && n4 > 1)
            return 12;
        return 6;
    case 32: {
        if (i <= 2)
            return 19;
        if (g.lengths[first] == 32 || g.lengths[first + count - 1] == 32)
            return 3;
        if (rests == 0) {
            int k = first;
            // The search needs no bound, because longest == 32 guarantees that such an entry
            // exists.
            while (g.lengths[k] != 32)
                ++k;
            // Two or more notes on both sides of the 32, as in 4, 4, 32, 4, 4, give 3, but 8, 32,
            // 8 gives 19.
            if (k - first >= 2 && first + count - 1 - k >= 2)
                return 3;
        }
        // With rests the bracket is always drawn.
        return 19;
    }
    case 64: return i < 3 ? 19 : 3;
    default: return 0;
    }
}

// Looks for one tuplet that spans the whole group, which must total 12, 24, 48 or 96. A result of
// 0 makes BuildGroupDescriptors divide the group into units instead.
int CMelodyScore::EighthTupletCode(const tagBeatGroup& g)
{
    int a = 0, n4 = 0, n8 = 0, n16 = 0, n32 = 0, n64 = 0;
    bool rest = false;
    for (int i = 0; i < g.nCount; ++i) {
        const int n = g.lengths[i];
        if (!IsTripletFamily(n) && n != 64)
            return 0;
        a += n;
        n4 += n == 4;
        n8 += n == 8;
        n16 += n == 16;
        n32 += n == 32;
        n64 += n == 64;
        rest = rest || g.rests[i] == 'w';
    }
    if (a % 12 != 0)
        return 0;
    switch (a) {
    case 12: return ((n8 == 1 && n4 == 1) || n4 >= 2) ? 3 : 0;
    case 24:
        if ((n16 == 1 && (n8 == 1 || n4 == 2)) || n8 > 1)
            return 3;
        return (n4 > 3 && !rest) ? 6 : 0;
    case 48:
        if (n32 == 1) {
            if (n16 == 1)
                return 19;
            // The place of the 32 matters: 8, 32, 8 gives 19, but with the 32 at either end the
            // result is 3.
            if (n8 == 2)
                return (g.nCount > 1 && g.lengths[1] == 32) ? 19 : 3;
            if (n4 == 4)
                return 3;
            return 0;
        }
        if (n16 > 1 || (n16 == 1 && n8 > 2 && !rest))
            return 3;
        if (n16 == 0 && n8 > 4 && !rest)
            return 6;
        return 0;
    case 96: return ((n64 == 1 && n32 == 1) || n32 > 1) ? 19 : 0;
    default: return 0;
    }
}

// Divides the group into descriptors, each covering the next run of notes, which ComputeBeams
// later walks in the same order. A group of fewer than two notes gets none and therefore no beams.
void CMelodyScore::BuildGroupDescriptors(tagBeatGroup& g)
{
    g.nDescriptors = 0;
    const int n = std::min<int>(g.nCount, BEAT_GROUP_MAX);
    if (n < 2)
        return;
    std::vector<int> out;
    int rFirst = -1, rLast = -1;
    for (int i = 0; i < n; ++i)
        if (IsTripletFamily(g.lengths[i])) {
            if (rFirst < 0)
                rFirst = i;
            rLast = i;
        }
    const int e = rFirst >= 0 ? EighthTupletCode(g) : 0;
    // A group without triplet lengths, or with one code for all of it, needs just one descriptor.
    if (rFirst < 0 || e != 0) {
        out.push_back(Descriptor(n, TripletMix(g, 0, n), e));
    } else {
        auto unitDesc = [&](const Unit& u) {
            out.push_back(Descriptor(u.nCount, TripletMix(g, u.nFirst, u.nCount), TupletCode(g, u.nFirst, u.nCount)));
        };
        if (!PassesWithRestart(g, 0, n, 24)) {
            for (const Unit& u : SplitIntoUnits(g, 0, n, 24)) {
                const int mix = TripletMix(g, u.nFirst, u.nCount);
                const int code = TupletCode(g, u.nFirst, u.nCount);
                // A unit of 24 that holds triplet lengths but earns no code is retried in halves.
                // For 8, 4, 6, 6 the 6s rule out a common code, so it becomes 8, 4 with code 3 and
                // 6, 6 with none.
                if (!PassesWithRestart(g, u.nFirst, u.nCount, 12) && mix && !code) {
                    for (const Unit& v : SplitIntoUnits(g, u.nFirst, u.nCount, 12))
                        unitDesc(v);
                } else {
                    out.push_back(Descriptor(u.nCount, mix, code));
                }
            }
        } else {
            for (const Unit& u : SplitIntoUnits(g, 0, n, 0))
                unitDesc(u);
        }
        // If any unit still has triplet lengths without a code, the division is dropped and the
        // group is judged as a whole.
        bool loose = false;
        for (int d : out)
            loose = loose || (DescMix(d) && !DescCode(d));
        if (loose) {
            out.clear();
            out.push_back(Descriptor(n, TripletMix(g, 0, n), TupletCode(g, 0, n)));
        }
        const int rCount = rLast - rFirst + 1;
        const int b = TupletCode(g, rFirst, rCount);
        bool both = false;
        for (int d : out)
            both = both || (DescMix(d) && DescCode(d));
        // When no descriptor has captured a tuplet, the stretch from first to last triplet length
        // may form one alone. For 6, 16, 16, 16 the result is one plain note, then three notes
        // with code 3.
        if (TripletMix(g, rFirst, rCount) == 1 && b != 0 && !both) {
            out.clear();
            if (rFirst > 0)
                out.push_back(Descriptor(rFirst, 0, 0));
            out.push_back(Descriptor(rCount, 1, b));
            if (rLast + 1 < n)
                out.push_back(Descriptor(n - rLast - 1, 0, 0));
        }
    }
    g.nDescriptors = std::min<int>(int(out.size()), GROUP_DESCRIPTORS);
    for (int i = 0; i < g.nDescriptors; ++i)
        g.descriptors[i] = out[size_t(i)];
}

namespace {

// Once the table is full, further records are dropped silently. Levels 0 to 4 are beams, and 16
// and above mark tuplets.
void AddRecord(tagBeatGroup& g, int from, int to, int level)
{
    if (g.nBeams >= BEAM_RECORDS)
        return;
    tagBeamRecord& r = g.beams[g.nBeams++];
    r = tagBeamRecord();
    r.nFrom = from;
    r.nTo = to;
    r.nLevel = level;
}

// Adds the beams of one level for entries b to e. Notes shorter than threshold carry this beam,
// and a longer or equal one ends the run.
void AddBeamsForLevel(int mode, tagBeatGroup& g, int b, int e, int threshold, int level)
{
    int f = -1, last = -1, notes = 0;
    // These are the first and last sounding notes of the whole group, not of b to e, so rests at
    // the group's edges never carry a beam.
    for (int i = 0; i < g.nCount; ++i)
        if (g.rests[i] != 'w') {
            if (f < 0)
                f = i;
            last = i;
        }
    for (int i = b; i <= e; ++i)
        notes += g.rests[i] != 'w';
    if (notes < 2)
        return;
    bool uniform = true;
    for (int i = b; i <= e; ++i)
        uniform = uniform && g.lengths[i] == g.lengths[0];
    const int lo = std::max(b, f), hi = std::min(e, last);
    // In mode 1 a rest also breaks the beam, unless every entry of the unit has the length of the
    // group's first entry.
    auto breaks = [&](int i) { return g.lengths[i] >= threshold || (mode == 1 && g.rests[i] == 'w' && !uniform); };
    auto addRun = [&](int s, int t) {
        while (s < t && g.rests[s] == 'w')
            ++s;
        while (t > s && g.rests[t] == 'w')
            --t;
        if (t > s) {
            AddRecord(g, g.drawPositions[s], g.drawPositions[t], level);
            return;
        }
        // A run of one entry gets a short hook. It points left at the end of the group or unit, or
        // when the previous note is shorter than the next. In 36, 12 the second beam of the 12
        // therefore points back at the 36.
        const int p = s;
        int h = g.drawLengths[p] / 2 + 1;
        if (level == 1)
            h = std::min(h, 12);
        else if (level >= 2)
            h = std::min(h, 8);
        const bool left =
            (p != 0 && p == g.nCount - 1) ||
            (p > b && (p >= e || (p > f && (p >= last || (p + 1 < g.nCount && g.lengths[p - 1] < g.lengths[p + 1])))));
        if (left && p > 0)
            AddRecord(g, g.drawPositions[p] - g.drawLengths[p - 1] / 2, g.drawPositions[p], level);
        else
            AddRecord(g, g.drawPositions[p], g.drawPositions[p] + h, level);
    };
    int runStart = -1;
    for (int i = lo; i <= hi; ++i) {
        if (breaks(i)) {
            if (runStart >= 0)
                addRun(runStart, i - 1);
            runStart = -1;
        } else if (runStart < 0) {
            runStart = i;
        }
    }
    if (runStart >= 0)
        addRun(runStart, hi);
}

}  // namespace

// Needs the descriptors from BuildGroupDescriptors and the draw positions and lengths to be in
// place. Earlier beam records are discarded first.
void CMelodyScore::ComputeBeams(int nMode, tagBeatGroup& g)
{
    g.nBeams = 0;
    g.nDeepest = 0;
    g.nCount = std::min<int>(g.nCount, BEAT_GROUP_MAX);
    int first = 0;
    for (int d = 0; d < g.nDescriptors && first < g.nCount; ++d) {
        // A count of at least 1 keeps the walk moving forward.
        const int count = std::max(1, DescCount(g.descriptors[d]));
        const int b = first, e = std::min(g.nCount, first + count) - 1;
        const int code4 = DescCode(g.descriptors[d]) & 0x0F;
        // Each entry is the length that no longer gets the beam of that level. A plain 12 is below
        // 48 and 24 but not below 12, so it gets two beams, while a tuplet 16 gets one.
        static const int tuplet[] = {32, 16, 8, 4};
        static const int plain[] = {48, 24, 12, 6, 3};
        if (code4) {
            AddRecord(g, g.drawPositions[b], g.drawPositions[e], code4 + 16);
            for (int level = 0; level < 4; ++level)
                AddBeamsForLevel(nMode, g, b, e, tuplet[level], level);
        } else {
            for (int level = 0; level < 5; ++level)
                AddBeamsForLevel(nMode, g, b, e, plain[level], level);
        }
        first = e + 1;
    }
    for (int i = 0; i < g.nBeams; ++i)
        g.nDeepest = std::max(g.nDeepest, g.beams[i].nLevel & 0x0F);
    // A beam with no extent becomes a hook of half its note.
    for (int i = 0; i < g.nBeams; ++i) {
        tagBeamRecord& r = g.beams[i];
        if (r.nLevel >= 16 || r.nFrom != r.nTo)
            continue;
        int p = 0;
        // Records hold drawing positions rather than note indices, so the note is looked up by its
        // position.
        while (p < g.nCount && g.drawPositions[p] != r.nFrom)
            ++p;
        if (p >= g.nCount)
            continue;
        const int c = g.drawLengths[p] / 2;
        bool startsHere = false, endsHere = false;
        for (int k = 0; k < g.nBeams; ++k) {
            if (k == i || g.beams[k].nLevel >= 16)
                continue;
            startsHere = startsHere || g.beams[k].nFrom == r.nFrom;
            endsHere = endsHere || g.beams[k].nTo == r.nFrom;
        }
        bool right;
        // The hook joins a beam that shares its position: right if one starts there, left if one
        // ends there. Otherwise it points right on the first note or when the previous note is
        // longer than the next.
        if (startsHere)
            right = true;
        else if (endsHere)
            right = false;
        else
            right = p == 0 || (p + 1 < g.nCount && p > 0 && g.lengths[p - 1] > g.lengths[p + 1]);
        if (right)
            r.nTo += c + 1;
        else
            r.nFrom -= c;
    }
}
