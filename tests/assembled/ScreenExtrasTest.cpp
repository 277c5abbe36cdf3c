// What a venue sees between and after songs, read from the karaoke screen's back buffer: the
// background picture, the score and next-singer overlays, interlude music between singers, adverts,
// singer calls, panel notices and the secondary screen.
#include "assembled/AssembledPlayer.h"
#include "assembled/ScreenExtras.h"
#include "remote/companions/SharedScreenMemory.h"
#include "mainframe/remote/FrameRemote.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "library/contest/ContestView.h"
#include "library/hosts/BackgroundView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/DrawSecondary.h"
#include "screen/overlays/ScoreOverlay.h"

using namespace assembled;

namespace {

// Tests write their settings and media files before Start, then drive the player through its own
// messages and calls. Each expected effect is polled with RunUntil under a time limit, because it
// comes some frames after the request. The limits are upper bounds, not the times the effects
// should take.
class ScreenExtrasTest : public PlayerFixture {
protected:
    // The default background picture and the score sprites of the Utility folder.
    void WriteUtilityPictures()
    {
        ASSERT_TRUE(QDir().mkpath(Root() + "/Utility"));
        // One flat colour for each picture lets a test name what is on the screen by counting
        // pixels, without comparing whole images.
        ASSERT_TRUE(WriteSolidPicture(Root() + "/Utility/ScreenBG.bmp", 320, 240, kBackgroundColour));
        ASSERT_TRUE(WriteScoreSprites(Root() + "/Utility/ScoreNum.bmp", kScoreColour));
    }
    // Gives false when the player does not start or no frame arrives within 20 seconds. Callers
    // wrap it in ASSERT_TRUE, so a test stops before it uses a frame window that is not there.
    bool Start(const QStringList& args = {})
    {
        // The pictures must be on disk before the player starts, so that they are there from its
        // first frames on.
        WriteUtilityPictures();
        if (!StartPlayer(args))
            return false;
        // The first frames of the idle screen.
        return RunUntil([&] { return ScreenImage(Frame()).width() > 0; }, 20000);
    }
    // Returns the full path of the tone file, or an empty string when it could not be written. The
    // length steers a test: one second for a song that should end soon, ten or more for one that
    // must still be playing when the test looks.
    QString Song(const QString& strName, double dSeconds)
    {
        const QString strPath = Root() + "/Songs/" + strName;
        QDir().mkpath(Root() + "/Songs");
        return WriteToneWav(strPath, dSeconds) ? strPath : QString();
    }
    // Posts a panel notice to the main window; the code is packed into the message parameter and
    // the text travels as a payload, empty unless given. A posted message is handled later, so
    // callers wait for its effect before they go on.
    void PostPanel(int nCode, LPARAM lParam = 0, const QString& strText = QString())
    {
        Frame()->PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(4, nCode), lParam,
                             platform::MakePayload<CListNoticeText>(CListNoticeText{strText}));
    }
};

}  // namespace

TEST_F(ScreenExtrasTest, TheBackgroundPictureFillsTheIdleScreen)
{
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    // More than half is asked for, not the whole screen, so other things drawn over the picture do
    // not fail the test. The text after the check is evaluated only on failure and reads a fresh
    // frame, so its share can differ a little from the last one polled.
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kBackgroundColour) > 0.5; }, 20000))
        << "share " << ShareOfColour(ScreenImage(pFrame), kBackgroundColour);
    // Only the end of the path is compared, as the folder before it belongs to this test run.
    EXPECT_TRUE(pFrame->GetBackgroundFile().endsWith("ScreenBG.bmp"));
}

TEST_F(ScreenExtrasTest, AWavSongShowsTheBackgroundPictureNotBlack)
{
    // Twenty seconds keep the song playing while the frames are read. It is handed over as a start
    // argument, so no queueing or play notice is needed.
    const QString strSong = Song("Long.wav", 20);
    ASSERT_TRUE(Start({strSong}));
    CMainFrame* pFrame = Frame();
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kBackgroundColour) > 0.5; }, 20000));
    EXPECT_FALSE(pFrame->GetDrawScreen()->IsFrameBlack());
}

