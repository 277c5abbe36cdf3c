#pragma once
// A performance's recording as the frame keeps it while a song plays: the microphone's capture and
// the blocks it is mixed in, the synthesiser's tap of a MIDI song, the picture recorder's arguments,
// run and files, the singer camera's grabber and the recording flag the screen and the panel show.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "platform/WinTypes.h"

class CAudioManager;
class CBladeEnc;
class CFrameGrabber;
class CPcmRing;
class CRecRedirector;
class CSoundCapture;
class CSoundManager;
struct WAVEFORMATEX;

class CFrameRecorder {
public:
    CFrameRecorder();
    ~CFrameRecorder();
    // The microphone is being recorded now (the screen's "(R)", the panel's record lamp).
    bool IsRecording() const { return m_bRecording != 0; }
    void SetRecording(bool bRecording) { m_bRecording = bRecording ? 1 : 0; }
    CSoundCapture* Capture() const { return m_pCapture.get(); }

    // The microphone in the played format, started; fnNotify is called at the end of each block. A
    // microphone that is missing or does not start is logged and not kept.
    HRESULT StartCapture(CSoundManager& sound, const WAVEFORMATEX* pwfx, DWORD dwNotify,
                         std::function<void()> fnNotify);
    void CloseCapture();
    // A MIDI song's synthesiser sound into a ring of its own (a sound song has its own tap).
    void TapSynthesiser(CAudioManager& audio, DWORD nBytes);
    CPcmRing* SynthesiserTap() const { return m_pMidiTap.get(); }
    // The blocks of a quarter second of the format; the recording is on from here.
    void BeginRecording(DWORD nBytesPerSecond);
    // The microphone stops (the recording is off) and starts again (on when it did).
    void StopCapture();
    void ResumeCapture();
    // A seek: true when there was a microphone to stop. What was sung before the seek belongs to the
    // old position and is left out of the restart.
    bool StopCaptureForSeek();
    void RestartCaptureAfterSeek();
    // Every quarter second the microphone gave goes into the encoder, mixed with as much of the music
    // (bMix) as the music ring has (silence for the rest).
    void Encode(CBladeEnc& encoder, CPcmRing* pMusic, bool bMix);
    // The microphone and the synthesiser's tap closed at the song's end.
    void EndCapture(CAudioManager* pAudio);

    // The picture recorder's ffmpeg arguments for the inputs: the target file (named with the
    // extension) and the picture file beside it in the folder.
    static QString VideoExtension(bool bMp4);
    void PlanVideo(const QStringList& arrInput, bool bMp4, double fCutoffSeconds, const QString& strFolder,
                   const QString& strName);
    void ClearVideoPlan() { m_arrVideoArgs.clear(); }
    // Starts the planned picture recorder; without it the sound is recorded alone.
    void StartVideo();
    // Ends the picture recorder and joins the picture to the sound: the joined file, else the sound's.
    QString FinishVideo(const QString& strSound);

    CFrameGrabber* Camera() const { return m_pCamera.get(); }
    void SetCamera(std::unique_ptr<CFrameGrabber> pCamera);
    void CloseCamera();

private:
    std::atomic<int> m_bRecording{0};
    std::unique_ptr<CSoundCapture> m_pCapture;
    std::vector<BYTE> m_recordMusic, m_recordVoice;
    std::unique_ptr<CPcmRing> m_pMidiTap;
    QStringList m_arrVideoArgs;
    std::unique_ptr<CRecRedirector> m_pVideoRecorder;
    QString m_strVideoPicture, m_strVideoTarget;
    bool m_bVideoMp4 = false;
    std::unique_ptr<CFrameGrabber> m_pCamera;
};
