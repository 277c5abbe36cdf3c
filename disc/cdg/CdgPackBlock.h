#pragma once
// The block by which corrected CD+G subcode leaves the CD player for the main window
// (WM_USER_THREAD_NOTIFY case 5): i32 first sector (track-relative), i32 byte count N (> 0, a
// multiple of 24), then N bytes of 24-byte packs in order. The graphics decoder takes the packs
// in groups of 96 bytes, group g timed at first sector + g.
#include <cstdint>
#include <cstring>
#include <memory>

constexpr int kCdgPackBlockHeaderBytes = 8;

struct CdgPackBlockHeader {
    int32_t nFirstSector;
    int32_t nByteCount;
};
static_assert(sizeof(CdgPackBlockHeader) == kCdgPackBlockHeaderBytes);

// One heap block of N + 8 bytes; null when there are no packs. The receiver owns it.
inline std::unique_ptr<uint8_t[]> MakeCdgPackBlock(int32_t nFirstSector, const uint8_t* pPacks, int32_t nBytes)
{
    if (!pPacks || nBytes <= 0 || nBytes % 24 != 0)
        return nullptr;
    std::unique_ptr<uint8_t[]> pBlock(new uint8_t[static_cast<size_t>(nBytes) + kCdgPackBlockHeaderBytes]);
    const CdgPackBlockHeader header{nFirstSector, nBytes};
    std::memcpy(pBlock.get(), &header, sizeof(header));
    std::memcpy(pBlock.get() + kCdgPackBlockHeaderBytes, pPacks, static_cast<size_t>(nBytes));
    return pBlock;
}
