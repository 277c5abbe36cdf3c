// A song archive the user drops (any bytes): classified by its entries, then unpacked as the player
// unpacks it.
#include "FuzzSupport.h"

#include <QDir>

#include "shell/Algorithms.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::WriteFile(QStringLiteral("song.zip"), fuzz::Bytes(data, size));
    DWORD dwAudio = 0, dwGraphics = 0, dwFlags = 0;
    if (ListZipArchive(path, dwAudio, dwGraphics, dwFlags) == 0)
        return 0;
    QString media;
    QByteArray graphics;
    if (ExtractZipArchive(path, media, graphics, dwFlags) && !media.isEmpty())
        QDir(QFileInfo(media).path()).removeRecursively();
    return 0;
}
