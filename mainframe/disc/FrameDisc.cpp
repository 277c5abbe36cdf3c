// The frame's optical drives: the drive object made at start-up, the audio-CD track table read from a
// disc's table of contents, and the sound of disc songs (audio-CD tracks and raw disc images).
#include <QFileInfo>

#include "engines/audio/DiscFile.h"
#include "lists/ListFrameServices.h"
#include "mainframe/MainFrame.h"
#include "screen/cdg/SuperCdg.h"
#include "shell/IniFile.h"
#include "shell/Log.h"

// The DiscDriveFiles setting decides the kind of drives: "a;b" gives two file-backed drives, an
// empty setting gives an empty list and so the real ones. Without SkipEmptyParts an empty setting
// would split into one blank name and count as a file-backed drive.
int CMainFrame::InitDiscDerive()
{
    m_discs.Create(
        ReadIniString(QStringLiteral("Settings"), QStringLiteral("DiscDriveFiles")).split(u';', Qt::SkipEmptyParts));
    InitDiscWriter(0);
    return 0;
}

void CMainFrame::InitDiscWriter(int bReInitialise)
{
    if (!m_discs.Writer())
        return;
    const int nDrives = m_discs.CheckDrives(bReInitialise != 0);
    PrintMessage("InitDiscWriter : %d drive(s) with a disc\n", nDrives);
}

HRESULT CMainFrame::FindWriterDrive(char16_t letter)
{
    return m_discs.HasDriveLetter(letter) ? S_OK : E_FAIL;
}

void CMainFrame::FreeDiscObjects()
{
    m_discs.Free();
}

int CMainFrame::DriveIndexForPath(const QString& strPath)
{
    return m_discs.DriveIndexForPath(strPath);
}

int CMainFrame::ReadDiscToc(int nDrive)
{
    QString strError;
    const int nTracks = m_discs.ReadToc(nDrive, strError);
    // A disc with data tracks alone gives 0 tracks and an empty strError, so the count by itself
    // does not tell an error.
    if (!strError.isEmpty())
        ReportSongError("%s", qUtf8Printable(strError));
    return nTracks;
}

// On failure the result is null, hr holds the failure code and the reason has already been
// reported; on success the caller owns the sound.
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
        pDrive = m_discs.Drive();
        // A track keeps the path as given, since it names a place on a drive; an image is an
        // ordinary file and goes through LocalPath.
        strOpen = strPath;
    }
    pFile->SetNotifyWindow(GetSafeHwnd());
    // This callback and fnDecodeEvent capture the frame, so the sound must not outlive it.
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
    return &m_discs.SongDiscReader();
}

// The path's folder is the disc and its base name the entry: "/songs/disc1/12.x" asks for entry 12
// of /songs/disc1. Both outputs are cleared first, so a failed call leaves them empty.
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
    // Entries count from 1: on a disc of 20, the names 1 to 20 pass, while 0, -3, 21 and a name
    // that is no number are refused.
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
    // QByteArray copies the bytes, so graphics does not depend on the shared reader, which may
    // open another song later. A song without graphics leaves it empty.
    if (pDisc->m_nGraphicsLength > 0)
        graphics = QByteArray(reinterpret_cast<const char*>(pDisc->m_pGraphics.get()),
                              static_cast<qsizetype>(pDisc->m_nGraphicsLength));
    return S_OK;
}
