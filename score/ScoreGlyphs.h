#pragma once
// How a note is written on the staff: its step and accidental in the key, the glyphs of its length,
// the stem direction of a chord and a chord name spelled for the key. The score's layout and its
// drawing both ask these.
#include <QByteArray>

namespace scoreglyphs {

extern const int kSharpOrder[7];
extern const int kFlatOrder[7];

// The key signature row a key is shown with (-7 .. 7; 7 flats show as 5 sharps and so on).
int ShownKey(int k);
// Half staff steps as pixels, and the y of a staff step below a staff's top.
int D(int v);
int Y(int top, int s);

struct Spelled {
    int step = 0;  // staff step
    int acc = 0;
    int pc = 0;
};
Spelled SpellKey(int key, int sharps);

struct Kind {
    int up = 0, down = 0;  // flag glyphs, 0 none
    bool stem = false;
    int rest = 97, head = 65, dots = 0;
};
Kind GlyphKind(int status, int n);

// Stem direction of a chord or group from its lowest and highest step: 1 up, -1 down.
int Direction(int lo, int hi);
// The chord text with its root and bass respelled for the key.
QByteArray SpellChordName(int key, const QByteArray& text);

}  // namespace scoreglyphs
