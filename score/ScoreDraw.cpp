// The drawing of one laid-out system: staves, signatures, notes, beams, ties, rests and texts.
#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "score/ScoreCtrl.h"
#include "score/ScoreGlyphs.h"

using namespace scoreglyphs;

// Draws what stands before the notes of measure i of the system on staff j, and moves st.nX past
// it. Measure 0 gets the full header; later ones draw a signature only where it differs from what
// the staff state remembers. Staff 0 must come first, because it clears the row for all staves.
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
        // A change to no accidentals cancels the old ones, one sign for each step of the previous
        // key, so st.nKey must still hold the old key here. A change to any other key draws just
        // the new signs.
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
                // Steps can be negative and % keeps the sign in C++, so the remainder is shifted
                // into 0 to 6: step -3 goes to slot 4. DrawNoteEntry reads this table to bring
                // back a sign after a cancelled note.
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
        // The number with fewer digits is centred over or under the other. If each digit advanced
        // 9, a 12 over 8 would shift the 8 by (18 - 9) / 2 = 4.
        draw(sa, st.nTop - 21, sa.size() < sb.size() ? (wb - wa) / 2 : 0);
        draw(sb, st.nTop - 7, sb.size() < sa.size() ? (wa - wb) / 2 : 0);
        st.nX += 4 + std::max(wa, wb);
        st.nNumerator = a;
        st.nDenominator = b;
    };
    if (i == 0) {
        st = StaffState();
        // Rows are 184 pixels apart and staves 84, so staff 1 of row 1 has its top at 184 + 54 +
        // 84 = 322.
        st.nTop = row * 184 + 54 + j * 84;
        st.nX = 12;
        if (j == 0) {
            ClearStaffRow(row);
            // Joins the staves at the left edge, from the first staff's top line to the last one's
            // bottom line: with two tracks from nTop + 13 to nTop + 125, which is 84 + 41.
            dc->PutLine(12, st.nTop + 13, 12, st.nTop + m_nNoteTracks * 84 - 43, 0);
            // The measure number counts from 1 and shows its last three digits with leading zeros:
            // 7 appears as 007 and 1204 as 204.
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
    // Accidentals hold for one measure, so the memory of shown signs is emptied while the key's
    // own signs stay in keyAcc.
    std::memset(st.shown, 0, sizeof(st.shown));
    bool bar = false;
    if (key != st.nKey) {
        dc->PutGlyph(st.nX - 4, st.nTop, 187, 0);
        bar = true;
        keySig(key);
    }
    if (m.byNumerator != st.nNumerator || m.byDenominator != st.nDenominator) {
        // When key and time change together the bar sign has already been put before the key, so
        // it is not repeated between the two.
        if (!bar)
            dc->PutGlyph(st.nX - 4, st.nTop, 187, 0);
        timeSig(m.byNumerator, m.byDenominator);
    }
}

// Expects le.nX as a surface position, which DrawMeasureEntries has made of it. Each text row that
// DrawSystem assigned lowers the text by 12 pixels, and a lowered text gets a small mark in front.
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
        // A chord name that would run off the surface is pushed back to end at its right edge,
        // leaving a mark at its true place: at x 780 with a width of 40, the text moves to 760.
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
        // A rest has no stem but may stand inside a bracketed group, so it too records a height
        // for the bracket to clear.
        le.nStemEndY = D(-6);
        return;
    }
    // The limit matches the six-element arrays below: a count of 0 is handled as one key and keys
    // beyond the sixth are not drawn.
    const int n = std::clamp<int>(le.e.byCount, 1, 6);
    Spelled keys[6];
    int lo = 1000, hi = -1000;
    for (int i = 0; i < n; ++i) {
        keys[i] = SpellKey(le.e.Key(i) & 0x7F, st.nKey);
        lo = std::min(lo, keys[i].step);
        hi = std::max(hi, keys[i].step);
    }
    // For a single note, step 6, the middle line, is the lowest one that turns the stem down. A
    // direction passed in wins, because all notes under one beam need the same one.
    const int dir = nDirection ? nDirection : (n == 1 ? (keys[0].step > 5 ? -1 : 1) : Direction(lo, hi));
    // heads a second apart stand beside the stem
    bool displaced[6] = {};
    if (dir < 0) {
        // The keys are read from the highest down. With the stem down, a head moves aside only if
        // its upper neighbour did not, so steps 8, 7, 6 displace just the 7.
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
        // The low two bits hold the kind of sign last drawn on this step and the rest holds its
        // pc; 0 means nothing was drawn in this measure.
        const int mem = st.shown[idx];
        int acc = sp.acc;
        // acc 0 needs no sign by itself, but an earlier sign on the step may still be in force. In
        // a key without accidentals, a sharpened note stores kind 1, a repeat of it draws nothing,
        // the plain note then gets kind 3, and another plain note finds kind 3 and takes the key's
        // own sign, here none.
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
        // Staff lines are the even steps 2 to 10, so ledger lines begin at 0 below and 12 above.
        // Step -3 gets lines at 0 and -2, step 13 gets one at 12, and steps 1 to 11 get none.
        for (int s = 0; s >= sp.step; s -= 2)
            dc->PutGlyph(x - 2, Y(top, s), 110, 0);
        for (int s = 12; s <= sp.step; s += 2)
            dc->PutGlyph(x - 2, Y(top, s), 110, 0);
        // The displaced head goes to the other side of the stem, which stands at x when it points
        // down and at x + 8 when it points up.
        const int hx = x + (displaced[i] ? (dir < 0 ? -8 : 8) : 0);
        int dx = dc->PutGlyph(hx, y, (le.e.wFlags & 0x04) && n == 1 ? 78 : kind.head, 0);
        // Even steps lie on a line, where a dot would vanish, so it is raised 4 pixels into the
        // space above.
        const int dotY = y - (sp.step % 2 == 0 ? 4 : 0);
        int dotX = x + dx;
        for (int d = 0; d < kind.dots; ++d)
            dotX += 1 + dc->PutGlyph(dotX + 1, dotY, 199, 0);
        // ties
        const int ty = y + (dir < 0 ? 36 : 47);
        const int curve = dir < 0 ? 1 : 2;
        auto tie = [&](int x1, int x2) {
            // Ties bow away from the stem: upwards when it points down, downwards when it points
            // up. Spans of up to 16 pixels use the flatter arc.
            const int d = std::abs(x2 - x1), h = d <= 16 ? 4 : 8;
            const int sgn = curve == 1 ? -1 : 1;
            dc->PutCurve(QPoint(x1, ty), QPoint(x1 + d / 4, ty + sgn * h), QPoint(x2 - d / 4, ty + sgn * h),
                         QPoint(x2, ty), 6, 0);
        };
        // DrawSystem marks its open ties with negative values, which pass by here and are drawn in
        // its last loop.
        if (le.nTie > 0)
            tie(x + 4, x + le.nTie + 4);
        if (le.nIncoming < 0)
            tie(x + le.nIncoming + 4, x + 4);
    }
    if (!kind.stem)
        return;
    const int yHi = Y(top, hi), yLo = Y(top, lo);
    // The stem runs through the whole chord and beyond its far head by the length in m_nStem. With
    // a beam it ends at the beam's height instead and the flag is left out, since the beam
    // replaces it.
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

