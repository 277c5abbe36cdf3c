// The Tools menu: the preferences, the serial port, the mixer link, the song counter and the
// user manual, each behind the settings password; what the frame applies after each dialog's OK;
// the basic-remote key filter and the remote-button writer.
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include "browser/tree/DirTreeView.h"
#include "browser/views/ExplorerView.h"
#include "disc/tools/FileDialogs.h"
#include "engines/midi/AudioManager.h"
#include "library/hosts/ServerView.h"
#include "library/recording/RecordingView.h"
#include "lists/PlaylistView.h"
#include "lists/SongList.h"
#include "browser/views/DirectoryView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/adapters/FrameSettingsServices.h"
#include "mainframe/remote/FrameRemote.h"
#include "screen/d3d/DrawSecondary.h"
#include "settings/mixer/MixerProperty.h"
#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/PanelDialog.h"
#include "settings/mixer/MixerView.h"
#include "settings/prefs/Preferences.h"
#include "settings/prefs/PrefsAppLink.h"
#include "settings/prefs/PrefsSettings.h"
#include "settings/prefs/SerialDialog.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/PasswordDigest.h"

// Each entry only calls its handler, and the handler asks for the setting password itself, so the
// check also holds when a handler is reached another way. A new entry needs the same check at the
// top of its own handler.
void CMainFrame::CreateToolsMenu()
{
    QMenu* pTools = menuBar()->addMenu(QStringLiteral("&Tools"));
    pTools->addAction(QStringLiteral("Setting"), this, [this] { OnSettings(); });
    pTools->addAction(QStringLiteral("Serial"), this, [this] { OnSerialSettings(); });
    pTools->addAction(QStringLiteral("Mixer"), this, [this] { OnMixerSettings(); });
    pTools->addAction(QStringLiteral("Songs"), this, [this] { OnSongCounter(); });
}

// Appends to the menu the caller owns and closes with a separator, so whatever the caller adds
// next stands apart. None of these three asks for the setting password.
void CMainFrame::AddHelpPageCommands(QMenu* pHelp)
{
    pHelp->addAction(QStringLiteral("Online User Manual"), this, [this] { ShowWebPage(1); });
    pHelp->addAction(QStringLiteral("User Manual"), this, [this] { OnUserManual(); });
    pHelp->addAction(QStringLiteral("Online Remote Support"), this, [this] { ShowWebPage(2); });
    pHelp->addSeparator();
}

// Page 1 is the help page and 2 the service page; every other number falls through to the manual,
// which is how OnUserManual gets there with 0. The upper view and the tree node are switched
// first, so they change even when there is no explorer view to fill.
void CMainFrame::ShowWebPage(int nPage)
{
    ShowUpperView(4);
    if (m_pDirTreeView)
        m_pDirTreeView->SelectKaraokeNode(4);
    if (!m_pExplorerView)
        return;
    if (nPage == 1)
        m_pExplorerView->ShowHelpPage();
    else if (nPage == 2)
        m_pExplorerView->ShowServicePage();
    else
        m_pExplorerView->ShowManual();
}

void CMainFrame::OnViewPanelBar()
{
    if (m_pControlDock)
        m_pControlDock->setVisible(!m_pControlDock->isVisible());
}

// The status bar and the log take the text before anything else, so it is kept whichever way out
// is taken below. The box is modal: the caller goes on only after it is closed, while the event
// loop keeps running.
void CMainFrame::ShowMessageBox(const QString& strText)
{
    statusBar()->showMessage(strText);
    PrintMessage("MessageBox : %s\n", qUtf8Printable(strText));
    // A handler set in the app replaces the box altogether, on every platform, and the method
    // returns without showing one.
    if (CTunedeckApp* pApp = TheApp(); pApp && pApp->m_fnMessageBox) {
        pApp->m_fnMessageBox(strText);
        return;
    }
    // Without a screen nobody could answer a box: the status bar and the log keep the text.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
        QGuiApplication::platformName() != QLatin1String("minimal"))
        QMessageBox::information(this, windowTitle(), strText);
}

