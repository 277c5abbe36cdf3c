// The two pass-throughs themselves: the SG_IO form on device nodes that are missing, not SCSI
// devices or not readable, and the file-backed drive's description and answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>

#include "disc/scsi/DiscWriter.h"
#include "disc/scsi/MultiByteToWide.h"
#include "disc/scsi/SPTI.h"
#include "disc/scsi/ScsiTestPort.h"
#include "tests/common/TestUtil.h"

// Exercises both concrete pass-throughs against temporary folders: plain files named like device
// nodes for CSPTI, and description and image files for CFileDrivePort. The ports are handed to
// CDiscWriter or CSCSI, which take ownership, so a test that also needs to call the port itself
// builds another CSPTI on the same folder. A drive has to pass three stages to be listed, namely
// being found, being opened and answering INQUIRY, and the tests fail it at different ones.
// MultiByteToWide is tested here too and needs no port.
TEST(SptiPort, NoDeviceNodesMeansNoDrives)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("spti-none"));
    CDiscWriter writer(std::make_unique<CSPTI>(strFolder));
    // An empty folder is a successful enumeration with nothing in it, so Initialize succeeds and
    // the status code stays 0.
    EXPECT_TRUE(writer.Initialize());
    EXPECT_EQ(writer.GetDeviceCount(), 0);
    EXPECT_EQ(writer.GetStatusCode(), 0);
    CSPTI missing(QStringLiteral("/nonexistent-folder"));
    EXPECT_TRUE(missing.FindDrives().empty());
}

TEST(SptiPort, NodeThatIsNoScsiDeviceIsSkipped)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("spti-file"));
    ASSERT_TRUE(kttest::WriteAll(strFolder + QStringLiteral("/sr0"), QByteArray(64, 0)));
    ASSERT_TRUE(kttest::WriteAll(strFolder + QStringLiteral("/sr2"), QByteArray(64, 0)));
    CSPTI spti(strFolder);
    const auto slots_ = spti.FindDrives();
    ASSERT_EQ(slots_.size(), 2u);
    // Letter and index follow the number in the node's name, not the position in the list. With
    // sr1 absent, sr2 still gets index 3 + 2 = 5 and letter 'A' + 5 = 'F'.
    EXPECT_EQ(slots_[0].letter, u'D');
    EXPECT_EQ(slots_[1].letter, u'F');
    EXPECT_EQ(slots_[1].nIndex, 5);

    // It opens, but SG_IO is refused: INQUIRY fails and the drive is not listed.
    CDiscWriter writer(std::make_unique<CSPTI>(strFolder));
    EXPECT_TRUE(writer.Initialize());
    EXPECT_EQ(writer.GetDeviceCount(), 0);

    // Commands on a handle that is not a drive fail cleanly.
    const ScsiHandle h = spti.OpenDrive(slots_[0]);
    ASSERT_NE(h, kInvalidScsiHandle);
    SCSIDEVICE dev;
    // Enumeration skipped this node, so the record is filled by hand. Without present set, the
    // command layer would turn the record away before the port saw a command.
    dev.present = 1;
    dev.handle = h;
    CSCSI scsi{std::make_unique<CSPTI>(strFolder)};
    EXPECT_EQ(scsi.TestUnitReady(dev, 0), SCSI_ERR_UNKNOWN);
    std::vector<uint8_t> buffer(2448);
    // One block with a full 2448-byte buffer passes the size check on the request, so the failure
    // has to come from the device.
    EXPECT_NE(scsi.ReadBlock12(dev, buffer.data(), 1, 2448, 0), 0);
    EXPECT_FALSE(spti.MoveTray(h, true));
    // The handle was opened by spti directly and belongs to no enumerated record, so the test
    // closes it.
    spti.CloseDrive(h);
}

TEST(SptiPort, UnreadableNodeIsNotOpened)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("spti-denied"));
    const QString strPath = strFolder + QStringLiteral("/sr0");
    ASSERT_TRUE(kttest::WriteAll(strPath, QByteArray(8, 0)));
    // An empty permission set leaves the file in the folder but closes it to its owner as well.
    ASSERT_TRUE(QFile::setPermissions(strPath, QFileDevice::Permissions()));
    CSPTI spti(strFolder);
    const auto found = spti.FindDrives();
    // Finding a slot does not depend on being able to read the node; the refusal shows up in
    // OpenDrive as an invalid handle.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(spti.OpenDrive(found[0]), kInvalidScsiHandle);
    CDiscWriter writer(std::make_unique<CSPTI>(strFolder));
    EXPECT_TRUE(writer.Initialize());
    EXPECT_EQ(writer.GetDeviceCount(), 0);
}

