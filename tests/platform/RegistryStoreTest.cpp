#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/DataRoot.h"
#include "platform/RegistryStore.h"

using namespace platform;

namespace {

const QString kProfile = QStringLiteral("Software\\ZEMO Vedoradava Inc.\\KT420Mini");

TEST(RegistryStore, ValuesRoundTripUnderKeyPaths)
{
    ASSERT_TRUE(RegWriteString(RegistryRoot::CurrentUser, kProfile, QStringLiteral("InitInstance"),
                               QStringLiteral("App::Start")));
    ASSERT_TRUE(
        RegWriteDword(RegistryRoot::CurrentUser, kProfile + "\\KT420IVApp", QStringLiteral("dwBaseRandom"), 0xFFFFFFu));
    const QByteArray blob("\x00\x01\xFF state", 9);
    ASSERT_TRUE(RegWriteBinary(RegistryRoot::CurrentUser, kProfile + "\\Workspace", QStringLiteral("State"), blob));

    QString s;
    EXPECT_TRUE(RegReadString(RegistryRoot::CurrentUser, kProfile, QStringLiteral("InitInstance"), s));
    EXPECT_EQ(s, QStringLiteral("App::Start"));
    DWORD dw = 0;
    EXPECT_TRUE(RegReadDword(RegistryRoot::CurrentUser, kProfile + "\\KT420IVApp", QStringLiteral("dwBaseRandom"), dw));
    EXPECT_EQ(dw, 0xFFFFFFu);
    QByteArray back;
    EXPECT_TRUE(RegReadBinary(RegistryRoot::CurrentUser, kProfile + "\\Workspace", QStringLiteral("State"), back));
    EXPECT_EQ(back, blob);
    EXPECT_TRUE(QFileInfo(RegistryFilePath()).absolutePath() == DataRoot());
}

TEST(RegistryStore, NamesCompareWithoutCaseAndRootsAreApart)
{
    ASSERT_TRUE(RegWriteString(RegistryRoot::CurrentUser, QStringLiteral("Software\\Case Test"),
                               QStringLiteral("ServerName"), QStringLiteral("a.example")));
    QString s;
    EXPECT_TRUE(RegReadString(RegistryRoot::CurrentUser, QStringLiteral("software\\CASE TEST"),
                              QStringLiteral("servername"), s));
    EXPECT_EQ(s, QStringLiteral("a.example"));
    // A write with other case updates the same value.
    ASSERT_TRUE(RegWriteString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\case test"),
                               QStringLiteral("SERVERNAME"), QStringLiteral("b.example")));
    EXPECT_EQ(RegValueNames(RegistryRoot::CurrentUser, QStringLiteral("Software\\Case Test")),
              QStringList{"ServerName"});
    EXPECT_TRUE(RegReadString(RegistryRoot::CurrentUser, QStringLiteral("Software\\Case Test"),
                              QStringLiteral("ServerName"), s));
    EXPECT_EQ(s, QStringLiteral("b.example"));
    EXPECT_FALSE(RegReadString(RegistryRoot::LocalMachine, QStringLiteral("Software\\Case Test"),
                               QStringLiteral("ServerName"), s));
}

TEST(RegistryStore, MissingValuesAndDeletes)
{
    const QString key = QStringLiteral("Software\\ZEMO Vedoradava Inc.\\KT420 Mini");
    QString s;
    DWORD dw = 7;
    EXPECT_FALSE(RegReadString(RegistryRoot::CurrentUser, key, QStringLiteral("none"), s));
    EXPECT_FALSE(RegReadDword(RegistryRoot::CurrentUser, key, QStringLiteral("none"), dw));
    EXPECT_EQ(dw, 7u);
    ASSERT_TRUE(RegWriteString(RegistryRoot::CurrentUser, key + "\\ListLoadFile", QStringLiteral("CServerView"),
                               QStringLiteral("C:\\a.txt")));
    ASSERT_TRUE(
        RegWriteString(RegistryRoot::CurrentUser, key + "\\ListLoadFile\\Deep", QString(), QStringLiteral("default")));
    EXPECT_TRUE(RegReadString(RegistryRoot::CurrentUser, key + "\\ListLoadFile\\Deep", QString(), s));
    EXPECT_EQ(s, QStringLiteral("default"));
    EXPECT_EQ(RegSubKeys(RegistryRoot::CurrentUser, key), QStringList{"ListLoadFile"});
    EXPECT_TRUE(RegKeyExists(RegistryRoot::CurrentUser, key + "\\listloadfile"));

    EXPECT_TRUE(RegDeleteKey(RegistryRoot::CurrentUser, key + "\\LISTLOADFILE"));
    EXPECT_FALSE(RegKeyExists(RegistryRoot::CurrentUser, key + "\\ListLoadFile"));
    EXPECT_FALSE(RegReadString(RegistryRoot::CurrentUser, key + "\\ListLoadFile\\Deep", QString(), s));
    EXPECT_TRUE(RegDeleteKey(RegistryRoot::CurrentUser, key + "\\NeverThere"));
    EXPECT_FALSE(RegDeleteKey(RegistryRoot::CurrentUser, QString()));

    ASSERT_TRUE(RegWriteDword(RegistryRoot::CurrentUser, key, QStringLiteral("v"), 3));
    EXPECT_TRUE(RegDeleteValue(RegistryRoot::CurrentUser, key, QStringLiteral("V")));
    EXPECT_FALSE(RegReadDword(RegistryRoot::CurrentUser, key, QStringLiteral("v"), dw));
}

}  // namespace

namespace {

// A data root the program makes is the user's alone; one that exists is left as it is.
TEST(DataRoot, MadePrivateToTheUser)
{
    const QByteArray saved = qgetenv("KT420_HOME");
    QTemporaryDir parent;
    ASSERT_TRUE(parent.isValid());
    const QString root = parent.path() + QStringLiteral("/new/root");
    qputenv("KT420_HOME", root.toUtf8());
    platform::ResetDataRoot();
    EXPECT_EQ(platform::DataRoot(), root);
    EXPECT_EQ(QFileInfo(root).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("KT420_HOME", saved);
    platform::ResetDataRoot();
    EXPECT_EQ(platform::DataRoot(), QDir::cleanPath(QString::fromUtf8(saved)));
}

}  // namespace
