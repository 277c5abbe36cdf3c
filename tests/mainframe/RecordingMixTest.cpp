#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "mainframe/media/RecordingMix.h"

TEST(RecordingMix, MusicAndVoiceAreSummedAndSaturated)
{
    struct Case {
        int16_t nMusic, nVoice, nMixed;
    };
    const Case cases[] = {
        {8000, 100, 8100},         // a quiet singer over loud music keeps both
        {100, 8000, 8100},         // and the other way round
        {-6000, 2500, -3500},      // opposite signs
        {30000, 10000, 32767},     // saturated at the top
        {-30000, -10000, -32768},  // and at the bottom
        {0, 0, 0},
    };
    std::vector<int16_t> music, voice;
    for (const Case& c : cases) {
        music.push_back(c.nMusic);
        voice.push_back(c.nVoice);
    }
    MixMusicAndVoice(music.data(), voice.data(), music.size());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(music[i], cases[i].nMixed) << cases[i].nMusic << " + " << cases[i].nVoice;
}
