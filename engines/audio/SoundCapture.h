#pragma once
// The microphone while a song is recorded: a one-second capture buffer whose captured quarter
// seconds are moved into a four-second ring that the recorder reads.
#include <memory>

#include "engines/audio/PcmRing.h"
#include "platform/AudioDevice.h"

class CSoundCapture {
public:
    CSoundCapture(std::unique_ptr<platform::AudioBuffer> pBuffer, DWORD dwBufferSize, DWORD dwNotifySize);

    HRESULT Start();
    // Moves the captured whole notify blocks into the ring; 1 when there is nothing to take.
    HRESULT ReadCaptured();
    // Stops capturing and takes what remains.
    HRESULT Stop();
    // Passes over what the stopped buffer holds and was not read (less than one notify block), so a
    // restart reads only what is captured after it.
    void DiscardUnread();

    CPcmRing* GetRing() const { return m_pRing.get(); }
    platform::AudioBuffer* GetBuffer() const { return m_pBuffer.get(); }
    DWORD GetNextOffset() const { return m_dwNextOffset; }

private:
    std::unique_ptr<platform::AudioBuffer> m_pBuffer;
    DWORD m_dwBufferSize;
    DWORD m_dwNotifySize;
    std::unique_ptr<CPcmRing> m_pRing;
    DWORD m_dwNextOffset = 0;
};
