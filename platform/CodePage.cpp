/*
 * Converts between 8-bit code pages and UTF-16, with Qt doing UTF-8 and iconv the rest. Both
 * directions first replace CP_ACP by the current setting, then feed iconv through a 4096-byte
 * buffer until the input is used up. When iconv stops at something it cannot convert, the loop
 * writes a substitute itself, steps over the offending unit and goes on, so bad input costs
 * characters but does not end the conversion. The page setting is the only state shared between
 * calls, and it is atomic.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

namespace platform {
namespace {

std::atomic<UINT> g_nSystemCodePage{1252};

UINT Resolve(UINT nCodePage)
{
    return nCodePage == CP_ACP ? g_nSystemCodePage.load() : nCodePage;
}

std::string IconvName(UINT nCodePage)
{
    switch (nCodePage) {
    case CP_UTF8: return "UTF-8";
    case 20127: return "ASCII";
    case 28591: return "ISO-8859-1";
    case 20932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 950: return "BIG5";
    case 1361: return "JOHAB";
    default: return "CP" + std::to_string(nCodePage);
    }
}

bool IsSingleByte(UINT nCodePage)
{
    switch (nCodePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 20932:
    case 51949:
    case 54936:
    case CP_UTF8: return false;
    default: return true;
    }
}

// One converter per call keeps the functions thread-safe without a lock.
struct Iconv {
    // iconv_open reports failure as -1, not null, so ok() compares with that and the destructor
    // closes only a descriptor that was really opened.
    iconv_t cd;
    Iconv(const std::string& to, const std::string& from) : cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Iconv()
    {
        if (ok())
            iconv_close(cd);
    }
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

}  // namespace

UINT SystemCodePage()
{
    return g_nSystemCodePage.load();
}

void SetSystemCodePage(UINT nCodePage)
{
    // CP_ACP is refused because Resolve looks up the setting only once and would hand CP_ACP
    // itself to the converter. An unsupported page leaves the old setting in place without notice.
    if (nCodePage != CP_ACP && IsCodePageSupported(nCodePage))
        g_nSystemCodePage.store(nCodePage);
}

bool IsCodePageSupported(UINT nCodePage)
{
    nCodePage = Resolve(nCodePage);
    if (nCodePage == CP_UTF8)
        return true;
    Iconv cv("UTF-16LE", IconvName(nCodePage));
    return cv.ok();
}

QString DecodeCodePage(const QByteArray& bytes, UINT nCodePage, int* pnBad)
{
    nCodePage = Resolve(nCodePage);
    if (pnBad)
        *pnBad = 0;
    if (bytes.isEmpty())
        return QString();
    if (nCodePage == CP_UTF8) {
        QString s = QString::fromUtf8(bytes);
        if (pnBad)
            *pnBad = static_cast<int>(s.count(QChar(0xFFFD)));
        return s;
    }
    Iconv cv("UTF-16LE", IconvName(nCodePage));
    if (!cv.ok()) {
        // With no converter the bytes are taken as Latin-1, and all of them count as bad.
        if (pnBad)
            *pnBad = static_cast<int>(bytes.size());
        return QString::fromLatin1(bytes);
    }
    const bool bSingle = IsSingleByte(nCodePage);
    QString out;
    out.reserve(bytes.size());
    std::vector<char> buf(4096);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        // iconv moves in and inLeft past what it converted, even when it returns an error, so the
        // output so far is appended before the error is looked at. E2BIG only means that the
        // buffer is full, and the next round continues from there.
        char* o = buf.data();
        size_t oLeft = buf.size();
        size_t r = iconv(cv.cd, &in, &inLeft, &o, &oLeft);
        out.append(reinterpret_cast<const QChar*>(buf.data()), static_cast<qsizetype>((buf.size() - oLeft) / 2));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ, or EINVAL for a lead byte cut off at the end.
            const auto b = static_cast<unsigned char>(*in);
            out.append(bSingle ? QChar(b) : QChar(0xFFFD));
            if (pnBad)
                ++*pnBad;
            // Only one byte is skipped, so the byte after a bad lead byte gets its own chance to
            // decode. The call with null arguments puts the converter back into its initial state.
            ++in;
            --inLeft;
            iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

QByteArray EncodeCodePage(const QString& text, UINT nCodePage, bool* pbLossless)
{
    nCodePage = Resolve(nCodePage);
    if (pbLossless)
        *pbLossless = true;
    if (text.isEmpty())
        return QByteArray();
    if (nCodePage == CP_UTF8)
        return text.toUtf8();
    Iconv cv(IconvName(nCodePage), "UTF-16LE");
    if (!cv.ok()) {
        if (pbLossless)
            *pbLossless = false;
        return text.toLatin1();
    }
    const bool bSingle = IsSingleByte(nCodePage);
    QByteArray out;
    out.reserve(text.size() * 2);
    std::vector<char> buf(4096);
    // The text is passed as raw memory, two bytes per QChar. Naming the byte order in UTF-16LE
    // also keeps iconv from expecting or writing a byte order mark.
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        size_t r = iconv(cv.cd, &in, &inLeft, &o, &oLeft);
        out.append(buf.data(), static_cast<qsizetype>(buf.size() - oLeft));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            const char16_t c = *reinterpret_cast<const char16_t*>(in);
            // Bytes that a single-byte page left undefined travel back as themselves (see Decode).
            if (bSingle && c >= 0x80 && c <= 0xFF) {
                out.append(static_cast<char>(c));
            } else {
                out.append('?');
                if (pbLossless)
                    *pbLossless = false;
            }
            // A character outside the BMP takes two units and is skipped whole: U+1F600 (D83D
            // DE00) becomes one '?', not two. The inLeft test keeps a high surrogate at the very
            // end from running past the text.
            const bool bSurrogatePair = QChar::isHighSurrogate(c) && inLeft >= 4;
            in += bSurrogatePair ? 4 : 2;
            inLeft -= bSurrogatePair ? 4 : 2;
            iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

}  // namespace platform
