/*
 * Accepts one player connection on loopback and cuts its byte stream into packets that a test can
 * look up afterwards. Arriving bytes gather in one buffer, which OnBytes parses whenever the
 * socket has data, and finished packets are listed in order of arrival. A test calls Listen first
 * and can then send raw bytes, using Header for the first 16 bytes of a packet. The work is driven
 * by socket signals, so the test must keep the event loop turning.
 */
#include "peers/ReservationServerPeer.h"

namespace peers {

namespace {
uint32_t Be32(const QByteArray& b, int n)
{
    // Read as unsigned char so that bytes from 0x80 up are not sign-extended; 00 00 01 02 gives
    // 258.
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + n);
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}
}  // namespace

ReservationServerPeer::ReservationServerPeer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* p = m_server.nextPendingConnection()) {
            if (m_pPlayer) {
                p->abort();  // one player at a time
                p->deleteLater();
                continue;
            }
            m_pPlayer = p;
            QObject::connect(p, &QTcpSocket::readyRead, p, [this] { OnBytes(); });
        }
    });
}

bool ReservationServerPeer::Listen()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void ReservationServerPeer::Send(const QByteArray& bytes)
{
    if (m_pPlayer) {
        m_pPlayer->write(bytes);
        m_pPlayer->flush();
    }
}

void ReservationServerPeer::DropPlayer()
{
    if (m_pPlayer) {
        m_pPlayer->abort();
        m_pPlayer->deleteLater();
        m_pPlayer = nullptr;
    }
}

std::vector<PeerPacket> ReservationServerPeer::ReceivedOf(uint32_t nCommand) const
{
    std::vector<PeerPacket> out;
    for (const PeerPacket& p : m_received)
        if (p.nCommand == nCommand)
            out.push_back(p);
    return out;
}

QByteArray ReservationServerPeer::Header(const char* szMagic, uint32_t nCommand, uint32_t nLength, uint32_t nArgument)
{
    QByteArray h(szMagic, 4);
    for (uint32_t v : {nCommand, nLength, nArgument})
        for (int s = 24; s >= 0; s -= 8)
            h.append(static_cast<char>((v >> s) & 0xFF));
    return h;
}

void ReservationServerPeer::OnBytes()
{
    m_buffer.append(m_pPlayer->readAll());
    while (m_buffer.size() >= 16) {
        const QByteArray magic = m_buffer.left(4);
        if (magic != "ZEMO" && magic != "ZEM2") {
            // Without a known magic there is no length to skip by, so the whole buffer is counted
            // and dropped: 20 such bytes add 20.
            m_nGarbage += static_cast<int>(m_buffer.size());
            m_buffer.clear();
            return;
        }
        const uint32_t nLength = Be32(m_buffer, 8);
        // The length field counts the payload alone. With a length of 5 the packet takes 21 bytes,
        // and a shorter buffer is kept until the next readyRead completes it.
        if (m_buffer.size() < 16 + static_cast<qsizetype>(nLength))
            return;
        PeerPacket p;
        p.magic = magic;
        p.nCommand = Be32(m_buffer, 4);
        p.nLength = nLength;
        p.nArgument = Be32(m_buffer, 12);
        p.payload = m_buffer.mid(16, nLength);
        p.raw = m_buffer.left(16 + nLength);
        m_buffer.remove(0, 16 + nLength);
        m_received.push_back(p);
    }
}

}  // namespace peers