TEST_F(ScreenExtrasTest, AShortSongEndsWithTheScoreAndThenTheNextSingers)
{
    SetIni("Settings", "Score.EnableScore", "1");
    SetIni("Settings", "Score.WaitingScore", "1");
    SetIni("MessageView", "QueueAuto", "1");
    // The first song ends after a second to bring up the score. The second is long enough to be
    // caught in the playing state at the end of the test.
    const QString strFirst = Song("First.wav", 1), strSecond = Song("Second.wav", 10);
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    // Taken before anything is queued, this is the picture the next-singer list is later compared
    // with.
    const QImage idle = ScreenImage(pFrame);
    // Single play: the evening waits for each singer.
    PostPanel(16);
    // Single play has to be on before the songs are queued and started, or the player would not be
    // known to wait after the first one.
    ASSERT_TRUE(RunUntil([&] { return pFrame->IsSinglePlay() != 0; }, 10000));
    ASSERT_EQ(pFrame->QueueSongFiles({strFirst, strSecond}), 2);
    PostPanel(3);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    // The song ends: the score picture covers the screen.
    ASSERT_TRUE(RunUntil([&] { return pFrame->ScreenState().m_bScoreShown != 0; }, 30000));
    // The flag and the pixels are checked apart: the flag tells that the score is due on the
    // screen, the colour that it really reached a finished frame.
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kScoreColour) > 0.3; }, 10000))
        << "score share " << ShareOfColour(ScreenImage(pFrame), kScoreColour);
    SaveShot(pFrame, "score");
    EXPECT_EQ(pFrame->GetPlayState(), 0);
    // The score goes and the next singer is called.
    ASSERT_TRUE(RunUntil([&] { return pFrame->ScreenState().m_bNextSingerShown != 0; }, 30000));
    EXPECT_EQ(pFrame->ScreenState().m_bScoreShown, 0);
    // The score must be gone from the pixels before the next shot. Otherwise its remains would
    // differ from the idle picture too, and the comparison below could pass without any list being
    // drawn.
    ASSERT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kScoreColour) < 0.05; }, 10000));
    // The list panel sits over the middle of the screen and the song that comes is on it.
    const QImage shot = ScreenImage(pFrame);
    // The rectangle leaves out an eighth of the width on each side and the upper and lower thirds.
    // On a 640x480 frame it starts at 80,160 and measures 480x160.
    const QRect middle(shot.width() / 8, shot.height() / 3, shot.width() * 3 / 4, shot.height() / 3);
    EXPECT_GT(ShareChanged(idle.copy(middle), shot.copy(middle)), 0.5);
    // With the list up, the second song still has not started by itself; that takes the play
    // notice below.
    EXPECT_EQ(pFrame->GetPlayState(), 0);
    SaveShot(pFrame, "next-singers");
    // Play: the list goes and the next singer's song starts.
    PostPanel(3);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    EXPECT_TRUE(RunUntil([&] { return pFrame->ScreenState().m_bNextSingerShown == 0; }, 5000));
    EXPECT_TRUE(pFrame->GetHead() && pFrame->GetHead()->m_strAudioFile.endsWith("Second.wav"));
}

TEST_F(ScreenExtrasTest, InterludeMusicPlaysBetweenSingersAndStopsForTheNextOne)
{
    // The singers' songs last one second so that the interlude gets its turn quickly. The music
    // lasts thirty, so it does not run out while the test watches it.
    const QString strSinger = Song("Singer.wav", 1), strNext = Song("Next.wav", 1), strMusic = Song("Music.wav", 30);
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetBackgroundView(), nullptr);
    PostPanel(16);
    ASSERT_TRUE(RunUntil([&] { return pFrame->IsSinglePlay() != 0; }, 10000));
    // This is a reference to the view's own list, so the song added here is the one the player
    // finds.
    CSongList& interlude = pFrame->GetBackgroundView()->GetList()->List();
    interlude.AddMediaFile(QFileInfo(strMusic).fileName(), QFileInfo(strMusic).path());
    ASSERT_EQ(interlude.GetItemCount(), 1);
    // The song just added is the last row. With one entry the index is 1 - 1 = 0.
    interlude.SetItemMarked(interlude.GetItemCount() - 1, true);
    pFrame->GetBackgroundView()->SetInterludeOn(1);
    // The music resumes where the last singer stopped it.
    pFrame->GetBackgroundView()->m_bLastPosition = true;

    ASSERT_EQ(pFrame->QueueSongFiles({strSinger}), 1);
    PostPanel(3);
    // Play state 1 holds for a singer's song and for interlude music alike; the play kind tells
    // them apart, 0 for the singer and 2 for the music.
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1 && pFrame->GetPlayKind() == 0; }, 20000));
    // The singer's song ends and the interlude music follows.
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1 && pFrame->GetPlayKind() == 2; }, 30000));
    EXPECT_TRUE(pFrame->GetHead() && pFrame->GetHead()->m_strAudioFile.endsWith("Music.wav"));
    // The music has to get past 300 before it is interrupted, because the same mark is looked for
    // when it comes back.
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetHead() && pFrame->GetHead()->m_nPosition >= 300; }, 20000));
    // The next singer starts: the music stops.
    ASSERT_EQ(pFrame->QueueSongFiles({strNext}), 1);
    PostPanel(3);
    // The kind must be part of this wait. The music is already in play state 1, so the state alone
    // would be true at once, before the next singer has started.
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1 && pFrame->GetPlayKind() == 0; }, 20000));
    EXPECT_TRUE(pFrame->GetHead() && pFrame->GetHead()->m_strAudioFile.endsWith("Next.wav"));
    // That song ends too and the music comes back at its last position.
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1 && pFrame->GetPlayKind() == 2; }, 30000));
    EXPECT_TRUE(RunUntil([&] { return pFrame->GetHead() && pFrame->GetHead()->m_nPosition >= 300; }, 1500))
        << pFrame->GetHead()->m_nPosition;
}

