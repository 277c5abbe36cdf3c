/*
 * Lets the command layer and the file-backed drive be tested without hardware. CScriptedPort logs
 * each command and then lets a callback decide the result, which the callback builds with Good,
 * Check or Reply, often from bytes made by ModeReply and CapsPage. MakeDiscImage writes the pair
 * of files a CFileDrivePort opens, filled with a pattern that AudioByte and SubcodeByte can
 * recompute for comparison. The script and the logs are public members, to be set before and read
 * after the calls under test.
 */
#pragma once
// Test pass-throughs: a scripted port that answers each command block through a callback and keeps
// what was sent, and a builder of disc images for the file-backed drive.
#include <cstring>
#include <functional>
#include <vector>

#include <QDir>
#include <QFile>

#include "disc/scsi/FileDrive.h"
#include "disc/scsi/ScsiPort.h"
#include "disc/scsi/ScsiReply.h"

namespace scsitest {

// One command as the port received it. The block is copied because the caller's array may be gone
// when the test looks at it; the timeout is in milliseconds.
struct Sent {
    std::vector<uint8_t> cdb;
    int nDirection = 0;
    uint32_t nLength = 0;
    DWORD dwTimeout = 0;
};

class CScriptedPort : public IScsiPort {
public:
    using Answer = std::function<ScsiSendResult(const uint8_t* cdb, uint8_t* buffer, uint32_t length)>;

    const char* InterfaceTag() const override { return "SPTI"; }
    std::vector<ScsiDriveSlot> FindDrives() override { return driveList; }
    ScsiHandle OpenDrive(const ScsiDriveSlot& slot) override
    {
        // The default of -1 matches no drive index. A refused drive is not entered in opened.
        if (failOpen == slot.nIndex)
            return kInvalidScsiHandle;
        opened.push_back(slot.nIndex);
        // The handle is the drive index itself, so closed and addressResult can be read in terms
        // of the drive list.
        return slot.nIndex;
    }
    void CloseDrive(ScsiHandle handle) override { closed.push_back(handle); }
    int GetAddress(ScsiHandle handle, uint8_t& port, uint8_t& target, uint8_t& lun) override
    {
        // The outputs stay untouched unless the result is 0. The callback runs twice per call, so
        // it has to give the same answer for the same handle.
        if (addressResult(handle) == 0) {
            port = 1;
            target = 2;
            lun = 3;
        }
        return addressResult(handle);
    }
    bool MoveTray(ScsiHandle, bool bOpen) override
    {
        trayOpen = bOpen;
        return true;
    }

    std::vector<ScsiDriveSlot> driveList;
    int failOpen = -1;
    std::function<int(ScsiHandle)> addressResult = [](ScsiHandle) { return 0; };
    // Without a script, commands succeed but report no data returned.
    Answer answer = [](const uint8_t*, uint8_t*, uint32_t) { return Good(); };
    std::vector<Sent> sent;
    std::vector<int> opened, closed;
    bool trayOpen = false;

