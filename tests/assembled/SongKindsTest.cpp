// Every kind of song plays as karaoke on the assembled player: a video shows its picture on the
// karaoke screen while its sound plays, an audio CD with CD+G subcode in a drive plays its sound with
// its graphics, a song of a song disc plays from its containers; broken songs of each kind give an
// error line and the list goes on with the next song.
#include "assembled/AssembledPlayer.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QMouseEvent>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <random>

#include "disc/cdg/SubcodeEncoder.h"
#include "disc/scsi/ScsiTestPort.h"
#include "browser/list/DirListView.h"
#include "browser/list/DirListModel.h"
#include "browser/list/DirListing.h"
#include "browser/views/DirectoryView.h"
#include "disc/tools/BurnSetting.h"
#include "disc/tools/RipDialog.h"
#include "lists/PlaylistView.h"
#include "shell/IniFile.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "engines/audio/SoundManager.h"
#include "engines/capture/CameraDevices.h"
#include "library/recording/RecordingView.h"
#include "mainframe/playback/MediaSource.h"
#include "platform/NullAudioDevice.h"
#include "score/ScoreCtrl.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/SongDiscFixture.h"
#include "screen/d3d/D3DHelper9.h"
#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/ScreenDevice.h"

using namespace assembled;

namespace {

bool RunTool(const QString& strProgram, const QStringList& args)
{
    QProcess p;
    p.start(strProgram, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A generated clip: a solid colour picture and a sine tone, nSeconds long.
QString MakeClip(const QString& strFolder, const QString& strName, const QString& strColour, int nSeconds,
                 const QStringList& arrCodec = {})
{
    const QString strPath = QDir(strFolder).filePath(strName);
    QStringList args{"-y",
                     "-loglevel",
                     "error",
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("color=c=%1:s=160x120:r=25:d=%2").arg(strColour).arg(nSeconds),
                     "-f",
                     "lavfi",
                     "-i",
                     QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(nSeconds)};
    args << arrCodec << "-shortest" << strPath;
    return RunTool("ffmpeg", args) ? strPath : QString();
}

QString MakeTone(const QString& strFolder, const QString& strName, int nSeconds)
{
    const QString strPath = QDir(strFolder).filePath(strName);
    return RunTool("ffmpeg", {"-y", "-loglevel", "error", "-f", "lavfi", "-i",
                              QStringLiteral("sine=frequency=660:sample_rate=44100:duration=%1").arg(nSeconds), "-ac",
                              "2", strPath})
               ? strPath
               : QString();
}

// CD+G graphics that fill the screen with palette colour nColour and keep it there.
std::vector<uint8_t> SolidCdg(int nSeconds, int nColour)
{
    cdgtest::Stream s;
    s.Add(cdgtest::LoadColours(false, {0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF}));
    for (int r = 0; r < 16; ++r)
        s.Add(cdgtest::MemoryPreset(nColour, r));
    s.Add(cdgtest::BorderPreset(nColour));
    s.PadToBlock(static_cast<size_t>(nSeconds) * 75);
    return s.Bytes();
}

// The subcode a disc carries for the graphics: every pack with its correction code, interleaved.
std::vector<uint8_t> DiscSubcode(const std::vector<uint8_t>& graphics)
{
    std::vector<subcodetest::Pack> packs(graphics.size() / 24);
    for (size_t i = 0; i < packs.size(); ++i) {
        std::memcpy(packs[i].data(), graphics.data() + i * 24, 24);
        packs[i] = subcodetest::Encode(packs[i]);
    }
    return subcodetest::Interleave(packs);
}

QImage BackBuffer(CMainFrame* pFrame)
{
    CDrawScreen* pScreen = pFrame->GetDrawScreen();
    CD3DHelper9* pHelper = pScreen ? pScreen->GetD3DHelper() : nullptr;
    CScreenDevice* pDevice = pHelper ? pHelper->GetD3Device() : nullptr;
    return pDevice ? pDevice->BackBuffer().copy() : QImage();
}

// The share of the back buffer's pixels near the colour.
double ShareOf(const QImage& img, QRgb colour)
{
    if (img.isNull())
        return 0;
    int n = 0, nAll = 0;
    for (int y = 0; y < img.height(); y += 4) {
        for (int x = 0; x < img.width(); x += 4) {
            const QRgb c = img.pixel(x, y);
            ++nAll;
            n += std::abs(qRed(c) - qRed(colour)) < 48 && std::abs(qGreen(c) - qGreen(colour)) < 48 &&
                 std::abs(qBlue(c) - qBlue(colour)) < 48;
        }
    }
    return nAll ? static_cast<double>(n) / nAll : 0;
}

class SongKinds : public PlayerFixture {
protected:
    // Starts the player and listens to what its null sound device plays.
    void Start()
    {
        ASSERT_TRUE(StartPlayer());
        CountLoudBlocks();
    }
    // The song's own pictures fill the screen: no background layer behind transparent lyrics (not
    // the first run, so the file's panel settings are kept).
    void StartWithoutBackground()
    {
        SetIni("Settings", "SavePosition", "1");
        SetIni("PanelControl", "bToggleBackG", "0");
        Start();
    }
    bool Playing(const QString& strPart) const
    {
        CMediaSource* pHead = Frame()->GetHead();
        return Frame()->GetPlayState() == 1 && pHead &&
               (pHead->m_strAudioFile.contains(strPart) || pHead->m_strPictureFile.contains(strPart));
    }
    // A CD+G disc of one track (the screen painted in palette colour 2) in the file-backed drive D:,
    // with sectors that fail where the description says; set before the start.
    void InsertCdgDisc(const QString& strName, int nSeconds, std::vector<CFileDriveDescription::BadRange> bad = {})
    {
        const std::vector<uint8_t> subcode = DiscSubcode(SolidCdg(nSeconds, 2));
        const int32_t nSectors = static_cast<int32_t>(subcode.size() / 96);
        CFileDriveDescription desc;
        desc.tracks = {{0, nSectors}};
        desc.bad = std::move(bad);
        SetIni("Settings", "DiscDriveFiles",
               scsitest::MakeDiscImage(Folder("drive"), strName, desc, nSectors, &subcode));
    }
};

// A double click as the mouse gives it.
void DoubleClick(QWidget* pWidget, QPoint pos)
{
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        const bool bUp = t == QEvent::MouseButtonRelease;
        QMouseEvent e(t, QPointF(pos), QPointF(pWidget->mapToGlobal(pos)), Qt::LeftButton,
                      bUp ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pWidget, &e);
    }
}

// The length of a sound file in seconds as ffprobe reads it; -1 when it does not read.
double ProbeSeconds(const QString& strPath)
{
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", strPath});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    bool bOk = false;
    const double f = QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble(&bOk);
    return bOk ? f : -1;
}

}  // namespace

TEST_F(SongKinds, AVideoSongShowsItsPictureOnTheKaraokeScreenWhileItsSoundPlays)
{
    const QString strVideo = MakeClip(Folder("songs"), "red.mpg", "red", 4);
    ASSERT_FALSE(strVideo.isEmpty());
    Start();
    ASSERT_EQ(Frame()->QueueSongFiles({strVideo}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Playing("red.mpg"); }, 20000));
    EXPECT_EQ(Frame()->GetScreenKind(), 2);
    // Most of the screen is the clip's red while its tone is heard.
    ASSERT_TRUE(RunUntil([&] { return ShareOf(BackBuffer(Frame()), qRgb(255, 0, 0)) > 0.5; }, 10000));
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 10; }, 10000));
    EXPECT_GT(Frame()->GetHead()->m_nPosition.load(), 0u);
    // The song ends with its clip and the screen leaves the video.
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 30000));
    EXPECT_EQ(Frame()->GetScreenKind(), 0);
}

