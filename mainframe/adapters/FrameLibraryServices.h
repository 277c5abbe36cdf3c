#pragma once
// The song-library subsystem's services of the main window: the recording, library ("My Server"),
// interlude and contest views each get one of these, answering from the frame's own state.
#include "library/contest/ContestView.h"
#include "library/hosts/BackgroundView.h"
#include "library/hosts/ServerView.h"
#include "library/recording/RecordingView.h"
#include "mainframe/adapters/ListServicesRelay.h"

class CMainFrame;

class CFrameRecordingServices : public CRecordingFrameServices {
public:
    explicit CFrameRecordingServices(CMainFrame& frame);
    KT_LIST_SERVICES_RELAY(m_target)
    void SetRecordFlag(bool bRecording) override;
    void SetRecordingMode(int nMode) override { m_nRecordingMode = nMode; }
    void SetRenderEvent() override;
    bool HasSoundCapture() const override;
    int GetVideoCaptureCount() const override;
    int GetAudioCaptureCount() const override;
    void SendDeviceStateToTapboard(bool bRecording) override;
    int m_nRecordingMode = 0;

private:
    CListFrameServices& m_target;
    CMainFrame& m_frame;
};

class CFrameServerServices : public CServerFrameServices {
public:
    explicit CFrameServerServices(CMainFrame& frame);
    KT_LIST_SERVICES_RELAY(m_target)
    int GetBrowserRowCount() const override;
    bool IsMainWindowActive() const override;
    void SendToTapboard(int nCode, const QString& strText, int nWindows) override;
    void SendServerText(const QString& strText) override;
    void SetRenderEvent() override;
    // The status bar's link pane: orange while the reservation server's link is up with a library.
    void SetLinkIndicatorColor(COLORREF cr) override;
    QString FormatDeviceState(const QString& strWord) const override;
    int GetEnabledCloudSet() const override;
    bool GetCloudCatalogue(const QString& strCode, CloudCatalogue& out) const override;
    void RefreshCloudView(const QString& strCode) override;
    int GetNumberEntryMode() const override;
    void LoadFavoriteIndex(const QString& strListFile) override;
    // The program's own version, as the song index records it.
    QString GetVersionText() const override;
    // The song index's "[Filename]" entry goes into the frame's number-entry sources.
    QStringList GetRecorderList() const override;
    void SetRecorderList(const QStringList& list) override;
    // The web side (mainframe/remote/FrameWeb.cpp): the songbook's "load" and the prepared media.
    void SendWebCommand(const QString& strOperation, const QString& strJson) override;
    void PruneUploadedMedia(int nKeep) override;
    void ClearUploadedMedia() override;
    // What the song index reads of the settings (mainframe/library/FrameSongIndexSettings.cpp).
    bool IsTouchInterfaceEnabled() const override;
    bool IsStartTrellis() const override;
    int GetExchangeIndexSetting() const override;

private:
    CListFrameServices& m_target;
    CMainFrame& m_frame;
};

class CFrameInterludeServices : public CInterludeFrameServices {
public:
    explicit CFrameInterludeServices(CMainFrame& frame);
    KT_LIST_SERVICES_RELAY(m_target)
    int GetPlayState() const override;
    bool IsSinglePlayMode() const override;
    void PostBackgroundNotice(int nCode) override;
    // The Interlude Picture dialog over the frame.
    bool RunPictureDialog() override;

private:
    CListFrameServices& m_target;
    CMainFrame& m_frame;
};

class CFrameContestServices : public CContestFrameServices {
public:
    explicit CFrameContestServices(CMainFrame& frame) : m_frame(frame) {}
    int GetScoringState() const override;
    bool IsPlayStopped() const override;
    // The after-song overlay of the frame: score wait, fanfare, gong and ranking.
    bool IsAfterSong() const override;
    bool IsShowingScore() const override;
    DWORD GetMediaKindFlags() const override;
    // The call for scores lasts the waiting time and what is left of the song: the base, the song's
    // last second and the second it plays.
    int GetCallBaseTime() const override;
    int QueryCallTime2() override;
    int QueryCallTime0() override;
    bool GetGongFlag() const override;
    void SetGongFlag(bool b) override;
    bool GetRankingFlag() const override;
    void SetRankingFlag(bool b) override;
    bool DrawGongPicture() override;
    bool DrawRankingPicture(const QStringList& lines) override;
    void UploadOverlay() override;
    void PostThreadNotify(int nCase, int nCode, LPARAM lParam) override;
    void SendScoringDisabled() override;
    void ResetScoring() override;
    void StopSoundFile(int nReason, int nFlags) override;
    void SetRenderEvent() override;
    // Slot 3 of the touch list's screen memory: the overlay picture, or its state alone.
    void CopyOverlayToShared(int nKind, int nState) override;
    void SetSharedState(int nState) override;
    // A control of the panel strip (the fanfare panel's own score check, 1066).
    void ShowPanelControl(int nId, bool bShow) override;
    void SaveScoreSettings(int nFlags) override;

private:
    CMainFrame& m_frame;
};

class CFrameLibraryServices {
public:
    explicit CFrameLibraryServices(CMainFrame& frame)
        : m_recording(frame), m_server(frame), m_interlude(frame), m_contest(frame)
    {
    }
    CFrameRecordingServices m_recording;
    CFrameServerServices m_server;
    CFrameInterludeServices m_interlude;
    CFrameContestServices m_contest;
};
