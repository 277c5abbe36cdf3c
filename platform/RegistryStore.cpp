/*
 * Keeps registry-style values in an INI file, with key segments as nested QSettings groups and
 * each value as an INI key. Reads open the file anew and find names through ResolveGroup and
 * FindNoCase; writes hand an edit to Change, which applies it to a copy, verifies that and then
 * replaces the file. The functions that read or change the store hold g_mutex throughout, so a
 * lookup and the edit after it are one step for other threads. QSettings groups are relative, so a
 * path must be resolved while no group is open.
 */
#include "platform/RegistryStore.h"

#include <QFile>
#include <QSettings>

#include <functional>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "platform/DataRoot.h"
#include "platform/KeptFile.h"
#include "platform/LogSink.h"

namespace platform {
namespace {

// Not recursive: the helpers below that expect it held must not lock it, and an edit passed to
// Change must not call a public Reg function that does.
std::mutex g_mutex;

// The default value of a key has an empty name, which an INI key cannot have.
const QString kDefaultValueName = QStringLiteral("@");

QString RootGroup(RegistryRoot eRoot)
{
    return eRoot == RegistryRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                               : QStringLiteral("HKEY_CURRENT_USER");
}

// Both slashes separate and empty parts are dropped, so "Software\\A//B\\" gives Software, A, B.
// No segment can then hold "/", which QSettings would take as a further group level.
QStringList Segments(const QString& strKey)
{
    QString k = strKey;
    k.replace(u'/', u'\\');
    return k.split(u'\\', Qt::SkipEmptyParts);
}

// Returns the stored spelling, not the one asked for, because QSettings must be given the exact
// name. An empty result means not found; of names differing only in case the first wins.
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
    // With Software/Acme stored, "software\\ACME\\New" under CurrentUser becomes
    // HKEY_CURRENT_USER/Software/Acme/New, and pbExists gets false. A key without segments gives
    // the root itself, which counts as existing.
    QString path = RootGroup(eRoot);
    bool bExists = true;
    for (const QString& seg : Segments(strKey)) {
        QString stored;
        // Below a missing segment nothing can be stored, so the remaining ones are taken as given.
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

QString ValueName(const QString& strValue)
{
    return strValue.isEmpty() ? kDefaultValueName : strValue;
}

// Covers the open group only, so both stores compared in Change must be at their top level. The
// map sorts by key, which makes the comparison independent of file order.
QMap<QString, QVariant> AllValues(QSettings& s)
{
    QMap<QString, QVariant> values;
    for (const QString& key : s.allKeys())
        values.insert(key, s.value(key));
    return values;
}

// A private file beside the store holding the bytes; false (and none left) when it cannot be written.
bool WriteScratch(const QString& strPath, const QByteArray& bytes, QString& strScratch)
{
    // mkostemp writes the name it chose into this buffer, so the same buffer serves for the unlink
    // and the result.
    QByteArray name = KeptTemporaryTemplate(strPath);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    int nErr = 0;
    const bool bWritten = WriteWholeAt(fd, bytes, 0, nErr);
    // The close comes first so that the descriptor is released after a failed write too; its own
    // result counts because a write error may only be reported there.
    if (::close(fd) != 0 || !bWritten) {
        ::unlink(name.constData());
        return false;
    }
    strScratch = QFile::decodeName(name);
    return true;
}

// A change of the store. QSettings renames its temporary over the file even when the disk filled up
// before its last bytes were written, which empties the store; so it works on a private scratch copy
// whose text is read back and checked against what it should hold, and only that text replaces the
// file, through the checked writer. Called with g_mutex held.
bool Change(const std::function<void(QSettings&)>& fnChange)
{
    const QString strPath = RegistryFilePath();
    QByteArray old;
    {
        // A missing file leaves the old bytes empty and the store starts fresh. A file that exists
        // but cannot be read ends the change, since going on would replace all its values with
        // just the new one.
        QFile f(strPath);
        if (f.exists() && (!f.open(QIODevice::ReadOnly) || (old = f.readAll(), f.error() != QFileDevice::NoError))) {
            LogLine("registry store %s cannot be read, nothing is changed\n", qUtf8Printable(strPath));
            return false;
        }
    }
    QString strScratch;
    bool bOk = WriteScratch(strPath, old, strScratch);
    QByteArray text;
    if (bOk) {
        KeptFileStep("scratch");
        QMap<QString, QVariant> expected;
        {
            // The settings object lives only in this block, so it is finished with the scratch
            // file before the text is read back.
            QSettings s(strScratch, QSettings::IniFormat);
            fnChange(s);
            s.sync();
            bOk = s.status() == QSettings::NoError;
            // The edit must have closed every group it opened; otherwise these keys would lack the
            // group prefix and never equal the ones read back.
            expected = AllValues(s);
        }
        KeptFileStep("changed");
        QFile f(strScratch);
        bOk = bOk && f.open(QIODevice::ReadOnly);
        text = bOk ? f.readAll() : QByteArray();
        f.close();
        // Read back under a name of its own: QSettings keeps what it parsed of a path it has seen.
        QString strCheck;
        if (bOk && (bOk = WriteScratch(strPath, text, strCheck))) {
            QSettings check(strCheck, QSettings::IniFormat);
            bOk = check.status() == QSettings::NoError && AllValues(check) == expected;
            KeptFileStep("checked");
        }
        if (!strCheck.isEmpty())
            QFile::remove(strCheck);
    }
    // The path is set only when the scratch file was made, so an empty one means there is nothing
    // to remove. Up to here the store itself has only been read.
    if (!strScratch.isEmpty())
        QFile::remove(strScratch);
    KeptFileStep("cleared");
    if (!bOk) {
        ReportKeptFileFailure(strPath, QStringLiteral("the disk is full or cannot be written"));
        return false;
    }
    return ReplaceKeptFile(strPath, text, true);
}

// Leaves the output untouched when the key or the value is missing, so callers can preset a
// default.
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

// Writing "volume" where "Volume" is stored updates that entry instead of adding a second one.
// Missing groups need no step of their own, as setValue creates them.
bool Write(RegistryRoot eRoot, const QString& strKey, const QString& strValue, const QVariant& data)
{
    std::lock_guard lock(g_mutex);
    return Change([&](QSettings& s) {
        const QString group = ResolveGroup(s, eRoot, strKey, nullptr);
        s.beginGroup(group);
        QString name = FindNoCase(s.childKeys(), ValueName(strValue));
        if (name.isEmpty())
            name = ValueName(strValue);
        s.setValue(name, data);
        s.endGroup();
    });
}

}  // namespace

QString RegistryFilePath()
{
    return DataRoot() + QStringLiteral("/registry.ini");
}

bool RegReadString(RegistryRoot eRoot, const QString& strKey, const QString& strValue, QString& strOut)
{
    QVariant v;
    if (!Read(eRoot, strKey, strValue, v))
        return false;
    strOut = v.toString();
    return true;
}

// Base 0 accepts "31" and "0x1F" alike, and reads a leading 0 as octal. Text that is no number, or
// one above 32 bits such as 4294967296, fails and leaves the output as it was.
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

// Kept as decimal text, so RegReadString can read the number too.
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
    {
        // Looking first avoids rewriting the file when there is nothing to delete. Change then
        // repeats the lookup, because it works on a copy read afterwards.
        QSettings s(RegistryFilePath(), QSettings::IniFormat);
        bool bExists = false;
        const QString group = ResolveGroup(s, eRoot, strKey, &bExists);
        s.beginGroup(group);
        if (!bExists || FindNoCase(s.childKeys(), ValueName(strValue)).isEmpty())
            return true;
    }
    return Change([&](QSettings& s) {
        s.beginGroup(ResolveGroup(s, eRoot, strKey, nullptr));
        const QString name = FindNoCase(s.childKeys(), ValueName(strValue));
        if (!name.isEmpty())  // an empty name would remove the whole key
            s.remove(name);
        s.endGroup();
    });
}

bool RegDeleteKey(RegistryRoot eRoot, const QString& strKey)
{
    // A key such as "\\" has no segments and would resolve to the root group.
    if (Segments(strKey).isEmpty())
        return false;  // never the whole root
    std::lock_guard lock(g_mutex);
    {
        QSettings s(RegistryFilePath(), QSettings::IniFormat);
        bool bExists = false;
        ResolveGroup(s, eRoot, strKey, &bExists);
        if (!bExists)
            return true;
    }
    return Change([&](QSettings& s) { s.remove(ResolveGroup(s, eRoot, strKey, nullptr)); });
}

// QSettings knows a group only through the values in it, so a key exists only while it or a
// sub-key holds one; deleting the last value makes the key vanish.
bool RegKeyExists(RegistryRoot eRoot, const QString& strKey)
{
    std::lock_guard lock(g_mutex);
    QSettings s(RegistryFilePath(), QSettings::IniFormat);
    bool bExists = false;
    ResolveGroup(s, eRoot, strKey, &bExists);
    return bExists;
}

// Direct children only, in their stored spelling; a missing key and one without sub-keys both give
// an empty list.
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
