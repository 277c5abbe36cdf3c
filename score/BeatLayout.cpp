// The beat layout: each measure's metric entries become drawable beat entries (writable note
// values, beam groups, group descriptors) with the measure's chord symbols and syllables beside them.
#include <algorithm>
#include <cstring>

#include "score/MelodyScore.h"
#include "shell/Log.h"

namespace {

// Limits that bound the work per measure: entries of one staff, chords and syllables included;
// entries of all staves together; and syllables taken from one lyric track. Two full staves use up
// a measure.
constexpr int kStaffMax = 128;
constexpr int kMeasureMax = 256;
constexpr int kSyllablesMax = 64;

// Lengths that one note sign can write, in ticks with a quarter at 48: 72 is a dotted quarter, 84
// a double-dotted one, 192 a whole note. Triplet lengths are missing here, so callers that accept
// them test for them separately.
bool IsWritable(int n)
{
    switch (n) {
    case 3:
    case 6:
    case 9:
    case 12:
    case 18:
    case 21:
    case 24:
    case 36:
    case 42:
    case 48:
    case 72:
    case 84:
    case 96:
    case 144:
    case 168:
    case 192:
    case 240:
    case 288:
    case 336:
    case 384: return true;
    default: return false;
    }
}

// Triplet lengths up to 32, each two thirds of an even value (16 is two thirds of an eighth's 24).
// InTripletSet also takes 64 and 128; this shorter set decides the triplet marks within groups.
bool IsTripletFamily(int n)
{
    return n == 4 || n == 8 || n == 16 || n == 32;
}

void SetText(tagBeatEntry& e, const QByteArray& text)
{
    // The field is cleared first so that nothing is left behind a shorter text; a longer one is
    // cut at USTEXT_MAX bytes.
    std::memset(e.data, 0, sizeof(e.data));
    std::memcpy(e.data, text.constData(), size_t(std::min<int>(int(text.size()), USTEXT_MAX)));
}

// Skips a part marker at the start of a syllable: "<", "=" or ">", or a GB2312 part name (man,
// woman, together, child, spoken) followed by a colon.
QByteArray StripRoleMarker(const QByteArray& t)
{
    if (t.isEmpty())
        return t;
    if (t[0] == '<' || t[0] == '=' || t[0] == '>')
        return t.mid(1);
    static const unsigned char names[][2] = {{0xC4, 0xD0}, {0xC5, 0xAE}, {0xBA, 0xCF}, {0xCD, 0xAF}, {0xB0, 0xD7}};
    // Two bytes of name and at least one of colon are needed. A name without the colon is ordinary
    // lyric text and stays.
    if (t.size() >= 3) {
        const unsigned char a = static_cast<unsigned char>(t[0]), b = static_cast<unsigned char>(t[1]);
        for (const auto& n : names) {
            if (a != n[0] || b != n[1])
                continue;
            if (t[2] == ':')
                return t.mid(3);
            // The colon may also be the two-byte one, so four bytes go instead of three.
            if (t.size() >= 4 && static_cast<unsigned char>(t[2]) == 0xA3 && static_cast<unsigned char>(t[3]) == 0xBA)
                return t.mid(4);
        }
    }
    return t;
}

// Splits entry i into two tied parts of the given lengths.
void SplitEntry(std::vector<tagBeatEntry>& list, size_t i, int first, WORD flag)
{
    // The first part keeps the group count and receives the flag; the second is copied before the
    // flag is set and starts with no group. Length 60 at position 24, split at 24, becomes 24 at
    // 24 and 36 at 48. The insertion shifts later indices and can move the storage, so references
    // into the list must not be used afterwards.
    tagBeatEntry a = list[i];
    tagBeatEntry b = a;
    const int second = a.nLength - first;
    a.nLength = first;
    a.wFlags |= flag;
    a.nLayer = 0;
    b.nPos = a.nPos + first;
    b.nLength = second;
    // The layer length moves to the second part, less what the first part used up: a layer of 80
    // split at 24 leaves 56.
    b.nLayer = list[i].nLayer ? std::max(0, list[i].nLayer - first) : 0;
    b.byGroup = 0;
    list[i] = a;
    list.insert(list.begin() + long(i) + 1, b);
}

// What is left that no note value writes becomes tied parts that each are one.
void WritableParts(std::vector<tagBeatEntry>& out, int mlen)
{
    for (size_t i = 0; i < out.size() && out.size() < size_t(kStaffMax); ++i) {
        const int g = out[i].nLength;
        if (IsWritable(g) || g == 4 || g == 5 || g == 7 || g == 8 || g == 10 || g == 16 || g == 32)
            continue;
        // If the nearest value for 60 is 48, the entry becomes 48 tied to 12.
        const int h = CMelodyScore::NearestNoteValue(1, mlen, g);
        const int r = g - h;
        // Parts under 3 ticks, the smallest writable length, are not made; the odd length stays
        // whole instead.
        if (h < 3 || r < 3)
            continue;
        SplitEntry(out, i, h, 0x04);  // the remainder, next in the list, is looked at in turn
    }
}

bool InTripletSet(int n)
{
    return n == 4 || n == 8 || n == 16 || n == 32 || n == 64 || n == 128;
}

// Whether entry i of the list should be split; pnFamily (optional) counts the lengths of the entry
// and its neighbours that belong to the triplet set.
bool SplitDecision(const std::vector<tagBeatEntry>& list, size_t i, int first, int second, int* pnFamily = nullptr)
{
    // Refuses a split only when the entry and its neighbours all have the same triplet length. In
    // 32, 32, 32 the middle note crosses the beat at 48 but stays whole, since cutting it would
    // spoil the triplet; in 32, 32, 24 it may be cut.
    std::vector<int> lens;
    if (i > 0 && list[i - 1].nLength)
        lens.push_back(list[i - 1].nLength);
    if (list[i].nLength)
        lens.push_back(list[i].nLength);
    if (i + 1 < list.size() && list[i + 1].nLength)
        lens.push_back(list[i + 1].nLength);
    int fam = 0;
    for (int n : lens)
        fam += InTripletSet(n);
    if (pnFamily)
        *pnFamily = fam;
    // Also covers an empty list of lengths, which minmax_element below could not be dereferenced
    // for.
    if (fam == 0)
        return true;
    const auto [lo, hi] = std::minmax_element(lens.begin(), lens.end());
    if (*lo != *hi || first + second != *lo || !InTripletSet(*lo))
        return true;
    return false;
}

// Splits entry i at first when that leaves two real parts; returns whether it did.
bool TrySplit(std::vector<tagBeatEntry>& list, size_t i, int first, WORD flag)
{
    // Both parts must be longer than zero and the staff must have room for one more entry; callers
    // can therefore pass a computed cut without checking it.
    if (first <= 0 || first >= list[i].nLength || list.size() >= size_t(kStaffMax))
        return false;
    SplitEntry(list, i, first, flag);
    return true;
}

}  // namespace

