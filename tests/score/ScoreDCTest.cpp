// The score surface: palette, bitmap glyphs, lines, curves, the XOR cursor and the text calls.
#include <gtest/gtest.h>

#include <set>

#include "score/ScoreDC.h"

namespace {

// A glyph font built byte by byte: codes 40-43.
//  40: 3 x 2 bitmap, rows "101" and "011", x offset 1, 2 rows above the baseline, advance 5
//  41: no bitmap, advance 8
//  42: 1 x 1 at x offset -2 (starts left of the pen)
//  43: a bitmap whose offset points past the font's end
QByteArray HandFont()
{
    // A 16-byte header, then four records of 10 bytes, zero-filled so that bytes not written below
    // stay 0.
    QByteArray f(16 + 4 * 10, '\0');
    // Stores a 16-bit value low byte first: 0x100 becomes 0x00, 0x01.
    auto p16 = [&](int off, int v) {
        f[off] = char(v & 0xFF);
        f[off + 1] = char(v >> 8);
    };
    f[0] = 'L';
    f[1] = 'F';
    p16(2, 0x100);
    p16(4, 8);
    p16(6, 20);
    p16(8, 10);  // baseline
    p16(10, 4);
    p16(12, 40);
    p16(14, 43);
    // Taken before the appends, so it is 56, the offset of the first bitmap byte right after the
    // record table.
    const int bitmaps = int(f.size());
    // Each row fills a whole byte with its leftmost pixel in the top bit: 0xA0 is 1010 0000, hence
    // "101", and 0x60 gives "011". The third byte is the single pixel of code 42.
    f.append(char(0xA0));
    f.append(char(0x60));
    f.append(char(0x80));
    // Records sit in code order, so code 43 starts at 16 + 10 * 3 = 46. A code outside 40-43 would
    // overwrite the header or the bitmaps.
    auto rec = [&](int code, int off, int w, int h, int xo, int above, int adv) {
        const int r = 16 + 10 * (code - 40);
        f[r] = char(off & 0xFF);
        f[r + 1] = char((off >> 8) & 0xFF);
        f[r + 4] = char(w);
        f[r + 5] = char(h);
        f[r + 6] = char(xo);
        f[r + 7] = char(above);
        f[r + 8] = char(adv);
    };
    rec(40, bitmaps, 3, 2, 1, 2, 5);
    rec(41, 0, 0, 0, 0, 0, 8);
    rec(42, bitmaps + 2, 1, 1, -2, 1, 3);
    rec(43, 5000, 8, 8, 0, 1, 3);
    return f;
}

// Collects the pixels that differ from bg as (x, y) pairs. The top byte is masked off before
// comparing, so bg must have nothing above its low 24 bits, or every pixel would count as ink.
std::set<std::pair<int, int>> Inked(const CScoreDC& dc, std::uint32_t bg)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < dc.GetPixelHeight(); ++y)
        for (int x = 0; x < dc.GetPixelWidth(); ++x)
            if ((dc.GetPixelRGB(x, y) & 0xFFFFFF) != bg)
                out.insert({x, y});
    return out;
}

struct Surface : ::testing::Test {
    CScoreDC dc{40, 30};
    // The background equals palette entry 15, so anything drawn in that colour would not show up
    // in Ink().
    void SetUp() override { dc.FillSolidRect(0, 0, 40, 30, RGB(0xFC, 0xFC, 0xFC)); }
    std::set<std::pair<int, int>> Ink() const { return Inked(dc, 0xFCFCFC); }
};

}  // namespace

