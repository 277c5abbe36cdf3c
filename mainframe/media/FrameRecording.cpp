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
    m_arrVideoArgs.clear();
    QStringList arrInput;
    QString strWhy;
    if (RecordMode() == 1) {
        const QRect region = m_pDrawScreen ? m_pDrawScreen->frameGeometry() : QRect();
        arrInput = videorec::ScreenInput(region, &strWhy);
    } else {
        // The chosen camera's entry begins with its number in the system's camera list.
        CameraDevice camera;
        if (!m_arrWebcams.isEmpty() &&
            FindWebcamFilter(m_arrWebcams.value(m_nWebcamDriverIndex, m_arrWebcams.first()).section(u' ', 0, 0).toInt(),
                             &camera))
            arrInput = videorec::CameraInput(camera);
        else
            strWhy = QStringLiteral("there is no camera");
    }
    if (arrInput.isEmpty()) {
        PrintMessage("Recording : no picture is recorded (%s); the sound is recorded alone\n", qUtf8Printable(strWhy));
        return;
    }
    m_bVideoMp4 = m_pRecordingView->m_bEnableMp4;
    const QString strExt = m_bVideoMp4 ? QStringLiteral(".mp4") : QStringLiteral(".avi");
    const QDir temp(GetSystemDriveAppPath(QStringLiteral("Temp")));
    m_strVideoTarget = temp.filePath(m_pRecordingView->BuildRecordFileName(strExt, strTitle, strArtist, strSinger));
    m_strVideoPicture = temp.filePath(QFileInfo(m_strVideoTarget).completeBaseName() + QStringLiteral(".picture") +
                                      strExt);
    m_arrVideoArgs = videorec::RecordArgs(arrInput, m_bVideoMp4, m_pRecordingView->m_fCutoffSeconds, m_strVideoPicture);
}

QString CMainFrame::FinishVideoRecording(const QString& strSound)
{
    m_arrVideoArgs.clear();
    if (!m_pVideoRecorder)
        return strSound;
    // ffmpeg ends its file when it reads "q".
    m_pVideoRecorder->Printf("q");
    QElapsedTimer wait;
    wait.start();
    while (m_pVideoRecorder->IsRunning() && wait.elapsed() < 10000)
        QThread::msleep(20);
    m_pVideoRecorder.reset();
    const QString strFfmpeg = GetScreenRecorderFfmpegPath(QStringLiteral("ffmpeg"));
    QFile::remove(m_strVideoTarget);
    const QString strOut =
        RunCommandCapture(strFfmpeg, videorec::JoinArgs(m_strVideoPicture, strSound, m_bVideoMp4, m_strVideoTarget),
                          QString(), 120000);
    QFile::remove(m_strVideoPicture);
    if (QFileInfo(m_strVideoTarget).size() <= 0) {
        PrintMessage("Recording : the picture and the sound were not joined (%s); the sound is kept\n",
                     qUtf8Printable(strOut.trimmed()));
        return strSound;
    }
    QFile::remove(strSound);
    return m_strVideoTarget;
}

HRESULT CMainFrame::StartRecording(CMediaSource* pHead)
{
    m_pCapture.reset();
    if (!pHead->m_pRecorder || !PlayedFormat(pHead) || !m_pSoundManager)
        return S_OK;
    const WAVEFORMATEX* pwfx = PlayedFormat(pHead);
    const DWORD dwNotify = std::max<DWORD>(pwfx->nBlockAlign,
                                           pwfx->nAvgBytesPerSec / 4 / pwfx->nBlockAlign * pwfx->nBlockAlign);
    HRESULT hr = m_pSoundManager->CreateCaptureBuffer(&m_pCapture, pwfx, dwNotify,
                                                      [this] { m_mediaQueue.SetDecodeEvent(CFrameEvents::kEncode); });
    if (FAILED(hr) || !m_pCapture) {
        PrintMessage("Recording : no microphone (%x)\n", static_cast<unsigned>(hr));
        m_pCapture.reset();
        return FAILED(hr) ? hr : E_FAIL;
    }
    if (FAILED(hr = m_pCapture->Start())) {
        m_pCapture.reset();
        return hr;
    }
    // The music tapped before the microphone started is not part of the performance.
    if (pHead->m_pSound) {
        if (CPcmRing* pTap = pHead->m_pSound->GetSource()->GetTapRing())
            pTap->Reset();
    } else if (m_pAudioManager) {
        m_pMidiTap = std::make_unique<CPcmRing>(16 * dwNotify);
        CPcmRing* pRing = m_pMidiTap.get();
        m_pAudioManager->SetSoundTap([pRing](const BYTE* p, DWORD n) { pRing->Write(n, p); });
    }
    m_recordMusic.assign(pwfx->nAvgBytesPerSec / 4 + 4, 0);
    m_recordVoice.assign(pwfx->nAvgBytesPerSec / 4 + 4, 0);
    m_bRecording = 1;
    if (!m_arrVideoArgs.isEmpty()) {
        m_pVideoRecorder = std::make_unique<CRecRedirector>();
        if (!m_pVideoRecorder->Open(GetScreenRecorderFfmpegPath(QStringLiteral("ffmpeg")), m_arrVideoArgs)) {
            PrintMessage("Recording : the picture recorder did not start; the sound is recorded alone\n");
            m_pVideoRecorder.reset();
        }
    }
    return S_OK;
}

