#include "shell/JukeCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include "shell/IniFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/StdioFileEx.h"

namespace {

void RecordCount(const QString& strName, int nRecords)
{
    // Written for the record only; nothing reads it back.
    if (CIniFile* pIni = GetAppIniFile())
        pIni->WriteInt(QStringLiteral("Juke"), strName, nRecords);
    else
        WritePrivateProfileString(QStringLiteral("Juke"), strName, QString::number(nRecords),
                                  GetDocumentsAppPath(QStringLiteral("KT420Mini.ini")));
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
        block = file.read(4096);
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
        PrintMessage("ConvertListFileToJukeCache %s: %s\n", qUtf8Printable(strSource), qUtf8Printable(strError));
        return result;
    };

    {
        QFile probe(NativePath(strSource));
        if (!probe.open(QIODevice::ReadOnly))
            return fail(QString::fromUtf16(kErrCannotLoadPlayList));
    }
    CStdioFileEx cache;
    if (!cache.Open(result.strCachePath,
                    CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode))
        return fail(QStringLiteral("Error Open PlayList !!!"));

    ListFileReadOptions options;
    options.bHeaderInAnyMarkedFile = true;
    options.bSlashComments = true;
    int nRecords = 0;
    const ListFileReadResult read = ReadListFileRecords(strSource, options, [&](const QString& strRecord) {
        cache.WriteString(strRecord + QStringLiteral("\r\n"));
        ++nRecords;
    });
    switch (read) {
    case ListFileReadResult::Naming:
        // A list without songs: an empty cache, and nothing to count.
        if (!cache.Close())
            return fail(QStringLiteral("Error Open PlayList !!!"));
        result.bOk = true;
        return result;
    case ListFileReadResult::Ok:
        break;
    default:
        // The old cache (if any) stays as it was rather than half written.
        cache.Abort();
        return fail(ListFileReadErrorText(read));
    }
    if (!cache.Close())
        return fail(QStringLiteral("Error Open PlayList !!!"));
    result.bOk = true;
    result.nRecords = nRecords;
    RecordCount(strName, nRecords);
    return result;
}
