/*
 * Records a sung performance around one microphone capture: StartCapture opens it, BeginRecording
 * sizes the blocks and raises the flag, Encode drains the microphone's ring into the MP3 encoder,
 * and EndCapture closes it. The picture runs beside this as a separate ffmpeg process, from
 * PlanVideo through StartVideo to FinishVideo, which needs the closed sound file. Without a
 * capture, stopping, resuming, seeking and encoding do nothing. The class takes no lock itself;
 * CMainFrame holds the media queue's lock when it encodes, pauses or seeks.
 */
#include "mainframe/media/FrameRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include "engines/audio/PcmRing.h"
#include "engines/audio/SoundCapture.h"
#include "engines/audio/SoundManager.h"
#include "engines/capture/FrameGrabber.h"
#include "engines/encode/BladeEnc.h"
#include "engines/midi/AudioManager.h"
#include "mainframe/media/RecordingMix.h"
#include "mainframe/media/VideoRecording.h"
#include "shell/CommandRunner.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/RecRedirector.h"

// Defaulted here rather than in the header because the unique_ptr members need the complete types
// that only this file includes.
CFrameRecorder::CFrameRecorder() = default;
CFrameRecorder::~CFrameRecorder() = default;

HRESULT CFrameRecorder::StartCapture(CSoundManager& sound, const WAVEFORMATEX* pwfx, DWORD dwNotify,
                                     std::function<void()> fnNotify)
{
    HRESULT hr = sound.CreateCaptureBuffer(&m_pCapture, pwfx, dwNotify, std::move(fnNotify));
    // A success code without a capture object counts as a failure too and becomes E_FAIL, so the
    // caller's FAILED test catches it.
    if (FAILED(hr) || !m_pCapture) {
        PrintMessage("Recording : no microphone (%x)\n", static_cast<unsigned>(hr));
        m_pCapture.reset();
        return FAILED(hr) ? hr : E_FAIL;
    }
    if (FAILED(hr = m_pCapture->Start())) {
        m_pCapture.reset();
        return hr;
    }
    return S_OK;
}

void CFrameRecorder::CloseCapture()
{
    m_pCapture.reset();
}

void CFrameRecorder::TapSynthesiser(CAudioManager& audio, DWORD nBytes)
{
    m_pMidiTap = std::make_unique<CPcmRing>(nBytes);
    CPcmRing* pRing = m_pMidiTap.get();
    // The callback holds a bare pointer to the ring, so the tap has to come off before the ring is
    // destroyed; EndCapture keeps that order.
    audio.SetSoundTap([pRing](const BYTE* p, DWORD n) { pRing->Write(n, p); });
}

void CFrameRecorder::BeginRecording(DWORD nBytesPerSecond)
{
    // Encode takes the 4 extra bytes off again, so it relies on this call: 176400 bytes a second
    // give vectors of 44104 bytes and reads of at most 44100.
    m_recordMusic.assign(nBytesPerSecond / 4 + 4, 0);
    m_recordVoice.assign(nBytesPerSecond / 4 + 4, 0);
    m_bRecording = 1;
}

void CFrameRecorder::StopCapture()
{
    m_bRecording = 0;
    if (m_pCapture)
        m_pCapture->Stop();
}

void CFrameRecorder::ResumeCapture()
{
    // The flag goes up only after a successful start; after a failed one it stays as StopCapture
    // left it.
    if (m_pCapture && SUCCEEDED(m_pCapture->Start()))
        m_bRecording = 1;
}

bool CFrameRecorder::StopCaptureForSeek()
{
    if (!m_pCapture)
        return false;
    m_pCapture->Stop();
    m_bRecording = 0;
    return true;
}

void CFrameRecorder::RestartCaptureAfterSeek()
{
    if (!m_pCapture)
        return;
    // Neither the ring nor the part of a block the stop left in the buffer goes into the recording.
    m_pCapture->GetRing()->Reset();
    m_pCapture->DiscardUnread();
    if (SUCCEEDED(m_pCapture->Start()))
        m_bRecording = 1;
    else
        PrintMessage("Recording : the microphone did not start again after the seek\n");
}

