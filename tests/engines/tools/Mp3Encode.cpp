// Listen tool: decodes any sound file FFmpeg reads and records it to MP3 through the player's encoder,
// fed in small blocks as the recorder feeds it. kt_mp3_encode <input> <output[.mp3]>
#include <QCoreApplication>

#include <cstdio>
#include <vector>

#include "engines/encode/BladeEnc.h"
#include "platform/FfmpegDecoder.h"

// Opens a decoder on the input and an encoder at the same sample rate, then loops: each decoded
// block is widened to stereo if the source is mono, handed to the encoder and encoded at once. The
// encoder is closed before the totals are printed. Exit code 2 means bad usage, 1 that either side
// could not be opened.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <input> <output[.mp3]>\n", argv[0]);
        return 2;
    }
    platform::FfmpegAudioDecoder dec;
    if (!dec.Open(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot decode %s: %s\n", argv[1], qUtf8Printable(dec.GetLastError()));
        return 1;
    }
    CBladeEnc enc;
    const QString strOut = QString::fromLocal8Bit(argv[2]);
    QString strFinal;
    if (!enc.LoadEncoder() || enc.Open(2, dec.GetSampleRate(), 128, &strOut, &strFinal) != 1) {
        std::fprintf(stderr, "the encoder cannot take %d Hz\n", dec.GetSampleRate());
        return 1;
    }
    std::vector<BYTE> pcm;
    unsigned long long nIn = 0, nOut = 0;
    for (;;) {
        pcm.clear();
        const auto status = dec.Decode(pcm, 16384);
        if (dec.GetChannels() == 1) {
            // The encoder was opened for 2 channels, so each 2-byte mono sample goes out twice:
            // the sample at i = 2 fills bytes 4-5 and 6-7.
            std::vector<BYTE> stereo(pcm.size() * 2);
            for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
                stereo[i * 2] = stereo[i * 2 + 2] = pcm[i];
                stereo[i * 2 + 1] = stereo[i * 2 + 3] = pcm[i + 1];
            }
            pcm.swap(stereo);
        }
        enc.WritePcm(pcm.data(), static_cast<DWORD>(pcm.size()));
        nIn += pcm.size();
        nOut += enc.EncodeAvailable();
        // Tested after encoding, so bytes that arrive together with a final status are not lost.
        if (status != platform::FfmpegAudioDecoder::Status::Data)
            break;
    }
    enc.Close();
    std::printf("%llu PCM bytes -> %llu MP3 bytes in %s\n", nIn, nOut, qUtf8Printable(strFinal));
    return 0;
}
