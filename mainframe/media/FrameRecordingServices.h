#pragma once
// What the recordings view asks of the frame: the record switch and mode it sets, the wake-up of the
// render step, whether a microphone can be captured, and the device state to the touch-screen lists.
#include "lists/FrameMessageServices.h"
#include "library/recording/RecordingView.h"

class CMainFrame;

class CFrameRecordingServices : public CRecordingFrameServices {
public:
    explicit CFrameRecordingServices(CMainFrame& frame) : m_frame(frame) {}
    void SetRecordFlag(bool bRecording) override;
    void SetRecordingMode(int nMode) override;
    void SetRenderEvent() override;
    bool HasSoundCapture() const override;
    void SendDeviceStateToTapboard(bool bRecording) override;

private:
    CMainFrame& m_frame;
};
