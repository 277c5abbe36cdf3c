#pragma once
// The frame's optical drives: the drive object and the CD source's view of it, the audio-CD track
// table of the disc read last, the DVD model, the song-disc reader and the Write tab's writer choice.
#include <QString>
#include <QStringList>

#include <memory>

class CDiscWriter;
class CDiscAudio;
class CDVD;
class IDiscDrive;
class CSuperCdg;

class CFrameDiscs {
public:
    CFrameDiscs();
    ~CFrameDiscs();
    // The drives over SCSI pass-through, or over the file-backed drives the description files name.
    void Create(const QStringList& arrDriveFiles);
    void Free();
    CDiscWriter* Writer() const { return m_pDiscWriter.get(); }
    CDiscAudio* Audio() const { return m_pDiscAudio.get(); }
    CDVD* Dvd() const { return m_pDvd.get(); }
    // The CD source's view of the drive object.
    IDiscDrive* Drive() const { return m_pDiscDrive.get(); }
    // The DVD model, made when the drives were not.
    CDVD& DvdModel();
    // The song-disc reader (made on first use).
    CSuperCdg& SongDiscReader();
    // Looks at the drives again; the number that hold a disc (0 without drives).
    int CheckDrives(bool bReInitialise);
    bool HasDriveLetter(char16_t letter) const;
    // The drive a disc path names ("D:\\Track 01.cda" by its letter, a mounted disc's path the read
    // drive); -1 without drives.
    int DriveIndexForPath(const QString& strPath) const;
    // Reads the drive's table of contents into the track table and makes it the read drive: the number
    // of audio tracks, 0 (strError says why, when it is an error) when the drive holds no audio disc.
    int ReadToc(int nDrive, QString& strError);
    bool EjectTray(int nDrive, bool bEject);
    void SetWriterDevice(int nDevice) { m_nWriterDevice = nDevice; }

private:
    std::unique_ptr<CDiscWriter> m_pDiscWriter;
    std::unique_ptr<CDiscAudio> m_pDiscAudio;
    std::unique_ptr<CDVD> m_pDvd;
    std::unique_ptr<IDiscDrive> m_pDiscDrive;  // the CD source's view of m_pDiscWriter
    std::unique_ptr<CSuperCdg> m_pSongDisc;
    int m_nWriterDevice = 0;  // the Write tab's disc-writer choice
};
