// Frame logic of the request road: numbered files as the entry source (key 97, the match's song
// number, the touch lists' select line), the folder kind of the panel shown, and the next song
// passing over rows that give no song.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <string>

#include "PlaybackTestUtil.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/playback/SongFiles.h"

namespace {

// A library of three songs whose file names begin with a number, and an empty Queue. No sound
// device or screen is set up, since these tests only look up numbers.
class NumberedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // File numbers and song numbers differ on purpose, so a result shows which was used.
        // Number 5 belongs to two files, which gives the match index something to choose between.
        const std::pair<int, const char*> rows[] = {{101, "5 first.mp3"}, {102, "5 second.mp3"}, {103, "7 other.mp3"}};
        for (const auto& [n, szFile] : rows) {
            _ITEMINFO item = itemlist::MakeItem();
            itemlist::SetText(item.szIndex, QString::asprintf("%06d", n));
            itemlist::SetText(item.szTitle, QStringLiteral("Song %1").arg(n));
            itemlist::SetText(item.szFileName, QString::fromLatin1(szFile));
            m_library.AppendItem(item);
        }
        m_frame.SetServerList(&m_library);
        m_frame.SetQueueList(&m_queue);
    }
    CMainFrame m_frame;
    CSongList m_library{LIST_ID_LIBRARY};
    CSongList m_queue{LIST_ID_QUEUE};
};

}  // namespace

TEST_F(NumberedFiles, TheMatchPicksTheSongNumberOfThatFile)
{
    m_frame.NumberEntry().SetEntrySources({QStringLiteral("[Filename]")});
    // Source 0 is the jukebox numbers; 1 is the first of the sources just set, so the list has to
    // be filled before it is chosen.
    m_frame.NumberEntry().SetEntrySource(1);
    ASSERT_EQ(m_frame.GetEntryKindCode(), 1);
    // For number 5, match 0 is song 101 and match 1 is song 102, in library order. Match 2 is past
    // the last one and gives 0, as does number 8, which no file has. A negative match counts as
    // the first.
    const struct {
        int nNumber, nMatch, nExpected;
    } cases[] = {{5, 0, 101}, {5, 1, 102}, {5, 2, 0}, {7, 0, 103}, {8, 0, 0}, {5, -1, 101}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nNumber << " match " << c.nMatch);
        EXPECT_EQ(m_frame.FileSongNumber(c.nNumber, c.nMatch), c.nExpected);
    }
    // With the jukebox numbers the number is the song's own.
    m_frame.NumberEntry().SetEntrySource(0);
    // The match index is ignored here, and the number comes back even though the library has no
    // song 5.
    EXPECT_EQ(m_frame.FileSongNumber(5, 1), 5);
}

TEST_F(NumberedFiles, TheJukeKeyStepsThroughTheSourcesAndClearsTheNumber)
{
    m_frame.NumberEntry().SetEntrySources({QStringLiteral("[Filename]")});
    m_frame.OnHotKey(55, 0);  // 5
    ASSERT_EQ(m_frame.NumberEntry().GetTypedNumber(), 5);
    // Each press goes one source further and wraps after the last; with one source added that is
    // 0, 1, 0.
    m_frame.OnHotKey(97, 0);
    EXPECT_EQ(m_frame.NumberEntry().GetEntrySource(), 1);
    EXPECT_EQ(m_frame.GetEntryKindCode(), 1);
    EXPECT_EQ(m_frame.NumberEntry().GetRemoteNotice(), QString("File"));
    // The same digits mean a song under one source and a file under the other, so a half-typed
    // number does not carry over.
    EXPECT_EQ(m_frame.NumberEntry().GetTypedNumber(), 0);
    EXPECT_EQ(m_frame.FormatSelectNotice(), QString("Select(0-1,File not found);Juke(0,0)"));
    m_frame.OnHotKey(97, 0);
    EXPECT_EQ(m_frame.NumberEntry().GetEntrySource(), 0);
    EXPECT_EQ(m_frame.NumberEntry().GetRemoteNotice(), QString("Juke"));
    // A typed file number is looked up among the numbered files.
    m_frame.OnHotKey(97, 0);
    m_frame.OnHotKey(55, 0);
    // Both files numbered 5 are offered, divided by a bar, so the user can pick a match.
    EXPECT_EQ(m_frame.NumberEntry().GetLookupText(), QString("Song 101|Song 102"));
    // Without numbered files the key stays on the jukebox numbers.
    m_frame.NumberEntry().SetEntrySources({});
    // Source 1 was still chosen from the steps above and has to be put back by hand once the list
    // is empty.
    m_frame.NumberEntry().SetEntrySource(0);
    m_frame.OnHotKey(97, 0);
    EXPECT_EQ(m_frame.NumberEntry().GetEntrySource(), 0);
    EXPECT_EQ(m_frame.NumberEntry().GetRemoteNotice(), QString("Juke"));
}

