// Draws the history panel with a few played songs, sorted by title with its first group open, into
// a PNG so the list, its tree and its colours can be looked at: kt_history_png out.png
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTemporaryDir>

#include <cstdio>

#include "library/history/HistoryView.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KT420_HOME", home.path().toUtf8());
    QApplication app(argc, argv);

    CHistoryView view;
    view.resize(900, 320);
    view.OnInitialUpdate();
    CSqlListView* pList = view.GetListView();
    const char* songs[][3] = {
        {"Anna", "Yesterday", "The Band"}, {"Ben", "Hello", "Singer"},  {"Cy", "Yesterday", "The Band"},
        {"Dee", "Zombie", "Group"},        {"Anna", "Hello", "Singer"}, {"Eve", "Yesterday", "Cover"},
    };
    for (const auto& s : songs)
        pList->AppendPlayedSong(
            QStringLiteral("%1|%2|%3|song.mp3|/srv/karaoke/|Album|[0,0,0,0,0,0,0,0,180](nice)|3-Pop-1999|lang=eng")
                .arg(QLatin1String(s[0]), QLatin1String(s[1]), QLatin1String(s[2])));
    emit pList->horizontalHeader()->sectionClicked(4);
    pList->List().ClickTreeRow(1);
    view.show();
    app.processEvents();
    if (!view.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
