/*
 * Builds a small fixed dialog in its constructor, with an icon, a name line that ends up holding
 * the build version, and an OK button.
 */
#include "shell/AboutDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/Version.h"

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("About KT420 Mini"));
    auto* pIcon = new QLabel(this);
    QIcon icon = QApplication::windowIcon();
    // An application that has set no window icon gets the style's play symbol, so the icon label
    // isn't left blank.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_MediaPlay);
    pIcon->setPixmap(icon.pixmap(32, 32));
    m_pName = new QLabel(QStringLiteral("KT420 Mini"), this);
    m_pName->setObjectName(QStringLiteral("name1145"));
    m_pVersion = new QLabel(QStringLiteral("Version"), this);
    m_pVersion->setObjectName(QStringLiteral("version1173"));
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* pText = new QVBoxLayout;
    pText->addWidget(m_pName);
    pText->addWidget(m_pVersion);
    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pIcon, 0, Qt::AlignTop);
    pTop->addLayout(pText, 1);
    auto* pMain = new QVBoxLayout(this);
    pMain->addLayout(pTop);
    pMain->addWidget(pButtons);

    // On opening: the name line carries the version; the version line is emptied.
    m_pName->setText(m_pName->text() + QStringLiteral(", ") + GetBuildVersionString());
    // The label stays in the layout with no text, so VersionText() returns an empty string once
    // the dialog is built; the version is read through NameText().
    m_pVersion->clear();
}
