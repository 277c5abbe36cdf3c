/*
 * Qt's socket signals are reduced here to three handler calls: one result per connection attempt,
 * incoming data, and the end of a link that was up. Two flags in the base class tell a failed
 * attempt from a broken link. The reservation and streamer sockets hand their events to the links'
 * owner, the streamer only while the frame is visible. The staff-call socket reports its state to
 * the frame as a posted message, and only its data goes to the owner.
 */
#include "remote/links/LocalLinkSockets.h"

#include "platform/Messages.h"
#include "remote/links/LocalLinks.h"

namespace {

// Error codes as the socket layer reports them to the handlers (never 0 for a failure).
int SocketErrorCode(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::NetworkError: return 10051;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    // Qt's UnknownSocketError is -1 and gives 10000, SslHandshakeFailedError is 13 and gives
    // 10014; no value becomes 0, which the handlers take for success.
    default: return 10000 + static_cast<int>(e) + 1;
    }
}

}  // namespace

CLinkSocket::CLinkSocket(CLocalLinks* pOwner) : m_pOwner(pOwner)
{
    connect(this, &QAbstractSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::HostLookupState || s == QAbstractSocket::ConnectingState)
            m_bConnecting = true;
    });
    connect(this, &QAbstractSocket::connected, this, [this] {
        m_bConnecting = false;
        m_bWasUp = true;
        OnConnect(0);
    });
    connect(this, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // An error on a link that was up is passed over here, because the disconnected signal
        // reports that end. The flag is cleared before the call, so a second error in the same
        // attempt is not reported again.
        if (m_bConnecting && !m_bWasUp) {
            m_bConnecting = false;
            OnConnect(SocketErrorCode(e));
        }
    });
    connect(this, &QAbstractSocket::disconnected, this, [this] {
        if (!m_bWasUp)
            return;
        m_bWasUp = false;
        OnClose(0);
    });
    connect(this, &QIODevice::readyRead, this, [this] { OnReceive(0); });
}

// ---- reservation server ----

void CClientSocket::OnConnect(int nErrorCode)
{
    m_bConnected = nErrorCode == 0 ? 1 : 0;
    m_pOwner->OnServerSocketConnect(this, nErrorCode);
}

void CClientSocket::OnReceive(int nErrorCode)
{
    m_pOwner->OnServerSocketReceive(this);
}

void CClientSocket::OnClose(int nErrorCode)
{
    m_bConnected = 0;
    m_pOwner->OnServerSocketClose(this);
}

// ---- camera streamer ----

void CTcpSocket::OnConnect(int nErrorCode)
{
    // The state is recorded even while the frame is hidden; only the forwarding depends on
    // visibility.
    m_bConnected = nErrorCode == 0 ? 1 : 0;
    if (m_pOwner->Host()->IsFrameVisible())
        m_pOwner->OnStreamerSocketConnect(m_bConnected != 0);
}

void CTcpSocket::OnReceive(int nErrorCode)
{
    if (m_pOwner->Host()->IsFrameVisible())
        m_pOwner->OnStreamerSocketReceive();
}

void CTcpSocket::OnClose(int nErrorCode)
{
    m_bConnected = 0;
    if (m_pOwner->Host()->IsFrameVisible())
        m_pOwner->OnStreamerSocketClose();
}

// ---- staff call ----

void CRoomSocket::OnConnect(int nErrorCode)
{
    m_bConnected = nErrorCode == 0 ? 1 : 0;
    if (m_bConnected) {
        m_strPeerAddress = peerAddress().toString();
        m_nPeerPort = peerPort();
    }
    platform::PostMessage(m_hFrame, WM_SOCKET_STATE, 0, m_bConnected);
}

void CRoomSocket::OnReceive(int nErrorCode)
{
    m_pOwner->OnRoomSocketReceive();
}

void CRoomSocket::OnClose(int nErrorCode)
{
    m_nPeerPort = 0;
    m_strPeerAddress.clear();
    m_bConnected = 0;
    platform::PostMessage(m_hFrame, WM_SOCKET_STATE, 0, 0);
}
