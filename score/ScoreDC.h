#pragma once
// The score's drawing surface: a 32-bit memory surface with the lyric, chord and syllable fonts, the
// cursor pen and two bitmap fonts. Notation symbols are bitmap glyphs written straight into the
// pixels; texts go through Qt's text drawing.
//
// The bitmap fonts are our own, made by ScoreFonts.cpp when first needed: a glyph font in the "LF"
// layout (cell 86 rows, baseline 42, codes 30-255) whose symbols are drawn with QPainter and turned
// into 1-bit bitmaps, and an 8 x 16 character font for codes 0-31.
#include <QByteArray>
#include <QFont>
#include <QSize>
#include <QString>

#include <cstdint>

#include "shell/controls/BitmapDC.h"

// One entry of the fixed 256-colour table, as 0x00RRGGBB.
std::uint32_t ScorePaletteRGB(int nIndex);
COLORREF ScorePaletteColorRef(int nIndex);

// The two generated fonts (built once, shared, read-only afterwards).
const QByteArray& ScoreGlyphFont();
const QByteArray& ScoreCharacterFont();

class CScoreDC : public CBitmapDC {
public:
    CScoreDC(int nWidth, int nHeight, const QPaintDevice* pReference = nullptr);
    ~CScoreDC() override;

    // Takes the two bitmap fonts; a glyph font that does not begin with "LF" is not taken.
    void LoadBitmapFonts(const QByteArray& glyphFont = ScoreGlyphFont(),
                         const QByteArray& charFont = ScoreCharacterFont());

    int PutGlyph(int x, int y, int nCode, int nColor);
    int PutChar(int x, int y, int nCode, int nColor);
    void PutLine(int x1, int y1, int x2, int y2, int nColor);
    void PutLineInColumns(int x1, int y1, int nLeft, int nRight, int x2, int y2, int nColor);
    void PutCurve(const QPoint& p0, const QPoint& p1, const QPoint& p2, const QPoint& p3, int n, int nColor);
    // A vertical or any line in the cursor colour, XOR'ed into the pixels: twice restores them.
    void XorLine(int x1, int y1, int x2, int y2);

    int ChordTextWidth(const QByteArray& text);
    int PutChordText(int x, int y, const QByteArray& text, int nColor);
    int SyllableWidth(const QByteArray& text);
    int PutSyllable(int x, int y, const QByteArray& text, int nColor);
    QSize GetLineTextSize(const QString& text);
    int PutLineText(int x, int y, const QString& text, int nMain, int nOutline);
    // The size of a lyric line as the lyric lines are measured: font index, outline 2.
    QSize MeasureLyricLine(const QString& text, int nFontIndex);

    // Glyph metrics for layout.
    struct Glyph {
        int nWidth = 0, nHeight = 0, nXOffset = 0, nAbove = 0, nAdvance = 0;
        const unsigned char* pBits = nullptr;
    };
    bool GetGlyph(int nCode, Glyph& g) const;
    int Baseline() const { return m_nBaseline; }

    QString Decode(const QByteArray& text) const;

    QFont m_fonts[2];
    QFont m_chordFont;
    COLORREF m_crCursor = 0x00FFFF;
    int m_nHeightPx = 0, m_nWidthPx = 0;
    int m_nOutline = -1;
    int m_nFontIndex = 0;
    UINT m_nCodePage = 0;
    QFont m_syllableFont;

private:
    void SetPixelIndex(int x, int y, int nColor);
    QByteArray m_glyphFont;  // shared data, not copied
    QByteArray m_charFont;
    int m_nBaseline = 42;
    int m_nFirst = 0, m_nLast = -1;
};
