#pragma once
// A reservation server for the tests of the player's link on port 3838: it listens on loopback, takes
// one player, splits what the player sends into packets by the 16-byte header (its own reading, so a
// fault in the player's writer shows), and sends whatever bytes a test gives it.
#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <vector>

namespace peers {

struct PeerPacket {
    QByteArray magic;
    uint32_t nCommand = 0;
    uint32_t nLength = 0;
    uint32_t nArgument = 0;
    QByteArray payload;
    QByteArray raw;  // header and payload as they came
};

class ReservationServerPeer {
public:
    ReservationServerPeer();
    // Listens on 127.0.0.1 and an free port; false when it cannot.
    bool Listen();
    quint16 Port() const { return m_server.serverPort(); }
    bool HasPlayer() const { return m_pPlayer && m_pPlayer->state() == QAbstractSocket::ConnectedState; }
    void Send(const QByteArray& bytes);
    // Drops the player's connection.
    void DropPlayer();
    const std::vector<PeerPacket>& Received() const { return m_received; }
    // The packets of one command received so far.
    std::vector<PeerPacket> ReceivedOf(uint32_t nCommand) const;
    void ClearReceived() { m_received.clear(); }
    // Bytes that did not make a whole packet with a known magic.
    int Garbage() const { return m_nGarbage; }
    // Header bytes: magic, then command, length and argument big-endian.
    static QByteArray Header(const char* szMagic, uint32_t nCommand, uint32_t nLength, uint32_t nArgument);

private:
    void OnBytes();
    QTcpServer m_server;
    QPointer<QTcpSocket> m_pPlayer;
    QByteArray m_buffer;
    std::vector<PeerPacket> m_received;
    int m_nGarbage = 0;
};

}  // namespace peers
