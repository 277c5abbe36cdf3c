// The drive object over the file-backed drive: drives found and checked, tracks, raw reads in
// batches with one retry, speeds, and the track lookup text.
#include <gtest/gtest.h>

#include <memory>

#include "disc/scsi/DiscWriter.h"
#include "disc/scsi/ScsiTestPort.h"
#include "tests/common/TestUtil.h"

using scsitest::MakeDiscImage;

namespace {

// Each test describes one or more discs, turns them into image files and runs a CDiscWriter on a
// file-backed port that records the commands it receives. The tests then check both sides: what
// the writer returns, and which command bytes reached the port. WriterRig ties the two together
// and keeps access to the port after the writer has taken it over. Drives must be found with
// Initialize or CheckDrives, and a read or write drive selected by index, before most calls give
// an answer about a disc.
CFileDriveDescription AudioDisc(int nState = 2)
{
    CFileDriveDescription d;
    d.nDiscState = nState;
    // Each pair is start and length in sectors. The tracks follow each other without a gap and end
    // at 100 + 50 = 150, the sector count the images are made with.
    d.tracks = {{0, 40}, {40, 60}, {100, 50}};
    d.bWriteCdR = 1;
    return d;
}

struct WriterRig {
    // Not owned: the writer's unique_ptr owns the port, so this pointer is valid only as long as
    // the writer lives.
    CFileDrivePort* port = nullptr;
    std::unique_ptr<CDiscWriter> writer;
    explicit WriterRig(const QStringList& paths)
    {
        port = new CFileDrivePort(paths);
        writer = std::make_unique<CDiscWriter>(std::unique_ptr<IScsiPort>(port));
        // Both pauses are set to 0 so that tests with a drive that is not ready repeat their
        // checks without real waiting.
        writer->SetWaitPause(0);
        writer->Transport().SetReadyPause(0);
    }
    std::vector<std::vector<uint8_t>> ReadCommands() const
    {
        std::vector<std::vector<uint8_t>> reads;
        // The first byte of a command is its opcode. Keeping just 0xBE, the raw CD read, leaves
        // out readiness checks and other commands, so tests can count read attempts exactly.
        for (const auto& c : port->SentCommands())
            if (c[0] == 0xBE)
                reads.push_back(c);
        return reads;
    }
};

// The image always gets 150 sectors, so a description passed in here should have tracks that fit
// in that length.
QString OneDisc(const QString& strTest, CFileDriveDescription desc = AudioDisc())
{
    return MakeDiscImage(kttest::MakeTempFolder(strTest), QStringLiteral("disc"), desc, 150);
}

}  // namespace

TEST(DiscWriter, InitializeListsTheImageDrives)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("writer-init"));
    CFileDriveDescription second = AudioDisc();
    second.vendor = "OTHER";
    second.product = "DRIVE  TWO";
    WriterRig rig({MakeDiscImage(strFolder, QStringLiteral("a"), AudioDisc(), 150),
                   MakeDiscImage(strFolder, QStringLiteral("b"), second, 150)});
    EXPECT_EQ(rig.writer->GetStatusCode(), 0);
    ASSERT_TRUE(rig.writer->Initialize());
    EXPECT_TRUE(rig.writer->IsInitialised());
    ASSERT_EQ(rig.writer->GetDeviceCount(), 2);
    const SCSIDEVICE* d = rig.writer->GetDevice(0);
    EXPECT_EQ(d->letter, u'D');
    EXPECT_EQ(d->port, 3);  // no SCSI address: the drive index
    EXPECT_EQ(d->InterfaceTag(), QStringLiteral("FILE"));
    EXPECT_EQ(d->Name(), QStringLiteral("KT  IMAGE DRIVE "));
    EXPECT_EQ(d->maxReadSpeed, 7056);
    // The two blanks inside the product come back as one, while two blanks stand between vendor
    // and product and one follows the product.
    EXPECT_EQ(rig.writer->GetDevice(1)->Name(), QStringLiteral("OTHER  DRIVE TWO "));
    EXPECT_EQ(rig.writer->FindDeviceByLetter(u'E'), 1);
    // Letters are compared with case: the second drive is E, and a small e gives -1 just like a
    // letter that no drive has.
    EXPECT_EQ(rig.writer->FindDeviceByLetter(u'e'), -1);
    EXPECT_EQ(rig.writer->FindDeviceByLetter(u'F'), -1);

    rig.writer->FreeDevices();
    EXPECT_EQ(rig.writer->GetDeviceCount(), 0);
    // Freeing the devices empties the list but does not undo the initialisation, so being
    // initialised does not mean that there are drives.
    EXPECT_TRUE(rig.writer->IsInitialised());
}

