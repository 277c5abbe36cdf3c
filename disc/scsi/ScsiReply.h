#pragma once
// The command blocks the drive layer sends and the readers of the drives' replies: plain code over
// byte buffers, so that recorded replies can be checked without a drive.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "disc/scsi/ScsiDevice.h"

namespace scsi {

inline uint16_t Get16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}
inline uint32_t Get32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void Put16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void Put24(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}
inline void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Command block builders: each fills cdb (16 bytes, zeroed first) and returns the length handed to
// the drive.
int BuildTestUnitReady(uint8_t* cdb);
int BuildReadDiscInformation(uint8_t* cdb, uint16_t nAlloc);
int BuildReadTrackInformation(uint8_t* cdb, uint32_t nTrack, uint16_t nAlloc);
int BuildReadToc(uint8_t* cdb, uint16_t nAlloc);
// READ CD of CD-DA user data; raw P-W subcode when the bytes per block exceed 2352.
int BuildReadCd(uint8_t* cdb, int32_t nLba, uint32_t nBlocks, uint32_t nBytes);
// Speeds in KB/s; each is cut to 16 bits (FFFFh asks for the drive's maximum).
int BuildSetCdSpeed(uint8_t* cdb, uint32_t nReadKBs, uint32_t nWriteKBs);
int BuildModeSenseAll(uint8_t* cdb);
int BuildModeSensePage30(uint8_t* cdb);
int BuildInquiry(uint8_t* cdb, uint8_t nAlloc);
int BuildRequestSense(uint8_t* cdb, uint8_t nAlloc);

// The mapping of a failed command to a drive error code (status 1 gives 0). Writes the log line of
// its table where it has one.
int IOError(const ScsiCommand& command);

// Descriptor-format sense (72h/73h) rewritten in the fixed format (key in byte 2, ASC/ASCQ in 12/13)
// so that one reader serves both; fixed-format sense is copied. Returns the bytes written (<= 14).
int NormaliseSense(const uint8_t* pSense, int nLength, uint8_t* pOut14);

// While two consecutive spaces occur, the second is deleted: every run of spaces becomes one.
void CollapseDoubleSpaces(char* pszText);

// INQUIRY reply (nLength bytes) into the record's four texts (collapsed) and its name
// ("vendor product", wide, cut to 64 characters).
void ParseInquiry(const uint8_t* pReply, size_t nLength, SCSIDEVICE& dev);

// The mode-page walk of a MODE SENSE(10) reply of nBuffer bytes: from byte 8 while the position is
// below datalen + 2 and below nBuffer, stepping by page length + 2. Calls visit(page, bytes
// available) for each page; the page span given never reaches past the buffer. visit returns
// false to stop.
template <typename Visit>
void WalkModePages(const uint8_t* pBuffer, size_t nBuffer, Visit visit)
{
    if (nBuffer < 8)
        return;
    const size_t nEnd = size_t(Get16(pBuffer)) + 2;
    size_t nPos = 8;
    while (nPos < nEnd && nPos < nBuffer) {
        const size_t nAvail = nBuffer - nPos;
        if (nAvail < 2) {
            visit(pBuffer + nPos, nAvail);
            return;
        }
        if (!visit(pBuffer + nPos, nAvail))
            return;
        nPos += size_t(pBuffer[nPos + 1]) + 2;
    }
}

// Capabilities of mode page 2A (nLength bytes of it, at most 23 used): flags of bytes 2, 3 and 5
// and the speeds. underrunProtection is left to the caller (it depends on page 30h).
void DecodeCapabilitiesPage(const uint8_t* pPage, size_t nLength, SCSIDEVICE& dev);
// Speeds only (maxRead, maxWrite, curRead, curWrite).
void DecodeCapabilitySpeeds(const uint8_t* pPage, size_t nLength, SCSIDEVICE& dev);

// READ DISC INFORMATION: 6 empty, 7 open, 8 complete; 0 when the status is "other" or the reply is
// too short.
int ParseDiscState(const uint8_t* pReply, size_t nLength);

struct TrackInformation {
    uint32_t nStart = 0;
    uint32_t nSize = 0;
};
bool ParseTrackInformation(const uint8_t* pReply, size_t nLength, TrackInformation& info);

// READ TOC format 0 in LBA form.
struct TocEntry {
    int nTrack = 0;    // 1..99, 0xAA for the lead-out
    int nControl = 0;  // bit 2 set: data track
    int32_t nLba = 0;
};
struct TocReply {
    int nFirstTrack = 0;
    int nLastTrack = 0;
    std::vector<TocEntry> entries;  // in reply order, lead-out last
};
// The header alone (4 bytes) is enough for the last track number; entries beyond the reply's own
// length or the buffer are not read.
bool ParseToc(const uint8_t* pReply, size_t nLength, TocReply& toc);

// The scan's top speed factor: max / 176 rounded half up, made even when above 1 and odd.
int TopReadFactor(int nMaxReadKBs);

// Pass-through time-out: whole seconds of the milliseconds, "infinite" as one hour.
uint32_t TimeoutSeconds(DWORD dwTimeoutMs);

}  // namespace scsi
