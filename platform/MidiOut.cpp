/*
 * Turns packed MIDI messages into FluidSynth calls, ALSA sequencer events or recorded bytes, and
 * provides the device lists that open such ports. The system provider keeps one synthesiser and
 * hands out thin ports onto it; when a sound device is attached, a looping buffer pulls the sound
 * by calling Render and then feeds the tap. ALSA ids refer to the port list taken by the last
 * ListDevices call, so listing comes before opening one of them. Each port guards its sends with
 * its own mutex, since messages and rendering may come from different threads.
 */
#include "platform/MidiOut.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <QFileInfo>

#include <chrono>
#include <cstring>

#include "platform/AudioDevice.h"
#include "platform/LogSink.h"

namespace platform {

namespace {

// FluidSynth logs to stderr by default; keep its chatter in our log instead.
void FluidLog(int level, const char* message, void*)
{
    // FluidSynth's levels grow less serious as the number rises, so this keeps panics, errors and
    // warnings and drops info and debug text.
    if (level <= FLUID_WARN)
        LogLine("FluidSynth: %s\n", message);
}

void InstallFluidLog()
{
    // The log functions are global to the library, so one installation serves every synthesiser,
    // however often Open runs.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, FluidLog, nullptr);
    });
}

// ALSA prints its own errors to stderr when no sequencer exists; silence it.
void AlsaSilentError(const char*, int, const char*, int, const char*, ...) {}

void InstallAlsaSilence()
{
    // The error handler is global to the ALSA library too, and both the port listing and
    // AlsaSeqOut::Open ask for it.
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(AlsaSilentError); });
}

// Number of data bytes that follow a status byte, which tells the recorder how much of a packed
// message is real. 0x91 has two, 0xC1 one, 0xF8 none; a value below 0x80 is no status and counts
// as none.
int DataLength(BYTE status)
{
    if (status < 0x80)
        return 0;
    if (status < 0xC0 || (status >= 0xE0 && status < 0xF0))
        return 2;
    // The 0xE0 range has already returned 2, so only program change and channel pressure
    // (0xC0-0xDF) get here with a status below 0xE0.
    if (status < 0xE0)
        return 1;
    if (status == 0xF2)
        return 2;
    if (status == 0xF1 || status == 0xF3)
        return 1;
    return 0;
}

}  // namespace

QString DefaultSoundFontPath()
{
    // An empty variable counts as unset. The path is not checked here; FluidSynthOut::Open reports
    // a missing file.
    const QByteArray env = qgetenv("KT420_SOUNDFONT");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2");
}

// ---------------------------------------------------------------- FluidSynth

FluidSynthOut::FluidSynthOut() = default;

FluidSynthOut::~FluidSynthOut()
{
    Close();
}

void FluidSynthOut::Close()
{
    // The order is fixed: the driver's thread renders from the synthesiser, and the synthesiser
    // was built on the settings, so each goes before what it uses. Nulling the handles afterwards
    // makes a second Close harmless and IsOpen false.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_pDriver)
        delete_fluid_audio_driver(static_cast<fluid_audio_driver_t*>(m_pDriver));
    if (m_pSynth)
        delete_fluid_synth(static_cast<fluid_synth_t*>(m_pSynth));
    if (m_pSettings)
        delete_fluid_settings(static_cast<fluid_settings_t*>(m_pSettings));
    m_pDriver = m_pSynth = m_pSettings = nullptr;
}

