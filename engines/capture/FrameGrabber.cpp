/*
 * Decodes a camera or file on a capture thread and keeps the newest picture for other threads to
 * copy. Opening creates the decoder and the callback, Run starts the thread, and Teardown ends it
 * before either object is freed. The thread passes frames to SampleCB at the pace of their time
 * stamps; WaitForFrame waits for one and CopyToTexture copies it. m_streamLock keeps decoding and
 * handover apart from SetPosition, the callback's m_lock protects the pixels, and a seek request
 * travels through m_fSeekTo, where -1 means none.
 */
#include "engines/capture/FrameGrabber.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <chrono>
#include <cstring>

#include "engines/video/VideoDecoder.h"
#include "shell/Log.h"

HRESULT CFakeCallback::SampleCB(double fSampleTime, const BYTE* pData, DWORD nLength)
{
    // Seconds become hundredths: 2.5 gives 250. The time is kept even when no data comes with it.
    m_nSampleTime = static_cast<LONGLONG>(fSampleTime * 100);
    if (!pData)
        return 0;
    // A 640 x 480 picture of 32 bits takes 4 * 640 * 480 = 1228800 bytes. The height may be
    // negative, hence the absolute value.
    const size_t nSize = static_cast<size_t>(m_header.biBitCount / 8) * static_cast<size_t>(m_header.biWidth) *
                         static_cast<size_t>(std::abs(m_header.biHeight));
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_frame.size() < nSize) {
            try {
                m_frame.assign(nSize, 0);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
        }
        m_bCopying = true;
        // Bounded by both sizes; a sample shorter than the picture leaves the rest of the earlier
        // contents in place.
        std::memcpy(m_frame.data(), pData, std::min<size_t>(nSize, nLength));
        m_bCopying = false;
        m_bHaveFrame = true;
    }
    // Called after m_lock is released, so the receiver of the event can lock the frame itself.
    if (m_fnEvent)
        m_fnEvent();
    return 0;
}

CFrameGrabber::CFrameGrabber() = default;

CFrameGrabber::~CFrameGrabber()
{
    Teardown();
}

// The order matters: the stop flag and Interrupt come before the join because the thread may be
// inside a read, and the decoder and callback are freed only after the join because the thread
// uses both.
void CFrameGrabber::Teardown()
{
    m_bFrameConsumed = false;
    m_bStop = true;
    if (m_pDecoder)
        m_pDecoder->Interrupt();
    if (m_thread.joinable())
        m_thread.join();
    m_bRunning = false;
    m_pDecoder.reset();
    m_pCallback.reset();
    // Drops a seek that was still waiting, which would otherwise be applied to the next stream.
    m_fSeekTo = -1;
}

bool CFrameGrabber::StartStream(const QString& strUrl, const char* szFormat, int nInput, bool bCamera)
{
    m_pDecoder = std::make_unique<CVideoDecoder>();
    AVDictionary* pOptions = nullptr;
    if (szFormat && std::strcmp(szFormat, "v4l2") == 0 && nInput > 0)
        av_dict_set_int(&pOptions, "channel", nInput, 0);  // the analogue input to route
    bool bOpen = m_pDecoder->Open(strUrl, szFormat, &pOptions);
    // av_dict_free also sets the pointer to null, so the second attempt below starts with an empty
    // dictionary.
    av_dict_free(&pOptions);
    // Both dimensions must be smaller: 320 x 240 is tried again, 640 x 360 is not.
    if (bOpen && bCamera && szFormat && std::strcmp(szFormat, "v4l2") == 0 && m_pDecoder->Width() < 640 &&
        m_pDecoder->Height() < 480) {
        // A camera that starts below 640 x 480 is asked for that size; one that refuses keeps its own.
        auto pLarger = std::make_unique<CVideoDecoder>();
        av_dict_set(&pOptions, "video_size", "640x480", 0);
        if (nInput > 0)
            av_dict_set_int(&pOptions, "channel", nInput, 0);
        // The first decoder lets go of the device before the second one opens it.
        m_pDecoder->Close();
        if (pLarger->Open(strUrl, szFormat, &pOptions))
            m_pDecoder = std::move(pLarger);
        else
            bOpen = m_pDecoder->Open(strUrl, szFormat);
        av_dict_free(&pOptions);
    }
    if (!bOpen) {
        PrintMessage("CFrameGrabber: cannot open %s: %s\n", qUtf8Printable(strUrl),
                     qUtf8Printable(m_pDecoder->GetLastError()));
        m_pDecoder.reset();
        return false;
    }
    m_pCallback = std::make_unique<CFakeCallback>();
    m_pCallback->m_header.biWidth = m_pDecoder->Width();
    m_pCallback->m_header.biHeight = -m_pDecoder->Height();  // rows top to bottom
    m_pCallback->m_header.biBitCount = 32;
    m_pCallback->m_header.biSizeImage = static_cast<DWORD>(m_pDecoder->Width()) * m_pDecoder->Height() * 4;
    // Taking m_waitLock before the signal means a waiter cannot miss it between testing
    // m_bHaveFrame and falling asleep.
    m_pCallback->m_fnEvent = [this] {
        std::lock_guard<std::mutex> guard(m_waitLock);
        m_frameArrived.notify_all();
    };
    m_bCamera = bCamera;
    m_bFrameConsumed = false;
    m_bStop = false;
    return true;
}

