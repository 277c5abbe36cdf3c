// The playback road end to end: a queue of songs of every kind plays one after another on a null
// sound device whose clock the test drives.
#include "PlaybackTestUtil.h"

#include <QImage>
#include <QThread>

#include "engines/audio/StreamingSound.h"
#include "engines/midi/AudioSong.h"
#include "mainframe/FrameDrawScreen.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/ScreenDevice.h"

using namespace frametest;

namespace {

// Drives songs through opening, playing, fading, pausing, seeking and stopping on the fixture's
// simulated clock, and checks the reports, the log and the drawn pictures. Song positions and
// durations are in hundredths of a second, while seek targets and end limits are whole seconds.
// RunUntil polls a condition as the clock advances, so its lambdas also sample values or fire
// timers. The frame owns the media sources; a head pointer kept by a test must not be used once
// that source is popped or replaced. TilePixel reads a point the CD+G tile covers once drawn, and
// returns 0, which is not red, for a null picture.
QRgb TilePixel(const QImage& picture)
{
    return picture.isNull() ? 0 : picture.pixel(8, 16);
}

// The limits leave some room for colour changes in scaling, while black and the 0 of a missing
// picture stay clearly outside.
bool IsRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 50 && qBlue(c) < 50;
}

}  // namespace

class QueuePlayback : public FrameFixture {};

TEST_F(QueuePlayback, SongsOfEveryKindPlayOneAfterAnotherAndABrokenOneIsPassedOver)
{
    ASSERT_TRUE(MakeTone(Song("one.mp3"), 3.0));
    ASSERT_TRUE(kttest::WriteAll(Song("one.cdg"), MakeCdg(1, 3)));
    // This file exists but holds no audio, so it fails while being opened. "missing.mp3" is queued
    // below without ever being written, which gives the other failure, and the log has a different
    // text for each.
    ASSERT_TRUE(kttest::WriteAll(Song("broken.mp3"), QByteArray(5000, '\x5a')));
    ASSERT_TRUE(MakeTone(Song("two.wav"), 2.0, 660));
    ASSERT_TRUE(kttest::WriteAll(Song("three.mid"), MakeMidi(4)));
    ASSERT_TRUE(MakeTone(Song("four.flac"), 2.0, 880));
    // The rows are numbered from 0, so "four.flac" is row 5, the cursor value awaited at the end.
    // The last argument is the song number that returns in the title, 101 as 000101.
    Enqueue("one.mp3", "One", 101);
    Enqueue("broken.mp3", "Broken", 102);
    Enqueue("missing.mp3", "Missing", 103);
    Enqueue("two.wav", "Two", 104);
    Enqueue("three.mid", "Three", 105);
    Enqueue("four.flac", "Four", 106);

    // Play while stopped: the first song of the Queue.
    m_pFrame->DispatchPanelCommand(3, 0);
    Pump();
    ASSERT_EQ(m_pFrame->GetPlayState(), 1);
    CMediaSource* pHead = m_pFrame->GetHead();
    // These are ASSERTs because the lines below go through the pointers; an EXPECT would carry on
    // into a null one.
    ASSERT_NE(pHead, nullptr);
    ASSERT_NE(pHead->m_pSound, nullptr);
    ASSERT_NE(pHead->m_pCdgDecoder, nullptr);
    EXPECT_EQ(pHead->m_strTitle, "1 (000101) : One - Tester");
    // Three seconds are 300 hundredths. MP3 stores whole frames, so the length need not match the
    // tone exactly.
    EXPECT_NEAR(pHead->m_nDuration, 300, 10);

    // The CD+G picture follows the position: no tile before its second, the tile after it.
    ASSERT_TRUE(RunUntil([&] { return pHead->m_nPosition >= 50; }));
    m_pFrame->RenderFrame(0);
    EXPECT_FALSE(IsRed(TilePixel(m_screen.picture))) << "position " << pHead->m_nPosition;
    ASSERT_TRUE(RunUntil([&] { return pHead->m_nPosition >= 150; }));
    m_pFrame->RenderFrame(0);
    EXPECT_TRUE(IsRed(TilePixel(m_screen.picture))) << "position " << pHead->m_nPosition;
    EXPECT_EQ(m_screen.last.nScreenKind, 1);

    // The rest of the Queue plays by itself: broken and missing songs are passed over.
    ASSERT_TRUE(RunUntil([&] { return m_queue.GetPlayCursor() == 5 && m_pFrame->GetPlayState() == 0; }, 20000));
    Pump();
    // Six rows less the two that cannot be opened leave four plays and four stops. The ends split
    // the same way as the songs: three audio files and one MIDI file.
    EXPECT_EQ(CountState("Play"), 4);
    EXPECT_EQ(CountState("EOS-Staeam"), 3);
    EXPECT_EQ(CountState("EOS-Audio"), 1);
    EXPECT_EQ(CountState("Stop"), 4);
    const QString log = LogText();
    EXPECT_TRUE(log.contains("cannot open")) << "the broken file is named in the log";
    EXPECT_TRUE(log.contains("file not found"));
    EXPECT_TRUE(log.contains("going on with the list"));

    // Positions came once a second in 1/100 s, rising within each song.
    std::vector<LPARAM> positions;
    for (const auto& r : m_reports)
        if (r.nCode == PLAYSTATE_POSITION)
            positions.push_back(r.lParam);
    EXPECT_GE(positions.size(), 9u);
    // The songs together last far longer than 4 s, so a limit of 400 holds only if the position
    // starts again with each song.
    for (LPARAM p : positions)
        EXPECT_LT(p, 400);
    // Every song's duration was reported at open and at play.
    int nDurations = 0;
    for (const auto& r : m_reports)
        nDurations += r.nCode == PLAYSTATE_DURATION;
    // Four songs opened, two reports each; the broken and the missing one add none.
    EXPECT_EQ(nDurations, 8);
    // The last song stays as the stopped head; the played ones were freed.
    EXPECT_EQ(m_pFrame->GetMediaSourceCount(), 1);
    EXPECT_EQ(m_pFrame->GetHead()->m_strAudioFile, Song("four.flac"));
    // Sound really went out: the three audio songs take 7 s at 176400 bytes a second (the device
    // stops once the last whole second is heard).
    EXPECT_GE(m_nPlayedBytes.load(), 6ull * 176400);
}

