#pragma once
// Video frames captured into memory, live from a camera (the singer camera layer of the karaoke
// screen) or from a video or picture file (still frames for thumbnails, and durations for lists).
// A capture thread stands in for the capture graph: it hands every frame to the callback object,
// which keeps the newest one; the render step copies it into a texture on demand.
#include <QImage>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engines/capture/CameraDevices.h"
#include "engines/video/VideoStream.h"
#include "platform/WinTypes.h"

class CVideoDecoder;

// The frame receiver of the capture thread.
class CFakeCallback {
public:
    // One frame of the stream: its time in seconds and its bytes (width x height x bit count / 8).
    HRESULT SampleCB(double fSampleTime, const BYTE* pData, DWORD nLength);
    HRESULT BufferCB(double, BYTE*, long) { return 0; }

    std::atomic<bool> m_bCopying{false};
    std::vector<BYTE> m_frame;
    std::atomic<LONGLONG> m_nSampleTime{-1};  // 1/100 s
    VideoFrameHeader m_header;
    std::function<void()> m_fnEvent;  // signalled after each frame
    std::mutex m_lock;                // held while the frame is replaced or read
    std::atomic<bool> m_bHaveFrame{false};
};

class CFrameGrabber {
public:
    CFrameGrabber();
    virtual ~CFrameGrabber();
    CFrameGrabber(const CFrameGrabber&) = delete;
    CFrameGrabber& operator=(const CFrameGrabber&) = delete;

    // 0 (S_OK) on success, E_FAIL otherwise.
    HRESULT OpenFile(const QString& strPath);
    // 1 on success, 0 otherwise.
    int OpenCaptureDevice(int nDevice, int nInput);
    HRESULT Run();
    // 0 without a frame or texture, E_FAIL before the first frame, 1 when copied.
    HRESULT CopyToTexture(QImage* pTexture);
    HRESULT SetVolume(double fFraction);
    // 1/100 s; 0 without a stream or a known length.
    LONGLONG GetDuration();
    int SetPosition(LONGLONG nTime);

    bool IsRunning() const { return m_bRunning; }
    bool IsFrameConsumed() const { return m_bFrameConsumed; }
    double GetVolume() const { return m_fVolume; }
    CFakeCallback* Callback() const { return m_pCallback.get(); }
    // Waits for the first frame after open or seek (tests and still-frame readers).
    bool WaitForFrame(int msTimeout);

private:
    void Teardown();
    bool StartStream(const QString& strUrl, const char* szFormat, int nInput, bool bCamera);
    void CaptureThread();

    std::unique_ptr<CFakeCallback> m_pCallback;
    std::unique_ptr<CVideoDecoder> m_pDecoder;
    std::thread m_thread;
    std::mutex m_streamLock;  // the decoder between the capture thread and seeks
    std::atomic<bool> m_bStop{false};
    bool m_bRunning = false;
    bool m_bCamera = false;
    std::atomic<bool> m_bFrameConsumed{false};
    LONGLONG m_nLastPosition = -1;
    double m_fVolume = 0.5;
    std::atomic<double> m_fSeekTo{-1};
    std::mutex m_waitLock;
    std::condition_variable m_frameArrived;
};
