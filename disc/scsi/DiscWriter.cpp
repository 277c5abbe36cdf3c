/*
 * Runs the operations on the optical drives through one transport, on drive records that m_devices
 * owns as raw pointers. The read and write drives are plain indexes into that list, so after
 * DropDevice the same index can mean another drive. The operations take a recursive lock, which
 * lets them call one another, as CheckDrives does with GetDiscStatus. For an index outside the
 * list, ReadDevice and WriteDevice give a default record, so their callers need no null check.
 */
#include "disc/scsi/DiscWriter.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/Log.h"

using Guard = std::lock_guard<std::recursive_mutex>;

CDiscWriter::CDiscWriter() : CDiscWriter(std::make_unique<CSPTI>()) {}

CDiscWriter::CDiscWriter(std::unique_ptr<IScsiPort> pPort) : m_transport(std::move(pPort))
{
    m_defaultDevice.present = 0;
    DebugLog("Starting application\n");
    ChangeStatus(0, 0, QString());
}

CDiscWriter::~CDiscWriter()
{
    // Has to happen here, while m_transport still exists: DropDevice closes the handles through
    // its port, and the members are destroyed only after this body.
    FreeDevices();
    DebugLog("Ending application\n");
}

void CDiscWriter::ChangeStatus(int nCode, int nLevel, const QString& strText)
{
    m_nStatusCode = nCode;
    m_nStatusLevel = nLevel;
    m_strStatusText = strText;
    DebugLog("CDiscWriter::ChangeStatus - NewStatus=%s\n", qUtf8Printable(strText));
}

bool CDiscWriter::Initialize()
{
    Guard guard(m_lock);
    DebugLog("CDiscWriter::Initialize\n");
    DebugLog("CDiscWriter::Initialize. Window created. Bout to query InitComm on scsi\n");
    if (m_transport.InitCommunication(m_devices) != 0) {
        ChangeStatus(22, 2, QStringLiteral("Initialisation failed. ASPI may not be installed"));
        return false;
    }
    m_bInitialised = true;
    return true;
}

void CDiscWriter::FreeDevices()
{
    Guard guard(m_lock);
    while (!m_devices.empty())
        DropDevice(0);
}

// The caller must hold the lock and pass an index inside the list. Pointers that GetDevice or
// GetWriteDevice gave out for this record dangle afterwards, and later records move down by one.
void CDiscWriter::DropDevice(int nIndex)
{
    SCSIDEVICE* dev = m_devices[size_t(nIndex)];
    if (dev->handle != kInvalidScsiHandle && m_transport.Port())
        m_transport.Port()->CloseDrive(dev->handle);
    delete dev;
    m_devices.erase(m_devices.begin() + nIndex);
}

int CDiscWriter::FindDeviceByLetter(char16_t letter)
{
    Guard guard(m_lock);
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (m_devices[i]->letter == letter)
            return int(i);
    return -1;
}

SCSIDEVICE& CDiscWriter::DeviceAt(int nIndex)
{
    if (nIndex >= 0 && nIndex < int(m_devices.size()))
        return *m_devices[size_t(nIndex)];
    return m_defaultDevice;
}

SCSIDEVICE& CDiscWriter::ReadDevice()
{
    return DeviceAt(m_nReadDrive);
}

SCSIDEVICE& CDiscWriter::WriteDevice()
{
    return m_bInitialised ? DeviceAt(m_nWriteDrive) : m_defaultDevice;
}

SCSIDEVICE* CDiscWriter::GetWriteDevice()
{
    Guard guard(m_lock);
    return &WriteDevice();
}

int CDiscWriter::GetDeviceCount()
{
    Guard guard(m_lock);
    return int(m_devices.size());
}

SCSIDEVICE* CDiscWriter::GetDevice(int nIndex)
{
    Guard guard(m_lock);
    return nIndex >= 0 && nIndex < int(m_devices.size()) ? m_devices[size_t(nIndex)] : nullptr;
}