// Rebuilds the whole layout from the metric entries, chords and lyrics. The order of passes
// matters: lengths are split into writable notes first, then grouped under beams, then the groups
// are corrected, and BeatDrawWrite comes last because it replaces the working flags the splits
// left. Chords and syllables join after that, so no note pass meets them.
void CMelodyScore::LayoutBeats()
{
    m_beatMeasures.Clear();
    m_beatEntries.Clear();
    for (int t = 0; t < 4; ++t) {
        // Slots 0 to 2 hold the lyric tracks and slot 3 the chords. They hold pointers into the
        // source lists, not copies, and texts outside the measure range are left out.
        m_textsByMeasure[t].assign(size_t(m_nMeasureCount), {});
        const CScoreList<tagUsText>& src = t < 3 ? m_lyricTracks[t] : m_chords;
        for (const tagUsText* u = src.First(); u; u = u->pNext)
            if (u->nMeasure >= 0 && u->nMeasure < m_nMeasureCount)
                m_textsByMeasure[t][size_t(u->nMeasure)].push_back(u);
    }
    m_chordInForce.assign(size_t(m_nMeasureCount), m_chords.First());
    {
        const tagUsText* last = nullptr;
        // The measure's own chords are taken up after its entry is set, so they count from the
        // next measure on. With chords in measures 2 and 5 (from 0), measures 0 to 2 get the
        // song's first chord, 3 to 5 the last one of measure 2, and later ones the last of measure
        // 5.
        for (int j = 0; j < m_nMeasureCount; ++j) {
            if (last)
                m_chordInForce[size_t(j)] = last;
            if (!m_textsByMeasure[3][size_t(j)].empty())
                last = m_textsByMeasure[3][size_t(j)].back();
        }
    }
    int total = 0;
    // Lives across measures: once a staff has had entries, lyrics are added to every later
    // measure, even an empty one. Chords do not wait for it.
    bool anyStaff = false;
    std::vector<tagBeatEntry> list, staff;
    for (int j = 0; j < m_nMeasureCount; ++j) {
        const tagMeasureInfo& m = m_pMeasures[size_t(j)];
        tagBeatMeasure h;
        h.wIndex = WORD(j);
        h.nStart = m.nStart;
        h.wQuarter = 48;
        h.wTempo = WORD(m.nTempo & 0xFFFF);
        h.wBeatLength = WORD(m.nBeatLength);
        h.wMeasureLength = WORD(m.nMeasureLength);
        h.byNumerator = BYTE(m.nNumerator);
        h.byDenominator = BYTE(m.nDenominator);
        h.chKey = static_cast<signed char>(m.nKeySharps);
        // Beats per group: 3/4 gives 1, 4/4 gives 2 and 6/8 gives 3.
        h.wGrouping = m.nNumerator < 4 ? 1 : (m.nDenominator == 8 ? 3 : 2);
        // Index of the measure's first entry in the flat entry list; m_beatIndex, built below,
        // follows the same numbering.
        h.nFirstEntry = total;
        list.clear();
        // Without note tracks the measure still gets one staff, holding chord symbols only.
        if (m_nNoteTracks == 0) {
            h.byStaves = 1;
            AddChordEntries(j, list);
            h.byEntries[0] = BYTE(std::min<size_t>(list.size(), 255));
        } else {
            h.byStaves = BYTE(m_nNoteTracks);
            for (int k = 0; k < m_nNoteTracks; ++k) {
                staff.clear();
                LayoutStaff(j, k, staff);
                BeatSplit(staff, h);
                BeatDuration(staff, h);
                WritableParts(staff, h.wMeasureLength);
                GroupBeats(staff, h);
                // A layer that outlasts its entry by less than 3 ticks is dropped: with length 48,
                // layer 50 goes and 51 stays. This has to follow the splits, which change both
                // numbers.
                for (tagBeatEntry& e : staff)
                    if (e.nLayer && e.nLayer - e.nLength < 3)
                        e.nLayer = 0;
                BeatDrawCheck(staff);
                BeatGateSplit(staff);
                BeatDrawWrite(staff);
                anyStaff = anyStaff || !staff.empty();
                if (k == 0) {
                    AddChordEntries(j, staff);
                    if (anyStaff)
                        AddLyricEntries(j, staff);
                }
                // Staves are served in track order, so when the measure is full the later ones
                // lose entries. The count is stored after the cut and so matches what is appended.
                const size_t room = size_t(kMeasureMax) - std::min<size_t>(list.size(), kMeasureMax);
                if (staff.size() > room) {
                    PrintMessage("Score: measure %d has more than %d entries; the rest are not shown\n", j + 1,
                                 kMeasureMax);
                    staff.resize(room);
                }
                h.byEntries[k] = BYTE(std::min<size_t>(staff.size(), 255));
                list.insert(list.end(), staff.begin(), staff.end());
            }
        }
        // Runs on the joined list so that a syllable can find its note on any staff.
        CheckLyricPositions(list);
        for (const tagBeatEntry& e : list)
            m_beatEntries.Append(e);
        total += int(list.size());
        m_beatMeasures.Append(h);
    }
    // The pointer indexes are built once the lists are complete; they must be rebuilt whenever the
    // lists change.
    m_beatIndex.clear();
    m_beatIndex.reserve(size_t(m_beatEntries.Count()));
    for (tagBeatEntry* e = m_beatEntries.First(); e; e = e->pNext)
        m_beatIndex.push_back(e);
    m_beatMeasureIndex.clear();
    for (tagBeatMeasure* b = m_beatMeasures.First(); b; b = b->pNext)
        m_beatMeasureIndex.push_back(b);
    for (auto& v : m_textsByMeasure)
        v.clear();
    m_chordInForce.clear();
}

