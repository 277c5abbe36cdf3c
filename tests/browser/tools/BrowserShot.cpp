// Writes a PNG of the file browser as the operator sees it: the source tree with its volumes and
// folders beside the list of one folder, with its tags read.
// Usage: kt_browser_shot <folder to list> [output.png]  (default: browser.png)
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

#include "browser/list/DirListView.h"
#include "browser/tree/DirTreeView.h"
#include "platform/DataRoot.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The list saves its column layout when it closes: keep that out of the real settings file.
    QTemporaryDir home;
    qputenv("KT420_HOME", home.path().toUtf8());
    platform::ResetDataRoot();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kt_browser_shot <folder> [output.png]\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString output = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("browser.png");
    QWidget window;
    window.resize(1200, 600);
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tree = new CDirTreeView(nullptr, &window);
    auto* list = new CDirListView(nullptr, &window);
    tree->setFixedWidth(280);
    layout->addWidget(tree);
    layout->addWidget(list);
    tree->SetBrowserList(list);
    tree->AddKaraokeRoot();
    tree->AddSourceRoots(3);
    window.show();
    tree->SelectPath(QStringLiteral("My Computer/") + folder);
    list->Listing().WaitMediaInfo();
    list->AutoSizeColumns();
    app.processEvents();
    if (!window.grab().save(output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("%s: %d rows of %s\n", qPrintable(output), list->Listing().RowCount(), qPrintable(folder));
    return 0;
}