TEST_F(QueuePlayback, AMidiSongPlaysOnItsPortsAndReportsItsPosition)
{
    ASSERT_TRUE(kttest::WriteAll(Song("song.mid"), MakeMidi(6)));
    ASSERT_EQ(m_pFrame->OpenSoundFile(0, Song("song.mid"), 0), S_OK);
    CMediaSource* pHead = m_pFrame->GetHead();
    ASSERT_NE(pHead->m_pMidiSong, nullptr);
    EXPECT_EQ(pHead->m_pSound, nullptr);
    // The song is in the sequencer's list from opening on, before play is called.
    EXPECT_EQ(m_pFrame->GetAudioManager()->SongCount(), 1);
    ASSERT_EQ(m_pFrame->PlaySoundFile(0), S_OK);
    ASSERT_TRUE(RunUntil([&] { return pHead->m_nPosition >= 150; }));
    size_t nNotes = 0;
    // Counts note-ons on any channel: the mask drops the channel nibble, so 0x93 counts as 0x90. A
    // note-on with velocity 0 means note-off in MIDI and is left out.
    for (const auto& m : m_pMidi->Port(0)->Messages())
        nNotes += m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0;
    EXPECT_GE(nNotes, 3u);
    EXPECT_LE(nNotes, 5u);
    // Freeing the head takes the song out of the sequencer's list first.
    ASSERT_EQ(m_pFrame->StopSoundFile(111, 0), S_OK);
    EXPECT_EQ(m_pFrame->PopMediaSource(), 0);
    EXPECT_EQ(m_pFrame->GetAudioManager()->SongCount(), 0);
}