TEST_F(ScreenExtrasTest, ADueAdvertShowsOnTheBackgroundAndBrokenRowsAreLeftOut)
{
    ASSERT_TRUE(QDir().mkpath(Root() + "/Adverts"));
    const QString strAdvert = Root() + "/Adverts/Sale.png";
    ASSERT_TRUE(WriteSolidPicture(strAdvert, 200, 150, kAdvertColour));
    // This picture is valid and present, so only the unreadable dates can keep its row out.
    // Gone.png is never written, which makes the first row the one with the missing file.
    ASSERT_TRUE(WriteSolidPicture(Root() + "/Adverts/Late.png", 200, 150, qRgb(250, 250, 0)));
    const QString strList = Root() + "/Adverts/Adverts.txt";
    ASSERT_TRUE(WriteAdvertList(strList, {
                                             "001|" + Root() + "/Adverts/Gone.png|5|1|1,(3,0,23),(0,0~0,[],[])",
                                             "002|" + Root() + "/Adverts/Late.png|5|1|1,(3,0,23),(1,soon~later,[],[])",
                                             "003|" + strAdvert + "|5|1|1,(3,0,23),(0,0~0,[],[])",
                                         }));
    SetIni("Settings", "bAdvertisement", "1");
    SetIni("ListLoadFile", "CAdvListView", strList);
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetAdvertiseView(), nullptr);
    // The row with unreadable dates is left out, the missing file stays unticked.
    CAdvList& adverts = pFrame->GetAdvertiseView()->Adverts();
    // Of the three rows written, the one with bad dates is dropped, which leaves two. Of those,
    // only the row whose picture exists is ticked, which leaves one.
    EXPECT_EQ(adverts.GetItemCount(), 2);
    EXPECT_EQ(adverts.CountCheckedItems(), 1);
    // Ten seconds after the start the adverts start by themselves and the due one shows.
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetAdvertiseView()->m_bPlaying != 0; }, 30000));
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kAdvertColour) > 0.5; }, 20000))
        << "advert share " << ShareOfColour(ScreenImage(pFrame), kAdvertColour);
    // The advert takes the place of the background file itself, so the path is compared in full.
    EXPECT_EQ(pFrame->GetBackgroundFile(), strAdvert);
    SaveShot(pFrame, "advert");
}

