#pragma once
// The block by which corrected CD+G subcode leaves the CD player for the main window: i32 first
// sector (track-relative), i32 byte count N (> 0, a multiple of 24), then N bytes of 24-byte packs
// in order. The graphics decoder takes the packs in groups of 96 bytes, group g timed at first
// sector + g. It travels as the owned payload of WM_USER_THREAD_NOTIFY case 5 (NOTIFY_CDG_PACKETS),
// so it is freed on every path, also when no song is open or the message is never delivered.
#include <cstdint>
#include <vector>

#include "platform/ThreadNotify.h"
#include "platform/WinTypes.h"

constexpr int kCdgPackBlockHeaderBytes = 8;

struct CdgPackBlockHeader {
    int32_t nFirstSector;
    int32_t nByteCount;
};
static_assert(sizeof(CdgPackBlockHeader) == kCdgPackBlockHeaderBytes);

// Header and packs in one array of N + 8 bytes.
using CdgPackBlock = std::vector<uint8_t>;

// Empty when there are no packs (nothing is posted then) or N is not a multiple of 24.
CdgPackBlock MakeCdgPackBlock(int32_t nFirstSector, const uint8_t* pPacks, int32_t nBytes);

// Posts the block to the main window: wParam = case 5, code 0; lParam = the block's size. FALSE
// (and the block freed) for an empty block or a handle that is not a window.
BOOL PostCdgPackBlock(HWND hMainWnd, CdgPackBlock block);

// The block of the message being handled (inside the receiver's WindowProc), or null.
const CdgPackBlock* CurrentCdgPackBlock();
