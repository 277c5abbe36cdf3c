#pragma once
// The devices the frame found and the ones the settings chose: the sound outputs and captures
// ("id|description", the default first), the cameras that open ("%d : %s") and the capture tool's
// video and audio inputs, the fanfare videos, and the check of the displays a monitor's coming or
// going arms.
#include <QStringList>

#include "platform/WinTypes.h"

class CFrameDeviceLists {
public:
    // Row 0 is the default device; the others "name|name" in the system's order.
    void SetSoundDevices(const QStringList& arrOutputs, const QStringList& arrCaptures);
    const QStringList& SoundDevices() const { return m_arrSoundDevices; }
    const QStringList& CaptureDevices() const { return m_arrCaptureDevices; }
    // The settings' rows of the output, the capture and the camera; a row the list does not have
    // gives the default row 0.
    void ChooseDrivers(int nSound, int nCapture, int nWebcam);
    int SoundDriverIndex() const { return m_nSoundDriverIndex; }
    int CaptureDriverIndex() const { return m_nCaptureDriverIndex; }
    int WebcamDriverIndex() const { return m_nWebcamDriverIndex; }
    // The chosen output's and capture's ids; empty for the default device.
    QString ChosenOutput() const;
    QString ChosenCapture() const;
    void SetCaptureReady(bool bReady) { m_bCaptureReady = bReady ? 1 : 0; }
    bool IsCaptureReady() const { return m_bCaptureReady != 0; }

    // The cameras that opened (of nCount the system listed); the chosen row held in the list, and the
    // video inputs of a recording: the screen recorder, then the cameras.
    void SetWebcams(const QStringList& arrOpened, int nCount);
    const QStringList& Webcams() const { return m_arrWebcams; }
    bool HasWebcam() const { return !m_arrWebcams.isEmpty(); }
    // The chosen camera's number in the system's camera list (its entry begins with it).
    int ChosenWebcam() const;
    // A chosen camera that did not open is not offered again.
    void ForgetWebcams() { m_arrWebcams.clear(); }
    int VideoInputCount() const { return static_cast<int>(m_arrVideoInputs.size()); }
    int AudioInputCount() const { return static_cast<int>(m_arrAudioInputs.size()); }
    void SetFanfareVideos(int nCount) { m_nFanfareVideos = nCount; }

    // The displays are looked at again once they have settled after a monitor came or went; bSkip
    // leaves that look out once.
    void ArmDisplayCheck(DWORD dwNow, bool bSkip);
    // True once an armed check has settled (msSettle after it was armed); the check is then taken.
    bool TakeSettledCheck(DWORD dwNow, DWORD msSettle);
    void EndDisplayCheck() { m_bSkipDeviceCheck = false; }
    bool IsDisplayCheckPending() const { return m_bDeviceCheckPending; }
    bool IsDisplayCheckSkipped() const { return m_bSkipDeviceCheck; }
    // True the first time: the desktop's monitor notices are then to be watched.
    bool StartWatchingDisplays();

private:
    QStringList m_arrSoundDevices, m_arrCaptureDevices, m_arrVideoInputs, m_arrAudioInputs, m_arrWebcams;
    int m_nSoundDriverIndex = 0;
    int m_nCaptureDriverIndex = 0;
    int m_nWebcamDriverIndex = 0;
    int m_bCaptureReady = 0;
    int m_nWebcamCount = 0;
    int m_nFanfareVideos = 0;
    bool m_bDeviceCheckPending = false;
    DWORD m_dwDeviceCheckTime = 0;
    bool m_bSkipDeviceCheck = false;
    bool m_bWatchingDisplays = false;
};
