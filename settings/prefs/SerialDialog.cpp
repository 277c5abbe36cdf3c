/*
 * Two modal dialogs that work on the machine's serial and credit settings. The serial dialog
 * parses three ini strings into settings structs, fills its controls from them, and leaves the
 * structs alone until accept copies the controls back and writes the strings. Cancel therefore
 * drops every edit, including a requested credit reset. The song dialog works on the live counters
 * of the frame services instead, so its reset takes effect at once. Both find their controls by
 * object name, which is the control's numeric id as text.
 */
#include "settings/prefs/SerialDialog.h"

#include "settings/mixer/PortNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/mixer/MixerSettings.h"
#include "settings/panel/FanfarePanel.h"
#include "settings/prefs/CommServices.h"
#include "shell/IniFile.h"
#include "shell/Log.h"

using namespace commsettings;

namespace {
const QString kSection = QString::fromLatin1(commsettings::kszSection);

// One bill acceptor number: the edit's id, the lowest value accept takes from it, and its label.
// The upper bound, kMaxTaken, is shared by the four rows.
struct NumberRow {
    int nId;
    int nMin;
    const char* pszLabel;
};
// The row order is a contract: anValues in OnInitDialog and OnDefaults and apnValues in accept are
// matched to it by position. Moving a row here means moving the entry in those three arrays too.
const NumberRow kNumbers[4] = {{1053, 0, "Credit per dollar"},
                               {1054, 1, "Karaoke"},
                               {1055, 1, "Music"},
                               {1058, 1, "Disc write"}};
// The up-down controls reach 32, the edits take at most 31.
constexpr int kMaxTaken = 31;
}  // namespace

// The controls are built here and not on first show, so OnUpDown, OnDefaults and accept can rely
// on them as soon as the object exists.
CSerialDialog::CSerialDialog(CCommFrameServices& services, QWidget* pParent) : QDialog(pParent), m_services(services)
{
    setWindowTitle(QStringLiteral("Serial Setting"));
    OnInitDialog();
}

QWidget* CSerialDialog::GetDlgItem(int nId) const
{
    return findChild<QWidget*>(QString::number(nId));
}

// Null when the id is unknown or belongs to a control that is not a line edit.
QLineEdit* CSerialDialog::NumberEdit(int nId) const
{
    return findChild<QLineEdit*>(QString::number(nId));
}

