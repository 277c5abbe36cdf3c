/*
 * Turns each drive operation into a command block, sends it through the port and reduces the
 * outcome to one code. InitCommunication sends its INQUIRY straight to the port because no record
 * exists yet; the other commands go through ExecCommand, which needs a record with its present
 * flag and handle set. The SCSIDEVICE record is the shared state: UpdateDeviceInfo fills its
 * capabilities and speeds, and SetSpeed, WaitForDeviceReady and ScanReadSpeeds then work from
 * those values. A speed request does not change the record, so RefreshSpeeds has to follow it to
 * learn what the drive settled on.
 */
#include "disc/scsi/SCSI.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "disc/scsi/SPTI.h"
#include "disc/scsi/ScsiReply.h"
#include "shell/Log.h"

namespace {

// A blank line without a time stamp sets a group of lines apart in the disc log.
void LogBreak()
{
    SetLogTimeStamp(0);
    DebugLog("\n");
    // Stamps are switched on whatever they were before, so a call inside a stretch logged without
    // stamps would end that stretch early.
    SetLogTimeStamp(1);
}

// Widens the tag byte by byte; the cast through uint8_t keeps bytes above 7Fh from being
// sign-extended. The bound leaves the last element at zero, so a long tag is cut but still
// terminated.
void SetTag(SCSIDEVICE& dev, const char* pszTag)
{
    std::memset(dev.interfaceTag, 0, sizeof dev.interfaceTag);
    for (size_t i = 0; pszTag[i] && i + 1 < std::size(dev.interfaceTag); ++i)
        dev.interfaceTag[i] = char16_t(uint8_t(pszTag[i]));
}

}  // namespace

CSCSI::CSCSI() : m_pPort(std::make_unique<CSPTI>()) {}

CSCSI::CSCSI(std::unique_ptr<IScsiPort> pPort) : m_pPort(std::move(pPort)) {}

CSCSI::~CSCSI() = default;

