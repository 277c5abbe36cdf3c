// The window timers of the views: the file browser's drive list (3003) and, ten seconds after the
// start (5000), the advert auto start and the touch lists' first state lines; and, three seconds into
// a song (7100), the removal of the temporary copies of the songs before it.
#include "announce/AdvertiseView.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryTree.h"
#include "library/hosts/BackgroundView.h"
#include "mainframe/MainFrame.h"
#include "shell/Log.h"

void CMainFrame::OnViewTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == 3003) {
        // Volumes that came or went since the last look change the tree's "My Computer" nodes.
        if (m_pDirectoryTree && m_pDirectoryTree->Tree())
            m_pDirectoryTree->Tree()->UpdateDrives();
    } else if (nIDEvent == 7100) {
        // A copy that cannot be removed now stays listed and is tried again after the next song starts.
        KillTimer(7100);
        RemoveTemporarySongs();
    } else if (nIDEvent == 5000) {
        KillTimer(5000);
        CTunedeckApp* pApp = TheApp();
        const int bAdverts = pApp ? pApp->m_bAdvertisement : 0;
        PrintMessage("ADVERTISE : AutoStart %d, PlayMode %d\n", bAdverts, m_bSinglePlay);
        if (bAdverts && m_pAdvertiseView && !m_pAdvertiseView->m_bPlaying && m_pAdvertiseView->Adverts().GetItemCount() > 0)
            m_pAdvertiseView->OnPlay();
        const bool bInterlude = m_pBackgroundView && m_pBackgroundView->m_bAutoStart;
        PrintMessage("INTERLUDE : AutoStart %d, PlayMode %d\n", bInterlude ? 1 : 0, m_bSinglePlay);
        // Playing the interlude music itself belongs to the interlude road.
        SetRenderEvent();
        SendToTapboard(1007, FormatDeviceState(m_nPlayState, m_nPlayKind, QStringLiteral("Call")), 255);
        SendToTapboard(1007, QStringLiteral(";StandbyTitle(") + m_strStandbyTitle + u')', 255);
        SendToTapboard(1007, QStringLiteral(";SelectNumber(") + m_strSelectTitle + u')', 255);
    }
}
