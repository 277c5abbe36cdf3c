// The subcode decoder on arbitrary input, built with AddressSanitizer: random subcode through the
// ring across its end, and the correction steps on every kind of syndrome.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "disc/cdg/RsDecode.h"
#include "disc/cdg/SubcodeEncoder.h"

// Drives the decoder with seeded random bytes, so a failing run repeats exactly. One test goes
// through the stream calls, feeding 1 to 75 sectors and draining after each batch; the other calls
// the syndrome check and the correction directly on one pack. Neither expects meaningful data,
// only bounds: whole packs, six-bit symbols, and a pack that is either repaired or left untouched.
TEST(RsDecodeAsan, RandomSubcodeThroughTheRing)
{
    std::mt19937 gen(5);
    CRsDecode rs;
    std::vector<uint8_t> out(CRsDecode::kRingBytes);
    uint8_t sector[96];
    size_t nTotal = 0;
    for (int batch = 0; batch < 400; ++batch) {
        const int nSectors = 1 + static_cast<int>(gen() % 75);
        for (int s = 0; s < nSectors; ++s) {
            for (auto& b : sector)
                b = static_cast<uint8_t>(gen());
            rs.PutSubcode(sector);
        }
        const int n = rs.DecodePacks(out.data());
        ASSERT_EQ(n % 24, 0);
        ASSERT_LE(n, CRsDecode::kRingBytes);
        for (int i = 0; i < n; ++i)
            ASSERT_LT(out[i], 64);
        nTotal += static_cast<size_t>(n);
    }
    EXPECT_GT(nTotal, 0u);
}

TEST(RsDecodeAsan, CorrectionOnArbitrarySyndromes)
{
    std::mt19937 gen(8);
    CRsDecode rs;
    for (int round = 0; round < 100000; ++round) {
        uint8_t pack[24];
        for (auto& s : pack)
            s = static_cast<uint8_t>(gen() % 64);
        uint8_t syn[5];
        const bool bQ = round % 3 == 0;
        // Q has 2 parity symbols in the first 4, P has 4 in all 24, so at most 1 or 2 symbols may
        // change.
        const int n = bQ ? 4 : 24, k = bQ ? 2 : 20;
        if (rs.CheckSyndromes(pack, syn, n, k) != 0) {
            uint8_t before[24];
            std::memcpy(before, pack, 24);
            const int r = rs.CorrectErrors(pack, syn, n, k);
            if (r < 0) {
                ASSERT_EQ(std::memcmp(before, pack, 24), 0);
            } else {
                ASSERT_LE(r, (n - k) / 2);
                // The syndromes are computed again from the changed pack, so a claimed correction
                // must really have produced a codeword.
                ASSERT_EQ(rs.CheckSyndromes(pack, syn, n, k), 0);
            }
        }
    }
}
