/*
 * Three independent TCP links are opened, served and closed here, each with at most one socket at
 * a time. Streamer bytes are gathered into messages by the receive buffer and passed to the
 * websocket thread, while staff-call input is read and dropped. When the reservation or streamer
 * link ends while the frame is visible, its socket is dropped and a frame timer is started for the
 * next attempt. Sockets are closed through one common routine, which also works when called from a
 * socket's own handler.
 */
#include "remote/links/LocalLinks.h"

#include <QHostAddress>
#include <QStringList>

#include <cstring>

#include "lists/ItemInfo.h"
#include "remote/websocket/WebSocketThread.h"
#include "shell/IniFile.h"
#include "shell/Log.h"

// ---- the streamer's receive buffer ----

std::vector<QByteArray> CStreamerReceiveBuffer::Append(const char* pData, int nBytes)
{
    std::vector<QByteArray> out;
    if (!pData || nBytes <= 0)
        return out;
    if (nBytes > kReadSize)
        nBytes = kReadSize;
    // Seven full reads hold 57344 bytes; an eighth would make 65536, one more than fits, so the
    // 57344 go out as a message and the eighth read starts at offset 0. One read always fits into
    // the emptied buffer.
    if (m_nFill + nBytes > kCapacity) {
        // The streamer sent more full reads than the buffer holds: hand over what is there first.
        out.emplace_back(m_buffer.constData(), m_nFill);
        m_nFill = 0;
    }
    std::memcpy(m_buffer.data() + m_nFill, pData, static_cast<size_t>(nBytes));
    m_nFill += nBytes;
    // A read of 8192 bytes followed by one of 100 gives a single message of 8292 bytes. If the
    // buffer was also flushed above, this call returns two messages.
    if (nBytes < kReadSize) {
        out.emplace_back(m_buffer.constData(), m_nFill);
        m_nFill = 0;
    }
    return out;
}

// ---- the links ----

CLocalLinks::CLocalLinks(ILocalLinksHost* pHost) : m_pHost(pHost) {}

CLocalLinks::~CLocalLinks()
{
    CloseServerSocket();
    CloseStreamerSocket();
    CloseRoomSocket();
}

void CLocalLinks::DropSocket(QTcpSocket* pSocket)
{
    if (!pSocket)
        return;
    // No event of a socket being dropped reaches its owner any more; it may be inside its own handler.
    QObject::disconnect(pSocket, nullptr, nullptr, nullptr);
    // abort() would raise the disconnected signal and so run OnClose; with the connections cut
    // first, closing a link on purpose starts no retry.
    pSocket->abort();
    pSocket->deleteLater();
}

// ---- reservation server ----

bool CLocalLinks::ConnectServerSocket(const QString& strHost)
{
    if (m_pClientSocket)
        return false;
    m_pClientSocket = new CClientSocket(this);
    m_pClientSocket->connectToHost(strHost, m_nServerPort);
    return true;
}

void CLocalLinks::CloseServerSocket()
{
    DropSocket(m_pClientSocket);
    m_pClientSocket = nullptr;
}

void CLocalLinks::OnServerSocketConnect(CClientSocket* pSocket, int nErrorCode)
{
    if (m_pHost->IsFrameVisible())
        m_pHost->OnServerConnect(nErrorCode);
}

void CLocalLinks::OnServerSocketReceive(CClientSocket* pSocket)
{
    m_pHost->OnServerReceive(pSocket);
}

void CLocalLinks::OnServerSocketClose(CClientSocket* pSocket)
{
    if (!m_pHost->IsFrameVisible())
        return;
    // Only the current socket is closed here, but the retry timer is started in either case.
    if (pSocket == m_pClientSocket)
        CloseServerSocket();
    m_pHost->StartFrameTimer(kServerTimer, kServerRetryMs);
}

// ---- camera streamer ----

int CLocalLinks::ConnectStreamerSocket()
{
    // The buffer is replaced together with the socket, so a half-received message of the old link
    // is never joined to bytes of the new one.
    if (m_pStreamerSocket)
        CloseStreamerSocket();
    m_pStreamerSocket = new CTcpSocket(this);
    m_pStreamerBuffer = new CStreamerReceiveBuffer;
    m_pStreamerSocket->connectToHost(QHostAddress(QHostAddress::LocalHost), m_nStreamerPort);
    return 1;
}

void CLocalLinks::CloseStreamerSocket()
{
    // The link thread must be done with the socket before it goes, whatever the mode.
    if (CWebSocketThread* pThread = m_pHost->GetWebSocketThread())
        pThread->SetCameraStreamerSocket(nullptr);
    DropSocket(m_pStreamerSocket);
    m_pStreamerSocket = nullptr;
    delete m_pStreamerBuffer;
    m_pStreamerBuffer = nullptr;
}

