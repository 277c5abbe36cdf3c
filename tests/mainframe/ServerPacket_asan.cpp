// The reservation server's packet reader and payload decoders fed random and mangled bytes under
// AddressSanitizer: no read may leave the bytes given.
#include <gtest/gtest.h>

#include <random>

#include "mainframe/server/ServerPacket.h"

TEST(ServerPacketAsan, RandomAndMangledBytes)
{
    std::mt19937 rng(3838);
    const QByteArray good = server::Encode("ZEMO", server::CMD_SERVER_QUEUE, 0x10003, QByteArray(3 * 52, 'a'));
    int nPackets = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        // Flip some bytes, cut or extend.
        for (int k = 0; k < 1 + static_cast<int>(rng() % 6); ++k)
            bytes[static_cast<int>(rng() % bytes.size())] = static_cast<char>(rng());
        if (rng() % 3 == 0)
            bytes.truncate(static_cast<int>(rng() % bytes.size()));
        if (rng() % 4 == 0)
            bytes.append(QByteArray(static_cast<int>(rng() % 64), static_cast<char>(rng())));
        server::PacketReader reader;
        // Delivered in random pieces.
        for (int at = 0; at < bytes.size();) {
            const int n = 1 + static_cast<int>(rng() % 40);
            reader.Append(bytes.mid(at, n));
            at += n;
            while (std::optional<server::Packet> p = reader.Next()) {
                ++nPackets;
                server::Reservation r;
                server::Cancel c;
                server::Vote v;
                server::DecodeReservation(p->payload, r);
                server::DecodeCancel(p->payload, c);
                server::DecodeVote(*p, v);
                for (const server::QueueRecord& q : server::DecodeQueueRecords(p->payload, p->nArgument))
                    EXPECT_LE(q.strSinger.size(), server::kSingerChars);
                server::GetText(p->payload, static_cast<int>(rng() % 300), 40);
                server::GetU32(p->payload, static_cast<int>(rng() % 300) - 4);
            }
        }
    }
    EXPECT_GT(nPackets, 0);
}
