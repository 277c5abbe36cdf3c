// A CD+G disc read raw through the drive object: the subcode that comes back with each sector,
// corrected by the subcode decoder, gives the packs that were written to the disc.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "disc/cdg/RsDecode.h"
#include "disc/cdg/SubcodeEncoder.h"
#include "disc/scsi/DiscWriter.h"
#include "disc/scsi/ScsiTestPort.h"
#include "tests/common/TestUtil.h"

using subcodetest::Pack;

// Damaged packs are interleaved into a subcode stream, stored with a disc image and read back
// through CDiscWriter in runs of up to 75 sectors. The subcode part of each sector goes into one
// CRsDecode that lives across all runs, so sectors are fed in disc order and the output is
// collected after each run. The result is compared with copies of the packs taken before the
// damage.
TEST(CdgDiscRead, RawSectorsCarryTheSubcodeThatDecodesToThePacks)
{
    std::mt19937 gen(7);
    std::vector<Pack> packs, cleanPacks;
    for (int i = 0; i < 4 * 300; ++i) {
        Pack p = subcodetest::RandomPack(gen);
        cleanPacks.push_back(p);
        // The XOR value runs from 1 to 63, so it is never 0 and the symbol really changes. The
        // damaged position moves on by one each time: pack 69 is hit at symbol 23, pack 72 at
        // symbol 0 again.
        if (i % 3 == 0)
            p[(i / 3) % 24] ^= uint8_t(1 + gen() % 63);  // one wrong symbol in every third pack
        packs.push_back(p);
    }
    const std::vector<uint8_t> raw = subcodetest::Interleave(packs, &gen);
    const int32_t nSectors = int32_t(raw.size() / 96);

    CFileDriveDescription desc;
    desc.tracks = {{0, nSectors}};
    desc.bWriteCdR = 1;
    const QString strPath = scsitest::MakeDiscImage(kttest::MakeTempFolder(QStringLiteral("cdg-disc")),
                                                    QStringLiteral("karaoke"), desc, nSectors, &raw);
    CDiscWriter writer(std::make_unique<CFileDrivePort>(QStringList{strPath}));
    ASSERT_TRUE(writer.Initialize());
    ASSERT_EQ(writer.CheckDrives(false), 1);
    writer.SetReadDrive(writer.FindDeviceByLetter(u'D'));
    ASSERT_TRUE(writer.CanReadSubcode());

    CRsDecode rs;
    rs.Reset();
    std::vector<uint8_t> out(CRsDecode::kRingBytes);
    std::vector<Pack> decoded;
    std::vector<uint8_t> sectors(75 * kCdRawSectorBytes);
    for (int32_t s = 0; s < nSectors; s += 75) {
        const int n = std::min(75, nSectors - s);
        int nFailed = -1;
        ASSERT_TRUE(writer.ReadDisc(sectors.data(), s, n, kCdRawSectorBytes, false, &nFailed));
        ASSERT_EQ(nFailed, 0);
        for (int i = 0; i < n; ++i) {
            const uint8_t* pSector = sectors.data() + size_t(i) * kCdRawSectorBytes;
            ASSERT_EQ(pSector[100], scsitest::AudioByte(s + i, 100));
            rs.PutSubcode(pSector + kCdSectorBytes);
        }
        const int nBytes = rs.DecodePacks(out.data());
        for (int i = 0; i < nBytes; i += 24) {
            Pack p;
            std::memcpy(p.data(), out.data() + i, 24);
            decoded.push_back(p);
        }
    }
    // Up to 8 packs at the end may be missing, so of the 1200 packs the first 1192 must match.
    ASSERT_GE(decoded.size(), packs.size() - 8);
    for (size_t i = 0; i + 8 < packs.size(); ++i)
        ASSERT_EQ(decoded[i], cleanPacks[i]) << "pack " << i;
    // 400 packs were damaged (1200 / 3), so more than 300 corrections prove that the decoder
    // repaired symbols and did not just pass clean data through.
    EXPECT_GT(rs.GetStats().nCorrectedP, 300u);
    EXPECT_EQ(rs.GetStats().nFailed, 0u);
}
