// The song information (title, author, lyrics language) read from MIDI and Cakewalk bytes.
#include "FuzzSupport.h"

#include "engines/midi/MidiSongInfo.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* const names[] = {"f.mid", "k.kar", "w.wrk"};
    CMidiSongInfo info;
    info.Load(QString::fromLatin1(names[data[0] % 3]), data + 1, static_cast<int>(size - 1));
    (void)info.GetTitle();
    (void)info.GetAuthor();
    return 0;
}
