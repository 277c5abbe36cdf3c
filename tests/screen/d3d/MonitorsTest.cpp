/*
 * These tests check how a monitor is chosen for the screen window, how large the window becomes
 * there, and how its position is stored and restored. The detection tests swap the real monitor
 * list for a made-up one, write settings into the ini file, and then call DetectMonitors or
 * CreateScreen on a fresh CDrawScreen. List and settings must be in place before that call,
 * because the choice is made from them. Both the provider and the ini file are shared by the whole
 * process, so a scope object resets the first and the fixture's teardown deletes the second. The
 * remaining tests call the template, entry and placement helpers directly, without a window.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <tuple>

#include "screen/d3d/DrawScreen.h"
#include "screen/d3d/Monitors.h"
#include "screen/d3d/ScreenTestSupport.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"

namespace {

MonitorDesc Mon(const QString& strName, ScreenRect rc, bool bPrimary)
{
    MonitorDesc d;
    d.strDevice = strName;
    d.rcMonitor = rc;
    d.bPrimary = bPrimary;
    // The model text is derived from the device name, so a test can predict the middle field of an
    // entry, as in "eDP-1|eDP-1 model|...".
    d.strModel = strName + QStringLiteral(" model");
    return d;
}

// Installs a fixed monitor list for the lifetime of the object. The tests declare it before the
// CDrawScreen, so the window is destroyed first and the list stays valid while the window exists.
class MonitorProviderScope {
public:
    explicit MonitorProviderScope(QList<MonitorDesc> list)
    {
        // The lambda captures the list by value because the provider is called after the
        // constructor's parameter is gone.
        SetMonitorProvider([list] { return list; });
    }
    // Sets an empty provider instead of the one that was there before, so these scopes must not be
    // nested: the end of an inner one would also drop the outer list.
    ~MonitorProviderScope() { SetMonitorProvider({}); }
};

// The tests write their settings here and TearDown removes the same file, so both must go through
// this function.
QString IniPath()
{
    return GetDocumentsAppPath(QStringLiteral("KT420Mini.ini"));
}

}  // namespace

TEST(ScreenTemplate, MonitorHeightPicksTheTemplate)
{
    // The heights sit on both sides of each limit: 599/600, 611/612, 719/720 and 900/901. A height
    // of 900 still belongs to 142, and 0 falls into the lowest group.
    const struct {
        int h, id;
    } cases[] = {{600, 140}, {599, 153}, {611, 140}, {612, 141},  {719, 141},
                 {720, 142}, {900, 142}, {901, 143}, {2160, 143}, {0, 153}};
    for (const auto& c : cases)
        EXPECT_EQ(ScreenTemplateForHeight(c.h).nId, c.id) << c.h;
    // The dialog units as pixels.
    EXPECT_EQ(ScreenTemplateForHeight(1080).nWidth, 1023);
    EXPECT_EQ(ScreenTemplateForHeight(1080).nHeight, 767);
    EXPECT_EQ(ScreenTemplateForHeight(800).nWidth, 800);
    EXPECT_EQ(ScreenTemplateForHeight(800).nHeight, 600);
}

TEST(MonitorEntries, ClassifyPanelAndHdmi)
{
    // The rectangles stay empty because an entry carries only the device, the model, and the
    // connector text with its primary mark.
    const QStringList laptop = {MonitorInfoEntry(Mon("eDP-1", {}, true)), MonitorInfoEntry(Mon("HDMI-1", {}, false))};
    EXPECT_EQ(laptop[0], QStringLiteral("eDP-1|eDP-1 model|Internal eDP-1 PRIMARY"));
    EXPECT_EQ(FindPanelDevice(laptop), QStringLiteral("eDP-1"));
    EXPECT_EQ(FindHdmiDevice(laptop, QStringLiteral("eDP-1")), QStringLiteral("HDMI-1"));
    EXPECT_TRUE(IsPrimaryMonitorEntry(laptop, QStringLiteral("eDP-1")));
    EXPECT_FALSE(IsPrimaryMonitorEntry(laptop, QStringLiteral("HDMI-1")));
    EXPECT_FALSE(IsPrimaryMonitorEntry(laptop, QStringLiteral("DP-9")));

    // No HDMI output: the first entry that is not the panel.
    const QStringList desk = {MonitorInfoEntry(Mon("DP-1", {}, true)), MonitorInfoEntry(Mon("DP-2", {}, false))};
    EXPECT_EQ(FindPanelDevice(desk), QStringLiteral("DP-1"));  // "External"
    EXPECT_EQ(FindHdmiDevice(desk, QStringLiteral("DP-1")), QStringLiteral("DP-2"));

    // The HDMI output is the primary one.
    const QStringList tv = {MonitorInfoEntry(Mon("HDMI-1", {}, true)), MonitorInfoEntry(Mon("eDP-1", {}, false))};
    // The only HDMI entry here is primary, so a search without the PRIMARY word does not match it.
    // FindHdmiDevice finds the output all the same.
    EXPECT_EQ(FindMonitorEntry(tv, QStringLiteral("HDMI")), -1);
    EXPECT_EQ(FindMonitorEntry(tv, QStringLiteral("HDMI PRIMARY")), 0);
    EXPECT_EQ(FindHdmiDevice(tv, QStringLiteral("eDP-1")), QStringLiteral("HDMI-1"));

    // Fewer than two entries: nothing is classified.
    const QStringList one = {MonitorInfoEntry(Mon("HDMI-1", {}, true))};
    EXPECT_EQ(FindMonitorEntry(one, QStringLiteral("PRIMARY")), -1);
    EXPECT_EQ(FindPanelDevice(one), QString());
    // The single entry does carry the PRIMARY mark; the answer is false because of the length of
    // the list.
    EXPECT_FALSE(IsPrimaryMonitorEntry(one, QStringLiteral("HDMI-1")));

    // Connector texts with a leading number count as external outputs.
    const QStringList numbered = {QStringLiteral("A|a|0 X-1"), QStringLiteral("B|b|2 Y-1")};
    EXPECT_EQ(FindMonitorEntry(numbered, QStringLiteral("External")), 1);
    // The name comes from the text after the number in the third field, not from the first field,
    // which would give "B".
    EXPECT_EQ(EntryDeviceName(numbered[1]), QStringLiteral("Y-1"));
}

class DetectMonitorsTest : public ::testing::Test {
protected:
    // Runs after each test of the fixture, so settings written by one test do not steer the
    // monitor choice or the window position in the next.
    void TearDown() override { QFile::remove(IniPath()); }
};

TEST_F(DetectMonitorsTest, SingleMonitorStaysMonitorZero)
{
    // ScreenRect holds left, top, right and bottom, not a width and height; the second monitor at
    // {1366, 0, 3286, 1080} in the next test is therefore 1920 wide.
    MonitorProviderScope scope({Mon("DP-1", {0, 0, 1920, 1080}, true)});
    CDrawScreen screen;
    const ScreenRect rc = screen.DetectMonitors();
    EXPECT_EQ(rc, (ScreenRect{0, 0, 1920, 1080}));
    EXPECT_EQ(screen.TargetMonitor(), 0);
    EXPECT_EQ(screen.MonitorCount(), 1);
    EXPECT_EQ(screen.IsMultiMonitor(), FALSE);
}

TEST_F(DetectMonitorsTest, HdmiOutputIsChosenOverThePanel)
{
    MonitorProviderScope scope({Mon("eDP-1", {0, 0, 1366, 768}, true), Mon("HDMI-1", {1366, 0, 3286, 1080}, false)});
    CDrawScreen screen;
    EXPECT_EQ(screen.DetectMonitors(), (ScreenRect{1366, 0, 3286, 1080}));
    EXPECT_EQ(screen.TargetMonitor(), 1);
    EXPECT_EQ(screen.PanelMonitor(), 0);
    EXPECT_EQ(screen.IsMultiMonitor(), TRUE);
    EXPECT_EQ(screen.GetMonitorDeviceName(1), QStringLiteral("HDMI-1"));
    // Index 2 is one past the end of the two monitors and gives an empty name.
    EXPECT_EQ(screen.GetMonitorDeviceName(2), QString());
    // An index out of range must leave the caller's rectangle untouched, so it starts with values
    // that no monitor has.
    ScreenRect keep{1, 2, 3, 4};
    screen.GetMonitorRect(5, keep);
    EXPECT_EQ(keep, (ScreenRect{1, 2, 3, 4}));
    EXPECT_TRUE(screen.IsPrimaryMonitor(QStringLiteral("eDP-1")));
}

TEST_F(DetectMonitorsTest, SettingPicksTheMonitorWhenThereIsNoHdmi)
{
    MonitorProviderScope scope({Mon("DP-1", {0, 0, 1280, 1024}, true), Mon("DP-2", {1280, 0, 2560, 720}, false),
                                Mon("VGA-1", {2560, 0, 3360, 600}, false)});
    WritePrivateProfileString(QStringLiteral("CDrawScreen"), QStringLiteral("WndName"), QStringLiteral("VGA-1"),
                              IniPath());
    {
        CDrawScreen screen;
        EXPECT_EQ(screen.DetectMonitors(), (ScreenRect{2560, 0, 3360, 600}));
        // VGA-1 is the third entry, so neither the panel at 0 nor the fallback at 1 could give
        // this result by accident.
        EXPECT_EQ(screen.TargetMonitor(), 2);
        EXPECT_EQ(screen.PanelMonitor(), 0);
        EXPECT_EQ(screen.MonitorCount(), 3);
    }
    // A wanted monitor that is not connected: the first output besides the panel.
    WritePrivateProfileString(QStringLiteral("CDrawScreen"), QStringLiteral("WndName"), QStringLiteral("DP-7"),
                              IniPath());
    CDrawScreen screen;
    screen.DetectMonitors();
    EXPECT_EQ(screen.TargetMonitor(), 1);
}

TEST_F(DetectMonitorsTest, HdmiWinsOverTheSetting)
{
    MonitorProviderScope scope({Mon("eDP-1", {0, 0, 1366, 768}, true), Mon("DP-1", {1366, 0, 2646, 1024}, false),
                                Mon("HDMI-2", {2646, 0, 4566, 1080}, false)});
    // DP-1 is connected at index 1, so the setting could be honoured; the result 2 shows that the
    // HDMI output is considered first.
    WritePrivateProfileString(QStringLiteral("CDrawScreen"), QStringLiteral("WndName"), QStringLiteral("DP-1"),
                              IniPath());
    CDrawScreen screen;
    screen.DetectMonitors();
    EXPECT_EQ(screen.TargetMonitor(), 2);
}

TEST_F(DetectMonitorsTest, WithoutAnyChoiceThePrimaryMonitorIsUsed)
{
    // Two outputs with the same name cannot be told apart: neither guess names a monitor.
    MonitorProviderScope scope({Mon("", {0, 0, 800, 600}, false), Mon("", {800, 0, 1600, 600}, true)});
    CDrawScreen screen;
    EXPECT_EQ(screen.DetectMonitors(), (ScreenRect{800, 0, 1600, 600}));
    // The primary monitor is placed second on purpose, so that a plain default of 0 would fail
    // here.
    EXPECT_EQ(screen.TargetMonitor(), 1);
}

TEST_F(DetectMonitorsTest, CreateScreenSizesTheWindowForTheMonitor)
{
    for (const auto& [h, w_expected, h_expected] : {std::tuple{1080, 1023, 767}, std::tuple{600, 639, 479}}) {
        MonitorProviderScope scope({Mon("HDMI-1", {0, 0, h * 16 / 9, h}, true)});
        CDrawScreen screen;
        // ASSERT leaves the test at once, because the checks below use the device that
        // CreateScreen sets up. The scope's destructor still runs on that return.
        ASSERT_EQ(screen.CreateScreen(), 1);
        EXPECT_TRUE(screen.isVisible());
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("CDG Screen"));
        EXPECT_EQ(screen.size(), QSize(w_expected, h_expected)) << h;
        EXPECT_TRUE(screen.IsInitialised());
        ASSERT_NE(screen.GetD3DHelper()->GetD3Device(), nullptr);
        EXPECT_EQ(screen.GetViewportRect().Width(), w_expected);
    }
    // An empty monitor rectangle counts as 540 lines.
    MonitorProviderScope scope({});
    CDrawScreen screen;
    ASSERT_EQ(screen.CreateScreen(), 1);
    EXPECT_EQ(screen.TemplateId(), 153);
}

TEST_F(DetectMonitorsTest, SavedPositionIsAppliedAndClampedToThePrimaryScreen)
{
    const QString sec = QStringLiteral("CDrawScreen");
    WritePrivateProfileString(sec, QStringLiteral("WndLeft"), QStringLiteral("100"), IniPath());
    WritePrivateProfileString(sec, QStringLiteral("WndTop"), QStringLiteral("50"), IniPath());
    WritePrivateProfileString(sec, QStringLiteral("WndRight"), QStringLiteral("500"), IniPath());
    WritePrivateProfileString(sec, QStringLiteral("WndBottom"), QStringLiteral("350"), IniPath());
    {
        CDrawScreen screen;
        ASSERT_EQ(screen.CreateScreen(), 1);
        // The stored values are edges: 500 - 100 gives the width 400 and 350 - 50 the height 300.
        EXPECT_EQ(screen.geometry(), QRect(100, 50, 400, 300));
    }
    // A left edge beyond the primary screen is pulled back to its width minus the icon width.
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // On a primary screen 1920 wide this stores 2420 as the left edge, which comes back as 1920 -
    // 32 = 1888.
    WritePrivateProfileString(sec, QStringLiteral("WndLeft"), QString::number(primary.width() + 500), IniPath());
    WritePrivateProfileString(sec, QStringLiteral("WndRight"), QString::number(primary.width() + 900), IniPath());
    {
        CDrawScreen screen;
        ASSERT_EQ(screen.CreateScreen(), 1);
        EXPECT_EQ(screen.geometry().left(), primary.width() - 32);
    }
    // A stored placement replaces the four values; a damaged one is ignored.
    ScreenPlacement wp;
    // The four single values stay in the file with their far-off left edge, so a left edge of 10
    // can only come from this placement. Its size is 330 - 10 by 260 - 20.
    wp.rcNormal = {10, 20, 330, 260};
    WritePrivateProfileString(sec, QStringLiteral("WP"), EncodePlacementStruct(wp), IniPath());
    {
        CDrawScreen screen;
        ASSERT_EQ(screen.CreateScreen(), 1);
        EXPECT_EQ(screen.geometry(), QRect(10, 20, 320, 240));
    }
    QString strDamaged = EncodePlacementStruct(wp);
    // Swapping between '0' and '1' guarantees that the character really changes and is still a hex
    // digit, so the text keeps its length and form and only its content is wrong.
    strDamaged[60] = strDamaged[60] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    WritePrivateProfileString(sec, QStringLiteral("WP"), strDamaged, IniPath());
    {
        CDrawScreen screen;
        ASSERT_EQ(screen.CreateScreen(), 1);
        // With the placement rejected, the four single values apply again, including the clamping
        // of the left edge.
        EXPECT_EQ(screen.geometry().left(), primary.width() - 32);
    }
    // SavePosition off: the template's size stays.
    WritePrivateProfileString(QStringLiteral("Settings"), QStringLiteral("SavePosition"), QStringLiteral("0"),
                              IniPath());
    {
        CDrawScreen screen;
        ASSERT_EQ(screen.CreateScreen(), 1);
        EXPECT_EQ(screen.size(), QSize(ScreenTemplateForHeight(primary.height()).nWidth,
                                       ScreenTemplateForHeight(primary.height()).nHeight));
    }
}

TEST_F(DetectMonitorsTest, SavePositionWritesWhatTheNextStartReads)
{
    {
        CDrawScreen screen;
        ASSERT_EQ(screen.CreateScreen(), 1);
        screen.setGeometry(30, 40, 200, 150);
        screen.SavePosition();
    }
    CDrawScreen again;
    ASSERT_EQ(again.CreateScreen(), 1);
    EXPECT_EQ(again.geometry(), QRect(30, 40, 200, 150));
}

TEST(PlacementStruct, RoundTripsAndRejectsDamage)
{
    ScreenPlacement wp;
    wp.nShowCmd = 3;
    // The negative left edge checks that the sign survives the trip through text.
    wp.rcNormal = {-5, 7, 900, 700};
    const QString s = EncodePlacementStruct(wp);
    EXPECT_EQ(s.size(), 90);
    ScreenPlacement back;
    ASSERT_TRUE(DecodePlacementStruct(s, back));
    EXPECT_EQ(back.rcNormal, wp.rcNormal);
    EXPECT_EQ(back.nShowCmd, 3u);
    // The bad texts are an empty one, one two digits short, one two digits long, one with a
    // changed start and one with a letter that is not hex. QString(s) makes a copy because replace
    // works in place.
    for (const QString& bad :
         {QString(), s.left(88), s + QStringLiteral("00"), QString(s).replace(0, 2, QStringLiteral("2D")),
          QString(s).replace(10, 1, QStringLiteral("G"))})
        EXPECT_FALSE(DecodePlacementStruct(bad, back)) << qPrintable(bad);
}

TEST_F(DetectMonitorsTest, WindowOpensOnTheChosenMonitor)
{
    MonitorProviderScope scope({Mon("eDP-1", {0, 0, 1366, 768}, true), Mon("HDMI-1", {1366, 0, 3286, 1080}, false)});
    CDrawScreen screen;
    ASSERT_EQ(screen.CreateScreen(), 1);
    EXPECT_EQ(screen.TemplateId(), 143);  // by the HDMI monitor's height
    const QRect g = screen.geometry();
    EXPECT_TRUE(QRect(1366, 0, 1920, 1080).contains(g))
        << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
    // The tolerance absorbs integer rounding: a width of 1023 on 1920 leaves 897, half of it is
    // 448, so the left edge is 1814 and the centre 2325 instead of 2326.
    EXPECT_NEAR(g.center().x(), 1366 + 1920 / 2, 1);
}

TEST_F(DetectMonitorsTest, MoveToMainMonitorLeavesFullScreenAndTakesTheTopLeftQuarter)
{
    CDrawScreen screen;
    EXPECT_EQ(screen.MoveToMainMonitor(nullptr), E_FAIL);  // no monitor list yet
    ASSERT_EQ(screen.CreateScreen(), 1);
    // Full screen is entered first so that the move has a state to leave; otherwise the later
    // FALSE would prove nothing.
    screen.ToggleTopmost();
    ASSERT_EQ(screen.IsFullScreen(), TRUE);
    QWidget main;
    main.show();
    EXPECT_EQ(screen.MoveToMainMonitor(&main), 0);
    EXPECT_EQ(screen.IsFullScreen(), FALSE);
    const QRect desk = main.screen()->geometry();
    // The halves are integer divisions, so a 1920 by 1080 desktop gives a window of 960 by 540 at
    // its top left corner.
    EXPECT_EQ(screen.geometry(), QRect(desk.left(), desk.top(), desk.width() / 2, desk.height() / 2));
}
