#pragma once
// MIDI output ports: the built-in FluidSynth synthesiser, ALSA sequencer ports, and a recording port
// that keeps every message with its time (for tests and for looking at what a song sends).
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/WinTypes.h"

namespace platform {

class AudioDevice;

// One opened MIDI-out port. Sends may come from the sequencer's timer thread and from the UI thread.
class IMidiOut {
public:
    virtual ~IMidiOut() = default;
    // A short message packed as status | data1 << 8 | data2 << 16. False on failure (LastError says why).
    virtual bool SendShort(DWORD dwMessage) = 0;
    // A system-exclusive message with its leading 0xF0 and trailing 0xF7.
    virtual bool SendLong(const BYTE* pData, size_t nLength) = 0;
    // A one-byte real-time message (0xF8-0xFF: clock, start, stop, ...).
    virtual bool SendRealtime(BYTE byStatus) = 0;
    virtual QString LastError() const = 0;
};

// What a device list entry is, so that the caller can tell the built-in synthesiser from real ports.
struct MidiOutInfo {
    int nId = 0;
    QString strName;
};

// The source of MIDI-out devices: lists them by id and opens one. Id -1 is the default device (the
// "mapper"), which opens the same as the built-in synthesiser.
class IMidiOutProvider {
public:
    virtual ~IMidiOutProvider() = default;
    // Devices with ids 0..n-1; never fails (an empty list when nothing is there).
    virtual std::vector<MidiOutInfo> ListDevices() = 0;
    // The name of the default device (id -1).
    virtual QString MapperName() = 0;
    // Opens a device; on failure returns null and sets strError.
    virtual std::unique_ptr<IMidiOut> Open(int nId, QString& strError) = 0;
    // The player's sound device, which a synthesiser plays through (null before it goes away).
    // default: ports that are not synthesisers make no sound of their own to route
    virtual void AttachAudioDevice(AudioDevice* /*pDevice*/) {}
    // What the synthesiser plays also goes to fnTap (16-bit stereo at kSynthSampleRate, on the sound
    // device's thread); an empty function ends that, and no call runs once this has returned.
    // default: ports that are not synthesisers make no sound the program could take
    virtual void SetSoundTap(std::function<void(const BYTE*, DWORD)> /*fnTap*/) {}
};

// The rate of the built-in synthesiser's sound.
inline constexpr DWORD kSynthSampleRate = 44100;

// The system provider: ids 0 and 1 are the two 16-channel halves of one FluidSynth synthesiser with
// the General MIDI sound font (the default device -1 is the first half), playing through the attached
// sound device, else its own audio driver; ids 2.. are the writable ALSA sequencer ports present when
// the list was taken.
std::unique_ptr<IMidiOutProvider> CreateSystemMidiOutProvider();

// The sound font the built-in synthesiser loads ($KT420_SOUNDFONT overrides the Debian one).
QString DefaultSoundFontPath();

// ALSA sequencer ports that accept writes ("client:port name"); empty when ALSA has no sequencer.
struct AlsaSeqPortInfo {
    int nClient = 0;
    int nPort = 0;
    QString strName;
};
std::vector<AlsaSeqPortInfo> ListAlsaSeqPorts();

// FluidSynth as a MIDI-out port. With bRealtimeAudio it plays through FluidSynth's own audio
// driver (PulseAudio, else ALSA, else SDL; $KT420_FLUID_DRIVER names another); without it nothing plays and
// the caller renders the sound with Render (used by the WAV tool and tests).
class FluidSynthOut : public IMidiOut {
public:
    FluidSynthOut();
    ~FluidSynthOut() override;
    FluidSynthOut(const FluidSynthOut&) = delete;
    FluidSynthOut& operator=(const FluidSynthOut&) = delete;

    bool Open(const QString& strSoundFont, bool bRealtimeAudio, double dSampleRate = 44100.0);
    bool IsOpen() const { return m_pSynth != nullptr; }
    // Renders interleaved 16-bit stereo frames; the synthesiser's time moves by nFrames.
    bool Render(std::int16_t* pStereo, int nFrames);

