// The jukebox keys pressed on the assembled player's window: the bell through the sound device, a
// typed number played, the karaoke screen placed and the window brought back; and the order in which
// the start-up stages run, as the run's log shows it.
#include "assembled/AssembledPlayer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCursor>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cstring>
#include <vector>

#include "assembled/RemoteRoad.h"
#include "assembled/ScreenExtras.h"
#include "library/hosts/ServerView.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/Log.h"

using namespace assembled;

namespace {

QString StatusTitle(CMainFrame* pFrame)
{
    QWidget* pPanel = pFrame->findChild<QWidget*>(QStringLiteral("CPanelDialog"));
    QWidget* pStatus = pPanel ? pPanel->findChild<QWidget*>(QStringLiteral("1005")) : nullptr;
    QAccessibleInterface* p = pStatus ? QAccessible::queryAccessibleInterface(pStatus) : nullptr;
    return p ? p->text(QAccessible::Name) : QString();
}

class HotKeyRoad : public PlayerFixture {
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(Frame(), key, modifiers);
    }
    // This test's player's log (empty before its first line).
    static QString LogFile() { return GetLogFilePath(); }
    static qint64 LogSize()
    {
        QFile file(LogFile());
        return file.open(QIODevice::ReadOnly) ? file.size() : 0;
    }
    static QString LogSince(qint64 nOffset)
    {
        QFile file(LogFile());
        if (!file.open(QIODevice::ReadOnly) || !file.seek(nOffset))
            return QString();
        return QString::fromUtf8(file.readAll());
    }
};

// The rows of the picture's top quarter in which the two pictures differ.
std::vector<int> ChangedTopRows(const QImage& a, const QImage& b)
{
    std::vector<int> rows;
    if (a.size() != b.size())
        return rows;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int r = 0; r < x.height() / 4; ++r)
        if (std::memcmp(x.constScanLine(r), y.constScanLine(r), static_cast<size_t>(x.bytesPerLine())) != 0)
            rows.push_back(r);
    return rows;
}

}  // namespace

TEST_F(HotKeyRoad, TheBellRingsThroughThePlayersSoundDevice)
{
    ASSERT_TRUE(StartPlayer());
    // The shipped sounds are in the data folder, where the bell key looks.
    EXPECT_TRUE(QFile::exists(Root() + "/Utility/BELL2.wav"));
    EXPECT_TRUE(QFile::exists(Root() + "/Utility/doorbell.wav"));
    CountLoudBlocks();
    Pump(300);
    ASSERT_EQ(m_nLoudBlocks.load(), 0) << "nothing plays before the bell";
    Key(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() >= 3; }, 20000));
    // It dies away on its own.
    EXPECT_TRUE(RunUntil(
        [&] {
            const int n = m_nLoudBlocks.load();
            Pump(500);
            return m_nLoudBlocks.load() == n;
        },
        20000));
}

TEST_F(HotKeyRoad, ATypedNumberPlaysWhenIdleAndIsDroppedWhileASongPlays)
{
    ASSERT_TRUE(WriteSongbook(Root(), {{12, "Moon River", "Andy", 8.0}, {34, "Blue Bayou", "Roy", 8.0}}));
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    ASSERT_TRUE(RunUntil(
        [&] { return pFrame->GetServerView() && pFrame->GetServerView()->GetList()->List().GetItemCount() == 2; }));
    Type("12");
    Key(Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return StatusTitle(pFrame).contains(QLatin1String("Moon River")); }, 20000))
        << StatusTitle(pFrame).toStdString();
    // Played at once, not queued.
    EXPECT_EQ(Queue().GetItemCount(), 0);
    // While it plays another number and F5 leave the song playing.
    Type("34");
    Key(Qt::Key_F5);
    Pump(1500);
    EXPECT_TRUE(StatusTitle(pFrame).contains(QLatin1String("Moon River")));
    EXPECT_EQ(Queue().GetItemCount(), 0);
    // The number went with the key: a later F5 with no number plays on.
    Key(Qt::Key_F5);
    Pump(500);
    EXPECT_FALSE(StatusTitle(pFrame).contains(QLatin1String("Blue Bayou")));
}

