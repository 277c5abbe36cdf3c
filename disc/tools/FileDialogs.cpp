/*
 * Each dialog builds its controls in its constructor, and OK reaches the subclass's accept(),
 * which moves the typed values into public result members before the base class closes the box.
 * The file filter and the picture choice also read their last values from the application's ini
 * file when built and write them back on OK, so Cancel leaves the stored values alone. The
 * password prompt checks the code first and stays open on a refusal. The progress box has no
 * result: its owner sets range, then position and text, and its Cancel just passes a stop request
 * on.
 */
#include "disc/tools/FileDialogs.h"

#include "shell/StaticTables.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/MessageQueue.h"
#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/ColorStatic.h"

namespace {

const QString kDialogStyle = QStringLiteral("QDialog { background-color: #252526; color: white; }");

// Takes the warning's title from the calling dialog, so pParent must not be null.
void ShowMessage(QWidget* pParent, const QString& strText)
{
    QMessageBox::warning(pParent, pParent->windowTitle(), strText, QMessageBox::Ok);
}

QDialogButtonBox* OkCancel(QDialog* pDialog)
{
    // QDialog::accept and reject are virtual, so connecting the base class members still runs a
    // subclass's override when a button is pressed.
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
    return pButtons;
}

// A list drops down as wide as its widest entry plus a scroll bar.
void FitDropDown(CColorComboBox* pCombo)
{
    // The width is measured from the entries present now, so the call has to come after the list
    // is filled.
    const QFontMetrics metrics(pCombo->font());
    int nWidest = 0;
    for (int i = 0; i < pCombo->count(); ++i)
        nWidest = std::max(nWidest, metrics.horizontalAdvance(pCombo->itemText(i)));
    pCombo->view()->setMinimumWidth(nWidest + pCombo->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

}  // namespace

// ---- File filter ----

QString CFileFilter::TypeLabel(int nIndex)
{
    // The index is tested before the cast to size_t, where a negative value would turn into a huge
    // one. It also keeps the empty end mark at index 12 from being handed out.
    if (nIndex < 0 || nIndex >= kFileTypes)
        return QString();
    return QString::fromLatin1(tables::kFileTypeFilters[static_cast<size_t>(nIndex)]).section(QLatin1Char('|'), 0, 0);
}

QString CFileFilter::TypePattern(int nIndex)
{
    if (nIndex < 0 || nIndex >= kFileTypes)
        return QString();
    return QString::fromLatin1(tables::kFileTypeFilters[static_cast<size_t>(nIndex)]).section(QLatin1Char('|'), 1, 1);
}

// A match leaves the list as it is: a name found at entry 4 stays there and does not move to the
// front. Entries past the first ten are not compared, because the constructor does not read them
// back.
void CFileFilter::AddToHistory(QStringList& history, const QString& strName)
{
    for (int i = 0; i < history.size() && i < kHistoryRead; ++i)
        if (history[i].compare(strName, Qt::CaseInsensitive) == 0)
            return;
    history.prepend(strName);
}

CFileFilter::CFileFilter(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("File Filter"));
    setStyleSheet(kDialogStyle);
    m_pName = new CColorComboBox(this);
    m_pName->setEditable(true);
    m_pName->setInsertPolicy(QComboBox::NoInsert);
    m_pType = new CColorComboBox(this);
    auto* pGrid = new QGridLayout;
    auto* pNameLabel = new QLabel(QStringLiteral("File Name"), this);
    auto* pTypeLabel = new QLabel(QStringLiteral("Files of type"), this);
    pNameLabel->setStyleSheet(QStringLiteral("color: white;"));
    pTypeLabel->setStyleSheet(QStringLiteral("color: white;"));
    pGrid->addWidget(pNameLabel, 0, 0);
    pGrid->addWidget(m_pName, 0, 1);
    pGrid->addWidget(pTypeLabel, 1, 0);
    pGrid->addWidget(m_pType, 1, 1);
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pGrid);
    pMain->addWidget(OkCancel(this));