TEST(ScorePalette, FixedEntries)
{
    EXPECT_EQ(ScorePaletteRGB(0), 0x000000u);
    EXPECT_EQ(ScorePaletteRGB(1), 0x0000A8u);
    EXPECT_EQ(ScorePaletteRGB(4), 0xA80000u);
    EXPECT_EQ(ScorePaletteRGB(5), 0xA800A8u);
    EXPECT_EQ(ScorePaletteRGB(7), 0xA8A8A8u);
    EXPECT_EQ(ScorePaletteRGB(14), 0xFCFC54u);
    EXPECT_EQ(ScorePaletteRGB(15), 0xFCFCFCu);
    EXPECT_EQ(ScorePaletteRGB(16 + 7), 0x606060u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(ScorePaletteRGB(248 + i), ScorePaletteRGB(8 + i));
    // RGB() keeps red in the lowest byte, ScorePaletteRGB in the highest: entry 14 is 0x54FCFC
    // here and 0xFCFC54 above.
    EXPECT_EQ(ScorePaletteColorRef(14), RGB(252, 252, 84));
}

TEST_F(Surface, GlyphBitsLandAtPenPlusOffsetsInThePaletteColour)
{
    dc.LoadBitmapFonts(HandFont(), QByteArray());
    EXPECT_EQ(dc.PutGlyph(10, 5, 40, 4), 5);
    // top row = y + baseline - above = 13; left = x + 1
    EXPECT_EQ(Ink(), (std::set<std::pair<int, int>>{{11, 13}, {13, 13}, {12, 14}, {13, 14}}));
    EXPECT_EQ(dc.GetPixelRGB(11, 13) & 0xFFFFFF, 0xA80000u);
}

TEST_F(Surface, GlyphsStartingOffTheSurfaceAreNotDrawn)
{
    dc.LoadBitmapFonts(HandFont(), QByteArray());
    // A glyph refused for its position returns 0, not its advance: x = 1 - 2 = -1 gives 0 although
    // the record says 3.
    EXPECT_EQ(dc.PutGlyph(1, 5, 42, 0), 0);    // left edge at -1
    EXPECT_EQ(dc.PutGlyph(5, -10, 40, 0), 0);  // top above row 0
    EXPECT_EQ(dc.PutGlyph(5, 5, 43, 0), 3);    // bitmap past the end: advance only
    EXPECT_EQ(dc.PutGlyph(5, 5, 39, 0), 0);    // outside the codes
    EXPECT_EQ(dc.PutGlyph(5, 5, 44, 0), 0);
    // Ink adds up across calls, so this one check covers all five calls above.
    EXPECT_TRUE(Ink().empty());
    EXPECT_EQ(dc.PutGlyph(5, 5, 41, 0), 8);  // no bitmap, advance 8
    // rows below the surface are lost, the rest drawn
    EXPECT_EQ(dc.PutGlyph(10, 19, 40, 0), 5);  // top row 27, second row 28
    EXPECT_EQ(Ink().size(), 4u);
    // The top row is 21 + 10 - 2 = 29, the last one of the surface, so just "101" lands: two
    // pixels on top of the earlier four make 6.
    EXPECT_EQ(dc.PutGlyph(20, 21, 40, 0), 5);  // top row 29 only
    EXPECT_EQ(Ink().size(), 6u);
}

TEST_F(Surface, AFontWithoutItsMarkIsNotTaken)
{
    QByteArray f = HandFont();
    f[0] = 'X';
    dc.LoadBitmapFonts(f, QByteArray());
    EXPECT_EQ(dc.PutGlyph(10, 5, 40, 0), 0);
    EXPECT_TRUE(Ink().empty());
    // 30 bytes still hold the header and the complete record of code 40, yet the result must be 0:
    // the font is refused as a whole, not record by record.
    dc.LoadBitmapFonts(HandFont().left(30), QByteArray());  // table cut short
    EXPECT_EQ(dc.PutGlyph(10, 5, 40, 0), 0);
}

TEST(ScoreFonts, GeneratedGlyphFontKeepsTheLayoutsMetrics)
{
    CScoreDC dc(200, 100);
    dc.LoadBitmapFonts();
    EXPECT_EQ(dc.Baseline(), 42);
    CScoreDC::Glyph g;
    ASSERT_TRUE(dc.GetGlyph(61, g));
    EXPECT_EQ(g.nAdvance, 29);
    ASSERT_TRUE(dc.GetGlyph(32, g));
    EXPECT_EQ(g.nAdvance, 8);
    EXPECT_EQ(g.nWidth, 0);
    for (int code : {30, 31, 58, 127, 158, 159, 173, 174, 175, 234, 235, 236}) {
        ASSERT_TRUE(dc.GetGlyph(code, g)) << code;
        EXPECT_EQ(g.nWidth, 20) << code;
        EXPECT_EQ(g.nHeight, 24) << code;
    }
    // The staff piece's five lines fall on the staff's rows (top + 13 ... + 41).
    dc.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // Column 20 lies 10 pixels right of the pen, inside the 29-wide piece. All 100 rows are
    // compared, so black between or outside the five lines fails too.
    dc.PutGlyph(10, 0, 61, 0);
    for (int y = 0; y < 100; ++y) {
        const bool line = y == 13 || y == 20 || y == 27 || y == 34 || y == 41;
        EXPECT_EQ((dc.GetPixelRGB(20, y) & 0xFFFFFF) == 0, line) << y;
    }
}

TEST_F(Surface, LinesIncludeBothEnds)
{
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{2, 2, 12, 2}, {2, 2, 2, 12}, {3, 3, 13, 8}, {13, 8, 3, 3}, {5, 20, 9, 2}, {7, 7, 7, 7}};
    for (const Case& c : cases) {
        // Wipes the previous case by hand, since the fixture does it just once per test.
        SetUp();
        dc.PutLine(c.x1, c.y1, c.x2, c.y2, 0);
        const auto ink = Ink();
        // One pixel per step along the longer axis, plus the first: (3,3) to (13,8) gives max(10,
        // 5) + 1 = 11, and the single point gives 1.
        EXPECT_EQ(int(ink.size()), std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1) << c.x1 << "," << c.y1;
        EXPECT_TRUE(ink.count({c.x1, c.y1}));
        EXPECT_TRUE(ink.count({c.x2, c.y2}));
    }
    SetUp();
    dc.PutLine(-5, 3, 60, 3, 0);  // clipped, no write outside
    EXPECT_EQ(Ink().size(), 40u);
}

