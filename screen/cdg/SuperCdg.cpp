#include "screen/cdg/SuperCdg.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>

#include "platform/CodePage.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"
#include "shell/Log.h"

namespace {

uint32_t BigEndian32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint32_t BigEndian24(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

// Fixed-width 8-bit text in the ANSI page, ending at the first zero byte or at the field's end.
QString AnsiField(const uint8_t* p, int nWidth)
{
    int n = 0;
    while (n < nWidth && p[n] != 0)
        ++n;
    return platform::DecodeCodePage(QByteArray(reinterpret_cast<const char*>(p), n), platform::SystemCodePage());
}

// True when the path lies on an optical disc (an iso9660 or UDF file system, or a /dev/sr device).
bool IsOpticalVolume(const QStorageInfo& info)
{
    if (!info.isValid())
        return false;
    const QByteArray fs = info.fileSystemType().toLower();
    return fs == "iso9660" || fs == "udf" || info.device().startsWith("/dev/sr");
}

}  // namespace

CSuperCdg::CSuperCdg() : m_pGraphics(new (std::nothrow) uint8_t[kGraphicsBufferBytes]) {}

CSuperCdg::~CSuperCdg() = default;

QString CSuperCdg::DefaultWorkFolder()
{
    QString strFolder = GetTempWorkPath(QStringLiteral("temp"));
    while (strFolder.size() > 1 && strFolder.endsWith(QLatin1Char('/')))
        strFolder.chop(1);
    QDir().mkpath(strFolder);
    return strFolder;
}

QString CSuperCdg::WorkFolder() const
{
    if (!m_strWorkFolder.isEmpty()) {
        QDir().mkpath(m_strWorkFolder);
        return m_strWorkFolder;
    }
    return DefaultWorkFolder();
}

QString CSuperCdg::ContainerName(int k) const
{
    return QStringLiteral("%1/zmmd000%2.dat").arg(m_strFolder).arg(k);
}

int CSuperCdg::OpenDisc(const QString& strPath)
{
    if (!m_strFolder.isEmpty() && strPath == m_strFolder)
        return 0;
    m_strFolder.clear();
    m_szRoot.clear();
    m_arrTitle.clear();
    m_arrArtist.clear();
    m_arrLocation.clear();
    m_nEntryCount = 0;
    m_nTableSector = 0;
    std::memset(m_sector, 0, sizeof(m_sector));
    QString strFolder = strPath;
    while (strFolder.size() > 1 && (strFolder.endsWith(QLatin1Char('\\')) || strFolder.endsWith(QLatin1Char('/'))))
        strFolder.chop(1);
    return Mount(strFolder) ? 1 : 0;
}

bool CSuperCdg::Mount(const QString& strPath)
{
    m_szRoot = strPath.isEmpty() ? QDir::currentPath() : strPath;
    m_strFolder = m_szRoot;
    // Any folder of an optical disc mounts the disc's own song folder at its root.
    const QStorageInfo volume(m_szRoot);
    if (IsOpticalVolume(volume)) {
        m_szRoot = volume.rootPath();
        m_strFolder = QDir(m_szRoot).filePath(QStringLiteral("ZEMO_MCG"));
    }
    if (m_strTempName1.isEmpty())
        MakeTempNames();
    if (!ReadHeader())
        return false;
    ReadCatalogue();
    return true;
}

bool CSuperCdg::ReadHeader()
{
    if (m_szRoot.isEmpty())
        return false;
    QFile file(ContainerName(1));
    if (!file.open(QIODevice::ReadOnly)) {
        PrintMessage("CSuperCdg: no song disc in \"%s\"\n", qUtf8Printable(m_strFolder));
        return false;
    }
    const qint64 nRead = file.read(reinterpret_cast<char*>(m_sector), kSectorBytes);
    const qint64 nFileSize = file.size();
    file.close();
    if (nRead < 28) {
        PrintMessage("CSuperCdg: \"%s\" is too short for a header\n", qUtf8Printable(ContainerName(1)));
        return false;
    }
    const uint32_t nCount = BigEndian32(m_sector + 16);
    if (BigEndian32(m_sector) != 0 || nCount == 0) {
        PrintMessage("CSuperCdg: \"%s\" is not a song-disc container\n", qUtf8Printable(ContainerName(1)));
        return false;
    }
    const uint32_t nTableSector = 2 * BigEndian32(m_sector + 24);
    const qint64 nTableOffset = static_cast<qint64>(nTableSector) * kSectorBytes;
    // The table must lie inside file 1; a count beyond its end is cut to the entries present.
    const qint64 nPresent = nFileSize > nTableOffset ? (nFileSize - nTableOffset) / kEntryBytes : 0;
    if (nPresent <= 0) {
        PrintMessage("CSuperCdg: the entry table of \"%s\" lies beyond its end\n", qUtf8Printable(ContainerName(1)));
        return false;
    }
    m_nTableSector = nTableSector;
    m_nEntryCount = nCount;
    if (static_cast<qint64>(nCount) > nPresent) {
        PrintMessage("CSuperCdg: \"%s\" names %u entries but holds %lld\n", qUtf8Printable(ContainerName(1)), nCount,
                     static_cast<long long>(nPresent));
        m_nEntryCount = static_cast<uint32_t>(nPresent);
    }
    return true;
}

bool CSuperCdg::ReadEntry(QFile& file, uint32_t n, uint8_t* pEntry)
{
    if (n == 0 || n > m_nEntryCount)
        return false;
    const qint64 nSector = static_cast<qint64>(m_nTableSector) + (n - 1) / 32;
    if (!file.seek(nSector * kSectorBytes))
        return false;
    const qint64 nRead = file.read(reinterpret_cast<char*>(m_sector), kSectorBytes);
    const int nOffset = static_cast<int>((n - 1) % 32) * kEntryBytes;
    if (nRead < nOffset + kEntryBytes)
        return false;
    std::memcpy(pEntry, m_sector + nOffset, kEntryBytes);
    return true;
}

bool CSuperCdg::ReadListText(const QString& strPath)
{
    if (!QFile::exists(strPath))
        return false;
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead | CStdioFileEx::typeText))
        return false;
    QString strLine;
    while (file.ReadString(strLine)) {
        if (strLine.endsWith(QLatin1Char('\r')))
            strLine.chop(1);
        if (strLine.isEmpty())
            continue;
        // number#title#artist. A line without the artist field keeps its title as the title.
        QString strTitle;
        QString strArtist;
        const int nFirst = strLine.indexOf(QLatin1Char('#'));
        if (nFirst < 0) {
            strArtist = strLine;
        } else {
            const QString strRest = strLine.mid(nFirst + 1);
            const int nNext = strRest.indexOf(QLatin1Char('#'));
            if (nNext < 0) {
                strTitle = strRest;
            } else {
                strTitle = strRest.left(nNext);
                strArtist = strRest.mid(strRest.lastIndexOf(QLatin1Char('#')) + 1);
            }
        }
        m_arrTitle.append(strTitle.toUpper());
        m_arrArtist.append(strArtist.toUpper());
    }
    return true;
}

