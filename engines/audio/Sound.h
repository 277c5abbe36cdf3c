#pragma once
// A sound in one (or more) device buffers, with the source that fills it (owned).
#include <memory>
#include <vector>

#include "engines/audio/SoundFile.h"
#include "platform/AudioDevice.h"

// Buffer capability flags, as the output code records them.
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;
constexpr DWORD DSBPLAY_LOOPING = platform::kAudioPlayLooping;

class CSound {
public:
    CSound(std::vector<std::unique_ptr<platform::AudioBuffer>> buffers, DWORD dwBufferSize,
           std::unique_ptr<CSoundFile> pSource, DWORD dwCreationFlags);
    virtual ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Rewinds the source and fills the whole buffer from it (silence after its end).
    HRESULT FillBufferWithSound(platform::AudioBuffer* pBuffer);
    HRESULT Play(DWORD dwPriority, DWORD dwFlags);
    HRESULT Stop();
    HRESULT Reset();
    BOOL IsSoundPlaying() const;

    platform::AudioBuffer* GetBuffer(DWORD dwIndex) const;
    DWORD GetBufferCount() const { return static_cast<DWORD>(m_buffers.size()); }
    DWORD GetBufferSize() const { return m_dwBufferSize; }
    CSoundFile* GetSource() const { return m_pSource.get(); }
    DWORD GetCreationFlags() const { return m_dwCreationFlags; }

protected:
    std::vector<std::unique_ptr<platform::AudioBuffer>> m_buffers;
    DWORD m_dwBufferSize;
    std::unique_ptr<CSoundFile> m_pSource;
    DWORD m_dwCreationFlags;
    // Bytes of sound (not the silence after it) written since the last whole fill began.
    ULONGLONG m_nSoundBytes = 0;
};
