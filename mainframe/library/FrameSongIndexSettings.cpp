// The song index follows the server settings page: its key mode comes from "Exchange index with",
// and a change of that setting rebuilds the index for the touch lists (beside the window).
#include "mainframe/MainFrame.h"
#include "mainframe/adapters/FrameLibraryServices.h"
#include "library/hosts/ServerView.h"
#include "settings/prefs/PrefsSettings.h"
#include "shell/Log.h"
#include "shell/TunedeckApp.h"

bool CFrameServerServices::IsTouchInterfaceEnabled() const
{
    const CTunedeckApp* pApp = TheApp();
    return pApp && pApp->m_bTapboard != 0;
}

bool CFrameServerServices::IsStartTrellis() const
{
    const CTunedeckApp* pApp = TheApp();
    return pApp && pApp->m_bTrellis != 0;
}

int CFrameServerServices::GetExchangeIndexSetting() const
{
    const CTunedeckApp* pApp = TheApp();
    return pApp ? pApp->m_nIndexPosition : 0;
}

void CMainFrame::RebuildSongIndexAfterSettings(const CPrefsSettings& before, const CPrefsSettings& s)
{
    if (!s.m_bTapboard || s.m_nIndexPosition == before.m_nIndexPosition || !m_pServerView)
        return;
    m_pServerView->BuildSongIndex(TRUE, [this, nPosition = s.m_nIndexPosition](const QString& strIndex) {
        m_strServerIndexPath = m_pServerView->GetPlaylistIndexPath();
        PrintMessage("Song index rebuilt for the index position %d : %s\n", nPosition, qUtf8Printable(strIndex));
        SendToTapboard(1009, strIndex, 3);
    });
}
