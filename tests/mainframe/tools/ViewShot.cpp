// Starts the player as main() does (a data root of its own, the null sound device), shows one view
// of the main window and writes the window to a PNG, for a person to look at every view:
//   kt_view_shot VIEW [out.png]      VIEW: Playlist Picture Message History Homepage Interlude Contest
//                                    Advertisement Mixer Browser MyPlaylist Record Server CloudKca CloudPtk
//   kt_view_shot all [folder]        one PNG per view, per page of Tools > Setting and of the advert
//                                    schedule dialog
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTimer>
#include <QTreeWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

#include "announce/AdvertiseDialog.h"
#include "mainframe/MainFrame.h"
#include "mainframe/PlayerInstance.h"
#include "platform/DataRoot.h"
#include "shell/TunedeckApp.h"

namespace {

// The position of a name in this list is the number handed to ShowUpperView, so the order must
// match the window's own numbering. ShowView loops over nine names here and six in kLower, and
// those bounds must follow a change in length.
const char* const kUpper[] = {"Playlist",  "Picture", "Message",       "History", "Homepage",
                              "Interlude", "Contest", "Advertisement", "Mixer"};
// Positions here go to SelectExtraView: "Record" is entry 2 and selects extra view 2.
const char* const kLower[] = {"Browser", "MyPlaylist", "Record", "Server", "CloudKca", "CloudPtk"};

// Keeps the event loop turning for about ms milliseconds, so timers, layout and painting go on
// during the wait. The short sleep keeps the loop from taking up a whole processor core.
void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Shows the view; false for a name that is none.
bool ShowView(CMainFrame& frame, const QString& strName)
{
    for (int i = 0; i < 9; ++i)
        if (strName.compare(QLatin1String(kUpper[i]), Qt::CaseInsensitive) == 0) {
            frame.ShowUpperView(i);
            return true;
        }
    for (int i = 0; i < 6; ++i)
        if (strName.compare(QLatin1String(kLower[i]), Qt::CaseInsensitive) == 0) {
            frame.SelectExtraView(i);
            return true;
        }
    return false;
}

bool Shoot(CMainFrame& frame, const QString& strName, const QString& strOut)
{
    if (!ShowView(frame, strName)) {
        std::fprintf(stderr, "no view %s\n", qUtf8Printable(strName));
        return false;
    }
    // A view just switched to may still have layout and timers pending; they get their turn here,
    // before the picture is taken.
    Pump(150);
    if (!frame.grab().save(strOut)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(strOut));
        return false;
    }
    std::printf("%s\n", qUtf8Printable(strOut));
    return true;
}

// Runs fnOpen, which shows a modal dialog, and hands the dialog to fnShoot once it is up.
void WithModal(const std::function<void()>& fnOpen, const std::function<void(QDialog&)>& fnShoot)
{
    // The poll captures itself by reference and queues itself again every 20 ms until the active
    // modal widget is a QDialog.
    std::function<void()> poll = [&] {
        if (auto* p = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Pump(200);
            fnShoot(*p);
            // Rejecting the dialog ends its event loop, which lets the blocked fnOpen return. It
            // has to come after fnShoot, which needs the dialog on screen.
            p->reject();
            return;
        }
        QTimer::singleShot(20, poll);
    };
    // Queued before fnOpen, because fnOpen blocks while the dialog is open and the poll then runs
    // inside the dialog's event loop.
    QTimer::singleShot(20, poll);
    fnOpen();
}