TEST_F(HotKeyRoad, CtrlMShowsAndPlacesTheKaraokeScreenAndCtrlNBringsTheWindowBack)
{
    SetIni("Settings", "SavePosition", "1");
    SetIni("PanelControl", "bShowScreen", "0");
    ASSERT_TRUE(StartPlayer());
    CDrawScreen* pScreen = Frame()->GetDrawScreen();
    ASSERT_NE(pScreen, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !pScreen->isVisible(); }));
    Key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(RunUntil([&] { return pScreen->isVisible(); }));
    // Shown, it goes back onto the main monitor from wherever it was put.
    const QRect rcMain = QGuiApplication::primaryScreen()->geometry();
    pScreen->move(rcMain.right() + 500, rcMain.bottom() + 500);
    ASSERT_TRUE(RunUntil([&] { return !rcMain.contains(pScreen->geometry().center()); }));
    Key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(RunUntil([&] { return rcMain.contains(pScreen->geometry().center()); }))
        << pScreen->geometry().x() << "," << pScreen->geometry().y();
    // Another window in front, Ctrl+N brings the operator's window forward.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.resize(300, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == &other; }));
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(RunUntil([&] { return QApplication::activeWindow() == Frame(); }));
}

TEST_F(HotKeyRoad, TheFirstSongPlaysOnlyAfterStartUpStageThreeHasSetEverythingUp)
{
    const QStringList songs = DemoSongs(Root() + "/Demo");
    ASSERT_EQ(songs.size(), 3);
    // A library to load and a song to play at start: the stages that read them must not overlap.
    ASSERT_TRUE(WriteSongbook(Root(), {{12, "Moon River", "Andy", 8.0}, {34, "Blue Bayou", "Roy", 8.0}}));
    const qint64 nLogStart = LogSize();
    ASSERT_TRUE(StartPlayer({songs[2]}));
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetPlayState() == 1; }, 30000));
    StopPlayer();
    const QString log = LogSince(nLogStart);
    const QStringList order = {"3.1 Screen OK",  "3.2 Control OK", "3.4 ListLoad",    "3.START OK",
                               "4.1 SerialPort", "4. START OK",    "PlaySoundFile(0)"};
    qsizetype nLast = -1;
    for (const QString& s : order) {
        const qsizetype n = log.indexOf(s);
        ASSERT_GE(n, 0) << s.toStdString();
        EXPECT_GT(n, nLast) << s.toStdString() << " comes too early";
        nLast = n;
    }
    // Each stage ran once.
    EXPECT_EQ(log.count(QStringLiteral("3.START OK")), 1);
    EXPECT_EQ(log.count(QStringLiteral("4. START OK")), 1);
    // The desktop's key grabs: none without X11, and the log says so.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        EXPECT_TRUE(log.contains(QStringLiteral("Global hot keys : none registered on the \"%1\" desktop")
                                     .arg(QGuiApplication::platformName())));
    }
}

TEST_F(HotKeyRoad, AKeyNoticeIsDrawnBelowTheReserveCounter)
{
    ASSERT_TRUE(QDir().mkpath(Root() + "/Utility"));
    ASSERT_TRUE(WriteSolidPicture(Root() + "/Utility/ScreenBG.bmp", 320, 240, kBackgroundColour));
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    ASSERT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(pFrame), kBackgroundColour) > 0.5; }, 20000));
    Pump(500);
    const QImage idle = ScreenImage(pFrame);
    // A digit puts the reserve counter in the top left corner.
    Type("7");
    ASSERT_TRUE(RunUntil([&] { return !ChangedTopRows(idle, ScreenImage(pFrame)).empty(); }, 10000));
    Pump(500);
    const QImage counter = ScreenImage(pFrame);
    const std::vector<int> counterRows = ChangedTopRows(idle, counter);
    ASSERT_FALSE(counterRows.empty());
    // The key-up notice comes below it and leaves it whole.
    Key(Qt::Key_Up);
    ASSERT_TRUE(RunUntil([&] { return !ChangedTopRows(counter, ScreenImage(pFrame)).empty(); }, 10000));
    Pump(300);
    const std::vector<int> noticeRows = ChangedTopRows(counter, ScreenImage(pFrame));
    ASSERT_FALSE(noticeRows.empty());
    EXPECT_GT(noticeRows.front(), counterRows.back())
        << "the notice starts at row " << noticeRows.front() << ", the counter ends at row " << counterRows.back();
    SaveShot(pFrame, "notice-below-counter");
}