// Each record is allocated here and passes to the caller through the list with its handle still
// open; this class neither deletes it nor closes the handle later. A drive that fails a step is
// skipped and does not end the scan, and its handle is closed if it had been opened.
int CSCSI::InitCommunication(std::vector<SCSIDEVICE*>& deviceList)
{
    LogBreak();
    DebugLog("CSCSI::InitCommunication Entry. Use ASPI=%lu.\n", 0ul);
    if (!m_pPort) {
        DebugLog("CSCSI::InitCommunication - no pass-through layer. No SPTI!\n");
        return SCSI_ERR_NO_PASS_THROUGH;
    }
    DebugLog("CSCSI::InitCommunication - Loading SPTI (%s). About to scan drives...\n", m_pPort->InterfaceTag());
    for (const ScsiDriveSlot& slot : m_pPort->FindDrives()) {
        const char cLetter = char(slot.letter);
        DebugLog("CSCSI::InitCommunication - CD-rom drive found (%c)\n", cLetter);
        DebugLog("CSCSI::InitCommunication - opening drive...\n");
        const ScsiHandle handle = m_pPort->OpenDrive(slot);
        if (handle == kInvalidScsiHandle) {
            DebugLog("CSCSI::InitCommunication - Drive open failed. Trying next drive\n");
            continue;
        }
        DebugLog("CSCSI::InitCommunication - Drive open succeded. About to INQUIRY...\n");

        uint8_t inquiry[100] = {};
        ScsiCommand command;
        command.cdbLength = scsi::BuildInquiry(command.cdb, 100);
        command.direction = SCSI_DIR_IN;
        command.buffer = inquiry;
        command.length = sizeof inquiry;
        // The return value is not used here: the status field tested below decides whether the
        // drive answered.
        m_pPort->ExecCommand(handle, command, 5000);
        DebugLog("CSCSI::InitCommunication - length = %xh, returned = %xh\n", 96u, unsigned(command.transferred));
        if (command.status != SCSI_STATUS_DONE) {
            DebugLog("CSCSI::InitCommunication - INQUIRY failed! Skipping to next drive %xh\n",
                     unsigned(scsi::IOError(command)));
            m_pPort->CloseDrive(handle);
            continue;
        }
        DebugLog("CSCSI::InitCommunication - INQUIRY succeded. About to query address via IOCTL_SCSI_GET_ADDRESS...\n");

        uint8_t nPort = 0, nTarget = 0, nLun = 0;
        const int nAddress = m_pPort->GetAddress(handle, nPort, nTarget, nLun);
        // 50 is the port's answer for a drive without a SCSI address. The drive index then stands
        // in as the port number, which keeps such drives apart: /dev/sr1 has index 4 and is
        // recorded as port 4, target 0, lun 0.
        if (nAddress == 50) {
            DebugLog(
                "CSCSI::InitCommunication - support USB/FIREWIRE devices where this call is not supported, assign drive letter as device ID\n");
            nPort = uint8_t(slot.nIndex);
            nTarget = 0;
            nLun = 0;
        } else if (nAddress != 0) {
            DebugLog("CSCSI::InitCommunication - address query failed (%d). Trying next drive\n", nAddress);
            m_pPort->CloseDrive(handle);
            continue;
        }
        DebugLog("CSCSI::InitCommunication - Address retrieved. Constructing structure for this drive...\n");
        auto* dev = new SCSIDEVICE;
        dev->present = 1;
        dev->port = nPort;
        dev->target = nTarget;
        dev->lun = nLun;
        dev->letter = slot.letter;
        dev->handle = handle;
        dev->devicePath = slot.strPath;
        SetTag(*dev, m_pPort->InterfaceTag());
        // A reported count of 0 is parsed as the full 100 bytes, which were zeroed before the
        // command; a count above 100 is cut to the buffer.
        scsi::ParseInquiry(inquiry,
                           std::min<size_t>(command.transferred ? command.transferred : sizeof inquiry, sizeof inquiry),
                           *dev);
        DebugLog("CSCSI::InitCommunication - Drive info set: ID=%s, Letter=%c, ha=%lu, tgt=%lu, lun=%lu\n",
                 qUtf8Printable(dev->Name()), cLetter, ulong(dev->port), ulong(dev->target), ulong(dev->lun));
        DebugLog("CSCSI::InitCommunication - About to call UpdateDeviceInfo on this drive...\n");
        // Must come after present and handle are set, since ExecCommand checks both. The result is
        // ignored: a drive that does not deliver its capabilities page is still listed, with the
        // defaults UpdateDeviceInfo starts from.
        UpdateDeviceInfo(*dev, 1, 1);
        deviceList.push_back(dev);
    }
    return SCSI_OK;
}

// The two record checks come first, so an absent drive gives -7 even when its handle is invalid
// too. The command block is cut to the 16 bytes that ScsiCommand can hold.
int CSCSI::ExecCommand(SCSIDEVICE& dev, int cdbLength, const uint8_t* cdb, DWORD timeoutMs, uint8_t* buffer,
                       uint32_t length, int direction)
{
    if (!dev.present)
        return SCSI_ERR_NOT_PRESENT;
    if (!m_pPort || dev.handle == kInvalidScsiHandle)
        return SCSI_ERR_BAD_HANDLE;
    ScsiCommand command;
    command.direction = direction;
    command.length = length;
    command.buffer = buffer;
    command.cdbLength = std::clamp(cdbLength, 0, 16);
    std::memcpy(command.cdb, cdb, size_t(command.cdbLength));
    // There are two levels of failure: an error from the port is returned as it is, and only a
    // command that got through has its status translated by IOError.
    const int nSend = m_pPort->ExecCommand(dev.handle, command, timeoutMs);
    if (nSend != SCSI_OK)
        return nSend;
    return scsi::IOError(command);
}

