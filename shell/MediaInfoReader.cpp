#include "shell/MediaInfoReader.h"

#include <algorithm>

#include <QStringList>

#include <dlfcn.h>

#include <cwchar>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "shell/Log.h"
#include "shell/Paths.h"

// The few entry points of libmediainfo's C interface that the reader uses (wide-character forms;
// wchar_t is 32-bit here).
struct CMediaInfoReader::Library {
    using New = void* (*)();
    using Delete = void (*)(void*);
    using Open = size_t (*)(void*, const wchar_t*);
    using Close = void (*)(void*);
    using Inform = const wchar_t* (*)(void*, size_t);
    using Get = const wchar_t* (*)(void*, int nStreamKind, size_t nStreamNumber, const wchar_t* pszParameter,
                                   int nKindOfInfo, int nKindOfSearch);
    using Option = const wchar_t* (*)(void*, const wchar_t*, const wchar_t*);

    void* pModule = nullptr;
    New pfnNew = nullptr;
    Delete pfnDelete = nullptr;
    Open pfnOpen = nullptr;
    Close pfnClose = nullptr;
    Inform pfnInform = nullptr;
    Get pfnGet = nullptr;
    Option pfnOption = nullptr;

    static constexpr int kStreamGeneral = 0;
    static constexpr int kInfoName = 0;
    static constexpr int kInfoText = 1;
};

namespace {

std::mutex g_libraryMutex;
// One load per library name for the life of the process; a failed load is remembered too.
std::map<std::string, std::unique_ptr<CMediaInfoReader::Library>>& Libraries()
{
    static std::map<std::string, std::unique_ptr<CMediaInfoReader::Library>> libraries;
    return libraries;
}

std::wstring Wide(const QString& s)
{
    return s.toStdWString();
}

QString FromWide(const wchar_t* p)
{
    return p ? QString::fromWCharArray(p) : QString();
}

bool EndsWithNoCase(const QString& s, const char* pszEnd)
{
    return s.right(4).compare(QLatin1String(pszEnd), Qt::CaseInsensitive) == 0;
}

}  // namespace

static const CMediaInfoReader::Library* LoadMediaInfoLibrary(const char* pszName)
{
    std::lock_guard<std::mutex> lock(g_libraryMutex);
    auto& libs = Libraries();
    auto it = libs.find(pszName);
    if (it != libs.end())
        return it->second.get();
    std::unique_ptr<CMediaInfoReader::Library> lib;
    // A bare soname: the system's library folders only, never the current folder.
    void* pModule = dlopen(pszName, RTLD_NOW | RTLD_LOCAL);
    if (!pModule) {
        PrintMessage("MediaInfo: cannot load %s: %s\n", pszName, dlerror());
    } else {
        lib = std::make_unique<CMediaInfoReader::Library>();
        lib->pModule = pModule;
        using L = CMediaInfoReader::Library;
        lib->pfnNew = reinterpret_cast<L::New>(dlsym(pModule, "MediaInfo_New"));
        lib->pfnDelete = reinterpret_cast<L::Delete>(dlsym(pModule, "MediaInfo_Delete"));
        lib->pfnOpen = reinterpret_cast<L::Open>(dlsym(pModule, "MediaInfo_Open"));
        lib->pfnClose = reinterpret_cast<L::Close>(dlsym(pModule, "MediaInfo_Close"));
        lib->pfnInform = reinterpret_cast<L::Inform>(dlsym(pModule, "MediaInfo_Inform"));
        lib->pfnGet = reinterpret_cast<L::Get>(dlsym(pModule, "MediaInfo_Get"));
        lib->pfnOption = reinterpret_cast<L::Option>(dlsym(pModule, "MediaInfo_Option"));
        if (!lib->pfnNew || !lib->pfnDelete || !lib->pfnOpen || !lib->pfnClose || !lib->pfnInform || !lib->pfnGet ||
            !lib->pfnOption) {
            PrintMessage("MediaInfo: %s lacks the expected entry points\n", pszName);
            dlclose(pModule);
            lib.reset();
        }
    }
    auto* p = lib.get();
    libs.emplace(pszName, std::move(lib));
    return p;
}