TEST(DiscWriter, DriveCheckKeepsOnlyCompleteDiscs)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("writer-check"));
    QStringList paths;
    // The images get the letters D to H in this order, so the two complete discs are in E and H.
    const int states[] = {1, 2, -1, 0, 2};  // open, complete, no disc, empty, complete
    for (int i = 0; i < 5; ++i)
        paths << MakeDiscImage(strFolder, QStringLiteral("d%1").arg(i), AudioDisc(states[i]), 150);
    WriterRig rig(paths);
    // Before a successful Initialize the disc status is "empty" without a command.
    EXPECT_EQ(rig.writer->GetDiscStatus(), 1);
    EXPECT_TRUE(rig.port->SentCommands().empty());
    // Initialize was not called on this writer, so CheckDrives has to find the drives itself
    // before it drops the unsuitable ones.
    EXPECT_EQ(rig.writer->CheckDrives(true), 2);
    // Dropping drives shifts the indexes but not the letters: E moves from index 1 to 0 and H from
    // 4 to 1. An index kept from before the check may therefore mean another drive.
    EXPECT_EQ(rig.writer->GetDevice(0)->letter, u'E');
    EXPECT_EQ(rig.writer->GetDevice(1)->letter, u'H');
    EXPECT_EQ(rig.writer->GetWriteDrive(), 1);  // the index last examined (H: after the drops)
    EXPECT_EQ(rig.writer->FindDeviceByLetter(u'D'), -1);

    // Disc states as the drive reports them.
    WriterRig states2({MakeDiscImage(strFolder, QStringLiteral("s0"), AudioDisc(0), 150),
                       MakeDiscImage(strFolder, QStringLiteral("s1"), AudioDisc(1), 150),
                       MakeDiscImage(strFolder, QStringLiteral("s2"), AudioDisc(2), 150),
                       MakeDiscImage(strFolder, QStringLiteral("s3"), AudioDisc(-1), 150)});
    ASSERT_TRUE(states2.writer->Initialize());
    // The status is the image's state plus one: empty 0 gives 1, open 1 gives 2, complete 2 gives
    // 3, and no disc (-1) gives 0.
    const int expected[] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i) {
        states2.writer->SetWriteDrive(i);
        EXPECT_EQ(states2.writer->GetDiscStatus(), expected[i]) << i;
    }
    states2.writer->SetWriteDrive(9);
    EXPECT_EQ(states2.writer->GetDiscStatus(), 0);  // default record: not present
}

