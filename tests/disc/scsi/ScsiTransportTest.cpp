// The command layer over a scripted pass-through: what it sends, how it reads the answers, and its
// enumeration, capability and speed-scan rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "disc/scsi/SCSI.h"
#include "shell/Log.h"
#include "disc/scsi/ScsiTestPort.h"

using scsitest::CScriptedPort;

namespace {

// Runs CSCSI over a scripted port and checks three things: the commands that went out, the code
// returned and what was left in the SCSIDEVICE record. The port member must stay ahead of scsi,
// because members are initialised in order and scsi takes ownership of the pointer; port remains
// usable for scripting and for reading the log as long as scsi lives. The record is marked present
// with a made-up handle, so tests can skip enumeration. A zero ready pause keeps the retry tests
// fast.
struct Rig {
    CScriptedPort* port = new CScriptedPort;
    CSCSI scsi{std::unique_ptr<IScsiPort>(port)};
    SCSIDEVICE dev;
    Rig()
    {
        dev.present = 1;
        dev.handle = 3;
        scsi.SetReadyPause(0);
    }
};

// A drive that answers MODE SENSE from fixed replies and everything else as good.
CScriptedPort::Answer ModeAnswer(std::vector<uint8_t> all, std::vector<uint8_t> page30, bool bPage30Fails = false)
{
    // Captured by copy, since the callback is run long after the arguments of this function are
    // gone.
    return [=](const uint8_t* cdb, uint8_t* buffer, uint32_t length) {
        // Byte 2 selects the page: 3Fh for all of them, 30h for the one that reports underrun
        // protection.
        if (cdb[0] == 0x5A && cdb[2] == 0x3F)
            return CScriptedPort::Reply(buffer, length, all);
        if (cdb[0] == 0x5A && cdb[2] == 0x30)
            return bPage30Fails ? CScriptedPort::Check(5, 0x24) : CScriptedPort::Reply(buffer, length, page30);
        return CScriptedPort::Good();
    };
}

}  // namespace

TEST(ScsiTransport, AbsentRecordAndBadHandleSendNothing)
{
    Rig rig;
    SCSIDEVICE absent;
    int nState = 0, nLast = 0;
    uint32_t a = 0, b = 0;
    uint8_t buffer[2448];
    // A new record is not present, and that is checked first: -7 comes back whatever its handle
    // holds.
    EXPECT_EQ(rig.scsi.TestUnitReady(absent, 1), -7);
    EXPECT_EQ(rig.scsi.ReadDiscInformation(absent, nState), -7);
    EXPECT_EQ(rig.scsi.ReadTrackInformation(absent, 1, a, b), -7);
    EXPECT_EQ(rig.scsi.ReadTOC(absent, nLast), -7);
    EXPECT_EQ(rig.scsi.ReadBlock12(absent, buffer, 1, sizeof buffer, 0), -7);
    EXPECT_EQ(rig.scsi.SetSpeed(absent, nullptr, nullptr), -7);
    EXPECT_EQ(rig.scsi.UpdateDeviceInfo(absent, 0, 0), -7);
    // The refresh still leaves its defaults on the record.
    EXPECT_EQ(absent.readCdR, 1);
    EXPECT_EQ(absent.writeCdR, 1);
    EXPECT_TRUE(rig.port->sent.empty());

    // A present record with an unusable handle gets its own code, -5, again before anything
    // reaches the port.
    rig.dev.handle = kInvalidScsiHandle;
    EXPECT_EQ(rig.scsi.TestUnitReady(rig.dev, 0), -5);
    EXPECT_TRUE(rig.port->sent.empty());
}

