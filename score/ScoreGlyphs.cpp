/*
 * Decides how notes and chord names are written: glyph codes and dots for a length, staff step and
 * accidental for a key, a direction for a chord's span, and the spelling of its name. GlyphKind
 * has GlyphRow sort a status and length into a row from 0 to 25, then maps ranges of rows to glyph
 * codes. SpellKey passes the signature through ShownKey and reads the step and accidental tables,
 * while Y turns a step into a vertical position through D. No function keeps state between calls.
 */
#include "score/ScoreGlyphs.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

// Staff step and printed accidental (0 none, 1 sharp, 2 flat, 3 natural) of each pitch class, per
// key signature from 7 flats to 7 sharps. Step -1 is B of the octave below, 7 C of the next.
const signed char kSteps[15][12] = {
    {0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 7}, {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 7}, {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6},
    {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6}, {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6}, {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6},
    {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6}, {0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6}, {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6},
    {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 6, 6}, {0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6}, {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 6, 6},
    {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6}, {0, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6}, {-1, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6},
};
// Rows and columns match kSteps, so edit both together. An accidental appears only where the pitch
// departs from the signature: with one sharp (row 8), class 6 is step 3 with 0, while class 5 is
// the same step with a natural.
const signed char kAccs[15][12] = {
    {3, 0, 3, 0, 0, 3, 0, 3, 0, 3, 0, 0}, {3, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 0}, {0, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 3},
    {0, 0, 3, 0, 3, 0, 2, 0, 0, 3, 0, 3}, {0, 2, 0, 0, 3, 0, 1, 0, 0, 3, 0, 3}, {0, 2, 0, 0, 3, 0, 1, 0, 2, 0, 0, 3},
    {0, 1, 0, 2, 0, 0, 1, 0, 2, 0, 0, 3}, {0, 1, 0, 2, 0, 0, 1, 0, 1, 0, 2, 0}, {0, 1, 0, 2, 0, 3, 0, 0, 2, 0, 2, 0},
    {3, 0, 0, 1, 0, 3, 0, 0, 1, 0, 2, 0}, {3, 0, 0, 2, 0, 3, 0, 3, 0, 0, 2, 0}, {3, 0, 3, 0, 0, 3, 0, 3, 0, 0, 2, 0},
    {3, 0, 3, 0, 0, 3, 0, 3, 0, 3, 0, 0}, {3, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 0}, {0, 0, 3, 0, 3, 0, 0, 3, 0, 3, 0, 3},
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
        // Thresholds must stay in descending order, as the first one not above n wins: 30 skips 36
        // and lands on 24, row 19.
        for (const auto& r : b)
            if (n >= r[0])
                return r[1];
        return 25;
    }
    // Lengths here are scaled but share the plain rows: in class 4, 64 gives row 13, as 96 does
    // above.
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

}  // namespace

namespace scoreglyphs {

const int kSharpOrder[7] = {10, 7, 11, 8, 5, 9, 6};
const int kFlatOrder[7] = {6, 9, 5, 8, 4, 7, 3};

// The result stays within -7..7, which keeps SpellKey's table row within 0..14.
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
    // Two steps are 7 pixels and an odd step adds 4, so 1, 2, 3 give 4, 7, 11. Division truncates
    // toward zero, hence the -4 that makes -3 give -11.
    return 7 * (v / 2) + (v % 2 == 0 ? 0 : (v > 0 ? 4 : -4));
}
int Y(int top, int s)
{
    return top + 7 - D(s);
}

Spelled SpellKey(int key, int sharps)
{
    Spelled r;
    const int row = ShownKey(sharps) + 7;
    r.pc = key % 12;
    const int t = kSteps[row][r.pc];
    // Key 60 is step 0: 5 * 7 + 0 - 35. The key must not be negative, since its remainder indexes
    // the tables.
    r.step = (key / 12) * 7 + t - 35;
    r.acc = kAccs[row][r.pc];
    return r;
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
    // Each group ends on its undotted row, so the distance to that row is the dot count: 36 is row
    // 18, one dot.
    k.dots = f == 0 ? 19 - row : f == 1 ? 22 - row : f == 2 ? 24 - row : 0;
    return k;
}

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
    // The end farther from step 5 decides, and a tie gives 1: 4 and 7 give -1, 3 and 7 give 1.
    return (5 - lo < hi - 5) ? -1 : 1;
}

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
            // A non-letter here ends the respelling and the rest is kept as is, so "C6/9" survives
            // its slash.
            if (c < 'A' || c > 'G')
                return out.isEmpty() ? text : out + text.mid(i);
            int pc = letterPc[c - 'A'];
            ++i;
            if (i < text.size() && text[i] == '#') {
                pc = (pc + 1) % 12;
                ++i;
            } else if (i < text.size() && text[i] == 'b') {
                // Adding 11 lowers by a semitone without going negative: "Cb" becomes class 11,
                // "B".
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

}  // namespace scoreglyphs