// With checkDisc set, a drive that reports ready must also answer READ DISC INFORMATION. Just the
// success of that second command counts; its 4 reply bytes are not looked at.
int CSCSI::TestUnitReady(SCSIDEVICE& dev, int checkDisc)
{
    DebugLog("TestUnitReady. bTestReadDiscInfo=%lu\n", ulong(checkDisc));
    uint8_t cdb[16];
    int nLength = scsi::BuildTestUnitReady(cdb);
    int nError = ExecCommand(dev, nLength, cdb, kScsiInfinite, nullptr, 0, SCSI_DIR_NONE);
    if (nError) {
        DebugLog("TestUnitReady 0x00 failed\n");
        return nError;
    }
    if (!checkDisc) {
        DebugLog("TestUnitReady: User doesn't require disc check\n");
        return SCSI_OK;
    }
    uint8_t reply[4] = {};
    nLength = scsi::BuildReadDiscInformation(cdb, 4);
    nError = ExecCommand(dev, nLength, cdb, kScsiInfinite, reply, sizeof reply, SCSI_DIR_IN);
    if (nError)
        DebugLog("TestUnitReady 0x51 also failed\n");
    return nError;
}

// Sets discState to 6 (empty), 7 (open) or 8 (closed). It stays untouched when the command fails,
// and also when the parser returns 0, although the result is then still 0; callers should give it
// a starting value.
int CSCSI::ReadDiscInformation(SCSIDEVICE& dev, int& discState)
{
    LogBreak();
    uint8_t cdb[16];
    uint8_t reply[100] = {};
    const int nLength = scsi::BuildReadDiscInformation(cdb, sizeof reply);
    const int nError = ExecCommand(dev, nLength, cdb, 10000, reply, sizeof reply, SCSI_DIR_IN);
    if (nError) {
        if (nError == SCSI_ERR_NOT_READY)
            DebugLog("CSCSI::ReadDiscInformation - No Disc In Drive=%d\n", nError);
        else
            DebugLog("CSCSI::ReadDiscInformation FAILED! Error=%d\n", nError);
        return nError;
    }
    const int nState = scsi::ParseDiscState(reply, sizeof reply);
    if (nState)
        discState = nState;
    DebugLog("CSCSI::ReadDiscInformation - Query succeded. Information=");
    SetLogTimeStamp(0);
    if (nState == 6)
        DebugLog("Empty CD");
    else if (nState == 7)
        DebugLog("Open CD");
    else if (nState == 8)
        DebugLog("Closed CD");
    DebugLog("\n");
    SetLogTimeStamp(1);
    return SCSI_OK;
}

// start and size are written only on success.
int CSCSI::ReadTrackInformation(SCSIDEVICE& dev, int track, uint32_t& start, uint32_t& size)
{
    uint8_t cdb[16];
    uint8_t reply[30] = {};
    const int nLength = scsi::BuildReadTrackInformation(cdb, uint32_t(track), sizeof reply);
    const int nError = ExecCommand(dev, nLength, cdb, kScsiInfinite, reply, sizeof reply, SCSI_DIR_IN);
    if (nError)
        return nError;
    scsi::TrackInformation info;
    scsi::ParseTrackInformation(reply, sizeof reply, info);
    start = info.nStart;
    size = info.nSize;
    return SCSI_OK;
}

int CSCSI::ReadTOC(SCSIDEVICE& dev, int& lastTrack)
{
    uint8_t cdb[16];
    // Room for the 4-byte header and one 8-byte track entry, which is enough because the header
    // itself carries the last track number in byte 3.
    uint8_t reply[12] = {};
    const int nLength = scsi::BuildReadToc(cdb, sizeof reply);
    const int nError = ExecCommand(dev, nLength, cdb, kScsiInfinite, reply, sizeof reply, SCSI_DIR_IN);
    if (nError)
        return nError;
    lastTrack = reply[3];
    return SCSI_OK;
}

int CSCSI::ReadFullTOC(SCSIDEVICE& dev, scsi::TocReply& toc)
{
    uint8_t cdb[16];
    // A 4-byte header and 100 entries of 8 bytes, 804 in all: a CD has at most 99 tracks, and the
    // lead-out takes one more entry.
    std::vector<uint8_t> reply(4 + 8 * 100, 0);
    const int nLength = scsi::BuildReadToc(cdb, uint16_t(reply.size()));
    const int nError = ExecCommand(dev, nLength, cdb, kScsiInfinite, reply.data(), uint32_t(reply.size()), SCSI_DIR_IN);
    if (nError)
        return nError;
    return scsi::ParseToc(reply.data(), reply.size(), toc) ? SCSI_OK : SCSI_ERR_GENERIC;
}

