// Bytes from the reservation server, delivered in pieces: every packet found is decoded by each
// payload reader.
#include "FuzzSupport.h"

#include "mainframe/server/ServerPacket.h"

// Cuts the input into chunks of 1 to 64 bytes, so a packet can be split at any point, and takes
// out what is complete after each chunk. Each payload goes to every decoder whatever its command.
KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    server::PacketReader reader;
    size_t nAt = 0;
    while (nAt < size) {
        // The chunk's own first byte sets its length: 0x41 (65) gives 1 + 65 % 64 = 2.
        const size_t n = 1 + data[nAt] % 64;
        reader.Append(fuzz::Bytes(data + nAt, std::min(n, size - nAt)));
        nAt += n;
        while (std::optional<server::Packet> p = reader.Next()) {
            server::Reservation r;
            server::Cancel c;
            server::Vote v;
            server::DecodeReservation(p->payload, r);
            server::DecodeCancel(p->payload, c);
            server::DecodeVote(*p, v);
            for (const server::QueueRecord& q : server::DecodeQueueRecords(p->payload, p->nArgument))
                if (q.strSinger.size() > server::kSingerChars)
                    __builtin_trap();
            // Offsets run from 0 to 299 here and from -4 to 295 below, so they can fall outside
            // the payload.
            server::GetText(p->payload, static_cast<int>(nAt % 300), 40);
            server::GetU32(p->payload, static_cast<int>(nAt % 300) - 4);
        }
    }
    return 0;
}
