#pragma once
// The recording's mix of the played music and the microphone, sample by sample.
#include <algorithm>
#include <cstddef>
#include <cstdint>

// Into pMusic: music and voice summed and saturated. Choosing one source per sample (the quieter of
// two that are not both loud) would cut either in and out mid-word.
inline void MixMusicAndVoice(int16_t* pMusic, const int16_t* pVoice, size_t nSamples)
{
    for (size_t i = 0; i < nSamples; ++i)
        pMusic[i] = static_cast<int16_t>(std::clamp(pMusic[i] + pVoice[i], -32768, 32767));
}
