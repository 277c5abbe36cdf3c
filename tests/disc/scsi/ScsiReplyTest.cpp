// Command blocks and reply readers, against byte layouts built by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "disc/scsi/ScsiReply.h"
#include "disc/scsi/ScsiTestPort.h"

using namespace scsi;

// Checks the functions of namespace scsi that need no drive: the builders, which write a command
// block into the caller's buffer and return its length, and the readers, which turn reply bytes
// into records, error codes or page callbacks. Expected blocks are spelled out byte by byte, with
// multi-byte fields high byte first. The reader tests pair a well-formed reply with a shortened or
// overstated one, because a reply's own length field may claim more than was returned. Several
// tests parse twice into the same record to show that old values do not linger.
TEST(ScsiCommandBlocks, FixedCommandsMatchTheirLayouts)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> cdb;
        int nLength;
        std::vector<uint8_t> expected;
        int nExpectedLength;
    };
    uint8_t b[16];
    std::vector<Case> cases;
    // Twelve bytes are compared whatever length the builder returns. As b starts uninitialised and
    // is reused without being cleared, the trailing zeros show that each builder clears the block
    // itself.
    auto add = [&](const char* name, int n, std::vector<uint8_t> expected, int nExpected) {
        cases.push_back({name, std::vector<uint8_t>(b, b + 12), n, std::move(expected), nExpected});
    };
    int n = BuildTestUnitReady(b);
    // The returned length is checked apart from the bytes, because it decides how much of the
    // block the port receives. Here it is 10, and for MODE SENSE of page 30h it is 12.
    add("TEST UNIT READY", n, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 10);
    n = BuildReadDiscInformation(b, 4);
    add("READ DISC INFORMATION 4", n, {0x51, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}, 10);
    n = BuildReadDiscInformation(b, 100);
    add("READ DISC INFORMATION 100", n, {0x51, 0, 0, 0, 0, 0, 0, 0, 0x64, 0, 0, 0}, 10);
    // The 1 in byte 1 says that the address in bytes 2 to 5 is a track number and not a sector.
    n = BuildReadTrackInformation(b, 0x01020304, 30);
    add("READ TRACK INFORMATION", n, {0x52, 1, 1, 2, 3, 4, 0, 0, 0x1E, 0, 0, 0}, 10);
    n = BuildReadToc(b, 12);
    add("READ TOC", n, {0x43, 0, 0, 0, 0, 0, 0, 0, 0x0C, 0, 0, 0}, 10);
    // Page code 3Fh asks for all pages. Bytes 7 and 8 hold the reply size, 01 00, which is 256.
    n = BuildModeSenseAll(b);
    add("MODE SENSE all", n, {0x5A, 0, 0x3F, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 10);
    n = BuildModeSensePage30(b);
    add("MODE SENSE 30", n, {0x5A, 0, 0x30, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 12);
    n = BuildInquiry(b, 100);
    add("INQUIRY", n, {0x12, 0, 0, 0, 0x64, 0, 0, 0, 0, 0, 0, 0}, 6);
    n = BuildRequestSense(b, 32);
    add("REQUEST SENSE", n, {0x03, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0}, 6);
    n = BuildSetCdSpeed(b, 1412, 0xFFFF);
    add("SET CD SPEED", n, {0xBB, 0, 0x05, 0x84, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0}, 12);
    // 100000 is 0x186A0. The expected FF FF shows that the speed is held at the largest 16-bit
    // value; keeping just the low bits would have given 86 A0.
    n = BuildSetCdSpeed(b, 100000, 0);
    add("SET CD SPEED cut to 16 bits", n, {0xBB, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.nLength, c.nExpectedLength);
        EXPECT_EQ(c.cdb, c.expected);
    }
}

TEST(ScsiCommandBlocks, ReadCdAsksForSubcodeOnlyWithRawBlocks)
{
    struct Case {
        int32_t nLba;
        uint32_t nBlocks, nBytes;
        std::vector<uint8_t> expected;
    };
    // Byte 10 asks for subcode once the buffer has more than 2352 bytes per block: 2352 gives 0
    // and 2353 already gives 1. The address is a signed 32-bit value, so -150 goes out as FF FF FF
    // 6A, and the block count takes three bytes.
    const Case cases[] = {
        {0, 16, 16 * 2448, {0xBE, 0x04, 0, 0, 0, 0, 0x00, 0x00, 0x10, 0x10, 0x01, 0}},
        {0, 16, 16 * 2352, {0xBE, 0x04, 0, 0, 0, 0, 0x00, 0x00, 0x10, 0x10, 0x00, 0}},
        {0x12345, 75, 75 * 2448, {0xBE, 0x04, 0, 0x01, 0x23, 0x45, 0, 0, 75, 0x10, 0x01, 0}},
        {-150, 1, 2353, {0xBE, 0x04, 0xFF, 0xFF, 0xFF, 0x6A, 0, 0, 1, 0x10, 0x01, 0}},
        {7, 0x123456, 0x123456u * 2352, {0xBE, 0x04, 0, 0, 0, 7, 0x12, 0x34, 0x56, 0x10, 0x00, 0}},
    };
    for (const Case& c : cases) {
        uint8_t cdb[16];
        EXPECT_EQ(BuildReadCd(cdb, c.nLba, c.nBlocks, c.nBytes), 12);
        EXPECT_EQ(std::vector<uint8_t>(cdb, cdb + 12), c.expected) << c.nLba << " " << c.nBlocks;
    }
}

TEST(ScsiErrors, FailedCommandsMapBySenseKey)
{
    struct Case {
        int nStatus, nTarget;
        uint8_t nSenseByte2;
        int nExpected;
    };
    // The key is the low four bits of byte 2, so 0x45 maps like 0x05, to -18. Bit 0x40 matters
    // only when the key is 0, where it turns -25 into -37. Keys without a code of their own share
    // -25 with commands that brought no sense or were not sent.
    const Case cases[] = {
        {1, 0, 0x03, 0},    // completed: sense ignored
        {4, 2, 0x40, -37},  // no sense, end of medium
        {4, 2, 0x00, -25},  // no sense, bit clear
        {4, 2, 0x01, 0},    // recovered error
        {4, 2, 0x02, -15}, {4, 2, 0x03, -16}, {4, 2, 0x04, -17}, {4, 2, 0x05, -18},
        {4, 2, 0x06, -19}, {4, 2, 0x07, -20}, {4, 2, 0x08, -21}, {4, 2, 0x09, -25},
        {4, 2, 0x0A, -25}, {4, 2, 0x0B, -22}, {4, 2, 0x0C, -25}, {4, 2, 0x0D, -23},
        {4, 2, 0x0E, -25}, {4, 2, 0x0F, -25}, {4, 2, 0x45, -18},  // other bits of byte 2 do not change the key
        {4, 4, 0x03, -25},                                        // no sense obtained
        {0, 0, 0x00, -25},                                        // never sent
    };
    for (const Case& c : cases) {
        ScsiCommand command;
        command.status = c.nStatus;
        command.targetStatus = c.nTarget;
        command.sense[2] = c.nSenseByte2;
        EXPECT_EQ(IOError(command), c.nExpected) << "status " << c.nStatus << " byte2 " << int(c.nSenseByte2);
    }
}

TEST(ScsiErrors, DescriptorSenseReadsAsFixed)
{
    // Descriptor sense keeps key, code and qualifier in bytes 1, 2 and 3. The fixed form has them
    // in 2, 12 and 13, which is where the other readers look.
    const uint8_t descriptor[8] = {0x72, 0x03, 0x11, 0x05, 0, 0, 0, 0};
    uint8_t fixed[14];
    // Fourteen bytes reach just past the qualifier at offset 13.
    EXPECT_EQ(NormaliseSense(descriptor, 8, fixed), 14);
    EXPECT_EQ(fixed[2] & 0x0F, 0x03);
    EXPECT_EQ(fixed[12], 0x11);
    EXPECT_EQ(fixed[13], 0x05);
    const uint8_t plain[18] = {0x70, 0, 0x42, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x3A, 0x01};
    EXPECT_EQ(NormaliseSense(plain, 18, fixed), 14);
    // Sense already in fixed form is copied unchanged, including the bits of byte 2 above the key.
    EXPECT_EQ(0, std::memcmp(fixed, plain, 14));
    // A null pointer gives length 0 whatever length is claimed with it.
    EXPECT_EQ(NormaliseSense(nullptr, 18, fixed), 0);
}

TEST(ScsiTexts, CollapseDoubleSpaces)
{
    // A run of spaces becomes one space, wherever it stands. Nothing is trimmed, so a padded text
    // keeps one trailing space and a blank one becomes a single space.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"ABC", "ABC"},
        {"A  B", "A B"},
        {"A     B   C", "A B C"},
        {"DVD-RW DRU-810A ", "DVD-RW DRU-810A "},
        {"DRIVE           ", "DRIVE "},
        {"    ", " "},
    };
    for (const auto& [in, out] : cases) {
        char buffer[32];
        // The text is edited in place, so it needs a writable copy; the longest case is 16
        // characters and fits.
        std::strcpy(buffer, in);
        CollapseDoubleSpaces(buffer);
        EXPECT_STREQ(buffer, out) << '"' << in << '"';
    }
    CollapseDoubleSpaces(nullptr);
}

