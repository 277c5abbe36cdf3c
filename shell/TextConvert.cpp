#include "shell/TextConvert.h"

#include <cstring>

#include "platform/CodePage.h"

namespace {

constexpr int kWideMax = kConvertBufferBytes / 2 - 1;  // 2047 units and a terminator
constexpr int kNarrowMax = kConvertBufferBytes - 1;    // 4095 bytes and a terminator

QByteArray UpToNul(const char* psz)
{
    return psz ? QByteArray(psz, static_cast<qsizetype>(std::strlen(psz))) : QByteArray();
}

QByteArray UpToNul(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return nul < 0 ? bytes : bytes.left(nul);
}

// Cut to at most nMax UTF-16 units without splitting a surrogate pair.
QString CutWide(QString s, int nMax)
{
    if (s.size() <= nMax)
        return s;
    qsizetype n = nMax;
    if (n > 0 && s[n - 1].isHighSurrogate())
        --n;
    s.truncate(n);
    return s;
}

// The longest prefix of whole characters whose encoding fits in nMax bytes.
QByteArray EncodeCut(const QString& text, UINT nCodePage, int nMax)
{
    QByteArray all = platform::EncodeCodePage(text, nCodePage);
    if (all.size() <= nMax)
        return all;
    // Binary search over character counts (surrogate pairs kept whole).
    qsizetype lo = 0, hi = text.size();
    QByteArray best;
    while (lo < hi) {
        qsizetype mid = (lo + hi + 1) / 2;
        qsizetype n = mid;
        if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate())
            --n;
        QByteArray enc = platform::EncodeCodePage(text.left(n), nCodePage);
        if (enc.size() <= nMax) {
            best = enc;
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

QString DecodeCut(const QByteArray& bytes, UINT nCodePage)
{
    return CutWide(platform::DecodeCodePage(UpToNul(bytes), nCodePage), kWideMax);
}

struct Entity {
    char16_t ch;
    const char16_t* entity;
};
constexpr Entity kEntities[] = {
    {u'&', u"&amp;"},  {u'<', u"&lt;"},   {u'>', u"&gt;"},   {u'"', u"&quot;"},
    {u'\'', u"&#39;"}, {u'/', u"&#x2F;"}, {u'`', u"&#x60;"}, {u'=', u"&#x3D;"},
};

}  // namespace

QString Utf8ToWideA(const char* pszUtf8)
{
    return DecodeCut(UpToNul(pszUtf8), CP_UTF8);
}
QString Utf8ToWide(const char* pszUtf8)
{
    return DecodeCut(UpToNul(pszUtf8), CP_UTF8);
}
QString Utf8ToWide(const QByteArray& utf8)
{
    return DecodeCut(utf8, CP_UTF8);
}
QString AnsiToWide(const char* pszAnsi)
{
    return DecodeCut(UpToNul(pszAnsi), CP_ACP);
}
QString AnsiToWide(const QByteArray& ansi)
{
    return DecodeCut(ansi, CP_ACP);
}
QString MultiByteToWideCP(UINT nCodePage, const char* pszText)
{
    return DecodeCut(UpToNul(pszText), nCodePage);
}
QString MultiByteToWideCP(UINT nCodePage, const QByteArray& text)
{
    return DecodeCut(text, nCodePage);
}

QByteArray WideToUtf8(const QString& strText)
{
    const qsizetype nul = strText.indexOf(QChar(0));
    return EncodeCut(nul < 0 ? strText : strText.left(nul), CP_UTF8, kNarrowMax);
}

QByteArray WideToAnsi(const QString& strText)
{
    const qsizetype nul = strText.indexOf(QChar(0));
    return EncodeCut(nul < 0 ? strText : strText.left(nul), CP_ACP, kNarrowMax);
}

char* WideToMultiByte(char* pszBuffer, const QString* pstrText, int nBufferSize, UINT nCodePage)
{
    if (!pszBuffer || nBufferSize < 1)
        return nullptr;
    pszBuffer[0] = '\0';
    if (!pstrText || !platform::IsCodePageSupported(nCodePage))
        return nullptr;
    const qsizetype nul = pstrText->indexOf(QChar(0));
    const QByteArray enc = EncodeCut(nul < 0 ? *pstrText : pstrText->left(nul), nCodePage, nBufferSize - 1);
    std::memcpy(pszBuffer, enc.constData(), static_cast<size_t>(enc.size()));
    pszBuffer[enc.size()] = '\0';
    return pszBuffer;
}

UINT GuessCodePage(const QByteArray& text)
{
    const QByteArray t = UpToNul(text);
    if (t.isEmpty())
        return 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const auto b = static_cast<unsigned char>(t[i]);
        if (b > 128) {
            if (b > 175 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) > 160)
                return 949;
            return 1252;
        }
    }
    return 1252;
}

UINT GuessCodePage(const char* pszText)
{
    return GuessCodePage(UpToNul(pszText));
}

int SplitString(const QString& strText, const QString& strSeparator, QStringList& arrPieces)
{
    arrPieces.clear();
    if (strSeparator.size() != 1) {
        arrPieces.append(strText);
        return 1;
    }
    arrPieces = strText.split(strSeparator[0], Qt::KeepEmptyParts);
    return static_cast<int>(arrPieces.size());
}

int TokenizeString(const QString& strText, const QString& strDelimiters, QStringList& arrTokens)
{
    arrTokens.clear();
    QString run;
    for (QChar c : strText) {
        if (strDelimiters.contains(c)) {
            if (!run.isEmpty())
                arrTokens.append(run);
            run.clear();
        } else {
            run.append(c);
        }
    }
    if (!run.isEmpty())
        arrTokens.append(run);
    return static_cast<int>(arrTokens.size());
}

QString HtmlEscape(const QString& strText)
{
    QString out;
    out.reserve(strText.size());
    for (QChar c : strText) {
        const Entity* hit = nullptr;
        for (const Entity& e : kEntities)
            if (c.unicode() == e.ch)
                hit = &e;
        if (hit)
            out += QString::fromUtf16(hit->entity);
        else
            out += c;
    }
    return out;
}

QString HtmlUnescape(const QString& strText)
{
    QString out;
    out.reserve(strText.size());
    for (qsizetype i = 0; i < strText.size();) {
        if (strText[i] == u'&') {
            bool bMatched = false;
            for (const Entity& e : kEntities) {
                const QString ent = QString::fromUtf16(e.entity);
                if (QStringView(strText).mid(i).startsWith(ent)) {
                    out += QChar(e.ch);
                    i += ent.size();
                    bMatched = true;
                    break;
                }
            }
            if (bMatched)
                continue;
        }
        out += strText[i++];
    }
    return out;
}

void FormatKilobytes(DWORD dwBytes, QString& strOut)
{
    DWORD n = dwBytes / 1000;
    if (n < 1)
        n = 1;
    const QString digits = QString::number(n);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    strOut = grouped + QStringLiteral(" KB");
}
