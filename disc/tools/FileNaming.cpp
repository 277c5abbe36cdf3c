/*
 * Builds a file-name pattern from rows of a tag name and the text that follows it. The list
 * control holds the working state: after a change, Refresh() derives the parts, the stored form,
 * the displayed pattern and the state of the tag buttons from its rows. Stored patterns and
 * history lines come back in through RowsOfStored and SetRows, which ends in Refresh() as well.
 * accept() refreshes once more, adds a new pattern to the history file and saves the pattern and
 * the mark.
 */
#include "disc/tools/FileNaming.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/EditList.h"

namespace naming {

// The rows (Artist, "-") and (Title, "-") give "{Artist}-" and "{Title}-". Joined with '|' they
// make the stored form "{Artist}-|{Title}-", which RowsOfStored takes apart again.
QStringList PartsOfRows(const std::vector<Row>& rows)
{
    QStringList parts;
    for (const Row& r : rows)
        parts << QStringLiteral("{%1}%2").arg(r.first, r.second);
    return parts;
}

std::vector<Row> RowsOfStored(const QString& strStored)
{
    std::vector<Row> rows;
    if (strStored.isEmpty())
        return rows;
    QStringList pieces = strStored.split(QLatin1Char('|'));
    // A closing '|' leaves an empty last piece, which would otherwise become a row without a name.
    if (pieces.last().isEmpty())
        pieces.removeLast();
    for (const QString& strPart : pieces) {
        // The first '}' divides the name from its text. A piece without one becomes a name with
        // empty text.
        const int nClose = strPart.indexOf(QLatin1Char('}'));
        QString strName = nClose >= 0 ? strPart.left(nClose) : strPart;
        if (strName.startsWith(QLatin1Char('{')))
            strName.remove(0, 1);
        rows.emplace_back(strName, nClose >= 0 ? strPart.mid(nClose + 1) : QString());
    }
    return rows;
}

QString DisplayedPattern(const QStringList& parts)
{
    const QString strAll = parts.join(QString());
    // Cutting after the last '}' drops the text behind the final tag: "{Artist}-{Title}-" is shown
    // as "{Artist}-{Title}". Parts without any '}' give an empty pattern.
    const int nLast = strAll.lastIndexOf(QLatin1Char('}'));
    return nLast >= 0 ? strAll.left(nLast + 1) : QString();
}

}  // namespace naming

CFileNaming::CFileNaming(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("File Naming"));
    setStyleSheet(QStringLiteral("QDialog { background-color: #252526; color: white; }"));

    m_pList = new CEditList(this);
    m_pList->InsertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 80);
    m_pList->InsertColumn(1, QStringLiteral("Text"), Qt::AlignLeft, 120);
    m_pList->horizontalHeader()->setStretchLastSection(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setShowGrid(true);
    m_pList->m_aChoices = {QStringLiteral("Album"), QStringLiteral("Artist"), QStringLiteral("Title"),
                           QStringLiteral("Track"), QStringLiteral("Skip")};

    auto* pButtons = new QHBoxLayout;
    // Refresh compares these names with the names in the rows, so they must match the list's
    // choices above letter for letter.
    for (const char* name : {"Album", "Artist", "Title", "Track", "Skip"}) {
        auto* pButton = new CColorButton(QString::fromLatin1(name), this);
        pButtons->addWidget(pButton);
        m_buttons.emplace_back(QString::fromLatin1(name), pButton);
        // The lambda keeps its own copy of the name, as it runs long after the loop has ended.
        connect(pButton, &QAbstractButton::clicked, this, [this, n = QString::fromLatin1(name)] { AddPart(n); });
    }
    auto* pClear = new CColorButton(QStringLiteral("Clear"), this);
    pButtons->addWidget(pClear);
    connect(pClear, &QAbstractButton::clicked, this, &CFileNaming::OnClear);

    m_pMark = new CColorEdit(this);
    m_pMark->setMaximumWidth(40);
    m_pHistory = new CColorComboBox(this);
    m_pHistory->setEditable(true);
    m_pHistory->setInsertPolicy(QComboBox::NoInsert);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(m_pMark);
    pRow->addWidget(m_pHistory, 1);

    auto* pBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pBox, &QDialogButtonBox::accepted, this, &CFileNaming::accept);
    connect(pBox, &QDialogButtonBox::rejected, this, &CFileNaming::reject);
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pButtons);
    pMain->addWidget(m_pList, 1);
    pMain->addLayout(pRow);
    pMain->addWidget(pBox);

    // Opening: the history, the last pattern and the file mark.
    ReadAppTextFile(QString::fromLatin1(kszHistoryFile), m_history, TRUE);
    QStringList shown;
    // A history line is the displayed pattern, a '|' and the stored form, for example
    // "{Artist}-{Title}|{Artist}-|{Title}-"; the box shows the first section.
    for (const QString& strLine : m_history)
        shown << strLine.section(QLatin1Char('|'), 0, 0);
    // Sorting affects the shown copy alone, so positions in the box do not match positions in
    // m_history, which keeps the newest line first.
    shown.sort();
    m_pHistory->addItems(shown);
    m_strStored = ReadIniString(QStringLiteral("FileNaming"), QStringLiteral("strFileName"));
    m_strFileMark = ReadIniString(QStringLiteral("FileNaming"), QStringLiteral("strFileMark"), QStringLiteral("-"));
    m_pHistory->setEditText(QString());
    m_pMark->setText(m_strFileMark);
    SetRows(naming::RowsOfStored(m_strStored));

    // textEdited and activated report the user's actions, not setText or setEditText, so the
    // handlers can write to these boxes without calling themselves again.
    connect(m_pMark, &QLineEdit::textEdited, this, &CFileNaming::OnMarkEdited);
    connect(m_pHistory, &QComboBox::activated, this, &CFileNaming::OnHistoryChosen);
    connect(m_pList, &CEditList::cellEdited, this, [this] { Refresh(); });
}