TEST_F(SongKinds, TheJukeKeyTakesNumbersFromTheDiscAndTheEjectKeyMovesItsTray)
{
    InsertCdgDisc("karaoke", 4);
    Start();
    const int nDrive = Frame()->DriveIndexForPath("D:\\");
    ASSERT_EQ(Frame()->ReadDiscToc(nDrive), 1);
    // The number sources as the song index names them: numbered files, then the disc in D:.
    Frame()->NumberEntry().SetEntrySources({"[Filename]", "Disc 1 (D:)"});
    struct Step {
        int nKey;
        const char* pszNotice;
        int nKind;     // the entry kind code's low bits after the key
        char chDrive;  // the entry drive after the key, 0 for none
        bool bDiscReadable;
    };
    const Step steps[] = {
        {85, "Juke", 0, 0, true},  // no disc source yet: the tray stays
        {97, "File", 1, 0, true},     {97, "Disc", 2, 'D', true}, {85, "Eject", 2, 'D', false},
        {85, "Inject", 2, 'D', true}, {97, "Juke", 0, 0, true},  // back to the jukebox numbers
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.pszNotice);
        Frame()->OnHotKey(step.nKey, 0);
        EXPECT_EQ(Frame()->NumberEntry().GetRemoteNotice(), QString(step.pszNotice));
        EXPECT_EQ(Frame()->GetEntryKindCode() & 3, step.nKind);
        EXPECT_EQ(Frame()->NumberEntry().GetEntryDrive(), step.chDrive ? QChar(step.chDrive) : QChar());
        EXPECT_EQ(Frame()->ReadDiscToc(nDrive) == 1, step.bDiscReadable);
    }
}

