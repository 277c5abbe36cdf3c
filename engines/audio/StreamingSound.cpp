#include "engines/audio/StreamingSound.h"

#include <cstring>

namespace {
std::vector<std::unique_ptr<platform::AudioBuffer>> One(std::unique_ptr<platform::AudioBuffer> p)
{
    std::vector<std::unique_ptr<platform::AudioBuffer>> v;
    v.push_back(std::move(p));
    return v;
}
}  // namespace

DWORD StreamingNotifySize(const WAVEFORMATEX& wfx)
{
    const DWORD nAlign = wfx.nBlockAlign ? wfx.nBlockAlign : 1;
    return wfx.nSamplesPerSec * nAlign / 4 / nAlign * nAlign;
}

CStreamingSound::CStreamingSound(std::unique_ptr<platform::AudioBuffer> pBuffer, DWORD dwBufferSize,
                                 std::unique_ptr<CSoundFile> pSource, DWORD dwNotifySize)
    : CSound(One(std::move(pBuffer)), dwBufferSize, std::move(pSource), 0), m_dwNotifySize(dwNotifySize)
{
    if (m_pSource)
        m_pSource->ClearPlayCounters();
}

HRESULT CStreamingSound::Reset()
{
    if (m_buffers.empty() || !m_buffers[0] || !m_pSource)
        return CO_E_NOTINITIALIZED;
    m_pSource->ClearPlayCounters();
    m_bSourceEnded = false;
    m_bStopped = false;
    m_nEndedRefills = 0;
    m_nEndBytes = 0;
    m_nSoundBytes = 0;
    const HRESULT hr = m_pSource->ResetFile("Stream::Reset");
    if (FAILED(hr))
        return hr;
    return m_buffers[0]->SetCurrentPosition(0);
}

HRESULT CStreamingSound::FillBufferWithSound(platform::AudioBuffer* pBuffer)
{
    const HRESULT hr = CSound::FillBufferWithSound(pBuffer);
    if (FAILED(hr) || !pBuffer || !m_pSource)
        return hr;
    // A decoder that has finished and gave less than the buffer: that is the whole song.
    if (m_nSoundBytes < m_dwBufferSize && !m_pSource->IsDecoding()) {
        m_bSourceEnded = true;
        m_nEndBytes = m_nSoundBytes;
        pBuffer->StopAt(static_cast<DWORD>(m_nSoundBytes));
    }
    return hr;
}

HRESULT CStreamingSound::HandleWaveStreamNotification()
{
    if (m_buffers.empty() || !m_buffers[0] || !m_pSource)
        return CO_E_NOTINITIALIZED;
    platform::AudioBuffer* pBuffer = m_buffers[0].get();
    CSoundFile* pSource = m_pSource.get();
    const WAVEFORMATEX* pwfx = pSource->GetFormat();
    if (!pwfx || pwfx->nAvgBytesPerSec == 0 || m_dwNotifySize == 0)
        return E_UNEXPECTED;

    DWORD dwPlay = 0;
    HRESULT hr = pBuffer->GetCurrentPosition(&dwPlay, nullptr);
    if (FAILED(hr))
        return hr;
    const DWORD size = m_dwBufferSize;
    pSource->m_nBytesPlayed += (dwPlay + size - pSource->m_nLastPlayCursor) % size;
    pSource->m_nLastPlayCursor = dwPlay;
    pSource->UpdateHeardPosition();
    if (m_bSourceEnded && !m_bStopped && pSource->m_nBytesPlayed >= m_nEndBytes) {
        // Every byte of the song has been heard; what plays now is the silence after it.
        pBuffer->Stop();
        m_bStopped = true;
    }

    const DWORD dwWrite = static_cast<DWORD>(pSource->m_nBytesWritten % size);
    const DWORD dwFree = (dwPlay < dwWrite) ? dwPlay + size - dwWrite : dwPlay - dwWrite;
    if (dwFree < m_dwNotifySize) {
        if (!m_bSourceEnded)
            pSource->ProcessAhead(m_dwNotifySize);
        return S_OK;
    }
    DWORD dwLock = dwFree / m_dwNotifySize * m_dwNotifySize;
    if (dwLock > size - dwWrite)
        dwLock = (size - dwWrite) / m_dwNotifySize * m_dwNotifySize;
    if (dwLock == 0)
        dwLock = size - dwWrite;

    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    hr = pBuffer->Lock(dwWrite, dwLock, &p1, &n1, &p2, &n2);
    if (FAILED(hr))
        return hr;
    if (p2 && n2) {
        pBuffer->Unlock(p1, n1, p2, n2);
        return E_UNEXPECTED;
    }
    const BYTE silence = pwfx->wBitsPerSample == 8 ? 0x80 : 0;
    if (m_bSourceEnded) {
        std::memset(p1, silence, n1);
    } else {
        // A decoder that is merely behind gives less now and more later; only a finished one ends.
        const bool bDecoding = pSource->IsDecoding();
        DWORD nRead = 0;
        hr = pSource->Read(static_cast<BYTE*>(p1), n1, &nRead);
        if (FAILED(hr))
            nRead = 0;
        m_nSoundBytes += nRead;
        if (nRead < n1) {
            std::memset(static_cast<BYTE*>(p1) + nRead, silence, n1 - nRead);
            if (!bDecoding || FAILED(hr)) {
                m_bSourceEnded = true;
                m_nEndBytes = m_nSoundBytes;
                // The device stops on the song's last byte, not at the end of its period.
                pBuffer->StopAt((dwWrite + nRead) % size);
            }
        }
    }
    pBuffer->Unlock(p1, n1, nullptr, 0);

    if (m_bSourceEnded) {
        ++m_nEndedRefills;
        // A device whose cursor stops moving must not hold the song for ever: by then the whole
        // buffer has been refilled with silence several times over.
        if (m_nEndedRefills > kMaxEndedRefills) {
            pBuffer->Stop();
            m_bStopped = true;
        }
    }
    pSource->m_nBytesWritten += n1;
    pSource->SetSecondIndex(static_cast<DWORD>(pSource->m_nBytesWritten / pwfx->nAvgBytesPerSec + 1),
                            pSource->GetReadPosition());
    return S_OK;
}
