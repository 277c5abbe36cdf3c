#include "remote/cloud/CloudDialog.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

CCloudDialog::CCloudDialog(QWidget* pParent) : QDialog(pParent)
{
    auto* grid = new QGridLayout(this);
    m_pNameLabel = new QLabel(QStringLiteral("Username"), this);
    m_pName = new QLineEdit(this);
    m_pPassword = new QLineEdit(this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_pNameLabel, 0, 0);
    grid->addWidget(m_pName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
    grid->addWidget(m_pPassword, 1, 1);
    m_pLink = new QLabel(this);
    m_pLink->setText(QStringLiteral("No streaming subscription yet? To buy one, <a href=\"#\">click here</a>"));
    m_pLink->setTextFormat(Qt::RichText);
    connect(m_pLink, &QLabel::linkActivated, this, [this](const QString&) {
        const QString addr = LinkAddress();
        if (!addr.isEmpty())
            QDesktopServices::openUrl(QUrl(addr));
    });
    grid->addWidget(m_pLink, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* clear = new QPushButton(QStringLiteral("Clear All"), this);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(clear);
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    connect(clear, &QPushButton::clicked, this, &CCloudDialog::OnClearAll);
    connect(m_pOk, &QPushButton::clicked, this, &CCloudDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CCloudDialog::OnInitDialog()
{
    setWindowTitle(m_strTitle);
    if (m_strTitle == QLatin1String("Karaoke Cloud Dialog"))
        m_pNameLabel->setText(QStringLiteral("Email"));
    else if (m_strTitle == QLatin1String("Starlane Karaoke Dialog"))
        m_pNameLabel->setText(QStringLiteral("Username"));
    m_pOk->setText(!m_strName.isEmpty() && !m_strPassword.isEmpty() ? QStringLiteral("Reconnect")
                                                                    : QStringLiteral("OK"));
    m_pName->setText(m_strName);
    m_pPassword->setText(m_strPassword);
}

int CCloudDialog::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CCloudDialog::OnOK()
{
    m_strName = m_pName->text();
    m_strPassword = m_pPassword->text();
    accept();
}

void CCloudDialog::OnClearAll()
{
    m_pName->clear();
    m_pPassword->clear();
    m_pOk->setText(QStringLiteral("OK"));
}

QString CCloudDialog::LinkAddress() const
{
    if (m_strSubscribeUrl.isEmpty())
        return QString();
    if (m_strTitle == QLatin1String("Karaoke Cloud Dialog"))
        return m_strSubscribeUrl + QStringLiteral("kca");
    if (m_strTitle == QLatin1String("Starlane Karaoke Dialog"))
        return m_strSubscribeUrl + QStringLiteral("ptk");
    return m_strSubscribeUrl;
}
