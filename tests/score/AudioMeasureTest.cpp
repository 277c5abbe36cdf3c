// The measure snapshot keeps at most 256 track positions, in track order.
#include <gtest/gtest.h>

#include "score/AudioMeasure.h"

TEST(AudioMeasure, KeepsTheFirst256TrackPositions)
{
    CAudioMeasure m;
    EXPECT_TRUE(m.m_nTrackPos.empty());
    for (int i = 0; i < 300; ++i)
        m.m_nTrackPos.push_back(i * 10);
    ASSERT_EQ(m.m_nTrackPos.size(), 256u);
    EXPECT_EQ(m.m_nTrackPos[0], 0);
    EXPECT_EQ(m.m_nTrackPos[255], 2550);
    EXPECT_EQ(m.m_nTrackPos[256], -1);  // a track without a stored position has no reader
    EXPECT_EQ(m.m_nStartTick, 0);
    EXPECT_EQ(m.m_nMeasure, 0);
}