// Asks the write drive and turns the transport's states 6, 7 and 8 into 1, 2 and 3. A failed query
// or another state gives 0, but a missing initialisation gives 1.
int CDiscWriter::GetDiscStatus()
{
    Guard guard(m_lock);
    if (!m_bInitialised)
        return 1;
    int nState = 0;
    if (m_transport.ReadDiscInformation(WriteDevice(), nState) != 0)
        return 0;
    switch (nState) {
    case 6: return 1;
    case 7: return 2;
    case 8: return 3;
    default: return 0;
    }
}

bool CDiscWriter::IsRecorder()
{
    Guard guard(m_lock);
    const SCSIDEVICE& dev = ReadDevice();
    return dev.writeCdR || dev.writeCdRw;
}

bool CDiscWriter::CanReadSubcode()
{
    Guard guard(m_lock);
    const SCSIDEVICE& dev = ReadDevice();
    return dev.readRwSubcode || dev.writeCdR || dev.writeCdRw;
}

bool CDiscWriter::ReadDisc(uint8_t* buffer, int startLba, int count, int blockSize, bool useWriteDrive,
                           int* pnFailedSectors)
{
    Guard guard(m_lock);
    if (pnFailedSectors)
        *pnFailedSectors = 0;
    if (!buffer || count <= 0 || blockSize <= 0)
        return true;
    for (;;) {
        // A count of 40 goes out as 16, 16 and 8 sectors; with 2352-byte blocks the buffer moves
        // on by 37632 bytes after a full command. The lock is held until the last one.
        const int n = std::min(count, 16);
        const uint32_t nBytes = uint32_t(n) * uint32_t(blockSize);
        SCSIDEVICE* dev = useWriteDrive ? &WriteDevice() : &ReadDevice();
        if (m_transport.ReadBlock12(*dev, buffer, uint32_t(n), nBytes, startLba) != 0) {
            // Cleared before the second try, so that old data from the caller or the first try
            // does not remain in a part that fails again.
            std::memset(buffer, 0, nBytes);
            dev = useWriteDrive ? &WriteDevice() : &ReadDevice();
            if (m_transport.ReadBlock12(*dev, buffer, uint32_t(n), nBytes, startLba) != 0) {
                DebugLog("Could not read from disc nStartLBA = %d, %d!\n", startLba, n);
                if (pnFailedSectors)
                    *pnFailedSectors += n;
            }
        }
        if (count <= 16)
            break;
        count -= 16;
        startLba += 16;
        buffer += nBytes;
    }
    return true;
}

int CDiscWriter::ReadBlock12(uint8_t* buffer, uint32_t blocks, uint32_t bytes, int32_t lba)
{
    Guard guard(m_lock);
    return m_transport.ReadBlock12(ReadDevice(), buffer, blocks, bytes, lba);
}

// Writes nothing: it waits for the read drive to become ready, then returns whether the track
// information can be read. Six failed tries cost at least 600 ms at the default pause, with the
// lock held, and the track is still asked for.
bool CDiscWriter::WriteByte(int trackIndex)
{
    Guard guard(m_lock);
    for (unsigned long nLoop = 0; nLoop < 6; ++nLoop) {
        if (m_transport.TestUnitReady(ReadDevice(), 0) == 0)
            break;
        DebugLog("CDiscWriter::WriteByte - TEST UNIT READY loop=%lu\n", nLoop);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_nWaitPauseMs));
    }
    uint32_t nStart = 0, nSize = 0;
    return m_transport.ReadTrackInformation(ReadDevice(), trackIndex + 1, nStart, nSize) == 0;
}

