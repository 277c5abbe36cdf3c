/*
 * Builds a panel that chooses a fanfare score and sends play and stop commands through the
 * services object. The choices are read from the ini file when the panel is made; the radio
 * buttons and check boxes write back on a click, while the typed number is read on Play and at the
 * end. OnPlay turns the chosen kind and the number into a score, and the random kind advances a
 * seed held by the services. The destructor saves the settings once more through OnDestroy.
 */
#include "settings/panel/FanfarePanel.h"

#include <QGridLayout>
#include <QRadioButton>

#include "settings/panel/PanelCommands.h"
#include "settings/panel/PanelServices.h"
#include "shell/IniFile.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/ControlTypes.h"

namespace {
const QString kSection = QStringLiteral("CSearchDialog");
}

CSearchDialog::CSearchDialog(CPanelFrameServices& services, QWidget* pParent) : QWidget(pParent), m_services(services)
{
    setObjectName(QStringLiteral("CSearchDialog"));
    resize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ctl::ToQColor(kBackground));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
    OnInitDialog();
}

CSearchDialog::~CSearchDialog()
{
    // The destructor body runs before Qt deletes the child widgets, so OnDestroy can still read
    // the number field.
    OnDestroy();
}

int CSearchDialog::LeadingNumber(const QString& strText)
{
    int i = 0;
    const int n = strText.size();
    while (i < n && (strText[i] == ' ' || strText[i] == '\t' || strText[i] == '\n' || strText[i] == '\r'))
        ++i;
    bool bNegative = false;
    if (i < n && (strText[i] == '-' || strText[i] == '+'))
        bNegative = strText[i++] == '-';
    qint64 nValue = 0;
    while (i < n && strText[i] >= '0' && strText[i] <= '9') {
        nValue = nValue * 10 + (strText[i++].unicode() - '0');
        // Held at the int limits after each digit: a long negative number ends at 2147483648 and
        // is returned as -2147483648, a long positive one at 2147483647. Text without a leading
        // number gives 0.
        if (nValue > 0x7FFFFFFF)
            nValue = 0x7FFFFFFF + qint64(bNegative ? 1 : 0);
    }
    return static_cast<int>(bNegative ? -nValue : nValue);
}

void CSearchDialog::OnInitDialog()
{
    if (CIniFile* pIni = GetAppIniFile()) {
        m_nFanfareNum = pIni->GetInt(kSection, QStringLiteral("nFanfareNum"), 75);
        m_nFanfareRadio = pIni->GetInt(kSection, QStringLiteral("nFanfareRadio"), 0);
        m_bFanfareScore = pIni->GetInt(kSection, QStringLiteral("bFanfareScore"), 0);
        m_bFanfareExtend = pIni->GetInt(kSection, QStringLiteral("bFanfareExtend"), 0);
    } else {
        m_nFanfareNum = 75;
    }
    // A stored kind above 4 falls back to the first button; one below 0 checks none, and
    // FanfareScoreOf then gives 75.
    if (m_nFanfareRadio > 4)
        m_nFanfareRadio = 0;

    static const char* const kCaptions[5] = {"Fanfare 75", "Fanfare 85", "Fanfare 95", "Fanfare Random", "Fanfare"};
    m_kinds.setExclusive(true);
    for (int i = 0; i < 5; ++i) {
        auto* pRadio = new QRadioButton(QString::fromLatin1(kCaptions[i]), this);
        // The control ids serve as object names, 1055 to 1059 here, and GetDlgItem finds a control
        // by them.
        pRadio->setObjectName(QString::number(1055 + i));
        m_kinds.addButton(pRadio, i);
        m_apKind[i] = pRadio;
        connect(pRadio, &QAbstractButton::clicked, this, [this, i] { OnKind(i); });
    }
    // setChecked does not emit clicked, so restoring the choice writes nothing to the ini file.
    if (m_nFanfareRadio >= 0 && m_nFanfareRadio <= 4)
        m_apKind[m_nFanfareRadio]->setChecked(true);

    m_pNumber = new CColorEdit(this);
    m_pNumber->setObjectName(QStringLiteral("1053"));
    m_pNumber->setFixedWidth(42);
    m_pNumber->SetColors(0x000000, 0xFFFFFF, 0x000000, 0xEFE9E5);
    m_pNumber->setText(QString::number(m_nFanfareNum));

    m_pPlay = new CColorButton(QStringLiteral("Play"), this);
    m_pPlay->setObjectName(QStringLiteral("1012"));
    m_pPlay->setMinimumSize(70, 18);
    connect(m_pPlay, &QAbstractButton::clicked, this, [this] { OnPlay(); });
    m_pStop = new CColorButton(QStringLiteral("Stop"), this);
    m_pStop->setObjectName(QStringLiteral("1015"));
    m_pStop->setMinimumSize(70, 18);
    connect(m_pStop, &QAbstractButton::clicked, this, [this] { OnStop(); });

    m_pScore = new CAdvCheckBox(QStringLiteral("Score"), ctl::BS_AUTOCHECKBOX, this);
    m_pScore->setObjectName(QStringLiteral("1066"));
    m_pScore->setMinimumSize(66, 14);
    m_pScore->SetState(m_bFanfareScore ? 1 : 0);
    connect(m_pScore, &QAbstractButton::clicked, this, [this] { OnScore(); });
    m_pExtend = new CAdvCheckBox(QStringLiteral("Extend"), ctl::BS_AUTOCHECKBOX, this);
    m_pExtend->setObjectName(QStringLiteral("1052"));
    m_pExtend->setMinimumSize(66, 14);
    m_pExtend->SetState(m_bFanfareExtend ? 1 : 0);
    connect(m_pExtend, &QAbstractButton::clicked, this, [this] { OnExtend(); });

    // The template's column of choices, the number beside the last, the buttons and options below.
    auto* pGrid = new QGridLayout(this);
    pGrid->setContentsMargins(4, 2, 4, 2);
    pGrid->setHorizontalSpacing(2);
    pGrid->setVerticalSpacing(0);
    // The first four buttons span both columns; the fifth takes one, which leaves room in its row
    // for the number field.
    for (int i = 0; i < 5; ++i)
        pGrid->addWidget(m_apKind[i], i, 0, 1, i == 4 ? 1 : 2);
    pGrid->addWidget(m_pNumber, 4, 1, Qt::AlignRight);
    pGrid->addWidget(m_pPlay, 5, 0);
    pGrid->addWidget(m_pStop, 5, 1);
    pGrid->addWidget(m_pScore, 6, 0);
    pGrid->addWidget(m_pExtend, 6, 1);
    pGrid->setSizeConstraint(QLayout::SetFixedSize);

    // The contest has its own scoring: the two options are not offered meanwhile.
    if (m_services.IsContestEnabled()) {
        // Hidden, not removed: their stored states are still written by OnDestroy.
        m_pScore->hide();
        m_pExtend->hide();
    }
}