void CLocalLinks::OnStreamerSocketConnect(bool bConnected)
{
    if (bConnected) {
        if (m_pHost->IsWebServerMode()) {
            if (CWebSocketThread* pThread = m_pHost->GetWebSocketThread())
                pThread->SetCameraStreamerSocket(m_pStreamerSocket);
        }
        return;
    }
    CloseStreamerSocket();
    m_pHost->StartFrameTimer(kStreamerTimer, kStreamerRetryMs);
}

void CLocalLinks::OnStreamerSocketReceive()
{
    char buf[CStreamerReceiveBuffer::kReadSize];
    // The pointers are tested again on each round, because the body calls out to the host and the
    // thread.
    while (m_pStreamerSocket && m_pStreamerBuffer && m_pStreamerSocket->bytesAvailable() > 0) {
        std::memset(buf, 0, sizeof buf);
        const qint64 nRead = m_pStreamerSocket->read(buf, sizeof buf);
        if (nRead < 0) {
            const int nError = static_cast<int>(m_pStreamerSocket->error());
            PrintMessage("OnReceive error: %d\n", nError);
            m_pHost->ShowMessageBox(QString::asprintf("OnReceive error: %d", nError));
            return;
        }
        if (nRead == 0)
            break;
        for (const QByteArray& msg : m_pStreamerBuffer->Append(buf, static_cast<int>(nRead))) {
            // Without a websocket thread the message is dropped, but the buffer has moved on all
            // the same.
            if (CWebSocketThread* pThread = m_pHost->GetWebSocketThread())
                pThread->SendBinary(msg.constData(), static_cast<size_t>(msg.size()));
        }
    }
}

void CLocalLinks::OnStreamerSocketClose()
{
    if (m_pHost->IsWebServerMode()) {
        if (CWebSocketThread* pThread = m_pHost->GetWebSocketThread())
            pThread->SetCameraStreamerSocket(nullptr);
    }
    CloseStreamerSocket();
    m_pHost->StartFrameTimer(kStreamerTimer, kStreamerRetryMs);
}

// ---- staff call ----

bool CLocalLinks::ConnectRoomSocket(const QString& strHost)
{
    const QString strValue = ReadIniString(QStringLiteral("CToolsSetting"), QStringLiteral("CallClient"));
    QString strUseHost;
    QString strRoom;
    bool bUsed = false;
    int n = 0;
    // "1,desk,Room2" gives host "desk" and room "Room2". With a leading 0, or a value of three
    // characters or fewer, the setting is ignored and the caller's host is used with "Room1".
    // "1,,Room2" counts as set but has no host, so no link is made and the caller's host is not
    // tried.
    if (strValue.size() > 3) {
        n = LeadingNumber(strValue);
        const QStringList fields = strValue.split(QLatin1Char(','));
        if (n != 0) {
            strUseHost = fields.value(1).trimmed();
            strRoom = fields.value(2).trimmed();
            bUsed = true;
        }
    }
    if (!bUsed && !strHost.isEmpty()) {
        strUseHost = strHost;
        strRoom = QStringLiteral("Room1");
        bUsed = true;
    }
    if (bUsed && strUseHost.isEmpty()) {
        PrintMessage("CallClient names no host: \"%s\"\n", qUtf8Printable(strValue));
        bUsed = false;
    }
    if (m_pRoomSocket)
        CloseRoomSocket();
    // The old link and room name are gone even when no new link follows, so SendRoomCall then
    // returns false.
    m_strRoomName.clear();
    if (!bUsed)
        return false;
    m_strRoomName = strRoom;
    m_pRoomSocket = new CRoomSocket(this, m_pHost->FrameHwnd());
    m_pRoomSocket->connectToHost(strUseHost, m_nRoomPort);
    return true;
}

void CLocalLinks::CloseRoomSocket()
{
    DropSocket(m_pRoomSocket);
    m_pRoomSocket = nullptr;
}

void CLocalLinks::OnRoomSocketReceive()
{
    char buf[8192];
    while (m_pRoomSocket && m_pRoomSocket->bytesAvailable() > 0) {
        if (m_pRoomSocket->read(buf, sizeof buf) <= 0)
            break;
    }
}

bool CLocalLinks::SendRoomCall()
{
    if (!m_pRoomSocket || !m_pRoomSocket->m_bConnected || m_strRoomName.isEmpty())
        return false;
    const QString strText = QStringLiteral("%1: %2").arg(m_strRoomName, QStringLiteral("Call me"));
    QByteArray bytes;
    bytes.reserve(strText.size() * 2);
    // Each UTF-16 unit is written low byte first: "C" becomes 43 00 in hex, and "Room1: Call me"
    // with its 14 characters becomes 28 bytes.
    for (QChar c : strText) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    // True means that the socket took all the bytes into its write buffer, not that the receiver
    // has them.
    return m_pRoomSocket->write(bytes) == bytes.size();
}
