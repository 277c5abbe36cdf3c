/*
 * Starts and stops the helper programs around the player and clears data kept for the web back
 * end. The start stage settles the camera streamer first, then either the customer browser or the
 * touch lists, and the closing step ends the lists and the streamer. Running programs are found by
 * window class, while the state passed by the caller holds just the process number of a streamer
 * launched here. The back-end poll and the cache reset use neither.
 */
#include "remote/companions/CompanionPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "remote/http/HTTPClient.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "shell/TunedeckApp.h"
#include "shell/TunedeckAppCompanions.h"

QStringList CameraStreamerArguments(const QString& strLocalPort)
{
    // The port is taken from the trimmed local port text: "8080" gives -port:8082. Text that is
    // not a number converts to 0 and gives -port:2.
    return {QStringLiteral("-KT420MINI"), QStringLiteral("-port:%1").arg(strLocalPort.trimmed().toInt() + 2),
            QStringLiteral("-autostart"), QStringLiteral("-audional"), QStringLiteral("-minimize")};
}

void StartCameraStreamer(const CTunedeckApp& app, ICompanionProgramFrame& frame, CCameraStreamerState& state)
{
    frame.UpdateCaptureRegion();
    // Cleared first, so that no earlier process number stays behind when the launch below is
    // skipped because the program is absent or its window already exists.
    state.m_nAvcProcess = 0;
    const QString strProgram = GetSystemDriveAppPath(QStringLiteral("Lyriva\\Viewcast"));
    if (QFileInfo(strProgram).isFile() && !platform::FindWindow(QStringLiteral("ViewcastClassName"))) {
        state.m_nAvcProcess = ShellExecuteProgram(strProgram, CameraStreamerArguments(app.m_strLocalPort),
                                                  QFileInfo(strProgram).absolutePath());
        PrintMessage("m_hAvcProcess = %lld\n", static_cast<long long>(state.m_nAvcProcess));
    }
    // Runs even when nothing was launched, so a streamer that was already running is connected
    // too.
    frame.ConnectStreamerSocket();
}

void StopCameraStreamer(ICompanionProgramFrame& frame, CCameraStreamerState& state)
{
    frame.CloseStreamerSocket();
    // The window is looked up by class, so a streamer this state did not start is closed as well.
    // The message is posted, so the function returns without waiting for the program to end.
    if (HWND h = platform::FindWindow(QStringLiteral("ViewcastClassName")))
        platform::PostMessage(h, WM_CLOSE, 0, 0);
    state.m_nAvcProcess = 0;
}

namespace {
constexpr UINT kWmSysCommand = 0x0112;
constexpr WPARAM kScMinimize = 0xF020;
}  // namespace

void StartCompanionsAtStage5(CTunedeckApp& app, ICompanionProgramFrame& frame, CCameraStreamerState& state)
{
    if (app.m_bTrellis && app.m_bCameraStreaming)
        StartCameraStreamer(app, frame, state);
    else
        StopCameraStreamer(frame, state);
    PrintMessage("USER_NOTIFY_START : 5.2 Touch\n");
    if (app.m_nServerMode == 2) {
        if (app.m_bWebBrowser)
            app.StartCustomerBrowser();
        else
            app.CloseCustomerBrowser();
        // In this mode the touch lists are neither started nor closed here.
        return;
    }
    if (app.m_bTapboard) {
        if (HWND h = platform::FindWindow(QStringLiteral("ZemoRsvSysClass2")))
            platform::PostMessage(h, kWmSysCommand, kScMinimize, 0);
        StartTapboard(app);
    } else {
        app.CloseTapboards();
    }
}

void CloseCompanionsOfFrame(CTunedeckApp& app, ICompanionProgramFrame& frame, CCameraStreamerState& state)
{
    app.CloseTapboards();
    StopCameraStreamer(frame, state);
}

QString WebBackendStateUrl(const CTunedeckApp& app)
{
    return QStringLiteral("http://%1:%2/process/state").arg(app.m_strLocalHost, app.m_strLocalPort);
}

bool IsWebBackendAlive(const CTunedeckApp& app, const HttpProbe& fnProbe)
{
    // An empty probe counts as not alive.
    return fnProbe && fnProbe(WebBackendStateUrl(app), QStringLiteral("QUORANDEL WEB"));
}

bool IsWebBackendAlive(const CTunedeckApp& app)
{
    return IsWebBackendAlive(app, [](const QString& strUrl, const QString& strAgent) {
        CHTTPClient client;
        return client.DownloadFile(strUrl, 1, strAgent);
    });
}

void ResetWebDataCache(const std::function<void()>& fnClearUploadedMedia)
{
    if (fnClearUploadedMedia)
        fnClearUploadedMedia();
    const QString strData = GetSystemDriveAppPath(QStringLiteral("Lyriva/data"));
    const QString strCache = strData + QStringLiteral("/cache");
    if (QFileInfo(strCache).isDir()) {
        const QString strConfig = strCache + QStringLiteral("/config.json");
        const QString strSaved = strData + QStringLiteral("/_config.json");
        const bool bHadConfig = QFileInfo(strConfig).isFile();
        if (bHadConfig) {
            // QFile::copy never overwrites, so an older saved copy would make the next copy fail.
            QFile::remove(strSaved);
            if (!QFile::copy(strConfig, strSaved)) {
                // Without a saved copy the configuration would be lost: leave the cache as it is.
                PrintMessage("ResetWebDataCache : %s cannot be saved\n", qUtf8Printable(strConfig));
                // Leaves queue.json in place too, although the uploaded media has already been
                // cleared.
                return;
            }
        }
        DeleteFolderTree(strCache, FALSE);
        // The test is on the saved file, not on bHadConfig, so a copy left by an earlier run is
        // restored when the cache had no config.json. QFile::copy creates no folders, so strCache
        // itself must still exist here.
        if (QFileInfo(strSaved).isFile() && !QFile::copy(strSaved, strConfig))
            PrintMessage("ResetWebDataCache : %s cannot be restored\n", qUtf8Printable(strConfig));
    }
    const QString strQueue = strData + QStringLiteral("/queue.json");
    if (QFileInfo(strQueue).isFile())
        QFile::remove(strQueue);
}
