/*
 * Answers version queries from numbers compiled into this build; nothing is read from the queried
 * file. Create clears the record first and fills it only when the path resolves to the running
 * executable, so a refused path leaves empty strings and a zeroed fixed part. ChooseTranslation
 * stands apart and works on a table its caller supplies.
 */
#include "shell/Version.h"

#include <QFileInfo>

#include <cstring>
#include <functional>

#include "platform/DataRoot.h"

namespace {

const char* const kCompany = "ZEMO Vedoradava Inc.";
const char* const kProduct = "KT420Mini";

// Both paths are resolved through symbolic links, so a link to the running program matches too. A
// missing file resolves to an empty string, and the emptiness test keeps two failed look-ups from
// comparing equal.
bool IsOwnProgramFile(const QString& strPath)
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString path = QFileInfo(strPath).canonicalFilePath();
    return !path.isEmpty() && path == self;
}

}  // namespace

void CFileVersionInfo::Reset()
{
    std::memset(&m_fixed, 0, sizeof m_fixed);
    for (QString* s : {&m_strCompanyName, &m_strFileDescription, &m_strFileVersion, &m_strInternalName,
                       &m_strLegalCopyright, &m_strOriginalFileName, &m_strProductName, &m_strProductVersion,
                       &m_strComments, &m_strLegalTrademarks, &m_strPrivateBuild, &m_strSpecialBuild})
        s->clear();
}

BOOL CFileVersionInfo::Create(const QString& strPath)
{
    Reset();
    if (!IsOwnProgramFile(strPath))
        return FALSE;
    // Version 2.5.3 would give ms 0x00020005 and ls 0x00030000; the build half stays 0.
    const DWORD ms = (static_cast<DWORD>(KT_VERSION_MAJOR) << 16) | static_cast<DWORD>(KT_VERSION_MINOR);
    const DWORD ls = static_cast<DWORD>(KT_VERSION_PATCH) << 16;
    m_fixed.dwSignature = 0xFEEF04BD;
    m_fixed.dwStrucVersion = 0x00010000;
    m_fixed.dwFileVersionMS = ms;
    m_fixed.dwFileVersionLS = ls;
    m_fixed.dwProductVersionMS = ms;
    m_fixed.dwProductVersionLS = ls;
    m_fixed.dwFileFlagsMask = 0x3F;
    m_fixed.dwFileType = 1;  // an application
    const QString name = QFileInfo(strPath).fileName();
    m_strCompanyName = QString::fromUtf8(kCompany);
    m_strFileDescription = name;
    m_strFileVersion = GetBuildVersionString();
    m_strInternalName = name;
    m_strOriginalFileName = name;
    m_strProductName = QString::fromUtf8(kProduct);
    m_strProductVersion = GetBuildVersionString();
    return TRUE;
}

int CFileVersionInfo::ChooseTranslation(const QList<DWORD>& arrEntries, WORD wUserLanguage)
{
    if (arrEntries.isEmpty())
        return -1;
    const std::function<bool(WORD)> rules[] = {
        [&](WORD l) { return l == wUserLanguage; },
        [&](WORD l) { return (l & 0xFF) == (wUserLanguage & 0xFF); },
        [](WORD l) { return l == 0; },
        [](WORD l) { return (l & 0xFF) == 0; },
        [](WORD l) { return l == 0x0009; },
        [](WORD l) { return (l & 0xFF) == 0x09; },
    };
    // The rules are the outer loop, so a better match further down the table wins: for user
    // language 0x0409, the entries 0x0809, 0x0409 give index 1.
    for (const auto& rule : rules)
        for (qsizetype i = 0; i < arrEntries.size(); ++i)
            if (rule(static_cast<WORD>(arrEntries[i] & 0xFFFF)))
                return static_cast<int>(i);
    return 0;
}

QString GetBuildVersionString()
{
    return QStringLiteral(KT_VERSION_STRING);
}
