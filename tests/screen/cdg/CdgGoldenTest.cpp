// Golden pictures: small ".cdg" files built packet by packet, one per instruction and edge case,
// played from disk; the resolved 32-bit picture must hash to the recorded value and show the listed
// pixels. The 4-minute song checks that nothing plays early over 72,000 packets.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <functional>
#include <vector>

#include "common/TestUtil.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"

using namespace cdgtest;

namespace {

constexpr int W = CTctDecode::kWidth;
// Palette entries 0 to 7. Each 4-bit component shows up in the picture times 16, so 0xF00 is
// expected as 0xFFF00000 and entry 8, 0x111, as 0xFF101010.
const std::array<uint16_t, 8> kLow = {0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF};
const std::array<uint16_t, 8> kHigh = {0x111, 0x222, 0x333, 0x444, 0x555, 0x666, 0x777, 0x888};

struct PixelCheck {
    int x, y;
    uint32_t argb;
};

// One case: build fills an empty stream, which is played up to t, counted in blocks. The hash
// covers the whole picture, while the pixels state in readable form what the case is about.
struct Golden {
    const char* name;
    std::function<void(Stream&)> build;
    uint32_t t;  // play up to this time index
    uint64_t hash;
    std::vector<PixelCheck> pixels;
};

// Bit 5 is the left edge, so the top row 0x0C sets pixels 2 and 3. The tile cases rely on this,
// and on the four blank rows at the bottom.
std::array<uint8_t, 12> Letter()
{
    // A small "A".
    return {0x0C, 0x12, 0x21, 0x21, 0x3F, 0x21, 0x21, 0x21, 0x00, 0x00, 0x00, 0x00};
}

// These four packs fill block 0 exactly, so whatever follows starts in block 1. The result is a
// blue border (entry 3) around a dark grey area (entry 8).
void Base(Stream& s)
{
    s.Add(LoadColours(false, kLow)).Add(LoadColours(true, kHigh)).Add(BorderPreset(3)).Add(MemoryPreset(8, 0));
}

// One marker tile at column 1, row 1 and coloured border contents for the scroll cases.
void ScrollScene(Stream& s)
{
    // Each edge gets its own colour, red left, green right, yellow top and cyan bottom, so a
    // scrolled picture tells which edge went where. The scene takes 137 packs; after EndBlock() a
    // scroll lands in block 35, well before the 100 these cases play to.
    Base(s);
    for (int row = 0; row < 18; ++row)
        s.Add(Tile(false, 1, 1, row, 0, SolidRows())).Add(Tile(false, 2, 2, row, 49, SolidRows()));
    for (int col = 1; col < 49; ++col)
        s.Add(Tile(false, 4, 4, 0, col, SolidRows())).Add(Tile(false, 5, 5, 17, col, SolidRows()));
    s.Add(Tile(false, 8, 7, 1, 1, Letter()));
}

std::vector<Golden> Table()
{
    // The border is one tile wide: (5, 11) is its last pixel at the top left corner and (6, 12)
    // the first one inside.
    return {
        {"palette_and_lone_preset",
         [](Stream& s) { Base(s); },
         10,
         0x80c8848b34a3f083ull,
         {{0, 0, 0xFF0000F0}, {150, 100, 0xFF101010}, {5, 11, 0xFF0000F0}, {6, 12, 0xFF101010}}},
        {"border_preset_over_preset",
         [](Stream& s) {
             Base(s);
             s.EndBlock().Add(BorderPreset(6));
         },
         10,
         0x0f9d9864f6ef3083ull,
         {{0, 0, 0xFFF000F0}, {299, 215, 0xFFF000F0}, {294, 100, 0xFFF000F0}, {293, 100, 0xFF101010}}},
        {"preset_run_bands",
         [](Stream& s) {
             Base(s);
             // Repeat r sits in block 1 + r, so playing to 7 runs repeats 0 to 6 and leaves the
             // last one out. Repeat 0 shows at y 12, repeat 1 at y 24 and repeat 6 at y 95, in
             // bands of 12 lines.
             for (int r = 0; r < 8; ++r)
                 s.PadToBlock(1 + r).Add(MemoryPreset(r % 2 ? 1 : 2, r));
         },
         7,
         0x16627b9e4a3df083ull,
         {{100, 12, 0xFF00F000}, {100, 24, 0xFFF00000}, {100, 95, 0xFF00F000}, {100, 108, 0xFF000000}}},
        {"tile_normal",
         [](Stream& s) {
             Base(s);
             for (int c = 0; c < 10; ++c)
                 s.Add(Tile(false, 8, 7 - c % 3, 4, 10 + c, Letter()));
         },
         10,
         0xe34d5d31a7a75b83ull,
         {{60, 48, 0xFF101010}, {62, 48, 0xFFF0F0F0}, {60, 52, 0xFFF0F0F0}, {60, 57, 0xFF101010}}},
        {"tile_xor",
         [](Stream& s) {
             Base(s);
             for (int c = 0; c < 10; ++c)
                 s.Add(Tile(false, 8, 7, 4, 10 + c, Letter()));
             s.EndBlock();
             // XOR with 15 turns entry 8 into 7 and 7 into 8, so the first five letters swap ink
             // and background. The letter at x 90 is the first one left alone.
             for (int c = 0; c < 5; ++c)
                 s.Add(Tile(true, 0, 0xF, 4, 10 + c, SolidRows()));
         },
         10,
         0xd319c96cb1a13783ull,
         {{60, 48, 0xFFF0F0F0}, {62, 48, 0xFF101010}, {90, 48, 0xFF101010}, {92, 48, 0xFFF0F0F0}}},
        {"tile_edges",
         [](Stream& s) {
             Base(s);
             // The tile at row 17, column 49 lies under the border, so (299, 215) stays blue. The
             // next two touch the inside edges and must show, and the one at row 18, column 50 is
             // off the picture.
             s.Add(Tile(false, 1, 1, 17, 49, SolidRows()))
                 .Add(Tile(false, 2, 2, 1, 48, SolidRows()))
                 .Add(Tile(false, 4, 4, 16, 1, SolidRows()))
                 .Add(Tile(false, 5, 5, 18, 50, SolidRows()));
         },
         10,
         0x15102dc856ceec83ull,
         {{299, 215, 0xFF0000F0}, {293, 12, 0xFF00F000}, {6, 203, 0xFFF0F000}, {288, 24, 0xFF101010}}},
        {"scroll_copy_left_wrap",
         [](Stream& s) {
             ScrollScene(s);
             // Two steps left take the red column from 0 by way of 49 to 48, x 288 to 293, and the
             // green one from 49 to 47. The marker wraps out of sight under the right border.
             s.EndBlock().Add(Scroll(true, 0, 2, 0)).Add(Scroll(true, 0, 2, 0));
         },
         100,
         0xc8490311cbd1a083ull,
         {{290, 100, 0xFFF00000}, {284, 100, 0xFF00F000}, {6, 12, 0xFF101010}, {8, 14, 0xFF101010}}},
        {"scroll_preset_right",
         [](Stream& s) {
             ScrollScene(s);
             // One step right brings the red column to x 6 to 11 and the marker to column 2, where
             // its first ink is at x 14. Green is pushed out and does not come back on the left.
             s.EndBlock().Add(Scroll(false, 9, 1, 0));
         },
         100,
         0xb2a8db0da87ff303ull,
         {{6, 100, 0xFFF00000}, {11, 100, 0xFFF00000}, {14, 12, 0xFFF0F0F0}, {293, 100, 0xFF101010}}},
        {"scroll_copy_up_wrap",
         [](Stream& s) {
             ScrollScene(s);
             s.EndBlock().Add(Scroll(true, 0, 0, 2)).Add(Scroll(true, 0, 0, 2));
         },
         100,
         0xe5ebcc50b763f083ull,
         {{100, 203, 0xFFF0F000}, {100, 190, 0xFF00F0F0}, {100, 180, 0xFF00F0F0}, {100, 178, 0xFF101010}}},
        {"scroll_preset_down",
         [](Stream& s) {
             ScrollScene(s);
             s.EndBlock().Add(Scroll(false, 0, 0, 1, 3, 7));
         },
         100,
         0xe24f05b585ad9703ull,
         {{100, 12, 0xFFF0F000}, {100, 23, 0xFFF0F000}, {6, 24, 0xFF101010}, {8, 24, 0xFFF0F0F0}}},
        {"played_up_to_time",
         [](Stream& s) {
             Base(s);
             // Time 149 is the last index before the green preset at 150, so the tile from block
             // 75 must show and the preset must not.
             s.PadToBlock(75).Add(Tile(false, 1, 1, 5, 5, SolidRows())).PadToBlock(150).Add(MemoryPreset(2, 0));
         },
         149,
         0xabe1c44295981983ull,
         {{30, 60, 0xFFF00000}, {100, 100, 0xFF101010}}},
    };
}

// Goes through a real file so that the loader is tested along with the decoder. The checks are
// EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<uint32_t> PlayFile(const std::vector<uint8_t>& bytes, uint32_t t, const QString& strName)
{
    const QString strPath = kttest::MakeTempFolder(QStringLiteral("golden")) + QLatin1Char('/') + strName + ".cdg";
    EXPECT_TRUE(kttest::WriteAll(strPath, QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    CTctDecode d;
    d.Reset();
    EXPECT_TRUE(d.LoadFile(strPath));
    d.Rewind();
    d.Decode(t);
    std::vector<uint32_t> argb(CTctDecode::kPlaneBytes);
    // The 255 gives the 0xFF top byte that the expected pixels carry.
    EXPECT_EQ(d.CopyToArgb(argb.data(), 255), CTctDecode::kArgbBytes);
    // KT_CDG_GOLDEN_DIR=<folder> keeps the pictures for a person to look at.
    const QString strKeep = qEnvironmentVariable("KT_CDG_GOLDEN_DIR");
    if (!strKeep.isEmpty()) {
        QImage image(CTctDecode::kWidth, CTctDecode::kHeight, QImage::Format_ARGB32);
        d.DrawToTexture(&image, false);
        image.scaled(600, 432).save(strKeep + QLatin1Char('/') + strName + ".png");
    }
    return argb;
}

}  // namespace

TEST(CdgGolden, SmallFixtures)
{
    for (const Golden& g : Table()) {
        Stream s;
        g.build(s);
        // Bytes() pads the last block before it is written, so the file is always whole blocks.
        const std::vector<uint32_t> argb = PlayFile(s.Bytes(), g.t, QString::fromLatin1(g.name));
        const uint64_t h = HashArgb(argb.data(), argb.size());
        EXPECT_EQ(h, g.hash) << g.name << ": hash 0x" << std::hex << h;
        for (const PixelCheck& p : g.pixels)
            EXPECT_EQ(argb[p.y * W + p.x], p.argb)
                << g.name << " at " << p.x << "," << p.y << std::hex << " got 0x" << argb[p.y * W + p.x];
    }
}

TEST(CdgGolden, LongSongPlaysInTime)
{
    const std::vector<uint8_t> bytes = LongSong();
    // 240 seconds of 75 blocks with 4 packs each.
    ASSERT_EQ(bytes.size(), 72000u * 24);
    CTctDecode d;
    ASSERT_TRUE(d.LoadMemory(bytes.data(), bytes.size()));
    d.Rewind();
    const CdgRecord* pRecords = d.Records();
    const uint32_t nRecords = d.RecordCount();
    // Empty packs need no record, so there are fewer records than packs. The lower bound keeps the
    // timing checks below from passing on a nearly empty list.
    ASSERT_GT(nRecords, 30000u);
    std::vector<uint32_t> argb(CTctDecode::kPlaneBytes);
    std::vector<uint64_t> hashes;
    // 10 ms ticks for 4 minutes, as the playback clock drives it.
    for (int64_t pos = 0; pos <= 24000; ++pos) {
        const uint32_t t = CTctDecode::TimeIndexOf(pos, 0);
        d.Decode(t);
        // The read position is in bytes. Divided by the record size it gives the number of records
        // run, which is also the index of the next one; the two guards keep both lookups inside
        // the list.
        const uint32_t nDone = d.ReadPos() / kCdgRecordBytes;
        // Everything due has run, nothing later has.
        if (nDone > 0) {
            ASSERT_LE(pRecords[nDone - 1].TimeIndex(), t) << pos;
        }
        if (nDone < nRecords) {
            ASSERT_GT(pRecords[nDone].TimeIndex(), t) << pos;
        }
        // Taken at 0, 6000, 12000, 18000 and 24000 ticks, which gives the five hashes expected
        // below.
        if (pos % 6000 == 0) {
            d.ResolveArgb(argb.data(), 255);
            hashes.push_back(HashArgb(argb.data(), argb.size()));
        }
    }
    EXPECT_EQ(d.ReadPos() / kCdgRecordBytes, nRecords);
    const std::vector<uint64_t> expected = {0x55145e7c3763f083ull, 0x18d10e5152ad4663ull, 0x8ab5bf8de9479023ull,
                                            0x71f527b4737534e3ull, 0x4a3d313a747bbd13ull};
    // Must stop the test on a mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(hashes.size(), expected.size());
    for (size_t i = 0; i < hashes.size(); ++i)
        EXPECT_EQ(hashes[i], expected[i]) << "minute " << i << std::hex << " 0x" << hashes[i];
    // The same picture comes out when the whole song is played in one step.
    CTctDecode once;
    ASSERT_TRUE(once.LoadMemory(bytes.data(), bytes.size()));
    once.Rewind();
    // 240 x 75 is 18000, one past the last block, so everything is due. Matching the last minute's
    // hash shows that the picture does not depend on how many calls it took.
    once.Decode(18000);
    std::vector<uint32_t> argbOnce(CTctDecode::kPlaneBytes);
    once.ResolveArgb(argbOnce.data(), 255);
    EXPECT_EQ(HashArgb(argbOnce.data(), argbOnce.size()), hashes.back());
}
