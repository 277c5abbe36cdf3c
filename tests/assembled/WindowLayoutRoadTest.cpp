// The window a person gets back after a restart: the docked control pane, the source tree, the list
// host and the file browser each keep a usable size, whatever the settings file says about them.
#include "assembled/AssembledPlayer.h"

#include <QApplication>
#include <QDockWidget>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryView.h"
#include "lists/PlaylistView.h"
#include "shell/IniFile.h"

using namespace assembled;

namespace {

// What a person sees of the window's panes, read from the widgets on screen.
struct PaneSizes {
    QSize window, dock, tree, lists, browser;
};

PaneSizes ReadPanes(CMainFrame* pFrame)
{
    PaneSizes s;
    s.window = pFrame->size();
    if (auto* p = pFrame->findChild<QDockWidget*>(QStringLiteral("ControlPane")))
        s.dock = p->isVisible() ? p->size() : QSize();
    // The source tree and the favourites' tree: the smaller of the two.
    for (CDirTreeView* p : pFrame->findChildren<CDirTreeView*>())
        if (p->isVisible() && (s.tree.isEmpty() || p->height() < s.tree.height()))
            s.tree = p->size();
    if (auto* p = pFrame->findChild<CPlaylistView*>())
        s.lists = p->isVisible() ? p->size() : QSize();
    if (auto* p = pFrame->findChild<CDirectoryView*>())
        s.browser = p->isVisible() ? p->size() : QSize();
    return s;
}

QString Describe(const PaneSizes& s)
{
    auto t = [](QSize z) { return QStringLiteral("%1x%2").arg(z.width()).arg(z.height()); };
    return QStringLiteral("window %1 dock %2 tree %3 lists %4 browser %5")
        .arg(t(s.window), t(s.dock), t(s.tree), t(s.lists), t(s.browser));
}

// Every pane big enough to show a few rows and its buttons; the dock no more than half the window.
void ExpectUsable(const PaneSizes& s, const char* pszWhen)
{
    SCOPED_TRACE(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(pszWhen), Describe(s))));
    EXPECT_GE(s.dock.height(), 120);
    EXPECT_LE(s.dock.height(), s.window.height() / 2);
    EXPECT_GE(s.tree.width(), 150);
    EXPECT_GE(s.tree.height(), 80);
    EXPECT_GE(s.lists.width(), s.window.width() / 2);
    EXPECT_GE(s.lists.height(), 140);
    EXPECT_GE(s.browser.width(), s.window.width() / 2);
    EXPECT_GE(s.browser.height(), 120);
    EXPECT_LE(s.tree.width() + s.lists.width(), s.window.width());
}

class WindowLayoutRoad : public PlayerFixture {
protected:
    bool StartAt(QSize size)
    {
        if (!StartPlayer())
            return false;
        Frame()->resize(size);
        Pump(300);
        return true;
    }
    void Restart()
    {
        EXPECT_EQ(StopPlayer(), 0);
        ASSERT_TRUE(StartPlayer());
        Pump(300);
    }
};

}  // namespace

TEST_F(WindowLayoutRoad, AFirstStartAndEveryRestartKeepEveryPaneUsable)
{
    for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        SetIni("Settings", "SavePosition", "1");
        ASSERT_TRUE(StartAt(size));
        ExpectUsable(ReadPanes(Frame()), "first start");
        Restart();
        const PaneSizes second = ReadPanes(Frame());
        EXPECT_EQ(second.window, size);
        ExpectUsable(second, "second start");
        Restart();
        ExpectUsable(ReadPanes(Frame()), "third start");
        EXPECT_EQ(StopPlayer(), 0);
        QFile::remove(IniPath());
    }
}

