/*
 * Carries window messages between programs of one user over local sockets, with one request frame
 * and one reply frame for a message. The sending side, installed as the remote window hooks, opens
 * a fresh connection for a call, writes the encoded request and blocks until the reply or the
 * time-out. The receiving side is a child object of the listening window: it collects bytes per
 * connection, cuts them into frames, checks what the window accepts, delivers and answers. Both
 * ends compare the peer's user id before a frame is exchanged. A window must listen before
 * messages can be allowed for it, because the allow call looks its server up by handle.
 */
#include "platform/LocalBridge.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSet>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>

#include "platform/LogSink.h"
#include "platform/RuntimeFolder.h"

namespace platform {
namespace {

// A request is this magic, a little-endian 32-bit body length, then the body. A buffer that does
// not start with it ends the connection.
constexpr char kRequestMagic[4] = {'K', 'T', 'W', 'M'};
constexpr char kReplyMagic[4] = {'K', 'T', 'W', 'R'};
// Bounds the data bytes, not the whole body: OnReadyRead grants a frame 1024 bytes more. The fixed
// fields take 27 (1 + 4 + 8 + 8 + 2 + 4), so 997 remain for the name beside a full data block.
constexpr quint32 kMaxBody = 16u * 1024u * 1024u;
constexpr int kHeaderSize = 8;
// Magic, status and result: 16 bytes in every reply, so the sender knows when it has all of it
// without a length field.
constexpr int kReplySize = 4 + 4 + 8;
constexpr qint64 kReadChunkBytes = 256 * 1024;

enum : quint8 { kKindPost = 1, kKindSend = 2 };
// The sending side takes everything but kStatusDone as a failed call; the other values only tell
// the reasons apart on the wire.
enum : quint32 { kStatusDone = 0, kStatusRefused = 1, kStatusGone = 2, kStatusMalformed = 3 };

struct Request {
    quint8 kind = 0;
    quint32 message = 0;  // the sender's number; registered messages travel by name
    quint64 wParam = 0;   // for WM_COPYDATA: dwData
    qint64 lParam = 0;
    QString strName;
    QByteArray data;  // for WM_COPYDATA: the bytes
};

// The body is built first because the header needs its length. Strings go out raw behind explicit
// lengths that DecodeBody reads in the same order; a change of order or width must be made in
// both. Without name and data the body has 27 bytes and the frame 35.
QByteArray EncodeRequest(const Request& r)
{
    QByteArray body;
    {
        QDataStream s(&body, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::LittleEndian);
        const QByteArray name = r.strName.toUtf8();
        s << r.kind << r.message << r.wParam << r.lParam << static_cast<quint16>(name.size());
        s.writeRawData(name.constData(), static_cast<int>(name.size()));
        s << static_cast<quint32>(r.data.size());
        s.writeRawData(r.data.constData(), static_cast<int>(r.data.size()));
    }
    QByteArray out(kRequestMagic, 4);
    // Append keeps the magic already in the buffer; the length would otherwise be written over it.
    QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
    s.setByteOrder(QDataStream::LittleEndian);
    s << static_cast<quint32>(body.size());
    out += body;
    return out;
}

// Reads the fields in EncodeRequest's order and fails on a short body, left-over bytes or an
// unknown kind. On false *pOut may be partly filled and must not be used.
bool DecodeBody(const QByteArray& body, Request* pOut)
{
    QDataStream s(body);
    s.setByteOrder(QDataStream::LittleEndian);
    quint16 nName = 0;
    s >> pOut->kind >> pOut->message >> pOut->wParam >> pOut->lParam >> nName;
    if (s.status() != QDataStream::Ok)
        return false;
    QByteArray name(nName, Qt::Uninitialized);
    if (nName && s.readRawData(name.data(), nName) != nName)
        return false;
    quint32 nData = 0;
    s >> nData;
    // The length is checked before the allocation below, so a bare length field cannot make it
    // reserve gigabytes.
    if (s.status() != QDataStream::Ok || nData > kMaxBody)
        return false;
    QByteArray data(static_cast<qsizetype>(nData), Qt::Uninitialized);
    if (nData && s.readRawData(data.data(), static_cast<int>(nData)) != static_cast<int>(nData))
        return false;
    if (!s.atEnd())
        return false;
    pOut->strName = QString::fromUtf8(name);
    pOut->data = std::move(data);
    return pOut->kind == kKindPost || pOut->kind == kKindSend;
}

QByteArray EncodeReply(quint32 status, qint64 result)
{
    QByteArray out(kReplyMagic, 4);
    QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
    s.setByteOrder(QDataStream::LittleEndian);
    s << status << result;
    return out;
}

// The other end of a local socket must be a process of our own user.
bool PeerIsOurUser(qintptr fd)
{
    // The kernel supplies these ids, so the peer does not get to state its own. When they cannot
    // be read, the peer counts as a stranger.
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

// ---- the sending side ----------------------------------------------------------------------------

bool Connect(QLocalSocket& sock, const QString& strPath, int msTimeout)
{
    sock.connectToServer(strPath);
    if (!sock.waitForConnected(msTimeout))
        return false;
    // Checked on the sending side too, before any message bytes are written to whoever holds the
    // path.
    if (!PeerIsOurUser(sock.socketDescriptor())) {
        LogLine("LocalBridge: %s is held by another user; not used\n", qUtf8Printable(strPath));
        sock.abort();
        return false;
    }
    return true;
}

// One connection, one request, one reply, all within a single time budget: if connecting takes 300
// of 2000 ms, 1700 are left for the rest. *pStatus and *pResult are set only when it returns true.
bool Exchange(const QString& strPath, const Request& r, DWORD msTimeout, quint32* pStatus, qint64* pResult)
{
    QElapsedTimer t;
    t.start();
    // Never below 1, since Qt's wait functions take -1 as "wait without end".
    auto left = [&] { return static_cast<int>(std::max<qint64>(1, static_cast<qint64>(msTimeout) - t.elapsed())); };
    QLocalSocket sock;
    if (!Connect(sock, strPath, left()))
        return false;
    sock.write(EncodeRequest(r));
    while (sock.bytesToWrite() > 0)
        if (!sock.waitForBytesWritten(left()))
            return false;
    QByteArray reply;
    // The reply may arrive in pieces; each pass asks only for the bytes still missing.
    while (reply.size() < kReplySize) {
        if (sock.bytesAvailable() == 0 && !sock.waitForReadyRead(left()))
            return false;
        reply += sock.read(kReplySize - reply.size());
    }
    if (!reply.startsWith(QByteArray(kReplyMagic, 4)))
        return false;
    QDataStream s(reply.mid(4));
    s.setByteOrder(QDataStream::LittleEndian);
    quint32 status = 0;
    qint64 result = 0;
    s >> status >> result;
    *pStatus = status;
    *pResult = result;
    sock.disconnectFromServer();
    return true;
}

bool FillRequest(Request& r, UINT message, WPARAM wParam, LPARAM lParam)
{
    r.message = message;
    r.wParam = wParam;
    r.lParam = lParam;
    // Registered messages start at 0xC000 and their numbers are not shared between the programs,
    // so the name goes along and Deliver looks up the receiver's own number for it.
    if (message >= 0xC000) {
        r.strName = RegisteredMessageName(message);
        if (r.strName.isEmpty())
            return false;
    }
    if (message == WM_COPYDATA) {
        // The block is the caller's own, in this process; only its bytes travel.
        const auto* pCds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // A null pointer is accepted only with a count of zero, as an empty block.
        if (!pCds || (pCds->cbData && !pCds->lpData) || pCds->cbData > kMaxBody)
            return false;
        // dwData takes the place of wParam, and lParam is cleared so that the pointer to the block
        // does not travel.
        r.wParam = pCds->dwData;
        r.lParam = 0;
        r.data = QByteArray(static_cast<const char*>(pCds->lpData), static_cast<qsizetype>(pCds->cbData));
    }
    return true;
}

// A socket file can outlive its program, so its existence is only the cheap first test; a
// connection made within a second is what counts. No frame is sent over it.
bool RemoteAlive(const QString& strPath)
{
    if (!QFileInfo::exists(strPath))
        return false;
    QLocalSocket sock;
    const bool bOk = Connect(sock, strPath, 1000);
    if (bOk)
        sock.disconnectFromServer();
    return bOk;
}

// Waits up to two seconds for the receiver's answer, which says that the message was queued, not
// that it was handled.
bool RemotePost(const QString& strPath, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA)
        return false;  // only ever sent, as its block must outlive the call
    Request r;
    r.kind = kKindPost;
    if (!FillRequest(r, message, wParam, lParam))
        return false;
    quint32 status = 0;
    qint64 result = 0;
    return Exchange(strPath, r, 2000, &status, &result) && status == kStatusDone;
}

// *pResult is written only on success. False after a time-out does not mean the window never got
// the message: it may have been delivered and merely answered too late.
bool RemoteSend(const QString& strPath, UINT message, WPARAM wParam, LPARAM lParam, DWORD msTimeout, LRESULT* pResult)
{
    Request r;
    r.kind = kKindSend;
    if (!FillRequest(r, message, wParam, lParam))
        return false;
    quint32 status = 0;
    qint64 result = 0;
    if (!Exchange(strPath, r, msTimeout, &status, &result) || status != kStatusDone)
        return false;
    if (pResult)
        *pResult = static_cast<LRESULT>(result);
    return true;
}

void InstallHooks()
{
    static std::once_flag once;
    // Both finding and listening come here, possibly from several threads; the hooks are set once
    // for the process.
    std::call_once(once, [] {
        RemoteWindowHooks hooks;
        hooks.fnAlive = RemoteAlive;
        hooks.fnPost = RemotePost;
        hooks.fnSend = RemoteSend;
        SetRemoteWindowHooks(std::move(hooks));
    });
}

// ---- the receiving side --------------------------------------------------------------------------

class CBridgeServer;
std::mutex g_serversMutex;
// Weak pointers, because the window owns its server as a child object. The destructor takes the
// entry out.
QHash<UINT_PTR, QPointer<CBridgeServer>> g_servers;

// Lives on the window's thread and ends with the window. Its socket handlers run there, so only
// the allow list needs a lock.
class CBridgeServer final : public QObject {
public:
    CBridgeServer(QObject* pWindow, HWND hWnd) : QObject(pWindow), m_hWnd(hWnd) {}
    ~CBridgeServer() override
    {
        if (m_pServer)
            m_pServer->close();
        std::lock_guard lock(g_serversMutex);
        g_servers.remove(HandleValue(m_hWnd));
    }