bool CSuperCdg::ReadEnglishIndex(const QString& strPath)
{
    QFile file(strPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly) || !m_pGraphics)
        return false;
    const qint64 nLength = file.read(reinterpret_cast<char*>(m_pGraphics.get()), kGraphicsBufferBytes);
    m_nGraphicsLength = nLength > 0 ? static_cast<uint32_t>(nLength) : 0;
    const uint8_t* p = m_pGraphics.get();
    const uint32_t nLen = m_nGraphicsLength;
    if (nLen < 16) {
        PrintMessage("CSuperCdg: \"%s\" is too short\n", qUtf8Printable(strPath));
        return true;
    }
    const uint64_t nRecords = (nLen - 16) / 32;
    uint32_t nCount = BigEndian32(p + 4);
    const uint32_t nFirst = BigEndian32(p + 8);
    if (nCount > nRecords) {
        PrintMessage("CSuperCdg: \"%s\" names %u songs but holds %llu records\n", qUtf8Printable(strPath), nCount,
                     static_cast<unsigned long long>(nRecords));
        nCount = static_cast<uint32_t>(nRecords);
    }
    m_arrTitle.clear();
    m_arrArtist.clear();
    for (uint32_t i = 0; i < nCount; ++i) {
        m_arrTitle.append(QString());
        m_arrArtist.append(QString());
    }
    for (uint64_t k = nFirst; k < static_cast<uint64_t>(nFirst) + nCount; ++k) {
        // Every record, not only the artist links, must lie inside what was read.
        if (k >= nRecords)
            break;
        const uint8_t* rec = p + 16 + k * 32;
        const uint32_t nLink = BigEndian32(rec + 24);
        const uint32_t nNumber = BigEndian32(rec + 28);
        if (nNumber == 0 || nNumber > nCount || nLink >= nRecords)
            continue;
        m_arrTitle[static_cast<int>(nNumber - 1)] = AnsiField(rec, 24);
        m_arrArtist[static_cast<int>(nNumber - 1)] = AnsiField(p + 16 + static_cast<uint64_t>(nLink) * 32, 24);
    }
    return true;
}

