// What the frame keeps of a run when it closes: the panel settings and, unless it is minimised and
// when positions are saved at all, where its windows were. Also the size, move and minimise
// tracking that feeds it.
#include <QCloseEvent>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "library/hosts/BackgroundView.h"
#include "library/hosts/SublistView.h"
#include "library/recording/RecordingView.h"
#include "lists/PlaylistView.h"
#include "lists/SongList.h"
#include "mainframe/views/CloudView.h"
#include "mainframe/MainFrame.h"
#include "remote/companions/CompanionMessages.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/IniFile.h"
#include "shell/Log.h"

// Runs from SaveFrameSettings while the views still exist. A view that was not made is skipped,
// which leaves its entry from an earlier run as it was. Some views have their current list file
// written here under their own key, the others save themselves.
void CMainFrame::SaveViewSettings(CIniFile& ini)
{
    // The docked bars, then every list's own file, in the order the next start reads them back.
    ini.WriteString(QStringLiteral("DockBarState"), QStringLiteral("State"),
                    QString::fromLatin1(saveState().toBase64()));
    const QString ll = QStringLiteral("ListLoadFile");
    SaveBrowserState(ini);
    // The view can exist without a current list, so both are tested before the file name is read.
    if (m_pBackgroundView && m_pBackgroundView->GetCurrentList())
        ini.WriteString(ll, QStringLiteral("CBackgroundView"),
                        m_pBackgroundView->GetCurrentList()->List().GetListFileName());
    if (m_pPictureView)
        ini.WriteString(ll, QStringLiteral("CPicListView"), m_pPictureView->Pictures().GetCurrentListFile());
    if (m_pMessageView)
        m_pMessageView->SaveSettings();
    if (m_pAdvertiseView)
        ini.WriteString(ll, QStringLiteral("CAdvListView"), m_pAdvertiseView->Adverts().GetCurrentListFile());
    if (m_pSublistView)
        m_pSublistView->SaveListSettings();
    if (m_pRecordingView)
        m_pRecordingView->SaveRecordList();
    if (m_pCloudViewKca)
        m_pCloudViewKca->SaveSettings();
    if (m_pCloudViewPtk)
        m_pCloudViewPtk->SaveSettings();
}

