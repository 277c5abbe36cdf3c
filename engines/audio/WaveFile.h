#pragma once
// A RIFF WAVE file read or written in place (no decode-ahead, no DSP), or a block of memory, or a WAV
// of the program's own resources (":/sounds/<name>"). Used for the short notification sounds.
#include <QFile>
#include <QString>

#include <memory>

#include "engines/audio/SoundFile.h"

constexpr DWORD WAVEFILE_READ = 1;
constexpr DWORD WAVEFILE_WRITE = 2;

class CWaveFile : public CSoundFile {
public:
    CWaveFile();
    ~CWaveFile() override;

    // pArg is the format (write mode); the mode travels in the event's place for the shared signature,
    // so callers use the typed form below.
    HRESULT Open(const QString& strPath, void* pArg, SoundEvent fnEvent) override;
    HRESULT Open(const QString& strPath, const WAVEFORMATEX* pwfx, DWORD dwMode);
    HRESULT OpenFromMemory(BYTE* pBuffer, DWORD nSize, const WAVEFORMATEX* pwfx, DWORD dwMode) override;
    HRESULT ResetQueue() override;
    HRESULT Run() override { return 0; }
    HRESULT StopWhenReady() override { return 0; }
    HRESULT Read(BYTE* pBuffer, DWORD nBytes, DWORD* pnRead) override;
    HRESULT Write(DWORD nBytes, const BYTE* pData, DWORD* pnWritten) override;
    HRESULT SetStartSecond(int) override { return 0; }
    DWORD GetSize() override { return m_dwSize; }
    HRESULT ResetFile(const char* szLabel) override;
    HRESULT PollCompletion() override { return 0; }
    HRESULT Pump() override { return 0; }
    HRESULT SeekToSecond(DWORD) override { return 0; }

    bool IsOpen() const { return m_pFile != nullptr || m_bMemory; }

private:
    HRESULT ReadHeader();
    HRESULT WriteHeader(const WAVEFORMATEX& wfx, const BYTE* pExtra);
    void CloseFile();

    std::unique_ptr<QFile> m_pFile;
    qint64 m_nRiffStart = 0;    // offset of the RIFF chunk's size field
    qint64 m_nDataStart = 0;    // offset of the first data byte
    qint64 m_nFactOffset = -1;  // offset of the fact chunk's value (write mode)
    qint64 m_nDataLeft = 0;     // bytes of the data chunk still to read
    qint64 m_nDataWritten = 0;
    DWORD m_dwSize = 0;
    DWORD m_dwFlags = 0;
    bool m_bMemory = false;
    std::unique_ptr<BYTE[]> m_pMemory;
    DWORD m_nMemorySize = 0;
    DWORD m_nMemoryRead = 0;
    DWORD m_nMemoryWrite = 0;
};