int CSCSI::ReadBlock12(SCSIDEVICE& dev, uint8_t* buffer, uint32_t blocks, uint32_t bytes, int32_t lba)
{
    // Starts as the refusal, so a call whose arguments fail the check returns -18 without a
    // command being sent.
    int nError = SCSI_ERR_ILLEGAL_REQUEST;
    // The block count is 24 bits and at least 1; the buffer must hold the blocks.
    if (buffer && blocks >= 1 && blocks <= 0xFFFFFF && bytes >= blocks * uint32_t(kCdSectorBytes)) {
        uint8_t cdb[16];
        const int nLength = scsi::BuildReadCd(cdb, lba, blocks, bytes);
        nError = ExecCommand(dev, nLength, cdb, 10000, buffer, bytes, SCSI_DIR_IN);
    }
    if (nError)
        DebugLog("ReadBlock12 failed with return value=%d\n", nError);
    return nError;
}

int CSCSI::SetSpeed(SCSIDEVICE& dev, const int* pReadKBs, const int* pWriteKBs)
{
    const int nRead = pReadKBs ? *pReadKBs : dev.curReadSpeed;
    int nWrite = dev.curWriteSpeed;
    // FFFFh is the SET CD SPEED value for the fastest rate. The replacement applies to a
    // pointed-to 0 only; with a null pointer the record's write speed is sent as it is, even when
    // it is 0.
    if (pWriteKBs)
        nWrite = *pWriteKBs == 0 ? 0xFFFF : *pWriteKBs;
    uint8_t cdb[16];
    // Negative speeds become 0 here, since the conversion to unsigned would turn them into huge
    // values.
    const int nLength = scsi::BuildSetCdSpeed(cdb, uint32_t(std::max(nRead, 0)), uint32_t(std::max(nWrite, 0)));
    return ExecCommand(dev, nLength, cdb, kScsiInfinite, nullptr, 0, SCSI_DIR_NONE);
}

int CSCSI::UpdateDeviceInfo(SCSIDEVICE& dev, int scanWrite, int scanRead)
{
    LogBreak();
    DebugLog("CSCSI::UpdateDeviceInfo entry. ScanWriteSpeeds=%lu, ScanReadSpeeds=%lu\n", ulong(scanWrite),
             ulong(scanRead));
    // Starting values for a drive that does not describe itself: it reads CD-R and CD-RW, writes
    // CD-R, and has all speeds at 0. They remain in the record when MODE SENSE fails or page 2Ah
    // is missing, and the function then returns an error.
    dev.readCdR = dev.readCdRw = dev.writeCdR = 1;
    dev.readDvdRom = dev.readDvdR = dev.readDvdRam = 0;
    dev.writeCdRw = dev.writeDvdR = dev.writeDvdRam = 0;
    dev.underrunProtection = dev.testWrite = dev.readRwSubcode = 0;
    dev.maxWriteSpeed = dev.curWriteSpeed = dev.curReadSpeed = dev.maxReadSpeed = dev.bufferSizeKb = 0;

    DebugLog("CSCSI::UpdateDeviceInfo - About to MODE SENSE\n");
    uint8_t buffer[256] = {};
    uint8_t cdb[16];
    const int nLength = scsi::BuildModeSenseAll(cdb);
    const int nError = ExecCommand(dev, nLength, cdb, 10000, buffer, sizeof buffer, SCSI_DIR_IN);
    if (nError) {
        DebugLog("CSCSI::UpdateDeviceInfo - Getting mode page failed. Error=%d\n", nError);
        return nError;
    }
    DebugLog("CSCSI::UpdateDeviceInfo - MODE SENSE succeded. Returned datalen=%lu.\n", ulong(scsi::Get16(buffer)));
    DebugLog("CSCSI::UpdateDeviceInfo - About to check returned mode pages for cd-r caps...\n");
    bool bFound = false;
    // The callback returns true to go on to the next page and false to stop. The low 6 bits of
    // byte 0 are the page code; the upper bits are flags and must be masked off before comparing.
    scsi::WalkModePages(buffer, sizeof buffer, [&](const uint8_t* pPage, size_t nAvail) {
        if ((pPage[0] & 0x3F) != 0x2A || nAvail < 2)
            return true;
        // The length byte does not count the 2 bytes of page header, so they are added.
        const size_t nPageLength = size_t(pPage[1]) + 2;
        DebugLog(
            "CSCSI::UpdateDeviceInfo - cd-r caps mode page found. Len=%lu. If neccesary, will be truncated to 23.\n",
            ulong(nPageLength));
        // Never past the page or the buffer, whatever the page claims.
        const size_t nCopy = std::min({size_t(23), nPageLength, nAvail});
        // Zeroed so that fields missing from a short page decode as 0: a page with length byte 18
        // fills 20 bytes and leaves the last 3 at zero.
        uint8_t page[23] = {};
        std::memcpy(page, pPage, nCopy);
        scsi::DecodeCapabilitiesPage(page, sizeof page, dev);
        int justLink = 0;
        // Page 30h takes precedence when its query succeeds; otherwise bit 7 of byte 4 of page
        // 2Ah, the buffer underrun flag, is used. The query is sent in the middle of the walk but
        // has its own buffer, so the pages being walked are not disturbed.
        if (GetRicohModePageInfo(dev, justLink) == 0)
            dev.underrunProtection = justLink;
        else
            dev.underrunProtection = (page[4] >> 7) & 1;
        bFound = true;
        return false;
    });
    if (!bFound) {
        DebugLog("CSCSI::UpdateDeviceInfo - CD-R caps page not found\n");
        return SCSI_ERR_GENERIC;
    }
    DebugLog("CSCSI::UpdateDeviceInfo exit\n");
    return SCSI_OK;
}

