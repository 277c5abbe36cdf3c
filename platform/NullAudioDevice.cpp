#include "platform/NullAudioDevice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace platform {

namespace {
class NullBuffer;
}

struct NullAudioDevice::State {
    std::mutex lock;
    std::vector<NullBuffer*> buffers;
    OutputTap fnTap;
    CaptureSource fnSource;
    std::condition_variable wake;
    bool bStop = false;
    std::atomic<unsigned> nPlays{0};  // counts Play calls, so a resting clock notices one
};

namespace {
class NullBuffer : public AudioBuffer {
public:
    NullBuffer(std::shared_ptr<NullAudioDevice::State> pState, const WAVEFORMATEX& wfx, DWORD nBytes, bool bCapture)
        : AudioBuffer(wfx, nBytes, bCapture), m_pState(std::move(pState))
    {
        std::lock_guard<std::mutex> guard(m_pState->lock);
        m_pState->buffers.push_back(this);
    }
    ~NullBuffer() override
    {
        std::lock_guard<std::mutex> guard(m_pState->lock);
        auto& v = m_pState->buffers;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }

    // Called with the state's lock held.
    void Advance(ULONGLONG nMicros, std::vector<BYTE>& scratch)
    {
        DWORD dwStatus = 0;
        GetStatus(&dwStatus);
        if (!(dwStatus & kAudioStatusPlaying)) {
            return;
        }
        m_nMicros += nMicros;
        const WAVEFORMATEX& f = GetFormat();
        const ULONGLONG nDue = m_nMicros * f.nSamplesPerSec / 1000000;
        const DWORD nAlign = std::max<DWORD>(f.nBlockAlign, 1);
        while (m_nFrames < nDue) {
            const ULONGLONG nFrames = std::min<ULONGLONG>(nDue - m_nFrames, std::max<DWORD>(GetSize() / nAlign / 4, 1));
            const DWORD nBytes = static_cast<DWORD>(nFrames * nAlign);
            scratch.resize(nBytes);
            if (IsCapture()) {
                if (m_pState->fnSource)
                    m_pState->fnSource(f, scratch.data(), nBytes);
                else
                    std::memset(scratch.data(), f.wBitsPerSample == 8 ? 0x80 : 0, nBytes);
                Capture(scratch.data(), nBytes);
            } else {
                // A buffer that stops within the period hands over what it played, and no more.
                const DWORD nPlayed = Render(scratch.data(), nBytes);
                if (m_pState->fnTap && nPlayed > 0)
                    m_pState->fnTap(this, scratch.data(), nPlayed);
                if (nPlayed < nBytes)
                    break;
            }
            m_nFrames += nFrames;
        }
    }

protected:
    HRESULT OnPlay() override
    {
        // The clock starts at play, so the first period counts from here.
        m_nMicros = 0;
        m_nFrames = 0;
        ++m_pState->nPlays;
        m_pState->wake.notify_all();
        return S_OK;
    }

private:
    std::shared_ptr<NullAudioDevice::State> m_pState;
    ULONGLONG m_nMicros = 0;
    ULONGLONG m_nFrames = 0;
};
}  // namespace

NullAudioDevice::NullAudioDevice(bool bRealTime) : m_pState(std::make_shared<State>()), m_bRealTime(bRealTime)
{
    if (m_bRealTime)
        m_thread = std::thread([this] { RealTimeLoop(); });
}

NullAudioDevice::~NullAudioDevice()
{
    {
        std::lock_guard<std::mutex> guard(m_pState->lock);
        m_pState->bStop = true;
    }
    m_pState->wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

HRESULT NullAudioDevice::CreateBuffer(const WAVEFORMATEX& wfx, DWORD nBytes, std::unique_ptr<AudioBuffer>* ppBuffer)
{
    if (!ppBuffer)
        return E_POINTER;
    if (nBytes == 0 || wfx.nBlockAlign == 0 || wfx.nSamplesPerSec == 0)
        return E_INVALIDARG;
    *ppBuffer = std::make_unique<NullBuffer>(m_pState, wfx, nBytes, false);
    return S_OK;
}

HRESULT NullAudioDevice::CreateCaptureBuffer(const WAVEFORMATEX& wfx, DWORD nBytes,
                                             std::unique_ptr<AudioBuffer>* ppBuffer)
{
    if (!ppBuffer)
        return E_POINTER;
    if (!m_bCapture)
        return CO_E_NOTINITIALIZED;
    if (nBytes == 0 || wfx.nBlockAlign == 0 || wfx.nSamplesPerSec == 0)
        return E_INVALIDARG;
    *ppBuffer = std::make_unique<NullBuffer>(m_pState, wfx, nBytes, true);
    return S_OK;
}

void NullAudioDevice::AdvanceMicroseconds(ULONGLONG nMicros)
{
    // Notifications are delivered under the device lock so no buffer can go away meanwhile; their
    // receivers only signal events and must not create or free buffers.
    std::lock_guard<std::mutex> guard(m_pState->lock);
    std::vector<BYTE> scratch;
    for (NullBuffer* p : m_pState->buffers)
        p->Advance(nMicros, scratch);
    for (NullBuffer* p : m_pState->buffers)
        p->DeliverNotifications();
}

void NullAudioDevice::SetOutputTap(OutputTap fnTap)
{
    std::lock_guard<std::mutex> guard(m_pState->lock);
    m_pState->fnTap = std::move(fnTap);
}

void NullAudioDevice::SetCaptureSource(CaptureSource fnSource)
{
    std::lock_guard<std::mutex> guard(m_pState->lock);
    m_pState->fnSource = std::move(fnSource);
}

void NullAudioDevice::RealTimeLoop()
{
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    std::vector<BYTE> scratch;  // kept across periods: a playing clock allocates nothing per period
    std::unique_lock<std::mutex> lock(m_pState->lock);
    while (!m_pState->bStop) {
        // With nothing playing the clock rests until a buffer plays (the 200 ms only bound a missed wake).
        const bool bPlaying = std::any_of(m_pState->buffers.begin(), m_pState->buffers.end(), [](NullBuffer* p) {
            DWORD dwStatus = 0;
            p->GetStatus(&dwStatus);
            return (dwStatus & kAudioStatusPlaying) != 0;
        });
        if (bPlaying) {
            // A sound card's period: the 10 ms sound timer finds each period's notifications waiting.
            m_pState->wake.wait_for(lock, std::chrono::milliseconds(10));
        } else {
            const unsigned nPlays = m_pState->nPlays.load();
            m_pState->wake.wait_for(lock, std::chrono::milliseconds(200),
                                    [&] { return m_pState->bStop || m_pState->nPlays.load() != nPlays; });
            // A buffer's clock starts at its play: the rest before it is no time played.
            last = clock::now();
        }
        if (m_pState->bStop)
            break;
        const auto now = clock::now();
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
        last = now;
        for (NullBuffer* p : m_pState->buffers)
            p->Advance(static_cast<ULONGLONG>(us), scratch);
        // Notifications for real-time mode are delivered under the lock, so no buffer can vanish;
        // receivers must not create or free buffers from them.
        for (NullBuffer* p : m_pState->buffers)
            p->DeliverNotifications();
    }
}

}  // namespace platform
