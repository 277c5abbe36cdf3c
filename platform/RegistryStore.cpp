#include "platform/RegistryStore.h"

#include <QSettings>

#include <mutex>

#include "platform/DataRoot.h"
#include "platform/LogSink.h"

namespace platform {
namespace {

std::mutex g_mutex;

// The default value of a key has an empty name, which an INI key cannot have.
const QString kDefaultValueName = QStringLiteral("@");

QString RootGroup(RegistryRoot eRoot)
{
    return eRoot == RegistryRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                               : QStringLiteral("HKEY_CURRENT_USER");
}

QStringList Segments(const QString& strKey)
{
    QString k = strKey;
    k.replace(u'/', u'\\');
    return k.split(u'\\', Qt::SkipEmptyParts);
}

QString FindNoCase(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

// The stored group path of the key: each segment in the spelling already stored, or as given when
// it does not exist yet (pbExists says whether every segment was found).
QString ResolveGroup(QSettings& s, RegistryRoot eRoot, const QString& strKey, bool* pbExists)
{
    QString path = RootGroup(eRoot);
    bool bExists = true;
    for (const QString& seg : Segments(strKey)) {
        QString stored;
        if (bExists) {
            s.beginGroup(path);
            stored = FindNoCase(s.childGroups(), seg);
            s.endGroup();
        }
        if (stored.isEmpty()) {
            bExists = false;
            stored = seg;
        }
        path += u'/' + stored;
    }
    if (pbExists)
        *pbExists = bExists;
    return path;
}

QString ValueName(const QString& strValue) { return strValue.isEmpty() ? kDefaultValueName : strValue; }


bool Read(RegistryRoot eRoot, const QString& strKey, const QString& strValue, QVariant& out)
{
    std::lock_guard lock(g_mutex);
    QSettings s(RegistryFilePath(), QSettings::IniFormat);
    bool bExists = false;
    const QString group = ResolveGroup(s, eRoot, strKey, &bExists);
    if (!bExists)
        return false;
    s.beginGroup(group);
    const QString name = FindNoCase(s.childKeys(), ValueName(strValue));
    if (name.isEmpty())
        return false;
    out = s.value(name);
    return true;
}

bool Write(RegistryRoot eRoot, const QString& strKey, const QString& strValue, const QVariant& data)
{
    std::lock_guard lock(g_mutex);
    QSettings s(RegistryFilePath(), QSettings::IniFormat);
    const QString group = ResolveGroup(s, eRoot, strKey, nullptr);
    s.beginGroup(group);
    QString name = FindNoCase(s.childKeys(), ValueName(strValue));
    if (name.isEmpty())
        name = ValueName(strValue);
    s.setValue(name, data);
    s.endGroup();
    s.sync();
    if (s.status() != QSettings::NoError) {
        LogLine("registry store %s cannot be written\n", qUtf8Printable(RegistryFilePath()));
        return false;
    }
    return true;
}

}  // namespace

QString RegistryFilePath() { return DataRoot() + QStringLiteral("/registry.ini"); }

bool RegReadString(RegistryRoot eRoot, const QString& strKey, const QString& strValue, QString& strOut)
{
    QVariant v;
    if (!Read(eRoot, strKey, strValue, v))
        return false;
    strOut = v.toString();
    return true;
}

bool RegReadDword(RegistryRoot eRoot, const QString& strKey, const QString& strValue, DWORD& dwOut)
{
    QVariant v;
    if (!Read(eRoot, strKey, strValue, v))
        return false;
    bool ok = false;
    const qulonglong n = v.toString().toULongLong(&ok, 0);
    if (!ok || n > 0xFFFFFFFFull)
        return false;
    dwOut = static_cast<DWORD>(n);
    return true;
}

bool RegReadBinary(RegistryRoot eRoot, const QString& strKey, const QString& strValue, QByteArray& out)
{
    QVariant v;
    if (!Read(eRoot, strKey, strValue, v))
        return false;
    out = v.toByteArray();
    return true;
}

bool RegWriteString(RegistryRoot eRoot, const QString& strKey, const QString& strValue, const QString& strData)
{
    return Write(eRoot, strKey, strValue, strData);
}

bool RegWriteDword(RegistryRoot eRoot, const QString& strKey, const QString& strValue, DWORD dwData)
{
    return Write(eRoot, strKey, strValue, QString::number(dwData));
}

bool RegWriteBinary(RegistryRoot eRoot, const QString& strKey, const QString& strValue, const QByteArray& data)
{
    return Write(eRoot, strKey, strValue, data);
}

bool RegDeleteValue(RegistryRoot eRoot, const QString& strKey, const QString& strValue)
{
    std::lock_guard lock(g_mutex);
    QSettings s(RegistryFilePath(), QSettings::IniFormat);
    bool bExists = false;
    const QString group = ResolveGroup(s, eRoot, strKey, &bExists);
    if (!bExists)
        return true;
    s.beginGroup(group);
    const QString name = FindNoCase(s.childKeys(), ValueName(strValue));
    if (!name.isEmpty())
        s.remove(name);
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError;
}

bool RegDeleteKey(RegistryRoot eRoot, const QString& strKey)
{
    if (Segments(strKey).isEmpty())
        return false;  // never the whole root
    std::lock_guard lock(g_mutex);
    QSettings s(RegistryFilePath(), QSettings::IniFormat);
    bool bExists = false;
    const QString group = ResolveGroup(s, eRoot, strKey, &bExists);
    if (!bExists)
        return true;
    s.remove(group);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool RegKeyExists(RegistryRoot eRoot, const QString& strKey)
{
    std::lock_guard lock(g_mutex);
    QSettings s(RegistryFilePath(), QSettings::IniFormat);
    bool bExists = false;
    ResolveGroup(s, eRoot, strKey, &bExists);
    return bExists;
}

QStringList RegSubKeys(RegistryRoot eRoot, const QString& strKey)
{
    std::lock_guard lock(g_mutex);
    QSettings s(RegistryFilePath(), QSettings::IniFormat);
    bool bExists = false;
    const QString group = ResolveGroup(s, eRoot, strKey, &bExists);
    if (!bExists)
        return {};
    s.beginGroup(group);
    return s.childGroups();
}

QStringList RegValueNames(RegistryRoot eRoot, const QString& strKey)
{
    std::lock_guard lock(g_mutex);
    QSettings s(RegistryFilePath(), QSettings::IniFormat);
    bool bExists = false;
    const QString group = ResolveGroup(s, eRoot, strKey, &bExists);
    if (!bExists)
        return {};
    s.beginGroup(group);
    QStringList names = s.childKeys();
    for (QString& n : names)
        if (n == kDefaultValueName)
            n.clear();
    return names;
}

}  // namespace platform
