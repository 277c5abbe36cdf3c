/*
 * Turns packets into bytes and back, and keeps the tally of contest votes. A packet is a header
 * with magic, command, payload length and argument at bytes 0, 4, 8 and 12, followed by the
 * payload; numbers and text characters are stored high byte first. Encode builds one, while
 * PacketReader gathers received bytes and gives back one packet for each call of Next. The payload
 * functions all work at fixed offsets through the same few number and text helpers.
 */
#include "mainframe/server/ServerPacket.h"

#include <algorithm>
#include <cmath>

namespace server {

QByteArray MagicFor(int nServerMode)
{
    return nServerMode == 0 ? QByteArrayLiteral("ZEMO") : QByteArrayLiteral("ZEM2");
}

bool IsMagic(const char* p)
{
    return p[0] == 'Z' && p[1] == 'E' && p[2] == 'M' && (p[3] == 'O' || p[3] == '2');
}

// High byte first: 0x01020304 is stored as 01 02 03 04. An offset that does not fit writes
// nothing, and GetU32 returns 0 for one.
void PutU32(QByteArray& out, int nOffset, uint32_t v)
{
    if (nOffset < 0 || nOffset + 4 > out.size())
        return;
    out[nOffset] = static_cast<char>(v >> 24);
    out[nOffset + 1] = static_cast<char>(v >> 16);
    out[nOffset + 2] = static_cast<char>(v >> 8);
    out[nOffset + 3] = static_cast<char>(v);
}

uint32_t GetU32(const QByteArray& in, int nOffset)
{
    if (nOffset < 0 || nOffset + 4 > in.size())
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(in.constData() + nOffset);
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

// Writes two bytes per character and no end mark, so the caller's buffer must already be
// zero-filled for GetText to find the end of a short text.
void PutText(QByteArray& out, int nOffset, const QString& strText, int nMaxChars)
{
    const int n = std::min<int>(static_cast<int>(strText.size()), nMaxChars);
    for (int i = 0; i < n && nOffset + 2 * i + 1 < out.size(); ++i) {
        const char16_t c = strText.at(i).unicode();
        out[nOffset + 2 * i] = static_cast<char>(c >> 8);
        out[nOffset + 2 * i + 1] = static_cast<char>(c & 0xFF);
    }
}

QString GetText(const QByteArray& in, int nOffset, int nMaxChars)
{
    QString s;
    for (int i = 0; i < nMaxChars && nOffset + 2 * i + 1 < in.size(); ++i) {
        // Taken as unsigned first: where char is signed, a low byte such as 0xE9 would extend its
        // sign and spoil the high byte.
        const auto hi = static_cast<uint8_t>(in[nOffset + 2 * i]);
        const auto lo = static_cast<uint8_t>(in[nOffset + 2 * i + 1]);
        const char16_t c = static_cast<char16_t>(hi << 8 | lo);
        if (c == 0)
            break;
        s.append(QChar(c));
    }
    return s;
}

QByteArray Encode(const QByteArray& magic, uint32_t nCommand, uint32_t nArgument, const QByteArray& payload)
{
    QByteArray out(kHeaderSize, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = i < magic.size() ? magic[i] : '\0';
    PutU32(out, 4, nCommand);
    PutU32(out, 8, static_cast<uint32_t>(payload.size()));
    PutU32(out, 12, nArgument);
    out.append(payload);
    return out;
}

void PacketReader::Append(const QByteArray& bytes)
{
    m_buffer.append(bytes);
}

// Gives the next whole packet, or nothing. Nothing means either that more bytes are needed, and
// those present are kept, or that the data was bad and the buffer was emptied. Callers repeat it
// until it gives nothing, as one Append can complete several packets.
std::optional<Packet> PacketReader::Next()
{
    if (m_buffer.size() < 4)
        return std::nullopt;
    // Tested as soon as 4 bytes are there, before the header is complete. The buffer always starts
    // at a packet boundary, so a wrong start means the boundary is lost and everything is dropped.
    if (!IsMagic(m_buffer.constData())) {
        m_strLastError = QStringLiteral("no packet magic, %1 bytes dropped").arg(m_buffer.size());
        ++m_nErrors;
        m_buffer.clear();
        return std::nullopt;
    }
    if (m_buffer.size() < kHeaderSize)
        return std::nullopt;
    const uint32_t nLength = GetU32(m_buffer, 8);
    // Checked before waiting for the payload; otherwise a false length would keep the buffer
    // growing for data that may never come.
    if (nLength > kMaxPayload) {
        m_strLastError = QStringLiteral("payload length %1 beyond %2, %3 bytes dropped")
                             .arg(nLength)
                             .arg(kMaxPayload)
                             .arg(m_buffer.size());
        ++m_nErrors;
        m_buffer.clear();
        return std::nullopt;
    }
    if (m_buffer.size() < kHeaderSize + static_cast<qsizetype>(nLength))
        return std::nullopt;
    Packet p;
    p.magic = m_buffer.left(4);
    p.nCommand = GetU32(m_buffer, 4);
    p.nArgument = GetU32(m_buffer, 12);
    p.payload = m_buffer.mid(kHeaderSize, nLength);
    // Leaves the start of the following packet at byte 0, where the next call tests the magic.
    m_buffer.remove(0, kHeaderSize + nLength);
    return p;
}

QByteArray EncodeReservation(const Reservation& r)
{
    QByteArray out(kRecordSize, '\0');
    PutU32(out, 0, r.nSongNumber);
    PutU32(out, 4, static_cast<uint32_t>(r.nKey));
    PutU32(out, 8, static_cast<uint32_t>(r.nTempo));
    PutText(out, 12, r.strSinger, kSingerChars);
    return out;
}

bool DecodeReservation(const QByteArray& payload, Reservation& r)
{
    // The whole record is required, even when the singer's name is short.
    if (payload.size() < kRecordSize)
        return false;
    r.nSongNumber = GetU32(payload, 0);
    r.nKey = static_cast<int32_t>(GetU32(payload, 4));
    r.nTempo = static_cast<int32_t>(GetU32(payload, 8));
    r.strSinger = GetText(payload, 12, kSingerChars);
    return true;
}

QByteArray EncodeCancel(uint32_t nSongNumber)
{
    QByteArray out(kRecordSize, '\0');
    PutU32(out, 0, nSongNumber);
    // Key and operation are both -1, which HandleServerPacket takes as plain removal of the song.
    PutU32(out, 4, 0xFFFFFFFFu);
    PutU32(out, 8, 0xFFFFFFFFu);
    return out;
}

bool DecodeCancel(const QByteArray& payload, Cancel& c)
{
    // Only the three numbers are needed; the rest of the record is not read.
    if (payload.size() < 12)
        return false;
    c.nSongNumber = static_cast<int32_t>(GetU32(payload, 0));
    c.nKey = static_cast<int32_t>(GetU32(payload, 4));
    c.nOperation = static_cast<int32_t>(GetU32(payload, 8));
    return true;
}

QByteArray EncodeQueueRecord(const QueueRecord& r)
{
    QByteArray out(kRecordSize, '\0');
    PutU32(out, 0, r.nSongNumber);
    out[4] = static_cast<char>(r.nKey);
    out[5] = static_cast<char>(r.nTempo);
    out[6] = static_cast<char>(r.nPosition);
    out[7] = static_cast<char>(r.nSequence);
    out[8] = static_cast<char>(r.wRequest >> 8);
    out[9] = static_cast<char>(r.wRequest & 0xFF);
    out[10] = static_cast<char>(r.wIdOrRow >> 8);
    out[11] = static_cast<char>(r.wIdOrRow & 0xFF);
    PutText(out, 12, r.strSinger, kSingerChars);
    return out;
}

std::vector<QueueRecord> DecodeQueueRecords(const QByteArray& payload, uint32_t nArgument)
{
    // The smaller of the count claimed and the whole records present: a claim of 5 with bytes for
    // 3 gives 3, so each read below stays inside its record.
    const int nCount = std::min<int>(static_cast<int>(nArgument & 0xFFFF),
                                     static_cast<int>(payload.size() / kRecordSize));
    std::vector<QueueRecord> records;
    records.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        const QByteArray rec = payload.mid(i * kRecordSize, kRecordSize);
        QueueRecord r;
        r.nSongNumber = GetU32(rec, 0);
        r.nKey = static_cast<int8_t>(rec[4]);
        r.nTempo = static_cast<int8_t>(rec[5]);
        r.nPosition = static_cast<uint8_t>(rec[6]);
        r.nSequence = static_cast<uint8_t>(rec[7]);
        r.wRequest = static_cast<uint16_t>(static_cast<uint8_t>(rec[8]) << 8 | static_cast<uint8_t>(rec[9]));
        r.wIdOrRow = static_cast<uint16_t>(static_cast<uint8_t>(rec[10]) << 8 | static_cast<uint8_t>(rec[11]));
        r.strSinger = GetText(rec, 12, kSingerChars);
        records.push_back(r);
    }
    return records;
}

QByteArray EncodeTextPayload(const QString& strText)
{
    // The payload is as long as its text: 10 characters give 32 bytes, and text past 259
    // characters is cut.
    const int n = std::min<int>(static_cast<int>(strText.size()), 259);
    QByteArray out(12 + 2 * n, '\0');
    PutText(out, 12, strText, n);
    return out;
}

QByteArray EncodeAnswerPayload(uint32_t nRequestId, const QString& strText)
{
    // The size is fixed, however short the text; what follows the text stays zero.
    QByteArray out(8192, '\0');
    PutU32(out, 0, nRequestId);
    PutText(out, 4, strText, 40);
    return out;
}

QByteArray EncodeScoringPayload(const QString& strTitle, const QString& strArtist, uint32_t msWindow)
{
    QByteArray out(192, '\0');
    PutText(out, 0, strTitle, 64);
    PutText(out, 128, strArtist, 20);  // bytes 128-167, the zero character after it in the zero run
    for (int i = 184; i < 188; ++i)
        out[i] = static_cast<char>(0xFF);
    PutU32(out, 188, msWindow);
    return out;
}

// The voter's address comes from the header's argument, not from the payload, whose first 4 bytes
// are passed over.
bool DecodeVote(const Packet& p, Vote& v)
{
    if (p.payload.size() < 12)
        return false;
    v.nAddress = p.nArgument;
    v.nVote = static_cast<int32_t>(GetU32(p.payload, 4));
    v.nWeightRequest = GetU32(p.payload, 8);
    return true;
}

// The lowest byte is printed first: 0x04030201 gives 1, 2, 3, 4 in that order.
QString FormatVoterAddress(uint32_t nAddress)
{
    return QString::asprintf("%u.%u.%u.%u", nAddress & 0xFF, (nAddress >> 8) & 0xFF, (nAddress >> 16) & 0xFF,
                             nAddress >> 24);
}

// Two ranges of codes: 0x103 gives 8 from the table and 0x205 gives 55. The result 0 means no hot
// key, which callers test for.
int HotKeyForKeyCode(uint32_t nCode)
{
    static const int kHotKeys[] = {44, 3, 6, 8, 45, 41, 40, 39, 38, 47, 46, 4};  // 0x100 .. 0x10B
    if (nCode >= 0x100 && nCode <= 0x10B)
        return kHotKeys[nCode - 0x100];
    if (nCode >= 0x200 && nCode <= 0x209)
        return 50 + static_cast<int>(nCode - 0x200);
    return 0;
}

}  // namespace server

// The refusals come before any change, so a refused vote leaves counts, voters and score alone.
// Their order matters: a vote below 1 from someone who has already voted is Cancelled, not
// Duplicate.
CContestVotes::Result CContestVotes::Add(const QString& strAddress, int nVote, int nWeight, bool bMultiple)
{
    if (nVote < 1)
        return Result::Cancelled;
    if (nVote > 5)
        return Result::OutOfRange;  // no counter for it
    if (!bMultiple && EarlierVotes(strAddress) > 0)
        return Result::Duplicate;
    // The weight counts as that many votes of the same value, while the voter is listed once.
    m_arrCounts[nVote - 1] += nWeight;
    m_arrVoters.push_back(strAddress);
    int nSum = 0, nCount = 0;
    for (int i = 0; i < 5; ++i) {
        nSum += (i + 1) * m_arrCounts[i];
        nCount += m_arrCounts[i];
    }
    // Reached only if weights of 0 or less were added; it keeps the division below from dividing
    // by zero.
    if (nCount <= 0) {
        m_nScore = 0;
        return Result::Counted;
    }
    const float fMean = static_cast<float>(nSum) / static_cast<float>(nCount);
    const float fWhole = std::trunc(fMean);
    // Any fraction adds just one: votes 3, 3 and 4 have the mean 3.33 and give 7, and so would a
    // mean of 3.9, while exactly 4 gives 8.
    m_nScore = 2 * static_cast<int>(fWhole) + (fMean != fWhole ? 1 : 0);
    return Result::Counted;
}

// The voters go along with the counts, so everyone can vote again.
void CContestVotes::Reset()
{
    std::fill(std::begin(m_arrCounts), std::end(m_arrCounts), 0);
    m_arrVoters.clear();
    m_nScore = 0;
}

int CContestVotes::EarlierVotes(const QString& strAddress) const
{
    return static_cast<int>(std::count(m_arrVoters.begin(), m_arrVoters.end(), strAddress));
}
