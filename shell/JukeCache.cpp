#include "shell/JukeCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <zlib.h>

#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

namespace {

const QString kSection = QStringLiteral("Juke");

QString IniPath()
{
    return GetDocumentsAppPath(QStringLiteral("KT420Mini.ini"));
}

// The count a finished conversion recorded for a cache file; -1 when none.
int RecordedCount(const QString& strName)
{
    if (CIniFile* pIni = GetAppIniFile())
        return pIni->GetInt(kSection, strName, -1);
    return GetPrivateProfileInt(kSection, strName, -1, IniPath());
}

void RecordCount(const QString& strName, int nRecords)
{
    // The settings file is rewritten only when the count is new.
    if (RecordedCount(strName) == nRecords)
        return;
    if (CIniFile* pIni = GetAppIniFile())
        pIni->WriteInt(kSection, strName, nRecords);
    else
        WritePrivateProfileString(kSection, strName, QString::number(nRecords), IniPath());
}

// The text of a cache file a finished conversion left whole: its mark, then exactly nRecords lines
// each ending in a line feed. False for a missing, cut or foreign file.
bool ReadWholeCache(const QString& strPath, int nRecords, QString& strText)
{
    if (nRecords <= 0 || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 nSize = file.size();
    if (nSize < 4 || nSize % 2 != 0)
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != nSize || !bytes.startsWith("\xFF\xFE"))
        return false;
    const QStringView text(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    if (!text.endsWith(u'\n') || text.count(u'\n') != nRecords)
        return false;
    strText = text.toString();
    return true;
}

}  // namespace

DWORD JukeFileCrc32(const QString& strPath)
{
    QFile file(NativePath(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    QByteArray block;
    for (;;) {
        block = file.read(1 << 20);
        if (block.isEmpty())
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), static_cast<uInt>(block.size()));
    }
    if (file.error() != QFileDevice::NoError) {
        PrintMessage("JukeCache: reading %s failed: %s\n", qUtf8Printable(strPath), qUtf8Printable(file.errorString()));
        return 0;
    }
    return static_cast<DWORD>(crc);
}

JukeCacheResult ConvertListFileToJukeCache(const QString& strSource, const QString& strTempWorkPath)
{
    JukeCacheResult result;
    const QString strWork = strTempWorkPath.isEmpty() ? GetTempWorkPath() : NativePath(strTempWorkPath);
    const QString strFolder = strWork + QStringLiteral("/LoadJuke");
    QDir().mkpath(strFolder);
    const QString strName = QStringLiteral("%1.txt").arg(JukeFileCrc32(strSource), 8, 16, QLatin1Char('0'));
    result.strCachePath = strFolder + QLatin1Char('/') + strName;

    const auto fail = [&](const QString& strError) {
        result.strError = strError;
        result.strText.clear();
        PrintMessage("ConvertListFileToJukeCache %s: %s\n", qUtf8Printable(strSource), qUtf8Printable(strError));
        return result;
    };

    {
        QFile probe(NativePath(strSource));
        if (!probe.open(QIODevice::ReadOnly))
            return fail(QString::fromUtf16(kErrCannotLoadPlayList));
    }
    // The same bytes convert to the same records: a cache a finished conversion left is taken as it is.
    const int nRecorded = RecordedCount(strName);
    if (ReadWholeCache(result.strCachePath, nRecorded, result.strText)) {
        result.bOk = true;
        result.nRecords = nRecorded;
        return result;
    }

    ListFileReadOptions options;
    options.bHeaderInAnyMarkedFile = true;
    options.bSlashComments = true;
    int nRecords = 0;
    const ListFileReadResult read = ReadListFileRecords(strSource, options, [&](const QString& strRecord) {
        result.strText += strRecord;
        result.strText += QStringLiteral("\r\n");
        ++nRecords;
    });
    if (read != ListFileReadResult::Ok && read != ListFileReadResult::Naming) {
        // The old cache (if any) stays as it was rather than half written.
        return fail(ListFileReadErrorText(read));
    }
    CStdioFileEx cache;
    if (!cache.Open(result.strCachePath,
                    CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode))
        return fail(QStringLiteral("Error Open PlayList !!!"));
    if (!result.strText.isEmpty())
        cache.WriteString(result.strText);
    if (!cache.Close())
        return fail(QStringLiteral("Error Open PlayList !!!"));
    result.bOk = true;
    // A list without songs has an empty cache, and nothing to count.
    if (read == ListFileReadResult::Naming)
        return result;
    result.nRecords = nRecords;
    RecordCount(strName, nRecords);
    return result;
}
