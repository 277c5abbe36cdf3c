// Listens on 127.0.0.1 (port 2000, or the first argument) and prints the player's log lines as they
// arrive: each line comes as UTF-16LE text ending with a NUL character.
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

// Prints log text from any number of local connections until the process is ended. Each connection
// has its own heap buffer, which its readyRead handler fills and cuts into lines and its
// disconnected handler frees, along with any unfinished line. All handlers run on the event loop
// of app.exec, so the buffers need no lock.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? static_cast<quint16>(QByteArray(argv[1]).toUShort()) : 2000;
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    std::fprintf(stderr, "listening on 127.0.0.1:%u\n", unsigned(port));
    QObject::connect(&server, &QTcpServer::newConnection, [&server] {
        while (QTcpSocket* peer = server.nextPendingConnection()) {
            auto* pending = new QByteArray;
            QObject::connect(peer, &QTcpSocket::disconnected, peer, [peer, pending] {
                delete pending;
                peer->deleteLater();
            });
            QObject::connect(peer, &QTcpSocket::readyRead, peer, [peer, pending] {
                *pending += peer->readAll();
                // Steps by whole 16-bit units and waits for both bytes of a unit, as a read can
                // end anywhere. For 41 00 00 00 the match is at i = 2: one unit is printed, four
                // bytes go.
                for (qsizetype i = 0; i + 1 < pending->size(); i += 2) {
                    if ((*pending)[i] == 0 && (*pending)[i + 1] == 0) {
                        const QString line = QString::fromUtf16(reinterpret_cast<const char16_t*>(pending->constData()),
                                                                i / 2);
                        std::printf("%s\n", line.toUtf8().constData());
                        std::fflush(stdout);
                        pending->remove(0, i + 2);
                        // The loop's own step turns -2 into 0, where the next line now begins.
                        i = -2;
                    }
                }
            });
        }
    });
    return app.exec();
}
