// midiinfo: shows what the MIDI readers make of a song: song information, kind and code page,
// tempos, meters, tracks with their header values and roles, and the first lyrics.
//   midiinfo song.mid|song.kar|song.wrk
#include <QCoreApplication>

#include <cstdio>

#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "engines/midi/MidiSongInfo.h"
#include "score/MelodyScore.h"

// Reads the same file twice by separate ways: first the quick song information, whose failure is
// only reported, then a full load through the audio manager, whose failure ends the program with
// 1. From the loaded song it prints the clock's tempos and meters, a count of events per track,
// the clock's texts and the start of the lyrics.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: midiinfo song.mid\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    CMidiSongInfo info;
    if (info.Load(path))
        std::printf("info: kind %d, code page %d, %d s, title \"%s\", author \"%s\"\n", info.m_nKind, info.m_nCodePage,
                    info.m_nLengthSeconds, qUtf8Printable(info.m_strTitle), qUtf8Printable(info.m_strAuthor));
    else
        std::printf("info: not read\n");
    CAudioManager manager(std::make_unique<platform::RecordingMidiOutProvider>(1));
    manager.Initialize(false);
    CAudioSong* pSong = nullptr;
    if (!manager.LoadSong(&pSong, path) || !pSong) {
        std::printf("song: not loaded\n");
        return 1;
    }
    // Takes over the raw pointer from LoadSong. Being declared after the manager, the song is
    // destroyed before it.
    std::unique_ptr<CAudioSong> song(pSong);
    CAudioClock* clock = song->Clock();
    // Duration is in 1/100 s, so 12345 prints as 123.45 s.
    std::printf("song: %d per quarter, end tick %d, %d.%02d s, kind %d, %zu measures, first note at %d ms\n",
                clock->PPQ(), song->Reader()->m_nEndTick, song->GetDuration() / 100, song->GetDuration() % 100,
                song->Kind(), song->Reader()->m_measures.size(), song->m_nFirstNoteMs);
    // Tempo is held in 1/100 BPM: 12050 prints as 120.50.
    for (const CAudioTempo& t : clock->m_tempos)
        std::printf("tempo: tick %d  %d.%02d BPM  at %lld ms\n", t.nStartTick, t.nBpm100 / 100, t.nBpm100 % 100,
                    static_cast<long long>(t.nStartMs));
    // The denominator is stored as a power of two: 3 means 8, so 6 and 3 print as 6/8.
    for (const CAudioMeter& m : clock->m_meters)
        std::printf("meter: measure %d tick %d  %d/%d  key %d\n", m.nFirstMeasure, m.nStartTick, m.nNumerator,
                    1 << m.nDenominator, m.nSharps);
    for (const auto& t : song->Reader()->m_tracks) {
        int notes = 0, texts = 0;
        CMidiNote ev;
        // Reading moves the stream's own position, so it is rewound before the count and again
        // afterwards.
        t->m_stream.Rewind();
        while (t->m_stream.ReadEvent(ev)) {
            // The mask removes the channel: 0x93 counts as a note-on just like 0x90. Texts have
            // status 1 to 8, so no event is counted twice.
            notes += (ev.m_byStatus & 0xF0) == 0x90;
            texts += ev.m_byStatus >= 1 && ev.m_byStatus <= 8;
        }
        t->m_stream.Rewind();
        std::printf("track %d \"%s\": port %d ch %d %s, bank %d prog %d vol %d pan %d, role 0x%x, %d notes, %d texts\n",
                    t->m_nTrackNumber, t->m_info.szName, t->m_info.byPort, t->m_info.byChannel,
                    t->m_info.IsPlayable() ? "plays" : "silent", t->m_info.nBank, t->m_info.nProgram, t->m_info.nVolume,
                    t->m_info.nPan, t->m_nRoleFlags, notes, texts);
    }
    for (const QByteArray& k : {clock->Text(CLOCK_TITLE), clock->Text(CLOCK_SUBTITLE), clock->Text(CLOCK_COPYRIGHT),
                                clock->Text(CLOCK_INSTRUCTIONS), clock->Text(CLOCK_AUTHOR)})
        if (!k.isEmpty())
            std::printf("text: %s\n", k.constData());
    // A song may have no score, and then no lyrics are printed. Otherwise up to 40 pieces of each
    // of the three lyric tracks are joined into one line.
    if (CMelodyScore* score = song->Score()) {
        for (int n = 0; n < 3; ++n) {
            QByteArray line;
            int i = 0;
            for (const tagUsText* u = score->m_lyricTracks[n].First(); u && i < 40; u = u->pNext, ++i)
                line += u->Text();
            if (!line.isEmpty())
                std::printf("lyrics %d: %s\n", n, line.constData());
        }
    }
    return 0;
}
