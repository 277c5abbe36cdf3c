#pragma once
// "Serial Setting": the serial control port, the bill acceptor's credit rules and the power code,
// stored in [Comm-Settings] on OK.
#include <QDialog>

#include "settings/prefs/CommSettings.h"

class CCommFrameServices;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CSerialDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 145;

    explicit CSerialDialog(CCommFrameServices& services, QWidget* pParent = nullptr);

    QWidget* GetDlgItem(int nId) const;

    // An up-down step on one of the number edits (1053, 1054, 1055, 1058); arrow keys in the
    // edits do the same.
    void OnUpDown(int nEditId, int nDelta);
    void OnDefaults();
    void accept() override;

    // The values as the dialog holds them.
    commsettings::PortSettings m_port;
    commsettings::BillSettings m_bill;
    commsettings::PowerSettings m_power;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnInitDialog();
    QLineEdit* NumberEdit(int nId) const;

    CCommFrameServices& m_services;
    bool m_bResetCredits = false;
    QCheckBox* m_pEnableSerial = nullptr;
    QComboBox* m_pPort = nullptr;
    QComboBox* m_apLine[5] = {};
    QCheckBox* m_pEnableBill = nullptr;
    QCheckBox* m_pEnablePower = nullptr;
    QLineEdit* m_pPowerCode = nullptr;
};

// "Song Credits": the credits used since the last reset and their running total.
class CSongDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 157;

    explicit CSongDialog(CCommFrameServices& services, QWidget* pParent = nullptr);

    QWidget* GetDlgItem(int nId) const;
    void OnCreditsReset();

private:
    void Show();

    CCommFrameServices& m_services;
};