    // Reading stops at the first empty entry, so the stored numbers must run on from 0; a gap
    // would hide the names behind it.
    for (int i = 0; i < kHistoryRead; ++i) {
        const QString strName = ReadIniString(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter%1").arg(i));
        if (strName.isEmpty())
            break;
        m_pName->addItem(strName);
    }
    // Adding the first entry to an editable combo box selects it and shows its text. Clearing the
    // text lets the box open empty, so OK without typing gives no name instead of the latest one.
    m_pName->setEditText(QString());
    for (int i = 0; i < kFileTypes; ++i)
        m_pType->addItem(TypeLabel(i));
    m_pType->setCurrentIndex(0);
    // Set by hand because the signal that keeps it up to date is connected below, after the list
    // is filled.
    m_strTypePattern = TypePattern(0);
    FitDropDown(m_pName);
    FitDropDown(m_pType);
    connect(m_pType, &QComboBox::currentIndexChanged, this, &CFileFilter::OnTypeChanged);
}

void CFileFilter::OnTypeChanged(int nIndex)
{
    m_strTypePattern = TypePattern(nIndex);
}

void CFileFilter::accept()
{
    const QString strText = m_pName->currentText();
    if (!strText.isEmpty()) {
        m_strFileName = strText;
        QStringList history;
        for (int i = 0; i < m_pName->count(); ++i)
            history << m_pName->itemText(i);
        AddToHistory(history, strText);
        // Prepending shifts the number of each older name, so the whole list is written again: the
        // old strNameFilter0 becomes strNameFilter1. With ten names stored and a new one typed,
        // eleven are written, and the oldest drops out at the next reading.
        CIniFile* pIni = GetAppIniFile();
        for (int i = 0; i < history.size(); ++i)
            pIni->WriteString(QStringLiteral("CFileFilter"), QStringLiteral("strNameFilter%1").arg(i), history[i]);
    }
    QDialog::accept();
}

// ---- Password ----

QString CFilePassword::CheckCode(const QString& strCode)
{
    if (strCode.size() != 4)
        return QStringLiteral("Invalid Password (4 Bytes) !!!");
    for (QChar c : strCode)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Not a numeric character !!!");
    return QString();
}

CFilePassword::CFilePassword(int nMode, QWidget* pParent) : QDialog(pParent), m_nMode(nMode)
{
    setWindowTitle(QStringLiteral("Password"));
    setStyleSheet(kDialogStyle);
    // Held in a member so that a caller can replace the message box, for instance to receive the
    // refusal text itself.
    m_fnMessage = [this](const QString& s) { ShowMessage(this, s); };
    m_pPrompt = new CColorStatic(this);
    m_pLabel = new CColorStatic(this);
    // The labels paint the dialog's own dark face under their white text.
    m_pPrompt->m_bOwnBackground = true;
    m_pLabel->m_bOwnBackground = true;
    m_pLabel->SetText(QStringLiteral("Password (4Bytes) :"));
    m_pEdit = new CColorEdit(this);
    m_pEdit->setEchoMode(QLineEdit::Password);
    // The field takes more than four characters so that a code that is too long reaches CheckCode
    // and is refused, rather than being cut to its first four without a word.
    m_pEdit->setMaxLength(32);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(m_pLabel);
    pRow->addWidget(m_pEdit, 1);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(m_pPrompt);
    pMain->addLayout(pRow);
    pMain->addWidget(OkCancel(this));
    // Any other mode keeps the title and label set above and gets no prompt line.
    if (nMode == MODE_SETTING || nMode == MODE_CURRENT || nMode == MODE_NEW) {
        setWindowTitle(QStringLiteral("Setting"));
        m_pLabel->SetText(QStringLiteral(" Input Password"));
        m_pPrompt->SetText(nMode == MODE_SETTING   ? QStringLiteral(">>> Setting Password <<<")
                           : nMode == MODE_CURRENT ? QStringLiteral(">>> Current Setting Password <<<")
                                                   : QStringLiteral(">>> New Setting Password <<<"));
    }
}

QString CFilePassword::PromptText() const
{
    return m_pPrompt->GetText();
}

QString CFilePassword::LabelText() const
{
    return m_pLabel->GetText();
}

void CFilePassword::accept()
{
    const QString strCode = m_pEdit->text();
    const QString strRefusal = CheckCode(strCode);
    // A refused code leaves m_strCode untouched and the dialog open for another try.
    if (!strRefusal.isEmpty()) {
        m_fnMessage(strRefusal);
        return;
    }
    m_strCode = strCode;
    QDialog::accept();
}

// ---- Interlude picture ----

QString CFilePicture::FileFilterText()
{
    // Qt's filter form of the picture types (TGA under its real extension).
    return QStringLiteral(
        "All supported files (*.bmp *.jpg *.tga *.png);;Windows bitmap (BMP) file (*.bmp);;"
        "Joint Photographics Experts Group (JPEG) compressed file (*.jpg);;"
        "Truevision (Targa, or TGA) image file (*.tga);;Portable Network Graphics (PNG) file (*.png);;"
        "All Files (*)");
}

CFilePicture::CFilePicture(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Interlude Picture"));
    setStyleSheet(kDialogStyle);
    m_fnChooseFile = [this](const QString& strStart) {
        return QFileDialog::getOpenFileName(this, windowTitle(), strStart, FileFilterText());
    };
    m_pEdit = new CColorEdit(this);
    auto* pBrowse = new CColorButton(QStringLiteral("..."), this);
    auto* pClear = new CColorButton(QStringLiteral("Clear"), this);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(m_pEdit, 1);
    pRow->addWidget(pBrowse);
    pRow->addWidget(pClear);
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pRow);
    pMain->addWidget(OkCancel(this));
    connect(pBrowse, &QAbstractButton::clicked, this, &CFilePicture::OnBrowse);
    connect(pClear, &QAbstractButton::clicked, this, &CFilePicture::OnClear);
    m_strPath = ReadIniString(QStringLiteral("FilePicture"), QStringLiteral("strInterludePicture"));
    m_pEdit->setText(m_strPath);
}

