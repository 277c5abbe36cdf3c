#pragma once
// The settings subsystem's services of the main window: the mixer link's announcements, the control
// panel's and the preference pages' reads and writes of the frame.
#include "settings/mixer/MixerFrameServices.h"

class CMainFrame;

class CFrameMixerServices : public CMixerFrameServices {
public:
    explicit CFrameMixerServices(CMainFrame& frame);
    QString FormatDeviceState(const QString& strName) override;
    void SendToTapboard(int nCode, const QString& strText, DWORD dwWindows) override;
    void SendServerState() override;
    void SetRenderEvent() override;
    void ShowErrorBox(const QString& strText) override;
    QString GetComPorts() const override;

private:
    CMainFrame& m_frame;
};

class CFrameSettingsServices {
public:
    explicit CFrameSettingsServices(CMainFrame& frame) : m_mixer(frame) {}
    CMixerFrameServices& Mixer() { return m_mixer; }

private:
    CFrameMixerServices m_mixer;
};
