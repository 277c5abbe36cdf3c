// A cloud catalogue: the user logs in through the catalogue view's own login dialog, the player's
// cloud client (the back end's cloud script) talks to a cloud server on loopback https, and the
// catalogue it downloads fills the view. The password never reaches the settings file.
#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include "assembled/CellsOnScreen.h"
#include "assembled/PhonePeer.h"
#include "assembled/RemoteRoad.h"
#include "assembled/ScreenExtras.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryTree.h"
#include "library/hosts/ServerView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/playback/MediaSource.h"
#include "mainframe/views/CloudView.h"
#include "remote/cloud/CloudDialog.h"
#include "shell/CommandRunner.h"
#include "shell/TunedeckAppCompanions.h"
#include "shell/controls/ColorButton.h"

using namespace assembled;

namespace {

class CloudRoad : public PlayerFixture {
protected:
    void TearDown() override
    {
        PlayerFixture::TearDown();
        SetReachabilityServer(nullptr, nullptr, 0);
        SetConnectedStateCheck(nullptr);
        if (m_server.state() != QProcess::NotRunning) {
            m_server.closeWriteChannel();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
        if (m_bCaSet)
            qunsetenv("NODE_EXTRA_CA_CERTS");
    }

    // The stand-in cloud server (beside the test with the back end), serving the given catalogue
    // and, when given, a song (enciphered by the server, its key under the song's name).
    void StartCloudServer(const QByteArray& catalog, const QString& strSong = QString(),
                          const QString& strSongName = QString())
    {
        const QString strNode = WebBackendNodePath();
        ASSERT_FALSE(strNode.isEmpty()) << "no node";
        const QString strScript = QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/backend/test/cloudFakeServer.js");
        ASSERT_TRUE(QFile::exists(strScript));
        const QString strDir = Root() + QStringLiteral("/cloud-server");
        ASSERT_TRUE(QDir().mkpath(strDir));
        QFile f(strDir + QStringLiteral("/catalog.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(catalog);
        f.close();
        QStringList args{strScript, strDir, f.fileName()};
        if (!strSong.isEmpty())
            args << strSong << strSongName;
        m_server.setProcessEnvironment(m_serverEnv);
        m_server.start(strNode, args);
        ASSERT_TRUE(m_server.waitForStarted(10000));
        QByteArray out;
        ASSERT_TRUE(RunUntil(
            [&] {
                m_server.waitForReadyRead(50);
                out += m_server.readAllStandardOutput();
                return out.contains("CA ") && out.endsWith('\n');
            },
            30000))
            << out.constData();
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("PORT "))
                m_nPort = line.mid(5).toInt();
            else if (line.startsWith("CA "))
                m_strCa = QString::fromUtf8(line.mid(3));
        }
        ASSERT_NE(m_nPort, 0);
        // The player's cloud client trusts the server's certificate as an extra CA, as an
        // installation with its own CA would.
        qputenv("NODE_EXTRA_CA_CERTS", m_strCa.toUtf8());
        m_bCaSet = true;
    }

    // Presses the view's Setting, types the account into its login dialog and presses OK; true once
    // the dialog was driven.
    bool LoginThroughDialog(CCloudView* pView, const QString& strName, const QString& strPassword)
    {
        bool bTyped = false;
        QTimer typer;
        QObject::connect(&typer, &QTimer::timeout, [&] {
            CCloudDialog* pDlg = pView->ActiveDialog();
            if (!pDlg || bTyped || !pDlg->isVisible())
                return;
            bTyped = true;
            EXPECT_EQ(pDlg->windowTitle(), QStringLiteral("Starlane Karaoke Dialog"));
            EXPECT_EQ(pDlg->OkButton()->text(), QStringLiteral("OK"));
            pDlg->NameEdit()->setText(strName);
            pDlg->PasswordEdit()->setText(strPassword);
            pDlg->OkButton()->click();
        });
        typer.start(20);
        QTimer::singleShot(0, pView->SettingButton(), [pView] { pView->SettingButton()->click(); });
        RunUntil([&] { return bTyped && !pView->ActiveDialog(); }, 60000);
        return bTyped;
    }

    // Whether the computer has a network at start.
    bool m_bOnline = true;

    // The songbook: its rows when given, else one generated song.
    void StartWithCloud(const QString& strSong = QString(), const QString& strSongName = QString(),
                        const std::vector<SongbookRow>& arrSongbook = {})
    {
        ASSERT_NO_FATAL_FAILURE(PrepareCloud(strSong, strSongName, arrSongbook));
        ASSERT_TRUE(StartPlayer());
    }
    // The cloud server, the songbook and the settings of StartWithCloud, before the start.
    void PrepareCloud(const QString& strSong = QString(), const QString& strSongName = QString(),
                      const std::vector<SongbookRow>& arrSongbook = {})
    {
        StartCloudServer(R"({"items":[[4711,0,"Cloud Song","Cloud Singer","3:10",0,0,2020]]})", strSong, strSongName);
        // The web back end brings its copy (with the cloud script) into the songbook folder.
        if (arrSongbook.empty())
            ASSERT_TRUE(WriteSongbook(Root(), {{101, "Blue Harbour", "The Testers", 4.0}}));
        else
            ASSERT_TRUE(WriteSongbookRows(Root(), arrSongbook));
        m_nWebPort = FreeLoopbackPort();
        SetIni("Settings", "bEnableWebServer", "1");
        SetIni("Settings", "strLocalHost", "127.0.0.1");
        SetIni("Settings", "strLocalPort", QString::number(m_nWebPort));
        SetIni("Cloud", "strServerUrl", QStringLiteral("https://127.0.0.1:%1").arg(m_nPort));
        // An older release left the other catalogue's password in the settings file.
        SetIni("CCloudView\\kca", "strPassword", "old-plain-secret");
        // The player is online: the update server (here the cloud server's port) answers. That server
        // is no update server, so the start's update step stays out.
        m_bRunUpdateStep = false;
        SetConnectedStateCheck([this] { return m_bOnline; });
        const quint16 nCloudPort = static_cast<quint16>(m_nPort);
        SetReachabilityServer([] { return QStringLiteral("127.0.0.1"); }, [] { return QStringLiteral("https"); },
                              nCloudPort);
        IsInternetReachable(TRUE);
    }

    QString IniText() const
    {
        QFile f(IniPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The song the catalogue sells (a red picture with a tone, made into strClip) bought as the singer
    // does: the login through the view's dialog, then a double click on the song's number, until it plays.
    void PlayCloudSong(const QString& strClip, const std::vector<SongbookRow>& arrSongbook = {})
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=4", "-f", "lavfi",
                      "-i", "sine=frequency=440:sample_rate=44100:duration=4", "-shortest", "-pix_fmt", "yuv420p",
                      strClip});
        ASSERT_TRUE(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0)
            << ffmpeg.readAllStandardError().constData();
        StartWithCloud(strClip, QStringLiteral("ptk_4711.mp4.enc"), arrSongbook);
        CountLoudBlocks();
        CCloudView* pView = Frame()->GetCloudViewPtk();
        ASSERT_NE(pView, nullptr);
        ASSERT_TRUE(LoginThroughDialog(pView, QStringLiteral("singer"), QStringLiteral("secret")));
        ASSERT_TRUE(RunUntil([&] { return pView->List()->List().GetItemCount() == 1; }, 60000))
            << "the catalogue did not arrive";

        // The singer brings the catalogue's view up and double-clicks the song's number.
        Frame()->SelectExtraView(5);
        CRevListView* pList = pView->List();
        QRect cell;
        ASSERT_TRUE(RunUntil(
            [&] {
                cell = pList->visualRect(pList->model()->index(0, itemlist::FIELD_INDEX));
                return pList->isVisible() && cell.isValid() && pList->viewport()->rect().contains(cell.center());
            },
            10000))
            << pList->isVisible() << " " << cell.x() << "," << cell.y() << " " << cell.width() << "x" << cell.height()
            << " in " << pList->viewport()->width() << "x" << pList->viewport()->height() << " rows "
            << pList->model()->rowCount();
        QWidget* pViewport = pList->viewport();
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease}) {
            const bool bUp = t == QEvent::MouseButtonRelease;
            QMouseEvent e(t, QPointF(cell.center()), QPointF(pViewport->mapToGlobal(cell.center())), Qt::LeftButton,
                          bUp ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(pViewport, &e);
        }
        ASSERT_TRUE(RunUntil(
            [&] {
                CMediaSource* pHead = Frame()->GetHead();
                return Frame()->GetPlayState() == 1 && pHead &&
                       pHead->m_strPictureFile.endsWith(QStringLiteral("ptk_4711.mp4"));
            },
            60000))
            << "the cloud song did not play";
    }