TEST_F(SongKinds, AnAudioCdWithGraphicsInTheDrivePlaysItsSoundAndItsPicture)
{
    InsertCdgDisc("karaoke", 4);
    StartWithoutBackground();
    ASSERT_NE(Frame()->GetDiscWriter(), nullptr);
    EXPECT_EQ(Frame()->FindWriterDrive(u'D'), S_OK);
    EXPECT_EQ(Frame()->ReadDiscToc(Frame()->DriveIndexForPath("D:\\")), 1);

    Frame()->DispatchPanelCommand(2, 0, "D:\\Track 01.cda");
    ASSERT_TRUE(RunUntil([&] { return Playing("Track 01.cda"); }, 20000));
    CMediaSource* pHead = Frame()->GetHead();
    ASSERT_TRUE(pHead->m_bDiscSong);
    ASSERT_NE(pHead->m_pCdgDecoder, nullptr);
    // The sectors' sound is heard and the corrected subcode paints the screen green.
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 10; }, 10000));
    ASSERT_TRUE(RunUntil([&] { return ShareOf(BackBuffer(Frame()), qRgb(0, 255, 0)) > 0.5; }, 10000));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 30000));
}

TEST_F(SongKinds, ARawDiscImageFilePlaysItsSoundWithItsGraphics)
{
    // A ".bin" copy of a CD+G disc: raw sectors whose 96 bytes of subcode hold the packs as read.
    const std::vector<uint8_t> graphics = SolidCdg(15, 4);
    const int32_t nSectors = static_cast<int32_t>(graphics.size() / 96);
    const QString strDescription = scsitest::MakeDiscImage(Folder("image"), "copied", CFileDriveDescription{}, nSectors,
                                                           &graphics);
    const QString strBin = Folder("songs") + "/copied disc.bin";
    ASSERT_TRUE(QFile::rename(QFileInfo(strDescription).dir().filePath("copied.img"), strBin));
    ASSERT_GE(QFileInfo(strBin).size(), 2624000);
    StartWithoutBackground();
    ASSERT_EQ(Frame()->QueueSongFiles({strBin}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Playing("copied disc.bin"); }, 20000));
    EXPECT_TRUE(Frame()->GetHead()->m_bDiscSong);
    EXPECT_NEAR(Frame()->GetHead()->m_nDuration, 1500, 5);
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 10; }, 10000));
    // Palette colour 4 is yellow.
    ASSERT_TRUE(RunUntil([&] { return ShareOf(BackBuffer(Frame()), qRgb(255, 255, 0)) > 0.5; }, 10000));
    EXPECT_EQ(Frame()->StopSoundFile(0, 0), S_OK);
}

