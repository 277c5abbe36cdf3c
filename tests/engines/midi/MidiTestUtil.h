#pragma once
// Shared helpers of the MIDI tests: fixture files in a temporary folder, loading a song through the
// sequencer's reader, and reading a track's stream back.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "engines/midi/AudioFile.h"
#include "engines/midi/AudioSong.h"
#include "engines/midi/SrcCakewalkFile.h"
#include "engines/midi/SrcMidiFile.h"

namespace miditest {

inline QString FixturePath(const QString& strName, const QByteArray& bytes)
{
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(strName);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

// Opens and loads a reader by the name's extension; null when Open refuses the file.
inline std::unique_ptr<CAudioFile> LoadReader(const QString& strName, const QByteArray& bytes)
{
    const QString path = FixturePath(strName, bytes);
    std::unique_ptr<CAudioFile> reader;
    if (strName.endsWith(QLatin1String(".wrk"), Qt::CaseInsensitive))
        reader = std::make_unique<CSrcCakewalkFile>();
    else
        reader = std::make_unique<CSrcMidiFile>();
    if (!reader->Open(path))
        return nullptr;
    reader->Load();
    return reader;
}

// A loaded, prepared song (as the sequencer makes it) or null.
inline std::unique_ptr<CAudioSong> LoadSong(const QString& strName, const QByteArray& bytes)
{
    auto reader = LoadReader(strName, bytes);
    if (!reader)
        return nullptr;
    auto song = std::make_unique<CAudioSong>(std::move(reader));
    song->Prepare();
    song->Rewind();
    song->BuildScore();
    return song;
}

inline std::vector<CMidiNote> StreamEvents(CAudioTrack& track)
{
    std::vector<CMidiNote> events;
    CTrackStream& s = track.m_stream;
    const int saved = s.m_nPos;
    s.Rewind();
    CMidiNote ev;
    while (s.ReadEvent(ev))
        events.push_back(ev);
    s.m_nPos = saved;
    return events;
}

inline std::vector<CMidiNote> StreamNotes(CAudioTrack& track)
{
    std::vector<CMidiNote> notes;
    for (const CMidiNote& e : StreamEvents(track))
        if ((e.m_byStatus & 0xF0) == 0x90)
            notes.push_back(e);
    return notes;
}

}  // namespace miditest
