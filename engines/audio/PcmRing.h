#pragma once
// A byte ring that carries PCM from one writer thread to one reader thread without a lock. The writer
// never moves the read position, so a writer that runs ahead overwrites unread data.
#include <atomic>
#include <memory>

#include "platform/WinTypes.h"

class CPcmRing {
public:
    explicit CPcmRing(DWORD nSize);
    CPcmRing(const CPcmRing&) = delete;
    CPcmRing& operator=(const CPcmRing&) = delete;

    // Copies at the write position, wrapping at the end; a write is cut to the ring's size.
    void Write(DWORD nBytes, const BYTE* pData);
    // E_FAIL when empty; otherwise copies min(available, nMax) bytes and advances the read position.
    HRESULT Read(BYTE* pBuffer, DWORD nMax, DWORD* pnRead);
    // Both positions to 0 (the ring counts as empty).
    void Reset();
    DWORD GetSize() const { return m_nSize; }
    DWORD GetAvailable() const;
    DWORD GetReadPosition() const { return m_nReadPos.load(); }
    DWORD GetWritePosition() const { return m_nWritePos.load(); }

private:
    std::unique_ptr<BYTE[]> m_pData;
    std::atomic<DWORD> m_nReadPos{0};
    std::atomic<DWORD> m_nWritePos{0};
    DWORD m_nSize;
};