// Turns the first voice of one track's measure into beat entries; out stays empty when the measure
// has no index or no voice.
void CMelodyScore::LayoutStaff(int nMeasure, int nTrack, std::vector<tagBeatEntry>& out) const
{
    const auto& index = m_pMeasureIndex[nTrack];
    if (nMeasure >= int(index.size()) || index[size_t(nMeasure)].nVoices == 0)
        return;
    const tagMeasureIndex::Voice& v = index[size_t(nMeasure)].voices[0];
    const auto& entries = m_metric[nTrack].entries;
    // Base: metric entries become beat entries, keys highest first.
    for (int i = 0; i < v.nCount && i < kStaffMax; ++i) {
        const tagMetricEntry& m = entries[size_t(v.nFirst + i)];
        tagBeatEntry e;
        e.byStaff = BYTE(nTrack);
        e.byKind = BEK_NOTE;
        e.byStatus = BYTE(m.wStatus);
        e.byCount = BYTE(m.wCount);
        e.nPos = m.nPos;
        e.nLength = m.nLength;
        e.wFlags = m.wFlags;
        e.nLayer = m.nLayer;
        BYTE keys[METRIC_SLOTS];
        // At least one slot is taken even when the count is 0, and the clamped count is what the
        // entry carries on.
        const int nk = std::clamp<int>(m.wCount, 1, METRIC_SLOTS);
        e.byCount = BYTE(nk);
        for (int k = 0; k < nk; ++k)
            keys[k] = m.aSlots[k].byKey;
        std::sort(keys, keys + nk, [](BYTE a, BYTE b) { return a > b; });
        for (int k = 0; k < nk; ++k)
            e.data[k] = char(keys[k]);
        // A rest under 3 ticks is too short to write, so the entry before it absorbs it: 45
        // followed by a rest of 2 becomes 47. At the start of the measure it is simply dropped.
        if ((e.byStatus & 0xF0) == 0x80 && e.nLength < 3) {
            if (!out.empty())
                out.back().nLength += e.nLength;
            continue;
        }
        if (e.nLength <= 0)
            continue;
        out.push_back(e);
    }
}

