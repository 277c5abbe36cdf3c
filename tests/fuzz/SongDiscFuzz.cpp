// Song-disc folders of any bytes: the parts of the input are the first and second container files,
// the English index and the disc's list text; every entry found is named, located and extracted.
#include "FuzzSupport.h"

#include "screen/cdg/SuperCdg.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString strDisc = fuzz::Root().path() + QStringLiteral("/disc");
    QDir(strDisc).removeRecursively();
    const std::vector<QByteArray> parts = fuzz::Parts(fuzz::Bytes(data, size), 4);
    const char* const names[] = {"disc/zmmd0001.dat", "disc/zmmd0002.dat", "disc/ENGLISH.inx", "disc/DiskCdg/List.txt"};
    for (size_t k = 0; k < parts.size(); ++k)
        if (k < 2 || !parts[k].isEmpty())
            fuzz::WriteFile(QString::fromLatin1(names[k]), parts[k]);
    CSuperCdg reader;
    reader.SetWorkFolder(fuzz::Root().path() + QStringLiteral("/work"));
    reader.OpenDisc(strDisc);
    for (uint32_t n = 0; n <= reader.m_nEntryCount + 1 && n < 40; ++n) {
        reader.GetTitle(static_cast<int>(n));
        reader.GetArtist(static_cast<int>(n));
        uint32_t nAudio = 0, nGraphics = 0;
        reader.GetItemLocation(static_cast<int>(n), &nAudio, &nGraphics);
        QString strPath = QStringLiteral("song");
        if (reader.ExtractSong(static_cast<int>(n), strPath, static_cast<int>(n % 3)) == 1 &&
            reader.m_nGraphicsLength > CSuperCdg::kGraphicsBufferBytes)
            __builtin_trap();
    }
    return 0;
}