HRESULT CFrameGrabber::OpenFile(const QString& strPath)
{
    Teardown();
    if (!StartStream(strPath, nullptr, 0, false))
        return E_FAIL;
    // Has to follow StartStream, since SetVolume refuses without a decoder.
    SetVolume(0);  // a file's own sound is never heard here
    return S_OK;
}

int CFrameGrabber::OpenCaptureDevice(int nDevice, int nInput)
{
    Teardown();
    CameraDevice device;
    if (!FindWebcamFilter(nDevice, &device)) {
        PrintMessage("CFrameGrabber: no camera %d\n", nDevice);
        return 0;
    }
    // Held in a local variable because the pointer from constData must stay valid throughout
    // StartStream.
    const QByteArray format = device.strFormat.toUtf8();
    return StartStream(device.strUrl, format.isEmpty() ? nullptr : format.constData(), nInput, true) ? 1 : 0;
}

// A second call starts no second thread. The thread outlives the end of the stream, waiting for a
// seek, and ends only when m_bStop is set.
HRESULT CFrameGrabber::Run()
{
    if (!m_pDecoder)
        return E_POINTER;
    if (!m_thread.joinable()) {
        m_bStop = false;
        m_thread = std::thread([this] { CaptureThread(); });
    }
    m_bRunning = true;
    return S_OK;
}

