#pragma once
// The sound source of an audio-CD track: raw sectors from the optical drive, or from a raw disc image
// (2448 bytes a sector: 2352 of audio and 96 of subcode). The audio goes into the PCM store like any
// decoded song; the subcode of each batch (corrected CD+G packs, or raw for ".bin" images) goes to the
// main window as soon as it is read, so that CD+G graphics play from the disc.
#include <QFile>

#include <functional>
#include <memory>
#include <vector>

#include "engines/audio/DiscDrive.h"
#include "engines/audio/SoundFile.h"

class CRsDecode;

class CDiscFile : public CSoundFile {
public:
    static constexpr DWORD kAudioBytes = 2352;
    static constexpr DWORD kSubcodeBytes = 96;
    static constexpr DWORD kRawBytes = kAudioBytes + kSubcodeBytes;
    static constexpr DWORD kSectorsPerSecond = 75;
    static constexpr DWORD kPumpSectors = 16;
    // Longer than any disc (100 minutes); a larger count from a track file is not believed.
    static constexpr DWORD kMaxSectors = 100 * 60 * kSectorsPerSecond;

    CDiscFile();
    ~CDiscFile() override;

    // pArg: the drive (IDiscDrive*, not owned) for a track file, or null for a disc image.
    HRESULT Open(const QString& strPath, void* pArg, SoundEvent fnEvent) override;
    HRESULT OpenFromMemory(BYTE*, DWORD, const WAVEFORMATEX*, DWORD) override { return 0; }
    HRESULT ResetQueue() override;
    HRESULT Run() override { return 0; }
    HRESULT StopWhenReady() override { return 0; }
    HRESULT Read(BYTE* pBuffer, DWORD nBytes, DWORD* pnRead) override { return ReadSource(pBuffer, nBytes, pnRead); }
    HRESULT Write(DWORD, const BYTE*, DWORD*) override { return 0; }
    HRESULT SetStartSecond(int nSecond) override;
    DWORD GetSize() override { return m_nSectorCount * kAudioBytes; }
    HRESULT ResetFile(const char*) override { return ResetQueue(); }
    HRESULT PollCompletion() override;
    HRESULT Pump() override;
    HRESULT SeekToSecond(DWORD dwFlags) override;

    // Where the subcode blocks are posted (the main window); without it, or without a decode event,
    // they are kept in the subcode store.
    void SetNotifyWindow(HWND hWnd) { m_hNotify = hWnd; }

    // Told of every batch of sectors that stays unreadable after its retry (on the reading thread);
    // the batch plays as silence. Without it the line only goes to the log.
    std::function<void(const QString&)> m_fnReadError;
    DWORD GetUnreadSectors() const { return m_nUnreadSectors; }
    int GetTrack() const { return m_nTrack; }
    LONG GetFirstSector() const { return m_nFirstSector; }
    DWORD GetSectorCount() const { return m_nSectorCount; }
    DWORD GetSectorsRead() const { return m_nSectorsRead; }
    int GetPercent() const { return m_nPercent; }
    bool IsSubcodeOn() const { return m_bSubcode; }
    DWORD GetBytesPerSector() const { return m_nBytesPerSector; }
    const std::vector<BYTE>& GetSubcodeStore() const { return m_subcodeStore; }
    DWORD GetSubcodeFill() const { return m_nSubcodeFill; }

    // The "RIFF"/"CDDA" track file of a CD file system: track, first sector and count; false when
    // the bytes are not one.
    static bool ParseTrackFile(const QByteArray& bytes, int* pnTrack, LONG* pnFirst, DWORD* pnCount);

private:
    void ReadSectors(DWORD nMaximum);
    bool ReadFromDrive(LONG nFirst, DWORD nCount);
    bool ReadFromImage(LONG nFirst, DWORD nCount);
    void HandPacks(int32_t nFirstSector, const BYTE* pPacks, DWORD nBytes);
    void CloseImage();

    IDiscDrive* m_pDrive = nullptr;
    std::unique_ptr<CRsDecode> m_pRsDecode;
    std::unique_ptr<QFile> m_pImage;
    QString m_strImagePath;
    bool m_bImageOpen = false;
    bool m_bRawSubcode = false;  // ".bin": subcode passed on as read
    SoundEvent m_fnDecodeEvent;
    HWND m_hNotify = nullptr;
    std::vector<BYTE> m_sectors;  // 75 sectors of 2448 bytes
    std::vector<BYTE> m_packs;
    std::vector<BYTE> m_subcodeStore;
    DWORD m_nSubcodeFill = 0;
    bool m_bSubcode = false;
    int m_nTrack = -1;
    DWORD m_nBytesPerSector = kAudioBytes;
    LONG m_nFirstSector = 0;
    DWORD m_nSectorCount = 0;
    DWORD m_nSectorsRead = 0;
    int m_nPercent = 0;
    bool m_bShortReadLogged = false;
    DWORD m_nUnreadSectors = 0;
};
