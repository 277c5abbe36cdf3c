#pragma once
// The six preference pages. Each copies the values of a CPrefsSettings record into its controls when
// it is first shown and back in OnOK; a few keys the pages write to the settings file themselves.
#include <QString>

#include "settings/prefs/SAPrefsDialog.h"

struct CPrefsSettings;
class CPrefsFrameServices;
class QPlainTextEdit;
class QSpinBox;
class QTableWidget;

class CPrefPage : public CSAPrefsSubDlg {
    Q_OBJECT
public:
    CPrefPage(int nTemplateId, CPrefsSettings& settings, CPrefsFrameServices& services)
        : CSAPrefsSubDlg(nTemplateId), m_s(settings), m_services(services)
    {
    }

protected:
    // A number edit with an up-down control whose steps follow the page's own rule.
    QSpinBox* AddSpin(int nId, int nMin, int nMax);
    CPrefsSettings& m_s;
    CPrefsFrameServices& m_services;
};

// "General"
class CPage6 : public CPrefPage {
    Q_OBJECT
public:
    CPage6(CPrefsSettings& s, CPrefsFrameServices& f) : CPrefPage(381, s, f) {}
    void OnOK() override;
    void OnSettingPassword();

protected:
    void BuildControls() override;
    void OnInitDialog() override;
};

// "Control Panel Layout"
class CPage1 : public CPrefPage {
    Q_OBJECT
public:
    CPage1(CPrefsSettings& s, CPrefsFrameServices& f) : CPrefPage(380, s, f) {}
    static constexpr const char* kszHomeAddress = "https://www.kt420mini.com/";
    void OnOK() override;
    // An up-down step on a height row (0 tree, 1 list); iDelta < 0 raises the height.
    void OnHeightDelta(int nRow, int nDelta);
    int GetHeight(int nRow) const { return m_anHeight[nRow]; }

protected:
    void BuildControls() override;
    void OnInitDialog() override;

private:
    void OnHeightCheck();
    int m_anHeight[2] = {0, 0};
};

// "CD+G Screen"
class CPage2 : public CPrefPage {
    Q_OBJECT
public:
    CPage2(CPrefsSettings& s, CPrefsFrameServices& f) : CPrefPage(106, s, f) {}
    void OnOK() override;
    QPlainTextEdit* GetStandbyEdit() const { return m_pStandby; }

protected:
    void BuildControls() override;
    void OnInitDialog() override;

private:
    QPlainTextEdit* m_pStandby = nullptr;
};

// "Sound Device"
class CPage3 : public CPrefPage {
    Q_OBJECT
public:
    CPage3(CPrefsSettings& s, CPrefsFrameServices& f) : CPrefPage(379, s, f) {}
    void OnOK() override;

protected:
    void BuildControls() override;
    void OnInitDialog() override;
};

// "Server & Browser"
class CPage4 : public CPrefPage {
    Q_OBJECT
public:
    CPage4(CPrefsSettings& s, CPrefsFrameServices& f) : CPrefPage(108, s, f) {}
    void OnOK() override;

    QTableWidget* GetJoinList() const { return m_pJoinList; }
    void OnGenerate();
    void OnAdd();
    void OnDelete();
    void OnDeleteAll();
    void OnSendMail();
    // A fresh join code: six digits, uniform over 000000-999999 from the system's secure generator.
    static QString MakeJoinCode();
    // The mail request's address, the value percent-encoded; empty when it cannot be built.
    static QString MailRequestUrl(const QString& strHost, const QString& strPort, const QString& strMail);

protected:
    void BuildControls() override;
    void OnInitDialog() override;

private:
    void AddJoinRow(const QString& strCode);
    void OnJoinCheck();
    QTableWidget* m_pJoinList = nullptr;
};

// "Server & Touch"
class CPage5 : public CPrefPage {
    Q_OBJECT
public:
    CPage5(CPrefsSettings& s, CPrefsFrameServices& f) : CPrefPage(378, s, f) {}
    // The lock password must be four decimal digits while "Lock Password" is checked; otherwise the
    // message shows and the preferences stay open on this page, so nothing is half stored.
    bool UpdateData(bool bSaveAndValidate) override;
    void OnOK() override;

protected:
    void BuildControls() override;
    void OnInitDialog() override;

private:
    void OnTrellis();
    void OnTapboard();
};

// Fills an address list with the computer's addresses: the entries sorted, each with its gateway as
// its tip, the stored host selected (else the first entry).
void FillAddressList(class QComboBox* pList, CPrefsFrameServices& services, const QString& strHost);
