#pragma once
// The fanfare panel of the control pane: which score a fanfare video is played for (75, 85, 95,
// random or a typed number), Play and Stop, and the Score and Extend options that the main frame
// reads at the end of every song. Its settings live in [CSearchDialog].
#include <QButtonGroup>
#include <QWidget>

#include "platform/WinTypes.h"

class CAdvCheckBox;
class CColorButton;
class CColorEdit;
class CPanelFrameServices;
class QRadioButton;

class CSearchDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int IDD = 375;
    static constexpr COLORREF kBackground = 0x262525;
    static constexpr int kWidth = 150;
    static constexpr int kHeight = 130;

    explicit CSearchDialog(CPanelFrameServices& services, QWidget* pParent = nullptr);
    ~CSearchDialog() override;

    QWidget* GetDlgItem(int nId) const;

    // The score of the chosen kind; stores a changed typed number first.
    int ApplyFanfareNumber();
    // The score of a kind (0 75, 1 85, 2 95, 3 random, 4 the number): a random score steps the seed
    // and is never the score shown last.
    static int FanfareScoreOf(int nKind, int nNumber, DWORD& dwSeed, int nShown);

    void OnPlay();
    void OnStop();

    int GetFanfareKind() const { return m_nFanfareRadio; }
    int GetFanfareNumber() const { return m_nFanfareNum; }
    int GetScoreOption() const { return m_bFanfareScore; }
    int GetExtendOption() const { return m_bFanfareExtend; }

    // Writes [CSearchDialog]; also run by the destructor.
    void OnDestroy();

    // _wtol: leading blanks, an optional sign, then decimal digits; anything else ends the number.
    static int LeadingNumber(const QString& strText);

private:
    void OnInitDialog();
    void OnKind(int nKind);
    void OnScore();
    void OnExtend();
    void WriteInt(const char* pszKey, int nValue);

    CPanelFrameServices& m_services;
    int m_nFanfareRadio = 0;
    int m_nFanfareNum = 0;
    int m_bFanfareScore = 0;
    int m_bFanfareExtend = 0;
    bool m_bDestroyed = false;
    CColorEdit* m_pNumber = nullptr;
    CColorButton* m_pPlay = nullptr;
    CColorButton* m_pStop = nullptr;
    QRadioButton* m_apKind[5] = {};
    QButtonGroup m_kinds;
    CAdvCheckBox* m_pScore = nullptr;
    CAdvCheckBox* m_pExtend = nullptr;
};
