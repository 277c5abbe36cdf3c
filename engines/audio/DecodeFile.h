#pragma once
// The fallback sound source: decoding is pulled by the caller one second at a time (PollCompletion
// decodes into the sample buffer and signals the decode event, Pump appends it), with a deeper format
// probe than the first-choice source for files that one could not identify.
#include <mutex>
#include <vector>

#include "engines/audio/SoundFile.h"
#include "platform/FfmpegDecoder.h"

class CDecodeFile : public CSoundFile {
public:
    CDecodeFile();
    ~CDecodeFile() override;

    HRESULT Open(const QString& strPath, void* pArg, SoundEvent fnEvent) override;
    HRESULT OpenFromMemory(BYTE*, DWORD, const WAVEFORMATEX*, DWORD) override { return 0; }
    HRESULT ResetQueue() override;
    HRESULT Run() override { return 0; }
    HRESULT StopWhenReady() override { return 0; }
    HRESULT Read(BYTE* pBuffer, DWORD nBytes, DWORD* pnRead) override { return ReadSource(pBuffer, nBytes, pnRead); }
    HRESULT Write(DWORD, const BYTE*, DWORD*) override { return 0; }
    HRESULT SetStartSecond(int nSecond) override;
    DWORD GetSize() override;
    HRESULT ResetFile(const char* szLabel) override;
    HRESULT PollCompletion() override;
    HRESULT Pump() override;
    HRESULT SeekToSecond(DWORD dwFlags) override;

    LONGLONG GetDuration100ns() const { return m_nDuration; }

private:
    // Decodes the next second into the sample buffer; false at the end of the stream.
    bool DecodeSecond();

    SoundEvent m_fnDecodeEvent;
    platform::FfmpegAudioDecoder m_decoder;
    std::vector<BYTE> m_sample;  // one second of PCM
    DWORD m_nSampleSize = 0;     // nAvgBytesPerSec
    LONGLONG m_nDuration = 0;    // 100 ns
    bool m_bFinished = false;
    std::recursive_mutex m_decodeLock;
};
