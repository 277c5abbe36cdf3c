// A performance recorded as video: with "Audio+Camera" and "MP4 ON" in the recordings view, the song
// that plays is recorded as an MP4 of the singer's camera with the performance's sound, and listed.
#include "assembled/AssembledPlayer.h"
#include "assembled/ScreenExtras.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QProcess>

#include <cmath>

#include "engines/audio/SoundManager.h"
#include "engines/capture/CameraDevices.h"
#include "library/recording/RecListView.h"
#include "library/recording/RecordList.h"
#include "library/recording/RecordingView.h"
#include "mainframe/playback/MediaSource.h"
#include "platform/NullAudioDevice.h"

using namespace assembled;

namespace {

// What ffprobe reads of a file: its stream kinds ("audio", "video") and its length in seconds.
struct Probed {
    QStringList arrStreams;
    double dSeconds = -1;
};

Probed Probe(const QString& strPath)
{
    Probed r;
    QProcess p;
    p.start("ffprobe",
            {"-v", "error", "-show_entries", "stream=codec_type:format=duration", "-of", "default=nw=1:nk=1", strPath});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return r;
    for (const QString& line : QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        bool bNumber = false;
        const double d = line.trimmed().toDouble(&bNumber);
        if (bNumber)
            r.dSeconds = d;
        else
            r.arrStreams << line.trimmed();
    }
    return r;
}

class VideoRecordRoad : public PlayerFixture {
protected:
    void TearDown() override
    {
        PlayerFixture::TearDown();
        SetCameraLister(nullptr);
    }
};

}  // namespace

TEST_F(VideoRecordRoad, AudioPlusCameraWithMp4OnRecordsTheCameraWithThePerformanceAsAnMp4)
{
    // A test source stands in for the singer's camera.
    SetCameraLister([] { return std::vector<CameraDevice>{{"Stage Camera", "testsrc=s=320x240:r=25", "lavfi"}}; });
    const QString strSong = Root() + "/songs/camera song.wav";
    ASSERT_TRUE(QDir().mkpath(Root() + "/songs"));
    ASSERT_TRUE(WriteToneWav(strSong, 4.0));
    ASSERT_TRUE(StartPlayer());
    CRecordingView* pView = Frame()->GetRecordingView();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(pView->m_bCaptureTool) << "ffmpeg is the capture tool";
    // The singer's microphone: a steady tone from the null device's capture.
    auto* pDevice = dynamic_cast<platform::NullAudioDevice*>(Frame()->GetSoundManager()->GetDevice());
    ASSERT_NE(pDevice, nullptr);
    pDevice->SetCaptureSource([](const WAVEFORMATEX& wfx, BYTE* pBytes, DWORD nBytes) {
        auto* p = reinterpret_cast<int16_t*>(pBytes);
        for (DWORD i = 0; i < nBytes / 2; ++i)
            p[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 330 * (i / 2) / wfx.nSamplesPerSec));
    });
    const int nBefore = pView->GetListView()->List().GetItemCount();

    // "Audio+Camera", "MP4 ON", "Record", as the singer clicks them.
    auto* pCamera = qobject_cast<QAbstractButton*>(pView->GetControl(CRecordingView::IDC_MODE3));
    auto* pMp4 = qobject_cast<QAbstractButton*>(pView->GetControl(CRecordingView::IDC_MP4));
    auto* pRecord = qobject_cast<QAbstractButton*>(pView->GetControl(CRecordingView::IDC_RECORD));
    ASSERT_TRUE(pCamera && pMp4 && pRecord);
    ASSERT_TRUE(pCamera->isEnabled());
    pCamera->click();
    if (pMp4->text() != "MP4 ON")
        pMp4->click();
    ASSERT_EQ(pMp4->text(), QString("MP4 ON"));
    pRecord->click();
    ASSERT_EQ(pRecord->text(), QString("Stop Record"));

    ASSERT_EQ(Frame()->QueueSongFiles({strSong}), 1);
    Frame()->DispatchPanelCommand(3, 0);
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1 && Frame()->GetHead(); }, 20000));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 0; }, 40000));

    // The recording is listed: an MP4 with the camera's picture and the performance's sound.
    CRecordList& list = pView->GetListView()->List();
    ASSERT_TRUE(RunUntil([&] { return list.GetItemCount() == nBefore + 1; }, 30000));
    const QStringList files = list.RowFiles(list.GetItemCount() - 1);
    ASSERT_EQ(files.size(), 1);
    const QString strMp4 = QString(files[0]).replace(u'\\', u'/');
    EXPECT_TRUE(strMp4.endsWith(".mp4")) << qPrintable(strMp4);
    EXPECT_TRUE(strMp4.contains("camera song")) << qPrintable(strMp4);
    const Probed probed = Probe(strMp4);
    EXPECT_TRUE(probed.arrStreams.contains("video")) << qPrintable(probed.arrStreams.join(','));
    EXPECT_TRUE(probed.arrStreams.contains("audio")) << qPrintable(probed.arrStreams.join(','));
    EXPECT_GT(probed.dSeconds, 2.0);
    EXPECT_LT(probed.dSeconds, 8.0);
    EXPECT_EQ(StopPlayer(), 0);
}
