/*
 * Builds four songs in memory with the SMF and Cakewalk writers and pairs each with a file name.
 * The extension matters: LoadReader takes the Cakewalk reader for ".wrk" and the SMF reader for
 * other names. The conductor and lead tracks go into both the ".mid" format-1 song and the ".kar"
 * one, so a change to either alters two fixtures.
 */
#pragma once
// Small files of each MIDI reader: a format-1 song with a conductor track, a karaoke ".kar", a
// format-0 song and a Cakewalk ".wrk". The reader tests corrupt them and the fuzz targets start from them.
#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

#include "engines/midi/MidiWriter.h"

namespace miditest {

inline std::vector<std::pair<QString, QByteArray>> ReaderFixtures()
{
    std::vector<std::pair<QString, QByteArray>> out;
    SmfTrack conductor;
    // A 3/4 bar at 480 ticks per quarter is 1440 ticks, so the change to 4/4 falls on a bar line.
    conductor.Text(0, 3, "Title").Tempo(0, 500000).TimeSig(0, 3, 2).KeySig(0, -2, 1).TimeSig(1440, 4, 2).End(2000);
    SmfTrack lead;
    // The bytes at tick 400 carry no status and rely on the 0x90 of tick 300, so no other event
    // may come between them.
    lead.Text(0, 3, "Melody")
        .Control(0, 0, 0, 1)
        .Program(0, 0, 4)
        .SysEx(0, QByteArray::fromHex("4110421240007F0041F7"))
        .NoteOn(0, 0, 60, 100)
        .NoteOn(100, 0, 60, 90)
        .NoteOff(200, 0, 60)
        .Raw(300, {0x90, 62, 80})
        .Raw(400, {62, 0})
        .Meta(400, 0x08, "Piano")
        .Text(410, 5, "la")
        .Raw(500, {0xE0, 0, 0x40})
        .NoteOn(600, 0, 64, 100)
        .End(1900);
    out.emplace_back("f1.mid", Smf(1, 480, {conductor, lead}));
    SmfTrack words;
    words.Text(0, 3, "Words")
        .Text(0, 1, "@TKar")
        .Text(0, 1, "@T>>> A - B <<<")
        .Text(100, 1, "Hel")
        .Text(200, 1, "lo")
        .End(300);
    out.emplace_back("k.kar", Smf(1, 96, {conductor, words, lead}));
    SmfTrack zero;
    zero.Text(0, 3, "Zero")
        .NoteOn(0, 0, 60, 100)
        .Raw(0, {0x99, 36, 100})
        .Raw(50, {0x89, 36, 0})
        .Raw(60, {0x80, 60, 0})
        .Text(60, 5, "x")
        .Tempo(70, 400000)
        .End(100);
    out.emplace_back("z.mid", Smf(0, 120, {zero}));
    // The count passed to StreamNew below must equal the number of events appended here, four.
    QByteArray ev;
    StreamControl(ev, 0, 0xB0, 7, 100);
    StreamNote(ev, 0, 0x90, 60, 100, 240);
    StreamText(ev, 100, 2, "lyr");
    StreamNote(ev, 480, 0x90, 64, 90, 240);
    Wrk w(true);
    w.Timebase(480)
        .Tempos({{0, 12000}, {960, 9000}})
        .Meters({{1, 4, 2, 0}, {3, 3, 2, 1}})
        .Variable("Title", "W")
        .TrackNew(0, "Melody", 5, 24, 90, 64, 0, 3)
        .StreamNew(0, ev, 4)
        .TrackOld(1, "INFO(1|a|b)", 2, 0)
        .Chunk(44, QByteArray::fromHex("0000"
                                       "06000000"
                                       "0000"
                                       "01"
                                       "00"
                                       "F07E7F0901F7"))
        .EndTick(3000);
    out.emplace_back("w.wrk", w.Bytes());
    return out;
}

}  // namespace miditest