// Sets byGroup on the first entry of each beam to the number of entries under it; the others keep
// 0. The wider pass runs first and marks what it took, so the beat-by-beat pass cannot put an
// entry into two groups.
void CMelodyScore::GroupBeats(std::vector<tagBeatEntry>& staff, const tagBeatMeasure& h)
{
    const int beat = std::max<int>(1, h.wBeatLength);
    std::vector<bool> taken(staff.size(), false);
    // In four and more beats, notes that fill a whole group of beats in even values share one beam
    // (four eighths over half a bar of 4/4, three eighths of 6/8).
    if (h.byNumerator >= 4) {
        // With a beat of 48 and a grouping of 2, the group is 96 ticks long, u is 24 and c is 4:
        // four eighths.
        const int G = std::max(1, int(h.wGrouping) * beat);
        const int u = beat <= 48 ? 24 : beat;
        const int c = beat < 48 ? beat / 24 : beat == 48 ? 2 * h.wGrouping : h.wGrouping;
        size_t i = 0;
        while (i < staff.size()) {
            if (staff[i].nPos % G != 0) {
                ++i;
                continue;
            }
            // Gathers entries until the group length is reached. A sum beyond it means the last
            // note crosses the boundary, and a smaller one that the staff ended; neither is beamed
            // here.
            size_t j = i;
            int sum = 0;
            while (j < staff.size() && sum < G)
                sum += staff[j++].nLength;
            const int n = int(j - i);
            bool grouped = false;
            if (sum == G && n >= 2 && n <= BEAT_GROUP_MAX) {
                int rests = 0, firstRest = -1, lastRest = -1;
                bool allU = true, allHalf = true, allShort = true;
                for (int k = 0; k < n; ++k) {
                    const tagBeatEntry& e = staff[i + size_t(k)];
                    if (e.IsRest()) {
                        ++rests;
                        if (firstRest < 0)
                            firstRest = k;
                        lastRest = k;
                    }
                    allU = allU && e.nLength == u;
                    allHalf = allHalf && e.nLength == beat / 2;
                    allShort = allShort && e.nLength < 48;
                }
                // Three patterns qualify: c entries of length u, with a rest allowed only in
                // front; for beats under 48, twice the grouping in half beats with at most one
                // rest; or, for such beats, any lengths under 48 with a single rest at either end.
                if (n == c && allU && (rests == 0 || (rests == 1 && firstRest == 0)))
                    grouped = true;
                else if (beat < 48 && n == 2 * h.wGrouping && allHalf && rests <= 1)
                    grouped = true;
                else if (beat < 48 && h.byNumerator > 3 && allShort &&
                         (rests == 0 || (rests == 1 && (firstRest == 0 || lastRest == n - 1))))
                    grouped = true;
                grouped = grouped && rests < n;
            }
            if (grouped) {
                staff[i].byGroup = BYTE(n);
                for (size_t k = i; k < j; ++k)
                    taken[k] = true;
                i = j;
            } else {
                ++i;
            }
        }
    }
    // Notes shorter than a beat that together fill one beat share a beam.
    size_t i = 0;
    while (i < staff.size()) {
        // A beam may only start on a beat, with an entry shorter than the beat that the first pass
        // left free.
        if (taken[i] || staff[i].nPos % beat != 0 || staff[i].nLength >= beat) {
            ++i;
            continue;
        }
        size_t j = i;
        int sum = 0;
        bool shortAll = true, note = false, free = true;
        while (j < staff.size() && sum < beat) {
            sum += staff[j].nLength;
            shortAll = shortAll && staff[j].nLength < beat;
            note = note || !staff[j].IsRest();
            free = free && !taken[j];
            ++j;
        }
        const size_t n = j - i;
        // The entries must fill the beat exactly and include a note. At a beat of 48, 24 + 24
        // makes a pair, while 24 + 36 overshoots and stays unbeamed.
        if (sum == beat && shortAll && note && free && n >= 2 && n <= size_t(BEAT_GROUP_MAX))
            staff[i].byGroup = BYTE(n);
        i = j > i ? j : i + 1;
    }
}

