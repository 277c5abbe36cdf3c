/*
 * Decodes on a thread of its own and passes the pictures through a ring to whoever requests a song
 * position. Open starts the thread, which sleeps until Run or Seek wakes it; DecodeThread then
 * fills the ring through OnFrame, and SetPosition drains it and converts the one picture to show
 * into m_output, which DrawFrame, CopyFrameBits and BlitFrame read. The ring and the run, backlog,
 * end, seek and stop flags change under m_queueLock. Reads and seeks of the decoder happen on the
 * decoding thread alone, so Seek just leaves a request there.
 */
#include "engines/video/ShowStream.h"

#include <chrono>
#include <cmath>

#include "shell/Log.h"

extern "C" {
#include <libavutil/frame.h>
}

CShowStream::CShowStream() = default;

CShowStream::~CShowStream()
{
    // Destroying a std::thread that is still joinable ends the program, so it is joined here
    // first.
    Close();
}

BOOL CShowStream::Open(HWND, const QString& strPath)
{
    Close();
    if (!m_decoder.Open(strPath)) {
        PrintMessage("CShowStream::Open %s: %s\n", qUtf8Printable(strPath), qUtf8Printable(m_decoder.GetLastError()));
        return 0;
    }
    m_nDuration = m_decoder.Duration100ns();
    m_nFrameDuration = m_decoder.FrameDuration100ns();
    m_nFrameCount = 0;
    // Without a count from the container it is estimated: 100,000,000 / 400,000 gives 250 frames
    // for 10 s at 25 frames a second.
    if (m_nFrameDuration > 0)
        m_nFrameCount = m_decoder.FrameCountHint() > 0 ? m_decoder.FrameCountHint() : m_nDuration / m_nFrameDuration;
    m_output.Create(m_decoder.Width(), m_decoder.Height());
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_nRead = m_nWrite = 0;
        // With m_bRunning false the new thread goes straight to waiting.
        m_bRunning = m_bBacklog = m_bStopThread = m_bDecodeEnded = m_bSeekPending = false;
    }
    m_nFrameTime = 0;
    m_nLastConverted = -1;
    m_fLastRequested = -1.0;
    m_fLastSampleTime = -1.0;
    m_nFpsFrames = 0;
    m_nFpsSecond = -1;
    m_bOpen = true;
    m_thread = std::thread([this] { DecodeThread(); });
    return 1;
}

void CShowStream::StopThread()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        // Set before Interrupt, so that DecodeThread finds the stop request when the cut-off read
        // returns, and under the lock, so that the wake-up cannot fall between the thread's check
        // and its sleep.
        m_bStopThread = true;
    }
    m_decoder.Interrupt();
    m_wake.notify_all();
    m_thread.join();
}

void CShowStream::Close()
{
    // The thread may be inside ReadFrame, so it has to be gone before the decoder closes.
    StopThread();
    ClearQueue();
    m_decoder.Close();
    m_output.Destroy();
    m_bOpen = false;
    m_nFrameTime = -1;
}

void CShowStream::ClearQueue()
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    for (auto& r : m_queue) {
        r.pPicture.reset();
        r.nLength = 0;
    }
    m_nRead = m_nWrite = 0;
}

void CShowStream::DecodeThread()
{
    std::vector<BYTE> scratch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            m_wake.wait(lock, [this] {
                return m_bStopThread || m_bSeekPending || (m_bRunning && !m_bBacklog && !m_bDecodeEnded);
            });
            if (m_bStopThread)
                break;
            if (m_bSeekPending) {
                m_bSeekPending = false;
                const double fTarget = m_fSeekTarget;
                // A seek can block on the file; without the lock SetPosition and further Seek
                // calls go on meanwhile.
                lock.unlock();
                if (!m_decoder.Seek(fTarget))
                    PrintMessage("CShowStream::Seek to %.2f s failed: %s\n", fTarget,
                                 qUtf8Printable(m_decoder.GetLastError()));
                continue;
            }
        }
        double fTime = 0;
        const auto status = m_decoder.ReadFrame(&fTime);
        if (status != CVideoDecoder::Status::Frame) {
            std::lock_guard<std::mutex> guard(m_queueLock);
            // An end met before a pending seek says nothing about the new position. Recording it
            // would undo the reset in Seek and put the thread to sleep after repositioning.
            if (m_bStopThread || m_bSeekPending)
                continue;
            if (m_decoder.EndedWithErrors())
                PrintMessage("CShowStream: the video stream ended on read errors\n");
            m_bDecodeEnded = true;
            m_changed.notify_all();
            continue;
        }
        OnFrame(fTime);
    }
}

