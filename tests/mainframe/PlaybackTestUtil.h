#pragma once
// A main frame on a null sound device and recorded MIDI outputs, with the sound timer, the MIDI
// sequencer and the frame's clock stepped by the test, and songs made with ffmpeg.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

#include "common/TestUtil.h"
#include "engines/audio/StreamingSound.h"
#include "engines/midi/AudioManager.h"
#include "engines/midi/MidiWriter.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "platform/MidiOut.h"
#include "platform/NullAudioDevice.h"
#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"
#include "shell/Log.h"

namespace frametest {

inline bool MakeTone(const QString& strPath, double fSeconds, int nFrequency = 440)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                       QString("sine=frequency=%1:duration=%2").arg(nFrequency).arg(fSeconds), "-ac",
                                       "2", "-ar", "44100", strPath});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(strPath);
}

// A CD+G file: palette and a clear at once, then at nSecond a red tile at row 1, column 1 (pixels
// x 6..11, y 12..23).
inline QByteArray MakeCdg(int nSecond, int nTotalSeconds)
{
    cdgtest::Stream s;
    s.Add(cdgtest::LoadColours(false, {0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF}));
    s.Add(cdgtest::MemoryPreset(0, 0));
    s.PadToBlock(static_cast<size_t>(nSecond) * 75);
    s.Add(cdgtest::Tile(false, 0, 1, 1, 1, cdgtest::SolidRows()));
    s.PadToBlock(static_cast<size_t>(nTotalSeconds) * 75);
    const auto& b = s.Bytes();
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// A MIDI song of nBeats quarter notes at 120 bpm (half a second each).
inline QByteArray MakeMidi(int nBeats)
{
    miditest::SmfTrack conductor;
    conductor.Tempo(0, 500000).TimeSig(0, 4, 2).End(0);
    miditest::SmfTrack lead;
    lead.Program(0, 0, 0);
    for (int b = 0; b < nBeats; ++b)
        lead.NoteOn(b * 480, 0, 60 + b % 12, 100).NoteOff(b * 480 + 240, 0, 60 + b % 12);
    lead.End(nBeats * 480);
    return miditest::Smf(1, 480, {conductor, lead});
}

// The screen: keeps the CD+G picture of the last frame drawn.
class CPictureScreen : public IFrameScreen {
public:
    bool IsReady() const override { return true; }
    void RenderLayers(const CFrameLayers& layers) override
    {
        ++nFrames;
        last = layers;
        if (layers.pCdgDecoder) {
            picture = QImage(CTctDecode::kWidth, CTctDecode::kHeight, QImage::Format_ARGB32);
            picture.fill(Qt::transparent);
            layers.pCdgDecoder->DrawToTexture(&picture, layers.bCdgTransparent);
        } else {
            picture = QImage();
        }
    }
    int nFrames = 0;
    CFrameLayers last;
    QImage picture;
};

struct StateReport {
    int nCode;
    LPARAM lParam;
    QString strText;
};

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pFrame = std::make_unique<CMainFrame>();
        CMainFrame& f = *m_pFrame;
        // The test is the sound timer.
        f.Clock().SetTimerActive(0);
        // The window timers the test runs itself.
        f.KillTimer(3000);
        f.KillTimer(3004);
        f.KillTimer(1000);
        while (f.Clock().GetTimerBusy())
            QThread::msleep(1);
        auto pDevice = std::make_unique<platform::NullAudioDevice>(false);
        m_pDevice = pDevice.get();
        m_pDevice->SetOutputTap([this](const platform::AudioBuffer*, const BYTE*, DWORD n) { m_nPlayedBytes += n; });
        ASSERT_EQ(f.InitDirectSound(std::move(pDevice)), S_OK);
        auto pMidi = std::make_unique<platform::RecordingMidiOutProvider>(2, [this] {
            return static_cast<std::int64_t>(m_ms);
        });
        m_pMidi = pMidi.get();
        ASSERT_EQ(f.InitDirectAudio(std::move(pMidi), false), S_OK);
        f.SelectMidiDriver(1);  // row 1 of the list is the first recorded port
        f.Clock().SetNow([this] { return m_ms; });
        f.Clock().SetYield([this] { Step(); });
        f.Clock().SetStopSettle(0);
        f.SetPlayStateHook([this](int nCode, LPARAM lParam, const QString& strText) {
            m_reports.push_back({nCode, lParam, strText});
        });
        f.SetScreen(&m_screen);
        m_queue.SetServices(&f.ListServices());
        f.SetPlayList(&m_queue);
        f.SetQueueList(&m_queue);
        m_strFolder = kttest::MakeTempFolder("songs");
    }
    void TearDown() override
    {
        if (m_pFrame) {
            m_pFrame->SetScreen(nullptr);
            m_pFrame.reset();
        }
    }

    // One 10 ms tick: the device plays, the sequencer steps, the frame's clock moves and the timer runs.
    void Step()
    {
        // The driven clock runs far faster than real time; on a loaded machine it must not outrun
        // the decoder, which in real time is many times ahead of the sound.
        if (CMediaSource* pHead = m_pFrame->GetHead(); pHead && pHead->m_pSound) {
            CSoundFile* pFile = pHead->m_pSound->GetSource();
            for (int i = 0; i < 20000 && pFile->IsDecoding(); ++i)
                QThread::usleep(500);
        }
        m_pDevice->AdvanceMs(10);
        for (int i = 0; i < 10; ++i)
            m_pFrame->GetAudioManager()->OnTimer();
        m_ms += 10;
        m_pFrame->OnVedoradavaTimer();
    }
    // Steps and delivers the frame's messages until the predicate holds; false after nMaxSteps.
    template <class F>
    bool RunUntil(F pred, int nMaxSteps = 6000)
    {
        for (int i = 0; i < nMaxSteps; ++i) {
            QCoreApplication::processEvents();
            if (pred())
                return true;
            Step();
        }
        QCoreApplication::processEvents();
        return pred();
    }
    void Pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QString Song(const QString& strName) const { return m_strFolder + "/" + strName; }
    // A Queue entry for a file of the song folder.
    void Enqueue(const QString& strFile, const QString& strTitle, int nNumber = 0)
    {
        _ITEMINFO item = itemlist::MakeItem();
        itemlist::SetText(item.szFileName, strFile);
        itemlist::SetText(item.szFolder, m_strFolder);
        itemlist::SetText(item.szTitle, strTitle);
        itemlist::SetText(item.szArtist, QStringLiteral("Tester"));
        if (nNumber)
            itemlist::SetText(item.szIndex, QString::asprintf("%d (%06d)", m_queue.GetItemCount() + 1, nNumber));
        m_queue.AppendItem(item);
    }
    std::vector<QString> States() const
    {
        std::vector<QString> v;
        for (const auto& r : m_reports)
            if (r.nCode == PLAYSTATE_STATE)
                v.push_back(r.strText);
        return v;
    }
    int CountState(const QString& s) const
    {
        int n = 0;
        for (const auto& t : States())
            n += t == s;
        return n;
    }
    QString LogText() const { return QString::fromUtf8(kttest::ReadAll(GetLogFilePath())); }

    std::unique_ptr<CMainFrame> m_pFrame;
    platform::NullAudioDevice* m_pDevice = nullptr;
    platform::RecordingMidiOutProvider* m_pMidi = nullptr;
    DWORD m_ms = 100000;
    std::atomic<unsigned long long> m_nPlayedBytes{0};
    std::vector<StateReport> m_reports;
    CPictureScreen m_screen;
    CSongList m_queue{LIST_ID_QUEUE};
    QString m_strFolder;
};

}  // namespace frametest
