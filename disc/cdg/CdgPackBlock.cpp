/*
 * Copies packs behind an 8-byte header into one array, moves that array into a window message as
 * its payload, and gives the receiver access to it while the message is handled.
 */
#include "disc/cdg/CdgPackBlock.h"

#include <cstring>

#include "platform/Messages.h"

CdgPackBlock MakeCdgPackBlock(int32_t nFirstSector, const uint8_t* pPacks, int32_t nBytes)
{
    if (!pPacks || nBytes <= 0 || nBytes % 24 != 0)
        return {};
    CdgPackBlock block(static_cast<size_t>(nBytes) + kCdgPackBlockHeaderBytes);
    const CdgPackBlockHeader header{nFirstSector, nBytes};
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + kCdgPackBlockHeaderBytes, pPacks, static_cast<size_t>(nBytes));
    return block;
}

BOOL PostCdgPackBlock(HWND hMainWnd, CdgPackBlock block)
{
    if (block.size() <= static_cast<size_t>(kCdgPackBlockHeaderBytes))
        return FALSE;
    // Taken before the call: arguments are evaluated in no fixed order, so size() beside
    // std::move(block) could read an emptied vector.
    const LPARAM nSize = static_cast<LPARAM>(block.size());
    return platform::PostMessage(hMainWnd, WM_USER_THREAD_NOTIFY, MAKELONG(NOTIFY_CDG_PACKETS, 0), nSize,
                                 platform::MakePayload<CdgPackBlock>(std::move(block)));
}

const CdgPackBlock* CurrentCdgPackBlock()
{
    return platform::CurrentPayloadAs<CdgPackBlock>();
}