// Begins each test with a 12 s song already playing and fully decoded. m_pHead is borrowed from
// the frame, so it is valid only until the head is popped or replaced.
class PlayControls : public FrameFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the lines below already use m_pFrame and the
        // song folder.
        FrameFixture::SetUp();
        ASSERT_TRUE(MakeTone(Song("long.mp3"), 12.0));
        ASSERT_EQ(m_pFrame->OpenSoundFile(0, Song("long.mp3"), 0), S_OK);
        m_pHead = m_pFrame->GetHead();
        ASSERT_EQ(m_pFrame->PlaySoundFile(0), S_OK);
        // Let the decoder finish so every second can be sought.
        CSoundFile* pFile = m_pHead->m_pSound->GetSource();
        // The sleep takes real time and does not step the simulated clock, so the song stays at
        // its start while decoding goes on. The wait ends after at most 2000 * 5 ms = 10 s, and
        // the ASSERT below reports a decoder that is still busy then.
        for (int i = 0; i < 2000 && pFile->IsDecoding(); ++i)
            QThread::msleep(5);
        ASSERT_FALSE(pFile->IsDecoding());
    }
    // Reads the level set on the first sound buffer, in hundredths of a decibel: 0 is full volume
    // and -10000 is silence.
    LONG Volume() const
    {
        LONG v = 0;
        m_pHead->m_pSound->GetBuffer(0)->GetVolume(&v);
        return v;
    }
    CMediaSource* m_pHead = nullptr;
};

TEST_F(PlayControls, PlayFadesInAndStopFadesOutBeforeTheSoundEnds)
{
    EXPECT_EQ(Volume(), -10000);
    std::vector<float> levels;
    // The condition records the fade level at each poll, so the loop after it can check that the
    // level never drops on its way up.
    ASSERT_TRUE(RunUntil([&] {
        levels.push_back(m_pHead->m_fFadeLevel);
        return !m_pHead->m_bFading;
    }));
    for (size_t i = 1; i < levels.size(); ++i)
        ASSERT_GE(levels[i], levels[i - 1]);
    // With the fade factor at 1 only the volume setting is left in the buffer: 1000 * log10(0.5) =
    // -301.03, stored as -301.
    EXPECT_FLOAT_EQ(levels.back(), 1.0f);
    // Volume 50 of 100: -3 dB.
    EXPECT_EQ(Volume(), -301);
    EXPECT_GE(m_ms, 100000u + 1500u);

    // Taken right before the call because StopSoundFile runs the whole fade before it returns: the
    // clock moves on by 1500 ms inside it, with up to 60 ms allowed for the tick size.
    const DWORD t0 = m_ms;
    ASSERT_EQ(m_pFrame->StopSoundFile(111, 0), S_OK);
    EXPECT_EQ(m_pFrame->GetPlayState(), 0);
    EXPECT_EQ(m_pHead->m_fFadeLevel, 0.0f);
    EXPECT_GE(m_ms - t0, 1500u);
    EXPECT_LE(m_ms - t0, 1500u + 60u);
    EXPECT_FALSE(m_pHead->m_pSound->IsSoundPlaying());
    // Stop while stopped changes nothing, play on an empty queue fails.
    EXPECT_EQ(m_pFrame->StopSoundFile(111, 0), S_OK);
    // The first pop removes the only source and the second finds none; both return 0, so the
    // result does not tell the two apart. With no head left, play, pause and seek return E_FAIL.
    EXPECT_EQ(m_pFrame->PopMediaSource(), 0);
    EXPECT_EQ(m_pFrame->PopMediaSource(), 0);
    EXPECT_EQ(m_pFrame->PlaySoundFile(0), E_FAIL);
    EXPECT_EQ(m_pFrame->PauseSoundFile(1), E_FAIL);
    EXPECT_EQ(m_pFrame->SeekSoundFile(0, 3), E_FAIL);
}

