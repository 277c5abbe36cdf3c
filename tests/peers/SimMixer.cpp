/*
 * Plays the mixer's side of two links, one over a pseudo-terminal and one over TCP, so the player
 * can be tested without hardware. On both, a read handler appends to an input buffer, cuts off
 * each complete frame or line, records it and then answers. The serial side keeps raw parameter
 * values that key frames change and dump blocks report back, so a test can watch a change go
 * round. The TCP side answers from its own list of values, which set lines do not alter.
 */
#include "peers/SimMixer.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Frame position: parameter, for the eight dump blocks.
struct BlockPosition {
    int nBlock;
    int nPos;
    int nParam;
};
// Positions count from the first start byte of the frame. The entry {0, 25, 3} puts parameter 3 of
// block 0 at byte 25, which is index 18 of the data because seven bytes come before it.
constexpr BlockPosition kPositions[] = {
    {0, 25, 3}, {1, 65, 4},  {2, 53, 2}, {2, 32, 12}, {2, 44, 13}, {2, 52, 15}, {2, 58, 18}, {3, 53, 0},  {3, 57, 14},
    {4, 42, 5}, {4, 46, 17}, {5, 20, 6}, {5, 24, 16}, {7, 66, 7},  {7, 67, 8},  {7, 68, 9},  {7, 69, 10}, {7, 70, 11},
};

// Key codes that step a parameter down and up, and the raw range the mixer keeps it in.
struct StepKey {
    int nMinus;
    int nPlus;
    int nParam;
    int nRawMax;
};
// The first entry reads: key 0x6F lowers parameter 0, key 0x6E raises it, and it stays between 0
// and 61.
constexpr StepKey kStepKeys[] = {
    {0x6F, 0x6E, 0, 61},  {0x02, 0x01, 2, 61},  {0x08, 0x07, 5, 61},  {0x0A, 0x09, 6, 61},  {0x04, 0x03, 3, 63},
    {0x06, 0x05, 4, 61},  {0x61, 0x60, 7, 63},  {0x63, 0x62, 8, 63},  {0x65, 0x64, 9, 63},  {0x67, 0x66, 10, 63},
    {0x69, 0x68, 11, 63}, {0x6B, 0x6A, 12, 61}, {0x6D, 0x6C, 13, 61}, {0x71, 0x70, 14, 50}, {0x73, 0x72, 15, 50},
    {0x75, 0x74, 16, 50}, {0x77, 0x76, 17, 50},
};

}  // namespace

CSimSerialMixer::CSimSerialMixer()
{
    const int fd = posix_openpt(O_RDWR | O_NOCTTY);
    // m_fd is assigned only after the pair is set up, so each early return leaves it at -1 and
    // IsOpen answers false.
    if (fd < 0)
        return;
    if (grantpt(fd) != 0 || unlockpt(fd) != 0) {
        ::close(fd);
        return;
    }
    const char* pszName = ptsname(fd);
    if (!pszName) {
        ::close(fd);
        return;
    }
    m_strSlave = QString::fromLocal8Bit(pszName);
    // Held open so that the master does not report a hang-up (and wake the loop for ever) while the
    // player has the port closed.
    m_fdSlaveHold = ::open(pszName, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct termios tio {};
    if (tcgetattr(fd, &tio) == 0) {
        // Raw mode stops the terminal from echoing, translating or line-buffering, any of which
        // would damage binary frames.
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    // OnReadable reads until nothing is left; on a blocking descriptor its last read would hang
    // the event loop.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_fd = fd;
    m_pNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
}

CSimSerialMixer::~CSimSerialMixer()
{
    // The notifier goes before the descriptor is closed, so it never watches a closed or reused
    // number.
    delete m_pNotifier;
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_fdSlaveHold >= 0)
        ::close(m_fdSlaveHold);
}

void CSimSerialMixer::Write(const QByteArray& bytes)
{
    if (m_fd >= 0 && !bytes.isEmpty()) {
        const ssize_t n = ::write(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()));
        (void)n;
    }
}

QByteArray CSimSerialMixer::DeviceFrame(int nCommand, const QByteArray& data)
{
    QByteArray f = QByteArray::fromHex("445566");
    f.append(char(0x03));
    f.append(char(0x01));
    f.append(char(nCommand));
    f.append(char(data.size()));
    f.append(data);
    // The sum covers the 01 byte, the command, the size and the data, and its low seven bits are
    // sent. Command 0x03 without data sums to 4, so the frame is 44 55 66 03 01 03 00 04 11 22 33.
    unsigned nCheck = 0x01u + static_cast<unsigned>(nCommand) + static_cast<unsigned>(data.size());
    for (char c : data)
        nCheck += static_cast<unsigned char>(c);
    f.append(char(nCheck & 0x7F));
    f.append(QByteArray::fromHex("112233"));
    return f;
}

QByteArray CSimSerialMixer::BlockFrame(int nBlock) const
{
    // Data: 00, block, then 64 bytes at frame positions 9 to 72.
    QByteArray data(66, '\0');
    data[1] = char(nBlock);
    // Bytes without an entry in the table stay zero. Block 6 has no entries, so its frame carries
    // only the block number.
    for (const BlockPosition& p : kPositions)
        if (p.nBlock == nBlock)
            data[p.nPos - 7] = char(m_anRaw[p.nParam]);
    return DeviceFrame(0xF1, data);
}

