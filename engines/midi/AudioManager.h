#pragma once
// The MIDI sequencer: lists and owns the MIDI-out devices, runs the 1 ms timer and steps every
// playing song from it.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engines/midi/AudioChannel.h"
#include "engines/midi/AudioClock.h"
#include "platform/MidiOut.h"
#include "platform/PeriodicTimer.h"

class CAudioMusic;
class CAudioSong;

// The sequencer's periodic timer; the callback runs only while enabled.
class CAudioTimer {
public:
    CAudioTimer() = default;
    virtual ~CAudioTimer() { Stop(); }
    bool Start(UINT msPeriod, std::function<void()> fnCallback);
    void Stop();
    bool IsRunning() const { return m_timer.IsRunning(); }
    // While no song is open the sequencer's 1 ms tick has nothing to do, so it rests until one is added.
    void Rest(UINT msLongest) { m_timer.Rest(msLongest); }
    void Wake() { m_timer.Wake(); }

    std::atomic<int> m_bEnabled{0};
    int m_bStarted = 0;
    UINT m_nPeriod = 1;

private:
    std::function<void()> m_fnCallback;
    platform::PeriodicTimer m_timer;
};

class CAudioManager {
public:
    // Devices come from the provider; without one, from the system (FluidSynth and ALSA ports).
    explicit CAudioManager(std::unique_ptr<platform::IMidiOutProvider> pProvider = nullptr);
    virtual ~CAudioManager();
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    // Lists the devices, makes the default position and starts the 1 ms timer (tests that drive
    // the songs themselves pass false).
    int Initialize(bool bStartTimer = true);
    int AddSong(CAudioMusic* pSong);
    int RemoveSong(CAudioMusic* pSong);
    // Creates the song by the file's extension (".mid", ".kar", ".wrk"), loads and prepares it.
    int LoadSong(CAudioSong** ppSong, const QString& strPath);
    int OnTimer();

    // The device id that a row of the MIDI-out names list stands for (the "%d:" at its start); the
    // list begins with the default device, so row n is not device n. -2 for a row not in the list.
    int DeviceIdOfIndex(int nIndex) const;
    // Opens the song's ports for the chosen row of the names list: two ports when the next row
    // carries the same device name, else one. Returns the port count opened (0 for a bad row).
    int OpenSongPorts(CAudioSong* pSong, int nDriverIndex);
    int SongCount() const;
    // The player's sound device, which the built-in synthesiser plays through; null detaches it
    // (before the device goes away).
    void AttachAudioDevice(platform::AudioDevice* pDevice) { m_pProvider->AttachAudioDevice(pDevice); }
    // The synthesiser's sound for a recording (see the provider's SetSoundTap).
    void SetSoundTap(std::function<void(const BYTE*, DWORD)> fnTap) { m_pProvider->SetSoundTap(std::move(fnTap)); }
    // Why the song's first port has no device to play on; empty when it has one.
    QString PortFailure(CAudioSong* pSong) const;

    CAudioPosition m_defaultPosition;
    QStringList m_arrMidiInNames;
    QStringList m_arrMidiOutNames;
    CAudioTimer m_timer;
    std::vector<CAudioMusic*> m_songs;
    CMidiOutDeviceArray m_midiOut;
    int m_nMidiInCount = 0;
    int m_nMidiOutCount = 0;

private:
    std::unique_ptr<platform::IMidiOutProvider> m_pProvider;
    mutable std::mutex m_lock;  // the song list, against the timer
};