// Only the Yes button gives true; closing the box or pressing Escape counts as No.
bool CMainFrame::AskYesNo(const QString& strText)
{
    return QMessageBox::question(this, windowTitle(), strText, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Built when first needed and then reused, so all the settings dialogs work through the same
// object.
CFrameSettingsServices& CMainFrame::SettingsServices()
{
    if (!m_pSettingsServices)
        m_pSettingsServices = std::make_unique<CFrameSettingsServices>(*this);
    return *m_pSettingsServices;
}

// One try per call. Cancelling gives false silently, a wrong code gives false after a message, and
// the callers then leave without opening their dialog. It also gives true when there is no code to
// ask for.
bool CMainFrame::CheckSettingPassword()
{
    CTunedeckApp* pApp = TheApp();
    // Only a four-character password guards the settings; it is kept as a digest.
    if (!pApp || !IsStoredFourCharacterCode(pApp->m_strSettingPassword))
        return true;
    CFilePassword dlg(CFilePassword::MODE_SETTING, this);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (!PasswordMatches(pApp->m_strSettingPassword, dlg.m_strCode)) {
        ShowMessageBox(QStringLiteral("Correct password required."));
        return false;
    }
    return true;
}

// With the basic remote switched off every code passes unchanged. With it on, only the listed
// codes do and the rest come back as 0: 37 lies in 36..41 and stays 37, while 42 becomes 0.
int CMainFrame::FilterLockedKey(int nCode) const
{
    if (!m_panel.GetRemoconBasicButton())
        return nCode;
    // This is a list of what passes, so a new key code stays blocked in basic mode until it is
    // added here.
    const bool bPasses = nCode == 3 || nCode == 4 || (nCode >= 6 && nCode <= 8) || nCode == 13 ||
                         (nCode >= 36 && nCode <= 41) || nCode == 44 || nCode == 45 || (nCode >= 50 && nCode <= 59) ||
                         (nCode >= 92 && nCode <= 94) || nCode == 98 || nCode == 99 || nCode == 101 || nCode == 103;
    return bPasses ? nCode : 0;
}

// Fills s from the file, the app and the frame, lets the pages edit it, then stores it and hands
// it to every holder. Most of the costly restarts compare s with the copy taken before the dialog,
// so an OK without changes leaves the sound device, the MIDI device and the queue alone.
void CMainFrame::OnSettings()
{
    CTunedeckApp* pApp = TheApp();
    CIniFile* pIni = GetAppIniFile();
    if (!pApp || !pIni)
        return;
    // Raised before the password prompt and held until everything is applied. Every return from
    // here on has to lower it again.
    m_bEditFocus = true;
    if (!CheckSettingPassword()) {
        m_bEditFocus = false;
        return;
    }
    CPrefsSettings s;
    s.Read(*pIni);
    LoadPrefsFromApp(s, *pApp);
    // The driver rows must be the ones in use, since they are compared after the dialog. If the
    // file said 0 while row 2 was running, an untouched page would look like a change of driver.
    s.m_nSoundDriverIndex = m_devices.SoundDriverIndex();
    s.m_nCaptureDriverIndex = m_devices.CaptureDriverIndex();
    s.m_nWebcamDriverIndex = m_devices.WebcamDriverIndex();
    s.m_nMidiDriverIndex = m_panel.GetMidiDriverIndex();
    // The pages start from what the frame holds now, not from what the file held at start.
    s.m_bZoomFilter = m_panel.GetZoomFilter();
    s.m_bRemoconButton = m_panel.GetRemoconButton();
    s.m_bRemoconBasicButton = m_panel.GetRemoconBasicButton();
    s.m_bReserveDisplay = m_bReserveDisplay;
    s.m_strStandbyTitle = m_utilities.GetStandbyTitle();
    s.m_strSelectTitle = m_strSelectTitle;
    s.m_bRequest = m_bRequest;
    // The web back end may have switched its karaoke mode in the file; the page passes it through.
    s.m_bWebKaraokeMode = pIni->GetInt(QStringLiteral("Settings"), QStringLiteral("bWebKaraokeMode"), 1);
    // Taken after the last field is filled and before the pages open. A field set in s after this
    // point would count as a change made by the user.
    const CPrefsSettings before = s;
    // Not on the pages, but it may have been switched meanwhile.
    const int bStreamingBefore = pApp->m_bEnableStreaming;
    int nAccepted = 0;
    {
        CPreferences prefs(s, SettingsServices().Prefs(), this);
        nAccepted = prefs.DoModal();
    }
    // The General page stores the setting password the moment it is confirmed, Cancel or not.
    pApp->m_strSettingPassword = s.m_strSettingPassword;
    // On Cancel the other edits vanish with the local s; nothing has been written or applied yet.
    if (nAccepted != QDialog::Accepted) {
        m_bEditFocus = false;
        return;
    }
    // The settings are stored before anything is applied, so a failure below keeps them.
    s.Write(*pIni);
    pIni->WriteInt(QStringLiteral("Settings"), QStringLiteral("bEnableStreaming"), pApp->m_bEnableStreaming);
    // Every holder takes the new values now: what the close writes back is what was confirmed here.
    StorePrefsToApp(s, *pApp);
    ReadPrefsSettings();
    // The view loads from the ini object, so this has to follow s.Write or it would pick up the
    // old values.
    if (m_pExplorerView)
        m_pExplorerView->LoadSettings(*pIni);
    pApp->CopyHistoryToDesktop();
    // Playback stops and the stacked sources are dropped before the device is set up again, so
    // nothing opened under the old driver is carried over. A failure is only reported, and the
    // remaining settings are still applied.
    if (s.m_nSoundDriverIndex != before.m_nSoundDriverIndex ||
        s.m_nCaptureDriverIndex != before.m_nCaptureDriverIndex) {
        if (m_nPlayState != 0)
            StopSoundFile(100, 0);
        // The work is done in the condition: it pops until PopMediaSource returns zero or less.
        while (PopMediaSource() > 0) {}
        if (FAILED(InitDirectSound(QString())))
            ShowMessageBox(QStringLiteral("ERROR: InitDirectSound"));
    }
    if (s.m_nMidiDriverIndex != before.m_nMidiDriverIndex && m_pAudioManager)
        SelectMidiDriver(s.m_nMidiDriverIndex);
    if (m_pDirTreeView) {
        m_pDirTreeView->ShowAdvertisementNode(pApp->m_bAdvertisement);
        if (pApp->m_bAdvertisement) {
            const QString strFile = pIni->ReadString(QStringLiteral("ListLoadFile"), QStringLiteral("CAdvListView"));
            if (!strFile.isEmpty())
                m_pDirTreeView->SelectPath(QStringLiteral("ZEMO Karaoke/Advertisement/") + strFile);
            m_pDirTreeView->SelectKaraokeNode(7);
        }
    }
    // Switching requests either on or off empties the queue. The count is read after the deletion,
    // so the clients are told the emptied list's size.
    if (s.m_bRequest != before.m_bRequest && m_pQueueList) {
        m_pQueueList->DeleteAllItems();
        NotifyClientCommand(QStringLiteral("Request"), -1);
        DpfServerUpdateKey(1, 0, m_pQueueList->GetItemCount());
    }
    // The lists ask the frame whether requests are on.
    m_bRequest = s.m_bRequest;
    if (s.m_bEnableRecord != before.m_bEnableRecord && m_pControlPane && m_pControlPane->GetPanel())
        m_pControlPane->GetPanel()->SetRecordMode(s.m_bEnableRecord);
    // Runs on each OK, not only when the switch has changed.
    if (!pApp->m_bEnableLightAuto)
        m_panel.SetControlLight(0);
    // The first flag covers the server and streaming switches, the second the address and port.
    // The call is made even when both are false.
    RestartWebBackendAfterSettings(s.m_bEnableWebServer != before.m_bEnableWebServer ||
                                       pApp->m_bEnableStreaming != bStreamingBefore,
                                   s.m_strLocalHost != before.m_strLocalHost ||
                                       s.m_strLocalPort != before.m_strLocalPort);
    // The secondary screen follows its switch.
    if (s.m_bEnableSecondary && !m_pDrawSecondary)
        InitScreenExtras();
    else if (!s.m_bEnableSecondary && m_pDrawSecondary)
        m_pDrawSecondary.reset();
    if (s.m_nTreeItemHeight != before.m_nTreeItemHeight || s.m_nListItemHeight != before.m_nListItemHeight ||
        s.m_nTreeItemHeight2 != before.m_nTreeItemHeight2 || s.m_nListItemHeight2 != before.m_nListItemHeight2)
        RefreshListFonts();
    RebuildSongIndexAfterSettings(before, s);
    RestartChangedCompanions(before, s);
    // The staff call reads its host again.
    if (m_pRemote) {
        m_pRemote->LocalLinks().CloseRoomSocket();
        m_pRemote->LocalLinks().ConnectRoomSocket(QString());
    }
    ListServices().SelectVirtualFolder(0, QString());
    SetRenderEvent();
    if (m_pRemote) {
        m_pRemote->WebSender().SendWebConnectState();
        m_pRemote->WebSender().SendWebMixerState("");
    }
    // Flag 3 addresses both touch-list windows, and each may take up to 1000 ms to answer, so
    // these three sends can hold the frame for about six seconds if both hang. They come last so
    // that they carry the new values.
    SendToTapboard(1007, FormatDeviceState(m_nPlayState, m_song.GetPlayKind(), QStringLiteral("ToolSetting")), 3);
    SendToTapboard(1007, QStringLiteral(";StandbyTitle(") + m_utilities.GetStandbyTitle() + u')', 3);
    SendToTapboard(1007, QStringLiteral(";SelectNumber(") + m_strSelectTitle + u')', 3);
    SendServerState();
    if (m_pRecordingView)
        m_pRecordingView->UpdateRecordState();
    RefreshPanelViews();
    m_bEditFocus = false;
}

void CMainFrame::OnSerialSettings()
{
    if (!CheckSettingPassword())
        return;
    CSerialDialog dlg(SettingsServices().Comm(), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Must precede the send below, because FormatDeviceState reports the bill and credit values
    // kept in m_comm.
    ReadCommSettings();
    SetRenderEvent();
    SendToTapboard(1007, FormatDeviceState(m_nPlayState, m_song.GetPlayKind(), QStringLiteral("Serial")), 3);
    if (m_pRecordingView)
        m_pRecordingView->UpdateRecordState();
}

void CMainFrame::OnMixerSettings()
{
    if (!CheckSettingPassword() || !m_pMixerView)
        return;
    CMixerProperty sheet(m_pMixerView, m_strComPorts, this);
    if (sheet.exec() != QDialog::Accepted)
        return;
    // The link is reopened first, so the web clients, the touch lists and the server hear about
    // the new link and not the old one.
    ReopenMixer();
    SetRenderEvent();
    SendWebMixerState("dialog");
    // The tag matters here: FormatDeviceState writes 1 as the second Mixer field only for "Mixer",
    // and 0 for the tags the other dialogs send.
    SendToTapboard(1007, FormatDeviceState(m_nPlayState, m_song.GetPlayKind(), QStringLiteral("Mixer")), 3);
    SendServerState();
    if (m_pRecordingView)
        m_pRecordingView->UpdateRecordState();
}

// Drops the running link before opening one from the stored settings; a non-zero result from
// OpenFromSettings is taken as no link. Only bit 0 of g_nEnableButtons is touched: 6 becomes 7
// with no link and a control port, and 7 goes back to 6 otherwise.
void CMainFrame::ReopenMixer()
{
    extern int g_nEnableButtons;
    if (!m_pMixerView)
        return;
    m_pMixerView->ResetLink();
    const bool bNone = m_pMixerView->OpenFromSettings() != 0;
    // Comes before the test below, which needs the current bControlPort.
    ReadCommSettings();
    // The disc button follows the control port only while no mixer link runs.
    if (bNone && m_comm.bControlPort)
        g_nEnableButtons |= 1;
    else
        g_nEnableButtons &= ~1;
}

void CMainFrame::OnSongCounter()
{
    if (!CheckSettingPassword())
        return;
    CSongDialog dlg(SettingsServices().Comm(), this);
    // The result is not looked at, since the frame applies nothing afterwards either way.
    dlg.exec();
}

void CMainFrame::OnUserManual()
{
    ShowWebPage(0);
}

void CMainFrame::RefreshListFonts()
{
    // The lists take their row heights from the settings when they lay out again.
    ApplyFileListRowHeight();
    if (m_pDirTreeView)
        m_pDirTreeView->ApplyItemHeight();
    // The casts give the list one element type, and views that do not exist are skipped. update()
    // only schedules a repaint, so the painting happens after control returns to the event loop.
    for (QWidget* p : {static_cast<QWidget*>(m_pPlaylistView), static_cast<QWidget*>(m_pServerView),
                       static_cast<QWidget*>(m_pDirectoryView), static_cast<QWidget*>(m_pDirTreeView)})
        if (p)
            p->update();
}
