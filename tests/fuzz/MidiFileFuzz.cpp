// MIDI and Cakewalk files of any bytes, loaded, prepared and played as the sequencer does (the first
// byte picks the reader: ".mid", ".kar" or ".wrk").
#include "FuzzSupport.h"

#include "engines/midi/AudioSong.h"
#include "engines/midi/SrcCakewalkFile.h"
#include "engines/midi/SrcMidiFile.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* const names[] = {"f.mid", "k.kar", "w.wrk"};
    const QString name = QString::fromLatin1(names[data[0] % 3]);
    const QString path = fuzz::WriteFile(name, fuzz::Bytes(data + 1, size - 1));
    std::unique_ptr<CAudioFile> file;
    if (name.endsWith(QLatin1String(".wrk")))
        file = std::make_unique<CSrcCakewalkFile>();
    else
        file = std::make_unique<CSrcMidiFile>();
    if (!file->Open(path))
        return 0;
    file->Load();
    CAudioSong song(std::move(file));
    song.Prepare();
    song.Rewind();
    song.BuildScore();
    const int positions[6] = {0, 10, 20, 30, 40, 50};
    song.SetKeyShift(5.0f);
    song.Play();
    for (int i = 0; i < 100; ++i)
        song.OnTimer();
    song.SetPartLevels(positions);
    song.SeekToSecond(1);
    song.StepBack(0);
    for (int i = 0; i < 20; ++i)
        song.OnTimer();
    song.Stop();
    (void)song.GetDuration();
    return 0;
}
