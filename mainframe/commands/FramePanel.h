#pragma once
// The control panel's state as the panel commands keep it: the play modes, the karaoke screen and
// foreground switches, the mode notice for the web clients, the sliders' tip and button texts, the
// equaliser's bands and the MIDI part mixer, the mutes, the light and the remote's buttons; and the
// positions the playback reads: volumes, key, tempo, sync, vocal channel, play mode, background, the
// equaliser's switches and the MIDI-out row, with the sound chain's pending copy of them.
#include <QString>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

#include "engines/dsp/PendingDspSettings.h"

class CFramePanel {
public:
    int GetRepeatMode() const { return m_nRepeatMode; }
    void SetRepeatMode(int nRepeatMode) { m_nRepeatMode = nRepeatMode; }
    int GetRandom() const { return m_bRandom; }
    void SetRandom(int bRandom) { m_bRandom = bRandom; }
    int GetShowScreen() const { return m_bShowScreen; }
    void SetShowScreen(int bShowScreen) { m_bShowScreen = bShowScreen; }
    int GetMidiPanel() const { return m_bMidiPanel; }
    void SetMidiPanel(int bMidiPanel) { m_bMidiPanel = bMidiPanel; }
    int GetCheckedVideos() const { return m_nCheckedVideos; }
    void SetCheckedVideos(int nCheckedVideos) { m_nCheckedVideos = nCheckedVideos; }
    int GetCheckedCameras() const { return m_nCheckedCameras; }
    void SetCheckedCameras(int nCheckedCameras) { m_nCheckedCameras = nCheckedCameras; }
    int GetPlayNextMark() const { return m_bPlayNextMark; }
    void SetPlayNextMark(int bPlayNextMark) { m_bPlayNextMark = bPlayNextMark; }
    int GetModeNoticeDue() const { return m_bModeNotice; }
    void SetModeNoticeDue(int bModeNotice) { m_bModeNotice = bModeNotice; }
    const QString& GetModeNotice() const { return m_strModeNotice; }
    int GetModeNoticeType() const { return m_nModeNoticeType; }
    const QString& GetSliderTip() const { return m_strSliderTip; }
    void SetSliderTip(const QString& strSliderTip) { m_strSliderTip = strSliderTip; }
    const QString& GetVolumeButton() const { return m_strVolumeButton; }
    void SetVolumeButton(const QString& strVolumeButton) { m_strVolumeButton = strVolumeButton; }
    const QString& GetInterludeButton() const { return m_strInterludeButton; }
    void SetInterludeButton(const QString& strInterludeButton) { m_strInterludeButton = strInterludeButton; }
    const QString& GetTempoButton() const { return m_strTempoButton; }
    void SetTempoButton(const QString& strTempoButton) { m_strTempoButton = strTempoButton; }
    const QString& GetPitchButton() const { return m_strPitchButton; }
    void SetPitchButton(const QString& strPitchButton) { m_strPitchButton = strPitchButton; }
    const QString& GetSyncButton() const { return m_strSyncButton; }
    void SetSyncButton(const QString& strSyncButton) { m_strSyncButton = strSyncButton; }
    const std::array<float, 8>& GetBandGains() const { return m_arrBandGains; }
    void SetBandGains(const std::array<float, 8>& arrBandGains) { m_arrBandGains = arrBandGains; }
    const std::array<int, 6>& GetMidiParts() const { return m_arrMidiParts; }
    void SetMidiParts(const std::array<int, 6>& arrMidiParts) { m_arrMidiParts = arrMidiParts; }
    int GetMidiPartsPending() const { return m_bMidiPartsPending; }
    void SetMidiPartsPending(int bMidiPartsPending) { m_bMidiPartsPending = bMidiPartsPending; }
    void SetQuietPositions(int nQuietPositions) { m_nQuietPositions = nQuietPositions; }
    int GetRemoteButton() const { return m_bRemoteButton; }
    void SetRemoteButton(int bRemoteButton) { m_bRemoteButton = bRemoteButton; }
    int GetForeground() const { return m_bForeground; }
    void SetForeground(int bForeground) { m_bForeground = bForeground; }
    int GetZoomFilter() const { return m_bZoomFilter; }
    void SetZoomFilter(int bZoomFilter) { m_bZoomFilter = bZoomFilter; }
    int GetVolumeMute() const { return m_nVolumeMute; }
    void SetVolumeMute(int nVolumeMute) { m_nVolumeMute = nVolumeMute; }
    int GetInterludeMute() const { return m_nInterludeMute; }
    void SetInterludeMute(int nInterludeMute) { m_nInterludeMute = nInterludeMute; }
    int GetControlLight() const { return m_nControlLight; }
    void SetControlLight(int nControlLight) { m_nControlLight = nControlLight; }
    int GetRemoconButton() const { return m_bRemoconButton; }
    void SetRemoconButton(int bRemoconButton) { m_bRemoconButton = bRemoconButton; }
    int GetRemoconBasicButton() const { return m_bRemoconBasicButton; }
    void SetRemoconBasicButton(int bRemoconBasicButton) { m_bRemoconBasicButton = bRemoconBasicButton; }

