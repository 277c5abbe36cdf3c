/*
 * Checks how the update server settings are read from the current user's registry key and kept for
 * the process. Because values are cached, a test writes them before it calls the getters, and the
 * fixture clears both the key and the cache around each test.
 */
#include <gtest/gtest.h>

#include "platform/RegistryStore.h"
#include "remote/cloud/ServerSettings.h"

namespace {

const QString kKey = QString::fromLatin1(kszServerSettingsKey);

class ServerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::RegDeleteKey(platform::RegistryRoot::CurrentUser, kKey);
        // Deleting the key alone would leave values cached by an earlier test.
        ResetServerSettingsCache();
    }
    void TearDown() override
    {
        platform::RegDeleteKey(platform::RegistryRoot::CurrentUser, kKey);
        ResetServerSettingsCache();
    }
    static void Set(const char* name, const QString& v)
    {
        ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::CurrentUser, kKey, QLatin1String(name), v));
    }
};

}  // namespace

TEST_F(ServerSettingsTest, DefaultsWithoutTheKey)
{
    EXPECT_EQ(GetUpdateServerScheme(), QStringLiteral("https"));
    EXPECT_EQ(GetUpdateServerName(), QString::fromLatin1(kszDefaultServerName));
    EXPECT_EQ(GetUpdateRemotePath(QStringLiteral("Update")), QStringLiteral("Update"));
    // Asking for Other still yields Update.
    EXPECT_EQ(GetUpdateRemotePath(QStringLiteral("Other")), QStringLiteral("Update"));
    EXPECT_EQ(GetUpdateRemoteFile(), QStringLiteral("update.ini"));
}

TEST_F(ServerSettingsTest, RegistryValuesReplaceDefaultsOnceAndTooLongOnesAreIgnored)
{
    // Despite its name, this value holds the scheme.
    Set("ServerPort", QStringLiteral("http"));
    // The 130 characters are too long and the default name stays, while the path of 129 below is
    // taken whole.
    Set("ServerName", QString(130, u'a'));
    Set("DebugRemoteFile", QStringLiteral("beta.ini"));
    Set("DebugRemotePath", QString(129, u'p'));
    EXPECT_EQ(GetUpdateServerScheme(), QStringLiteral("http"));
    EXPECT_EQ(GetUpdateServerName(), QString::fromLatin1(kszDefaultServerName));
    EXPECT_EQ(GetUpdateRemoteFile(), QStringLiteral("beta.ini"));
    EXPECT_EQ(GetUpdateRemotePath(QStringLiteral("Update")), QString(129, u'p'));
    // Kept for the process: a later change is not seen.
    Set("DebugRemoteFile", QStringLiteral("changed.ini"));
    EXPECT_EQ(GetUpdateRemoteFile(), QStringLiteral("beta.ini"));
}

TEST_F(ServerSettingsTest, EmptyValueIsReadAgain)
{
    Set("ServerName", QString());
    // An empty value is returned as it is, not replaced by the default, but it is not kept, so the
    // next call sees the new name.
    EXPECT_EQ(GetUpdateServerName(), QString());
    Set("ServerName", QStringLiteral("my.host"));
    EXPECT_EQ(GetUpdateServerName(), QStringLiteral("my.host"));
}
