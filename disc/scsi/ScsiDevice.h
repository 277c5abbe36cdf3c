#pragma once
// One optical drive's record and the command record of the transport. Multi-byte fields of the
// commands and replies are big-endian.
#include <cstdint>
#include <vector>

#include <QString>

#include "platform/WinTypes.h"

// An open drive: a file descriptor for the pass-through, a slot number for the file-backed drive.
using ScsiHandle = int;
constexpr ScsiHandle kInvalidScsiHandle = -1;

constexpr DWORD kScsiInfinite = 0xFFFFFFFFu;

// Drive error codes: 0 is success, every failure is negative.
enum : int {
    SCSI_OK = 0,
    SCSI_ERR_GENERIC = -1,
    SCSI_ERR_BAD_HANDLE = -5,
    SCSI_ERR_NOT_PRESENT = -7,
    SCSI_ERR_NOT_READY = -15,
    SCSI_ERR_MEDIUM = -16,
    SCSI_ERR_HARDWARE = -17,
    SCSI_ERR_ILLEGAL_REQUEST = -18,
    SCSI_ERR_UNIT_ATTENTION = -19,
    SCSI_ERR_DATA_PROTECT = -20,
    SCSI_ERR_BLANK_CHECK = -21,
    SCSI_ERR_TARGET_ABORT = -22,
    SCSI_ERR_VOLUME_OVERFLOW = -23,
    SCSI_ERR_UNKNOWN = -25,
    SCSI_ERR_END_OF_MEDIUM = -37,
    SCSI_ERR_NO_PASS_THROUGH = -39,
};

// Command directions of ScsiCommand.
enum : int { SCSI_DIR_NONE = 0, SCSI_DIR_IN = 8, SCSI_DIR_OUT = 0x10 };

// Command status of ScsiCommand.
enum : int { SCSI_STATUS_NOT_SENT = 0, SCSI_STATUS_DONE = 1, SCSI_STATUS_FAILED = 4 };
// targetStatus after a failure: sense data obtained or not.
enum : int { SCSI_TARGET_SENSE = 2, SCSI_TARGET_NO_SENSE = 4 };

constexpr int kCdSectorBytes = 2352;
constexpr int kCdSubcodeBytes = 96;
constexpr int kCdRawSectorBytes = kCdSectorBytes + kCdSubcodeBytes;  // 2448
constexpr int kSpeedFactorKBs = 176;                                 // one speed factor in the scan's units

struct ScsiCommand {
    int status = SCSI_STATUS_NOT_SENT;
    int targetStatus = 0;
    int direction = SCSI_DIR_NONE;
    uint32_t length = 0;
    uint8_t* buffer = nullptr;
    int cdbLength = 0;
    uint8_t cdb[16] = {};
    uint8_t sense[14] = {};
    // Bytes the drive actually moved (length less the residue).
    uint32_t transferred = 0;
};

struct SCSIDEVICE {
    uint8_t port = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    ScsiHandle handle = kInvalidScsiHandle;
    char16_t letter = 0;
    int present = 0;
    char vendor[9] = {};
    char product[17] = {};
    char revision[5] = {};
    char vendorSpecific[21] = {};
    char16_t name[65] = {};
    char16_t interfaceTag[64] = {};
    std::vector<int32_t> writeSpeedsCd;
    std::vector<int32_t> writeSpeedsDvd;
    std::vector<int32_t> readSpeeds;
    int readCdR = 0, readCdRw = 0, readDvdRom = 0, readDvdR = 0, readDvdRam = 0;
    int writeCdR = 0, writeCdRw = 0, writeDvdR = 0, writeDvdRam = 0;
    int underrunProtection = 0;
    int testWrite = 0;
    int maxWriteSpeed = 0;
    int curWriteSpeed = 0;
    int curReadSpeed = 0;
    int maxReadSpeed = 0;
    int bufferSizeKb = 0;
    // Page 2A byte 5 bit 2: the drive returns R-W subcode with READ CD (CD+G needs it).
    int readRwSubcode = 0;
    // Where the drive lives on this machine ("/dev/sr0", or the description file of a disc image).
    QString devicePath;

    QString Name() const { return QString::fromUtf16(name); }
    QString InterfaceTag() const { return QString::fromUtf16(interfaceTag); }
};
