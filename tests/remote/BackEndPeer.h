#pragma once
// A websocket peer that stands in for the node back end, and a free loopback port.
#include <QHostAddress>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <vector>

#include "shell/WebRedirector.h"

namespace remotetest {

// What the player's own back end says first on the player's link: the welcome with the proof of the
// link's nonce under the key the player gave it.
inline QString PlayerWelcome(const QWebSocket& link)
{
    const QByteArray proof = CWebRedirector::PlayerProof(link.request().rawHeader(CWebRedirector::kPlayerKeyHeader),
                                                         link.request().rawHeader(CWebRedirector::kPlayerNonceHeader));
    return QStringLiteral(R"({"clientId":"localhost","key":"command","operation":"welcome","data":{"proof":"%1"}})")
        .arg(QString::fromLatin1(proof));
}

// A player that started a back end has its key; the peer stands in for that back end.
inline void EnsurePlayerKey()
{
    if (CWebRedirector::PlayerKey().isEmpty())
        CWebRedirector::SetPlayerKey(CWebRedirector::NewPlayerKey());
}

// Stands in for the node back end: accepts the player's link and records what it sends.
class CBackEndPeer {
public:
    CBackEndPeer() : m_server(QStringLiteral("peer"), QWebSocketServer::NonSecureMode)
    {
        EnsurePlayerKey();
        m_server.setSupportedSubprotocols({QStringLiteral("ws-connect")});
        QObject::connect(&m_server, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket* p = m_server.nextPendingConnection()) {
                p->setParent(&m_server);  // the accepted sockets go with the peer
                m_arrProtocols.push_back(p->subprotocol());
                QObject::connect(p, &QWebSocket::textMessageReceived,
                                 [this](const QString& s) { m_arrTexts.push_back(s.toUtf8()); });
                QObject::connect(p, &QWebSocket::binaryMessageReceived,
                                 [this](const QByteArray& b) { m_arrBinaries.push_back(b); });
                m_arrClients.push_back(p);
                if (m_bWelcome)
                    p->sendTextMessage(PlayerWelcome(*p));
            }
        });
    }
    bool Listen(quint16 nPort = 0) { return m_server.listen(QHostAddress::LocalHost, nPort); }
    quint16 Port() const { return m_server.serverPort(); }
    void DropClients()
    {
        for (QWebSocket* p : m_arrClients)
            p->abort();
        m_arrClients.clear();
    }
    void Close()
    {
        DropClients();
        m_server.close();
    }
    QWebSocket* Client() { return m_arrClients.empty() ? nullptr : m_arrClients.back(); }

    // Off: the peer is another player's back end, which never proves it holds this player's key.
    bool m_bWelcome = true;
    QWebSocketServer m_server;
    std::vector<QWebSocket*> m_arrClients;
    std::vector<QString> m_arrProtocols;
    std::vector<QByteArray> m_arrTexts;
    std::vector<QByteArray> m_arrBinaries;
};

inline quint16 UnusedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 n = s.serverPort();
    s.close();
    return n;
}

}  // namespace remotetest
