#pragma once
// The node web back end of the source tree as a child process on a free loopback port.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>

#include "shell/WebRedirector.h"

namespace remotetest {

// The back end as its own process; port chosen by the system and read from its "listening on" line.
// It is given a fresh player key, which the player's link in the same process then presents.
class BackendProcess {
public:
    bool Start(const QString& root)
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            return false;
        m_proc.setProgram(node);
        m_proc.setArguments({QStringLiteral(KT_BACKEND_DIR "/index.js"), QStringLiteral("--root"), root,
                             QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                             QStringLiteral("0"), QStringLiteral("--key-stdin")});
        m_proc.start();
        if (!m_proc.waitForStarted(10000))
            return false;
        // As the player hands it over: the key on the input, and the link presents it.
        const QByteArray key = CWebRedirector::NewPlayerKey();
        CWebRedirector::SetPlayerKey(key);
        m_proc.write(key + '\n');
        QByteArray out;
        while (!out.contains("listening on") && m_proc.waitForReadyRead(20000))
            out += m_proc.readAllStandardOutput();
        const auto m = QRegularExpression(QStringLiteral("listening on [^:]+:(\\d+)")).match(QString::fromUtf8(out));
        if (!m.hasMatch())
            return false;
        port = m.captured(1);
        return true;
    }
    ~BackendProcess()
    {
        m_proc.terminate();
        if (!m_proc.waitForFinished(5000))
            m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    QString port;

private:
    QProcess m_proc;
};

}  // namespace remotetest