TEST_F(SongKinds, ASongOfASongDiscPlaysFromItsContainers)
{
    const QString strMp3 = MakeTone(Folder("work"), "tone.mp3", 3);
    ASSERT_FALSE(strMp3.isEmpty());
    QFile mp3(strMp3);
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    const std::vector<uint8_t> cdg = SolidCdg(3, 3);
    const QString strDisc = Folder("ZEMO_MCG");
    ASSERT_TRUE(disctest::WriteOneSongDisc(strDisc,
                                           QByteArray(reinterpret_cast<const char*>(cdg.data()),
                                                      static_cast<qsizetype>(cdg.size())),
                                           mp3.readAll(), "BLUE SKY", "TESTER"));

    StartWithoutBackground();
    ASSERT_EQ(Frame()->QueueSongFiles({strDisc + "/000001.scdg"}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1 && Frame()->GetHead(); }, 20000));
    CMediaSource* pHead = Frame()->GetHead();
    EXPECT_TRUE(pHead->m_strAudioFile.endsWith(".mp3"));
    ASSERT_NE(pHead->m_pCdgDecoder, nullptr);
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 10; }, 10000));
    ASSERT_TRUE(RunUntil([&] { return ShareOf(BackBuffer(Frame()), qRgb(0, 0, 255)) > 0.5; }, 10000));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 30000));
}

TEST_F(SongKinds, BrokenSongsOfEachKindGiveAnErrorLineAndTheNextSongPlays)
{
    // A video cut short after its first bytes.
    const QString strVideo = MakeClip(Folder("songs"), "cut.mpg", "red", 2);
    ASSERT_FALSE(strVideo.isEmpty());
    QFile video(strVideo);
    ASSERT_TRUE(video.open(QIODevice::ReadWrite));
    ASSERT_TRUE(video.resize(600));
    video.close();
    // A song disc whose container ends before the song's data.
    disctest::Disc disc;
    disctest::Entry e;
    e.nStart = 2;
    e.nGraphics = 1;
    e.nAudio = 40;
    disc.AddEntry(e);
    disc.PutData(1, 2, QByteArray(4096, 'x'));
    const QString strDisc = Folder("broken_disc");
    ASSERT_TRUE(disc.Write(strDisc));
    const QString strGood = MakeTone(Folder("songs"), "good.wav", 2);
    ASSERT_FALSE(strGood.isEmpty());

    Start();
    ASSERT_EQ(Frame()->QueueSongFiles({strVideo, strDisc + "/000001.scdg", strGood}), 3);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Playing("good.wav"); }, 20000));
    // Each broken song left its line, naming what did not read.
    const QString strErrors = Frame()->GetSongErrors().join(u'\n');
    EXPECT_TRUE(strErrors.contains("cut.mpg")) << qPrintable(strErrors);
    EXPECT_TRUE(strErrors.contains("cannot read song 1 of the song disc")) << qPrintable(strErrors);
}

TEST_F(SongKinds, AnUnreadableDiscSectorGivesAnErrorLineAndTheNextSongPlays)
{
    InsertCdgDisc("scratched", 3, {{75, 20}});
    const QString strGood = MakeTone(Folder("songs"), "after.wav", 2);
    ASSERT_FALSE(strGood.isEmpty());
    Start();
    ASSERT_EQ(Frame()->QueueSongFiles({strGood}), 1);
    Frame()->DispatchPanelCommand(2, 0, "D:\\Track 01.cda");
    ASSERT_TRUE(RunUntil([&] { return Playing("Track 01.cda"); }, 20000));
    ASSERT_TRUE(RunUntil([&] { return Playing("after.wav"); }, 30000));
    EXPECT_TRUE(Frame()->GetSongErrors().join(u'\n').contains("Could not read from disc"))
        << qPrintable(Frame()->GetSongErrors().join(u'\n'));
}

