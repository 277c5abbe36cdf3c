// The player: the application object's start-up, the event loop, and its exit.
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <signal.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>

#include "mainframe/PlayerInstance.h"
#include "platform/WebEngineSetup.h"
#include "remote/update/StartupUpdate.h"
#include "shell/Log.h"
#include "shell/TunedeckApp.h"

namespace {
int g_quitPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const char c = 'q';
    (void)!::write(g_quitPipe[1], &c, 1);
}
}  // namespace

// Qt's own notes (platform plugin limits, the runtime folder) are log lines; only critical ones
// reach the terminal as well.
void QtMessageToLog(QtMsgType type, const QMessageLogContext&, const QString& strText)
{
    PrintMessage("Qt: %s\n", qUtf8Printable(strText));
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qUtf8Printable(strText));
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("KT420Mini %s\n", KT_VERSION_STRING);
        return 0;
    }
#if defined(__GLIBC__)
    // Loading a library frees hundreds of megabytes of work buffers on its worker threads. With the
    // allocator's own thresholds (raised by every large block freed, up to 64 MB per thread's heap)
    // those pages stayed the process's, and a start that built the song index kept 50-100 MB more
    // than a later one for as long as it ran. Fixed ones give them back; blocks of a few MB still come
    // from the heaps, whose pages are reused, rather than each from new pages of its own.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
    qInstallMessageHandler(&QtMessageToLog);
    platform::PrepareWebEngine();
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
    // With a display the run's messages are boxes over the main window; headless they go to the log.
    const bool bDisplay = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                          QGuiApplication::platformName() != QLatin1String("minimal");
    auto fnPrepare = [bDisplay](CTunedeckApp& a) {
        // The update step: the maker's update server, then an upgrader from a share, a drive or the
        // local copy (each checked against the release signature before it runs).
        a.m_fnUpdateStep = RunStartupUpdateStep;
        if (bDisplay)
            a.m_fnMessageBox = [](const QString& strText) {
                QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("KT420 Mini"), strText);
            };
    };
    if (player.Start(QCoreApplication::arguments(), fnPrepare))
        QApplication::exec();
    return player.Stop();
}
