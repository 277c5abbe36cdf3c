// The song index is written beside the window: while it is being written the window answers, its
// library rows are drawn and typed numbers find their songs; once it is written the touch lists hear
// of it and its files hold every song of the library.
#include "assembled/AssembledPlayer.h"
#include "assembled/RemoteRoad.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidgetItem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "browser/tree/DirTreeView.h"
#include "browser/views/DirectoryTree.h"
#include "library/hosts/ServerView.h"
#include "lists/ItemLine.h"
#include "lists/RevListView.h"
#include "screen/d3d/DrawScreen.h"
#include "shell/Paths.h"
#include "common/TestUtil.h"
#include "shell/SongListTextFile.h"

using namespace assembled;

namespace {

constexpr int kSongs = 3000;

SongListRecord Song(int n)
{
    SongListRecord r;
    r.strIndex = QString::asprintf("%06d", n);
    r.strTitle = QStringLiteral("Title %1").arg(n);
    r.strArtist = QStringLiteral("Artist %1").arg(n % 13);
    r.strFileName = QString::asprintf("%06d.mp3;%06d.cdg", n, n);
    r.strFolder = QStringLiteral("D:\\Karaoke\\Songs");
    r.strAlbum = QStringLiteral("Album %1").arg(n % 40);
    r.nDuration = 100 + n % 90;
    r.strLanguage = QStringLiteral("eng");
    return r;
}

QString ScreenDescription(CMainFrame* pFrame)
{
    QAccessibleInterface* p = QAccessible::queryAccessibleInterface(pFrame->GetDrawScreen());
    return p ? p->text(QAccessible::Description) : QString();
}

// A named pipe put where the build writes its first record file: the build waits at that file until
// the pipe is read, which the test does when it has seen the window at work (or, should the window
// itself wait for the build, a reader of its own does after msHold, so the run fails instead of
// hanging).
class HeldRecordFile {
public:
    HeldRecordFile(const QString& strPath, int msHold) : m_path(QFile::encodeName(strPath))
    {
        ::unlink(m_path.constData());
        m_bMade = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_bMade)
            m_reader = std::thread([this, msHold] {
                {
                    std::unique_lock lock(m_mutex);
                    m_cv.wait_for(lock, std::chrono::milliseconds(msHold), [this] { return m_bRelease; });
                }
                Read();
            });
    }
    ~HeldRecordFile() { Release(); }
    bool IsMade() const { return m_bMade; }
    // Lets the build go on; the bytes it wrote into the file once it closed it.
    QByteArray Release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bRelease = true;
        }
        m_cv.notify_all();
        if (m_reader.joinable())
            m_reader.join();
        return m_bytes;
    }

private:
    void Read()
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        QElapsedTimer t;
        t.start();
        bool bWriter = false;
        char buf[65536];
        while (t.elapsed() < kttest::WaitLimitMs(60000)) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                m_bytes.append(buf, n);
                bWriter = true;
            } else if (n == 0 && bWriter) {
                break;  // the build closed the file
            } else {
                QThread::msleep(5);
            }
        }
        ::close(fd);
    }

    QByteArray m_path;
    bool m_bMade = false;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bRelease = false;
    std::thread m_reader;
    QByteArray m_bytes;
};

// Lines of the run's log (one log for every run of this process) that hold the text.
int CountInLog(const QByteArray& text)
{
    return static_cast<int>(RunLog().count(text));
}

}  // namespace