bool FluidSynthOut::Open(const QString& strSoundFont, bool bRealtimeAudio, double dSampleRate)
{
    // Close takes m_lock itself and the mutex is not recursive, so it has to run before the guard
    // below.
    Close();
    InstallFluidLog();
    std::lock_guard<std::mutex> guard(m_lock);
    if (!QFileInfo(strSoundFont).isFile()) {
        m_strError = QStringLiteral("Sound font not found: %1").arg(strSoundFont);
        return false;
    }
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        m_strError = QStringLiteral("FluidSynth settings could not be created");
        return false;
    }
    // These settings are read when the synthesiser is created, so they must be in place before
    // new_fluid_synth. 32 channels make the two 16-channel ports that SendShortAt addresses.
    fluid_settings_setnum(settings, "synth.sample-rate", dSampleRate);
    fluid_settings_setint(settings, "synth.midi-channels", 32);
    fluid_settings_setnum(settings, "synth.gain", 0.5);  // the library default of 0.2 is too quiet beside other songs
    const QByteArray driver = qgetenv("KT420_FLUID_DRIVER");
    if (!driver.isEmpty())
        fluid_settings_setstr(settings, "audio.driver", driver.constData());
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        m_strError = QStringLiteral("FluidSynth could not be created");
        return false;
    }
    // The last argument resets the channels' presets so that they take their instruments from the
    // new font. The returned id is needed below to pick the drum preset.
    const int sfid = fluid_synth_sfload(synth, QFile::encodeName(strSoundFont).constData(), 1);
    if (sfid == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        m_strError = QStringLiteral("Sound font could not be loaded: %1").arg(strSoundFont);
        return false;
    }
    // The second port's drum channel, as channel 10 of the first.
    fluid_synth_set_channel_type(synth, 16 + 9, CHANNEL_TYPE_DRUM);
    // Channels count from 0, so 16 + 9 = 25 is channel 10 of the second port. Bank 128 is where a
    // sound font keeps its percussion kits.
    fluid_synth_program_select(synth, 16 + 9, sfid, 128, 0);
    fluid_audio_driver_t* pDriver = nullptr;
    if (bRealtimeAudio) {
        // The sound server first (PulseAudio, or PipeWire through it), then the card directly. JACK
        // only when asked for: its client library would start a server of its own.
        if (!driver.isEmpty()) {
            pDriver = new_fluid_audio_driver(settings, synth);
        } else {
            // Each name must be written to the settings before the attempt, because the driver is
            // chosen from them at creation. The first that opens wins.
            for (const char* name : {"pulseaudio", "alsa", "sdl2"}) {
                fluid_settings_setstr(settings, "audio.driver", name);
                pDriver = new_fluid_audio_driver(settings, synth);
                if (pDriver)
                    break;
            }
        }
        if (!pDriver) {
            delete_fluid_synth(synth);
            delete_fluid_settings(settings);
            m_strError = QStringLiteral("FluidSynth has no audio output");
            return false;
        }
    }
    // The members are set only once everything has succeeded. Any earlier return has freed its
    // local objects and leaves the port closed, as Close emptied it at the start. pDriver stays
    // null when the caller renders.
    m_pSettings = settings;
    m_pSynth = synth;
    m_pDriver = pDriver;
    m_strError.clear();
    return true;
}

bool FluidSynthOut::Render(std::int16_t* pStereo, int nFrames)
{
    // The lock keeps messages and rendering apart: a message sent during a block waits and is
    // heard from the next one.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pSynth || nFrames <= 0)
        return false;
    // Left and right share one buffer with offsets 0 and 1 and a step of 2, so frame k lands in
    // samples 2k and 2k + 1. The buffer must hold 2 * nFrames samples.
    return fluid_synth_write_s16(static_cast<fluid_synth_t*>(m_pSynth), nFrames, pStereo, 0, 2, pStereo, 1, 2) ==
           FLUID_OK;
}

bool FluidSynthOut::SendShortAt(DWORD dwMessage, int nChannelBase)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto* synth = static_cast<fluid_synth_t*>(m_pSynth);
    if (!synth) {
        m_strError = QStringLiteral("The synthesiser is not open");
        return false;
    }
    // 0x643C90 unpacks to status 0x90, key 60 and velocity 100. Data bytes are masked to 7 bits,
    // so a stray high bit cannot leave the MIDI range.
    const BYTE status = dwMessage & 0xFF;
    const int d1 = (dwMessage >> 8) & 0x7F;
    const int d2 = (dwMessage >> 16) & 0x7F;
    // Only a base of exactly 16 shifts the channel: status 0x99 plays on channel 9 for the first
    // port and on 25 for the second.
    const int ch = (status & 0x0F) + (nChannelBase == 16 ? 16 : 0);
    int rc = FLUID_OK;
    switch (status & 0xF0) {
    case 0x80: rc = fluid_synth_noteoff(synth, ch, d1); break;
    // A note-on with velocity 0 is a note-off by the MIDI standard, which is why the error test
    // below exempts 0x90 together with 0x80.
    case 0x90: rc = d2 ? fluid_synth_noteon(synth, ch, d1, d2) : fluid_synth_noteoff(synth, ch, d1); break;
    case 0xA0: rc = fluid_synth_key_pressure(synth, ch, d1, d2); break;
    case 0xB0: rc = fluid_synth_cc(synth, ch, d1, d2); break;
    case 0xC0: rc = fluid_synth_program_change(synth, ch, d1); break;
    case 0xD0: rc = fluid_synth_channel_pressure(synth, ch, d1); break;
    // Two 7-bit halves, low one first, form a value from 0 to 16383. Data 0x00 0x40 gives 8192,
    // the centre.
    case 0xE0: rc = fluid_synth_pitch_bend(synth, ch, d1 | (d2 << 7)); break;
    default: return true;  // system messages mean nothing to the synthesiser
    }
    // A note-off for a note that is not sounding is no error worth keeping.
    if (rc != FLUID_OK && (status & 0xF0) != 0x80 && (status & 0xF0) != 0x90) {
        m_strError = QStringLiteral("FluidSynth refused message %1").arg(dwMessage, 6, 16, QLatin1Char('0'));
        return false;
    }
    return true;
}

