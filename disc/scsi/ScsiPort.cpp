/*
 * Sends one command through the port's Send and turns the outcome into the ScsiCommand fields that
 * scsi::IOError maps to an error code. After a failure the sense bytes come from the reply itself
 * or, when it has none, from RequestSense. RequestSense goes through Send directly, so a sense
 * request that fails starts no further one.
 */
#include "disc/scsi/ScsiPort.h"

#include <cstring>

#include "disc/scsi/ScsiReply.h"
#include "shell/Log.h"

int IScsiPort::ExecCommand(ScsiHandle handle, ScsiCommand& command, DWORD dwTimeoutMs)
{
    if (handle == kInvalidScsiHandle)
        return SCSI_ERR_BAD_HANDLE;
    const ScsiSendResult result = Send(handle, command.cdb, command.cdbLength, command.direction, command.buffer,
                                       command.length, dwTimeoutMs);
    command.transferred = result.nTransferred;
    if (result.bOk) {
        command.status = SCSI_STATUS_DONE;
        return SCSI_OK;
    }
    command.status = SCSI_STATUS_FAILED;
    // Stays in force when neither source below yields sense; scsi::IOError then answers
    // SCSI_ERR_UNKNOWN.
    command.targetStatus = SCSI_TARGET_NO_SENSE;
    int nError = result.nError;
    if (result.nSenseLength > 0) {
        // SG_IO hands the sense back with the failure; asking again would only clear it.
        scsi::NormaliseSense(result.sense, result.nSenseLength, command.sense);
        command.targetStatus = SCSI_TARGET_SENSE;
    } else {
        uint8_t sense[32] = {};
        int nSenseError = 0;
        if (RequestSense(handle, sense, &nSenseError)) {
            // NormaliseSense keeps at most 14 bytes, so the first 18 of the 32 are enough.
            scsi::NormaliseSense(sense, 18, command.sense);
            command.targetStatus = SCSI_TARGET_SENSE;
        } else if (nSenseError) {
            // The sense request's error replaces the command's own, but only in the log line.
            nError = nSenseError;
        }
    }
    DebugLog("CSPTI::ExecCommand - failed! GetLastError() = %xh\n", unsigned(nError));
    return SCSI_OK;
}

bool IScsiPort::RequestSense(ScsiHandle handle, uint8_t* pSenseBuffer, int* pnError)
{
    uint8_t cdb[16];
    const int nLength = scsi::BuildRequestSense(cdb, 32);
    std::memset(pSenseBuffer, 0, 32);
    const ScsiSendResult result = Send(handle, cdb, nLength, SCSI_DIR_IN, pSenseBuffer, 32, 2000);
    if (pnError)
        *pnError = result.nError;
    if (!result.bOk) {
        DebugLog("CSPTI::RequestSense - failed! GetLastError() = %xh\n", unsigned(result.nError));
        return false;
    }
    return true;
}