    static ScsiSendResult Good(uint32_t nTransferred = 0)
    {
        ScsiSendResult r;
        r.bOk = true;
        r.nTransferred = nTransferred;
        return r;
    }
    // Builds a failed command with 18 bytes of fixed-format sense: key in byte 2, additional code
    // in byte 12. With bWithSense false the sense is left out, which makes the command layer ask
    // for it with REQUEST SENSE.
    static ScsiSendResult Check(uint8_t nKey, uint8_t nAsc = 0, bool bWithSense = true)
    {
        ScsiSendResult r;
        r.nError = 5;
        if (bWithSense) {
            r.sense[0] = 0x70;
            r.sense[2] = nKey;
            r.sense[12] = nAsc;
            r.nSenseLength = 18;
        }
        return r;
    }
    static ScsiSendResult Reply(uint8_t* buffer, uint32_t length, const std::vector<uint8_t>& bytes)
    {
        // The reply is cut to the caller's buffer and the cut size is reported as transferred.
        // With a length of 0 nothing is copied, so the buffer may then be null.
        const uint32_t n = std::min<uint32_t>(length, uint32_t(bytes.size()));
        if (n)
            std::memcpy(buffer, bytes.data(), n);
        return Good(n);
    }
    // Opcodes sent, in order.
    std::vector<int> Opcodes() const
    {
        std::vector<int> ops;
        for (const Sent& s : sent)
            ops.push_back(s.cdb[0]);
        return ops;
    }

protected:
    ScsiSendResult Send(ScsiHandle, const uint8_t* pCdb, int nCdbLength, int nDirection, uint8_t* pBuffer,
                        uint32_t nLength, DWORD dwTimeoutMs) override
    {
        // Logged before the answer is made, so failed commands are in the log too and a callback
        // can already find its own command there.
        sent.push_back({std::vector<uint8_t>(pCdb, pCdb + nCdbLength), nDirection, nLength, dwTimeoutMs});
        return answer(pCdb, pBuffer, nLength);
    }
};

// MODE SENSE(10) reply of the given pages after the 8-byte header.
inline std::vector<uint8_t> ModeReply(const std::vector<std::vector<uint8_t>>& pages)
{
    std::vector<uint8_t> reply(8, 0);
    for (const auto& p : pages)
        reply.insert(reply.end(), p.begin(), p.end());
    // The data length does not count its own two bytes: one 22-byte page gives a 30-byte reply and
    // a field of 28.
    scsi::Put16(reply.data(), uint32_t(reply.size() - 2));
    return reply;
}

// A page 2A with the given read caps, write caps and speeds (22 bytes).
inline std::vector<uint8_t> CapsPage(uint8_t nRead, uint8_t nWrite, int nMaxRead, int nCurRead, int nMaxWrite = 0,
                                     int nCurWrite = 0, uint8_t nByte4 = 0, uint8_t nByte5 = 0)
{
    std::vector<uint8_t> p(22, 0);
    p[0] = 0x2A;
    // The page length leaves out the first two bytes, 22 - 2 = 20. Walking the pages depends on
    // it.
    p[1] = 20;
    p[2] = nRead;
    p[3] = nWrite;
    p[4] = nByte4;
    p[5] = nByte5;
    scsi::Put16(&p[8], uint32_t(nMaxRead));
    // The buffer size in KB is the same for each page built here; the speeds around it are in
    // kB/s.
    scsi::Put16(&p[12], 1024);
    scsi::Put16(&p[14], uint32_t(nCurRead));
    scsi::Put16(&p[18], uint32_t(nMaxWrite));
    scsi::Put16(&p[20], uint32_t(nCurWrite));
    return p;
}

// The byte pattern of sector lba in a test image: audio then subcode, each recognisable.
inline uint8_t AudioByte(int32_t nLba, int i)
{
    // The factor 7 shifts the pattern from sector to sector: byte 0 is 0 in sector 0 and 7 in
    // sector 1. A read from a wrong sector nearby therefore shows.
    return uint8_t((nLba * 7 + i) & 0xFF);
}
inline uint8_t SubcodeByte(int32_t nLba, int i)
{
    // Values stay within 0x40 to 0x7F, so bit 7 is clear and bit 6 set in each byte. Byte 2 of
    // sector 1 is 0x40 | 3 = 0x43.
    return uint8_t(0x40 | ((nLba + i) & 0x3F));
}

// Writes "<name>.img" of nSectors raw sectors and "<name>.txt" describing it; returns the
// description's path. pSubcode (96 bytes a sector) replaces the subcode pattern where it reaches.
inline QString MakeDiscImage(const QString& strFolder, const QString& strName, CFileDriveDescription desc,
                             int32_t nSectors, const std::vector<uint8_t>* pSubcode = nullptr)
{
    QDir().mkpath(strFolder);
    // Replaces whatever image name the caller's description had. The name is stored without a
    // folder, as both files lie side by side.
    desc.strImage = strName + QStringLiteral(".img");
    QFile image(QDir(strFolder).filePath(desc.strImage));
    if (!image.open(QIODevice::WriteOnly))
        return QString();
    QByteArray sector(kCdRawSectorBytes, 0);
    // The sector count is independent of the tracks in the description; keeping the two in step is
    // up to the caller.
    for (int32_t lba = 0; lba < nSectors; ++lba) {
        for (int i = 0; i < kCdSectorBytes; ++i)
            sector[i] = char(AudioByte(lba, i));
        for (int i = 0; i < kCdSubcodeBytes; ++i) {
            // Position in the subcode given by the caller: byte 5 of sector 2 is at 2 * 96 + 5 =
            // 197. Past the end of that data the pattern takes over, byte by byte.
            const size_t nAt = size_t(lba) * kCdSubcodeBytes + size_t(i);
            sector[kCdSectorBytes + i] = char(pSubcode && nAt < pSubcode->size() ? (*pSubcode)[nAt]
                                                                                 : SubcodeByte(lba, i));
        }
        image.write(sector);
    }
    image.close();
    const QString strPath = QDir(strFolder).filePath(strName + QStringLiteral(".txt"));
    // An empty path means that one of the two files could not be written.
    return desc.Save(strPath) ? strPath : QString();
}

}  // namespace scsitest