bool FluidSynthOut::SendLong(const BYTE* pData, size_t nLength)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto* synth = static_cast<fluid_synth_t*>(m_pSynth);
    if (!synth) {
        m_strError = QStringLiteral("The synthesiser is not open");
        return false;
    }
    // The smallest message accepted is two bytes beginning with 0xF0; anything else is refused
    // before the length arithmetic below.
    if (!pData || nLength < 2 || pData[0] != 0xF0)
        return false;
    size_t n = nLength - 1;
    if (pData[nLength - 1] != 0xF7)
        n = nLength - 1;  // no terminator: pass what follows the 0xF0
    else
        n = nLength - 2;
    // FluidSynth expects the body without its 0xF0 and 0xF7. For the six bytes F0 7E 7F 09 01 F7
    // it gets the four from 7E to 01. Its result is not looked at, so a message it does not know
    // still counts as sent.
    fluid_synth_sysex(synth, reinterpret_cast<const char*>(pData + 1), static_cast<int>(n), nullptr, nullptr, nullptr,
                      0);
    return true;
}

// Real-time bytes do not reach FluidSynth; the result only says whether a synthesiser is open.
bool FluidSynthOut::SendRealtime(BYTE)
{
    return m_pSynth != nullptr;
}

QString FluidSynthOut::LastError() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strError;
}

// ---------------------------------------------------------------- ALSA sequencer

std::vector<AlsaSeqPortInfo> ListAlsaSeqPorts()
{
    std::vector<AlsaSeqPortInfo> ports;
    InstallAlsaSilence();
    snd_seq_t* seq = nullptr;
    // This connection exists only for the query and is closed before returning. Failure to open it
    // means no sequencer, which yields an empty list rather than an error.
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0 || !seq)
        return ports;
    const int self = snd_seq_client_id(seq);
    snd_seq_client_info_t* cinfo = nullptr;
    snd_seq_port_info_t* pinfo = nullptr;
    snd_seq_client_info_alloca(&cinfo);
    snd_seq_port_info_alloca(&pinfo);
    // The queries return the next entry after the one set, so -1 starts before the first client;
    // the port loop restarts the same way for each client.
    snd_seq_client_info_set_client(cinfo, -1);
    while (snd_seq_query_next_client(seq, cinfo) >= 0) {
        const int client = snd_seq_client_info_get_client(cinfo);
        // Our own query client and ALSA's system client are no places to send music to.
        if (client == self || client == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(pinfo, client);
        snd_seq_port_info_set_port(pinfo, -1);
        while (snd_seq_query_next_port(seq, pinfo) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(pinfo);
            // Both bits are required: one allows writing, the other lets a foreign client
            // subscribe the port, which AlsaSeqOut::Open does with snd_seq_connect_to. Ports
            // marked NO_EXPORT ask not to be connected from outside.
            const unsigned want = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
            if ((caps & want) != want || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            AlsaSeqPortInfo info;
            info.nClient = client;
            info.nPort = snd_seq_port_info_get_port(pinfo);
            info.strName = QString::fromUtf8(snd_seq_port_info_get_name(pinfo));
            ports.push_back(info);
        }
    }
    snd_seq_close(seq);
    return ports;
}

AlsaSeqOut::AlsaSeqOut() = default;

AlsaSeqOut::~AlsaSeqOut()
{
    if (m_pSeq)
        snd_seq_close(static_cast<snd_seq_t*>(m_pSeq));
}

bool AlsaSeqOut::Open(int nClient, int nPort)
{
    InstallAlsaSilence();
    std::lock_guard<std::mutex> guard(m_lock);
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0 || !seq) {
        m_strError = QStringLiteral("ALSA sequencer is not available");
        return false;
    }
    snd_seq_set_client_name(seq, "KT420Mini");
    // The source port needs the read and subscribe-read capabilities, because a subscription reads
    // from it and delivers to the destination.
    const int own = snd_seq_create_simple_port(seq, "KT420Mini out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (own < 0 || snd_seq_connect_to(seq, own, nClient, nPort) < 0) {
        snd_seq_close(seq);
        m_strError = QStringLiteral("ALSA port %1:%2 could not be connected").arg(nClient).arg(nPort);
        return false;
    }
    // Stored only after the connection stands, so the send methods can take a non-null m_pSeq as
    // connected.
    m_pSeq = seq;
    m_nOwnPort = own;
    m_nDestClient = nClient;
    m_nDestPort = nPort;
    return true;
}

