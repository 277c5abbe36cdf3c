// The reservation server's packets: recorded bytes decoded and written back, the reader's framing
// over reads, the payload records, the key table and the contest vote.
#include <gtest/gtest.h>

#include "mainframe/server/ServerPacket.h"

using namespace server;

namespace {

QByteArray Hex(const char* sz)
{
    return QByteArray::fromHex(QByteArray(sz).replace(' ', ""));
}

}  // namespace

TEST(ServerPacket, RecordedTextPacketForAPath)
{
    // 0x143 for the text C:\x: twelve zero bytes and four UTF-16BE characters, L = 12 + 8.
    const QByteArray recorded = Hex("5a454d4f 00000143 00000014 00000000 000000000000000000000000 0043 003a 005c 0078");
    EXPECT_EQ(Encode(MagicFor(0), CMD_TEXT, 0, EncodeTextPayload(QStringLiteral("C:\\x"))), recorded);
    // The text is cut at 259 characters.
    EXPECT_EQ(EncodeTextPayload(QString(300, u'a')).size(), 12 + 2 * 259);
}

TEST(ServerPacket, RecordedReservationFromTheServer)
{
    // A reserve of song 123456, key -2, tempo 3, singer "Ann", insert-first, in server mode 1.
    QByteArray recorded = Hex("5a454d32 00000140 00000034 00000001 0001e240 fffffffe 00000003 0041 006e 006e");
    recorded.append(QByteArray(52 - 18, '\0'));
    PacketReader reader;
    reader.Append(recorded);
    std::optional<Packet> p = reader.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->magic, "ZEM2");
    EXPECT_EQ(p->nCommand, CMD_RESERVE);
    EXPECT_EQ(p->nArgument, 1u);
    Reservation r;
    ASSERT_TRUE(DecodeReservation(p->payload, r));
    EXPECT_EQ(r.nSongNumber, 123456u);
    EXPECT_EQ(r.nKey, -2);
    EXPECT_EQ(r.nTempo, 3);
    EXPECT_EQ(r.strSinger, "Ann");
    // The player writes the same bytes for the same reservation.
    EXPECT_EQ(Encode(MagicFor(1), CMD_RESERVE, 1, EncodeReservation(r)), recorded);
    EXPECT_FALSE(reader.Next());
    EXPECT_EQ(reader.Pending(), 0);
}

TEST(ServerPacket, RecordedCancelAndQueueRequest)
{
    EXPECT_EQ(Encode(MagicFor(0), CMD_KEY, kKeyQueueRequest, QByteArray()), Hex("5a454d4f 00000400 00000000 000003ff"));
    QByteArray cancel = Hex("5a454d4f 00000141 00000034 00000000 0000002a ffffffff ffffffff");
    cancel.append(QByteArray(40, '\0'));
    EXPECT_EQ(Encode(MagicFor(0), CMD_CANCEL, 0, EncodeCancel(42)), cancel);
    Cancel c;
    ASSERT_TRUE(DecodeCancel(cancel.mid(16), c));
    EXPECT_EQ(c.nSongNumber, 42);
    EXPECT_EQ(c.nKey, -1);
    EXPECT_EQ(c.nOperation, -1);
    EXPECT_FALSE(DecodeCancel(QByteArray(11, '\0'), c));
}

TEST(ServerPacketReader, FramesPacketsOverReads)
{
    const QByteArray a = Encode("ZEMO", CMD_KEY, 0x205, QByteArray());
    const QByteArray b = Encode("ZEM2", CMD_TEXT, 0, EncodeTextPayload(QStringLiteral("hello")));
    struct Case {
        const char* szName;
        std::vector<QByteArray> reads;
        int nPackets;
        int nErrors;
    } cases[] = {
        {"two packets in one read", {a + b}, 2, 0},
        {"a packet split over two reads waits for its rest", {b.left(20), b.mid(20)}, 1, 0},
        {"split inside the header", {a.left(7), a.mid(7) + b}, 2, 0},
        {"byte by byte", {}, 2, 0},
        {"bad magic drops the read", {QByteArray("XXXX") + a}, 0, 1},
        {"good then bad: the good one is kept", {a + QByteArray("JUNKJUNKJUNKJUNK")}, 1, 1},
        {"a length beyond the limit drops everything after", {Hex("5a454d4f 00000143 7fffffff 00000000") + a}, 0, 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.szName);
        if (c.reads.empty())
            for (char ch : a + b)
                c.reads.push_back(QByteArray(1, ch));
        PacketReader reader;
        int n = 0;
        for (const QByteArray& r : c.reads) {
            reader.Append(r);
            while (std::optional<Packet> p = reader.Next()) {
                EXPECT_TRUE(p->nCommand == CMD_KEY || p->nCommand == CMD_TEXT);
                ++n;
            }
        }
        EXPECT_EQ(n, c.nPackets);
        EXPECT_EQ(reader.Errors(), c.nErrors);
        if (c.nErrors) {
            EXPECT_FALSE(reader.LastError().isEmpty());
        }
    }
}

TEST(ServerPacketReader, ALengthOfExactlyTheLimitIsTaken)
{
    PacketReader reader;
    reader.Append(Encode("ZEMO", CMD_SERVER_TEXT, 0, QByteArray(static_cast<int>(kMaxPayload), 'x')));
    std::optional<Packet> p = reader.Next();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->payload.size(), static_cast<qsizetype>(kMaxPayload));
}