TEST_F(PlayControls, PauseKeepsThePlaceAndPlayResumesWithAFadeIn)
{
    ASSERT_TRUE(RunUntil([&] { return m_pHead->m_nPosition >= 300; }));
    // A delayed pause fades out first; timer 2000 then pauses.
    ASSERT_EQ(m_pFrame->PauseSoundFile(1), S_OK);
    EXPECT_EQ(m_pFrame->GetSeekPending(), 1);
    EXPECT_EQ(m_pFrame->SeekSoundFile(1, 8), S_OK);  // a second delayed request is ignored
    // The ignored request still returned S_OK, so only the target shows that it had no effect: -1
    // means that a pause is pending and not a seek.
    EXPECT_EQ(m_pFrame->GetSeekTarget(), -1);
    ASSERT_TRUE(RunUntil([&] { return !m_pHead->m_bFading; }));
    m_pFrame->OnTimer(2000);
    Pump();
    EXPECT_EQ(m_pFrame->GetPlayState(), 2);
    EXPECT_EQ(CountState("Pause"), 1);
    // Kept as the reference both for standing still during the 100 steps and for the place where
    // playing goes on.
    const DWORD nPaused = m_pHead->m_nPosition;
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_EQ(m_pHead->m_nPosition, nPaused) << "a paused song does not move";

    // Play while paused resumes at the saved place with a 1500 ms fade in.
    ASSERT_EQ(m_pFrame->PlaySoundFile(0), S_OK);
    EXPECT_EQ(m_pFrame->GetPlayState(), 1);
    EXPECT_TRUE(m_pHead->m_bFading);
    EXPECT_EQ(m_pHead->m_nFadeDirection, 1);
    EXPECT_EQ(m_pHead->m_dwFadeLength, 1500u);
    ASSERT_TRUE(RunUntil([&] { return m_pHead->m_nPosition > nPaused + 50; }));
    // The upper bound catches a resume that jumps ahead instead of going on from the saved place.
    EXPECT_LT(m_pHead->m_nPosition, nPaused + 120);
}

TEST_F(PlayControls, SeekMovesThePositionWithAFadeAndBeyondTheSongFails)
{
    ASSERT_TRUE(RunUntil([&] { return m_pHead->m_nPosition >= 100; }));
    // Immediate seek: the tick performs it.
    ASSERT_EQ(m_pFrame->SeekSoundFile(0, 8), S_OK);
    ASSERT_TRUE(RunUntil([&] { return m_pHead->m_nPosition >= 800; }, 50));
    // Second 8 is position 800. The narrow window shows that the song landed there and did not
    // play its way to it; 50 as the limit of the wait serves the same end.
    EXPECT_LT(m_pHead->m_nPosition, 850);
    EXPECT_TRUE(m_pHead->m_bFading);
    EXPECT_EQ(m_pHead->m_nFadeDirection, 1);
    EXPECT_EQ(m_pFrame->SeekSoundFile(0, 60), E_FAIL);

    // Delayed seek: fade out, then timer 2000 seeks back.
    ASSERT_TRUE(RunUntil([&] { return !m_pHead->m_bFading; }));
    // The fade in from the first seek is over by now, so the next wait on m_bFading can only see
    // this request's fade out.
    ASSERT_EQ(m_pFrame->SeekSoundFile(1, 2), S_OK);
    EXPECT_EQ(m_pFrame->GetSeekPending(), 1);
    EXPECT_EQ(m_pFrame->GetSeekTarget(), 2);
    ASSERT_TRUE(RunUntil([&] { return !m_pHead->m_bFading; }));
    m_pFrame->OnTimer(2000);
    EXPECT_EQ(m_pFrame->GetSeekPending(), 0);
    // The song was past 800, so a position below 300 can only come from the seek back to second 2.
    ASSERT_TRUE(RunUntil([&] { return m_pHead->m_nPosition < 300; }, 50));
    EXPECT_GE(m_pHead->m_nPosition, 200);
}

