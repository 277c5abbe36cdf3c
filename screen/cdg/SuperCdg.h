#pragma once
// A song disc: karaoke songs stored in numbered container files ("zmmd0001.dat", ...) in one folder
// with a catalogue of titles and artists. The reader mounts a disc, lists its songs and extracts
// one song (entries are numbered from 1): its MP3 audio into a file and its CD+G graphics into
// memory and, on request, into a file. Extracted files are only ever written inside the work folder.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class QFile;

class CSuperCdg {
public:
    static constexpr uint32_t kGraphicsBufferBytes = 4 * 1024 * 1024;
    static constexpr int kSectorBytes = 2048;
    static constexpr int kUnitBytes = 4096;
    static constexpr int kEntryBytes = 64;

    CSuperCdg();
    virtual ~CSuperCdg();
    CSuperCdg(const CSuperCdg&) = delete;
    CSuperCdg& operator=(const CSuperCdg&) = delete;

    // 0 when the folder is already mounted; otherwise Mount's result. Look at m_nEntryCount.
    int OpenDisc(const QString& strPath);
    bool Mount(const QString& strPath);

    QString GetTitle(int n) const;
    QString GetArtist(int n) const;
    // Duration estimate in seconds; the byte sizes go to the optional out-parameters.
    uint32_t GetItemLocation(int n, uint32_t* pnAudioBytes = nullptr, uint32_t* pnGraphicsBytes = nullptr) const;

    int GetTempFile(QString& strPath);
    // Mode 0: audio to strPath; 1: audio to strPath + ".mp3", graphics to strPath + ".cdg" (and
    // strPath becomes "<audio>;<graphics>"); other: audio to strPath + ".mp3". The graphics are
    // always kept in m_pGraphics. strPath must lie inside the work folder; a relative name is taken
    // inside it, and ".." is refused.
    int ExtractSong(int n, QString& strPath, int nMode);

    // The program's temporary work folder "temp", created when missing.
    static QString DefaultWorkFolder();
    // Tests and the disc browser may point the reader at another work folder.
    void SetWorkFolder(const QString& strFolder) { m_strWorkFolder = strFolder; }
    QString WorkFolder() const;

    // The name of container file k of the mounted folder.
    QString ContainerName(int k) const;

    QStringList m_arrTitle;
    QStringList m_arrArtist;
    QStringList m_arrLocation;
    QString m_strTempName1;
    QString m_strTempName2;
    QString m_strFolder;
    QString m_szRoot;
    std::unique_ptr<uint8_t[]> m_pGraphics;
    uint32_t m_nGraphicsLength = 0;
    uint32_t m_nEntryCount = 0;
    uint32_t m_nTableSector = 0;

private:
    bool ReadHeader();
    void ReadCatalogue();
    bool ReadListText(const QString& strPath);
    bool ReadEnglishIndex(const QString& strPath);
    // Reads the 64 bytes of entry n (1-based) from the open file 1.
    bool ReadEntry(QFile& file, uint32_t n, uint8_t* pEntry);
    void MakeTempNames();
    // The checked absolute form of an output base name, or empty when it would leave the work folder.
    QString ResolveOutputBase(const QString& strBase) const;

    QString m_strWorkFolder;
    uint8_t m_sector[kSectorBytes]{};
};
