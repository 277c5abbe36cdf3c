#pragma once
// The settings subsystem's services of the main window: the mixer link's announcements, the control
// panel's and the preference pages' reads and writes of the frame.
#include "settings/mixer/MixerFrameServices.h"
#include "settings/panel/PanelServices.h"
#include "settings/prefs/CommServices.h"
#include "settings/prefs/PrefsSystemServices.h"

class CMainFrame;

class CFrameMixerServices : public CMixerFrameServices {
public:
    explicit CFrameMixerServices(CMainFrame& frame);
    void SendWebMixerState(const QString& strState) override;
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
    void CommandString(const QString& strCommand, int nValue) override;
    int GetShownScore() const override;
    // The fanfare's flag and the random score's seed are the frame's own.
    void SetFanfarePlaying(bool bPlaying) override;
    DWORD& FanfareSeed() override;

private:
    CMainFrame& m_frame;
};

// The preference pages: the frame's own device lists (so a page's row is the frame's index), the
// MIDI outputs of its sequencer, the rotation view; the rest as this computer answers it.
class CFramePrefsServices : public CPrefsSystemServices {
public:
    explicit CFramePrefsServices(CMainFrame& frame);
    // The maker server's host, as the update step and the cloud use it.
    QString UpdateServerName() override;
    // The local addresses the window found at its start, and the loopback one for a player without
    // a network.
    QStringList NetworkAddresses() override;
    QString NetworkGateway(const QString& strAddress) override;
    QStringList SoundOutputNames() override;
    QStringList SoundCaptureNames() override;
    QStringList MidiOutputNames() override;
    std::optional<QString> AskPassword(int nMode) override;
    void MessageBox(const QString& strText) override;
    void UpdateRotationState() override;

private:
    CMainFrame& m_frame;
};

// The serial settings and the coin counter: the frame's ports and credits.
class CFrameCommServices : public CCommFrameServices {
public:
    explicit CFrameCommServices(CMainFrame& frame) : m_frame(frame) {}
    QString GetComPorts() const override;
    void ResetCreditBalance() override;
    int& CurrentCredits() override;
    int& MasterCredits() override;
    bool AskYesNo(const QString& strText) override;

private:
    CMainFrame& m_frame;
};

class CFrameSettingsServices {
public:
    explicit CFrameSettingsServices(CMainFrame& frame) : m_mixer(frame), m_panel(frame), m_prefs(frame), m_comm(frame)
    {
    }
    CMixerFrameServices& Mixer() { return m_mixer; }
    CPanelFrameServices& Panel() { return m_panel; }
    CPrefsFrameServices& Prefs() { return m_prefs; }
    CCommFrameServices& Comm() { return m_comm; }

private:
    CFrameMixerServices m_mixer;
    CFramePanelServices m_panel;
    CFramePrefsServices m_prefs;
    CFrameCommServices m_comm;
};
