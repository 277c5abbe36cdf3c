// The history and record readers over broken and random input, built with the sanitizers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <random>

#include "library/history/HistoryFile.h"
#include "library/history/HistoryList.h"
#include "library/recording/RecordList.h"

namespace {

// Returns between 0 and nMax bytes, so an empty buffer is among the inputs. The '\0' in the
// alphabet is stored like the other bytes, because QByteArray keeps its own length.
QByteArray RandomBytes(std::mt19937& rng, int nMax)
{
    // Mostly the bytes the formats care about, so the random text reaches deep into the readers.
    static const char kAlphabet[] = {'|', '\r', '\n', ';',    '-',    ':', '\\', '/',
                                     'a', '7',  '\0', '\xFF', '\xFE', '(', ')'};
    std::uniform_int_distribution<int> len(0, nMax);
    // Both ends are inclusive: the alphabet has 15 entries, so pick gives 0 to 55. Values 0 to 14
    // choose from the alphabet, 15 to 55 take the low byte of a fresh rng() value.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) + 40);
    QByteArray bytes;
    const int n = len(rng);
    for (int i = 0; i < n; ++i) {
        const int k = pick(rng);
        bytes.append(k < static_cast<int>(sizeof kAlphabet) ? kAlphabet[k] : static_cast<char>(rng() & 0xFF));
    }
    return bytes;
}

TEST(HistoryParseAsan, RandomBytesNeverBreakTheReaders)
{
    // The fixed seed repeats the same inputs from run to run, so a sanitizer report can be
    // reproduced.
    std::mt19937 rng(1234);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("h.txt"));
    for (int round = 0; round < 400; ++round) {
        // Odd rounds start with the UTF-16 little-endian byte order mark, even rounds without it,
        // so the readers meet random data both with and without the mark.
        const QByteArray bytes = (round % 2 ? QByteArray("\xFF\xFE", 2) : QByteArray()) + RandomBytes(rng, 3000);
        const QStringList lines = historyfile::ReadHistoryLines(bytes);
        int k = 0;
        for (const QString& line : lines) {
            const _ITEMINFO item = historyfile::BuildHistoryRow(historyfile::RowValuesFromLine(line, ++k));
            for (int col = 0; col <= 13; ++col)
                (void)historyfile::CellText(item, col);
            (void)historyfile::FormatExportLine(item);
        }
        // The same bytes go through a real file for the list loaders. It is closed first, so that
        // buffered data is on disk before LoadHistoryFile opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        CHistoryList list;
        list.LoadHistoryFile(path);
        for (int col : {2, 3, 4, 7, 11, 1})
            list.OnColumnClick(col);
        for (int r = 0; r < list.GetRowCount() && r < 20; ++r)
            list.ClickTreeRow(r);
        CRecordList records;
        records.LoadRecordFile(path);
    }
}

TEST(HistoryParseAsan, OverlongFieldsAreCut)
{
    QStringList values;
    for (int i = 0; i < 12; ++i)
        values.append(QString(5000, QChar(u'\u00e9')));
    // The first number has 20 digits and exceeds 64 bits, the last has 14 and exceeds 32 bits, so
    // number parsing meets overflow as well as length.
    values[10] = QStringLiteral("99999999999999999999-") + QString(5000, QLatin1Char('g')) +
                 QStringLiteral("-99999999999999");
    const _ITEMINFO item = historyfile::BuildHistoryRow(values);
    EXPECT_EQ(itemlist::Text(item.szFileName).size(), 519);
    EXPECT_EQ(itemlist::Text(item.szGenre).size(), 63);
}

}  // namespace
