// The CD+G decoder: conversion into records, every instruction on both planes, the border,
// scrolling, transparency, timing and the song-length time index.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <functional>
#include <optional>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "common/TestUtil.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"

using namespace cdgtest;

namespace {

// The picture is 300 x 216 pixels, which is 50 x 18 tiles of 6 x 12. The planes hold one byte per
// pixel, row after row, so the pixel at 100, 100 is byte 100 * 300 + 100 = 30100.
constexpr int W = CTctDecode::kWidth;
constexpr int H = CTctDecode::kHeight;

uint8_t Disp(const CTctDecode& d, int x, int y)
{
    return d.DisplayPlane()[y * W + x];
}
// The work plane also keeps what is drawn in the border, which the display plane does not show.
// Scrolling brings that hidden part into view, so many tests check both planes.
uint8_t Work(const CTctDecode& d, int x, int y)
{
    return d.WorkPlane()[y * W + x];
}

bool InVisible(int x, int y)
{
    // The view leaves out one tile on each side: 294 - 6 = 288 pixels or 48 tiles across, and 204
    // - 12 = 192 pixels or 16 tiles down.
    return x >= 6 && x <= 293 && y >= 12 && y <= 203;
}

// Loads a stream from memory and plays it up to t.
void Play(CTctDecode& d, Stream& s, uint32_t t = 0xFFFFFF)
{
    // An ASSERT in a helper leaves the helper only. If loading fails the test is marked as failed
    // but carries on with a decoder that has played nothing, so the checks after it may fail as
    // well. The default t is the largest value a 24-bit time index can have, which makes the whole
    // stream due.
    ASSERT_TRUE(d.LoadMemory(s.Bytes().data(), s.Bytes().size()));
    d.Rewind();
    d.Decode(t);
}

// Counts the display pixels of colour c inside [x0..x1] x [y0..y1].
int Count(const CTctDecode& d, int c, int x0, int y0, int x1, int y1, bool bWork = false)
{
    // Both ends of the ranges count, so one full tile such as 6..11 by 12..23 gives 6 * 12 = 72.
    int n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            n += (bWork ? Work(d, x, y) : Disp(d, x, y)) == c;
    return n;
}

// Each value is a 12-bit colour with one hex digit for red, green and blue. kLow fills palette
// entries 0 to 7 and kHigh 8 to 15, so kHigh[0] is colour 8.
const std::array<uint16_t, 8> kLow = {0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF};
const std::array<uint16_t, 8> kHigh = {0x123, 0x456, 0x789, 0xABC, 0xDEF, 0x321, 0x654, 0x987};

}  // namespace

// ---- conversion -----------------------------------------------------------------------------

TEST(CdgConvert, RecordsCarryOpParamsAndTime)
{
    // A block is four packs of 24 bytes. Its records share one time index, as the loop at the end
    // of the test checks.
    uint8_t block[96] = {};
    const Pack packs[4] = {MemoryPreset(5, 9), BorderPreset(0xC), Tile(false, 2, 7, 17, 49, SolidRows(0x2A)),
                           Scroll(true, 3, 2, 1, 5, 11)};
    for (int i = 0; i < 4; ++i)
        std::memcpy(block + 24 * i, packs[i].data(), 24);
    CdgRecord recs[4];
    ASSERT_EQ(CTctDecode::ConvertBlock(block, 0x12345, recs), 4);
    EXPECT_EQ(recs[0].op, kCdgOpMemoryPreset);
    // Two 4-bit values share a byte, with the first argument in the low half: colour 5 and repeat
    // 9 give 0x95. The tile below packs its colours 2 and 7 into 0x72 the same way.
    EXPECT_EQ(recs[0].params[0], 0x95);
    EXPECT_EQ(recs[1].op, kCdgOpBorderPreset);
    EXPECT_EQ(recs[1].params[0], 0x0C);
    EXPECT_EQ(recs[2].op, kCdgOpTile);
    EXPECT_EQ(recs[2].params[0], 0x72);
    EXPECT_EQ(recs[2].params[1], 17);
    EXPECT_EQ(recs[2].params[2], 49);
    // 101010 repeated: bytes 10101010 ...
    for (int i = 3; i < 12; ++i)
        EXPECT_EQ(recs[2].params[i], 0xAA) << i;
    EXPECT_EQ(recs[3].op, kCdgOpScrollCopy);
    EXPECT_EQ(recs[3].params[0], 3);
    // For scrolls the command is in the high half and the pixel offset in the low half: 2 and 5
    // give 0x25, 1 and 11 give 0x1B.
    EXPECT_EQ(recs[3].params[1], 0x25);
    EXPECT_EQ(recs[3].params[2], 0x1B);
    for (const CdgRecord& r : recs) {
        EXPECT_EQ(r.TimeIndex(), 0x12345u);
        // The 24-bit index is split in the raw record: the top byte is at 13, and the low 16 bits
        // follow at 14 and 15 with the lower byte first. 0x12345 is therefore stored as 01 45 23,
        // and code that reads three bytes in plain order would get another time.
        const auto* raw = reinterpret_cast<const uint8_t*>(&r);
        EXPECT_EQ(raw[14], 0x45);
        EXPECT_EQ(raw[15], 0x23);
        EXPECT_EQ(raw[13], 0x01);
    }
}

