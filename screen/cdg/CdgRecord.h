#pragma once
// The 16-byte record into which every CD+G source is converted before it plays: a ".cdg" file, a
// graphics stream held in memory and subcode streamed from a disc all end up as an array of these.
#include <cstdint>
#include <cstring>

// byte 0      op: record operation 0..7 (CdgOp)
// bytes 1-12  params: the operation's parameters, unused bytes 0
// byte 13     bits 16-23 of the time index
// bytes 14-15 bits 0-15 of the time index, little-endian
//
// The time index is the number of the 96-byte subcode block (1/75 s) the record came from. Sixteen
// bits wrap after 873.8 s, which would make every later record of a long song due at once, so byte 13
// carries the next eight bits (songs up to 62 hours).
struct CdgRecord {
    uint8_t op;
    uint8_t params[12];
    uint8_t timeIndexHigh;
    uint8_t timeIndexLow[2];

    uint32_t TimeIndex() const
    {
        return static_cast<uint32_t>(timeIndexLow[0]) | (static_cast<uint32_t>(timeIndexLow[1]) << 8) |
               (static_cast<uint32_t>(timeIndexHigh) << 16);
    }
    void SetTimeIndex(uint32_t nIndex)
    {
        timeIndexLow[0] = static_cast<uint8_t>(nIndex);
        timeIndexLow[1] = static_cast<uint8_t>(nIndex >> 8);
        timeIndexHigh = static_cast<uint8_t>(nIndex >> 16);
    }
};
static_assert(sizeof(CdgRecord) == 16, "a CD+G record is 16 bytes");

enum CdgOp : uint8_t {
    kCdgOpMemoryPreset = 0,  // instruction 1
    kCdgOpBorderPreset = 1,  // instruction 2
    kCdgOpColoursLow = 2,    // instruction 30, entries 0-7
    kCdgOpColoursHigh = 3,   // instruction 31, entries 8-15
    kCdgOpTile = 4,          // instruction 6
    kCdgOpTileXor = 5,       // instruction 38
    kCdgOpScrollPreset = 6,  // instruction 20
    kCdgOpScrollCopy = 7,    // instruction 24
};

// Largest time index a record can carry.
constexpr uint32_t kCdgMaxTimeIndex = 0xFFFFFF;

// Subcode layout: a block is one sector's 96 bytes, four packs of 24.
constexpr int kCdgBlockBytes = 96;
constexpr int kCdgPackBytes = 24;
constexpr int kCdgRecordBytes = 16;
constexpr uint8_t kCdgCommandTvGraphics = 9;
