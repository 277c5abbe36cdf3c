/*
 * Owns the drive objects and answers the frame's questions about drives, letters and tracks.
 * Create builds the set and Free takes it down; between them ReadToc fills the track table, hands
 * it to the drive object and moves the read drive, which DriveIndexForPath then falls back on for
 * paths without a letter. Before Create and after Free the drive queries answer with 0, false or
 * -1 instead of failing. The DVD model and the song-disc reader do not need the drives and are
 * made on demand.
 */
#include "mainframe/disc/FrameDiscs.h"

#include "disc/dvd/Dvd.h"
#include "disc/scsi/DiscAudio.h"
#include "disc/scsi/DiscWriter.h"
#include "disc/scsi/FileDrive.h"
#include "engines/audio/DiscWriterDrive.h"
#include "screen/cdg/SuperCdg.h"
#include "shell/Log.h"

CFrameDiscs::CFrameDiscs() = default;
CFrameDiscs::~CFrameDiscs() = default;

void CFrameDiscs::Create(const QStringList& arrDriveFiles)
{
    // Pointers taken earlier from Writer(), Audio(), Dvd() or Drive() end here; fetch them again
    // after Create.
    Free();
    if (!arrDriveFiles.isEmpty()) {
        PrintMessage("InitDiscDerive : %d file-backed drive(s)\n", static_cast<int>(arrDriveFiles.size()));
        m_pDiscWriter = std::make_unique<CDiscWriter>(std::make_unique<CFileDrivePort>(arrDriveFiles));
    } else {
        m_pDiscWriter = std::make_unique<CDiscWriter>();
    }
    m_pDiscAudio = std::make_unique<CDiscAudio>();
    // A failed Initialize is only logged: the objects are still made, so Writer() is not null even
    // then.
    if (!m_pDiscWriter->Initialize())
        PrintMessage("InitDiscDerive : %s\n", qUtf8Printable(m_pDiscWriter->GetStatusText()));
    m_pDvd = std::make_unique<CDVD>();
    m_pDiscDrive = std::make_unique<CDiscWriterDrive>(m_pDiscWriter.get());
}

void CFrameDiscs::Free()
{
    // m_pDiscDrive holds a bare pointer to the writer and the writer may have been given the track
    // table, so each user goes before what it uses. The song-disc reader is left alone, and
    // references to it stay good.
    m_pDvd.reset();
    m_pDiscDrive.reset();
    m_pDiscWriter.reset();
    m_pDiscAudio.reset();
}

CDVD& CFrameDiscs::DvdModel()
{
    if (!m_pDvd)
        m_pDvd = std::make_unique<CDVD>();
    return *m_pDvd;
}

CSuperCdg& CFrameDiscs::SongDiscReader()
{
    if (!m_pSongDisc)
        m_pSongDisc = std::make_unique<CSuperCdg>();
    return *m_pSongDisc;
}

int CFrameDiscs::CheckDrives(bool bReInitialise)
{
    return m_pDiscWriter ? m_pDiscWriter->CheckDrives(bReInitialise) : 0;
}

bool CFrameDiscs::HasDriveLetter(char16_t letter) const
{
    // Upper-casing lets 'd' and 'D' find the same drive.
    return m_pDiscWriter && m_pDiscWriter->FindDeviceByLetter(QChar(letter).toUpper().unicode()) >= 0;
}

int CFrameDiscs::DriveIndexForPath(const QString& strPath) const
{
    if (!m_pDiscWriter || m_pDiscWriter->GetDeviceCount() == 0)
        return -1;
    // "D:\Track 01.cda": the drive of that letter; a mounted disc's own path: the read drive.
    if (strPath.size() >= 2 && strPath.at(1) == u':' && strPath.at(0).isLetter())
        return m_pDiscWriter->FindDeviceByLetter(strPath.at(0).toUpper().unicode());
    // A read drive outside the device list falls back to drive 0; with two drives only 0 and 1 are
    // accepted.
    const int nRead = m_pDiscWriter->GetReadDrive();
    return nRead >= 0 && nRead < m_pDiscWriter->GetDeviceCount() ? nRead : 0;
}

int CFrameDiscs::ReadToc(int nDrive, QString& strError)
{
    strError.clear();
    if (!m_pDiscWriter || !m_pDiscAudio)
        return 0;
    // The lock is held to the end of the method, so reading the table, filling it and changing the
    // current drive make one step for others that take it.
    std::lock_guard lock(m_pDiscWriter->Lock());
    SCSIDEVICE* pDevice = nDrive >= 0 ? m_pDiscWriter->GetDevice(nDrive) : nullptr;
    if (!pDevice) {
        strError = QString::asprintf("ReadDiscToc : no such CD drive (%d)\n", nDrive);
        return 0;
    }
    scsi::TocReply toc;
    // Two entries are the least that give a length. The old track table is still whole at this
    // point, as Reset comes only after a good read.
    if (m_pDiscWriter->Transport().ReadFullTOC(*pDevice, toc) != 0 || toc.entries.size() < 2) {
        strError = QString::asprintf("ReadDiscToc : the disc in %c: gives no table of contents\n",
                                     static_cast<char>(pDevice->letter));
        return 0;
    }
    m_pDiscAudio->Reset();
    // A track's length is the distance to the next entry, so the last entry only ends the track
    // before it. Entries starting at 0, 15000 and 40000 give two tracks, of 15000 and 25000
    // sectors.
    for (size_t i = 0; i + 1 < toc.entries.size(); ++i) {
        const scsi::TocEntry& e = toc.entries[i];
        const int32_t nLength = toc.entries[i + 1].nLba - e.nLba;
        // Data tracks are no songs; the names follow the track numbers of the disc.
        if ((e.nControl & 4) || nLength <= 0)
            continue;
        m_pDiscAudio->AddTrack(QString::asprintf("Track %02d.cda", e.nTrack), e.nLba, nLength);
    }
    m_pDiscWriter->SetReadDrive(nDrive);
    m_pDiscWriter->SetWriteDrive(nDrive);
    // Attaches the table to the drive object, which answers the CD source's track questions from it.
    if (m_pDiscAudio->GetTrackCount() > 0 && m_pDiscWriter->GetTrackCount(m_pDiscAudio.get(), nDrive) <= 0)
        return 0;
    PrintMessage("ReadDiscToc : %c: holds %d audio track(s)\n", static_cast<char>(pDevice->letter),
                 m_pDiscAudio->GetTrackCount());
    return m_pDiscAudio->GetTrackCount();
}

bool CFrameDiscs::EjectTray(int nDrive, bool bEject)
{
    return m_pDiscWriter && m_pDiscWriter->EjectTray(nDrive, bEject);
}
