// The loops that keep a playing song moving: the 10 ms sound timer tick, the decode-and-render thread
// and the render step; and the play-state update that decides what follows the end of a song.
#include <QHash>
#include <QStatusBar>

#include <chrono>
#include <cmath>

#include "engines/audio/SoundManager.h"
#include "engines/eq/EqualizerDialog.h"
#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "announce/AdvertiseView.h"
#include "library/hosts/BackgroundView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/remote/FrameRemote.h"
#include "score/ScoreCtrl.h"
#include "screen/cdg/TctDecode.h"
#include "settings/panel/PanelView.h"
#include "shell/controls/ColorStatic.h"
#include "shell/Log.h"

void CMainFrame::PostPlayState(int nCode, LPARAM lParam)
{
    PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PLAY_STATE, nCode), lParam);
}

// ---- timer tick ---------------------------------------------------------------------------------------

void CMainFrame::VedoradavaTimerProc(CMainFrame* pFrame)
{
    if (!pFrame->Clock().GetTimerActive())
        return;
    if (!pFrame->m_clock.EnterTick())
        return;
    pFrame->OnVedoradavaTimer();
    pFrame->m_clock.LeaveTick();
}

void CMainFrame::ReportEndOfStream(CMediaSource* pHead, const char* szText)
{
    if (pHead->m_bEndReported)
        return;
    pHead->m_bEndReported = true;
    PostPlayStateText(szText);
}

