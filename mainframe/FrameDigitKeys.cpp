// A digit typed anywhere in the window jumps to that number in the list the panel shows: the
// picture or message list, a play list, the personal play list or the library ("My Server").
#include <QKeyEvent>

#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "library/hosts/ServerView.h"
#include "library/hosts/SublistView.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"

bool CMainFrame::RouteDigitKey(QChar chDigit)
{
    if (!chDigit.isDigit() || !m_pRightSplitter)
        return false;
    switch (m_nPanelMode) {
    case 1:
        if (m_pPictureView && m_pPictureView->Pictures().GetItemCount() > 0)
            m_pPictureView->List()->BeginNumberEntry(chDigit);
        return true;
    case 2:
        if (m_pMessageView && m_pMessageView->Messages().GetItemCount() > 0)
            m_pMessageView->List()->BeginNumberEntry(chDigit);
        return true;
    case 0: break;
    default: return false;
    }
    // The play lists: with the reservation server linked, numbers are the library's.
    auto serverEntry = [this, chDigit] {
        if (m_pServerView)
            m_pServerView->BeginNumberEntry(chDigit);
        return true;
    };
    if (IsServerConnected()) {
        SelectExtraView(3);
        return serverEntry();
    }
    if (m_pPlaylistView && m_pPlaylistView->CurrentTab() < CPlaylistView::kPlaylistCount) {
        if (CRevListView* pList = m_pPlaylistView->CurrentList())
            pList->BeginJumpToNumber(QString(chDigit));
        return true;
    }
    switch (m_nLowerViewId - m_nDirectoryViewId) {
    case 3: return serverEntry();
    case 1:
        if (m_pSublistView && m_pSublistView->GetCurrentList() &&
            m_pSublistView->GetCurrentList()->List().GetItemCount() > 0)
            m_pSublistView->GetCurrentList()->BeginJumpToNumber(QString(chDigit));
        return true;
    default: return false;
    }
}
