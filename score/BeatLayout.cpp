// The beat layout: each measure's metric entries become drawable beat entries (writable note
// values, beam groups, group descriptors) with the measure's chord symbols and syllables beside them.
#include <algorithm>
#include <cstring>

#include "score/MelodyScore.h"
#include "shell/Log.h"

namespace {

constexpr int kStaffMax = 128;
constexpr int kMeasureMax = 256;
constexpr int kSyllablesMax = 64;

bool IsWritable(int n)
{
    switch (n) {
    case 3: case 6: case 9: case 12: case 18: case 21: case 24: case 36: case 42: case 48: case 72:
    case 84: case 96: case 144: case 168: case 192: case 240: case 288: case 336: case 384: return true;
    default: return false;
    }
}

bool IsTripletFamily(int n) { return n == 4 || n == 8 || n == 16 || n == 32; }

void SetText(tagBeatEntry& e, const QByteArray& text)
{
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
    if (t.size() >= 3) {
        const unsigned char a = static_cast<unsigned char>(t[0]), b = static_cast<unsigned char>(t[1]);
        for (const auto& n : names) {
            if (a != n[0] || b != n[1])
                continue;
            if (t[2] == ':')
                return t.mid(3);
            if (t.size() >= 4 && static_cast<unsigned char>(t[2]) == 0xA3 && static_cast<unsigned char>(t[3]) == 0xBA)
                return t.mid(4);
        }
    }
    return t;
}

// Splits entry i into two tied parts of the given lengths.
void SplitEntry(std::vector<tagBeatEntry>& list, size_t i, int first, WORD flag)
{
    tagBeatEntry a = list[i];
    tagBeatEntry b = a;
    const int second = a.nLength - first;
    a.nLength = first;
    a.wFlags |= flag;
    a.nLayer = 0;
    b.nPos = a.nPos + first;
    b.nLength = second;
    b.nLayer = list[i].nLayer ? std::max(0, list[i].nLayer - first) : 0;
    b.byGroup = 0;
    list[i] = a;
    list.insert(list.begin() + long(i) + 1, b);
}

}  // namespace

void CMelodyScore::LayoutBeats()
{
    m_beatMeasures.Clear();
    m_beatEntries.Clear();
    int total = 0;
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
        h.wGrouping = m.nNumerator < 4 ? 1 : (m.nDenominator == 8 ? 3 : 2);
        h.nFirstEntry = total;
        list.clear();
        if (m_nNoteTracks == 0) {
            h.byStaves = 1;
            AddChordEntries(j, list);
            h.byEntries[0] = BYTE(std::min<size_t>(list.size(), 255));
        } else {
            h.byStaves = BYTE(m_nNoteTracks);
            for (int k = 0; k < m_nNoteTracks; ++k) {
                staff.clear();
                LayoutStaff(j, k, staff);
                GroupBeats(staff, h);
                BeatDrawWrite(staff);
                anyStaff = anyStaff || !staff.empty();
                if (k == 0) {
                    AddChordEntries(j, staff);
                    if (anyStaff)
                        AddLyricEntries(j, staff);
                }
                const size_t room = size_t(kMeasureMax) - std::min<size_t>(list.size(), kMeasureMax);
                if (staff.size() > room) {
                    PrintMessage("Score: measure %d has more than %d entries; the rest are not shown\n", j + 1, kMeasureMax);
                    staff.resize(room);
                }
                h.byEntries[k] = BYTE(std::min<size_t>(staff.size(), 255));
                list.insert(list.end(), staff.begin(), staff.end());
            }
        }
        CheckLyricPositions(list);
        for (const tagBeatEntry& e : list)
            m_beatEntries.Append(e);
        total += int(list.size());
        m_beatMeasures.Append(h);
    }
    m_beatIndex.clear();
    m_beatIndex.reserve(size_t(m_beatEntries.Count()));
    for (tagBeatEntry* e = m_beatEntries.First(); e; e = e->pNext)
        m_beatIndex.push_back(e);
    m_beatMeasureIndex.clear();
    for (tagBeatMeasure* b = m_beatMeasures.First(); b; b = b->pNext)
        m_beatMeasureIndex.push_back(b);
}

