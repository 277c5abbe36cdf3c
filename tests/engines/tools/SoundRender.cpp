// Plays a song file through the sound source, the DSP chain and the streaming output, either into a
// WAV file (a null device with a clock stepped as fast as possible) or to the sound card, so a person
// can listen to a key and tempo setting.
//
//   kt_sound_render <song> <out.wav> [--key N] [--tempo P] [--eq g1,...,g8] [--agc] [--copy 0|1|2] [--raw]
//   kt_sound_render <song> --play [--key N] [--tempo P] [--device NAME] [--seconds S]
#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "engines/audio/DecodeFile.h"
#include "engines/audio/DsDecodeFile.h"
#include "engines/audio/SoundManager.h"
#include "engines/audio/WaveFile.h"
#include "platform/NullAudioDevice.h"
#include "platform/PeriodicTimer.h"

namespace {

// Decodes the whole song first, then streams it through the DSP settings from the command line.
// Both modes share one tick, which refills the stream buffer and updates the heard position. In
// file mode the main thread steps the null device's clock and ticks in turn, while a tap on the
// device writes the output to the WAV file. In play mode a 10 ms timer ticks and the main thread
// only waits for the end or the time limit. The source moves into the streaming sound, so later
// code reaches it through pSrc and dsp.
int Usage()
{
    std::fprintf(
        stderr,
        "usage: kt_sound_render <song> <out.wav> [--key N] [--tempo P] [--eq g1,...,g8] [--agc] [--copy M] [--raw]\n"
        "       kt_sound_render <song> --play [--key N] [--tempo P] [--device NAME] [--seconds S]\n");
    return 2;
}

// Tries CDsDecodeFile first and CDecodeFile only if that open fails. A file that opens but reports
// size 0 gives null as well, without trying the second reader.
std::unique_ptr<CSoundFile> OpenSong(const QString& strPath)
{
    std::unique_ptr<CSoundFile> p = std::make_unique<CDsDecodeFile>();
    if (FAILED(p->Open(strPath, nullptr, [] {}))) {
        p = std::make_unique<CDecodeFile>();
        if (FAILED(p->Open(strPath, nullptr, [] {})))
            return nullptr;
    }
    if (p->GetSize() == 0)
        return nullptr;
    return p;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return Usage();
    const QString strSong = args.takeFirst();
    QString strOut;
    bool bPlay = false;
    float fKey = 0, fTempo = 0;
    float gains[8] = {};
    bool bEq = false, bAgc = false, bRaw = false;
    int nCopy = 0;
    QString strDevice;
    int nSeconds = 0;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // A switch at the end of the line gets an empty string, which reads as 0 for numbers: a
        // last "--key" means key 0. After "--eq" it splits into one part instead of eight and ends
        // in the usage text.
        auto next = [&]() { return args.isEmpty() ? QString() : args.takeFirst(); };
        if (a == "--key")
            fKey = next().toFloat();
        else if (a == "--tempo")
            fTempo = next().toFloat();
        else if (a == "--eq") {
            const QStringList g = next().split(',');
            if (g.size() != 8)
                return Usage();
            for (int i = 0; i < 8; ++i)
                gains[i] = g[i].toFloat();
            bEq = true;
        } else if (a == "--agc")
            bAgc = true;
        else if (a == "--copy")
            nCopy = next().toInt();
        else if (a == "--raw")
            bRaw = true;
        else if (a == "--play")
            bPlay = true;
        else if (a == "--device")
            strDevice = next();
        else if (a == "--seconds")
            nSeconds = next().toInt();
        else if (strOut.isEmpty() && !a.startsWith("--"))
            strOut = a;
        else
            return Usage();
    }
    if (!bPlay && strOut.isEmpty())
        return Usage();