TEST(ScsiTexts, InquiryFillsTextsAndName)
{
    // INQUIRY texts sit at fixed offsets without terminators: vendor at 8, product at 16, revision
    // at 32 and vendor data at 36.
    std::vector<uint8_t> reply(96, 0);
    std::memcpy(&reply[8], "SONY    ", 8);
    std::memcpy(&reply[16], "DVD RW  DRU-810A", 16);
    std::memcpy(&reply[32], "1.0a", 4);
    std::memcpy(&reply[36], "2006/03/01          ", 20);
    SCSIDEVICE dev;
    ParseInquiry(reply.data(), reply.size(), dev);
    EXPECT_STREQ(dev.vendor, "SONY ");
    EXPECT_STREQ(dev.product, "DVD RW DRU-810A");
    EXPECT_STREQ(dev.revision, "1.0a");
    EXPECT_STREQ(dev.vendorSpecific, "2006/03/01 ");
    // The two spaces have different sources: one is left of the vendor's padding, the other is put
    // in between vendor and product.
    EXPECT_EQ(dev.Name(), QStringLiteral("SONY  DVD RW DRU-810A"));

    // A padded product keeps one trailing space, so the name ends with one.
    std::memcpy(&reply[16], "CDROM           ", 16);
    ParseInquiry(reply.data(), reply.size(), dev);
    EXPECT_EQ(dev.Name(), QStringLiteral("SONY  CDROM "));

    // A short reply gives the texts it has and no more.
    ParseInquiry(reply.data(), 12, dev);
    // Twelve bytes reach only four into the vendor field, so there is no padding to collapse. The
    // product is emptied although the previous parse had filled it.
    EXPECT_STREQ(dev.vendor, "SONY");
    EXPECT_STREQ(dev.product, "");
}

