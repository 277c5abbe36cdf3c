// Audio-CD source over disc images and a drive stand-in: audio laid out contiguous, subcode raw for
// ".bin" images and corrected for others, posted to the main window or kept, read failures played
// as silence, track files with and without their header.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QObject>

#include <cstring>
#include <random>

#include "common/TestUtil.h"
#include "disc/cdg/CdgPackBlock.h"
#include "disc/cdg/SubcodeEncoder.h"
#include "engines/audio/DiscFile.h"
#include "platform/Messages.h"

namespace {

// 75 sectors make one second of audio: 75 x 2352 = 176400 bytes. The position checks below rely on
// this.
constexpr DWORD kA = CDiscFile::kAudioBytes;
constexpr DWORD kS = CDiscFile::kSubcodeBytes;

// The sector term exposes a swapped sector. The i / 256 term is needed because i * 7 alone repeats
// every 256 bytes and would hide a shift by that much. Sector 1, byte 300 gives 13 + 2100 + 1 =
// 2114, of which the low byte is 66.
BYTE AudioByte(DWORD nSector, DWORD i)
{
    return static_cast<BYTE>((nSector * 13 + i * 7 + i / 256) & 0xFF);
}

// A raw image: audio as a pattern that shows any lost or moved byte, subcode as given (or a pattern).
QByteArray MakeImage(DWORD nSectors, const std::vector<uint8_t>* pSubcode = nullptr)
{
    QByteArray b(static_cast<int>(nSectors * CDiscFile::kRawBytes), 0);
    for (DWORD s = 0; s < nSectors; ++s) {
        // Sectors lie one raw length apart, audio first and subcode right behind it.
        char* p = b.data() + s * CDiscFile::kRawBytes;
        for (DWORD i = 0; i < kA; ++i)
            p[i] = static_cast<char>(AudioByte(s, i));
        // A given subcode vector must hold 96 bytes for each sector. The default pattern is masked
        // to six bits, the width of a subcode symbol.
        for (DWORD j = 0; j < kS; ++j)
            p[kA + j] = static_cast<char>(pSubcode ? (*pSubcode)[s * kS + j] : static_cast<uint8_t>((s + j) & 0x3F));
    }
    return b;
}

// Reads from the current read position, so after a seek the result is shorter than the store and
// is trimmed to what was delivered. It leaves the DSP of f switched off.
std::vector<BYTE> DrainStore(CDiscFile& f)
{
    std::vector<BYTE> all(f.GetWritePosition());
    f.SetDspEnabled(false);
    DWORD n = 0;
    f.Read(all.data(), static_cast<DWORD>(all.size()), &n);
    all.resize(n);
    return all;
}

// A failed assertion here ends only this helper and not the calling test, so the callers check the
// sector count or the audio afterwards.
void PumpAll(CDiscFile& f)
{
    for (int i = 0; i < 100000 && f.PollCompletion() == S_OK; ++i)
        ASSERT_EQ(f.Pump(), S_OK);
}

// Takes a block only if the message's lParam equals its size. A block announced with a wrong size
// is dropped and shows up as a missing one in the count.
struct BlockReceiver : platform::IWindowProc {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER_THREAD_NOTIFY && LOWORD(wParam) == NOTIFY_CDG_PACKETS)
            if (const CdgPackBlock* p = CurrentCdgPackBlock(); p && static_cast<LPARAM>(p->size()) == lParam)
                blocks.push_back(*p);
        return 0;
    }
    std::vector<CdgPackBlock> blocks;
};

