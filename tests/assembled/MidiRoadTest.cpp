// MIDI songs on the assembled player: the built-in synthesiser plays through the player's own sound
// device, so the null device hears a karaoke file; a MIDI or Cakewalk file that holds nothing to
// play is said in the status bar like a broken MP3, and the next song plays.
#include "assembled/AssembledPlayer.h"

#include <QFile>
#include <QProcess>
#include <QAbstractButton>
#include <QStatusBar>

#include <cmath>

#include "library/recording/RecListView.h"
#include "library/recording/RecordList.h"
#include "library/recording/RecordingView.h"

#include "mainframe/playback/MediaSource.h"

using assembled::PlayerFixture;

namespace {

class MidiRoad : public PlayerFixture {
protected:
    bool Playing(const QString& strPart) const
    {
        CMediaSource* pHead = Frame()->GetHead();
        return Frame()->GetPlayState() == 1 && pHead && pHead->m_strAudioFile.contains(strPart);
    }
    QString DemoKaraoke()
    {
        for (const QString& s : DemoSongs(Folder("demo")))
            if (s.endsWith(".kar"))
                return s;
        return QString();
    }
};

QByteArray Be16(int n)
{
    return QByteArray{static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
}

QByteArray Be32(int n)
{
    return Be16(n >> 16) + Be16(n);
}

QByteArray SmfHeader(int nTracks)
{
    return "MThd" + Be32(6) + Be16(1) + Be16(nTracks) + Be16(480);
}

QByteArray Track(const QByteArray& events)
{
    return "MTrk" + Be32(static_cast<int>(events.size())) + events;
}

}  // namespace

TEST_F(MidiRoad, AKaraokeFileIsHeardOnThePlayersSoundDevice)
{
    const QString strKar = DemoKaraoke();
    ASSERT_FALSE(strKar.isEmpty());
    ASSERT_TRUE(StartPlayer());
    CountLoudBlocks();
    ASSERT_EQ(Frame()->QueueSongFiles({strKar}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Playing(".kar"); }, 20000));
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 10; }, 20000)) << m_nLoudBlocks.load();
    EXPECT_FALSE(Frame()->statusBar()->currentMessage().startsWith("No MIDI output"))
        << qUtf8Printable(Frame()->statusBar()->currentMessage());
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(MidiRoad, WithoutASoundFontTheStatusBarSaysThereIsNoMidiOutput)
{
    const QString strKar = DemoKaraoke();
    ASSERT_FALSE(strKar.isEmpty());
    // The synthesiser looks for its sound font when the first song opens it.
    struct FontGone {
        QByteArray saved = qgetenv("KT420_SOUNDFONT");
        explicit FontGone(const QString& strPath) { qputenv("KT420_SOUNDFONT", QFile::encodeName(strPath)); }
        ~FontGone()
        {
            if (saved.isNull())
                qunsetenv("KT420_SOUNDFONT");
            else
                qputenv("KT420_SOUNDFONT", saved);
        }
    } gone(Root() + "/no such font.sf2");
    ASSERT_TRUE(StartPlayer());
    ASSERT_EQ(Frame()->QueueSongFiles({strKar}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    EXPECT_TRUE(RunUntil([&] { return Frame()->statusBar()->currentMessage().startsWith("No MIDI output"); }, 20000))
        << qUtf8Printable(Frame()->statusBar()->currentMessage());
    EXPECT_TRUE(Frame()->statusBar()->currentMessage().contains("no such font.sf2"));
    EXPECT_EQ(StopPlayer(), 0);
}

// The loudness (RMS of 16-bit samples) of a sound file as ffmpeg decodes it; -1 when it does not.
double FileLoudness(const QString& strPath)
{
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", strPath, "-f", "s16le", "-ac", "1", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    const QByteArray pcm = p.readAllStandardOutput();
    const auto* s = reinterpret_cast<const int16_t*>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    return n ? std::sqrt(sum / static_cast<double>(n)) : -1;
}

TEST_F(MidiRoad, ARecordedPerformanceOfAMidiSongHoldsTheSynthesisersMusic)
{
    const QString strKar = DemoKaraoke();
    ASSERT_FALSE(strKar.isEmpty());
    ASSERT_TRUE(StartPlayer());
    CountLoudBlocks();
    CRecordingView* pView = Frame()->GetRecordingView();
    ASSERT_NE(pView, nullptr);
    // The microphone stays silent: whatever the recording holds is the music. Voice with the music
    // ("MIC Input + Music", or "Audio+TV" where the capture tool is found), then "Record".
    auto* pMode = qobject_cast<QAbstractButton*>(
        pView->GetControl(pView->m_bCaptureTool ? CRecordingView::IDC_MODE2 : CRecordingView::IDC_MODE1));
    auto* pRecord = qobject_cast<QAbstractButton*>(pView->GetControl(CRecordingView::IDC_RECORD));
    ASSERT_TRUE(pMode && pRecord);
    pMode->click();
    pRecord->click();
    ASSERT_TRUE(Frame()->RecordSwitch());
    CRecordList& list = pView->GetListView()->List();
    const int nBefore = list.GetItemCount();

    ASSERT_EQ(Frame()->QueueSongFiles({strKar}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Playing(".kar"); }, 20000));
    ASSERT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 200; }, 30000)) << m_nLoudBlocks.load();
    Frame()->DispatchPanelCommand(6, 0);  // Stop
    ASSERT_TRUE(RunUntil([&] { return list.GetItemCount() == nBefore + 1; }, 30000));
    const QStringList files = list.RowFiles(list.GetItemCount() - 1);
    ASSERT_EQ(files.size(), 1);
    const QString strMp3 = QString(files[0]).replace(u'\\', u'/');
    EXPECT_TRUE(strMp3.endsWith(".mp3")) << qPrintable(strMp3);
    EXPECT_GT(FileLoudness(strMp3), 300) << qPrintable(strMp3);
    EXPECT_EQ(StopPlayer(), 0);
}

