// Writes a picture of the control pane (preview slot, control panel, equaliser slot, part-mixer
// slot and fanfare panel) at a given width as PNG, so a person can look at the layouts:
// pane_png out.png [width]
#include <QApplication>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "settings/panel/NewPaneDialog.h"
#include "settings/panel/PanelServices.h"
#include "shell/IniFile.h"

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [width]\n", argv[0]);
        return 2;
    }
    // The panels keep their settings in a scratch file, not the real settings file.
    CIniFile ini(QDir::tempPath() + QStringLiteral("/kt420mini-pane-picture.ini"));
    SetAppIniFile(&ini);
    CPanelFrameServices services;
    {
        CNewPaneDialog pane(services);
        pane.resize(argc > 2 ? std::atoi(argv[2]) : 1400, 132);
        pane.show();
        const bool bOk = pane.grab().toImage().save(QString::fromLocal8Bit(argv[1]));
        std::printf("layout %d\n", pane.GetLayout());
        if (!bOk) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            SetAppIniFile(nullptr);
            return 1;
        }
    }
    SetAppIniFile(nullptr);
    return 0;
}
