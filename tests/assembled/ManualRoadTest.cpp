// The user manual and the web page view as the operator uses them: Help > User Manual shows the manual
// that ships beside the program in the Homepage view, with its pictures and its links; web addresses
// (typed, or the maker's help and support pages) go to the desktop's browser and the view says so.
#include <QCryptographicHash>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include "assembled/AssembledPlayer.h"
#include "browser/views/ExplorerView.h"
#include "platform/DataRoot.h"
#include "platform/RegistryStore.h"
#include "remote/cloud/ServerSettings.h"
#include "shell/CommandRunner.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

using namespace assembled;

namespace {

class ManualRoad : public PlayerFixture {
protected:
    void TearDown() override
    {
        PlayerFixture::TearDown();
        if (m_probe.isListening()) {
            // The next run finds the update server out of reach again.
            m_probe.close();
            IsInternetReachable(TRUE);
        }
        SetReachabilityServer(nullptr, nullptr, 0);
        SetConnectedStateCheck(nullptr);
        ResetServerSettingsCache();
    }
    CExplorerView* View() const { return Frame()->GetExplorerView(); }
    QTextBrowser* Page() const { return View()->findChild<QTextBrowser*>(); }
    CLightBrowserPane* Pane() const { return dynamic_cast<CLightBrowserPane*>(View()->Browser()); }
    // The page's text as a screen reader reads it.
    QString PageText() const
    {
        QAccessibleInterface* p = QAccessible::queryAccessibleInterface(Page());
        QAccessibleTextInterface* t = p ? p->textInterface() : nullptr;
        return t ? t->text(0, t->characterCount()) : QString();
    }
    // Clicks the first link whose text is strText.
    void ClickLink(const QString& strText)
    {
        ASSERT_TRUE(RunUntil([&] { return Page()->isVisible() && Page()->viewport()->width() > 200; }));
        const QTextCursor found = Page()->document()->find(strText);
        ASSERT_FALSE(found.isNull()) << qPrintable(strText);
        QTextCursor inside(found);
        inside.setPosition(found.selectionStart() + 1);
        Page()->setTextCursor(inside);
        Page()->ensureCursorVisible();
        const QPoint at = Page()->cursorRect(inside).center();
        QTest::mouseClick(Page()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void Trigger(const char* pszAction)
    {
        QAction* p = MenuAction(Frame(), QStringLiteral("Help"), QString::fromLatin1(pszAction));
        ASSERT_NE(p, nullptr) << pszAction;
        p->trigger();
    }
    // The reachability probe at start knocks at this loopback listener: the update server is "online".
    QTcpServer m_probe;
    void GoOnline()
    {
        ASSERT_TRUE(m_probe.listen(QHostAddress::LocalHost, 0));
        // The listener stands in for the internet, not for an update server: no update step.
        m_bRunUpdateStep = false;
        SetConnectedStateCheck([] { return true; });
        SetReachabilityServer([] { return QStringLiteral("127.0.0.1"); }, [] { return QStringLiteral("http"); },
                              m_probe.serverPort());
        // The answer is kept from the last probe: probe once now, as a start after a network change would.
        ASSERT_EQ(IsInternetReachable(TRUE), 1);
    }
    QStringList m_arrOpened;
    void RecordOpener()
    {
        Pane()->m_fnOpenExternal = [this](const QUrl& url) {
            m_arrOpened << url.toString();
            return true;
        };
    }
};

QByteArray Bytes(const QString& strPath)
{
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(ManualRoad, UserManualShowsTheShippedManualWithItsPicturesAndLinks)
{
    SetConnectedStateCheck([] { return false; });
    // The manual an older release installed is in the data root untouched: this release's replaces it.
    {
        const QByteArray oldManual("<html><body><h1>Old manual</h1></body></html>");
        QFile old(Folder("Manual") + "/Manual.htm");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(oldManual);
        QFile record(Folder("Manual") + "/.shipped");
        ASSERT_TRUE(record.open(QIODevice::WriteOnly));
        record.write(QCryptographicHash::hash(oldManual, QCryptographicHash::Sha256).toHex() + " Manual.htm\n");
    }
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(Pane(), nullptr);
    RecordOpener();
    Trigger("User Manual");
    ASSERT_TRUE(RunUntil([&] { return PageText().contains("KT420Mini User Manual"); })) << qPrintable(PageText());
    EXPECT_EQ(Frame()->CurrentUpperView(), static_cast<QWidget*>(View()));
    const QString text = PageText();
    EXPECT_FALSE(text.contains("Old manual"));
    for (const char* heading :
         {"The window", "Hot keys", "Song numbers and reservations", "Adding songs", "Song list files",
          "Requests from phones", "The settings pages", "Where files are kept"})
        EXPECT_TRUE(text.contains(QLatin1String(heading))) << heading;
    EXPECT_TRUE(View()->AddressBox()->currentText().endsWith("Manual/Manual.htm"));

    // The data root holds the shipped manual, pictures and all.
    const QString shipped = platform::ProgramFolder() + "/Manual/";
    const QString kept = Root() + "/Manual/";
    for (const char* name : {"Manual.htm", "view-Playlist.png", "view-Server.png"}) {
        EXPECT_FALSE(Bytes(shipped + name).isEmpty()) << name;
        EXPECT_EQ(Bytes(kept + name), Bytes(shipped + name)) << name;
    }
    // The page's first picture is laid out from that file: an image of the window's size.
    const QVariant picture = Page()->document()->resource(QTextDocument::ImageResource,
                                                          Page()->source().resolved(QUrl("view-Playlist.png")));
    ASSERT_TRUE(picture.isValid());
    const QImage image = picture.value<QImage>();
    EXPECT_EQ(image.size(), QImage(kept + "view-Playlist.png").size());
    EXPECT_GT(image.width(), 600);

    // A link of the contents jumps inside the manual; " < " goes back to its top.
    Page()->verticalScrollBar()->setValue(0);
    ClickLink("Song list files");
    ASSERT_TRUE(RunUntil([&] { return Page()->source().fragment() == "lists"; }))
        << qPrintable(Page()->source().toString());
    EXPECT_GT(Page()->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(PageText().contains("KT420Mini User Manual"));
    QTest::mouseClick(View()->Button(CExplorerView::IDC_BACK), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return Page()->source().fragment().isEmpty(); }));
    EXPECT_TRUE(m_arrOpened.isEmpty()) << "the manual's own links stay in the view";
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(ManualRoad, WebAddressesOpenInTheDesktopBrowserAndTheViewSaysSo)
{
    // This installation's maker server, as the server settings name it.
    ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::CurrentUser, QString::fromLatin1(kszServerSettingsKey),
                                         QStringLiteral("ServerName"), QStringLiteral("help.maker.example")));
    ResetServerSettingsCache();
    GoOnline();
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(Pane(), nullptr);
    RecordOpener();
    Trigger("User Manual");
    ASSERT_TRUE(RunUntil([&] { return PageText().contains("KT420Mini User Manual"); }));

    // A typed address: the "www" address gets the scheme and goes out.
    QLineEdit* pEdit = View()->AddressBox()->lineEdit();
    ASSERT_NE(pEdit, nullptr);
    pEdit->selectAll();
    QTest::keyClicks(pEdit, "www.example.com/songs");
    QTest::mouseClick(View()->Button(CExplorerView::IDC_GO), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return m_arrOpened.size() == 1; }));
    EXPECT_EQ(m_arrOpened[0], "https://www.example.com/songs");
    EXPECT_TRUE(PageText().contains("https://www.example.com/songs"));
    EXPECT_TRUE(PageText().contains("opened in the system web browser")) << qPrintable(PageText());

