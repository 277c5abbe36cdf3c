/*
 * Plays a source through one or more device buffers. FillBufferWithSound loads a buffer from the
 * source and starts the source's bookkeeping for that fill; Play then picks a buffer to start,
 * while Stop and Reset act on every buffer.
 */
#include "engines/audio/Sound.h"

#include <cstring>
#include <random>

CSound::CSound(std::vector<std::unique_ptr<platform::AudioBuffer>> buffers, DWORD dwBufferSize,
               std::unique_ptr<CSoundFile> pSource, DWORD dwCreationFlags)
    : m_buffers(std::move(buffers)),
      m_dwBufferSize(dwBufferSize),
      m_pSource(std::move(pSource)),
      m_dwCreationFlags(dwCreationFlags)
{
}

CSound::~CSound()
{
    // The buffers go first: their streams stop before the source they were filled from.
    m_buffers.clear();
    m_pSource.reset();
}

platform::AudioBuffer* CSound::GetBuffer(DWORD dwIndex) const
{
    return dwIndex < m_buffers.size() ? m_buffers[dwIndex].get() : nullptr;
}

HRESULT CSound::FillBufferWithSound(platform::AudioBuffer* pBuffer)
{
    if (!pBuffer || !m_pSource)
        return CO_E_NOTINITIALIZED;
    void* p1 = nullptr;
    DWORD n1 = 0;
    HRESULT hr = pBuffer->Lock(0, m_dwBufferSize, &p1, &n1, nullptr, nullptr, platform::kAudioLockEntireBuffer);
    if (FAILED(hr))
        return hr;
    hr = m_pSource->ResetFile("FillBufferWithSound");
    if (FAILED(hr)) {
        pBuffer->Unlock(p1, n1, nullptr, 0);
        return hr;
    }
    // The index is anchored on both sides of the read: entry 0 is where the source stood before
    // the fill, and the entry set after it is where the source stands at the buffer's end. A
    // buffer of 352800 bytes at 176400 a second sets entry 2, and SetSecondIndex fills in entry 1.
    m_pSource->SetSecondIndex(0, m_pSource->GetReadPosition());
    DWORD nRead = 0;
    // A failed read is not passed on: it counts as zero bytes and the buffer becomes all silence.
    hr = m_pSource->Read(static_cast<BYTE*>(p1), n1, &nRead);
    if (FAILED(hr))
        nRead = 0;
    m_nSoundBytes = nRead;
    const WAVEFORMATEX* pwfx = m_pSource->GetFormat();
    // Silence is 0x80 in unsigned 8-bit PCM and 0 in signed 16-bit PCM.
    if (nRead < n1)
        std::memset(static_cast<BYTE*>(p1) + nRead, (pwfx && pwfx->wBitsPerSample == 8) ? 0x80 : 0, n1 - nRead);
    pBuffer->Unlock(p1, n1, nullptr, 0);
    // Counts the silence too, unlike m_nSoundBytes, because the device plays the whole buffer.
    m_pSource->m_nBytesWritten = m_dwBufferSize;
    if (pwfx && pwfx->nAvgBytesPerSec)
        m_pSource->SetSecondIndex(m_dwBufferSize / pwfx->nAvgBytesPerSec, m_pSource->GetReadPosition());
    return S_OK;
}

HRESULT CSound::Play(DWORD, DWORD dwFlags)
{
    if (m_buffers.empty())
        return CO_E_NOTINITIALIZED;
    platform::AudioBuffer* pBuffer = nullptr;
    for (auto& b : m_buffers) {
        DWORD dwStatus = 0;
        b->GetStatus(&dwStatus);
        if (!(dwStatus & platform::kAudioStatusPlaying)) {
            pBuffer = b.get();
            break;
        }
    }
    // With every buffer busy, a random one is used again. The generator is per thread, so it needs
    // no lock.
    if (!pBuffer) {
        static thread_local std::minstd_rand rng{std::random_device{}()};
        pBuffer = m_buffers[rng() % m_buffers.size()].get();
    }
    if (m_dwCreationFlags & DSBCAPS_CTRLVOLUME)
        pBuffer->SetVolume(0);
    if (m_dwCreationFlags & DSBCAPS_CTRLPAN)
        pBuffer->SetPan(0);
    return pBuffer->Play(dwFlags);
}

HRESULT CSound::Stop()
{
    if (m_buffers.empty())
        return CO_E_NOTINITIALIZED;
    HRESULT hr = S_OK;
    // All buffers are stopped even if one fails. The combined value still tests as FAILED, since
    // the failure bit survives the OR, but it may not be a valid single error code.
    for (auto& b : m_buffers)
        hr |= b->Stop();
    return hr;
}

HRESULT CSound::Reset()
{
    if (m_buffers.empty())
        return CO_E_NOTINITIALIZED;
    HRESULT hr = S_OK;
    for (auto& b : m_buffers)
        hr |= b->SetCurrentPosition(0);
    return hr;
}

BOOL CSound::IsSoundPlaying() const
{
    for (auto& b : m_buffers) {
        DWORD dwStatus = 0;
        b->GetStatus(&dwStatus);
        if (dwStatus & platform::kAudioStatusPlaying)
            return TRUE;
    }
    return FALSE;
}