void CFrameRecorder::Encode(CBladeEnc& encoder, CPcmRing* pMusic, bool bMix)
{
    if (!m_pCapture)
        return;
    m_pCapture->ReadCaptured();
    CPcmRing* pVoice = m_pCapture->GetRing();
    const DWORD nQuarter = static_cast<DWORD>(m_recordVoice.size()) - 4;
    for (;;) {
        DWORD nVoice = 0;
        if (FAILED(pVoice->Read(m_recordVoice.data(), nQuarter, &nVoice)) || nVoice == 0)
            break;
        // Keeps whole groups of 4 bytes, one 16-bit stereo frame: 1002 bytes become 1000.
        nVoice &= ~3u;
        if (bMix) {
            DWORD nMusic = 0;
            if (!pMusic || FAILED(pMusic->Read(m_recordMusic.data(), nVoice, &nMusic)))
                nMusic = 0;
            // The voice sets the block's length. With 44100 bytes of voice and 40000 of music, the
            // last 4100 are zeroed, so no music from an earlier block is mixed in again.
            std::fill(m_recordMusic.begin() + nMusic, m_recordMusic.begin() + nVoice, 0);
            MixMusicAndVoice(reinterpret_cast<int16_t*>(m_recordMusic.data()),
                             reinterpret_cast<const int16_t*>(m_recordVoice.data()), nVoice / 2);
            encoder.WritePcm(m_recordMusic.data(), nVoice);
        } else {
            encoder.WritePcm(m_recordVoice.data(), nVoice);
        }
        encoder.EncodeAvailable();
    }
}

void CFrameRecorder::EndCapture(CAudioManager* pAudio)
{
    m_pCapture.reset();
    if (m_pMidiTap && pAudio)
        pAudio->SetSoundTap({});
    m_pMidiTap.reset();
}

QString CFrameRecorder::VideoExtension(bool bMp4)
{
    return bMp4 ? QStringLiteral(".mp4") : QStringLiteral(".avi");
}

void CFrameRecorder::PlanVideo(const QStringList& arrInput, bool bMp4, double fCutoffSeconds, const QString& strFolder,
                               const QString& strName)
{
    m_bVideoMp4 = bMp4;
    const QDir folder(strFolder);
    m_strVideoTarget = folder.filePath(strName);
    // The picture gets its own name because the join reads it while writing the target: "a.b.mp4"
    // gives "a.b.picture.mp4".
    m_strVideoPicture = folder.filePath(QFileInfo(m_strVideoTarget).completeBaseName() + QStringLiteral(".picture") +
                                        VideoExtension(bMp4));
    m_arrVideoArgs = videorec::RecordArgs(arrInput, m_bVideoMp4, fCutoffSeconds, m_strVideoPicture);
}

void CFrameRecorder::StartVideo()
{
    if (m_arrVideoArgs.isEmpty())
        return;
    m_pVideoRecorder = std::make_unique<CRecRedirector>();
    if (!m_pVideoRecorder->Open(GetScreenRecorderFfmpegPath(QStringLiteral("ffmpeg")), m_arrVideoArgs)) {
        PrintMessage("Recording : the picture recorder did not start; the sound is recorded alone\n");
        m_pVideoRecorder.reset();
    }
}

QString CFrameRecorder::FinishVideo(const QString& strSound)
{
    // An empty list means no plan, so the next song cannot start a recorder with this song's
    // arguments.
    m_arrVideoArgs.clear();
    if (!m_pVideoRecorder)
        return strSound;
    // ffmpeg ends its file when it reads "q".
    m_pVideoRecorder->Printf("q");
    QElapsedTimer wait;
    wait.start();
    // Waits at most ten seconds for ffmpeg to complete its file, so a hung process cannot block
    // the end of the song for good.
    while (m_pVideoRecorder->IsRunning() && wait.elapsed() < 10000)
        QThread::msleep(20);
    m_pVideoRecorder.reset();
    const QString strFfmpeg = GetScreenRecorderFfmpegPath(QStringLiteral("ffmpeg"));
    // An old file of this name would pass the size test below even if the join failed.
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

void CFrameRecorder::SetCamera(std::unique_ptr<CFrameGrabber> pCamera)
{
    m_pCamera = std::move(pCamera);
}

void CFrameRecorder::CloseCamera()
{
    m_pCamera.reset();
}
