#pragma once
// Byte builders for the text-file tests: files are made in code in each encoding.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/CodePage.h"
#include "shell/SongListTextFile.h"

namespace textfixture {

inline QByteArray Utf16Bom()
{
    return QByteArray("\xFF\xFE", 2);
}
inline QByteArray Utf8Bom()
{
    return QByteArray("\xEF\xBB\xBF", 3);
}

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

// Song-list files in each encoding: records with control fields and memos, a record over two lines,
// language marks and the old fixed-width form. The reader tests damage them; the fuzz targets start
// from them.
inline QList<QByteArray> SampleListFiles()
{
    const QString header = QString::fromUtf16(kPlaylistHeaderLine);
    const QString rec = QStringLiteral(
        u"000001|Caf\u00e9|A|f.mp3|D:\\Karaoke\\|al|[0,1,2,3,4,-9,6,7,215](memo)Anna|7-Pop-1999-1|lang=eng");
    return {
        Utf16File({header, ";", rec, "#jpn", rec, "000002|x|y|f|p|al|[1](line", "two)|0--0-0|lang=e", ";"}),
        Utf8File({header, ";", rec, ";"}),
        CodePageFile({"// utf8", "0001.cdg|000001|T|A", "#kor", "0002.cdg|000002|U|B"}, 1252),
        CodePageFile({QStringLiteral("00012") + QString(39, 'T') + "Artist;x", "#spa"}, 1252),
    };
}

}  // namespace textfixture
