#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "remote/cloud/CloudDialog.h"

TEST(CloudDialog, ReconnectOnlyWithBothFieldsAndLabelsByCatalogue)
{
    struct Case {
        const char* title;
        const char* name;
        const char* pass;
        const char* label;
        const char* ok;
    };
    const Case cases[] = {
        {"Karaoke Cloud Dialog", "me@x", "pw", "Email", "Reconnect"},
        {"Karaoke Cloud Dialog", "me@x", "", "Email", "OK"},
        {"Starlane Karaoke Dialog", "", "pw", "Username", "OK"},
        {"Starlane Karaoke Dialog", "u", "p", "Username", "Reconnect"},
    };
    for (const Case& c : cases) {
        CCloudDialog dlg;
        dlg.m_strTitle = QLatin1String(c.title);
        dlg.m_strName = QLatin1String(c.name);
        dlg.m_strPassword = QLatin1String(c.pass);
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.windowTitle(), QLatin1String(c.title));
        EXPECT_EQ(dlg.NameLabel()->text(), QLatin1String(c.label)) << c.title;
        EXPECT_EQ(dlg.OkButton()->text(), QLatin1String(c.ok)) << c.name << c.pass;
        EXPECT_EQ(dlg.PasswordEdit()->echoMode(), QLineEdit::Password);
    }
}

TEST(CloudDialog, ClearAllAndOk)
{
    CCloudDialog dlg;
    dlg.m_strTitle = QStringLiteral("Starlane Karaoke Dialog");
    dlg.m_strName = QStringLiteral("u");
    dlg.m_strPassword = QStringLiteral("p");
    dlg.m_strSubscribeUrl = QStringLiteral("https://shop.example/subscribe?c=");
    dlg.OnInitDialog();
    dlg.OnClearAll();
    EXPECT_EQ(dlg.OkButton()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dlg.NameEdit()->text().isEmpty());
    dlg.NameEdit()->setText(QStringLiteral("new"));
    dlg.PasswordEdit()->setText(QStringLiteral("secret"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strName, QStringLiteral("new"));
    EXPECT_EQ(dlg.m_strPassword, QStringLiteral("secret"));
    EXPECT_EQ(dlg.LinkAddress(), QStringLiteral("https://shop.example/subscribe?c=ptk"));
}