// Writes the final form of each group: the descriptors on its first entry, a value class in the
// low nibble of every status, and the drawing flags. It reads the working flags and overwrites
// them, so it must run once and after all splits.
void CMelodyScore::BeatDrawWrite(std::vector<tagBeatEntry>& staff)
{
    tagBeatGroup g;
    for (size_t i = 0; i < staff.size();) {
        // The count is clipped to what is left of the list, and an ungrouped entry is handled as a
        // group of one.
        const size_t n = staff[i].byGroup >= 2 ? std::min<size_t>(staff[i].byGroup, staff.size() - i) : 1;
        g = tagBeatGroup();
        g.nCount = int(n);
        int pos = 0;
        for (size_t k = 0; k < n; ++k) {
            const tagBeatEntry& e = staff[i + k];
            g.rests[k] = e.IsRest() ? 'w' : 's';
            g.triplets[k] = IsTripletFamily(e.nLength) ? 1 : 0;
            g.lengths[k] = g.drawLengths[k] = e.nLength;
            g.positions[k] = g.drawPositions[k] = pos;
            pos += e.nLength;
        }
        if (n >= 2)
            BuildGroupDescriptors(g);
        if (g.nDescriptors > 0) {
            staff[i].nGroupCount = g.nDescriptors;
            size_t k = 0;
            for (int d = 0; d < g.nDescriptors; ++d) {
                // A descriptor's low five bits count the entries it covers, and the five bits from
                // bit 8 are the value given to NoteValueClass: 0x0C03 covers three entries with
                // 12.
                staff[i].nGroups[d] = g.descriptors[d];
                const int cls = NoteValueClass((g.descriptors[d] >> 8) & 0x1F);
                for (int c = 0; c < (g.descriptors[d] & 0x1F) && k < n; ++c, ++k)
                    staff[i + k].byStatus = BYTE((staff[i + k].byStatus & 0xF0) | cls);
            }
            // Entries beyond those the descriptors cover get class 3, as ungrouped entries do.
            for (; k < n; ++k)
                staff[i + k].byStatus = BYTE((staff[i + k].byStatus & 0xF0) | 3);
        } else {
            for (size_t k = 0; k < n; ++k)
                staff[i + k].byStatus = BYTE((staff[i + k].byStatus & 0xF0) | 3);
        }
        for (size_t k = 0; k < n; ++k) {
            tagBeatEntry& e = staff[i + k];
            const WORD f = e.wFlags;
            // The splits mark their first part with 0x04, 0x08, 0x10 or 0x20, all within 0x3E, so
            // each of those becomes a tie. Bits outside 0x3E and 0xC0 are dropped.
            WORD out = (f & 0x3E) ? BEF_TIED : 0;
            if (f & 0xC0)
                out |= BEF_CONTINUED;
            e.wFlags = out;
            // Tone groups are written with the high nibble 9 for notes and 8 for rests.
            e.byStatus = BYTE(((e.IsRest() ? 0x80 : 0x90)) | (e.byStatus & 0x0F));
        }
        i += n;
    }
}

// Opens the measure with a chord at position 0, as long as the staff has room: if the first chord
// comes later, or there is none, the chord in force is repeated there. A change at 96 thus gives
// two entries, at 0 and 96.
void CMelodyScore::AddChordEntries(int nMeasure, std::vector<tagBeatEntry>& out) const
{
    if (m_chords.IsEmpty())
        return;
    const tagUsText* inForce = m_chordInForce[size_t(nMeasure)];
    auto add = [&](int pos, const QByteArray& text) {
        if (out.size() >= size_t(kStaffMax))
            return;
        tagBeatEntry e;
        e.byStaff = 0;
        e.byKind = BEK_CHORD;
        e.byStatus = 7;
        e.nPos = pos;
        SetText(e, text);
        out.push_back(e);
    };
    bool any = false;
    for (const tagUsText* c : m_textsByMeasure[3][size_t(nMeasure)]) {
        if (!any && c->nPos != 0)
            add(0, inForce->Text());
        add(c->nPos, c->Text());
        any = true;
    }
    if (!any)
        add(0, inForce->Text());
}

// Adds the syllables of the three lyric tracks, each track under its own kind. Role marker, blanks
// and a leading hyphen are removed in that order, so "<- la" becomes "la"; a syllable with nothing
// left gets no entry.
void CMelodyScore::AddLyricEntries(int nMeasure, std::vector<tagBeatEntry>& out) const
{
    for (int t = 0; t < 3; ++t) {
        int n = 0;
        for (const tagUsText* u : m_textsByMeasure[t][size_t(nMeasure)]) {
            // Skipped syllables count towards the limit too. A full staff ends this track and, by
            // the same test, those after it.
            if (++n > kSyllablesMax || out.size() >= size_t(kStaffMax))
                break;
            QByteArray text = StripRoleMarker(u->Text());
            int s = 0;
            while (s < text.size() && text[s] == ' ')
                ++s;
            text = text.mid(s);
            if (text.startsWith('-')) {
                s = 1;
                while (s < text.size() && text[s] == ' ')
                    ++s;
                text = text.mid(s);
                if (text.isEmpty())
                    continue;
            }
            const int lf = text.indexOf('\n');
            if (lf >= 0)
                text.truncate(lf);  // the line break ends the syllable's text
            if (text.isEmpty())
                continue;
            tagBeatEntry e;
            e.byStaff = 0;
            e.byKind = BYTE(BEK_LYRIC0 + t);
            e.byStatus = 2;
            e.nPos = u->nPos;
            SetText(e, text);
            out.push_back(e);
        }
    }
}