// Turns entry positions from measure-relative into surface positions, then draws texts, single
// notes and groups in order. It must run once per layout, because a second run would add
// slot.nLeft again. DrawSystem's final tie loop relies on the positions left behind.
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
        // The first entry of a group carries its size and descriptors. The size is cut to the
        // entries left in the measure, and a group reduced to one entry, or without descriptors,
        // is drawn as a single note.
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
            // The low five bits of a descriptor are its entry count, held to what remains of the
            // group. The held count is written back below so that ComputeBeams sees the same
            // number as the arrays.
            const int count = std::min<int>(desc & 0x1F, int(i + size_t(gsize) - b));
            tagBeatGroup g;
            g.nCount = count;
            g.nDescriptors = 1;
            g.descriptors[0] = (desc & ~0x1F) | count;
            // Collects the sub-group twice over: lengths and positions in musical time, and widths
            // and positions in pixels measured from its first entry. lo and hi span all its notes,
            // which lets one level beam clear every head.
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
                    // Two sounding notes side by side are needed for a beam; a sub-group whose
                    // notes are all separated by rests goes to the unbeamed branch.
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
                // The same sums DrawNoteEntry uses for a lone stem, taken from the outermost note
                // of the sub-group. With m_nStem at 22 and 24 the beam lies at yHi + 16 for stems
                // up and at yLo + 65 for stems down.
                const int base = dir > 0 ? yHi - m_nStem[3] + 40 : yLo + m_nStem[2] + 43;
                for (int k = 0; k < count; ++k) {
                    LaidEntry& m = list[b + size_t(k)];
                    // Rests get -1, meaning no beam, while the notes stretch or shorten their
                    // stems to reach base.
                    DrawNoteEntry(m, st, dir, m.e.IsRest() ? -1 : base);
                }
                for (int r = 0; r < g.nBeams; ++r) {
                    const tagBeamRecord& rec = g.beams[r];
                    // Levels from 16 up are not beams but a figure in the low four bits, centred
                    // between the record's ends. Only single digits can be shown, as the digit
                    // glyphs start at 240.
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
                    // A beam is three rows thick and levels are 5 apart, leaving two clear rows
                    // between them. Level 1 covers base + 5 to base + 7 with stems up and mirrors
                    // that with stems down, so higher levels grow towards the heads.
                    for (int t = 0; t < 3; ++t) {
                        const int y = dir > 0 ? base + 5 * L + t : base - 5 * L - t;
                        const int x1 = gx + (dir > 0 ? 8 : 0) + rec.nFrom, x2 = gx + (dir > 0 ? 8 : 0) + rec.nTo;
                        dc->PutLine(x1, y, x2, y, 0);
                    }
                }
            } else {
                // Without a beam the notes keep their own stems and flags, and the highest
                // recorded stem end sets the bracket's height. The start value of -11 keeps the
                // bracket no lower than nTop + 7, six rows above the top staff line.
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
                    // Each arm stops short of the middle to leave room for the figure: from x 100
                    // to 140, e is 16, so the arms cover 100 to 116 and 124 to 140.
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
        // Entries of the group that no descriptor covered are still drawn, as single notes.
        for (; b < i + size_t(gsize); ++b)
            DrawNoteEntry(list[b], st, 0, -1);
        i += size_t(gsize);
    }
}

