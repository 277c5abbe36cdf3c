/*
 * Reaches Linux optical drives through their numbered device nodes. FindDrives turns existing
 * nodes into slots, OpenDrive turns a slot's path into a file descriptor, and that descriptor is
 * the handle for the remaining calls until CloseDrive. Send wraps one command block in an SG_IO
 * request and hands back the raw outcome: bytes moved, an errno value and the sense data.
 */
#include "disc/scsi/SPTI.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFileInfo>

#include "disc/scsi/ScsiReply.h"
#include "shell/Log.h"

namespace {
// SCSI_IOCTL_GET_IDLUN of <scsi/scsi_ioctl.h>: target, lun, channel and host packed in one int.
constexpr unsigned long kGetIdLun = 0x5382;
// The kernel fills both ints, so the second must stay in place although it is not read here.
struct IdLun {
    int nDevId;
    int nHostUniqueId;
};
}  // namespace

CSPTI::CSPTI(QString strFolder, QString strPrefix)
    : m_strFolder(std::move(strFolder)), m_strPrefix(std::move(strPrefix))
{
}

CSPTI::~CSPTI() = default;

std::vector<ScsiDriveSlot> CSPTI::FindDrives()
{
    std::vector<ScsiDriveSlot> driveSlots;
    for (int n = 0; n < kMaxDrives; ++n) {
        const QString strPath = m_strFolder + QLatin1Char('/') + m_strPrefix + QString::number(n);
        // A gap does not end the search: with sr0 missing, sr1 is still found and keeps index 4,
        // letter E.
        if (!QFileInfo::exists(strPath))
            continue;
        ScsiDriveSlot slot;
        slot.nIndex = kFirstDriveIndex + n;
        slot.letter = char16_t(u'A' + slot.nIndex);
        slot.strPath = strPath;
        driveSlots.push_back(slot);
    }
    return driveSlots;
}

// O_NONBLOCK lets the drive be opened with no disc in it.
ScsiHandle CSPTI::OpenDrive(const ScsiDriveSlot& slot)
{
    const QByteArray path = slot.strPath.toLocal8Bit();
    // Read/write first (writing commands need it), then read-only, as the drive allows.
    int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because the calls that follow may change errno.
        const int nError = errno;
        DebugLog("CSPTI::OpenDrive - %s: %s%s\n", path.constData(), std::strerror(nError),
                 nError == EACCES ? " (the user needs the cdrom group)" : "");
        return kInvalidScsiHandle;
    }
    return fd;
}

void CSPTI::CloseDrive(ScsiHandle handle)
{
    if (handle >= 0)
        ::close(handle);
}

// Returns 0, an errno value, or 50 for a device that does not know the request; InitCommunication
// relies on 50 to keep such a drive instead of skipping it.
int CSPTI::GetAddress(ScsiHandle handle, uint8_t& port, uint8_t& target, uint8_t& lun)
{
    IdLun id{};
    if (::ioctl(handle, kGetIdLun, &id) < 0) {
        const int nError = errno;
        // Devices outside the SCSI layer have no address, as USB drives under Windows.
        return (nError == ENOTTY || nError == EINVAL || nError == ENOSYS) ? 50 : nError;
    }
    // One byte each, with the channel in bits 16 to 23 left out: 02000100h gives target 0, lun 1
    // and port 2 (the host number).
    target = uint8_t(id.nDevId & 0xFF);
    lun = uint8_t((id.nDevId >> 8) & 0xFF);
    port = uint8_t((id.nDevId >> 24) & 0xFF);
    return 0;
}

bool CSPTI::MoveTray(ScsiHandle handle, bool bOpen)
{
    if (handle < 0)
        return false;
    if (::ioctl(handle, bOpen ? CDROMEJECT : CDROMCLOSETRAY, 0) < 0) {
        DebugLog("CSPTI::MoveTray - %s failed: %s\n", bOpen ? "eject" : "close", std::strerror(errno));
        return false;
    }
    return true;
}

ScsiSendResult CSPTI::Send(ScsiHandle handle, const uint8_t* pCdb, int nCdbLength, int nDirection, uint8_t* pBuffer,
                           uint32_t nLength, DWORD dwTimeoutMs)
{
    ScsiSendResult result;
    uint8_t cdb[16] = {};
    std::memcpy(cdb, pCdb, size_t(std::min(nCdbLength, 16)));
    sg_io_hdr_t hdr;
    std::memset(&hdr, 0, sizeof hdr);
    hdr.interface_id = 'S';
    hdr.cmd_len = uint8_t(std::min(nCdbLength, 16));
    hdr.cmdp = cdb;
    hdr.mx_sb_len = sizeof result.sense;
    hdr.sbp = result.sense;
    if (nDirection & SCSI_DIR_IN)
        hdr.dxfer_direction = SG_DXFER_FROM_DEV;
    else if (nDirection & SCSI_DIR_OUT)
        hdr.dxfer_direction = SG_DXFER_TO_DEV;
    else
        hdr.dxfer_direction = SG_DXFER_NONE;
    // Length and direction must agree: a missing buffer or direction forces the length to 0, and a
    // length of 0 in turn forces the direction to none.
    if (hdr.dxfer_direction == SG_DXFER_NONE || !pBuffer)
        nLength = 0;
    if (!nLength)
        hdr.dxfer_direction = SG_DXFER_NONE;
    hdr.dxfer_len = nLength;
    hdr.dxferp = nLength ? pBuffer : nullptr;
    hdr.timeout = scsi::TimeoutSeconds(dwTimeoutMs) * 1000u;
    // A failure here is the request itself being refused, so there is no sense data to pass on.
    if (::ioctl(handle, SG_IO, &hdr) < 0) {
        result.nError = errno;
        return result;
    }
    // The residue is what the drive did not deliver: 100 bytes asked with a residue of 64 means 36
    // moved. A negative residue or one above the length is ignored and the full length reported.
    result.nTransferred = hdr.resid > 0 && uint32_t(hdr.resid) <= nLength ? nLength - uint32_t(hdr.resid) : nLength;
    // Any non-good status counts: a CHECK CONDITION must not pass as data.
    if ((hdr.info & SG_INFO_OK_MASK) == SG_INFO_OK && hdr.status == 0 && hdr.host_status == 0 &&
        (hdr.driver_status & ~0x08) == 0) {
        // Driver status bit 08h is masked out of the test because it only says that sense data is
        // present.
        result.bOk = true;
        return result;
    }
    // The ioctl itself succeeded, so errno says nothing about this failure; EIO stands in and the
    // sense bytes carry the cause.
    result.nError = EIO;
    result.nSenseLength = hdr.sb_len_wr;
    return result;
}