// Ties each syllable to a note or rest position of the measure. An exact hit stays, a near miss is
// moved, and the rest are flagged BEF_NO_NOTE and counted in runs. It relies on the kinds being
// ordered: notes below BEK_CHORD, lyrics above it.
void CMelodyScore::CheckLyricPositions(std::vector<tagBeatEntry>& list)
{
    std::vector<int> ps;
    for (const tagBeatEntry& e : list)
        if (e.byKind < BEK_CHORD)
            ps.push_back(e.nPos);
    // Sorted and without duplicates, as binary_search and the neighbour distances below require.
    std::sort(ps.begin(), ps.end());
    ps.erase(std::unique(ps.begin(), ps.end()), ps.end());
    bool unmatched = false;
    for (size_t i = 0; i < list.size(); ++i) {
        tagBeatEntry& e = list[i];
        if (e.byKind <= BEK_CHORD)
            continue;
        if (std::binary_search(ps.begin(), ps.end(), e.nPos))
            continue;
        int found = -1;
        for (size_t k = 0; k < ps.size(); ++k) {
            const int p = ps[k];
            // The reach is at most 3 ticks to either side, ends excluded, and no further than the
            // next position; nothing is caught before the first one. With a note at 48 and none
            // near it, 46 to 50 are moved to 48 and 51 is not.
            const int c = k == 0 ? 0 : std::min(p - ps[k - 1], 3);
            const int d = k + 1 < ps.size() ? std::min(ps[k + 1] - p, 3) : 3;
            if (p - c < e.nPos && e.nPos < p + d) {
                found = p;
                break;
            }
        }
        // Moving is refused when the syllable listed just before or after already stands at that
        // position, since the two would fall on one spot.
        const bool clash = found >= 0 &&
                           ((i > 0 && list[i - 1].byKind > BEK_CHORD && list[i - 1].nPos == found) ||
                            (i + 1 < list.size() && list[i + 1].byKind > BEK_CHORD && list[i + 1].nPos == found));
        if (found >= 0 && !clash) {
            e.nPos = found;
            e.wFlags |= BEF_MOVED;
        } else {
            e.wFlags |= BEF_NO_NOTE;
            unmatched = true;
        }
    }
    if (!unmatched)
        return;
    for (size_t i = 0; i < list.size(); ++i) {
        tagBeatEntry& e = list[i];
        if (!(e.wFlags & BEF_NO_NOTE) || e.byKind <= BEK_CHORD)
            continue;
        if (i > 0 && list[i - 1].byKind == e.byKind && (list[i - 1].wFlags & BEF_NO_NOTE))
            continue;  // not the start of a run
        int run = 0;
        for (size_t k = i + 1; k < list.size() && list[k].byKind == e.byKind && (list[k].wFlags & BEF_NO_NOTE); ++k)
            ++run;
        // The first entry of a run carries its length in bits 8 to 11, at most 15: three syllables
        // in a row give 0x0300.
        e.wFlags = WORD((e.wFlags & ~0x0F00) | ((std::min(run + 1, 15)) << 8));
    }
}

// Cuts entries that hide a beat or group boundary into tied parts. Measures of four or more beats
// first get a pass by beat group, then one sweep by beat; shorter ones get two sweeps by beat, and
// the second sees the remainders the first stepped over.
void CMelodyScore::BeatSplit(std::vector<tagBeatEntry>& list, const tagBeatMeasure& h)
{
    const int m = std::max<int>(1, h.wBeatLength);
    const int G = std::max<int>(1, h.wGrouping * m);
    if (h.byNumerator >= 4) {
        int o = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const int g = list[i].nLength;
            const int e = o + g;
            int first = 0;
            bool ask = true;
            // Entries that end within the group stay whole; o is the offset in the group and
            // returns to 0 at its end.
            if (e <= G) {
                o = e == G ? 0 : e;
                continue;
            }
            if (e % G == 0) {
                // An entry that ends on a group boundary is cut only if it is longer than a group
                // and began inside one; then the cut at the next beat is made without asking
                // SplitDecision.
                if (g > G && o != 0) {
                    first = m - (o % m);
                    ask = false;
                } else {
                    o = 0;
                    continue;
                }
            } else if (e % m != 0) {
                // The entry ends off the beat beyond the group. At a beat of 48 and a group of 96,
                // 96 ticks from offset 24 end at 120, so the first part is 24 and reaches the
                // beat, leaving 72.
                if (g > G)
                    first = o == 0 ? m * (g / m) : o < m ? m - o : o == m ? G : G - o;
                else
                    first = o == 0 ? m * (g / m) : m - (o % m);
            } else {
                if (g > m && o % m != 0) {
                    first = m - (o % m);
                    ask = false;
                } else {
                    o = 0;
                    continue;
                }
            }
            if ((!ask || SplitDecision(list, i, first, g - first)) && TrySplit(list, i, first, 0x08)) {
                o = list[i + 1].nLength % m;
                ++i;  // the second part is not looked at again
            } else {
                o = e % G;
            }
        }
    }
    const int half = std::max(1, m / 2);
    for (int sweep = h.byNumerator < 4 ? 0 : 1; sweep < 2; ++sweep) {
        const WORD flag = sweep == 0 ? 0x08 : 0x10;
        int o = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const int g = list[i].nLength;
            const int e = o + g;
            if (e < m) {
                o = e;
                continue;
            }
            if (e % m != 0) {
                bool split = false;
                // An entry of at least a beat whose length and offset are both whole half beats
                // stays whole, like a quarter that starts on an off-beat eighth. Otherwise the cut
                // falls on the beat: 36 from offset 24 becomes 24 + 12.
                if (g < m || g % half != 0 || o % half != 0) {
                    const int first = o == 0 ? m * (g / m) : m - o;
                    split = SplitDecision(list, i, first, g - first) && TrySplit(list, i, first, flag);
                }
                if (split) {
                    o = list[i + 1].nLength % m;
                    ++i;
                } else {
                    o = e % m;
                }
                continue;
            }
            // Ends on a beat but has an uneven length of one to two beats: 60 from offset 36
            // becomes 12 + 48.
            if (g >= m && g < 2 * m && g % half != 0) {
                const int first = o == 0 ? m : m - o;
                if (SplitDecision(list, i, first, g - first) && TrySplit(list, i, first, flag))
                    ++i;
            }
            o = 0;
        }
    }
}