TEST_F(WindowLayoutRoad, SavedSizesThatWouldHideAPaneAreHeldToUsableSizes)
{
    // A dock that filled a 1100x720 window, as an earlier run kept it.
    const QString strFullDock = QStringLiteral(
        "AAAA/wAAAAD9AAAAAQAAAAIAAARMAAACkvwBAAAAAfsAAAAWAEMAbwBuAHQAcgBvAGwAUABhAG4AZQEAAAAAAAAETAAAABgA////AAAETAAAAA8AAAAEAAAABAAAAAgAAAAI/AAAAAA=");
    const struct {
        const char* szSection;
        const char* szKey;
        QString strValue;
    } cases[] = {
        {"MainSplitter", "Settings", "-5"},     {"MainSplitter", "Settings", "3"},
        {"MainSplitter", "Settings", "65000"},  {"LeftSplitter", "Settings", "65537"},
        {"LeftSplitter", "Settings", "-1"},     {"RightSplitter", "Settings", "8"},
        {"RightSplitter", "Settings", "30000"}, {"RightSplitter", "Settings", "one hundred"},
        {"DockBarState", "State", strFullDock}, {"DockBarState", "State", "not a state"},
        {"CMainFrame\\Frame", "nHeight", "-3"}, {"CMainFrame\\Frame", "nWidth", "99999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("[%1] %2=%3").arg(c.szSection, c.szKey, c.strValue)));
        QFile::remove(IniPath());
        SetIni("Settings", "SavePosition", "1");
        SetIni("CMainFrame\\Frame", "nWidth", "1280");
        SetIni("CMainFrame\\Frame", "nHeight", "800");
        SetIni(c.szSection, c.szKey, c.strValue);
        ASSERT_TRUE(StartPlayer());
        Pump(300);
        ExpectUsable(ReadPanes(Frame()), "start with the value");
        // What the run keeps of it comes back usable too.
        Restart();
        ExpectUsable(ReadPanes(Frame()), "the start after");
        EXPECT_EQ(StopPlayer(), 0);
    }
}

TEST_F(WindowLayoutRoad, SizesAPersonDraggedComeBackAfterARestart)
{
    SetIni("Settings", "SavePosition", "1");
    ASSERT_TRUE(StartAt(QSize(1280, 800)));
    auto* pLists = Frame()->findChild<CPlaylistView*>();
    ASSERT_NE(pLists, nullptr);
    // The separator under the list host, dragged 60 pixels down.
    auto* pSplitter = qobject_cast<QSplitter*>(pLists->parentWidget()->parentWidget());
    ASSERT_NE(pSplitter, nullptr);
    QSplitterHandle* pHandle = pSplitter->handle(1);
    ASSERT_NE(pHandle, nullptr);
    const int nBefore = pLists->height();
    const QPoint c = pHandle->rect().center();
    QTest::mousePress(pHandle, Qt::LeftButton, Qt::NoModifier, c);
    QTest::mouseMove(pHandle, c + QPoint(0, 60));
    QTest::mouseRelease(pHandle, Qt::LeftButton, Qt::NoModifier, c + QPoint(0, 60));
    Pump(100);
    const int nDragged = pLists->height();
    EXPECT_NEAR(nDragged, nBefore + 60, 2);
    Restart();
    auto* pAgain = Frame()->findChild<CPlaylistView*>();
    ASSERT_NE(pAgain, nullptr);
    EXPECT_NEAR(pAgain->height(), nDragged, 2);
    ExpectUsable(ReadPanes(Frame()), "after the drag");
}

TEST_F(WindowLayoutRoad, AControlPaneAPersonMadeTallerComesBackAfterARestart)
{
    SetIni("Settings", "SavePosition", "1");
    ASSERT_TRUE(StartAt(QSize(1280, 800)));
    auto* pDock = Frame()->findChild<QDockWidget*>(QStringLiteral("ControlPane"));
    ASSERT_NE(pDock, nullptr);
    // The separator under the pane, dragged 60 pixels down.
    const int nBefore = pDock->height();
    const QPoint grip(Frame()->width() / 2, pDock->geometry().bottom() + 3);
    QTest::mousePress(Frame(), Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(Frame(), grip + QPoint(0, 60));
    // The window moves its separator on its next turn of the event loop.
    Pump(100);
    QTest::mouseRelease(Frame(), Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 60));
    Pump(100);
    const int nDragged = pDock->height();
    ASSERT_NEAR(nDragged, nBefore + 60, 3);
    Restart();
    auto* pAgain = Frame()->findChild<QDockWidget*>(QStringLiteral("ControlPane"));
    ASSERT_NE(pAgain, nullptr);
    EXPECT_NEAR(pAgain->height(), nDragged, 2);
    ExpectUsable(ReadPanes(Frame()), "after the drag");
}

namespace {

// The karaoke screen's window as the desktop shows it; null when it is not shown.
QWidget* ShownScreenWindow()
{
    for (QWidget* p : QApplication::topLevelWidgets())
        if (p->isVisible() && p->windowTitle() == QLatin1String("CDG Screen"))
            return p;
    return nullptr;
}

}  // namespace

TEST_F(WindowLayoutRoad, AtAFirstStartTheKaraokeScreenOpensBesideTheWindowAndKeepsWhereAPersonPutsIt)
{
    const QRect monitor = QGuiApplication::primaryScreen()->availableGeometry();
    // The window on the left of its monitor, as a first start opens it on a wider one.
    const QRect window(monitor.left(), monitor.top(), monitor.width() * 9 / 20, monitor.height() * 9 / 10);
    SetIni("CMainFrame\\Frame", "nLeft", QString::number(window.left()));
    SetIni("CMainFrame\\Frame", "nTop", QString::number(window.top()));
    SetIni("CMainFrame\\Frame", "nWidth", QString::number(window.width()));
    SetIni("CMainFrame\\Frame", "nHeight", QString::number(window.height()));
    ASSERT_TRUE(StartPlayer());
    Pump(300);
    QWidget* pScreen = ShownScreenWindow();
    ASSERT_NE(pScreen, nullptr);
    EXPECT_FALSE(pScreen->frameGeometry().intersects(Frame()->frameGeometry()))
        << pScreen->x() << "," << pScreen->y() << " " << pScreen->width() << "x" << pScreen->height();
    EXPECT_TRUE(monitor.contains(pScreen->frameGeometry()));
    EXPECT_GE(pScreen->width(), 240);
    // Where a person moves it, it comes back, even over the window.
    const QRect moved(window.left() + 40, window.top() + 40, 320, 180);
    pScreen->setGeometry(moved);
    Pump(200);
    EXPECT_EQ(StopPlayer(), 0);
    ASSERT_TRUE(StartPlayer());
    Pump(300);
    pScreen = ShownScreenWindow();
    ASSERT_NE(pScreen, nullptr);
    EXPECT_EQ(pScreen->geometry(), moved);
}
