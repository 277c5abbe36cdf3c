#pragma once
// The singing contest panel: the contest settings, the score messages shown on the screen, the
// buttons of one scoring pass (call, end call, gong, ranking) and the scoring and ranking logs. The
// ranking log lasts across runs in "History\Ranking.txt".
#include <QWidget>

#include <array>

#include "platform/WinTypes.h"
#include "shell/ScoreSettings.h"

class CColorButton;
class CColorListBox;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// What the view reads of the main window and asks of it and of the screen.
class CContestFrameServices {
public:
    virtual ~CContestFrameServices() = default;
    // Scoring state: 0 idle, 1 ready for a call, 2 calling.
    virtual int GetScoringState() const { return 0; }
    virtual bool IsAfterSong() const { return false; }
    virtual bool IsShowingScore() const { return false; }
    virtual bool IsPlayStopped() const { return true; }
    virtual DWORD GetMediaKindFlags() const { return 0; }
    virtual bool GetGongFlag() const { return false; }
    virtual void SetGongFlag(bool b) {}
    virtual bool GetRankingFlag() const { return false; }
    virtual void SetRankingFlag(bool b) {}
    // The call base time and the two answers (WM_USER + 2, WM_USER) that the call time is made of.
    virtual int GetCallBaseTime() const { return 0; }
    virtual int QueryCallTime2() { return 0; }
    virtual int QueryCallTime0() { return 0; }
    virtual void PostThreadNotify(int nCase, int nCode, LPARAM lParam) {}
    virtual void SendScoringDisabled() {}
    // Scoring state, call base time and scoring counter back to 0.
    virtual void ResetScoring() {}
    virtual void StopSoundFile(int nReason, int nFlags) {}
    // The score overlay: the gong picture (opaque) or the ranking table drawn into it; false when
    // the overlay has no picture.
    virtual bool DrawGongPicture() { return false; }
    virtual bool DrawRankingPicture(const QStringList& lines) { return false; }
    virtual void UploadOverlay() {}
    // Slot 3 of the shared screen memory: the overlay picture with its kind and state, or a state.
    virtual void CopyOverlayToShared(int nKind, int nState) {}
    virtual void SetSharedState(int nState) {}
    virtual void SetRenderEvent() {}
    // Control 1066 of the panel bar.
    virtual void ShowPanelControl(int nId, bool bShow) {}
    virtual void SaveScoreSettings(int nFlags) {}
};

class CContestView : public QWidget {
    Q_OBJECT
public:
    enum {
        IDC_ENABLE = 1200,
        IDC_START = 1201,
        IDC_WEIGHT = 1203,
        IDC_WAITING = 1210,
        IDC_NO_MULTIPLE = 1213,
        IDC_ALLOW_MULTIPLE = 1214,
        IDC_APPLY = 1040,
        IDC_SAVE = 1038,
        IDC_CANCEL = 1039,
        IDC_CALL = 1042,
        IDC_END_CALL = 1043,
        IDC_GONG = 1037,
        IDC_RANKING = 1041,
        IDC_CLEAR = 1208,
        IDC_SCORING_LOG = 1212,
        IDC_RANKING_LOG = 1121,
        IDC_CALL_TEXT = 1058,
        IDC_GONG_TEXT = 1059,
    };
    // The message edits in the order of the stored texts 0..7.
    static constexpr int kTextIds[CScoreSettings::kTextCount] = {1060, 1053, 1054, 1055, 1056, 1057, 1058, 1059};

    CContestView(CScoreSettings& settings, CContestFrameServices* pServices = nullptr, QWidget* pParent = nullptr);
    ~CContestView() override;

    void OnInitialUpdate();
    void ResetControls();
    void EnableContestControls();
    void UpdateControls();
    QWidget* GetControl(int nId) const;

    // The main window's ranking lines, each at the top of the ranking log.
    void AddRankingLine(const QString& strLine);
    QStringList RankingLines() const;
    // The call-for-scores text shown on the screen.
    QString GetCallText() const;

    void OnApply();
    void OnSave();
    void OnCancel();
    void OnCallForScore();
    void OnEndCallForScore();
    void OnGong();
    void OnDisplayRanking();
    void OnClear();
    // Writes the ranking log when it has lines (also on destruction).
    void SaveRanking();

    bool m_bTextsChanged = false;
    bool m_bSettingsChanged = false;
    bool m_bReady = false;

    static QString DefaultStarText(int nStars);
    // The text an edit shows when nothing is stored (0-5 the star comments, 6 the call, 7 the gong).
    static QString DefaultText(int nIndex);
    static const char kRankingFile[];

private:
    void MarkSettingsChanged();
    void MarkTextsChanged();

    CScoreSettings& m_settings;
    CContestFrameServices* m_pServices;
    CContestFrameServices m_nullServices;
    QCheckBox* m_pEnable;
    QComboBox* m_pStart;
    QSpinBox* m_pWeight;
    QSpinBox* m_pWaiting;
    QRadioButton* m_pNoMultiple;
    QRadioButton* m_pAllowMultiple;
    std::array<QLineEdit*, CScoreSettings::kTextCount> m_pTexts{};
    CColorButton* m_pApply;
    CColorButton* m_pSave;
    CColorButton* m_pCancel;
    CColorButton* m_pCall;
    CColorButton* m_pEndCall;
    CColorButton* m_pGong;
    CColorButton* m_pRanking;
    CColorButton* m_pClear;
    CColorListBox* m_pScoringLog;
    CColorListBox* m_pRankingLog;
    bool m_bSaved = false;
};