TEST(ScsiTransport, CommandsCarryTheirDirectionsLengthsAndTimeouts)
{
    Rig rig;
    int nState = 0, nLast = 0;
    uint32_t a = 0, b = 0;
    std::vector<uint8_t> buffer(16 * 2448);
    // The argument 1 adds a disc check, which sends READ DISC INFORMATION for 4 bytes. That is why
    // six calls make seven commands.
    rig.scsi.TestUnitReady(rig.dev, 1);
    rig.scsi.ReadDiscInformation(rig.dev, nState);
    rig.scsi.ReadTrackInformation(rig.dev, 3, a, b);
    rig.scsi.ReadTOC(rig.dev, nLast);
    rig.scsi.ReadBlock12(rig.dev, buffer.data(), 16, uint32_t(buffer.size()), 150);
    const int nRead = 1412;
    rig.scsi.SetSpeed(rig.dev, &nRead, nullptr);
    const auto& s = rig.port->sent;
    ASSERT_EQ(s.size(), 7u);
    struct Expect {
        int nOp, nCdbLength, nDirection;
        uint32_t nLength;
        DWORD dwTimeout;
    };
    // READ DISC INFORMATION appears twice with different limits: the 4-byte disc check waits
    // without one, the full 100-byte query has 10 seconds.
    const Expect expected[] = {
        {0x00, 10, SCSI_DIR_NONE, 0, kScsiInfinite}, {0x51, 10, SCSI_DIR_IN, 4, kScsiInfinite},
        {0x51, 10, SCSI_DIR_IN, 100, 10000},         {0x52, 10, SCSI_DIR_IN, 30, kScsiInfinite},
        {0x43, 10, SCSI_DIR_IN, 12, kScsiInfinite},  {0xBE, 12, SCSI_DIR_IN, 16 * 2448, 10000},
        {0xBB, 12, SCSI_DIR_NONE, 0, kScsiInfinite},
    };
    for (size_t i = 0; i < s.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s[i].cdb[0], expected[i].nOp);
        EXPECT_EQ(int(s[i].cdb.size()), expected[i].nCdbLength);
        EXPECT_EQ(s[i].nDirection, expected[i].nDirection);
        EXPECT_EQ(s[i].nLength, expected[i].nLength);
        EXPECT_EQ(s[i].dwTimeout, expected[i].dwTimeout);
    }
    EXPECT_EQ(s[2].cdb[8], 0x64);
    // The track number goes in the low byte of the address field.
    EXPECT_EQ(s[3].cdb[5], 3);
    // The buffer has 2448 bytes per block, so the read asks for subcode too.
    EXPECT_EQ(s[5].cdb[10], 1);
    // No write speed given: the record's current one (0 here) goes out as it is.
    EXPECT_EQ(std::vector<uint8_t>(s[6].cdb.begin() + 2, s[6].cdb.begin() + 6), (std::vector<uint8_t>{5, 0x84, 0, 0}));
}

TEST(ScsiTransport, SetSpeedWriteZeroAsksForMaximum)
{
    Rig rig;
    rig.dev.curReadSpeed = 2822;
    rig.dev.curWriteSpeed = 1234;
    // Zero and null mean different things to SetSpeed. A write speed of 0 is sent as FF FF, the
    // maximum, while null sends the record's current speed, 1234 or 04 D2. The null read speed
    // gives 2822, 0B 06, in both calls.
    const int nZero = 0;
    rig.scsi.SetSpeed(rig.dev, nullptr, &nZero);
    rig.scsi.SetSpeed(rig.dev, nullptr, nullptr);
    ASSERT_EQ(rig.port->sent.size(), 2u);
    EXPECT_EQ(std::vector<uint8_t>(rig.port->sent[0].cdb.begin() + 2, rig.port->sent[0].cdb.begin() + 6),
              (std::vector<uint8_t>{0x0B, 0x06, 0xFF, 0xFF}));
    EXPECT_EQ(std::vector<uint8_t>(rig.port->sent[1].cdb.begin() + 2, rig.port->sent[1].cdb.begin() + 6),
              (std::vector<uint8_t>{0x0B, 0x06, 0x04, 0xD2}));
}

