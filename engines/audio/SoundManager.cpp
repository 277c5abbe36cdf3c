#include "engines/audio/SoundManager.h"

#include "engines/audio/WaveFile.h"
#include "platform/NullAudioDevice.h"
#include "platform/PortAudioDevice.h"
#include "shell/Log.h"

CSoundManager::CSoundManager() = default;
CSoundManager::~CSoundManager() = default;

HRESULT CSoundManager::Initialize(const QString& strOutput, const QString& strCapture)
{
    // KT420_NULL_AUDIO keeps a headless run (a test, a server without speakers) off the sound card.
    std::unique_ptr<platform::AudioDevice> p;
    if (qEnvironmentVariableIsEmpty("KT420_NULL_AUDIO"))
        p = platform::PortAudioDevice::Open(strOutput, strCapture);
    if (!p) {
        PrintMessage("No sound output device; playing to the null device\n");
        auto pNull = std::make_unique<platform::NullAudioDevice>(true);
        pNull->SetHasCapture(!strCapture.isNull());
        p = std::move(pNull);
    }
    PrintMessage("Sound output: %s\n", qUtf8Printable(p->GetName()));
    return Initialize(std::move(p));
}

HRESULT CSoundManager::Initialize(std::unique_ptr<platform::AudioDevice> pDevice)
{
    if (!pDevice)
        return E_INVALIDARG;
    m_pDevice = std::move(pDevice);
    return S_OK;
}

HRESULT CSoundManager::SetPrimaryBufferFormat(DWORD, DWORD, DWORD)
{
    return m_pDevice ? S_OK : CO_E_NOTINITIALIZED;
}

HRESULT CSoundManager::CreateSound(std::unique_ptr<CSound>* ppSound, const QString& strPath, const void*)
{
    if (!ppSound || strPath.isEmpty())
        return E_INVALIDARG;
    if (!m_pDevice)
        return CO_E_NOTINITIALIZED;
    auto pFile = std::make_unique<CWaveFile>();
    HRESULT hr = pFile->Open(strPath, nullptr, WAVEFILE_READ);
    if (FAILED(hr)) {
        PrintMessage("ERROR CreateSound %s: %x\n", qUtf8Printable(strPath), static_cast<unsigned>(hr));
        return hr;
    }
    const DWORD dwSize = pFile->GetSize();
    const WAVEFORMATEX* pwfx = pFile->GetFormat();
    if (dwSize == 0 || !pwfx || pwfx->wFormatTag != WAVE_FORMAT_PCM)
        return E_FAIL;
    std::unique_ptr<platform::AudioBuffer> pBuffer;
    hr = m_pDevice->CreateBuffer(*pwfx, dwSize, &pBuffer);
    if (FAILED(hr))
        return hr;
    std::vector<std::unique_ptr<platform::AudioBuffer>> buffers;
    buffers.push_back(std::move(pBuffer));
    auto pSound = std::make_unique<CSound>(std::move(buffers), dwSize, std::move(pFile), DSBCAPS_GLOBALFOCUS);
    hr = pSound->FillBufferWithSound(pSound->GetBuffer(0));
    if (FAILED(hr))
        return hr;
    *ppSound = std::move(pSound);
    return S_OK;
}

HRESULT CSoundManager::SetupStreaming(std::unique_ptr<CStreamingSound>* ppSound, std::unique_ptr<CSoundFile> pSource,
                                      const void*, DWORD dwNotifySize)
{
    if (!ppSound || !pSource)
        return E_INVALIDARG;
    if (!m_pDevice)
        return CO_E_NOTINITIALIZED;
    const WAVEFORMATEX* pwfx = pSource->GetFormat();
    if (!pwfx || dwNotifySize == 0)
        return E_INVALIDARG;
    std::unique_ptr<platform::AudioBuffer> pBuffer;
    const DWORD dwSize = dwNotifySize * 4;
    const HRESULT hr = m_pDevice->CreateBuffer(*pwfx, dwSize, &pBuffer);
    if (FAILED(hr))
        return hr;
    *ppSound = std::make_unique<CStreamingSound>(std::move(pBuffer), dwSize, std::move(pSource), dwNotifySize);
    return S_OK;
}

HRESULT CSoundManager::CreateCaptureBuffer(std::unique_ptr<CSoundCapture>* ppCapture, const WAVEFORMATEX* pwfx,
                                           DWORD dwNotifySize, std::function<void()> fnEvent)
{
    if (!m_pDevice || !m_pDevice->HasCapture())
        return CO_E_NOTINITIALIZED;
    if (!ppCapture || !pwfx || dwNotifySize == 0 || !fnEvent)
        return E_INVALIDARG;
    const DWORD dwSize = dwNotifySize * 4;
    std::unique_ptr<platform::AudioBuffer> pBuffer;
    HRESULT hr = m_pDevice->CreateCaptureBuffer(*pwfx, dwSize, &pBuffer);
    if (FAILED(hr))
        return hr;
    hr = pBuffer->SetNotificationPositions({dwNotifySize - 1, 2 * dwNotifySize - 1, 3 * dwNotifySize - 1, 4 * dwNotifySize - 1},
                                           std::move(fnEvent));
    if (FAILED(hr))
        return hr;
    *ppCapture = std::make_unique<CSoundCapture>(std::move(pBuffer), dwSize, dwNotifySize);
    return S_OK;
}
