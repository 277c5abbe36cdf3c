/*
 * Creates the application object, starts it and tears it down; the destructor calls Stop if the
 * owner has not, and a second Stop returns 0.
 */
#include "mainframe/PlayerInstance.h"

#include "mainframe/MainFrame.h"
#include "shell/Paths.h"
#include "shell/TunedeckApp.h"
#include "shell/controls/ReadableStyle.h"

CPlayerInstance::CPlayerInstance() = default;

CPlayerInstance::~CPlayerInstance()
{
    if (m_pApp)
        Stop();
}

bool CPlayerInstance::Start(const QStringList& arrArgs, const std::function<void(CTunedeckApp&)>& fnPrepare)
{
    MakeDataRootPrivate();
    CReadableStyle::Install();
    m_pApp = std::make_unique<CTunedeckApp>();
    m_pApp->SetArguments(arrArgs);
    m_pApp->SetDocTemplate({128, [] { return static_cast<IMainFrameLink*>(new CMainFrame); }});
    if (fnPrepare)
        fnPrepare(*m_pApp);
    // Set before InitInstance, so a start that returns false still gets its ExitInstance from
    // Stop.
    m_bStarted = true;
    return m_pApp->InitInstance();
}

CMainFrame* CPlayerInstance::Frame() const
{
    return m_pApp ? dynamic_cast<CMainFrame*>(m_pApp->GetMainFrame()) : nullptr;
}

int CPlayerInstance::Stop()
{
    if (!m_pApp)
        return 0;
    int nExit = 0;
    if (m_bStarted)
        nExit = m_pApp->ExitInstance();
    // Frame() finds the window through m_pApp, so this must precede the reset; with no frame,
    // deleting null does nothing.
    delete Frame();
    m_pApp->m_pMainWnd = nullptr;
    m_pApp.reset();
    m_bStarted = false;
    return nExit;
}
