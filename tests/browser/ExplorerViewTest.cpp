// The web page view: addresses, the typed-address list, the pages offline and online, the layout.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <QTextBrowser>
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
    QWidget* Widget() override { return &m_widget; }
    void Navigate(const QString& s) override { m_arrNavigated << s; }
    void GoBack() override { ++m_nBack; }
    void GoForward() override { ++m_nForward; }
    void SetSilent(bool b) override { m_bSilent = b; }
    QWidget m_widget;
    QStringList m_arrNavigated;
    int m_nBack = 0, m_nForward = 0;
    bool m_bSilent = false;
};
}  // namespace

TEST(ExplorerView, GoAddsTheSchemeToWAddressesAndListsEachOnce)
{
    auto pane = std::make_unique<RecordingPane>();
    RecordingPane* p = pane.get();
    CExplorerView v(nullptr, std::move(pane));
    v.m_fnOnline = [] { return false; };
    v.OnInitialUpdate();
    EXPECT_TRUE(p->m_bSilent);
    for (const char* typed : {"Www.example.org", "https://Www.example.org", "http://other.example"}) {
        v.AddressBox()->setEditText(QString::fromLatin1(typed));
        v.OnGo();
    }
    EXPECT_EQ(p->m_arrNavigated,
              (QStringList{"https://Www.example.org", "https://Www.example.org", "http://other.example"}));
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
    v.m_fnOnline = [&] { return bOnline; };
    v.m_strServerName = "maker.example";
    v.OnInitialUpdate();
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
    v.ShowManual();
    EXPECT_TRUE(p->m_arrNavigated.back().endsWith("/Manual/Manual.htm"));

    const QString iniPath = kttest::MakeTempFolder("ini") + "/t.ini";
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[CToolsSetting]\r\nHomePage=http://home.example/\r\n");
    f.close();
    CIniFile ini(iniPath);
    v.LoadSettings(ini);
    v.OnHome();
    EXPECT_EQ(p->m_arrNavigated.back(), "http://home.example/");
}

TEST(ExplorerView, LayoutPutsTheBarOverTheBrowser)
{
    auto pane = std::make_unique<RecordingPane>();
    RecordingPane* p = pane.get();
    CExplorerView v(nullptr, std::move(pane));
    v.LayoutControls(800, 600);
    EXPECT_EQ(v.Button(CExplorerView::IDC_HOME)->geometry(), QRect(2, 0, 52, 28));
    EXPECT_EQ(v.Button(CExplorerView::IDC_BACK)->geometry(), QRect(54, 0, 52, 28));
    EXPECT_EQ(v.Button(CExplorerView::IDC_FORWARD)->geometry(), QRect(106, 0, 52, 28));
    EXPECT_EQ(v.Button(CExplorerView::IDC_GO)->geometry(), QRect(746, 0, 52, 28));
    EXPECT_EQ(v.AddressBox()->geometry(), QRect(746 - 588, 0, 588, 28));
    EXPECT_EQ(p->m_widget.geometry(), QRect(0, 28, 800, 572));
}

TEST(ExplorerView, LightPaneShowsLocalPagesAndKeepsHistory)
{
    const QString dir = kttest::MakeTempFolder("manual");
    QFile f(dir + "/a.htm");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>Manual page</p></body></html>");
    f.close();
    QWidget parent;
    CLightBrowserPane pane(&parent);
    QStringList opened;
    pane.m_fnOpenExternal = [&](const QUrl& url) {
        opened << url.toString();
        return true;
    };
    pane.Navigate(dir + "/a.htm");
    EXPECT_TRUE(static_cast<QTextBrowser*>(pane.Widget())->toPlainText().contains("Manual page"));
    pane.Navigate("https://remote.example/");
    EXPECT_TRUE(static_cast<QTextBrowser*>(pane.Widget())->toPlainText().contains("https://remote.example/"));
    pane.GoBack();
    EXPECT_EQ(pane.Current(), dir + "/a.htm");
    pane.Navigate("https://third.example/");
    pane.GoForward();
    EXPECT_EQ(pane.History(), (QStringList{dir + "/a.htm", "https://third.example/"}))
        << "a new page cuts the forward history";
    EXPECT_EQ(pane.Current(), "https://third.example/");
    EXPECT_EQ(opened, (QStringList{"https://remote.example/", "https://third.example/"}));
}

TEST(ExplorerView, LightPaneOpensOnlyWebAddressesOutside)
{
    QWidget parent;
    CLightBrowserPane pane(&parent);
    QStringList opened;
    pane.m_fnOpenExternal = [&](const QUrl& url) {
        opened << url.toString(QUrl::FullyEncoded);
        return true;
    };
    const auto shown = [&] { return static_cast<QTextBrowser*>(pane.Widget())->toPlainText(); };
    const struct {
        const char* szAddress;
        const char* szSaid;
    } cases[] = {{"/no/such/Manual.htm", "not found"},
                 {"javascript:alert(1)", "cannot be shown"},
                 {"ftp://files.example/a", "cannot be shown"},
                 {"https://", "cannot be shown"},
                 {"http://song.example/a b", "opened in the system web browser"}};
    for (const auto& c : cases) {
        pane.Navigate(QString::fromLatin1(c.szAddress));
        EXPECT_TRUE(shown().contains(QLatin1String(c.szSaid))) << c.szAddress << ": " << qPrintable(shown());
    }
    EXPECT_EQ(opened, (QStringList{"http://song.example/a%20b"}));
}