    bool Listen(const QString& strPath)
    {
        m_pServer = new QLocalServer(this);
        // Set before listen, as the option only takes effect when the socket is made.
        m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_pServer->listen(strPath)) {
            LogLine("LocalBridge: cannot listen on %s (%s)\n", qUtf8Printable(strPath),
                    qUtf8Printable(m_pServer->errorString()));
            return false;
        }
        ::chmod(QFile::encodeName(strPath).constData(), 0600);
        m_strPath = strPath;
        connect(m_pServer, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
        return true;
    }

    void Allow(UINT message)
    {
        std::lock_guard lock(m_allowMutex);
        m_allowed.insert(message);
    }

private:
    bool IsAllowed(UINT message)
    {
        std::lock_guard lock(m_allowMutex);
        return m_allowed.count(message) != 0;
    }

    void OnNewConnection()
    {
        // One signal may stand for several waiting connections, so the queue is emptied. Refused
        // ones never enter m_live and do not count against the limit.
        while (QLocalSocket* pSock = m_pServer->nextPendingConnection()) {
            if (!PeerIsOurUser(pSock->socketDescriptor())) {
                LogLine("LocalBridge: refused a connection from another user on %s\n", qUtf8Printable(m_strPath));
                pSock->abort();
                pSock->deleteLater();
                continue;
            }
            if (m_live.size() >= kMaxBridgeConnections) {
                LogLine("LocalBridge: %d programs are connected to %s already; one more refused\n",
                        kMaxBridgeConnections, qUtf8Printable(m_strPath));
                pSock->abort();
                pSock->deleteLater();
                continue;
            }
            // Taken in small pieces: the bytes held for a connection are counted by us, not by Qt.
            pSock->setReadBufferSize(kReadChunkBytes);
            m_live.insert(pSock);
            connect(pSock, &QLocalSocket::readyRead, this, [this, pSock] { OnReadyRead(pSock); });
            // Both containers are keyed by the raw pointer and must forget it before the socket is
            // deleted.
            connect(pSock, &QLocalSocket::disconnected, this, [this, pSock] {
                m_pending.remove(pSock);
                m_live.remove(pSock);
                pSock->deleteLater();
            });
        }
    }