void CSuperCdg::ReadCatalogue()
{
    m_arrTitle.clear();
    m_arrArtist.clear();
    m_arrLocation.clear();
    bool bCatalogue = ReadListText(QDir(m_szRoot).filePath(QStringLiteral("DiskCdg/List.txt")));
    if (!bCatalogue)
        bCatalogue = ReadEnglishIndex(QDir(m_strFolder).filePath(QStringLiteral("ENGLISH.inx")));
    QFile file(ContainerName(1));
    if (!file.open(QIODevice::ReadOnly))
        return;
    for (uint32_t n = 1; n <= m_nEntryCount; ++n) {
        uint8_t entry[kEntryBytes];
        if (!ReadEntry(file, n, entry)) {
            m_arrLocation.append(QStringLiteral("0|0|0"));
            if (!bCatalogue) {
                m_arrTitle.append(QString());
                m_arrArtist.append(QString());
            }
            continue;
        }
        const uint64_t nGraphicsUnits = (static_cast<uint32_t>(entry[0] >> 6) << 8) | entry[4];
        const uint64_t nAudioUnits = BigEndian24(entry + 5);
        const uint32_t nAudioBytes = static_cast<uint32_t>(nAudioUnits * kUnitBytes);
        const uint32_t nGraphicsBytes = static_cast<uint32_t>(nGraphicsUnits * kUnitBytes);
        // 418-byte frames of 26 ms: an MPEG audio stream of 128 kbit/s at 44.1 kHz.
        const uint32_t nSeconds = static_cast<uint32_t>((static_cast<uint64_t>(nAudioBytes / 418) * 26) / 1000);
        m_arrLocation.append(QStringLiteral("%1|%2|%3").arg(nAudioBytes).arg(nGraphicsBytes).arg(nSeconds));
        if (!bCatalogue) {
            m_arrTitle.append(AnsiField(entry + 16, 32));
            m_arrArtist.append(AnsiField(entry + 48, 16));
        }
    }
}

QString CSuperCdg::GetTitle(int n) const
{
    return n >= 1 && n <= m_arrTitle.size() ? m_arrTitle[n - 1] : QString();
}

QString CSuperCdg::GetArtist(int n) const
{
    return n >= 1 && n <= m_arrArtist.size() ? m_arrArtist[n - 1] : QString();
}

uint32_t CSuperCdg::GetItemLocation(int n, uint32_t* pnAudioBytes, uint32_t* pnGraphicsBytes) const
{
    if (pnAudioBytes)
        *pnAudioBytes = 0;
    if (pnGraphicsBytes)
        *pnGraphicsBytes = 0;
    if (n < 1 || n > m_arrLocation.size())
        return 0;
    const QStringList parts = m_arrLocation[n - 1].split(QLatin1Char('|'));
    if (pnAudioBytes && parts.size() > 0)
        *pnAudioBytes = parts[0].toUInt();
    if (pnGraphicsBytes && parts.size() > 1)
        *pnGraphicsBytes = parts[1].toUInt();
    return parts.size() > 2 ? parts[2].toUInt() : 0;
}

void CSuperCdg::MakeTempNames()
{
    std::mt19937 gen(static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch()) ^
                     static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    QString strFolder = WorkFolder();
    if (!strFolder.endsWith(QLatin1Char('/')))
        strFolder += QLatin1Char('/');
    QString a = strFolder + QLatin1Char('~');
    QString b = a;
    // The two names draw their characters alternately from the one generator.
    for (int i = 0; i < 7; ++i) {
        a += QLatin1Char(static_cast<char>('a' + gen() % 26));
        b += QLatin1Char(static_cast<char>('a' + gen() % 26));
    }
    a += QLatin1Char('.');
    b += QLatin1Char('.');
    for (int i = 0; i < 3; ++i) {
        a += QLatin1Char(static_cast<char>('0' + gen() % 10));
        b += QLatin1Char(static_cast<char>('0' + gen() % 10));
    }
    m_strTempName1 = a;
    m_strTempName2 = b;
}

int CSuperCdg::GetTempFile(QString& strPath)
{
    if (m_strTempName1.isEmpty() || m_strTempName2.isEmpty())
        MakeTempNames();
    for (const QString& strName : {m_strTempName1, m_strTempName2}) {
        QFile file(strName);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.close();
            strPath = strName;
            return 1;
        }
    }
    PrintMessage("CSuperCdg: cannot create a temporary file in \"%s\"\n", qUtf8Printable(WorkFolder()));
    return 0;
}