TEST_F(ScreenExtrasTest, ASingerCallShowsOnTheScreen)
{
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetMessageView(), nullptr);
    // The test waits for the plain background first, so that the white looked for later comes from
    // the call and not from a screen still starting up.
    ASSERT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kBackgroundColour) > 0.5; }, 20000));
    CMsgList& messages = pFrame->GetMessageView()->Messages();
    ASSERT_GT(messages.InsertMessage(0, "Mary to the stage please", "5", "Arial,40,ffffff,ff0000,1,0"), 0);
    messages.CallRow(0);
    // Kept as a reference on purpose: the lambdas below read the live band at each poll. A copy
    // would hold the state of this moment and never change.
    const CTextBand& band = pFrame->ScreenState().m_arrTextBands[2];
    ASSERT_TRUE(RunUntil([&] { return band.m_bActive != 0; }, 10000));
    // The band's pixels are the message's white and red, not the background.
    const TextBandLayout& layout = pFrame->GetDrawScreen()->BandLayout(band.m_nIndex);
    ASSERT_TRUE(RunUntil(
        [&] {
            const QImage shot = ScreenImage(pFrame);
            const QRect rc(layout.m_rcDest.left, layout.m_rcDest.top, layout.m_rcDest.Width(),
                           layout.m_rcDest.Height());
            // An empty rectangle means the band has no place on the screen yet and counts as not
            // shown. Five percent white is enough, because the letters fill only a small part of
            // the band around them.
            return !rc.isEmpty() && ShareOfColour(shot.copy(rc), qRgb(255, 255, 255)) > 0.05;
        },
        10000));
    SaveShot(pFrame, "singer-call");
    // It goes after its five seconds.
    EXPECT_TRUE(RunUntil([&] { return band.m_bActive == 0; }, 15000));
    // Called again, Call Off ends it at once.
    messages.CallRow(0);
    // The second call must be seen active first. The band is still inactive from the first round,
    // so the check after Call Off would otherwise pass without anything having been ended.
    ASSERT_TRUE(RunUntil([&] { return band.m_bActive != 0; }, 10000));
    pFrame->GetMessageView()->OnCallOff();
    // One second is well below the message's own five, so the band cannot have gone just because
    // its time ran out.
    EXPECT_TRUE(RunUntil([&] { return band.m_bActive == 0; }, 1000));
}

TEST_F(ScreenExtrasTest, AKeyChangeShowsItsNotice)
{
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    ASSERT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kBackgroundColour) > 0.5; }, 20000));
    // The comparison frame is taken before the first key press, while no notice is up.
    const QImage before = ScreenImage(pFrame);
    // The key-up key of the jukebox steps the panel's slider; the second press goes on from the first.
    pFrame->OnHotKey(41, 0);
    // The first step must have arrived before the second press, as the test is about the second
    // building on it: 0 to 1, then 1 to 2.
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPitchSteps() == 1; }, 10000));
    pFrame->OnHotKey(41, 0);
    ASSERT_TRUE(RunUntil(
        [&] {
            // The first press may show a notice as well, so the flag alone is not enough; the text
            // must be the one for two steps.
            return pFrame->ScreenState().m_bNotice != 0 &&
                   pFrame->ScreenState().m_strNotice == QLatin1String("Pitch|+2");
        },
        10000));
    EXPECT_EQ(pFrame->GetPitchSteps(), 2);
    // The notice's corner of the screen changes.
    const QRect corner(0, 0, before.width() / 3, before.height() / 8);
    ASSERT_TRUE(RunUntil([&] { return ScreenImage(pFrame).copy(corner) != before.copy(corner); }, 10000));
    SaveShot(pFrame, "key-notice");
    EXPECT_TRUE(RunUntil([&] { return pFrame->ScreenState().m_bNotice == 0; }, 10000));
}

TEST_F(ScreenExtrasTest, TheSecondaryScreenShowsTheMainPicture)
{
    SetIni("Settings", "bEnableSecondary", "1");
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    CDrawSecondary* pSecondary = pFrame->GetDrawSecondary();
    ASSERT_NE(pSecondary, nullptr);
    ASSERT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kBackgroundColour) > 0.5; }, 20000));
    ASSERT_TRUE(RunUntil(
        [&] {
            // The texture and its image may not exist during the first polls, so both pointers are
            // tested before the image is compared. The copy must match the main picture pixel for
            // pixel.
            const CD3DTexture* pCopy = pSecondary->CopyTexture();
            return pCopy && pCopy->m_pTexture && pCopy->m_pTexture->Image() == ScreenImage(pFrame);
        },
        10000));
    // The copy being right does not show that it was put on the second screen, so the frame
    // presented there is read as well.
    const QImage shown = pSecondary->PresentedFrame();
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(ShareOfColour(shown, kBackgroundColour), 0.5);
}

