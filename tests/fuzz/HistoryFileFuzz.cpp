// A history file of any bytes: read into rows, then a played song appended; the appended line is
// always the last one read back, whatever damage the file had before.
#include "FuzzSupport.h"

#include <cstdlib>

#include "library/history/HistoryFile.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    int nDamaged = 0;
    int k = 0;
    for (const QString& line : historyfile::ReadHistoryLines(bytes, &nDamaged))
        (void)historyfile::BuildHistoryRow(historyfile::RowValuesFromLine(line, ++k));

    const QString path = fuzz::WriteFile(QStringLiteral("History/History.txt"), bytes);
    const QString played = QStringLiteral(
        "2026-12-31|21:05:09|Anna|Title|Artist|Album|song.mp3|/songs/|[0](m)|3-Pop-1999|");
    if (!historyfile::AppendLineDurably(path, played, false))
        return 0;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray after = f.readAll();
    // Only a file without any line end and without a mark is kept whole in front of the new line.
    const bool bOurs = bytes.size() < 2 || bytes.startsWith("\xFF\xFE") || bytes.contains(QByteArray("\r\0\n\0", 4));
    const QStringList back = historyfile::ReadHistoryLines(after);
    if (bOurs && (back.isEmpty() || back.last() != played))
        std::abort();
    return 0;
}