// Works in two stages: views and panel settings are written on each close, window positions only
// past the check further down. Anything that must be kept regardless of the window's state belongs
// above that check.
void CMainFrame::SaveFrameSettings(CIniFile& ini)
{
    // Lives until the function is left, by the early return too, so it spans the views' writes as
    // well as the ones here.
    CIniWriteBatch batch(ini.GetPath());
    SaveViewSettings(ini);
    if (m_pPlaylistView)
        m_pPlaylistView->SaveListSettings();
    ini.WriteInt(QStringLiteral("Tools"), QStringLiteral("bRemoteButton"), m_panel.GetRemoteButton());
    const QString pc = QStringLiteral("PanelControl");
    // OnActivateApp looks up several of these key names at the next start. Any value written here,
    // even 0, counts there as the user's choice and holds back the default, so a key renamed here
    // must be renamed there too.
    ini.WriteInt(pc, QStringLiteral("bShowFileBrowser"), m_bShowFileBrowser);
    ini.WriteInt(pc, QStringLiteral("bShowScreen"), m_panel.GetShowScreen());
    ini.WriteInt(pc, QStringLiteral("bToggleBackG"), m_panel.GetBackgroundMode());
    ini.WriteInt(pc, QStringLiteral("bToggleForeG"), m_panel.GetForeground());
    ini.WriteInt(pc, QStringLiteral("bTogglePlayMode"), m_panel.GetSinglePlay());
    ini.WriteInt(pc, QStringLiteral("bZoomFilter"), m_panel.GetZoomFilter());
    ini.WriteInt(pc, QStringLiteral("nVolumePos"), m_panel.GetVolumePos(0));
    ini.WriteInt(pc, QStringLiteral("nVolumeMute"), m_panel.GetVolumeMute());
    ini.WriteInt(pc, QStringLiteral("nVocalPos"), m_panel.GetVocalPos());
    ini.WriteInt(pc, QStringLiteral("nControlLight"), m_panel.GetControlLight());
    // Index 1 is the interlude's volume and index 0 above the main one, the same numbering
    // OnActivateApp uses with VolumeLevel.
    ini.WriteInt(pc, QStringLiteral("nInterludePos"), m_panel.GetVolumePos(1));
    ini.WriteInt(pc, QStringLiteral("nInterludeMute"), m_panel.GetInterludeMute());
    const QString st = QStringLiteral("Settings");
    ini.WriteInt(st, QStringLiteral("RemoconButton"), m_panel.GetRemoconButton());
    ini.WriteInt(st, QStringLiteral("RemoconBasicButton"), m_panel.GetRemoconBasicButton());
    ini.WriteInt(st, QStringLiteral("ReserveDisplay"), m_bReserveDisplay);
    ini.WriteString(st, QStringLiteral("StandbyTitle"), m_utilities.GetStandbyTitle());
    ini.WriteString(st, QStringLiteral("SelectTitle"), m_strSelectTitle);

    // A missing SavePosition reads as 0, so positions are kept only when it was switched on.
    // Returning here leaves the placement of an earlier run standing, and skips the karaoke
    // screen's position and the splitters as well.
    if (m_bMinimized || ini.GetInt(st, QStringLiteral("SavePosition"), 0) == 0)
        return;
    // Qt's geometry() leaves out the title bar and borders. For a maximised window it is the
    // maximised area, so these four values then differ from the Wnd ones below.
    const QRect g = geometry();
    const QString fr = QStringLiteral("CMainFrame\\Frame");
    ini.WriteInt(fr, QStringLiteral("nLeft"), g.left());
    ini.WriteInt(fr, QStringLiteral("nTop"), g.top());
    ini.WriteInt(fr, QStringLiteral("nWidth"), g.width());
    ini.WriteInt(fr, QStringLiteral("nHeight"), g.height());
    // A maximised window stores the rectangle it would return to; storing the maximised one would
    // lose the user's normal size.
    const QRect n = isMaximized() ? normalGeometry() : g;
    ScreenPlacement wp;
    wp.nShowCmd = isMaximized() ? 3 : 1;
    // Right and bottom are one past the last pixel, as Windows rectangles have them. With left 100
    // and width 800 the right edge is 900, whereas QRect::right() would give 899.
    wp.rcNormal = {n.left(), n.top(), n.left() + n.width(), n.top() + n.height()};
    const QString mf = QStringLiteral("CMainFrame");
    ini.WriteString(mf, QStringLiteral("WP"), EncodePlacementStruct(wp));
    ini.WriteInt(mf, QStringLiteral("WndStatus"), static_cast<int>(wp.nShowCmd));
    ini.WriteInt(mf, QStringLiteral("WndTop"), n.top());
    ini.WriteInt(mf, QStringLiteral("WndLeft"), n.left());
    ini.WriteInt(mf, QStringLiteral("WndBottom"), n.top() + n.height());
    ini.WriteInt(mf, QStringLiteral("WndRight"), n.left() + n.width());
    if (QScreen* pScreen = screen())
        ini.WriteString(mf, QStringLiteral("WndName"), pScreen->name());
    if (m_pDrawScreen)
        m_pDrawScreen->SavePosition();
    SaveSplitterState();
}

