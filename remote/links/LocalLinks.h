#pragma once
// The frame's side of the local TCP links: the reservation-server socket (its packets are the
// frame's), the camera-streamer link whose received messages are relayed to the web clients over
// the websocket link, and the staff-call link that carries "Call me" requests.
//
// What the links need of the main frame is the small interface ILocalLinksHost; the frame's window
// timers 4000 and 6000 reconnect the first two and call back into this object.
#include <QByteArray>
#include <QPointer>
#include <QString>

#include <vector>

#include "platform/WinTypes.h"
#include "remote/links/LocalLinkSockets.h"

class CWebSocketThread;

class ILocalLinksHost {
public:
    virtual ~ILocalLinksHost() = default;
    // The frame window exists and is visible; events that arrive otherwise are not forwarded.
    virtual bool IsFrameVisible() const = 0;
    virtual HWND FrameHwnd() const = 0;
    // Web-server mode (the web back end is the server companion).
    virtual bool IsWebServerMode() const = 0;
    // The websocket link thread, or null.
    virtual CWebSocketThread* GetWebSocketThread() const = 0;
    // Starts (or restarts) a frame timer.
    virtual void StartFrameTimer(UINT nIDEvent, UINT msElapse) = 0;
    virtual void ShowMessageBox(const QString& strText) = 0;
    // The reservation-server packet protocol. The frame reads the reservation server on a socket of
    // its own (mainframe/server) and never opens this one, so nothing is the whole answer.
    virtual void OnServerConnect(int nErrorCode) {}          // default: the frame's own socket
    virtual void OnServerReceive(CClientSocket* pSocket) {}  // default: the frame's own socket
};

// Collects the camera streamer's bytes into messages. A read shorter than the read size ends a
// message; a full read waits for the next one. Bytes that would overflow the buffer are preceded by
// handing over what is held, so the buffer is never written past.
class CStreamerReceiveBuffer {
public:
    static constexpr int kCapacity = 65535;
    static constexpr int kReadSize = 8192;

    // One read's bytes (at most kReadSize); the messages complete after it, in order.
    std::vector<QByteArray> Append(const char* pData, int nBytes);
    int GetFillCount() const { return m_nFill; }
    void Reset() { m_nFill = 0; }

private:
    QByteArray m_buffer = QByteArray(kCapacity, '\0');
    int m_nFill = 0;
};

class CLocalLinks {
public:
    static constexpr UINT kServerTimer = 4000;
    static constexpr UINT kStreamerTimer = 6000;
    static constexpr UINT kServerRetryMs = 5000;
    static constexpr UINT kStreamerRetryMs = 3000;

    explicit CLocalLinks(ILocalLinksHost* pHost);
    ~CLocalLinks();
    CLocalLinks(const CLocalLinks&) = delete;
    CLocalLinks& operator=(const CLocalLinks&) = delete;

    ILocalLinksHost* Host() const { return m_pHost; }

    // ---- reservation server ----
    // Creates the socket and starts connecting to host:3838; false when one already exists.
    bool ConnectServerSocket(const QString& strHost);
    CClientSocket* GetServerSocket() const { return m_pClientSocket; }
    void CloseServerSocket();

    // ---- camera streamer ----
    // Creates the socket and its receive buffer and starts connecting to 127.0.0.1:9090; 1 when made.
    int ConnectStreamerSocket();
    void CloseStreamerSocket();
    CTcpSocket* GetStreamerSocket() const { return m_pStreamerSocket; }
    void OnStreamerSocketConnect(bool bConnected);
    void OnStreamerSocketReceive();
    void OnStreamerSocketClose();
    int GetStreamerFillCount() const { return m_pStreamerBuffer ? m_pStreamerBuffer->GetFillCount() : 0; }

    // ---- staff call ----
    // Reads [CToolsSetting] CallClient ("n,host,room"); connects to the host on port 3839 when the
    // setting or the given host says so. True when a socket was made.
    bool ConnectRoomSocket(const QString& strHost);
    void CloseRoomSocket();
    CRoomSocket* GetRoomSocket() const { return m_pRoomSocket; }
    const QString& GetRoomName() const { return m_strRoomName; }
    void OnRoomSocketReceive();
    // The touch list's "Call": "<room>: Call me" in UTF-16LE without terminator, when the link is up
    // and a room is named. True when sent.
    bool SendRoomCall();

    // The ports (tests use free ones).
    quint16 m_nServerPort = 3838;
    quint16 m_nStreamerPort = 9090;
    quint16 m_nRoomPort = 3839;

    // Called by the sockets.
    void OnServerSocketConnect(CClientSocket* pSocket, int nErrorCode);
    void OnServerSocketReceive(CClientSocket* pSocket);
    void OnServerSocketClose(CClientSocket* pSocket);

private:
    void DropSocket(QTcpSocket* pSocket);

    ILocalLinksHost* m_pHost;
    CClientSocket* m_pClientSocket = nullptr;
    CTcpSocket* m_pStreamerSocket = nullptr;
    CStreamerReceiveBuffer* m_pStreamerBuffer = nullptr;
    CRoomSocket* m_pRoomSocket = nullptr;
    QString m_strRoomName;
};