TEST_F(PlayControls, APlayTimeLimitStopsTheSongAfterItsSecond)
{
    m_pFrame->SetEndSecond(3);
    ASSERT_TRUE(RunUntil([&] { return CountState("EOS-Time") == 1; }));
    // The limit second is played to its end: with a limit of 3 the song ends once second 4 begins,
    // at 400 and not at 300.
    EXPECT_GE(m_pHead->m_nPosition, 400);
    EXPECT_LT(m_pHead->m_nPosition, 500);
    // Continuous play with an empty Queue: the end stops the song.
    ASSERT_TRUE(RunUntil([&] { return m_pFrame->GetPlayState() == 0; }));
    // Checked again after the stop, because the position stays past the limit while the song fades
    // and the end must not be reported a second time.
    EXPECT_EQ(CountState("EOS-Time"), 1);
}

class NextAndPrevious : public FrameFixture {};

TEST_F(NextAndPrevious, NextTakesTheFollowingRowAndPreviousTheOneBefore)
{
    m_queue.SetListId(0);  // a playlist, so previous steps back
    for (const char* n : {"a", "b", "c"}) {
        ASSERT_TRUE(MakeTone(Song(QString(n) + ".mp3"), 4.0));
        Enqueue(QString(n) + ".mp3", n);
    }
    m_pFrame->DispatchPanelCommand(3, 0);
    Pump();
    ASSERT_EQ(m_queue.GetPlayCursor(), 0);
    ASSERT_TRUE(RunUntil([&] { return m_pFrame->GetHead()->m_nPosition >= 100; }));
    // Command 8 is "next": it moves the cursor on and starts the new row while the old song is
    // still playing.
    m_pFrame->DispatchPanelCommand(8, 0);
    Pump();
    EXPECT_EQ(m_queue.GetPlayCursor(), 1);
    EXPECT_EQ(m_pFrame->GetPlayState(), 1);
    EXPECT_TRUE(m_pFrame->GetHead()->m_strAudioFile.contains("_id3tag")) << "a tag-free copy";
    EXPECT_TRUE(m_pFrame->GetCurrentSong().contains("|b|Tester|"));
    // The old head is freed on its own thread.
    ASSERT_TRUE(RunUntil([&] { return LogText().contains("free::PlaySoundFile"); }, 500));
    EXPECT_EQ(m_pFrame->GetMediaSourceCount(), 1);

    ASSERT_EQ(m_pFrame->StopSoundFile(113, 0), S_OK);
    ASSERT_EQ(m_pFrame->PrevSoundFile(), S_OK);
    EXPECT_EQ(m_queue.GetPlayCursor(), 0);
    // The stopped song is still in the list and the opened one stands behind it, hence 2. Playing
    // then drops the old one, which brings the count back to 1.
    EXPECT_EQ(m_pFrame->GetMediaSourceCount(), 2) << "opened, not started";
    ASSERT_EQ(m_pFrame->PlaySoundFile(0), S_OK);
    EXPECT_EQ(m_pFrame->GetMediaSourceCount(), 1);
    EXPECT_TRUE(m_pFrame->GetCurrentSong().contains("|a|Tester|"));
    // Previous at the first row does nothing.
    EXPECT_EQ(m_pFrame->PrevSoundFile(), E_FAIL);
}

