#pragma once
// The sound source behind every audio song: the whole song is decoded ahead into one PCM store, and the
// player reads it through the DSP chain. Because key and tempo change the number of samples, an index
// from seconds of produced output back to input byte positions gives the song position.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include "engines/audio/LiveAudioSink.h"
#include "engines/audio/PcmRing.h"
#include "engines/dsp/SoundProcessor.h"
#include "platform/WaveFormat.h"

// Signals the owner's decode event (the main frame's decode thread then pumps and reports).
using SoundEvent = std::function<void()>;

class CSoundFile {
public:
    static constexpr DWORD kUnknownEntry = 0xFFFFFFFFu;
    static constexpr DWORD kStagingBytes = 32768;
    static constexpr DWORD kSeekSkipSilence = 0x100;

    CSoundFile();
    CSoundFile(const CSoundFile&) = delete;
    CSoundFile& operator=(const CSoundFile&) = delete;

    virtual const WAVEFORMATEX* GetFormat() const;
    virtual ~CSoundFile();
    // Opens and starts decoding; pArg is the subclass's (a drive object, or nothing).
    virtual HRESULT Open(const QString& strPath, void* pArg, SoundEvent fnEvent) = 0;
    virtual HRESULT OpenFromMemory(BYTE* pBuffer, DWORD nSize, const WAVEFORMATEX* pwfx, DWORD dwMode) = 0;
    virtual HRESULT ResetQueue() = 0;
    virtual HRESULT Run() = 0;
    virtual HRESULT StopWhenReady() = 0;
    virtual HRESULT Read(BYTE* pBuffer, DWORD nBytes, DWORD* pnRead) = 0;
    virtual HRESULT Write(DWORD nBytes, const BYTE* pData, DWORD* pnWritten) = 0;
    virtual HRESULT SetStartSecond(int nSecond) = 0;
    // Total size of the song's PCM in bytes.
    virtual DWORD GetSize() = 0;
    virtual HRESULT ResetFile(const char* szLabel) = 0;
    virtual HRESULT PollCompletion() = 0;
    virtual HRESULT Pump() = 0;
    virtual HRESULT SeekToSecond(DWORD dwFlags) = 0;

    // Store operations shared by the decoders.
    DWORD AppendDecoded(const BYTE* pData, DWORD nBytes);
    DWORD ReadDecoded(BYTE* pBuffer, DWORD nBytes);
    int DetectFirstSound(const BYTE* pData, DWORD nBytes);
    DWORD ReadProcessed(BYTE* pBuffer, DWORD nBytes);
    // Runs one block of the chain ahead of the next read while fewer than nTargetBytes are waiting,
    // so the refill that follows only copies: the chain's work is spread over the timer's ticks.
    void ProcessAhead(DWORD nTargetBytes);
    DWORD GetAheadBytes() const;
    void ResetCounters();

    // Second index: entry n = input byte position when n seconds of output had been produced. Grows
    // as needed, so outputs of any length (tempo -25 % stretches an hour to 80 minutes) stay inside.
    void SetSecondIndex(DWORD n, DWORD nPosition);
    DWORD GetSecondIndex(DWORD n) const;

    // Heard position (input bytes) from the bytes played and the second index; stored in the source.
    DWORD UpdateHeardPosition();
    DWORD GetHeardPosition() const { return m_nHeardPosition.load(); }
    // Song position of what is heard now, in 1/100 s of the song (input domain, so any tempo).
    LONGLONG GetPosition100ths() const;

    // Play counters kept with the streaming output (output domain bytes).
    ULONGLONG m_nBytesPlayed = 0;
    DWORD m_nLastPlayCursor = 0;
    ULONGLONG m_nBytesWritten = 0;
    void ClearPlayCounters();

