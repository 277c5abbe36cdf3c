#include "mainframe/adapters/FrameSettingsServices.h"

#include <QStatusBar>

#include "mainframe/MainFrame.h"

CFrameMixerServices::CFrameMixerServices(CMainFrame& frame) : CMixerFrameServices(frame.GetSafeHwnd()), m_frame(frame) {}

QString CFrameMixerServices::FormatDeviceState(const QString& strName)
{
    return m_frame.FormatDeviceState(m_frame.m_nPlayState, m_frame.m_nPlayKind, strName);
}

void CFrameMixerServices::SendToTapboard(int nCode, const QString& strText, DWORD dwWindows)
{
    m_frame.SendToTapboard(nCode, strText, static_cast<int>(dwWindows));
}

void CFrameMixerServices::SendServerState()
{
    m_frame.SendServerState();
}

void CFrameMixerServices::SetRenderEvent()
{
    m_frame.SetRenderEvent();
}

void CFrameMixerServices::ShowErrorBox(const QString& strText)
{
    m_frame.statusBar()->showMessage(strText);
    CMixerFrameServices::ShowErrorBox(strText);
}

QString CFrameMixerServices::GetComPorts() const
{
    return m_frame.m_strComPorts;
}
