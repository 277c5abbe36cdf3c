// Recording a performance: while a song plays, the microphone (mixed with the played music in modes 1
// and 2) is encoded to MP3 beside it; with the capture tool, modes 1 and 2 also record the picture of
// the karaoke screen or the camera, joined to the sound at the end. When the song stops the file is
// filed in the recordings view.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>

#include "engines/audio/SoundCapture.h"
#include "engines/audio/SoundManager.h"
#include "engines/audio/StreamingSound.h"
#include "engines/capture/CameraDevices.h"
#include "engines/midi/AudioManager.h"
#include "engines/capture/FrameGrabber.h"
#include "engines/encode/BladeEnc.h"
#include "library/recording/RecordingView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/media/RecordingMix.h"
#include "mainframe/media/VideoRecording.h"
#include "browser/list/DirListView.h"
#include "browser/list/DirListing.h"
#include "browser/views/DirectoryView.h"
#include "mainframe/playback/MediaSource.h"
#include "shell/CommandRunner.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/RecRedirector.h"
#include "screen/d3d/DrawScreen.h"

void CMainFrame::EnsureMediaViews()
{
    if (m_pDirectoryView)
        WireBrowserMedia(m_pDirectoryView->List());
}

bool CMainFrame::RecordSwitch() const
{
    return m_pRecordingView && m_pRecordingView->m_bRecord;
}

int CMainFrame::RecordMode() const
{
    return m_pRecordingView ? m_pRecordingView->m_nRecordMode : 0;
}

namespace {

// The format of what a song plays: its sound's, or the synthesiser's for a MIDI song.
const WAVEFORMATEX* PlayedFormat(const CMediaSource* pSource)
{
    if (pSource->m_pSound)
        return pSource->m_pSound->GetSource()->GetFormat();
    static const WAVEFORMATEX synth = [] {
        WAVEFORMATEX wfx{};
        wfx.wFormatTag = 1;
        wfx.nChannels = 2;
        wfx.nSamplesPerSec = platform::kSynthSampleRate;
        wfx.wBitsPerSample = 16;
        wfx.nBlockAlign = 4;
        wfx.nAvgBytesPerSec = platform::kSynthSampleRate * 4;
        return wfx;
    }();
    return pSource->m_pMidiSong ? &synth : nullptr;
}

}  // namespace

void CMainFrame::PrepareRecording(CMediaSource* pSource, const QString& strTitle, const QString& strArtist,
                                  const QString& strSinger)
{
    if (!RecordSwitch() || !PlayedFormat(pSource))
        return;
    // A recording played back is not recorded again.
    const QString strRecords = QDir::cleanPath(CRecordingView::RecordFolder());
    if (QDir::cleanPath(QFileInfo(pSource->m_strAudioFile).absoluteFilePath()).startsWith(strRecords + u'/'))
        return;
    const WAVEFORMATEX* pwfx = PlayedFormat(pSource);
    auto pEncoder = std::make_unique<CBladeEnc>();
    if (!pEncoder->LoadEncoder()) {
        PrintMessage("Recording : no MP3 encoder, the song plays without recording\n");
        return;
    }
    // The file gets its listed name now; the temporary folder keeps it until the song stops.
    const QString strFolder = GetSystemDriveAppPath(QStringLiteral("Temp"));
    QDir().mkpath(strFolder);
    const QString strName = m_pRecordingView->BuildRecordFileName(QStringLiteral(".mp3"), strTitle, strArtist,
                                                                  strSinger);
    const QString strPath = QDir(strFolder).filePath(strName);
    QString strFinal;
    if (pEncoder->Open(2, static_cast<int>(pwfx->nSamplesPerSec), 128, &strPath, &strFinal) != 1) {
        PrintMessage("Recording : the encoder refused %s\n", qUtf8Printable(strPath));
        return;
    }
    pSource->m_strRecordFile = strFinal;
    pSource->m_strRecordLine = QStringList{strSinger, strTitle, strArtist}.join(u'|');
    pSource->m_pRecorder = pEncoder.release();
    PrintMessage("Recording : %s\n", qUtf8Printable(strFinal));
    // With the capture tool, modes 1 and 2 record the karaoke screen or the camera beside the sound.
    if (m_pRecordingView->m_bCaptureTool && RecordMode() >= 1)
        PrepareVideoRecording(strTitle, strArtist, strSinger);
}

