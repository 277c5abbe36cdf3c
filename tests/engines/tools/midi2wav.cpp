// midi2wav: plays a MIDI song (".mid", ".kar", ".wrk") through the built-in FluidSynth synthesiser
// into a WAV file, so a person can listen to what the sequencer sends.
//   midi2wav song.mid out.wav [--key N] [--tempo BPM] [--mute-melody] [--font file.sf2]
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "engines/midi/MidiRenderer.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    MidiRenderOptions options;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--key") && i + 1 < args.size())
            options.fKeyShift = args[++i].toFloat();
        else if (a == QLatin1String("--tempo") && i + 1 < args.size())
            options.fTempoOffset = args[++i].toFloat();
        else if (a == QLatin1String("--mute-melody"))
            options.bMuteMelody = true;
        else if (a == QLatin1String("--font") && i + 1 < args.size())
            options.strSoundFont = args[++i];
        else
            files << a;
    }
    if (files.size() != 2) {
        std::fprintf(stderr,
                     "usage: midi2wav song.mid out.wav [--key N] [--tempo BPM] [--mute-melody] [--font f.sf2]\n");
        return 2;
    }
    std::vector<std::int16_t> pcm;
    QString error;
    if (!RenderMidiToPcm(files[0], options, pcm, error)) {
        std::fprintf(stderr, "midi2wav: %s\n", qUtf8Printable(error));
        return 1;
    }
    if (!WriteWavFile(files[1], pcm, options.nSampleRate)) {
        std::fprintf(stderr, "midi2wav: cannot write %s\n", qUtf8Printable(files[1]));
        return 1;
    }
    std::printf("%s: %.2f s\n", qUtf8Printable(files[1]), pcm.size() / 2.0 / options.nSampleRate);
    return 0;
}
