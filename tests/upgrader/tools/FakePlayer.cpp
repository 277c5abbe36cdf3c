// Stands in for the player and the companion programs in the upgrader's tests. Each start appends
// "started <pid> <argument count>" to "player-starts.log" beside the program file, then "ready <pid>"
// once it is set up. "stay" keeps it running (at most a minute); "stubborn" makes it ignore SIGTERM,
// so only SIGKILL ends it; "window CLASS" makes it a window of that class that other programs reach
// through the bridge, which notes "closed <pid>" and ends normally on WM_CLOSE.
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/LocalBridge.h"
#include "platform/Messages.h"

namespace {

std::string g_strLog;

void Note(const char* pszWhat)
{
    if (FILE* f = std::fopen(g_strLog.c_str(), "a")) {
        std::fprintf(f, "%s %d\n", pszWhat, static_cast<int>(::getpid()));
        std::fclose(f);
    }
}

class CloseWindow : public QObject, public platform::CMessageWindow {
public:
    explicit CloseWindow(const QString& strClass) { CreateMessageWindow(this, {strClass, "fake", true}); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_CLOSE) {
            Note("closed");
            QCoreApplication::quit();
        }
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    bool bStay = false;
    bool bStubborn = false;
    const char* pszClass = nullptr;
    for (int i = 1; i < argc; ++i) {
        bStay = bStay || std::strcmp(argv[i], "stay") == 0;
        bStubborn = bStubborn || std::strcmp(argv[i], "stubborn") == 0;
        if (std::strcmp(argv[i], "window") == 0 && i + 1 < argc)
            pszClass = argv[++i];
    }
    char exe[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return 2;
    g_strLog.assign(exe, static_cast<size_t>(n));
    g_strLog = g_strLog.substr(0, g_strLog.rfind('/')) + "/player-starts.log";
    if (bStubborn)
        std::signal(SIGTERM, SIG_IGN);
    if (FILE* f = std::fopen(g_strLog.c_str(), "a")) {
        std::fprintf(f, "started %d %d\n", static_cast<int>(::getpid()), argc - 1);
        std::fclose(f);
    }
    if (pszClass) {
        QCoreApplication app(argc, argv);
        CloseWindow w(QString::fromUtf8(pszClass));
        if (!platform::ListenForOtherPrograms(w.GetSafeHwnd()))
            return 4;
        Note("ready");
        QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(5); });
        return app.exec();
    }
    Note("ready");
    if (bStay) {
        for (int i = 0; i < 600; ++i)
            ::usleep(100000);
    }
    return 0;
}
