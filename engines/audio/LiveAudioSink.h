#pragma once
// Where a playing song's PCM goes for live listening over the web link. The link decides whether and
// how to send it; the sound source ignores the outcome. Called on the sound timer thread.
#include "platform/WinTypes.h"

class ILiveAudioSink {
public:
    virtual ~ILiveAudioSink() = default;
    virtual void SendLiveAudio(const BYTE* pData, DWORD nBytes) = 0;
};
