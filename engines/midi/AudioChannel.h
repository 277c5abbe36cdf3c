#pragma once
// The output stage of one song: 32 channel states over two MIDI-out ports, the sounding notes, key
// shift, melody mute and part levels, and the chase that brings a device to a point of the song.
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

#include "score/MidiChannel.h"
#include "engines/midi/MidiNote.h"
#include "platform/MidiOut.h"

// One MIDI-out device, opened once and kept by the manager.
class CMidiOutDevice {
public:
    explicit CMidiOutDevice(int nId) : m_nId(nId) {}
    virtual ~CMidiOutDevice() = default;

    bool Open(platform::IMidiOutProvider& provider);
    bool SendShort(DWORD dwMessage);
    bool SendRealtime(BYTE byStatus);

    int m_nId = 0;
    int m_bOpen = 0;
    std::unique_ptr<platform::IMidiOut> m_hMidiOut;
    QString m_strLastError;
};

// The manager's devices: slot 0 is the default device (id -1), slot id + 1 device id.
struct CMidiOutDeviceArray {
    platform::IMidiOutProvider* pProvider = nullptr;
    std::vector<std::unique_ptr<CMidiOutDevice>> devices;
    std::mutex lock;  // opens come from the UI thread; the array never shrinks while songs play
};

// Part levels, index into m_nLevel.
enum { LEVEL_MASTER = 0, LEVEL_TRK1, LEVEL_TRK2, LEVEL_TRK3, LEVEL_TRK4, LEVEL_TRKS, LEVEL_COUNT };

class CAudioChannel {
public:
    CAudioChannel();
    virtual ~CAudioChannel() = default;

    // Opens count devices from first id on as ports 0 and 1 (see the manager for how an index of
    // the names list becomes an id). An id outside the array leaves that port unchanged.
    void OpenPorts(CMidiOutDeviceArray& arr, int nFirstId, int nCount);
    CMidiOutDevice* Port(int nPort) const { return (nPort >= 0 && nPort < 2) ? m_pPort[nPort] : nullptr; }

    bool SendShortMessage(int nPort, BYTE byStatus, BYTE byData1, BYTE byData2);
    // Updates the channel state for one event and sends it. 1 when accepted.
    int ProcessEvent(CMidiNote& ev);
    void AddHeldNote(const CMidiNote& ev);
    void ReleaseDueNotes(int nTick);
    void AllNotesOff();
    // Note-offs for the sounding notes only (a key change), controllers untouched.
    void ReleaseHeldNotes();
    int HeldNoteCount() const;

    void MuteAll();
    void UnmuteAll();
    void ChaseChannel(int nIndex, CMidiChannel& current, const CMidiChannel& target);
    void ChaseAll(CMidiChannel* pCurrent, const CMidiChannel* pTarget);
    void CreateChannelStates();
    void SnapshotChannels(CMidiChannel* pOut) const;
    void RestoreInitialStates();
    void AssignDefaultRoles(int nKind);
    // The current state at port x 16 + channel (0-31), or null.
    CMidiChannel* State(int nIndex) { return (nIndex >= 0 && nIndex < 32) ? &m_current[nIndex] : nullptr; }
    // The level that controllers 7 and 11 of this channel are scaled by.
    int LevelFor(const CMidiChannel& state) const;

    float m_fMelodyMute = 0.0f;  // 0.0 melody plays; anything else mutes the melody note-ons
    float m_fKeyShift = 0.0f;    // semitones, truncated when applied
    int m_nLevel[LEVEL_COUNT] = {100, 100, 100, 100, 100, 100};
    int m_nPortCount = 1;
    CMidiOutDevice* m_pPort[2] = {nullptr, nullptr};

    // The song's global sound-module settings taken from system-exclusive messages.
    BYTE m_byMasterVolume = 127;
    BYTE m_byReverb[8] = {};
    BYTE m_byChorus[9] = {};
    BYTE m_byDelay[11] = {};

    CMidiChannel m_current[32];
    CMidiChannel m_initial[32];

private:
    int ApplySysEx(CMidiNote& ev);
    void ApplyMetaText(CMidiChannel& state, const CMidiNote& ev);

    mutable std::recursive_mutex m_heldLock;
    std::vector<CMidiNote> m_held;
    std::vector<char> m_heldUsed;
};
