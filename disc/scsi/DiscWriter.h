#pragma once
// The program's one optical-drive object: the list of CD drives the transport found, the current
// read and write drives, a status, and the drive operations the CD player, the file browser and the
// rip dialog use. Operations are serialised by one lock, so a re-enumeration on the interface thread
// cannot free a drive record while a decoding or rip thread reads through it.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include "disc/scsi/DiscAudio.h"
#include "disc/scsi/SCSI.h"
#include "disc/scsi/SPTI.h"

class IDiscReader {
public:
    virtual ~IDiscReader() = default;
};

class CDiscWriter : public IDiscReader {
public:
    CDiscWriter();
    // Over another pass-through (the file-backed drive in tests and tools).
    explicit CDiscWriter(std::unique_ptr<IScsiPort> pPort);
    ~CDiscWriter() override;

    CDiscWriter(const CDiscWriter&) = delete;
    CDiscWriter& operator=(const CDiscWriter&) = delete;

    bool Initialize();
    void FreeDevices();
    int FindDeviceByLetter(char16_t letter);
    int GetDiscStatus();
    bool IsRecorder();
    // Whether the read drive can return R-W subcode with READ CD (CD+G): page 2A's own bit, or the
    // recorder rule that drives without that bit have always been read with.
    bool CanReadSubcode();
    // Reads count sectors of blockSize bytes in commands of at most 16, each retried once. Always
    // true; a part that fails twice is delivered as zeros and counted in pnFailedSectors.
    bool ReadDisc(uint8_t* buffer, int startLba, int count, int blockSize, bool useWriteDrive,
                  int* pnFailedSectors = nullptr);
    bool WriteByte(int trackIndex);
    QString GetTrackInfoText(const QString& path);
    int GetTrackCount(CDiscAudio* disc, int deviceIndex);
    int GetCurrentReadFactor();
    int GetReadSpeedCount();
    bool SetReadSpeed(int factor);
    SCSIDEVICE* GetWriteDevice();

    // The main window's drive check: with bReEnumerate, FreeDevices and Initialize first; then every
    // drive that does not hold a complete disc is dropped. Returns the drives left.
    int CheckDrives(bool bReEnumerate);

    // READ CD on the read drive, as the CD player sends it for the head of each batch.
    int ReadBlock12(uint8_t* buffer, uint32_t blocks, uint32_t bytes, int32_t lba);
    // Opens or closes the tray of the drive at nIndex.
    bool EjectTray(int nIndex, bool bOpen);

    int GetDeviceCount();
    SCSIDEVICE* GetDevice(int nIndex);
    int GetReadDrive() const { return m_nReadDrive; }
    int GetWriteDrive() const { return m_nWriteDrive; }
    void SetReadDrive(int nIndex) { m_nReadDrive = nIndex; }
    void SetWriteDrive(int nIndex) { m_nWriteDrive = nIndex; }
    bool IsInitialised() const { return m_bInitialised; }
    int GetStatusCode() const { return m_nStatusCode; }
    int GetStatusLevel() const { return m_nStatusLevel; }
    QString GetStatusText() const { return m_strStatusText; }
    CDiscAudio* GetAttachedDisc() const { return m_pAttachedDisc; }
    CSCSI& Transport() { return m_transport; }
    // Holds off every other drive operation while the caller keeps it.
    std::recursive_mutex& Lock() { return m_lock; }

    // Pause between the readiness tries of WriteByte (100 ms); tests shorten it.
    void SetWaitPause(int nMs) { m_nWaitPauseMs = nMs; }

private:
    void ChangeStatus(int nCode, int nLevel, const QString& strText);
    SCSIDEVICE& ReadDevice();
    SCSIDEVICE& WriteDevice();
    SCSIDEVICE& DeviceAt(int nIndex);
    void DropDevice(int nIndex);

    std::recursive_mutex m_lock;
    CSCSI m_transport;
    CDiscAudio* m_pAttachedDisc = nullptr;
    SCSIDEVICE m_defaultDevice;
    int m_nStatusCode = 0;
    int m_nStatusLevel = 0;
    QString m_strStatusText;
    std::vector<SCSIDEVICE*> m_devices;
    std::atomic<int> m_nReadDrive{0};
    std::atomic<int> m_nWriteDrive{0};
    std::atomic<bool> m_bInitialised{false};
    int m_nWaitPauseMs = 100;
};
