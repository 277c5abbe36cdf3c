/*
 * Passes the file browser's requests on to the main window, or to the view that holds the list
 * concerned, and answers its questions from state the frame and the application object already
 * keep. Views are fetched from the frame at the moment of the call and tested for null, so a
 * request for a view that does not exist is dropped without an error. Opening a list and dropping
 * files both pick their target by a view index, and an index handled by both means the same view
 * in each.
 */
#include "mainframe/adapters/FrameBrowserServices.h"

#include <QCoreApplication>
#include <QStatusBar>

#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "library/hosts/BackgroundView.h"
#include "library/hosts/ServerView.h"
#include "library/hosts/SublistView.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "mainframe/MainFrame.h"

void CFrameBrowserServices::PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text)
{
    m_frame.ListServices().PostThreadNotify(nCase, nCode, lParam, text);
}

void CFrameBrowserServices::SelectExtraView(int nView)
{
    m_frame.SelectExtraView(nView);
}

void CFrameBrowserServices::ShowKaraokeView(int nIndex)
{
    m_frame.ShowUpperView(nIndex);
}

// Takes the offset as the extra view's number unchanged, so this and SelectExtraView reach the
// same frame call.
void CFrameBrowserServices::ShowLowerView(int nOffset)
{
    m_frame.SelectExtraView(nOffset);
}

void CFrameBrowserServices::OpenKaraokeList(int nIndex, const QString& strListFile, bool)
{
    switch (nIndex) {
    case 0:
        if (m_frame.GetPlaylistView() && m_frame.GetPlaylistView()->CurrentList())
            m_frame.GetPlaylistView()->CurrentList()->LoadListFile(strListFile);
        break;
    case 1:
        if (m_frame.GetPictureView())
            m_frame.GetPictureView()->Pictures().OpenListFile(strListFile);
        break;
    case 2:
        if (m_frame.GetMessageView())
            m_frame.GetMessageView()->Messages().OpenListFile(strListFile);
        break;
    // The background view, like the playlist view, works through a current list that may be null,
    // hence the second test before loading.
    case 5:
        if (m_frame.GetBackgroundView() && m_frame.GetBackgroundView()->GetCurrentList())
            m_frame.GetBackgroundView()->GetCurrentList()->LoadListFile(strListFile);
        break;
    case 7:
        if (m_frame.GetAdvertiseView())
            m_frame.GetAdvertiseView()->Adverts().OpenListFile(strListFile);
        break;
    default: break;
    }
    // Reached for every index, so index 3 loads nothing and the panel views are still refreshed.
    m_frame.RefreshPanelViews();
}

void CFrameBrowserServices::SelectPersonalPlaylist(int nTab)
{
    if (m_frame.GetSublistView())
        m_frame.GetSublistView()->SelectList(nTab);
}

void CFrameBrowserServices::DropOnLibrary(const QStringList& arrFiles)
{
    if (m_frame.GetServerView())
        m_frame.GetServerView()->AddSongFiles(arrFiles);
}

// Takes drops for indexes 0 to 2 only; 5 and 7, which OpenKaraokeList does serve, end in the
// default case and the files are ignored.
void CFrameBrowserServices::DropOnKaraokeView(int nIndex, const QStringList& arrFiles)
{
    switch (nIndex) {
    case 0:
        // The records a song list or the browser dragged go in as they are; other files by name.
        if (m_frame.GetPlaylistView() && m_frame.GetPlaylistView()->CurrentList())
            m_frame.GetPlaylistView()->CurrentList()->DropNames(arrFiles, true);
        break;
    case 1:
        if (m_frame.GetPictureView())
            m_frame.GetPictureView()->Pictures().AddFiles(false, arrFiles);
        break;
    case 2:
        if (m_frame.GetMessageView())
            m_frame.GetMessageView()->Messages().AddFiles(false, arrFiles);
        break;
    default: break;
    }
}

void CFrameBrowserServices::SetDragSource(const QString& strText, const std::vector<_ITEMINFO>& arrItems)
{
    m_frame.ListServices().SetDragSource(strText, arrItems);
}

void CFrameBrowserServices::SetStatusText(const QString& strText)
{
    m_frame.statusBar()->showMessage(strText);
}

void CFrameBrowserServices::OpenPlaylistFolder(int nList, const QString& strCommand)
{
    m_frame.ShowUpperView(0);
    CPlaylistView* pHost = m_frame.GetPlaylistView();
    if (!pHost)
        return;
    // A negative number keeps the list that is current. Selection has to come before the paste
    // below, which goes into whatever list is current by then.
    if (nList >= 0)
        pHost->SelectList(nList);
    if (strCommand == QLatin1String("^V") && pHost->CurrentList())
        pHost->CurrentList()->PasteFromClipboard();
}

bool CFrameBrowserServices::IsLowerRowShown() const
{
    return m_frame.IsFileBrowserShown();
}

void CFrameBrowserServices::PumpMessages()
{
    // Start-up lists the first folder before its own posted commands may run.
    if (m_frame.IsInStartupStage3())
        return;
    // Handles waiting events for about 5 ms at most. User input stays queued, so a click or key
    // press cannot start another browser action in the middle of the caller's work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
}

bool CFrameBrowserServices::InternetReachable()
{
    // The start's own answer: a listing never waits on a new probe.
    CTunedeckApp* pApp = TheApp();
    return pApp && pApp->m_bUpdateServerReachable != 0;
}
