// The MIDI readers on cut and corrupted files, built with AddressSanitizer: every prefix of valid
// files and many seeded byte corruptions must load or be refused without a memory fault.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

#include "MidiTestUtil.h"
#include "MidiWriter.h"
#include "engines/midi/MidiSongInfo.h"

using namespace miditest;

namespace {

// This program has no test main of its own: keep its log file and pictures out of the user's data
// folder by giving it a private data root before anything is logged.
struct PrivateDataRoot {
    PrivateDataRoot() { qputenv("KT420_HOME", QFile::encodeName(dir.path())); }
    QTemporaryDir dir;
};
PrivateDataRoot g_dataRoot;

}  // namespace

namespace {

std::vector<std::pair<QString, QByteArray>> Fixtures()
{
    std::vector<std::pair<QString, QByteArray>> out;
    SmfTrack conductor;
    conductor.Text(0, 3, "Title").Tempo(0, 500000).TimeSig(0, 3, 2).KeySig(0, -2, 1).TimeSig(1440, 4, 2).End(2000);
    SmfTrack lead;
    lead.Text(0, 3, "Melody").Control(0, 0, 0, 1).Program(0, 0, 4).SysEx(0, QByteArray::fromHex("4110421240007F0041F7"))
        .NoteOn(0, 0, 60, 100).NoteOn(100, 0, 60, 90).NoteOff(200, 0, 60).Raw(300, {0x90, 62, 80}).Raw(400, {62, 0})
        .Meta(400, 0x08, "Piano").Text(410, 5, "la").Raw(500, {0xE0, 0, 0x40}).NoteOn(600, 0, 64, 100).End(1900);
    out.emplace_back("f1.mid", Smf(1, 480, {conductor, lead}));
    SmfTrack words;
    words.Text(0, 3, "Words").Text(0, 1, "@TKar").Text(0, 1, "@T>>> A - B <<<").Text(100, 1, "Hel").Text(200, 1, "lo").End(300);
    out.emplace_back("k.kar", Smf(1, 96, {conductor, words, lead}));
    SmfTrack zero;
    zero.Text(0, 3, "Zero").NoteOn(0, 0, 60, 100).Raw(0, {0x99, 36, 100}).Raw(50, {0x89, 36, 0}).Raw(60, {0x80, 60, 0})
        .Text(60, 5, "x").Tempo(70, 400000).End(100);
    out.emplace_back("z.mid", Smf(0, 120, {zero}));
    QByteArray ev;
    StreamControl(ev, 0, 0xB0, 7, 100);
    StreamNote(ev, 0, 0x90, 60, 100, 240);
    StreamText(ev, 100, 2, "lyr");
    StreamNote(ev, 480, 0x90, 64, 90, 240);
    Wrk w(true);
    w.Timebase(480).Tempos({{0, 12000}, {960, 9000}}).Meters({{1, 4, 2, 0}, {3, 3, 2, 1}}).Variable("Title", "W")
        .TrackNew(0, "Melody", 5, 24, 90, 64, 0, 3).StreamNew(0, ev, 4).TrackOld(1, "INFO(1|a|b)", 2, 0)
        .Chunk(44, QByteArray::fromHex("0000" "06000000" "0000" "01" "00" "F07E7F0901F7")).EndTick(3000);
    out.emplace_back("w.wrk", w.Bytes());
    return out;
}

void Exercise(const QString& name, const QByteArray& bytes)
{
    auto song = LoadSong(name, bytes);
    if (song) {
        const int positions[6] = {0, 10, 20, 30, 40, 50};
        song->SetKeyShift(5.0f);
        song->Play();
        for (int i = 0; i < 300; ++i)
            song->OnTimer();
        song->SetPartLevels(positions);
        song->SeekToSecond(1);
        song->StepBack(0);
        for (int i = 0; i < 50; ++i)
            song->OnTimer();
        song->Stop();
        (void)song->GetDuration();
    }
    CMidiSongInfo info;
    info.Load(name, reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size());
    (void)info.GetTitle();
    (void)info.GetAuthor();
}

}  // namespace

TEST(MidiReadersAsan, EveryPrefix)
{
    for (const auto& [name, bytes] : Fixtures()) {
        SCOPED_TRACE(name.toStdString());
        for (int n = 0; n <= bytes.size(); ++n)
            Exercise(name, bytes.left(n));
    }
}

TEST(MidiReadersAsan, SeededCorruptions)
{
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (const auto& [name, bytes] : Fixtures()) {
        SCOPED_TRACE(name.toStdString());
        for (int round = 0; round < 400; ++round) {
            QByteArray b = bytes;
            const int edits = 1 + next() % 6;
            for (int e = 0; e < edits; ++e) {
                const int at = static_cast<int>(next() % static_cast<std::uint32_t>(b.size()));
                switch (next() % 3) {
                case 0: b[at] = static_cast<char>(next() & 0xFF); break;
                case 1: b[at] = static_cast<char>(0xFF); break;
                default: b.remove(at, 1 + next() % 8); break;
                }
                if (b.isEmpty())
                    break;
            }
            Exercise(name, b);
        }
    }
}