TEST_F(HotKeyRoad, TheHomeKeyPutsTheKaraokeScreenInFrontCoveringItsMonitor)
{
    ASSERT_TRUE(StartPlayer());
    CDrawScreen* pScreen = Frame()->GetDrawScreen();
    ASSERT_NE(pScreen, nullptr);
    ASSERT_TRUE(RunUntil([&] { return pScreen->isVisible(); }));
    Frame()->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == Frame(); }));
    ASSERT_FALSE(pScreen->geometry().contains(pScreen->screen()->geometry()));
    Key(Qt::Key_HomePage);
    EXPECT_TRUE(RunUntil([&] { return QApplication::activeWindow() == pScreen; }));
    EXPECT_TRUE(RunUntil([&] { return pScreen->geometry().contains(pScreen->screen()->geometry()); }))
        << pScreen->geometry().width() << "x" << pScreen->geometry().height();
    // Pressed again with the window in front, the screen comes forward and keeps covering.
    Frame()->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return QApplication::activeWindow() == Frame(); }));
    Key(Qt::Key_HomePage);
    EXPECT_TRUE(RunUntil([&] { return QApplication::activeWindow() == pScreen; }));
    Pump(300);
    EXPECT_TRUE(pScreen->geometry().contains(pScreen->screen()->geometry()));
}

TEST_F(HotKeyRoad, TheRemoteControlsClickKeyClicksWhereThePointerIs)
{
    // The karaoke screen kept off the small test monitor, where it would lie over the panel.
    SetIni("Settings", "SavePosition", "1");
    SetIni("PanelControl", "bShowScreen", "0");
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(RunUntil([&] { return Frame()->GetDrawScreen() && !Frame()->GetDrawScreen()->isVisible(); }));
    const HWND hPlayer = platform::FindWindow(QString::fromLatin1(CMainFrame::kszWindowClass));
    ASSERT_NE(hPlayer, nullptr);
    auto send = [&](UINT_PTR nCode, const QString& strText) {
        const QByteArray bytes = Utf16z(strText);
        platform::COPYDATASTRUCT cds;
        cds.dwData = nCode;
        cds.cbData = static_cast<DWORD>(bytes.size());
        cds.lpData = bytes.constData();
        LRESULT r = -1;
        EXPECT_NE(platform::SendMessageTimeout(hPlayer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), 10000, &r),
                  FALSE);
        Pump(30);
    };
    // The remote control says it is there, then its pointer rests on the panel's play-mode button.
    send(2001, QStringLiteral("Response:Padlink,1"));
    QWidget* pPanel = Frame()->findChild<QWidget*>(QStringLiteral("CPanelDialog"));
    ASSERT_NE(pPanel, nullptr);
    auto* pMode = pPanel->findChild<QAbstractButton*>(QStringLiteral("1039"));
    ASSERT_NE(pMode, nullptr);
    ASSERT_EQ(pMode->text(), QString("Continue"));
    QCursor::setPos(pMode->mapToGlobal(pMode->rect().center()));
    ASSERT_TRUE(RunUntil([&] { return QApplication::widgetAt(QCursor::pos()) == pMode; }));
    send(2003, QStringLiteral("1:94"));
    EXPECT_TRUE(RunUntil([&] { return pMode->text() == QLatin1String("Single"); })) << qPrintable(pMode->text());
    send(2003, QStringLiteral("1:94"));
    EXPECT_TRUE(RunUntil([&] { return pMode->text() == QLatin1String("Continue"); })) << qPrintable(pMode->text());
}