TEST(CdgConvert, ColourTableIsPackedAsNibbles)
{
    uint8_t block[96] = {};
    const Pack p = LoadColours(true, kHigh);
    std::memcpy(block, p.data(), 24);
    CdgRecord rec;
    ASSERT_EQ(CTctDecode::ConvertBlock(block, 0, &rec), 1);
    EXPECT_EQ(rec.op, kCdgOpColoursHigh);
    // byte 1 = red0:green0, byte 2 = blue0:red1, byte 3 = green1:blue1
    EXPECT_EQ(rec.params[0], 0x12);
    EXPECT_EQ(rec.params[1], 0x34);
    EXPECT_EQ(rec.params[2], 0x56);
    // Eight colours of 12 bits make 96 bits, exactly the 12 parameter bytes. The last byte holds
    // green and blue of 0x987.
    EXPECT_EQ(rec.params[11], 0x87);
}

TEST(CdgConvert, DropsWhatIsNotDrawn)
{
    struct Case {
        const char* name;
        Pack pack;
    };
    Pack otherMode = MemoryPreset(1, 0);
    otherMode[0] = 8;
    Pack transparent = BorderPreset(1);
    transparent[1] = 28;
    Pack unknown = BorderPreset(1);
    unknown[1] = 3;
    Pack tileBit5 = Tile(false, 1, 2, 3, 4, SolidRows());
    // Byte 5 of a tile pack carries its second colour, which needs the low four bits. Bit 5 marks
    // a pack that must be dropped whole, not drawn with the bit masked off.
    tileBit5[5] |= 0x20;
    const Case cases[] = {{"empty", EmptyPack()},
                          {"mode 8", otherMode},
                          {"transparent colour", transparent},
                          {"instruction 3", unknown},
                          {"tile with bit 5", tileBit5}};
    for (const Case& c : cases) {
        uint8_t block[96] = {};
        std::memcpy(block, c.pack.data(), 24);
        CdgRecord rec;
        EXPECT_EQ(CTctDecode::ConvertBlock(block, 0, &rec), 0) << c.name;
    }
    // The P and Q channel bits of a raw byte do not hide a pack.
    Pack withChannels = BorderPreset(4);
    // Only the low six bits of a raw byte count: 0x09 with 0xC0 added is 0xC9, which masks back to
    // 9. A comparison of the whole byte would lose the pack.
    withChannels[0] |= 0xC0;
    withChannels[1] |= 0x80;
    uint8_t block[96] = {};
    std::memcpy(block, withChannels.data(), 24);
    CdgRecord rec;
    EXPECT_EQ(CTctDecode::ConvertBlock(block, 0, &rec), 1);
}

// ---- instructions ---------------------------------------------------------------------------

TEST(CdgDecode, ColourTablesScaleBySixteen)
{
    CTctDecode d;
    Stream s;
    s.Add(LoadColours(false, kLow)).Add(LoadColours(true, kHigh));
    Play(d, s);
    // A colour digit is multiplied by 16 and not stretched to 255, so F becomes 0xF0. Colour 8 is
    // 0x123 and becomes 10 20 30 with full alpha in front.
    EXPECT_EQ(d.ArgbPalette()[7], 0xFFF0F0F0u);  // white is 240, 240, 240
    EXPECT_EQ(d.ArgbPalette()[1], 0xFFF00000u);
    EXPECT_EQ(d.ArgbPalette()[3], 0xFF0000F0u);
    EXPECT_EQ(d.ArgbPalette()[8], 0xFF102030u);
    EXPECT_EQ(d.ArgbPalette()[15], 0xFF908070u);
    EXPECT_EQ(d.Palette()[15].rgbRed, 0x90);
    EXPECT_EQ(d.Palette()[15].rgbBlue, 0x70);
    EXPECT_EQ(d.Palette()[15].rgbReserved, 255);
    // The frame bitmap's colour table follows after the pass.
    EXPECT_EQ(d.FrameBitmap().Image().color(8), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(d.FrameBitmap().m_colours[4].rgbGreen, 0xF0);
}

TEST(CdgDecode, LonePresetFillsVisibleAreaOnly)
{
    CTctDecode d;
    Stream s;
    // The preset has repeat number 3 but stands alone, and it must still fill the whole view at
    // once. The band-by-band wipe is for a run of presets.
    s.Add(BorderPreset(2)).EndBlock().Add(MemoryPreset(9, 3));
    Play(d, s);
    EXPECT_EQ(Count(d, 9, 6, 12, 293, 203), 288 * 192);
    EXPECT_EQ(Count(d, 9, 6, 12, 293, 203, true), 288 * 192);
    // The border is what remains of the picture: 64800 - 55296 = 9504 pixels. They keep colour 2
    // because a memory preset stops at the edge of the view.
    EXPECT_EQ(Count(d, 2, 0, 0, 299, 215), W * H - 288 * 192);
    EXPECT_EQ(d.PresetColour(), 9);
    EXPECT_EQ(d.BorderColour(), 2);
}

TEST(CdgDecode, BorderPresetLeavesVisibleArea)
{
    CTctDecode d;
    Stream s;
    // The order is the reverse of the test before it: the border preset comes last and must not
    // touch the view. Checking pixel by pixel, in both planes, also catches a border that is off
    // by one.
    s.Add(MemoryPreset(4, 0)).EndBlock().Add(BorderPreset(11));
    Play(d, s);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            ASSERT_EQ(Disp(d, x, y), InVisible(x, y) ? 4 : 11) << x << "," << y;
            ASSERT_EQ(Work(d, x, y), InVisible(x, y) ? 4 : 11) << x << "," << y;
        }
}

