// The companion-program steps of start-up and exit. The update client and companion manager replace
// these with the full rules; what is here is what start-up and exit need meanwhile: the server mode,
// and companions found by their window classes and closed by WM_CLOSE (never killed).
#include <QFileInfo>
#include <QThread>

#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/ProcessHelpers.h"
#include "shell/TunedeckApp.h"
#include "shell/WebRedirector.h"

namespace {
QString ServerClass(int nMode)
{
    return nMode == 2 ? QStringLiteral("KT420MiniServerClassName") : QStringLiteral("ZemoRsvSysClass2");
}
QString ServerProgram(int nMode)
{
    return nMode == 2 ? GetSystemDriveAppPath(QStringLiteral("Lyriva\\Trellis"))
                      : GetDocumentsAppPath(QStringLiteral("Utility\\Qtrak2"));
}
}  // namespace

void CTunedeckApp::LoadServerSettings(int nFlag)
{
    if (nFlag && m_pIniFile)
        m_bServerStart = m_pIniFile->GetInt(QStringLiteral("Settings"), QStringLiteral("bServerStart"), 0);
    // No server companion carries the version texts that name a mode: none.
    m_nServerMode = 0;
}

void CTunedeckApp::StartReservationServer()
{
    if (HWND hOld = platform::FindWindow(QStringLiteral("ZemoRsvSysClass")))
        platform::PostMessage(hOld, WM_CLOSE, 0, 0);
    const QString strClass = ServerClass(m_nServerMode);
    const QString strProgram = ServerProgram(m_nServerMode);
    PrintMessage("m_bQtrak2State %d, strServerPath %s\n", m_nServerMode, qUtf8Printable(strProgram));
    if (QFileInfo(strProgram).isFile() && !platform::FindWindow(strClass))
        ShellExecuteProgram(strProgram, {QStringLiteral("--pcieasy"), QStringLiteral("-minimize"),
                                         QStringLiteral("-KT420MINI")});
}

void CTunedeckApp::CloseReservationServer()
{
    const QString strClass = ServerClass(m_nServerMode);
    HWND h = platform::FindWindow(strClass);
    if (!h)
        return;
    platform::PostMessage(h, WM_CLOSE, 0, 0);
    for (int i = 0; i < 5 && platform::IsWindow(h); ++i)
        QThread::msleep(1000);
}

void CTunedeckApp::CloseTapboards()
{
    for (const char* psz : {"ZemoTapboardClass", "ZemoTapboard1Class"})
        if (HWND h = platform::FindWindow(QString::fromLatin1(psz)))
            platform::PostMessage(h, WM_CLOSE, 0, 0);
}

void CTunedeckApp::StopWebBackend()
{
    if (!m_pWebRedirector)
        return;
    m_pWebRedirector->Printf(".exit");
    m_pWebRedirector->Printf("q");
    m_pWebRedirector->Close();
    delete m_pWebRedirector;
    m_pWebRedirector = nullptr;
}
