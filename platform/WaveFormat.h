#pragma once
// The PCM format record that sound sources, files and buffers describe themselves with, laid out as
// stored in a WAV file's "fmt " chunk (18 bytes with cbSize).
#include "platform/WinTypes.h"

#pragma pack(push, 2)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is 18 bytes as stored");

constexpr WORD WAVE_FORMAT_PCM = 1;

namespace platform {
// A PCM format with the derived fields filled in.
inline WAVEFORMATEX MakePcmFormat(DWORD nRate, WORD nChannels, WORD nBits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = nChannels;
    f.nSamplesPerSec = nRate;
    f.wBitsPerSample = nBits;
    f.nBlockAlign = static_cast<WORD>(nChannels * nBits / 8);
    f.nAvgBytesPerSec = nRate * f.nBlockAlign;
    f.cbSize = 0;
    return f;
}
}  // namespace platform
