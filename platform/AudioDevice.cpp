/*
 * Implements a sound ring shared between the program and the device's thread. The program fills or
 * reads it between Lock and Unlock; once Play has set the playing flag, Render or Capture moves
 * the cursor and adds the bytes to a running total. DeliverNotifications later compares that total
 * with the one it last saw, which keeps the callbacks out of Render and Capture. Cursor, stop
 * offset, flags and gains are atomics, so Render takes no lock; the mutex covers only the
 * notification data.
 */
#include "platform/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

// 20 dB is a factor of ten in amplitude, hence the division by 2000 for hundredths: -2000 gives
// 0.1 and -600 about 0.501. The minimum gives exactly 0 instead of a tiny remainder, and positive
// values are capped at a gain of 1.
double VolumeToGain(LONG nHundredthsDb)
{
    if (nHundredthsDb <= kAudioVolumeMin)
        return 0.0;
    return std::pow(10.0, std::min<LONG>(nHundredthsDb, 0) / 2000.0);
}

AudioBuffer::AudioBuffer(const WAVEFORMATEX& wfx, DWORD nBytes, bool bCapture)
    : m_wfx(wfx), m_nSize(nBytes), m_bCapture(bCapture), m_pData(new BYTE[nBytes ? nBytes : 1])
{
    // Unsigned 8-bit sound rests at 0x80, not 0. A size of 0 still allocates one byte.
    std::memset(m_pData.get(), wfx.wBitsPerSample == 8 ? 0x80 : 0, nBytes ? nBytes : 1);
}

AudioBuffer::~AudioBuffer() = default;

HRESULT AudioBuffer::GetCurrentPosition(DWORD* pdwPlay, DWORD* pdwWrite) const
{
    const DWORD c = m_nCursor.load(std::memory_order_acquire);
    if (pdwPlay)
        *pdwPlay = c;
    if (pdwWrite)
        *pdwWrite = c;
    return S_OK;
}

HRESULT AudioBuffer::SetCurrentPosition(DWORD dwPosition)
{
    if (dwPosition >= m_nSize)
        return E_INVALIDARG;
    // Rounds down to a whole sample frame so that channels cannot swap: with a block of 4,
    // position 1003 becomes 1000. The max prevents a division by zero.
    const DWORD nAlign = std::max<DWORD>(m_wfx.nBlockAlign, 1);
    m_nStopAt.store(kNoStop, std::memory_order_release);
    m_nCursor.store(dwPosition / nAlign * nAlign, std::memory_order_release);
    return S_OK;
}

void AudioBuffer::StopAt(DWORD dwOffset)
{
    // An offset outside the ring cancels a pending stop. Offset 0 is valid, and Render takes it as
    // the end of the ring.
    m_nStopAt.store(dwOffset < m_nSize ? dwOffset : kNoStop, std::memory_order_release);
}

// No mutex is taken, so the caller must keep its range clear of the moving cursor. A range past
// the end is split: in a ring of 1000, offset 900 with 300 bytes gives 100 there and 200 from the
// start. A caller that passes no pnPart2 gets an error when a split is needed.
HRESULT AudioBuffer::Lock(DWORD dwOffset, DWORD dwBytes, void** ppPart1, DWORD* pnPart1, void** ppPart2, DWORD* pnPart2,
                          DWORD dwFlags)
{
    if (!ppPart1 || !pnPart1)
        return E_POINTER;
    if (dwFlags & kAudioLockEntireBuffer) {
        dwOffset = 0;
        dwBytes = m_nSize;
    }
    if (dwOffset >= m_nSize || dwBytes > m_nSize || dwBytes == 0)
        return E_INVALIDARG;
    const DWORD n1 = std::min(dwBytes, m_nSize - dwOffset);
    *ppPart1 = m_pData.get() + dwOffset;
    *pnPart1 = n1;
    const DWORD n2 = dwBytes - n1;
    if (ppPart2)
        *ppPart2 = n2 ? m_pData.get() : nullptr;
    if (pnPart2)
        *pnPart2 = n2;
    else if (n2)
        return E_INVALIDARG;
    return S_OK;
}

HRESULT AudioBuffer::Unlock(void*, DWORD, void*, DWORD)
{
    // Publishes the bytes written under the lock to the device's thread.
    m_nUnlockSeq.fetch_add(1, std::memory_order_release);
    return S_OK;
}

HRESULT AudioBuffer::Play(DWORD dwFlags)
{
    // Set before the playing flag is released, so a Render that sees the buffer playing also sees
    // the right loop mode. If OnPlay fails, the playing flag is left as it was.
    m_bLooping.store(m_bCapture || (dwFlags & kAudioPlayLooping) != 0);
    const HRESULT hr = OnPlay();
    if (FAILED(hr))
        return hr;
    m_bPlaying.store(true, std::memory_order_release);
    return S_OK;
}