QString CSuperCdg::ResolveOutputBase(const QString& strBase) const
{
    if (strBase.isEmpty())
        return QString();
    QString strClean = strBase;
    strClean.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = strClean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return QString();
    const QString strWork = QFileInfo(WorkFolder()).canonicalFilePath();
    if (strWork.isEmpty())
        return QString();
    const QString strAbsolute = QDir::isAbsolutePath(strClean) ? QDir::cleanPath(strClean)
                                                               : QDir::cleanPath(strWork + QLatin1Char('/') + strClean);
    // The folder that will hold the files must exist and resolve (links included) inside the work folder.
    const QString strParent = QFileInfo(QFileInfo(strAbsolute).absolutePath()).canonicalFilePath();
    if (strParent.isEmpty() || (strParent != strWork && !strParent.startsWith(strWork + QLatin1Char('/'))))
        return QString();
    return strParent + QLatin1Char('/') + QFileInfo(strAbsolute).fileName();
}

int CSuperCdg::ExtractSong(int n, QString& strPath, int nMode)
{
    m_nGraphicsLength = 0;
    if (n < 1 || static_cast<uint32_t>(n) > m_nEntryCount || !m_pGraphics)
        return 0;
    const QString strBase = ResolveOutputBase(strPath);
    if (strBase.isEmpty()) {
        PrintMessage("CSuperCdg: refusing to extract to \"%s\" outside \"%s\"\n", qUtf8Printable(strPath),
                     qUtf8Printable(WorkFolder()));
        return 0;
    }
    uint8_t entry[kEntryBytes];
    {
        QFile file1(ContainerName(1));
        if (!file1.open(QIODevice::ReadOnly) || !ReadEntry(file1, static_cast<uint32_t>(n), entry)) {
            PrintMessage("CSuperCdg: cannot read entry %d of \"%s\"\n", n, qUtf8Printable(m_strFolder));
            return 0;
        }
    }
    const uint64_t nStart = BigEndian24(entry + 1);
    const uint64_t nGraphicsUnits = (static_cast<uint32_t>(entry[0] >> 6) << 8) | entry[4];
    const uint64_t nAudioUnits = BigEndian24(entry + 5);
    const int nFile = (entry[0] & 0x3F) + 1;
    const uint64_t nOffset = nStart * kUnitBytes;
    const uint64_t nTotal = (nGraphicsUnits + nAudioUnits) * kUnitBytes;
    const uint64_t nGraphicsBytes = nGraphicsUnits * kUnitBytes;

    QFile container(ContainerName(nFile));
    if (!container.open(QIODevice::ReadOnly)) {
        PrintMessage("CSuperCdg: cannot open \"%s\"\n", qUtf8Printable(ContainerName(nFile)));
        return 0;
    }
    // An entry that points past the end of its container is broken; nothing is allocated for it.
    if (nTotal == 0 || nOffset + nTotal > static_cast<uint64_t>(container.size())) {
        PrintMessage("CSuperCdg: entry %d points outside \"%s\"\n", n, qUtf8Printable(ContainerName(nFile)));
        return 0;
    }
    std::unique_ptr<uint8_t[]> pBlock(new (std::nothrow) uint8_t[nTotal]);
    if (!pBlock) {
        PrintMessage("CSuperCdg: no memory for entry %d (%llu bytes)\n", n, static_cast<unsigned long long>(nTotal));
        return 0;
    }
    if (!container.seek(static_cast<qint64>(nOffset)) ||
        container.read(reinterpret_cast<char*>(pBlock.get()), static_cast<qint64>(nTotal)) !=
            static_cast<qint64>(nTotal)) {
        PrintMessage("CSuperCdg: short read of entry %d\n", n);
        return 0;
    }
    container.close();

    const QString strAudio = nMode == 0 ? strBase : strBase + QStringLiteral(".mp3");
    {
        QFile out(strAudio);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(reinterpret_cast<const char*>(pBlock.get() + nGraphicsBytes),
                      static_cast<qint64>(nTotal - nGraphicsBytes)) != static_cast<qint64>(nTotal - nGraphicsBytes)) {
            PrintMessage("CSuperCdg: cannot write \"%s\"\n", qUtf8Printable(strAudio));
            return 0;
        }
    }
    QString strResult = strAudio;
    if (nMode == 1) {
        const QString strGraphics = strBase + QStringLiteral(".cdg");
        QFile out(strGraphics);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(reinterpret_cast<const char*>(pBlock.get()), static_cast<qint64>(nGraphicsBytes)) !=
                static_cast<qint64>(nGraphicsBytes)) {
            PrintMessage("CSuperCdg: cannot write \"%s\"\n", qUtf8Printable(strGraphics));
            return 0;
        }
        strResult += QLatin1Char(';') + strGraphics;
    }
    // nGraphicsBytes is at most 1023 units, which the 4 MiB buffer holds.
    std::memcpy(m_pGraphics.get(), pBlock.get(), nGraphicsBytes);
    m_nGraphicsLength = static_cast<uint32_t>(nGraphicsBytes);
    strPath = strResult;
    return 1;
}
