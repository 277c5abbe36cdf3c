/*
 * Chooses the stream class for a video by its file name and keeps the decoded picture behind one
 * mutex. A stream sizes the bitmap with Create and fills it through Assign or a
 * BeginWrite/EndWrite pair; the draw and copy methods then read it. Destroy sets the width back to
 * 0, which is what IsValid tests.
 */
#include "engines/video/VideoStream.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "engines/video/ShowStream.h"
#include "engines/video/WmvStream.h"

std::unique_ptr<CVideoStream> CVideoStream::CreateForFile(const QString& strPath)
{
    // Case is ignored, so "CLIP.WMV" matches too.
    if (strPath.toLower().endsWith(QStringLiteral(".wmv")))
        return std::make_unique<CWmvStream>();
    return std::make_unique<CShowStream>();
}

void CVideoFrameBitmap::Create(int nWidth, int nHeight)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // Widened to size_t before multiplying, so a large picture doesn't overflow int. The zero fill
    // is black.
    m_bits.assign(static_cast<size_t>(nWidth) * nHeight * 4, 0);
}

void CVideoFrameBitmap::Destroy()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_nWidth = m_nHeight = 0;
}

// Copies no more than the bitmap holds; a shorter source leaves the rest of the old picture in
// place.
void CVideoFrameBitmap::Assign(const BYTE* pBits, size_t nBytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::memcpy(m_bits.data(), pBits, std::min(nBytes, m_bits.size()));
}

// Returns with the lock held: EndWrite must follow on the same thread, with no other locking
// method in between, as std::mutex isn't recursive.
BYTE* CVideoFrameBitmap::BeginWrite()
{
    m_lock.lock();
    return m_bits.data();
}

void CVideoFrameBitmap::EndWrite()
{
    m_lock.unlock();
}

int CVideoFrameBitmap::DrawTo(QImage* pTexture)
{
    if (!pTexture || pTexture->isNull() || pTexture->depth() != 32)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bits.empty())
        return 0;
    // Row by row: the texture may be larger (its pitch differs) or smaller than the frame.
    const int nRows = std::min(m_nHeight, pTexture->height());
    // Clips, never scales: a 640x480 frame in a 512x512 texture fills 480 rows of 512 * 4 = 2048
    // bytes.
    const size_t nRowBytes = static_cast<size_t>(std::min(m_nWidth, pTexture->width())) * 4;
    for (int y = 0; y < nRows; ++y)
        std::memcpy(pTexture->scanLine(y), m_bits.data() + static_cast<size_t>(y) * Pitch(), nRowBytes);
    return 1;
}

// The buffer must hold Width() * Height() * 4 bytes, since no size is passed in.
DWORD CVideoFrameBitmap::CopyTo(BYTE* pBuffer)
{
    if (!pBuffer)
        return 0;
    std::lock_guard<std::mutex> guard(m_lock);
    std::memcpy(pBuffer, m_bits.data(), m_bits.size());
    return static_cast<DWORD>(m_bits.size());
}

BOOL CVideoFrameBitmap::Blit(QPainter* pDC, const QRect& rect)
{
    if (!pDC || m_bits.empty())
        return FALSE;
    std::lock_guard<std::mutex> guard(m_lock);
    // The QImage wraps m_bits without copying, so the lock has to last until drawImage is done.
    const QImage image(m_bits.data(), m_nWidth, m_nHeight, Pitch(), QImage::Format_RGB32);
    // A plain copy from the picture's origin, as wide and high as the rectangle, never scaled.
    pDC->drawImage(rect.topLeft(), image,
                   QRect(0, 0, std::min(rect.width(), m_nWidth), std::min(rect.height(), m_nHeight)));
    return TRUE;
}

VideoFrameHeader CVideoFrameBitmap::Header() const
{
    VideoFrameHeader h;
    h.biWidth = m_nWidth;
    h.biHeight = -m_nHeight;
    h.biSizeImage = static_cast<DWORD>(m_nWidth) * m_nHeight * 4;
    return h;
}
