/*
 * Runs the dialog that edits the burn options and the file naming pattern. OnInitDialog loads both
 * from the settings file, and accept writes them back after checking the pattern. CBurnPattern
 * holds the pattern as a list of parts; clicking a tag box changes that list, and ShowPattern
 * rewrites m_strPattern and the edit field from it. ApplyNaming enables the pattern controls only
 * while File Naming is ticked, and together with OnCreate it keeps that option and Create JUKE.TXT
 * from being on together.
 */
#include "disc/tools/BurnSetting.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorEdit.h"

namespace {

const char* const kSection = "BurnSetting";
// The order is fixed by position: entry i labels the box with id IDC_ALBUM + i and belongs to
// GetTagPlaceholder(i).
const char* const kTagTexts[CBurnPattern::kPlaceholders] = {"Album", "Artist", "Track", "Title",
                                                            "Index", "Genre",  "Year"};
const char* const kOptionTexts[4] = {"Close Media", "Eject when finished", "Create JUKE.TXT", "File Naming"};
// Texts and keys share the order of the ids IDC_CLOSE to IDC_NAMING, since accept finds a key by
// subtracting IDC_CLOSE. A new option has to go into both arrays and the enum at the same place.
const char* const kOptionKeys[4] = {"Close", "Eject", "Create", "Naming"};

CIniFile& Ini()
{
    return *GetAppIniFile();
}

}  // namespace

std::vector<int> CBurnPattern::Load(const QString& strText)
{
    m_parts.clear();
    std::vector<int> ticked;
    if (strText.isEmpty())
        return ticked;
    QStringList pieces = strText.split(QLatin1Char('-'));
    // A closing dash leaves an empty last piece: "x-y-" gives x and y, and Text() returns "x-y".
    // Empty pieces in the middle are kept, so "x--y" comes back unchanged.
    if (pieces.last().isEmpty())
        pieces.removeLast();
    for (const QString& strPart : pieces) {
        // Pieces that match no placeholder are kept as well, so free text in a stored pattern
        // survives later box clicks. A placeholder that occurs twice is reported twice.
        m_parts << strPart;
        for (int i = 0; i < kPlaceholders; ++i) {
            if (strPart == GetTagPlaceholder(i)) {
                ticked.push_back(i);
                break;
            }
        }
    }
    return ticked;
}

void CBurnPattern::Toggle(int nIndex, bool bTicked)
{
    const QString strTag = GetTagPlaceholder(nIndex);
    // An empty part would show up in the joined text as a stray dash.
    if (strTag.isEmpty())
        return;
    if (bTicked)
        m_parts << strTag;
    else
        m_parts.removeOne(strTag);
}

CBurnSetting::CBurnSetting(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Burn Setting"));
    setObjectName(QStringLiteral("CBurnSetting"));
    setStyleSheet(QStringLiteral("QDialog, QGroupBox { background-color: #252526; color: white; }"));
    // Set up as a replaceable function so that accept can report a refusal without a message box
    // being shown.
    m_fnMessage = [this](const QString& strText) {
        QMessageBox::warning(this, windowTitle(), strText, QMessageBox::Ok);
    };

    auto* pOptions = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_pOptions[i] = new CAdvCheckBox(QString::fromLatin1(kOptionTexts[i]), 0x3, this);
        pOptions->addWidget(m_pOptions[i]);
    }
    pOptions->addStretch();

    auto* pGroup = new QGroupBox(this);
    auto* pGrid = new QGridLayout(pGroup);
    for (int i = 0; i < CBurnPattern::kPlaceholders; ++i) {
        m_pTags[i] = new CAdvCheckBox(QString::fromLatin1(kTagTexts[i]), 0x3, pGroup);
        // Four to a row: boxes 0 to 3 fill the first row and 4 to 6 the second, which leaves row
        // 1, column 3 for the Clear button. An eighth placeholder would land on that cell.
        pGrid->addWidget(m_pTags[i], i / 4, i % 4);
    }
    m_pClear = new CColorButton(QStringLiteral("Clear"), pGroup);
    pGrid->addWidget(m_pClear, 1, 3);
    m_pEdit = new CColorEdit(pGroup);
    pGrid->addWidget(m_pEdit, 2, 0, 1, 4);

    auto* pTop = new QHBoxLayout;
    pTop->addLayout(pOptions);
    pTop->addWidget(pGroup, 1);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pTop);
    pMain->addWidget(pButtons);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CBurnSetting::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CBurnSetting::reject);

    for (int i = 0; i < CBurnPattern::kPlaceholders; ++i)
        connect(m_pTags[i], &QAbstractButton::clicked, this, [this, i] { OnPlaceholder(i); });
    connect(m_pClear, &QAbstractButton::clicked, this, &CBurnSetting::OnClear);
    connect(m_pOptions[2], &QAbstractButton::clicked, this, &CBurnSetting::OnCreate);
    connect(m_pOptions[3], &QAbstractButton::clicked, this, &CBurnSetting::OnNaming);

    // Comes last because it sets states on the check boxes, the edit field and the button created
    // above.
    OnInitDialog();
}

