// The main window's delayed work as a user meets it: the temporary copies that playing songs leaves
// behind go away once the next song runs, and a copy that cannot be removed is tried again later.
#include "assembled/AssembledPlayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "mainframe/MainFrame.h"

using namespace assembled;

namespace {

class FrameTimers : public PlayerFixture {
protected:
    QString Folder(const QString& strName) const
    {
        const QString s = Root() + "/" + strName;
        QDir().mkpath(s);
        return s;
    }
    static bool WriteFile(const QString& strPath)
    {
        QFile f(strPath);
        return f.open(QIODevice::WriteOnly) && f.write("copy of a song") > 0;
    }
    // The first demo song that plays as sound (the others need no copy either, but one is enough).
    QString DemoSong()
    {
        const QStringList songs = DemoSongs(Folder("demo"));
        return songs.isEmpty() ? QString() : songs.front();
    }
};

TEST_F(FrameTimers, CopiesOfEarlierSongsGoAwayWhileTheNextSongPlaysAndStuckOnesAreKept)
{
    const QString strSong = DemoSong();
    ASSERT_FALSE(strSong.isEmpty());
    // Two plain copies and one that cannot be removed (a folder with something in it stands for a
    // file the system holds on to).
    const QString strTemp = Folder("temp");
    const QStringList plain = {strTemp + "/first.mp3", strTemp + "/second.mp3"};
    for (const QString& s : plain)
        ASSERT_TRUE(WriteFile(s));
    const QString strStuck = Folder("temp/stuck.mp3");
    ASSERT_TRUE(WriteFile(strStuck + "/inside"));

    ASSERT_TRUE(StartPlayer());
    ASSERT_EQ(Frame()->QueueSongFiles({strSong}), 1);
    // Listed just before the play: while nothing plays the copies would go at once.
    Frame()->m_arrStrippedMp3 = plain + QStringList{strStuck};
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Frame()->m_nPlayState == 1; }, 20000));
    // Nothing goes before the song has run its first seconds.
    EXPECT_TRUE(QFileInfo::exists(plain[0]));
    bool bPlayingWhenGone = false;
    ASSERT_TRUE(RunUntil([&] {
        bPlayingWhenGone = Frame()->m_nPlayState == 1;
        return !QFileInfo::exists(plain[0]) && !QFileInfo::exists(plain[1]);
    }, 15000));
    EXPECT_TRUE(bPlayingWhenGone);
    EXPECT_TRUE(QFileInfo::exists(strStuck + "/inside"));
    // The playing song's own copy (when it needed one) stays as well.
    const QStringList& left = Frame()->m_arrStrippedMp3;
    EXPECT_TRUE(left.contains(strStuck));
    EXPECT_FALSE(left.contains(plain[0]));
    EXPECT_FALSE(left.contains(plain[1]));
}

}  // namespace