TEST_F(SongKinds, ARecordedPerformanceIsAnMp3OfTheSongsLengthInTheRecordings)
{
    const QString strSong = MakeTone(Folder("songs"), "short song.wav", 4);
    ASSERT_FALSE(strSong.isEmpty());
    Start();
    // The singer's microphone: a steady tone from the null device's capture.
    auto* pDevice = dynamic_cast<platform::NullAudioDevice*>(Frame()->GetSoundManager()->GetDevice());
    ASSERT_TRUE(pDevice->HasCapture());
    std::atomic<int> nCaptured{0};
    pDevice->SetCaptureSource([&](const WAVEFORMATEX& wfx, BYTE* pBytes, DWORD nBytes) {
        auto* p = reinterpret_cast<int16_t*>(pBytes);
        for (DWORD i = 0; i < nBytes / 2; ++i)
            p[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 330 * (i / 2) / wfx.nSamplesPerSec));
        nCaptured.fetch_add(1);
    });
    CRecordingView* pView = Frame()->GetRecordingView();
    ASSERT_NE(pView, nullptr);
    const int nBefore = pView->GetListView()->List().GetItemCount();
    // Music and microphone ("MIC Input + Music", or "Audio+TV" where the capture tool is found), then "Record".
    pView->OnModeButton(pView->m_bCaptureTool ? CRecordingView::IDC_MODE2 : CRecordingView::IDC_MODE1);
    EXPECT_EQ(Frame()->RecordMode(), 1);
    pView->OnRecord();
    ASSERT_TRUE(Frame()->RecordSwitch());

    ASSERT_EQ(Frame()->QueueSongFiles({strSong}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Playing("short song.wav"); }, 20000));
    EXPECT_EQ(Frame()->Recorder().IsRecording(), true);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 30000));
    EXPECT_GT(nCaptured.load(), 0);

    // The recording is listed and kept in the Record folder as an MP3 as long as the song.
    CRecordList& list = pView->GetListView()->List();
    ASSERT_EQ(list.GetItemCount(), nBefore + 1);
    const QStringList files = list.RowFiles(list.GetItemCount() - 1);
    ASSERT_EQ(files.size(), 1);
    const QString strMp3 = QString(files[0]).replace(u'\\', u'/');
    EXPECT_TRUE(strMp3.endsWith(".mp3")) << qPrintable(strMp3);
    EXPECT_TRUE(strMp3.contains("short song")) << qPrintable(strMp3);
    ASSERT_TRUE(QFileInfo(strMp3).isFile()) << qPrintable(strMp3);
    EXPECT_NEAR(ProbeSeconds(strMp3), 4.0, 0.8);
    EXPECT_TRUE(QFileInfo::exists(CRecordingView::RecordFolder() + "Record.txt"));
}

// An MP3 with a lyrics file of the same name beside it: a MIDI karaoke file's words, or timed LRC lines.
class Mp3Lyrics : public SongKinds, public ::testing::WithParamInterface<const char*> {};

