#pragma once
// The settings subsystem's services of the main window: the mixer link's announcements, the control
// panel's and the preference pages' reads and writes of the frame.
#include "settings/mixer/MixerFrameServices.h"
#include "settings/panel/PanelServices.h"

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

// The control pane's dialogs: panel commands posted to the frame, the frame's volumes, mute memory
// and light state, the source tree's karaoke folders.
class CFramePanelServices : public CPanelFrameServices {
public:
    explicit CFramePanelServices(CMainFrame& frame);
    void SelectVirtualFolder(int nKind, const QString& strSubPath) override;
    void SelectKaraokeFolder(const QString& strPath, int nNode) override;
    int GetVolumeLevel(int nWhich) const override;
    void SetVolumeLevel(int nWhich, int nLevel) override;
    int& RememberedLevel(int nWhich) override;
    int& LightState() override;
    bool IsContestEnabled() const override;

private:
    CMainFrame& m_frame;
};

class CFrameSettingsServices {
public:
    explicit CFrameSettingsServices(CMainFrame& frame) : m_mixer(frame), m_panel(frame) {}
    CMixerFrameServices& Mixer() { return m_mixer; }
    CPanelFrameServices& Panel() { return m_panel; }

private:
    CFrameMixerServices m_mixer;
    CFramePanelServices m_panel;
};
