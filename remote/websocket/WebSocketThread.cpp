#include "remote/websocket/WebSocketThread.h"

#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include "platform/Messages.h"
#include "remote/websocket/WebMessage.h"
#include "shell/Log.h"
#include "shell/RegisteredMessages.h"
#include "shell/TextConvert.h"
#include "shell/WebRedirector.h"

namespace {
std::atomic<CWebSocketThread*> g_pWebSocketThread{nullptr};
}

// The connection itself; lives on the link thread and is touched only there.
class CWebSocketLink : public QObject {
public:
    explicit CWebSocketLink(CWebSocketThread* pThread) : m_pThread(pThread)
    {
        m_pReconnect = new QTimer(this);
        m_pReconnect->setSingleShot(true);
        connect(m_pReconnect, &QTimer::timeout, this, [this] { Open(); });

        m_pWelcome = new QTimer(this);
        m_pWelcome->setSingleShot(true);
        connect(m_pWelcome, &QTimer::timeout, this, [this] { LeaveForeign("no welcome came"); });

        m_pDrain = new QTimer(this);
        connect(m_pDrain, &QTimer::timeout, this, [this] { Drain(); });
        m_pDrain->start(pThread->m_msDrainPeriod);
    }

    void Open()
    {
        if (!m_pThread->IsRunning() || m_pThread->IsSuspended())
            return;
        m_pThread->SetConnected(0);
        // The key of the back end as last started, read afresh for every attempt: a restarted back
        // end has a new one. Without one this player runs no back end, and whatever listens on its
        // address is not its own.
        m_key = CWebRedirector::PlayerKey();
        if (m_key.isEmpty()) {
            m_pReconnect->start(m_pThread->m_msReconnect);
            return;
        }
        NewSocket();
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("ws-connect")});
        m_bAttempt = true;
        m_bWelcomed = false;
        m_nonce = CWebRedirector::NewNonce();
        QNetworkRequest request(QUrl(QString::fromStdString(m_pThread->GetServerUrl())));
        request.setRawHeader(CWebRedirector::kPlayerKeyHeader, m_key);
        request.setRawHeader(CWebRedirector::kPlayerNonceHeader, m_nonce);
        m_pSocket->open(request, options);
    }

    void Close()
    {
        m_pWelcome->stop();
        m_pDrain->stop();
        m_pReconnect->stop();
        m_bAttempt = false;
        if (m_pSocket)
            m_pSocket->abort();
    }

    void Drain()
    {
        m_pThread->m_bWakePending.store(false);
        if (!m_pThread->IsRunning()) {
            m_pThread->quit();
            return;
        }
        if (!m_pThread->IsConnected() || !m_pSocket || m_pThread->IsSuspended())
            return;  // kept for the next connection
        websocket_message msg;
        while (m_pThread->TakeHead(msg)) {
            if (msg.kind == 2)
                m_pSocket->sendBinaryMessage(msg.data);
            else
                m_pSocket->sendTextMessage(QString::fromUtf8(msg.data));
            msg.data.clear();
        }
    }

