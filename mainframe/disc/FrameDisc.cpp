// The frame's optical drives: the drive object made at start-up, the audio-CD track table read from a
// disc's table of contents, and the sound of disc songs (audio-CD tracks and raw disc images).
#include <QFileInfo>

#include "disc/dvd/Dvd.h"
#include "disc/scsi/DiscAudio.h"
#include "disc/scsi/DiscWriter.h"
#include "disc/scsi/FileDrive.h"
#include "engines/audio/DiscFile.h"
#include "engines/audio/DiscWriterDrive.h"
#include "lists/ListFrameServices.h"
#include "mainframe/MainFrame.h"
#include "screen/cdg/SuperCdg.h"
#include "shell/IniFile.h"
#include "shell/Log.h"

int CMainFrame::InitDiscDerive()
{
    FreeDiscObjects();
    const QStringList files =
        ReadIniString(QStringLiteral("Settings"), QStringLiteral("DiscDriveFiles")).split(u';', Qt::SkipEmptyParts);
    if (!files.isEmpty()) {
        PrintMessage("InitDiscDerive : %d file-backed drive(s)\n", static_cast<int>(files.size()));
        m_pDiscWriter = std::make_unique<CDiscWriter>(std::make_unique<CFileDrivePort>(files));
    } else {
        m_pDiscWriter = std::make_unique<CDiscWriter>();
    }
    m_pDiscAudio = std::make_unique<CDiscAudio>();
    if (!m_pDiscWriter->Initialize())
        PrintMessage("InitDiscDerive : %s\n", qUtf8Printable(m_pDiscWriter->GetStatusText()));
    m_pDvd = std::make_unique<CDVD>();
    m_pDiscDrive = std::make_unique<CDiscWriterDrive>(m_pDiscWriter.get());
    InitDiscWriter(0);
    return 0;
}

void CMainFrame::InitDiscWriter(int bReInitialise)
{
    if (!m_pDiscWriter)
        return;
    const int nDrives = m_pDiscWriter->CheckDrives(bReInitialise != 0);
    PrintMessage("InitDiscWriter : %d drive(s) with a disc\n", nDrives);
}

HRESULT CMainFrame::FindWriterDrive(char16_t letter)
{
    if (!m_pDiscWriter)
        return E_FAIL;
    return m_pDiscWriter->FindDeviceByLetter(QChar(letter).toUpper().unicode()) >= 0 ? S_OK : E_FAIL;
}

void CMainFrame::FreeDiscObjects()
{
    m_pDvd.reset();
    m_pDiscDrive.reset();
    m_pDiscWriter.reset();
    m_pDiscAudio.reset();
}

int CMainFrame::DriveIndexForPath(const QString& strPath)
{
    if (!m_pDiscWriter || m_pDiscWriter->GetDeviceCount() == 0)
        return -1;
    // "D:\Track 01.cda": the drive of that letter; a mounted disc's own path: the read drive.
    if (strPath.size() >= 2 && strPath.at(1) == u':' && strPath.at(0).isLetter())
        return m_pDiscWriter->FindDeviceByLetter(strPath.at(0).toUpper().unicode());
    const int nRead = m_pDiscWriter->GetReadDrive();
    return nRead >= 0 && nRead < m_pDiscWriter->GetDeviceCount() ? nRead : 0;
}

int CMainFrame::ReadDiscToc(int nDrive)
{
    if (!m_pDiscWriter || !m_pDiscAudio)
        return 0;
    std::lock_guard lock(m_pDiscWriter->Lock());
    SCSIDEVICE* pDevice = nDrive >= 0 ? m_pDiscWriter->GetDevice(nDrive) : nullptr;
    if (!pDevice) {
        ReportSongError("ReadDiscToc : no such CD drive (%d)\n", nDrive);
        return 0;
    }
    scsi::TocReply toc;
    if (m_pDiscWriter->Transport().ReadFullTOC(*pDevice, toc) != 0 || toc.entries.size() < 2) {
        ReportSongError("ReadDiscToc : the disc in %c: gives no table of contents\n",
                        static_cast<char>(pDevice->letter));
        return 0;
    }
    m_pDiscAudio->Reset();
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

std::unique_ptr<CSoundFile> CMainFrame::OpenDiscSound(const QString& strPath, bool bTrack, HRESULT& hr)
{
    auto pFile = std::make_unique<CDiscFile>();
    auto fnDecodeEvent = [this] { m_mediaQueue.SetDecodeEvent(CFrameEvents::kDecode); };
    IDiscDrive* pDrive = nullptr;
    QString strOpen = itemlist::LocalPath(strPath);
    if (bTrack) {
        const int nDrive = DriveIndexForPath(strPath);
        if (nDrive < 0) {
            ReportSongError("OpenSoundFile : no CD drive for %s\n", qUtf8Printable(strPath));
            hr = E_FAIL;
            return nullptr;
        }
        // The track table may be of another disc (or none yet): read the one in the drive now.
        if (ReadDiscToc(nDrive) <= 0) {
            hr = E_FAIL;
            return nullptr;
        }
        pDrive = m_pDiscDrive.get();
        strOpen = strPath;
    }
    pFile->SetNotifyWindow(GetSafeHwnd());
    pFile->m_fnReadError = [this](const QString& strLine) { ReportSongError("%s", qUtf8Printable(strLine)); };
    hr = pFile->Open(strOpen, pDrive, fnDecodeEvent);
    if (FAILED(hr)) {
        ReportSongError("OpenSoundFile : cannot read the disc song %s (%x)\n", qUtf8Printable(strPath),
                        static_cast<unsigned>(hr));
        return nullptr;
    }
    return pFile;
}

CSuperCdg* CMainFrame::SongDiscReader()
{
    if (!m_pSongDisc)
        m_pSongDisc = std::make_unique<CSuperCdg>();
    return m_pSongDisc.get();
}

HRESULT CMainFrame::ResolveSongDiscSong(const QString& strPath, QString& strAudio, QByteArray& graphics)
{
    strAudio.clear();
    graphics.clear();
    const QFileInfo song(itemlist::LocalPath(strPath));
    bool bNumber = false;
    const int nEntry = song.completeBaseName().toInt(&bNumber);
    CSuperCdg* pDisc = SongDiscReader();
    pDisc->OpenDisc(song.path());
    if (pDisc->m_nEntryCount == 0) {
        ReportSongError("OpenSoundFile : no song disc in %s\n", qUtf8Printable(song.path()));
        return E_FAIL;
    }
    if (!bNumber || nEntry <= 0 || static_cast<uint32_t>(nEntry) > pDisc->m_nEntryCount) {
        ReportSongError("OpenSoundFile : the song disc %s has no song %s\n", qUtf8Printable(song.path()),
                        qUtf8Printable(song.completeBaseName()));
        return E_FAIL;
    }
    QString strBase;
    if (!pDisc->GetTempFile(strBase) || !pDisc->ExtractSong(nEntry, strBase, 2)) {
        ReportSongError("OpenSoundFile : cannot read song %d of the song disc %s\n", nEntry,
                        qUtf8Printable(song.path()));
        return E_FAIL;
    }
    strAudio = strBase;
    if (pDisc->m_nGraphicsLength > 0)
        graphics = QByteArray(reinterpret_cast<const char*>(pDisc->m_pGraphics.get()),
                              static_cast<qsizetype>(pDisc->m_nGraphicsLength));
    return S_OK;
}
