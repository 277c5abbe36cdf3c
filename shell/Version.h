#pragma once
// The version information of a program file. Linux executables carry no version resource: the
// program's own file (and the programs built with it) answer from the build's version numbers; any
// other file has none.
#include <QList>
#include <QString>

#include "platform/WinTypes.h"

// The fixed part of the version information, 52 bytes as the version block's record.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;  // major << 16 | minor
    DWORD dwFileVersionLS;  // patch << 16 | build
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

class CFileVersionInfo {
public:
    CFileVersionInfo() { Reset(); }
    virtual ~CFileVersionInfo() = default;
    virtual void Reset();

    // TRUE when the file has version information (it is this program's own file).
    BOOL Create(const QString& strPath);

    const VS_FIXEDFILEINFO& GetFixedInfo() const { return m_fixed; }
    QString GetCompanyName() const { return m_strCompanyName; }
    QString GetFileDescription() const { return m_strFileDescription; }
    QString GetFileVersion() const { return m_strFileVersion; }
    QString GetInternalName() const { return m_strInternalName; }
    QString GetLegalCopyright() const { return m_strLegalCopyright; }
    QString GetOriginalFileName() const { return m_strOriginalFileName; }
    QString GetProductName() const { return m_strProductName; }
    QString GetProductVersion() const { return m_strProductVersion; }
    QString GetComments() const { return m_strComments; }
    QString GetLegalTrademarks() const { return m_strLegalTrademarks; }
    QString GetPrivateBuild() const { return m_strPrivateBuild; }
    QString GetSpecialBuild() const { return m_strSpecialBuild; }

    // Chooses one translation entry (language id low 16 bits, code page high 16 bits) for the user's
    // language: the exact language, then the same primary language (low byte), language 0, low byte
    // 0, 0x0009, low byte 0x09, else the first entry. -1 for an empty table.
    static int ChooseTranslation(const QList<DWORD>& arrEntries, WORD wUserLanguage);

private:
    VS_FIXEDFILEINFO m_fixed;
    QString m_strCompanyName;
    QString m_strFileDescription;
    QString m_strFileVersion;
    QString m_strInternalName;
    QString m_strLegalCopyright;
    QString m_strOriginalFileName;
    QString m_strProductName;
    QString m_strProductVersion;
    QString m_strComments;
    QString m_strLegalTrademarks;
    QString m_strPrivateBuild;
    QString m_strSpecialBuild;
};

// "major.minor.patch" of this build.
QString GetBuildVersionString();