TEST(CdgDecode, PresetRunWipesBandByBand)
{
    CTctDecode d;
    Stream s;
    // Colour 1 goes down first so that bands not yet wiped can be told from new ones. The run then
    // has one preset in each of the blocks 1 to 16, with repeat numbers 0 to 15.
    s.Add(MemoryPreset(1, 0)).EndBlock();
    for (int r = 0; r < 16; ++r)
        s.PadToBlock(1 + r).Add(MemoryPreset(5, r));
    ASSERT_TRUE(d.LoadMemory(s.Bytes().data(), s.Bytes().size()));
    d.Rewind();
    d.Decode(0);
    for (int r = 0; r < 15; ++r) {
        // Index 1 + r makes exactly the preset with repeat r due. After r = 2 three bands of 12
        // rows are new, 288 * 36 = 10368 pixels. The loop stops at 14, and the call after it plays
        // the last preset, which completes the 192 rows.
        d.Decode(1 + r);
        // Bands 0..r have the new colour, the rest still the old one.
        EXPECT_EQ(Count(d, 5, 6, 12, 293, 203), 288 * 12 * (r + 1)) << "after preset " << r;
        EXPECT_EQ(Count(d, 5, 6, 12 + 12 * r, 293, 23 + 12 * r), 288 * 12) << r;
    }
    d.Decode(16);
    EXPECT_EQ(Count(d, 5, 6, 12, 293, 203), 288 * 192);
}

TEST(CdgDecode, TilesDrawInsideAndOnlyWorkPlaneAtEdge)
{
    CTctDecode d;
    Stream s;
    std::array<uint8_t, 12> rows{};
    for (int r = 0; r < 12; ++r)
        rows[r] = static_cast<uint8_t>(1u << (r % 6));  // a diagonal
    // Tiles are addressed by row and then column, so row 5, column 10 starts at x = 60, y = 60.
    // The other two tiles lie in opposite corners of the border, one drawn from set bits and one
    // from clear bits.
    s.Add(MemoryPreset(0, 0))
        .Add(Tile(false, 3, 12, 5, 10, rows))
        .Add(Tile(false, 6, 7, 17, 49, SolidRows()))
        .Add(Tile(false, 6, 7, 0, 0, SolidRows(0)));
    Play(d, s);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 6; ++c) {
            // Bit 5 is the leftmost pixel of a tile row. Row 0 has bit 0 set, so its single pixel
            // of colour 12 is at the right, at x = 65; clear bits take the first colour, 3.
            const bool bSet = (rows[r] & (0x20 >> c)) != 0;
            EXPECT_EQ(Disp(d, 60 + c, 60 + r), bSet ? 12 : 3) << c << "," << r;
        }
    // Column 49, row 17: x 294..299, y 204..215, only in the work plane.
    EXPECT_EQ(Count(d, 7, 294, 204, 299, 215, true), 72);
    EXPECT_EQ(Count(d, 7, 294, 204, 299, 215), 0);
    EXPECT_EQ(Count(d, 6, 0, 0, 5, 11, true), 72);
    EXPECT_EQ(Count(d, 6, 0, 0, 5, 11), 0);
}

TEST(CdgDecode, OutOfRangeTilesChangeNothing)
{
    // The pairs are column, then row. Valid columns end at 49 and rows at 17, so the first two
    // cases are one step too far in one direction each, and 63, 31 is the most that six and five
    // bits can hold.
    const int cases[][2] = {{50, 0}, {0, 18}, {63, 31}, {50, 18}};
    for (const auto& c : cases) {
        CTctDecode d;
        Stream s;
        // Both tile colours are 5, so a pixel drawn anywhere would show whatever the bit pattern,
        // and colour 5 occurs nowhere else in the picture.
        s.Add(MemoryPreset(0, 0)).Add(Tile(false, 5, 5, c[1], c[0], SolidRows()));
        Play(d, s);
        EXPECT_EQ(Count(d, 5, 0, 0, 299, 215, true), 0) << c[0] << "," << c[1];
        EXPECT_EQ(Count(d, 5, 0, 0, 299, 215), 0);
    }
}

