#pragma once
// The three TCP client sockets of the local links, on the user-interface thread: the reservation
// server (CClientSocket), the camera streamer (CTcpSocket) and the staff-call receiver (CRoomSocket).
// Each turns the socket's events into the handlers OnConnect(error), OnReceive and OnClose and
// forwards them to the links' owner (CLocalLinks).
//
// OnConnect runs once per attempt: with 0 when the connection is up, with the socket's error code
// when it failed. OnClose runs only for a connection that was up.
#include <QString>
#include <QTcpSocket>

#include "platform/WinTypes.h"

class CLocalLinks;

// The common event wiring.
class CLinkSocket : public QTcpSocket {
public:
    explicit CLinkSocket(CLocalLinks* pOwner);

    int m_bConnected = 0;

    virtual void OnConnect(int nErrorCode) = 0;
    virtual void OnReceive(int nErrorCode) = 0;
    virtual void OnClose(int nErrorCode) = 0;

protected:
    CLocalLinks* m_pOwner;

private:
    bool m_bConnecting = false;
    bool m_bWasUp = false;
};

class CClientSocket : public CLinkSocket {
public:
    using CLinkSocket::CLinkSocket;
    void OnConnect(int nErrorCode) override;
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;
};

class CTcpSocket : public CLinkSocket {
public:
    using CLinkSocket::CLinkSocket;
    int m_nReserved = 0;
    void OnConnect(int nErrorCode) override;
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;
};

class CRoomSocket : public CLinkSocket {
public:
    // Posted to the frame on connect (lParam = connected) and close (lParam 0), wParam 0.
    static constexpr UINT WM_SOCKET_STATE = WM_USER + 0x112;

    CRoomSocket(CLocalLinks* pOwner, HWND hFrame) : CLinkSocket(pOwner), m_hFrame(hFrame) {}
    QString m_strPeerAddress;
    UINT m_nPeerPort = 0;

    void OnConnect(int nErrorCode) override;
    void OnReceive(int nErrorCode) override;
    void OnClose(int nErrorCode) override;

private:
    HWND m_hFrame;
};