// Splits unwritable lengths of at least a beat into a note value and a remainder, placed so that
// the joint falls on a beat where possible. Shorter ones are left to WritableParts.
void CMelodyScore::BeatDuration(std::vector<tagBeatEntry>& list, const tagBeatMeasure& h)
{
    const int beat = std::max<int>(1, h.wBeatLength);
    const int mlen = h.wMeasureLength;
    for (size_t i = 0; i < list.size() && list.size() < size_t(kStaffMax); ++i) {
        const int g = list[i].nLength;
        if (IsWritable(g) || g == 4 || g == 5 || g == 7 || g == 8 || g == 10 || g == 16 || g == 32)
            continue;
        int hv = NearestNoteValue(1, mlen, g);
        int r = g - hv;
        if (hv < 3 || r <= 3 || g < beat)
            continue;
        const int pos = list[i].nPos;
        // Puts the value first when the entry starts on a beat and the remainder alone would end
        // off it; otherwise the remainder leads. For 48 and 12 at a beat of 48, position 0 gives
        // 48 + 12 and position 36 gives 12 + 48.
        auto order = [&](int a, int b) {
            return (pos % beat == 0 && (pos + b) % beat != 0) ? std::make_pair(a, b) : std::make_pair(b, a);
        };
        std::pair<int, int> parts = order(hv, r);
        int fam = 0;
        // Only the family count is wanted; the decision itself is ignored. With a triplet length
        // at hand the value is looked up again with 3 as the first argument, and a remainder of
        // exactly 3 is then accepted.
        SplitDecision(list, i, parts.first, parts.second, &fam);
        if (fam > 0) {
            hv = NearestNoteValue(3, mlen, g);
            r = g - hv;
            if (hv < 3 || r < 3)
                continue;
            parts = order(hv, r);
        }
        // If the second part would reach a beat when placed first, the two change places.
        if ((parts.second + pos % beat) % beat == 0)
            std::swap(parts.first, parts.second);
        TrySplit(list, i, parts.first, 0x04);
    }
}