void CMelodyScore::LayoutStaff(int nMeasure, int nTrack, std::vector<tagBeatEntry>& out) const
{
    const auto& index = m_pMeasureIndex[nTrack];
    if (nMeasure >= int(index.size()) || index[size_t(nMeasure)].nVoices == 0)
        return;
    const tagMeasureIndex::Voice& v = index[size_t(nMeasure)].voices[0];
    const auto& entries = m_metric[nTrack].entries;
    const int mlen = m_pMeasures[size_t(nMeasure)].nMeasureLength;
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
        const int nk = std::clamp<int>(m.wCount, 1, METRIC_SLOTS);
        e.byCount = BYTE(nk);
        for (int k = 0; k < nk; ++k)
            keys[k] = m.aSlots[k].byKey;
        std::sort(keys, keys + nk, [](BYTE a, BYTE b) { return a > b; });
        for (int k = 0; k < nk; ++k)
            e.data[k] = char(keys[k]);
        if ((e.byStatus & 0xF0) == 0x80 && e.nLength < 3) {
            if (!out.empty())
                out.back().nLength += e.nLength;
            continue;
        }
        if (e.nLength <= 0)
            continue;
        out.push_back(e);
    }
    // Lengths no note value writes become tied parts that each are one.
    for (size_t i = 0; i < out.size() && out.size() < size_t(kStaffMax); ++i) {
        const int g = out[i].nLength;
        if (IsWritable(g) || g == 4 || g == 5 || g == 7 || g == 8 || g == 10 || g == 16 || g == 32)
            continue;
        const int h = NearestNoteValue(1, mlen, g);
        const int r = g - h;
        if (h < 3 || r < 3)
            continue;
        SplitEntry(out, i, h, 0x04);  // the remainder, next in the list, is looked at in turn
    }
    // The layer length matters only when it is well beyond the written length.
    for (tagBeatEntry& e : out)
        if (e.nLayer && e.nLayer - e.nLength < 3)
            e.nLayer = 0;
}

void CMelodyScore::GroupBeats(std::vector<tagBeatEntry>& staff, const tagBeatMeasure& h)
{
    // Notes shorter than a beat that together fill one beat share a beam.
    const int beat = std::max<int>(1, h.wBeatLength);
    size_t i = 0;
    while (i < staff.size()) {
        if (staff[i].nPos % beat != 0 || staff[i].nLength >= beat) {
            ++i;
            continue;
        }
        size_t j = i;
        int sum = 0;
        bool shortAll = true, note = false;
        while (j < staff.size() && sum < beat) {
            sum += staff[j].nLength;
            shortAll = shortAll && staff[j].nLength < beat;
            note = note || !staff[j].IsRest();
            ++j;
        }
        const size_t n = j - i;
        if (sum == beat && shortAll && note && n >= 2 && n <= size_t(BEAT_GROUP_MAX))
            staff[i].byGroup = BYTE(n);
        i = j > i ? j : i + 1;
    }
}

void CMelodyScore::BeatDrawWrite(std::vector<tagBeatEntry>& staff)
{
    tagBeatGroup g;
    for (size_t i = 0; i < staff.size();) {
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
                staff[i].nGroups[d] = g.descriptors[d];
                const int cls = NoteValueClass((g.descriptors[d] >> 8) & 0x1F);
                for (int c = 0; c < (g.descriptors[d] & 0x1F) && k < n; ++c, ++k)
                    staff[i + k].byStatus = BYTE((staff[i + k].byStatus & 0xF0) | cls);
            }
            for (; k < n; ++k)
                staff[i + k].byStatus = BYTE((staff[i + k].byStatus & 0xF0) | 3);
        } else {
            for (size_t k = 0; k < n; ++k)
                staff[i + k].byStatus = BYTE((staff[i + k].byStatus & 0xF0) | 3);
        }
        for (size_t k = 0; k < n; ++k) {
            tagBeatEntry& e = staff[i + k];
            const WORD f = e.wFlags;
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

void CMelodyScore::AddChordEntries(int nMeasure, std::vector<tagBeatEntry>& out) const
{
    if (m_chords.IsEmpty())
        return;
    const tagUsText* inForce = nullptr;
    for (const tagUsText* c = m_chords.First(); c; c = c->pNext)
        if (c->nMeasure < nMeasure)
            inForce = c;
    if (!inForce)
        inForce = m_chords.First();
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
    for (const tagUsText* c = m_chords.First(); c; c = c->pNext) {
        if (c->nMeasure != nMeasure)
            continue;
        if (!any && c->nPos != 0)
            add(0, inForce->Text());
        add(c->nPos, c->Text());
        any = true;
    }
    if (!any)
        add(0, inForce->Text());
}

void CMelodyScore::AddLyricEntries(int nMeasure, std::vector<tagBeatEntry>& out) const
{
    for (int t = 0; t < 3; ++t) {
        int n = 0;
        for (const tagUsText* u = m_lyricTracks[t].First(); u; u = u->pNext) {
            if (u->nMeasure != nMeasure)
                continue;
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

void CMelodyScore::CheckLyricPositions(std::vector<tagBeatEntry>& list)
{
    std::vector<int> ps;
    for (const tagBeatEntry& e : list)
        if (e.byKind < BEK_CHORD)
            ps.push_back(e.nPos);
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
            const int c = k == 0 ? 0 : std::min(p - ps[k - 1], 3);
            const int d = k + 1 < ps.size() ? std::min(ps[k + 1] - p, 3) : 3;
            if (p - c < e.nPos && e.nPos < p + d) {
                found = p;
                break;
            }
        }
        const bool clash = found >= 0 && ((i > 0 && list[i - 1].byKind > BEK_CHORD && list[i - 1].nPos == found) ||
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
        e.wFlags = WORD((e.wFlags & ~0x0F00) | ((std::min(run + 1, 15)) << 8));
    }
}
