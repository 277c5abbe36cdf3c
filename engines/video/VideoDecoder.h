#pragma once
// The picture of a video file through FFmpeg: frames one after another with their time in seconds from
// the start of the stream, converted on request to 32-bit rows top to bottom (B, G, R, X bytes, as a
// 32-bit bitmap section holds them). What the file says is not trusted: a read that keeps failing, or
// a run of packets that decode to nothing, ends the stream instead of looping.
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwsContext;
struct AVInputFormat;
struct AVDictionary;

// Conversion of decoded pictures to 32-bit rows at a fixed size (the picture may change size inside a
// stream; every one is scaled to the size given). One converter per thread.
class CVideoFrameConverter {
public:
    CVideoFrameConverter() = default;
    ~CVideoFrameConverter();
    CVideoFrameConverter(const CVideoFrameConverter&) = delete;
    CVideoFrameConverter& operator=(const CVideoFrameConverter&) = delete;
    bool Convert(const AVFrame* pFrame, int nWidth, int nHeight, BYTE* pDest, int nPitch);

private:
    SwsContext* m_pSws = nullptr;
};

class CVideoDecoder {
public:
    enum class Status { Frame, End, Error };
    static constexpr int kMaxReadRetries = 8;
    static constexpr int kMaxBadPackets = 300;

    CVideoDecoder();
    ~CVideoDecoder();
    CVideoDecoder(const CVideoDecoder&) = delete;
    CVideoDecoder& operator=(const CVideoDecoder&) = delete;

    // A file; or, with a format name ("v4l2", "lavfi"), an input device with its options (the
    // dictionary is consumed). nWantWidth/nWantHeight > 0 set the size frames are converted to.
    bool Open(const QString& strPath, const char* szFormat = nullptr, AVDictionary** ppOptions = nullptr,
              int nWantWidth = 0, int nWantHeight = 0);
    void Close();
    bool IsOpen() const { return m_pFormat != nullptr; }

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // 100 ns a frame from the stream's frame rate, 0 when unknown.
    LONGLONG FrameDuration100ns() const { return m_nFrameDuration; }
    // Duration in 100 ns, 0 when the file gives none.
    LONGLONG Duration100ns() const { return m_nDuration; }
    // The stream's own frame count, 0 when the container does not say.
    LONGLONG FrameCountHint() const { return m_nFrameCount; }
    bool HasAudio() const { return m_bHasAudio; }
    QString GetLastError() const { return m_strError; }
    bool EndedWithErrors() const { return m_bErrorEnd; }

    // Decodes the next picture; its time in seconds is returned through pfTime.
    Status ReadFrame(double* pfTime);
    // The last picture read, as Width() x Height() x 4 bytes; false without a picture.
    bool ConvertFrame(BYTE* pDest, int nPitch);
    // A reference to the last picture read (freed with av_frame_free), for converting it later.
    AVFrame* ClonePicture() const;
    // Repositions to the frame at or before fSeconds; frames before the target are then skipped.
    bool Seek(double fSeconds);

    void Interrupt() { m_bInterrupt.store(true); }
    void ClearInterrupt() { m_bInterrupt.store(false); }

private:
    int ReceiveFrame(double* pfTime);
    static int InterruptCallback(void* pOpaque);

    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pCodec = nullptr;
    AVPacket* m_pPacket = nullptr;
    AVFrame* m_pFrame = nullptr;
    CVideoFrameConverter m_converter;
    int m_nStream = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    LONGLONG m_nFrameDuration = 0;
    LONGLONG m_nDuration = 0;
    LONGLONG m_nFrameCount = 0;
    std::int64_t m_nStartPts = 0;
    double m_fTimeBase = 0;
    double m_fLastTime = -1;
    double m_fSkipBefore = -1;
    bool m_bHasAudio = false;
    bool m_bHavePicture = false;
    bool m_bFlushed = false;
    bool m_bEnded = false;
    bool m_bErrorEnd = false;
    QString m_strError;
    std::atomic<bool> m_bInterrupt{false};
};
