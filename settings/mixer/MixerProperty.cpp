/*
 * Runs the mixer settings sheet with its serial and network pages, loading their controls from the
 * stored settings and writing them back on OK. Activate sets a page up on its first showing and
 * refreshes it on each later one. The pages share m_nEnabledLink of the sheet: switching one link
 * on overwrites the number, and the other page notices when it is next activated. The sheet's
 * constructor activates the serial page first and then the page of each link stored as enabled.
 * OnOK saves just the pages that were set up, because the controls of the others hold no loaded
 * values.
 */
#include "settings/mixer/MixerProperty.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/mixer/MixerPort.h"
#include "settings/mixer/MixerView.h"
#include "settings/mixer/PortNames.h"
#include "shell/controls/ColorComboBox.h"

using namespace mixersettings;

namespace {

// The index is the box number used by ClientBoxesOfMask and kClientDefaults, so a change of order
// has to be made in all three.
const char* const kClientBoxLabels[12] = {"Room Volume", "Low EQ Bandwith 1", "Radio Mic 1",  "Low EQ Bandwith 2",
                                          "Radio Mic 2", "Low EQ Bandwith 3", "Wired Mic 1",  "Wired Mic 2",
                                          "Wired Mic 3", "RGB Lights",        "Service Call", "Record to USB"};
// The network page's "Defaults": the read-all mask without "Service Call" and "Record to USB".
constexpr std::array<int, 12> kClientDefaults{1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 0};

}  // namespace

// ---- page base ---------------------------------------------------------------------------------

CMixerPropertyPage::CMixerPropertyPage(CMixerProperty* pSheet) : QWidget(pSheet), m_pSheet(pSheet) {}