TEST(FolderKinds, ThePanelShownNamesTheKaraokeFolder)
{
    CMainFrame frame;
    // The kind is not simply the panel number: panel 5 gives kind 4, and panels 3, 4 and 6 have no
    // folder and give -1.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, -1}, {4, -1}, {5, 4}, {6, -1}, {7, 7}};
    for (const auto& [nPanel, nKind] : cases) {
        frame.SetPanelMode(nPanel);
        EXPECT_EQ(frame.PanelFolderKind(), nKind) << "panel " << nPanel;
    }
}

class NextSongGaps : public frametest::FrameFixture {};

TEST_F(NextSongGaps, RowsThatGiveNoSongArePassedOverWithAMessage)
{
    // Only the first and last rows get a real file. Half a second of tone is enough for the first
    // song to end by itself and set off the move to the next.
    ASSERT_TRUE(frametest::MakeTone(Song("a.wav"), 0.5));
    ASSERT_TRUE(frametest::MakeTone(Song("d.wav"), 0.5));
    Enqueue("a.wav", "First");
    Enqueue("gone.wav", "Gone");  // the file was deleted
    Enqueue("", "Nameless");      // a row without a file name
    Enqueue("d.wav", "Last");
    m_pFrame->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return m_pFrame->GetPlayState() == 1; }));
    EXPECT_EQ(m_queue.GetPlayCursor(), 0);
    // The end of the first song goes on past the two rows to the last one.
    ASSERT_TRUE(RunUntil([&] { return m_queue.GetPlayCursor() == 3 && m_pFrame->GetPlayState() == 1; }));
    EXPECT_EQ(itemlist::Text(m_pFrame->GetHead()->m_Item.szTitle), QString("Last"));
    const QString strLog = LogText();
    // The two rows fail for different reasons and are logged differently: one names a file that is
    // not on disk, the other names none.
    EXPECT_TRUE(strLog.contains("\"Gone\" skipped, file not found")) << qUtf8Printable(strLog.right(2000));
    EXPECT_TRUE(strLog.contains("\"Nameless\" skipped, no song file")) << qUtf8Printable(strLog.right(2000));
    // Rows passed over stay in the Queue; only the cursor moves.
    EXPECT_EQ(m_queue.GetItemCount(), 4);
}

TEST_F(NextSongGaps, AQueueOfRowsWithoutSongsEndsInsteadOfLooping)
{
    Enqueue("gone1.wav", "Gone 1");
    Enqueue("gone2.wav", "Gone 2");
    m_pFrame->DispatchPanelCommand(3, 0);
    Pump();
    // Nothing was started, and the cursor rests on the last row: each row was tried once and the
    // search did not wrap round to the first.
    EXPECT_EQ(m_pFrame->GetPlayState(), 0);
    EXPECT_EQ(m_queue.GetPlayCursor(), 1);
}

TEST(VideoSongs, AnMp4GivesItsOwnSoundAndPictureOrTheMp3BesideIt)
{
    const QString dir = kttest::MakeTempFolder("mp4songs");
    // Makes a one-second red clip, with a tone or without any sound stream. It is false when
    // ffmpeg fails or takes longer than a minute.
    auto clip = [&](const QString& strName, bool bSound) {
        QStringList args{"-hide_banner", "-loglevel", "error", "-y",
                         "-f",           "lavfi",     "-i",    "color=c=red:s=64x48:r=10:d=1"};
        // ffmpeg applies options to the file named after them, so the second input has to come
        // before the output's pixel format and name.
        if (bSound)
            args << "-f"
                 << "lavfi"
                 << "-i"
                 << "sine=frequency=440:duration=1"
                 << "-shortest";
        args << "-pix_fmt"
             << "yuv420p" << dir + "/" + strName;
        QProcess p;
        p.start("ffmpeg", args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    ASSERT_TRUE(clip("loud.mp4", true));
    ASSERT_TRUE(clip("mute.mp4", false));
    ASSERT_TRUE(clip("lone.mp4", false));
    ASSERT_TRUE(frametest::MakeTone(dir + "/mute.mp3", 0.5));
    // A clip with sound serves as both parts. A silent one takes the mp3 of the same base name,
    // and with none beside it the audio path stays empty while the call still succeeds.
    const struct {
        const char* szName;
        QString strAudio, strPicture;
    } cases[] = {
        {"loud.mp4", dir + "/loud.mp4", dir + "/loud.mp4"},
        {"mute.mp4", dir + "/mute.mp3", dir + "/mute.mp4"},
        {"lone.mp4", QString(), dir + "/lone.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        QString strAudio, strPicture;
        EXPECT_EQ(ResolveSongFileSet(dir + "/" + c.szName, strAudio, strPicture, nullptr), S_OK);
        EXPECT_EQ(strAudio, c.strAudio);
        EXPECT_EQ(strPicture, c.strPicture);
        // The question is about the file itself: mute.mp4 has no sound stream even though an mp3
        // lies beside it. The std::string makes this a comparison of text, not of pointers.
        EXPECT_EQ(MediaHasAudioStream(dir + "/" + c.szName), c.szName == std::string("loud.mp4"));
    }
}
