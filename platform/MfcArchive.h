#pragma once
// The binary stream layout that stored objects of the original program use: little-endian numbers,
// strings with a length prefix (and the Unicode marker 0xFF 0xFFFE for UTF-16 text), and counts of
// collections. Reading past the end or writing to a loading archive marks the archive failed.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // A storing archive writes into its own buffer; a loading one reads the given bytes.
    explicit CArchive(Mode mode, QByteArray bytes = QByteArray()) : m_mode(mode), m_data(std::move(bytes)) {}

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    // Why the archive failed: none, read-only/write-only misuse, or end of file.
    enum Error { none = 0, readOnly, writeOnly, endOfFile, badFormat };
    Error GetError() const { return m_error; }
    bool Failed() const { return m_error != none; }
    const QByteArray& Buffer() const { return m_data; }

    void WriteWord(WORD v) { WriteRaw(&v, 2); }
    void WriteDword(DWORD v) { WriteRaw(&v, 4); }
    void WriteByte(BYTE v) { WriteRaw(&v, 1); }
    WORD ReadWord()
    {
        WORD v = 0;
        ReadRaw(&v, 2);
        return v;
    }
    DWORD ReadDword()
    {
        DWORD v = 0;
        ReadRaw(&v, 4);
        return v;
    }
    BYTE ReadByte()
    {
        BYTE v = 0;
        ReadRaw(&v, 1);
        return v;
    }

    // Strings as a Unicode build writes them.
    void WriteString(const QString& s);
    QString ReadString();
    void WriteCount(qsizetype n);
    qsizetype ReadCount();
    void WriteStringList(const QStringList& list);
    QStringList ReadStringList();

private:
    void WriteRaw(const void* p, int n);
    void ReadRaw(void* p, int n);

    Mode m_mode;
    QByteArray m_data;
    qsizetype m_nPos = 0;
    Error m_error = none;
};