// Last step of all three send methods, which must hold m_lock and have checked m_pSeq. The event
// goes to the subscribers of our own port, meaning the destination connected in Open, and skips
// both queue and output buffer so that it leaves at once.
bool AlsaSeqOut::Output(void* pEvent)
{
    auto* ev = static_cast<snd_seq_event_t*>(pEvent);
    snd_seq_ev_set_source(ev, m_nOwnPort);
    snd_seq_ev_set_subs(ev);
    snd_seq_ev_set_direct(ev);
    const int rc = snd_seq_event_output_direct(static_cast<snd_seq_t*>(m_pSeq), ev);
    if (rc < 0) {
        m_strError = QString::fromUtf8(snd_strerror(rc));
        return false;
    }
    return true;
}

bool AlsaSeqOut::SendShort(DWORD dwMessage)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pSeq) {
        m_strError = QStringLiteral("The port is not open");
        return false;
    }
    const BYTE status = dwMessage & 0xFF;
    const int d1 = (dwMessage >> 8) & 0x7F;
    const int d2 = (dwMessage >> 16) & 0x7F;
    const int ch = status & 0x0F;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    switch (status & 0xF0) {
    case 0x80: snd_seq_ev_set_noteoff(&ev, ch, d1, d2); break;
    case 0x90: snd_seq_ev_set_noteon(&ev, ch, d1, d2); break;
    case 0xA0: snd_seq_ev_set_keypress(&ev, ch, d1, d2); break;
    case 0xB0: snd_seq_ev_set_controller(&ev, ch, d1, d2); break;
    case 0xC0: snd_seq_ev_set_pgmchange(&ev, ch, d1); break;
    case 0xD0: snd_seq_ev_set_chanpress(&ev, ch, d1); break;
    // ALSA counts pitch bend from the centre, unlike FluidSynth: data 0x00 0x40 is 8192 and
    // becomes 0, and the range is -8192 to 8191.
    case 0xE0: snd_seq_ev_set_pitchbend(&ev, ch, (d1 | (d2 << 7)) - 8192); break;
    default: return true;
    }
    return Output(&ev);
}

bool AlsaSeqOut::SendLong(const BYTE* pData, size_t nLength)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pSeq || !pData || nLength == 0)
        return false;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // The event holds only a pointer to the caller's bytes. That is enough because Output sends it
    // before returning. The 0xF0 and 0xF7 are passed along as they are.
    snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(nLength), const_cast<BYTE*>(pData));
    return Output(&ev);
}

bool AlsaSeqOut::SendRealtime(BYTE byStatus)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_pSeq)
        return false;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    switch (byStatus) {
    case 0xFA: ev.type = SND_SEQ_EVENT_START; break;
    case 0xFB: ev.type = SND_SEQ_EVENT_CONTINUE; break;
    case 0xFC: ev.type = SND_SEQ_EVENT_STOP; break;
    case 0xF8: ev.type = SND_SEQ_EVENT_CLOCK; break;
    // Other real-time bytes are dropped but reported as sent, so a caller does not take them for a
    // port failure.
    default: return true;
    }
    return Output(&ev);
}