// The cursor stays put, so a later Play goes on from there. A Render already past its playing
// check still finishes its block.
HRESULT AudioBuffer::Stop()
{
    m_nStopAt.store(kNoStop, std::memory_order_release);
    m_bPlaying.store(false, std::memory_order_release);
    OnStop();
    return S_OK;
}

HRESULT AudioBuffer::GetStatus(DWORD* pdwStatus) const
{
    if (!pdwStatus)
        return E_POINTER;
    DWORD s = 0;
    if (m_bPlaying.load())
        s |= kAudioStatusPlaying;
    if (m_bLooping.load())
        s |= kAudioStatusLooping;
    *pdwStatus = s;
    return S_OK;
}

void AudioBuffer::UpdateGains()
{
    const double g = VolumeToGain(m_nVolume.load());
    const LONG pan = m_nPan.load();
    // Pan only attenuates the side turned away from: at +600 the left gain is about 0.501, stored
    // as 32846 in Q16, while the right keeps the plain volume.
    const double gl = g * (pan > 0 ? VolumeToGain(-pan) : 1.0);
    const double gr = g * (pan < 0 ? VolumeToGain(pan) : 1.0);
    m_nGainLeft.store(static_cast<std::int32_t>(std::lround(gl * 65536.0)));
    m_nGainRight.store(static_cast<std::int32_t>(std::lround(gr * 65536.0)));
}

HRESULT AudioBuffer::SetVolume(LONG nHundredthsDb)
{
    if (nHundredthsDb < kAudioVolumeMin || nHundredthsDb > kAudioVolumeMax)
        return E_INVALIDARG;
    m_nVolume.store(nHundredthsDb);
    UpdateGains();
    return S_OK;
}

HRESULT AudioBuffer::GetVolume(LONG* pnHundredthsDb) const
{
    if (!pnHundredthsDb)
        return E_POINTER;
    *pnHundredthsDb = m_nVolume.load();
    return S_OK;
}

HRESULT AudioBuffer::SetPan(LONG nHundredthsDb)
{
    if (nHundredthsDb < -10000 || nHundredthsDb > 10000)
        return E_INVALIDARG;
    m_nPan.store(nHundredthsDb);
    UpdateGains();
    return S_OK;
}

HRESULT AudioBuffer::SetNotificationPositions(std::vector<DWORD> positions, std::function<void()> fnNotify)
{
    // All offsets are checked before anything is replaced, so a bad one leaves the earlier set in
    // force.
    for (DWORD p : positions)
        if (p >= m_nSize)
            return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_notifyLock);
    m_notifyPositions = std::move(positions);
    m_fnNotify = std::move(fnNotify);
    // Starts counting from now; passes made before this call do not fire.
    m_nNotifiedTotal = m_nTotal.load();
    return S_OK;
}

