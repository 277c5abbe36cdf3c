// Help's update and restart commands: the online self-update from the maker's update lists, the
// restart of the player, and the restarts of the reservation server, the camera streamer and the
// customer interface.
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "platform/DataRoot.h"
#include "platform/LocalBridge.h"
#include "remote/cloud/ServerSettings.h"
#include "remote/companions/CompanionPrograms.h"
#include "remote/update/AutoUpdater.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/CommandRunner.h"
#include "shell/Log.h"
#include "shell/ProcessHelpers.h"
#include "shell/TunedeckApp.h"
#include "shell/TunedeckAppCompanions.h"
#include "upgrader/UpgradeProcesses.h"

namespace {

// A window that will not go is given this many steps; the command never holds the frame without end.
constexpr int kMaxWindowWaitSteps = 10;

void WaitWhileWindowExists(const QString& strClass)
{
    for (int i = 0; i < kMaxWindowWaitSteps && platform::FindWindow(strClass); ++i)
        WaitServingMessages(CompanionWaitStep());
}

}  // namespace

void CMainFrame::AddHelpUpdateCommands(QMenu* pHelp)
{
    pHelp->addAction(QStringLiteral("User Manual Upgrade"), this, [this] { OnHelpUpdate(32850); });
    pHelp->addAction(QStringLiteral("Online Upgrade"), this, [this] { OnHelpUpdate(32835); });
    pHelp->addAction(QStringLiteral("Online Downgrade"), this, [this] { OnHelpUpdate(32818); });
    pHelp->addSeparator();
}

void CMainFrame::AddHelpRestartCommands(QMenu* pHelp)
{
    QAction* pTrellis = pHelp->addAction(QStringLiteral("Restart Trellis"), this, [this] { OnHelpRestartTrellis(); });
    QAction* pViewcast = pHelp->addAction(QStringLiteral("Restart Viewcast"), this,
                                          [this] { OnHelpRestartViewcast(); });
    QAction* pCustomer = pHelp->addAction(QStringLiteral("Restart Customer Interface"), this,
                                          [this] { OnHelpRestartCustomerInterface(); });
    connect(pHelp, &QMenu::aboutToShow, this, [pTrellis, pViewcast, pCustomer] {
        const CTunedeckApp* pApp = TheApp();
        const bool bServer = pApp && pApp->m_nServerMode != 0;
        pTrellis->setEnabled(bServer);
        pViewcast->setEnabled(bServer);
        pCustomer->setEnabled(pApp && ((pApp->m_nServerMode == 2 && pApp->m_bWebBrowser) || pApp->m_bTapboard));
    });
}