TEST_P(Mp3Lyrics, TheWordsOfTheFileBesideTheMp3ShowAsItPlays)
{
    const QString strExt = GetParam();
    const QString strLyrics = Folder("songs") + "/sung" + strExt;
    if (strExt == ".mid") {
        QString strKar;
        for (const QString& s : DemoSongs(Folder("demo")))
            if (s.endsWith(".kar"))
                strKar = s;
        ASSERT_FALSE(strKar.isEmpty());
        ASSERT_TRUE(QFile::copy(strKar, strLyrics));
    } else {
        QFile lrc(strLyrics);
        ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
        lrc.write(
            "[ar:Tester]\n[ti:Sung]\n[00:01.00]Morning light on the water\n[00:03.50]Singing all the way home\n"
            "[00:06.00][00:07.00]La la la\n");
    }
    const QString strMp3 = MakeTone(Folder("songs"), "sung.mp3", 8);
    ASSERT_FALSE(strMp3.isEmpty());
    Start();
    ASSERT_EQ(Frame()->QueueSongFiles({strMp3}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Playing("sung" + strExt); }, 20000));
    CMediaSource* pHead = Frame()->GetHead();
    ASSERT_NE(pHead->m_pScore, nullptr);
    EXPECT_TRUE(pHead->HasScorePage());
    EXPECT_EQ(pHead->m_pScore->ScorePage().m_nMode, 0);
    EXPECT_EQ(Frame()->GetScreenKind(), 1);
    // The words reach the screen's lyrics picture once they are sung.
    ASSERT_TRUE(RunUntil(
        [&] {
            CD3DTexture* pTexture = Frame()->GetDrawScreen()->LyricTexture();
            if (!pTexture || !pTexture->m_pTexture || pHead->m_nPosition < 400)
                return false;
            const QImage& img = pTexture->m_pTexture->Image();
            int n = 0;
            for (int y = 0; y < img.height(); y += 2)
                for (int x = 0; x < img.width(); x += 2)
                    n += qAlpha(img.pixel(x, y)) > 128 &&
                         (qRed(img.pixel(x, y)) | qGreen(img.pixel(x, y)) | qBlue(img.pixel(x, y))) > 16;
            return n > 100;
        },
        15000));
}

INSTANTIATE_TEST_SUITE_P(SongKinds, Mp3Lyrics, ::testing::Values(".mid", ".lrc"));

TEST_F(SongKinds, AVideoCdTitlePlaysThroughTheMediaPlayerAndTheNextSongFollows)
{
    if (CMainFrame::MediaPlayerProgram().isEmpty())
        GTEST_SKIP() << "no media player on this machine";
    const QString strTrack = MakeClip(Folder("vcd/MPEGAV"), "AVSEQ01.DAT", "blue", 3, {"-target", "ntsc-vcd"});
    ASSERT_FALSE(strTrack.isEmpty());
    const QString strAfter = MakeTone(Folder("songs"), "after the title.wav", 2);
    ASSERT_FALSE(strAfter.isEmpty());
    Start();
    ASSERT_EQ(Frame()->QueueSongFiles({strAfter}), 1);
    Frame()->DispatchPanelCommand(2, 0, Folder("vcd/MPEGAV") + "/AVSEQ01.VCD");
    ASSERT_TRUE(RunUntil([&] { return Playing("AVSEQ01.VCD"); }, 20000));
    CMediaSource* pHead = Frame()->GetHead();
    EXPECT_NEAR(pHead->m_nDuration, 300, 60);
    // The player's frames move the song on, and its end starts the next song.
    ASSERT_TRUE(
        RunUntil([&] { return Playing("AVSEQ01.VCD") && Frame()->GetHead()->m_nPosition.load() >= 100; }, 20000));
    ASSERT_TRUE(RunUntil([&] { return Playing("after the title.wav"); }, 30000));
}