// Looks the file name up among the attached disc's tracks, ignoring case; the first match wins. A
// second track that starts at 15000 and has 12000 sectors gives "2|15000|12000". Without an
// attached disc or a match the text is empty.
QString CDiscWriter::GetTrackInfoText(const QString& path)
{
    Guard guard(m_lock);
    QString strResult;
    if (!m_pAttachedDisc)
        return strResult;
    // Stored track paths are Windows paths; a Linux one splits at '/' the same way.
    const int nCut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    const QString strName = nCut >= 0 ? path.mid(nCut + 1) : path;
    for (int i = 0; i < m_pAttachedDisc->GetTrackCount(); ++i) {
        const CDiscAudio::CAudioTrack* pTrack = m_pAttachedDisc->GetTrack(i);
        if (pTrack && strName.compare(pTrack->name, Qt::CaseInsensitive) == 0) {
            strResult = QStringLiteral("%1|%2|%3").arg(i + 1).arg(pTrack->start).arg(pTrack->length);
            break;
        }
    }
    return strResult;
}

// Attaches the disc only when tracks were found; otherwise an earlier one stays. The pointer is
// not owned, so the disc must outlive its use by GetTrackInfoText.
int CDiscWriter::GetTrackCount(CDiscAudio* disc, int deviceIndex)
{
    Guard guard(m_lock);
    int nCount = 0;
    m_transport.ReadTOC(DeviceAt(deviceIndex), nCount);
    if (nCount > 0) {
        m_pAttachedDisc = disc;
        return nCount;
    }
    ChangeStatus(27, 2, QStringLiteral("There were no tracks on this disc that could be copied"));
    return 0;
}

int CDiscWriter::GetCurrentReadFactor()
{
    Guard guard(m_lock);
    if (!m_bInitialised)
        return 0;
    SCSIDEVICE& dev = WriteDevice();
    m_transport.UpdateDeviceInfo(dev, 0, 0);
    // Speeds are in kB/s and single speed is 176.4, so 8467 gives 48.
    return dev.curReadSpeed / 176;
}

int CDiscWriter::GetReadSpeedCount()
{
    Guard guard(m_lock);
    SCSIDEVICE& dev = WriteDevice();
    DebugLog("CDiscWriter::GetReadSpeedCount() %d\n", int(dev.readSpeeds.size()));
    m_transport.UpdateDeviceInfo(dev, 0, 1);
    if (dev.readSpeeds.empty())
        m_transport.ScanReadSpeeds(dev);
    return int(dev.readSpeeds.size());
}

bool CDiscWriter::SetReadSpeed(int factor)
{
    Guard guard(m_lock);
    if (!m_bInitialised)
        return false;
    // Rounds up to whole kB/s: factor 4 is 705600 bytes per second and gives 706.
    const int nRead = (factor * 176400 + 999) / 1000;
    return m_transport.SetSpeed(WriteDevice(), &nRead, nullptr) == 0;
}

int CDiscWriter::CheckDrives(bool bReEnumerate)
{
    Guard guard(m_lock);
    if (bReEnumerate) {
        FreeDevices();
        Initialize();
    }
    // GetDiscStatus asks the write drive, so m_nWriteDrive moves along and stays at the last index
    // tried. After a drop the next record takes index i, hence no increment: statuses 3, 0, 3 drop
    // the second drive and test the third at index 1.
    for (int i = 0; i < int(m_devices.size());) {
        m_nWriteDrive = i;
        const int nStatus = GetDiscStatus();
        if (nStatus == 3) {
            ++i;
            continue;
        }
        const SCSIDEVICE* dev = m_devices[size_t(i)];
        DebugLog("CDiscWriter::Initialize. DELETE %d, DiscState %x, GetDevice(%c, %s, %s)\n", i, unsigned(nStatus),
                 char(dev->letter), qUtf8Printable(dev->Name()), qUtf8Printable(dev->InterfaceTag()));
        DropDevice(i);
    }
    return int(m_devices.size());
}

bool CDiscWriter::EjectTray(int nIndex, bool bOpen)
{
    Guard guard(m_lock);
    if (nIndex < 0 || nIndex >= int(m_devices.size()))
        return false;
    return m_transport.MoveTray(*m_devices[size_t(nIndex)], bOpen);
}