TEST(FileDrivePort, DescriptionRoundTripAndErrors)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("filedrive-desc"));
    CFileDriveDescription d;
    d.strImage = QStringLiteral("x.img");
    d.nDiscState = 1;
    d.vendor = "V";
    // The blank inside the product checks that a value is read to the end of its line and not cut
    // at the first space.
    d.product = "P Q";
    d.speeds = {7056, 1764};
    // The tracks adjoin, 0 to 99 and 100 to 104, so the lead-out computed from the last one is 100
    // + 5 = 105.
    d.tracks = {{0, 100}, {100, 5}};
    d.bad = {{7, 3}};
    d.bReadRw = 0;
    const QString strPath = strFolder + QStringLiteral("/x.txt");
    ASSERT_TRUE(d.Save(strPath));
    CFileDriveDescription back;
    ASSERT_TRUE(back.Load(strPath));
    EXPECT_EQ(back.strImage, d.strImage);
    EXPECT_EQ(back.nDiscState, 1);
    EXPECT_EQ(back.product, QByteArray("P Q"));
    EXPECT_EQ(back.speeds, d.speeds);
    ASSERT_EQ(back.tracks.size(), 2u);
    EXPECT_EQ(back.tracks[1].nStart, 100);
    EXPECT_EQ(back.tracks[1].nLength, 5);
    ASSERT_EQ(back.bad.size(), 1u);
    EXPECT_EQ(back.bad[0].nCount, 3);
    EXPECT_EQ(back.bReadRw, 0);
    EXPECT_EQ(back.LeadOut(), 105);

    // Each text breaks one rule: a track with one number, numbers that are letters, an unknown
    // disc word, a negative speed, a line without an equals sign, an unknown key, a bad range of
    // no sectors and a negative track length.
    const char* const broken[] = {"track=1\n", "track=a b\n",  "disc=ajar\n", "maxread=-5\n",
                                  "nokey\n",   "colour=red\n", "bad=3 0\n",   "track=10 -4\n"};
    for (const char* text : broken) {
        // The valid image line comes first so that a missing image cannot be the reason for the
        // refusal.
        ASSERT_TRUE(kttest::WriteAll(strPath, QByteArray("image=x.img\n") + text));
        EXPECT_FALSE(back.Load(strPath)) << text;
    }
    EXPECT_FALSE(back.Load(strFolder + QStringLiteral("/missing.txt")));

    // A drive whose description cannot be read is not listed; the others are.
    const QString strGood = scsitest::MakeDiscImage(strFolder, QStringLiteral("good"), d, 10);
    // After the loop strPath still holds the last broken text, so the first of the two drives is
    // the unreadable one.
    CDiscWriter writer(std::make_unique<CFileDrivePort>(QStringList{strPath, strGood}));
    EXPECT_TRUE(writer.Initialize());
    ASSERT_EQ(writer.GetDeviceCount(), 1);
    // The letter comes from the position in the path list: the skipped first entry keeps D, and
    // the second is E.
    EXPECT_EQ(writer.GetDevice(0)->letter, u'E');
}

