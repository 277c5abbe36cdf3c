/*
 * Registers a callback with the shell that loads a CMidiSongInfo from the bytes when given, else
 * from the named file, and copies out length, title and author; a failed load leaves the output
 * untouched.
 */
#include "engines/midi/MidiSongTagReader.h"

#include "engines/midi/MidiSongInfo.h"
#include "shell/SongFileTags.h"

void InstallMidiSongTagReader()
{
    SetMidiSongTagReader([](const QString& strName, const QByteArray* pBytes, MidiSongTagInfo& out) {
        CMidiSongInfo info;
        const int ok = pBytes ? info.Load(strName, reinterpret_cast<const BYTE*>(pBytes->constData()),
                                          static_cast<int>(pBytes->size()))
                              : info.Load(strName);
        if (!ok)
            return false;
        out.nLengthSeconds = info.m_nLengthSeconds;
        out.strTitle = info.m_strTitle;
        out.strAuthor = info.m_strAuthor;
        return true;
    });
}