CColorButton* CFileNaming::TagButton(const QString& strName) const
{
    for (const auto& [name, pButton] : m_buttons)
        if (name == strName)
            return pButton;
    return nullptr;
}

QString CFileNaming::GetSeparatorAfter(int nIndex) const
{
    // Before any tag is added, the answer is the mark that was last set.
    if (m_parts.isEmpty())
        return m_strFileMark;
    // The last part has no separator, in line with DisplayedPattern, which drops its text too; an
    // index out of range also gives an empty string.
    if (nIndex < 0 || nIndex >= m_parts.size() - 1)
        return QString();
    const QString& strPart = m_parts[nIndex];
    const int nClose = strPart.indexOf(QLatin1Char('}'));
    return nClose >= 0 ? strPart.mid(nClose + 1) : QString();
}

std::vector<naming::Row> CFileNaming::Rows() const
{
    std::vector<naming::Row> rows;
    for (int i = 0; i < m_pList->rowCount(); ++i)
        rows.emplace_back(m_pList->GetItemText(i, 0), m_pList->GetItemText(i, 1));
    return rows;
}

void CFileNaming::SetRows(const std::vector<naming::Row>& rows)
{
    m_pList->setRowCount(0);
    for (const auto& [name, text] : rows) {
        const int nRow = m_pList->InsertItem(m_pList->rowCount(), name);
        m_pList->SetItemText(nRow, 1, text);
    }
    Refresh();
}

// Has to run after each change to the rows, because m_parts and m_strStored are copies that do not
// follow the list by themselves.
void CFileNaming::Refresh()
{
    const std::vector<naming::Row> rows = Rows();
    m_parts = naming::PartsOfRows(rows);
    m_strStored = m_parts.join(QLatin1Char('|'));
    m_pHistory->setEditText(naming::DisplayedPattern(m_parts));
    for (const auto& [name, pButton] : m_buttons) {
        bool bUsed = false;
        // "Skip" may occur several times in a pattern, so its button stays enabled; the other tags
        // can be added once, until their row is gone.
        if (name != QLatin1String("Skip"))
            for (const auto& row : rows)
                bUsed = bUsed || row.first == name;
        pButton->setEnabled(!bUsed);
    }
}

void CFileNaming::AddPart(const QString& strName)
{
    const int nRow = m_pList->InsertItem(m_pList->rowCount(), strName);
    // The row takes the mark as it is now. A later change of the mark affects new rows and leaves
    // this one's text alone.
    m_pList->SetItemText(nRow, 1, m_pMark->text());
    Refresh();
}

void CFileNaming::OnClear()
{
    m_pList->setRowCount(0);
    m_pHistory->setEditText(QString());
    Refresh();
}

void CFileNaming::OnMarkEdited()
{
    const QString strText = m_pMark->text();
    // An emptied field keeps the previous mark, so the user can delete the character before typing
    // another.
    if (strText.isEmpty() || strText == m_strFileMark)
        return;
    // The mark is a single character: pasting "_-" leaves "_". Selecting it afterwards lets the
    // next key replace it.
    m_strFileMark = strText.left(1);
    m_pMark->setText(m_strFileMark);
    m_pMark->selectAll();
    Refresh();
}

void CFileNaming::OnHistoryChosen(int nIndex)
{
    const QString strShown = m_pHistory->itemText(nIndex);
    // The line is found by its text because the box is sorted. Where two lines show the same
    // pattern, the one nearer the front wins.
    for (const QString& strLine : m_history) {
        if (strLine.section(QLatin1Char('|'), 0, 0) == strShown) {
            // Section 1 to the end is the stored form with its own '|' marks intact.
            SetRows(naming::RowsOfStored(strLine.section(QLatin1Char('|'), 1)));
            return;
        }
    }
}

void CFileNaming::accept()
{
    // The rows decide the result: text typed by hand into the pattern box is overwritten here.
    Refresh();
    const QString strShown = naming::DisplayedPattern(m_parts);
    // A pattern already in the box, compared with letter case, is not added again, and an empty
    // one is never kept. A new line goes to the front and the whole file is rewritten.
    if (!strShown.isEmpty() && m_pHistory->findText(strShown, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        m_history.prepend(strShown + QLatin1Char('|') + m_strStored);
        WriteAppTextFile(QString::fromLatin1(kszHistoryFile), m_history, TRUE);
    }
    m_strFileMark = m_pMark->text();
    GetAppIniFile()->WriteString(QStringLiteral("FileNaming"), QStringLiteral("strFileName"), m_strStored);
    GetAppIniFile()->WriteString(QStringLiteral("FileNaming"), QStringLiteral("strFileMark"), m_strFileMark.left(1));
    QDialog::accept();
}