QWidget* CSearchDialog::GetDlgItem(int nId) const
{
    return findChild<QWidget*>(QString::number(nId), Qt::FindDirectChildrenOnly);
}

void CSearchDialog::WriteInt(const char* pszKey, int nValue)
{
    if (CIniFile* pIni = GetAppIniFile())
        pIni->WriteInt(kSection, QString::fromLatin1(pszKey), nValue);
}

void CSearchDialog::OnKind(int nKind)
{
    m_nFanfareRadio = nKind;
    WriteInt("nFanfareRadio", nKind);
}

void CSearchDialog::OnScore()
{
    m_bFanfareScore = m_pScore->m_nState == 1 ? 1 : 0;
    WriteInt("bFanfareScore", m_bFanfareScore);
}

void CSearchDialog::OnExtend()
{
    m_bFanfareExtend = m_pExtend->m_nState == 1 ? 1 : 0;
    WriteInt("bFanfareExtend", m_bFanfareExtend);
}

int CSearchDialog::ApplyFanfareNumber()
{
    // Play is where a typed number takes effect and is stored, whichever kind is chosen.
    const int nTyped = LeadingNumber(m_pNumber->text());
    if (nTyped != m_nFanfareNum) {
        m_nFanfareNum = nTyped;
        WriteInt("nFanfareNum", nTyped);
    }
    return FanfareScoreOf(m_nFanfareRadio, m_nFanfareNum, m_services.FanfareSeed(), m_services.GetShownScore());
}

int CSearchDialog::FanfareScoreOf(int nKind, int nNumber, DWORD& dwSeed, int nShown)
{
    switch (nKind) {
    case 0: return 75;
    case 1: return 85;
    case 2: return 95;
    case 4: return nNumber;
    case 3: break;
    default: return 75;
    }
    int nCandidate = 0;
    do {
        // One step of a linear congruential generator; the cast keeps the product to 32 bits. Seed
        // 0 becomes 1021, and 1021 % 32 + 70 = 99. If 99 is the shown score, the next seed is
        // 112310 and gives 22 + 70 = 92. dwSeed is a reference, so the sequence goes on at the
        // next call.
        dwSeed = static_cast<DWORD>(static_cast<std::uint32_t>(dwSeed) * 109u + 1021u);
        dwSeed %= 0xFFFFFFu;
        nCandidate = static_cast<int>(dwSeed % 32) + 70;
    } while (nCandidate == nShown);
    // The draw covers 70 to 101; 100 and 101 become 99.
    return std::min(nCandidate, 99);
}

void CSearchDialog::OnPlay()
{
    const int nScore = ApplyFanfareNumber();
    m_services.SetFanfarePlaying(true);
    m_services.PostPanelCommand(panelcmd::FANFARE_PLAY, nScore);
}

void CSearchDialog::OnStop()
{
    m_services.PostPanelCommand(panelcmd::FANFARE_STOP, 0);
    m_services.SetFanfarePlaying(false);
}

void CSearchDialog::OnDestroy()
{
    // The flag lets the work run once, also when OnDestroy was called before the destructor calls
    // it.
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    // Picks up a number typed without a later Play; here it is written whether it changed or not.
    m_nFanfareNum = LeadingNumber(m_pNumber->text());
    WriteInt("bFanfareExtend", m_bFanfareExtend);
    WriteInt("bFanfareScore", m_bFanfareScore);
    WriteInt("nFanfareRadio", m_nFanfareRadio);
    WriteInt("nFanfareNum", m_nFanfareNum);
}