void CMainFrame::PrepareVideoRecording(const QString& strTitle, const QString& strArtist, const QString& strSinger)
{
    m_recorder.ClearVideoPlan();
    QStringList arrInput;
    QString strWhy;
    if (RecordMode() == 1) {
        const QRect region = m_pDrawScreen ? m_pDrawScreen->frameGeometry() : QRect();
        arrInput = videorec::ScreenInput(region, &strWhy);
    } else {
        // The chosen camera's entry begins with its number in the system's camera list.
        CameraDevice camera;
        if (m_devices.HasWebcam() && FindWebcamFilter(m_devices.ChosenWebcam(), &camera))
            arrInput = videorec::CameraInput(camera);
        else
            strWhy = QStringLiteral("there is no camera");
    }
    if (arrInput.isEmpty()) {
        PrintMessage("Recording : no picture is recorded (%s); the sound is recorded alone\n", qUtf8Printable(strWhy));
        return;
    }
    const bool bMp4 = m_pRecordingView->m_bEnableMp4;
    const QString strName = m_pRecordingView->BuildRecordFileName(CFrameRecorder::VideoExtension(bMp4), strTitle,
                                                                  strArtist, strSinger);
    m_recorder.PlanVideo(arrInput, bMp4, m_pRecordingView->m_fCutoffSeconds,
                         GetSystemDriveAppPath(QStringLiteral("Temp")), strName);
}

QString CMainFrame::FinishVideoRecording(const QString& strSound)
{
    return m_recorder.FinishVideo(strSound);
}

HRESULT CMainFrame::StartRecording(CMediaSource* pHead)
{
    m_recorder.CloseCapture();
    if (!pHead->m_pRecorder || !PlayedFormat(pHead) || !m_pSoundManager)
        return S_OK;
    const WAVEFORMATEX* pwfx = PlayedFormat(pHead);
    const DWORD dwNotify = std::max<DWORD>(pwfx->nBlockAlign,
                                           pwfx->nAvgBytesPerSec / 4 / pwfx->nBlockAlign * pwfx->nBlockAlign);
    const HRESULT hr = m_recorder.StartCapture(*m_pSoundManager, pwfx, dwNotify,
                                               [this] { m_mediaQueue.SetDecodeEvent(CFrameEvents::kEncode); });
    if (FAILED(hr))
        return hr;
    // The music tapped before the microphone started is not part of the performance.
    if (pHead->m_pSound) {
        if (CPcmRing* pTap = pHead->m_pSound->GetSource()->GetTapRing())
            pTap->Reset();
    } else if (m_pAudioManager) {
        m_recorder.TapSynthesiser(*m_pAudioManager, 16 * dwNotify);
    }
    m_recorder.BeginRecording(pwfx->nAvgBytesPerSec);
    m_recorder.StartVideo();
    return S_OK;
}

void CMainFrame::StopRecordingCapture()
{
    std::lock_guard lock(m_mediaQueue.Lock());
    m_recorder.StopCapture();
}

void CMainFrame::ResumeRecordingCapture()
{
    std::lock_guard lock(m_mediaQueue.Lock());
    m_recorder.ResumeCapture();
}

bool CMainFrame::StopCaptureForSeek()
{
    std::lock_guard lock(m_mediaQueue.Lock());
    return m_recorder.StopCaptureForSeek();
}

void CMainFrame::RestartCaptureAfterSeek()
{
    std::lock_guard lock(m_mediaQueue.Lock());
    m_recorder.RestartCaptureAfterSeek();
}

void CMainFrame::EncodeRecording(CMediaSource* pHead, bool bDrain)
{
    if ((!m_recorder.IsRecording() && !bDrain) || !pHead || !pHead->m_pRecorder || !PlayedFormat(pHead) ||
        !m_recorder.Capture())
        return;
    CPcmRing* pMusic = pHead->m_pSound ? pHead->m_pSound->GetSource()->GetTapRing() : m_recorder.SynthesiserTap();
    // The performance is the voice with the music in every mode but the microphone alone.
    m_recorder.Encode(*pHead->m_pRecorder, pMusic, RecordMode() >= 1);
}

void CMainFrame::FinishRecording(CMediaSource* pHead)
{
    if (!pHead || !pHead->m_pRecorder)
        return;
    {
        std::lock_guard lock(m_mediaQueue.Lock());
        EncodeRecording(pHead, true);
        m_recorder.EndCapture(m_pAudioManager.get());
        pHead->m_pRecorder->Close();
        delete pHead->m_pRecorder;
        pHead->m_pRecorder = nullptr;
    }
    const QString strFile = FinishVideoRecording(pHead->m_strRecordFile);
    pHead->m_strRecordFile.clear();
    const QString strLine = pHead->m_strItemText.isEmpty() ? pHead->m_strRecordLine : pHead->m_strItemText;
    if (!m_pRecordingView || !m_pRecordingView->StoreRecording(strFile, strLine))
        PrintMessage("Recording : %s was not filed\n", qUtf8Printable(strFile));
}
