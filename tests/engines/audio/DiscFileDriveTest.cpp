// The audio-CD source through the program's drive object over a file-backed drive: raw sectors with
// subcode, corrected CD+G packs posted to the main window with their sector labels.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstring>
#include <random>

#include "common/TestUtil.h"
#include "disc/cdg/CdgPackBlock.h"
#include "disc/cdg/SubcodeEncoder.h"
#include "disc/scsi/DiscWriter.h"
#include "disc/scsi/ScsiTestPort.h"
#include "engines/audio/DiscFile.h"
#include "engines/audio/DiscWriterDrive.h"
#include "platform/Messages.h"

namespace {
// Copies each block while its message is being handled, so the test can examine the blocks after
// the event loop has run. A null block is skipped.
struct PackReceiver : platform::IWindowProc {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_USER_THREAD_NOTIFY && LOWORD(wParam) == NOTIFY_CDG_PACKETS)
            if (const CdgPackBlock* p = CurrentCdgPackBlock())
                blocks.push_back(*p);
        return 0;
    }
    std::vector<CdgPackBlock> blocks;
};
}  // namespace

TEST(DiscFileDrive, TrackOfAFileBackedDrivePlaysWithCorrectedPacks)
{
    std::mt19937 gen(21);
    std::vector<subcodetest::Pack> clean, sent;
    // Four packs of 24 symbols fill the 96 subcode bytes of a sector, so this is 200 sectors'
    // worth.
    for (int i = 0; i < 4 * 200; ++i) {
        subcodetest::Pack p = subcodetest::RandomPack(gen);
        clean.push_back(p);
        // Damages one symbol in the second pack of every four, after the intact copy has been
        // stored. The position walks through all 24 symbols: i = 5 hits symbol 1, i = 9 symbol 2.
        // The mask is 1 to 63, so the symbol really changes and stays within six bits.
        if (i % 4 == 1)
            p[(i / 4) % 24] ^= static_cast<uint8_t>(1 + gen() % 63);
        sent.push_back(p);
    }
    const std::vector<uint8_t> raw = subcodetest::Interleave(sent);
    // The length comes from the interleaved stream and not from the pack count, so the disc holds
    // all of the subcode.
    const int32_t nSectors = static_cast<int32_t>(raw.size() / 96);
    const QString strFolder = kttest::MakeTempFolder("cd-drive");
    CFileDriveDescription desc;
    desc.tracks = {{0, nSectors}};
    desc.bWriteCdR = 1;
    const QString strDisc = scsitest::MakeDiscImage(strFolder, QStringLiteral("karaoke"), desc, nSectors, &raw);
    ASSERT_FALSE(strDisc.isEmpty());
    CDiscWriter writer(std::make_unique<CFileDrivePort>(QStringList{strDisc}));
    ASSERT_TRUE(writer.Initialize());
    ASSERT_EQ(writer.CheckDrives(false), 1);
    writer.SetReadDrive(writer.FindDeviceByLetter(u'D'));
    // The drive is given a pointer to the writer; declared after it, it is destroyed first.
    CDiscWriterDrive drive(&writer);
    ASSERT_TRUE(drive.CanReadRawSubcode());

    // The track file of the CD file system names track 1 from sector 0.
    QByteArray track(44, 0);
    std::memcpy(track.data(), "RIFF", 4);
    std::memcpy(track.data() + 8, "CDDA", 4);
    track[22] = 1;
    // The sector count is stored low byte first: 200 would be 200, 0, 0, 0. Bytes 28 to 31, the
    // first sector, stay zero.
    for (int i = 0; i < 4; ++i)
        track[32 + i] = static_cast<char>(nSectors >> (8 * i));
    ASSERT_TRUE(kttest::WriteAll(strFolder + "/Track01.cda", track));

    QObject object;
    PackReceiver receiver;
    HWND hWnd = platform::RegisterWindow(&object, &receiver);
    CDiscFile f;
    f.SetNotifyWindow(hWnd);
    int nEvents = 0;
    ASSERT_EQ(f.Open(strFolder + "/Track01.cda", &drive, [&] { ++nEvents; }), S_OK);
    EXPECT_EQ(f.GetTrack(), 1);
    EXPECT_EQ(f.GetBytesPerSector(), CDiscFile::kRawBytes);
    // PollCompletion returns S_OK while sectors are left to read; the bound keeps a stuck source
    // from hanging the test.
    for (int i = 0; i < 10000 && f.PollCompletion() == S_OK; ++i)
        ASSERT_EQ(f.Pump(), S_OK);
    EXPECT_EQ(f.GetSectorsRead(), static_cast<DWORD>(nSectors));
    EXPECT_GT(nEvents, 0);

    std::vector<BYTE> audio(f.GetWritePosition());
    DWORD n = 0;
    // With the DSP on, the bytes read could differ from those on the disc and the comparison below
    // would mean nothing.
    f.SetDspEnabled(false);
    f.Read(audio.data(), static_cast<DWORD>(audio.size()), &n);
    ASSERT_EQ(n, static_cast<DWORD>(nSectors) * CDiscFile::kAudioBytes);
    // One byte per sector is enough to show a shifted or swapped sector, or subcode left between
    // the audio.
    for (int32_t s = 0; s < nSectors; ++s)
        ASSERT_EQ(audio[static_cast<size_t>(s) * CDiscFile::kAudioBytes + 100], scsitest::AudioByte(s, 100)) << s;

    // The blocks were posted, so they reach the receiver only when the event loop runs.
    for (int i = 0; i < 100; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_FALSE(receiver.blocks.empty());
    std::vector<subcodetest::Pack> got;
    int32_t nNextSector = 0;
    for (const auto& b : receiver.blocks) {
        CdgPackBlockHeader h;
        // Copied out because the block is a plain run of bytes with no promise of alignment for
        // the header.
        std::memcpy(&h, b.data(), sizeof(h));
        EXPECT_EQ(h.nFirstSector, nNextSector);  // packs labelled by the sector they came from
        for (int i = 0; i < h.nByteCount; i += 24) {
            subcodetest::Pack p;
            std::memcpy(p.data(), b.data() + kCdgPackBlockHeaderBytes + i, 24);
            got.push_back(p);
        }
        // 96 bytes of packs stand for one sector, so a block of 1536 bytes moves the expected
        // label on by 16.
        nNextSector = h.nFirstSector + h.nByteCount / 96;
    }
    // The decoder may still hold the last packs when the track ends, so up to 8 of the 800 may be
    // missing. The loop below compares packs 0 to 791, in order and without a gap.
    ASSERT_GE(got.size(), clean.size() - 8);
    for (size_t i = 0; i + 8 < clean.size(); ++i)
        ASSERT_EQ(got[i], clean[i]) << "pack " << i;
    // The registration refers to the local object and receiver, so it is removed before they are
    // destroyed.
    platform::UnregisterWindow(hWnd);
}