TEST_F(NextAndPrevious, ASongStoppedAfterTenSecondsIsWrittenToTheHistoryOnce)
{
    std::vector<QString> history;
    // The appender stores into the local vector by reference, so the test sees exactly what the
    // frame would write.
    m_pFrame->SetPlayedSongAppender([&](const QString& s) { history.push_back(s); });
    ASSERT_TRUE(MakeTone(Song("h.mp3"), 14.0));
    Enqueue("h.mp3", "Hist", 7);
    Enqueue("h.mp3", "Hist", 8);
    m_pFrame->DispatchPanelCommand(3, 0);
    Pump();
    // 9 seconds, then stop: not played.
    ASSERT_TRUE(RunUntil([&] {
        // The test fires timer 3000 itself, whenever the simulated clock stands at a multiple of
        // 250 ms, as part of polling the condition.
        if (m_ms % 250 == 0)
            m_pFrame->OnTimer(3000);
        return m_pFrame->GetHead()->m_nPosition >= 900;
    }));
    m_pFrame->StopSoundFile(111, 0);
    EXPECT_TRUE(history.empty());
    // Again for 11 seconds: written once.
    m_pFrame->DispatchPanelCommand(3, 0);
    Pump();
    ASSERT_TRUE(RunUntil([&] {
        if (m_ms % 250 == 0)
            m_pFrame->OnTimer(3000);
        return m_pFrame->GetHead()->m_nPosition >= 1100;
    }));
    m_pFrame->StopSoundFile(111, 0);
    // An ASSERT, since the next line reads the first entry. Exactly one entry also shows that the
    // first, 9 second run left nothing behind.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0].startsWith("|Hist|Tester|h.mp3|")) << qPrintable(history[0]);
}

TEST(OpeningErrors, EveryFailedOpenReturnsItsErrorAndAppendsNothing)
{
    // Built without the fixture so that it starts with no sound device. An existing, playable file
    // is then refused with CO_E_NOTINITIALIZED, and only after both devices are set up do the
    // failures below depend on the files.
    CMainFrame frame;
    frame.Clock().SetTimerActive(0);
    const QString dir = kttest::MakeTempFolder("errors");
    ASSERT_TRUE(MakeTone(dir + "/t.mp3", 1.0));
    // The file exists and starts with the MIDI header tag, so it is refused for its content and
    // not for being absent.
    ASSERT_TRUE(kttest::WriteAll(dir + "/bad.mid", "MThd not really"));
    // No sound device yet.
    EXPECT_EQ(frame.OpenSoundFile(0, dir + "/t.mp3", 0), CO_E_NOTINITIALIZED);
    ASSERT_EQ(frame.InitDirectSound(std::make_unique<platform::NullAudioDevice>(false)), S_OK);
    ASSERT_EQ(frame.InitDirectAudio(
                  std::make_unique<platform::RecordingMidiOutProvider>(1, [] { return std::int64_t{0}; }), false),
              S_OK);
    const struct {
        const char* szRequest;
        HRESULT hr;
    } cases[] = {
        {"/missing.mp3", E_FAIL}, {"/bad.mid", E_FAIL},  {"/nothing.dvd", E_FAIL},
        {"/none.mp4", E_FAIL},    {"/lone.cdg", E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szRequest);
        EXPECT_EQ(frame.OpenSoundFile(0, dir + c.szRequest, 0), c.hr);
        // Checked after each failure: a source that was only partly opened must not stay in the
        // list, where it would become the head.
        EXPECT_EQ(frame.GetMediaSourceCount(), 0);
    }
    EXPECT_EQ(frame.GetAudioManager()->SongCount(), 0);
    // The part after the bar is the song number: it is cut from the path, read as 42 and shown
    // with six digits in the title. The success also shows that the failed opens left the frame
    // usable.
    EXPECT_EQ(frame.OpenSoundFile(0, dir + "/t.mp3|000042", 0), S_OK);
    EXPECT_EQ(frame.GetMediaSourceCount(), 1);
    EXPECT_EQ(frame.GetSongNumber(), 42);
    EXPECT_EQ(frame.GetHead()->m_strTitle, "000042 : No Title - No Artist");
}