TEST_F(PlayerFixture, TheWindowAndItsLibraryRowsServeWhileTheSongIndexIsWrittenAndTheIndexHoldsEverySong)
{
    // The library of the last run: a few songs.
    QStringList few;
    for (int n = 1; n <= 5; ++n)
        few << FormatItemInfoLine(Song(n + 500));
    const QString strFirst = Folder("Library") + "/Few.txt";
    ASSERT_TRUE(SaveListFileLines(strFirst, TRUE, 0, few));
    SetIni("ListLoadFile", "CServerView", strFirst);
    QStringList lines;
    for (int n = 1; n <= kSongs; ++n)
        lines << FormatItemInfoLine(Song(n));
    const QString strList = Folder("Library") + "/Library.txt";
    ASSERT_TRUE(SaveListFileLines(strList, TRUE, 0, lines));

    const int nBuilt = CountInLog("Song index :");
    ASSERT_TRUE(StartPlayer());
    CMainFrame* pFrame = Frame();
    ASSERT_TRUE(RunUntil([&] { return CountInLog("Song index :") == nBuilt + 1; }, 30000));

    // A click on "My Server" shows the library.
    CDirTreeView* pSources = pFrame->GetDirectoryTree()->Tree();
    QTreeWidgetItem* pServer = pSources->FindTopLevel(QStringLiteral("My Server"));
    ASSERT_NE(pServer, nullptr);
    pSources->scrollToItem(pServer);
    QTest::mouseClick(pSources->viewport(), Qt::LeftButton, {}, pSources->visualItemRect(pServer).center());
    CServerView* pView = pFrame->GetServerView();
    CRevListView* pRows = pView->GetList();
    ASSERT_TRUE(RunUntil([&] { return pRows->isVisible(); }, 10000));

    // The large library is loaded with its "Load" button; its index is held at the record file.
    HeldRecordFile held(GetSystemDriveAppPath("Temp/qtrakinfo.dat"), kttest::WaitLimitMs(30000));
    ASSERT_TRUE(held.IsMade());
    QPushButton* pLoad = nullptr;
    for (QPushButton* p : pView->findChildren<QPushButton*>())
        if (p->text() == QLatin1String("Load"))
            pLoad = p;
    ASSERT_NE(pLoad, nullptr);
    DriveModal([&] { QTest::mouseClick(pLoad, Qt::LeftButton); },
               [&](QWidget* pDialog) { TypeIntoFileDialog(pDialog, Folder("Library"), "Library.txt", "Library.txt"); });

    // The window draws the new rows and a typed number finds its song while the index is written.
    QAccessibleInterface* pTable = QAccessible::queryAccessibleInterface(pRows);
    ASSERT_TRUE(pTable && pTable->tableInterface());
    const auto titleOfFirstRow = [&] {
        QAccessibleInterface* pCell = pTable->tableInterface()->cellAt(0, itemlist::FIELD_TITLE);
        return pCell ? pCell->text(QAccessible::Name) : QString();
    };
    EXPECT_TRUE(RunUntil([&] { return titleOfFirstRow() == QLatin1String("Title 1"); }, 10000))
        << qPrintable(titleOfFirstRow());
    EXPECT_FALSE(pTable->tableInterface()->cellAt(0, itemlist::FIELD_TITLE)->rect().isEmpty());
    Type("2999");
    EXPECT_TRUE(RunUntil([&] { return ScreenDescription(pFrame).contains(QStringLiteral("Title 2999")); }))
        << qPrintable(ScreenDescription(pFrame));
    Press(Qt::Key_F2);  // Stop drops the number
    EXPECT_EQ(CountInLog("Song index :"), nBuilt + 1) << "the index is held all along";

    // Let go, the build ends and says where the songbook is.
    const QByteArray record = held.Release();
    ASSERT_TRUE(RunUntil([&] { return CountInLog("Song index :") == nBuilt + 2; }, 30000));

    // Every song in the index, the songbook and the record files, in list order.
    QFile indexFile(GetSystemDriveAppPath("index/qtrakplaylist.txt"));
    ASSERT_TRUE(indexFile.open(QIODevice::ReadOnly));
    const QStringList index = FileText(indexFile.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(index.size(), kSongs);
    QFile book(GetSystemDriveAppPath("index/songbook.dat"));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    const QList<QByteArray> bookLines = book.readAll().split('\n');
    ASSERT_GE(bookLines.size(), kSongs);
    QFile history(GetSystemDriveAppPath("History/qtrakinfo.dat"));
    ASSERT_TRUE(history.open(QIODevice::ReadOnly));
    const QByteArray kept = history.readAll();
    ASSERT_EQ(kept.size(), 8 + qsizetype{kSongs} * CSongIndexBuilder::kQtrakRecord);
    EXPECT_EQ(record, kept) << "the work copy and the kept copy are the same bytes";
    for (int n = 1; n <= kSongs; ++n) {
        const SongListRecord r = Song(n);
        // The list file's record line in its file-name-only form.
        ASSERT_EQ(index[n - 1], FormatItemInfoLine(r, -1)) << n;
        ASSERT_EQ(bookLines[n - 1], QStringLiteral("eng|%1|%2|%3|").arg(n).arg(r.strTitle, r.strArtist).toUtf8()) << n;
        DWORD dwNumber = 0;
        std::memcpy(&dwNumber, kept.constData() + 8 + (n - 1) * CSongIndexBuilder::kQtrakRecord, 4);
        ASSERT_EQ(dwNumber, static_cast<DWORD>(n));
    }

    // And a number typed now finds its song as well.
    Type("17");
    EXPECT_TRUE(RunUntil([&] { return ScreenDescription(pFrame).contains(QStringLiteral("Title 17")); }))
        << qPrintable(ScreenDescription(pFrame));
    EXPECT_EQ(StopPlayer(), 0);
}