private:
    // A fresh socket for every attempt, so nothing of the last connection (its close code) carries over.
    void NewSocket()
    {
        if (m_pSocket) {
            m_pSocket->disconnect(this);
            m_pSocket->abort();
            m_pSocket->deleteLater();
        }
        m_pSocket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        m_pSocket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(m_pThread->m_nMaxIncomingBytes));
        m_pSocket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(m_pThread->m_nMaxIncomingBytes));
        connect(m_pSocket, &QWebSocket::connected, this, [this] { OnConnected(); });
        connect(m_pSocket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
            if (s == QAbstractSocket::UnconnectedState)
                OnClosed();
        });
        connect(m_pSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                [this](QAbstractSocket::SocketError e) { OnError(e); });
        connect(m_pSocket, &QWebSocket::textMessageReceived, this,
                [this](const QString& strText) { OnFrame(strText.toUtf8()); });
        connect(m_pSocket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& data) { OnFrame(data); });
    }

    // The socket is open; the link is up once the back end proved it is this player's own.
    void OnConnected() { m_pWelcome->start(kWelcomeWaitMs); }

    void OnWelcomed()
    {
        m_pWelcome->stop();
        m_bWelcomed = true;
        m_bWasConnected = true;
        m_bForeignLogged = false;
        m_pThread->SetConnected(1);
        m_pThread->Notify(CWebSocketThread::kFrameConnected, nullptr);
        Drain();
    }

    void LeaveForeign(const char* pszWhy)
    {
        m_pWelcome->stop();
        if (!m_bForeignLogged)
            PrintMessage(
                "WebSocket: the server at %s is not the web back end this player started (%s); phones are off\n",
                m_pThread->GetServerUrl().c_str(), pszWhy);
        m_bForeignLogged = true;
        if (m_pSocket)
            m_pSocket->abort();
    }

    // The back end's first message: its welcome with the proof of the key this player gave it.
    bool IsWelcome(const QByteArray& data) const
    {
        Json::Value root;
        if (!webmsg::ParseJson(data, root, nullptr) || !root.isObject())
            return false;
        const Json::Value& d = root["data"];
        return webmsg::GetString(root, "key") == "command" && webmsg::GetString(root, "operation") == "welcome" &&
               d.isObject() &&
               QByteArray::fromStdString(webmsg::GetString(d, "proof")) == CWebRedirector::PlayerProof(m_key, m_nonce);
    }

    void OnClosed()
    {
        if (!m_bAttempt)
            return;
        m_bAttempt = false;
        m_pWelcome->stop();
        // A back end that went away is retried quietly; a link we closed for a broken frame is worth a line.
        const auto nCode = m_pSocket->closeCode();
        if (m_bWasConnected && nCode != QWebSocketProtocol::CloseCodeNormal &&
            nCode != QWebSocketProtocol::CloseCodeGoingAway &&
            nCode != QWebSocketProtocol::CloseCodeAbnormalDisconnection)
            PrintMessage("WebSocket: link closed (%d %s)\n", static_cast<int>(nCode),
                         qUtf8Printable(m_pSocket->closeReason()));
        m_bWasConnected = false;
        m_pThread->SetConnected(0);
        m_pThread->Notify(CWebSocketThread::kFrameClosed, nullptr);
        if (m_pThread->IsRunning())
            m_pReconnect->start(m_pThread->m_msReconnect);
    }

    void OnError(QAbstractSocket::SocketError e)
    {
        // A back end that is not there yet is normal and retried quietly.
        if (!m_bWasConnected && (e == QAbstractSocket::ConnectionRefusedError ||
                                 e == QAbstractSocket::HostNotFoundError || e == QAbstractSocket::SocketTimeoutError))
            return;
        if (e == QAbstractSocket::RemoteHostClosedError)
            return;
        PrintMessage("WebSocket: %s (%d)\n", qUtf8Printable(m_pSocket->errorString()), static_cast<int>(e));
    }

    void OnFrame(const QByteArray& data)
    {
        if (!m_bWelcomed) {
            if (IsWelcome(data))
                OnWelcomed();
            else
                LeaveForeign("it did not answer with the key's proof");
            return;
        }
        if (!m_pThread->IsSuspended())
            m_pThread->Notify(CWebSocketThread::kFrameText, &data);
    }

public:
    // After a resume: drain what waited, or try again when the link is down.
    void Resume()
    {
        if (m_pThread->IsConnected())
            Drain();
        else if (!m_bAttempt)
            Open();
    }

private:
    CWebSocketThread* m_pThread;
    QWebSocket* m_pSocket = nullptr;
    QTimer* m_pReconnect = nullptr;
    QTimer* m_pDrain = nullptr;
    QTimer* m_pWelcome = nullptr;
    static constexpr int kWelcomeWaitMs = 5000;
    QByteArray m_key;
    QByteArray m_nonce;
    bool m_bWelcomed = false;
    bool m_bForeignLogged = false;
    bool m_bAttempt = false;
    bool m_bWasConnected = false;
};

