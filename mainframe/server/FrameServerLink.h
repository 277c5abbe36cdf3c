#pragma once
// The frame's link to the reservation server (port 3838): where it connects, the socket while a link
// is tried or up, the reader that cuts the received bytes into packets, and who watches what is sent.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "mainframe/server/ServerPacket.h"

class QObject;
class QTcpSocket;

class CFrameServerLink {
public:
    CFrameServerLink();
    ~CFrameServerLink();

    const QString& GetServerHost() const { return m_strServerHost; }
    void SetServerHost(const QString& strServerHost) { m_strServerHost = strServerHost; }
    quint16 GetServerPort() const { return m_nServerPort; }
    void SetServerPort(quint16 nServerPort) { m_nServerPort = nServerPort; }
    // Every packet the frame sends, as bytes (tests watch the link here).
    void SetServerPacketHook(std::function<void(const QByteArray&)> fnHook)
    {
        m_fnServerPacketHook = std::move(fnHook);
    }

    // A socket is held while a link is tried or up.
    bool HasSocket() const { return m_pServerSocket != nullptr; }
    bool IsSocket(const QTcpSocket* pSocket) const { return m_pServerSocket.get() == pSocket; }
    bool IsConnected() const { return m_pServerSocket && m_bServerConnected; }
    bool GetServerConnected() const { return m_bServerConnected; }
    void SetServerConnected(bool bServerConnected) { m_bServerConnected = bServerConnected; }
    QString PeerName() const;
    // A new socket, not yet connected, with an empty reader.
    QTcpSocket* OpenSocket();
    // The socket goes (later, since its own signal may be running) without telling pReceiver more.
    void DropSocket(QObject* pReceiver);
    // The hook sees the bytes, then the socket takes them; false when it took fewer.
    bool Write(const QByteArray& bytes);
    // The received bytes cut into packets, each given to fnPacket; a new reading error is logged.
    void Receive(const QByteArray& bytes, const std::function<void(const server::Packet&)>& fnPacket);

private:
    QString m_strServerHost;
    quint16 m_nServerPort = server::kPort;
    std::function<void(const QByteArray&)> m_fnServerPacketHook;  // default: no one watches
    std::unique_ptr<QTcpSocket> m_pServerSocket;
    bool m_bServerConnected = false;
    server::PacketReader m_serverReader;
    int m_nServerErrorsLogged = 0;
};