// justLink is written only when page 30h is found. A reply without that page still returns 0, so
// the caller has to initialise the variable.
int CSCSI::GetRicohModePageInfo(SCSIDEVICE& dev, int& justLink)
{
    DebugLog("CSCSI::GetRicohModePageInfo - about to check if it has ricoh mode page\n");
    uint8_t buffer[256] = {};
    buffer[0] = 0xFF;
    uint8_t cdb[16];
    const int nLength = scsi::BuildModeSensePage30(cdb);
    const int nError = ExecCommand(dev, nLength, cdb, 10000, buffer, sizeof buffer, SCSI_DIR_IN);
    if (nError) {
        DebugLog("CSCSI::GetRicohModePageInfo - getting mode page failed\n");
        return nError;
    }
    // The mode data length leaves out its own 2 bytes but counts the other 6 of the header, so a
    // value below 10 means fewer than 4 bytes of pages.
    if (scsi::Get16(buffer) < 10)
        return SCSI_ERR_GENERIC;
    scsi::WalkModePages(buffer, sizeof buffer, [&](const uint8_t* pPage, size_t nAvail) {
        if ((pPage[0] & 0x3F) == 0x30 && nAvail >= 3) {
            justLink = pPage[2] & 1;
            DebugLog("CSCSI::GetRicohModePageInfo - mode page found. Justlink Enabled=%lu\n", ulong(justLink));
        }
        return true;
    });
    return SCSI_OK;
}

// Unlike UpdateDeviceInfo this resets nothing beforehand: if the command fails or page 2Ah is
// absent, the record keeps its earlier speeds. A missing page is not reported and returns 0.
int CSCSI::RefreshSpeeds(SCSIDEVICE& dev)
{
    uint8_t buffer[256] = {};
    uint8_t cdb[16];
    const int nLength = scsi::BuildModeSenseAll(cdb);
    const int nError = ExecCommand(dev, nLength, cdb, 10000, buffer, sizeof buffer, SCSI_DIR_IN);
    if (nError)
        return nError;
    scsi::WalkModePages(buffer, sizeof buffer, [&](const uint8_t* pPage, size_t nAvail) {
        if ((pPage[0] & 0x3F) != 0x2A || nAvail < 2)
            return true;
        uint8_t page[23] = {};
        std::memcpy(page, pPage, std::min({size_t(23), size_t(pPage[1]) + 2, nAvail}));
        scsi::DecodeCapabilitySpeeds(page, sizeof page, dev);
        return false;
    });
    return SCSI_OK;
}