    // Appends what arrived and handles every complete frame in order; an incomplete one stays in
    // m_pending until more bytes come.
    void OnReadyRead(QLocalSocket* pSocket)
    {
        // The window may go while it handles a message, and this server and its sockets with it.
        QPointer<CBridgeServer> self(this);
        QPointer<QLocalSocket> pSock(pSocket);
        // The sum runs over all connections and is checked before the bytes are taken: with
        // 41942900 held, 140 more reach the limit of 41943040 and are accepted, while 141 close
        // this connection.
        if (pSocket->bytesAvailable() > 0 && PendingBytes() + pSocket->bytesAvailable() > kMaxBridgePendingBytes) {
            Drop(pSocket, "too many unread bytes from other programs");
            return;
        }
        m_pending[pSocket] += pSocket->readAll();
        while (self && pSock && m_pending.value(pSock).size() >= kHeaderSize) {
            QByteArray& buf = m_pending[pSock];
            if (!buf.startsWith(QByteArray(kRequestMagic, 4))) {
                Drop(pSock, "not a message frame");
                return;
            }
            quint32 nBody = 0;
            QDataStream s(buf.mid(4, 4));
            s.setByteOrder(QDataStream::LittleEndian);
            s >> nBody;
            // Judged from the header alone, before the body is collected. The largest length let
            // through is 16778240.
            if (nBody > kMaxBody + 1024) {
                Drop(pSock, "frame too large");
                return;
            }
            if (buf.size() < kHeaderSize + static_cast<qsizetype>(nBody))
                return;
            const QByteArray body = buf.mid(kHeaderSize, nBody);
            // buf refers into m_pending, which may change while the window handles the message.
            // The frame is therefore copied and cut out before Deliver, and buf is not used after
            // it.
            buf.remove(0, kHeaderSize + nBody);
            Request r;
            if (!DecodeBody(body, &r)) {
                pSock->write(EncodeReply(kStatusMalformed, 0));
                Drop(pSock, "malformed frame");
                return;
            }
            qint64 result = 0;
            const quint32 status = Deliver(r, &result);
            // Once the window is gone no member may be touched; the sender gets no reply and its
            // call fails.
            if (!self || !pSock)
                return;
            pSock->write(EncodeReply(status, result));
        }
    }