void CMainFrame::StopRecordingCapture()
{
    std::lock_guard lock(m_mediaQueue.Lock());
    m_bRecording = 0;
    if (m_pCapture)
        m_pCapture->Stop();
}

void CMainFrame::ResumeRecordingCapture()
{
    std::lock_guard lock(m_mediaQueue.Lock());
    if (m_pCapture && SUCCEEDED(m_pCapture->Start()))
        m_bRecording = 1;
}

bool CMainFrame::StopCaptureForSeek()
{
    std::lock_guard lock(m_mediaQueue.Lock());
    if (!m_pCapture)
        return false;
    m_pCapture->Stop();
    m_bRecording = 0;
    return true;
}

void CMainFrame::RestartCaptureAfterSeek()
{
    std::lock_guard lock(m_mediaQueue.Lock());
    if (!m_pCapture)
        return;
    // What was sung before the seek belongs to the old position: neither the ring nor the part of a
    // block the stop left in the buffer goes into the recording of the new one.
    m_pCapture->GetRing()->Reset();
    m_pCapture->DiscardUnread();
    if (SUCCEEDED(m_pCapture->Start()))
        m_bRecording = 1;
    else
        PrintMessage("Recording : the microphone did not start again after the seek\n");
}

void CMainFrame::EncodeRecording(CMediaSource* pHead, bool bDrain)
{
    if ((!m_bRecording && !bDrain) || !pHead || !pHead->m_pRecorder || !PlayedFormat(pHead) || !m_pCapture)
        return;
    m_pCapture->ReadCaptured();
    CPcmRing* pVoice = m_pCapture->GetRing();
    CPcmRing* pMusic = pHead->m_pSound ? pHead->m_pSound->GetSource()->GetTapRing() : m_pMidiTap.get();
    const DWORD nQuarter = static_cast<DWORD>(m_recordVoice.size()) - 4;
    // Every quarter second the microphone gave goes out; the music fills the same length.
    for (;;) {
        DWORD nVoice = 0;
        if (FAILED(pVoice->Read(m_recordVoice.data(), nQuarter, &nVoice)) || nVoice == 0)
            break;
        nVoice &= ~3u;
        // The performance: the voice with the music (every mode but the microphone alone).
        if (RecordMode() >= 1) {
            DWORD nMusic = 0;
            if (!pMusic || FAILED(pMusic->Read(m_recordMusic.data(), nVoice, &nMusic)))
                nMusic = 0;
            std::fill(m_recordMusic.begin() + nMusic, m_recordMusic.begin() + nVoice, 0);
            MixMusicAndVoice(reinterpret_cast<int16_t*>(m_recordMusic.data()),
                             reinterpret_cast<const int16_t*>(m_recordVoice.data()), nVoice / 2);
            pHead->m_pRecorder->WritePcm(m_recordMusic.data(), nVoice);
        } else {
            pHead->m_pRecorder->WritePcm(m_recordVoice.data(), nVoice);
        }
        pHead->m_pRecorder->EncodeAvailable();
    }
}

void CMainFrame::FinishRecording(CMediaSource* pHead)
{
    if (!pHead || !pHead->m_pRecorder)
        return;
    {
        std::lock_guard lock(m_mediaQueue.Lock());
        EncodeRecording(pHead, true);
        m_pCapture.reset();
        if (m_pMidiTap && m_pAudioManager)
            m_pAudioManager->SetSoundTap({});
        m_pMidiTap.reset();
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