// A drive with a table of contents of one track, serving sectors from an image in memory; chosen
// reads fail.
class CFakeDrive : public IDiscDrive {
public:
    // The image always holds raw sectors with subcode; bSubcode only decides what the drive claims
    // to be able to read.
    CFakeDrive(QByteArray image, bool bSubcode) : m_image(std::move(image)), m_bSubcode(bSubcode) {}
    bool CanReadRawSubcode() override { return m_bSubcode; }
    // Knows a single name and answers any other with an empty string, which stands for a track
    // that is not on the disc. The name asked for is kept, so a test can tell whether the table
    // was consulted at all.
    QString GetTrackText(const QString& strName) override
    {
        m_strAsked = strName;
        return strName == "Track03.cda" ? m_strTrack : QString();
    }
    void PrepareTrack(int n) override { m_nPrepared = n; }
    int ReadRawSectors(LONG nFirst, int nCount, int nBytes, BYTE* p) override
    {
        ++m_nReads;
        EXPECT_LE(nCount, 16);
        // Failures are counted per starting sector. The count test comes first, so that operator[]
        // adds no entry for other sectors. An entry of 1 fails one read and lets the retry
        // through; an entry of 2 fails the retry as well.
        if (m_failAt.count(nFirst) && m_failAt[nFirst]-- > 0) {
            std::memset(p, 0xEE, static_cast<size_t>(nCount) * nBytes);  // garbage the source must not keep
            return 1;
        }
        for (int s = 0; s < nCount; ++s) {
            // Turns a disc sector into an index in the image: with the track at 1000, sector 1016
            // is image sector 16.
            const LONG nSector = nFirst - m_nFirst + s;
            // The source always advances by a raw sector, while the destination is packed by
            // nBytes. When only audio is asked for, the subcode behind it is left out.
            std::memcpy(p + static_cast<size_t>(s) * nBytes, m_image.constData() + nSector * CDiscFile::kRawBytes,
                        static_cast<size_t>(nBytes));
        }
        return 0;
    }
    QByteArray m_image;
    bool m_bSubcode;
    LONG m_nFirst = 1000;
    // Track number, first sector and sector count, in that order. Tests that move m_nFirst must
    // change this text to match.
    QString m_strTrack = "3|1000|150";
    QString m_strAsked;
    // No track gives this value, so a PrepareTrack that was never called is noticed.
    int m_nPrepared = -99;
    int m_nReads = 0;
    std::map<LONG, int> m_failAt;  // first sector of a read -> failures left
};

// szMagic must have eight characters: the first four go to offset 0, the others to offset 8.
// Numbers are stored low byte first, so a first sector of 1000 becomes 232, 3, 0, 0 at offset 28.
QByteArray TrackFile(const char* szMagic, int nTrack, DWORD nFirst, DWORD nCount)
{
    QByteArray b(44, 0);
    std::memcpy(b.data(), szMagic, 4);
    std::memcpy(b.data() + 8, szMagic + 4, 4);
    b[22] = static_cast<char>(nTrack & 0xFF);
    b[23] = static_cast<char>(nTrack >> 8);
    for (int i = 0; i < 4; ++i) {
        b[28 + i] = static_cast<char>(nFirst >> (8 * i));
        b[32 + i] = static_cast<char>(nCount >> (8 * i));
    }
    return b;
}

}  // namespace