TEST_F(ScreenExtrasTest, PictureSlidesChangeBehindTheScreen)
{
    ASSERT_TRUE(QDir().mkpath(Root() + "/Slides"));
    // Neither colour is the background's or the other slide's, so a share above one half tells
    // which slide is up.
    const QRgb kFirst = qRgb(220, 120, 0), kSecond = qRgb(120, 0, 160);
    ASSERT_TRUE(WriteSolidPicture(Root() + "/Slides/One.png", 160, 120, kFirst));
    ASSERT_TRUE(WriteSolidPicture(Root() + "/Slides/Two.png", 160, 120, kSecond));
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetPictureView(), nullptr);
    CPicList& pictures = pFrame->GetPictureView()->Pictures();
    ASSERT_GT(pictures.InsertPicture(0, "001", Root() + "/Slides", "One.png", "1", true), 0);
    ASSERT_GT(pictures.InsertPicture(1, "002", Root() + "/Slides", "Two.png", "1", true), 0);
    pFrame->GetPictureView()->OnPlay();
    // Each slide shows for its second, then the next one.
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kFirst) > 0.5; }, 15000));
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kSecond) > 0.5; }, 15000));
    // Seeing the first colour again proves that the show goes back to the start after its last
    // slide.
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kFirst) > 0.5; }, 15000));
}

TEST_F(ScreenExtrasTest, TheContestRankingCoversTheScreenUntilItIsAskedAway)
{
    SetIni("Settings", "Score.EnableScore", "1");
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetContestView(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kBackgroundColour) > 0.5; }, 20000));
    // This frame serves twice: to show that the ranking changes the middle of the screen, and that
    // the whole screen returns to it afterwards.
    const QImage idle = ScreenImage(pFrame);
    pFrame->GetContestView()->AddRankingLine("9.5 Mary - My Way");
    pFrame->GetContestView()->OnDisplayRanking();
    // The ranking is reported through the same flag as the next-singer list.
    ASSERT_TRUE(RunUntil([&] { return pFrame->ScreenState().m_bNextSingerShown != 0; }, 10000));
    const QRect middle(idle.width() / 8, idle.height() / 4, idle.width() * 3 / 4, idle.height() / 2);
    EXPECT_TRUE(
        RunUntil([&] { return ShareChanged(idle.copy(middle), ScreenImage(pFrame).copy(middle)) > 0.5; }, 10000));
    SaveShot(pFrame, "ranking");
    // The same call that brought the ranking up takes it away, so it works as a switch.
    pFrame->GetContestView()->OnDisplayRanking();
    // Here the whole frame is compared, not just the middle, and less than one percent may still
    // differ.
    EXPECT_TRUE(RunUntil([&] { return ShareChanged(idle, ScreenImage(pFrame)) < 0.01; }, 10000));
}

TEST_F(ScreenExtrasTest, TheSponsorAndNextSongBannersRunDuringASong)
{
    // These values go through the application's own profile calls, in a function that has to be
    // set before Start for the player to run with them.
    m_fnPrepare = [](CTunedeckApp& app) {
        app.WriteProfileString("CToolsSetting", "SponsorAddress", "www.example.test");
        app.WriteProfileInt("CToolsSetting", "Schedule", 2);
        app.WriteProfileInt("CToolsSetting", "Duration", 2);
    };
    SetIni("MessageView", "CallAuto", "1");
    // Twelve seconds is less than the half minute in which the banners are due, so they can come
    // as soon as the song plays.
    const QString strSong = Song("Song.wav", 12);
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetMessageView(), nullptr);
    ASSERT_GT(pFrame->GetMessageView()->Messages().InsertMessage(0, "Next up: Bob", "4", "Arial,32,00ffff,000000,1,0"),
              0);
    PostPanel(16);
    ASSERT_TRUE(RunUntil([&] { return pFrame->IsSinglePlay() != 0; }, 10000));
    ASSERT_EQ(pFrame->QueueSongFiles({strSong}), 1);
    PostPanel(3);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    // The last half minute of the song: the sponsor's line slides in, the next song is named.
    const CTextBand& sponsor = pFrame->ScreenState().m_arrTextBands[1];
    const CTextBand& next = pFrame->ScreenState().m_arrTextBands[2];
    // Both bands must be active in the same poll; one following the other would not do.
    ASSERT_TRUE(RunUntil([&] { return sponsor.m_bActive != 0 && next.m_bActive != 0; }, 15000));
    // The touch lists read the band's picture from the shared block: overlay 1 in slot 2, shown.
    SharedScreenMemory* pShared = pFrame->GetRemote() ? pFrame->GetRemote()->SharedMemory() : nullptr;
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(pShared->ReadI32(2, 8), 1);
    EXPECT_GT(pShared->ReadU32(2, 56), 0u);
    const TextBandLayout& layout = pFrame->GetDrawScreen()->BandLayout(1);
    EXPECT_TRUE(RunUntil(
        [&] {
            const QImage shot = ScreenImage(pFrame);
            // The line slides sideways, so the strip spans the full screen width and takes only
            // its top and height from the layout.
            const QRect rc(0, layout.m_rcDest.top, shot.width(), layout.m_nTextHeight);
            // The text covers little of the strip, so it is enough that a tenth of it is no longer
            // background.
            return !rc.isEmpty() && ShareOfColour(shot.copy(rc), kBackgroundColour) < 0.9;
        },
        10000));
    SaveShot(pFrame, "banners");
    // The sponsor's line stays its five seconds.
    EXPECT_TRUE(RunUntil([&] { return sponsor.m_bActive == 0; }, 15000));
}

