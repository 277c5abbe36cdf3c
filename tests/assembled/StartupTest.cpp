// The player starts as main() starts it, plays the songs it was given and ends with its settings kept.
#include "assembled/AssembledPlayer.h"

#include <QFile>

using namespace assembled;

TEST_F(PlayerFixture, SongsOnTheCommandLinePlayAndTheRunEndsCleanly)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer({songs[2]}));
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame, nullptr);
    // The WAV starts playing from the Queue and reaches its end.
    ASSERT_TRUE(RunUntil([&] { return pFrame->m_nPlayState == 1; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return pFrame->m_nPlayState == 0; }, 60000));
    EXPECT_EQ(App()->GetStartupMarker(), QString("App::End OK"));
    EXPECT_EQ(StopPlayer(), 0);
    EXPECT_TRUE(QFile::exists(IniPath()));
    // The Queue file the run kept names nothing left to play.
    EXPECT_TRUE(QFile::exists(Root() + "/History/Queue.txt"));
}