TEST(ScsiModePages, WalkStepsByPageLengthAndStopsAtDataLength)
{
    // Pages start at offset 8 and each takes its length byte plus two: 4 bytes, then 2, then 22,
    // ending at 36. The data length field holds 34 because it does not count its own two bytes, so
    // the walk stops there.
    auto reply = scsitest::ModeReply({{0x01, 0x02, 0, 0}, {0x0D, 0x00}, scsitest::CapsPage(1, 0, 100, 50)});
    reply.push_back(0x2A);  // beyond the data length: not a page
    reply.push_back(0x00);
    std::vector<int> codes;
    WalkModePages(reply.data(), reply.size(), [&](const uint8_t* p, size_t) {
        codes.push_back(p[0]);
        return true;
    });
    EXPECT_EQ(codes, (std::vector<int>{0x01, 0x0D, 0x2A}));
}

TEST(ScsiModePages, PageSpanNeverReachesPastTheBuffer)
{
    // A page claimed at the last bytes of a 256-byte reply: the walk hands out only what is there.
    std::vector<uint8_t> buffer(256, 0);
    // The claimed length goes far beyond the buffer, which leaves the buffer's size as the limit
    // that counts.
    Put16(buffer.data(), 0xFFFF);
    // Steps of two from offset 8 land exactly on 254 after 123 empty pages.
    for (size_t i = 8; i + 2 < 254; i += 2)
        buffer[i + 1] = 0;  // empty pages of code 0, two bytes each
    buffer[254] = 0x2A;
    buffer[255] = 0x14;
    size_t nLastAvail = 0;
    int nLastCode = -1;
    WalkModePages(buffer.data(), buffer.size(), [&](const uint8_t* p, size_t n) {
        nLastAvail = n;
        nLastCode = p[0];
        return true;
    });
    EXPECT_EQ(nLastCode, 0x2A);
    // The page claims 20 bytes after its first two, but the callback is told of only the two that
    // exist.
    EXPECT_EQ(nLastAvail, 2u);
}