QString AlsaSeqOut::LastError() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_strError;
}

// ---------------------------------------------------------------- system provider

namespace {

// One port of a synthesiser shared by the device ids that stand for it.
class SynthPort : public IMidiOut {
public:
    SynthPort(std::shared_ptr<FluidSynthOut> synth, int nChannelBase) : m_synth(std::move(synth)), m_nBase(nChannelBase)
    {
    }
    // Only short messages carry a channel and need the base; system-exclusive data acts on the
    // whole synthesiser, whichever port sent it.
    bool SendShort(DWORD dw) override { return m_synth->SendShortAt(dw, m_nBase); }
    bool SendLong(const BYTE* p, size_t n) override { return m_synth->SendLong(p, n); }
    bool SendRealtime(BYTE b) override { return m_synth->SendRealtime(b); }
    QString LastError() const override { return m_synth->LastError(); }

private:
    // Shared ownership keeps the synthesiser alive while a port is held, even when the provider is
    // gone.
    std::shared_ptr<FluidSynthOut> m_synth;
    int m_nBase;
};

// Lists and opens the machine's devices. The synthesiser is created on the first open of id 1 or
// below and then reused, so both of its ports sound through the same output. m_ports is the
// snapshot behind the ALSA ids, and a new ListDevices call may give an id to another port.
class SystemMidiOutProvider : public IMidiOutProvider {
public:
    std::vector<MidiOutInfo> ListDevices() override
    {
        std::vector<MidiOutInfo> list;
        list.push_back({0, QStringLiteral("FluidSynth GM Synthesizer")});
        list.push_back({1, QStringLiteral("FluidSynth GM Synthesizer #2")});
        m_ports = ListAlsaSeqPorts();
        int id = 2;
        for (const AlsaSeqPortInfo& port : m_ports)
            list.push_back({id++, QStringLiteral("%1 (%2:%3)").arg(port.strName).arg(port.nClient).arg(port.nPort)});
        return list;
    }
    QString MapperName() override { return QStringLiteral("MIDI Mapper"); }
    std::unique_ptr<IMidiOut> Open(int nId, QString& strError) override
    {
        // This also takes the default device -1, which gets channel base 0 just as id 0 does.
        if (nId <= 1) {
            if (!m_synth) {
                auto synth = std::make_shared<FluidSynthOut>();
                // With the player's sound device the synthesiser plays through it (and whatever taps
                // that device hears it); only without one does it look for a driver of its own.
                if (!synth->Open(DefaultSoundFontPath(), m_pDevice == nullptr, kSynthRate)) {
                    strError = synth->LastError();
                    return nullptr;
                }
                // StartOutput reads m_synth, so it must be set first. If the output then fails it
                // is cleared again, and the next Open starts afresh instead of handing out a
                // silent synthesiser.
                m_synth = synth;
                if (m_pDevice && !StartOutput(strError)) {
                    m_synth.reset();
                    return nullptr;
                }
            }
            return std::make_unique<SynthPort>(m_synth, nId == 1 ? 16 : 0);
        }
        // Id 2 is entry 0 of the last list. Before any ListDevices call the list is empty, so
        // every ALSA id is refused here.
        if (static_cast<size_t>(nId - 2) >= m_ports.size()) {
            strError = QStringLiteral("No MIDI device with id %1").arg(nId);
            return nullptr;
        }
        auto port = std::make_unique<AlsaSeqOut>();
        if (!port->Open(m_ports[nId - 2].nClient, m_ports[nId - 2].nPort)) {
            strError = port->LastError();
            return nullptr;
        }
        return port;
    }

    void AttachAudioDevice(AudioDevice* pDevice) override
    {
        // The old buffer belongs to the previous device and must go while that device still
        // exists, hence before the pointer changes. With a null device nothing is started, and the
        // synthesiser itself is kept.
        m_pOutput.reset();
        m_pDevice = pDevice;
        QString strError;
        if (m_synth && m_pDevice && !StartOutput(strError))
            LogLine("MIDI: the synthesiser has no sound output: %s\n", qUtf8Printable(strError));
    }

