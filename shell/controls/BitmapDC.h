#pragma once
// A memory drawing surface over a 32-bit top-down image: rows of width x 4 bytes, each pixel blue,
// green, red and one spare byte in memory order, so a pixel read as a 32-bit word is 0x00RRGGBB in its
// low 24 bits (the spare top byte is not part of the colour: Qt's drawing sets it to 0xFF, direct
// writers may leave it 0). The colour statics and the status panel draw into one and copy it to the
// window in one step; the score surfaces write its pixels directly.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>

#include "platform/WinTypes.h"

class QPaintDevice;

class CBitmapDC {
public:
    // nWidth x nHeight in the reference device's logical pixels (its pixel ratio carried over, so
    // drawing stays sharp on high-density screens); without a reference, one image pixel a unit.
    CBitmapDC(int nWidth, int nHeight, const QPaintDevice* pReference = nullptr);
    virtual ~CBitmapDC();
    CBitmapDC(const CBitmapDC&) = delete;
    CBitmapDC& operator=(const CBitmapDC&) = delete;

    bool IsValid() const { return m_pBits != nullptr; }
    // The pixel memory: GetPixelWidth() words a row, GetPixelHeight() rows, top row first.
    std::uint32_t* m_pBits = nullptr;
    int GetPixelWidth() const { return m_image.width(); }
    int GetPixelHeight() const { return m_image.height(); }
    int GetPitch() const { return int(m_image.bytesPerLine()); }
    // The drawing size in logical units.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

    // Direct pixel access in image pixels: 0x00RRGGBB words; out-of-range reads give 0.
    std::uint32_t GetPixelRGB(int x, int y) const;
    void SetPixelRGB(int x, int y, std::uint32_t rgb);
    // The same with COLORREF (0x00BBGGRR), as the drawing calls take colours; GetPixel gives
    // CLR_INVALID (0xFFFFFFFF) outside the surface.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF cr);

    // Drawing calls, in logical units.
    void FillSolidRect(const QRect& rc, COLORREF cr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF cr) { FillSolidRect(QRect(x, y, cx, cy), cr); }
    void FrameRect(const QRect& rc, COLORREF cr);
    void MoveTo(int x, int y) { m_ptCurrent = QPoint(x, y); }
    // A line from the current position up to (not including) the end point, which becomes current.
    void LineTo(int x, int y);
    void SetPen(COLORREF cr) { m_crPen = cr; }
    void SetTextColor(COLORREF cr) { m_crText = cr; }
    void SetBkColor(COLORREF cr) { m_crBk = cr; }
    // true: the text cell is filled with the background colour first (OPAQUE); false: TRANSPARENT.
    void SetBkOpaque(bool bOpaque) { m_bOpaque = bOpaque; }
    void SelectFont(const QFont& font);
    const QFont& GetFont() const { return m_font; }
    // Text with its cell's top-left corner at (x, y).
    void TextOut(int x, int y, const QString& strText);
    // Text laid out in a rectangle with Qt alignment flags.
    void DrawText(const QRect& rc, int nFlags, const QString& strText);
    QSize GetTextExtent(const QString& strText) const;

    QPainter& GetPainter() { return m_painter; }
    const QImage& GetImage() const { return m_image; }
    // A copy of the surface (the surface keeps drawing into its own memory).
    QImage CopyImage() const;
    // Copies the whole surface to (x, y) of the target (a window's painter).
    void BitBlt(QPainter& target, int x = 0, int y = 0) const;

private:
    QImage m_image;
    QPainter m_painter;
    int m_nWidth = 0;
    int m_nHeight = 0;
    QPoint m_ptCurrent;
    COLORREF m_crPen = 0;
    COLORREF m_crText = 0;
    COLORREF m_crBk = 0xFFFFFF;
    bool m_bOpaque = true;
    QFont m_font;
};
