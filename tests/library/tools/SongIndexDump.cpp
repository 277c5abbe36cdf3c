// Builds the song index of a list file into the data root ($KT420_HOME) and prints where each output
// went, so a person can look at the files the outside readers get.
//   kt_songindex_dump <list file> [--touch] [--force]
#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdio>

#include "library/songindex/SongIndex.h"
#include "lists/ItemLine.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"

namespace {
// Supplies the builder with the answers it asks its host for, taken from the command line, and
// prints sorting progress to standard output.
struct ToolHost : CSongIndexHost {
    bool bTouch = false;
    QString strTitle;
    bool IsTouchInterfaceEnabled() const override { return bTouch; }
    QString GetListTitle() const override { return strTitle; }
    void ShowSortProgress(int n, const QString& t) override { std::printf("%3d %s\n", n, qUtf8Printable(t)); }
};
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The list file has to be the first argument, since args[1] is taken as its path whatever it
    // says; the flags may follow in either order. Wrong usage returns 2 and an unreadable list
    // returns 1.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <list file> [--touch] [--force]\n", argv[0]);
        return 2;
    }
    QStringList lines;
    QString error;
    if (!ReadListFile(args[1], lines, &error)) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(args[1]), qUtf8Printable(error));
        return 1;
    }
    std::vector<_ITEMINFO> items;
    for (const QString& l : lines) {
        // The item is zeroed for each line, so nothing carries over from the line before. Lines
        // that give no record are dropped, and the song count printed later can be lower than the
        // number of lines.
        _ITEMINFO item{};
        if (itemlist::RecordFromListLine(l, -2, false, item))
            items.push_back(item);
    }
    ToolHost host;
    host.bTouch = args.contains(QStringLiteral("--touch"));
    host.strTitle = QFileInfo(args[1]).fileName();
    // The builder receives the tables and the host by address, so both are declared before it and
    // outlive it. The tables are filled before the build starts.
    CReadingTables tables;
    tables.LoadReadingTables(NativePath(GetDocumentsAppPath(QStringLiteral("Utility"))));
    CSongIndexBuilder builder(&tables, &host);
    const QString path = builder.BuildSongIndex(items, args[1], args.contains(QStringLiteral("--force")));
    std::printf("%zu songs; songbook: %s\n", items.size(), qUtf8Printable(path));
    // Walks the whole data root and picks paths by substring, so matching files left by an earlier
    // run are listed too.
    QDirIterator it(NativePath(GetSystemDriveAppPath()), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f.contains(QLatin1String("/index/")) || f.contains(QLatin1String("/Lyriva/")) ||
            f.contains(QLatin1String("qtrakinfo")))
            std::printf("  %8lld  %s\n", static_cast<long long>(QFileInfo(f).size()), qUtf8Printable(f));
    }
    return 0;
}
