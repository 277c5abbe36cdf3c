#include "platform/PortAudioDevice.h"

#include <portaudio.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>

#include "platform/LogSink.h"

namespace platform {

namespace {

// PortAudio counts its own initialisations; each device holds one.
bool InitPortAudio()
{
    const PaError err = Pa_Initialize();
    if (err != paNoError) {
        LogLine("ERROR PortAudio: %s\n", Pa_GetErrorText(err));
        return false;
    }
    return true;
}

QStringList ListDevices(bool bInput)
{
    QStringList names;
    if (!InitPortAudio())
        return names;
    const int n = Pa_GetDeviceCount();
    for (int i = 0; i < n; ++i) {
        const PaDeviceInfo* p = Pa_GetDeviceInfo(i);
        if (p && (bInput ? p->maxInputChannels : p->maxOutputChannels) > 0)
            names << QString::fromUtf8(p->name);
    }
    Pa_Terminate();
    return names;
}

int FindDevice(const QString& strName, bool bInput)
{
    const int n = Pa_GetDeviceCount();
    if (!strName.isEmpty()) {
        // Exact name first, then the first device whose name contains the text.
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < n; ++i) {
                const PaDeviceInfo* p = Pa_GetDeviceInfo(i);
                if (!p || (bInput ? p->maxInputChannels : p->maxOutputChannels) <= 0)
                    continue;
                const QString s = QString::fromUtf8(p->name);
                if (pass == 0 ? s == strName : s.contains(strName, Qt::CaseInsensitive))
                    return i;
            }
        }
        LogLine("Sound device \"%s\" not found, using the default\n", strName.toUtf8().constData());
    }
    return bInput ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
}

class PaBuffer : public AudioBuffer {
public:
    PaBuffer(std::shared_ptr<PortAudioDevice::Shared> pShared, const WAVEFORMATEX& wfx, DWORD nBytes, bool bCapture)
        : AudioBuffer(wfx, nBytes, bCapture), m_pShared(std::move(pShared))
    {
    }
    ~PaBuffer() override;

    HRESULT OpenStream(int nDevice)
    {
        const WAVEFORMATEX& f = GetFormat();
        PaStreamParameters params{};
        params.device = nDevice;
        params.channelCount = f.nChannels;
        params.sampleFormat = f.wBitsPerSample == 8 ? paUInt8 : paInt16;
        const PaDeviceInfo* pInfo = Pa_GetDeviceInfo(nDevice);
        params.suggestedLatency = pInfo ? (IsCapture() ? pInfo->defaultLowInputLatency : pInfo->defaultLowOutputLatency)
                                        : 0.05;
        PaError err = Pa_OpenStream(&m_pStream, IsCapture() ? &params : nullptr, IsCapture() ? nullptr : &params,
                                    f.nSamplesPerSec, paFramesPerBufferUnspecified, paNoFlag, &PaBuffer::Callback,
                                    this);
        if (err != paNoError) {
            LogLine("ERROR PortAudio open stream (%u Hz, %u channels): %s\n", static_cast<unsigned>(f.nSamplesPerSec),
                    static_cast<unsigned>(f.nChannels), Pa_GetErrorText(err));
            m_pStream = nullptr;
            return E_FAIL;
        }
        err = Pa_StartStream(m_pStream);
        if (err != paNoError) {
            LogLine("ERROR PortAudio start stream: %s\n", Pa_GetErrorText(err));
            Pa_CloseStream(m_pStream);
            m_pStream = nullptr;
            return E_FAIL;
        }
        return S_OK;
    }

private:
    static int Callback(const void* pIn, void* pOut, unsigned long nFrames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* pUser)
    {
        auto* self = static_cast<PaBuffer*>(pUser);
        const DWORD nBytes = static_cast<DWORD>(nFrames) * self->GetFormat().nBlockAlign;
        if (self->IsCapture()) {
            if (pIn)
                self->Capture(static_cast<const BYTE*>(pIn), nBytes);
        } else if (pOut) {
            self->Render(static_cast<BYTE*>(pOut), nBytes);
        }
        return paContinue;
    }

    std::shared_ptr<PortAudioDevice::Shared> m_pShared;
    PaStream* m_pStream = nullptr;
};

}  // namespace

