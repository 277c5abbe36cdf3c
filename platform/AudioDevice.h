#pragma once
// Sound output and capture as the player's code expects them: a device hands out buffers of one PCM
// format and a fixed size (a second of sound), each a ring with a play (or capture) cursor that the
// device moves while the program writes (or reads) the part it may touch between Lock and Unlock.
// Volume is in 1/100 dB (0 = full, -10000 = silent). Backends: PortAudio and a null device whose clock
// a test drives.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include "platform/WaveFormat.h"

namespace platform {

constexpr DWORD kAudioPlayLooping = 0x1;    // Play flag
constexpr DWORD kAudioStatusPlaying = 0x1;  // GetStatus bits
constexpr DWORD kAudioStatusLooping = 0x4;
constexpr DWORD kAudioLockEntireBuffer = 0x2;  // Lock flag
constexpr LONG kAudioVolumeMin = -10000;
constexpr LONG kAudioVolumeMax = 0;

class AudioBuffer {
public:
    AudioBuffer(const WAVEFORMATEX& wfx, DWORD nBytes, bool bCapture);
    virtual ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    DWORD GetSize() const { return m_nSize; }
    const WAVEFORMATEX& GetFormat() const { return m_wfx; }
    bool IsCapture() const { return m_bCapture; }

    // Output: play cursor and the write cursor (the first byte safe to write). Capture: capture
    // cursor and read cursor (everything before it is captured).
    HRESULT GetCurrentPosition(DWORD* pdwPlay, DWORD* pdwWrite) const;
    HRESULT SetCurrentPosition(DWORD dwPosition);
    HRESULT Lock(DWORD dwOffset, DWORD dwBytes, void** ppPart1, DWORD* pnPart1, void** ppPart2, DWORD* pnPart2,
                 DWORD dwFlags = 0);
    HRESULT Unlock(void* pPart1, DWORD nPart1, void* pPart2, DWORD nPart2);
    // Output: plays (looping or to the end once). Capture: starts capturing (always looping).
    HRESULT Play(DWORD dwFlags);
    HRESULT Stop();
    // Output: stops when the cursor reaches the offset, with nothing at or after it played, so a
    // sound ends on its last byte rather than at the end of the device's period. Stop and a new
    // position forget it.
    void StopAt(DWORD dwOffset);
    HRESULT GetStatus(DWORD* pdwStatus) const;
    HRESULT SetVolume(LONG nHundredthsDb);
    HRESULT GetVolume(LONG* pnHundredthsDb) const;
    HRESULT SetPan(LONG nHundredthsDb);
    // Calls fnNotify (off the sound card's thread) each time the cursor passes one of the offsets.
    HRESULT SetNotificationPositions(std::vector<DWORD> positions, std::function<void()> fnNotify);
    // An output whose sound is made as it is played (a synthesiser): each block the device plays
    // comes from fnSource instead of the ring, so nothing waits a buffer's length. Set it before Play.
    void SetRenderSource(std::function<void(BYTE*, DWORD)> fnSource) { m_fnSource = std::move(fnSource); }

    // Device side, real-time safe (no locks, no allocation, no logging). Render gives the bytes of
    // the buffer it played; the rest of pOut is silence.
    DWORD Render(BYTE* pOut, DWORD nBytes);
    void Capture(const BYTE* pIn, DWORD nBytes);
    // Fires the notifications whose offsets the cursor has passed since the last call.
    void DeliverNotifications();
    ULONGLONG GetTotalBytes() const { return m_nTotal.load(); }

protected:
    virtual HRESULT OnPlay() { return S_OK; }
    virtual void OnStop() {}

private:
    void UpdateGains();

    WAVEFORMATEX m_wfx;
    DWORD m_nSize;
    bool m_bCapture;
    std::unique_ptr<BYTE[]> m_pData;
    std::atomic<DWORD> m_nCursor{0};
    static constexpr DWORD kNoStop = 0xFFFFFFFF;
    std::atomic<DWORD> m_nStopAt{kNoStop};
    std::atomic<ULONGLONG> m_nTotal{0};
    std::atomic<bool> m_bPlaying{false};
    std::atomic<bool> m_bLooping{false};
    std::atomic<DWORD> m_nUnlockSeq{0};
    std::atomic<LONG> m_nVolume{0};
    std::atomic<LONG> m_nPan{0};
    std::atomic<std::int32_t> m_nGainLeft{65536};  // Q16
    std::atomic<std::int32_t> m_nGainRight{65536};
    std::mutex m_notifyLock;
    std::vector<DWORD> m_notifyPositions;
    std::function<void()> m_fnNotify;
    std::function<void(BYTE*, DWORD)> m_fnSource;
    ULONGLONG m_nNotifiedTotal = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual QString GetName() const = 0;
    virtual bool HasCapture() const = 0;
    virtual HRESULT CreateBuffer(const WAVEFORMATEX& wfx, DWORD nBytes, std::unique_ptr<AudioBuffer>* ppBuffer) = 0;
    virtual HRESULT CreateCaptureBuffer(const WAVEFORMATEX& wfx, DWORD nBytes,
                                        std::unique_ptr<AudioBuffer>* ppBuffer) = 0;
};

// Gain factor of a volume in 1/100 dB.
double VolumeToGain(LONG nHundredthsDb);

}  // namespace platform