TEST(CdgDecode, XorTileCombinesWithWorkPlane)
{
    CTctDecode d;
    Stream s;
    s.Add(MemoryPreset(0, 0))
        .Add(Tile(false, 0x9, 0x6, 2, 2, SolidRows(0x38)))  // left half 6, right half 9
        .Add(Tile(true, 0x0, 0xF, 2, 2, SolidRows(0x0F)));  // columns 2..5 get ^F
    Play(d, s);
    // The second tile XORs the stored colour numbers, not RGB values: 6 ^ 15 = 9 and 9 ^ 15 = 6.
    // The row becomes 6, 6, 9, 6, 6, 6; the first two pixels are XORed with 0 and stay.
    const uint8_t expect[6] = {6, 6, 6 ^ 0xF, 9 ^ 0xF, 9 ^ 0xF, 9 ^ 0xF};
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(Disp(d, 12 + c, 24 + r), expect[c]) << c;
}

namespace {

// A picture with distinct contents in the border: left border columns 0..5 colour 1, right border
// columns 294..299 colour 2, top rows 0..11 colour 3, bottom rows 204..215 colour 4, and a marker
// tile at column 1, row 1 (x 6..11, y 12..23) colour 5 over a visible area of colour 0.
Stream BorderedPicture()
{
    Stream s;
    s.Add(MemoryPreset(0, 0)).EndBlock();
    // The side columns take all 18 rows, corners included, and the loop below starts at column 1
    // and ends at 48 so that it does not paint over them. The side colours therefore reach into
    // the corners, which is why the scroll tests count them between y = 12 and 203.
    for (int row = 0; row < 18; ++row) {
        s.Add(Tile(false, 1, 1, row, 0, SolidRows()));
        s.Add(Tile(false, 2, 2, row, 49, SolidRows()));
    }
    for (int col = 1; col < 49; ++col) {
        s.Add(Tile(false, 3, 3, 0, col, SolidRows()));
        s.Add(Tile(false, 4, 4, 17, col, SolidRows()));
    }
    s.Add(Tile(false, 5, 5, 1, 1, SolidRows()));
    return s;
}

}  // namespace

TEST(CdgDecode, ScrollRightKeepsBorders)
{
    // Both kinds of scroll must give the same picture. The preset kind names colour 7 as its fill,
    // yet the columns that open up are filled from the border.
    for (bool bCopy : {false, true}) {
        CTctDecode d;
        Stream s = BorderedPicture();
        s.Add(Scroll(bCopy, 7, 1, 0));
        Play(d, s);
        // The marker moved right by one tile; the left border filled the columns it left.
        EXPECT_EQ(Count(d, 5, 12, 12, 17, 23), 72) << bCopy;
        // The left border is copied into x 6..11 and also stays where it was, so colour 1 is found
        // in both places: 6 * 192 = 1152 pixels in each.
        EXPECT_EQ(Count(d, 1, 6, 12, 11, 203), 6 * 192) << bCopy;
        // Nothing wraps: the border columns keep their contents.
        EXPECT_EQ(Count(d, 1, 0, 12, 5, 203, true), 6 * 192);
        EXPECT_EQ(Count(d, 2, 294, 12, 299, 203, true), 6 * 192);
        // Scroll colour 7 is not used.
        EXPECT_EQ(Count(d, 7, 0, 0, 299, 215, true), 0);
    }
}

TEST(CdgDecode, ScrollLeftTwiceWrapsLeftBorderIn)
{
    for (bool bCopy : {false, true}) {
        CTctDecode d;
        Stream s = BorderedPicture();
        s.Add(Scroll(bCopy, 0, 2, 0)).EndBlock();
        ASSERT_TRUE(d.LoadMemory(s.Bytes().data(), s.Bytes().size()));
        d.Rewind();
        // The scroll is in the last block, so its index is the number of blocks less one. Play
        // would do the same here, but this form also checks that the scroll is due at exactly that
        // index.
        d.Decode(s.Blocks() - 1);
        // After one: the right border columns entered the view, the left border went round into
        // the right border, and the marker in the first visible column is gone.
        EXPECT_EQ(Count(d, 2, 288, 12, 293, 203), 6 * 192) << bCopy;
        EXPECT_EQ(Count(d, 1, 294, 12, 299, 203, true), 6 * 192);
        EXPECT_EQ(Count(d, 5, 6, 12, 293, 203), 0);
        Stream s2 = BorderedPicture();
        // A second scroll moves what the first one left in the right border into view. Colour 1
        // goes from x 294..299 to 288..293 and pushes colour 2 on to 282..287. Taking fresh
        // columns from the right border's first contents would show colour 2 twice instead.
        s2.Add(Scroll(bCopy, 0, 2, 0)).Add(Scroll(bCopy, 0, 2, 0));
        CTctDecode d2;
        Play(d2, s2);
        EXPECT_EQ(Count(d2, 1, 288, 12, 293, 203), 6 * 192) << "left border shows at the right edge";
        EXPECT_EQ(Count(d2, 2, 282, 12, 287, 203), 6 * 192);
    }
}