void CFilePicture::OnBrowse()
{
    const QString strChosen = m_fnChooseFile(m_pEdit->text());
    // Cancelling the file dialog keeps the current path.
    if (strChosen.isEmpty())
        return;
    // The file must exist, as the open dialog insists.
    if (!QFileInfo(strChosen).isFile()) {
        PrintMessage("CFilePicture::OnBrowse - no such file %s\n", qUtf8Printable(strChosen));
        return;
    }
    m_strPath = strChosen;
    m_pEdit->setText(m_strPath);
}

// Empties the path in the dialog alone; the stored setting changes when OK is pressed.
void CFilePicture::OnClear()
{
    m_strPath.clear();
    m_pEdit->setText(m_strPath);
}

void CFilePicture::accept()
{
    // The edit field has the last word: a path typed by hand replaces one chosen by browsing, and
    // an emptied field is stored as no picture.
    m_strPath = m_pEdit->text();
    GetAppIniFile()->WriteString(QStringLiteral("FilePicture"), QStringLiteral("strInterludePicture"), m_strPath);
    QDialog::accept();
}

// ---- Progress ----

CFileProgress::CFileProgress(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setModal(false);
    setStyleSheet(kDialogStyle);
    m_pText = new CColorStatic(this);
    m_pText->m_bOwnBackground = true;
    m_pBar = new QProgressBar(this);
    m_pBar->setTextVisible(false);
    auto* pCancel = new CColorButton(QStringLiteral("Cancel"), this);
    auto* pMain = new QVBoxLayout(this);
    pMain->addWidget(m_pText);
    pMain->addWidget(m_pBar);
    pMain->addWidget(pCancel, 0, Qt::AlignRight);
    connect(pCancel, &QAbstractButton::clicked, this, &CFileProgress::OnCancel);
}

void CFileProgress::SetText(const QString& strText)
{
    m_pText->SetText(strText);
}

QString CFileProgress::Text() const
{
    return m_pText->GetText();
}

// Set the range before the first SetPos; with 0 and 0 the bar shows a busy animation instead of a
// share.
void CFileProgress::SetRange(int nLow, int nHigh)
{
    m_pBar->setRange(nLow, nHigh);
}

// QProgressBar ignores a value outside its range, so the bar then stays where it was.
void CFileProgress::SetPos(int nPos)
{
    m_pBar->setValue(nPos);
}

int CFileProgress::Pos() const
{
    return m_pBar->value();
}

// Reached from the Cancel button and, through reject(), from Esc and the window's close button, so
// the owner has to take the box down itself. Both targets are optional and independent of each
// other. The flag must outlive the box or be set back to null, since it is written through a plain
// pointer.
void CFileProgress::OnCancel()
{
    if (m_pJobCancel)
        m_pJobCancel->store(1);
    if (m_idCloudThread)
        platform::PostThreadMessage(m_idCloudThread, kCloudStopMessage, 0, 0);
}

void CFileProgress::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    if (QWidget* pOwner = parentWidget()) {
        // A top-level window is moved in screen coordinates, hence mapToGlobal. An 800x600 owner
        // with its client area at (100,100) and a 300x100 box put the box at (350,350). Without a
        // parent the box stays where it was placed.
        const QPoint centre = pOwner->mapToGlobal(pOwner->rect().center());
        move(centre - rect().center());
    }
}
// Changing the table or kFileTypes without the other stops the build, so indexes 0 to 11 remain
// real entries.
static_assert(tables::kFileTypeFilters.size() == CFileFilter::kFileTypes + 1, "the table ends with one empty mark");