DWORD AudioBuffer::Render(BYTE* pOut, DWORD nBytes)
{
    const BYTE silence = m_wfx.wBitsPerSample == 8 ? 0x80 : 0;
    if (!m_bPlaying.load(std::memory_order_acquire) || m_nSize == 0) {
        std::memset(pOut, silence, nBytes);
        return 0;
    }
    (void)m_nUnlockSeq.load(std::memory_order_acquire);
    DWORD c = m_nCursor.load(std::memory_order_acquire);
    DWORD nDone = 0;
    const bool bLoop = m_bLooping.load(std::memory_order_relaxed);
    // The source fills the whole block, so the copy loop and its stop offset are skipped. The
    // cursor still advances, with a 64-bit sum against overflow, to keep positions and
    // notifications going.
    if (m_fnSource) {
        m_fnSource(pOut, nBytes);
        nDone = nBytes;
        c = static_cast<DWORD>((c + static_cast<ULONGLONG>(nBytes)) % m_nSize);
    }
    const DWORD nStop = m_nStopAt.load(std::memory_order_acquire);
    while (nDone < nBytes) {
        DWORD n = std::min(nBytes - nDone, m_nSize - c);
        // The stop offset 0 lies at the end of a chunk that reaches the end of the ring.
        const DWORD nStopHere = (nStop == 0 && c > 0) ? m_nSize : nStop;
        // The stop counts only if it lies within this chunk. With the cursor at 800, a ring of
        // 1000 and a stop at 900, 100 bytes are copied and the rest of the block is silence. A
        // stop behind the cursor waits for the next lap; testing >= first keeps the unsigned
        // subtraction from wrapping.
        const bool bStop = nStop != kNoStop && !m_fnSource && nStopHere >= c && nStopHere - c <= n;
        if (bStop)
            n = nStopHere - c;
        std::memcpy(pOut + nDone, m_pData.get() + c, n);
        nDone += n;
        c += n;
        if (bStop) {
            if (c >= m_nSize)
                c = 0;
            std::memset(pOut + nDone, silence, nBytes - nDone);
            m_nStopAt.store(kNoStop, std::memory_order_relaxed);
            m_bPlaying.store(false, std::memory_order_release);
            break;
        }
        if (c >= m_nSize) {
            c = 0;
            // A one-shot sound ends here with the cursor back at 0, so the next Play starts it
            // from the beginning.
            if (!bLoop) {
                std::memset(pOut + nDone, silence, nBytes - nDone);
                m_bPlaying.store(false, std::memory_order_release);
                break;
            }
        }
    }
    const std::int32_t gl = m_nGainLeft.load(std::memory_order_relaxed);
    const std::int32_t gr = m_nGainRight.load(std::memory_order_relaxed);
    if (gl != 65536 || gr != 65536) {
        const int nChannels = std::max<int>(m_wfx.nChannels, 1);
        if (m_wfx.wBitsPerSample == 16) {
            auto* s = reinterpret_cast<std::int16_t*>(pOut);
            const DWORD n = nDone / 2;
            for (DWORD i = 0; i < n; ++i) {
                const std::int32_t g = (nChannels == 2 && (i & 1)) ? gr : gl;
                // Gains never exceed 65536, so the result fits 16 bits without clipping: 10000 at
                // 32846 becomes 5011.
                s[i] = static_cast<std::int16_t>((static_cast<std::int64_t>(s[i]) * g) >> 16);
            }
        } else if (m_wfx.wBitsPerSample == 8) {
            for (DWORD i = 0; i < nDone; ++i) {
                const std::int32_t g = (nChannels == 2 && (i & 1)) ? gr : gl;
                // Scaling works around the resting value 128: 228 at half gain becomes 178.
                pOut[i] = static_cast<BYTE>((((static_cast<std::int32_t>(pOut[i]) - 128) * g) >> 16) + 128);
            }
        }
    }
    m_nCursor.store(c, std::memory_order_release);
    // Unlike the cursor, the total does not wrap at the ring's size, so DeliverNotifications can
    // tell one lap from several.
    m_nTotal.fetch_add(nDone, std::memory_order_release);
    return nDone;
}

void AudioBuffer::Capture(const BYTE* pIn, DWORD nBytes)
{
    if (!m_bPlaying.load(std::memory_order_acquire) || m_nSize == 0)
        return;
    DWORD c = m_nCursor.load(std::memory_order_relaxed);
    DWORD nDone = 0;
    while (nDone < nBytes) {
        const DWORD n = std::min(nBytes - nDone, m_nSize - c);
        std::memcpy(m_pData.get() + c, pIn + nDone, n);
        nDone += n;
        // Capture always wraps and overwrites the oldest bytes: from 900 in a ring of 1000, 300
        // bytes leave the cursor at 200. The cursor is published only after the copying is done.
        c = (c + n) % m_nSize;
    }
    m_nCursor.store(c, std::memory_order_release);
    m_nTotal.fetch_add(nDone, std::memory_order_release);
}

void AudioBuffer::DeliverNotifications()
{
    // The callback is copied under the lock but called after its release, so it may itself call
    // SetNotificationPositions without a deadlock.
    std::function<void()> fn;
    int nFire = 0;
    {
        std::lock_guard<std::mutex> guard(m_notifyLock);
        const ULONGLONG total = m_nTotal.load(std::memory_order_acquire);
        if (!m_fnNotify || m_notifyPositions.empty() || total <= m_nNotifiedTotal || m_nSize == 0)
            return;
        // Count the offsets passed between the two totals (a position p is passed when the cursor
        // moves beyond it).
        const ULONGLONG from = m_nNotifiedTotal;
        for (DWORD p : m_notifyPositions) {
            // passes of p in (from, total]: values v = k*size + p + 1 with from < v <= total
            const ULONGLONG first = p + 1ull;
            // Counts the passes up to total x. With a ring of 1000 and p = 499, first is 500;
            // going from 400 to 1600 gives 2 - 0, so two calls are made.
            auto count = [&](ULONGLONG x) -> ULONGLONG { return x >= first ? (x - first) / m_nSize + 1 : 0; };
            nFire += static_cast<int>(count(total) - count(from));
        }
        m_nNotifiedTotal = total;
        fn = m_fnNotify;
    }
    for (int i = 0; i < nFire; ++i)
        fn();
}

}  // namespace platform
