#pragma once
// The sound source of any audio file FFmpeg can read, decoded on its own thread as fast as the decoder
// runs: each decoded block is appended to the store, and the decode event is signalled at every new
// whole second of decoded audio.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engines/audio/SoundFile.h"
#include "platform/FfmpegDecoder.h"

class CDsDecodeFile : public CSoundFile {
public:
    CDsDecodeFile();
    ~CDsDecodeFile() override;

    HRESULT Open(const QString& strPath, void* pArg, SoundEvent fnEvent) override;
    HRESULT OpenFromMemory(BYTE*, DWORD, const WAVEFORMATEX*, DWORD) override { return 0; }
    HRESULT ResetQueue() override;
    HRESULT Run() override;
    HRESULT StopWhenReady() override;
    HRESULT Read(BYTE* pBuffer, DWORD nBytes, DWORD* pnRead) override { return ReadSource(pBuffer, nBytes, pnRead); }
    HRESULT Write(DWORD, const BYTE*, DWORD*) override { return 0; }
    HRESULT SetStartSecond(int nSecond) override;
    // The reported size while decoding; once the stream has ended, what was really decoded.
    DWORD GetSize() override;
    HRESULT ResetFile(const char* szLabel) override;
    HRESULT PollCompletion() override;
    HRESULT Pump() override { return 0; }
    HRESULT SeekToSecond(DWORD dwFlags) override;

    LONGLONG GetDuration100ns() const { return m_nDuration; }

private:
    void DecodeThread();
    void StopThread();

    SoundEvent m_fnDecodeEvent;
    platform::FfmpegAudioDecoder m_decoder;
    LONGLONG m_nDuration = 0;  // 100 ns
    int m_nLastSecond = -1;
    std::thread m_thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFinished{false};
    std::mutex m_doneLock;
    std::condition_variable m_done;
};

// Bytes per 1/100 s times the duration in 1/100 s, as both decoders size their songs.
DWORD DecodedSizeFromDuration(const WAVEFORMATEX& wfx, LONGLONG nDuration100ns);
