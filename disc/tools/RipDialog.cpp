/*
 * Lets the operator choose where ripped files go and how they are named, and turns both choices
 * into job parameters. The ripnaming functions convert between the typed pattern, its
 * "-"-separated parts and a short code with "%" and a token number. Members hold the state, and
 * UpdateData moves it to and from the edits; handlers change a member first, then refresh boxes,
 * label, preview and edits from it. CheckAndFillFolders comes last: it checks the members, creates
 * the folders and fills m_jobParams.
 */
#include "disc/tools/RipDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/ColorStatic.h"

namespace ripnaming {

// The position in this table is the token's number in the pattern code, in kTokenLabels and in the
// layout's control ids, so the order must stay the same in all of them. An index out of range
// gives an empty string, which AddToken relies on.
QString Token(int nIndex)
{
    static const char* const kTokenTexts[kTokens] = {"{Album}",    "{Artist}",   "{Track}",  "{Title}",
                                                     "{Filename}", "{_Artist_}", "{_Title_}"};
    if (nIndex < 0 || nIndex >= kTokens)
        return QString();
    return QString::fromLatin1(kTokenTexts[nIndex]);
}

// The whole part must be the token, in any letter case: "{TITLE}" gives 3, while "{Title} live"
// gives -1 and counts as plain text.
int TokenIndex(const QString& strPart)
{
    for (int i = 0; i < kTokens; ++i)
        if (strPart.compare(Token(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList SplitParts(const QString& strPattern)
{
    if (strPattern.isEmpty())
        return {};
    QStringList parts = strPattern.split(QLatin1Char('-'));
    // One trailing "-" is ignored, so "{Artist}-{Title}-" gives two parts. An empty piece in the
    // middle is kept: "a--b" gives "a", "" and "b".
    if (parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

// Tokens become "%" and their number, other parts stay as typed: {Track}, {Artist} and "Live" give
// "%2-%1-Live".
QString PatternCode(const QStringList& parts)
{
    QString strCode;
    for (const QString& strPart : parts) {
        const int n = TokenIndex(strPart);
        const QString strPiece = n >= 0 ? QStringLiteral("%%1").arg(n) : strPart;
        // The separator depends on the code so far, not on the position, so empty parts at the
        // start leave no leading "-".
        if (!strCode.isEmpty())
            strCode += QLatin1Char('-');
        strCode += strPiece;
    }
    return strCode;
}

// A full list or an unknown index returns false and leaves the parts unchanged.
bool AddToken(QStringList& parts, int nIndex)
{
    if (parts.size() >= kMaxParts || Token(nIndex).isEmpty())
        return false;
    parts.append(Token(nIndex));
    return true;
}

void RemoveToken(QStringList& parts, int nIndex)
{
    // Takes out the first occurrence; a list without the token stays as it is.
    parts.removeOne(Token(nIndex));
}

QString DateFolder(const QDate& date)
{
    // Month and day are padded with zeros, so folders sorted by name are also in date order.
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

}  // namespace ripnaming

namespace {

const char* const kTokenLabels[ripnaming::kTokens] = {"Album",    "Artist",   "Track",  "Title",
                                                      "Filename", "_Artist_", "_Title_"};
// The index of {Track} in the token order; ShowNameParts keeps this box usable in advanced mode.
constexpr int kTrackToken = 2;

}  // namespace

CRipDialog::CRipDialog(const Layout& layout, const QString& strTitle, QWidget* pParent)
    : QDialog(pParent), m_layout(layout)
{
    // Cleared first, so fields that CheckAndFillFolders does not fill start out as zero.
    m_jobParams.Zero();
    setWindowTitle(strTitle);
    setStyleSheet(QStringLiteral("QDialog, QGroupBox { background-color: #252526; color: white; }"));
    // The message, the folder chooser and the current date go through replaceable functions, so
    // the dialog's logic can run without a message box or a file dialog appearing.
    m_fnMessage = [this](const QString& strText) {
        QMessageBox::warning(this, windowTitle(), strText, QMessageBox::Ok);
    };
    m_fnChooseFolder = [this](const QString& strStart) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Current folder is:"), strStart,
                                                 QFileDialog::ShowDirsOnly);
    };
    m_fnToday = [] { return QDate::currentDate(); };

    // Directory group.
    auto* pFolderGroup = new QGroupBox(QStringLiteral("Directory to store files in"), this);
    auto* pFolderGrid = new QGridLayout(pFolderGroup);
    m_pFolderLabel = new CColorStatic(pFolderGroup);
    m_pFolderLabel->m_bOwnBackground = true;
    auto* pBrowse = new CColorButton(QStringLiteral("..."), pFolderGroup);
    m_pSubFolder = new CColorEdit(pFolderGroup);
    auto* pSubDefault = new CColorButton(QStringLiteral("Default"), pFolderGroup);
    auto* pRuleDate = new CAdvCheckBox(QStringLiteral("Date as Directory"), 0x3, pFolderGroup);
    auto* pRuleArtist = new CAdvCheckBox(QStringLiteral("Artist as dir..."), 0x3, pFolderGroup);
    auto* pRuleAlbum = new CAdvCheckBox(QStringLiteral("Album as dir..."), 0x3, pFolderGroup);
    pFolderGrid->addWidget(m_pFolderLabel, 0, 0, 1, 3);
    pFolderGrid->addWidget(pBrowse, 0, 3);
    pFolderGrid->addWidget(m_pSubFolder, 1, 0, 1, 3);
    pFolderGrid->addWidget(pSubDefault, 1, 3);
    pFolderGrid->addWidget(pRuleDate, 2, 0);
    pFolderGrid->addWidget(pRuleArtist, 2, 1);
    pFolderGrid->addWidget(pRuleAlbum, 2, 2);

    // File naming group.
    auto* pNameGroup = new QGroupBox(QStringLiteral("File Naming"), this);
    auto* pNameGrid = new QGridLayout(pNameGroup);
    for (int i = 0; i < ripnaming::kTokens; ++i) {
        m_pTokens[i] = new CAdvCheckBox(QString::fromLatin1(kTokenLabels[i]), 0x3, pNameGroup);
        // Four boxes to a row: index 5 lands in row 1, column 1.
        pNameGrid->addWidget(m_pTokens[i], i / 4, i % 4);
        m_controls[layout.idTokens[i]] = m_pTokens[i];
        connect(m_pTokens[i], &QAbstractButton::clicked, this, [this, i] { OnTokenBox(i); });
    }
    auto* pAdvanced = new CAdvCheckBox(QStringLiteral("Advanced"), 0x3, pNameGroup);
    m_pPattern = new CColorEdit(pNameGroup);
    auto* pPatternDefault = new CColorButton(QStringLiteral("Default"), pNameGroup);
    m_pPreview = new CColorStatic(pNameGroup);
    m_pPreview->m_bOwnBackground = true;
    pNameGrid->addWidget(pAdvanced, 2, 0);
    pNameGrid->addWidget(m_pPattern, 2, 1, 1, 2);
    pNameGrid->addWidget(pPatternDefault, 2, 3);
    pNameGrid->addWidget(m_pPreview, 3, 0, 1, 4);

    m_controls[IDC_FOLDER_LABEL] = m_pFolderLabel;
    m_controls[layout.idBrowse] = pBrowse;
    m_controls[IDC_SUBFOLDER] = m_pSubFolder;
    m_controls[IDC_SUBFOLDER_DEFAULT] = pSubDefault;
    m_controls[IDC_RULE_DATE] = pRuleDate;
    m_controls[IDC_RULE_ARTIST] = pRuleArtist;
    m_controls[IDC_RULE_ALBUM] = pRuleAlbum;
    m_controls[IDC_ADVANCED] = pAdvanced;
    m_controls[IDC_PATTERN] = m_pPattern;
    m_controls[IDC_PATTERN_DEFAULT] = pPatternDefault;
    m_controls[IDC_PREVIEW] = m_pPreview;

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_controls[1] = pButtons->button(QDialogButtonBox::Ok);
    m_controls[2] = pButtons->button(QDialogButtonBox::Cancel);
    // Starts empty; widgets added to it later appear above the folder group.
    m_pTopLayout = new QVBoxLayout;
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(m_pTopLayout);
    pMain->addWidget(pFolderGroup);
    pMain->addWidget(pNameGroup);
    pMain->addWidget(pButtons);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CRipDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CRipDialog::reject);

    connect(pBrowse, &QAbstractButton::clicked, this, &CRipDialog::OnBrowseFolder);
    connect(pSubDefault, &QAbstractButton::clicked, this, &CRipDialog::OnSubFolderDefault);
    // The values 1, 2 and 4 are the bits that SubFolderText and ShowSubDirRule test in m_bSubDir.
    connect(pRuleDate, &QAbstractButton::clicked, this, [this] { OnRuleBox(1); });
    connect(pRuleArtist, &QAbstractButton::clicked, this, [this] { OnRuleBox(2); });
    connect(pRuleAlbum, &QAbstractButton::clicked, this, [this] { OnRuleBox(4); });
    connect(pAdvanced, &QAbstractButton::clicked, this, &CRipDialog::OnAdvanced);
    connect(pPatternDefault, &QAbstractButton::clicked, this, &CRipDialog::OnPatternDefault);
    connect(m_pSubFolder, &QLineEdit::textChanged, this, [this](const QString& strText) {
        // Only the label follows the typing; m_strSubFolder takes the text at the next
        // UpdateData(true).
        m_pFolderLabel->SetText(QStringLiteral("Folder : ") + BaseOrDefault() + QLatin1Char('/') + strText);
    });
    connect(m_pPattern, &QLineEdit::textChanged, this, [this](const QString& strText) {
        // Runs for typed text and for text set by UpdateData(false), so m_parts matches what the
        // edit shows and OnTokenBox can build on it.
        m_parts = ripnaming::SplitParts(strText);
        // The preview follows what is typed, before the member takes it.
        const QString strSaved = m_strFileName;
        m_strFileName = strText;
        UpdatePreview();
        m_strFileName = strSaved;
    });
    m_pPattern->installEventFilter(this);
}

CRipDialog::~CRipDialog() = default;

QWidget* CRipDialog::Control(int nId) const
{
    const auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

QString CRipDialog::FolderLabelText() const
{
    return m_pFolderLabel->GetText();
}

QString CRipDialog::PreviewText() const
{
    return m_pPreview->GetText();
}

void CRipDialog::showEvent(QShowEvent* pEvent)
{
    // Runs OnInitDialog at the first show only, so hiding and showing the dialog again keeps the
    // operator's input. The flag is set before the call, so a show from inside it cannot start it
    // twice.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(pEvent);
}

// Leaving the pattern edit stores its text. Handlers such as OnRuleBox write the members back into
// the edits without reading them first, so a typed pattern must already be in m_strFileName by
// then. The event is passed on, so the edit still handles its own loss of focus.
bool CRipDialog::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pPattern && pEvent->type() == QEvent::FocusOut) {
        UpdateData(true);
        m_parts = ripnaming::SplitParts(m_strFileName);
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void CRipDialog::UpdateData(bool bSave)
{
    if (bSave) {
        m_strSubFolder = m_pSubFolder->text();
        m_strFileName = m_pPattern->text();
        return;
    }
    // An edit is written only when its text differs, because setText moves the cursor to the end
    // and drops the undo history.
    if (m_pSubFolder->text() != m_strSubFolder)
        m_pSubFolder->setText(m_strSubFolder);
    if (m_pPattern->text() != m_strFileName)
        m_pPattern->setText(m_strFileName);
}

void CRipDialog::SetBox(int nId, bool bChecked)
{
    // The cast gives null for an unknown id or a control that is not a check box, and the call
    // then does nothing; BoxChecked answers false in the same cases.
    if (auto* pBox = qobject_cast<CAdvCheckBox*>(Control(nId)))
        pBox->SetState(bChecked ? 1 : 0);
}

bool CRipDialog::BoxChecked(int nId) const
{
    auto* pBox = qobject_cast<CAdvCheckBox*>(Control(nId));
    return pBox && pBox->m_nState == 1;
}

QString CRipDialog::BaseOrDefault() const
{
    // The default is worked out at each call and not stored, so an empty m_strBaseFolder keeps
    // meaning "use the default".
    return m_strBaseFolder.isEmpty() ? GetDefaultSongFolder() : m_strBaseFolder;
}

QString CRipDialog::SubFolderText() const
{
    QString strText;
    // The fallback is used when no tag function is set or when it returns an empty text.
    auto tagText = [this](int nFlag, const char* szFallback) {
        QString strTag = m_fnSelectionTag ? m_fnSelectionTag(nFlag) : QString();
        if (strTag.isEmpty())
            strTag = QString::fromLatin1(szFallback);
        return strTag.trimmed();
    };
    // The lowest bit wins, so a value of 3 gives the date folder. With no bit set the text stays
    // empty.
    if (m_bSubDir & 1)
        strText = ripnaming::DateFolder(m_fnToday());
    else if (m_bSubDir & 2)
        strText = m_layout.bArtistRuleFromTag ? tagText(kSelectionArtist, m_layout.szArtistFallback)
                                              : QString::fromLatin1(m_layout.szArtistFallback);
    else if (m_bSubDir & 4)
        strText = tagText(kSelectionAlbum, m_layout.szAlbumFallback);
    // The text becomes a single folder name, and a tag can hold characters such as "/" that have
    // another meaning in a path.
    MakeValidFileName(strText);
    return strText;
}

// Sets all three boxes from m_bSubDir, which is how ticking one rule unticks the others. The text
// of the rule replaces a sub-folder typed by hand.
void CRipDialog::ShowSubDirRule()
{
    SetBox(IDC_RULE_DATE, m_bSubDir & 1);
    SetBox(IDC_RULE_ARTIST, m_bSubDir & 2);
    SetBox(IDC_RULE_ALBUM, m_bSubDir & 4);
    const QString strText = SubFolderText();
    // Set directly because a new base folder can leave the sub-folder text unchanged, and then
    // textChanged does not fire to refresh the label.
    m_pFolderLabel->SetText(QStringLiteral("Folder : ") + BaseOrDefault() + QLatin1Char('/') + strText);
    m_strSubFolder = strText;
    UpdateData(false);
}

void CRipDialog::ShowNameParts()
{
    for (int i = 0; i < ripnaming::kTokens; ++i) {
        // In advanced mode only the Track box stays enabled. Every box is cleared here before
        // those found in the pattern are ticked below.
        m_pTokens[i]->setEnabled(i == kTrackToken || m_bNameAdvanced == 0);
        m_pTokens[i]->SetState(0);
    }
    m_parts = ripnaming::SplitParts(m_strFileName);
    for (const QString& strPart : std::as_const(m_parts)) {
        // Plain text has no box: "{Artist}-live-{Title}" ticks boxes 1 and 3 and passes over
        // "live".
        const int n = ripnaming::TokenIndex(strPart);
        if (n >= 0)
            m_pTokens[n]->SetState(1);
    }
    UpdatePreview();
}

void CRipDialog::UpdatePreview()
{
    QString strText = QStringLiteral("Filename : ");
    const QString strCode = PatternCode();
    // Without a code or a sample row only the caption is shown. The sample row is read at every
    // update, so it must stay valid while the dialog uses it.
    if (!strCode.isEmpty() && m_pSampleRow)
        strText += ExpandNamingPattern(strCode, *m_pSampleRow) + QString::fromLatin1(m_layout.szExtension);
    m_pPreview->SetText(strText);
}

void CRipDialog::OnBrowseFolder()
{
    // Reads the edits first, so that after a cancelled choice the final UpdateData(false) puts the
    // same text back.
    UpdateData(true);
    const QString strChosen = m_fnChooseFolder ? m_fnChooseFolder(m_strBaseFolder) : QString();
    if (!strChosen.isEmpty()) {
        m_strBaseFolder = strChosen;
        ShowSubDirRule();
    }
    UpdateData(false);
}

void CRipDialog::OnSubFolderDefault()
{
    m_bSubDir = 1;
    ShowSubDirRule();
    UpdateData(false);
}

void CRipDialog::OnRuleBox(int nRule)
{
    const int nId = nRule == 1 ? IDC_RULE_DATE : nRule == 2 ? IDC_RULE_ARTIST : IDC_RULE_ALBUM;
    // Unticking the active rule gives 0, which empties the sub-folder; CheckAndFillFolders then
    // refuses until a rule or a text is given.
    m_bSubDir = BoxChecked(nId) ? nRule : 0;
    ShowSubDirRule();
}

// Parts follow the order of the clicks, since a new token goes to the end: ticking Title, then
// Artist gives "{Title}-{Artist}", and unticking Title leaves "{Artist}".
void CRipDialog::OnTokenBox(int nIndex)
{
    if (m_pTokens[nIndex]->m_nState == 1)
        ripnaming::AddToken(m_parts, nIndex);
    else
        ripnaming::RemoveToken(m_parts, nIndex);
    m_strFileName = m_parts.join(QLatin1Char('-'));
    UpdatePreview();
    UpdateData(false);
}

void CRipDialog::OnAdvanced()
{
    m_bNameAdvanced = BoxChecked(IDC_ADVANCED) ? 1 : 0;
    // Switching the mode either way starts with an empty pattern. It is cleared before
    // ShowNameParts, which takes the ticks from m_strFileName.
    m_strFileName.clear();
    ShowNameParts();
    UpdateData(false);
}

void CRipDialog::OnPatternDefault()
{
    // The mode is reset before ShowNameParts, so all boxes are enabled again and {Filename} is the
    // one ticked.
    m_bNameAdvanced = 0;
    m_strFileName = QStringLiteral("{Filename}");
    SetBox(IDC_ADVANCED, false);
    ShowNameParts();
    UpdateData(false);
}

// Works on the members, so the edits must have been read with UpdateData(true) before. An empty
// field shows a message and returns false, with m_jobParams unchanged.
bool CRipDialog::CheckAndFillFolders()
{
    if (m_strSubFolder.isEmpty()) {
        m_fnMessage(QStringLiteral("Input Empty, 'Folder' field !!!"));
        return false;
    }
    if (m_strFileName.isEmpty()) {
        m_fnMessage(QStringLiteral("Input Empty, 'Filename' field !!!"));
        return false;
    }
    const QString strCode = PatternCode();
    const QString strBase = BaseOrDefault();
    const QString strDest = strBase + QLatin1Char('/') + m_strSubFolder;
    // One level each; the job reports a folder it cannot write to.
    if (!QFileInfo(strBase).isDir() && !QDir().mkdir(strBase))
        PrintMessage("Rip dialog : cannot create %s\n", qUtf8Printable(strBase));
    // Comes after the base folder, because mkdir creates one level and needs the parent to exist.
    // A failure is only logged; the function still fills the parameters and returns true.
    if (!QFileInfo(strDest).isDir() && !QDir().mkdir(strDest))
        PrintMessage("Rip dialog : cannot create %s\n", qUtf8Printable(strDest));
    EncodeJobParams::SetText(m_jobParams.szDestFolder, strDest);
    EncodeJobParams::SetText(m_jobParams.szNamingPattern, strCode);
    return true;
}