TEST_F(QueuePlayback, TheKaraokeScreenShowsTheCdgPictureInTime)
{
    CDrawScreen screen;
    ASSERT_EQ(screen.CreateScreen(), 1);
    screen.resize(300, 216);
    QCoreApplication::processEvents();
    screen.OnTimer(1);  // the screen's deferred device reset after the resize
    CDrawScreenLayers layers(&screen);
    // The frame keeps a pointer to this local object, which dies before the fixture is torn down.
    // It therefore has to be taken off again at the end of the test.
    m_pFrame->SetScreen(&layers);
    m_pFrame->ScreenState().m_bProgramMode = FALSE;  // no jukebox texts over the picture

    ASSERT_TRUE(MakeTone(Song("k.mp3"), 3.0));
    ASSERT_TRUE(kttest::WriteAll(Song("k.cdg"), MakeCdg(1, 3)));
    ASSERT_EQ(m_pFrame->OpenSoundFile(0, Song("k.mp3"), 0), S_OK);
    ASSERT_EQ(m_pFrame->PlaySoundFile(0), S_OK);
    CMediaSource* pHead = m_pFrame->GetHead();
    auto redPixels = [&] {
        m_pFrame->RenderFrame(0);
        const CScreenSurface* pCopy = screen.GetCopySurface();
        // Returning -1 and not 0 makes a missing surface fail the "no red yet" check, which would
        // otherwise pass without any picture.
        if (!pCopy)
            return -1;
        int n = 0;
        const QImage& img = pCopy->Image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += IsRed(img.pixel(x, y));
        return n;
    };
    ASSERT_TRUE(RunUntil([&] { return pHead->m_nPosition >= 50; }));
    EXPECT_EQ(redPixels(), 0);
    ASSERT_TRUE(RunUntil([&] { return pHead->m_nPosition >= 150; }));
    // The 6 x 12 tile, scaled from 300 x 216 onto the window.
    const int n = redPixels();
    // The tile has 6 * 12 = 72 pixels at its own size; the range allows for edge pixels gained or
    // lost in scaling.
    EXPECT_GE(n, 40);
    EXPECT_LE(n, 120);
    m_pFrame->SetScreen(nullptr);
}

TEST_F(PlayControls, ACommandThatArrivesWhileAStopFadesIsPassedOver)
{
    ASSERT_TRUE(MakeTone(Song("other.mp3"), 3.0));
    Enqueue("other.mp3", "Other");
    bool bPosted = false;
    // The stop calls this yield again and again while it fades, which lets the test slip a command
    // into the middle of it. Step still has to run each time, or the clock would stand and the
    // fade would not end. The lambda refers to the local bPosted, so it is replaced before the
    // test returns.
    m_pFrame->Clock().SetYield([&] {
        if (!bPosted) {
            // A "next" from the panel while the fade runs.
            m_pFrame->DispatchPanelCommand(8, 0);
            bPosted = true;
        }
        Step();
    });
    ASSERT_EQ(m_pFrame->StopSoundFile(111, 0), S_OK);
    EXPECT_TRUE(bPosted);
    EXPECT_EQ(m_pFrame->GetPlayState(), 0);
    // The stop still works on this head while it fades; a "next" carried out now would exchange
    // the source under it.
    EXPECT_EQ(m_pFrame->GetHead(), m_pHead) << "the head being stopped was not replaced under the stop";
    EXPECT_TRUE(LogText().contains("KEY PASS 8"));
    // Afterwards commands run again.
    m_pFrame->Clock().SetYield([this] { Step(); });
    m_pFrame->DispatchPanelCommand(8, 0);
    EXPECT_EQ(m_pFrame->GetPlayState(), 1);
    EXPECT_TRUE(m_pFrame->GetCurrentSong().contains("|Other|"));
}

