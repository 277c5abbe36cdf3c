// DVD navigation files of any bytes: the first part is a title set's IFO file (read into its title
// tree), the second the video manager's.
#include "FuzzSupport.h"

#include "disc/dvd/Ifo.h"

KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<QByteArray> parts = fuzz::Parts(fuzz::Bytes(data, size), 2);
    const QString strFolder = fuzz::Root().path() + QStringLiteral("/VIDEO_TS");
    fuzz::WriteFile(QStringLiteral("VIDEO_TS/VTS_01_0.IFO"), parts[0]);
    CMovie movie;
    movie.Read(strFolder, 1);
    const QString strManager = fuzz::WriteFile(QStringLiteral("VIDEO_TS/VIDEO_TS.IFO"), parts[1]);
    CIFO ifo;
    CMovie managerMovie;
    CUnitManager units;
    ifo.Read(strManager, &managerMovie, &units);
    managerMovie.BuildTitles(units);
    return 0;
}