TEST(ScsiTransport, FailureSenseComesWithTheReplyOrFromRequestSense)
{
    Rig rig;
    // Sense handed back with the failure: no REQUEST SENSE.
    rig.port->answer = [](const uint8_t*, uint8_t*, uint32_t) { return CScriptedPort::Check(3, 0x11); };
    // Key 3 maps to -16, and the single opcode below shows that sense already at hand is not
    // fetched again.
    EXPECT_EQ(rig.scsi.TestUnitReady(rig.dev, 0), -16);
    EXPECT_EQ(rig.port->Opcodes(), (std::vector<int>{0x00}));

    // No sense with the failure: REQUEST SENSE fetches it.
    rig.port->sent.clear();
    // The first command fails without sense and REQUEST SENSE then supplies key 6. The result is
    // -19, so the fetched key decides and not the empty one.
    rig.port->answer = [](const uint8_t* cdb, uint8_t* buffer, uint32_t length) {
        if (cdb[0] == 0x03)
            return CScriptedPort::Reply(buffer, length, {0x70, 0, 0x06, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0x28});
        return CScriptedPort::Check(0, 0, false);
    };
    EXPECT_EQ(rig.scsi.TestUnitReady(rig.dev, 0), -19);
    EXPECT_EQ(rig.port->Opcodes(), (std::vector<int>{0x00, 0x03}));
    // REQUEST SENSE has its own short limit of 2 seconds, although the command it follows had
    // none.
    EXPECT_EQ(rig.port->sent[1].nLength, 32u);
    EXPECT_EQ(rig.port->sent[1].dwTimeout, 2000u);

    // REQUEST SENSE fails too: no sense obtained.
    rig.port->answer = [](const uint8_t*, uint8_t*, uint32_t) { return CScriptedPort::Check(0, 0, false); };
    // A failed REQUEST SENSE is not followed by another one; the original command ends with the
    // general code -25.
    EXPECT_EQ(rig.scsi.TestUnitReady(rig.dev, 0), -25);

    // A recovered error counts as success.
    rig.port->answer = [](const uint8_t*, uint8_t*, uint32_t) { return CScriptedPort::Check(1); };
    EXPECT_EQ(rig.scsi.TestUnitReady(rig.dev, 0), 0);
}

TEST(ScsiTransport, TestUnitReadyWithDiscCheck)
{
    Rig rig;
    // A drive that is ready itself but has no disc: only READ DISC INFORMATION fails, with key 2.
    rig.port->answer = [](const uint8_t* cdb, uint8_t*, uint32_t) {
        return cdb[0] == 0x51 ? CScriptedPort::Check(2, 0x3A) : CScriptedPort::Good();
    };
    EXPECT_EQ(rig.scsi.TestUnitReady(rig.dev, 0), 0);
    EXPECT_EQ(rig.scsi.TestUnitReady(rig.dev, 1), -15);
    // The first call sends one command and the second two, so the disc check costs nothing unless
    // asked for.
    EXPECT_EQ(rig.port->Opcodes(), (std::vector<int>{0x00, 0x00, 0x51}));
}

TEST(ScsiTransport, DiscInformationStates)
{
    // State 3 has no code of its own, so the caller's 99 stays in place although the call returns
    // 0. A caller has to set the variable beforehand to notice.
    const std::pair<uint8_t, int> cases[] = {{0, 6}, {1, 7}, {2, 8}, {3, 99}};
    for (const auto& [bits, nState] : cases) {
        Rig rig;
        // The value is captured under a new name because C++17 lambdas cannot capture a structured
        // binding directly.
        rig.port->answer = [b = bits](const uint8_t*, uint8_t* buffer, uint32_t length) {
            return CScriptedPort::Reply(buffer, length, {0, 32, b, 1});
        };
        int nGot = 99;
        EXPECT_EQ(rig.scsi.ReadDiscInformation(rig.dev, nGot), 0);
        EXPECT_EQ(nGot, nState) << int(bits);
    }
    Rig rig;
    rig.port->answer = [](const uint8_t*, uint8_t*, uint32_t) { return CScriptedPort::Check(2, 0x3A); };
    int nGot = 99;
    EXPECT_EQ(rig.scsi.ReadDiscInformation(rig.dev, nGot), -15);
    // On failure the state is left as the caller set it; the return code alone tells what
    // happened.
    EXPECT_EQ(nGot, 99);
}

