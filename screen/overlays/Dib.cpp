/*
 * Keeps a picture in a QImage and describes the same pixels as a Windows bitmap, with header,
 * pixel pointer and colour table. LoadFrameBitmap and Create build the image aside, move it into
 * place and then call Describe, so a failure leaves the earlier picture and description standing.
 * SetColourTable changes the image's table and the described one together, and Draw paints through
 * a QPainter.
 */
#include "screen/overlays/Dib.h"

#include <QPainter>
#include <QRect>

#include <cstring>

CDib::CDib() = default;
CDib::~CDib() = default;

// Must run after m_image is replaced, since pointer, pitch and sizes are all read from it. QImage
// pads rows to 4 bytes as Windows bitmaps do: a 24-bit row of 5 pixels takes 15 bytes and has a
// pitch of 16.
void CDib::Describe(int nBitCount)
{
    std::memset(&m_ds, 0, sizeof(m_ds));
    m_ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    m_ds.dsBmih.biWidth = m_image.width();
    m_ds.dsBmih.biHeight = m_image.height();
    m_ds.dsBmih.biPlanes = 1;
    m_ds.dsBmih.biBitCount = static_cast<WORD>(nBitCount);
    m_ds.dsBmih.biCompression = BI_RGB;
    m_ds.dsBmih.biSizeImage = static_cast<DWORD>(m_image.sizeInBytes());
    m_ds.dsBmih.biClrUsed = nBitCount <= 8 ? static_cast<DWORD>(m_image.colorCount()) : 0;
    // bits() detaches once here; the image is never shared afterwards, so the pointer stays valid.
    m_ds.bmBits = m_image.bits();
    m_ds.bmWidthBytes = static_cast<LONG>(m_image.bytesPerLine());
    m_colours.fill(RGBQUAD{0, 0, 0, 0});
    if (nBitCount <= 8) {
        const QList<QRgb> table = m_image.colorTable();
        for (int i = 0; i < table.size() && i < 256; ++i)
            m_colours[i] = RGBQUAD{static_cast<BYTE>(qBlue(table[i])), static_cast<BYTE>(qGreen(table[i])),
                                   static_cast<BYTE>(qRed(table[i])), 0};
    }
}

bool CDib::LoadFrameBitmap()
{
    QImage image(kFrameWidth, kFrameHeight, QImage::Format_Indexed8);
    if (image.isNull())
        return false;
    // All 256 entries are black, so whatever indices are written, the picture stays black until
    // SetColourTable brings colours.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    image.setColorTable(table);
    image.fill(0);
    m_image = std::move(image);
    Describe(8);
    return true;
}

bool CDib::Create(const BITMAPINFOHEADER& header)
{
    const int nWidth = header.biWidth;
    // A negative height is a top-down bitmap; the size is the same.
    const int nHeight = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 16384 || nHeight > 16384)
        return false;
    QImage::Format format = QImage::Format_Invalid;
    switch (header.biBitCount) {
    case 1: format = QImage::Format_Mono; break;
    case 8: format = QImage::Format_Indexed8; break;
    case 16: format = QImage::Format_RGB16; break;
    case 24: format = QImage::Format_RGB888; break;
    case 32: format = QImage::Format_RGB32; break;
    default: return false;
    }
    QImage image(nWidth, nHeight, format);
    if (image.isNull())
        return false;
    if (header.biBitCount <= 8) {
        const int nEntries = 1 << header.biBitCount;
        QList<QRgb> table;
        table.reserve(nEntries);
        for (int i = 0; i < nEntries; ++i) {
            // The default table is a grey ramp: 1 bit gives 0 and 255, 8 bits give each index its
            // own grey level.
            const int v = nEntries == 256 ? i : i * 255 / (nEntries - 1);
            table.append(qRgb(v, v, v));
        }
        image.setColorTable(table);
    }
    // QImage does not initialise its pixels, so they are cleared before anyone can read them.
    image.fill(0);
    m_image = std::move(image);
    Describe(header.biBitCount);
    return true;
}

void CDib::SetColourTable(const RGBQUAD* pEntries, int nCount)
{
    if (m_image.isNull() || m_image.depth() > 8 || !pEntries)
        return;
    QList<QRgb> table = m_image.colorTable();
    // Entries beyond the table's size are ignored (a 1-bit image takes 2), and those beyond nCount
    // keep their colours.
    for (int i = 0; i < nCount && i < table.size(); ++i) {
        table[i] = qRgb(pEntries[i].rgbRed, pEntries[i].rgbGreen, pEntries[i].rgbBlue);
        m_colours[i] = pEntries[i];
    }
    m_image.setColorTable(table);
    // setColorTable never reallocates the pixels of an unshared image; refresh the pointer anyway.
    m_ds.bmBits = m_image.bits();
}

BOOL CDib::Draw(QPainter* pDC, const QRect* pRect) const
{
    if (!pDC || m_image.isNull())
        return FALSE;
    if (!pRect) {
        pDC->drawImage(QPoint(0, 0), m_image);
        return TRUE;
    }
    // Callers pass rectangles that start at (0, 0); their size is the part of the picture copied.
    pDC->drawImage(QPoint(pRect->left(), pRect->top()), m_image, QRect(0, 0, pRect->width(), pRect->height()));
    return TRUE;
}
