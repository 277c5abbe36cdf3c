// Reply readers and the file-backed drive on hostile bytes, under AddressSanitizer: every length
// from 0 up, random contents, claimed lengths that exceed what came back.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "disc/scsi/FileDrive.h"
#include "disc/scsi/SCSI.h"
#include "disc/scsi/ScsiReply.h"

namespace {

// Throws random replies at the parsers directly, then at the whole command layer through this
// port, and finally sends out-of-range reads to a file-backed drive. The first two tests assert
// little, because the sanitizer reports a bad access by itself. The port fails about one command
// in four and reports transfer and sense lengths unrelated to the bytes it wrote. Its address
// result of 50 is the one enumeration accepts for a drive without a SCSI address. Fixed seeds make
// a failing run repeatable.
class CRandomPort : public IScsiPort {
public:
    explicit CRandomPort(unsigned nSeed) : m_rng(nSeed) {}
    const char* InterfaceTag() const override { return "SPTI"; }
    std::vector<ScsiDriveSlot> FindDrives() override { return {{3, u'D', QStringLiteral("x")}}; }
    ScsiHandle OpenDrive(const ScsiDriveSlot&) override { return 1; }
    void CloseDrive(ScsiHandle) override {}
    int GetAddress(ScsiHandle, uint8_t&, uint8_t&, uint8_t&) override { return 50; }
    bool MoveTray(ScsiHandle, bool) override { return true; }

protected:
    ScsiSendResult Send(ScsiHandle, const uint8_t*, int, int, uint8_t* pBuffer, uint32_t nLength, DWORD) override
    {
        ScsiSendResult r;
        r.bOk = (m_rng() % 4) != 0;
        // The whole buffer is filled even when fewer bytes are reported below, so code that reads
        // past the reported count gets noise, not zeros.
        for (uint32_t i = 0; pBuffer && i < nLength; ++i)
            pBuffer[i] = uint8_t(m_rng());
        if (!r.bOk) {
            // The claimed sense length runs from 0 to 32 and has no relation to the format the
            // random bytes suggest.
            r.nSenseLength = int(m_rng() % 33);
            for (auto& b : r.sense)
                b = uint8_t(m_rng());
        }
        // The + 1 makes a full transfer possible as well as an empty one.
        r.nTransferred = nLength ? uint32_t(m_rng() % (nLength + 1)) : 0;
        return r;
    }

private:
    std::mt19937 m_rng;
};

}  // namespace

TEST(ScsiParsersAsan, EveryLengthOfRandomReplies)
{
    std::mt19937 rng(1234);
    for (int nRound = 0; nRound < 200; ++nRound) {
        // Lengths go up singly to 40, where the fixed headers and fields end, and then by 13,
        // which hits 300 exactly.
        for (size_t n = 0; n <= 300; n += (n < 40 ? 1 : 13)) {
            // The block is exactly n bytes long, so a read one byte past the reply leaves the
            // allocation and is caught.
            std::vector<uint8_t> bytes(n);
            for (auto& b : bytes)
                b = uint8_t(rng());
            // The empty reply is passed as a null pointer, so the parsers called without a length
            // check have to accept null with length 0.
            const uint8_t* p = n ? bytes.data() : nullptr;
            SCSIDEVICE dev;
            if (n)
                scsi::ParseInquiry(p, n, dev);
            scsi::ParseDiscState(p, n);
            scsi::TrackInformation ti;
            scsi::ParseTrackInformation(p, n, ti);
            scsi::TocReply toc;
            scsi::ParseToc(p, n, toc);
            size_t nVisited = 0;
            scsi::WalkModePages(p, n, [&](const uint8_t* page, size_t nAvail) {
                // This is the rule callbacks rely on: the span they get ends inside the reply.
                EXPECT_LE(page + nAvail, p + n);
                scsi::DecodeCapabilitiesPage(page, nAvail, dev);
                // The cap ends a walk that fails to advance. A 300-byte reply has room for at most
                // 146 two-byte pages, so a correct walk stays well below it.
                return ++nVisited < 1000;
            });
            uint8_t fixed[14];
            scsi::NormaliseSense(p, int(n), fixed);
        }
    }
}

TEST(ScsiParsersAsan, CommandLayerOnRandomDrives)
{
    for (unsigned nSeed = 1; nSeed <= 40; ++nSeed) {
        CSCSI scsi{std::make_unique<CRandomPort>(nSeed)};
        // Random failures make the readiness check retry, and the pause between tries would add up
        // over forty seeds.
        scsi.SetReadyPause(0);
        std::vector<SCSIDEVICE*> list;
        scsi.InitCommunication(list);
        for (SCSIDEVICE* dev : list) {
            int nState = 0, nLast = 0;
            uint32_t a = 0, b = 0;
            scsi.ReadDiscInformation(*dev, nState);
            scsi.ReadTrackInformation(*dev, 1, a, b);
            scsi.ReadTOC(*dev, nLast);
            scsi::TocReply toc;
            scsi.ReadFullTOC(*dev, toc);
            std::vector<uint8_t> sectors(3 * 2448);
            scsi.ReadBlock12(*dev, sectors.data(), 3, uint32_t(sectors.size()), 0);
            // The random capabilities page may have given any speed up to 65535. This keeps the
            // scan short and still varies its top factor, from 0 at seed 31, where 3007 % 3000 is
            // 7, to 16 at seed 30.
            dev->maxReadSpeed = int(nSeed * 97 % 3000);
            scsi.ScanReadSpeeds(*dev);
            delete dev;
        }
    }
}

TEST(ScsiParsersAsan, FileDriveRejectsOutOfRangeReads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CFileDriveDescription desc;
    desc.strImage = QStringLiteral("d.img");
    desc.tracks = {{0, 10}};
    ASSERT_TRUE(desc.Save(dir.filePath(QStringLiteral("d.txt"))));
    QFile image(dir.filePath(QStringLiteral("d.img")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(5 * 2448, 'x'));  // shorter than the disc: the rest reads as zeros
    image.close();
    CSCSI scsi{std::make_unique<CFileDrivePort>(QStringList{dir.filePath(QStringLiteral("d.txt"))})};
    std::vector<SCSIDEVICE*> list;
    ASSERT_EQ(scsi.InitCommunication(list), 0);
    ASSERT_EQ(list.size(), 1u);
    std::vector<uint8_t> buffer(10 * 2448);
    EXPECT_EQ(scsi.ReadBlock12(*list[0], buffer.data(), 10, uint32_t(buffer.size()), 0), 0);
    // Five sectors were written, so sector 4 is the last with data and sector 6 lies in the part
    // filled with zeros.
    EXPECT_EQ(buffer[4 * 2448], 'x');
    EXPECT_EQ(buffer[6 * 2448], 0);
    // Ten blocks from sector 1 would end at 11 on a disc of ten sectors.
    EXPECT_NE(scsi.ReadBlock12(*list[0], buffer.data(), 10, uint32_t(buffer.size()), 1), 0);
    EXPECT_NE(scsi.ReadBlock12(*list[0], buffer.data(), 1, 2448, -1), 0);
    // This is the largest 32-bit address: adding the block count in signed 32-bit arithmetic would
    // overflow before the comparison with the disc's end.
    EXPECT_NE(scsi.ReadBlock12(*list[0], buffer.data(), 1, 2448, 0x7FFFFFFF), 0);
    delete list[0];
}
