/*
 * Builds a format 1 MIDI file in memory from two small tables, one of notes and one of syllables.
 * Table positions are eighth notes, turned into ticks by the resolution the caller passes. One
 * loop writes the notes to the played track and the notation track alike, so the two agree, and
 * the flag decides at the end which tracks go into the file.
 */
#pragma once
// A small karaoke song for the score tests and the picture tool: a conductor track, a melody that
// plays, an information track, the notation track, two lyric lines and chord symbols.
#include <QByteArray>

#include "engines/midi/MidiWriter.h"

namespace scoretest {

inline QByteArray DemoSong(bool bWithNotation = true, int nPpq = 480)
{
    using miditest::SmfTrack;
    const int q = nPpq;
    SmfTrack conductor;
    conductor.Text(0, 3, "Demo").TimeSig(0, 4, 2).KeySig(0, 1, 0).Tempo(0, 500000).End(q * 4 * 12);
    struct N {
        int beat8, key, len8;  // in eighths
    };
    const N melody[] = {{0, 67, 2},  {2, 67, 1},  {3, 69, 1},  {4, 71, 2},  {6, 67, 2},  {8, 72, 3},
                        {11, 71, 1}, {12, 69, 4}, {16, 66, 1}, {17, 67, 1}, {18, 69, 1}, {19, 71, 1},
                        {20, 72, 2}, {22, 74, 2}, {24, 71, 6}, {30, 69, 2}, {32, 67, 8}, {40, 62, 1},
                        {41, 64, 1}, {42, 66, 1}, {43, 67, 1}, {44, 69, 4}, {48, 67, 16}};
    SmfTrack play, score;
    play.Text(0, 3, "Melody");
    score.Text(0, 3, "SCORE");
    for (const N& n : melody) {
        // An eighth is q / 2 ticks. Multiplying before dividing rounds only once when q is odd. At
        // 480, {30, 69, 2} runs from tick 7200 to 7680.
        const int t = n.beat8 * q / 2, e = (n.beat8 + n.len8) * q / 2;
        play.NoteOn(t, 0, n.key, 100).NoteOff(e, 0, n.key);
        score.NoteOn(t, 0, n.key, 100).NoteOff(e, 0, n.key);
    }
    // Twelve 4/4 bars are 23040 ticks at 480. The last note stops at eighth 64, tick 15360, so the
    // song ends in silence.
    play.End(q * 4 * 12);
    score.End(q * 4 * 12);
    SmfTrack info;
    info.Text(0, 3, "INFO-ENG(01|Demo Song|Score Tests)").End(0);
    SmfTrack lyric;
    lyric.Text(0, 3, "Lyric");
    struct L {
        int beat8;
        const char* text;
    };
    const L words[] = {{0, "Sing"},  {2, " a"},        {3, " lit"},      {4, "tle"},  {6, " song"}, {8, " for"},
                       {11, " the"}, {12, " night\r"}, {16, "Dance"},    {18, " un"}, {19, "til"},  {20, " the"},
                       {22, " mor"}, {24, "ning"},     {30, " light\r"}, {40, "La"},  {42, " la"},  {44, " la\r"}};
    for (const L& w : words)
        lyric.Text(w.beat8 * q / 2, 1, w.text);
    lyric.End(q * 4 * 12);
    SmfTrack chords;
    chords.Text(0, 3, "Chord")
        .Text(0, 1, "G")
        .Text(q * 4, 1, "C")
        .Text(q * 6, 1, "D7")
        .Text(q * 8, 1, "G")
        .End(q * 4 * 12);
    // The short form drops the chord symbols along with the notation.
    if (bWithNotation)
        return miditest::Smf(1, q, {conductor, play, info, score, lyric, chords});
    return miditest::Smf(1, q, {conductor, play, info, lyric});
}

}  // namespace scoretest
