// Saves one kept file of the player and dies by SIGKILL at a chosen step of the save, where a kill -9
// or a power cut could stop the player. Arguments: "settings" or "registry", the step to die at (1:
// the first; 0: none) and the value to save; the data root comes from KT420_HOME. Prints the name of
// the step it dies at; exits 0 when the save got through.
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/KeptFile.h"
#include "platform/RegistryStore.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString strWhat = QString::fromUtf8(argv[1]);
    const int nStep = std::atoi(argv[2]);
    const QString strValue = QString::fromUtf8(argv[3]);
    int nSeen = 0;
    platform::SetKeptFileStepHook([&](const char* pszStep) {
        if (++nSeen != nStep)
            return;
        std::printf("%s\n", pszStep);
        std::fflush(stdout);
        ::raise(SIGKILL);
    });
    if (strWhat == QLatin1String("settings")) {
        CIniFile ini(GetDocumentsAppPath(QStringLiteral("KT420Mini.ini")));
        return ini.WriteString(QStringLiteral("Settings"), QStringLiteral("strSavedByTheTest"), strValue) ? 0 : 1;
    }
    if (strWhat == QLatin1String("registry"))
        return platform::RegWriteString(platform::RegistryRoot::CurrentUser,
                                        QStringLiteral("Software\\ZEMO Vedoradava Inc.\\KT420Mini\\SaveTest"),
                                        QStringLiteral("strSavedByTheTest"), strValue)
                   ? 0
                   : 1;
    return 2;
}