TEST(ScsiModePages, CapabilitiesPageFields)
{
    // 0x3B sets the read bits 0, 1, 3, 4 and 5, and 0x37 the write bits 0, 1, 2, 4 and 5. The 0x04
    // in byte 5 is the R-W subcode flag.
    auto page = scsitest::CapsPage(0x3B, 0x37, 7056, 5645, 8467, 4234, 0x80, 0x04);
    SCSIDEVICE dev;
    DecodeCapabilitiesPage(page.data(), page.size(), dev);
    EXPECT_EQ(dev.readCdR, 1);
    EXPECT_EQ(dev.readCdRw, 1);
    EXPECT_EQ(dev.readDvdRom, 1);
    EXPECT_EQ(dev.readDvdR, 1);
    EXPECT_EQ(dev.readDvdRam, 1);
    EXPECT_EQ(dev.writeCdR, 1);
    EXPECT_EQ(dev.writeCdRw, 1);
    EXPECT_EQ(dev.testWrite, 1);
    EXPECT_EQ(dev.writeDvdR, 1);
    EXPECT_EQ(dev.writeDvdRam, 1);
    EXPECT_EQ(dev.readRwSubcode, 1);
    EXPECT_EQ(dev.maxReadSpeed, 7056);
    EXPECT_EQ(dev.curReadSpeed, 5645);
    EXPECT_EQ(dev.maxWriteSpeed, 8467);
    EXPECT_EQ(dev.curWriteSpeed, 4234);
    EXPECT_EQ(dev.bufferSizeKb, 1024);

    // Decoding into the same record has to clear flags as well as set them; readCdR goes from 1
    // back to 0.
    page = scsitest::CapsPage(0x02, 0x00, 176, 176);
    DecodeCapabilitiesPage(page.data(), page.size(), dev);
    EXPECT_EQ(dev.readCdR, 0);
    EXPECT_EQ(dev.readCdRw, 1);
    EXPECT_EQ(dev.writeCdR, 0);
    EXPECT_EQ(dev.readRwSubcode, 0);
    // A page cut short reads its missing bytes as zero.
    DecodeCapabilitiesPage(page.data(), 10, dev);
    // The maximum speed at bytes 8 and 9 is still within the ten given, while the current speed at
    // 14 is not.
    EXPECT_EQ(dev.maxReadSpeed, 176);
    EXPECT_EQ(dev.curReadSpeed, 0);
}

