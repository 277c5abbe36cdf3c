#pragma once
// The picture of a video song, decoded into a 32-bit top-down bitmap that the screen output shows in
// time with the song. The main frame makes a `CWmvStream` for ".wmv" files and a `CShowStream` for
// every other video, opens it, seeks it to the start second and asks it on every timer tick for the
// frame at the song position (1/100 s). The sound of the video plays through its own sound source.
#include <QRect>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/WinTypes.h"

class QImage;
class QPainter;

// The 40-byte header of the decoded frames, laid out as a bitmap file's info header.
struct VideoFrameHeader {
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;  // negative: rows top to bottom
    WORD biPlanes = 1;
    WORD biBitCount = 32;
    DWORD biCompression = 0;  // BI_RGB
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(VideoFrameHeader) == 40);

class CVideoStream {
public:
    virtual ~CVideoStream() = default;
    virtual BOOL Open(HWND hWnd, const QString& strPath) = 0;
    virtual void Close() = 0;
    virtual HRESULT Seek(int nSeconds) = 0;
    // The frame for the song position nTime (1/100 s); 1 when a new frame is ready to show.
    virtual int SetPosition(LONGLONG nTime) = 0;
    virtual LONGLONG GetDuration() = 0;
    virtual LONGLONG GetPosition() = 0;
    // Copies the frame into a texture's level 0 (a 32-bit image written in place); 1 on success.
    virtual int DrawFrame(QImage* pTexture) = 0;
    // Copies width x height x 4 bytes; the count copied.
    virtual DWORD CopyFrameBits(BYTE* pBuffer) = 0;
    virtual BOOL BlitFrame(QPainter* pDC, const QRect& rect) = 0;
    virtual HRESULT Run() = 0;
    virtual HRESULT Stop() = 0;
    virtual BOOL IsOpen() = 0;
    virtual void GetBitmapInfoHeader(VideoFrameHeader* pHeader) = 0;
    virtual LONGLONG GetFrameTime() = 0;

    // ".wmv" gives the Windows Media stream, any other video the general one.
    static std::unique_ptr<CVideoStream> CreateForFile(const QString& strPath);
};

// The 32-bit top-down output picture shared by both streams: written when a new frame is shown,
// read by the copies; its own lock keeps a copy from seeing half of one frame and half of the next.
class CVideoFrameBitmap {
public:
    void Create(int nWidth, int nHeight);
    void Destroy();
    bool IsValid() const { return m_nWidth > 0; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Pitch() const { return m_nWidth * 4; }
    void Assign(const BYTE* pBits, size_t nBytes);
    BYTE* BeginWrite();
    void EndWrite();
    int DrawTo(QImage* pTexture);
    DWORD CopyTo(BYTE* pBuffer);
    BOOL Blit(QPainter* pDC, const QRect& rect);
    VideoFrameHeader Header() const;

private:
    std::mutex m_lock;
    std::vector<BYTE> m_bits;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
