#pragma once
// MP3 encoding of 16-bit stereo PCM through libmp3lame, loaded at run time so that the player runs
// (without recording to MP3) where the library is missing. Producers append PCM to a large byte
// ring; the consumer encodes every whole chunk waiting there and writes the MP3 bytes to the output
// file, or hands them back (live streaming opens without a file).
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class CBladeEnc {
public:
    static constexpr DWORD kRingBytes = 0x24C000;  // 2408448
    static constexpr const char* kLibraryName = "libmp3lame.so.0";

    CBladeEnc();
    virtual ~CBladeEnc();
    CBladeEnc(const CBladeEnc&) = delete;
    CBladeEnc& operator=(const CBladeEnc&) = delete;

    // Loads the library (a test may name another one) and binds its entry points; 0 on failure.
    BOOL LoadEncoder(const char* szLibrary = kLibraryName);
    // nChannels is ignored: the input is always interleaved stereo. With a path the MP3 goes to that
    // file (".mp3" appended when missing; the final path is returned through pstrFinalPath).
    // 1 on success, -1 when the encoder refuses the stream, 0 on other failures.
    int Open(int nChannels, int nSampleRate, int nBitrate, const QString* pstrPath = nullptr,
             QString* pstrFinalPath = nullptr);
    void WritePcm(const BYTE* pData, DWORD nBytes);
    DWORD ReadPcm(BYTE* pBuffer, DWORD nBytes);
    DWORD GetPendingBlocks() const;
    // Encodes every whole chunk pending; MP3 bytes go to the file and, when given, are appended to
    // pOut. Returns the MP3 bytes of this call (0 also after an encoder error, which ends the stream).
    DWORD EncodeAvailable(std::vector<BYTE>* pOut = nullptr);
    BOOL Close();

    bool IsLoaded() const { return m_hLibrary != nullptr; }
    bool IsStreamOpen() const { return m_hStream != nullptr; }
    DWORD GetChunkSamples() const { return m_dwSamples; }
    DWORD GetMp3BufferSize() const { return m_dwMP3Buffer; }
    DWORD GetReadPosition() const { return m_nReadPos; }
    DWORD GetWritePosition() const { return m_nWritePos; }
    QString GetOutputPath() const { return m_strPath; }

    // The path with ".mp3" appended unless it already ends with it (in any case).
    static QString Mp3PathFor(const QString& strPath);

private:
    struct Api;
    void CloseStream();
    void UnloadLibrary();

    void* m_hLibrary = nullptr;
    std::unique_ptr<Api> m_pApi;
    void* m_hStream = nullptr;  // the library's encoder state; null = no stream open
    DWORD m_dwSamples = 0;      // 16-bit samples a chunk (both channels)
    DWORD m_dwMP3Buffer = 0;
    bool m_bWriteVbrHeader = true;
    std::vector<BYTE> m_mp3;
    std::vector<BYTE> m_chunk;
    std::vector<BYTE> m_ring;
    DWORD m_nReadPos = 0;
    DWORD m_nWritePos = 0;
    std::unique_ptr<QFile> m_pFile;
    QString m_strPath;
};
