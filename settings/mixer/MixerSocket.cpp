#include "settings/mixer/MixerSocket.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "platform/Messages.h"
#include "settings/mixer/MixerMessages.h"
#include "settings/mixer/MixerView.h"
#include "shell/Log.h"

CMixerSocket::CMixerSocket(CMixerView* pOwner) : m_pOwner(pOwner), m_pTcp(new QTcpSocket(this))
{
    for (int c = 0; c < 6; ++c) {
        m_anValue[5 * c + kV] = 100;
        m_anValue[5 * c + kLEQ] = 50;
        m_anValue[5 * c + kMEQ] = 50;
        m_anValue[5 * c + kHEQ] = 50;
    }
    m_anValue[kRGB] = 3;
    connect(m_pTcp, &QTcpSocket::connected, this, [this] { OnConnect(0); });
    connect(m_pTcp, &QTcpSocket::disconnected, this, [this] { OnClose(0); });
    connect(m_pTcp, &QTcpSocket::readyRead, this, [this] { OnReceive(0); });
    connect(m_pTcp, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError err) {
        if (!m_bConnectReported)
            OnConnect(static_cast<int>(err) + 1);
    });
}

CMixerSocket::~CMixerSocket()
{
    m_pTcp->disconnect(this);
    m_pTcp->abort();
}

bool CMixerSocket::Connect(const QString& strAddress, UINT nPort)
{
    QHostAddress address;
    if (!address.setAddress(strAddress.trimmed()) || address.protocol() != QAbstractSocket::IPv4Protocol ||
        nPort == 0 || nPort > 65535)
        return false;
    m_bConnectReported = false;
    m_pTcp->connectToHost(address, static_cast<quint16>(nPort));
    return true;
}

qint64 CMixerSocket::Send(const QByteArray& bytes)
{
    if (m_pTcp->state() == QAbstractSocket::UnconnectedState)
        return -1;
    return m_pTcp->write(bytes);
}

QByteArray CMixerSocket::Receive(qint64 nMax)
{
    return m_pTcp->read(nMax);
}

qint64 CMixerSocket::BytesAvailable() const
{
    return m_pTcp->bytesAvailable();
}

void CMixerSocket::Close()
{
    m_pTcp->disconnect(this);
    m_pTcp->abort();
    m_bConnected = 0;
    m_strPeerAddress.clear();
    m_nPeerPort = 0;
}

void CMixerSocket::OnConnect(int nErrorCode)
{
    m_bConnectReported = true;
    m_bConnected = nErrorCode == 0 ? 1 : 0;
    if (m_bConnected) {
        m_strPeerAddress = m_pTcp->peerAddress().toString();
        m_nPeerPort = m_pTcp->peerPort();
    } else {
        PrintMessage("Mixer connection failed: %s\n", qUtf8Printable(m_pTcp->errorString()));
    }
    if (m_pOwner)
        platform::PostMessage(m_pOwner->GetSafeHwnd(), WM_SOCKET_STATE, 0, m_bConnected);
}

void CMixerSocket::OnClose(int)
{
    m_bConnected = 0;
    m_strPeerAddress.clear();
    m_nPeerPort = 0;
    if (m_pOwner)
        platform::PostMessage(m_pOwner->GetSafeHwnd(), WM_SOCKET_STATE, 0, 0);
}

void CMixerSocket::OnReceive(int)
{
    if (m_pOwner)
        m_pOwner->OnClientReceive();
}
