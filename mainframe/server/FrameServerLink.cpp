/*
 * Holds the one socket of the link together with its connected flag and packet reader, which
 * OpenSocket renews as a set. Received bytes go through the reader and leave as whole packets to
 * the caller's function.
 */
#include "mainframe/server/FrameServerLink.h"

#include <QTcpSocket>

#include "shell/Log.h"

// Defined here, where QTcpSocket is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
CFrameServerLink::CFrameServerLink() = default;
CFrameServerLink::~CFrameServerLink() = default;

QString CFrameServerLink::PeerName() const
{
    return m_pServerSocket ? m_pServerSocket->peerName() : QString();
}

QTcpSocket* CFrameServerLink::OpenSocket()
{
    m_pServerSocket = std::make_unique<QTcpSocket>();
    m_bServerConnected = false;
    m_serverReader = server::PacketReader();
    return m_pServerSocket.get();
}

void CFrameServerLink::DropSocket(QObject* pReceiver)
{
    if (!m_pServerSocket)
        return;
    QTcpSocket* p = m_pServerSocket.release();
    p->disconnect(pReceiver);
    p->abort();
    p->deleteLater();
    m_bServerConnected = false;
}

bool CFrameServerLink::Write(const QByteArray& bytes)
{
    if (m_fnServerPacketHook)
        m_fnServerPacketHook(bytes);
    // Needs a held socket; SendServerPacket makes sure of that with IsServerConnected.
    return m_pServerSocket->write(bytes) == bytes.size();
}

void CFrameServerLink::Receive(const QByteArray& bytes, const std::function<void(const server::Packet&)>& fnPacket)
{
    m_serverReader.Append(bytes);
    while (std::optional<server::Packet> p = m_serverReader.Next())
        fnPacket(*p);
    if (m_serverReader.Errors() != m_nServerErrorsLogged) {
        m_nServerErrorsLogged = m_serverReader.Errors();
        PrintMessage("OnServerReceive : %s\n", qUtf8Printable(m_serverReader.LastError()));
    }
}
