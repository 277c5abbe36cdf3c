// The window timers of the views: the file browser's drive list (3003) and, three seconds into a
// song (7100), the removal of the temporary copies of the songs before it.
#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryTree.h"
#include "mainframe/MainFrame.h"

void CMainFrame::OnViewTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_DRIVES) {
        // Volumes that came or went since the last look change the tree's "My Computer" nodes.
        if (m_pDirectoryTree && m_pDirectoryTree->Tree())
            m_pDirectoryTree->Tree()->UpdateDrives();
    } else if (nIDEvent == TIMER_TEMP_SONGS) {
        // A copy that cannot be removed now stays listed and is tried again after the next song starts.
        KillTimer(TIMER_TEMP_SONGS);
        RemoveTemporarySongs();
    }
}
