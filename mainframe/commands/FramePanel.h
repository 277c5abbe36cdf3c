#pragma once
// The control panel's state as the panel commands keep it: the play modes, the karaoke screen and
// foreground switches, the mode notice for the web clients, the sliders' tip and button texts, the
// equaliser's bands and the MIDI part mixer, the mutes, the light and the remote's buttons.
#include <QString>

#include <array>
#include <atomic>
#include <cstddef>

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
};