    // My Server as its source-tree entry shows it: its list.
    CRevListView* ShowMyServer()
    {
        EXPECT_TRUE(ClickSourceRoot(Frame()->GetDirectoryTree()->Tree(), QStringLiteral("My Server")));
        CServerView* pView = Frame()->GetServerView();
        EXPECT_TRUE(RunUntil([&] { return pView && pView->isVisible(); }, 10000));
        return pView ? pView->GetList() : nullptr;
    }

    QProcess m_server;
    QProcessEnvironment m_serverEnv = QProcessEnvironment::systemEnvironment();
    int m_nPort = 0;
    quint16 m_nWebPort = 0;
    QString m_strCa;
    bool m_bCaSet = false;
};

}  // namespace

TEST_F(CloudRoad, LoginThroughTheViewsDialogLoadsTheCatalogueAndKeepsThePasswordPrivate)
{
    StartWithCloud();
    CCloudView* pView = Frame()->GetCloudViewPtk();
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->List()->List().GetItemCount(), 0);
    ASSERT_TRUE(LoginThroughDialog(pView, QStringLiteral("singer"), QStringLiteral("secret")));
    ASSERT_TRUE(RunUntil([&] { return pView->List()->List().GetItemCount() == 1; }, 60000))
        << "the catalogue did not arrive";
    const _ITEMINFO* pItem = pView->List()->List().ItemAt(0);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(itemlist::Text(pItem->szTitle), QStringLiteral("Cloud Song"));
    EXPECT_EQ(pItem->nCloudNumber, 4711);
    EXPECT_TRUE(pView->StatusText().startsWith(QStringLiteral("My Server (+1)"))) << pView->StatusText().toStdString();
    // Shown by its source-tree entry, the view draws the song's row.
    CDirTreeView* pSources = Frame()->GetDirectoryTree()->Tree();
    QTreeWidgetItem* pCloud = pSources->FindTopLevel(QStringLiteral("My Cloud"));
    ASSERT_NE(pCloud, nullptr);
    for (int i = 0; i < pCloud->childCount(); ++i)
        if (pCloud->child(i)->text(0) == QStringLiteral("Starlane Karaoke")) {
            pSources->scrollToItem(pCloud->child(i));
            QTest::mouseClick(pSources->viewport(), Qt::LeftButton, {},
                              pSources->visualItemRect(pCloud->child(i)).center());
        }
    ASSERT_TRUE(RunUntil([&] { return pView->isVisible(); }, 10000));
    const QModelIndex title = pView->List()->model()->index(0, itemlist::FIELD_TITLE);
    EXPECT_FALSE(pView->List()->visualRect(title).isEmpty());
    QAccessibleInterface* pTable = QAccessible::queryAccessibleInterface(pView->List());
    ASSERT_TRUE(pTable && pTable->tableInterface());
    QAccessibleInterface* pCell = pTable->tableInterface()->cellAt(0, itemlist::FIELD_TITLE);
    ASSERT_NE(pCell, nullptr);
    EXPECT_EQ(pCell->text(QAccessible::Name), QStringLiteral("Cloud Song"));
    EXPECT_FALSE(pCell->rect().isEmpty());
    // The catalogue lies in the cloud database folder under the server's name for it.
    const QString strFile = pView->List()->List().GetListFileName();
    EXPECT_EQ(QFileInfo(strFile).fileName(), QStringLiteral("ptk_catalog.json"));
    EXPECT_EQ(QFileInfo(strFile).dir().dirName(), QStringLiteral("database"));

    // The account stays, the password in a private file beside the settings, not in them.
    const QString strIni = IniText();
    EXPECT_TRUE(strIni.contains(QStringLiteral("strMail=singer"))) << strIni.toStdString();
    EXPECT_FALSE(strIni.contains(QStringLiteral("secret"))) << strIni.toStdString();
    EXPECT_FALSE(strIni.contains(QStringLiteral("strPassword"), Qt::CaseInsensitive)) << strIni.toStdString();
    const QDir iniDir = QFileInfo(IniPath()).absoluteDir();
    for (const auto& [name, want] :
         std::vector<std::pair<QString, QByteArray>>{{QStringLiteral("CloudPassword_CCloudView_ptk"), "secret\n"},
                                                     {QStringLiteral("CloudPassword_CCloudView_kca"),
                                                      "old-plain-secret\n"}}) {
        QFile f(iniDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(f.readAll(), want);
        EXPECT_EQ(f.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << name.toStdString();
    }
    StopPlayer();
    // After the run too.
    EXPECT_FALSE(IniText().contains(QStringLiteral("secret")));
}

TEST_F(CloudRoad, ARefusedLoginShowsTheServicesErrorAndKeepsNothing)
{
    StartWithCloud();
    CCloudView* pView = Frame()->GetCloudViewPtk();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(LoginThroughDialog(pView, QStringLiteral("singer"), QStringLiteral("wrong-guess")));
    ASSERT_TRUE(RunUntil([&] { return !m_arrMessages.isEmpty(); }, 30000));
    EXPECT_EQ(m_arrMessages.value(0),
              QStringLiteral("Server responded with error: 401\n\nUnauthorized : Wrong name or password"));
    Pump(500);
    EXPECT_EQ(pView->List()->List().GetItemCount(), 0);
    EXPECT_TRUE(pView->Catalog().m_strPassword.isEmpty());
    EXPECT_FALSE(
        QFileInfo::exists(QFileInfo(IniPath()).absoluteDir().filePath(QStringLiteral("CloudPassword_CCloudView_ptk"))));
    EXPECT_FALSE(IniText().contains(QStringLiteral("wrong-guess")));
}

TEST_F(CloudRoad, ACloudSongIsDownloadedDecipheredAndPlayedWithItsSoundAndPicture)
{
    const QString strClip = Root() + QStringLiteral("/cloud-song.mp4");
    ASSERT_NO_FATAL_FAILURE(PlayCloudSong(strClip));
    // Only the deciphered copy is played; the download stays enciphered beside it.
    const QString strDatabase = QFileInfo(Frame()->GetHead()->m_strPictureFile).absolutePath();
    QFile enc(strDatabase + QStringLiteral("/ptk_4711.mp4.enc"));
    ASSERT_TRUE(enc.open(QIODevice::ReadOnly));
    QFile plain(strClip);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_NE(enc.read(64), plain.read(64));
    // Its tone is heard and its red fills the karaoke screen.
    EXPECT_TRUE(RunUntil([&] { return m_nLoudBlocks.load() > 10; }, 20000));
    EXPECT_TRUE(RunUntil([&] { return ShareOfColour(ScreenImage(Frame()), qRgb(255, 0, 0), 48) > 0.5; }, 20000));
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(CloudRoad, APhoneGetsTheDecipheredVideoOfACloudSongOfTheSongbook)
{
    // The songbook lists the cloud song by the name it is downloaded under.
    const QString strClip = Root() + QStringLiteral("/cloud-song.mp4");
    ASSERT_NO_FATAL_FAILURE(PlayCloudSong(strClip, {{901, Root() + QStringLiteral("/Lyriva/cloud/database"),
                                                     QStringLiteral("ptk_4711.mp4.enc")}}));
    ASSERT_TRUE(RunUntil([&] { return Frame()->ListServices().IsWebSocketConnected(); }, 30000));
    PhonePeer phone(m_nWebPort, &PlayerFixture::RunUntil);
    ASSERT_TRUE(phone.Connect());
    // The phone's picture is the deciphered video, byte for byte.
    const QByteArray video = phone.FetchMedia(901, "lyric");
    QFile clip(strClip);
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    EXPECT_EQ(video, clip.readAll());
    phone.Close();
    EXPECT_EQ(StopPlayer(), 0);
}

TEST_F(CloudRoad, OfflineTheCatalogueLoginIsNotOfferedAndNoCatalogueComes)
{
    m_bOnline = false;
    StartWithCloud();
    CCloudView* pView = Frame()->GetCloudViewPtk();
    ASSERT_NE(pView, nullptr);
    bool bDialog = false;
    QTimer::singleShot(0, pView, [&] {
        if (CCloudDialog* pDlg = pView->ActiveDialog()) {
            bDialog = true;
            pDlg->reject();
        }
    });
    pView->SettingButton()->click();
    Pump(200);
    EXPECT_FALSE(bDialog) << "the login dialog opened without a network";
    EXPECT_EQ(pView->List()->List().GetItemCount(), 0);
}

TEST_F(CloudRoad, MyServerListsTheCatalogueSongsOnceTheCatalogueIsIn)
{
    StartWithCloud();
    CRevListView* pServer = ShowMyServer();
    ASSERT_NE(pServer, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !RowOnScreenWith(pServer, QStringLiteral("Blue Harbour")).isEmpty(); }, 20000));
    EXPECT_TRUE(RowOnScreenWith(pServer, QStringLiteral("Cloud Song")).isEmpty());
    // The singer logs in; the catalogue comes, and My Server is built again with its songs after the
    // venue's own.
    CCloudView* pView = Frame()->GetCloudViewPtk();
    ASSERT_TRUE(LoginThroughDialog(pView, QStringLiteral("singer"), QStringLiteral("secret")));
    ShowMyServer();
    ASSERT_TRUE(RunUntil([&] { return !RowOnScreenWith(pServer, QStringLiteral("Cloud Song")).isEmpty(); }, 60000))
        << "the catalogue's song did not reach My Server";
    EXPECT_TRUE(RowOnScreenWith(pServer, QStringLiteral("Cloud Song")).contains(QStringLiteral("Cloud Singer")));
    EXPECT_FALSE(RowOnScreenWith(pServer, QStringLiteral("Blue Harbour")).isEmpty());
}

