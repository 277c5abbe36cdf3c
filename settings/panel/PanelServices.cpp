/*
 * Gives the frame services their two out-of-line defaults and one shared instance that has no
 * frame.
 */
#include "settings/panel/PanelServices.h"

#include "platform/Messages.h"
#include "settings/panel/PanelCommands.h"
#include "shell/TunedeckApp.h"

void CPanelFrameServices::PostPanelCommand(WORD nCode, LPARAM lParam)
{
    if (m_hFrame)
        platform::PostMessage(m_hFrame, WM_USER_THREAD_NOTIFY, panelcmd::PanelWParam(nCode), lParam);
}

bool CPanelFrameServices::IsLightAuto() const
{
    const CTunedeckApp* pApp = TheApp();
    return pApp ? pApp->m_bEnableLightAuto != 0 : true;
}

CPanelFrameServices& NullPanelFrameServices()
{
    // Its handle stays null unless SetFrame is called, but its levels and flags are shared by
    // every caller.
    static CPanelFrameServices services;
    return services;
}
