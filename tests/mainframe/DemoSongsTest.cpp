// The demo songs the player starts with: the writer makes the four files once, and each opens and
// plays to its end through the frame.
#include "PlaybackTestUtil.h"

#include <QFileInfo>
#include <QProcess>

using namespace frametest;

namespace {

QStringList RunDemoSongs(const QString& strFolder)
{
    QProcess p;
    p.start(QStringLiteral(KT_DEMO_SONGS_PROGRAM), {strFolder});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

TEST_F(FrameFixture, DemoSongsAreWrittenOnceAndPlayThrough)
{
    const QString strFolder = kttest::MakeTempFolder("demo");
    const QStringList songs = RunDemoSongs(strFolder);
    ASSERT_EQ(songs.size(), 3) << songs.join(u'\n').toStdString();
    EXPECT_TRUE(songs[0].endsWith("Demo 1 - Sunny Road.mp3"));
    EXPECT_TRUE(songs[1].endsWith("Demo 2 - Little Star.kar"));
    EXPECT_TRUE(songs[2].endsWith("Demo 3 - Evening Bell.wav"));
    // The CD+G beside the MP3: whole blocks, and lyrics drawn as tiles.
    const QByteArray cdg = kttest::ReadAll(strFolder + "/Demo 1 - Sunny Road.cdg");
    ASSERT_GT(cdg.size(), 0);
    EXPECT_EQ(cdg.size() % 96, 0);
    int nTiles = 0;
    for (qsizetype i = 0; i + 24 <= cdg.size(); i += 24)
        nTiles += (cdg[i] & 0x3F) == 9 && (cdg[i + 1] & 0x3F) == 6;
    EXPECT_GT(nTiles, 200);
    EXPECT_TRUE(kttest::ReadAll(songs[1]).startsWith("MThd"));

    // A second run leaves the files alone.
    const QDateTime tWav = QFileInfo(songs[2]).lastModified();
    QThread::msleep(20);
    EXPECT_EQ(RunDemoSongs(strFolder), songs);
    EXPECT_EQ(QFileInfo(songs[2]).lastModified(), tWav);

    for (const QString& s : songs) {
        SCOPED_TRACE(s.toStdString());
        ASSERT_EQ(m_pFrame->OpenSoundFile(0, s, 0), S_OK);
        ASSERT_EQ(m_pFrame->PlaySoundFile(0), S_OK);
        if (s.endsWith(".mp3")) {
            EXPECT_NE(m_pFrame->GetHead()->m_pCdgDecoder, nullptr);
        }
        // Played to its end: the position passed the first five seconds before the stop.
        ASSERT_TRUE(RunUntil([&] { return m_pFrame->GetHead() && m_pFrame->GetHead()->m_nPosition >= 500; }, 8000));
        ASSERT_TRUE(RunUntil([&] { return m_pFrame->GetPlayState() == 0; }, 8000));
        while (m_pFrame->PopMediaSource() > 0) {}
    }
}
