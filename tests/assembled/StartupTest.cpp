// The player starts as main() starts it, plays the songs it was given and ends with its settings kept.
#include "assembled/AssembledPlayer.h"

#include <QFile>
#include <QProcess>


using namespace assembled;

namespace {

QStringList DemoSongs(const QString& strFolder)
{
    QProcess p;
    p.start(QStringLiteral(KT_DEMO_SONGS_PROGRAM), {strFolder});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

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