TEST(DiscFile, BinImagePostsRawSubcodeAndContiguousAudio)
{
    const QString strPath = kttest::MakeTempFolder("disc") + "/song.bin";
    ASSERT_TRUE(kttest::WriteAll(strPath, MakeImage(150)));
    QObject object;
    BlockReceiver receiver;
    HWND hWnd = platform::RegisterWindow(&object, &receiver);
    int nEvents = 0;
    CDiscFile f;
    f.SetNotifyWindow(hWnd);
    ASSERT_EQ(f.Open(strPath, nullptr, [&] { ++nEvents; }), S_OK);
    EXPECT_TRUE(f.IsSubcodeOn());
    EXPECT_EQ(f.GetBytesPerSector(), CDiscFile::kRawBytes);
    // An image has no track number, hence 0.
    EXPECT_EQ(f.GetTrack(), 0);
    EXPECT_EQ(f.GetSectorCount(), 150u);
    // The size counts audio only: 150 x 2352 = 352800 bytes, without the subcode.
    EXPECT_EQ(f.GetSize(), 150u * kA);
    const WAVEFORMATEX* pwfx = f.GetFormat();
    ASSERT_NE(pwfx, nullptr);
    EXPECT_EQ(pwfx->nSamplesPerSec, 44100u);
    EXPECT_EQ(pwfx->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(pwfx->nBlockAlign, 4);

    // One pump reads 16 sectors.
    EXPECT_EQ(f.Pump(), S_OK);
    EXPECT_EQ(f.GetSectorsRead(), 16u);
    // 16 of 150 sectors is 10.67 percent, rounded down.
    EXPECT_EQ(f.GetPercent(), 10);
    PumpAll(f);
    EXPECT_GT(nEvents, 0);
    EXPECT_EQ(f.GetSectorsRead(), 150u);
    EXPECT_EQ(f.GetPercent(), 100);
    EXPECT_FALSE(f.IsDecoding());
    // E_FAIL is also the answer once everything has been read, so here it means the end and not an
    // error.
    EXPECT_EQ(f.PollCompletion(), E_FAIL);

    const std::vector<BYTE> audio = DrainStore(f);
    ASSERT_EQ(audio.size(), 150u * kA);
    // A step of 97 leaves remainder 1 when divided by 4, so the checks go through both bytes of
    // both channels in turn.
    for (DWORD s = 0; s < 150; ++s)
        for (DWORD i = 0; i < kA; i += 97)
            ASSERT_EQ(audio[s * kA + i], AudioByte(s, i)) << s << " " << i;

    // Stops as soon as the ten expected blocks are in; the bound covers the case that one never
    // comes.
    for (int i = 0; i < 100 && receiver.blocks.size() < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(receiver.blocks.size(), 10u);  // 9 x 16 sectors + 6
    DWORD nSector = 0;
    for (const auto& b : receiver.blocks) {
        CdgPackBlockHeader h;
        std::memcpy(&h, b.data(), sizeof(h));
        EXPECT_EQ(static_cast<DWORD>(h.nFirstSector), nSector);
        ASSERT_EQ(h.nByteCount % kS, 0);
        for (int j = 0; j < h.nByteCount; ++j) {
            // Finds the sector and the place in it for each byte. In the second block, where
            // nSector is 16, j = 100 is byte 4 of sector 17, so the pattern gives 21.
            const DWORD s = nSector + j / kS;
            ASSERT_EQ(b[kCdgPackBlockHeaderBytes + j], static_cast<uint8_t>((s + j % kS) & 0x3F));
        }
        nSector += h.nByteCount / kS;
    }
    EXPECT_EQ(nSector, 150u);
    // Subcode that was posted to the window is not kept in the store as well.
    EXPECT_TRUE(f.GetSubcodeStore().empty() || f.GetSubcodeFill() == 0);
    platform::UnregisterWindow(hWnd);
}

TEST(DiscFile, OtherImagesHandOnCorrectedPacks)
{
    std::mt19937 gen(5);
    std::vector<subcodetest::Pack> packs(4 * 140);
    for (auto& p : packs)
        p = subcodetest::RandomPack(gen);
    // A wrong symbol in every third pack, which the decoder must put right.
    std::vector<subcodetest::Pack> damaged = packs;
    // The damaged place moves between symbols 5 and 17: pack 15 is hit at 5 + 15 % 13 = 7. The
    // mask touches only the low six bits.
    for (size_t i = 0; i < damaged.size(); i += 3)
        damaged[i][5 + i % 13] ^= 0x15;
    std::vector<uint8_t> raw = subcodetest::Interleave(damaged);
    const DWORD nSectors = static_cast<DWORD>(raw.size() / kS);
    const QString strPath = kttest::MakeTempFolder("disc") + "/song.img";
    ASSERT_TRUE(kttest::WriteAll(strPath, MakeImage(nSectors, &raw)));

    // No decode event: the packs are kept in the subcode store.
    CDiscFile f;
    ASSERT_EQ(f.Open(strPath, nullptr, nullptr), S_OK);
    PumpAll(f);
    ASSERT_EQ(f.SeekToSecond(0), S_OK);
    EXPECT_FALSE(f.IsDecoding());
    // The decoder gives packs out with a delay, so the last 16 of the 560 are allowed to be
    // missing: at least 24 x 544 = 13056 bytes.
    ASSERT_GE(f.GetSubcodeFill(), 24u * (packs.size() - 16));
    const auto& store = f.GetSubcodeStore();
    // Comparing by index also proves that no filler pack comes before the first real one.
    for (size_t i = 0; i < packs.size() - 16; ++i)
        ASSERT_EQ(0, std::memcmp(store.data() + i * 24, packs[i].data(), 24)) << "pack " << i;
}

TEST(DiscFile, DriveWithoutSubcodeReadsTrackFromTableAndPlaysFailedBatchAsSilence)
{
    const QByteArray image = MakeImage(150);
    CFakeDrive drive(image, false);
    // Reads go in batches of 16 from the track's first sector, so these keys must be batch starts,
    // here the second and the fourth; any other sector would never match.
    drive.m_failAt[1000 + 16] = 1;  // fails once: the retry reads it
    drive.m_failAt[1000 + 48] = 2;  // fails twice: silence
    CDiscFile f;
    ASSERT_EQ(f.Open("D:\\Track03.cda", &drive, nullptr), S_OK);
    // The drive is asked for the bare file name, without the drive letter and folder.
    EXPECT_EQ(drive.m_strAsked, "Track03.cda");
    EXPECT_EQ(f.GetTrack(), 3);
    // PrepareTrack counts from zero, so track 3 is prepared as 2.
    EXPECT_EQ(drive.m_nPrepared, 2);
    EXPECT_EQ(f.GetFirstSector(), 1000);
    EXPECT_FALSE(f.IsSubcodeOn());
    EXPECT_EQ(f.GetBytesPerSector(), kA);
    PumpAll(f);
    // A batch given up as silence still counts as read, which keeps the audio after it at its
    // proper time.
    EXPECT_EQ(f.GetSectorsRead(), 150u);
    EXPECT_EQ(f.GetSubcodeFill(), 0u);
    const std::vector<BYTE> audio = DrainStore(f);
    ASSERT_EQ(audio.size(), 150u * kA);
    for (DWORD s = 0; s < 150; ++s) {
        // Only the batch that failed twice is silent, and none of the drive's 0xEE filling may
        // show. Sectors 16 to 31 must hold their audio, because the retry succeeded.
        const bool bSilent = s >= 48 && s < 64;
        for (DWORD i = 0; i < kA; i += 89)
            ASSERT_EQ(audio[s * kA + i], bSilent ? 0 : AudioByte(s, i)) << s << " " << i;
    }
}

TEST(DiscFile, TrackFileHeaderGivesTheTrack)
{
    const QString strFolder = kttest::MakeTempFolder("disc");
    CFakeDrive drive(MakeImage(80), true);
    drive.m_nFirst = 200;
    const struct {
        const char* magic;
        bool bHeader;
    } cases[] = {{"RIFFCDDA", true}, {"riffcdda", true}, {"RIFFWAVE", false}};
    for (const auto& c : cases) {
        const QString strPath = strFolder + "/Track03.cda";
        // The file name says track 3 and the header track 5, so the number reported tells which of
        // the two was used.
        ASSERT_TRUE(kttest::WriteAll(strPath, TrackFile(c.magic, 5, 200, 80)));
        // The drive is shared by all cases, so the name asked for in the previous one has to go
        // first.
        drive.m_strAsked.clear();
        drive.m_strTrack = "3|200|80";
        CDiscFile f;
        ASSERT_EQ(f.Open(strPath, &drive, nullptr), S_OK) << c.magic;
        EXPECT_EQ(f.GetTrack(), c.bHeader ? 5 : 3) << c.magic;
        // With a valid header the drive's table is not consulted; the magic counts in lower case
        // too.
        EXPECT_EQ(drive.m_strAsked.isEmpty(), c.bHeader) << c.magic;
        EXPECT_EQ(f.GetSectorCount(), 80u);
        EXPECT_TRUE(f.IsSubcodeOn());
        PumpAll(f);
        // Drive subcode goes through the decoder: whole packs, all but the few it holds back.
        EXPECT_EQ(f.GetSubcodeFill() % 24, 0u);
        // 80 x 96 = 7680 bytes less 8 packs of 24, so at least 7488.
        EXPECT_GE(f.GetSubcodeFill(), 80u * kS - 8 * 24);
        const std::vector<BYTE> audio = DrainStore(f);
        ASSERT_EQ(audio.size(), 80u * kA);
        EXPECT_EQ(audio[79 * kA + 5], AudioByte(79, 5));
    }
    // A short header is not one; a track the drive does not know fails.
    ASSERT_TRUE(kttest::WriteAll(strFolder + "/Track09.cda", TrackFile("RIFFCDDA", 5, 200, 80).left(30)));
    CDiscFile f;
    EXPECT_EQ(f.Open(strFolder + "/Track09.cda", &drive, nullptr), E_FAIL);
    EXPECT_EQ(f.Pump(), E_FAIL);
    // A header with an impossible length is refused rather than sizing a store from it.
    ASSERT_TRUE(kttest::WriteAll(strFolder + "/Track03.cda", TrackFile("RIFFCDDA", 5, 200, 0x7FFFFFFF)));
    EXPECT_EQ(f.Open(strFolder + "/Track03.cda", &drive, nullptr), E_FAIL);
}

TEST(DiscFile, SeekToStartSecondReadsAheadAndBrokenImagesEnd)
{
    const QString strFolder = kttest::MakeTempFolder("disc");
    ASSERT_TRUE(kttest::WriteAll(strFolder + "/long.bin", MakeImage(75 * 10)));
    CDiscFile f;
    ASSERT_EQ(f.Open(strFolder + "/long.bin", nullptr, nullptr), S_OK);
    // The start second is added to later seeks, so the seek to 0 lands on second 2.
    ASSERT_EQ(f.SetStartSecond(2), S_OK);
    ASSERT_EQ(f.SeekToSecond(0), S_OK);
    EXPECT_EQ(f.GetReadPosition(), 2u * 176400);
    // The seek itself reads at least five seconds ahead, to second 7 of 10, and so leaves the
    // source still decoding.
    EXPECT_GE(f.GetWritePosition(), 7u * 176400);
    EXPECT_TRUE(f.IsDecoding());

    // An image that shrinks after open plays the missing part as silence and still ends.
    QFile::resize(strFolder + "/long.bin", 75 * 8 * CDiscFile::kRawBytes + 100);
    PumpAll(f);
    EXPECT_FALSE(f.IsDecoding());
    EXPECT_EQ(f.GetWritePosition(), 750u * kA);

    // A missing image fails; an empty one opens and has nothing to read.
    CDiscFile g;
    EXPECT_EQ(g.Open(strFolder + "/none.bin", nullptr, nullptr), E_FAIL);
    // 100 bytes are less than one sector, which makes the sector count zero.
    ASSERT_TRUE(kttest::WriteAll(strFolder + "/empty.bin", QByteArray(100, 0)));
    EXPECT_EQ(g.Open(strFolder + "/empty.bin", nullptr, nullptr), S_OK);
    EXPECT_EQ(g.GetSize(), 0u);
    EXPECT_EQ(g.PollCompletion(), E_FAIL);
}

TEST(DiscFile, SkipSilenceStartsAtFirstSoundPlusOffset)
{
    QByteArray image = MakeImage(75 * 8);
    // Only the audio is cleared, sectors 0 to 224; the subcode keeps its pattern.
    for (DWORD s = 0; s < 75 * 3; ++s)
        std::memset(image.data() + s * CDiscFile::kRawBytes, 0, kA);  // three silent seconds
    const QString strPath = kttest::MakeTempFolder("disc") + "/quiet.bin";
    ASSERT_TRUE(kttest::WriteAll(strPath, image));
    CDiscFile f;
    ASSERT_EQ(f.Open(strPath, nullptr, nullptr), S_OK);
    // The flag is combined with an offset in seconds: sound begins in second 3, plus 1 gives
    // second 4.
    ASSERT_EQ(f.SeekToSecond(CSoundFile::kSeekSkipSilence | 1), S_OK);
    EXPECT_EQ(f.GetFirstSoundSecond(), 3);
    EXPECT_EQ(f.GetReadPosition(), 4u * 176400);
    EXPECT_GE(f.GetWritePosition(), 8u * 176400 - 1);
    // What is read from there is the disc's audio of second 4.
    BYTE b[16];
    DWORD n = 0;
    f.SetDspEnabled(false);
    ASSERT_EQ(f.Read(b, sizeof(b), &n), S_OK);
    ASSERT_EQ(n, sizeof(b));
    // Second 4 begins at sector 4 x 75 = 300.
    for (DWORD i = 0; i < 16; ++i)
        EXPECT_EQ(b[i], AudioByte(300, i));
}
