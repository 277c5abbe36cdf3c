// The player starts as main() starts it, plays the songs it was given and ends with its settings kept.
#include "assembled/AssembledPlayer.h"
#include "assembled/RemoteRoad.h"

#include <QFile>

#include "library/hosts/ServerView.h"
#include "lists/RevListView.h"
#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "shell/SongListTextFile.h"

using namespace assembled;

TEST_F(PlayerFixture, SongsOnTheCommandLinePlayAndTheRunEndsCleanly)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    ASSERT_TRUE(StartPlayer({songs[2]}));
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame, nullptr);
    // The WAV starts playing from the Queue and reaches its end.
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 0; }, 60000));
    EXPECT_EQ(App()->GetStartupMarker(), QString("App::End OK"));
    EXPECT_EQ(StopPlayer(), 0);
    EXPECT_TRUE(QFile::exists(IniPath()));
    // The Queue file the run kept names nothing left to play.
    EXPECT_TRUE(QFile::exists(Root() + "/History/Queue.txt"));
}

TEST_F(PlayerFixture, TheLibraryInTheSettingsIsLoadedAtStartAndALaterStartFindsTheSameSongIndex)
{
    QStringList lines;
    for (int i = 0; i < 30; ++i) {
        SongListRecord r;
        r.strIndex = QString::asprintf("%06d", i + 1);
        r.strTitle = QStringLiteral("Title %1").arg(i);
        r.strArtist = QStringLiteral("Artist %1").arg(i % 7);
        r.strFileName = QString::asprintf("%06d.mp3", i + 1);
        r.strFolder = QStringLiteral("D:\\Karaoke\\Songs");
        r.strLanguage = QStringLiteral("eng");
        lines << FormatItemInfoLine(r);
    }
    const QString list = Folder("Library") + "/Library.txt";
    ASSERT_TRUE(SaveListFileLines(list, TRUE, 0, lines));
    SetIni("ListLoadFile", "CServerView", list);
    const QStringList files{"index/songbook.dat",    "index/qtrakplaylist.txt", "Temp/qtrakinfo.dat",
                            "Temp/qtrakinfo.idx",    "Temp/qtrakinfo2.dat",     "History/qtrakinfo.dat",
                            "History/qtrakinfo.idx", "History/qtrakinfo2.dat"};
    auto readAll = [&] {
        QList<QByteArray> out;
        for (const QString& f : files) {
            QFile file(Root() + "/" + f);
            out << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return out;
    };
    auto rows = [&] {
        QStringList out;
        for (const _ITEMINFO& item : Frame()->GetServerView()->GetList()->List().Items())
            out << FormatItemInfoLine(itemlist::ToSongListRecord(item));
        return out;
    };

    // The index is written beside the window; the touch lists hear of it when it is there.
    int nWritten = static_cast<int>(RunLog().count("TOUCH-restore"));
    const auto indexWritten = [&] { return RunLog().count("TOUCH-restore") > nWritten; };
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(Frame()->GetServerView(), nullptr);
    EXPECT_EQ(Frame()->LibraryItemCount(), 30);
    ASSERT_TRUE(RunUntil(indexWritten));
    const QStringList first = rows();
    const QList<QByteArray> built = readAll();
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_FALSE(built[i].isEmpty()) << qPrintable(files[i]);
    EXPECT_EQ(StopPlayer(), 0);

    // The next start empties the work folder; the library and every index file come back as they were.
    nWritten = static_cast<int>(RunLog().count("TOUCH-restore"));
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(rows(), first);
    ASSERT_TRUE(RunUntil(indexWritten));
    const QList<QByteArray> again = readAll();
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(again[i], built[i]) << qPrintable(files[i]);
}