void CShowStream::OnFrame(double fTime)
{
    m_fLastSampleTime = fTime;
    const DWORD nLength = static_cast<DWORD>(m_decoder.Width()) * m_decoder.Height() * 4;
    FrameRecord record;
    record.fTime = fTime;
    record.nLength = nLength;
    // The count of references decides when the picture is freed: a slot may be refilled while
    // SetPosition still converts its picture.
    record.pPicture.reset(m_decoder.ClonePicture(), [](AVFrame* p) { av_frame_free(&p); });
    if (!record.pPicture)
        return;
    // Frames per whole second of sample time, for the log of a slow decoder.
    const int nSecond = static_cast<int>(fTime);
    if (nSecond != m_nFpsSecond) {
        m_nFpsSecond = nSecond;
        m_nFpsFrames = 0;
    }
    ++m_nFpsFrames;

    std::lock_guard<std::mutex> guard(m_queueLock);
    if (m_bSeekPending || m_bStopThread)
        return;  // decoded before the seek: not wanted any more
    m_queue[m_nWrite] = std::move(record);
    m_nWrite = (m_nWrite + 1) & (kQueueSlots - 1);
    // Equal indexes mean an empty ring, so at most 127 of the 128 slots hold frames.
    if (m_nWrite == m_nRead)  // came round: the oldest frame was just replaced
        m_nRead = (m_nRead + 1) & (kQueueSlots - 1);
    // The pause begins at 97 queued frames (128 - 97 = 31 free) and ends at 31 waiting; the wide
    // gap avoids a stop and start on each frame.
    if (!m_bBacklog && kQueueSlots - QueuedLocked() < kLowWater)
        m_bBacklog = true;
    m_changed.notify_all();
}

int CShowStream::QueuedFrames() const
{
    std::lock_guard<std::mutex> guard(m_queueLock);
    return QueuedLocked();
}

bool CShowStream::WaitForFrames(int nFrames, int msTimeout)
{
    std::unique_lock<std::mutex> lock(m_queueLock);
    // False means the time ran out with none of the three conditions met.
    return m_changed.wait_for(lock, std::chrono::milliseconds(msTimeout),
                              [&] { return QueuedLocked() >= nFrames || m_bBacklog || m_bDecodeEnded; });
}