TEST(DiscWriter, ReadDiscBatchesOfSixteenWithData)
{
    WriterRig rig({OneDisc(QStringLiteral("writer-read"))});
    ASSERT_TRUE(rig.writer->Initialize());
    rig.writer->SetReadDrive(0);
    struct Case {
        int nCount;
        std::vector<int> batches;
    };
    // A count is cut into full batches of 16 and a rest: 33 sectors give 16, 16 and 1, while
    // exactly 16 must not produce an extra empty batch.
    const Case cases[] = {{40, {16, 16, 8}}, {16, {16}}, {1, {1}}, {33, {16, 16, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCount);
        rig.port->ClearSentCommands();
        // A block of 2448 bytes is 2352 bytes of audio followed by 96 bytes of subcode. The 0xEE
        // filling makes places that were not written show up.
        std::vector<uint8_t> buffer(size_t(c.nCount) * 2448, 0xEE);
        int nFailed = -1;
        EXPECT_TRUE(rig.writer->ReadDisc(buffer.data(), 10, c.nCount, 2448, false, &nFailed));
        EXPECT_EQ(nFailed, 0);
        const auto reads = rig.ReadCommands();
        ASSERT_EQ(reads.size(), c.batches.size());
        int nLba = 10;
        for (size_t i = 0; i < reads.size(); ++i) {
            // Bytes 2 to 5 hold the start sector, high byte first. For 40 sectors from 10 the
            // batches start at 10, 26 and 42.
            EXPECT_EQ(int(scsi::Get32(&reads[i][2])), nLba);
            // Byte 8 is the lowest byte of the sector count, which is enough for batches of at
            // most 16.
            EXPECT_EQ(reads[i][8], c.batches[i]);
            EXPECT_EQ(reads[i][10], 1);
            nLba += c.batches[i];
        }
        // The first and last bytes of both parts are checked for each sector, so a wrong block
        // size or a shift at a batch border is noticed.
        for (int s = 0; s < c.nCount; ++s) {
            const uint8_t* p = buffer.data() + size_t(s) * 2448;
            ASSERT_EQ(p[0], scsitest::AudioByte(10 + s, 0));
            ASSERT_EQ(p[2351], scsitest::AudioByte(10 + s, 2351));
            ASSERT_EQ(p[2352], scsitest::SubcodeByte(10 + s, 0));
            ASSERT_EQ(p[2447], scsitest::SubcodeByte(10 + s, 95));
        }
    }
    // 2352-byte blocks: no subcode asked for, none delivered.
    rig.port->ClearSentCommands();
    std::vector<uint8_t> plain(3 * 2352);
    rig.writer->ReadDisc(plain.data(), 0, 3, 2352, false);
    ASSERT_EQ(rig.ReadCommands().size(), 1u);
    EXPECT_EQ(rig.ReadCommands()[0][10], 0);
    // Offset 2352 is the first byte of the second sector, which shows that plain blocks are packed
    // without room for subcode.
    EXPECT_EQ(plain[2352], scsitest::AudioByte(1, 0));
}

TEST(DiscWriter, FailingBatchIsRetriedOnceThenZeroed)
{
    CFileDriveDescription desc = AudioDisc();
    // One bad sector, number 20, which falls in the second batch (sectors 16 to 31) of a read that
    // starts at 0.
    desc.bad = {{20, 1}};
    WriterRig rig({OneDisc(QStringLiteral("writer-retry"), desc)});
    ASSERT_TRUE(rig.writer->Initialize());
    rig.writer->SetReadDrive(0);

    // One transient failure: the retry fills the batch.
    std::vector<uint8_t> buffer(16 * 2448, 0xEE);
    rig.port->FailNextReads(1);
    int nFailed = -1;
    EXPECT_TRUE(rig.writer->ReadDisc(buffer.data(), 0, 16, 2448, false, &nFailed));
    EXPECT_EQ(nFailed, 0);
    EXPECT_EQ(rig.ReadCommands().size(), 2u);
    EXPECT_EQ(buffer[5 * 2448 + 3], scsitest::AudioByte(5, 3));

    // A bad sector in the second batch: two tries, that batch zero, the others read.
    rig.port->ClearSentCommands();
    buffer.assign(40 * 2448, 0xEE);
    EXPECT_TRUE(rig.writer->ReadDisc(buffer.data(), 0, 40, 2448, false, &nFailed));
    // The whole batch counts as failed, although just one of its sectors is bad. ReadDisc still
    // returns true, so a caller has to look at this count to learn that data is missing.
    EXPECT_EQ(nFailed, 16);
    const auto reads = rig.ReadCommands();
    // One read for the first batch, two for the failing one and one for the third. Reading goes on
    // after the failure.
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(scsi::Get32(&reads[1][2]), 16u);
    EXPECT_EQ(scsi::Get32(&reads[2][2]), 16u);
    EXPECT_EQ(scsi::Get32(&reads[3][2]), 32u);
    // Sectors 16 to 19 are readable but are zeroed too, because the retry repeats the batch as a
    // unit and does not read sector by sector.
    for (int s = 16; s < 32; ++s)
        ASSERT_EQ(buffer[size_t(s) * 2448 + 100], 0) << s;
    EXPECT_EQ(buffer[15 * 2448 + 1], scsitest::AudioByte(15, 1));
    EXPECT_EQ(buffer[32 * 2448 + 1], scsitest::AudioByte(32, 1));
}

TEST(DiscWriter, NoDriveMeansDefaultRecordAndNothingSent)
{
    WriterRig rig({});
    ASSERT_TRUE(rig.writer->Initialize());
    EXPECT_EQ(rig.writer->GetDeviceCount(), 0);
    std::vector<uint8_t> buffer(2 * 2448, 0xEE);
    int nFailed = 0;
    // Even with no drive the call returns true; the failure shows in the count of 2 and in the
    // zeroed buffer.
    EXPECT_TRUE(rig.writer->ReadDisc(buffer.data(), 0, 2, 2448, false, &nFailed));
    EXPECT_EQ(nFailed, 2);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(rig.writer->WriteByte(0));
    EXPECT_FALSE(rig.writer->IsRecorder());
    EXPECT_EQ(rig.writer->GetReadSpeedCount(), 0);
    EXPECT_FALSE(rig.writer->SetReadSpeed(8));
    CDiscAudio disc;
    // An index without a drive gives 0 tracks, sets the status code, level and text checked below,
    // and leaves the disc model unattached.
    EXPECT_EQ(rig.writer->GetTrackCount(&disc, -1), 0);
    EXPECT_EQ(rig.writer->GetStatusCode(), 27);
    EXPECT_EQ(rig.writer->GetStatusLevel(), 2);
    EXPECT_EQ(rig.writer->GetStatusText(), QStringLiteral("There were no tracks on this disc that could be copied"));
    EXPECT_EQ(rig.writer->GetAttachedDisc(), nullptr);
    EXPECT_TRUE(rig.port->SentCommands().empty());
}

TEST(DiscWriter, TrackCountAttachesTheModelAndTrackInfoTextFindsTracks)
{
    WriterRig rig({OneDisc(QStringLiteral("writer-tracks")),
                   MakeDiscImage(kttest::MakeTempFolder(QStringLiteral("writer-tracks-blank")), QStringLiteral("b"),
                                 CFileDriveDescription(), 0)});
    ASSERT_TRUE(rig.writer->Initialize());
    CDiscAudio disc;
    EXPECT_EQ(rig.writer->GetTrackInfoText(QStringLiteral("D:\\Track 01.cda")), QString());
    // A result of 0 does not attach the model, so the track lookup has nothing to search until the
    // next call succeeds.
    EXPECT_EQ(rig.writer->GetTrackCount(&disc, 1), 0);  // no tracks on the second disc
    EXPECT_EQ(rig.writer->GetAttachedDisc(), nullptr);
    ASSERT_EQ(rig.writer->GetTrackCount(&disc, 0), 3);
    EXPECT_EQ(rig.writer->GetAttachedDisc(), &disc);
    // The tracks are added after the model was attached, and the lookups below still find them.
    // The writer works on this object through its pointer, so the model must stay alive while it
    // is attached.
    disc.AddTrack(QStringLiteral("Track 01.cda"), 0, 40);
    disc.AddTrack(QStringLiteral("Track 02.cda"), 40, 60);
    disc.AddTrack(QStringLiteral("Track 03.cda"), 100, 50);
    // The text is the track number counted from 1, the start and the length. The name after the
    // last slash or backslash decides, without regard to case; a path that ends in a separator
    // finds nothing.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("D:\\Track 03.cda"), QStringLiteral("3|100|50")},
        {QStringLiteral("D:\\Songs\\TRACK 02.CDA"), QStringLiteral("2|40|60")},
        {QStringLiteral("track 01.cda"), QStringLiteral("1|0|40")},
        {QStringLiteral("/media/cd/Track 02.cda"), QStringLiteral("2|40|60")},
        {QStringLiteral("D:\\Track 04.cda"), QString()},
        {QStringLiteral("D:\\Track 01.cda\\"), QString()},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ(rig.writer->GetTrackInfoText(path), text) << qUtf8Printable(path);

    // The drive's own answer for a track, after the readiness wait.
    rig.writer->SetReadDrive(0);
    EXPECT_TRUE(rig.writer->WriteByte(2));
    // Track indexes count from 0 here, so with three tracks 2 is the last valid one.
    EXPECT_FALSE(rig.writer->WriteByte(3));
    scsi::TocReply toc;
    ASSERT_EQ(rig.writer->Transport().ReadFullTOC(*rig.writer->GetDevice(0), toc), 0);
    // Three tracks and the lead-out, which has track number 0xAA and starts where the last track
    // ends: 100 + 50 = 150.
    ASSERT_EQ(toc.entries.size(), 4u);
    EXPECT_EQ(toc.entries[2].nLba, 100);
    EXPECT_EQ(toc.entries[3].nTrack, 0xAA);
    EXPECT_EQ(toc.entries[3].nLba, 150);
}

TEST(DiscWriter, WriteByteWaitsForANotReadyDrive)
{
    WriterRig rig({OneDisc(QStringLiteral("writer-wait"), AudioDisc(-1))});
    ASSERT_TRUE(rig.writer->Initialize());
    // Removes the commands sent by Initialize, so that the list below holds just those of
    // WriteByte.
    rig.port->ClearSentCommands();
    EXPECT_FALSE(rig.writer->WriteByte(0));
    std::vector<int> ops;
    for (const auto& c : rig.port->SentCommands())
        ops.push_back(c[0]);
    // Opcode 0 asks whether the unit is ready. After six such checks the writer stops waiting and
    // still sends the track query 0x52, whose failure gives the false result.
    EXPECT_EQ(ops, (std::vector<int>{0, 0, 0, 0, 0, 0, 0x52}));
}

TEST(DiscWriter, ReadSpeedsAndSpeedSetting)
{
    CFileDriveDescription desc = AudioDisc();
    desc.nMaxRead = 7056;
    desc.nCurRead = 7056;
    desc.speeds = {7056, 5645, 4234, 1764};
    WriterRig rig({OneDisc(QStringLiteral("writer-speeds"), desc)});
    EXPECT_FALSE(rig.writer->SetReadSpeed(8));  // not initialised: nothing sent
    EXPECT_EQ(rig.writer->GetCurrentReadFactor(), 0);
    EXPECT_TRUE(rig.port->SentCommands().empty());
    ASSERT_TRUE(rig.writer->Initialize());
    rig.writer->SetWriteDrive(0);
    EXPECT_EQ(rig.writer->GetCurrentReadFactor(), 40);
    EXPECT_EQ(rig.writer->GetReadSpeedCount(), 4);
    // Factors are the speeds in kB/s divided by 176 and cut to whole numbers: 7056 / 176 is 40.09
    // and gives 40, 1764 / 176 is 10.02 and gives 10.
    EXPECT_EQ(rig.writer->GetWriteDevice()->readSpeeds, (std::vector<int32_t>{40, 32, 24, 10}));
    // A second call keeps the list.
    rig.port->ClearSentCommands();
    EXPECT_EQ(rig.writer->GetReadSpeedCount(), 4);
    // Just the set-speed command 0xBB is ruled out here; the second call may send others.
    for (const auto& c : rig.port->SentCommands())
        EXPECT_NE(c[0], 0xBB);

    // One speed step is 176.4 kB/s and the product is rounded up: 8 x 176.4 = 1411.2 gives 1412,
    // while 40 x 176.4 is exactly 7056.
    const std::pair<int, int> factors[] = {{8, 1412}, {48, 8468}, {1, 177}, {40, 7056}};
    for (const auto& [factor, kbs] : factors) {
        rig.port->ClearSentCommands();
        EXPECT_TRUE(rig.writer->SetReadSpeed(factor));
        const auto sent = rig.port->SentCommands();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(scsi::Get16(&sent[0][2]), kbs) << factor;
    }
    rig.writer->SetReadSpeed(24);
    // Factor 24 is sent as 4234 (24 x 176.4 = 4233.6, rounded up), and dividing by 176 leads back
    // to 24.
    EXPECT_EQ(rig.writer->GetCurrentReadFactor(), 4234 / 176);
}

TEST(DiscWriter, RecorderAndSubcodeRules)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("writer-recorder"));
    CFileDriveDescription reader = AudioDisc();
    reader.bWriteCdR = 0;
    reader.bReadRw = 1;
    CFileDriveDescription plain = reader;
    plain.bReadRw = 0;
    WriterRig rig({MakeDiscImage(strFolder, QStringLiteral("w"), AudioDisc(), 150),
                   MakeDiscImage(strFolder, QStringLiteral("r"), reader, 150),
                   MakeDiscImage(strFolder, QStringLiteral("p"), plain, 150)});
    ASSERT_TRUE(rig.writer->Initialize());
    const bool recorder[] = {true, false, false};
    // The second drive cannot write but has bReadRw set, which is enough for subcode. With both
    // flags off, as in the third, it is refused.
    const bool subcode[] = {true, true, false};
    for (int i = 0; i < 3; ++i) {
        rig.writer->SetReadDrive(i);
        EXPECT_EQ(rig.writer->IsRecorder(), recorder[i]) << i;
        EXPECT_EQ(rig.writer->CanReadSubcode(), subcode[i]) << i;
    }
    // An index beyond the list counts as a drive without abilities, not as an error.
    rig.writer->SetReadDrive(7);
    EXPECT_FALSE(rig.writer->IsRecorder());
}