// Sends the record's own speeds as a probe and polls readiness only if that fails. The return
// value is the probe's error even when the drive became ready during the polling.
int CSCSI::WaitForDeviceReady(SCSIDEVICE& dev)
{
    DebugLog("WaitForDeviceReady\n");
    const int nRead = dev.curReadSpeed;
    const int nWrite = dev.curWriteSpeed;
    const int nError = SetSpeed(dev, &nRead, &nWrite);
    if (nError) {
        DebugLog("CSCSI::UpdateDeviceInfo - Device busy. Waiting for SetSpeed to work\n");
        // Up to 7 tries with a pause before each but the first, so the default of 1000 ms adds at
        // most 6 seconds to the time the commands take.
        for (int nTry = 0; nTry < 7; ++nTry) {
            if (nTry)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_nReadyPauseMs));
            if (TestUnitReady(dev, 0) == 0)
                break;
        }
    }
    DebugLog("WaitForDeviceReady complete. iError=%lu\n", ulong(unsigned(nError)));
    return nError;
}

// Asks for one speed after another from the top down and records what the drive reports back, so
// the list holds speeds it really settles on, as factors of 176 KB/s. The earlier speed is not put
// back: the drive stays at the last request it accepted.
int CSCSI::ScanReadSpeeds(SCSIDEVICE& dev)
{
    DebugLog("CSCSI::UpdateDeviceInfo - Starting read speed scan\n");
    WaitForDeviceReady(dev);
    DebugLog("CSCSI::UpdateDeviceInfo - looping through available speed range. Max=%lu, Cur=%lu\n",
             ulong(dev.maxReadSpeed), ulong(dev.curReadSpeed));
    SetLogTimeStamp(0);
    dev.readSpeeds.clear();
    const int n = scsi::TopReadFactor(dev.maxReadSpeed);
    for (int i = n; i >= 1; --i) {
        // The top step asks for the maximum itself because a multiple of 176 can fall short of it:
        // 40 * 176 is 7040, below a maximum of 7056.
        const int nRequested = i == scsi::TopReadFactor(dev.maxReadSpeed) ? dev.maxReadSpeed : i * kSpeedFactorKBs;
        // Without a readable disc no speed can be tried, so the even factors are listed untested:
        // from a top factor of 8 these are 8, 6, 4 and 2.
        if (TestUnitReady(dev, 1) != 0) {
            if ((i & 1) == 0)
                dev.readSpeeds.push_back(i);
            continue;
        }
        // Read again in each round because RefreshSpeeds may have changed it; passed by pointer, a
        // 0 asks for the fastest write speed.
        const int nWrite = dev.curWriteSpeed;
        if (SetSpeed(dev, &nRequested, &nWrite) == 0) {
            RefreshSpeeds(dev);
            // Integer division drops the remainder: 4234 KB/s gives factor 24.
            const int f = dev.curReadSpeed / kSpeedFactorKBs;
            // Several requests can end at the same speed; removing the factor before adding it
            // keeps it in the list once.
            dev.readSpeeds.erase(std::remove(dev.readSpeeds.begin(), dev.readSpeeds.end(), f), dev.readSpeeds.end());
            dev.readSpeeds.push_back(f);
        }
    }
    // Fastest first. The order of the requests does not ensure this, since the factors come from
    // the drive's answers.
    if (dev.readSpeeds.size() > 1)
        std::sort(dev.readSpeeds.begin(), dev.readSpeeds.end(), std::greater<int32_t>());
    SetLogTimeStamp(1);
    return SCSI_OK;
}

// Reports plain success or failure, not a drive error code; an absent drive or an invalid handle
// gives false without reaching the port.
bool CSCSI::MoveTray(SCSIDEVICE& dev, bool bOpen)
{
    if (!dev.present || !m_pPort || dev.handle == kInvalidScsiHandle)
        return false;
    return m_pPort->MoveTray(dev.handle, bOpen);
}
