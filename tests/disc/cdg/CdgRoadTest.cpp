// The road of a CD+G disc: graphics encoded as disc subcode with errors, corrected by the subcode
// decoder, posted as pack blocks and drawn by the graphics decoder, must give the picture of the
// clean file.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "disc/cdg/CdgPackBlock.h"
#include "disc/cdg/RsDecode.h"
#include "disc/cdg/SubcodeEncoder.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"

TEST(CdgRoad, CorrectedDiscSubcodeDrawsTheCleanPicture)
{
    const std::vector<uint8_t> song = cdgtest::LongSong(20);  // 1500 sectors
    const size_t nPacks = song.size() / 24;
    std::mt19937 gen(99);
    std::vector<subcodetest::Pack> packs(nPacks);
    for (size_t i = 0; i < nPacks; ++i) {
        subcodetest::Pack p;
        std::memcpy(p.data(), song.data() + i * 24, 24);
        p = subcodetest::Encode(p);
        // One or two wrong symbols in every other pack.
        if (i % 2) {
            const int nErrors = 1 + static_cast<int>(gen() % 2);
            for (int e = 0; e < nErrors; ++e)
                p[(e * 11 + gen() % 11) % 24] ^= static_cast<uint8_t>(1 + gen() % 63);
        }
        packs[i] = p;
    }
    const std::vector<uint8_t> raw = subcodetest::Interleave(packs, &gen);
    const int32_t nSectors = static_cast<int32_t>(raw.size() / 96);

    CTctDecode streamed;
    streamed.Reset();
    ASSERT_TRUE(streamed.BeginStreaming(static_cast<uint32_t>(nSectors)));
    streamed.Rewind();
    CRsDecode rs;
    rs.Reset();
    std::vector<uint8_t> out(CRsDecode::kRingBytes);
    for (int32_t s = 0; s < nSectors; s += 16) {
        const int32_t nBatch = std::min(16, nSectors - s);
        const int32_t nLabel = rs.FirstOutputSector(s);
        for (int32_t i = 0; i < nBatch; ++i)
            rs.PutSubcode(raw.data() + static_cast<size_t>(s + i) * 96);
        const int n = rs.DecodePacks(out.data());
        if (n == 0)
            continue;
        const CdgPackBlock block = MakeCdgPackBlock(nLabel, out.data(), n);
        ASSERT_FALSE(block.empty());
        streamed.AppendPackets(block.data(), block.size());
    }
    EXPECT_EQ(rs.GetStats().nUncorrectableP, 0u);
    EXPECT_GT(rs.GetStats().nCorrectedP, nPacks / 2 - 10);

    CTctDecode direct;
    ASSERT_TRUE(direct.LoadMemory(song.data(), song.size()));
    direct.Rewind();
    // Both play to the same times; with the labels right the records are due at the same moments.
    ASSERT_EQ(streamed.RecordCount(), direct.RecordCount());
    for (uint32_t i = 0; i < direct.RecordCount(); ++i)
        ASSERT_EQ(streamed.Records()[i].TimeIndex(), direct.Records()[i].TimeIndex()) << i;
    std::vector<uint32_t> a(CTctDecode::kPlaneBytes), b(CTctDecode::kPlaneBytes);
    for (uint32_t t : {100u, 700u, 1499u}) {
        streamed.Decode(t);
        direct.Decode(t);
        streamed.ResolveArgb(a.data(), 255);
        direct.ResolveArgb(b.data(), 255);
        EXPECT_EQ(cdgtest::HashArgb(a.data(), a.size()), cdgtest::HashArgb(b.data(), b.size())) << t;
    }
}
