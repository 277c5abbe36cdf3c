#pragma once
// The reservation server's packets on port 3838: a 16-byte header (magic, command, payload length,
// argument; numbers big-endian), then the payload. Texts are UTF-16 high byte first, no byte-order
// mark. Everything here is plain bytes in and out; the frame does the sending and the acting.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace server {

constexpr uint16_t kPort = 3838;
constexpr int kHeaderSize = 16;
constexpr int kRecordSize = 52;
constexpr int kSingerChars = 20;
// The most a packet may carry: one read of the original reader (8192 bytes) less the header.
constexpr uint32_t kMaxPayload = 8192 - kHeaderSize;

enum Command : uint32_t {
    CMD_RESERVE = 0x140,
    CMD_CANCEL = 0x141,
    CMD_QUEUE = 0x142,
    CMD_TEXT = 0x143,
    CMD_STATE = 0x208,
    CMD_ANSWER = 0x209,
    CMD_MIXER = 0x20A,
    CMD_KEY = 0x400,
    CMD_VOTE = 0x2000,
    CMD_SERVER_QUEUE = 0x8142,
    CMD_SERVER_TEXT = 0x8143,
    CMD_CLIENT_STATE = 0x8400,
    CMD_SCORING = 0x82000,
};

// Key code 0x3FF of a key packet: "send me your queue".
constexpr uint32_t kKeyQueueRequest = 0x3FF;
constexpr uint32_t kKeyVocal = 0x10C;

// "ZEMO" for server mode 0, "ZEM2" otherwise.
QByteArray MagicFor(int nServerMode);
bool IsMagic(const char* p);

struct Packet {
    QByteArray magic;
    uint32_t nCommand = 0;
    uint32_t nArgument = 0;
    QByteArray payload;
};

QByteArray Encode(const QByteArray& magic, uint32_t nCommand, uint32_t nArgument, const QByteArray& payload);

// Collects the bytes of the link and hands out whole packets. A packet split over two reads waits
// for its rest. Bytes that do not begin with a magic, or a length beyond kMaxPayload, cannot be
// resynchronised: the buffer is dropped and counted as an error.
class PacketReader {
public:
    void Append(const QByteArray& bytes);
    // The next whole packet, or nothing while it is incomplete.
    std::optional<Packet> Next();
    int Errors() const { return m_nErrors; }
    qsizetype Pending() const { return m_buffer.size(); }
    QString LastError() const { return m_strLastError; }

private:
    QByteArray m_buffer;
    int m_nErrors = 0;
    QString m_strLastError;
};

// ---- payload pieces -------------------------------------------------------------------------------

void PutU32(QByteArray& out, int nOffset, uint32_t v);
uint32_t GetU32(const QByteArray& in, int nOffset);  // 0 beyond the end
void PutText(QByteArray& out, int nOffset, const QString& strText, int nMaxChars);
// Up to nMaxChars characters or the first zero one, never beyond the bytes given.
QString GetText(const QByteArray& in, int nOffset, int nMaxChars);

struct Reservation {
    uint32_t nSongNumber = 0;
    int32_t nKey = 0;
    int32_t nTempo = 0;
    QString strSinger;
};
QByteArray EncodeReservation(const Reservation& r);
// False for a payload shorter than 52 bytes.
bool DecodeReservation(const QByteArray& payload, Reservation& r);

struct Cancel {
    int32_t nSongNumber = 0;  // -1 clears the queue
    int32_t nKey = -1;
    int32_t nOperation = -1;  // -1 with key -1: remove; else a move operation
};
QByteArray EncodeCancel(uint32_t nSongNumber);
bool DecodeCancel(const QByteArray& payload, Cancel& c);

struct QueueRecord {
    uint32_t nSongNumber = 0;
    int8_t nKey = 0;
    int8_t nTempo = 0;
    uint8_t nPosition = 0;
    uint8_t nSequence = 0;
    uint16_t wRequest = 0;
    uint16_t wIdOrRow = 0;
    QString strSinger;
};
QByteArray EncodeQueueRecord(const QueueRecord& r);
// The records a queue packet's payload holds: the count of the argument's low half, never more
// than whole records in the payload.
std::vector<QueueRecord> DecodeQueueRecords(const QByteArray& payload, uint32_t nArgument);

// 0x143: 12 zero bytes, then the text (at most 259 characters).
QByteArray EncodeTextPayload(const QString& strText);
// 0x209: 8192 bytes, request id then the answer (at most 40 characters and a zero character).
QByteArray EncodeAnswerPayload(uint32_t nRequestId, const QString& strText);
// 0x82000: title (64 characters), artist (20 + a zero), 0xFF x 4, the window in ms.
QByteArray EncodeScoringPayload(const QString& strTitle, const QString& strArtist, uint32_t msWindow);

struct Vote {
    uint32_t nAddress = 0;  // IPv4, lowest byte first when written out
    int32_t nVote = 0;
    uint32_t nWeightRequest = 0;
};
bool DecodeVote(const Packet& p, Vote& v);
QString FormatVoterAddress(uint32_t nAddress);

// The hot key a key packet's code presses; 0 for codes that are not key commands.
int HotKeyForKeyCode(uint32_t nCode);

}  // namespace server

// The audience vote of the singing contest: five counters, one for each vote 1 to 5, and the
// addresses that voted.
class CContestVotes {
public:
    enum class Result { Counted, Cancelled, Duplicate, OutOfRange };
    Result Add(const QString& strAddress, int nVote, int nWeight, bool bMultiple);
    void Reset();
    // 2 x trunc(mean), plus 1 when the mean has a fractional part; 0 with no votes.
    int Score() const { return m_nScore; }
    int EarlierVotes(const QString& strAddress) const;
    int Count(int nVote) const { return nVote >= 1 && nVote <= 5 ? m_arrCounts[nVote - 1] : 0; }

private:
    int m_arrCounts[5] = {0, 0, 0, 0, 0};
    std::vector<QString> m_arrVoters;
    int m_nScore = 0;
};
