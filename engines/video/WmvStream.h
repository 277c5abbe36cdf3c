#pragma once
// The Windows Media video stream: read synchronously on the caller's thread. A position request reads
// and decodes pictures up to the song position and converts only the one that is shown.
#include "engines/video/VideoDecoder.h"
#include "engines/video/VideoStream.h"

class CWmvStream : public CVideoStream {
public:
    CWmvStream();
    ~CWmvStream() override;

    BOOL Open(HWND hWnd, const QString& strPath) override;
    void Close() override;
    HRESULT Seek(int nSeconds) override;
    int SetPosition(LONGLONG nTime) override;
    // Duration in 1/100 s.
    LONGLONG GetDuration() override { return m_nDuration; }
    // The shown frame's time in 1/100 s.
    LONGLONG GetPosition() override { return m_nFrameTime; }
    int DrawFrame(QImage* pTexture) override;
    DWORD CopyFrameBits(BYTE* pBuffer) override;
    BOOL BlitFrame(QPainter* pDC, const QRect& rect) override;
    HRESULT Run() override { return 0; }
    HRESULT Stop() override { return 0; }
    BOOL IsOpen() override { return m_bOpen; }
    void GetBitmapInfoHeader(VideoFrameHeader* pHeader) override;
    // Frames decoded so far.
    LONGLONG GetFrameTime() override { return m_nFrames; }

private:
    QString m_strPath;
    CVideoDecoder m_decoder;
    CVideoFrameBitmap m_output;
    std::vector<BYTE> m_scratch;
    LONGLONG m_nDuration = 0;       // 1/100 s
    LONGLONG m_nFrameDuration = 0;  // 100 ns
    LONGLONG m_nFrameTime = 0;      // 1/100 s
    LONGLONG m_nFrames = 0;
    LONGLONG m_nLastFrameNumber = -1;
    LONGLONG m_nLastConverted = -1;
    bool m_bOpen = false;
    bool m_bEnded = false;
    HRESULT m_hrLast = S_OK;
};
