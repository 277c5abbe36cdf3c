#include "mainframe/MainFrame.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include "platform/LocalBridge.h"
#include "shell/Log.h"
#include "shell/RegisteredMessages.h"

CMainFrame::CMainFrame(QWidget* pParent) : QMainWindow(pParent)
{
    setWindowTitle(QStringLiteral("KT420 Mini"));
    resize(1024, 640);
    auto* pCentre = new QLabel(QStringLiteral("KT420 Mini"), this);
    pCentre->setAlignment(Qt::AlignCenter);
    setCentralWidget(pCentre);

    QMenu* pFile = menuBar()->addMenu(QStringLiteral("&File"));
    pFile->addAction(QStringLiteral("E&xit"), this, [this] { close(); });
    QMenu* pHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    pHelp->addAction(QStringLiteral("&About KT420 Mini"), this, [] {
        if (CTunedeckApp* pApp = TheApp())
            pApp->OnAppAbout();
    });
    statusBar()->showMessage(QStringLiteral("Ready"));

    if (CTunedeckApp* pApp = TheApp())
        m_msVedoradavaPeriod = pApp->m_bSlowProcessor ? 20 : 10;

    CreateMessageWindow(this, {QString::fromLatin1(kszWindowClass), windowTitle(), true});
    // Other programs (the upgrader, the touch-screen list) reach the player through its class.
    if (!platform::ListenForOtherPrograms(GetSafeHwnd()))
        PrintMessage("CMainFrame : not reachable by other programs\n");
}

CMainFrame::~CMainFrame()
{
    DestroyMessageWindow();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER_THREAD_NOTIFY)
        return OnUserThreadNotify(wParam, lParam);
    if (message == WM_COPYDATA)
        return OnCopyData(reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam));
    if (message == regmsg::UPM_MAILDIALOG_HANDLE_MSG)
        return 0;
    if (message == regmsg::UPM_CMD_PROCESS_HANDLE)
        return OnCmdProcessHandle(wParam, lParam);
    if (message == regmsg::UPM_CMD_LINE)
        return OnCmdLine(wParam, lParam);
    if (message == regmsg::UPM_CMD_FINISHED)
        return OnCmdFinished(wParam, lParam);
    if (message == regmsg::UPM_WEBSOCKET_FRAME)
        return OnWebSocketFrame(wParam, lParam);
    if (message == regmsg::UWM_KEYBOARD_USER_MSG)
        return 1;  // no key is taken yet
    return CMessageWindow::WindowProc(message, wParam, lParam);
}

LRESULT CMainFrame::OnUserThreadNotify(WPARAM wParam, LPARAM lParam)
{
    const int nCase = LOWORD(wParam);
    const int nCode = HIWORD(wParam);
    if (wParam == 1 || wParam == 11) {
        {
            std::lock_guard lock(m_mutex);
            m_stages.push_back(static_cast<int>(wParam));
        }
        PrintMessage("CMainFrame::OnUserThreadNotify : start-up stage %d (%ld)\n", static_cast<int>(wParam),
                     static_cast<long>(lParam));
        if (wParam == 1)
            PrintMessage("CMainFrame : sound timer %u ms\n", m_msVedoradavaPeriod);
        return 0;
    }
    PrintMessage("CMainFrame::OnUserThreadNotify : case %d code %d\n", nCase, nCode);
    return 0;
}

LRESULT CMainFrame::OnCopyData(const platform::COPYDATASTRUCT* pCds)
{
    if (!pCds)
        return 0;
    PrintMessage("CMainFrame::OnCopyData : code %lu, %u bytes\n", static_cast<unsigned long>(pCds->dwData),
                 static_cast<unsigned>(pCds->cbData));
    return 0;
}

LRESULT CMainFrame::OnCmdProcessHandle(WPARAM wParam, LPARAM)
{
    m_dwCmdProcessId = static_cast<DWORD>(wParam);
    return 0;
}

LRESULT CMainFrame::OnCmdLine(WPARAM, LPARAM)
{
    if (const QString* pLine = platform::CurrentPayloadAs<QString>())
        m_strLastCmdLine = *pLine;
    return 0;
}

LRESULT CMainFrame::OnCmdFinished(WPARAM, LPARAM)
{
    m_dwCmdProcessId = 0;
    return 0;
}

LRESULT CMainFrame::OnWebSocketFrame(WPARAM wParam, LPARAM)
{
    if (wParam == 0x10001)
        PrintMessage("CMainFrame : web link up\n");
    else if (wParam == 1)
        PrintMessage("CMainFrame : web link closed\n");
    return 0;
}

DWORD CMainFrame::RenderFrame(int)
{
    // Nothing is drawn on the screen yet; the pace is kept.
    ++m_nRenders;
    return 0;
}

std::vector<int> CMainFrame::StartupStages() const
{
    std::lock_guard lock(m_mutex);
    return m_stages;
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    PrintMessage("CMainFrame::OnClose\n");
    QMainWindow::closeEvent(pEvent);
}
