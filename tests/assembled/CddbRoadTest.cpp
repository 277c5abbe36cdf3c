// An audio CD in a drive as the operator meets it: My Computer lists the drive, a double click lists
// the disc's tracks with the titles a CDDB server (here one on loopback, named in the settings) gave
// for it, and the rip started there names its MP3 files and tags them with those titles.
#include "assembled/AssembledPlayer.h"
#include "assembled/CellsOnScreen.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "browser/list/DirListView.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryTree.h"
#include "browser/views/DirectoryView.h"
#include "common/LocalCddbServer.h"
#include "disc/scsi/ScsiTestPort.h"
#include "disc/tools/RipDialog.h"
#include "shell/CommandRunner.h"

using namespace assembled;

namespace {

// Three tracks of two seconds from LBA 0: starts at frames 150, 300 and 450, the lead-out at 600
// (8 s). Digit sums 2 + 4 + 6 = 12, length 8 - 2 = 6 s: disc id 0c000603.
constexpr int kTrackSectors = 150;
const char* const kszQuery = "cddb query 0c000603 3 150 300 450 8";
const char* const kszRecord =
    "210 rock 0c000603 CD database entry follows\r\n"
    "# xmcd\r\n"
    "DISCID=0c000603\r\n"
    "DTITLE=Road Band / Road Album\r\n"
    "DYEAR=2024\r\n"
    "DGENRE=Rock\r\n"
    "TTITLE0=Opening\r\n"
    "TTITLE1=Guest Star / Duet\r\n"
    "TTITLE2=Finale\r\n"
    "EXTD=\r\n"
    ".\r\n";

class CddbRoad : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        // The server standing in for the internet here is no update server.
        m_bRunUpdateStep = false;
        m_server.AnswerSitesWithItself();
        m_server.Answer(QString::fromLatin1(kszQuery), "200 rock 0c000603 Road Band / Road Album\r\n");
        m_server.Answer(QStringLiteral("cddb read rock 0c000603"), kszRecord);
        // The computer is online: the start's reachability probe reaches a server (the CDDB one).
        SetConnectedStateCheck([] { return true; });
        const auto nPort = static_cast<unsigned short>(m_server.Port());
        SetReachabilityServer([] { return QStringLiteral("127.0.0.1"); }, [] { return QStringLiteral("http"); }, nPort);
        IsInternetReachable(TRUE);
    }
    void TearDown() override
    {
        PlayerFixture::TearDown();
        SetReachabilityServer(nullptr, nullptr, 0);
        SetConnectedStateCheck(nullptr);
        IsInternetReachable(TRUE);
    }

    // The disc in the file-backed drive D: and the venue's CDDB server, before the start.
    void InsertDisc()
    {
        CFileDriveDescription desc;
        desc.tracks = {{0, kTrackSectors}, {kTrackSectors, kTrackSectors}, {2 * kTrackSectors, kTrackSectors}};
        const QString strDrive = scsitest::MakeDiscImage(Folder("drive"), "album", desc, 3 * kTrackSectors);
        ASSERT_FALSE(strDrive.isEmpty());
        SetIni("Settings", "DiscDriveFiles", strDrive);
        SetIni("CDDB", "strServerUrl", m_server.Url());
    }

    // Shows My Computer by its source-tree entry and opens the optical drive with a double click;
    // the browser list.
    CDirListView* OpenDiscFromMyComputer()
    {
        const bool bClicked = ClickSourceRoot(Frame()->GetDirectoryTree()->Tree(), QStringLiteral("My Computer"));
        EXPECT_TRUE(bClicked);
        if (!bClicked)
            return nullptr;
        CDirListView* pList = &Frame()->GetDirectoryView()->List();
        EXPECT_TRUE(RunUntil([&] { return !RowOnScreenWith(pList, QStringLiteral("(D:)")).isEmpty(); }, 20000))
            << "no optical drive in My Computer";
        QRect drive;
        ForEachCellOnScreen(pList, [&](int, const QString& s, const QRect& rc) {
            if (s.endsWith(QStringLiteral("(D:)")))
                drive = rc;
        });
        if (drive.isEmpty())
            return nullptr;
        const QPoint at = pList->viewport()->mapFromGlobal(drive.center());
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, at);
        return pList;
    }

    LocalCddbServer m_server;
};

// What ffprobe reads of a file's tags, "key=value" lines.
QString ProbeTags(const QString& strPath)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-show_entries", "format_tags=title,artist,album,track", "-of", "default=nw=1", strPath});
    return p.waitForFinished(60000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

}  // namespace

