// Connects the player's websocket link to a web back end and shows what passes: the link notices and
// every frame the back end sends. Each line typed on stdin is sent as one text message.
//   kt_weblink_probe [host] [port]      (default 127.0.0.1 5000)
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/Messages.h"
#include "remote/websocket/WebSocketThread.h"
#include "shell/RegisteredMessages.h"

namespace {

class CProbeWindow : public QObject, public platform::CMessageWindow {
public:
    CProbeWindow() { CreateMessageWindow(this); }
    ~CProbeWindow() override { DestroyMessageWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != regmsg::UPM_WEBSOCKET_FRAME)
            return 0;
        if (wParam == CWebSocketThread::kFrameConnected)
            std::printf("-- link up\n");
        else if (wParam == CWebSocketThread::kFrameClosed)
            std::printf("-- link closed\n");
        else if (auto* p = platform::CurrentPayloadAs<QByteArray>())
            std::printf("<< %s%s", p->constData(), p->endsWith('\n') ? "" : "\n");
        std::fflush(stdout);
        return 0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString strHost = args.value(1, QStringLiteral("127.0.0.1"));
    const QString strPort = args.value(2, QStringLiteral("5000"));

    CProbeWindow window;
    CWebSocketThread link;
    link.SetNotifyWindow(window.GetSafeHwnd());
    link.InitInstance(strHost, strPort);
    std::printf("-- %s (type a line to send it)\n", link.GetServerUrl().c_str());
    link.start();

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        if (!line.empty())
            link.SendText(line + "\n");
    });
    const int rc = app.exec();
    link.Stop();
    return rc;
}
