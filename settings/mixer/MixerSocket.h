#pragma once
// The TCP client of a network mixer: connects, reports its state to the mixer view and hands received
// bytes to it. It holds the mixer's value table (entries 0-36 in use).
#include <QObject>
#include <QString>

#include <array>

#include "platform/WinTypes.h"

class CMixerView;
class QTcpSocket;

class CMixerSocket : public QObject {
public:
    static constexpr int kValueCount = 260;
    // Entries of the value table: channel c (1-6) at 5 x (c - 1) + kind, then the single values.
    enum { kV = 0, kM = 1, kLEQ = 2, kMEQ = 3, kHEQ = 4 };
    enum { kK = 30, kHL = 31, kEFT = 32, kRGB = 33, kREC = 34, kCAM = 35, kCAL = 36 };
    static constexpr int kUsedValues = 37;

    explicit CMixerSocket(CMixerView* pOwner);
    ~CMixerSocket() override;

    // Starts connecting; false when the address is not an IPv4 address.
    bool Connect(const QString& strAddress, UINT nPort);
    // Queues the bytes for sending (also while still connecting).
    qint64 Send(const QByteArray& bytes);
    // At most nMax bytes of what has arrived; empty when nothing is there.
    QByteArray Receive(qint64 nMax);
    qint64 BytesAvailable() const;
    void Close();

    int m_bConnected = 0;
    QString m_strPeerAddress;
    UINT m_nPeerPort = 0;
    std::array<int, kValueCount> m_anValue{};
    CMixerView* m_pOwner;

private:
    void OnConnect(int nErrorCode);
    void OnClose(int nErrorCode);
    void OnReceive(int nErrorCode);

    QTcpSocket* m_pTcp;
    bool m_bConnectReported = false;
};
