// The player: the application object's start-up, the event loop, and its exit.
#include <QApplication>
#include <QSocketNotifier>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "mainframe/PlayerInstance.h"
#include "remote/update/StartupUpdate.h"
#include "shell/TunedeckApp.h"

namespace {
int g_quitPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const char c = 'q';
    (void)!::write(g_quitPipe[1], &c, 1);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("KT420Mini %s\n", KT_VERSION_STRING);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KT420Mini"));
    QApplication::setApplicationVersion(QStringLiteral(KT_VERSION_STRING));

    // A terminal's Ctrl+C or a service stop ends the run as closing the window does, settings kept.
    if (::pipe(g_quitPipe) == 0) {
        auto* pNotifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(pNotifier, &QSocketNotifier::activated, &app, [] { QApplication::quit(); });
        struct sigaction sa {};
        sa.sa_handler = OnQuitSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    }

    CPlayerInstance player;
    // The update step: the maker's update server, then an upgrader from a share, a drive or the local
    // copy (each checked against the release signature before it runs).
    if (player.Start(QCoreApplication::arguments(), [](CTunedeckApp& app) { app.m_fnUpdateStep = RunStartupUpdateStep; }))
        QApplication::exec();
    return player.Stop();
}