CWebSocketThread::CWebSocketThread()
{
    CWebSocketThread* pExpected = nullptr;
    if (!g_pWebSocketThread.compare_exchange_strong(pExpected, this))
        PrintMessage("CWebSocketThread: a second link thread was made; the first stays the instance\n");
}

CWebSocketThread::~CWebSocketThread()
{
    Stop();
    DisableAudioStream();
    SetCameraStreamerSocket(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.clear();
        m_nQueuedBytes = 0;
    }
    CWebSocketThread* pSelf = this;
    g_pWebSocketThread.compare_exchange_strong(pSelf, nullptr);
}

CWebSocketThread* CWebSocketThread::Instance()
{
    return g_pWebSocketThread.load();
}

BOOL CWebSocketThread::InitInstance(const QString& strHost, const QString& strPort)
{
    m_strClientId = kszWebClientId;
    SetServerUrl(strHost, strPort);
    m_bRunning.store(1);
    return TRUE;
}

void CWebSocketThread::SetServerUrl(const QString& strHost, const QString& strPort)
{
    const QByteArray host = WideToAnsi(strHost);
    const QByteArray port = WideToAnsi(strPort);
    std::lock_guard<std::mutex> lock(m_urlLock);
    m_strUrl = "ws://" + std::string(host.constData()) + ":" + std::string(port.constData());
}

std::string CWebSocketThread::GetServerUrl() const
{
    std::lock_guard<std::mutex> lock(m_urlLock);
    return m_strUrl;
}

bool CWebSocketThread::Stop()
{
    m_bRunning.store(0);
    quit();
    if (isRunning() && QThread::currentThread() != this)
        wait();
    return !isRunning();
}

void CWebSocketThread::run()
{
    if (!m_bRunning.load())
        return;
    auto* pLink = new CWebSocketLink(this);
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_pLink = pLink;
    }
    pLink->Open();
    if (m_bRunning.load())
        exec();
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_pLink = nullptr;
    }
    pLink->Close();
    delete pLink;
    m_bConnected.store(0);
    m_bWakePending.store(false);
}

void CWebSocketThread::SuspendLink()
{
    m_bSuspended.store(true);
}

void CWebSocketThread::ResumeLink()
{
    m_bSuspended.store(false);
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (CWebSocketLink* pLink = m_pLink)
        QMetaObject::invokeMethod(
            pLink, [pLink] { pLink->Resume(); }, Qt::QueuedConnection);
}

int CWebSocketThread::Append(QByteArray data, BYTE kind)
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        const size_t nBytes = static_cast<size_t>(data.size());
        if (m_nQueuedBytes + nBytes > m_nQueueByteLimit) {
            if (!m_bOverLimitLogged) {
                PrintMessage("CWebSocketThread: outgoing queue full (%zu bytes waiting), messages dropped\n",
                             m_nQueuedBytes);
                m_bOverLimitLogged = true;
            }
            return 0;
        }
        m_bOverLimitLogged = false;
        m_nQueuedBytes += nBytes;
        m_queue.push_back(websocket_message{std::move(data), kind});
    }
    WakeLink();
    return 1;
}

bool CWebSocketThread::TakeHead(websocket_message& msg)
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (m_queue.empty())
        return false;
    msg = std::move(m_queue.front());
    m_queue.pop_front();
    m_nQueuedBytes -= static_cast<size_t>(msg.data.size());
    return true;
}

void CWebSocketThread::WakeLink()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (!m_pLink || m_bWakePending.exchange(true))
        return;
    CWebSocketLink* pLink = m_pLink;
    QMetaObject::invokeMethod(
        pLink, [pLink] { pLink->Drain(); }, Qt::QueuedConnection);
}

size_t CWebSocketThread::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_queue.size();
}

size_t CWebSocketThread::QueuedBytes() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_nQueuedBytes;
}

int CWebSocketThread::SendText(const char* pszUtf8)
{
    if (!pszUtf8 || !*pszUtf8)
        return 0;
    return Append(QByteArray(pszUtf8), 1);
}

