#pragma once
// A simulated hardware mixer for the link tests: the serial frame protocol on the master side of a
// pseudo-terminal pair, and the TCP line protocol on a loopback server. Both run on the thread that
// made them, through its event loop, and record what the player sent.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;

class CSimSerialMixer : public QObject {
public:
    CSimSerialMixer();
    ~CSimSerialMixer() override;

    bool IsOpen() const { return m_fd >= 0; }
    // The terminal the player opens ("/dev/pts/N").
    QString SlaveName() const { return m_strSlave; }
    // The mixer's own hold on the terminal, for reading the line settings the player made.
    int SlaveFd() const { return m_fdSlaveHold; }

    // Raw parameter values (the player's table numbering) reported in the dump blocks.
    std::array<int, 20> m_anRaw{};
    // A mixer as the tests set it up: master -20 dB (raw 41), music -30 (31), MIC -18 (33), key 7,
    // MIC1-5 -20 (31).
    static constexpr std::array<int, 20> kMasterAtMinus20 = {41, 0,  31, 33, 37, 25, 41, 31, 32, 33,
                                                             34, 35, 54, 46, 1,  2,  3,  4,  7,  0};
    // The "SerialPort" setting that links the player to this mixer.
    QString SettingsLine() const
    {
        return QStringLiteral("Enable, ") + m_strSlave + QStringLiteral(": baud=38400 data=8 parity=0 stop=0 flow=0");
    }
    // Answer key frames and 0x70 with "Z", and the read-out commands with device frames.
    bool m_bAnswer = true;
    // Frames the player wrote, as lower-case hexadecimal text, in order.
    QStringList m_arrFrames;
    // Bytes that were neither a key frame nor a command frame.
    int m_nJunk = 0;
    // Called for every frame before the default answer; returning true suppresses that answer.
    std::function<bool(const QByteArray& frame)> m_fnFrame;

    void Write(const QByteArray& bytes);
    // The device frames the mixer answers with.
    static QByteArray DeviceFrame(int nCommand, const QByteArray& data);
    QByteArray BlockFrame(int nBlock) const;

private:
    void OnReadable();
    void Answer(const QByteArray& frame);

    int m_fd = -1;
    int m_fdSlaveHold = -1;
    QString m_strSlave;
    QSocketNotifier* m_pNotifier = nullptr;
    QByteArray m_input;
};

class CSimTcpMixer : public QObject {
public:
    CSimTcpMixer();
    ~CSimTcpMixer() override;

    quint16 Port() const;
    bool HasClient() const { return m_pClient != nullptr; }

    // Sent on connection when set.
    QByteArray m_strBanner = "Welcome to DRAVOLT-ZEMO\r\n";
    // Replies "*GALL!" with the 28 values and echoes set lines with "*ok".
    bool m_bAutoReply = true;
    // The 28 values of a read-all reply, in the reply's order.
    std::array<int, 28> m_anValues{};
    // Lines the player sent, without their carriage returns.
    QStringList m_arrLines;

    void Send(const QByteArray& bytes);
    QByteArray ReadAllReply() const;
    void DropClient();

private:
    void OnReadable();

    QTcpServer* m_pServer;
    QTcpSocket* m_pClient = nullptr;
    QByteArray m_input;
};