CMediaInfoReader::CMediaInfoReader() : CMediaInfoReader("libmediainfo.so.0") {}

CMediaInfoReader::CMediaInfoReader(const char* pszLibrary)
{
    m_pLibrary = LoadMediaInfoLibrary(pszLibrary);
    if (m_pLibrary)
        m_pHandle = m_pLibrary->pfnNew();
}

CMediaInfoReader::~CMediaInfoReader()
{
    if (m_pHandle) {
        if (m_bFileOpen)
            m_pLibrary->pfnClose(m_pHandle);
        m_pLibrary->pfnDelete(m_pHandle);
    }
}

void CMediaInfoReader::SetReport(const QString& strReport)
{
    // Lines end "\n" on this system; the lookups expect the "\r\n" of the report format.
    QString s = strReport;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_strReport = s;
}

BOOL CMediaInfoReader::Open(const QString& strPath)
{
    if (!m_pHandle)
        return FALSE;
    if (m_bFileOpen) {
        m_pLibrary->pfnClose(m_pHandle);
        m_bFileOpen = false;
    }
    m_strReport.clear();
    m_nTitleByTrack = (EndsWithNoCase(strPath, ".avi") || EndsWithNoCase(strPath, ".wmv")) ? 0 : 1;
    const std::wstring path = Wide(NativePath(strPath));
    if (m_pLibrary->pfnOpen(m_pHandle, path.c_str()) == 0) {
        PrintMessage("MediaInfo: cannot open %s\n", qUtf8Printable(strPath));
        return FALSE;
    }
    m_bFileOpen = true;
    m_pLibrary->pfnOption(m_pHandle, L"Complete", L"");
    SetReport(FromWide(m_pLibrary->pfnInform(m_pHandle, 0)));
    return TRUE;
}

QString CMediaInfoReader::FindReportValue(const QString& strSection, const QString& strField) const
{
    if (m_strReport.isEmpty())
        return QString();
    // The section's own heading line: "Audio" must not be found in "Format : MPEG Audio".
    const QString strHeading = strSection + QStringLiteral("\r\n");
    qsizetype nSection = m_strReport.startsWith(strHeading) ? 0 : -1;
    if (nSection < 0) {
        nSection = m_strReport.indexOf(QStringLiteral("\r\n") + strHeading);
        if (nSection < 0)
            return QString();
        nSection += 2;
    }
    const qsizetype nField = m_strReport.indexOf(strField.leftJustified(32, QLatin1Char(' ')), nSection);
    if (nField < 0)
        return QString();
    const qsizetype nColon = m_strReport.indexOf(QLatin1Char(':'), nField);
    if (nColon < 0)
        return QString();
    const qsizetype nStart = nColon + 2;
    if (nStart > m_strReport.size())
        return QString();
    qsizetype nEnd = m_strReport.indexOf(QLatin1Char('\n'), nStart);
    if (nEnd < 0)
        nEnd = m_strReport.size();
    QString value = m_strReport.mid(nStart, nEnd - nStart);
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    return value;
}

unsigned CMediaInfoReader::ParseReportNumber(const QString& strValue)
{
    // The report groups thousands with a blank ("1 411 kb/s").
    quint64 n = 0;
    qsizetype i = 0;
    while (i < strValue.size()) {
        const QChar c = strValue[i];
        if (c.isDigit() && c.unicode() < 128) {
            n = n * 10 + (c.unicode() - '0');
            if (n > 0xFFFFFFFFull)
                return 0xFFFFFFFFu;
            ++i;
        } else if (c == QLatin1Char(' ') && i > 0 && i + 1 < strValue.size() && strValue[i + 1].isDigit()) {
            ++i;
        } else {
            break;
        }
    }
    return static_cast<unsigned>(n);
}