TEST_F(ScreenExtrasTest, AVideoAdvertPlaysSilentlyOnTheBackground)
{
    ASSERT_TRUE(QDir().mkpath(Root() + "/Adverts"));
    const QString strVideo = Root() + "/Adverts/Clip.mp4";
    // A few seconds of one colour, made by the system's encoder.
    QProcess encoder;
    // The clip's colour is the one compared below, and its eight seconds leave time to catch it on
    // the screen.
    encoder.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=0x30C030:s=160x120:d=8:r=10",
                             "-pix_fmt", "yuv420p", strVideo});
    // waitForFinished also gives false when the program cannot be started. A machine without the
    // encoder therefore skips the test and does not fail it.
    if (!encoder.waitForFinished(60000) || encoder.exitCode() != 0 || !QFile::exists(strVideo))
        GTEST_SKIP() << "no ffmpeg to make the clip";
    const QString strList = Root() + "/Adverts/Adverts.txt";
    ASSERT_TRUE(WriteAdvertList(strList, {"001|" + strVideo + "|5|1|1,(3,0,23),(0,0~0,[],[])"}));
    SetIni("Settings", "bAdvertisement", "1");
    SetIni("ListLoadFile", "CAdvListView", strList);
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    ASSERT_NE(pFrame->GetAdvertiseView(), nullptr);
    // Started by hand here, so the test need not wait for the adverts to begin by themselves.
    pFrame->GetAdvertiseView()->OnPlay();
    const QRgb kClip = qRgb(0x30, 0xC0, 0x30);
    // The tolerance of 32 is needed because conversion to YUV and lossy encoding shift the colour,
    // so an exact match cannot be expected.
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kClip, 32) > 0.3; }, 20000))
        << "clip share " << ShareOfColour(ScreenImage(pFrame), kClip, 32);
    EXPECT_EQ(pFrame->GetBackgroundFile(), strVideo);
    // The clip runs as background only: the player still counts as not playing a song.
    EXPECT_EQ(pFrame->GetPlayState(), 0);
    SaveShot(pFrame, "video-advert");
}

TEST_F(ScreenExtrasTest, TheFanfarePanelsScoreFollowsEverySongWithoutAContest)
{
    // Only the panel's two settings are written; the score settings used by the other tests stay
    // untouched, so the score must come from the panel.
    SetIni("CSearchDialog", "bFanfareScore", "1");
    SetIni("CSearchDialog", "nFanfareRadio", "2");
    const QString strSong = Song("Short.wav", 1);
    ASSERT_TRUE(Start());
    CMainFrame* pFrame = Frame();
    ASSERT_EQ(pFrame->QueueSongFiles({strSong}), 1);
    PostPanel(3);
    ASSERT_TRUE(RunUntil([&] { return pFrame->GetPlayState() == 1; }, 20000));
    // The song ends and the panel's 95 rolls in over the score picture.
    ASSERT_TRUE(RunUntil([&] { return pFrame->ScreenState().m_bScoreShown != 0; }, 30000));
    // The number is read from the overlay itself, since the pixel check below can only tell that
    // score sprites are shown, not which ones.
    EXPECT_EQ(pFrame->GetScoreOverlay()->m_nScore, 95);
    EXPECT_FALSE(pFrame->GetScoreOverlay()->m_bStars);
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kScoreColour) > 0.3; }, 10000));
    // Without a fanfare video the score goes after its roll.
    EXPECT_TRUE(RunUntil([&] { return pFrame->ScreenState().m_bScoreShown == 0; }, 20000));
}
