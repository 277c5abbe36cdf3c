/*
 * Turns colour numbers, glyph codes and text into pixels of a 32-bit surface. Lines, curves and
 * bitmap glyphs go through one clipped pixel writer that looks up a fixed 256-entry colour table,
 * while texts are decoded from a code page and drawn with scaled fonts. The cursor line bypasses
 * the table and flips pixels in place, so it must be drawn again before anything under it changes.
 * Glyph drawing gives nothing until the bitmap fonts have been loaded. The put functions for
 * glyphs and texts return a width, which callers use to advance or lay out.
 */
#include "score/ScoreDC.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/CodePage.h"

namespace {

// Fills the table in four runs: 16 base colours, 16 greys, 9 x 24 = 216 ring colours at 32 to 247,
// and a last run of 8. The ring must keep exactly 216 entries, or n would run into the slots from
// 248.
std::array<std::uint32_t, 256> MakePalette()
{
    std::array<std::uint32_t, 256> pal{};
    static const int base[16][3] = {{0, 0, 0},     {0, 0, 168},    {0, 168, 0},    {0, 168, 168},
                                    {168, 0, 0},   {168, 0, 168},  {168, 84, 0},   {168, 168, 168},
                                    {84, 84, 84},  {84, 84, 252},  {84, 252, 84},  {84, 252, 252},
                                    {252, 84, 84}, {252, 84, 252}, {252, 252, 84}, {252, 252, 252}};
    auto rgb = [](int r, int g, int b) { return std::uint32_t((r << 16) | (g << 8) | b); };
    for (int i = 0; i < 16; ++i)
        pal[size_t(i)] = rgb(base[i][0], base[i][1], base[i][2]);
    static const int grey[16] = {0, 20, 32, 44, 56, 68, 80, 96, 112, 128, 144, 160, 180, 200, 224, 252};
    for (int i = 0; i < 16; ++i)
        pal[size_t(16 + i)] = rgb(grey[i], grey[i], grey[i]);
    // The VGA colour ring: three intensities x three saturations x 24 hues, in 6-bit steps.
    static const int steps[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    int n = 32;
    for (const auto& s : steps) {
        // Within one ring the lowest and highest step bound each channel. In each group of four
        // hues one channel stays at hi, one stays at lo and the third moves through s: upwards as
        // s[k], downwards as s[4 - k]. Hue 5, for example, is seg 1, k 1, so red is hi and blue is
        // s[3].
        const int lo = s[0], hi = s[4];
        for (int h = 0; h < 24; ++h) {
            const int seg = h / 4, k = h % 4;
            int r = lo, g = lo, b = lo;
            switch (seg) {
            case 0:
                b = hi;
                r = s[k];
                break;  // blue to magenta
            case 1:
                r = hi;
                b = s[4 - k];
                break;  // magenta to red
            case 2:
                r = hi;
                g = s[k];
                break;  // red to yellow
            case 3:
                g = hi;
                r = s[4 - k];
                break;  // yellow to green
            case 4:
                g = hi;
                b = s[k];
                break;  // green to cyan
            default:
                b = hi;
                g = s[4 - k];
                break;  // cyan to blue
            }
            // The steps are 6-bit values, so times 4 brings them to 8 bits: 63 becomes 252, the
            // same maximum the base colours and greys use.
            pal[size_t(n++)] = rgb(r * 4, g * 4, b * 4);
        }
    }
    // The top eight indices repeat the bright colours 8 to 15, so 255 gives the same white as 15.
    for (int i = 0; i < 8; ++i)
        pal[size_t(248 + i)] = pal[size_t(8 + i)];
    return pal;
}

const std::array<std::uint32_t, 256>& Palette()
{
    // A function-local static is built once, on first use, and the language guarantees that this
    // holds even when two threads arrive together.
    static const std::array<std::uint32_t, 256> pal = MakePalette();
    return pal;
}

// Low byte first. The unsigned casts keep bytes of 0x80 and above from being sign-extended into
// the result, and the caller must have checked that off + 1 is inside the array.
int Read16(const QByteArray& b, int off)
{
    return static_cast<unsigned char>(b[off]) | (static_cast<unsigned char>(b[off + 1]) << 8);
}

QFont MakeFont(const QString& family, int height, int width, bool bold)
{
    // A cell height in pixels; the average width sets the horizontal stretch.
    QFont f(family);
    // Qt's pixel size leaves out part of the cell height, hence the factor: a cell of 74 gives 64
    // and a cell of 20 gives 17.
    f.setPixelSize(std::max(1, int(std::lround(height * 0.87))));
    f.setBold(bold);
    QFontMetrics fm(f);
    // Measured before the stretch is set, so that it is the unstretched width. The lower bound of
    // 1 protects the division: a natural width of 32 with 24 wanted gives a stretch of 75 percent.
    const int natural = std::max(1, fm.averageCharWidth());
    f.setStretch(std::clamp(width * 100 / natural, 25, 200));
    return f;
}

// Line feeds go first because a CR LF pair ends in the line feed; only then does the carriage
// return stand at the end.
QString Untrail(QString s)
{
    while (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    while (s.endsWith(QLatin1Char('\r')))
        s.chop(1);
    return s;
}

}  // namespace

// The mask wraps an index outside the table instead of reading past it: 256 gives entry 0 and -1
// gives entry 255.
std::uint32_t ScorePaletteRGB(int nIndex)
{
    return Palette()[size_t(nIndex & 0xFF)];
}

// A COLORREF keeps red in its lowest byte, while the table keeps it in bits 16 to 23. Entry 4 is
// 0xA80000 in the table and 0x0000A8 here.
COLORREF ScorePaletteColorRef(int nIndex)
{
    const std::uint32_t c = ScorePaletteRGB(nIndex);
    return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

CScoreDC::CScoreDC(int nWidth, int nHeight, const QPaintDevice* pReference)
    : CBitmapDC(nWidth, nHeight, pReference), m_nHeightPx(nHeight), m_nWidthPx(nWidth)
{
    // Liberation Sans stands in for Arial, DejaVu Sans Mono for Consolas, DejaVu Sans for Tahoma.
    m_fonts[0] = MakeFont(QStringLiteral("Liberation Sans"), 74, 24, true);
    m_fonts[1] = MakeFont(QStringLiteral("Liberation Sans"), 74, 18, true);
    m_chordFont = MakeFont(QStringLiteral("DejaVu Sans Mono"), 20, 8, true);
    m_syllableFont = MakeFont(QStringLiteral("DejaVu Sans"), 16, 4, true);
    m_syllableFont.setStretch(std::max(m_syllableFont.stretch(), 60));  // keeps syllables legible
}

CScoreDC::~CScoreDC() = default;

void CScoreDC::LoadBitmapFonts(const QByteArray& glyphFont, const QByteArray& charFont)
{
    // The range 0 to -1 is empty, so after a refused font GetGlyph turns down every code.
    m_glyphFont.clear();
    m_nFirst = 0;
    m_nLast = -1;
    if (glyphFont.size() >= 16 && glyphFont[0] == 'L' && glyphFont[1] == 'F') {
        // Header fields used here: baseline at 8, record count at 10, first code at 12, last code
        // at 14. The 10-byte records start at 16, and the font is taken only if all of them fit.
        const int count = Read16(glyphFont, 10);
        if (glyphFont.size() >= 16 + 10 * count) {
            m_glyphFont = glyphFont;
            m_nBaseline = Read16(glyphFont, 8);
            m_nFirst = Read16(glyphFont, 12);
            // The last code is held to the records that exist, so a header claiming more codes
            // than records cannot lead GetGlyph past the table.
            m_nLast = std::min(Read16(glyphFont, 14), m_nFirst + count - 1);
        }
    }
    // 256 characters of 16 rows, one byte a row, make 4096 bytes. A shorter font is dropped whole,
    // which lets PutChar index by any 8-bit code without a check.
    m_charFont = charFont.size() >= 4096 ? charFont : QByteArray();
}

QString CScoreDC::Decode(const QByteArray& text) const
{
    return platform::DecodeCodePage(text, m_nCodePage ? m_nCodePage : platform::SystemCodePage());
}

void CScoreDC::SetPixelIndex(int x, int y, int nColor)
{
    if (x < 0 || y < 0 || x >= GetPixelWidth() || y >= GetPixelHeight() || !m_pBits)
        return;
    // The pitch is in bytes, so a quarter of it is the row length in pixels. The value written has
    // 0 in its top byte.
    m_pBits[size_t(y) * size_t(GetPitch() / 4) + size_t(x)] = ScorePaletteRGB(nColor);
}

// Reads one record: a 32-bit bitmap offset, low byte first, then five signed bytes, so offsets may
// be negative. A glyph without a bitmap still returns true and keeps its advance, which is how
// blanks move the pen.
bool CScoreDC::GetGlyph(int nCode, Glyph& g) const
{
    if (m_glyphFont.isEmpty() || nCode < m_nFirst || nCode > m_nLast)
        return false;
    const int rec = 16 + 10 * (nCode - m_nFirst);
    const auto* p = reinterpret_cast<const unsigned char*>(m_glyphFont.constData()) + rec;
    const std::uint32_t off = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                              (std::uint32_t(p[3]) << 24);
    g.nWidth = static_cast<signed char>(p[4]);
    g.nHeight = static_cast<signed char>(p[5]);
    g.nXOffset = static_cast<signed char>(p[6]);
    g.nAbove = static_cast<signed char>(p[7]);
    g.nAdvance = static_cast<signed char>(p[8]);
    g.pBits = nullptr;
    if (g.nWidth > 0 && g.nHeight > 0) {
        const qint64 need = qint64(off) + qint64(g.nHeight) * ((g.nWidth + 7) / 8);
        if (need <= m_glyphFont.size())
            g.pBits = reinterpret_cast<const unsigned char*>(m_glyphFont.constData()) + off;
        else
            g.nWidth = g.nHeight = 0;  // a bitmap past the font's end is not read
    }
    return true;
}

// x and y name the top left of the glyph cell, not of the ink. With baseline 42, y 100 and nAbove
// 10 the first bitmap row lands on 132. Ink starting left of or above the surface suppresses the
// whole glyph and returns 0; on the right and bottom it is clipped pixel by pixel.
int CScoreDC::PutGlyph(int x, int y, int nCode, int nColor)
{
    Glyph g;
    if (!GetGlyph(nCode, g))
        return 0;
    const int x0 = x + g.nXOffset;
    if (x0 < 0)
        return 0;
    const int y0 = y + m_nBaseline - g.nAbove;
    if (y0 < 0)
        return 0;
    if (g.pBits) {
        const int rowBytes = (g.nWidth + 7) / 8;
        for (int r = 0; r < g.nHeight; ++r) {
            const unsigned char* row = g.pBits + r * rowBytes;
            for (int c = 0; c < g.nWidth; ++c)
                if (row[c / 8] & (0x80 >> (c % 8)))
                    SetPixelIndex(x0 + c, y0 + r, nColor);
        }
    }
    return g.nAdvance;
}

int CScoreDC::PutChar(int x, int y, int nCode, int nColor)
{
    // The width stays 8 without a font, so the layout does not depend on whether one was loaded.
    if (m_charFont.isEmpty())
        return 8;
    const int base = (nCode & 0xFF) * 16;
    for (int r = 0; r < 16; ++r) {
        const unsigned char b = static_cast<unsigned char>(m_charFont[base + r]);
        for (int c = 0; c < 8; ++c)
            if (b & (0x80 >> c))
                SetPixelIndex(x + c, y + r, nColor);
    }
    return 8;
}

// Integer line stepping along the longer axis, with e deciding when the short axis moves. From
// (0,0) to (4,2) it plots (0,0), (1,1), (2,1), (3,2), (4,2). The column range filters every pixel
// except the starting one, which after the swap is the left or upper end.
void CScoreDC::PutLineInColumns(int x1, int y1, int nLeft, int nRight, int x2, int y2, int nColor)
{
    const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    auto plot = [&](int x, int y, bool first) {
        if (first || (x >= nLeft && x <= nRight))
            SetPixelIndex(x, y, nColor);
    };
    if (dx < dy) {
        if (y1 > y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = x2 > x1 ? 1 : -1;
        int e = 2 * dx - dy, x = x1;
        plot(x, y1, true);
        for (int y = y1 + 1; y <= y2; ++y) {
            if (e >= 0) {
                x += step;
                e += 2 * (dx - dy);
            } else {
                e += 2 * dx;
            }
            plot(x, y, false);
        }
    } else {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const int step = y2 > y1 ? 1 : -1;
        int e = 2 * dy - dx, y = y1;
        plot(x1, y, true);
        for (int x = x1 + 1; x <= x2; ++x) {
            if (e >= 0) {
                y += step;
                e += 2 * (dy - dx);
            } else {
                e += 2 * dy;
            }
            plot(x, y, false);
        }
    }
}

void CScoreDC::PutLine(int x1, int y1, int x2, int y2, int nColor)
{
    PutLineInColumns(x1, y1, INT32_MIN, INT32_MAX, x2, y2, nColor);
}

// A cubic Bezier curve drawn as n straight chords. Joints between chords are plotted twice, which
// does no harm because PutLine sets pixels rather than flipping them.
void CScoreDC::PutCurve(const QPoint& p0, const QPoint& p1, const QPoint& p2, const QPoint& p3, int n, int nColor)
{
    n = std::max(1, n);
    auto at = [&](float t) {
        const float u = 1.0f - t;
        const float x = u * u * u * p0.x() + 3 * t * u * u * p1.x() + 3 * t * t * u * p2.x() + t * t * t * p3.x();
        const float y = u * u * u * p0.y() + 3 * t * u * u * p1.y() + 3 * t * t * u * p2.y() + t * t * t * p3.y();
        return QPoint(int(x + 0.5f), int(y + 0.5f));
    };
    SetPixelIndex(p0.x(), p0.y(), nColor);
    QPoint prev = at(0.0f);
    for (int k = 1; k <= n; ++k) {
        const QPoint pt = at(float(k) / float(n));
        PutLine(prev.x(), prev.y(), pt.x(), pt.y(), nColor);
        prev = pt;
    }
}

void CScoreDC::XorLine(int x1, int y1, int x2, int y2)
{
    // The cursor pen is 2 pixels wide; the end point is not drawn. Pixels are XOR'ed so that the
    // same line drawn again restores them exactly.
    if (!m_pBits)
        return;
    // Swaps the COLORREF into pixel order; the default 0x00FFFF becomes 0xFFFF00. Restoring works
    // only while m_crCursor is the same for both draws.
    const std::uint32_t pen = ((m_crCursor & 0xFF) << 16) | (m_crCursor & 0xFF00) | ((m_crCursor >> 16) & 0xFF);
    const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
    const int stride = GetPitch() / 4;
    for (int i = 0; i < steps; ++i) {
        const int x = x1 + (x2 - x1) * i / std::max(1, steps);
        const int y = y1 + (y2 - y1) * i / std::max(1, steps);
        for (int w = 0; w < 2; ++w) {
            const int px = x - 1 + w;  // two columns centred on the line as a 2-pixel pen covers
            if (px < 0 || y < 0 || px >= GetPixelWidth() || y >= GetPixelHeight())
                continue;
            m_pBits[size_t(y) * size_t(stride) + size_t(px)] ^= pen;
        }
    }
}

int CScoreDC::ChordTextWidth(const QByteArray& text)
{
    // A first byte below 32 means one symbol from the 8-pixel character font, not text.
    // PutChordText makes the same test, and the two must agree or the layout would reserve the
    // wrong room.
    if (!text.isEmpty() && static_cast<unsigned char>(text[0]) < 32)
        return 8;
    return QFontMetrics(m_chordFont).horizontalAdvance(Decode(text));
}

int CScoreDC::PutChordText(int x, int y, const QByteArray& text, int nColor)
{
    if (!text.isEmpty() && static_cast<unsigned char>(text[0]) < 32) {
        PutChar(x, y, static_cast<unsigned char>(text[0]), nColor);
        return 8;
    }
    const QFont old = GetFont();
    SelectFont(m_chordFont);
    SetBkOpaque(false);
    SetTextColor(ScorePaletteColorRef(nColor));
    TextOut(x, y, Decode(text));
    SelectFont(old);
    return ChordTextWidth(text);
}

int CScoreDC::SyllableWidth(const QByteArray& text)
{
    return QFontMetrics(m_syllableFont).horizontalAdvance(Untrail(Decode(text)));
}

int CScoreDC::PutSyllable(int x, int y, const QByteArray& text, int nColor)
{
    const QFont old = GetFont();
    SelectFont(m_syllableFont);
    SetBkOpaque(false);
    SetTextColor(ScorePaletteColorRef(nColor));
    TextOut(x, y, Untrail(Decode(text)));
    SelectFont(old);
    return SyllableWidth(text);
}

QSize CScoreDC::MeasureLyricLine(const QString& text, int nFontIndex)
{
    QFontMetrics fm(m_fonts[nFontIndex ? 1 : 0]);
    // The 4 is an outline of 2 on both sides, fixed here so that the result does not depend on the
    // current m_nOutline or m_nFontIndex.
    return QSize(fm.horizontalAdvance(text) + 4, fm.height() + 4);
}

QSize CScoreDC::GetLineTextSize(const QString& text)
{
    QFontMetrics fm(m_fonts[m_nFontIndex ? 1 : 0]);
    QSize s(fm.horizontalAdvance(text), fm.height());
    if (m_nOutline != -1)
        s += QSize(2 * m_nOutline, 2 * m_nOutline);
    return s;
}

// x and y are the corner of the outlined box, so the text itself moves in by the outline. The
// outline is the text drawn at every offset in a square, 25 times for an outline of 2, and the
// main colour must come last to lie on top. An outline of -1 skips all this.
int CScoreDC::PutLineText(int x, int y, const QString& text, int nMain, int nOutline)
{
    const QSize size = GetLineTextSize(text);
    const QFont old = GetFont();
    SelectFont(m_fonts[m_nFontIndex ? 1 : 0]);
    SetBkOpaque(false);
    const int n = m_nOutline;
    if (n != -1) {
        SetTextColor(ScorePaletteColorRef(nOutline));
        x += n;
        y += n;
        for (int i = -n; i <= n; ++i)
            for (int j = -n; j <= n; ++j)
                TextOut(x + i, y + j, text);
    }
    SetTextColor(ScorePaletteColorRef(nMain));
    TextOut(x, y, text);
    SelectFont(old);
    return size.width();
}
