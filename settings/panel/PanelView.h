#pragma once
// What the main frame writes back into the control panel after it carried a command out, so that
// a rebuilt panel shows the same thing. Positions are slider positions, as the commands carry them.
#include <QString>

class IPanelView {
public:
    virtual ~IPanelView() = default;

    // Play position slider: range 0..nSeconds when a song starts, and the current second.
    virtual void SetPositionRange(int nSeconds) = 0;
    virtual void ShowPosition(int nSeconds) = 0;
    // Master and interlude volume (volume = 100 - position; 100 is "Mute").
    virtual void ShowVolume(int nPos) = 0;
    virtual void ShowInterludeVolume(int nPos) = 0;
    // Tempo step = 10 - position, key = 6 - position, sync = 75 - position.
    virtual void ShowTempo(int nPos) = 0;
    virtual void ShowPitch(int nPos) = 0;
    virtual void ShowSync(int nPos) = 0;
    // The mode words of the status panel.
    virtual void ShowModeText(const QString& strModes) = 0;
    // 1 single, 0 continuous.
    virtual void SetPlayModeText(int bSingle) = 0;
    // Non-zero: button 1022 reads "Record"; else "Fore.G".
    virtual void SetRecordMode(int bRecord) = 0;
    // The silence members the frame reads when it applies a song's settings.
    virtual int IsSilenceEnabled() const = 0;
    virtual int GetSilenceValue() const = 0;
};
