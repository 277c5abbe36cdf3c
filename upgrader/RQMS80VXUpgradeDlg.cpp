/*
 * Shows the upgrade's progress and puts its questions, while CUpgradeRun does the work and calls
 * back through IUpgradeUi. The run executes on the window's own thread, so the setters process
 * pending events to keep the window painted. User input can therefore arrive in the middle of a
 * run, and m_bRunning with the disabled buttons keeps it from closing the dialog. A scripted
 * answer of 0 or more turns the message boxes into log lines.
 */
#include "upgrader/RQMS80VXUpgradeDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/Log.h"

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("About KT420 Mini Upgrade"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("KT420 Mini Upgrade, Version 1.0"), this));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    pLayout->addWidget(pButtons);
}

// m_run receives *this before the labels and bars exist, so it may call back only once this
// constructor has finished. The widgets belong to their Qt parents and need no delete.
CRQMS80VXUpgradeDlg::CRQMS80VXUpgradeDlg(const CUpgradeOptions& options, QWidget* pParent)
    : QDialog(pParent), m_options(options), m_run(options, *this)
{
    setWindowTitle(QStringLiteral("ZEMO KT420 Mini Update"));
    auto* pLayout = new QVBoxLayout(this);
    m_pTopText = new QLabel(this);
    m_pUpgrade = new QPushButton(QStringLiteral("Upguade"), this);
    pLayout->addWidget(m_pTopText);
    pLayout->addWidget(m_pUpgrade);

    auto* pGroup = new QGroupBox(QStringLiteral("KT420 Mini Update"), this);
    auto* pGrid = new QGridLayout(pGroup);
    m_pStatusText = new QLabel(pGroup);
    m_pTotalText = new QLabel(pGroup);
    m_pStatusBar = new QProgressBar(pGroup);
    m_pTotalBar = new QProgressBar(pGroup);
    // The run sets the status bar's range anew through SetStatusRange; the total bar keeps 0 to
    // 100 throughout this class.
    for (QProgressBar* pBar : {m_pStatusBar, m_pTotalBar}) {
        pBar->setRange(0, 100);
        pBar->setValue(0);
        pBar->setTextVisible(false);
    }
    pGrid->addWidget(new QLabel(QStringLiteral("Status   : "), pGroup), 0, 0);
    pGrid->addWidget(m_pStatusText, 0, 1);
    pGrid->addWidget(m_pStatusBar, 1, 0, 1, 2);
    pGrid->addWidget(new QLabel(QStringLiteral("Total     :"), pGroup), 2, 0);
    pGrid->addWidget(m_pTotalText, 2, 1);
    pGrid->addWidget(m_pTotalBar, 3, 0, 1, 2);
    pGrid->setColumnStretch(1, 1);
    pLayout->addWidget(pGroup);

    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(m_pButtons);
    connect(m_pUpgrade, &QPushButton::clicked, this, &CRQMS80VXUpgradeDlg::OnUpgrade);
    resize(490, 226);
}

// The answer of Prepare decides only whether the versions are shown. OnUpgrade follows either way,
// and its outcome is the one reported.
bool CRQMS80VXUpgradeDlg::OnInitDialog()
{
    const bool bTrusted = m_run.Prepare();
    m_pStatusText->clear();
    m_pTotalText->clear();
    m_pTopText->hide();
    m_pUpgrade->hide();
    if (bTrusted)
        ShowInformation(m_run.VersionMessage(), windowTitle());
    OnUpgrade();
    return true;
}

// Ends the dialog with accept() whatever the outcome, so callers must read GetOutcome() and not
// the dialog's result.
void CRQMS80VXUpgradeDlg::OnUpgrade()
{
    m_pUpgrade->hide();
    // The run cannot be stopped half-way: the buttons wait until it has ended.
    m_pButtons->setEnabled(false);
    // Must be set before the run starts, because Pump can deliver a close request during it.
    m_bRunning = true;
    m_outcome = m_run.OnUpgrade();
    m_bRunning = false;
    m_pButtons->setEnabled(true);
    accept();
}

void CRQMS80VXUpgradeDlg::reject()
{
    if (m_bRunning)  // Escape or the window's close button while files are being replaced
        return;
    QDialog::reject();
}

// May run other event handlers of this window before it returns, so the setters calling it can be
// interrupted by user input.
void CRQMS80VXUpgradeDlg::Pump()
{
    QApplication::processEvents();
}

void CRQMS80VXUpgradeDlg::SetStatusRange(int nMax)
{
    // A negative count becomes 0, and Qt shows a bar ranging from 0 to 0 as a busy indicator.
    m_pStatusBar->setRange(0, std::max(nMax, 0));
    Pump();
}

void CRQMS80VXUpgradeDlg::SetStatusPos(int nPos)
{
    // QProgressBar ignores a value outside its range, so the range has to be set first.
    m_pStatusBar->setValue(nPos);
    Pump();
}

void CRQMS80VXUpgradeDlg::SetTotalPos(int nPos)
{
    m_pTotalBar->setValue(nPos);
    Pump();
}

void CRQMS80VXUpgradeDlg::SetStatusText(const QString& strText)
{
    m_pStatusText->setText(strText);
    Pump();
}

void CRQMS80VXUpgradeDlg::SetTotalText(const QString& strText)
{
    m_pTotalText->setText(strText);
    Pump();
}

QString CRQMS80VXUpgradeDlg::StatusText() const
{
    return m_pStatusText->text();
}
QString CRQMS80VXUpgradeDlg::TotalText() const
{
    return m_pTotalText->text();
}

void CRQMS80VXUpgradeDlg::ShowInformation(const QString& strText, const QString& strCaption)
{
    if (m_options.nScriptedAnswer >= 0) {
        // replace() changes its string in place, hence the copy; line breaks become blanks to keep
        // the message on one log line.
        PrintMessage("KT420MiniUpgrade : %s\n", qUtf8Printable(QString(strText).replace(u'\n', u' ')));
        return;
    }
    QMessageBox::information(this, strCaption, strText);
}

// A scripted 1 means yes and 0 means no; a negative value asks the user, where anything but Yes
// counts as no.
bool CRQMS80VXUpgradeDlg::AskYesNo(const QString& strText, const QString& strCaption)
{
    if (m_options.nScriptedAnswer >= 0) {
        PrintMessage("KT420MiniUpgrade : %s -> %s\n", qUtf8Printable(strText),
                     m_options.nScriptedAnswer ? "Yes" : "No");
        return m_options.nScriptedAnswer == 1;
    }
    return QMessageBox::question(this, strCaption, strText, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void CRQMS80VXUpgradeDlg::ShowError(const QString& strText)
{
    if (m_options.nScriptedAnswer >= 0) {
        PrintMessage("KT420MiniUpgrade : %s\n", qUtf8Printable(QString(strText).replace(u'\n', u' ')));
        return;
    }
    QMessageBox::warning(this, windowTitle(), strText);
}

void CRQMS80VXUpgradeDlg::contextMenuEvent(QContextMenuEvent* pEvent)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("&About KT420MiniUpgrade..."), this, [this] {
        CAboutDlg about(this);
        about.exec();
    });
    // exec() blocks until the menu closes. If it was opened from within Pump, the run waits that
    // long too.
    menu.exec(pEvent->globalPos());
}
