#include "remote/cloud/ServerSettings.h"

#include <mutex>

#include "platform/RegistryStore.h"

namespace {

// A registry read limited to 260 bytes of data: 129 wide characters and the terminator.
constexpr int kMaxValueChars = 129;

struct Cached {
    QString strValue;
    bool bFilled = false;  // an empty value counts as not filled and is read again
};

std::mutex g_csServer;
Cached g_scheme, g_name, g_path, g_file;
QString g_strPathDefault;
bool g_bPathDefaultSet = false;

QString Get(Cached& c, const char* pszValueName, const QString& strDefault)
{
    std::lock_guard<std::mutex> lock(g_csServer);
    if (c.bFilled && !c.strValue.isEmpty())
        return c.strValue;
    c.strValue = strDefault.left(259);
    QString strRead;
    if (platform::RegReadString(platform::RegistryRoot::CurrentUser, QString::fromLatin1(kszServerSettingsKey),
                                QString::fromLatin1(pszValueName), strRead) &&
        strRead.size() <= kMaxValueChars)
        c.strValue = strRead;
    c.bFilled = true;
    return c.strValue;
}

}  // namespace

QString GetUpdateServerScheme()
{
    return Get(g_scheme, "ServerPort", QStringLiteral("https"));
}

QString GetUpdateServerName()
{
    return Get(g_name, "ServerName", QString::fromLatin1(kszDefaultServerName));
}

QString GetUpdateRemotePath(const QString& strDefault)
{
    QString strFirst;
    {
        std::lock_guard<std::mutex> lock(g_csServer);
        // Only the first call's default counts.
        if (!g_bPathDefaultSet) {
            g_strPathDefault = strDefault;
            g_bPathDefaultSet = true;
        }
        strFirst = g_strPathDefault;
    }
    return Get(g_path, "DebugRemotePath", strFirst);
}

QString GetUpdateRemoteFile()
{
    return Get(g_file, "DebugRemoteFile", QStringLiteral("update.ini"));
}

void ResetServerSettingsCache()
{
    std::lock_guard<std::mutex> lock(g_csServer);
    g_scheme = g_name = g_path = g_file = Cached{};
    g_strPathDefault.clear();
    g_bPathDefaultSet = false;
}
