// Loads a song list file as the library's Load button does and prints what the library would show: the
// row count, then one line per row (index|title|artist|file|folder|album|seconds), or the reader's error.
// Usage: kt_list_rows LIST
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

#include "lists/SongList.h"
#include "platform/DataRoot.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "kt_list_rows LIST\n");
        return 2;
    }
    // Whatever the reader logs goes to a data root of its own, not the user's.
    QTemporaryDir home;
    qputenv("KT420_HOME", home.path().toUtf8());
    platform::ResetDataRoot();
    QCoreApplication app(argc, argv);
    CSongList list(LIST_ID_LIBRARY);
    QString strError;
    if (!list.LoadListFile(QString::fromLocal8Bit(argv[1]), &strError)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(strError));
        return 1;
    }
    std::printf("rows %d\n", static_cast<int>(list.Items().size()));
    for (const _ITEMINFO& item : list.Items()) {
        using itemlist::Text;
        std::printf("%s|%s|%s|%s|%s|%s|%d\n", qUtf8Printable(Text(item.szIndex)), qUtf8Printable(Text(item.szTitle)),
                    qUtf8Printable(Text(item.szArtist)), qUtf8Printable(Text(item.szFileName)),
                    qUtf8Printable(Text(item.szFolder)), qUtf8Printable(Text(item.szAlbum)), item.nDuration);
    }
    return 0;
}
