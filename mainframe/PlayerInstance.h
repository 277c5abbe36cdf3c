#pragma once
// One run of the player as main() makes it: the application object, its start-up stages and the
// main frame it creates, and the exit that writes the settings back. Tests start it the same way.
#include <QStringList>

#include <functional>
#include <memory>

class CTunedeckApp;
class CMainFrame;

class CPlayerInstance {
public:
    CPlayerInstance();
    ~CPlayerInstance();
    CPlayerInstance(const CPlayerInstance&) = delete;
    CPlayerInstance& operator=(const CPlayerInstance&) = delete;

    // Runs InitInstance with the process arguments (argv[0] first); true when the main window is up.
    // fnPrepare, when given, may adjust the application object before its start.
    bool Start(const QStringList& arrArgs, const std::function<void(CTunedeckApp&)>& fnPrepare = {});
    // ExitInstance, then the frame goes before the application object; the exit code.
    int Stop();

    CTunedeckApp* App() const { return m_pApp.get(); }
    // Null before Start and after a refused start.
    CMainFrame* Frame() const;

private:
    std::unique_ptr<CTunedeckApp> m_pApp;
    bool m_bStarted = false;
};
