#pragma once
// What the mixer link needs of the main frame: the value-change notice, the announcements once the
// mixer's values are known, and an error box. The frame gives the mixer view one of these; the
// defaults post the notice to the frame's handle and do nothing else, so tests override only what
// they watch.
#include <QString>

#include "platform/WinTypes.h"

class CMixerFrameServices {
public:
    explicit CMixerFrameServices(HWND hFrame = nullptr) : m_hFrame(hFrame) {}
    virtual ~CMixerFrameServices() = default;

    void SetFrame(HWND hFrame) { m_hFrame = hFrame; }
    HWND GetFrame() const { return m_hFrame; }

    // WM_USER_THREAD_NOTIFY case NOTIFY_MIXER_UPDATE, code 0, lParam nParam.
    virtual void PostMixerUpdate(int nParam);

    // The values-ready announcements, called in this order by the link.
    virtual void SendWebMixerState(const QString& strState) {}
    virtual QString FormatDeviceState(const QString& strName) { return QString(); }
    virtual void SendToTapboard(int nCode, const QString& strText, DWORD dwWindows) {}
    virtual void SendServerState() {}
    // Sets the frame's render event when it exists.
    virtual void SetRenderEvent() {}

    // A modal error box of the link ("Error, send COM-port"); without a frame it is a log line.
    virtual void ShowErrorBox(const QString& strText);

    // CMainFrame::m_strComPorts: friendly names of the present serial ports joined by ";".
    virtual QString GetComPorts() const { return QString(); }

private:
    HWND m_hFrame;
};

// The services of a mixer view that has no frame.
CMixerFrameServices& NullMixerFrameServices();
