// Installs the crash handler and crashes in the way the first argument names ("segv" or "abort"),
// so that a test can look at the report it leaves in "whdump".
#include <QCoreApplication>

#include <cstdlib>
#include <cstring>

#include "shell/CrashDump.h"
#include "shell/Log.h"
#include "shell/Paths.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2)
        OpenLogSocket(static_cast<unsigned short>(std::atoi(argv[2])));
    SetCrashDumpNames(QStringLiteral("KT420Mini"), GetSystemDriveAppPath(QStringLiteral("whdump\\")),
                      QStringLiteral(KT_VERSION_STRING));
    if (!InstallCrashDumpFilter())
        return 3;
    PrintMessage("crash helper about to crash\n");
    if (argc > 1 && std::strcmp(argv[1], "abort") == 0)
        std::abort();
    volatile int* p = nullptr;
    *p = 42;
    return 0;
}