TEST(ScsiTransport, TrackInformationTocAndReadCdReplies)
{
    Rig rig;
    rig.port->answer = [](const uint8_t* cdb, uint8_t* buffer, uint32_t length) {
        // Longer than either reply asked for; Reply cuts it to the 30 or 12 bytes requested.
        std::vector<uint8_t> r(48, 0);
        if (cdb[0] == 0x52) {
            // The start depends on the track number in the block, so 4000 shows that track 4 was
            // really asked for.
            scsi::Put32(&r[8], 1000u * cdb[5]);
            scsi::Put32(&r[24], 777);
        } else if (cdb[0] == 0x43) {
            r[3] = 14;
        }
        return CScriptedPort::Reply(buffer, length, r);
    };
    uint32_t nStart = 0, nSize = 0;
    EXPECT_EQ(rig.scsi.ReadTrackInformation(rig.dev, 4, nStart, nSize), 0);
    EXPECT_EQ(nStart, 4000u);
    EXPECT_EQ(nSize, 777u);
    int nLast = 0;
    EXPECT_EQ(rig.scsi.ReadTOC(rig.dev, nLast), 0);
    EXPECT_EQ(nLast, 14);

    // READ CD refuses a zero block count and a buffer too small for the blocks, without sending.
    rig.port->sent.clear();
    std::vector<uint8_t> buffer(2448);
    EXPECT_NE(rig.scsi.ReadBlock12(rig.dev, buffer.data(), 0, 2448, 0), 0);
    // Two blocks need at least 2 * 2352 = 4704 bytes, even without subcode.
    EXPECT_NE(rig.scsi.ReadBlock12(rig.dev, buffer.data(), 2, 2448, 0), 0);
    // A null buffer is refused in the same way as the two cases above.
    EXPECT_NE(rig.scsi.ReadBlock12(rig.dev, nullptr, 1, 2448, 0), 0);
    EXPECT_TRUE(rig.port->sent.empty());
}

