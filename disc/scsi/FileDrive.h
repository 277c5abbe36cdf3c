#pragma once
// A drive made of files, for tests and for trying the disc code on a machine without a drive: a disc
// image of raw sectors (2352 bytes of audio followed by 96 bytes of raw P-W subcode each, from LBA 0)
// and a description text beside it that says what the drive and its disc are.
//
// Description ("key=value" lines, ';' starts a comment):
//   image=disc.img           image file, relative to the description's folder
//   disc=complete            complete | open | empty | none (no disc: the drive is not ready)
//   vendor=KT  product=IMAGE DRIVE  revision=1.0
//   maxread=7056  curread=7056  maxwrite=0  curwrite=0  buffer=2048   (KB/s, KB)
//   speeds=7056,5645,4234    the read speeds SET CD SPEED snaps to (default: any up to maxread)
//   cdr=1  cdrw=1  wcdr=0  wcdrw=0  rw=1   read/write capability flags, R-W subcode reading
//   track=<start> <length>   one line per audio track, in order
//   bad=<lba> [count]        sectors that fail with a medium error
//
// Commands answered: INQUIRY, TEST UNIT READY, REQUEST SENSE, READ DISC INFORMATION, READ TRACK
// INFORMATION, READ TOC (format 0, LBA), READ CD (CD-DA, sub-channel 0 or 1), MODE SENSE(10) (pages
// 01h and 2Ah; no 30h), SET CD SPEED. Anything else is an illegal request.
#include <cstdint>
#include <mutex>
#include <vector>

#include <QString>
#include <QStringList>

#include "disc/scsi/ScsiPort.h"

struct CFileDriveDescription {
    QString strImage;
    int nDiscState = 2;  // 0 empty, 1 open, 2 complete, -1 no disc
    QByteArray vendor = "KT", product = "IMAGE DRIVE", revision = "1.0";
    int nMaxRead = 7056, nCurRead = 7056, nMaxWrite = 0, nCurWrite = 0, nBufferKb = 2048;
    std::vector<int> speeds;
    int bReadCdR = 1, bReadCdRw = 1, bWriteCdR = 0, bWriteCdRw = 0, bReadRw = 1;
    struct Track {
        int32_t nStart = 0;
        int32_t nLength = 0;
    };
    std::vector<Track> tracks;
    struct BadRange {
        int32_t nLba = 0;
        int32_t nCount = 1;
    };
    std::vector<BadRange> bad;

    // False with a log line when the file cannot be read or a line is malformed.
    bool Load(const QString& strPath);
    bool Save(const QString& strPath) const;
    int32_t LeadOut() const;
};

class CFileDrivePort : public IScsiPort {
public:
    // One drive per description file, indexes from 3 (D:) in the order given.
    explicit CFileDrivePort(QStringList descriptionPaths);
    ~CFileDrivePort() override;

    const char* InterfaceTag() const override { return "FILE"; }
    std::vector<ScsiDriveSlot> FindDrives() override;
    ScsiHandle OpenDrive(const ScsiDriveSlot& slot) override;
    void CloseDrive(ScsiHandle handle) override;
    int GetAddress(ScsiHandle handle, uint8_t& port, uint8_t& target, uint8_t& lun) override;
    bool MoveTray(ScsiHandle handle, bool bOpen) override;

    // Every command block received, in order (for looking at what the drive layer sent).
    std::vector<std::vector<uint8_t>> SentCommands() const;
    void ClearSentCommands();
    // The next nCount READ CD commands fail with a medium error, whatever they ask.
    void FailNextReads(int nCount);

protected:
    ScsiSendResult Send(ScsiHandle handle, const uint8_t* pCdb, int nCdbLength, int nDirection, uint8_t* pBuffer,
                        uint32_t nLength, DWORD dwTimeoutMs) override;

private:
    struct Drive {
        QString strPath;
        CFileDriveDescription desc;
        bool bLoaded = false;
        bool bOpen = false;
        bool bTrayOpen = false;
        int nCurRead = 0;
        uint8_t lastSense[18] = {};
    };
    void Fail(Drive& drive, ScsiSendResult& result, uint8_t nKey, uint8_t nAsc, uint8_t nAscq);
    bool HasDisc(const Drive& drive) const;
    static uint32_t Reply(uint8_t* pBuffer, uint32_t nLength, const std::vector<uint8_t>& reply);

    mutable std::mutex m_lock;
    std::vector<Drive> m_drives;
    std::vector<std::vector<uint8_t>> m_sent;
    int m_nFailReads = 0;
};