    bool SendShort(DWORD dwMessage) override { return SendShortAt(dwMessage, 0); }
    // The same on channels 16-31 when nChannelBase is 16 (the synthesiser's second port).
    bool SendShortAt(DWORD dwMessage, int nChannelBase);
    bool SendLong(const BYTE* pData, size_t nLength) override;
    bool SendRealtime(BYTE byStatus) override;
    QString LastError() const override;

private:
    void Close();

    mutable std::mutex m_lock;
    void* m_pSettings = nullptr;  // fluid_settings_t
    void* m_pSynth = nullptr;     // fluid_synth_t
    void* m_pDriver = nullptr;    // fluid_audio_driver_t
    QString m_strError;
};

// A port that sends to one ALSA sequencer destination through a port of our own.
class AlsaSeqOut : public IMidiOut {
public:
    AlsaSeqOut();
    ~AlsaSeqOut() override;
    AlsaSeqOut(const AlsaSeqOut&) = delete;
    AlsaSeqOut& operator=(const AlsaSeqOut&) = delete;

    bool Open(int nClient, int nPort);
    bool SendShort(DWORD dwMessage) override;
    bool SendLong(const BYTE* pData, size_t nLength) override;
    bool SendRealtime(BYTE byStatus) override;
    QString LastError() const override;

private:
    bool Output(void* pEvent);

    mutable std::mutex m_lock;
    void* m_pSeq = nullptr;  // snd_seq_t
    int m_nOwnPort = -1;
    int m_nDestClient = 0;
    int m_nDestPort = 0;
    QString m_strError;
};

// Keeps every message with the time it was sent (milliseconds from the clock function, by default
// a steady clock from the port's creation; a test passes its driven clock).
class RecordingMidiOut : public IMidiOut {
public:
    struct Message {
        std::int64_t msTime = 0;
        std::vector<BYTE> bytes;  // short messages keep their 1-3 bytes
        bool bLong = false;
    };

    explicit RecordingMidiOut(std::function<std::int64_t()> fnClock = {});

    bool SendShort(DWORD dwMessage) override;
    bool SendLong(const BYTE* pData, size_t nLength) override;
    bool SendRealtime(BYTE byStatus) override;
    QString LastError() const override { return m_strError; }

    std::vector<Message> Messages() const;
    void Clear();
    // Makes every send fail with this text (for the failure path); empty clears it.
    void SetFailure(const QString& strError);

private:
    bool Record(Message msg);

    mutable std::mutex m_lock;
    std::function<std::int64_t()> m_fnClock;
    std::int64_t m_msStart = 0;
    std::vector<Message> m_messages;
    QString m_strFailure;
    QString m_strError;
};

// A provider of recording ports for tests: nCount devices named "Recorder %d"; every opened port is
// kept so the test can read it (Port(id)). Opening an id in the failure set fails.
class RecordingMidiOutProvider : public IMidiOutProvider {
public:
    explicit RecordingMidiOutProvider(int nCount, std::function<std::int64_t()> fnClock = {});

    std::vector<MidiOutInfo> ListDevices() override;
    QString MapperName() override { return QStringLiteral("Recorder Mapper"); }
    std::unique_ptr<IMidiOut> Open(int nId, QString& strError) override;

    // The last port opened for the id, or null; -1 is the mapper. It outlives the opener's handle.
    std::shared_ptr<RecordingMidiOut> Port(int nId) const;
    int OpenCount(int nId) const;
    void FailOpen(int nId) { m_failOpen.push_back(nId); }
    void SetNames(std::vector<QString> names) { m_names = std::move(names); }

private:
    int m_nCount;
    std::function<std::int64_t()> m_fnClock;
    std::vector<QString> m_names;
    std::vector<std::pair<int, std::shared_ptr<RecordingMidiOut>>> m_opened;
    std::vector<int> m_failOpen;
};

}  // namespace platform