TEST(ScsiCapabilities, PageTwoAWithAndWithoutPageThirty)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> page30;
        bool bPage30Fails;
        uint8_t nByte4;
        int nUnderrun;
    };
    // Bit 0 of the page's third byte tells whether underrun protection is on.
    const std::vector<uint8_t> p30on = scsitest::ModeReply({{0x30, 0x04, 0x01, 0, 0, 0}});
    const std::vector<uint8_t> p30off = scsitest::ModeReply({{0x30, 0x04, 0x00, 0, 0, 0}});
    // A reply of 8 + 12 = 20 bytes that holds another page, long enough to count as an answer.
    std::vector<uint8_t> noPage = scsitest::ModeReply({{0x01, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    // Only the 8-byte header, too short to hold a page.
    const std::vector<uint8_t> shortReply = scsitest::ModeReply({});
    // When page 30h answers, it decides and the 0x80 flag in byte 4 of page 2Ah is ignored; a long
    // reply without the page, or a completion with no data, counts as off. The flag decides only
    // when the query fails or the reply is too short, as in the last two cases.
    const Case cases[] = {
        {"page 30 says on", p30on, false, 0x00, 1},          {"page 30 says off", p30off, false, 0x80, 0},
        {"no page 30 in 10+ bytes", noPage, false, 0x80, 0}, {"completes without data", {}, false, 0x80, 0},
        {"page 30 query fails", {}, true, 0x80, 1},          {"page 30 reply too short", shortReply, false, 0x80, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.port->answer =
            ModeAnswer(scsitest::ModeReply({scsitest::CapsPage(0x03, 0x01, 7056, 5645, 4234, 2822, c.nByte4, 0x04)}),
                       c.page30, c.bPage30Fails);
        EXPECT_EQ(rig.scsi.UpdateDeviceInfo(rig.dev, 1, 1), 0);
        EXPECT_EQ(rig.dev.underrunProtection, c.nUnderrun);
        EXPECT_EQ(rig.dev.maxReadSpeed, 7056);
        EXPECT_EQ(rig.dev.curReadSpeed, 5645);
        EXPECT_EQ(rig.dev.maxWriteSpeed, 4234);
        EXPECT_EQ(rig.dev.curWriteSpeed, 2822);
        EXPECT_EQ(rig.dev.writeCdR, 1);
        EXPECT_EQ(rig.dev.writeCdRw, 0);
        EXPECT_EQ(rig.dev.readRwSubcode, 1);
    }
}

TEST(ScsiCapabilities, DriveWithoutPageTwoAKeepsDefaults)
{
    Rig rig;
    // Old values are planted in the record to show that the refresh resets it before reading the
    // pages.
    rig.dev.maxReadSpeed = 999;
    rig.dev.writeCdRw = 1;
    rig.port->answer = ModeAnswer(scsitest::ModeReply({{0x01, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}), {});
    // The command itself worked, so the code for a missing page 2Ah is -1 and not one taken from
    // sense data.
    EXPECT_EQ(rig.scsi.UpdateDeviceInfo(rig.dev, 1, 1), -1);
    EXPECT_EQ(rig.dev.readCdR, 1);
    // The defaults assume a drive that reads both kinds of disc and writes CD-R; writeCdRw goes
    // back to 0 in spite of the planted 1.
    EXPECT_EQ(rig.dev.readCdRw, 1);
    EXPECT_EQ(rig.dev.writeCdR, 1);
    EXPECT_EQ(rig.dev.writeCdRw, 0);
    EXPECT_EQ(rig.dev.maxReadSpeed, 0);
    EXPECT_EQ(rig.dev.curReadSpeed, 0);
    // The scan then finds no speed.
    EXPECT_EQ(rig.scsi.ScanReadSpeeds(rig.dev), 0);
    // With a maximum of 0 the top factor is 0, so there is nothing to try. An empty list is still
    // a success.
    EXPECT_TRUE(rig.dev.readSpeeds.empty());
}

TEST(ScsiCapabilities, PageTwoAAtTheEndOfTheBufferIsReadSafely)
{
    Rig rig;
    // Page 2A claims 20 bytes but starts 4 bytes before the end of the 256-byte reply.
    std::vector<uint8_t> all(256, 0);
    // 254 plus the field's own two bytes is 256: the data length is honest here, and only the
    // page's own length is too large.
    scsi::Put16(all.data(), 0x00FE);
    // Steps of two from offset 8 reach 252 exactly after 122 empty pages.
    for (size_t i = 8; i < 252; i += 2)
        all[i] = 0x0D;  // empty pages
    all[252] = 0x2A;
    all[253] = 20;
    // The read and write flags, bytes 2 and 3 of the page, are the last two bytes in the reply.
    // The speeds start at byte 8 of the page, so they read as 0 and the call still succeeds.
    all[254] = 0x01;
    all[255] = 0x02;
    rig.port->answer = ModeAnswer(all, {});
    EXPECT_EQ(rig.scsi.UpdateDeviceInfo(rig.dev, 0, 0), 0);
    EXPECT_EQ(rig.dev.readCdR, 1);
    EXPECT_EQ(rig.dev.writeCdRw, 1);
    EXPECT_EQ(rig.dev.maxReadSpeed, 0);
}

TEST(ScsiSpeedScan, WithoutDiscListsEvenFactors)
{
    Rig rig;
    rig.dev.maxReadSpeed = 7056;
    rig.port->answer = [](const uint8_t* cdb, uint8_t*, uint32_t) {
        // The readiness check passes and the disc check fails with key 2, which is how the scan
        // learns that there is nothing to measure on.
        return cdb[0] == 0x51 ? CScriptedPort::Check(2, 0x3A) : CScriptedPort::Good();
    };
    EXPECT_EQ(rig.scsi.ScanReadSpeeds(rig.dev), 0);
    std::vector<int32_t> expected;
    // 7056 / 176 gives a top factor of 40, and the list runs down from it in steps of 2, twenty
    // entries ending with 2.
    for (int f = 40; f >= 2; f -= 2)
        expected.push_back(f);
    EXPECT_EQ(rig.dev.readSpeeds, expected);
}

TEST(ScsiSpeedScan, WithDiscListsTheDistinctSpeedsTheDriveReports)
{
    Rig rig;
    rig.dev.maxReadSpeed = 1760;  // 10x
    // Holds the simulated drive's state between commands: SET CD SPEED changes it and MODE SENSE
    // reports it, so the scan sees the speed in effect and not the one it asked for.
    int nCurrent = 1760;
    std::vector<int> asked;
    rig.port->answer = [&](const uint8_t* cdb, uint8_t* buffer, uint32_t length) {
        if (cdb[0] == 0xBB) {
            const int nWanted = scsi::Get16(cdb + 2);
            asked.push_back(nWanted);
            // The drive knows 10x, 8x and 4x and runs at the fastest not above the one asked.
            nCurrent = nWanted >= 1760 ? 1760 : nWanted >= 1408 ? 1408 : 704;
            return CScriptedPort::Good();
        }
        if (cdb[0] == 0x5A)
            return CScriptedPort::Reply(buffer, length,
                                        scsitest::ModeReply({scsitest::CapsPage(3, 0, 1760, nCurrent)}));
        return CScriptedPort::Good();
    };
    EXPECT_EQ(rig.scsi.ScanReadSpeeds(rig.dev), 0);
    // Requests for 9x and 8x both end at 1408, and those from 7x down to 1x at 704. Each speed is
    // listed once, fastest first.
    EXPECT_EQ(rig.dev.readSpeeds, (std::vector<int32_t>{10, 8, 4}));
    // The first request is WaitForDeviceReady's, then the maximum itself, then i x 176 downwards.
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[1], 1760);
    // The steps are single factors, unlike the even ones listed without a disc.
    EXPECT_EQ(asked[2], 9 * 176);
    EXPECT_EQ(asked.back(), 176);
}

TEST(ScsiSpeedScan, WaitForDeviceReadyRetriesReadinessWhenSpeedFails)
{
    Rig rig;
    // Counts readiness checks so that the third one succeeds.
    int nTur = 0;
    rig.port->answer = [&](const uint8_t* cdb, uint8_t*, uint32_t) {
        if (cdb[0] == 0xBB)
            return CScriptedPort::Check(2, 0x04);
        if (cdb[0] == 0x00)
            return ++nTur >= 3 ? CScriptedPort::Good() : CScriptedPort::Check(2, 0x04);
        return CScriptedPort::Good();
    };
    // The result is that of the failed speed command, even though the drive became ready in the
    // end.
    EXPECT_EQ(rig.scsi.WaitForDeviceReady(rig.dev), -15);
    // The tries stop at the first success, the third.
    EXPECT_EQ(rig.port->Opcodes(), (std::vector<int>{0xBB, 0x00, 0x00, 0x00}));
    EXPECT_EQ(rig.port->sent[0].cdb[4], 0xFF);  // current write speed 0 sent as the maximum

    // Seven calls bring the counter only to -93, so the limit on tries ends the loop.
    nTur = -100;  // never ready: seven tries, SET CD SPEED not sent again
    rig.port->sent.clear();
    rig.scsi.WaitForDeviceReady(rig.dev);
    EXPECT_EQ(rig.port->Opcodes(), (std::vector<int>{0xBB, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ScsiEnumeration, AddressRulesAndSkippedDrives)
{
    auto* port = new CScriptedPort;
    for (int i : {3, 4, 5, 6})
        port->driveList.push_back({i, char16_t(u'A' + i), QStringLiteral("/dev/sr%1").arg(i - 3)});
    // Index 6 is drive G, the last of the four.
    port->failOpen = 6;
    // D: has an address, E: none (USB), F: fails otherwise.
    port->addressResult = [](ScsiHandle h) { return h == 3 ? 0 : h == 4 ? 50 : 1; };
    port->answer = [](const uint8_t* cdb, uint8_t* buffer, uint32_t length) {
        if (cdb[0] == 0x12) {
            std::vector<uint8_t> r(96, ' ');
            // Device type 5 is a CD or DVD drive.
            r[0] = 5;
            std::memcpy(&r[8], "KT      ", 8);
            std::memcpy(&r[16], "TEST DRIVE      ", 16);
            return CScriptedPort::Reply(buffer, length, r);
        }
        if (cdb[0] == 0x5A && cdb[2] == 0x3F)
            return CScriptedPort::Reply(buffer, length, scsitest::ModeReply({scsitest::CapsPage(3, 3, 7056, 7056)}));
        return CScriptedPort::Good();
    };
    // From here the command layer owns the port; the raw pointer is kept to look at closed at the
    // end.
    CSCSI scsi{std::unique_ptr<IScsiPort>(port)};
    std::vector<SCSIDEVICE*> list;
    EXPECT_EQ(scsi.InitCommunication(list), 0);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->letter, u'D');
    // Port, target and unit are the fixed values CScriptedPort gives with result 0.
    EXPECT_EQ(list[0]->port, 1);
    EXPECT_EQ(list[0]->target, 2);
    EXPECT_EQ(list[0]->lun, 3);
    EXPECT_EQ(list[1]->letter, u'E');
    EXPECT_EQ(list[1]->port, 4);  // the drive index
    // Result 50 means a drive without a SCSI address. It is kept, with its index as port and zeros
    // for the rest, while any other failure, like F's 1, drops the drive.
    EXPECT_EQ(list[1]->target, 0);
    EXPECT_EQ(list[1]->lun, 0);
    EXPECT_EQ(list[1]->present, 1);
    EXPECT_EQ(list[1]->Name(), QStringLiteral("KT  TEST DRIVE "));
    EXPECT_EQ(list[1]->InterfaceTag(), QStringLiteral("SPTI"));
    EXPECT_EQ(list[1]->devicePath, QStringLiteral("/dev/sr1"));
    EXPECT_EQ(list[1]->maxReadSpeed, 7056);
    // D and E stay open because their records carry the handles that later commands use.
    EXPECT_EQ(port->closed, (std::vector<int>{5}));  // F: closed; G: never opened
    for (auto* d : list)
        delete d;
}

TEST(ScsiEnumeration, InquiryFailureSkipsTheDrive)
{
    auto* port = new CScriptedPort;
    port->driveList.push_back({3, u'D', QStringLiteral("/dev/sr0")});
    // Each command fails, so the drive opens and gets its address but does not get past INQUIRY.
    port->answer = [](const uint8_t*, uint8_t*, uint32_t) { return CScriptedPort::Check(4); };
    CSCSI scsi{std::unique_ptr<IScsiPort>(port)};
    std::vector<SCSIDEVICE*> list;
    // A skipped drive is not an error of the enumeration, which still returns 0 with an empty
    // list.
    EXPECT_EQ(scsi.InitCommunication(list), 0);
    EXPECT_TRUE(list.empty());
    // The handle was already open when INQUIRY failed and is not left behind.
    EXPECT_EQ(port->closed, (std::vector<int>{3}));

    CSCSI none{nullptr};
    // Having no port at all is an error, unlike finding no drives.
    EXPECT_EQ(none.InitCommunication(list), -39);
}

TEST(ScsiTransport, LogTimeStampIsBackOnAfterEveryRoutine)
{
    Rig rig;
    // 704 is 4x, which keeps the scan's list short.
    rig.dev.maxReadSpeed = 704;
    rig.port->answer = [](const uint8_t* cdb, uint8_t*, uint32_t) {
        return cdb[0] == 0x51 ? CScriptedPort::Check(2, 0x3A) : CScriptedPort::Good();
    };
    std::vector<SCSIDEVICE*> list;
    int nState = 0;
    // The routines run in this order on one rig and share its record. With READ DISC INFORMATION
    // failing, the second one ends on its error path, so the stamp is checked there as well.
    const std::vector<std::function<void()>> routines = {
        [&] { rig.scsi.InitCommunication(list); },
        [&] { rig.scsi.ReadDiscInformation(rig.dev, nState); },
        [&] { rig.scsi.UpdateDeviceInfo(rig.dev, 1, 1); },
        [&] { rig.scsi.ScanReadSpeeds(rig.dev); },
    };
    for (size_t i = 0; i < routines.size(); ++i) {
        routines[i]();
        // The setting belongs to the log and not to the rig, so a routine that left it off would
        // change the log output of whatever runs next. Checking after each one shows which it was.
        EXPECT_EQ(GetLogTimeStamp(), 1) << i;
    }
}
