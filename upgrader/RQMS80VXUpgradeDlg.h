#pragma once
// The upgrader's window: the versions, the question, and two progress bars (within one archive and
// over all three) while the run installs. With a scripted answer ("-yes" or "-no") it shows no
// message boxes and writes their texts to the log instead, so it runs unattended and in tests.
#include <QDialog>

#include "upgrader/UpgradeRun.h"

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QPushButton;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
};

class CRQMS80VXUpgradeDlg : public QDialog, public IUpgradeUi {
    Q_OBJECT
public:
    explicit CRQMS80VXUpgradeDlg(const CUpgradeOptions& options, QWidget* pParent = nullptr);

    // Reads the versions, shows them, then runs the upgrade, which ends the dialog.
    bool OnInitDialog();
    void OnUpgrade();
    UpgradeOutcome GetOutcome() const { return m_outcome; }
    CUpgradeRun& GetRun() { return m_run; }

    // IUpgradeUi
    void SetStatusRange(int nMax) override;
    void SetStatusPos(int nPos) override;
    void SetTotalPos(int nPos) override;
    void SetStatusText(const QString& strText) override;
    void SetTotalText(const QString& strText) override;
    void ShowInformation(const QString& strText, const QString& strCaption) override;
    bool AskYesNo(const QString& strText, const QString& strCaption) override;
    void ShowError(const QString& strText) override;

    QProgressBar* StatusBar() const { return m_pStatusBar; }
    QProgressBar* TotalBar() const { return m_pTotalBar; }
    QString StatusText() const;
    QString TotalText() const;

    void reject() override;

protected:
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void Pump();

    CUpgradeOptions m_options;
    CUpgradeRun m_run;
    UpgradeOutcome m_outcome = UpgradeOutcome::kFailed;
    QLabel* m_pStatusText = nullptr;       // 1002
    QLabel* m_pTotalText = nullptr;        // 1003
    QProgressBar* m_pStatusBar = nullptr;  // 1000
    QProgressBar* m_pTotalBar = nullptr;   // 1001
    QPushButton* m_pUpgrade = nullptr;     // 1005, hidden
    QLabel* m_pTopText = nullptr;          // 1006, hidden
    QDialogButtonBox* m_pButtons = nullptr;
    bool m_bRunning = false;
};
