// What the preferences' OK restarts: the web back end and the server companion when their address
// or switch changed, then the camera streamer, and the customer browser or the touch lists.
#include "mainframe/MainFrame.h"
#include "mainframe/remote/FrameRemote.h"
#include "remote/companions/CompanionPrograms.h"
#include "remote/websocket/WebSocketThread.h"
#include "screen/d3d/DrawScreen.h"
#include "settings/prefs/PrefsSettings.h"
#include "shell/Log.h"
#include "shell/TunedeckApp.h"
#include "shell/TunedeckAppCompanions.h"

void CMainFrame::RestartWebBackendAfterSettings(bool bSwitchesChanged, bool bAddressChanged)
{
    CTunedeckApp* pApp = TheApp();
    if (!pApp)
        return;
    // The back end listens on the address of the settings: a new address while it runs starts it
    // again there, or the phones and the link would knock at the old one.
    if (!bSwitchesChanged && !(bAddressChanged && (pApp->m_pWebRedirector || pApp->m_bEnableWebServer)))
        return;
    pApp->StopWebBackend();
    if (pApp->m_bEnableWebServer) {
        WaitServingMessages(CompanionWaitStep());
        if (!StartWebBackend(*pApp))
            PrintMessage("CMainFrame : the web back end is not running (no usable node)\n");
    }
    PrintMessage("CMainFrame : web back end %s after the settings (streaming %d)\n",
                 pApp->m_pWebRedirector ? "running" : "stopped", pApp->m_bEnableStreaming);
    UpdateCaptureRegion();
}

void CMainFrame::RestartChangedCompanions(const CPrefsSettings& before, const CPrefsSettings& s)
{
    CTunedeckApp* pApp = TheApp();
    if (!pApp)
        return;
    const bool bAddressChanged = s.m_strLocalHost != before.m_strLocalHost || s.m_strLocalPort != before.m_strLocalPort;
    const bool bCaptureChanged = s.m_bSmallWindow != before.m_bSmallWindow;
    bool bServerRestarted = false;
    if (bAddressChanged || bCaptureChanged || s.m_bTrellis != before.m_bTrellis) {
        if (before.m_bTrellis) {
            pApp->CloseReservationServer();
            // A window that will not go is left after ten more waits rather than holding the frame.
            const QString strClass = pApp->m_nServerMode == 2 ? QStringLiteral("KT420MiniServerClassName")
                                                              : QStringLiteral("ZemoRsvSysClass2");
            for (int i = 0; i < 10 && platform::FindWindow(strClass); ++i)
                WaitServingMessages(CompanionWaitStep());
        }
        if (m_pRemote && m_pRemote->WebSocketThread())
            m_pRemote->WebSocketThread()->SetServerUrl(pApp->m_strLocalHost, pApp->m_strLocalPort);
        // The Queue's requests to the back end go to the new address as well.
        if (m_pRemote) {
            m_pRemote->WebQueue().m_strLocalHost = pApp->m_strLocalHost;
            m_pRemote->WebQueue().m_strLocalPort = pApp->m_strLocalPort;
        }
        pApp->LoadServerSettings(0);
        if (pApp->m_bServerStart)
            pApp->StartReservationServer();
        else
            pApp->CloseReservationServer();
        bServerRestarted = true;
        PrintMessage("CMainFrame : server settings applied (%s:%s, server %d)\n", qUtf8Printable(pApp->m_strLocalHost),
                     qUtf8Printable(pApp->m_strLocalPort), pApp->m_bServerStart);
    }

    // Capturing the screen window wants it at 960 x 540 inside its frame, with the player out of the way.
    if (bCaptureChanged && m_pDrawScreen) {
        if (s.m_bSmallWindow) {
            if (m_pDrawScreen->IsFullScreen())
                m_pDrawScreen->ToggleTopmost();
            m_pDrawScreen->resize(972, 554);
            showMinimized();
        } else {
            m_pDrawScreen->RequestToggleTopmost();
        }
    }

    if (m_pRemote && (bServerRestarted || s.m_bCameraStreaming != before.m_bCameraStreaming)) {
        if (before.m_bCameraStreaming) {
            StopCameraStreamer(m_pRemote->Companions(), m_pRemote->m_streamer);
            WaitServingMessages(CompanionWaitStep());
        }
        if (s.m_bTrellis && s.m_bCameraStreaming)
            StartCameraStreamer(*pApp, m_pRemote->Companions(), m_pRemote->m_streamer);
        else
            StopCameraStreamer(m_pRemote->Companions(), m_pRemote->m_streamer);
    }

    if (pApp->m_nServerMode == 2) {
        if (bServerRestarted || s.m_bWebBrowser != before.m_bWebBrowser) {
            if (s.m_bWebBrowser) {
                if (bServerRestarted) {
                    pApp->CloseCustomerBrowser();
                    WaitServingMessages(CompanionWaitStep());
                }
                pApp->StartCustomerBrowser();
            } else {
                pApp->CloseCustomerBrowser();
            }
        }
    } else if (s.m_bTapboard) {
        if (s.m_bTapboard != before.m_bTapboard)
            StartTapboard(*pApp);
        else if (s.m_bSecondaryScreen)
            StartSecondTapboard(*pApp, TRUE);
        else
            CloseSecondTapboard();
    } else {
        // Both windows, the second one's class included.
        pApp->CloseTapboards();
    }
}