TEST(ScsiReplies, DiscStateTrackInformationAndToc)
{
    // Only the two low bits count: 0x0E ends in binary 10 and reads like 0x02, and 0xFD ends in 01
    // and reads like 0x01.
    const std::pair<uint8_t, int> states[] = {{0x00, 6}, {0x01, 7}, {0x02, 8}, {0x03, 0}, {0x0E, 8}, {0xFD, 7}};
    for (const auto& [b, n] : states) {
        const uint8_t reply[4] = {0, 32, b, 1};
        EXPECT_EQ(ParseDiscState(reply, 4), n) << int(b);
    }
    EXPECT_EQ(ParseDiscState(nullptr, 0), 0);

    uint8_t info[30] = {};
    Put32(info + 8, 12345);
    Put32(info + 24, 67890);
    TrackInformation ti;
    ASSERT_TRUE(ParseTrackInformation(info, sizeof info, ti));
    EXPECT_EQ(ti.nStart, 12345u);
    EXPECT_EQ(ti.nSize, 67890u);
    // The size field takes bytes 24 to 27, so 28 bytes are the least that can be read in full.
    EXPECT_FALSE(ParseTrackInformation(info, 27, ti));

    std::vector<uint8_t> toc(4 + 8 * 3, 0);
    // The length field leaves out its own two bytes: 28 bytes of reply give 26.
    Put16(toc.data(), uint32_t(toc.size() - 2));
    toc[2] = 1;
    toc[3] = 2;
    const int32_t lbas[] = {0, 15000, 33000};
    const int tracks[] = {1, 2, 0xAA};
    for (int i = 0; i < 3; ++i) {
        // The control bits are the low half of this byte, so 0x14 reads as 4. Track number 0xAA in
        // the last entry marks the lead-out.
        toc[4 + 8 * i + 1] = i == 1 ? 0x14 : 0x10;
        toc[4 + 8 * i + 2] = uint8_t(tracks[i]);
        Put32(&toc[4 + 8 * i + 4], uint32_t(lbas[i]));
    }
    TocReply parsed;
    ASSERT_TRUE(ParseToc(toc.data(), toc.size(), parsed));
    EXPECT_EQ(parsed.nFirstTrack, 1);
    EXPECT_EQ(parsed.nLastTrack, 2);
    ASSERT_EQ(parsed.entries.size(), 3u);
    EXPECT_EQ(parsed.entries[1].nLba, 15000);
    EXPECT_EQ(parsed.entries[1].nControl, 4);
    EXPECT_EQ(parsed.entries[2].nTrack, 0xAA);
    // A reply whose length field claims more than was returned gives only whole entries present.
    ASSERT_TRUE(ParseToc(toc.data(), 4 + 8 + 5, parsed));
    // Seventeen bytes hold the 4-byte header, one entry of 8 and five bytes of the next, which is
    // dropped.
    EXPECT_EQ(parsed.entries.size(), 1u);
    EXPECT_FALSE(ParseToc(toc.data(), 3, parsed));
}

TEST(ScsiSpeeds, TopFactorAndTimeouts)
{
    // The speed is divided by 176 and rounded to the nearest factor, halves upwards, and an odd
    // factor above 1 then goes down to the even one. So 7200 gives 40.9, then 41, then 40; 528
    // gives 3, then 2; 88 gives 0.5, then 1.
    const std::pair<int, int> factors[] = {{7056, 40}, {7200, 40}, {264, 2}, {176, 1},  {0, 0},
                                           {87, 0},    {88, 1},    {528, 2}, {8467, 48}};
    for (const auto& [kbs, n] : factors)
        EXPECT_EQ(TopReadFactor(kbs), n) << kbs;
    // An infinite timeout becomes one hour. Others are cut to whole seconds, so 2500 ms gives 2
    // and 999 ms gives 0.
    EXPECT_EQ(TimeoutSeconds(kScsiInfinite), 3600u);
    EXPECT_EQ(TimeoutSeconds(10000), 10u);
    EXPECT_EQ(TimeoutSeconds(2500), 2u);
    EXPECT_EQ(TimeoutSeconds(999), 0u);
}