bool CMainFrame::RefillBuffer(CMediaSource* pHead, DWORD now)
{
    pHead->m_dwLastService = now;
    ApplyPendingSettings(pHead);
    const HRESULT hr = pHead->m_pSound->HandleWaveStreamNotification();
    if (pHead->m_pSound->IsStopped())
        ReportEndOfStream(pHead, "EOS-Staeam");
    if (FAILED(hr)) {
        PrintMessage("ERROR HandleWaveStreamNotification %x\n", static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

void CMainFrame::OnVedoradavaTimer()
{
    const DWORD now = Now();
    std::lock_guard lock(m_mediaQueue.Lock());
    CMediaSource* pHead = m_mediaQueue.HeadLocked();
    if (m_nPlayState != 0 && pHead && pHead->HasPlayer()) {
        if (m_nPlayState == 1) {
            if (pHead->m_pSound) {
                if (now - pHead->m_dwLastService >= m_clock.GetServiceInterval() && !RefillBuffer(pHead, now)) {
                    m_clock.CountTick();
                    return;
                }
                CSoundFile* pFile = pHead->m_pSound->GetSource();
                pHead->m_nPosition = static_cast<DWORD>(std::max<LONGLONG>(0, pFile->GetPosition100ths()));
                if (m_clock.GetTickCount() % 10 == 0)
                    ReportGain(pFile->Processor().Equalizer());
            } else if (CAudioSong* pSong = pHead->m_pMidiSong) {
                ApplyPendingSettings(pHead);
                const int nState = pSong->PlayState();
                if (nState == 1 || nState == 2)
                    pHead->m_nPosition = static_cast<DWORD>(std::max(0, pSong->CurrentMs()) / 10);
                else if (nState == 3)
                    ReportEndOfStream(pHead, "EOS-Audio");
                // The score is drawn on the decode-and-render thread, away from the sound timer.
                if (pHead->HasScorePage())
                    m_mediaQueue.SetDecodeEvent(CFrameEvents::kLyric);
            }
            if (CTctDecode* pDecoder = pHead->m_pCdgDecoder) {
                const uint32_t t = CTctDecode::TimeIndexOf(pHead->m_nPosition,
                                                           static_cast<int>(m_panel.GetSyncOffset()));
                if (pDecoder->Decode(t) != 0) {
                    pDecoder->ClearPlayedCount();
                    SetRenderEvent();
                }
            }
            const int nSecond = static_cast<int>(pHead->m_nPosition / 100);
            if (nSecond != pHead->m_nLastSecond) {
                pHead->m_nLastSecond = nSecond;
                PostPlayState(PLAYSTATE_POSITION, static_cast<LPARAM>(pHead->m_nPosition.load()));
                if (m_song.GetEndSecond() != 0 && m_song.GetEndSecond() < nSecond && !pHead->m_bEndReported) {
                    if (pHead->m_pSound)
                        pHead->m_pSound->Stop();
                    else if (pHead->m_pMidiSong)
                        pHead->m_pMidiSong->Stop();
                    ReportEndOfStream(pHead, "EOS-Time");
                }
            }
        }
        if (pHead->m_bFading) {
            if (pHead->m_dwFadeStart == 0)
                pHead->m_dwFadeStart = now;
            bool bChanged = false;
            const float fLength = static_cast<float>(std::max<DWORD>(1, pHead->m_dwFadeLength));
            if (pHead->m_nFadeDirection == 1) {
                const float v = static_cast<float>(now - pHead->m_dwFadeStart) / fLength;
                if (pHead->m_fFadeLevel < v && now - pHead->m_dwLastFadeStep > 29) {
                    pHead->m_dwLastFadeStep = now;
                    pHead->m_fFadeLevel = v;
                    bChanged = true;
                }
                if (pHead->m_fFadeLevel >= 1.0f) {
                    pHead->m_fFadeLevel = 1.0f;
                    pHead->m_dwFadeStart = 0;
                    pHead->m_bFading = 0;
                    bChanged = true;
                }
            } else {
                if (pHead->m_pSound && m_nPlayState != 1 &&
                    now - pHead->m_dwLastService >= m_clock.GetServiceInterval() && !RefillBuffer(pHead, now)) {
                    m_clock.CountTick();
                    return;
                }
                const float v = (fLength - static_cast<float>(now - pHead->m_dwFadeStart)) / fLength;
                if (pHead->m_fFadeLevel > v && now - pHead->m_dwLastFadeStep > 29) {
                    pHead->m_dwLastFadeStep = now;
                    pHead->m_fFadeLevel = v;
                    bChanged = true;
                }
                if (pHead->m_fFadeLevel < 0.001f) {
                    pHead->m_fFadeLevel = 0.0f;
                    pHead->m_dwFadeStart = 0;
                    pHead->m_bFading = 0;
                    bChanged = true;
                }
            }
            if (bChanged)
                ApplyVolume(pHead);
        }
    }
    m_clock.CountTick();
    // Nothing open, nothing to refill: no 10 ms wake-ups until a song is opened (AppendMediaSource wakes
    // it; the second is only a backstop).
    if (m_mediaQueue.IsEmptyLocked())
        m_vedoradavaTimer.Rest(1000);
}

void CMainFrame::ReportGain(const CEqualizerUnit& unit)
{
    // Switching the automatic gain off puts its level back to 0 dB, and the display follows.
    const float fGain = unit.IsAutoGainEnabled() ? unit.GetGainLevelDb() : 0.0f;
    if (!m_panel.TakeGainChange(fGain))
        return;
    // In tenths of a decibel, the display's last figure.
    PostPlayState(PLAYSTATE_GAIN, static_cast<LPARAM>(std::trunc(fGain * 10.0f)));
}

void CMainFrame::ApplyPendingSettings(CMediaSource* pHead)
{
    if (CStreamingSound* pSound = pHead->m_pSound) {
        CSoundFile* pFile = pSound->GetSource();
        const int nSeek = pHead->m_nPendingSeekSecond.exchange(-1);
        if (nSeek >= 0) {
            platform::AudioBuffer* pBuffer = pSound->GetBuffer(0);
            const bool bCapturing = StopCaptureForSeek();
            pSound->Stop();
            pSound->Reset();
            pFile->SetStartSecond(nSeek);
            pFile->SeekToSecond(0);
            StartFadeIn(pHead, m_nSlowFade ? 4500 : 1500, 0.0f);
            pSound->FillBufferWithSound(pBuffer);
            pBuffer->SetVolume(platform::kAudioVolumeMin);
            pSound->Play(0, DSBPLAY_LOOPING);
            if (bCapturing)
                RestartCaptureAfterSeek();
            pHead->m_bEndReported = false;
            if (m_nPlayState != 0)
                m_nPlayState = 1;
            if (pHead->m_pCdgDecoder)
                pHead->m_pCdgDecoder->Rewind();
            SetRenderEvent();
        }
        if (m_panel.TakeVolumePending())
            ApplyVolume(pHead);
        m_panel.ApplyPendingDsp(pFile->Processor());
    } else if (CAudioSong* pSong = pHead->m_pMidiSong) {
        if (m_panel.TakeMidiKeyPending())
            pSong->SetKeyShift(static_cast<float>(m_panel.GetPitchSteps()));
    }
}

void CMainFrame::ApplyVolume(CMediaSource* pHead)
{
    if (!pHead->m_pSound || !pHead->m_pSound->GetBuffer(0))
        return;
    const double v = m_panel.GetPlayingVolume() / 100.0;
    const double x = std::clamp(v * pHead->m_fFadeLevel, 0.0, 1.0);
    const double mb = std::trunc(std::log10((1 - 1e-10) * x + 1e-10) * 10 * 100);
    pHead->m_pSound->GetBuffer(0)->SetVolume(static_cast<LONG>(std::clamp(mb, -10000.0, 0.0)));
}

// ---- decode-and-render thread ----------------------------------------------------------------------------

void CMainFrame::DecodeAndRender()
{
    for (;;) {
        const unsigned nBits = m_mediaQueue.WaitDecodeEvent();
        if (nBits & CFrameEvents::kQuit) {
            PrintMessage("DecodeAndRender : WM_QUIT\n");
            return;
        }
        std::lock_guard lock(m_mediaQueue.Lock());
        CMediaSource* pHead = m_mediaQueue.HeadLocked();
        if (nBits & CFrameEvents::kLyric)
            UpdateScore(pHead);
        if (nBits & CFrameEvents::kEncode)
            EncodeRecording(pHead);
        if (!(nBits & CFrameEvents::kDecode))
            continue;
        if (!pHead || !pHead->m_pSound)
            continue;
        CSoundFile* pFile = pHead->m_pSound->GetSource();
        const DWORD b = pFile->GetFormat() ? pFile->GetFormat()->nAvgBytesPerSec : 0;
        if (b == 0)
            continue;
        if (pFile->IsDecoding()) {
            pFile->Pump();
            const int nDecoded = static_cast<int>(static_cast<LONGLONG>(pFile->GetWritePosition()) * 100 / b);
            if (nDecoded != pHead->m_nLastLoadPercent) {
                pHead->m_nLastLoadPercent = nDecoded;
                PostPlayState(PLAYSTATE_DECODED, nDecoded);
            }
        } else if (pHead->m_nLastLoadPercent != -1) {
            PostPlayState(PLAYSTATE_DECODED, static_cast<LPARAM>(static_cast<LONGLONG>(pFile->GetSize()) * 100 / b));
            pHead->m_nLastLoadPercent = -1;
        }
        if (m_bSourceDecoding && pFile->IsDecoding())
            pFile->PollCompletion();
    }
}

int CMainFrame::UpdateScore(CMediaSource* pHead)
{
    if (m_nPlayState != 1 || !pHead || !pHead->HasScorePage())
        return 0;
    CScoreCtrl* pScore = pHead->m_pScore;
    if (pScore->RunState() != 1 && pScore->RunState() != 2)
        return 0;
    int nTick = 0;
    unsigned nTime = pHead->m_nPosition;
    if (CAudioSong* pSong = pHead->m_pMidiSong) {
        // The score counts 48 steps to the quarter note.
        const int nPpq = std::max(1, pSong->Clock()->PPQ());
        nTick = static_cast<int>(static_cast<long long>(std::max(0, pSong->CurrentTick())) * 48 / nPpq);
        nTime = static_cast<unsigned>(std::max(0, pSong->CurrentMs()) / 10);
    }
    const int nChanges = pScore->UpdatePosition(nTick, nTime);
    if (nChanges) {
        m_clock.CountScoreUpdate();
        SetRenderEvent();
    }
    return nChanges;
}

// ---- render step --------------------------------------------------------------------------------------

DWORD CMainFrame::RenderFrame(int)
{
    ++m_nRenders;
    if (!m_pScreen || !m_pScreen->IsReady())
        return 0;
    const auto t0 = std::chrono::steady_clock::now();
    CFrameLayers layers;
    layers.nPlayState = m_nPlayState;
    layers.nScreenKind = m_song.GetScreenKind();
    // The head changes only on this thread, so it is read here without the lock.
    if (m_nPlayState != 0 && m_clock.GetRenderEnabled()) {
        if (CMediaSource* pHead = GetHead()) {
            layers.pCdgDecoder = pHead->m_pCdgDecoder;
            if (!pHead->m_pCdgDecoder && pHead->HasScorePage())
                layers.pScore = pHead->m_pScore;
            // Only a layer that holds something shows through; over an empty one the song keeps its colours.
            layers.bCdgTransparent = m_panel.GetBackgroundMode() != 0 && !m_strBackgroundFile.isEmpty();
            layers.nPosition = pHead->m_nPosition;
            FillMediaLayers(layers, pHead);
        }
    }
    m_screenState.m_nPlayState = layers.nPlayState;
    m_screenState.m_nScreenKind = layers.nScreenKind;
    m_screenState.m_nBackgroundMode = m_panel.GetBackgroundMode();
    m_screenState.m_bRenderEnabled = m_clock.GetRenderEnabled() ? TRUE : FALSE;
    m_screenState.m_strStandbyText = m_utilities.GetStandbyTitle();
    {
        std::lock_guard lock(m_mutex);
        m_screenState.m_nSelectedNumber = m_nPromptNumber;
        m_screenState.m_strSongText = m_strPromptText;
        m_screenState.m_bReserveMode = m_bPromptReserve ? TRUE : FALSE;
    }
    UpdateCameraLayer(layers);
    FeedScreenState(layers);
    // An idle screen drawn again from the same state is the same picture: it is drawn only when the
    // state or a render event changed, so a player that waits costs nothing.
    const quint64 nScene = IdleSceneKey(layers);
    const int nEvents = m_nRenderEvents.load();
    if (nScene == 0 || nScene != m_nLastIdleScene || nEvents != m_nLastRenderEvents) {
        m_nLastIdleScene = nScene;
        m_nLastRenderEvents = nEvents;
        m_pScreen->RenderLayers(layers);
    }
    WatchFrameRate(nScene == 0);
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
}

void CMainFrame::WatchFrameRate(bool bMoving)
{
    // Frames per second, for the load display (a frame not drawn again is still the current picture).
    ++m_nFrameCount;
    if (!bMoving)
        m_bFpsSecondStill = true;
    const qint64 msNow = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    if (msNow - m_msFrameCountStart <= 1000)
        return;
    // A device that hangs draws about one frame a second. Only a second in which the screen moved
    // at every step tells: a still screen is drawn again only when it changes, as seldom as that.
    m_nLowFpsSeconds = (m_nFrameCount == 1 && !m_bFpsSecondStill) ? m_nLowFpsSeconds + 1 : 0;
    if (m_nLowFpsSeconds >= 10) {
        m_nLowFpsSeconds = 0;
        if (m_pScreen->IsFrameBlack()) {
            PrintMessage("RenderFrame : 10 s at 1 FPS on a black frame, screen device reset\n");
            m_pScreen->ScheduleDeviceReset();
        }
    }
    m_nFps = m_nFrameCount;
    m_nFrameCount = 0;
    m_bFpsSecondStill = false;
    m_msFrameCountStart = msNow;
}

quint64 CMainFrame::IdleSceneKey(const CFrameLayers& layers)
{
    const ScreenFrameState& s = m_screenState;
    // A CD+G song's picture changes only where its packets say, and each packet that played is a
    // render event: the song's screen is keyed like a still one, with the song's own layers.
    const bool bGraphicsSong = layers.nPlayState != 0 && layers.pCdgDecoder && m_song.GetPlayKind() == 0 &&
                               m_mediaQueue.SizeLocked() == 1 && m_mediaQueue.HeadLocked()->m_pSound;
    // 0: something on the screen moves by itself (a song, a video or camera, a countdown, a blink).
    if ((layers.nPlayState != 0 && !bGraphicsSong) || layers.pScore || layers.pVideo || layers.pCamera ||
        layers.bOutsidePicture || s.m_bPowerPrompt || s.m_bScoreShown || s.m_bNextSingerShown ||
        s.m_nBackgroundMode == 2)
        return 0;
    // Adverts, slides and a list's video change the background on their own clocks.
    if (m_screenExtras.GetBackgroundGrabber() || (m_pAdvertiseView && m_pAdvertiseView->m_bPlaying) ||
        m_song.GetPlayKind() != 0 || (!m_mediaQueue.IsEmptyLocked() && !bGraphicsSong))
        return 0;
    for (const CTextBand& band : s.m_arrTextBands)
        if (band.m_bActive)
            return 0;
    size_t h = qHashMulti(0, s.m_nScreenKind, s.m_nBackgroundMode, s.m_bForeground, s.m_nZoomFilter, s.m_nBackgroundFit,
                          s.m_strCustomBackground, s.m_bRenderEnabled, s.m_bScoreOverlay, s.m_bProgramMode);
    h = qHashMulti(h, s.m_bNonSongPlayback, s.m_bSuppressStandby, s.m_bReserveMode, s.m_bNotice, s.m_strNotice,
                   s.m_nSelectedNumber, s.m_strSongText, s.m_strStandbyText, s.m_nHighlightLine, s.m_bHighlight);
    h = qHashMulti(h, s.m_bCoinMode, s.m_bInsertMoney, s.m_nCredits, s.m_bCreditChanged, s.m_nCoinsPerSong,
                   s.m_dKaraokePrice, s.m_dJukeboxPrice, s.m_bRecording, s.m_nHighestSongNumber, m_strSelectTitle);
    h = qHashRange(s.m_arrQueuedNumbers.begin(), s.m_arrQueuedNumbers.end(), h);
    // The selection prompt and the typed number's form follow the entry kind: the kind stands for them.
    h = qHashMulti(h, m_strBackgroundFile, GetEntryKindCode());
    h = qHashMulti(h, layers.nPlayState, reinterpret_cast<quintptr>(layers.pCdgDecoder), layers.bCdgTransparent,
                   s.m_bForeground);
    return static_cast<quint64>(h) | 1;  // never 0
}

// ---- play-state update ------------------------------------------------------------------------------------

void CMainFrame::UpdatePlayState(int nCode, LPARAM lParam)
{
    std::lock_guard frameLock(m_hFrameMutex);
    QString strText;
    if (nCode == PLAYSTATE_STATE && lParam)
        strText = QString::fromLatin1(StateTextOf(lParam));
    else if (nCode == PLAYSTATE_TITLE)
        if (const QString* p = platform::CurrentPayloadAs<QString>())
            strText = *p;
    if (m_fnPlayStateHook)
        m_fnPlayStateHook(nCode, lParam, strText);

    switch (nCode) {
    case PLAYSTATE_POSITION:
        if (m_song.GetSeekPending() != 0)
            return;
        // A second past the slider's end is no place in the song that is shown: nothing follows it.
        if (IPanelView* pPanel = PanelView(); pPanel && lParam / 100 > pPanel->GetPositionRange())
            return;
        m_listServices.m_nPlayingRemainingSeconds = std::max(0, [&] {
            CMediaSource* pHead = GetHead();
            return pHead ? (pHead->m_nDuration - static_cast<int>(lParam)) / 100 : 0;
        }());
        if (IPanelView* pPanel = PanelView())
            pPanel->ShowPosition(static_cast<int>(lParam / 100));
        OnSongSecond(static_cast<int>(lParam / 100), [&] {
            CMediaSource* pHead = GetHead();
            return pHead ? pHead->m_nDuration / 100 : 0;
        }());
        if (CCompanionMessages* pRemote = EnabledRemoteControl()) {
            pRemote->ShowRemoteTime(static_cast<int>(lParam / 100), 0);
            if (m_pRemote)
                m_pRemote->WebSender().SendWebCommandFormat(QStringLiteral("text"),
                                                            "{ \"type\":\"play\", \"time\": %d }",
                                                            static_cast<int>(lParam / 100));
        }
        SendToTapboard(1006, QString::asprintf("PLAY_TIME:%d", static_cast<int>(lParam / 100)), 3);
        break;
    case PLAYSTATE_DECODED:
        if (IPanelView* pPanel = PanelView())
            pPanel->ShowDecoded(static_cast<int>(lParam / 100));
        break;
    case PLAYSTATE_DURATION:
        if (IPanelView* pPanel = PanelView()) {
            pPanel->SetPositionRange(static_cast<int>(lParam / 100));
            pPanel->ShowPosition(0);
        }
        OnSongLength(static_cast<int>(lParam));
        SendToTapboard(1006,
                       QString::asprintf("PLAY_DURATION:%d,%s", static_cast<int>(lParam / 100),
                                         qUtf8Printable(m_song.GetCurrentSong())),
                       3);
        break;
    case PLAYSTATE_TITLE:
        if (m_nSongsSinceSongError >= 0 && ++m_nSongsSinceSongError >= 2) {
            m_nSongsSinceSongError = -1;
            statusBar()->clearMessage();
        }
        if (IPanelView* pPanel = PanelView())
            pPanel->ShowTitle(strText);
        break;
    case PLAYSTATE_STATE: {
        const QString strWord = strText.section(u'-', 0, 0);
        if (CCompanionMessages* pRemote = EnabledRemoteControl()) {
            pRemote->ShowRemotePlayState(strWord);
            if (m_pRemote)
                m_pRemote->WebSender().SendWebCommand(
                    QStringLiteral("text"), QStringLiteral("{ \"type\":\"play\", \"state\":\"%1\"}").arg(strWord));
        }
        if (IPanelView* pPanel = PanelView()) {
            pPanel->ShowModeText(strWord);
            if (!IsScreenCoveringDesktop())
                pPanel->FocusStateButton(strWord);
        }
        // A song that starts or stops may start or end its recording.
        ShowPanelStates();
        if (strWord.compare(QLatin1String("EOS"), Qt::CaseInsensitive) == 0) {
            // Only the end of the song that is still the head counts: a report that crossed a stop or
            // the start of the next song is late.
            CMediaSource* pHead = GetHead();
            if (pHead && pHead->m_bEndReported && m_nPlayState == 1)
                OnEndOfSong(strText);
        }
        SendToTapboard(1006, QStringLiteral("PLAY_STATE:%1,%2").arg(strWord, m_song.GetCurrentSong()), 3);
        break;
    }
    case PLAYSTATE_GAIN:
        if (m_pEqualizerDialog) {
            const int nTenths = std::abs(static_cast<int>(lParam));
            m_pEqualizerDialog->LevelLabel()->SetText(
                QString::asprintf("%c%d.%d", static_cast<int>(lParam) < 0 ? '-' : '+', nTenths / 10, nTenths % 10));
        }
        break;
    case PLAYSTATE_CONTEST: ShowContestMessage(LOWORD(lParam), HIWORD(lParam)); break;
    default: break;
    }
}

// ---- panel commands of the playback road -------------------------------------------------------------------

void CMainFrame::PlayNextAfterEnd(int nReason)
{
    const int nTries = m_pPlayList ? m_pPlayList->GetItemCount() : 0;
    const bool bAnyNext = m_pPlayList && m_pPlayList->HasNextSong();
    for (int i = 0; i <= nTries; ++i) {
        if (!m_pPlayList || !m_pPlayList->HasNextSong())
            break;
        HRESULT hr = NextSoundFile();
        if (hr == E_ABORT)
            break;
        if (SUCCEEDED(hr))
            hr = PlaySoundFile(0);
        if (SUCCEEDED(hr))
            return;
        // A broken or missing song must not end the evening: the list goes on with the next one.
        PrintMessage("Next song (%d) did not start (%x); going on with the list\n", nReason, static_cast<unsigned>(hr));
    }
    PrintMessage("No next song to play\n");
    // Play takes the song after the last one played, whatever row is selected: say why nothing came
    // (a song that would not open has said so itself).
    if (nReason == 3 && !bAnyNext)
        ShowStatusMessage(
            QStringLiteral("No next song to play: the songs of the list have been played (double-click "
                           "a row to play it)"));
}

void CMainFrame::DispatchPanelCommand(int nCode, LPARAM lParam, const QString& strText)
{
    std::lock_guard frameLock(m_hFrameMutex);
    if (m_bCommandBusy) {
        PrintMessage("KEY PASS %d %x\n", nCode, static_cast<unsigned>(lParam));
        return;
    }
    m_bCommandBusy = true;
    switch (nCode) {
    case panelcmd::OPEN_PLAY:
        // A song opened by its path cuts into the adverts as Play does: their places are kept first.
        if (m_nPlayState == 0 || m_song.GetPlayKind() == 4)
            SaveResumePositions(0);
        if (m_nPlayState != 0)
            StopSoundFile(108, 0);
        if (m_pPlayList && !strText.isEmpty() && m_pPlayList->GetLastPath() == strText)
            if (const _ITEMINFO* pItem = m_pPlayList->ItemAt(m_pPlayList->GetPlayCursor()))
                m_song.SetPendingPlayItem(*pItem);
        if (SUCCEEDED(OpenSoundFile(0, strText, 0)))
            PlaySoundFile(0);
        break;
    case panelcmd::PLAY:
        if (m_nPlayState != 0 && m_song.GetPlayKind() == 2) {
            // The next singer ends the interlude music.
            SaveResumePositions(1);
            if (m_pPlayList && m_pPlayList->HasNextSong()) {
                StopSoundFile(110, 0);
                PlayNextAfterEnd(3);
            }
            break;
        }
        if (m_nPlayState == 0 || m_song.GetPlayKind() == 4)
            SaveResumePositions(0);
        // A background video heard between songs gives way to the singers.
        if (m_nPlayState != 0 && m_song.GetPlayKind() == 4)
            StopSoundFile(203, 0);
        if (m_nPlayState != 0) {
            PlaySoundFile(0);
            break;
        }
        if (m_screenExtras.GetNextSingerState() == 2)
            ShowNextSingers(QStringLiteral("Play-stop"));
        if (m_pPlayList && m_pPlayList->GetItemCount() > 0)
            PlayNextAfterEnd(3);
        else
            PopMediaSource();
        break;
    case panelcmd::PAUSE:
        if (m_song.GetPlayKind() != 2 && m_song.GetPlayKind() != 4)
            PauseSoundFile(1);
        break;
    case panelcmd::NEXT_AFTER_END:
        if (m_nPlayState != 0)
            StopSoundFile(109, 0);
        PlayNextAfterEnd(5);
        break;
    case panelcmd::STOP:
        if (m_song.GetPlayKind() == 4 && m_nPlayState != 0) {
            // An advert stops through its view, which also forgets where to resume it.
            PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PANEL_COMMAND, panelcmd::ADVERT_STOP), 0);
        } else if (m_song.GetPlayKind() != 2) {
            if (m_nPlayState == 0 && m_screenExtras.GetNextSingerState() == 2)
                ShowNextSingers(QStringLiteral("Stop-stop"));
            StopSoundFile(111, 0);
            if (m_pBackgroundView && m_pBackgroundView->m_bInterludeOn)
                PostMessage(WM_USER_THREAD_NOTIFY, NotifyWParam(NOTIFY_PANEL_COMMAND, panelcmd::INTERLUDE_NEXT), 0);
        }
        break;
    case panelcmd::NEXT:
        if (m_song.GetPlayKind() == 2)
            break;
        if (m_nPlayState != 0)
            StopSoundFile(113, 0);
        PlayNextAfterEnd(8);
        break;
    default: DispatchPanelCommandMore(nCode, lParam, strText); break;
    }
    m_bCommandBusy = false;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == TIMER_DELAYED_SEEK) {
        // The fade before a delayed seek or pause has run.
        KillTimer(TIMER_DELAYED_SEEK);
        if (m_song.GetSeekPending() == 0)
            return;
        if (m_song.GetSeekTarget() == -1) {
            PauseSoundFile(0);
        } else {
            m_nSlowFade = m_song.GetSeekPending() - 1;
            SeekSoundFile(0, m_song.GetSeekTarget());
        }
    } else if (nIDEvent == TIMER_QUARTER) {
        // The history countdown: ten seconds of a song make it a played song.
        if (m_song.TickHistory())
            OnHistoryDue();
        OnBackgroundTick();
        OnScreenTick();
        OnWebNoticeTick();
        OnReserveCountdownTick();
    } else if (nIDEvent == TIMER_LOAD) {
        OnLoadTimer();
        OnLoadTimerSteps();
    } else if (nIDEvent == TIMER_REDRAW) {
        // It counts down only after a move or resize (which start it again) and rests otherwise.
        if (m_nRedrawCountdown > 0 && --m_nRedrawCountdown == 0)
            SetRenderEvent();
        if (m_nRedrawCountdown <= 0)
            KillTimer(TIMER_REDRAW);
    } else if (nIDEvent == TIMER_AUTO_START) {
        OnAutoStartTimer();
    } else if (nIDEvent == TIMER_SERVER_LINK) {
        OnServerLinkTimer();
    } else if (nIDEvent == TIMER_STARTUP_STAGE5) {
        OnStartupStage5();
    } else {
        OnViewTimer(nIDEvent);
    }
}
