// KT420MiniUpgrade: installs the release carried in the "payload" folder beside it over the
// installation, closing the player first and starting it again afterwards.
#include <QApplication>

#include "upgrader/RQMS80VXUpgradeApp.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KT420MiniUpgrade"));
    CRQMS80VXUpgradeApp theApp;
    return theApp.InitInstance(QApplication::arguments());
}