TEST(SongSettings, StartEndKeyTempoAndIntroComeFromTheSongsOwnSettings)
{
    CMainFrame frame;
    frame.Clock().SetTimerActive(0);
    // All rows use a 200 s song. An end of -15 counts back from its end, 200 - 15 = 185; an end of
    // 20 before a start of 30 is dropped, and so is a start of 250. Key 9 is held at 6. Tempo
    // steps count 5 percent up and 2.5 percent down, so 4 gives 20 and -4 gives -10. An intro
    // value is kept as 0x100 plus its low byte, so 2 gives 0x102 and -2 gives 0x1FE, while -9
    // gives 0.
    const struct {
        int nStart, nEnd, nKey, nTempo, nIntro;
        int nWantStart, nWantEnd, nWantKey, nWantTempoSteps, nWantIntro;
        float fWantTempo;
    } cases[] = {
        {0, -15, 0, 0, -9, 0, 185, 0, 0, 0, 0.0f},
        {30, 20, 0, 0, -9, 30, 0, 0, 0, 0, 0.0f},
        {30, 120, 9, 4, 2, 30, 120, 6, 4, 0x102, 20.0f},
        {250, 0, -3, -4, -2, 0, 0, -3, -4, 0x1FE, -10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStart);
        // The frame is shared by all rows, so each starts from reset settings and cannot pass on
        // values left by the row before.
        frame.ResetSongSettings();
        _ITEMINFO item = itemlist::MakeItem();
        itemlist::SetSetting(item, SET_ON_TIME, c.nStart);
        itemlist::SetSetting(item, SET_OFF_TIME, c.nEnd);
        itemlist::SetSetting(item, SET_PITCH, c.nKey);
        itemlist::SetSetting(item, SET_TEMPO, c.nTempo);
        itemlist::SetSetting(item, SET_SILENCE, c.nIntro);
        EXPECT_EQ(frame.ApplySongSettings(0, 200, item), c.nWantStart);
        EXPECT_EQ(frame.GetEndSecond(), c.nWantEnd);
        EXPECT_EQ(frame.GetPitchSteps(), c.nWantKey);
        EXPECT_EQ(frame.GetTempoSteps(), c.nWantTempoSteps);
        EXPECT_FLOAT_EQ(frame.GetTempo(), c.fWantTempo);
        EXPECT_EQ(frame.GetIntroMode(), c.nWantIntro);
    }
    // A song's own volume replaces the panel's for that song; the next song without one gets it back.
    frame.SetVolumePos(0, 50);
    _ITEMINFO loud = itemlist::MakeItem();
    itemlist::SetSetting(loud, SET_VOLUME, 90);
    frame.ApplySongSettings(0, 100, loud);
    EXPECT_EQ(frame.GetVolumePos(0), 90);
    frame.ApplySongSettings(0, 100, itemlist::MakeItem());
    EXPECT_EQ(frame.GetVolumePos(0), 50);
}

TEST_F(QueuePlayback, TheCdgPictureShowsThroughOnlyOverAFilledBackground)
{
    CPictureScreen screen;
    m_pFrame->SetScreen(&screen);
    ASSERT_TRUE(MakeTone(Song("b.mp3"), 2.0));
    ASSERT_TRUE(kttest::WriteAll(Song("b.cdg"), MakeCdg(1, 2)));
    ASSERT_EQ(m_pFrame->OpenSoundFile(0, Song("b.mp3"), 0), S_OK);
    ASSERT_EQ(m_pFrame->PlaySoundFile(0), S_OK);
    // Transparency needs both mode 1 and a loaded picture, and each is also tried without the
    // other. The last row repeats the picture that has just worked, so only the mode can turn
    // transparency off there.
    const struct {
        int nMode;
        const char* szFile;
        bool bTransparent;
    } cases[] = {{0, "", false}, {1, "", false}, {1, "a.png", true}, {0, "a.png", false}};
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(Song("a.png")));
    for (const auto& c : cases) {
        m_pFrame->SetBackgroundMode(c.nMode);
        // An empty name is a missing picture: the layer shows nothing.
        m_pFrame->ShowBackgroundFile(*c.szFile ? Song(c.szFile) : QString(), 30, 0);
        m_pFrame->RenderFrame(0);
        // Makes sure the CD+G layer was handed to the screen in this frame; without it a false
        // flag would prove nothing.
        ASSERT_NE(screen.last.pCdgDecoder, nullptr);
        EXPECT_EQ(screen.last.bCdgTransparent, c.bTransparent) << c.nMode << " " << c.szFile;
    }
    // The screen is a local object, so the frame must let go of it before the test body ends.
    m_pFrame->SetScreen(nullptr);
}
