// The Homepage view as the operator uses it: pages of a loopback web server shown inside the window
// with their titles, links followed by a click, back and forward, a typed address, the maker's help and
// support pages from the Help menu, a download refused, and the user manual that ships beside the
// program; offline the tree opens the manual. One player start covers each group, as starting the web
// engine is the slow part.
#include <QAccessible>
#include <QDir>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "assembled/AssembledPlayer.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/ExplorerView.h"
#include "platform/DataRoot.h"
#include "platform/RegistryStore.h"
#include "remote/cloud/ServerSettings.h"
#include "shell/CommandRunner.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"

using namespace assembled;

// Chromium's accessibility objects are built without type information, which the undefined-behaviour
// sanitizer's type check of a virtual call cannot read; only these readers call into them.
#if defined(__clang__)
#define KT_WEB_ACCESSIBLE_READER __attribute__((no_sanitize("vptr")))
#else
#define KT_WEB_ACCESSIBLE_READER
#endif

namespace {

// A web server on loopback with a handful of pages; it counts what was asked of it.
class PageServer : public QObject {
public:
    PageServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Answer(s); });
            }
        });
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QHash<QString, int> m_asked;

private:
    void Answer(QTcpSocket* s)
    {
        QByteArray& pending = m_pending[s];
        pending += s->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> line = pending.left(pending.indexOf("\r\n")).split(' ');
        pending.clear();
        const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
        ++m_asked[path];
        QByteArray type = "text/html; charset=utf-8", extra, body;
        if (path == "/home.htm")
            body =
                "<html><head><title>Venue Home</title></head><body><h1>Welcome to the venue</h1>"
                "<p style='font-size:24px'><a href='/songs.htm'>Song list</a></p>"
                "<p style='font-size:24px'><a href='/files/songs.zip'>Get the list</a></p>"
                "<p style='font-size:24px'><a href='/later.htm' target='_blank'>Later tonight</a></p></body></html>";
        else if (path == "/songs.htm")
            body = "<html><head><title>Song List</title></head><body><p>Tonight's songs</p></body></html>";
        else if (path == "/later.htm")
            body = "<html><head><title>Later</title></head><body><p>After midnight</p></body></html>";
        else if (path == "/typed.htm")
            body = "<html><head><title>Typed</title></head><body><p>An address typed by hand</p></body></html>";
        else if (path == "/help/kt420iiivelmora.htm")
            body = "<html><head><title>Online Manual</title></head><body><p>The maker's help</p></body></html>";
        else if (path == "/service.htm")
            body = "<html><head><title>Remote Support</title></head><body><p>The support desk</p></body></html>";
        else if (path == "/files/songs.zip") {
            type = "application/zip";
            extra = "Content-Disposition: attachment; filename=\"songs.zip\"\r\n";
            body = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
        }
        const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
        s->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n" + extra +
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

// What a screen reader reads of the shown page: its texts in order, and where its links are.
struct PageReading {
    QString strDocument;  // the document's name: the page's title
    QStringList arrTexts;
    QHash<QString, QRect> links;  // screen rectangles by link text
    QList<QRect> pictures;
};

KT_WEB_ACCESSIBLE_READER void Walk(QAccessibleInterface* p, PageReading& r, int nDepth)
{
    if (!p || nDepth > 40)
        return;
    const QString name = p->text(QAccessible::Name);
    if (p->role() == QAccessible::WebDocument && r.strDocument.isEmpty())
        r.strDocument = name;
    if (p->role() == QAccessible::StaticText && !name.isEmpty())
        r.arrTexts << name;
    if (p->role() == QAccessible::Link && !name.isEmpty() && !r.links.contains(name))
        r.links.insert(name, p->rect());
    if (p->role() == QAccessible::Graphic)
        r.pictures << p->rect();
    for (int i = 0; i < p->childCount(); ++i)
        Walk(p->child(i), r, nDepth + 1);
}

class HomepageRoad : public PlayerFixture {
protected:
    void TearDown() override
    {
        PlayerFixture::TearDown();
        if (m_probe.isListening()) {
            m_probe.close();
            IsInternetReachable(TRUE);
        }
        SetReachabilityServer(nullptr, nullptr, 0);
        SetConnectedStateCheck(nullptr);
        ResetServerSettingsCache();
    }
    CExplorerView* View() const { return Frame()->GetExplorerView(); }
    QWebEngineView* Web() const { return View()->findChild<QWebEngineView*>(); }
    PageReading Read()
    {
        PageReading r;
        QWebEngineView* p = Web();
        if (!p)
            return r;
        // A screen reader coming up tells every web view made before it; headless nothing comes up, so
        // the test says it once for the view the player made.
        if (p != m_pReadView) {
            m_pReadView = p;
            QAccessible::setActive(true);
        }
        Walk(QAccessible::queryAccessibleInterface(p), r, 0);
        return r;
    }
    QWebEngineView* m_pReadView = nullptr;
    QString Text() { return Read().arrTexts.join('\n'); }
    // The title line as a screen reader reads it.
    QString TitleRead() const
    {
        QAccessibleInterface* p = QAccessible::queryAccessibleInterface(View()->TitleLine());
        return p ? p->text(QAccessible::Name) : QString();
    }
    bool Shows(const char* pszText, const char* pszTitle)
    {
        return RunUntil(
            [&] { return Text().contains(QString::fromUtf8(pszText)) && TitleRead() == QString::fromUtf8(pszTitle); });
    }
    // Clicks a link of the shown page where a person sees it.
    void ClickLink(const QString& strLink)
    {
        QWidget* pInput = Web()->focusProxy();
        ASSERT_NE(pInput, nullptr);
        const QRect shown(pInput->mapToGlobal(QPoint(0, 0)), pInput->size());
        QRect at;
        ASSERT_TRUE(RunUntil([&] {
            at = Read().links.value(strLink);
            return at.width() > 0 && at.height() > 0;
        })) << qPrintable(strLink)
            << " in " << qPrintable(Text());
        ASSERT_TRUE(shown.contains(at.center())) << qPrintable(strLink) << " is out of sight";
        QTest::mouseClick(pInput, Qt::LeftButton, Qt::NoModifier, pInput->mapFromGlobal(at.center()));
    }
    void Trigger(const char* pszAction)
    {
        QAction* p = MenuAction(Frame(), QStringLiteral("Help"), QString::fromLatin1(pszAction));
        ASSERT_NE(p, nullptr) << pszAction;
        p->trigger();
    }
    void ClickTreeNode(const QString& strNode)
    {
        CDirTreeView* pTree = Frame()->GetDirTreeView();
        QTreeWidgetItem* pRoot = pTree->FindTopLevel("ZEMO Karaoke");
        ASSERT_NE(pRoot, nullptr);
        QTreeWidgetItem* pNode = nullptr;
        for (int i = 0; i < pRoot->childCount(); ++i)
            if (pRoot->child(i)->text(0) == strNode)
                pNode = pRoot->child(i);
        ASSERT_NE(pNode, nullptr) << qPrintable(strNode);
        pTree->scrollToItem(pNode);
        QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier, pTree->visualItemRect(pNode).center());
    }
    void TypeAddress(const QString& strAddress)
    {
        QLineEdit* pEdit = View()->AddressBox()->lineEdit();
        ASSERT_NE(pEdit, nullptr);
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClicks(pEdit, strAddress);
        QTest::keyClick(pEdit, Qt::Key_Return);
    }
    // The start's reachability probe knocks at this loopback listener: the maker's server is "online".
    QTcpServer m_probe;
    void GoOnline()
    {
        ASSERT_TRUE(m_probe.listen(QHostAddress::LocalHost, 0));
        SetConnectedStateCheck([] { return true; });
        SetReachabilityServer([] { return QStringLiteral("127.0.0.1"); }, [] { return QStringLiteral("http"); },
                              m_probe.serverPort());
        ASSERT_EQ(IsInternetReachable(TRUE), 1);
    }
};

}  // namespace

