// One system of the score: how many measures fit the 790-pixel line, where every note and text
// stands (proportional spacing by onsets, widened for accidentals and texts, the rest of the line
// shared out), and the drawing of staves, signatures, notes, beams, ties, rests and texts.
#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "score/ScoreCtrl.h"

namespace {

constexpr int kLine = 790;

// Staff step and printed accidental (0 none, 1 sharp, 2 flat, 3 natural) of each pitch class, per
// key signature from 7 flats to 7 sharps. Step -1 is B of the octave below, 7 C of the next.
const signed char kSteps[15][12] = {
    {0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7}, {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 7}, {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6},
    {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6}, {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6}, {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6},
    {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6}, {0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6}, {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6},
    {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 6, 6}, {0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6}, {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 6, 6},
    {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6}, {0, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6}, {-1, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6},
};
const signed char kAccs[15][12] = {
    {3, 0, 3, 0, 0, 3, 0, 3, 0, 3, 0, 0}, {3, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 0}, {0, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 3},
    {0, 0, 3, 0, 3, 0, 2, 0, 0, 3, 0, 3}, {0, 2, 0, 0, 3, 0, 1, 0, 0, 3, 0, 3}, {0, 2, 0, 0, 3, 0, 1, 0, 2, 0, 0, 3},
    {0, 1, 0, 2, 0, 0, 1, 0, 2, 0, 0, 3}, {0, 1, 0, 2, 0, 0, 1, 0, 1, 0, 2, 0}, {0, 1, 0, 2, 0, 3, 0, 0, 2, 0, 2, 0},
    {3, 0, 0, 1, 0, 3, 0, 0, 1, 0, 2, 0}, {3, 0, 0, 2, 0, 3, 0, 3, 0, 0, 2, 0}, {3, 0, 3, 0, 0, 3, 0, 3, 0, 0, 2, 0},
    {3, 0, 3, 0, 0, 3, 0, 3, 0, 3, 0, 0}, {3, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 0}, {0, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 3},
};
const int kSharpOrder[7] = {10, 7, 11, 8, 5, 9, 6};
const int kFlatOrder[7] = {6, 9, 5, 8, 4, 7, 3};

int ShownKey(int k)
{
    if (k == -7)
        return 5;
    if (k == -6)
        return 6;
    if (k == 7)
        return -5;
    return std::clamp(k, -7, 7);
}

int D(int v)
{
    return 7 * (v / 2) + (v % 2 == 0 ? 0 : (v > 0 ? 4 : -4));
}
int Y(int top, int s)
{
    return top + 7 - D(s);
}

struct Spelled {
    int step = 0;  // staff step
    int acc = 0;
    int pc = 0;
};

Spelled SpellKey(int key, int sharps)
{
    Spelled r;
    const int row = ShownKey(sharps) + 7;
    r.pc = key % 12;
    const int t = kSteps[row][r.pc];
    r.step = (key / 12) * 7 + t - 35;
    r.acc = kAccs[row][r.pc];
    return r;
}

struct Kind {
    int up = 0, down = 0;  // flag glyphs, 0 none
    bool stem = false;
    int rest = 97, head = 65, dots = 0;
};

int GlyphRow(int status, int n)
{
    const int cls = status & 0x0F;
    const int hi = status >> 4;
    if ((cls == 0 && (hi == 8 || hi == 9)) || cls == 3) {
        static const int b[][2] = {{576, 0}, {528, 1}, {480, 2}, {432, 3},  {384, 4},  {336, 5},  {288, 6},
                                   {240, 7}, {220, 8}, {192, 9}, {168, 10}, {144, 11}, {120, 12}, {96, 13},
                                   {84, 14}, {72, 15}, {48, 16}, {42, 17},  {36, 18},  {24, 19},  {21, 20},
                                   {18, 21}, {12, 22}, {9, 23},  {6, 24}};
        for (const auto& r : b)
            if (n >= r[0])
                return r[1];
        return 25;
    }
    auto pick = [n](std::initializer_list<std::pair<int, int>> rows) {
        for (const auto& r : rows)
            if (n >= r.first)
                return r.second;
        return 0;
    };
    switch (cls) {
    case 4: return pick({{128, 9}, {64, 13}, {48, 15}, {32, 16}, {24, 18}, {16, 19}, {12, 21}, {8, 22}, {4, 24}});
    case 5: return pick({{20, 19}, {10, 22}, {5, 24}});
    case 7: return pick({{28, 14}, {14, 19}, {7, 22}});
    case 10: return pick({{40, 15}, {20, 18}, {10, 21}});
    default: return 0;
    }
}

Kind GlyphKind(int status, int n)
{
    const int row = GlyphRow(status, n);
    Kind k;
    if (row <= 9) {
        k.dots = row == 5 ? 2 : row == 6 ? 1 : 0;
        return k;
    }
    k.stem = true;
    if (row <= 13) {
        k.rest = 98;
        k.head = 124;
        k.dots = row == 10 ? 2 : row == 13 ? 0 : 1;
        return k;
    }
    k.head = 116;
    if (row <= 16) {
        k.rest = 99;
        k.dots = 16 - row;
        return k;
    }
    static const int flags[][4] = {{73, 89, 100, 0}, {74, 90, 101, 0}, {75, 91, 102, 0}, {76, 92, 103, 0}};
    const int f = row <= 19 ? 0 : row <= 22 ? 1 : row <= 24 ? 2 : 3;
    k.up = flags[f][0];
    k.down = flags[f][1];
    k.rest = flags[f][2];
    k.dots = f == 0 ? 19 - row : f == 1 ? 22 - row : f == 2 ? 24 - row : 0;
    return k;
}

// Stem direction of a chord or group from its lowest and highest step: 1 up, -1 down.
int Direction(int lo, int hi)
{
    if (lo < 0 && hi > 10)
        return 1;
    if (lo > 5 && hi > 5)
        return -1;
    if (lo <= 5 && hi <= 5)
        return 1;
    if (lo < 2 && hi > 10)
        return (lo - 2 < hi - 10) ? -1 : 1;
    if (hi > 10)
        return -1;
    if (lo < 2)
        return 1;
    return (5 - lo < hi - 5) ? -1 : 1;
}

// The chord text with its root and bass respelled for the key.
QByteArray SpellChordName(int key, const QByteArray& text)
{
    static const char* flats[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    const char* names[12];
    std::copy(std::begin(flats), std::end(flats), names);
    if (key >= -3 && key <= -1)
        names[6] = "F#";
    if (key >= 0) {
        names[1] = "C#";
        names[6] = "F#";
        names[8] = "G#";
    }
    if (key >= 2)
        names[3] = "D#";
    if (key >= 5)
        names[10] = "A#";
    if (key >= 6)
        names[5] = "E#";
    if (key >= 7)
        names[0] = "B#";
    static const int letterPc[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    QByteArray out;
    int i = 0;
    bool root = true;
    while (i < text.size()) {
        if (root) {
            const char c = text[i];
            if (c < 'A' || c > 'G')
                return out.isEmpty() ? text : out + text.mid(i);
            int pc = letterPc[c - 'A'];
            ++i;
            if (i < text.size() && text[i] == '#') {
                pc = (pc + 1) % 12;
                ++i;
            } else if (i < text.size() && text[i] == 'b') {
                pc = (pc + 11) % 12;
                ++i;
            }
            out += names[pc];
            root = false;
            continue;
        }
        out += text[i];
        if (text[i] == '/')
            root = true;
        ++i;
    }
    return out;
}

}  // namespace

int CScoreCtrl::EntryMinWidth(int nDense, int nStatus, int n) const
{
    int w = n <= 96 ? int(n * 0.65) : n <= 192 ? int(n * 0.5) : int(n * 0.4);
    w = std::max(w, nDense ? 8 : 12);
    w += 2 * GlyphKind(nStatus, n).dots;
    return (w + 1) & ~1;
}

int CScoreCtrl::KeySignatureWidth(StaffState& st, int k) const
{
    int w = 4;
    CScoreDC::Glyph g;
    if (k == 0) {
        if (m_pDisplay && m_pDisplay->GetGlyph(35, g))
            w += std::abs(st.nKey) * g.nAdvance;
    } else if (m_pDisplay && m_pDisplay->GetGlyph(k > 0 ? 33 : 34, g)) {
        w += std::abs(k) * (g.nWidth + g.nXOffset + 1);
    }
    st.nKey = k;
    return w;
}

int CScoreCtrl::TimeSignatureWidth(StaffState& st, int a, int b) const
{
    st.nNumerator = a;
    st.nDenominator = b;
    const int n = (a >= 10 && b < 10) ? a : b;
    int w = 4;
    CScoreDC::Glyph g;
    for (const QChar c : QString::number(n))
        if (m_pDisplay && m_pDisplay->GetGlyph(48 + c.digitValue(), g))
            w += g.nAdvance;
    return w;
}

int CScoreCtrl::HeaderWidth(const tagBeatMeasure& m, int row, int j, int k)
{
    StaffState& st = m_staff[j];
    st.nTop = row * 184 + 54 + j * 84;
    const int key = ShownKey(m.chKey);
    if (k == 0) {
        st = StaffState();
        st.nTop = row * 184 + 54 + j * 84;
        st.nX = 12;
        st.nKey = 0;
        return 24 + KeySignatureWidth(st, key) + TimeSignatureWidth(st, m.byNumerator, m.byDenominator);
    }
    std::memset(st.shown, 0, sizeof(st.shown));
    int w = 0;
    if (key != st.nKey)
        w += KeySignatureWidth(st, key);
    if (m.byNumerator != st.nNumerator || m.byDenominator != st.nDenominator)
        w += TimeSignatureWidth(st, m.byNumerator, m.byDenominator);
    return w;
}

void CScoreCtrl::BuildSegments(MeasureSlot& slot) const
{
    struct Onset {
        int pos, status, length, acc, width;
    };
    std::vector<Onset> on;
    for (int j = 0; j < 8; ++j)
        for (const LaidEntry& le : slot.entries[j])
            if (le.e.IsNoteOrRest() && on.size() < 128)
                on.push_back({le.e.nPos, le.e.byStatus, le.e.nLength, le.nAccRoom, le.nWidth});
    std::stable_sort(on.begin(), on.end(), [](const Onset& a, const Onset& b) { return a.pos < b.pos; });
    slot.segments.clear();
    for (size_t i = 0; i < on.size();) {
        size_t k = i;
        BeatSegment s;
        s.nPos = on[i].pos;
        int shortest = -1, acc = 0;
        for (; k < on.size() && on[k].pos == on[i].pos; ++k) {
            if (shortest < 0 || on[k].length < on[shortest].length)
                shortest = int(k);
            if (on[k].acc)
                acc = on[k].acc;
        }
        s.nStatus = on[size_t(shortest)].status;
        s.nWidth = on[size_t(shortest)].width;
        s.nAccRoom = acc;
        slot.segments.push_back(s);
        i = k;
    }
    const tagBeatMeasure* h = m_pModel->BeatMeasure(slot.nMeasure);
    const int mlen = h ? h->wMeasureLength : 192;
    for (size_t i = 0; i < slot.segments.size(); ++i)
        slot.segments[i].nLength = (i + 1 < slot.segments.size() ? slot.segments[i + 1].nPos : mlen) -
                                   slot.segments[i].nPos;
}

namespace {

int SegmentX(const MeasureSlot& slot, int pos, int mlen, int width)
{
    if (slot.segments.empty())
        return mlen > 0 ? pos * width / mlen : 0;
    const BeatSegment* at = &slot.segments.front();
    for (const BeatSegment& s : slot.segments) {
        if (s.nPos == pos)
            return s.nX;
        if (s.nPos < pos)
            at = &s;
    }
    const int w = at->nStretched ? at->nStretched : at->nWidth;
    return at->nLength > 0 ? at->nX + int(float(w) / float(at->nLength) * float(pos - at->nPos)) : at->nX;
}

void SetOffsets(MeasureSlot& slot)
{
    int x = 0;
    for (BeatSegment& s : slot.segments) {
        x += s.nAccRoom;
        s.nX = x;
        x += s.nStretched ? s.nStretched : s.nWidth;
    }
    slot.nNatural = 8 + x;
}

// Stems grow for a staff that reaches far above and below it, and for one of short notes only.
int ShortestClass(int n)
{
    if (n == 32)
        return 0;
    if (n >= 24 || n == 16)
        return 1;
    if ((n >= 12 && n <= 23) || n == 8)
        return 2;
    if ((n >= 6 && n <= 11) || n == 4)
        return 3;
    if (n == 3 || n == 5)
        return 4;
    return n;
}

int StemShift(const std::vector<LaidEntry>& entries, int key)
{
    int lo = 1000, hi = -1000, shortest = 0;
    bool any = false;
    for (const LaidEntry& le : entries) {
        if (!le.e.IsNoteOrRest() || le.e.IsRest())
            continue;
        any = true;
        if (!shortest || le.e.nLength < shortest)
            shortest = le.e.nLength;
        for (int k = 0; k < le.e.byCount && k < 6; ++k) {
            const int s = SpellKey(le.e.Key(k) & 0x7F, key).step;
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    }
    if (!any)
        return 0;
    const int cls = ShortestClass(shortest);
    if (lo < 0 && hi > 11)
        return cls < 3 ? -6 : -4;
    return cls > 3 ? 2 : 0;
}

}  // namespace

void CScoreCtrl::PlaceEntries(MeasureSlot& slot) const
{
    const tagBeatMeasure* h = m_pModel->BeatMeasure(slot.nMeasure);
    const int mlen = h ? h->wMeasureLength : 192;
    for (int j = 0; j < 8; ++j) {
        for (LaidEntry& le : slot.entries[j])
            le.nX = SegmentX(slot, le.e.nPos, mlen, slot.nWidth);
        // A staff holding a single rest centres it.
        int notes = 0;
        LaidEntry* only = nullptr;
        for (LaidEntry& le : slot.entries[j])
            if (le.e.IsNoteOrRest()) {
                ++notes;
                only = &le;
            }
        if (notes == 1 && only->e.IsRest())
            only->nX = std::max(0, (slot.nWidth - 8) / 2 - 8);
    }
}

int CScoreCtrl::LayoutSystem(int f)
{
    m_slots.clear();
    if (!m_pModel || f < 0 || f >= m_nMeasureCount)
        return 0;
    const auto& entries = m_pModel->BeatEntryArray();
    const int row = m_scorePage.m_nCounter % std::max(1, m_scorePage.m_nRows);
    QByteArray chordMemory, previousChord;
    if (const tagBeatMeasure* prev = f > 0 ? m_pModel->BeatMeasure(f - 1) : nullptr) {
        int count = 0;
        for (int j = 0; j < prev->byStaves && j < 8; ++j)
            count += prev->byEntries[j];
        for (int i = 0; i < count && size_t(prev->nFirstEntry + i) < entries.size(); ++i)
            if (entries[size_t(prev->nFirstEntry + i)]->byKind == BEK_CHORD)
                previousChord = entries[size_t(prev->nFirstEntry + i)]->Text();
    }
    int used = 12, limit = 8;
    size_t laid = 0;
    for (int k = 0; f + k < m_nMeasureCount; ++k) {
        const tagBeatMeasure* h = m_pModel->BeatMeasure(f + k);
        if (!h)
            break;
        if (k == 0)
            limit = h->byNumerator < 4 ? 8 : 6;
        if (k >= limit)
            break;
        MeasureSlot slot;
        slot.nMeasure = f + k;
        slot.nRow = row;
        const int key = ShownKey(h->chKey);
        int first = h->nFirstEntry;
        for (int j = 0; j < h->byStaves && j < 8; ++j) {
            int nr = 0;
            for (int i = 0; i < h->byEntries[j]; ++i)
                nr += entries[size_t(first + i)]->IsNoteOrRest();
            if (nr > 32)
                slot.nDense = 16;
            first += h->byEntries[j];
        }
        first = h->nFirstEntry;
        for (int j = 0; j < h->byStaves && j < 8; ++j) {
            slot.nHeader = std::max(slot.nHeader, HeaderWidth(*h, row, j, k));
            BYTE shown[128] = {};
            for (int i = 0; i < h->byEntries[j]; ++i) {
                LaidEntry le;
                le.e = *entries[size_t(first + i)];
                le.e.pNext = nullptr;
                if (le.e.IsNoteOrRest()) {
                    le.nWidth = EntryMinWidth(slot.nDense, le.e.byStatus, le.e.nLength);
                    if (!le.e.IsRest())
                        for (int n = 0; n < le.e.byCount && n < 6; ++n) {
                            const Spelled sp = SpellKey(le.e.Key(n) & 0x7F, key);
                            const int idx = std::clamp(sp.step + 64, 0, 127);
                            const int mem = shown[idx];
                            int acc = sp.acc;
                            if (acc == 0 && mem && (mem >> 2) != sp.pc)
                                acc = 3;
                            else if (acc && mem && (mem & 3) == acc)
                                acc = 0;
                            if (acc) {
                                shown[idx] = BYTE(acc | (sp.pc << 2));
                                le.nAccRoom = 6;
                            }
                        }
                } else if (le.e.byKind == BEK_CHORD) {
                    QByteArray text = le.e.Text();
                    if (text == chordMemory) {
                        std::memset(le.e.data, 0, sizeof(le.e.data));
                    } else {
                        if (chordMemory.isEmpty() && le.e.nPos != 0 && !previousChord.isEmpty()) {
                            LaidEntry carried = le;
                            const QByteArray spelled = SpellChordName(key, previousChord).left(USTEXT_MAX);
                            std::memset(carried.e.data, 0, sizeof(carried.e.data));
                            std::memcpy(carried.e.data, spelled.constData(), size_t(spelled.size()));
                            carried.e.nPos = 0;
                            carried.nWidth = m_pDisplay->ChordTextWidth(spelled);
                            slot.entries[j].push_back(carried);
                        }
                        const QByteArray spelled = SpellChordName(key, text).left(USTEXT_MAX);
                        std::memset(le.e.data, 0, sizeof(le.e.data));
                        std::memcpy(le.e.data, spelled.constData(), size_t(spelled.size()));
                        le.nWidth = m_pDisplay->ChordTextWidth(spelled);
                        chordMemory = text;
                    }
                } else if (le.e.byKind >= BEK_LYRIC0 && le.e.byKind <= BEK_LYRIC2) {
                    le.nWidth = m_pDisplay->SyllableWidth(le.e.Text());
                    if (le.e.wFlags & BEF_NO_NOTE) {
                        // a syllable with no note of its own joins the one before it
                        for (auto it = slot.entries[j].rbegin(); it != slot.entries[j].rend(); ++it) {
                            if (it->e.byKind != le.e.byKind)
                                continue;
                            QByteArray joined = it->e.Text();
                            int cut = 0;
                            while (cut < joined.size() && static_cast<unsigned char>(joined[cut]) >= 32)
                                ++cut;
                            joined = (joined.left(cut) + le.e.Text()).left(15);
                            std::memset(it->e.data, 0, sizeof(it->e.data));
                            std::memcpy(it->e.data, joined.constData(), size_t(joined.size()));
                            it->nWidth = m_pDisplay->SyllableWidth(joined);
                            std::memset(le.e.data, 0, sizeof(le.e.data));
                            le.nWidth = 0;
                            break;
                        }
                    }
                }
                slot.entries[j].push_back(le);
            }
            first += h->byEntries[j];
        }
        // The work area holds 256 entries a system: a measure that would pass it opens the next.
        size_t count = 0;
        for (const auto& v : slot.entries)
            count += v.size();
        if (k > 0 && laid + count > 256)
            break;
        BuildSegments(slot);
        for (const auto& v : slot.entries)
            for (const LaidEntry& le : v)
                if ((le.e.byKind == BEK_LYRIC0 || le.e.byKind == BEK_LYRIC1) && le.nWidth)
                    for (BeatSegment& s : slot.segments)
                        if (s.nPos == le.e.nPos && s.nWidth < le.nWidth)
                            s.nWidth = le.nWidth;
        SetOffsets(slot);
        if (kLine - slot.nNatural - slot.nHeader - used < 0) {
            if (k == 0) {
                used = 12 + slot.nNatural + slot.nHeader;
                m_slots.push_back(std::move(slot));
            }
            break;
        }
        used += slot.nNatural + slot.nHeader;
        laid += count;
        m_slots.push_back(std::move(slot));
    }
    const int n = int(m_slots.size());
    if (n == 0)
        return 0;
    if (n == 1 && used > kLine - 1) {
        MeasureSlot& s = m_slots[0];
        const int cnt = std::max<int>(1, int(s.segments.size()));
        for (BeatSegment& seg : s.segments) {
            seg.nWidth += (kLine - used) / cnt;
            seg.nWidth = std::max(seg.nWidth, 2);
            seg.nStretched = 0;
            if (seg.nAccRoom)
                seg.nAccRoom -= 1;
        }
        SetOffsets(s);
        s.nWidth = s.nNatural = 778 - s.nHeader;
    } else {
        const int spare = kLine - used;
        for (int i = 0; i < n; ++i) {
            MeasureSlot& s = m_slots[size_t(i)];
            const int share = spare / n + (i == n - 1 ? spare % n : 0);
            if (!s.segments.empty()) {
                const int each = share / int(s.segments.size());
                for (BeatSegment& seg : s.segments)
                    seg.nWidth += each;
            }
            const int natural = s.nNatural;
            SetOffsets(s);
            s.nSpare = share - (s.nNatural - natural);
            s.nWidth = s.nNatural + s.nSpare;
        }
    }
    for (MeasureSlot& s : m_slots) {
        PlaceEntries(s);
        for (int j = 0; j < 8; ++j)
            s.nStemShift[j] = StemShift(s.entries[j], ShownKey(m_pModel->BeatMeasure(s.nMeasure)->chKey));
    }
    return n;
}

// ---------------------------------------------------------------- drawing

void CScoreCtrl::DrawStaffHeader(const tagBeatMeasure& m, int row, int j, int i)
{
    StaffState& st = m_staff[j];
    CScoreDC* dc = m_pDisplay.get();
    const int key = ShownKey(m.chKey);
    auto keySig = [&](int k) {
        const int x0 = st.nX;
        dc->PutGlyph(x0, st.nTop, 61, 0);
        dc->PutGlyph(x0 + 29, st.nTop, 61, 0);
        int w = 4;
        if (k == 0) {
            const int* order = st.nKey < 0 ? kFlatOrder : kSharpOrder;
            for (int n = 0; n < std::abs(st.nKey) && n < 7; ++n)
                w += dc->PutGlyph(x0 + w, Y(st.nTop, order[n]), 35, 0);
            std::memset(st.keyAcc, 0, sizeof(st.keyAcc));
        } else {
            const int* order = k > 0 ? kSharpOrder : kFlatOrder;
            CScoreDC::Glyph g;
            dc->GetGlyph(k > 0 ? 33 : 34, g);
            std::memset(st.keyAcc, 0, sizeof(st.keyAcc));
            for (int n = 0; n < std::abs(k) && n < 7; ++n) {
                st.keyAcc[((order[n] % 7) + 7) % 7] = static_cast<signed char>(k > 0 ? 1 : 2);
                dc->PutGlyph(x0 + w, Y(st.nTop, order[n]), k > 0 ? 33 : 34, 0);
                w += g.nWidth + g.nXOffset + 1;
            }
        }
        st.nX += w;
        st.nKey = k;
    };
    auto timeSig = [&](int a, int b) {
        dc->PutGlyph(st.nX, st.nTop, 61, 0);
        const QString sa = QString::number(a), sb = QString::number(b);
        auto advance = [&](const QString& s) {
            int w = 0;
            CScoreDC::Glyph g;
            for (QChar c : s)
                if (dc->GetGlyph(48 + c.digitValue(), g))
                    w += g.nAdvance;
            return w;
        };
        const int wa = advance(sa), wb = advance(sb);
        auto draw = [&](const QString& s, int y, int shift) {
            int x = st.nX + 4 + shift;
            for (QChar c : s)
                x += dc->PutGlyph(x, y, 48 + c.digitValue(), 0);
        };
        draw(sa, st.nTop - 21, sa.size() < sb.size() ? (wb - wa) / 2 : 0);
        draw(sb, st.nTop - 7, sb.size() < sa.size() ? (wa - wb) / 2 : 0);
        st.nX += 4 + std::max(wa, wb);
        st.nNumerator = a;
        st.nDenominator = b;
    };
    if (i == 0) {
        st = StaffState();
        st.nTop = row * 184 + 54 + j * 84;
        st.nX = 12;
        if (j == 0) {
            ClearStaffRow(row);
            dc->PutLine(12, st.nTop + 13, 12, st.nTop + m_nNoteTracks * 84 - 43, 0);
            const int n = m.wIndex + 1;
            int x = st.nX;
            for (int d : {n / 100 % 10, n / 10 % 10, n % 10})
                x += dc->PutGlyph(x, st.nTop - 44, 240 + d, 0);
        }
        dc->PutGlyph(st.nX, st.nTop, 61, 0);
        dc->PutGlyph(st.nX + 4, st.nTop - 9, 128, 0);
        st.nX += 24;
        st.nKey = 0;
        keySig(key);
        timeSig(m.byNumerator, m.byDenominator);
        return;
    }
    st.nTop = row * 184 + 54 + j * 84;
    std::memset(st.shown, 0, sizeof(st.shown));
    bool bar = false;
    if (key != st.nKey) {
        dc->PutGlyph(st.nX - 4, st.nTop, 187, 0);
        bar = true;
        keySig(key);
    }
    if (m.byNumerator != st.nNumerator || m.byDenominator != st.nDenominator) {
        if (!bar)
            dc->PutGlyph(st.nX - 4, st.nTop, 187, 0);
        timeSig(m.byNumerator, m.byDenominator);
    }
}

void CScoreCtrl::DrawTextEntry(LaidEntry& le, StaffState& st)
{
    CScoreDC* dc = m_pDisplay.get();
    const QByteArray text = le.e.Text();
    if (text.isEmpty())
        return;
    int x = le.nX;
    if (le.e.byKind == BEK_CHORD) {
        const int y = st.nTop - 14 + 12 * le.nTextRow;
        if (le.nTextRow > 0)
            dc->PutChar(x - 6, y, 28, 5);
        if (x + le.nWidth > 800) {
            dc->PutChar(x, y + 12, 31, 5);
            x = 800 - le.nWidth;
        }
        dc->PutChordText(x, y, text, 4);
        return;
    }
    const int y = st.nTop + (le.e.byKind == BEK_LYRIC1 ? 123 : 55) + 12 * le.nTextRow;
    if (le.nTextRow > 0)
        dc->PutChar(x - 6, y, 28, 4);
    dc->PutSyllable(x, y, text, 5);
}

// Draws a note, chord or rest; nDirection 0 chooses its own, nBeamY >= 0 runs the stem to a beam.
void CScoreCtrl::DrawNoteEntry(LaidEntry& le, StaffState& st, int nDirection, int nBeamY)
{
    CScoreDC* dc = m_pDisplay.get();
    const Kind kind = GlyphKind(le.e.byStatus, le.e.nLength);
    const int x = le.nX;
    const int top = st.nTop;
    if (le.e.IsRest()) {
        const int y = Y(top, 6);
        int dx = dc->PutGlyph(x, y, kind.rest, 0);
        for (int d = 0; d < kind.dots; ++d)
            dx += 2 + dc->PutGlyph(x + dx + 2, y - 4, 199, 0);
        le.nStemEndY = D(-6);
        return;
    }
    const int n = std::clamp<int>(le.e.byCount, 1, 6);
    Spelled keys[6];
    int lo = 1000, hi = -1000;
    for (int i = 0; i < n; ++i) {
        keys[i] = SpellKey(le.e.Key(i) & 0x7F, st.nKey);
        lo = std::min(lo, keys[i].step);
        hi = std::max(hi, keys[i].step);
    }
    const int dir = nDirection ? nDirection : (n == 1 ? (keys[0].step > 5 ? -1 : 1) : Direction(lo, hi));
    // heads a second apart stand beside the stem
    bool displaced[6] = {};
    if (dir < 0) {
        for (int i = 1; i < n; ++i)
            if (!displaced[i - 1] && keys[i - 1].step - keys[i].step < 2)
                displaced[i] = true;
    } else {
        for (int i = 0; i + 1 < n; ++i)
            if (keys[i].step - keys[i + 1].step < 2)
                displaced[i] = true;
    }
    for (int i = 0; i < n; ++i) {
        const Spelled& sp = keys[i];
        const int y = Y(top, sp.step);
        // accidental against the key and what this measure already showed on the step
        const int idx = std::clamp(sp.step + 64, 0, 127);
        const int mem = st.shown[idx];
        int acc = sp.acc;
        if (acc == 0) {
            if (!mem)
                acc = 0;
            else if ((mem & 3) == 3)
                acc = st.keyAcc[((sp.step % 7) + 7) % 7];
            else if ((mem >> 2) == sp.pc)
                acc = 0;
            else
                acc = 3;
        } else if (mem && (mem & 3) == acc) {
            acc = 0;
        }
        if (acc) {
            CScoreDC::Glyph g;
            if (dc->GetGlyph(32 + acc, g))
                dc->PutGlyph(x - (g.nXOffset + g.nWidth) - 1, y, 32 + acc, 0);
            st.shown[idx] = BYTE(acc | (sp.pc << 2));
        }
        for (int s = 0; s >= sp.step; s -= 2)
            dc->PutGlyph(x - 2, Y(top, s), 110, 0);
        for (int s = 12; s <= sp.step; s += 2)
            dc->PutGlyph(x - 2, Y(top, s), 110, 0);
        const int hx = x + (displaced[i] ? (dir < 0 ? -8 : 8) : 0);
        int dx = dc->PutGlyph(hx, y, (le.e.wFlags & 0x04) && n == 1 ? 78 : kind.head, 0);
        const int dotY = y - (sp.step % 2 == 0 ? 4 : 0);
        int dotX = x + dx;
        for (int d = 0; d < kind.dots; ++d)
            dotX += 1 + dc->PutGlyph(dotX + 1, dotY, 199, 0);
        // ties
        const int ty = y + (dir < 0 ? 36 : 47);
        const int curve = dir < 0 ? 1 : 2;
        auto tie = [&](int x1, int x2) {
            const int d = std::abs(x2 - x1), h = d <= 16 ? 4 : 8;
            const int sgn = curve == 1 ? -1 : 1;
            dc->PutCurve(QPoint(x1, ty), QPoint(x1 + d / 4, ty + sgn * h), QPoint(x2 - d / 4, ty + sgn * h),
                         QPoint(x2, ty), 6, 0);
        };
        if (le.nTie > 0)
            tie(x + 4, x + le.nTie + 4);
        if (le.nIncoming < 0)
            tie(x + le.nIncoming + 4, x + 4);
    }
    if (!kind.stem)
        return;
    const int yHi = Y(top, hi), yLo = Y(top, lo);
    if (dir < 0) {
        const int end = nBeamY >= 0 ? nBeamY : yLo + 43 + m_nStem[2];
        dc->PutLine(x, yHi + 43, x, end, 0);
        if (nBeamY < 0 && kind.down)
            dc->PutGlyph(x, yLo + m_nStem[0], kind.down, 0);
        le.nStemEndY = D(-lo) + m_nStem[2];
    } else {
        const int end = nBeamY >= 0 ? nBeamY : yHi + 40 - m_nStem[3];
        dc->PutLine(x + 8, end, x + 8, yLo + 40, 0);
        if (nBeamY < 0 && kind.up)
            dc->PutGlyph(x, yHi - m_nStem[1], kind.up, 0);
        le.nStemEndY = D(-hi);
    }
}

void CScoreCtrl::DrawMeasureEntries(MeasureSlot& slot, int j)
{
    StaffState& st = m_staff[j];
    auto& list = slot.entries[j];
    for (LaidEntry& le : list)
        le.nX += slot.nLeft;
    CScoreDC* dc = m_pDisplay.get();
    for (size_t i = 0; i < list.size();) {
        LaidEntry& le = list[i];
        if (!le.e.IsNoteOrRest()) {
            DrawTextEntry(le, st);
            ++i;
            continue;
        }
        const int gsize = le.e.byGroup >= 2 ? std::min<int>(le.e.byGroup, int(list.size() - i)) : 0;
        if (gsize < 2 || le.e.nGroupCount <= 0) {
            DrawNoteEntry(le, st, 0, -1);
            ++i;
            continue;
        }
        // the group's descriptors each cover a sub-group
        size_t b = i;
        for (int d = 0; d < le.e.nGroupCount && d < 7 && b < i + size_t(gsize); ++d) {
            const int desc = list[i].e.nGroups[d];
            const int count = std::min<int>(desc & 0x1F, int(i + size_t(gsize) - b));
            tagBeatGroup g;
            g.nCount = count;
            g.nDescriptors = 1;
            g.descriptors[0] = (desc & ~0x1F) | count;
            int pos = 0, lo = 1000, hi = -1000, notes = 0, longest = 0;
            bool adjacent = false, hasRest = false;
            const int gx = list[b].nX;
            for (int k = 0; k < count; ++k) {
                const LaidEntry& m = list[b + size_t(k)];
                g.rests[k] = m.e.IsRest() ? 'w' : 's';
                g.lengths[k] = m.e.nLength;
                g.positions[k] = pos;
                pos += m.e.nLength;
                g.drawLengths[k] = m.nStretched ? m.nStretched : std::max(1, m.nWidth);
                g.drawPositions[k] = m.nX - gx;
                hasRest = hasRest || m.e.IsRest();
                if (!m.e.IsRest()) {
                    ++notes;
                    longest = std::max(longest, m.e.nLength);
                    if (k > 0 && !list[b + size_t(k) - 1].e.IsRest())
                        adjacent = true;
                    for (int n = 0; n < m.e.byCount && n < 6; ++n) {
                        const int s = SpellKey(m.e.Key(n) & 0x7F, st.nKey).step;
                        lo = std::min(lo, s);
                        hi = std::max(hi, s);
                    }
                }
            }
            const bool bracket = (desc >> 12) & 1;
            CMelodyScore::ComputeBeams((hasRest && g.rests[0] == 's' && g.rests[count - 1] == 's') ? 0 : 1, g);
            if (adjacent && !bracket) {
                const int dir = Direction(lo, hi);
                const int yHi = Y(st.nTop, hi), yLo = Y(st.nTop, lo);
                const int base = dir > 0 ? yHi - m_nStem[3] + 40 : yLo + m_nStem[2] + 43;
                for (int k = 0; k < count; ++k) {
                    LaidEntry& m = list[b + size_t(k)];
                    DrawNoteEntry(m, st, dir, m.e.IsRest() ? -1 : base);
                }
                for (int r = 0; r < g.nBeams; ++r) {
                    const tagBeamRecord& rec = g.beams[r];
                    if (rec.nLevel >= 16) {
                        const int fig = rec.nLevel & 0x0F;
                        const int half = (rec.nTo - rec.nFrom) / 2;
                        const int fy = dir > 0 ? yHi - m_nStem[3] - 4 : yLo + 43 + m_nStem[0] - 10;
                        const int fx = gx + (dir > 0 ? 8 : 0) + rec.nFrom - 4 + half;
                        if (fig < 10)
                            dc->PutGlyph(fx, fy, 240 + fig, 0);
                        continue;
                    }
                    const int L = rec.nLevel & 0x0F;
                    for (int t = 0; t < 3; ++t) {
                        const int y = dir > 0 ? base + 5 * L + t : base - 5 * L - t;
                        const int x1 = gx + (dir > 0 ? 8 : 0) + rec.nFrom, x2 = gx + (dir > 0 ? 8 : 0) + rec.nTo;
                        dc->PutLine(x1, y, x2, y, 0);
                    }
                }
            } else {
                int stemTop = -11;
                for (int k = 0; k < count; ++k) {
                    LaidEntry& m = list[b + size_t(k)];
                    DrawNoteEntry(m, st, 0, -1);
                    stemTop = std::min(stemTop, -m.nStemEndY);
                }
                for (int r = 0; r < g.nBeams; ++r) {
                    const tagBeamRecord& rec = g.beams[r];
                    if (rec.nLevel < 16)
                        continue;
                    const int Yb = st.nTop + 7 + stemTop;
                    const int x1 = gx + 8 + rec.nFrom - 4 + 1, x2 = gx + 7 + rec.nTo;
                    const int e = std::max(1, (x2 - x1) / 2 - 4);
                    dc->PutLine(x1, Yb + 14, x1, Yb + 11, 0);
                    dc->PutLine(x2, Yb + 14, x2, Yb + 11, 0);
                    dc->PutLineInColumns(x1, Yb + 11, x1, x1 + e, x2, Yb + 11, 0);
                    dc->PutLineInColumns(x1, Yb + 11, x2 - e, x2, x2, Yb + 11, 0);
                    const int half = (rec.nTo - rec.nFrom + 4) / 2;
                    dc->PutGlyph(gx + 8 + rec.nFrom - 4 - 3 + half, Yb - 27, 240 + (rec.nLevel & 0x0F), 0);
                }
            }
            b += size_t(count);
        }
        for (; b < i + size_t(gsize); ++b)
            DrawNoteEntry(list[b], st, 0, -1);
        i += size_t(gsize);
    }
}

int CScoreCtrl::DrawSystem()
{
    if (!m_pModel || !m_pDisplay)
        return 0;
    const int row = m_scorePage.m_nCounter % std::max(1, m_scorePage.m_nRows);
    const int first = m_scorePage.m_nNextItem;
    const int n = LayoutSystem(first);
    if (n <= 0)
        return 0;
    // ties: to the next note of the staff with the same keys, or off the end of the system
    for (int j = 0; j < 8; ++j) {
        std::vector<LaidEntry*> notes;
        std::vector<int> slotOf;
        for (int i = 0; i < n; ++i)
            for (LaidEntry& le : m_slots[size_t(i)].entries[j])
                if (le.e.IsNoteOrRest()) {
                    notes.push_back(&le);
                    slotOf.push_back(i);
                }
        for (size_t k = 0; k < notes.size(); ++k) {
            LaidEntry& le = *notes[k];
            if (le.e.IsRest())
                continue;
            if ((le.e.wFlags & BEF_TIED)) {
                if (k + 1 < notes.size()) {
                    const LaidEntry& o = *notes[k + 1];
                    if (!o.e.IsRest() && o.e.byCount == le.e.byCount &&
                        std::memcmp(o.e.data, le.e.data, le.e.byCount) == 0)
                        le.nTie = -1 - k;  // resolved to pixels once drawn positions are known
                } else {
                    le.nTie = -100000;  // to the system's end
                }
            }
            if (k == 0 && (le.e.wFlags & BEF_CONTINUED) && first > 0 && slotOf[k] == 0)
                le.nIncoming = 1;  // resolved below
        }
    }
    int staves = std::max(1, m_nNoteTracks);
    int textEnds[8][10] = {};  // right end of the last text of each kind, per staff, in this system
    for (int i = 0; i < n; ++i) {
        MeasureSlot& slot = m_slots[size_t(i)];
        const tagBeatMeasure* h = m_pModel->BeatMeasure(slot.nMeasure);
        std::fill(std::begin(m_nTextRowMemory), std::end(m_nTextRowMemory), 0);
        int slotLeft = 0;
        for (int j = 0; j < staves && j < 8; ++j) {
            DrawStaffHeader(*h, row, j, i);
            StaffState& st = m_staff[j];
            if (j == 0)
                slotLeft = st.nX + 8;
            // the staves share one left edge so that their beats line up
            st.nX = std::max(st.nX, slotLeft - 8);
            const int sh = slot.nStemShift[j];
            m_nStem[0] = sh - 2;
            m_nStem[1] = sh - 2;
            m_nStem[2] = sh + 22;
            m_nStem[3] = sh + 24;
            slot.nRow = row;
            slot.nLeft = st.nX + 8;
            for (int l = 0; l < 5; ++l)
                m_pDisplay->PutLine(st.nX, st.nTop + 13 + 7 * l, st.nX + slot.nWidth, st.nTop + 13 + 7 * l, 0);
            // resolve ties now that x is known for this measure
            for (LaidEntry& le : slot.entries[j]) {
                if (le.nIncoming > 0)
                    le.nIncoming = 10 - (le.nX + slot.nLeft);
            }
            // Texts of one kind that would overlap go down a row; the first ones of a measure also
            // give way to a text of the measure before that reaches into it.
            {
                int* ends = textEnds[j];
                int rows[10] = {};
                bool first[10] = {true, true, true, true, true, true, true, true, true, true};
                for (LaidEntry& le : slot.entries[j]) {
                    const int k = le.e.byKind;
                    if (k < BEK_CHORD || k > BEK_LYRIC2 || le.nWidth == 0)
                        continue;
                    const int x = slot.nLeft + le.nX;
                    if (first[k]) {
                        le.nTextRow = (i > 0 && ends[k] && x < ends[k]) ? 1 : 0;
                        first[k] = false;
                    } else {
                        le.nTextRow = (ends[k] && x < ends[k] - 4) ? std::min(rows[k] + 1, 2) : 0;
                    }
                    rows[k] = le.nTextRow;
                    ends[k] = x + le.nWidth;
                }
            }
            DrawMeasureEntries(slot, j);
            st.nX += slot.nWidth;
            const bool last = slot.nMeasure == m_nMeasureCount - 1;
            if (last)
                m_pDisplay->PutGlyph(st.nX - 6, st.nTop, 190, 0);
            else
                m_pDisplay->PutGlyph(st.nX, st.nTop, 187, 0);
        }
        QueueMeasureProgress(slot);
    }
    // ties drawn last, between drawn positions
    for (int j = 0; j < staves && j < 8; ++j) {
        std::vector<LaidEntry*> notes;
        for (int i = 0; i < n; ++i)
            for (LaidEntry& le : m_slots[size_t(i)].entries[j])
                if (le.e.IsNoteOrRest())
                    notes.push_back(&le);
        for (size_t k = 0; k < notes.size(); ++k) {
            LaidEntry& le = *notes[k];
            if (le.nTie == 0)
                continue;
            const int to = le.nTie == -100000 ? 786 : (k + 1 < notes.size() ? notes[k + 1]->nX : 786);
            const int y = Y(m_staff[j].nTop, SpellKey(le.e.Key(0) & 0x7F, m_staff[j].nKey).step) + 36;
            const int x1 = le.nX + 4, x2 = to + 4;
            const int d = std::abs(x2 - x1), hgt = d <= 16 ? 4 : 8;
            m_pDisplay->PutCurve(QPoint(x1, y), QPoint(x1 + d / 4, y - hgt), QPoint(x2 - d / 4, y - hgt), QPoint(x2, y),
                                 6, 0);
            le.nTie = 0;
        }
    }
    m_scorePage.m_nNextTrigger = MeasureStartPos(first) + m_pModel->BeatMeasure(first)->wBeatLength;
    return n;
}
