// The web page view: addresses, the typed-address list, the pages offline and online, the layout.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <QLabel>
#include <QUrl>

#include "browser/views/ExplorerView.h"
#include "common/TestUtil.h"
#include "shell/IniFile.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

namespace {
// Records what the view asks of its browser.
class RecordingPane : public IWebBrowserPane {
public:
    // The pane hands out the address of its own member, so the widget lives exactly as long as the
    // pane does.
    QWidget* Widget() override { return &m_widget; }
    // Nothing is loaded. Addresses are kept in call order, which lets the tests check repeats as
    // well as the last address.
    void Navigate(const QString& s) override { m_arrNavigated << s; }
    void GoBack() override { ++m_nBack; }
    void GoForward() override { ++m_nForward; }
    void Reload() override { ++m_nReload; }
    void Stop() override { ++m_nStop; }
    void SetSilent(bool b) override { m_bSilent = b; }
    QWidget m_widget;
    QStringList m_arrNavigated;
    int m_nBack = 0, m_nForward = 0, m_nReload = 0, m_nStop = 0;
    bool m_bSilent = false;
};
}  // namespace

TEST(ExplorerView, GoAddsTheSchemeToWAddressesAndListsEachOnce)
{
    auto pane = std::make_unique<RecordingPane>();
    // The raw pointer is taken before the move, because the unique_ptr is empty once the view has
    // the pane. It may be used only while the view keeps the pane alive.
    RecordingPane* p = pane.get();
    CExplorerView v(nullptr, std::move(pane));
    // A fixed answer replaces the online check, so the result does not depend on the machine's
    // network.
    v.m_fnOnline = [] { return false; };
    v.OnInitialUpdate();
    EXPECT_TRUE(p->m_bSilent);
    for (const char* typed : {"Www.example.org", "https://Www.example.org", "http://other.example"}) {
        v.AddressBox()->setEditText(QString::fromLatin1(typed));
        v.OnGo();
    }
    // Going to an address that is already listed still navigates, so three entries give three
    // navigations.
    EXPECT_EQ(p->m_arrNavigated,
              (QStringList{"https://Www.example.org", "https://Www.example.org", "http://other.example"}));
    // Two different addresses remain from the three, since the repeated one is not listed twice.
    // The newest stands at index 0.
    EXPECT_EQ(v.AddressBox()->count(), 2);
    EXPECT_EQ(v.AddressBox()->itemText(0), "http://other.example");
    EXPECT_EQ(v.CurrentPage(), "http://other.example");
    v.AddressBox()->setEditText(QString());
    v.OnGo();
    EXPECT_EQ(p->m_arrNavigated.size(), 3) << "an empty address does nothing";
    v.OnBack();
    v.OnForward();
    EXPECT_EQ(p->m_nBack, 1);
    EXPECT_EQ(p->m_nForward, 1);
}

TEST(ExplorerView, ServerPagesOnlineAndTheCurrentPageOffline)
{
    auto pane = std::make_unique<RecordingPane>();
    RecordingPane* p = pane.get();
    CExplorerView v(nullptr, std::move(pane));
    bool bOnline = false;
    // The lambda captures bOnline by reference, so changing the variable later changes the view's
    // next answer without setting the hook again.
    v.m_fnOnline = [&] { return bOnline; };
    v.m_strServerName = "maker.example";
    v.OnInitialUpdate();
    // No address has been typed yet, so the page the view starts on is the manual.
    const QString manual = v.CurrentPage();
    EXPECT_TRUE(manual.endsWith("/Manual/Manual.htm")) << qPrintable(manual);
    v.ShowHelpPage();
    v.OnHome();
    EXPECT_EQ(p->m_arrNavigated, (QStringList{manual, manual})) << "offline: the current page again";
    bOnline = true;
    v.OnHome();
    v.ShowHelpPage();
    v.ShowServicePage();
    EXPECT_EQ(p->m_arrNavigated.mid(2),
              (QStringList{"https://maker.example", "https://maker.example/help/kt420iiivelmora.htm",
                           "https://maker.example/service.htm"}));
    // The manual stays a local page even while the view is online.
    v.ShowManual();
    EXPECT_TRUE(p->m_arrNavigated.back().endsWith("/Manual/Manual.htm"));

    const QString iniPath = kttest::MakeTempFolder("ini") + "/t.ini";
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[CToolsSetting]\r\nHomePage=http://home.example/\r\n");
    // The file must be closed before CIniFile reads it, or the buffered text might not be on disk
    // yet.
    f.close();
    CIniFile ini(iniPath);
    v.LoadSettings(ini);
    // The view is still online with a server name set, so this shows that HomePage from the ini
    // file wins over the address built from the server name.
    v.OnHome();
    EXPECT_EQ(p->m_arrNavigated.back(), "http://home.example/");
}

