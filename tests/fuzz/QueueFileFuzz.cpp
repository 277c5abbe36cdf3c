// Queue.txt as the player finds it at a start (any bytes), and lines of any text written by the
// queue's writer and read back.
#include "FuzzSupport.h"

#include <cstdlib>

#include "mainframe/commands/QueueFile.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<QByteArray> parts = fuzz::Parts(fuzz::Bytes(data, size), 2);
    std::vector<QueueFileEntry> entries;
    ReadQueueFile(fuzz::WriteFile(QStringLiteral("History/Queue.txt"), parts[0]), entries);

    const QString path = fuzz::Root().path() + QStringLiteral("/History/Written.txt");
    const QStringList lines = QString::fromUtf8(parts[1]).split(u'\n');
    if (WriteQueueFileLines(path, lines)) {
        std::vector<QueueFileEntry> back;
        ReadQueueFile(path, back);
        if (back.size() > static_cast<size_t>(lines.size()))
            std::abort();  // the writer made more songs than it was given lines
    }
    return 0;
}