TEST(ServerPacketRecords, QueueRecordsRoundTripAndStayInsideThePayload)
{
    QueueRecord r;
    r.nSongNumber = 4711;
    r.nKey = -3;
    r.nTempo = 2;
    r.nPosition = 4;
    r.nSequence = 1;
    r.wRequest = 0x0102;
    r.wIdOrRow = 0x0304;
    r.strSinger = QStringLiteral("A singer with a name longer than twenty");
    const QByteArray bytes = EncodeQueueRecord(r);
    ASSERT_EQ(bytes.size(), kRecordSize);
    EXPECT_EQ(bytes.left(12), Hex("00001267 fd 02 04 01 0102 0304"));
    const std::vector<QueueRecord> back = DecodeQueueRecords(bytes + bytes, 2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].nSongNumber, 4711u);
    EXPECT_EQ(back[1].nKey, -3);
    EXPECT_EQ(back[1].nTempo, 2);
    EXPECT_EQ(back[1].nPosition, 4);
    EXPECT_EQ(back[1].wRequest, 0x0102);
    EXPECT_EQ(back[1].wIdOrRow, 0x0304);
    EXPECT_EQ(back[1].strSinger, r.strSinger.left(20));
    // A count that claims more records than the payload holds reads only the whole ones.
    EXPECT_EQ(DecodeQueueRecords(bytes + bytes.left(30), 0x10009).size(), 1u);
    EXPECT_TRUE(DecodeQueueRecords(QByteArray(), 5).empty());
}

TEST(ServerPacketRecords, FixedPayloadLayouts)
{
    const QByteArray answer = EncodeAnswerPayload(7, QString(50, u'b'));
    ASSERT_EQ(answer.size(), 8192);
    EXPECT_EQ(GetU32(answer, 0), 7u);
    EXPECT_EQ(GetText(answer, 4, 100), QString(40, u'b'));
    EXPECT_EQ(Encode("ZEMO", CMD_ANSWER, 0, answer).size(), 8208);

    const QByteArray scoring = EncodeScoringPayload(QString(70, u't'), QString(30, u'a'), 45000);
    ASSERT_EQ(scoring.size(), 192);
    EXPECT_EQ(GetText(scoring, 0, 64), QString(64, u't'));
    EXPECT_EQ(GetText(scoring, 128, 30), QString(20, u'a'));
    EXPECT_EQ(scoring.mid(168, 16), QByteArray(16, '\0'));
    EXPECT_EQ(scoring.mid(184, 4), QByteArray(4, '\xff'));
    EXPECT_EQ(GetU32(scoring, 188), 45000u);
    // Reads never go past the bytes.
    EXPECT_EQ(GetU32(QByteArray(3, '\1'), 0), 0u);
    EXPECT_EQ(GetText(Hex("0041 00"), 0, 5), "A");
}

TEST(ServerPacketKeys, KeyCodesPressTheirHotKeys)
{
    const std::pair<uint32_t, int> table[] = {{0x100, 44}, {0x101, 3},  {0x102, 6},  {0x103, 8},  {0x104, 45},
                                              {0x105, 41}, {0x106, 40}, {0x107, 39}, {0x108, 38}, {0x109, 47},
                                              {0x10A, 46}, {0x10B, 4},  {0x200, 50}, {0x205, 55}, {0x209, 59},
                                              {0x10C, 0},  {0x0FF, 0},  {0x20A, 0},  {0x3FF, 0}};
    for (const auto& [nCode, nHotKey] : table)
        EXPECT_EQ(HotKeyForKeyCode(nCode), nHotKey) << std::hex << nCode;
    EXPECT_EQ(FormatVoterAddress(0x0401A8C0), "192.168.1.4");
}

TEST(ContestVotes, MeanScoreDuplicatesAndCancel)
{
    CContestVotes votes;
    EXPECT_EQ(votes.Add("10.0.0.1", 5, 1, false), CContestVotes::Result::Counted);
    EXPECT_EQ(votes.Add("10.0.0.2", 3, 1, false), CContestVotes::Result::Counted);
    EXPECT_EQ(votes.Add("10.0.0.3", 4, 1, false), CContestVotes::Result::Counted);
    EXPECT_EQ(votes.Score(), 8);  // mean 4.0
    EXPECT_EQ(votes.Add("10.0.0.3", 1, 1, false), CContestVotes::Result::Duplicate);
    EXPECT_EQ(votes.Score(), 8);
    EXPECT_EQ(votes.Count(1), 0);
    EXPECT_EQ(votes.Add("10.0.0.4", 0, 1, false), CContestVotes::Result::Cancelled);
    EXPECT_EQ(votes.Add("10.0.0.4", 6, 1, false), CContestVotes::Result::OutOfRange);
    EXPECT_EQ(votes.Add("10.0.0.4", 5, 1, false), CContestVotes::Result::Counted);
    EXPECT_EQ(votes.Score(), 9);  // mean 4.25: 2 x 4 + 1
    // Multiple votes and weights.
    votes.Reset();
    EXPECT_EQ(votes.Score(), 0);
    EXPECT_EQ(votes.Add("a", 2, 3, true), CContestVotes::Result::Counted);
    EXPECT_EQ(votes.Add("a", 5, 1, true), CContestVotes::Result::Counted);
    EXPECT_EQ(votes.EarlierVotes("a"), 2);
    EXPECT_EQ(votes.Count(2), 3);
    EXPECT_EQ(votes.Score(), 5);  // (6 + 5) / 4 = 2.75
}
