/*
 * Decodes a zero-terminated 8-bit string through QString and copies its UTF-16 units out, all or
 * nothing.
 */
#include "disc/scsi/MultiByteToWide.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"

char16_t* MultiByteToWide(char16_t* dst, const char* src, int nCapacity, UINT nCodePage)
{
    if (!dst || !src)
        return nullptr;
    if (nCapacity < 1)
        return nullptr;
    dst[0] = 0;
    const UINT nPage = nCodePage == CP_ACP ? platform::SystemCodePage() : nCodePage;
    if (!platform::IsCodePageSupported(nPage))
        return nullptr;
    const QString strText = platform::DecodeCodePage(QByteArray(src, qsizetype(std::strlen(src))), nPage);
    // Counted in UTF-16 units after decoding, not in source bytes: a text of 4 units needs an
    // nCapacity of 5.
    if (strText.size() + 1 > nCapacity)
        return nullptr;
    std::copy_n(reinterpret_cast<const char16_t*>(strText.utf16()), strText.size(), dst);
    dst[strText.size()] = 0;
    return dst;
}