void CFrameGrabber::CaptureThread()
{
    using clock = std::chrono::steady_clock;
    const int nWidth = m_pDecoder->Width();
    const int nHeight = m_pDecoder->Height();
    std::vector<BYTE> frame(static_cast<size_t>(nWidth) * nHeight * 4);
    auto tStart = clock::now();
    double fFirst = -1;
    while (!m_bStop) {
        double fTime = 0;
        CVideoDecoder::Status status;
        {
            std::lock_guard<std::mutex> guard(m_streamLock);
            // exchange fetches and clears the request in one step, so a newer one that arrives
            // afterwards is kept for the next round.
            const double fSeek = m_fSeekTo.exchange(-1);
            if (fSeek >= 0) {
                m_pDecoder->Seek(fSeek);
                // Restarts the pacing, so the first frame after the seek is due at once.
                fFirst = -1;
            }
            status = m_pDecoder->ReadFrame(&fTime);
            if (status == CVideoDecoder::Status::Frame && !m_pDecoder->ConvertFrame(frame.data(), nWidth * 4))
                continue;
        }
        if (status != CVideoDecoder::Status::Frame) {
            if (m_pDecoder->EndedWithErrors())
                PrintMessage("CFrameGrabber: the stream ended on read errors\n");
            // The last frame stays; wait for a seek or the end.
            while (!m_bStop && m_fSeekTo.load() < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Frames are handed on at their own pace, as a running graph delivers them.
        if (fFirst < 0) {
            fFirst = fTime;
            tStart = clock::now();
        }
        // With a first frame at 2.0 s, one stamped 2.5 s is due half a second after tStart.
        const auto tDue = tStart + std::chrono::microseconds(static_cast<long long>((fTime - fFirst) * 1e6));
        // Sleeps of at most 10 ms let a stop or a seek cut the wait short.
        while (!m_bStop && clock::now() < tDue && m_fSeekTo.load() < 0)
            std::this_thread::sleep_for(std::min<clock::duration>(tDue - clock::now(), std::chrono::milliseconds(10)));
        if (m_bStop)
            break;
        // SetPosition clears m_bHaveFrame and stores its request under this same lock, so neither
        // can fall between the test below and the handover.
        std::lock_guard<std::mutex> guard(m_streamLock);
        if (m_fSeekTo.load() < 0)  // a frame from before a seek is not handed on
            m_pCallback->SampleCB(fTime, frame.data(), static_cast<DWORD>(frame.size()));
    }
}

// Returns at once if a frame is already there, and false on a timeout or before a stream is open.
bool CFrameGrabber::WaitForFrame(int msTimeout)
{
    if (!m_pCallback)
        return false;
    std::unique_lock<std::mutex> lock(m_waitLock);
    return m_frameArrived.wait_for(lock, std::chrono::milliseconds(msTimeout),
                                   [this] { return m_pCallback->m_bHaveFrame.load(); });
}

HRESULT CFrameGrabber::CopyToTexture(QImage* pTexture)
{
    if (!m_pCallback || !pTexture || pTexture->isNull() || pTexture->depth() != 32)
        return 0;
    if (!m_pCallback->m_bHaveFrame)
        return E_FAIL;
    // Keeps SampleCB from replacing the picture halfway through the copy.
    std::lock_guard<std::mutex> guard(m_pCallback->m_lock);
    const VideoFrameHeader& h = m_pCallback->m_header;
    // No scaling: only the top left area that both share is copied. A 640 x 480 frame into a 320 x
    // 240 texture gives 240 rows of 1280 bytes.
    const int nRows = std::min(std::abs(static_cast<int>(h.biHeight)), pTexture->height());
    const size_t nRowBytes = static_cast<size_t>(std::min(static_cast<int>(h.biWidth), pTexture->width())) * 4;
    // Source rows advance by the frame's own width, whatever the width of the texture.
    const size_t nPitch = static_cast<size_t>(h.biWidth) * 4;
    const int nFrameRows = std::abs(static_cast<int>(h.biHeight));
    for (int y = 0; y < nRows; ++y) {
        // A bottom-up frame (positive height) is copied from its last row upwards.
        const int nSource = h.biHeight > 0 ? nFrameRows - 1 - y : y;
        std::memcpy(pTexture->scanLine(y), m_pCallback->m_frame.data() + nSource * nPitch, nRowBytes);
    }
    m_bFrameConsumed = true;
    return 1;
}

HRESULT CFrameGrabber::SetVolume(double fFraction)
{
    if (!m_pDecoder)
        return E_ABORT;
    m_fVolume = fFraction;
    return S_OK;
}

LONGLONG CFrameGrabber::GetDuration()
{
    if (!m_pDecoder)
        return 0;
    // From units of 100 ns to hundredths of a second: ten seconds are 100000000 units and give
    // 1000.
    return m_pDecoder->Duration100ns() / 100000;
}

// nTime is in hundredths, so 250 seeks to 2.5 s. While the thread exists the seek is left to it;
// otherwise the decoder is moved directly.
int CFrameGrabber::SetPosition(LONGLONG nTime)
{
    if (!m_pDecoder)
        return 0;
    std::lock_guard<std::mutex> guard(m_streamLock);
    if (m_pCallback)
        m_pCallback->m_bHaveFrame = false;
    if (m_thread.joinable())
        m_fSeekTo = nTime / 100.0;
    else
        m_pDecoder->Seek(nTime / 100.0);
    m_nLastPosition = -1;
    return 1;
}
