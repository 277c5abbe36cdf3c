// The listing "unzip -l" prints for an archive the user drops (names and sizes chosen by whoever made
// the archive).
#include "FuzzSupport.h"

#include <QStringList>

#include "shell/Algorithms.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = QString::fromUtf8(fuzz::Bytes(data, size)).split(u'\n');
    DWORD dwAudio = 0, dwGraphics = 0, dwFlags = 0;
    ParseZipListing(lines, dwAudio, dwGraphics, dwFlags);
    return 0;
}