    qint64 PendingBytes() const
    {
        qint64 n = 0;
        for (const QByteArray& buf : m_pending)
            n += buf.size();
        return n;
    }

    // Closes without abort, so that a reply already written, such as the malformed status, can
    // still go out. The disconnected handler then clears m_live.
    void Drop(QLocalSocket* pSock, const char* why)
    {
        LogLine("LocalBridge: %s on %s; connection closed\n", why, qUtf8Printable(m_strPath));
        m_pending.remove(pSock);
        pSock->disconnectFromServer();
    }

    // Turns a decoded frame into a local message and returns the status for the reply. *pResult
    // changes only for a send that reached the window. WM_COPYDATA and WM_CLOSE need no entry in
    // the allow list.
    quint32 Deliver(const Request& r, qint64* pResult)
    {
        UINT message = r.message;
        if (message >= 0xC000) {
            message = RegisterWindowMessage(r.strName);
            if (message == 0)
                return kStatusRefused;
        }
        if (message == WM_COPYDATA) {
            if (r.kind != kKindSend)
                return kStatusRefused;
            // The receiver reads our own copy of the bytes, valid for the call.
            COPYDATASTRUCT cds;
            cds.dwData = static_cast<UINT_PTR>(r.wParam);
            cds.cbData = static_cast<DWORD>(r.data.size());
            cds.lpData = r.data.constData();
            if (!IsWindow(m_hWnd))
                return kStatusGone;
            *pResult = SendMessage(m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
            return kStatusDone;
        }
        // Tested with this program's number for the message, the one Allow was given, not the
        // sender's.
        if (message != WM_CLOSE && !IsAllowed(message)) {
            LogLine("LocalBridge: refused message 0x%x (%s) from another program\n", r.message,
                    qUtf8Printable(r.strName));
            return kStatusRefused;
        }
        // Plain numbers only; WM_CLOSE carries none.
        const WPARAM w = message == WM_CLOSE ? 0 : static_cast<WPARAM>(r.wParam);
        const LPARAM l = message == WM_CLOSE ? 0 : static_cast<LPARAM>(r.lParam);
        // A post is answered once it is queued; a send below holds the reply back until the window
        // has handled it.
        if (r.kind == kKindPost)
            return PostMessage(m_hWnd, message, w, l) ? kStatusDone : kStatusGone;
        if (!IsWindow(m_hWnd))
            return kStatusGone;
        *pResult = SendMessage(m_hWnd, message, w, l);
        return kStatusDone;
    }

    HWND m_hWnd;
    QString m_strPath;
    QLocalServer* m_pServer = nullptr;
    // Bytes received but not yet cut into frames, for each connection.
    QHash<QLocalSocket*, QByteArray> m_pending;
    QSet<QLocalSocket*> m_live;
    std::mutex m_allowMutex;
    std::set<UINT> m_allowed;
};

}  // namespace

// Empty when there is no runtime folder or no class name; callers take that as "cannot be
// reached".
QString WindowClassSocketPath(const QString& strClass)
{
    const QString folder = RuntimeFolder();
    if (folder.isEmpty() || strClass.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + RuntimeFileName(strClass, QStringLiteral(".sock"));
}

// A window of this process is found without touching a socket. Otherwise the call may block for up
// to a second while the other program is tried.
HWND FindWindow(const QString& strClass, const QString& strTitle)
{
    if (HWND h = FindLocalWindow(strClass, strTitle))
        return h;
    if (strClass.isEmpty())
        return nullptr;
    InstallHooks();
    const QString path = WindowClassSocketPath(strClass);
    if (path.isEmpty() || !RemoteAlive(path))
        return nullptr;
    return RegisterRemoteWindow(strClass, path);
}

bool ListenForOtherPrograms(HWND hWnd)
{
    InstallHooks();
    QObject* pWindow = WindowObject(hWnd);
    // The server becomes a child of the window object, and Qt requires parent and child to live on
    // the same thread.
    if (!pWindow || pWindow->thread() != QThread::currentThread())
        return false;
    const QString strClass = WindowClassName(hWnd);
    if (strClass.isEmpty())
        return false;
    const QString path = WindowClassSocketPath(strClass);
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path)) {
        if (RemoteAlive(path)) {
            LogLine("LocalBridge: another program already has the window class %s\n", qUtf8Printable(strClass));
            return false;
        }
        QLocalServer::removeServer(path);  // left behind by a program that died
    }
    auto* pServer = new CBridgeServer(pWindow, hWnd);
    if (!pServer->Listen(path)) {
        delete pServer;
        return false;
    }
    // Entered only after listening succeeded, so AllowMessageFromOtherPrograms never finds a
    // server that failed to start.
    std::lock_guard lock(g_serversMutex);
    g_servers.insert(HandleValue(hWnd), pServer);
    return true;
}

void AllowMessageFromOtherPrograms(HWND hWnd, UINT message)
{
    // Held throughout Allow: the server's destructor needs the same lock, so the server cannot go
    // away in the middle of the call. Without a listening server nothing happens.
    std::lock_guard lock(g_serversMutex);
    if (CBridgeServer* p = g_servers.value(HandleValue(hWnd)).data())
        p->Allow(message);
}

}  // namespace platform