// Buffers whose notifications the notifier thread delivers (never touched by the stream callbacks).
struct PortAudioDevice::Shared {
    std::mutex lock;
    std::vector<AudioBuffer*> buffers;
    std::condition_variable wake;
    bool bStop = false;
};

PaBuffer::~PaBuffer()
{
    {
        std::lock_guard<std::mutex> guard(m_pShared->lock);
        auto& v = m_pShared->buffers;
        v.erase(std::remove(v.begin(), v.end(), static_cast<AudioBuffer*>(this)), v.end());
    }
    if (m_pStream) {
        // Waits for a running callback, so the ring outlives every use of it.
        Pa_AbortStream(m_pStream);
        Pa_CloseStream(m_pStream);
    }
}

QStringList PortAudioDevice::ListOutputDevices()
{
    return ListDevices(false);
}

QStringList PortAudioDevice::ListCaptureDevices()
{
    return ListDevices(true);
}

std::unique_ptr<PortAudioDevice> PortAudioDevice::Open(const QString& strOutput, const QString& strCapture)
{
    if (!InitPortAudio())
        return nullptr;
    std::unique_ptr<PortAudioDevice> p(new PortAudioDevice());
    p->m_nOutputDevice = FindDevice(strOutput, false);
    if (p->m_nOutputDevice < 0) {
        LogLine("ERROR PortAudio: no sound output device\n");
        Pa_Terminate();
        return nullptr;
    }
    const PaDeviceInfo* pInfo = Pa_GetDeviceInfo(p->m_nOutputDevice);
    p->m_strName = pInfo ? QString::fromUtf8(pInfo->name) : QString();
    if (!strCapture.isNull())
        p->m_nCaptureDevice = FindDevice(strCapture, true);
    p->m_pShared = std::make_shared<Shared>();
    auto pShared = p->m_pShared;
    p->m_notifier = std::thread([pShared] {
        std::unique_lock<std::mutex> lock(pShared->lock);
        while (!pShared->bStop) {
            pShared->wake.wait_for(lock, std::chrono::milliseconds(5));
            for (AudioBuffer* b : pShared->buffers)
                b->DeliverNotifications();
        }
    });
    return p;
}

PortAudioDevice::~PortAudioDevice()
{
    if (m_pShared) {
        {
            std::lock_guard<std::mutex> guard(m_pShared->lock);
            m_pShared->bStop = true;
        }
        m_pShared->wake.notify_all();
    }
    if (m_notifier.joinable())
        m_notifier.join();
    Pa_Terminate();
}

HRESULT PortAudioDevice::CreateBuffer(const WAVEFORMATEX& wfx, DWORD nBytes, std::unique_ptr<AudioBuffer>* ppBuffer)
{
    if (!ppBuffer)
        return E_POINTER;
    if (nBytes == 0 || wfx.nBlockAlign == 0 || (wfx.wBitsPerSample != 8 && wfx.wBitsPerSample != 16))
        return E_INVALIDARG;
    auto p = std::make_unique<PaBuffer>(m_pShared, wfx, nBytes, false);
    const HRESULT hr = p->OpenStream(m_nOutputDevice);
    if (FAILED(hr))
        return hr;
    {
        std::lock_guard<std::mutex> guard(m_pShared->lock);
        m_pShared->buffers.push_back(p.get());
    }
    *ppBuffer = std::move(p);
    return S_OK;
}

HRESULT PortAudioDevice::CreateCaptureBuffer(const WAVEFORMATEX& wfx, DWORD nBytes,
                                             std::unique_ptr<AudioBuffer>* ppBuffer)
{
    if (!ppBuffer)
        return E_POINTER;
    if (m_nCaptureDevice < 0)
        return CO_E_NOTINITIALIZED;
    if (nBytes == 0 || wfx.nBlockAlign == 0 || (wfx.wBitsPerSample != 8 && wfx.wBitsPerSample != 16))
        return E_INVALIDARG;
    auto p = std::make_unique<PaBuffer>(m_pShared, wfx, nBytes, true);
    const HRESULT hr = p->OpenStream(m_nCaptureDevice);
    if (FAILED(hr))
        return hr;
    {
        std::lock_guard<std::mutex> guard(m_pShared->lock);
        m_pShared->buffers.push_back(p.get());
    }
    *ppBuffer = std::move(p);
    return S_OK;
}

}  // namespace platform