int CWebSocketThread::SendText(const std::string& strUtf8)
{
    if (strUtf8.empty())
        return 0;
    return Append(QByteArray(strUtf8.data(), static_cast<qsizetype>(strUtf8.size())), 1);
}

int CWebSocketThread::SendBinary(const void* pData, size_t nLength)
{
    if (!pData || nLength == 0)
        return 0;
    return Append(QByteArray(static_cast<const char*>(pData), static_cast<qsizetype>(nLength)), 2);
}

int CWebSocketThread::SendQueueInsert(const _ITEMINFO* pItem)
{
    if (!pItem)
        return 0;
    SendText(webmsg::QueueInsertText(*pItem, m_strClientId));
    return 1;
}

int CWebSocketThread::SendQueueDelete(const _ITEMINFO* pItem)
{
    if (!pItem)
        return 0;
    SendText(webmsg::QueueDeleteText(*pItem, m_strClientId));
    return 1;
}

int CWebSocketThread::SendQueueOrder(const std::vector<LONGLONG>& arrIds)
{
    std::vector<int64_t> ids(arrIds.begin(), arrIds.end());
    SendText(webmsg::QueueOrderText(ids, m_strClientId));
    return 1;
}

void CWebSocketThread::EnableAudioStream(int nChannels, int nSampleRate)
{
    if (m_bLiveAudio.load())
        return;
    WriteToStreamer(QByteArray("Wave.Enable(") + QByteArray::number(nChannels) + ',' + QByteArray::number(nSampleRate) +
                    ",128)");
    m_bLiveAudio.store(1);
}

void CWebSocketThread::DisableAudioStream()
{
    if (!m_bLiveAudio.load())
        return;
    m_bLiveAudio.store(0);
    WriteToStreamer(QByteArrayLiteral("Wave.Disable()"));
}

int CWebSocketThread::SendAudio(const void* pPcm, size_t nBytes)
{
    if (!m_bLiveAudio.load() || !pPcm || nBytes == 0)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_streamerLock);
        if (m_pStreamer) {
            QByteArray bytes("Wave");
            bytes.append(static_cast<const char*>(pPcm), static_cast<qsizetype>(nBytes));
            QTcpSocket* pSocket = m_pStreamer.data();
            QMetaObject::invokeMethod(
                pSocket, [pSocket, bytes] { pSocket->write(bytes); }, Qt::QueuedConnection);
            return 0;
        }
    }
    // Audio that cannot leave now is of no use later.
    if (!IsConnected())
        return 0;
    return SendBinary(pPcm, nBytes);
}

void CWebSocketThread::WriteToStreamer(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_streamerLock);
    if (!m_pStreamer)
        return;
    QTcpSocket* pSocket = m_pStreamer.data();
    QMetaObject::invokeMethod(
        pSocket, [pSocket, bytes] { pSocket->write(bytes); }, Qt::QueuedConnection);
}

void CWebSocketThread::SetCameraStreamerSocket(QTcpSocket* pSocket)
{
    std::lock_guard<std::mutex> lock(m_streamerLock);
    m_pStreamer = pSocket;
}

bool CWebSocketThread::HasCameraStreamerSocket() const
{
    std::lock_guard<std::mutex> lock(m_streamerLock);
    return !m_pStreamer.isNull();
}

void CWebSocketThread::Notify(WPARAM wParam, const QByteArray* pFrame)
{
    const HWND hTarget = m_hNotify.load();
    if (hTarget) {
        platform::PostMessage(hTarget, regmsg::UPM_WEBSOCKET_FRAME, wParam, 0,
                              pFrame ? platform::MakePayload<QByteArray>(*pFrame) : nullptr);
        return;
    }
    platform::PostMessageToTopLevelWindows(regmsg::UPM_WEBSOCKET_FRAME, wParam, 0, [pFrame] {
        return pFrame ? platform::MakePayload<QByteArray>(*pFrame) : std::unique_ptr<platform::MessagePayload>();
    });
}