TEST_F(CddbRoad, TheDiscOfMyComputerShowsItsTracksWithTheServersTitles)
{
    InsertDisc();
    ASSERT_TRUE(StartPlayer());
    CDirListView* pList = OpenDiscFromMyComputer();
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !RowOnScreenWith(pList, QStringLiteral("Track 03.cda")).isEmpty(); }, 30000));
    // Each track's row shows its title and artist (a guest's before the "/"), the album and the year.
    const struct {
        const char* pszName;
        const char* pszTitle;
        const char* pszArtist;
    } rows[] = {
        {"Track 01.cda", "Opening", "Road Band"},
        {"Track 02.cda", "Duet", "Guest Star"},
        {"Track 03.cda", "Finale", "Road Band"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pszName);
        ASSERT_TRUE(
            RunUntil([&] { return RowOnScreenWith(pList, QString::fromLatin1(r.pszTitle)).contains(r.pszName); },
                     10000))
            << qPrintable(RowOnScreenWith(pList, QString::fromLatin1(r.pszName)).join(QStringLiteral(" | ")));
        const QStringList row = RowOnScreenWith(pList, QString::fromLatin1(r.pszName));
        EXPECT_TRUE(row.contains(QString::fromLatin1(r.pszArtist))) << qPrintable(row.join(QStringLiteral(" | ")));
        EXPECT_TRUE(row.contains(QStringLiteral("Road Album"))) << qPrintable(row.join(QStringLiteral(" | ")));
    }
    // The player asked as a CDDB client does: its hello, protocol level 6, the configured address.
    const QStringList requests = m_server.Requests();
    ASSERT_GE(requests.size(), 3);
    for (const QString& strRequest : requests.mid(requests.size() - 3)) {
        EXPECT_TRUE(strRequest.startsWith(QStringLiteral("/~cddb/cddb.cgi?cmd="))) << qPrintable(strRequest);
        EXPECT_TRUE(strRequest.contains(QStringLiteral("+MfcCDDB+1.31&proto=6"))) << qPrintable(strRequest);
    }
}

TEST_F(CddbRoad, ARipStartedFromTheListedDiscNamesAndTagsItsFilesWithTheTitles)
{
    InsertDisc();
    SetIni("FileCapture", "strBrowsePath", Folder("rips"));
    // The operator's naming pattern from an earlier rip.
    SetIni("FileCapture", "strFileName", "{Artist}-{Title}");
    ASSERT_TRUE(StartPlayer());
    CDirListView* pList = OpenDiscFromMyComputer();
    ASSERT_NE(pList, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !RowOnScreenWith(pList, QStringLiteral("Finale")).isEmpty(); }, 30000));

    // "+" selects every track, Encode opens the capture dialog, whose preview names the first track's
    // file after its titles; the operator takes it.
    CDirectoryView* pBrowser = Frame()->GetDirectoryView();
    QString strPreview;
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [&] {
        auto* pDialog = qobject_cast<CRipDialog*>(QApplication::activeModalWidget());
        if (!pDialog || !pDialog->isVisible())
            return;
        strPreview = pDialog->PreviewText();
        pDialog->accept();
    });
    accept.start(100);
    QTest::mouseClick(pBrowser->Control(CDirectoryView::IDC_SELECT_ALL), Qt::LeftButton);
    QTest::mouseClick(pBrowser->Control(CDirectoryView::IDC_ENCODE), Qt::LeftButton);
    accept.stop();
    EXPECT_EQ(strPreview, QStringLiteral("Filename : Road Band-Opening.mp3"));

    // Each row's result reaches 100%, and the files carry the server's titles in their names and tags.
    ASSERT_TRUE(RunUntil(
        [&] {
            int nDone = 0;
            for (const QStringList& row : RowsOnScreen(pList))
                nDone += row.contains(QStringLiteral("100%")) ? 1 : 0;
            return nDone == 3;
        },
        120000));
    pList->Listing().WaitJob();
    // (in the day's sub-folder, the dialog's own rule)
    QStringList names;
    QString strDuet;
    for (QDirIterator it(Folder("rips"), {"*.mp3"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo file(it.next());
        names << file.fileName();
        if (file.fileName() == QStringLiteral("Guest Star-Duet.mp3"))
            strDuet = file.filePath();
    }
    names.sort();
    EXPECT_EQ(names, QStringList({"Guest Star-Duet.mp3", "Road Band-Finale.mp3", "Road Band-Opening.mp3"}));
    const QString strTags = ProbeTags(strDuet);
    EXPECT_TRUE(strTags.contains("title=Duet")) << qPrintable(strTags);
    EXPECT_TRUE(strTags.contains("artist=Guest Star")) << qPrintable(strTags);
    EXPECT_TRUE(strTags.contains("album=Road Band / Road Album")) << qPrintable(strTags);
}