    // The web play state's one-shot notice takes the text while it is due; true when it did.
    bool GiveModeNotice(const QString& strNotice)
    {
        if (!m_bModeNotice)
            return false;
        m_bModeNotice = 0;
        m_strModeNotice = strNotice;
        m_nModeNoticeType = 8;
        return true;
    }
    // The panel's mode buttons: repeat steps Off, One, All; random and the karaoke screen toggle.
    void StepRepeatMode() { m_nRepeatMode = (m_nRepeatMode + 1) % 3; }
    void ToggleRandom() { m_bRandom = !m_bRandom; }
    void ToggleShowScreen() { m_bShowScreen = !m_bShowScreen; }
    // A slider moved while start-up's positions are still being applied takes one of them; true
    // when the move is one of those (no notice on the karaoke screen).
    bool TakeQuietPosition()
    {
        if (m_nQuietPositions <= 0)
            return false;
        --m_nQuietPositions;
        return true;
    }
    // The control panel edits these in place: the level a mute remembers (1 interlude, else volume)
    // and the light's state.
    int& RememberedLevel(int nWhich) { return nWhich == 1 ? m_nInterludeMute : m_nVolumeMute; }
    int& LightState() { return m_nControlLight; }
    void SetMidiPart(std::size_t nPart, int nLevel) { m_arrMidiParts[nPart] = nLevel; }

    // The song (0) or interlude (1) volume, 0..100; setting it clamps and marks the volume pending.
    int GetVolumePos(int nWhich) const { return nWhich == 1 ? m_nInterludePos : m_nVolumePos; }
    void SetVolumePos(int nWhich, int nLevel)
    {
        VolumeLevel(nWhich) = std::clamp(nLevel, 0, 100);
        m_bVolumePending = 1;
    }
    // Edited in place by start-up's positions and a song's own volume (no pending mark).
    int& VolumeLevel(int nWhich) { return nWhich == 1 ? m_nInterludePos : m_nVolumePos; }
    void MarkVolumePending() { m_bVolumePending = 1; }
    // Sound timer thread: true once per volume change.
    bool TakeVolumePending() { return m_bVolumePending.exchange(0) != 0; }
    // The volume the playing kind of music uses (interlude music has its own).
    int GetPlayingVolume() const { return (m_nSourceKindFlags & 6) ? m_nInterludePos : m_nVolumePos; }
    int GetSourceKindFlags() const { return m_nSourceKindFlags; }

    // The key shift in semitones (-6..+6) for the sound and the MIDI song.
    int GetPitchSteps() const { return m_nPitchSteps; }
    void SetPitchSteps(int nSteps)
    {
        m_nPitchSteps = std::clamp(nSteps, -6, 6);
        m_pendingDsp.SetPitch(static_cast<float>(m_nPitchSteps));
        m_bMidiKeyPending = 1;
    }
    // Sound timer thread: true once per key change the MIDI song has not taken.
    bool TakeMidiKeyPending() { return m_bMidiKeyPending.exchange(0) != 0; }
    // The tempo in steps (-10..+10: +5 % up, -2.5 % down a step) and in percent.
    int GetTempoSteps() const { return m_nTempoSteps; }
    void SetTempoSteps(int nSteps)
    {
        m_nTempoSteps = std::clamp(nSteps, -10, 10);
        m_fTempo = m_nTempoSteps >= 0 ? m_nTempoSteps * 5.0f : m_nTempoSteps * 2.5f;
        m_pendingDsp.SetTempo(m_fTempo);
    }
    float GetTempo() const { return m_fTempo; }
    void SetTempo(float fTempo) { m_fTempo = fTempo; }
    // The lyrics' sync shift in steps and, for the clock thread, in 1/75 s.
    int GetSyncSteps() const { return m_nSyncSteps; }
    void SetSyncSteps(int nSteps)
    {
        m_nSyncSteps = nSteps;
        m_fSyncOffset = static_cast<float>(nSteps);
    }
    float GetSyncOffset() const { return m_fSyncOffset.load(); }
    // What a stop puts back: no key, tempo or sync shift.
    void ResetShifts()
    {
        if (m_nPitchSteps != 0)
            SetPitchSteps(0);
        if (m_nTempoSteps != 0)
            SetTempoSteps(0);
        if (m_nSyncSteps != 0)
            SetSyncSteps(0);
    }

