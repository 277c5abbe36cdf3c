#include "shell/JukeCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "platform/KeptFile.h"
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

// What proves a cache belongs to the source as it is now: the source's size and modification time
// when the cache was made (its bytes' CRC-32 names the cache), and the CRC-32 of the cache's own
// bytes. Kept beside the cache as "<cache name>.src".
struct CacheProof {
    qint64 nSourceSize = -1;
    qint64 nSourceTimeMs = -1;
    quint32 nCacheCrc = 0;
    int nRecords = -1;
    bool operator==(const CacheProof&) const = default;
};

QString ProofPath(const QString& strCachePath)
{
    return strCachePath + QStringLiteral(".src");
}

bool SourceFacts(const QString& strSource, CacheProof& proof)
{
    const QFileInfo info(NativePath(strSource));
    if (!info.isFile())
        return false;
    proof.nSourceSize = info.size();
    proof.nSourceTimeMs = info.lastModified().toMSecsSinceEpoch();
    return true;
}

bool ReadProof(const QString& strCachePath, CacheProof& proof)
{
    QFile file(ProofPath(strCachePath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return false;
    const QList<QByteArray> f = file.readAll().trimmed().split(' ');
    if (f.size() != 4)
        return false;
    bool b1 = false, b2 = false, b3 = false, b4 = false;
    proof.nSourceSize = f[0].toLongLong(&b1);
    proof.nSourceTimeMs = f[1].toLongLong(&b2);
    proof.nCacheCrc = f[2].toUInt(&b3, 16);
    proof.nRecords = f[3].toInt(&b4);
    return b1 && b2 && b3 && b4;
}

bool WriteProof(const QString& strCachePath, const CacheProof& proof)
{
    return platform::ReplaceKeptFile(ProofPath(strCachePath), QStringLiteral("%1 %2 %3 %4\n")
                                                                  .arg(proof.nSourceSize)
                                                                  .arg(proof.nSourceTimeMs)
                                                                  .arg(proof.nCacheCrc, 8, 16, QLatin1Char('0'))
                                                                  .arg(proof.nRecords)
                                                                  .toLatin1());
}

quint32 BytesCrc32(const char* p, qint64 n)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (n > 0) {
        const uInt nBlock = static_cast<uInt>(std::min<qint64>(n, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(p), nBlock);
        p += nBlock;
        n -= nBlock;
    }
    return static_cast<quint32>(crc);
}

// The text of a cache file a finished conversion left whole: its mark, then exactly nRecords lines
// each ending in a line feed, with the checksum its proof recorded. False for a missing, cut, edited
// or foreign file.
bool ReadWholeCache(const QString& strPath, int nRecords, quint32 nCrc, QString& strText)
{
    if (nRecords <= 0 || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 nSize = file.size();
    if (nSize < 4 || nSize % 2 != 0)
        return false;
    char16_t chMark = 0;
    if (file.read(reinterpret_cast<char*>(&chMark), 2) != 2 || chMark != 0xFEFF)
        return false;
    QString text(static_cast<qsizetype>((nSize - 2) / 2), Qt::Uninitialized);
    if (file.read(reinterpret_cast<char*>(text.data()), nSize - 2) != nSize - 2)
        return false;
    const quint32 nMarkCrc = BytesCrc32(reinterpret_cast<const char*>(&chMark), 2);
    const quint32 nTextCrc = BytesCrc32(reinterpret_cast<const char*>(text.constData()), nSize - 2);
    if (static_cast<quint32>(crc32_combine(nMarkCrc, nTextCrc, nSize - 2)) != nCrc)
        return false;
    if (!text.endsWith(u'\n') || text.count(u'\n') != nRecords)
        return false;
    strText = std::move(text);
    return true;
}

}  // namespace

DWORD JukeFileCrc32(const QString& strPath)
{
    QFile file(NativePath(strPath));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    // One block read into again and again: a new one for each read would be page faults for every MB.
    std::vector<char> block(size_t{1} << 20);
    for (;;) {
        const qint64 n = file.read(block.data(), static_cast<qint64>(block.size()));
        if (n <= 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(n));
    }
    if (file.error() != QFileDevice::NoError) {
        PrintMessage("JukeCache: reading %s failed: %s\n", qUtf8Printable(strPath), qUtf8Printable(file.errorString()));
        return 0;
    }
    return static_cast<DWORD>(crc);
}

JukeCounts RecordedJukeCounts()
{
    JukeCounts counts;
    const auto read = [&](const CIniFile& ini) {
        for (const QString& strName : ini.GetKeyNames(kSection))
            counts.insert(strName, ini.GetInt(kSection, strName, -1));
    };
    if (const CIniFile* pIni = GetAppIniFile())
        read(*pIni);
    else if (QFileInfo::exists(IniPath()))
        read(CIniFile(IniPath()));
    return counts;
}

void RecordJukeCount(const JukeCacheResult& result)
{
    if (!result.bOk || result.nRecords <= 0)
        return;
    const QString strName = QFileInfo(result.strCachePath).fileName();
    // The settings file is rewritten only when the count is new.
    if (RecordedJukeCounts().value(strName, -1) == result.nRecords)
        return;
    if (CIniFile* pIni = GetAppIniFile())
        pIni->WriteInt(kSection, strName, result.nRecords);
    else
        WritePrivateProfileString(kSection, strName, QString::number(result.nRecords), IniPath());
}

JukeCacheResult ConvertListFileToJukeCache(const QString& strSource, const QString& strTempWorkPath)
{
    const JukeCacheResult result =
        ConvertListFileToJukeCache(strSource, strTempWorkPath.isEmpty() ? GetTempWorkPath() : strTempWorkPath,
                                   RecordedJukeCounts());
    RecordJukeCount(result);
    return result;
}

bool WriteJukeCacheFile(const JukeCacheResult& result)
{
    CStdioFileEx cache;
    if (!cache.Open(result.strCachePath,
                    CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode))
        return false;
    if (!result.strText.isEmpty())
        cache.WriteString(result.strText);
    return cache.Close();
}

JukeCacheResult ConvertListFileToJukeCache(const QString& strSource, const QString& strTempWorkPath,
                                           const JukeCounts& counts, bool bWrite)
{
    JukeCacheResult result;
    const QString strWork = NativePath(strTempWorkPath);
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
    // A cache is taken as it is only when the source is provably the one it was made from: the same
    // bytes' checksum (its name), size and time, and the cache's own bytes as they were written.
    CacheProof now, made;
    const bool bFacts = SourceFacts(strSource, now);
    const int nRecorded = counts.value(strName, -1);
    if (bFacts && ReadProof(result.strCachePath, made) && made.nSourceSize == now.nSourceSize &&
        made.nSourceTimeMs == now.nSourceTimeMs && made.nRecords == nRecorded &&
        ReadWholeCache(result.strCachePath, nRecorded, made.nCacheCrc, result.strText)) {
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
    if (!bWrite)
        result.bUnwritten = true;
    else if (!WriteJukeCacheFile(result))
        return fail(QStringLiteral("Error Open PlayList !!!"));
    result.bOk = true;
    // A list without songs has an empty cache, and nothing to count.
    if (read == ListFileReadResult::Naming)
        return result;
    result.nRecords = nRecords;
    if (bFacts && nRecords > 0) {
        QFile written(result.strCachePath);
        if (written.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = written.readAll();
            now.nCacheCrc = BytesCrc32(bytes.constData(), bytes.size());
            now.nRecords = nRecords;
            WriteProof(result.strCachePath, now);
        }
    }
    return result;
}
