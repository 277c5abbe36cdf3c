/*
 * Builds the song-list search box in code and hands the chosen field and text to its owner. One
 * table ties the radio buttons to their ids and field codes. Create fills the controls from the
 * public members, and accept reads them back into the same members before it sends the result;
 * Cancel sends nothing.
 */
#include "settings/panel/SerachInfo.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/Messages.h"

namespace {
struct Field {
    int nId;
    int nCode;
    const char* pszCaption;
};
// A row's index is also its index in m_apRadio, so reordering rows means changing the fixed
// indexes in Create.
const Field kFields[6] = {
    {1259, 3, "Title + Artist"}, {1260, 1, "Title"}, {1261, 2, "Artist"},
    {1262, 4, "Filename"},       {1263, 5, "Index"}, {1264, 6, "Album"},
};
}  // namespace

CSerachInfo::CSerachInfo(QWidget* pParent) : QDialog(pParent)
{
    // The box must be allocated with new, because closing it deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Search - Dialog"));
}

QRadioButton* CSerachInfo::GetRadio(int nId) const
{
    for (int i = 0; i < 6; ++i)
        if (kFields[i].nId == nId)
            return m_apRadio[i];
    return nullptr;
}

void CSerachInfo::Create(const QString& strCaption)
{
    if (!strCaption.isEmpty())
        setWindowTitle(strCaption);
    auto* pLayout = new QVBoxLayout(this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("1053"));
    pLayout->addWidget(m_pEdit);
    auto* pGrid = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        m_apRadio[i] = new QRadioButton(QString::fromLatin1(kFields[i].pszCaption), this);
        m_apRadio[i]->setObjectName(QString::number(kFields[i].nId));
        pGrid->addWidget(m_apRadio[i], i / 3, i % 3);
    }
    pLayout->addLayout(pGrid);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CSerachInfo::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CSerachInfo::reject);
    pLayout->addWidget(pButtons);

    if (m_bAlbumMode) {
        // Only the caption changes: this radio still reports code 5 from its table row.
        m_apRadio[4]->setText(QStringLiteral("Album"));
        m_apRadio[5]->hide();
    }
    int nChecked = 0;
    // Turns a field code into a row index, which differ: code 4 (Filename) is row 3. Code 3 and
    // unknown codes select row 0.
    switch (m_nSearchField) {
    case 1: nChecked = 1; break;
    case 2: nChecked = 2; break;
    case 4: nChecked = 3; break;
    case 5: nChecked = 4; break;
    case 6: nChecked = 5; break;
    default: nChecked = 0; break;
    }
    m_apRadio[nChecked]->setChecked(true);
    m_pEdit->setText(m_strSearchText);
    m_pEdit->setFocus();
    show();
}

void CSerachInfo::accept()
{
    for (int i = 0; i < 6; ++i)
        if (m_apRadio[i] && m_apRadio[i]->isChecked())
            m_nSearchField = kFields[i].nCode;
    if (m_pEdit)
        m_strSearchText = m_pEdit->text();
    // The send comes before QDialog::accept, which starts the closing and deletion of the box that
    // owns the text.
    if (m_hOwner)
        platform::SendMessage(m_hOwner, WM_SEARCH_INFO, static_cast<WPARAM>(m_nSearchField),
                              reinterpret_cast<LPARAM>(&m_strSearchText));
    QDialog::accept();
}
