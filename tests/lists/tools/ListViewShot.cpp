// Writes PNG pictures of a song list as the operator sees it: striping, the play cursor, a
// jump-to-number highlight, songs whose file is missing, and the search colours.
// Usage: kt_list_view_shot [output folder]  (default: the current folder)
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>

#include "lists/ItemLine.h"
#include "lists/RevListView.h"
#include "platform/DataRoot.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The view saves its header layout when it closes: keep that out of the real settings file.
    QTemporaryDir home;
    qputenv("KT420_HOME", home.path().toUtf8());
    platform::ResetDataRoot();
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    CRevListView view(0);
    view.resize(900, 420);
    view.OnInitialUpdate();
    const char* titles[] = {"Song of Love", "Blue Moon",  "Summer Night", "Golden River",
                            "Lovely Songs", "Rain Dance", "Wild Heart",   "Shadow Road"};
    for (int i = 0; i < 8; ++i) {
        _ITEMINFO item = itemlist::MakeItem();
        itemlist::SetText(item.szIndex, QString::asprintf("%06d", 101 + i));
        itemlist::SetText(item.szTitle, QString::fromLatin1(titles[i]));
        itemlist::SetText(item.szArtist, QStringLiteral("Artist %1").arg(i + 1));
        itemlist::SetText(item.szFileName, QString::asprintf("%06d.mp3", 101 + i));
        item.nDuration = 180 + 7 * i;
        if (i != 5)
            item.dwFlags |= ITEM_FILE_FOUND;
        view.List().AppendItem(item);
    }
    view.List().SetPlayCursor(2);
    view.List().MutableItemAt(4)->dwFlags |= ITEM_HIGHLIGHTED;
    view.AutoSizeColumns();
    view.show();
    app.processEvents();
    const QString plain = folder + QStringLiteral("/list-view.png");
    const bool bPlain = view.grab().toImage().save(plain);
    view.List().ClearPlayCursor();
    view.List().SearchItems(SEARCH_TITLE, QStringLiteral("love song"));
    app.processEvents();
    const QString searched = folder + QStringLiteral("/list-view-search.png");
    const bool bSearched = view.grab().toImage().save(searched);
    std::printf("%s %s\n%s %s\n", qUtf8Printable(plain), bPlain ? "written" : "NOT written", qUtf8Printable(searched),
                bSearched ? "written" : "NOT written");
    return bPlain && bSearched ? 0 : 1;
}