unsigned CMediaInfoReader::BitRate(const QString& strSection) const
{
    QString v = FindReportValue(strSection, QStringLiteral("BitRate"));
    if (v.isEmpty())
        v = FindReportValue(strSection, QStringLiteral("Bit rate"));
    return ParseReportNumber(v);
}

unsigned CMediaInfoReader::GetAudioBitRate() const
{
    return BitRate(QStringLiteral("Audio"));
}
unsigned CMediaInfoReader::GetVideoBitRate() const
{
    return BitRate(QStringLiteral("Video"));
}

QString CMediaInfoReader::GeneralParameter(const char16_t* pszName) const
{
    if (m_strReport.isEmpty() || !m_pHandle || !m_bFileOpen)
        return QString();
    const std::wstring name = Wide(QString::fromUtf16(pszName));
    return FromWide(m_pLibrary->pfnGet(m_pHandle, Library::kStreamGeneral, 0, name.c_str(), Library::kInfoText,
                                       Library::kInfoName));
}

QString CMediaInfoReader::GetAlbum() const
{
    return GeneralParameter(u"Album");
}
QString CMediaInfoReader::GetPerformer() const
{
    return GeneralParameter(u"Performer");
}

QString CMediaInfoReader::GetTitle() const
{
    return FindReportValue(QStringLiteral("General"),
                           m_nTitleByTrack == 1 ? QStringLiteral("Track name") : QStringLiteral("Movie name"));
}

QString CMediaInfoReader::GetTrackPosition() const
{
    return FindReportValue(QStringLiteral("General"), QStringLiteral("Track name/Position"));
}

QString CMediaInfoReader::GetGenre() const
{
    return FindReportValue(QStringLiteral("General"), QStringLiteral("Genre"));
}

QString CMediaInfoReader::GetRecordedDate() const
{
    return FindReportValue(QStringLiteral("General"), QStringLiteral("Recorded date"));
}

quint64 CMediaInfoReader::ParseDurationMs(const QString& strDuration)
{
    // Older reports glue number and unit ("3mn 25s"), newer ones part them ("3 min 25 s").
    const QStringList words = strDuration.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    quint64 nMs = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        qsizetype nDigits = 0;
        while (nDigits < w.size() && w[nDigits].isDigit() && w[nDigits].unicode() < 128)
            ++nDigits;
        if (nDigits == 0)
            continue;
        const quint64 n = std::min<quint64>(w.left(nDigits).toULongLong(), 0xFFFFFFFFull);
        QString unit = w.mid(nDigits);
        if (unit.isEmpty() && i + 1 < words.size()) {
            unit = words[i + 1];
            ++i;
        }
        if (unit.endsWith(QLatin1String("ms")))
            nMs += n;
        else if (unit.endsWith(QLatin1String("mn")) || unit == QLatin1String("min"))
            nMs += n * 60000;
        else if (unit.endsWith(QLatin1Char('h')))
            nMs += n * 3600000;
        else if (unit.endsWith(QLatin1Char('s')))
            nMs += n * 1000;
    }
    return nMs;
}

unsigned CMediaInfoReader::ParseDurationSeconds(const QString& strDuration)
{
    const quint64 nSeconds = ParseDurationMs(strDuration) / 1000;
    return nSeconds > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(nSeconds);
}

quint64 CMediaInfoReader::GetDurationMs() const
{
    QString v = FindReportValue(QStringLiteral("General"), QStringLiteral("Duration"));
    if (v.isEmpty())
        v = FindReportValue(QStringLiteral("Audio"), QStringLiteral("Duration"));
    return ParseDurationMs(v);
}

unsigned CMediaInfoReader::GetDurationSeconds() const
{
    QString v = FindReportValue(QStringLiteral("General"), QStringLiteral("Duration"));
    if (v.isEmpty())
        v = FindReportValue(QStringLiteral("Audio"), QStringLiteral("Duration"));
    return ParseDurationSeconds(v);
}
