#include "mainframe/adapters/FrameAnnounceViews.h"

#include <QStatusBar>

#include <algorithm>

#include "browser/tree/DirTreeView.h"
#include "announce/AdvList.h"
#include "announce/AdvertiseView.h"
#include "engines/capture/FrameGrabber.h"
#include "engines/video/VideoStream.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "shell/SongFileTags.h"
#include "shell/TunedeckApp.h"
#include "shell/Log.h"

CFrameAnnounceViews::CFrameAnnounceViews(CMainFrame& frame) : m_frame(frame), m_services(frame.GetSafeHwnd())
{
    m_services.m_nBackgroundMode = frame.GetBackgroundMode() > 0 ? frame.GetBackgroundMode() : BACKGROUND_PICTURES;
}

void CFrameAnnounceViews::StartAdvertMode()
{
    m_nAdvertCountdown = 0;
    m_bAdvertMode = true;
}

void CFrameAnnounceViews::StartSlideShow()
{
    m_nSlideCountdown = 0;
    m_bSlideShow = true;
}

void CFrameAnnounceViews::ShowNextSingers(const QString& strFrom)
{
    m_frame.ShowNextSingers(strFrom);
}

bool CFrameAnnounceViews::IsCallShowing() const
{
    return m_frame.ScreenState().m_arrTextBands[2].m_bActive != 0;
}

void CFrameAnnounceViews::SetCallCountdown(int nTicks)
{
    CTextBand& band = m_frame.ScreenState().m_arrTextBands[2];
    band.m_nCountdown = std::max(0, nTicks);
    band.m_bActive = band.m_nCountdown > 0 ? TRUE : FALSE;
    m_frame.SetRenderEvent();
}

void CFrameAnnounceViews::SelectSourcePath(const QString& strPath)
{
    if (CDirTreeView* pTree = m_frame.GetDirTreeView())
        pTree->SelectPath(strPath);
}

void CFrameAnnounceViews::PostThreadNotify(int nCase, int nCode, const QString& text)
{
    m_services.PostThreadNotify(nCase, nCode, text);
}

void CFrameAnnounceViews::ShowError(const QString& strText)
{
    m_frame.statusBar()->showMessage(strText);
    CAnnounceViewFrame::ShowError(strText);
}

// ---- resume positions ---------------------------------------------------------------------------

int CMainFrame::AdvertsReady() const
{
    const CTunedeckApp* pApp = TheApp();
    return pApp && pApp->m_bAdvertisement && m_pAdvertiseView && m_pAdvertiseView->Adverts().CountCheckedItems() > 0
               ? 1
               : 0;
}

void CMainFrame::SaveResumePositions(int bFlag)
{
    // An advert video is pending while it shows. Its own clock says where it is; the countdown of its
    // turn is the fallback, counted in whole seconds that have passed.
    const bool bAdvertVideo = m_nBackgroundKind == 2 && m_nBackgroundCountdown > 0 &&
                              IsVideoFileName(m_strBackgroundFile);
    if (AdvertsReady() && m_pAdvertiseView->m_bPlaying && bAdvertVideo && m_pAdvertiseView->m_bLastPosition) {
        // A video heard with its sound plays as the head of the song road, a silent one in the grabber;
        // either way the frame on the screen says where it is (the sound's clock runs behind it).
        const CFrameGrabber* pGrabber = m_screenExtras.GetBackgroundGrabber();
        const CMediaSource* pHeard = GetPlayKind() == 4 && GetPlayState() != 0 ? GetHead() : nullptr;
        const LONGLONG nShown = pHeard && pHeard->m_pVideo         ? pHeard->m_pVideo->GetPosition()
                                : pGrabber && pGrabber->Callback() ? pGrabber->Callback()->m_nSampleTime.load()
                                                                   : -1;
        const int nSecond = std::clamp(nShown >= 0 ? static_cast<int>(nShown / 100)
                                                   : (m_nBackgroundSeconds * 4 - m_nBackgroundCountdown) / 4,
                                       0, 0x3FFF);
        m_strPendingBackground = m_strBackgroundFile;
        m_nPendingBackground = std::clamp(m_nBackgroundSeconds, 1, 0x7FFF) << 16 | nSecond << 2;
        PrintMessage("SaveResumePositions : %s goes on at %d s\n", qUtf8Printable(m_strBackgroundFile), nSecond);
    }
    if (bFlag)
        RememberInterludePosition();
}