void CSimSerialMixer::OnReadable()
{
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_input.append(buffer, static_cast<int>(n));
    }
    static const QByteArray kKeyStart = QByteArray::fromHex("99aabb");
    static const QByteArray kCmdStart = QByteArray::fromHex("112233");
    static const QByteArray kCmdEnd = QByteArray::fromHex("445566");
    while (!m_input.isEmpty()) {
        // A key frame is seven bytes long. Comparing only as many start bytes as have arrived lets
        // a lone 99 wait for the rest instead of being counted as junk.
        if (m_input.startsWith(kKeyStart.left(qMin<qsizetype>(3, m_input.size()))) && m_input.size() < 7)
            break;
        if (m_input.startsWith(kKeyStart)) {
            const QByteArray frame = m_input.left(7);
            m_input.remove(0, 7);
            Answer(frame);
            continue;
        }
        if (m_input.startsWith(kCmdStart.left(qMin<qsizetype>(3, m_input.size())))) {
            // A command frame has no fixed length here: it runs to the first end mark after the
            // start bytes, and without one it waits in the buffer.
            const int end = m_input.indexOf(kCmdEnd, 3);
            if (end < 0)
                break;
            const QByteArray frame = m_input.left(end + 3);
            m_input.remove(0, end + 3);
            Answer(frame);
            continue;
        }
        // Dropping one byte at a time lets the parser find the next frame start behind any stray
        // bytes.
        ++m_nJunk;
        m_input.remove(0, 1);
    }
}

void CSimSerialMixer::Answer(const QByteArray& frame)
{
    m_arrFrames.append(QString::fromLatin1(frame.toHex()));
    // The frame is recorded before the hook runs, so it is listed even when the hook suppresses
    // the answer. A suppressed key frame does not change the raw values either.
    if (m_fnFrame && m_fnFrame(frame))
        return;
    if (!m_bAnswer)
        return;
    if (frame.size() == 7) {
        // Keys act on the mixer as its front panel would: a step within the range, a pitch, an input.
        const int nKey = static_cast<unsigned char>(frame[3]);
        for (const StepKey& k : kStepKeys) {
            if (nKey == k.nMinus && m_anRaw[k.nParam] > 0)
                --m_anRaw[k.nParam];
            else if (nKey == k.nPlus && m_anRaw[k.nParam] < k.nRawMax)
                ++m_anRaw[k.nParam];
        }
        // Keys 0x20 to 0x2E set parameter 18 directly to 0 to 14; 0x27 gives 7.
        if (nKey >= 0x20 && nKey <= 0x2E)
            m_anRaw[18] = nKey - 0x20;
        Write("Z");
        return;
    }
    const int nCommand = static_cast<unsigned char>(frame[5]);
    if (nCommand == 0x02)
        Write(DeviceFrame(0x02, QByteArray(8, '\0')));
    else if (nCommand == 0xF1 && frame.size() >= 12)
        Write(BlockFrame(static_cast<unsigned char>(frame[8])));
    else if (nCommand == 0x03)
        Write(DeviceFrame(0x03, QByteArray()));
    else if (nCommand == 0x70 && frame.size() >= 13) {
        // Parameter 1 is changed by this command alone; no step key touches it and no dump block
        // reports it.
        m_anRaw[1] = static_cast<unsigned char>(frame[8]);
        Write("Z");
    } else
        Write("Z");
}

// ---- TCP -----------------------------------------------------------------------------------------

CSimTcpMixer::CSimTcpMixer() : m_pServer(new QTcpServer(this))
{
    m_pServer->listen(QHostAddress::LocalHost, 0);
    connect(m_pServer, &QTcpServer::newConnection, this, [this] {
        QTcpSocket* pSocket = m_pServer->nextPendingConnection();
        if (!pSocket)
            return;
        // While one client is held, a further connection is closed at once and the first stays in
        // use.
        if (m_pClient) {
            pSocket->close();
            pSocket->deleteLater();
            return;
        }
        m_pClient = pSocket;
        connect(m_pClient, &QTcpSocket::readyRead, this, [this] { OnReadable(); });
        if (!m_strBanner.isEmpty())
            m_pClient->write(m_strBanner);
    });
}

CSimTcpMixer::~CSimTcpMixer() = default;

quint16 CSimTcpMixer::Port() const
{
    return m_pServer->serverPort();
}

void CSimTcpMixer::Send(const QByteArray& bytes)
{
    if (m_pClient)
        m_pClient->write(bytes);
}

void CSimTcpMixer::DropClient()
{
    if (m_pClient) {
        m_pClient->disconnectFromHost();
        m_pClient->deleteLater();
        m_pClient = nullptr;
    }
}

QByteArray CSimTcpMixer::ReadAllReply() const
{
    // Each value is followed by a backslash, the last one too. With values beginning 80, 80, 0 the
    // reply starts "*okGALL-80\80\0\" and ends in "!" and a carriage return.
    QByteArray reply = "*okGALL-";
    for (int v : m_anValues)
        reply += QByteArray::number(v) + '\\';
    reply += "!\r";
    return reply;
}

void CSimTcpMixer::OnReadable()
{
    m_input.append(m_pClient->readAll());
    int cr;
    // One read may bring several lines or part of one; text after the last carriage return stays
    // buffered until its own arrives.
    while ((cr = m_input.indexOf('\r')) >= 0) {
        const QByteArray line = m_input.left(cr);
        m_input.remove(0, cr + 1);
        m_arrLines.append(QString::fromLatin1(line));
        if (!m_bAutoReply)
            continue;
        if (line == "*GALL!")
            Send(ReadAllReply());
        else if (line.startsWith("*S"))
            Send("*ok" + line.mid(1) + "\r");
    }
}
