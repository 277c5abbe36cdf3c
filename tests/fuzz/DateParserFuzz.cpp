// Free-text dates and times as the user types them, and fixed-format dates of list files (the first
// part is the text, the second the format).
#include "FuzzSupport.h"

#include "controls/DateTimeEx.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<QByteArray> parts = fuzz::Parts(fuzz::Bytes(data, size), 2);
    const QString text = QString::fromUtf8(parts[0]);
    COleDateTime out;
    ParseDateText(text, out);
    ParseTimeText(text, out);
    (void)SystemParseDateTime(text, 0);
    (void)SystemParseDateTime(text, static_cast<DWORD>(size));
    (void)ParseFixedFormatDate(text, parts[1].isEmpty() ? QStringLiteral("yyyy-MM-dd") : QString::fromUtf8(parts[1]));
    return 0;
}
