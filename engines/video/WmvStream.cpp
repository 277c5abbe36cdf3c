/*
 * Keeps a video in step with a song by pulling frames from the decoder on demand. Open gives the
 * output bitmap and a scratch buffer the same size and resets the counters. SetPosition then reads
 * forward until a frame reaches the asked time, converts it into the scratch buffer and hands it
 * to the output, where the draw and copy calls find it. Reading only goes forward, so going back
 * needs Seek first.
 */
#include "engines/video/WmvStream.h"

#include <cmath>

#include "shell/Log.h"

CWmvStream::CWmvStream() = default;

CWmvStream::~CWmvStream()
{
    Close();
}

BOOL CWmvStream::Open(HWND, const QString& strPath)
{
    // Lets the same object open a second file, and leaves m_bOpen false if the decoder fails
    // below.
    Close();
    m_strPath = strPath;
    if (!m_decoder.Open(strPath)) {
        PrintMessage("problem opening file %s: %s\n", qUtf8Printable(strPath),
                     qUtf8Printable(m_decoder.GetLastError()));
        m_hrLast = E_FAIL;
        return 0;
    }
    m_output.Create(m_decoder.Width(), m_decoder.Height());
    m_scratch.assign(static_cast<size_t>(m_decoder.Width()) * m_decoder.Height() * 4, 0);
    // From 100 ns units to 1/100 s: 35000000 becomes 350, which is 3.5 s.
    m_nDuration = m_decoder.Duration100ns() / 100000;
    m_nFrameDuration = m_decoder.FrameDuration100ns();
    m_nFrameTime = 0;
    m_nFrames = 0;
    m_nLastFrameNumber = -1;
    m_nLastConverted = -1;
    m_bEnded = false;
    m_bOpen = true;
    m_hrLast = S_OK;
    return 1;
}

void CWmvStream::Close()
{
    m_decoder.Close();
    m_output.Destroy();
    m_scratch.clear();
    m_bOpen = false;
}

// Returns 1 for success and 0 for failure. m_nFrames isn't reset, so it counts on from Open across
// seeks.
HRESULT CWmvStream::Seek(int nSeconds)
{
    if (!m_bOpen || !m_decoder.Seek(nSeconds))
        return 0;
    m_nFrameTime = 0;
    m_nLastFrameNumber = -1;
    m_bEnded = false;
    return 1;
}

int CWmvStream::SetPosition(LONGLONG nTime)
{
    if (!m_bOpen || m_bEnded)
        return 0;
    if (m_nDuration > 0 && nTime >= m_nDuration)
        return 0;
    // Position and frame length both in 100 ns: position 250 at 400000 per frame gives 25000000 /
    // 400000 = frame 62.
    const LONGLONG nFrameNumber = m_nFrameDuration > 0 ? nTime * 100000 / m_nFrameDuration : -2;
    // The current picture still serves this time, so nothing is read and the answer is 1 all the
    // same.
    if (nFrameNumber == m_nLastFrameNumber || (m_nFrames > 0 && m_nFrameTime >= nTime))
        return 1;
    bool bNew = false;
    for (;;) {
        double fTime = 0;
        const auto status = m_decoder.ReadFrame(&fTime);
        if (status != CVideoDecoder::Status::Frame) {
            // The reader's own retries are bounded: what is left counts as the end of the stream.
            m_bEnded = true;
            // A frame read before the stream ended is still shown; the next call returns 0 through
            // m_bEnded.
            if (bNew)
                break;
            return 0;
        }
        bNew = true;
        ++m_nFrames;
        // Rounded to the nearest 1/100 s: 1.238 s gives 124.
        m_nFrameTime = static_cast<LONGLONG>(std::floor(fTime * 100 + 0.5));
        if (m_nFrameTime >= nTime)
            break;
    }
    // Only the picture that is shown is converted.
    if (m_decoder.ConvertFrame(m_scratch.data(), m_decoder.Width() * 4))
        m_output.Assign(m_scratch.data(), m_scratch.size());
    m_nLastFrameNumber = nFrameNumber;
    return 1;
}

int CWmvStream::DrawFrame(QImage* pTexture)
{
    if (!m_output.IsValid() || !pTexture)
        return 0;
    m_nLastConverted = m_nFrames;
    return m_output.DrawTo(pTexture);
}

DWORD CWmvStream::CopyFrameBits(BYTE* pBuffer)
{
    if (!m_output.IsValid() || !pBuffer)
        return 0;
    m_nLastConverted = m_nFrames;
    return m_output.CopyTo(pBuffer);
}

BOOL CWmvStream::BlitFrame(QPainter* pDC, const QRect& rect)
{
    return m_output.IsValid() ? m_output.Blit(pDC, rect) : FALSE;
}

void CWmvStream::GetBitmapInfoHeader(VideoFrameHeader* pHeader)
{
    if (pHeader)
        *pHeader = m_output.Header();
}