// The order matters: inputs, playback and timers stop first, then the settings are saved, and only
// then do the views go, because saving asks them for their lists. The event is not refused here,
// so a close that gets this far runs through.
void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    PrintMessage("CMainFrame::OnClose\n");
    // The inputs close first: no phone or touch list acts on a frame that is going.
    StopRemote();
    if (m_nPlayState != 0)
        StopSoundFile(100, 0);
    KillTimer(TIMER_QUARTER);
    KillTimer(TIMER_LOAD);
    KillTimer(TIMER_DRIVES);
    if (CCompanionMessages* pRemote = EnabledRemoteControl())
        pRemote->SendRemotePowerOff();
    DropServerSocket();
    // Without a settings file nothing is kept, but the close goes on.
    if (CIniFile* pIni = GetAppIniFile())
        SaveFrameSettings(*pIni);
    DestroyLibraryViews();
    // The karaoke screen is a window of its own: it goes with the frame, so the run can end.
    if (m_pDrawScreen) {
        // The frame lets go of the screen layers before the window is hidden. The screen object
        // itself is not deleted here.
        SetScreen(nullptr);
        m_pDrawScreen->hide();
    }
    QMainWindow::closeEvent(pEvent);
}

// Called from changeEvent each time the window gains or loses activation, but does its work only
// at the first gain. A loss before that returns without using up the one run.
void CMainFrame::OnActivateApp(bool bActive)
{
    if (!bActive || m_bActivatedOnce)
        return;
    // Set before the work, so an activation change raised while the panel is being set up does not
    // start it a second time.
    m_bActivatedOnce = true;
    // The panel starts with the file browser and the screen shown, the picture background, the
    // foreground layer and both volumes at 50 -- unless the last close kept the user's own choice,
    // which a user expects back. The MIDI panel always starts off: no song plays yet.
    const CIniFile* pIni = GetAppIniFile();
    const QString pc = QStringLiteral("PanelControl");
    // A missing or blank entry counts as unsaved, while a stored "0" counts as saved: a user who
    // closed with the screen off gets no default. With no settings file everything is unsaved, and
    // the pointer test comes first so that it is never read through null.
    auto unsaved = [&](const char* szKey) {
        return !pIni || pIni->ReadString(pc, QString::fromLatin1(szKey)).trimmed().isEmpty();
    };
    if (unsaved("bShowFileBrowser") && !m_bShowFileBrowser) {
        m_bShowFileBrowser = 1;
        ApplyFileBrowserRow();
    }
    if (unsaved("bShowScreen"))
        m_panel.SetShowScreen(1);
    if (unsaved("bToggleBackG"))
        m_panel.SetBackgroundMode(1);
    if (unsaved("bToggleForeG"))
        m_panel.SetForeground(1);
    if (unsaved("nVolumePos"))
        m_panel.VolumeLevel(0) = 50;
    if (unsaved("nInterludePos"))
        m_panel.VolumeLevel(1) = 50;
    m_panel.SetMidiPanel(0);
    // Comes last, so that the panel shows the values just settled.
    ShowPanelStates();
    PrintMessage("CMainFrame::OnActivateApp() 1.START OK\n");
}

// Keeps m_bMinimized in step with the window, which SaveFrameSettings relies on when it decides
// about positions. All events still go on to the base class.
void CMainFrame::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::WindowStateChange)
        m_bMinimized = isMinimized() ? 1 : 0;
    else if (pEvent->type() == QEvent::ActivationChange)
        OnActivateApp(isActiveWindow());
    QMainWindow::changeEvent(pEvent);
}

void CMainFrame::resizeEvent(QResizeEvent* pEvent)
{
    QMainWindow::resizeEvent(pEvent);
    // Size events can arrive while the frame is still being built; they start no redraw. Later
    // ones set the count back to 6 each time, so dragging an edge keeps restarting it.
    if (m_bCreated) {
        m_nRedrawCountdown = 6;
        SetTimer(TIMER_REDRAW, 50);
    }
}

void CMainFrame::moveEvent(QMoveEvent* pEvent)
{
    QMainWindow::moveEvent(pEvent);
    // Shares the count and timer with resizeEvent, so dragging the left edge, which both moves and
    // resizes the window, leaves one redraw countdown and not two.
    if (m_bCreated) {
        m_nRedrawCountdown = 6;
        SetTimer(TIMER_REDRAW, 50);
    }
}
