// The MIDI-out ports: the recording port, ALSA listing without a sequencer, FluidSynth rendering
// into memory (no sound card), and a whole song rendered through the sequencer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cmath>

#include "MidiTestUtil.h"
#include "common/TestUtil.h"
#include "MidiWriter.h"
#include "engines/midi/MidiRenderer.h"
#include "platform/MidiOut.h"

using namespace miditest;

namespace {

double Rms(const std::int16_t* p, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double>(p[i]) * p[i];
    return n ? std::sqrt(sum / n) : 0.0;
}

bool HaveSoundFont()
{
    return QFileInfo(platform::DefaultSoundFontPath()).isFile();
}

}  // namespace

TEST(MidiOut, RecordingPortKeepsMessagesWithTheirTime)
{
    std::int64_t now = 5;
    platform::RecordingMidiOut port([&now] { return now; });
    EXPECT_TRUE(port.SendShort(0x403C90));
    now = 9;
    EXPECT_TRUE(port.SendShort(0x0005C1));
    const BYTE sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_TRUE(port.SendLong(sysex, sizeof sysex));
    EXPECT_TRUE(port.SendRealtime(0xFA));
    const auto m = port.Messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].msTime, 5);
    EXPECT_EQ(m[0].bytes, (std::vector<BYTE>{0x90, 0x3C, 0x40}));
    EXPECT_EQ(m[1].msTime, 9);
    EXPECT_EQ(m[1].bytes, (std::vector<BYTE>{0xC1, 0x05}));
    EXPECT_TRUE(m[2].bLong);
    EXPECT_EQ(m[2].bytes.size(), 6u);
    EXPECT_EQ(m[3].bytes, std::vector<BYTE>{0xFA});
    port.SetFailure(QStringLiteral("gone"));
    EXPECT_FALSE(port.SendShort(0x90));
    EXPECT_EQ(port.LastError(), QStringLiteral("gone"));
    EXPECT_EQ(port.Messages().size(), 4u);
}

TEST(MidiOut, SystemListAlwaysHasTheSynthesiser)
{
    (void)platform::ListAlsaSeqPorts();  // no sequencer on a build machine: an empty list, no failure
    auto provider = platform::CreateSystemMidiOutProvider();
    const auto devices = provider->ListDevices();
    ASSERT_GE(devices.size(), 2u);
    EXPECT_EQ(devices[0].nId, 0);
    // The synthesiser's second half carries the first one's name, so a song takes both as its ports.
    EXPECT_TRUE(devices[1].strName.contains(devices[0].strName));
    QString error;
    EXPECT_EQ(provider->Open(static_cast<int>(devices.size()) + 5, error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(MidiOut, FluidSynthRendersANote)
{
    if (!HaveSoundFont())
        GTEST_SKIP() << "no General MIDI sound font";
    platform::FluidSynthOut synth;
    ASSERT_TRUE(synth.Open(platform::DefaultSoundFontPath(), false)) << qUtf8Printable(synth.LastError());
    std::vector<std::int16_t> buf(4410 * 2);
    ASSERT_TRUE(synth.Render(buf.data(), 4410));
    EXPECT_LT(Rms(buf.data(), buf.size()), 5.0);  // silence, less the dither
    const BYTE gsReset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    EXPECT_TRUE(synth.SendLong(gsReset, sizeof gsReset));
    EXPECT_TRUE(synth.SendShort(0x0000C0));  // piano
    EXPECT_TRUE(synth.SendShort(0x7F3C90));  // middle C, full velocity
    ASSERT_TRUE(synth.Render(buf.data(), 4410));
    EXPECT_GT(Rms(buf.data(), buf.size()), 200.0);
    EXPECT_TRUE(synth.SendShort(0x003C80));
    EXPECT_TRUE(synth.SendShort(0x0079B0));  // reset all controllers
    for (int i = 0; i < 20; ++i)
        synth.Render(buf.data(), 4410);  // let the note die away
    EXPECT_LT(Rms(buf.data(), buf.size()), 50.0);
    // The second port: channels 16-31 of the same synthesiser, with its own drum channel.
    EXPECT_TRUE(synth.SendShortAt(0x7F2499, 16));  // bass drum on the second port's channel 10
    ASSERT_TRUE(synth.Render(buf.data(), 4410));
    EXPECT_GT(Rms(buf.data(), buf.size()), 200.0);
    platform::FluidSynthOut bad;
    EXPECT_FALSE(bad.Open(QStringLiteral("/nonexistent/font.sf2"), false));
    EXPECT_FALSE(bad.LastError().isEmpty());
    EXPECT_FALSE(bad.SendShort(0x7F3C90));
}

TEST(MidiOut, SongRendersThroughTheSequencer)
{
    if (!HaveSoundFont())
        GTEST_SKIP() << "no General MIDI sound font";
    SmfTrack t;
    t.Text(0, 3, "Lead")
        .Program(0, 0, 0)
        .NoteOn(0, 0, 60, 110)
        .NoteOff(480, 0, 60)
        .NoteOn(480, 0, 67, 110)
        .NoteOff(960, 0, 67)
        .End(960);
    const QString path = FixturePath("render.mid", Smf(1, 480, {SmfTrack().Tempo(0, 500000).End(0), t}));
    MidiRenderOptions options;
    options.nTailMs = 500;
    std::vector<std::int16_t> pcm;
    QString error;
    ASSERT_TRUE(RenderMidiToPcm(path, options, pcm, error)) << qUtf8Printable(error);
    // One second of song, its last step, and the tail, in stereo frames at 44.1 kHz.
    EXPECT_NEAR(static_cast<double>(pcm.size()) / 2, 1.5 * 44100, 200);
    EXPECT_GT(Rms(pcm.data(), pcm.size() / 2), 200.0);
    const QString wav = FixturePath("render.wav", QByteArray());
    ASSERT_TRUE(WriteWavFile(wav, pcm, options.nSampleRate));
    const QByteArray bytes = kttest::ReadAll(wav);
    ASSERT_EQ(bytes.size(), 44 + static_cast<int>(pcm.size() * 2));
    EXPECT_TRUE(bytes.startsWith("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    EXPECT_FALSE(RenderMidiToPcm(QStringLiteral("/nonexistent/x.mid"), options, pcm, error));
}

// The real-time path through FluidSynth's own driver, here its file driver in place of a sound card.
TEST(MidiOut, FluidSynthPlaysThroughItsDriver)
{
    if (!HaveSoundFont())
        GTEST_SKIP() << "no General MIDI sound font";
    const QString folder = kttest::MakeTempFolder(QStringLiteral("fluidfile"));
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));  // the file driver writes "fluidsynth.wav" here
    qputenv("KT420_FLUID_DRIVER", "file");
    {
        platform::FluidSynthOut synth;
        const bool bOpen = synth.Open(platform::DefaultSoundFontPath(), true);
        qunsetenv("KT420_FLUID_DRIVER");
        ASSERT_TRUE(bOpen) << qUtf8Printable(synth.LastError());
        EXPECT_TRUE(synth.SendShort(0x7F3C90));
        QThread::msleep(100);
    }
    QDir::setCurrent(saved);
    EXPECT_GT(QFileInfo(QDir(folder).filePath(QStringLiteral("fluidsynth.wav"))).size(), 44);
}
