// The MIDI readers on cut and corrupted files, built with AddressSanitizer: every prefix of valid
// files and many seeded byte corruptions must load or be refused without a memory fault.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

#include "MidiTestUtil.h"
#include "MidiFixtures.h"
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
    for (const auto& [name, bytes] : ReaderFixtures()) {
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
    for (const auto& [name, bytes] : ReaderFixtures()) {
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
