/*
 * Default frame services: the update notice is posted only when a frame handle is set, and error
 * texts go to the log.
 */
#include "settings/mixer/MixerFrameServices.h"

#include "platform/Messages.h"
#include "settings/mixer/MixerMessages.h"
#include "shell/Log.h"

void CMixerFrameServices::PostMixerUpdate(int nParam)
{
    if (m_hFrame)
        platform::PostMessage(m_hFrame, WM_USER_THREAD_NOTIFY, MAKELONG(NOTIFY_MIXER_UPDATE, 0), nParam);
}

void CMixerFrameServices::ShowErrorBox(const QString& strText)
{
    PrintMessage("%s\n", qUtf8Printable(strText));
}

CMixerFrameServices& NullMixerFrameServices()
{
    // Callers share this one object, so SetFrame on it reaches them all.
    static CMixerFrameServices services;
    return services;
}
