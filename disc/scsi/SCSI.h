#pragma once
// The drive command layer: finds the CD drives, keeps one SCSIDEVICE per drive and offers one
// operation per command the program needs. Every operation returns 0 or a negative drive error
// code; a record whose present flag is 0 gets -7 and nothing is sent.
#include <cstdint>
#include <memory>
#include <vector>

#include "disc/scsi/ScsiDevice.h"
#include "disc/scsi/ScsiPort.h"
#include "disc/scsi/ScsiReply.h"

class CSCSI {
public:
    // The pass-through of this machine (SG_IO on /dev/sr*).
    CSCSI();
    // Another pass-through (the file-backed drive); null gives a transport without drives.
    explicit CSCSI(std::unique_ptr<IScsiPort> pPort);
    virtual ~CSCSI();

    CSCSI(const CSCSI&) = delete;
    CSCSI& operator=(const CSCSI&) = delete;

    IScsiPort* Port() const { return m_pPort.get(); }

    // Appends one record per CD drive that opens and answers INQUIRY; 0 also when none was found.
    int InitCommunication(std::vector<SCSIDEVICE*>& deviceList);

    int TestUnitReady(SCSIDEVICE& dev, int checkDisc);
    int ReadDiscInformation(SCSIDEVICE& dev, int& discState);
    int ReadTrackInformation(SCSIDEVICE& dev, int track, uint32_t& start, uint32_t& size);
    int ReadTOC(SCSIDEVICE& dev, int& lastTrack);
    // The whole table of contents (format 0, LBA), lead-out last.
    int ReadFullTOC(SCSIDEVICE& dev, scsi::TocReply& toc);
    // READ CD of blocks sectors at lba into buffer (bytes long); raw P-W subcode after each sector
    // when bytes / blocks exceeds 2352.
    int ReadBlock12(SCSIDEVICE& dev, uint8_t* buffer, uint32_t blocks, uint32_t bytes, int32_t lba);
    // Null speeds take the record's current ones; a pointed-to write speed of 0 asks for the maximum.
    int SetSpeed(SCSIDEVICE& dev, const int* pReadKBs, const int* pWriteKBs);
    int UpdateDeviceInfo(SCSIDEVICE& dev, int scanWrite, int scanRead);
    int GetRicohModePageInfo(SCSIDEVICE& dev, int& justLink);
    int RefreshSpeeds(SCSIDEVICE& dev);
    int WaitForDeviceReady(SCSIDEVICE& dev);
    int ScanReadSpeeds(SCSIDEVICE& dev);
    // Opens or closes the drive's tray (the platform's eject requests; no SCSI command).
    bool MoveTray(SCSIDEVICE& dev, bool bOpen);

    int ExecCommand(SCSIDEVICE& dev, int cdbLength, const uint8_t* cdb, DWORD timeoutMs, uint8_t* buffer,
                    uint32_t length, int direction);

    // The pause between readiness tries (1000 ms); tests shorten it.
    void SetReadyPause(int nMs) { m_nReadyPauseMs = nMs; }

private:
    std::unique_ptr<IScsiPort> m_pPort;
    int m_nReadyPauseMs = 1000;
};
