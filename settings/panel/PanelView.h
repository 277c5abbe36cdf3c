#pragma once
// What the main frame writes back into the control panel after it carried a command out, so that
// a rebuilt panel shows the same thing. Positions are slider positions, as the commands carry them.
#include <QString>

#include <array>

class IPanelView {
public:
    virtual ~IPanelView() = default;

    // Play position slider: range 0..nSeconds when a song starts, and the current second; the status
    // panel's elapsed and remaining times follow them.
    virtual void SetPositionRange(int nSeconds) = 0;
    virtual void ShowPosition(int nSeconds) = 0;
    // How far the song is decoded: the position slider's second bar.
    virtual void ShowDecoded(int nSeconds) = 0;
    // The slider's end in seconds.
    virtual int GetPositionRange() const = 0;
    // The keyboard focus to the transport button of a state word ("stop", "play", "pause", "next",
    // "prev"); other words move nothing.
    virtual void FocusStateButton(const QString& strWord) = 0;
    // Master and interlude volume (volume = 100 - position; 100 is "Mute").
    virtual void ShowVolume(int nPos) = 0;
    virtual void ShowInterludeVolume(int nPos) = 0;
    // Tempo step = 10 - position, key = 6 - position, sync = 75 - position.
    virtual void ShowTempo(int nPos) = 0;
    virtual void ShowPitch(int nPos) = 0;
    virtual void ShowSync(int nPos) = 0;
    // The mode words of the status panel.
    virtual void ShowModeText(const QString& strModes) = 0;
    // The song's title in the status panel's banner (empty: the panel's own banner).
    virtual void ShowTitle(const QString& strTitle) = 0;
    // The banner the status panel shows now.
    virtual QString GetWelcomeText() const = 0;
    // The status panel's lamps (screen, background, foreground, channel, repeat, random) and the
    // recording state (0 off, 1 armed, 2 recording).
    virtual void ShowStates(const std::array<int, 6>& anLamps, int nRecording) = 0;
    // Only the tooltip of a slider (while the user drags it).
    virtual void ShowSliderTip(int nSlider, const QString& strTip) = 0;
    // The light button's caption for the light state (0 auto, 1 off, 2 on).
    virtual void ShowLightState(int nState) = 0;
    // 1 single, 0 continuous.
    virtual void SetPlayModeText(int bSingle) = 0;
    // Non-zero: button 1022 reads "Record"; else "Fore.G".
    virtual void SetRecordMode(int bRecord) = 0;
    // The silence members the frame reads when it applies a song's settings.
    virtual int IsSilenceEnabled() const = 0;
    virtual int GetSilenceValue() const = 0;
};
