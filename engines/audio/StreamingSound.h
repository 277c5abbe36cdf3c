#pragma once
// One song playing through a one-second device buffer that the sound timer refills a quarter second
// at a time; keeps the counters the song position is computed from and detects the end of the song.
#include "engines/audio/Sound.h"

class CStreamingSound : public CSound {
public:
    CStreamingSound(std::unique_ptr<platform::AudioBuffer> pBuffer, DWORD dwBufferSize,
                    std::unique_ptr<CSoundFile> pSource, DWORD dwNotifySize);

    HRESULT Reset();
    // The first fill from the start of the source; a song that ends within it ends there.
    HRESULT FillBufferWithSound(platform::AudioBuffer* pBuffer);
    // The refill, called by the sound timer at most once per its interval.
    HRESULT HandleWaveStreamNotification();

    DWORD GetNotifySize() const { return m_dwNotifySize; }
    bool IsSourceEnded() const { return m_bSourceEnded; }
    bool IsStopped() const { return m_bStopped; }
    DWORD GetEndedRefills() const { return m_nEndedRefills; }
    // Bytes of the song written to the buffer (silence excluded); once the source has ended, the
    // song's whole rendered length, and the stream stops when that many have been played.
    ULONGLONG GetSoundBytes() const { return m_nSoundBytes; }

private:
    static constexpr DWORD kMaxEndedRefills = 12;
    DWORD m_dwNotifySize;
    ULONGLONG m_nEndBytes = 0;
    bool m_bSourceEnded = false;
    bool m_bStopped = false;
    DWORD m_nEndedRefills = 0;
};

// A quarter second of the format, in whole blocks.
DWORD StreamingNotifySize(const WAVEFORMATEX& wfx);
