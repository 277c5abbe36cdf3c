#pragma once
// The operator's transport and mixing panel. Its buttons and sliders never act on playback: each
// posts a panel command to the main frame, which carries it out and writes the state back through
// IPanelView.
#include <QMap>
#include <QPointer>
#include <QSpinBox>
#include <QWidget>

#include "platform/WinTypes.h"
#include "settings/panel/PanelView.h"

class CColorButton;
class CColorSlider;
class CColorStatic;
class CAdvCheckBox;
class CPanelStatic;
class CPanelFrameServices;
class QAbstractButton;

class CPanelDialog : public QWidget, public IPanelView {
    Q_OBJECT
public:
    static constexpr int IDD = 377;
    static constexpr COLORREF kBackground = 0x262525;
    static constexpr int kWidth = 404;
    static constexpr int kHeight = 130;
    // Scroll notification codes, as the track bars send them.
    enum {
        SB_LINEUP,
        SB_LINEDOWN,
        SB_PAGEUP,
        SB_PAGEDOWN,
        SB_THUMBPOSITION,
        SB_THUMBTRACK,
        SB_TOP,
        SB_BOTTOM,
        SB_ENDSCROLL
    };

    explicit CPanelDialog(CPanelFrameServices& services, QWidget* pParent = nullptr);
    ~CPanelDialog() override;

    // The control of a template id (1002..1124), or null.
    QWidget* GetDlgItem(int nId) const { return m_mapControls.value(nId); }
    CColorSlider* GetSlider(int nId) const;
    QAbstractButton* GetButton(int nId) const;
    CPanelStatic* GetStatusPanel() const { return m_pStatus; }

    // A track bar notification: nId the slider, nCode an SB_ code, nPos the position the message
    // carries (used by the horizontal slider only).
    void OnSliderScroll(int nId, int nCode, int nPos);

    // Handlers the frame's hot keys call directly.
    void OnForeGround();
    void OnVolumeMute();
    void OnVolumeUp();
    void OnVolumeDown();
    void OnPitchUp();
    void OnPitchDown();
    void OnTempoUp();
    void OnTempoDown();

    // IPanelView
    void SetPositionRange(int nSeconds) override;
    void ShowPosition(int nSeconds) override;
    void ShowDecoded(int nSeconds) override;
    QString GetWelcomeText() const override;
    int GetPositionRange() const override;
    void FocusStateButton(const QString& strWord) override;
    void ShowVolume(int nPos) override;
    void ShowInterludeVolume(int nPos) override;
    void ShowTempo(int nPos) override;
    void ShowPitch(int nPos) override;
    void ShowSync(int nPos) override;
    void ShowModeText(const QString& strModes) override;
    void ShowTitle(const QString& strTitle) override;
    void ShowStates(const std::array<int, 6>& anLamps, int nRecording) override;
    void ShowSliderTip(int nSlider, const QString& strTip) override;
    void ShowLightState(int nState) override;
    void SetPlayModeText(int bSingle) override;
    void SetRecordMode(int bRecord) override;
    int IsSilenceEnabled() const override { return m_bSilenceEnable; }
    int GetSilenceValue() const override { return m_nSilencePos; }

    // Writes [CPanelDialog]; also run by the destructor.
    void OnDestroy();

private:
    struct StepRow {
        int nSlider;
        int nPlus;
        int nMinus;
        int nCaption;
        WORD nCode;
        int nMax;
    };
    static const StepRow kRows[5];

    void OnInitDialog();
    // The controls in rows and columns in the template's order and proportions, each at least its
    // template size and as large as its caption needs.
    void LayOutControls();
    CColorButton* AddButton(int nId, const QString& strCaption, const QString& strTip, const QRect& rc);
    // Sets a button's caption and widens the button when the caption needs it.
    void SetCaption(QAbstractButton* pButton, const QString& strCaption);
    CColorSlider* AddSlider(int nId, Qt::Orientation o, int nMax, int nLine, int nPage, int nStart,
                            const QString& strTip, const QRect& rc);
    void OnCommand(int nId);
    void OnStep(const StepRow& row, int nDir);
    void OnMute(int nWhich);
    void OnMessageButton();
    void OnSilenceCheck();
    void OnSilenceSpin(int nValue);
    void ShowSilenceText(const QString& strText);
    void ShowSlider(int nId, int nPos, const QString& strTip);
    void Post(WORD nCode, LPARAM lParam);

    CPanelFrameServices& m_services;
    QMap<int, QWidget*> m_mapControls;
    int m_nLastTrackH = -1;
    int m_nLastTrackV = -1;
    int m_bSilenceEnable = 0;
    int m_nSilencePos = 0;
    bool m_bDestroyed = false;
    QString m_strTitle;
    CPanelStatic* m_pStatus = nullptr;
    CAdvCheckBox* m_pSilence = nullptr;
    QSpinBox* m_pSilenceSpin = nullptr;
    CColorStatic* m_pSilenceText = nullptr;
};