CBurnSetting::~CBurnSetting() = default;

// Maps 1160 to 1163 to the options and 1130 to 1136 to the tag boxes. Other ids give null,
// including those of the Clear button and the edit field.
CAdvCheckBox* CBurnSetting::Box(int nId) const
{
    if (nId >= IDC_CLOSE && nId <= IDC_NAMING)
        return m_pOptions[nId - IDC_CLOSE];
    if (nId >= IDC_ALBUM && nId < IDC_ALBUM + CBurnPattern::kPlaceholders)
        return m_pTags[nId - IDC_ALBUM];
    return nullptr;
}

// nId has to be an id that Box knows, as the result is used unchecked; the same holds for
// SetChecked. The callers here pass option ids only.
bool CBurnSetting::Checked(int nId) const
{
    return Box(nId)->m_nState == 1;
}

void CBurnSetting::SetChecked(int nId, bool bChecked)
{
    Box(nId)->SetState(bChecked ? 1 : 0);
}

void CBurnSetting::OnInitDialog()
{
    for (int i = 0; i < 4; ++i)
        m_pOptions[i]->SetState(
            Ini().GetInt(QString::fromLatin1(kSection), QString::fromLatin1(kOptionKeys[i]), 0) ? 1 : 0);
    m_strPattern = Ini().ReadString(QString::fromLatin1(kSection), QStringLiteral("strFileName"), QString());
    m_pattern.Clear();
    LoadPattern();
    // Rewrites m_strPattern from the parts, so a closing dash in the stored text is gone from here
    // on.
    ShowPattern();
    // Runs after the options are loaded: if the settings hold both Naming and Create as set,
    // Naming wins and Create is cleared.
    ApplyNaming();
}

void CBurnSetting::LoadPattern()
{
    const std::vector<int> ticked = m_pattern.Load(m_strPattern);
    if (m_strPattern.isEmpty()) {
        for (CAdvCheckBox* pBox : m_pTags)
            pBox->SetState(0);
        return;
    }
    // Boxes of placeholders the pattern does not name keep their state.
    for (int i : ticked)
        m_pTags[i]->SetState(1);
}

void CBurnSetting::ShowPattern()
{
    m_strPattern = m_pattern.Text();
    m_pEdit->setText(m_strPattern);
}

void CBurnSetting::OnPlaceholder(int nIndex)
{
    m_pattern.Toggle(nIndex, m_pTags[nIndex]->m_nState == 1);
    ShowPattern();
}

void CBurnSetting::OnClear()
{
    // Emptied before LoadPattern, which then drops the parts and unticks all tag boxes; with text
    // still in it, the boxes it names would be ticked again.
    m_strPattern.clear();
    m_pEdit->setText(m_strPattern);
    LoadPattern();
}

void CBurnSetting::OnCreate()
{
    if (Checked(IDC_CREATE) && Checked(IDC_NAMING)) {
        SetChecked(IDC_NAMING, false);
        // Clearing the box alone would leave the pattern controls enabled.
        ApplyNaming();
    }
}

void CBurnSetting::OnNaming()
{
    ApplyNaming();
}

void CBurnSetting::ApplyNaming()
{
    const bool bNaming = Checked(IDC_NAMING);
    m_pClear->setEnabled(bNaming);
    m_pEdit->setEnabled(bNaming);
    for (CAdvCheckBox* pBox : m_pTags)
        pBox->setEnabled(bNaming);
    // The counterpart of OnCreate: whichever of the two options was ticked last stays on.
    if (bNaming && Checked(IDC_CREATE))
        SetChecked(IDC_CREATE, false);
}

void CBurnSetting::accept()
{
    // Read from the field, so text typed by hand counts, not just what the boxes produced.
    m_strPattern = m_pEdit->text();
    // Checked before anything is written, so a refusal leaves the settings as they were and the
    // dialog open.
    if (Checked(IDC_NAMING) && m_strPattern.isEmpty()) {
        m_fnMessage(QStringLiteral("Check Filenaming"));
        return;
    }
    const QString strSection = QString::fromLatin1(kSection);
    const int order[4] = {IDC_NAMING, IDC_CLOSE, IDC_EJECT, IDC_CREATE};
    for (int nId : order)
        Ini().WriteString(strSection, QString::fromLatin1(kOptionKeys[nId - IDC_CLOSE]),
                          QString::number(Checked(nId) ? 1 : 0));
    // Saved even with Naming off, so the pattern is back when the dialog is next opened.
    Ini().WriteString(strSection, QStringLiteral("strFileName"), m_strPattern);
    QDialog::accept();
}
