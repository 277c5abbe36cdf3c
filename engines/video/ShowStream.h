#pragma once
// The general video stream: a decoding thread runs ahead of the song without a clock and keeps up to
// 128 converted frames with their times in a queue; it pauses when fewer than 32 slots are free and
// the position requests start it again once fewer than 32 frames wait. A request takes the first
// queued frame at or after the song position and drops the older ones.
#include <array>
#include <condition_variable>
#include <thread>

#include "engines/video/VideoDecoder.h"
#include "engines/video/VideoStream.h"

class CShowStream : public CVideoStream {
public:
    static constexpr int kQueueSlots = 128;
    static constexpr int kLowWater = 32;

    CShowStream();
    ~CShowStream() override;

    BOOL Open(HWND hWnd, const QString& strPath) override;
    void Close() override;
    HRESULT Seek(int nSeconds) override;
    int SetPosition(LONGLONG nTime) override;
    // Frame duration x frame count, in whole seconds.
    LONGLONG GetDuration() override;
    // The shown frame's time in 1/100 s.
    LONGLONG GetPosition() override;
    int DrawFrame(QImage* pTexture) override;
    DWORD CopyFrameBits(BYTE* pBuffer) override;
    BOOL BlitFrame(QPainter* pDC, const QRect& rect) override;
    HRESULT Run() override;
    HRESULT Stop() override;
    BOOL IsOpen() override { return m_bOpen; }
    void GetBitmapInfoHeader(VideoFrameHeader* pHeader) override;
    // The shown frame's time in milliseconds (-1 before open).
    LONGLONG GetFrameTime() override { return m_nFrameTime; }

    // For the look tool and tests.
    int QueuedFrames() const;
    bool IsBacklogged() const { return m_bBacklog; }
    bool DecodingEnded() const { return m_bDecodeEnded; }
    LONGLONG GetFrameCount() const { return m_nFrameCount; }
    LONGLONG GetFrameDuration100ns() const { return m_nFrameDuration; }
    int GetFramesInSecond() const { return m_nFpsFrames; }
    // Blocks until the decoder has paused, ended or queued nFrames (a test or tool helper).
    bool WaitForFrames(int nFrames, int msTimeout);

private:
    // A queued frame holds the decoded picture; only the one that is shown is converted to 32 bits.
    struct FrameRecord {
        double fTime = 0;
        DWORD nLength = 0;
        std::shared_ptr<AVFrame> pPicture;
    };
    void DecodeThread();
    void StopThread();
    void ClearQueue();
    void OnFrame(double fTime);
    int QueuedLocked() const { return (m_nWrite - m_nRead) & (kQueueSlots - 1); }

    CVideoDecoder m_decoder;
    bool m_bOpen = false;
    LONGLONG m_nDuration = 0;       // 100 ns
    LONGLONG m_nFrameDuration = 0;  // 100 ns
    LONGLONG m_nFrameCount = 0;

    mutable std::mutex m_queueLock;
    std::condition_variable m_wake;     // to the decoding thread: run, seek or stop
    std::condition_variable m_changed;  // from it: a frame queued, paused or ended
    std::array<FrameRecord, kQueueSlots> m_queue;
    int m_nRead = 0;
    int m_nWrite = 0;
    bool m_bRunning = false;  // the graph runs (Run/Seek) until Stop
    bool m_bBacklog = false;  // paused with the queue nearly full
    bool m_bStopThread = false;
    bool m_bDecodeEnded = false;
    bool m_bSeekPending = false;
    double m_fSeekTarget = 0;
    std::thread m_thread;

    std::atomic<LONGLONG> m_nFrameTime{-1};  // ms
    // Written by the timer thread, the user-interface thread's seeks and the decoding thread.
    std::atomic<LONGLONG> m_nLastConverted{-1};
    std::atomic<double> m_fLastRequested{-1.0};
    std::atomic<double> m_fLastSampleTime{-1.0};
    std::atomic<int> m_nFpsFrames{0};
    int m_nFpsSecond = -1;

    CVideoFrameBitmap m_output;
    CVideoFrameConverter m_converter;  // used by SetPosition's thread only
};
