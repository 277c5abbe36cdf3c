/*
 * Builds SCSI command blocks and decodes the drives' replies, keeping no state between calls. The
 * builders clear the block through Start and then fill in their fields, multi-byte numbers high
 * byte first. The readers get a reply with its length and either check that length before using
 * fixed offsets or work on a zero-filled copy. For failed commands, NormaliseSense brings the
 * sense into one layout, and IOError relies on that layout to find the key.
 */
#include "disc/scsi/ScsiReply.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"
#include "shell/Log.h"

namespace scsi {

namespace {

int Start(uint8_t* cdb, uint8_t nOp)
{
    std::memset(cdb, 0, 16);
    cdb[0] = nOp;
    return 0;
}

void CopyText(char* pDst, size_t nCapacity, const uint8_t* pReply, size_t nLength, size_t nFrom, size_t nCount)
{
    std::memset(pDst, 0, nCapacity);
    // Three limits apply: the field's width, the end of the reply, and room for the end mark. With
    // a 34-byte reply, a 4-byte field at offset 32 gives two characters; a field wholly past the
    // end gives an empty text.
    for (size_t i = 0; i < nCount && nFrom + i < nLength && i + 1 < nCapacity; ++i) {
        const char c = char(pReply[nFrom + i]);
        if (c == 0)
            break;
        pDst[i] = c;
    }
    CollapseDoubleSpaces(pDst);
}

}  // namespace

int BuildTestUnitReady(uint8_t* cdb)
{
    Start(cdb, 0x00);
    return 10;
}

int BuildReadDiscInformation(uint8_t* cdb, uint16_t nAlloc)
{
    Start(cdb, 0x51);
    Put16(cdb + 7, nAlloc);
    return 10;
}

int BuildReadTrackInformation(uint8_t* cdb, uint32_t nTrack, uint16_t nAlloc)
{
    Start(cdb, 0x52);
    cdb[1] = 0x01;  // address by track number
    Put32(cdb + 2, nTrack);
    Put16(cdb + 7, nAlloc);
    return 10;
}

int BuildReadToc(uint8_t* cdb, uint16_t nAlloc)
{
    Start(cdb, 0x43);
    Put16(cdb + 7, nAlloc);
    return 10;
}

int BuildReadCd(uint8_t* cdb, int32_t nLba, uint32_t nBlocks, uint32_t nBytes)
{
    Start(cdb, 0xBE);
    cdb[1] = 0x04;  // CD-DA sectors only
    Put32(cdb + 2, uint32_t(nLba));
    Put24(cdb + 6, nBlocks);
    cdb[9] = 0x10;  // user data
    // Bytes per block decide whether subcode is asked for: 10 blocks in 24480 bytes are 2448 each,
    // above 2352, so 01h; 23520 bytes are exactly 2352 each, so 00h. Testing nBlocks first avoids
    // a division by zero.
    cdb[10] = (nBlocks > 0 && nBytes / nBlocks > uint32_t(kCdSectorBytes)) ? 0x01 : 0x00;
    return 12;
}

int BuildSetCdSpeed(uint8_t* cdb, uint32_t nReadKBs, uint32_t nWriteKBs)
{
    Start(cdb, 0xBB);
    // Put16 keeps only the low 16 bits, so without the cut 70000 would be sent as 4464.
    Put16(cdb + 2, std::min<uint32_t>(nReadKBs, 0xFFFF));
    Put16(cdb + 4, std::min<uint32_t>(nWriteKBs, 0xFFFF));
    return 12;
}

int BuildModeSenseAll(uint8_t* cdb)
{
    Start(cdb, 0x5A);
    cdb[2] = 0x3F;
    Put16(cdb + 7, 256);
    return 10;
}

int BuildModeSensePage30(uint8_t* cdb)
{
    Start(cdb, 0x5A);
    cdb[2] = 0x30;
    Put16(cdb + 7, 256);
    return 12;
}

int BuildInquiry(uint8_t* cdb, uint8_t nAlloc)
{
    Start(cdb, 0x12);
    cdb[4] = nAlloc;
    return 6;
}

int BuildRequestSense(uint8_t* cdb, uint8_t nAlloc)
{
    Start(cdb, 0x03);
    cdb[4] = nAlloc;
    return 6;
}

int IOError(const ScsiCommand& command)
{
    if (command.status == SCSI_STATUS_DONE)
        return SCSI_OK;
    // Without sense there is no key to judge by, so the failure stays unspecific.
    if (command.status != SCSI_STATUS_FAILED || command.targetStatus != SCSI_TARGET_SENSE)
        return SCSI_ERR_UNKNOWN;
    // The key is the low four bits of byte 2; the bits above it are flags, one of which is tested
    // under key 0.
    const int nKey = command.sense[2] & 0x0F;
    switch (nKey) {
    case 0x0:
        DebugLog("IOError: SCSIEndOfMedium\n");
        // Key 0 names no error by itself, so the end-of-medium flag decides: 40h in byte 2 gives
        // SCSI_ERR_END_OF_MEDIUM, 00h gives SCSI_ERR_UNKNOWN.
        return (command.sense[2] & 0x40) ? SCSI_ERR_END_OF_MEDIUM : SCSI_ERR_UNKNOWN;
    // Recovered error: the drive completed the command after correcting a problem, so it counts as
    // success.
    case 0x1: return SCSI_OK;
    case 0x2: return SCSI_ERR_NOT_READY;
    case 0x3: DebugLog("IOError: SCSIMedium\n"); return SCSI_ERR_MEDIUM;
    case 0x4: DebugLog("IOError: SCSIHardware\n"); return SCSI_ERR_HARDWARE;
    case 0x5: DebugLog("IOError: SCSIIllegalReq\n"); return SCSI_ERR_ILLEGAL_REQUEST;
    case 0x6: DebugLog("IOError: SCSIUnitAttention\n"); return SCSI_ERR_UNIT_ATTENTION;
    case 0x7: DebugLog("IOError: SCSIDataProtect\n"); return SCSI_ERR_DATA_PROTECT;
    case 0x8: DebugLog("IOError: SCSIBlankCheck\n"); return SCSI_ERR_BLANK_CHECK;
    case 0xB: DebugLog("IOError: SCSITargetAbort\n"); return SCSI_ERR_TARGET_ABORT;
    case 0xD: DebugLog("IOError: SCSIVolOverflow\n"); return SCSI_ERR_VOLUME_OVERFLOW;
    default: return SCSI_ERR_UNKNOWN;
    }
}

int NormaliseSense(const uint8_t* pSense, int nLength, uint8_t* pOut14)
{
    std::memset(pOut14, 0, 14);
    if (!pSense || nLength <= 0)
        return 0;
    // Bit 7 is a validity flag, not part of the format code: F0h is read as 70h.
    const int nCode = pSense[0] & 0x7F;
    if (nCode == 0x72 || nCode == 0x73) {
        // Current sense 72h becomes 70h and deferred sense 73h becomes 71h. The bytes 72 05 24 00
        // end up as 70h in byte 0, key 5 in byte 2, 24h in byte 12 and 0 in byte 13. Fields that a
        // short input lacks stay zero.
        pOut14[0] = uint8_t(nCode == 0x72 ? 0x70 : 0x71);
        if (nLength > 1)
            pOut14[2] = pSense[1] & 0x0F;
        if (nLength > 2)
            pOut14[12] = pSense[2];
        if (nLength > 3)
            pOut14[13] = pSense[3];
        return 14;
    }
    const int n = std::min(nLength, 14);
    std::memcpy(pOut14, pSense, size_t(n));
    return n;
}

void CollapseDoubleSpaces(char* pszText)
{
    if (!pszText)
        return;
    char* p = pszText;
    while (*p) {
        // After a deletion p stays where it is, so the next pass compares the same space with its
        // new neighbour; three spaces need two passes. The + 1 in the move carries the end mark
        // along.
        if (p[0] == ' ' && p[1] == ' ')
            std::memmove(p + 1, p + 2, std::strlen(p + 2) + 1);
        else
            ++p;
    }
}

void ParseInquiry(const uint8_t* pReply, size_t nLength, SCSIDEVICE& dev)
{
    CopyText(dev.vendor, sizeof dev.vendor, pReply, nLength, 8, 8);
    CopyText(dev.product, sizeof dev.product, pReply, nLength, 16, 16);
    CopyText(dev.revision, sizeof dev.revision, pReply, nLength, 32, 4);
    CopyText(dev.vendorSpecific, sizeof dev.vendorSpecific, pReply, nLength, 36, 20);
    QByteArray joined = QByteArray(dev.vendor) + ' ' + QByteArray(dev.product);
    // The cut to 64 comes after decoding, so it counts UTF-16 units and not code page bytes.
    QString strName = platform::DecodeCodePage(joined, platform::SystemCodePage()).left(64);
    std::memset(dev.name, 0, sizeof dev.name);
    std::copy_n(reinterpret_cast<const char16_t*>(strName.utf16()), strName.size(), dev.name);
}

void DecodeCapabilitySpeeds(const uint8_t* pPage, size_t nLength, SCSIDEVICE& dev)
{
    // A short page is padded with zeros, so the offsets below stay inside the array and speeds the
    // drive did not report read as 0.
    uint8_t page[23] = {};
    std::memcpy(page, pPage, std::min<size_t>(nLength, sizeof page));
    dev.maxReadSpeed = Get16(page + 8);
    dev.curReadSpeed = Get16(page + 14);
    dev.maxWriteSpeed = Get16(page + 18);
    dev.curWriteSpeed = Get16(page + 20);
}

void DecodeCapabilitiesPage(const uint8_t* pPage, size_t nLength, SCSIDEVICE& dev)
{
    uint8_t page[23] = {};
    std::memcpy(page, pPage, std::min<size_t>(nLength, sizeof page));
    dev.readCdR = page[2] & 0x01;
    dev.readCdRw = (page[2] >> 1) & 1;
    dev.readDvdRom = (page[2] >> 3) & 1;
    dev.readDvdR = (page[2] >> 4) & 1;
    dev.readDvdRam = (page[2] >> 5) & 1;
    dev.writeCdR = page[3] & 0x01;
    dev.writeCdRw = (page[3] >> 1) & 1;
    dev.testWrite = (page[3] >> 2) & 1;
    dev.writeDvdR = (page[3] >> 4) & 1;
    dev.writeDvdRam = (page[3] >> 5) & 1;
    dev.readRwSubcode = (page[5] >> 2) & 1;
    dev.bufferSizeKb = Get16(page + 12);
    // Hands on the padded copy and its full size, not the caller's possibly shorter page.
    DecodeCapabilitySpeeds(page, sizeof page, dev);
}

int ParseDiscState(const uint8_t* pReply, size_t nLength)
{
    if (nLength < 3)
        return 0;
    switch (pReply[2] & 3) {
    case 0: return 6;
    case 1: return 7;
    case 2: return 8;
    default: return 0;
    }
}

bool ParseTrackInformation(const uint8_t* pReply, size_t nLength, TrackInformation& info)
{
    // The size field occupies bytes 24 to 27, so 28 bytes are the least that hold both values.
    if (nLength < 28)
        return false;
    info.nStart = Get32(pReply + 8);
    info.nSize = Get32(pReply + 24);
    return true;
}

bool ParseToc(const uint8_t* pReply, size_t nLength, TocReply& toc)
{
    // Cleared before the length check, so a failed call leaves no entries of an earlier reply.
    toc = TocReply();
    if (nLength < 4)
        return false;
    toc.nFirstTrack = pReply[2];
    toc.nLastTrack = pReply[3];
    // The length field does not count its own two bytes, hence the + 2. A value of 18 ends the
    // data at 20, which gives entries at 4 and 12; a trailing piece shorter than 8 bytes is
    // dropped.
    const size_t nEnd = std::min(nLength, size_t(Get16(pReply)) + 2);
    for (size_t nPos = 4; nPos + 8 <= nEnd; nPos += 8) {
        TocEntry e;
        e.nControl = pReply[nPos + 1] & 0x0F;
        e.nTrack = pReply[nPos + 2];
        e.nLba = int32_t(Get32(pReply + nPos + 4));
        toc.entries.push_back(e);
    }
    return true;
}

int TopReadFactor(int nMaxReadKBs)
{
    // 1200 KB/s is 6.8 times 176, rounds to 7 and is lowered to 6; 176 KB/s stays at 1.
    int n = int(double(nMaxReadKBs) / 176.0 + 0.5);
    if (n > 1 && (n & 1))
        --n;
    return n;
}

uint32_t TimeoutSeconds(DWORD dwTimeoutMs)
{
    // The infinite value is tested before the division, which would otherwise treat it as a plain
    // number. Fractions are dropped: 2500 ms gives 2.
    return dwTimeoutMs == kScsiInfinite ? 3600u : dwTimeoutMs / 1000u;
}

}  // namespace scsi