struct UnusableSong {
    const char* pszName;
    QByteArray bytes;
};

class UnusableMidi : public MidiRoad, public ::testing::WithParamInterface<UnusableSong> {};

TEST_P(UnusableMidi, IsSaidInTheStatusBarAndTheNextSongPlays)
{
    const QString strBroken = Folder("songs") + "/" + GetParam().pszName;
    {
        QFile file(strBroken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().bytes);
    }
    const QString strKar = DemoKaraoke();
    ASSERT_FALSE(strKar.isEmpty());
    ASSERT_TRUE(StartPlayer());
    QStringList arrShown;
    QObject::connect(Frame()->statusBar(), &QStatusBar::messageChanged,
                     [&arrShown](const QString& s) { arrShown << s; });
    ASSERT_EQ(Frame()->QueueSongFiles({strBroken, strKar}), 2);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Playing(".kar"); }, 20000));
    EXPECT_TRUE(RunUntil([&] { return arrShown.join(u'\n').contains("Cannot open the song " + strBroken); }, 10000))
        << qUtf8Printable(arrShown.join(u'\n'));
    EXPECT_EQ(StopPlayer(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableMidi,
    ::testing::Values(
        // 65,535 tracks declared, none there.
        UnusableSong{"declared.mid", SmfHeader(65535)},
        // One track whose only event is a tempo of 0.
        UnusableSong{"tempo0.mid",
                     SmfHeader(1) + Track(QByteArray("\x00\xFF\x51\x03\x00\x00\x00\x00\xFF\x2F\x00", 11))},
        // A header, then junk where the tracks belong.
        UnusableSong{"junk.kar", SmfHeader(3) + QByteArray(300, '\x5A')},
        UnusableSong{"junk.wrk", QByteArray("CAKEWALK\x1A\x02\x00", 11) + QByteArray(200, '\x7F')}),
    [](const ::testing::TestParamInfo<UnusableSong>& info) {
        return QString::fromLatin1(info.param.pszName).replace(u'.', u'_').toStdString();
    });