TEST_F(CloudRoad, MyServerWaitsForEveryEnabledCatalogueBeforeItIsBuiltAgain)
{
    // Both catalogues have their accounts; the second one's download waits at the server.
    const QString strKca = Root() + QStringLiteral("/kca-catalog.json");
    {
        QFile f(strKca);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"([{"ID": 77, "Title": "Zip Song", "ArtistName": "Zip Singer", "Duration": "2:10"}])");
    }
    m_serverEnv.insert(QStringLiteral("CLOUD_FAKE_KCA_CATALOG"), strKca);
    m_serverEnv.insert(QStringLiteral("CLOUD_FAKE_HOLD"), QStringLiteral("ptk"));
    ASSERT_NO_FATAL_FAILURE(PrepareCloud());
    SetIni("CCloudView\\kca", "strMail", "me@example.org");
    SetIni("CCloudView\\kca", "strPassword", "secret");
    SetIni("CCloudView\\ptk", "strMail", "singer");
    SetIni("CCloudView\\ptk", "strPassword", "secret");
    ASSERT_TRUE(StartPlayer());
    CRevListView* pServer = ShowMyServer();
    ASSERT_NE(pServer, nullptr);
    // The first catalogue is in its own view, yet My Server stays as it was while the other is out.
    CCloudView* pKca = Frame()->GetCloudViewKca();
    ASSERT_NE(pKca, nullptr);
    ASSERT_TRUE(RunUntil([&] { return pKca->List()->List().GetItemCount() == 1; }, 60000))
        << "the first catalogue did not arrive";
    Pump(1500);
    EXPECT_FALSE(RowOnScreenWith(pServer, QStringLiteral("Blue Harbour")).isEmpty());
    EXPECT_TRUE(RowOnScreenWith(pServer, QStringLiteral("Zip Song")).isEmpty())
        << "My Server was built before every catalogue was in";
    // The second comes; My Server now shows the songs of both.
    m_server.write("release\n");
    ASSERT_TRUE(RunUntil(
        [&] {
            return !RowOnScreenWith(pServer, QStringLiteral("Zip Song")).isEmpty() &&
                   !RowOnScreenWith(pServer, QStringLiteral("Cloud Song")).isEmpty();
        },
        60000))
        << "My Server did not take both catalogues";
    EXPECT_FALSE(RowOnScreenWith(pServer, QStringLiteral("Blue Harbour")).isEmpty());
}
