#pragma once
// Byte builders for the text-file tests: files are made in code in each encoding.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/CodePage.h"

namespace textfixture {

inline QByteArray Utf16Bom() { return QByteArray("\xFF\xFE", 2); }
inline QByteArray Utf8Bom() { return QByteArray("\xEF\xBB\xBF", 3); }

inline QByteArray Utf16(const QString& s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(static_cast<char>(c.unicode() & 0xFF));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    return b;
}

// Lines joined with the given end (after each line), in UTF-16LE with FF FE.
inline QByteArray Utf16File(const QStringList& lines, const QString& strEnd = QStringLiteral("\r\n"))
{
    QByteArray b = Utf16Bom();
    for (const QString& l : lines)
        b += Utf16(l + strEnd);
    return b;
}

inline QByteArray Utf8File(const QStringList& lines, bool bBom = true, const QString& strEnd = QStringLiteral("\r\n"))
{
    QByteArray b = bBom ? Utf8Bom() : QByteArray();
    for (const QString& l : lines)
        b += (l + strEnd).toUtf8();
    return b;
}

inline QByteArray CodePageFile(const QStringList& lines, UINT nCodePage, const QString& strEnd = QStringLiteral("\r\n"))
{
    QByteArray b;
    for (const QString& l : lines)
        b += platform::EncodeCodePage(l + strEnd, nCodePage);
    return b;
}

}  // namespace textfixture