TEST(CdgDecode, ScrollDownAndUp)
{
    {
        CTctDecode d;
        Stream s = BorderedPicture();
        // The vertical command is 1 for down and 2 for up, and the marker at y 12..23 moves to
        // 24..35. The bottom border is not overwritten by the row that is pushed towards it.
        s.Add(Scroll(false, 0, 0, 1));
        Play(d, s);
        EXPECT_EQ(Count(d, 5, 6, 24, 11, 35), 72);                 // marker one tile lower
        EXPECT_EQ(Count(d, 3, 6, 12, 293, 23), 288 * 12);          // top border rows came in
        EXPECT_EQ(Count(d, 4, 6, 204, 293, 215, true), 288 * 12);  // bottom border kept
    }
    {
        CTctDecode d;
        Stream s = BorderedPicture();
        s.Add(Scroll(true, 0, 0, 2));
        Play(d, s);
        EXPECT_EQ(Count(d, 5, 6, 12, 293, 203), 0);                // marker left the view
        EXPECT_EQ(Count(d, 4, 6, 192, 293, 203), 288 * 12);        // bottom border rows came in
        EXPECT_EQ(Count(d, 3, 6, 204, 293, 215, true), 288 * 12);  // top rows went round
        EXPECT_EQ(Count(d, 3, 6, 0, 293, 11, true), 288 * 12);     // and stay at the top
        // The marker's row was the first visible one, so it is pushed out of the view and not kept
        // in the border: the top border keeps its own colour 3. Checking the work plane shows that
        // the marker is not merely hidden.
        EXPECT_EQ(Count(d, 5, 0, 0, 299, 215, true), 0);
    }
}

// ---- picture out ----------------------------------------------------------------------------

TEST(CdgDecode, TransparencyCoversPresetAndBorderColours)
{
    CTctDecode d;
    Stream s;
    // Colour 3 is the border, colour 1 the preset and colour 2 the pixel that must stay opaque.
    // The tile's pattern 0x07 sets its right half, so x = 35 has colour 2 and x = 30 has colour 1.
    s.Add(LoadColours(false, kLow))
        .Add(BorderPreset(3))
        .Add(MemoryPreset(1, 0))
        .Add(Tile(false, 1, 2, 5, 5, SolidRows(0x07)));
    s.EndBlock().Add(Tile(false, 3, 3, 6, 6, SolidRows()));  // border colour inside the view
    Play(d, s);
    QImage tex(320, 240, QImage::Format_ARGB32);
    // The texture is larger than the picture and filled with a value the palette does not contain,
    // so a write beyond 300 x 216 would show.
    tex.fill(0x12345678);
    ASSERT_EQ(d.DrawToTexture(&tex, true), 1);
    EXPECT_EQ(tex.pixel(0, 0), 0x000000F0u);            // border, alpha 0
    EXPECT_EQ(tex.pixel(100, 100), 0x00F00000u);        // preset colour inside the view, alpha 0
    EXPECT_EQ(tex.pixel(36 + 1, 72 + 1), 0x000000F0u);  // border colour inside the view
    EXPECT_EQ(tex.pixel(30 + 5, 60), 0xFF00F000u);      // tile colour 2 stays opaque
    EXPECT_EQ(tex.pixel(310, 230), 0x12345678u);        // beyond 300 x 216 untouched
    ASSERT_EQ(d.DrawToTexture(&tex, false), 1);
    EXPECT_EQ(tex.pixel(0, 0), 0xFF0000F0u);

    std::vector<uint32_t> argb(64800);
    // The alpha argument applies to the preset and border colours: 127 gives 0x7F on them, while
    // tile colour 2 keeps 0xFF. The result is a byte count, and the buffer needs 300 * 216 = 64800
    // pixels.
    ASSERT_EQ(d.CopyToArgb(argb.data(), 127), CTctDecode::kArgbBytes);
    EXPECT_EQ(argb[0], 0x7F0000F0u);
    EXPECT_EQ(argb[100 * W + 100], 0x7FF00000u);
    EXPECT_EQ(argb[60 * W + 35], 0xFF00F000u);
    ASSERT_EQ(d.CopyToArgb(argb.data(), 255), CTctDecode::kArgbBytes);
    EXPECT_EQ(argb[0], 0xFF0000F0u);
    EXPECT_EQ(d.CopyToArgb(nullptr, 255), 0);
    EXPECT_EQ(d.DrawToTexture(nullptr, false), 0);
    QImage small(200, 200, QImage::Format_ARGB32);
    EXPECT_EQ(d.DrawToTexture(&small, false), 0);
    // Copying depends on the played count: once it is cleared, the same call with the same buffer
    // returns 0 until more records run. The draws and copies above did not clear it, which is why
    // several in a row succeed.
    d.ClearPlayedCount();
    EXPECT_EQ(d.CopyToArgb(argb.data(), 255), 0);
}