bool ShootDialogs(CMainFrame& frame, const QString& strFolder)
{
    bool bOk = true;
    QAction* pSetting = nullptr;
    // Menu texts may carry an '&' that marks the shortcut letter, so it is taken out before
    // comparing: "&Tools" matches "Tools".
    for (QAction* pMenu : frame.menuBar()->actions())
        if (pMenu->menu() && pMenu->text().remove(u'&') == QLatin1String("Tools"))
            for (QAction* a : pMenu->menu()->actions())
                if (a->text().remove(u'&') == QLatin1String("Setting"))
                    pSetting = a;
    if (pSetting) {
        WithModal([pSetting] { pSetting->trigger(); },
                  [&](QDialog& d) {
                      auto* pTree = d.findChild<QTreeWidget*>();
                      // The iterator visits child items as well as top-level ones, and making an
                      // item current is what brings up its page.
                      for (QTreeWidgetItemIterator it(pTree); pTree && *it; ++it) {
                          pTree->setCurrentItem(*it);
                          Pump(200);
                          QString strName = (*it)->text(0);
                          // Each run of other characters becomes one hyphen, which keeps slashes
                          // and spaces out of the file name: "A / B" gives "A-B".
                          strName.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
                          const QString strOut = strFolder + QStringLiteral("/setting-%1.png").arg(strName);
                          // The save stands to the left of &&, so an earlier failure does not skip
                          // this picture, while bOk still remembers that failure.
                          bOk = d.grab().save(strOut) && bOk;
                          std::printf("%s\n", qUtf8Printable(strOut));
                      }
                  });
    }
    CAdvertiseDialog advert(&frame);
    advert.m_strExchange = QStringLiteral("10,");
    WithModal([&advert] { advert.DoModal(); },
              [&](QDialog& d) {
                  const QString strOut = strFolder + QStringLiteral("/dialog-AdvertSchedule.png");
                  bOk = d.grab().save(strOut) && bOk;
                  std::printf("%s\n", qUtf8Printable(strOut));
              });
    return bOk;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "kt_view_shot VIEW|all [out.png|folder]\n");
        return 2;
    }
    QApplication app(argc, argv);
    QTemporaryDir root;
    // These variables have to be set before ResetDataRoot and before the player starts, so that
    // the run works in the temporary folder. root is declared ahead of player and therefore
    // outlives it.
    qputenv("KT420_HOME", root.path().toUtf8());
    qputenv("KT420_LOG_SOCKET_PORT", "0");
    // A value the caller has already set is kept, so a run with other audio stays possible.
    if (qEnvironmentVariableIsEmpty("KT420_NULL_AUDIO"))
        qputenv("KT420_NULL_AUDIO", "1");
    platform::ResetDataRoot();
    CPlayerInstance player;
    const bool bUp = player.Start(QStringList{QCoreApplication::applicationFilePath()}, [](CTunedeckApp& a) {
        a.m_msStartPause = 0;
        a.m_nLogSocketPort = 0;
        // Messages go to stderr, so a run with nobody watching does not stop at a message box.
        a.m_fnMessageBox = [](const QString& s) { std::fprintf(stderr, "message: %s\n", qUtf8Printable(s)); };
    });
    CMainFrame* pFrame = player.Frame();
    if (!bUp || !pFrame) {
        std::fprintf(stderr, "the player did not start\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    // Ends as soon as stage 11 is listed; after 20 seconds the pictures are taken even if it never
    // was.
    while (t.elapsed() < 20000) {
        const auto stages = pFrame->StartupStages();
        if (std::find(stages.begin(), stages.end(), 11) != stages.end())
            break;
        Pump(20);
    }
    pFrame->resize(1280, 800);
    Pump(200);
    const QString strView = QString::fromLocal8Bit(argv[1]);
    bool bOk = true;
    if (strView == QLatin1String("all")) {
        const QString strFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(".");
        QDir().mkpath(strFolder);
        for (const char* s : kUpper)
            bOk = Shoot(*pFrame, QString::fromLatin1(s),
                        strFolder + QStringLiteral("/view-%1.png").arg(QLatin1String(s))) &&
                  bOk;
        for (const char* s : kLower)
            bOk = Shoot(*pFrame, QString::fromLatin1(s),
                        strFolder + QStringLiteral("/view-%1.png").arg(QLatin1String(s))) &&
                  bOk;
        bOk = ShootDialogs(*pFrame, strFolder) && bOk;
    } else {
        bOk = Shoot(*pFrame, strView, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("view.png"));
    }
    pFrame->close();
    Pump(50);
    player.Stop();
    // Exit code 0 means the pictures were saved, 1 a failed start or picture, and 2 a missing
    // argument.
    return bOk ? 0 : 1;
}