    std::unique_ptr<CSoundFile> pSource = OpenSong(strSong);
    if (!pSource) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(strSong));
        return 1;
    }
    // A copy, because the source is moved away below and the format is still needed for the final
    // length.
    const WAVEFORMATEX wfx = *pSource->GetFormat();
    std::fprintf(stderr, "%s: %u Hz, %u channels, %.2f s reported\n", qPrintable(strSong),
                 static_cast<unsigned>(wfx.nSamplesPerSec), static_cast<unsigned>(wfx.nChannels),
                 pSource->GetSize() / static_cast<double>(wfx.nAvgBytesPerSec));
    pSource->SeekToSecond(0);
    // No event loop runs in this program, so this loop itself drives the decoder until it has
    // finished, before any playing starts.
    while (pSource->IsDecoding()) {
        pSource->PollCompletion();
        pSource->Pump();
    }
    if (bRaw)
        pSource->SetDspEnabled(false);
    // Stays usable after pSource is moved, since the move changes the owner and not the object.
    CSoundProcessor& dsp = pSource->Processor();

    CSoundManager manager;
    platform::NullAudioDevice* pNull = nullptr;
    CWaveFile out;
    std::atomic<unsigned long long> nWritten{0};
    if (bPlay) {
        if (FAILED(manager.Initialize(strDevice, QString())))
            return 1;
    } else {
        auto p = std::make_unique<platform::NullAudioDevice>(false);
        // The manager takes ownership of the device below; this plain pointer is kept to step its
        // clock and also tells file mode from play mode later.
        pNull = p.get();
        if (FAILED(out.Open(strOut, &wfx, WAVEFILE_WRITE))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(strOut));
            return 1;
        }
        // Counts k, the bytes the file reports as written, not the n bytes offered, so the length
        // printed at the end reflects the file.
        pNull->SetOutputTap([&](const platform::AudioBuffer*, const BYTE* pData, DWORD n) {
            DWORD k = 0;
            out.Write(n, pData, &k);
            nWritten += k;
        });
        manager.Initialize(std::move(p));
    }

    std::unique_ptr<CStreamingSound> pSound;
    if (FAILED(manager.SetupStreaming(&pSound, std::move(pSource), nullptr, StreamingNotifySize(wfx))))
        return 1;
    CSoundFile* pSrc = pSound->GetSource();
    pSound->Reset();
    // Key and tempo after the reset, as a song start applies them.
    dsp.SetPitch(fKey);
    dsp.SetTempo(fTempo);
    if (bEq) {
        dsp.SetBandGains(gains);
        dsp.SetEqualizerEnabled(true);
    }
    dsp.SetAutoGainEnabled(bAgc);
    // Filled before Play, so playback starts with song data in the buffer, and after the settings
    // above, so they are in place for the first block.
    pSound->FillBufferWithSound(pSound->GetBuffer(0));
    // The fill's rewind clears the channel copy; the main frame sets it again before each refill.
    dsp.SetChannelCopy(nCopy);
    pSound->Play(0, DSBPLAY_LOOPING);

    LONGLONG nLastSecond = -1;
    auto tick = [&]() {
        const HRESULT hr = pSound->HandleWaveStreamNotification();
        if (FAILED(hr))
            std::fprintf(stderr, "ERROR HandleWaveStreamNotification %x\n", static_cast<unsigned>(hr));
        pSrc->UpdateHeardPosition();
        // The position is in 1/100 s: 12345 gives second 123, shown as 2:03. Starting nLastSecond
        // at -1 lets second 0 be printed too.
        const LONGLONG s = pSrc->GetPosition100ths() / 100;
        if (s != nLastSecond) {
            nLastSecond = s;
            std::fprintf(stderr, "\rposition %lld:%02lld", static_cast<long long>(s / 60),
                         static_cast<long long>(s % 60));
        }
    };
    if (pNull) {
        // Clock step and refill alternate on one thread, so the buffer is served after each 10 ms
        // of device time however fast the machine runs.
        while (!pSound->IsStopped()) {
            pNull->AdvanceMs(10);
            tick();
        }
        pSound.reset();
        out.ResetQueue();
        std::fprintf(stderr, "\nwrote %s: %.2f s\n", qPrintable(strOut),
                     nWritten.load() / static_cast<double>(wfx.nAvgBytesPerSec));
        return 0;
    }
    std::atomic<bool> bBusy{false};
    platform::PeriodicTimer timer;
    timer.Start(10, [&] {
        // A tick that comes while the last one is still running is dropped, so two never work on
        // the stream or nLastSecond at the same time.
        if (bBusy.exchange(true))
            return;
        tick();
        bBusy = false;
    });
    // Without a positive --seconds the limit is 24 hours, so normally the end of the song ends the
    // wait.
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds > 0 ? nSeconds : 24 * 3600);
    while (!pSound->IsStopped() && std::chrono::steady_clock::now() < tEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The timer goes first because its callback uses pSound.
    timer.Stop();
    pSound->Stop();
    std::fprintf(stderr, "\n");
    return 0;
}
