// Shows advert, picture and message list files in the three list windows, for a person to look at:
//   kt_announce_lists_look [list files...]
// Text lists go to the window their header names; other files are read as image lists into the
// picture list. Notices the lists would send to the main window are printed.
#include <QApplication>
#include <QTabWidget>

#include <cstdio>

#include "announce/AdvListView.h"
#include "announce/MsgListView.h"
#include "announce/PicListView.h"
#include "shell/SongListTextFile.h"

namespace {
class PrintingServices : public CAnnounceServices {
public:
    void PostThreadNotify(int nCase, int nCode, const QString& text) override
    {
        std::printf("notice case %d code %d %s\n", nCase, nCode, qUtf8Printable(text));
    }
    void SelectVirtualFolder(int nKind, const QString& path) override
    {
        std::printf("open in folder kind %d: %s\n", nKind, qUtf8Printable(path));
    }
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    PrintingServices services;
    QTabWidget tabs;
    auto* pAdverts = new CAdvListView(&services);
    auto* pPictures = new CPicListView(&services);
    auto* pMessages = new CMsgListView(&services);
    tabs.addTab(pAdverts, QStringLiteral("Advertisement"));
    tabs.addTab(pPictures, QStringLiteral("Picture"));
    tabs.addTab(pMessages, QStringLiteral("Message"));
    for (const QString& path : app.arguments().mid(1)) {
        const QString type = GetListFileHeaderType(path).toLower();
        if (type == QStringLiteral("advertisement"))
            pAdverts->Adverts().OpenListFile(path);
        else if (type == QStringLiteral("message") || path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
            pMessages->Messages().OpenListFile(path);
        else
            pPictures->Pictures().OpenListFile(path);
    }
    tabs.resize(760, 420);
    tabs.show();
    return app.exec();
}
