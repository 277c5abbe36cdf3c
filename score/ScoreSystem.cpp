// One system of the score: how many measures fit the 790-pixel line and where every note and text
// stands (proportional spacing by onsets, widened for accidentals and texts, the rest of the line
// shared out). ScoreDraw.cpp draws it.
#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "score/ScoreCtrl.h"
#include "score/ScoreGlyphs.h"

using namespace scoreglyphs;

namespace {
constexpr int kLine = 790;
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