TEST(ExplorerView, LayoutPutsTheBarOverTheBrowser)
{
    auto pane = std::make_unique<RecordingPane>();
    RecordingPane* p = pane.get();
    CExplorerView v(nullptr, std::move(pane));
    v.LayoutControls(800, 600);
    // The buttons are 52 wide and start at x = 2, so the four on the left stand at 2, 54, 106 and
    // 158 and end at 210. Go is placed from the right edge: 800 - 2 - 52 = 746. The address box
    // takes what is between, 746 - 210 = 536. Below the bar of 28 comes a title line of 20, which
    // leaves the browser 600 - 48 = 552.
    EXPECT_EQ(v.Button(CExplorerView::IDC_HOME)->geometry(), QRect(2, 0, 52, 28));
    EXPECT_EQ(v.Button(CExplorerView::IDC_BACK)->geometry(), QRect(54, 0, 52, 28));
    EXPECT_EQ(v.Button(CExplorerView::IDC_FORWARD)->geometry(), QRect(106, 0, 52, 28));
    EXPECT_EQ(v.Button(CExplorerView::IDC_RELOAD)->geometry(), QRect(158, 0, 52, 28));
    EXPECT_EQ(v.Button(CExplorerView::IDC_GO)->geometry(), QRect(746, 0, 52, 28));
    EXPECT_EQ(v.AddressBox()->geometry(), QRect(210, 0, 536, 28));
    EXPECT_EQ(v.TitleLine()->geometry(), QRect(0, 28, 800, 20));
    EXPECT_EQ(p->m_widget.geometry(), QRect(0, 48, 800, 552));
}

TEST(ExplorerView, ShownFirstItLoadsTheCurrentPageAndReloadTurnsToStopWhileLoading)
{
    auto pane = std::make_unique<RecordingPane>();
    RecordingPane* p = pane.get();
    CExplorerView v(nullptr, std::move(pane));
    v.m_fnOnline = [] { return false; };
    v.OnInitialUpdate();
    EXPECT_TRUE(p->m_arrNavigated.isEmpty()) << "nothing is loaded before the view is seen";
    v.resize(640, 480);
    v.show();
    // The size is asserted rather than expected, because the next line reads element 0 and must
    // not run on an empty list.
    ASSERT_EQ(p->m_arrNavigated.size(), 1);
    EXPECT_TRUE(p->m_arrNavigated[0].endsWith("/Manual/Manual.htm"));
    v.hide();
    v.show();
    EXPECT_EQ(p->m_arrNavigated.size(), 1) << "shown again, the page it has stays";

    CColorButton* pReload = v.Button(CExplorerView::IDC_RELOAD);
    // The pane's own callbacks are called by hand here, in place of a browser reporting progress.
    // The view must have set them by now, as calling an empty std::function throws.
    p->m_fnLoading(true);
    EXPECT_EQ(pReload->text(), "Stop");
    // One button serves both commands. The click during loading must reach Stop and the click
    // after it Reload, so each counter ends at 1.
    pReload->click();
    p->m_fnLoading(false);
    EXPECT_EQ(pReload->text(), "Reload");
    pReload->click();
    EXPECT_EQ(p->m_nStop, 1);
    EXPECT_EQ(p->m_nReload, 1);

    // What the page says reaches the bar: its address and its title, cut to the line with the whole in the tip.
    p->m_fnAddressChanged("http://127.0.0.1/next.htm");
    EXPECT_EQ(v.AddressBox()->currentText(), "http://127.0.0.1/next.htm");
    // The title has 18 characters repeated 20 times, 360 in all, too long for a line in a view 640
    // wide. The shown text then ends in an ellipsis, U+2026.
    const QString longTitle = QString("A long page title ").repeated(20);
    p->m_fnTitleChanged(longTitle);
    EXPECT_EQ(v.TitleLine()->toolTip(), longTitle);
    EXPECT_TRUE(v.TitleLine()->text().endsWith(QChar(0x2026))) << qPrintable(v.TitleLine()->text());
    // A title that fits is shown whole, with no ellipsis left from the long one.
    p->m_fnTitleChanged("Songs");
    EXPECT_EQ(v.TitleLine()->text(), "Songs");
}
