// A second program for the tests of the single-instance lock and the messages between programs.
//   kt_bridge_peer lock NAME         take the lock; print "acquired", "held" or "failed"; hold it until stdin ends
//   kt_bridge_peer window CLASS      listen as a window of that class; print "ready"; quit on WM_CLOSE
//   kt_bridge_peer send CLASS N TEXT send WM_COPYDATA (dwData N, the UTF-8 bytes of TEXT); print the result
#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/InstanceLock.h"
#include "platform/LocalBridge.h"
#include "platform/Messages.h"

namespace {

class PeerWindow : public QObject, public platform::CMessageWindow {
public:
    explicit PeerWindow(const QString& strClass) { CreateMessageWindow(this, {strClass, "peer", true}); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            const auto* pCds = reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam);
            const QByteArray bytes(static_cast<const char*>(pCds->lpData), pCds->cbData);
            std::printf("copydata %lu %s\n", static_cast<unsigned long>(pCds->dwData), bytes.constData());
            std::fflush(stdout);
            return static_cast<LRESULT>(pCds->cbData) * 1000 + static_cast<LRESULT>(pCds->dwData);
        }
        if (message == WM_CLOSE) {
            std::printf("closed\n");
            std::fflush(stdout);
            QCoreApplication::quit();
            return 0;
        }
        if (message == platform::RegisterWindowMessage("KT_PEER_PING"))
            return static_cast<LRESULT>(wParam) + lParam;
        std::printf("other 0x%x\n", message);
        std::fflush(stdout);
        return -1;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "lock") == 0) {
        platform::CInstanceLock lock;
        const auto r = lock.Acquire(QString::fromUtf8(argv[2]));
        std::printf("%s\n", r == platform::CInstanceLock::Result::Acquired        ? "acquired"
                            : r == platform::CInstanceLock::Result::HeldElsewhere ? "held"
                                                                                  : "failed");
        std::fflush(stdout);
        if (r != platform::CInstanceLock::Result::Acquired)
            return r == platform::CInstanceLock::Result::HeldElsewhere ? 3 : 4;
        std::string line;
        while (std::getline(std::cin, line)) {}
        return 0;
    }
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "window") == 0) {
        PeerWindow w(QString::fromUtf8(argv[2]));
        if (!platform::ListenForOtherPrograms(w.GetSafeHwnd())) {
            std::printf("listen failed\n");
            return 4;
        }
        platform::AllowMessageFromOtherPrograms(w.GetSafeHwnd(), platform::RegisterWindowMessage("KT_PEER_PING"));
        std::printf("ready\n");
        std::fflush(stdout);
        QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(5); });
        return app.exec();
    }
    if (argc >= 5 && std::strcmp(argv[1], "send") == 0) {
        const HWND h = platform::FindWindow(QString::fromUtf8(argv[2]));
        if (!h) {
            std::printf("not found\n");
            return 3;
        }
        const QByteArray bytes(argv[4]);
        platform::COPYDATASTRUCT cds;
        cds.dwData = std::strtoul(argv[3], nullptr, 10);
        cds.cbData = static_cast<DWORD>(bytes.size());
        cds.lpData = bytes.constData();
        LRESULT l = 0;
        if (!platform::SendMessageTimeout(h, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), 5000, &l)) {
            std::printf("send failed\n");
            return 4;
        }
        std::printf("result %ld\n", static_cast<long>(l));
        return 0;
    }
    std::fprintf(stderr, "usage: kt_bridge_peer lock NAME | window CLASS | send CLASS N TEXT\n");
    return 2;
}