void CMainFrame::OnHelpUpdate(int nCommand)
{
    if (m_nPlayState != 0 && nCommand == 32835)
        StopSoundFile(116, 0);
    else if (m_nPlayState != 0 && nCommand == 32818)
        StopSoundFile(115, 0);
    if (!IsInternetReachable(TRUE)) {
        ShowMessageBox(QStringLiteral("Disconnected."));
        return;
    }
    const QString strList = nCommand == 32850   ? QStringLiteral("update-manual.ini")
                            : nCommand == 32835 ? QStringLiteral("update-last.ini")
                                                : QStringLiteral("update-copy.ini");
    const QString strFolder = GetUpdateRemotePath(QStringLiteral("Update"));
    ClearUpdateCache(strFolder, strList);
    if (nCommand == 32835)
        PrintMessage("OnHelpUpdateLast(%s)\n", qUtf8Printable(strList));
    else
        PrintMessage("OnHelpUpdate(%s)\n", qUtf8Printable(strList));

    CAutoUpdater updater;
    // The user asked for the update at this window: its questions are the frame's own boxes.
    updater.m_fnAskYesNo = [this](const QString& strTitle, const QString& strText) {
        return QMessageBox::question(this, strTitle, strText, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    updater.m_fnShowMessage = [this](const QString&, const QString& strText) { ShowMessageBox(strText); };
    const BOOL bCheck = nCommand == 32835 ? TRUE : FALSE;
    const BOOL bSilent = bCheck ? FALSE : TRUE;
    const CUpdateSite site{GetUpdateServerScheme(), GetUpdateServerName()};
    if (RunPatchwell(site, strFolder, strList, bCheck, bSilent, &updater)) {
        ShowMessageBox(QStringLiteral("Program up to date (") + GetFileVersionText(GetModulePath()) + u')');
        return;
    }
    if (CTunedeckApp* pApp = TheApp()) {
        if (pApp->m_bWebBrowser)
            pApp->CloseCustomerBrowser();
        pApp->CloseReservationServer();
    }
    // The update program takes over: the player gives it a moment, then goes.
    QTimer::singleShot(1000, this, [this] { PostMessage(WM_CLOSE, 0, 0); });
}

QString CMainFrame::RestartProgramPath() const
{
    return m_strRestartProgram.isEmpty() ? platform::ProgramFolder() + QStringLiteral("/KT420Mini")
                                         : m_strRestartProgram;
}

void CMainFrame::OnHelpRestart()
{
    const QString strProgram = RestartProgramPath();
    if (!QFileInfo(strProgram).isFile()) {
        PrintMessage("OnHelpRestart : %s is missing\n", qUtf8Printable(strProgram));
        return;
    }
    CTunedeckApp* pApp = TheApp();
    // A remote control that did not answer its last requests would hold the new run's port.
    if (m_pRemote && m_pRemote->CompanionMessages().m_nPendingRequests != 0) {
        const QStringList folders{platform::ProgramFolder()};
        if (IsProcessRunningExact(QStringLiteral("Padlink"), folders))
            KillProcessByNameExact(QStringLiteral("Padlink"), folders, 3000);
    }
    if (pApp && pApp->m_nServerMode != 0) {
        pApp->CloseReservationServer();
        ResetWebDataCache([this] {
            if (m_pRemote)
                m_pRemote->WebMedia().ClearUploadedMedia();
        });
    }
    PostMessage(WM_CLOSE, 0, 0);
    PrintMessage("OnHelpRestart, ShellExecuteEx (%s, %s)\n", "open", qUtf8Printable(strProgram));
    // The new run waits for this one's single-instance lock by its -restart switch.
    ShellExecuteProgram(strProgram, {QStringLiteral("-restart")}, QFileInfo(strProgram).absolutePath());
}

void CMainFrame::SendWebStatesAfterRestart()
{
    if (m_pDrawScreen)
        ForceForegroundWindow(m_pDrawScreen.get());
    if (m_pRemote) {
        m_pRemote->WebSender().SendWebConnectState();
        m_pRemote->WebSender().SendWebMixerState("");
    }
}

void CMainFrame::OnHelpRestartTrellis()
{
    CTunedeckApp* pApp = TheApp();
    if (pApp && pApp->m_nServerMode != 0) {
        pApp->CloseReservationServer();
        if (pApp->m_bServerStart) {
            WaitWhileWindowExists(ServerWindowClass(pApp->m_nServerMode));
            const QStringList folders{QFileInfo(ServerProgramPath(2)).absolutePath()};
            if (IsProcessRunningExact(QStringLiteral("Trellis"), folders))
                KillProcessByNameExact(QStringLiteral("Trellis"), folders, 3000);
            ResetWebDataCache([this] {
                if (m_pRemote)
                    m_pRemote->WebMedia().ClearUploadedMedia();
            });
            pApp->StartReservationServer();
        }
    }
    if (m_pRemote) {
        CServerWatchdog& watchdog = m_pRemote->Watchdog();
        watchdog.m_nHighLoadCount = 0;
        watchdog.m_nIdleCount = 0;
        watchdog.m_bRestarted = false;
    }
    SendWebStatesAfterRestart();
}

void CMainFrame::OnHelpRestartViewcast()
{
    CTunedeckApp* pApp = TheApp();
    if (pApp && m_pRemote && pApp->m_nServerMode != 0 && pApp->m_bTrellis && pApp->m_bCameraStreaming) {
        StopCameraStreamer(m_pRemote->Companions(), m_pRemote->m_streamer);
        WaitServingMessages(1000);
        StartCameraStreamer(*pApp, m_pRemote->Companions(), m_pRemote->m_streamer);
    }
    SendWebStatesAfterRestart();
}

void CMainFrame::OnHelpRestartCustomerInterface()
{
    CTunedeckApp* pApp = TheApp();
    if (!pApp)
        return;
    if (pApp->m_nServerMode == 2 && pApp->m_bWebBrowser) {
        pApp->CloseCustomerBrowser();
        WaitServingMessages(1000);
        pApp->StartCustomerBrowser();
    } else if (pApp->m_bTapboard) {
        pApp->CloseTapboards();
        if (HWND h = platform::FindWindow(QStringLiteral("ZemoTapboard1Class")))
            platform::PostMessage(h, WM_CLOSE, 0, 0);
        WaitWhileWindowExists(QStringLiteral("ZemoTapboardClass"));
        StartTapboard(*pApp);
    }
}

void CFrameWebServices::OnRestartProgram()
{
    m_frame.OnHelpRestart();
}

void CFrameWebServices::OnRestartViewcast()
{
    m_frame.OnHelpRestartViewcast();
}