TEST(FileDrivePort, AnswersUnknownAndMalformedCommandsAsIllegal)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("filedrive-cmds"));
    CFileDriveDescription d;
    d.tracks = {{0, 20}};
    const QString strPath = scsitest::MakeDiscImage(strFolder, QStringLiteral("c"), d, 20);
    CSCSI scsi{std::make_unique<CFileDrivePort>(QStringList{strPath})};
    std::vector<SCSIDEVICE*> list;
    ASSERT_EQ(scsi.InitCommunication(list), 0);
    ASSERT_EQ(list.size(), 1u);
    SCSIDEVICE& dev = *list[0];
    uint8_t cdb[16] = {0x2A};  // WRITE(10)
    // The file drive does not know this opcode and answers as a real drive would, with an illegal
    // request and not a transport failure.
    EXPECT_EQ(scsi.ExecCommand(dev, 10, cdb, 1000, nullptr, 0, SCSI_DIR_NONE), SCSI_ERR_ILLEGAL_REQUEST);
    std::vector<uint8_t> buffer(20 * 2448);
    EXPECT_EQ(scsi.ReadBlock12(dev, buffer.data(), 20, uint32_t(buffer.size()), 0), 0);
    // Sector 19 is the last of 20, so two blocks from there would end at 21. The whole request is
    // refused; the one sector that exists is not returned alone.
    EXPECT_EQ(scsi.ReadBlock12(dev, buffer.data(), 2, 2 * 2448, 19), SCSI_ERR_ILLEGAL_REQUEST);
    uint32_t a = 0, b = 0;
    // The description has a single track, so number 2 is out of range while number 1 reports its
    // 20 sectors.
    EXPECT_EQ(scsi.ReadTrackInformation(dev, 2, a, b), SCSI_ERR_ILLEGAL_REQUEST);
    EXPECT_EQ(scsi.ReadTrackInformation(dev, 1, a, b), 0);
    EXPECT_EQ(b, 20u);
    // No page 30h on this drive: underrun protection comes from page 2A (off for a reader).
    EXPECT_EQ(dev.underrunProtection, 0);
    EXPECT_EQ(dev.readCdR, 1);
    EXPECT_EQ(dev.writeCdR, 0);
    // InitCommunication hands out heap records that the caller owns.
    delete list[0];
}

TEST(MultiByteToWideText, ConvertsOrRefuses)
{
    char16_t buffer[8];
    // The filler makes a write visible in the two refused calls that follow.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(MultiByteToWide(nullptr, "x", 8, CP_ACP), nullptr);
    EXPECT_EQ(MultiByteToWide(buffer, nullptr, 8, CP_ACP), nullptr);
    EXPECT_EQ(buffer[0], u'#');  // nothing written

    // Byte E9 is é in code page 1252. The UTF-8 case below shows the other direction of counting,
    // three input bytes becoming one UTF-16 unit.
    EXPECT_EQ(MultiByteToWide(buffer, "Caf\xE9", 8, 1252), buffer);
    EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("Café"));
    EXPECT_EQ(MultiByteToWide(buffer, "\xED\x95\x9C", 8, CP_UTF8), buffer);
    EXPECT_EQ(QString::fromUtf16(buffer), QStringLiteral("한"));
    // Seven characters and the terminator fill the eight units exactly; one more character is
    // refused.
    EXPECT_EQ(MultiByteToWide(buffer, "1234567", 8, 1252), buffer);
    EXPECT_EQ(MultiByteToWide(buffer, "12345678", 8, 1252), nullptr);  // no room for the terminator
    // Running out of room leaves an empty string, not cut text. This differs from a null source,
    // which leaves the buffer untouched.
    EXPECT_EQ(buffer[0], 0);
    // A size of 1 is enough for an empty text, since only the terminator is stored.
    EXPECT_EQ(MultiByteToWide(buffer, "", 1, 1252), buffer);
    EXPECT_EQ(MultiByteToWide(buffer, "x", 8, 12345), nullptr);
}

TEST(FileDrivePort, MissingImageReadsAsMediumError)
{
    const QString strFolder = kttest::MakeTempFolder(QStringLiteral("filedrive-noimage"));
    CFileDriveDescription d;
    d.strImage = QStringLiteral("gone.img");
    d.tracks = {{0, 20}};
    // The description is saved directly because MakeDiscImage would also create the image that has
    // to be absent here.
    ASSERT_TRUE(d.Save(strFolder + QStringLiteral("/gone.txt")));
    CDiscWriter writer(std::make_unique<CFileDrivePort>(QStringList{strFolder + QStringLiteral("/gone.txt")}));
    ASSERT_TRUE(writer.Initialize());
    // A missing image does not keep the drive off the list; it shows only once sectors are read.
    ASSERT_EQ(writer.GetDeviceCount(), 1);
    std::vector<uint8_t> buffer(2 * 2448, 0xEE);
    EXPECT_EQ(writer.ReadBlock12(buffer.data(), 2, uint32_t(buffer.size()), 0), SCSI_ERR_MEDIUM);
    int nFailed = 0;
    // ReadDisc differs from ReadBlock12 here: it reports success, counts the unreadable sectors in
    // nFailed and zeroes their bytes. The 0xEE filler would survive if it skipped them.
    EXPECT_TRUE(writer.ReadDisc(buffer.data(), 0, 2, 2448, false, &nFailed));
    EXPECT_EQ(nFailed, 2);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[2 * 2448 - 1], 0);
}