    void SetSoundTap(std::function<void(const BYTE*, DWORD)> fnTap) override
    {
        // The render callback holds this same lock while it runs the tap, so once it is acquired
        // no earlier call is still running. For that reason the tap must not call SetSoundTap
        // itself, as it would wait for its own lock.
        std::lock_guard<std::mutex> guard(m_pTap->lock);
        m_pTap->fn = std::move(fnTap);
    }

private:
    static constexpr DWORD kSynthRate = kSynthSampleRate;
    // Kept apart from the provider and shared with the render callback, so a replaced function
    // takes effect without rebuilding the output buffer.
    struct Tap {
        std::mutex lock;
        std::function<void(const BYTE*, DWORD)> fn;
    };

    // A looping output on the device whose every block the synthesiser renders as it is played.
    bool StartOutput(QString& strError)
    {
        WAVEFORMATEX wfx{};
        wfx.wFormatTag = 1;
        wfx.nChannels = 2;
        wfx.nSamplesPerSec = kSynthRate;
        wfx.wBitsPerSample = 16;
        // Two channels of two bytes make a 4-byte frame; the byte rate and the frame count in the
        // callback both rest on this.
        wfx.nBlockAlign = 4;
        wfx.nAvgBytesPerSec = kSynthRate * 4;
        std::unique_ptr<AudioBuffer> pBuffer;
        // A quarter of a second of sound: 44100 * 4 = 176400 bytes a second, so the buffer has
        // 44100 bytes, or 11025 frames.
        if (FAILED(m_pDevice->CreateBuffer(wfx, wfx.nAvgBytesPerSec / 4, &pBuffer)) || !pBuffer) {
            strError = QStringLiteral("The sound device refused the synthesiser's output");
            return false;
        }
        // The callback captures shared pointers and not this, so the synthesiser and the tap live
        // as long as the buffer that uses them.
        std::shared_ptr<FluidSynthOut> synth = m_synth;
        std::shared_ptr<Tap> tap = m_pTap;
        pBuffer->SetRenderSource([synth, tap](BYTE* pOut, DWORD nBytes) {
            // A block of 4096 bytes asks for 1024 frames. When rendering fails the block is
            // silenced, as old data would otherwise be heard, and the tap still receives it, so
            // its stream keeps pace with the device.
            if (!synth->Render(reinterpret_cast<std::int16_t*>(pOut), static_cast<int>(nBytes / 4)))
                std::memset(pOut, 0, nBytes);
            std::lock_guard<std::mutex> guard(tap->lock);
            if (tap->fn)
                tap->fn(pOut, nBytes);
        });
        if (FAILED(pBuffer->Play(kAudioPlayLooping))) {
            strError = QStringLiteral("The sound device did not start the synthesiser's output");
            return false;
        }
        // Kept only after Play succeeded; on the failure paths the local pointer releases the
        // buffer.
        m_pOutput = std::move(pBuffer);
        return true;
    }

    std::vector<AlsaSeqPortInfo> m_ports;
    std::shared_ptr<FluidSynthOut> m_synth;
    AudioDevice* m_pDevice = nullptr;
    std::shared_ptr<Tap> m_pTap = std::make_shared<Tap>();
    // Members are destroyed in reverse order of declaration, so this has to stay below m_synth and
    // m_pTap.
    std::unique_ptr<AudioBuffer> m_pOutput;  // before m_synth goes, as it renders from it
};

// The provider hands out a port whose recording lives on in the provider for the test to read.
class SharedRecordingOut : public IMidiOut {
public:
    explicit SharedRecordingOut(std::shared_ptr<RecordingMidiOut> port) : m_port(std::move(port)) {}
    bool SendShort(DWORD dw) override { return m_port->SendShort(dw); }
    bool SendLong(const BYTE* p, size_t n) override { return m_port->SendLong(p, n); }
    bool SendRealtime(BYTE b) override { return m_port->SendRealtime(b); }
    QString LastError() const override { return m_port->LastError(); }

private:
    // Shared with the provider's m_opened, so dropping this handle does not lose the recorded
    // messages.
    std::shared_ptr<RecordingMidiOut> m_port;
};

}  // namespace

std::unique_ptr<IMidiOutProvider> CreateSystemMidiOutProvider()
{
    return std::make_unique<SystemMidiOutProvider>();
}

// ---------------------------------------------------------------- recording port