TEST_F(HomepageRoad, WebPagesShowInTheViewWithTitlesLinksAndTheMakersPages)
{
    PageServer web;
    // The maker's server, as this installation's server settings name it, is the loopback one.
    ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::CurrentUser, QString::fromLatin1(kszServerSettingsKey),
                                         QStringLiteral("ServerName"), web.Host()));
    ASSERT_TRUE(platform::RegWriteString(platform::RegistryRoot::CurrentUser, QString::fromLatin1(kszServerSettingsKey),
                                         QStringLiteral("ServerPort"), QStringLiteral("http")));
    ResetServerSettingsCache();
    SetIni("CToolsSetting", "HomePage", web.Base() + "/home.htm");
    GoOnline();
    ASSERT_TRUE(StartPlayer());

    // "Homepage" in the tree: the home page, its title over it.
    ClickTreeNode("Homepage");
    ASSERT_TRUE(Shows("Welcome to the venue", "Venue Home")) << qPrintable(Text()) << " / " << qPrintable(TitleRead());
    EXPECT_EQ(Frame()->CurrentUpperView(), static_cast<QWidget*>(View()));
    EXPECT_EQ(View()->AddressBox()->currentText(), web.Base() + "/home.htm");
    EXPECT_EQ(Read().strDocument, "Venue Home");

    // A link clicked; back and forward through the view's buttons.
    ClickLink("Song list");
    ASSERT_TRUE(Shows("Tonight's songs", "Song List")) << qPrintable(Text());
    EXPECT_EQ(View()->AddressBox()->currentText(), web.Base() + "/songs.htm");
    QTest::mouseClick(View()->Button(CExplorerView::IDC_BACK), Qt::LeftButton);
    ASSERT_TRUE(Shows("Welcome to the venue", "Venue Home"));
    QTest::mouseClick(View()->Button(CExplorerView::IDC_FORWARD), Qt::LeftButton);
    ASSERT_TRUE(Shows("Tonight's songs", "Song List"));
    QTest::mouseClick(View()->Button(CExplorerView::IDC_HOME), Qt::LeftButton);
    ASSERT_TRUE(Shows("Welcome to the venue", "Venue Home"));

    // A link that asks for a new window opens in the view.
    ClickLink("Later tonight");
    ASSERT_TRUE(Shows("After midnight", "Later")) << qPrintable(Text());
    QTest::mouseClick(View()->Button(CExplorerView::IDC_BACK), Qt::LeftButton);
    ASSERT_TRUE(Shows("Welcome to the venue", "Venue Home")) << "back from a link that asked for a new window";

    // A download is refused and said; no file is kept.
    ClickLink("Get the list");
    ASSERT_TRUE(RunUntil([&] { return TitleRead().startsWith("Download refused"); })) << qPrintable(TitleRead());
    EXPECT_TRUE(TitleRead().contains("songs.zip"));
    EXPECT_EQ(web.m_asked.value("/files/songs.zip"), 1);
    Pump(300);
    const QString downloads = QWebEngineProfile::defaultProfile()->downloadPath();
    EXPECT_FALSE(QFile::exists(downloads + "/songs.zip")) << qPrintable(downloads);
    EXPECT_TRUE(Text().contains("Welcome to the venue")) << "the page stays";

    // A typed address with Enter, and reload.
    TypeAddress(web.Host() + "/typed.htm");
    ASSERT_TRUE(Shows("An address typed by hand", "Typed")) << qPrintable(Text());
    EXPECT_EQ(View()->AddressBox()->itemText(0), web.Host() + "/typed.htm") << "the typed address heads the list";
    EXPECT_EQ(View()->AddressBox()->count(), 1);
    QTest::mouseClick(View()->Button(CExplorerView::IDC_RELOAD), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return web.m_asked.value("/typed.htm") == 2; }));
    ASSERT_TRUE(Shows("An address typed by hand", "Typed"));

    // The maker's pages from the Help menu, in the view.
    Trigger("Online User Manual");
    ASSERT_TRUE(Shows("The maker's help", "Online Manual")) << qPrintable(Text());
    Trigger("Online Remote Support");
    ASSERT_TRUE(Shows("The support desk", "Remote Support")) << qPrintable(Text());
    EXPECT_EQ(View()->AddressBox()->currentText(), web.Base() + "/service.htm");

    // The user manual shipped beside the program, with its pictures.
    Trigger("User Manual");
    ASSERT_TRUE(RunUntil([&] { return Text().contains("KT420Mini User Manual"); })) << qPrintable(Text());
    EXPECT_TRUE(View()->AddressBox()->currentText().endsWith("Manual/Manual.htm"));
    const PageReading manual = Read();
    for (const char* heading : {"The window", "Hot keys", "Song list files", "Where files are kept"})
        EXPECT_TRUE(manual.arrTexts.contains(QLatin1String(heading))) << heading;
    ASSERT_FALSE(manual.pictures.isEmpty());
    EXPECT_GT(manual.pictures.front().width(), 300) << "the pictures are laid out from their files";
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(HomepageRoad, OfflineTheTreeOpensTheManualAndTheMakersPagesLeaveIt)
{
    SetConnectedStateCheck([] { return false; });
    // The manual of an older release is in the data root as that release left it: this release's
    // replaces it.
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
    ClickTreeNode("Homepage");
    ASSERT_TRUE(RunUntil([&] { return Text().contains("KT420Mini User Manual"); })) << qPrintable(Text());
    EXPECT_FALSE(Text().contains("Old manual"));
    EXPECT_TRUE(TitleRead().contains("Manual")) << qPrintable(TitleRead());
    Trigger("Online User Manual");
    Trigger("Online Remote Support");
    QTest::mouseClick(View()->Button(CExplorerView::IDC_HOME), Qt::LeftButton);
    Pump(300);
    EXPECT_TRUE(Web()->url().isLocalFile()) << qPrintable(Web()->url().toString());
    EXPECT_TRUE(Text().contains("KT420Mini User Manual"));
    EXPECT_EQ(StopPlayer(), 0);
}