// Lays out the system that starts at the next measure and draws it into the row whose turn it is.
// Tie marks are set first, then each measure is drawn staff by staff, and ties come last. Returns
// the number of measures drawn, or 0 without touching the picture when there is no model, no
// surface or nothing to lay out.
int CScoreCtrl::DrawSystem()
{
    if (!m_pModel || !m_pDisplay)
        return 0;
    // Rows are used in turn, so with two rows the counter gives 0, 1, 0, 1. The lower bound of 1
    // prevents a division by zero.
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
                    // The tie is kept only if the next entry sounds and holds the same keys in the
                    // same order; otherwise the flag has no effect. The value stored matters only
                    // as being neither 0 nor the end mark.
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
    // A song without note tracks still gets one staff, and the limit of 8 in the loops matches
    // m_staff.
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
            // DrawNoteEntry and the beam code read these lengths, so they must be set before this
            // staff's entries are drawn. A shift of 0 gives -2, -2, 22 and 24.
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
                // The mark 1 becomes the negative distance back to x 10, near the system's left
                // edge. With nX 30 and nLeft 90 it is 10 - 120 = -110, so the arc runs from 14 to
                // 124. nLeft is added here because DrawMeasureEntries has not yet done so.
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
                        // Later texts of a measure may overlap by 4 pixels before they move down,
                        // and row 2 is the lowest. After a text ending at 200 in row 0, one at 197
                        // stays in row 0 and one at 190 goes to row 1.
                        le.nTextRow = (ends[k] && x < ends[k] - 4) ? std::min(rows[k] + 1, 2) : 0;
                    }
                    rows[k] = le.nTextRow;
                    ends[k] = x + le.nWidth;
                }
            }
            DrawMeasureEntries(slot, j);
            // Moves past the measure only after its entries are drawn; the next measure's header
            // and the closing bar both start from here.
            st.nX += slot.nWidth;
            const bool last = slot.nMeasure == m_nMeasureCount - 1;
            if (last)
                m_pDisplay->PutGlyph(st.nX - 6, st.nTop, 190, 0);
            else
                m_pDisplay->PutGlyph(st.nX, st.nTop, 187, 0);
        }
        // Comes after the staff loop, which is what fills in the slot's row and left edge.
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
            // The next note's nX became a surface position only when its own measure was drawn,
            // hence the separate loop. The entries are gathered in the same order as for the
            // marks, so k + 1 is the same neighbour. A tie leaving the system from x 700 runs from
            // 704 to 790.
            const int to = le.nTie == -100000 ? 786 : (k + 1 < notes.size() ? notes[k + 1]->nX : 786);
            const int y = Y(m_staff[j].nTop, SpellKey(le.e.Key(0) & 0x7F, m_staff[j].nKey).step) + 36;
            const int x1 = le.nX + 4, x2 = to + 4;
            const int d = std::abs(x2 - x1), hgt = d <= 16 ? 4 : 8;
            m_pDisplay->PutCurve(QPoint(x1, y), QPoint(x1 + d / 4, y - hgt), QPoint(x2 - d / 4, y - hgt), QPoint(x2, y),
                                 6, 0);
            le.nTie = 0;
        }
    }
    // The trigger is the position where the first measure ends: one starting at 384 and 192 long
    // gives 576.
    m_scorePage.m_nNextTrigger = MeasureStartPos(first) + m_pModel->BeatMeasure(first)->wBeatLength;
    return n;
}
