// Writes PNG pictures of the playlist host (a playlist tab with songs, the Write tab) and of the
// rotation pane with three singers, as the operator sees them.
// Usage: kt_playlist_host_shot [output folder]  (default: the current folder)
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

#include "lists/ItemLine.h"
#include "lists/PlaylistView.h"
#include "lists/QueTreeView.h"
#include "lists/RevListView.h"
#include "lists/RotationView.h"
#include "lists/SongList.h"
#include "platform/DataRoot.h"

namespace {

class ShotFrame : public CListFrameServices {
public:
    bool IsRotation() const override { return true; }
};

_ITEMINFO Song(int n, const char* title, const char* customer)
{
    _ITEMINFO item = itemlist::MakeItem();
    itemlist::SetText(item.szIndex, QString::asprintf("%06d", n));
    itemlist::SetText(item.szTitle, QString::fromLatin1(title));
    itemlist::SetText(item.szArtist, QStringLiteral("Artist %1").arg(n));
    itemlist::SetText(item.szFileName, QString::asprintf("%06d.mp3", n));
    itemlist::SetText(item.szCustomer, QString::fromLatin1(customer));
    item.dwFlags |= ITEM_FILE_FOUND;
    item.llTotalSize = 120000000LL;
    return item;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The host writes its settings and names file when it closes: keep those out of the real data root.
    QTemporaryDir home;
    qputenv("KT420_HOME", home.path().toUtf8());
    platform::ResetDataRoot();
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    ShotFrame frame;
    CPlaylistView host(&frame);
    host.resize(1000, 420);
    host.OnInitialUpdate();
    host.SetCustomerEntries({QStringLiteral("Anna"), QStringLiteral("Bo")});
    const char* titles[] = {"Song of Love", "Blue Moon", "Summer Night", "Golden River", "Rain Dance"};
    const char* singers[] = {"Anna", "Bo", "Anna", "Cleo", "Bo"};
    for (int i = 0; i < 5; ++i) {
        host.GetList(0)->List().AppendItem(Song(101 + i, titles[i], ""));
        host.GetList(CPlaylistView::kQueueTab)->List().AppendItem(Song(201 + i, titles[i], singers[i]));
        host.GetList(CPlaylistView::kWriteTab)->List().AppendItem(Song(301 + i, titles[i], ""));
    }
    host.show();
    host.SelectList(0);
    app.processEvents();
    const QString playlist = folder + QStringLiteral("/playlist-host.png");
    const bool b1 = host.grab().toImage().save(playlist);
    host.SelectList(CPlaylistView::kWriteTab);
    app.processEvents();
    const QString write = folder + QStringLiteral("/playlist-host-write.png");
    const bool b2 = host.grab().toImage().save(write);

    CRotationView rotation(&frame);
    rotation.resize(320, 300);
    rotation.OnInitialUpdate();
    rotation.Tree()->RebuildFromQueue(host.GetList(CPlaylistView::kQueueTab)->List(), 1);
    rotation.Tree()->SingerAt(2)->setCheckState(0, Qt::Unchecked);
    rotation.show();
    app.processEvents();
    const QString pane = folder + QStringLiteral("/rotation-view.png");
    const bool b3 = rotation.grab().toImage().save(pane);
    std::printf("%s %s\n%s %s\n%s %s\n", qUtf8Printable(playlist), b1 ? "written" : "NOT written",
                qUtf8Printable(write), b2 ? "written" : "NOT written", qUtf8Printable(pane),
                b3 ? "written" : "NOT written");
    return b1 && b2 && b3 ? 0 : 1;
}