    // Back shows the manual again and does not open the address a second time.
    QTest::mouseClick(View()->Button(CExplorerView::IDC_BACK), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return PageText().contains("KT420Mini User Manual"); }));
    QTest::mouseClick(View()->Button(CExplorerView::IDC_FORWARD), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return PageText().contains("opens in the system web browser"); }));
    EXPECT_EQ(m_arrOpened.size(), 1);

    // The maker's pages from the Help menu, with the update server reachable.
    Trigger("Online User Manual");
    Trigger("Online Remote Support");
    ASSERT_TRUE(RunUntil([&] { return m_arrOpened.size() == 3; })) << qPrintable(m_arrOpened.join(' '));
    EXPECT_EQ(m_arrOpened[1], "https://help.maker.example/help/kt420iiivelmora.htm");
    EXPECT_EQ(m_arrOpened[2], "https://help.maker.example/service.htm");
    EXPECT_EQ(Frame()->CurrentUpperView(), static_cast<QWidget*>(View()));

    // An opener that cannot hand the page on is said on the page.
    Pane()->m_fnOpenExternal = [](const QUrl&) { return false; };
    pEdit->selectAll();
    QTest::keyClicks(pEdit, "http://other.example/");
    QTest::mouseClick(View()->Button(CExplorerView::IDC_GO), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return PageText().contains("could not be opened"); })) << qPrintable(PageText());
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(ManualRoad, OfflineTheMakersPagesLeaveTheManualShown)
{
    SetConnectedStateCheck([] { return false; });
    ASSERT_TRUE(StartPlayer());
    RecordOpener();
    Trigger("Online User Manual");
    Trigger("Online Remote Support");
    Trigger("User Manual");
    ASSERT_TRUE(RunUntil([&] { return PageText().contains("KT420Mini User Manual"); })) << qPrintable(PageText());
    Trigger("Online User Manual");
    Pump(200);
    EXPECT_TRUE(PageText().contains("KT420Mini User Manual"));
    EXPECT_TRUE(m_arrOpened.isEmpty()) << qPrintable(m_arrOpened.join(' '));
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(ManualRoad, TheUsersOwnEditOfTheManualIsKeptAtTheNextStart)
{
    SetConnectedStateCheck([] { return false; });
    ASSERT_TRUE(StartPlayer());
    ASSERT_EQ(StopPlayer(), 0);
    const QString kept = Root() + "/Manual/Manual.htm";
    ASSERT_EQ(Bytes(kept), Bytes(platform::ProgramFolder() + "/Manual/Manual.htm"));
    // The operator writes the venue's own notes into the manual.
    {
        QFile edited(kept);
        ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
        edited.write("<html><body><h1>Our venue's manual</h1></body></html>");
    }
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(Pane(), nullptr);
    Trigger("User Manual");
    ASSERT_TRUE(RunUntil([&] { return PageText().contains("Our venue's manual"); })) << qPrintable(PageText());
    EXPECT_EQ(StopPlayer(), 0);
    EXPECT_EQ(Bytes(kept), QByteArray("<html><body><h1>Our venue's manual</h1></body></html>"));
}
