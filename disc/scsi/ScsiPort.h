#pragma once
// The pass-through layer under CSCSI: one interface, with the Linux SG_IO form (CSPTI) and a
// file-backed drive that answers from a disc image (CFileDrivePort). The base class carries the
// command rule common to both: a failed command gets its sense data, from the reply itself or from
// a REQUEST SENSE on the same handle.
#include <cstdint>
#include <vector>

#include <QString>

#include "disc/scsi/ScsiDevice.h"

struct ScsiDriveSlot {
    int nIndex = 0;  // drive index, 'A' + index is the letter
    char16_t letter = 0;
    QString strPath;
};

// What one command did at the device.
struct ScsiSendResult {
    bool bOk = false;           // completed with good status
    int nError = 0;             // system error code (errno) of a failed request, 0 when the drive answered
    uint32_t nTransferred = 0;  // data bytes moved
    uint8_t sense[32] = {};     // sense data returned with the failure
    int nSenseLength = 0;
};

class IScsiPort {
public:
    virtual ~IScsiPort() = default;

    // "SPTI" for the pass-through, "FILE" for the image drive: stored as the record's interface tag.
    virtual const char* InterfaceTag() const = 0;
    // The CD drives of the machine, by ascending index.
    virtual std::vector<ScsiDriveSlot> FindDrives() = 0;
    // kInvalidScsiHandle when the drive cannot be opened (logged with the reason).
    virtual ScsiHandle OpenDrive(const ScsiDriveSlot& slot) = 0;
    virtual void CloseDrive(ScsiHandle handle) = 0;
    // 0 with the address; 50 when the device has no SCSI address to give; any other value fails.
    virtual int GetAddress(ScsiHandle handle, uint8_t& port, uint8_t& target, uint8_t& lun) = 0;
    // Opens (true) or closes the tray; false when the drive refuses.
    virtual bool MoveTray(ScsiHandle handle, bool bOpen) = 0;

    // One command as the drive layer sends it: fills status, targetStatus, sense and transferred.
    // -5 for an invalid handle (nothing sent), else 0; the command's own outcome is in its status.
    int ExecCommand(ScsiHandle handle, ScsiCommand& command, DWORD dwTimeoutMs);
    // REQUEST SENSE into senseBuffer (32 bytes); true when the drive answered. pnError gets the
    // system error code of the request.
    bool RequestSense(ScsiHandle handle, uint8_t* pSenseBuffer, int* pnError = nullptr);

protected:
    virtual ScsiSendResult Send(ScsiHandle handle, const uint8_t* pCdb, int nCdbLength, int nDirection,
                                uint8_t* pBuffer, uint32_t nLength, DWORD dwTimeoutMs) = 0;
};
