// Draws the main window off screen into a PNG for a look at it: kt_frame_shot [out.png]
#include <QApplication>
#include <QPixmap>

#include <cstdio>

#include "mainframe/MainFrame.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CMainFrame frame;
    frame.show();
    QApplication::processEvents();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mainframe.png");
    if (!frame.grab().save(out)) {
        std::fprintf(stderr, "cannot write %s\n", out.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", out.toLocal8Bit().constData());
    return 0;
}
