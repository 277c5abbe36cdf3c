// Song-list files of any bytes (UTF-16, UTF-8 or a code page): read as lines, converted to the cache,
// their header typed, their control fields parsed and sorted.
#include "FuzzSupport.h"

#include <array>

#include "shell/JukeCache.h"
#include "shell/SongListTextFile.h"
#include "shell/SortedStringArray.h"
#include "shell/StdioFileEx.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::WriteFile(QStringLiteral("list.txt"), fuzz::Bytes(data, size));
    QStringList lines;
    ReadListFile(path, lines);
    (void)ConvertListFileToJukeCache(path, fuzz::Root().path());
    GetListFileHeaderType(path);
    std::array<qint16, 9> values{};
    QString memo, customer;
    for (const QString& l : lines)
        ParseCtrlField(l.section(u'|', 6, 6), values, memo, customer);
    CSortedStringArray sorted;
    sorted << lines;
    sorted.m_arrReading = QStringList(10);
    sorted.SortWithKey(1 + static_cast<int>(size % 8), size % 2 ? QStringLiteral("zht") : QStringLiteral("jpn"));
    return 0;
}