TEST_F(SongKinds, ARipStartedFromTheBrowserReadsTheCdTrackIntoAnMp3)
{
    constexpr int nSeconds = 3;
    InsertCdgDisc("ripme", nSeconds);
    // The capture dialog's destination: a folder of this run.
    SetIni("FileCapture", "strBrowsePath", Folder("rips"));
    SetIni("CDDB", "strServerUrl", "http://127.0.0.1:9/");  // no disc titles server here
    Start();
    ASSERT_NE(Frame()->GetDirectoryView(), nullptr);
    CDirListView& list = Frame()->GetDirectoryView()->List();
    CDirListing& listing = list.Listing();
    // My Computer lists the drive though its audio disc is mounted nowhere; a double click on it
    // lists the disc's track.
    Frame()->SelectExtraView(0);
    list.ListSelectDirectory("My Computer");
    int nDrive = -1;
    for (int i = 0; i < listing.RowCount(); ++i)
        if (listing.Row(i)->Name().endsWith("(D:)"))
            nDrive = i;
    ASSERT_GE(nDrive, 0) << "no optical drive in My Computer";
    QRect cell;
    ASSERT_TRUE(RunUntil(
        [&] {
            cell = list.visualRect(list.model()->index(nDrive, DIRCOL_FILENAME));
            return list.isVisible() && cell.isValid() && list.viewport()->rect().contains(cell.center());
        },
        10000));
    DoubleClick(list.viewport(), cell.center());
    ASSERT_TRUE(RunUntil([&] { return listing.RowCount() == 1 && listing.Row(0)->Name() == "Track 01.cda"; }, 20000));
    list.OnSelectAll();
    // The operator takes the capture dialog's settings as they stand.
    bool bDialogShown = false;
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [&] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            bDialogShown = bDialogShown || qobject_cast<CRipDialog*>(pModal) != nullptr;
            if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->accept();
        }
    });
    accept.start(100);
    list.StartEncodeJob();
    accept.stop();
    EXPECT_TRUE(bDialogShown);
    ASSERT_TRUE(RunUntil([&] { return listing.Row(0)->strResult == "100%"; }, 60000))
        << qPrintable(listing.Row(0)->strResult);
    listing.WaitJob();
    QString strMp3;
    for (QDirIterator it(Folder("rips"), {"*.mp3"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        strMp3 = it.next();
    ASSERT_FALSE(strMp3.isEmpty());
    EXPECT_NEAR(ProbeSeconds(strMp3), nSeconds, 0.5) << qPrintable(strMp3);
}

TEST_F(SongKinds, TheWriteTabsSettingButtonKeepsTheBurnSettingsForTheNextWrite)
{
    Start();
    CPlaylistView* pHost = Frame()->GetPlaylistView();
    ASSERT_NE(pHost, nullptr);
    CColorButton* pSetting = pHost->BurnSettingButton();
    ASSERT_NE(pSetting, nullptr);
    EXPECT_EQ(pSetting->text(), "Setting");
    EXPECT_EQ(pSetting->parentWidget(), pHost->WriteGroup());
    // The operator ticks "Eject" in the dialog and takes it.
    bool bShown = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* pDialog = qobject_cast<CBurnSetting*>(QApplication::activeModalWidget())) {
            bShown = true;
            if (CAdvCheckBox* pEject = pDialog->Box(CBurnSetting::IDC_EJECT))
                pEject->SetState(1);
            pDialog->accept();
        }
    });
    answer.start(50);
    pSetting->click();
    answer.stop();
    ASSERT_TRUE(bShown);
    CIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("BurnSetting", "Eject", ""), "1");
}

TEST_F(SongKinds, TheSingerCameraShowsOnTheKaraokeScreenWhenTheBackgroundIsTheCamera)
{
    // A test source stands in for the singer's camera.
    SetCameraLister([] {
        return std::vector<CameraDevice>{{"Stage Camera", "color=c=yellow:s=320x240:r=25", "lavfi"}};
    });
    // The panel's background toggle was left on the camera.
    // (not the first run, which would take the panel's defaults)
    SetIni("Settings", "SavePosition", "1");
    SetIni("PanelControl", "bToggleBackG", "3");
    Start();
    EXPECT_EQ(Frame()->Devices().Webcams().size(), 1);
    EXPECT_EQ(Frame()->GetBackgroundMode(), 3);
    const bool bYellow = RunUntil([&] { return ShareOf(BackBuffer(Frame()), qRgb(255, 255, 0)) > 0.5; }, 15000);
    SetCameraLister(nullptr);
    ASSERT_TRUE(bYellow);
}
