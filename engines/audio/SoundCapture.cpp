/*
 * Moves microphone audio from a looping device buffer into a ring. ReadCaptured has to be called
 * repeatedly while capturing, and m_dwNextOffset remembers where the next unread block starts.
 * Stop makes one last pass, and DiscardUnread skips the remainder before a restart.
 */
#include "engines/audio/SoundCapture.h"

CSoundCapture::CSoundCapture(std::unique_ptr<platform::AudioBuffer> pBuffer, DWORD dwBufferSize, DWORD dwNotifySize)
    : m_pBuffer(std::move(pBuffer)),
      m_dwBufferSize(dwBufferSize),
      m_dwNotifySize(dwNotifySize),
      m_pRing(std::make_unique<CPcmRing>(dwBufferSize * 4))
{
}

HRESULT CSoundCapture::Start()
{
    if (!m_pBuffer)
        return CO_E_NOTINITIALIZED;
    return m_pBuffer->Play(platform::kAudioPlayLooping);
}

HRESULT CSoundCapture::ReadCaptured()
{
    if (!m_pBuffer || m_dwNotifySize == 0)
        return 1;
    DWORD dwRead = 0;
    HRESULT hr = m_pBuffer->GetCurrentPosition(nullptr, &dwRead);
    if (FAILED(hr))
        return hr;
    // A negative distance means the device has wrapped. With a 176400-byte buffer, next offset
    // 132300 and read position 44100, it is -88200 + 176400 = 88200, or two blocks of 44100.
    const LONG nCaptured = static_cast<LONG>(dwRead) - static_cast<LONG>(m_dwNextOffset);
    const DWORD dwCaptured = nCaptured < 0 ? static_cast<DWORD>(nCaptured + static_cast<LONG>(m_dwBufferSize))
                                           : static_cast<DWORD>(nCaptured);
    if (dwCaptured < m_dwNotifySize)
        return 1;
    const DWORD dwLock = dwCaptured / m_dwNotifySize * m_dwNotifySize;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    hr = m_pBuffer->Lock(m_dwNextOffset, dwLock, &p1, &n1, &p2, &n2);
    if (FAILED(hr))
        return hr;
    m_pRing->Write(n1, static_cast<const BYTE*>(p1));
    m_dwNextOffset = (m_dwNextOffset + n1) % m_dwBufferSize;
    // The second part is present only when the locked range runs past the buffer's end.
    if (p2 && n2) {
        m_pRing->Write(n2, static_cast<const BYTE*>(p2));
        m_dwNextOffset = (m_dwNextOffset + n2) % m_dwBufferSize;
    }
    m_pBuffer->Unlock(p1, n1, p2, n2);
    return S_OK;
}

HRESULT CSoundCapture::Stop()
{
    if (!m_pBuffer)
        return CO_E_NOTINITIALIZED;
    // Stopping first keeps the read position from moving during the last pass. Its result 1,
    // nothing to take, is reported as S_OK.
    m_pBuffer->Stop();
    const HRESULT hr = ReadCaptured();
    return FAILED(hr) ? hr : S_OK;
}

void CSoundCapture::DiscardUnread()
{
    DWORD dwRead = 0;
    if (m_pBuffer && SUCCEEDED(m_pBuffer->GetCurrentPosition(nullptr, &dwRead)))
        m_dwNextOffset = dwRead;
}