// ---- timing ---------------------------------------------------------------------------------

TEST(CdgTiming, RecordsFallDueByTimeIndex)
{
    CTctDecode d;
    Stream s;
    s.PadToBlock(10).Add(MemoryPreset(1, 0)).PadToBlock(20).Add(BorderPreset(2)).Add(BorderPreset(3));
    ASSERT_TRUE(d.LoadMemory(s.Bytes().data(), s.Bytes().size()));
    d.Rewind();
    EXPECT_EQ(d.Decode(9), 0u);
    EXPECT_EQ(d.Decode(10), 1u);
    // Decode returns what has been played since the last clear, not what this call played. Without
    // the clear the next line would give 1 although nothing is due.
    d.ClearPlayedCount();
    EXPECT_EQ(d.Decode(19), 0u);
    EXPECT_EQ(d.Decode(1000), 2u);
    EXPECT_EQ(d.BorderColour(), 3);  // records of one index run in stored order
    // After a rewind everything due is replayed at once.
    d.ClearPlayedCount();
    d.Rewind();
    EXPECT_EQ(d.Decode(25), 3u);
    EXPECT_EQ(d.State(), CTctDecode::kPlaying);  // memory streams never finish
}

TEST(CdgTiming, FileFinishesAndKeepsPicture)
{
    const QString strDir = kttest::MakeTempFolder(QStringLiteral("cdgfile"));
    Stream s;
    s.Add(MemoryPreset(6, 0)).PadToBlock(3).Add(BorderPreset(1));
    std::vector<uint8_t> bytes = s.Bytes();
    // The filler is 0x09, the value of a graphics command, so the extra bytes look like packs.
    // Reading on past the last full block of 96 bytes could add records, and the count of 2 below
    // would not hold.
    bytes.insert(bytes.end(), 50, 0x09);  // a trailing partial block is ignored
    const QString strPath = strDir + QStringLiteral("/song.cdg");
    ASSERT_TRUE(kttest::WriteAll(strPath, QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    CTctDecode d;
    d.Reset();
    ASSERT_TRUE(d.LoadFile(strPath));
    EXPECT_EQ(d.RecordCount(), 2u);
    EXPECT_EQ(d.State(), CTctDecode::kPlaying);
    d.Decode(2);
    EXPECT_EQ(d.State(), CTctDecode::kPlaying);
    d.Decode(3);
    // The file finishes when its last record, at index 3, has run. The picture must outlive that,
    // and Rewind has to bring the state back to playing with the read position at 0.
    EXPECT_EQ(d.State(), CTctDecode::kFinished);
    EXPECT_EQ(Disp(d, 100, 100), 6);
    d.Rewind();
    EXPECT_EQ(d.State(), CTctDecode::kPlaying);
    EXPECT_EQ(d.ReadPos(), 0u);
}

TEST(CdgTiming, BadFilesAreRefused)
{
    const QString strDir = kttest::MakeTempFolder(QStringLiteral("cdgbad"));
    CTctDecode d;
    EXPECT_FALSE(d.LoadFile(strDir + QStringLiteral("/missing.cdg")));
    ASSERT_TRUE(kttest::WriteAll(strDir + QStringLiteral("/empty.cdg"), QByteArray()));
    EXPECT_FALSE(d.LoadFile(strDir + QStringLiteral("/empty.cdg")));
    // 95 bytes are one short of a block, so there is nothing to convert even though the file is
    // not empty.
    ASSERT_TRUE(kttest::WriteAll(strDir + QStringLiteral("/short.cdg"), QByteArray(95, '\x09')));
    EXPECT_FALSE(d.LoadFile(strDir + QStringLiteral("/short.cdg")));
    // 40 complete blocks, but 0x41 has 1 in its low six bits and not 9, so no pack becomes a
    // record. A file without records is refused, whatever its length.
    ASSERT_TRUE(kttest::WriteAll(strDir + QStringLiteral("/audio.cdg"), QByteArray(96 * 40, '\x41')));
    EXPECT_FALSE(d.LoadFile(strDir + QStringLiteral("/audio.cdg")));
    EXPECT_EQ(d.Decode(100), 0u);
    EXPECT_FALSE(d.LoadMemory(nullptr, 0));
}

TEST(CdgTiming, TimeIndexOfPosition)
{
    // Positions are hundredths of a second and there are 75 blocks to a second, so 100 gives 75
    // and 1 rounds down to 0. The sync value is in blocks and is added after the conversion: 75 +
    // 10 = 85, while 75 - 100 stops at 0. The last case, an hour, is 270000 and does not fit in 16
    // bits.
    const struct {
        int64_t pos;
        int sync;
        uint32_t t;
    } cases[] = {{0, 0, 0},     {100, 0, 75},   {1, 0, 0},         {4, 0, 3},          {6000, 0, 4500},
                 {100, 10, 85}, {100, -100, 0}, {90000, 0, 67500}, {360000, 0, 270000}};
    for (const auto& c : cases)
        EXPECT_EQ(CTctDecode::TimeIndexOf(c.pos, c.sync), c.t) << c.pos << " " << c.sync;
}

TEST(CdgTiming, NoWrapInsideALongSong)
{
    // 16 minutes: a record at block 70,000 (15:33) must wait for its time, not fire at 0:05.
    Stream s;
    s.Add(MemoryPreset(1, 0)).Add(BorderPreset(5)).PadToBlock(70000).Add(MemoryPreset(2, 0)).PadToBlock(72000);
    CTctDecode d;
    ASSERT_TRUE(d.LoadMemory(s.Bytes().data(), s.Bytes().size()));
    // 70000 is above 65535. An index kept in 16 bits would read 4464 here, and the record would
    // run about one minute into the song.
    EXPECT_EQ(d.Records()[2].TimeIndex(), 70000u);
    d.Rewind();
    d.Decode(CTctDecode::TimeIndexOf(500, 0));
    EXPECT_EQ(Disp(d, 100, 100), 1);
    // One block before its time the record must still wait. A wrapped index of 4464 would be long
    // past by now, so this check catches it.
    d.Decode(69999);
    EXPECT_EQ(Disp(d, 100, 100), 1);
    d.Decode(CTctDecode::TimeIndexOf(93334, 0));  // 15:33.34 -> 70000
    EXPECT_EQ(Disp(d, 100, 100), 2);
}

// ---- streaming ------------------------------------------------------------------------------

namespace {

std::vector<uint8_t> SubcodeBlock(int32_t nFirst, const std::vector<uint8_t>& packs, std::optional<int32_t> nCount = {})
{
    std::vector<uint8_t> block(8 + packs.size());
    // The block starts with two 32-bit numbers, the first sector and the length of the packs in
    // bytes. nCount replaces the true length, which lets a test send a header that does not match
    // its data.
    const int32_t n = nCount ? *nCount : static_cast<int32_t>(packs.size());
    std::memcpy(block.data(), &nFirst, 4);
    std::memcpy(block.data() + 4, &n, 4);
    std::memcpy(block.data() + 8, packs.data(), packs.size());
    return block;
}

}  // namespace

TEST(CdgStreaming, AppendedBlocksPlayAtTheirSectors)
{
    CTctDecode d;
    d.Reset();
    ASSERT_TRUE(d.BeginStreaming(100));
    d.Rewind();
    // With nothing appended yet the decoder waits, and the first block with records switches it to
    // playing.
    EXPECT_EQ(d.State(), CTctDecode::kWaiting);
    Stream a;
    a.Add(MemoryPreset(3, 0)).EndBlock().Add(BorderPreset(4));
    auto block = SubcodeBlock(10, a.Bytes());
    EXPECT_EQ(d.AppendPackets(block.data(), block.size()), 1);
    EXPECT_EQ(d.State(), CTctDecode::kPlaying);
    ASSERT_EQ(d.RecordCount(), 2u);
    // The first sector gives the time of the first 96 bytes, and each further 96 bytes count one
    // more. Sector 10 with two blocks therefore gives 10 and 11.
    EXPECT_EQ(d.Records()[0].TimeIndex(), 10u);
    EXPECT_EQ(d.Records()[1].TimeIndex(), 11u);
    EXPECT_EQ(d.Decode(10), 1u);
    EXPECT_EQ(d.Decode(50), 2u);
    EXPECT_EQ(d.State(), CTctDecode::kPlaying);  // waits for more
    Stream b;
    b.Add(MemoryPreset(7, 0));
    block = SubcodeBlock(12, b.Bytes());
    // Sector 12 arrives after time 50 has already been decoded. A late record must not be skipped:
    // the next Decode, at the same time, still plays it.
    d.AppendPackets(block.data(), block.size());
    d.Decode(50);
    EXPECT_EQ(Disp(d, 100, 100), 7);
}

TEST(CdgStreaming, BadBlocksAndFullBufferAreHandled)
{
    CTctDecode d;
    ASSERT_TRUE(d.BeginStreaming(2));  // room for 2 x 96 bytes = 12 records
    Stream a;
    for (int i = 0; i < 20; ++i)
        a.Add(BorderPreset(i % 16));
    auto block = SubcodeBlock(0, a.Bytes());
    // A count larger than the block is refused whole.
    auto lying = SubcodeBlock(0, a.Bytes(), static_cast<int32_t>(a.Bytes().size()) + 96);
    // The data is 20 packs or 480 bytes, and the header claims 576. Taking the part that is there
    // is not allowed, so the record count stays 0.
    d.AppendPackets(lying.data(), lying.size());
    EXPECT_EQ(d.RecordCount(), 0u);
    auto negative = SubcodeBlock(0, a.Bytes(), -96);
    d.AppendPackets(negative.data(), negative.size());
    EXPECT_EQ(d.RecordCount(), 0u);
    // Five bytes are fewer than the 8-byte header, so not even the length can be read from them.
    d.AppendPackets(block.data(), 5);
    d.AppendPackets(nullptr, 100);
    EXPECT_EQ(d.RecordCount(), 0u);
    d.AppendPackets(block.data(), block.size());
    // The buffer holds 2 * 96 = 192 bytes and a record takes 16, which gives 12 of the 20.
    EXPECT_EQ(d.RecordCount(), 12u);  // the rest did not fit and was dropped
    auto before = SubcodeBlock(-5, a.Bytes());
    CTctDecode d2;
    ASSERT_TRUE(d2.BeginStreaming(10));
    d2.AppendPackets(before.data(), before.size());
    // Sectors before the start of the song are negative. Their time is raised to 0, since the
    // unsigned index would otherwise turn -5 into a huge value that never comes due.
    EXPECT_EQ(d2.Records()[0].TimeIndex(), 0u);
    // Without a buffer appending does nothing.
    CTctDecode d3;
    d3.AppendPackets(block.data(), block.size());
    EXPECT_EQ(d3.RecordCount(), 0u);
    EXPECT_EQ(d3.Decode(100), 0u);
}

TEST(CdgStreaming, TimerThreadDecodesWhileBlocksArrive)
{
    // The UI thread appends sector blocks while the timer thread decodes; every record must run
    // once, in order, and only when due.
    constexpr int kBlocks = 400;
    CTctDecode d;
    ASSERT_TRUE(d.BeginStreaming(kBlocks));
    d.Rewind();
    std::atomic<bool> bDone{false};
    std::atomic<uint32_t> nClock{0};
    std::atomic<bool> bEarly{false};
    std::thread timer([&] {
        while (!bDone.load()) {
            // The clock is read once and kept, because the same t has to serve for decoding and
            // for the check. Reading it again afterwards could give a later time and hide a record
            // that ran too early.
            const uint32_t t = nClock.load();
            d.Decode(t);
            // ReadPos counts bytes, so dividing by the record size gives the number of records
            // done. Times rise through the stream, so looking at the last one done is enough.
            const uint32_t nDone = d.ReadPos() / kCdgRecordBytes;
            if (nDone > 0 && d.Records()[nDone - 1].TimeIndex() > t)
                bEarly = true;
        }
    });
    for (int b = 0; b < kBlocks; ++b) {
        Stream s;
        // Every second tile is an XOR tile, so playing one twice or out of order can change the
        // result. Rows 1 to 16 and columns 1 to 48 stay inside the view.
        s.Add(Tile(b % 2, b % 16, (b + 1) % 16, 1 + b % 16, 1 + b % 48, SolidRows(static_cast<uint8_t>(b))));
        auto block = SubcodeBlock(b, s.Bytes());
        d.AppendPackets(block.data(), block.size());
        // The clock runs at half the speed of the blocks, so records pile up that are not due yet.
        // After the last block, 399, it stands at 199, and a decoder that ignored the time would
        // set bEarly.
        nClock.store(static_cast<uint32_t>(b / 2));
    }
    nClock.store(kBlocks);
    // The end is reached when all 400 records have been read, not when the clock has been set.
    // Setting bDone sooner could stop the thread before its last pass.
    while (d.ReadPos() / kCdgRecordBytes < kBlocks)
        std::this_thread::yield();
    bDone = true;
    // The join must come before the planes are compared, so that the thread no longer writes to
    // the work plane while it is read here.
    timer.join();
    EXPECT_FALSE(bEarly.load());
    EXPECT_EQ(d.RecordCount(), static_cast<uint32_t>(kBlocks));
    // The same blocks played in one go give the same picture.
    Stream all;
    for (int b = 0; b < kBlocks; ++b)
        all.PadToBlock(b).Add(
            Tile(b % 2, b % 16, (b + 1) % 16, 1 + b % 16, 1 + b % 48, SolidRows(static_cast<uint8_t>(b))));
    CTctDecode once;
    Play(once, all);
    // The comparison covers the whole work plane, border included. The second decoder got the same
    // tiles at the same indexes in one pass, so any difference comes from the way the blocks
    // arrived.
    EXPECT_EQ(std::memcmp(once.WorkPlane(), d.WorkPlane(), CTctDecode::kPlaneBytes), 0);
}