void CSerialDialog::OnInitDialog()
{
    // With no ini file the structs keep their initial values and the dialog opens all the same.
    if (CIniFile* pIni = GetAppIniFile()) {
        m_port.Parse(pIni->ReadString(kSection, QStringLiteral("CommPort")));
        m_bill.Parse(pIni->ReadString(kSection, QStringLiteral("BillAccepter")));
        m_power.Parse(pIni->ReadString(kSection, QStringLiteral("PowerCode")));
    }

    auto* pLayout = new QVBoxLayout(this);
    auto* pGrid = new QGridLayout;
    m_pEnableSerial = new QCheckBox(QStringLiteral("Enable Serial"), this);
    m_pEnableSerial->setObjectName(QStringLiteral("1066"));
    m_pEnableSerial->setChecked(m_port.bEnabled);
    pGrid->addWidget(m_pEnableSerial, 0, 0, 1, 2);

    m_pPort = new QComboBox(this);
    m_pPort->setObjectName(QStringLiteral("1160"));
    int nSelected = -1;
    FillPortBox(m_pPort, PortList(m_services.GetComPorts(), m_port.strPort, nSelected));
    // Set after the box is filled, because an index is ignored while the box has no such item. Qt
    // also makes the first item current when it is added to an empty box, so -1 has to be set
    // explicitly to show no selection.
    m_pPort->setCurrentIndex(nSelected);
    pGrid->addWidget(new QLabel(QStringLiteral("Port"), this), 1, 0);
    pGrid->addWidget(m_pPort, 1, 1);

    // These five arrays run in parallel: baud, data bits, parity, stop bits, flow. m_apLine keeps
    // that order, and accept and OnDefaults index it by the same positions.
    const int anIds[5] = {1129, 1172, 1216, 1217, 1218};
    const QStringList* apTexts[5] = {&mixersettings::BaudTexts(), &mixersettings::DataBitTexts(),
                                     &mixersettings::ParityTexts(), &mixersettings::StopBitTexts(),
                                     &mixersettings::FlowTexts()};
    const char* apszLabels[5] = {"Bits per second", "Data bits", "Parity", "Stop bits", "Flow control"};
    const int anPos[5] = {m_port.nBaudIndex, m_port.nDataIndex, m_port.nParity, m_port.nStopBits, m_port.nFlow};
    for (int i = 0; i < 5; ++i) {
        m_apLine[i] = new QComboBox(this);
        m_apLine[i]->setObjectName(QString::number(anIds[i]));
        m_apLine[i]->addItems(*apTexts[i]);
        m_apLine[i]->setCurrentIndex(anPos[i]);
        pGrid->addWidget(new QLabel(QString::fromLatin1(apszLabels[i]), this), 2 + i, 0);
        pGrid->addWidget(m_apLine[i], 2 + i, 1);
    }
    auto* pDefaults = new QPushButton(QStringLiteral("Defaults"), this);
    pDefaults->setObjectName(QStringLiteral("1037"));
    // Push buttons in a QDialog are auto-default, so Enter could press Defaults. Turning that off
    // leaves Enter to the button box.
    pDefaults->setAutoDefault(false);
    connect(pDefaults, &QPushButton::clicked, this, &CSerialDialog::OnDefaults);
    pGrid->addWidget(pDefaults, 7, 1);

    m_pEnableBill = new QCheckBox(QStringLiteral("Enable Bill Acceptor"), this);
    m_pEnableBill->setObjectName(QStringLiteral("1052"));
    m_pEnableBill->setChecked(m_bill.bEnabled);
    pGrid->addWidget(m_pEnableBill, 8, 0, 1, 2);
    const int anValues[4] = {m_bill.nCreditPerDollar, m_bill.nKaraokeDebit, m_bill.nMusicDebit, m_bill.nDiscDebit};
    for (int i = 0; i < 4; ++i) {
        auto* pEdit = new QLineEdit(QString::number(anValues[i]), this);
        pEdit->setObjectName(QString::number(kNumbers[i].nId));
        // The filter reads the id back from the object name, so an edit needs both its name and
        // the filter for the arrow keys to work.
        pEdit->installEventFilter(this);
        pGrid->addWidget(new QLabel(QString::fromLatin1(kNumbers[i].pszLabel), this), 9 + i, 0);
        pGrid->addWidget(pEdit, 9 + i, 1);
    }

    m_pEnablePower = new QCheckBox(QStringLiteral("Enable Power Code"), this);
    m_pEnablePower->setObjectName(QStringLiteral("1056"));
    m_pEnablePower->setChecked(m_power.bEnabled);
    pGrid->addWidget(m_pEnablePower, 13, 0, 1, 2);
    // The stored code is never shown; typing a new one of four characters replaces it.
    m_pPowerCode = new QLineEdit(this);
    m_pPowerCode->setObjectName(QStringLiteral("1057"));
    m_pPowerCode->setEchoMode(QLineEdit::Password);
    m_pPowerCode->setMaxLength(4);
    m_pPowerCode->setPlaceholderText(m_power.HasCode() ? QStringLiteral("(unchanged)") : QStringLiteral("(not set)"));
    pGrid->addWidget(m_pPowerCode, 14, 0, 1, 2);
    pLayout->addLayout(pGrid);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CSerialDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CSerialDialog::reject);
    pLayout->addWidget(pButtons);
}

