/*
 * Passes bytes between two threads through a circular buffer with two atomic positions. Write
 * copies first and then publishes the write position with release order; GetAvailable loads it
 * with acquire order, so Read sees the copied bytes. Equal positions mean empty, so at most size -
 * 1 bytes can count as unread.
 */
#include "engines/audio/PcmRing.h"

#include <algorithm>
#include <cstring>

// A size of 0 becomes 1, because the positions are taken modulo the size.
CPcmRing::CPcmRing(DWORD nSize) : m_pData(new BYTE[nSize ? nSize : 1]()), m_nSize(nSize ? nSize : 1) {}

void CPcmRing::Write(DWORD nBytes, const BYTE* pData)
{
    if (!pData || nBytes == 0)
        return;
    if (nBytes > m_nSize) {
        // Only the newest ring-full survives anyway.
        pData += nBytes - m_nSize;
        nBytes = m_nSize;
    }
    const DWORD w = m_nWritePos.load(std::memory_order_relaxed);
    const DWORD nFirst = std::min(nBytes, m_nSize - w);
    std::memcpy(m_pData.get() + w, pData, nFirst);
    if (nFirst < nBytes)
        std::memcpy(m_pData.get(), pData + nFirst, nBytes - nFirst);
    m_nWritePos.store((w + nBytes) % m_nSize, std::memory_order_release);
}

DWORD CPcmRing::GetAvailable() const
{
    const DWORD w = m_nWritePos.load(std::memory_order_acquire);
    const DWORD r = m_nReadPos.load(std::memory_order_relaxed);
    // Adding the size first keeps the unsigned difference from wrapping: size 100, write 10 and
    // read 90 give 20.
    return (w + m_nSize - r) % m_nSize;
}

HRESULT CPcmRing::Read(BYTE* pBuffer, DWORD nMax, DWORD* pnRead)
{
    if (pnRead)
        *pnRead = 0;
    const DWORD nAvail = GetAvailable();
    if (nAvail == 0)
        return E_FAIL;
    if (!pBuffer)
        return E_POINTER;
    const DWORD n = std::min(nAvail, nMax);
    const DWORD r = m_nReadPos.load(std::memory_order_relaxed);
    const DWORD nFirst = std::min(n, m_nSize - r);
    std::memcpy(pBuffer, m_pData.get() + r, nFirst);
    if (nFirst < n)
        std::memcpy(pBuffer + nFirst, m_pData.get(), n - nFirst);
    m_nReadPos.store((r + n) % m_nSize, std::memory_order_release);
    if (pnRead)
        *pnRead = n;
    return S_OK;
}

void CPcmRing::Reset()
{
    m_nReadPos.store(0);
    m_nWritePos.store(0);
}