    DWORD GetReadPosition() const { return m_nReadPos.load(); }
    DWORD GetWritePosition() const { return m_nWritePos.load(); }
    DWORD GetCapacity() const { return m_nCapacity.load(); }
    bool IsDecoding() const { return m_bDecoding.load(); }
    bool IsEnded() const { return m_bEnded; }
    int GetFirstSoundSecond() const { return m_nFirstSoundSecond.load(); }
    int GetPendingStartSecond() const { return m_nStartSecond; }
    // True when decoding ended on errors, or the stream held clearly less than the file said.
    bool EndedWithErrors() const { return m_bDecodeError.load(); }
    void SetDspEnabled(bool bOn) { m_bDspEnabled = bOn; }
    // How long a seek waits for a decoder that makes no progress at all (10 s).
    void SetSeekStallLimit(int ms) { m_msSeekStall = ms; }
    bool IsDspEnabled() const { return m_bDspEnabled; }
    CSoundProcessor& Processor() { return *m_pProcessor; }
    std::mutex& Lock() { return m_lock; }

    // Recording tap (owned from here on) and live-stream sink (not owned; cleared by its owner).
    void SetTapRing(std::unique_ptr<CPcmRing> pRing);
    CPcmRing* GetTapRing() const { return m_pTapRing.get(); }
    void SetLiveSink(ILiveAudioSink* pSink) { m_pLiveSink.store(pSink); }

protected:
    // Sets the format (with nExtra bytes after it).
    void SetFormat(const WAVEFORMATEX& wfx, const BYTE* pExtra = nullptr, WORD nExtra = 0);
    void FreeFormat();
    // Reserves the store. nExpected comes from the file and is only a first guess: the store can
    // grow up to nLimit without moving, so a file longer than it says still decodes whole.
    bool AllocateStore(ULONGLONG nExpected, ULONGLONG nLimit);
    void FreeStore();
    void SetPositions(DWORD nRead, DWORD nWrite);
    // The Read of the decoding sources: chain (or raw), then the tap and the live sink.
    HRESULT ReadSource(BYTE* pBuffer, DWORD nBytes, DWORD* pnRead);
    // The seek procedure; fnPass runs one decoding pass of the subclass's wait loop.
    HRESULT SeekCommon(DWORD dwFlags, const std::function<void()>& fnPass, int msAfterTarget);
    // 16-bit PCM format of the decoders and a store for the reported duration (a hint only: the store
    // may fill up to kMaxStoreSeconds of audio whatever the file says).
    bool PrepareDecodedStore(int nRate, int nChannels, LONGLONG nDurationUs);
    static constexpr ULONGLONG kMaxStoreSeconds = 3 * 3600;
    // Records how decoding ended, with a log line for a broken or short stream.
    void NoteDecodeEnd(const char* szWho, bool bErrors, LONGLONG nReported100ns);
    // Raises the store's usable capacity (a stream longer than reported), up to the reservation.
    void GrowCapacity(DWORD nBytes);

    std::vector<BYTE> m_format;  // WAVEFORMATEX + extra bytes; empty = none
    std::atomic<bool> m_bDecoding{false};
    bool m_bDspEnabled = false;
    int m_nStartSecond = -1;
    std::atomic<int> m_nFirstSoundSecond{-1};
    bool m_bEnded = false;
    bool m_bOpen = false;
    std::atomic<bool> m_bDecodeError{false};
    int m_msSeekStall = 10000;

private:
    BYTE* m_pStore = nullptr;
    size_t m_nReserved = 0;  // bytes of address space behind m_pStore
    bool m_bMapped = false;
    std::atomic<DWORD> m_nCapacity{0};
    std::atomic<DWORD> m_nReadPos{0};
    std::atomic<DWORD> m_nWritePos{0};

    std::vector<DWORD> m_secondIndex;
    long m_nLastIndex = -1;
    std::atomic<DWORD> m_nHeardPosition{0};
    mutable std::mutex m_lock;

    std::unique_ptr<CSoundProcessor> m_pProcessor;
    std::unique_ptr<BYTE[]> m_pStaging;  // the chain's work block
    // Processed output not read yet, from m_nAheadRead on.
    std::vector<BYTE> m_ahead;
    size_t m_nAheadRead = 0;
    // One block of the store through the chain into m_ahead; false when nothing more came.
    bool ProduceBlock();
    std::unique_ptr<CPcmRing> m_pTapRing;
    std::atomic<ILiveAudioSink*> m_pLiveSink{nullptr};
};