int CShowStream::SetPosition(LONGLONG nTime)
{
    if (!m_bOpen)
        return 0;
    // nTime counts 1/100 s: 250 becomes 2.5 s here and 2500 ms in the comparison with
    // m_nFrameTime.
    const double fSeconds = nTime * 10 / 1000.0;
    if (fSeconds == m_fLastRequested)
        return 0;
    m_fLastRequested = fSeconds;
    std::unique_lock<std::mutex> lock(m_queueLock);
    auto resume = [this] {
        if (m_bBacklog && QueuedLocked() < kLowWater) {
            m_bBacklog = false;
            m_wake.notify_all();
        }
    };
    resume();
    if (QueuedLocked() == 0 || m_nFrameTime.load() >= nTime * 10)
        return 0;
    FrameRecord removed;
    bool bRemoved = false;
    const FrameRecord* pShow = nullptr;
    while (m_nRead != m_nWrite) {
        FrameRecord& r = m_queue[m_nRead];
        // The frame that ends the loop stays in the ring and is removed once a later request has
        // passed it.
        if (r.fTime < fSeconds) {
            removed = std::move(r);
            bRemoved = true;
            m_nRead = (m_nRead + 1) & (kQueueSlots - 1);
            continue;
        }
        pShow = &r;
        break;
    }
    // Draining may have brought the queue below the mark; start the decoder now, not a tick later.
    resume();
    // If every queued frame is older than the request, the newest of them is shown.
    if (!pShow && bRemoved)
        pShow = &removed;
    if (!pShow)
        return 0;
    // The conversion runs outside the queue's lock; the reference keeps the picture alive.
    const std::shared_ptr<AVFrame> pPicture = pShow->pPicture;
    // Copied before unlocking, because the decoding thread may then refill the slot that pShow
    // points to.
    const double fTime = pShow->fTime;
    lock.unlock();
    BYTE* pBits = m_output.BeginWrite();
    const bool bConverted = m_converter.Convert(pPicture.get(), m_output.Width(), m_output.Height(), pBits,
                                                m_output.Pitch());
    m_output.EndWrite();
    if (!bConverted)
        return 0;
    m_nFrameTime = static_cast<LONGLONG>(std::llround(fTime * 1000));
    return 1;
}

HRESULT CShowStream::Seek(int nSeconds)
{
    if (!m_bOpen)
        return E_POINTER;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_bSeekPending = true;
        m_fSeekTarget = nSeconds;
        m_bBacklog = false;
        m_bDecodeEnded = false;
        // A seek starts decoding even without Run, or after Stop.
        m_bRunning = true;
        for (auto& r : m_queue) {
            r.pPicture.reset();
            r.nLength = 0;
        }
        m_nRead = m_nWrite = 0;
    }
    m_wake.notify_all();
    // After a jump from 60 s back to 10 s, the old 60000 ms would make SetPosition turn down
    // requests until the song reached 60 s again.
    m_nFrameTime = 0;
    m_nLastConverted = -1;
    m_fLastRequested = -1.0;
    return 1;
}

LONGLONG CShowStream::GetDuration()
{
    if (m_nFrameDuration > 0 && m_nFrameCount > 0)
        return m_nFrameDuration * m_nFrameCount / 10000000;
    return m_nDuration / 10000000;
}

LONGLONG CShowStream::GetPosition()
{
    // The -1 of a closed stream reads as position 0; 2500 ms gives 250.
    const LONGLONG n = m_nFrameTime.load();
    return n < 0 ? 0 : n / 10;
}

int CShowStream::DrawFrame(QImage* pTexture)
{
    if (!m_output.IsValid() || !pTexture)
        return 0;
    m_nLastConverted = m_nFrameTime.load();
    return m_output.DrawTo(pTexture);
}

DWORD CShowStream::CopyFrameBits(BYTE* pBuffer)
{
    if (!m_output.IsValid() || !pBuffer)
        return 0;
    m_nLastConverted = m_nFrameTime.load();
    return m_output.CopyTo(pBuffer);
}

BOOL CShowStream::BlitFrame(QPainter* pDC, const QRect& rect)
{
    return m_output.IsValid() ? m_output.Blit(pDC, rect) : FALSE;
}

HRESULT CShowStream::Run()
{
    if (!m_bOpen)
        return E_POINTER;
    {
        std::lock_guard<std::mutex> guard(m_queueLock);
        m_bRunning = true;
    }
    m_wake.notify_all();
    return S_OK;
}

HRESULT CShowStream::Stop()
{
    if (!m_bOpen)
        return E_POINTER;
    // No wake-up is needed: the thread finishes the frame in hand and sees the flag at its next
    // wait. Frames already queued can still be shown.
    std::lock_guard<std::mutex> guard(m_queueLock);
    m_bRunning = false;
    return S_OK;
}

void CShowStream::GetBitmapInfoHeader(VideoFrameHeader* pHeader)
{
    if (pHeader)
        *pHeader = m_output.Header();
}
