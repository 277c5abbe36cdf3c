// Where the cloud logins are kept: the password in a private file beside the settings file, an old
// settings-file value moved there once; and which cloud server the client is sent to.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "platform/RegistryStore.h"
#include "remote/cloud/CloudLogin.h"
#include "remote/cloud/ServerSettings.h"
#include "shell/IniFile.h"

namespace {

const QString kSection = QStringLiteral("CCloudView\\ptk");

class CloudLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = kttest::MakeTempFolder(QStringLiteral("cloud-login"));
        ini = std::make_unique<CIniFile>(root + QStringLiteral("/KT420Mini.ini"));
    }
    QString IniText() const
    {
        QFile f(ini->GetPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QByteArray FileText(const QString& strPath) const
    {
        QFile f(strPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString root;
    std::unique_ptr<CIniFile> ini;
};

}  // namespace

TEST_F(CloudLoginTest, PasswordIsWrittenPrivatelyAndNeverIntoTheSettings)
{
    ini->WriteString(kSection, QStringLiteral("strMail"), QStringLiteral("singer"));
    ASSERT_TRUE(cloud::WriteCloudPassword(*ini, kSection, QStringLiteral("pä ss\"word")));
    const QString strFile = cloud::CloudPasswordFile(*ini, kSection);
    EXPECT_EQ(QFileInfo(strFile).fileName(), QStringLiteral("CloudPassword_CCloudView_ptk"));
    EXPECT_EQ(QFileInfo(strFile).absolutePath(), QFileInfo(ini->GetPath()).absolutePath());
    EXPECT_EQ(FileText(strFile), QByteArray("p\xc3\xa4 ss\"word\n"));
    EXPECT_EQ(QFile::permissions(strFile) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(cloud::ReadCloudPassword(*ini, kSection), QStringLiteral("pä ss\"word"));
    EXPECT_FALSE(IniText().contains(QStringLiteral("word")));
    // An empty password removes the file.
    ASSERT_TRUE(cloud::WriteCloudPassword(*ini, kSection, QString()));
    EXPECT_FALSE(QFileInfo::exists(strFile));
    EXPECT_EQ(cloud::ReadCloudPassword(*ini, kSection), QString());
    EXPECT_EQ(ini->ReadString(kSection, QStringLiteral("strMail")), QStringLiteral("singer"));
}

TEST_F(CloudLoginTest, AnOldPlainSettingsValueIsMovedOutOnce)
{
    struct Case {
        const char* pszOld;       // in the settings file
        const char* pszFile;      // in the private file already (null: none)
        const char* pszExpected;  // read back
    } cases[] = {
        {"old-secret", nullptr, "old-secret"},
        {"stale", "current", "current"},  // the private file wins; the settings copy still goes
        {"", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszOld);
        const QString strFile = cloud::CloudPasswordFile(*ini, kSection);
        QFile::remove(strFile);
        if (c.pszFile) {
            ASSERT_TRUE(WritePrivateFile(strFile, QByteArray(c.pszFile) + "\n"));
        }
        ini->WriteString(kSection, QStringLiteral("strPassword"), QString::fromLatin1(c.pszOld));
        EXPECT_EQ(cloud::ReadCloudPassword(*ini, kSection), QString::fromLatin1(c.pszExpected));
        if (*c.pszOld) {
            EXPECT_FALSE(IniText().contains(QStringLiteral("strPassword"))) << IniText().toStdString();
        }
        if (*c.pszExpected) {
            EXPECT_EQ(FileText(strFile), QByteArray(c.pszExpected) + "\n");
            // Read again: the same, from the file alone.
            EXPECT_EQ(cloud::ReadCloudPassword(*ini, kSection), QString::fromLatin1(c.pszExpected));
        }
    }
}

TEST(CloudServerAddress, SettingElseTheMakersServer)
{
    const QString kKey = QString::fromLatin1(kszServerSettingsKey);
    platform::RegDeleteKey(platform::RegistryRoot::CurrentUser, kKey);
    ResetServerSettingsCache();
    EXPECT_EQ(cloud::CloudServerAddress(QString()),
              QStringLiteral("https://") + QString::fromLatin1(kszDefaultServerName));
    EXPECT_EQ(cloud::CloudServerAddress(QStringLiteral(" https://127.0.0.1:4443 ")),
              QStringLiteral("https://127.0.0.1:4443"));
    ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::CurrentUser, kKey, QStringLiteral("ServerName"),
                                         QStringLiteral("cloud.example.invalid")));
    ResetServerSettingsCache();
    EXPECT_EQ(cloud::CloudServerAddress(QString()), QStringLiteral("https://cloud.example.invalid"));
    platform::RegDeleteKey(platform::RegistryRoot::CurrentUser, kKey);
    ResetServerSettingsCache();
}