// Corrects the groups GroupBeats made, in three passes over the staff. Each pass keeps the count
// on a group's first entry in step with the entries it splits off, removes or adds.
void CMelodyScore::BeatDrawCheck(std::vector<tagBeatEntry>& list)
{
    // 1: a triplet of 16s inside a longer group becomes a group of its own.
    for (size_t i = 0; i < list.size(); ++i) {
        const int n = list[i].byGroup;
        if (n < 2 || i + size_t(n) > list.size())
            continue;
        int runStart = -1, runLen = 0, lastStart = -1, lastLen = 0;
        for (int k = 0; k < n; ++k) {
            if (list[i + size_t(k)].nLength == 16) {
                if (runLen == 0)
                    runStart = k;
                ++runLen;
                lastStart = runStart;
                lastLen = runLen;
            } else {
                runLen = 0;
            }
        }
        if (lastLen == 3 && n > 3) {
            // The last run of 16s is cut out: 12, 12, 16, 16, 16 becomes a group of 2 and a group
            // of 3. A single entry left on either side gets no group.
            const int before = lastStart, after = n - lastStart - 3;
            // This must precede the next assignment: when the run opens the group, both write the
            // same entry and the 3 has to win.
            list[i].byGroup = BYTE(before >= 2 ? before : 0);
            list[i + size_t(lastStart)].byGroup = 3;
            if (after > 0)
                list[i + size_t(lastStart) + 3].byGroup = BYTE(after >= 2 ? after : 0);
        }
        i += size_t(std::max(0, (list[i].byGroup >= 2 ? list[i].byGroup : 1) - 1));
    }
    // 2: a short rest right after a note of a group belongs to the note.
    for (size_t i = 0; i < list.size(); ++i) {
        int n = list[i].byGroup;
        if (n < 2 || i + size_t(n) > list.size())
            continue;
        bool notes = false, rests = false, has4 = false;
        for (int k = 0; k < n; ++k) {
            const tagBeatEntry& e = list[i + size_t(k)];
            notes = notes || !e.IsRest();
            rests = rests || e.IsRest();
            has4 = has4 || (!e.IsRest() && e.nLength == 4);
        }
        if (notes && rests) {
            // With a note of length 4 in the group a rest of 4 is a proper triplet value and
            // stays, so the limit drops by one.
            const int limit = has4 ? 4 : 5;
            for (int k = 1; k < n;) {
                tagBeatEntry& e = list[i + size_t(k)];
                const tagBeatEntry& prev = list[i + size_t(k) - 1];
                if (e.IsRest() && !prev.IsRest() && e.nLength < limit) {
                    // The length is added before the erase, which invalidates e and prev. k stays
                    // put, so a further short rest is measured against the same note.
                    list[i + size_t(k) - 1].nLength += e.nLength;
                    list.erase(list.begin() + long(i) + k);
                    --n;
                    continue;
                }
                ++k;
            }
            list[i].byGroup = BYTE(n >= 2 ? n : 0);
        }
        i += size_t(std::max(0, n - 1));
    }
    // 3: the pattern rewrite table: four triplet 64ths and a 32 take the 32 apart.
    for (size_t i = 0; i < list.size(); ++i) {
        const int n = list[i].byGroup >= 2 ? list[i].byGroup : 1;
        if (n == 5 && i + 5 <= list.size() && list.size() < size_t(kStaffMax)) {
            const int want[5] = {4, 4, 4, 4, 32};
            bool match = true;
            for (int k = 0; k < 5; ++k)
                match = match && list[i + size_t(k)].nLength == want[k];
            if (match) {
                // The 32 becomes 8 + 24, so the group has six entries and still fills 48 ticks.
                SplitEntry(list, i + 4, 8, 0x20);
                list[i].byGroup = 6;
            }
        }
        // n is the old count, so one more is added for the entry just inserted.
        i += size_t(n - 1) + (list[i].byGroup == 6 && n == 5 ? 1 : 0);
    }
    // Leaves byGroup at either 0 or at least 2, which later code relies on.
    for (tagBeatEntry& e : list)
        if (e.byGroup < 2)
            e.byGroup = 0;
}

// Splits lengths that mix a triplet part with an even one: 10 is 4 + 6, 14 is 6 + 8 and 20 is 16 +
// 4. The neighbours in the group decide which part comes first.
void CMelodyScore::BeatGateSplit(std::vector<tagBeatEntry>& list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        int n = list[i].byGroup >= 2 ? list[i].byGroup : 1;
        if (i + size_t(n) > list.size())
            n = int(list.size() - i);
        for (int k = 0; k < n && list.size() < size_t(kStaffMax); ++k) {
            const size_t at = i + size_t(k);
            const int len = list[at].nLength;
            const bool first = k == 0, last = k == n - 1;
            auto mark = [&](size_t j) { return IsTripletFamily(list[j].nLength) ? 1 : 0; };
            int a = 0;  // first part, 0 = no split
            if ((len == 10 || len == 14) && !first && !last) {
                // Each part goes next to a neighbour of its own kind: 10 between 16 and 12 becomes
                // 4 + 6, and between 12 and 16 it becomes 6 + 4. With two neighbours of the same
                // kind it stays whole. Ends of groups are excluded above because both neighbours
                // are read.
                const int small = len == 10 ? 4 : 6, large = len == 10 ? 6 : 8;
                const int ms = IsTripletFamily(small), ml = IsTripletFamily(large);
                if (mark(at - 1) == ms && mark(at + 1) == ml)
                    a = small;
                else if (mark(at - 1) == ml && mark(at + 1) == ms)
                    a = large;
            } else if (len == 20) {
                // An ungrouped entry counts as first, so a lone 20 becomes 16 + 4. At the end of a
                // group it is 16 + 4 after a 16 and 4 + 16 otherwise.
                if (first)
                    a = 16;
                else if (last)
                    a = list[at - 1].nLength == 16 ? 16 : 4;
            }
            // n grows with the inserted part and k steps over it, so neither part is examined
            // again. A lone entry stays ungrouped after its split, but the larger n still carries
            // i past both halves.
            if (a && TrySplit(list, at, a, 0x04)) {
                if (n >= 2)
                    list[i].byGroup = BYTE(std::min<int>(n + 1, BEAT_GROUP_MAX));
                ++n;
                ++k;
            }
        }
        i += size_t(n - 1);
    }
}
