#pragma once
// The private settings file "KT420Mini.ini" and the private-profile calls that every subsystem uses
// on it. Windows rules: section and key names compare without regard to case, the first matching
// section and key win, values are trimmed and lose one pair of enclosing quotes, names may hold
// backslashes ("Settings\Tapboard"). The file is UTF-8 (UTF-16 and 8-bit files written elsewhere are
// read too); every write replaces the file through a temporary file in the same folder, mode 0600
// (it holds account names and digests of codes). Lines that are not understood are kept as they are
// and reported once per load.
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

class CIniFile {
public:
    explicit CIniFile(const QString& strPath, int nBufferSize = 1024);
    virtual ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    const QString& GetPath() const { return m_strPath; }
    int GetBufferSize() const { return m_nBufferSize; }

    // The value, or the default when the key is missing, cut to nSize - 1 characters.
    void GetString(const QString& strSection, const QString& strKey, QString& strOut, const QString& strDefault,
                   int nSize) const;
    // The same with the object's buffer size.
    QString ReadString(const QString& strSection, const QString& strKey, const QString& strDefault = QString()) const;
    // The leading number of the value (decimal, or hex after "0x"); the default when the key is
    // missing or empty; 0 when the value does not start with a number.
    int GetInt(const QString& strSection, const QString& strKey, int nDefault) const;
    BOOL WriteString(const QString& strSection, const QString& strKey, const QString& strValue);
    // Formatted "%d".
    BOOL WriteInt(const QString& strSection, const QString& strKey, int nValue);
    BOOL DeleteKey(const QString& strSection, const QString& strKey);
    BOOL DeleteSection(const QString& strSection);
    QStringList GetSectionNames() const;
    QStringList GetKeyNames(const QString& strSection) const;

private:
    QString m_strPath;
    int m_nBufferSize;
};

// While a batch is open on a path, writes stay in memory; the file is written once when the last
// batch on it closes (the exit-time save of many keys).
class CIniWriteBatch {
public:
    explicit CIniWriteBatch(const QString& strPath);
    ~CIniWriteBatch();
    CIniWriteBatch(const CIniWriteBatch&) = delete;
    CIniWriteBatch& operator=(const CIniWriteBatch&) = delete;

private:
    QString m_strPath;
};

// Replaces the file with the bytes through a temporary file in its folder; the file ends up with mode
// 0600 whatever it had. False when it cannot be written (the old file then stays).
bool WritePrivateFile(const QString& strPath, const QByteArray& bytes);
// The first line (without its end) of a private file, which is made 0600 again; false when the
// file cannot be read.
bool ReadPrivateFileLine(const QString& strPath, QString& strLine);

// The private-profile calls on any settings file path.
DWORD GetPrivateProfileString(const QString& strSection, const QString& strKey, const QString& strDefault,
                              QString& strOut, DWORD nSize, const QString& strPath);
int GetPrivateProfileInt(const QString& strSection, const QString& strKey, int nDefault, const QString& strPath);
BOOL WritePrivateProfileString(const QString& strSection, const QString& strKey, const QString& strValue,
                               const QString& strPath);
BOOL DeletePrivateProfileKey(const QString& strSection, const QString& strKey, const QString& strPath);
BOOL DeletePrivateProfileSection(const QString& strSection, const QString& strPath);

// The application's settings file object; ReadIniString reads through it. Until one is set, the
// settings file GetDocumentsAppPath("KT420Mini.ini") with a buffer of 1024 is used.
void SetAppIniFile(CIniFile* pIniFile);
CIniFile* GetAppIniFile();
// At most 1023 characters of the value, or the default.
QString ReadIniString(const QString& strSection, const QString& strKey, const QString& strDefault = QString());
