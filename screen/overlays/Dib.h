#pragma once
// One device-independent bitmap held in memory: the CD+G decoder's 8-bit frame picture and the
// 32-bit frames of the video streams. The pixels live in a QImage whose rows run top to bottom.
#include <QImage>

#include <array>
#include <cstdint>

#include "platform/WinTypes.h"

class QPainter;
class QRect;

// Colour-table entry in the byte order the bitmaps store it.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

// The header fields a bitmap section is built from (40 bytes, as stored in bitmap files).
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

constexpr DWORD BI_RGB = 0;

// What GetObject told of a section: its header and where its bits are.
struct DIBSECTION {
    BITMAPINFOHEADER dsBmih;
    void* bmBits;
    LONG bmWidthBytes;
};

class CDib {
public:
    static constexpr int kFrameWidth = 300;
    static constexpr int kFrameHeight = 216;

    CDib();
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // The CD+G frame picture: 300 x 216, 8 bits, a 256-entry colour table, all pixels 0.
    bool LoadFrameBitmap();
    // A section from a header (compression forced to BI_RGB); 8 bits or fewer get a grey table.
    bool Create(const BITMAPINFOHEADER& header);
    // Copies the picture from its origin to the rectangle's top left, as wide and high as the
    // rectangle; without a rectangle the whole picture at (0, 0).
    BOOL Draw(QPainter* pDC, const QRect* pRect = nullptr) const;

    bool IsValid() const { return !m_image.isNull(); }
    // Replaces the first nCount entries of the colour table (8 bits or fewer only).
    void SetColourTable(const RGBQUAD* pEntries, int nCount);

    // The pixel bits, rows top to bottom, m_ds.bmWidthBytes apart; null without a picture.
    uint8_t* Bits() { return static_cast<uint8_t*>(m_ds.bmBits); }
    const QImage& Image() const { return m_image; }

    DIBSECTION m_ds{};
    std::array<RGBQUAD, 256> m_colours{};

private:
    void Describe(int nBitCount);

    QImage m_image;
};