TEST_F(Surface, ColumnLimitedLinesKeepTheirFirstPixel)
{
    // The column limits 10 and 12 stand between the two end points. Both are inclusive, and the
    // start at column 2 is drawn although it lies outside them.
    dc.PutLineInColumns(2, 5, 10, 12, 20, 5, 0);
    std::set<std::pair<int, int>> want = {{2, 5}, {10, 5}, {11, 5}, {12, 5}};
    EXPECT_EQ(Ink(), want);
}

TEST_F(Surface, CurvesJoinTheirEndPoints)
{
    dc.PutCurve(QPoint(2, 20), QPoint(8, 12), QPoint(20, 12), QPoint(26, 20), 6, 0);
    const auto ink = Ink();
    EXPECT_TRUE(ink.count({2, 20}));
    EXPECT_TRUE(ink.count({26, 20}));
    int top = 30;
    for (const auto& p : ink)
        top = std::min(top, p.second);
    // Both ends are on row 20 and the inner points on row 12; a straight join would leave top at
    // 20 and fail.
    EXPECT_LT(top, 17);  // arches up
}

TEST_F(Surface, TheCursorLineDrawnTwiceRestoresThePicture)
{
    // Crosses the cursor's path at (15, 10), so the restore is checked over two colours and not
    // just the background.
    dc.PutLine(0, 10, 39, 10, 4);
    const QImage before = dc.CopyImage();
    dc.XorLine(15, 2, 15, 25);
    EXPECT_NE(dc.CopyImage(), before);
    EXPECT_EQ(dc.GetPixelRGB(15, 5) & 0xFFFFFF, 0xFCFCFCu ^ 0xFFFF00u);
    EXPECT_EQ(dc.GetPixelRGB(15, 25) & 0xFFFFFF, 0xFCFCFCu);  // the end point is not drawn
    // XOR undoes itself only when the same pixels are hit again, so the coordinates must match the
    // first call.
    dc.XorLine(15, 2, 15, 25);
    EXPECT_EQ(dc.CopyImage(), before);
}

TEST_F(Surface, ChordTextsBelowBlankAreOneCharacterOfTheCharacterFont)
{
    dc.LoadBitmapFonts();
    // The literal is split because a hex escape swallows every hex digit that follows, and "A" is
    // one.
    EXPECT_EQ(dc.ChordTextWidth(QByteArray("\x0e"
                                           "Am")),
              8);
    EXPECT_EQ(dc.PutChordText(4, 4,
                              QByteArray("\x0e"
                                         "Am"),
                              4),
              8);
    const auto ink = Ink();
    ASSERT_FALSE(ink.empty());
    for (const auto& p : ink) {
        EXPECT_GE(p.first, 4);
        EXPECT_LT(p.first, 12);
        EXPECT_EQ(dc.GetPixelRGB(p.first, p.second) & 0xFFFFFF, 0xA80000u);
    }
    EXPECT_GT(dc.ChordTextWidth("Am7"), dc.ChordTextWidth("A"));
}

TEST(ScoreText, OutlineGrowsTheBoxAndShiftsTheText)
{
    CScoreDC dc(800, 120);
    const QString text = QStringLiteral("Hello");
    const QSize plain = dc.GetLineTextSize(text);
    dc.m_nOutline = 2;
    const QSize outlined = dc.GetLineTextSize(text);
    // Two pixels on each side: 2 * 2 = 4 in both directions.
    EXPECT_EQ(outlined, plain + QSize(4, 4));
    dc.m_nFontIndex = 1;
    EXPECT_LT(dc.GetLineTextSize(text).width(), outlined.width());  // the narrower font
    // Back to font 0, because the width returned below is compared with the one measured in it.
    dc.m_nFontIndex = 0;
    dc.FillSolidRect(0, 0, 800, 120, RGB(0xFC, 0xFC, 0xFC));
    EXPECT_EQ(dc.PutLineText(10, 10, text, 14, 5), outlined.width());
    const auto ink = Inked(dc, 0xFCFCFC);
    ASSERT_FALSE(ink.empty());
    int left = 800, top = 120;
    bool main = false, outline = false;
    for (const auto& p : ink) {
        left = std::min(left, p.first);
        top = std::min(top, p.second);
        const std::uint32_t c = dc.GetPixelRGB(p.first, p.second) & 0xFFFFFF;
        main = main || c == 0xFCFC54u;
        outline = outline || c == 0xA800A8u;
    }
    EXPECT_TRUE(main);
    EXPECT_TRUE(outline);
    EXPECT_GE(left, 10);  // the outline starts no further left than the given point
    EXPECT_GE(top, 10);
}