RecordingMidiOut::RecordingMidiOut(std::function<std::int64_t()> fnClock) : m_fnClock(std::move(fnClock))
{
    // With a clock passed in, m_msStart stays 0 and messages carry that clock's own values. With
    // the default clock, a port made at 5000 stamps a message sent at 5120 with 120.
    if (!m_fnClock) {
        m_fnClock = [] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        };
        m_msStart = m_fnClock();
    }
}

bool RecordingMidiOut::Record(Message msg)
{
    // The clock is read under the lock, so messages are stored in the order of their stamps as
    // long as the clock does not run backwards. While a failure text is set, the message is
    // refused and not stored.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_strFailure.isEmpty()) {
        m_strError = m_strFailure;
        return false;
    }
    msg.msTime = m_fnClock() - m_msStart;
    m_messages.push_back(std::move(msg));
    return true;
}

bool RecordingMidiOut::SendShort(DWORD dwMessage)
{
    Message msg;
    const BYTE status = dwMessage & 0xFF;
    msg.bytes.push_back(status);
    // Only the bytes the status calls for are kept: 0x05C1 is recorded as C1 05, without a third
    // zero byte. They are stored unmasked, as the caller packed them.
    const int n = DataLength(status);
    if (n >= 1)
        msg.bytes.push_back((dwMessage >> 8) & 0xFF);
    if (n >= 2)
        msg.bytes.push_back((dwMessage >> 16) & 0xFF);
    return Record(std::move(msg));
}

bool RecordingMidiOut::SendLong(const BYTE* pData, size_t nLength)
{
    Message msg;
    msg.bLong = true;
    if (pData)
        msg.bytes.assign(pData, pData + nLength);
    return Record(std::move(msg));
}

bool RecordingMidiOut::SendRealtime(BYTE byStatus)
{
    Message msg;
    msg.bytes.push_back(byStatus);
    return Record(std::move(msg));
}

std::vector<RecordingMidiOut::Message> RecordingMidiOut::Messages() const
{
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // sending.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages;
}

void RecordingMidiOut::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.clear();
}

void RecordingMidiOut::SetFailure(const QString& strError)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Affects only the sends that follow. Clearing it lets them succeed again, while LastError
    // keeps the text of the last refused send.
    m_strFailure = strError;
}

RecordingMidiOutProvider::RecordingMidiOutProvider(int nCount, std::function<std::int64_t()> fnClock)
    : m_nCount(nCount), m_fnClock(std::move(fnClock))
{
}

std::vector<MidiOutInfo> RecordingMidiOutProvider::ListDevices()
{
    std::vector<MidiOutInfo> list;
    for (int i = 0; i < m_nCount; ++i) {
        // The name list may be shorter than the device count: with three devices and one name, the
        // others are "Recorder 1" and "Recorder 2".
        QString name = static_cast<size_t>(i) < m_names.size() ? m_names[i] : QStringLiteral("Recorder %1").arg(i);
        list.push_back({i, name});
    }
    return list;
}

std::unique_ptr<IMidiOut> RecordingMidiOutProvider::Open(int nId, QString& strError)
{
    // The failure set is searched before the range test, so an id marked to fail reports a busy
    // device even when it is out of range.
    for (int failing : m_failOpen) {
        if (failing == nId) {
            strError = QStringLiteral("The device is busy");
            return nullptr;
        }
    }
    if (nId < -1 || nId >= m_nCount) {
        strError = QStringLiteral("No MIDI device with id %1").arg(nId);
        return nullptr;
    }
    auto port = std::make_shared<RecordingMidiOut>(m_fnClock);
    // Filed under the id as requested, so a port opened as -1 is found by Port(-1) and not by
    // Port(0). Entries are not removed when the caller drops its handle.
    m_opened.emplace_back(nId, port);
    return std::make_unique<SharedRecordingOut>(port);
}

std::shared_ptr<RecordingMidiOut> RecordingMidiOutProvider::Port(int nId) const
{
    // Searched from the back so that the newest port wins when an id was opened more than once.
    for (auto it = m_opened.rbegin(); it != m_opened.rend(); ++it)
        if (it->first == nId)
            return it->second;
    return nullptr;
}

int RecordingMidiOutProvider::OpenCount(int nId) const
{
    // Counts successful opens over the provider's life, including ports already released; a
    // refused Open adds no entry.
    int n = 0;
    for (const auto& entry : m_opened)
        n += entry.first == nId;
    return n;
}

}  // namespace platform