// Turns Up and Down in the four number edits into steps of +1 and -1. Returning true consumes the
// key, so the edit doesn't handle it as well; other events go on to the base class.
bool CSerialDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Up || nKey == Qt::Key_Down) {
            OnUpDown(pWatched->objectName().toInt(), nKey == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void CSerialDialog::OnUpDown(int nEditId, int nDelta)
{
    QLineEdit* pEdit = NumberEdit(nEditId);
    if (!pEdit)
        return;
    const int nMin = nEditId == 1053 ? 0 : 1;
    const int nValue = CSearchDialog::LeadingNumber(pEdit->text()) + nDelta;
    // A step that would leave the range is dropped and the text stays as it was. From 31, Up gives
    // 32 and is ignored; from 1, Down is refused in the edits with minimum 1 but gives 0 in edit
    // 1053.
    if (nValue >= nMin && nValue <= kMaxTaken)
        pEdit->setText(QString::number(nValue));
}

// Changes only controls and a flag; the settings structs follow in accept. The three check boxes
// and the power code are not touched.
void CSerialDialog::OnDefaults()
{
    const int nCom3 = FindPort(m_pPort, QStringLiteral("COM3"));
    // On a machine without COM3 the port chosen so far stays selected.
    if (nCom3 >= 0)
        m_pPort->setCurrentIndex(nCom3);
    const int anPos[5] = {kDefaultBaudIndex, 3, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
        m_apLine[i]->setCurrentIndex(anPos[i]);
    // In the order of kNumbers, and within the ranges accept checks: credit per dollar 0, karaoke
    // 1, music 1, disc write 5.
    const int anValues[4] = {0, 1, 1, 5};
    for (int i = 0; i < 4; ++i)
        NumberEdit(kNumbers[i].nId)->setText(QString::number(anValues[i]));
    // The credit balance is cleared with OK only, so that a cancelled dialog loses no paid credit.
    m_bResetCredits = true;
}

// Moves the controls into the structs, then the structs into the ini file, and closes the dialog
// last. Nothing here keeps the dialog open: a value that fails its check is passed over and the
// earlier one is kept.
void CSerialDialog::accept()
{
    m_port.bEnabled = m_pEnableSerial->isChecked();
    m_port.strPort = ChosenPort(m_pPort);
    // currentIndex is -1 when nothing is selected; the clamp turns that into the first entry, so
    // the structs never receive a negative position from these boxes.
    m_port.nBaudIndex = std::max(0, m_apLine[0]->currentIndex());
    m_port.nDataIndex = std::max(0, m_apLine[1]->currentIndex());
    m_port.nParity = std::max(0, m_apLine[2]->currentIndex());
    m_port.nStopBits = std::max(0, m_apLine[3]->currentIndex());
    m_port.nFlow = std::max(0, m_apLine[4]->currentIndex());

    int* apnValues[4] = {&m_bill.nCreditPerDollar, &m_bill.nKaraokeDebit, &m_bill.nMusicDebit, &m_bill.nDiscDebit};
    for (int i = 0; i < 4; ++i) {
        const int n = CSearchDialog::LeadingNumber(NumberEdit(kNumbers[i].nId)->text());
        // Out-of-range numbers leave the old value without a message. A karaoke debit of 0 is
        // below its minimum of 1, so the previous debit is written again.
        if (n >= kNumbers[i].nMin && n <= kMaxTaken)
            *apnValues[i] = n;
    }
    m_bill.bEnabled = m_pEnableBill->isChecked();

    const QString strCode = m_pPowerCode->text();
    // Text that doesn't pass, such as the edit left empty, keeps the stored code. This runs before
    // the HasCode test below so that a code typed just now counts there.
    if (IsAcceptablePowerCode(strCode))
        m_power.SetCode(strCode);
    m_power.bEnabled = m_pEnablePower->isChecked();
    if (m_power.bEnabled && !m_power.HasCode())
        PrintMessage("Serial settings: power code stays off until a code of four characters is set\n");

    if (CIniFile* pIni = GetAppIniFile()) {
        pIni->WriteString(kSection, QStringLiteral("CommPort"), m_port.Format());
        pIni->WriteString(kSection, QStringLiteral("BillAccepter"), m_bill.Format());
        pIni->WriteString(kSection, QStringLiteral("PowerCode"), m_power.Format());
        // The stored count lives in another section than the dialog's own settings, and it is
        // zeroed together with the running balance below.
        if (m_bResetCredits)
            pIni->WriteString(QStringLiteral("Settings"), QStringLiteral("CoinCount"), QStringLiteral("0"));
    }
    // Kept outside the ini block: the running balance is cleared even when there is no ini file.
    if (m_bResetCredits)
        m_services.ResetCreditBalance();
    QDialog::accept();
}

CSongDialog::CSongDialog(CCommFrameServices& services, QWidget* pParent) : QDialog(pParent), m_services(services)
{
    setWindowTitle(QStringLiteral("Song Credits"));
    auto* pLayout = new QFormLayout(this);
    auto* pMaster = new QLineEdit(this);
    pMaster->setObjectName(QStringLiteral("1247"));
    pMaster->setReadOnly(true);
    auto* pCurrent = new QLineEdit(this);
    pCurrent->setObjectName(QStringLiteral("1248"));
    pCurrent->setReadOnly(true);
    pLayout->addRow(QStringLiteral("* Current Credits"), pCurrent);
    pLayout->addRow(QStringLiteral("* Master Credits"), pMaster);
    auto* pReset = new QPushButton(QStringLiteral("Credits Reset"), this);
    pReset->setObjectName(QStringLiteral("1250"));
    connect(pReset, &QPushButton::clicked, this, &CSongDialog::OnCreditsReset);
    pLayout->addRow(pReset);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    pLayout->addRow(pButtons);
    // Has to come after the controls are created and named, because Show looks them up by id.
    Show();
}

QWidget* CSongDialog::GetDlgItem(int nId) const
{
    return findChild<QWidget*>(QString::number(nId));
}

// Copies the live counters into the edits. The lookups are used without a null test, so the names
// 1247, 1248 and 1250 must match those set in the constructor. Reset is greyed while there is
// nothing to move.
void CSongDialog::Show()
{
    qobject_cast<QLineEdit*>(GetDlgItem(1247))->setText(QString::number(m_services.MasterCredits()));
    qobject_cast<QLineEdit*>(GetDlgItem(1248))->setText(QString::number(m_services.CurrentCredits()));
    GetDlgItem(1250)->setEnabled(m_services.CurrentCredits() != 0);
}

// Moves the current count into the master total after a yes; a no changes neither.
void CSongDialog::OnCreditsReset()
{
    if (!m_services.AskYesNo(QStringLiteral("Do you want to 'Current count reset'?")))
        return;
    // The accessors give access to the counters themselves, so these lines change the services'
    // state. Adding must come before zeroing: master 120 and current 5 become 125 and 0.
    m_services.MasterCredits() += m_services.CurrentCredits();
    m_services.CurrentCredits() = 0;
    Show();
}