    // The vocal channel: 0 stereo, 1 left, 2 right (a MIDI panel has only the first two).
    int GetVocalPos() const { return m_nVocalPos; }
    void SetVocalPos(int nPos) { m_nVocalPos = nPos; }
    int& VocalLevel() { return m_nVocalPos; }
    void SetVocalMode(int nMode, int nMax)
    {
        m_nVocalPos = std::clamp(nMode, 0, nMax);
        m_pendingDsp.SetChannelCopy(m_nVocalPos);
    }
    int GetSinglePlay() const { return m_bSinglePlay; }
    void SetSinglePlay(int bSinglePlay) { m_bSinglePlay = bSinglePlay; }
    void ToggleSinglePlay() { m_bSinglePlay = !m_bSinglePlay; }
    int GetBackgroundMode() const { return m_nBackgroundMode; }
    void SetBackgroundMode(int nMode) { m_nBackgroundMode = nMode; }

    bool IsEqualizerOn() const { return m_bEqualizerOn; }
    void SetEqualizerOn(bool bOn)
    {
        m_bEqualizerOn = bOn;
        m_pendingDsp.SetEqualizer(m_bEqualizerOn);
    }
    void SetPreampEnable(bool bOn)
    {
        m_bPreampEnable = bOn;
        m_pendingDsp.SetAutoGain(m_bPreampEnable);
    }
    // The panel's band gains, kept and handed to the sound chain.
    void ApplyBandGains(const std::array<float, 8>& arrBandGains)
    {
        m_arrBandGains = arrBandGains;
        m_pendingDsp.SetBandGains(m_arrBandGains.data());
    }
    // What the first tick applies to a new song: the panel's shifts, its volume and the equaliser.
    void PrimeNewSong()
    {
        if (m_nVocalPos != 0)
            m_pendingDsp.SetChannelCopy(m_nVocalPos);
        if (m_nPitchSteps != 0) {
            m_pendingDsp.SetPitch(static_cast<float>(m_nPitchSteps));
            m_bMidiKeyPending = 1;
        }
        if (m_fTempo != 0)
            m_pendingDsp.SetTempo(m_fTempo);
        if (GetPlayingVolume() != 50)
            m_bVolumePending = 1;
        m_pendingDsp.SetAutoGain(m_bPreampEnable);
        m_pendingDsp.SetEqualizer(m_bEqualizerOn);
    }
    // Sound timer thread: hands the pending key, tempo, channel and equaliser to the song's chain.
    bool ApplyPendingDsp(CSoundProcessor& proc) { return m_pendingDsp.ApplyTo(proc); }
    // Sound timer thread: true when the automatic gain's level moved since the last report.
    bool TakeGainChange(float fGain)
    {
        if (fGain == m_fLastGain)
            return false;
        m_fLastGain = fGain;
        return true;
    }
    // The MIDI-out row the songs play on (row 0 of the sequencer's list is the default device).
    int GetMidiDriverIndex() const { return m_nMidiDriverIndex; }
    void SetMidiDriverIndex(int nRow) { m_nMidiDriverIndex = nRow; }

private:
    int m_nRepeatMode = 0;
    int m_bRandom = 0;
    int m_bShowScreen = 1;
    int m_bMidiPanel = 0;
    int m_nCheckedVideos = 0;
    int m_nCheckedCameras = 0;
    int m_bPlayNextMark = 0;
    int m_bModeNotice = 0;
    QString m_strModeNotice;
    int m_nModeNoticeType = 0;
    QString m_strSliderTip;
    QString m_strVolumeButton;
    QString m_strInterludeButton;
    QString m_strTempoButton;
    QString m_strPitchButton;
    QString m_strSyncButton;
    std::array<float, 8> m_arrBandGains{};
    std::array<int, 6> m_arrMidiParts{};
    std::atomic<int> m_bMidiPartsPending{0};
    // Start-up's slider positions, applied without a notice on the karaoke screen.
    int m_nQuietPositions = 0;
    int m_bRemoteButton = 0;
    int m_bForeground = 1;
    int m_bZoomFilter = 1;
    int m_nVolumeMute = -1;
    int m_nInterludeMute = -1;
    int m_nControlLight = 0;
    int m_bRemoconButton = 1;
    int m_bRemoconBasicButton = 0;

    // 0..100 volumes; pitch -6..+6; tempo steps -10..+10.
    int m_nVolumePos = 50;
    int m_nInterludePos = 50;
    int m_nPitchSteps = 0;
    int m_nTempoSteps = 0;
    float m_fTempo = 0;
    int m_nSyncSteps = 0;
    std::atomic<float> m_fSyncOffset{0};  // 1/75 s
    int m_nVocalPos = 0;
    int m_bSinglePlay = 0;
    int m_nBackgroundMode = 0;
    int m_nSourceKindFlags = 0;  // bits 1, 2: interlude music
    bool m_bPreampEnable = false;
    float m_fLastGain = 0;
    std::atomic<int> m_bVolumePending{0};
    std::atomic<int> m_bMidiKeyPending{0};
    bool m_bEqualizerOn = false;
    CPendingDspSettings m_pendingDsp;
    int m_nMidiDriverIndex = 0;
};
