#pragma once
// The "Mixer Settings" sheet: the serial mixer page and the network mixer page, of which only one link
// can be enabled. OK saves each page that has been shown into [Mixer-Settings]; the main frame then
// resets and re-opens the link.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <array>

#include "settings/mixer/MixerSettings.h"
#include "shell/controls/ColorComboBox.h"

class CMixerProperty;
class CMixerView;
class QTabWidget;

// A page of the sheet: set up when first shown, refreshed whenever it becomes the current page.
class CMixerPropertyPage : public QWidget {
public:
    explicit CMixerPropertyPage(CMixerProperty* pSheet);
    bool IsInitialized() const { return m_bInitialized; }
    void Activate();
    virtual void OnApply() = 0;

protected:
    virtual void OnInitDialog() = 0;
    virtual void OnSetActive() = 0;
    CMixerProperty* m_pSheet;

private:
    bool m_bInitialized = false;
};

// The value edit with its up-down control: shows the parameter's display text.
class CMixerValueSpin : public QSpinBox {
public:
    CMixerValueSpin(int nParam, QWidget* pParent);
    int m_nParam;

protected:
    QString textFromValue(int nValue) const override;
    int valueFromText(const QString& strText) const override;
    QValidator::State validate(QString& strInput, int& nPos) const override;
};

class CMixerDialog : public CMixerPropertyPage {
public:
    CMixerDialog(CMixerProperty* pSheet, CMixerView* pView, const QString& strComPorts);
    void OnApply() override;

    void OnDefaults();
    void OnLoadProfile();
    void OnEnableMixer(bool bOn);

    // The page's data.
    mixersettings::SerialSettings m_data;

    QCheckBox* m_pEnable;
    QPushButton* m_pDefaults;
    QCheckBox* m_pEnableProfile;
    QPushButton* m_pLoadProfile;
    std::array<QRadioButton*, 3> m_apInput{};
    CColorComboBox* m_pPortList;
    QComboBox* m_pBaud;
    QComboBox* m_pData;
    QComboBox* m_pParity;
    QComboBox* m_pStop;
    QComboBox* m_pFlow;
    std::array<QCheckBox*, 19> m_apShow{};
    std::array<CMixerValueSpin*, 19> m_apValue{};

protected:
    void OnInitDialog() override;
    void OnSetActive() override;

private:
    void EnableControls();
    CMixerView* m_pView;
    QString m_strComPorts;
};

class CClientDialog : public CMixerPropertyPage {
public:
    explicit CClientDialog(CMixerProperty* pSheet);
    void OnApply() override;

    void OnDefaults();
    void OnEnableMixer(bool bOn);

    mixersettings::ClientSettings m_data;
    QCheckBox* m_pEnable;
    QPushButton* m_pDefaults;
    QLineEdit* m_pAddress;
    QComboBox* m_pPortList;
    std::array<QCheckBox*, 12> m_apShow{};

protected:
    void OnInitDialog() override;
    void OnSetActive() override;

private:
    void EnableControls();
};

class CMixerProperty : public QDialog {
public:
    // pView gives the values when the link has read them; strComPorts is the frame's port-name list.
    CMixerProperty(CMixerView* pView, const QString& strComPorts, QWidget* pParent = nullptr);

    // 0 none, 1 serial, 2 network.
    int m_nEnabledLink = 0;

    CMixerDialog* SerialPage() const { return m_pSerial; }
    CClientDialog* ClientPage() const { return m_pClient; }
    QTabWidget* Tabs() const { return m_pTabs; }
    void SetActivePage(int nIndex);
    // The sheet's OK: every page that was shown saves itself.
    void OnOK();

private:
    static bool FirstFieldIsEnable(const QString& strText);
    QTabWidget* m_pTabs;
    CMixerDialog* m_pSerial;
    CClientDialog* m_pClient;
};
