#pragma once
// One loaded MIDI song: its reader (clock, channel stage, tracks, measure snapshots), the seek state
// machine and the 1 ms step that the sequencer's timer drives.
#include <QString>

#include <memory>
#include <mutex>

#include "engines/midi/AudioFile.h"

class CMelodyScore;
class CMidiSongInfo;

// The song as the sequencer drives it.
class CAudioMusic {
public:
    virtual ~CAudioMusic() = default;
    // Section-table operations of a section-repeat mode this player never enables.
    virtual int SectionCount() { return 0; }
    virtual int SectionAt(int) { return 0; }
    virtual int SetSectionMode(int) { return 0; }
    virtual int ClearSections() { return 0; }
    virtual int OnTimer() = 0;
    virtual int ProcessEvents(int nTick) = 0;
    virtual int UpdateTime(int nTick) = 0;
    virtual int Play() = 0;
    virtual int Stop() = 0;
    virtual int PauseResume() = 0;
    virtual int SeekToSecond(int nSecond) = 0;
    virtual int StepForward(int bByMeasure) = 0;
    virtual int StepBack(int bByMeasure) = 0;
    virtual int Reserved1() { return 1; }
    virtual int Reserved2() { return 1; }
    virtual int Reserved3() { return 1; }
    virtual int Reserved4() { return 1; }

    // The sequencer drives only songs with this set.
    std::atomic<int> m_bPlaying{0};
};

class CAudioSong : public CAudioMusic {
public:
    // Takes the reader, already loaded.
    explicit CAudioSong(std::unique_ptr<CAudioFile> pReader);
    ~CAudioSong() override;

    int OnTimer() override;
    int ProcessEvents(int nTick) override;
    int UpdateTime(int nTick) override;
    int Play() override;
    int Stop() override;
    int PauseResume() override;
    int SeekToSecond(int nSecond) override;
    int StepForward(int bByMeasure) override;
    int StepBack(int bByMeasure) override;

    void Prepare();
    void Rewind();
    void BuildScore();
    void SetPartLevels(const int nLevels[6]);
    int GetDuration() const;  // 1/100 s

    // The main frame's settings; key shift stops the sounding notes so none hangs at the old pitch.
    void SetKeyShift(float fSemitones);
    void SetMelodyMute(bool bMute);
    void SetTempoOffset(float fBpm);

    CAudioFile* Reader() const { return m_pReader.get(); }
    CAudioClock* Clock() const { return m_pReader->m_pClock.get(); }
    CAudioChannel* Channel() const { return m_pReader->m_pChannel.get(); }
    CMelodyScore* Score() const { return m_pScore; }
    CMidiSongInfo* SongInfo() const { return m_pSongInfo.get(); }
    int PlayState() const { return Clock()->m_position.m_nPlayState.load(); }
    int CurrentMs() const { return Clock()->m_position.m_nCurrentMs.load(); }
    int CurrentTick() const;
    int SeekState() const { return m_nSeekState; }
    int Kind() const { return m_nKind; }

    std::unique_ptr<CAudioFile> m_pReader;
    int m_nLastTick = -1;
    CMelodyScore* m_pScore = nullptr;
    int m_bOwnsScore = 1;
    std::unique_ptr<CMidiSongInfo> m_pSongInfo;
    int m_nFirstNoteMs = -1;
    int m_nSeekState = 0;  // 0 idle, 1 requested, 2 running
    int m_nRelativeOffset = 0;
    int m_nTargetMeasure = 0;
    int m_nAbsoluteTick = -1;
    int m_nDisplayTick = -1;
    int m_nSeekSteps = 0;
    int m_bDeferred = 0;
    int m_nDeferredTick = -1;

private:
    // Sends a track's events up to the tick; with bChase notes ended by then are not sent.
    void PlayTrack(CAudioTrack& track, int nUpTo, bool bChase = false, int nChaseTick = 0);
    void RewindStreams();
    void ApplySysEx();
    void SetupTrack(CAudioTrack& track);
    void SendTrackVolumes();
    const CAudioMeasure* SnapshotOfMeasure(int nMeasure) const;
    // Asks for a seek to a measure plus a tick offset inside it.
    int RequestSeek(int nMeasure, int nOffset, bool bDeferToBeat);
    void ClassifyTracks();

    mutable std::recursive_mutex m_lock;  // UI-thread requests against the timer step
    int m_nKind = 0;
};
