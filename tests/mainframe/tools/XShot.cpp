// Saves what the X display shows (the whole root window) into a PNG: kt_x_shot out.png
// For a look at the player under xvfb-run, where no screen-capture program is installed.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QScreen* pScreen = QGuiApplication::primaryScreen();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screen.png");
    if (!pScreen || !pScreen->grabWindow(0).save(out)) {
        std::fprintf(stderr, "kt_x_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