TEST(DiscWriter, TrayMovesAndAnOpenTrayMeansNoDisc)
{
    WriterRig rig({OneDisc(QStringLiteral("writer-tray"))});
    ASSERT_TRUE(rig.writer->Initialize());
    rig.writer->SetWriteDrive(0);
    EXPECT_EQ(rig.writer->GetDiscStatus(), 3);
    EXPECT_TRUE(rig.writer->EjectTray(0, true));
    // An open tray reports the same status 0 as a drive without a disc, and closing it brings the
    // complete disc back as 3.
    EXPECT_EQ(rig.writer->GetDiscStatus(), 0);
    EXPECT_TRUE(rig.writer->EjectTray(0, false));
    EXPECT_EQ(rig.writer->GetDiscStatus(), 3);
    EXPECT_FALSE(rig.writer->EjectTray(1, true));
}

// AddTrack counts whole seconds of 75 sectors and drops the rest, and the byte size follows from
// those seconds: 149 sectors give 1 second and 176400 bytes, not the size of all 149. A track of
// 74 sectors has 0 seconds but is still added.
TEST(DiscAudio, TracksAndSeconds)
{
    CDiscAudio disc;
    const struct {
        int nLength, nSeconds, nBytes;
    } cases[] = {{149, 1, 176400}, {74, 0, 0}, {75, 1, 176400}, {22500, 300, 52920000}};
    for (const auto& c : cases) {
        EXPECT_EQ(disc.AddTrack(QStringLiteral("Track.cda"), 5, c.nLength), c.nSeconds);
        const auto* t = disc.GetTrack(disc.GetTrackCount() - 1);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->bytes, c.nBytes);
        EXPECT_DOUBLE_EQ(t->seconds, c.nSeconds);
        EXPECT_EQ(t->start, 5);
        EXPECT_EQ(t->length, c.nLength);
        EXPECT_TRUE(t->artist.isEmpty());
        EXPECT_TRUE(t->title.isEmpty());
    }
    EXPECT_EQ(disc.GetTrackCount(), 4);
    // Valid indexes are 0 to 3 after four tracks; one past the end and -1 both give a null
    // pointer, which callers must check.
    EXPECT_EQ(disc.GetTrack(4), nullptr);
    EXPECT_EQ(disc.GetTrack(-1), nullptr);
    disc.Reset();
    EXPECT_EQ(disc.GetTrackCount(), 0);
}