// OnInitDialog runs once per page and OnSetActive on every call, including the first. Derived
// pages can therefore rely on filled controls in OnSetActive.
void CMixerPropertyPage::Activate()
{
    if (!m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    OnSetActive();
}

// ---- value edit --------------------------------------------------------------------------------

CMixerValueSpin::CMixerValueSpin(int nParam, QWidget* pParent) : QSpinBox(pParent), m_nParam(nParam)
{
    const MixerParameterInfo& info = GetMixerParameterInfo(nParam);
    // The range has to come before the value, because QSpinBox clamps to its current range. With
    // the initial range of 0 to 99, a default of -30 would become 0.
    setRange(info.nMin, info.nMax);
    setValue(info.nDefault);
    // The edit only shows the value; the arrows change it.
    lineEdit()->setReadOnly(true);
}

// QSpinBox asks for this text whenever the value changes, so the edit shows "Mute" or "LR100%"
// while value() remains the plain number that is saved.
QString CMixerValueSpin::textFromValue(int nValue) const
{
    return FormatMixerValue(m_nParam, nValue);
}

int CMixerValueSpin::valueFromText(const QString&) const
{
    // The display text is never parsed back; the current value is returned, so text such as
    // "-15.0dB" cannot change the number.
    return value();
}

QValidator::State CMixerValueSpin::validate(QString&, int&) const
{
    // Display texts are not plain integers, which the standard validation of QSpinBox would
    // refuse, so any text is accepted.
    return QValidator::Acceptable;
}

// ---- serial page -------------------------------------------------------------------------------

CMixerDialog::CMixerDialog(CMixerProperty* pSheet, CMixerView* pView, const QString& strComPorts)
    : CMixerPropertyPage(pSheet), m_pView(pView), m_strComPorts(strComPorts)
{
    auto* pLayout = new QVBoxLayout(this);
    auto* pTop = new QHBoxLayout;
    m_pEnable = new QCheckBox(QStringLiteral("Enable Mixer"), this);
    m_pDefaults = new QPushButton(QStringLiteral("Defaults"), this);
    m_pEnableProfile = new QCheckBox(QStringLiteral("Enable Profile"), this);
    m_pLoadProfile = new QPushButton(QStringLiteral("Load Profile"), this);
    pTop->addWidget(m_pEnable);
    pTop->addWidget(m_pDefaults);
    pTop->addWidget(m_pEnableProfile);
    pTop->addWidget(m_pLoadProfile);
    pLayout->addLayout(pTop);

    auto* pLine = new QHBoxLayout;
    m_pPortList = new CColorComboBox(this);
    m_pPortList->SetColors(RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255));
    m_pBaud = new QComboBox(this);
    m_pData = new QComboBox(this);
    m_pParity = new QComboBox(this);
    m_pStop = new QComboBox(this);
    m_pFlow = new QComboBox(this);
    for (QWidget* p : std::initializer_list<QWidget*>{m_pPortList, m_pBaud, m_pData, m_pParity, m_pStop, m_pFlow})
        pLine->addWidget(p);
    pLayout->addLayout(pLine);

    auto* pInput = new QGroupBox(QStringLiteral("Input Source"), this);
    auto* pInputLayout = new QHBoxLayout(pInput);
    // The position in this list is the nInput number that OnApply saves and OnInitDialog selects.
    const char* const kInputs[3] = {"BGM", "IN1", "IN2"};
    for (int i = 0; i < 3; ++i) {
        m_apInput[i] = new QRadioButton(QString::fromLatin1(kInputs[i]), pInput);
        pInputLayout->addWidget(m_apInput[i]);
    }
    pLayout->addWidget(pInput);

    auto* pGrid = new QGridLayout;
    // These are parameters 0 to 18. Number 19, the input source, has no spin box here and is
    // chosen by the radio buttons above.
    for (int n = 0; n < 19; ++n) {
        m_apShow[n] = new QCheckBox(QString::fromLatin1(GetMixerParameterInfo(n).pszLabel), this);
        m_apValue[n] = new CMixerValueSpin(n, this);
        // Ten rows to a column pair: parameter 13 lands in row 3, with its check box in column 2
        // and its edit in column 3.
        const int row = n % 10;
        const int col = (n / 10) * 2;
        pGrid->addWidget(m_apShow[n], row, col);
        pGrid->addWidget(m_apValue[n], row, col + 1);
    }
    pLayout->addLayout(pGrid);

    // The clicked signal comes from the user and not from setChecked, so the handlers may set the
    // box without calling themselves again. The profile box uses toggled instead, so its button
    // also follows changes made by code.
    connect(m_pEnable, &QCheckBox::clicked, this, [this](bool bOn) { OnEnableMixer(bOn); });
    connect(m_pDefaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    connect(m_pLoadProfile, &QPushButton::clicked, this, [this] { OnLoadProfile(); });
    connect(m_pEnableProfile, &QCheckBox::toggled, this, [this](bool bOn) { m_pLoadProfile->setEnabled(bOn); });
}

void CMixerDialog::OnInitDialog()
{
    // Values read from the mixer take precedence; without a view or before the values are known,
    // the edits start from the table's defaults.
    const bool bKnown = m_pView && m_pView->m_bValuesKnown;
    for (int n = 0; n < 19; ++n)
        m_apValue[n]->setValue(bKnown ? MixerValueToDb(m_pView->GetPort(), n) : GetMixerParameterInfo(n).nDefault);

    const QString port = Read(QStringLiteral("SerialPort"));
    m_data.ParsePort(port);
    // A disabled or missing entry leaves the shared number alone, since it may already stand for
    // the network link.
    if (!port.isEmpty() && m_data.bEnabled)
        m_pSheet->m_nEnabledLink = 1;
    m_pEnable->setChecked(m_pSheet->m_nEnabledLink == 1);
    m_data.ParseValue(Read(QStringLiteral("SerialValue")));
    // There is no separate flag for the profile: a stored text that is not empty means it is
    // enabled, and OnApply stores an empty text to switch it off.
    const bool bProfile = !Read(QStringLiteral("SerialProfile")).isEmpty();
    m_pEnableProfile->setChecked(bProfile);
    m_pLoadProfile->setEnabled(bProfile);

    int nSelected = 0;
    const QStringList ports = PortList(m_strComPorts, m_data.strPort, nSelected);
    m_pPortList->clear();
    FillPortBox(m_pPortList, ports);
    // An empty port list gets index -1, no selection; otherwise PortList has set nSelected to the
    // stored port or to the first entry.
    m_pPortList->setCurrentIndex(ports.isEmpty() ? -1 : nSelected);
    // The lists are filled before any index is set, as an index has no effect on an empty combo
    // box. Their order is also the meaning of the indexes kept in m_data.
    m_pBaud->addItems(BaudTexts());
    m_pData->addItems(DataBitTexts());
    m_pParity->addItems(ParityTexts());
    m_pStop->addItems(StopBitTexts());
    m_pFlow->addItems(FlowTexts());
    m_pBaud->setCurrentIndex(m_data.nBaudIndex);
    m_pData->setCurrentIndex(m_data.nDataIndex);
    m_pParity->setCurrentIndex(m_data.nParity);
    m_pStop->setCurrentIndex(m_data.nStopBits);
    m_pFlow->setCurrentIndex(m_data.nFlow);
    // An input number other than 1 or 2 selects the first button, so exactly one of the three is
    // checked.
    m_apInput[m_data.nInput == 2 ? 2 : (m_data.nInput == 1 ? 1 : 0)]->setChecked(true);
    for (int n = 0; n < 19; ++n)
        m_apShow[n]->setChecked(m_data.abShow[n] != 0);
    EnableControls();
}

void CMixerDialog::OnSetActive()
{
    // The network page may have taken or released the link while this page was hidden, so the box
    // is read again from the shared number.
    m_pEnable->setChecked(m_pSheet->m_nEnabledLink == 1);
    EnableControls();
}

void CMixerDialog::OnEnableMixer(bool bOn)
{
    m_pEnable->setChecked(bOn);
    // Turning the link on replaces a 2 set by the network page, which is how the two links exclude
    // each other. Turning it off leaves 0, no link.
    m_pSheet->m_nEnabledLink = bOn ? 1 : 0;
    EnableControls();
}

// This covers the input buttons, the parameter rows and the profile box. The port and line
// settings stay usable with the mixer off, so they can be prepared beforehand.
void CMixerDialog::EnableControls()
{
    const bool bOn = m_pEnable->isChecked();
    for (QRadioButton* p : m_apInput)
        p->setEnabled(bOn);
    for (int n = 0; n < 19; ++n) {
        m_apShow[n]->setEnabled(bOn);
        m_apValue[n]->setEnabled(bOn);
    }
    m_pEnableProfile->setEnabled(bOn);
}

void CMixerDialog::OnDefaults()
{
    // When COM1 is not in the list the result is negative and the current choice is kept.
    const int com1 = FindPort(m_pPortList, QStringLiteral("COM1"));
    if (com1 >= 0)
        m_pPortList->setCurrentIndex(com1);
    // The numbers are list positions: 6 is 38400 baud and 3 is 8 data bits; the zeros are no
    // parity, 1 stop bit and no flow control.
    m_pBaud->setCurrentIndex(6);
    m_pData->setCurrentIndex(3);
    m_pParity->setCurrentIndex(0);
    m_pStop->setCurrentIndex(0);
    m_pFlow->setCurrentIndex(0);
    // A freshly constructed object supplies the default check marks, so they are defined in one
    // place with the settings type.
    const SerialSettings defaults;
    for (int n = 0; n < 19; ++n) {
        m_apShow[n]->setChecked(defaults.abShow[n] != 0);
        m_apValue[n]->setValue(GetMixerParameterInfo(n).nDefault);
    }
    m_apInput[0]->setChecked(true);
    m_pEnableProfile->setChecked(false);
    // The stored profile is cleared at once rather than at OK, so it is gone even if the sheet is
    // then cancelled.
    Write(QStringLiteral("SerialProfile"), QString());
    m_pLoadProfile->setEnabled(false);
    EnableControls();
}

void CMixerDialog::OnLoadProfile()
{
    std::array<int, 19> values{};
    // A profile that is empty, too short or not hexadecimal changes no edit, because the values go
    // to the controls after the whole text has parsed.
    if (!ParseProfile(Read(QStringLiteral("SerialProfile")), values))
        return;
    for (int n = 0; n < 19; ++n)
        m_apValue[n]->setValue(values[n]);
}

void CMixerDialog::OnApply()
{
    QString port = ChosenPort(m_pPortList);
    // A list entry may carry a description before the port: "Adapter (COM3)" is cut to "COM3)"
    // here and loses the bracket below. A plain "COM3" passes unchanged.
    const int open = port.lastIndexOf(QLatin1Char('('));
    if (open >= 0)
        port = port.mid(open + 1);
    port.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    m_data.strPort = port;
    // The shared number decides and not the check box, which may be out of date if the network
    // page took the link after this page was last shown.
    m_data.bEnabled = m_pSheet->m_nEnabledLink == 1;
    m_data.nBaudIndex = m_pBaud->currentIndex();
    m_data.nDataIndex = m_pData->currentIndex();
    m_data.nParity = m_pParity->currentIndex();
    m_data.nStopBits = m_pStop->currentIndex();
    m_data.nFlow = m_pFlow->currentIndex();
    Write(QStringLiteral("SerialPort"), m_data.FormatPort());
    m_data.nInput = m_apInput[2]->isChecked() ? 2 : (m_apInput[1]->isChecked() ? 1 : 0);
    for (int n = 0; n < 19; ++n)
        m_data.abShow[n] = m_apShow[n]->isChecked() ? 1 : 0;
    Write(QStringLiteral("SerialValue"), m_data.FormatValue());
    // The profile holds the values in page units as shown in the edits, not the raw values of the
    // mixer.
    std::array<int, 19> values{};
    for (int n = 0; n < 19; ++n)
        values[n] = m_apValue[n]->value();
    Write(QStringLiteral("SerialProfile"), m_pEnableProfile->isChecked() ? FormatProfile(values) : QString());
}

// ---- network page ------------------------------------------------------------------------------

CClientDialog::CClientDialog(CMixerProperty* pSheet) : CMixerPropertyPage(pSheet)
{
    auto* pLayout = new QVBoxLayout(this);
    auto* pTop = new QHBoxLayout;
    m_pEnable = new QCheckBox(QStringLiteral("Enable Mixer"), this);
    m_pDefaults = new QPushButton(QStringLiteral("Defaults"), this);
    pTop->addWidget(m_pEnable);
    pTop->addWidget(m_pDefaults);
    pLayout->addLayout(pTop);
    auto* pServer = new QGroupBox(QStringLiteral("AMX Server"), this);
    auto* pServerLayout = new QHBoxLayout(pServer);
    m_pAddress = new QLineEdit(pServer);
    // Each of the four parts is limited to 0 to 255 without leading zeros. The validator restrains
    // typing but lets an unfinished address stand, so OnApply checks the text again.
    static const QRegularExpression kIpv4(
        QStringLiteral("^((25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)\\.){3}(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)$"));
    m_pAddress->setValidator(new QRegularExpressionValidator(kIpv4, m_pAddress));
    m_pPortList = new QComboBox(pServer);
    pServerLayout->addWidget(m_pAddress);
    pServerLayout->addWidget(m_pPortList);
    pLayout->addWidget(pServer);
    auto* pGrid = new QGridLayout;
    for (int b = 0; b < 12; ++b) {
        m_apShow[b] = new QCheckBox(QString::fromLatin1(kClientBoxLabels[b]), this);
        // Two columns of six: box 7 goes to row 1, column 1.
        pGrid->addWidget(m_apShow[b], b % 6, b / 6);
    }
    pLayout->addLayout(pGrid);
    connect(m_pEnable, &QCheckBox::clicked, this, [this](bool bOn) { OnEnableMixer(bOn); });
    connect(m_pDefaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
}

void CClientDialog::OnInitDialog()
{
    const QString port = Read(QStringLiteral("ClientPort"));
    m_data.ParsePort(port);
    // The sheet activates this page after the serial one, so if both entries are stored as
    // enabled, the network link wins.
    if (!port.isEmpty() && m_data.bEnabled)
        m_pSheet->m_nEnabledLink = 2;
    const auto boxes = ClientBoxesOfMask(kClientMask);
    for (int b = 0; b < 12; ++b)
        m_apShow[b]->setChecked(boxes[b] != 0);
    m_pEnable->setChecked(m_pSheet->m_nEnabledLink == 2);
    std::array<int, 4> address{};
    // The parse serves as a test here, and its numbers are not used; a stored address that fails
    // it is replaced by the default in the edit.
    m_pAddress->setText(ParseAddress(m_data.strAddress, address) ? m_data.strAddress
                                                                 : QString::fromLatin1(kszDefaultAddress));
    m_pPortList->addItems(ClientPortTexts());
    // A stored port outside the offered list gives -1, which leaves the box without a selection.
    m_pPortList->setCurrentIndex(m_data.PortIndex());
    EnableControls();
}

void CClientDialog::OnSetActive()
{
    m_pEnable->setChecked(m_pSheet->m_nEnabledLink == 2);
    EnableControls();
}

void CClientDialog::OnEnableMixer(bool bOn)
{
    m_pEnable->setChecked(bOn);
    m_pSheet->m_nEnabledLink = bOn ? 2 : 0;
    EnableControls();
}

// Just the check boxes follow the switch; address and port can be edited while the link is off.
void CClientDialog::EnableControls()
{
    for (QCheckBox* p : m_apShow)
        p->setEnabled(m_pEnable->isChecked());
}

void CClientDialog::OnDefaults()
{
    m_pAddress->setText(QString::fromLatin1(kszDefaultAddress));
    m_pPortList->setCurrentIndex(0);
    for (int b = 0; b < 12; ++b)
        m_apShow[b]->setChecked(kClientDefaults[b] != 0);
    EnableControls();
}

void CClientDialog::OnApply()
{
    std::array<int, 4> address{};
    // A failed parse may have filled part of the array already, so the default is parsed over it
    // rather than stored beside it.
    if (!ParseAddress(m_pAddress->text(), address))
        ParseAddress(QString::fromLatin1(kszDefaultAddress), address);
    Write(QStringLiteral("ClientPort"),
          ClientSettings::FormatPort(m_pSheet->m_nEnabledLink == 2, m_pPortList->currentText(), address));
    Write(QStringLiteral("ClientValue"), QString::fromLatin1(kszClientValue));
}

// ---- sheet -------------------------------------------------------------------------------------

CMixerProperty::CMixerProperty(CMixerView* pView, const QString& strComPorts, QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Mixer Settings"));
    auto* pLayout = new QVBoxLayout(this);
    m_pTabs = new QTabWidget(this);
    m_pSerial = new CMixerDialog(this, pView, strComPorts);
    m_pClient = new CClientDialog(this);
    m_pTabs->addTab(m_pSerial, QStringLiteral("LX4 Control"));
    m_pTabs->addTab(m_pClient, QStringLiteral("AMX Control"));
    pLayout->addWidget(m_pTabs);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pLayout->addWidget(pButtons);
    connect(pButtons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The first page is shown at start; then the page of each enabled link, in order.
    m_pSerial->Activate();
    // With both links stored as enabled, the network page ends up in front. Showing every enabled
    // page here also sets it up, so that OnOK can store "Disable" for a link that the other page
    // has replaced.
    if (FirstFieldIsEnable(Read(QStringLiteral("SerialPort"))))
        SetActivePage(0);
    if (FirstFieldIsEnable(Read(QStringLiteral("ClientPort"))))
        SetActivePage(1);
    // Connected after the initial page choice, so from here on the handler serves changes of tab
    // made by the user.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int nIndex) {
        if (nIndex == 0)
            m_pSerial->Activate();
        else if (nIndex == 1)
            m_pClient->Activate();
    });
}

bool CMixerProperty::FirstFieldIsEnable(const QString& strText)
{
    const int comma = strText.indexOf(QLatin1Char(','));
    // The comparison is exact: "Enable, COM3: baud=38400" matches by its first field, while
    // "Disable" or an empty text does not.
    return (comma < 0 ? strText : strText.left(comma)) == QLatin1String("Enable");
}

void CMixerProperty::SetActivePage(int nIndex)
{
    // Without the block, a change of tab would reach the currentChanged handler as well and
    // activate the page twice.
    const QSignalBlocker block(m_pTabs);
    m_pTabs->setCurrentIndex(nIndex);
    if (nIndex == 0)
        m_pSerial->Activate();
    else
        m_pClient->Activate();
}

void CMixerProperty::OnOK()
{
    // An unshown page has empty controls, and saving it would overwrite its stored settings with
    // blanks.
    if (m_pSerial->IsInitialized())
        m_pSerial->OnApply();
    if (m_pClient->IsInitialized())
        m_pClient->OnApply();
    accept();
}
