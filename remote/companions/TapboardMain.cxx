// The touch-screen song list program. Its sources other than this file live in the remote library;
// this file has another ending so that the library does not take it in.
#include <QApplication>

#include "remote/companions/TapboardWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool bMaximize = false;
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).compare(QLatin1String("-maximize"), Qt::CaseInsensitive) == 0)
            bMaximize = true;
    CTapboardWindow window;
    if (bMaximize)
        window.showMaximized();
    else
        window.show();
    window.Announce();
    return app.exec();
}
