/*
 * Renders a song offline by giving the usual manager and song classes a MIDI output that ends in
 * one synthesiser held in memory. RenderMidiToPcm takes the place of the sequencer's timer:
 * OnTimer sends the events of one millisecond, then the synthesiser is asked for that
 * millisecond's frames. The samples it gathers have the layout that WriteWavFile expects, which
 * puts a 44-byte header in front of them.
 */
#include "engines/midi/MidiRenderer.h"

#include <QSaveFile>

#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "platform/KeptFile.h"
#include "platform/MidiOut.h"

namespace {

// Every device id opens the one rendering synthesiser.
class RenderProvider : public platform::IMidiOutProvider {
public:
    explicit RenderProvider(platform::FluidSynthOut* pSynth) : m_pSynth(pSynth) {}
    std::vector<platform::MidiOutInfo> ListDevices() override
    {
        return {{0, QStringLiteral("Render")}, {1, QStringLiteral("Render #2")}};
    }
    QString MapperName() override { return QStringLiteral("Render"); }
    // Device 1 gets offset 16 and any other id 0, so the short messages of two ports land on
    // separate channels of the same synthesiser. Long and realtime messages pass without an
    // offset. The port only borrows the synthesiser, which must outlive it.
    std::unique_ptr<platform::IMidiOut> Open(int nId, QString&) override
    {
        struct Forward : platform::IMidiOut {
            platform::FluidSynthOut* p;
            int base;
            Forward(platform::FluidSynthOut* s, int b) : p(s), base(b) {}
            bool SendShort(DWORD m) override { return p->SendShortAt(m, base); }
            bool SendLong(const BYTE* d, size_t n) override { return p->SendLong(d, n); }
            bool SendRealtime(BYTE b) override { return p->SendRealtime(b); }
            QString LastError() const override { return p->LastError(); }
        };
        return std::make_unique<Forward>(m_pSynth, nId == 1 ? 16 : 0);
    }

private:
    platform::FluidSynthOut* m_pSynth;
};

}  // namespace

bool RenderMidiToPcm(const QString& strMidiPath, const MidiRenderOptions& options, std::vector<std::int16_t>& pcm,
                     QString& strError)
{
    pcm.clear();
    platform::FluidSynthOut synth;
    const QString font = options.strSoundFont.isEmpty() ? platform::DefaultSoundFontPath() : options.strSoundFont;
    if (!synth.Open(font, false, options.nSampleRate)) {
        strError = synth.LastError();
        return false;
    }
    // Declared after synth and before song, so destruction runs song, manager, synth, and no port
    // is left pointing at a dead synthesiser.
    CAudioManager manager(std::make_unique<RenderProvider>(&synth));
    manager.Initialize(false);
    CAudioSong* pSong = nullptr;
    if (!manager.LoadSong(&pSong, strMidiPath) || !pSong) {
        strError = QStringLiteral("Not a MIDI song that loads: %1").arg(strMidiPath);
        return false;
    }
    std::unique_ptr<CAudioSong> song(pSong);
    song->Channel()->OpenPorts(manager.m_midiOut, 0, 2);  // both halves: songs of two ports play whole
    // Set before Play so that the first notes already follow them.
    song->SetKeyShift(options.fKeyShift);
    song->SetTempoOffset(options.fTempoOffset);
    song->SetMelodyMute(options.bMuteMelody);
    song->Play();

    const std::int64_t maxMs = static_cast<std::int64_t>(options.nMaxSeconds) * 1000;
    std::int64_t frameDebt = 0;  // in 1/1000 frames, so 44.1 frames a millisecond come out exact
    std::vector<std::int16_t> block;
    auto renderMs = [&] {
        // At 44100 Hz a call yields 44 frames and leaves 100 over; the tenth call reaches 45000
        // and yields 45, which makes exactly 441 frames in 10 ms.
        frameDebt += options.nSampleRate;
        const int frames = static_cast<int>(frameDebt / 1000);
        frameDebt -= static_cast<std::int64_t>(frames) * 1000;
        block.assign(static_cast<size_t>(frames) * 2, 0);
        if (frames > 0 && synth.Render(block.data(), frames))
            pcm.insert(pcm.end(), block.begin(), block.end());
    };
    std::int64_t ms = 0;
    while (song->PlayState() == MIDI_PLAYING && ms < maxMs) {
        // Events go first, so a note is heard in the block of its own millisecond.
        song->OnTimer();
        renderMs();
        ++ms;
    }
    song->Stop();
    for (int i = 0; i < options.nTailMs; ++i)
        renderMs();
    return true;
}

bool WriteWavFile(const QString& strPath, const std::vector<std::int16_t>& pcm, int nSampleRate)
{
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto le32 = [](QByteArray& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [](QByteArray& b, std::uint16_t v) {
        b.append(static_cast<char>(v & 0xFF));
        b.append(static_cast<char>(v >> 8));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    QByteArray h("RIFF");
    // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36. One second of stereo at 44100 Hz has
    // 176400 data bytes and stores 176436.
    le32(h, 36 + dataBytes);
    h.append("WAVEfmt ");
    le32(h, 16);
    le16(h, 1);
    le16(h, 2);
    le32(h, static_cast<std::uint32_t>(nSampleRate));
    le32(h, static_cast<std::uint32_t>(nSampleRate) * 4);
    le16(h, 4);
    le16(h, 16);
    h.append("data");
    le32(h, dataBytes);
    file.write(h);
    QByteArray body(reinterpret_cast<const char*>(pcm.data()), static_cast<int>(dataBytes));
    // WAV samples are little-endian, so a big-endian host swaps each pair of bytes.
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        for (int i = 0; i + 1 < body.size(); i += 2)
            std::swap(body[i], body[i + 1]);
    }
    file.write(body);
    return platform::CommitKeptFile(file);
}
