// The file search dialog: the match rules, the search thread over a generated folder tree, the
// folder list with its sub-folder walk and its file, the settings, dragging results out and
// dropping files in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTreeWidget>
#include <QUrl>

#include "disc/tools/FileSearch.h"
#include "shell/IniFile.h"
#include "shell/Paths.h"
#include "shell/StaticTables.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorEdit.h"
#include "shell/controls/MyDropTarget.h"
#include "tests/common/TestUtil.h"

namespace {

// Runs the dialog against real files in a folder of its own. The folder chooser and the drag
// source are replaced by hooks that use m_strChosen and m_dragTags, so no system dialog opens and
// a test can steer and inspect both.
class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strFolder = kttest::MakeTempFolder(QStringLiteral("search-%1").arg(++s_nRun));
        m_pIni = std::make_unique<CIniFile>(m_strFolder + QStringLiteral("/KT420Mini.ini"));
        SetAppIniFile(m_pIni.get());
        // This path does not depend on the test's folder, so a list saved by one test would
        // otherwise be loaded by the next dialog.
        QFile::remove(GetDocumentsAppPath(QStringLiteral("History/QuickList.txt")));
    }
    void TearDown() override { SetAppIniFile(nullptr); }

    // Creates missing parent folders first and returns the full path in the form the result list
    // shows, so it can be compared directly. The default content is a single byte.
    QString Make(const QString& strRelative, const QByteArray& bytes = "x")
    {
        const QString strPath = m_strFolder + QLatin1Char('/') + strRelative;
        QDir().mkpath(QFileInfo(strPath).absolutePath());
        EXPECT_TRUE(kttest::WriteAll(strPath, bytes));
        return strPath;
    }
    // The hooks read the fixture's members when they are called, not now. A test can therefore
    // change m_strChosen between two calls of OnAdd, but the dialog must not outlive the fixture.
    std::unique_ptr<CFileSearch> Open()
    {
        auto dlg = std::make_unique<CFileSearch>();
        dlg->m_fnChooseFolder = [this](const QString&) { return m_strChosen; };
        dlg->m_fnSetDragSource = [this](const QString& s) { m_dragTags << s; };
        dlg->show();
        return dlg;
    }
    // Returns the texts in row order, so comparing with a list also checks the order of the rows.
    static QStringList Column(const QTreeWidget* pList, int nColumn)
    {
        QStringList texts;
        for (int i = 0; i < pList->topLevelItemCount(); ++i)
            texts << pList->topLevelItem(i)->text(nColumn);
        return texts;
    }
    // Sets both fields, starts the search and blocks until it ends or 30000 runs out. A failed
    // ASSERT leaves just this helper; the calling test goes on with its own checks.
    static void Search(CFileSearch& dlg, const QString& strFilter, const QString& strText)
    {
        qobject_cast<CColorEdit*>(dlg.Control(CFileSearch::IDC_FILTER))->setText(strFilter);
        qobject_cast<CColorEdit*>(dlg.Control(CFileSearch::IDC_FIND))->setText(strText);
        dlg.OnSearch();
        ASSERT_TRUE(dlg.WaitForSearch(30000));
    }

    QString m_strFolder;
    std::unique_ptr<CIniFile> m_pIni;
    QString m_strChosen;
    QStringList m_dragTags;
    static inline int s_nRun = 0;
};

}  // namespace

TEST(FileSearchRules, MatchesAndFormats)
{
    // The text splits into four pieces, two of them empty, and the empty ones are dropped. An
    // empty pattern would otherwise take part in matching.
    const QStringList patterns = filesearch::ExtensionPatterns(QStringLiteral("*.cdg;*.mp3;;"));
    EXPECT_EQ(patterns, (QStringList{QStringLiteral("*.cdg"), QStringLiteral("*.mp3")}));
    // "*.*" and an empty filter both give an empty list, and an empty list means no restriction,
    // as the two "anything" cases below show.
    EXPECT_TRUE(filesearch::ExtensionPatterns(QStringLiteral("*.*")).isEmpty());
    EXPECT_TRUE(filesearch::ExtensionPatterns(QString()).isEmpty());

    struct Case {
        const char* name;
        QStringList patterns;
        const char* text;
        bool match;
    };
    const QStringList upper{QStringLiteral("*.MP3")};
    // Case handling is uneven on purpose of the contract: Matches lower-cases the file name itself
    // but compares patterns and text as given. "ANYTHING.txt" therefore matches "thing", while
    // "song.cdg" does not match "SONG".
    const Case cases[] = {
        {"Song.MP3", patterns, "", true},       // the file's extension is lower-cased
        {"song.cdg", patterns, "SONG", false},  // the text is lower-cased by the caller
        {"Love Song.cdg", patterns, "song", true},
        {"Love.cdg", patterns, "song", false},
        {"song.wav", patterns, "", false},
        {"noext", patterns, "", false},
        {"song.mp3", upper, "", false},  // patterns compare as typed
        {"anything.txt", {}, "", true},
        {"ANYTHING.txt", {}, "thing", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filesearch::Matches(QString::fromLatin1(c.name), c.patterns, QString::fromLatin1(c.text)), c.match)
            << c.name;

    // From 1 KB up, sizes show three significant digits and are cut, not rounded. 10 * 1024 + 1000
    // is 11240 bytes, or 10.97 KB, and shows as "10.9 KB"; 1258291 bytes is just under 1.2 MB and
    // shows as "1.19 MB".
    const std::pair<qint64, const char*> sizes[] = {
        {0, "0 bytes"},           {1023, "1023 bytes"},          {1024, "1.00 KB"},
        {1536, "1.50 KB"},        {10 * 1024 + 1000, "10.9 KB"}, {123 * 1024, "123 KB"},
        {1024 * 1024, "1.00 MB"}, {1258291, "1.19 MB"},          {qint64(5) << 30, "5.00 GB"},
    };
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(filesearch::FormatByteSize(bytes), QString::fromLatin1(text)) << bytes;

    // 1 May appears as "01-05", so the day comes first, and 15:07 turns into 03:07 PM. An invalid
    // time gives an empty text instead of a made-up date.
    const QDateTime when(QDate(2024, 5, 1), QTime(15, 7), Qt::LocalTime);
    EXPECT_EQ(filesearch::FormatModified(when), QStringLiteral("01-05-2024 03:07 PM"));
    EXPECT_TRUE(filesearch::FormatModified(QDateTime()).isEmpty());
}

TEST_F(FileSearchTest, SearchesTheListedFoldersOnly)
{
    Make(QStringLiteral("songs/a.mp3"), QByteArray(2048, 'a'));
    Make(QStringLiteral("songs/a.cdg"));
    Make(QStringLiteral("songs/notes.txt"));
    // The upper-case extension must still be found by "*.mp3". The file in songs/deep must not be,
    // since that folder is never added to the list.
    Make(QStringLiteral("songs/Love Song.MP3"));
    Make(QStringLiteral("songs/deep/b.mp3"));
    Make(QStringLiteral("other/c.cdg"));
    auto dlg = Open();
    m_strChosen = m_strFolder + QStringLiteral("/songs");
    dlg->OnAdd();
    m_strChosen = m_strFolder + QStringLiteral("/other");
    dlg->OnAdd();
    dlg->AddFolderRow(m_strFolder + QStringLiteral("/missing"));  // adds nothing, no failure

    Search(*dlg, QStringLiteral("*.cdg;*.mp3"), QString());
    // The names are sorted because the test does not rely on the order in which files are found.
    // The default sort is case-sensitive, which puts "Love Song.MP3" ahead of "a.cdg".
    QStringList names = Column(dlg->ResultList(), 0);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Love Song.MP3"), QStringLiteral("a.cdg"), QStringLiteral("a.mp3"),
                                  QStringLiteral("c.cdg")}));
    const int nRow = Column(dlg->ResultList(), 0).indexOf(QStringLiteral("a.mp3"));
    QTreeWidgetItem* pRow = dlg->ResultList()->topLevelItem(nRow);
    EXPECT_EQ(pRow->text(1), m_strFolder + QStringLiteral("/songs/a.mp3"));
    EXPECT_EQ(pRow->text(2), QStringLiteral("2.00 KB"));
    // The modified time depends on when the test runs, so the check stops at the cell being
    // filled.
    EXPECT_FALSE(pRow->text(3).isEmpty());

    // A new search replaces the results.
    Search(*dlg, QString(), QStringLiteral("SONG"));
    // The dialog lower-cases the typed "SONG" before matching. The folder is called "songs" too,
    // yet a.mp3 is not listed, so the text is compared with the file name and not with the path.
    EXPECT_EQ(Column(dlg->ResultList(), 0), QStringList{QStringLiteral("Love Song.MP3")});
    Search(*dlg, QStringLiteral("*.*"), QStringLiteral("notes"));
    EXPECT_EQ(Column(dlg->ResultList(), 0), QStringList{QStringLiteral("notes.txt")});
}

TEST_F(FileSearchTest, ANewSearchStopsTheOneBeforeAndClosingWaits)
{
    // Names run from f000 to f399, enough files for the first search to have hits under way when
    // the second one starts.
    for (int i = 0; i < 400; ++i)
        Make(QStringLiteral("many/f%1.mp3").arg(i, 3, 10, QLatin1Char('0')));
    // This name has no "f" and is the one file ending in .cdg, so the two searches have no result
    // in common.
    Make(QStringLiteral("many/zzz.cdg"));
    auto dlg = Open();
    m_strChosen = m_strFolder + QStringLiteral("/many");
    dlg->OnAdd();
    qobject_cast<CColorEdit*>(dlg->Control(CFileSearch::IDC_FIND))->setText(QStringLiteral("f"));
    // Started without waiting, unlike the helper, so that the next search has to interrupt it.
    dlg->OnSearch();
    // Hits of the first search that are still queued must not reach the second one's list.
    Search(*dlg, QStringLiteral("*.cdg"), QString());
    // Delivers whatever is still in the event queue. Without this a late hit from the first search
    // could arrive after the check and go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(Column(dlg->ResultList(), 0), QStringList{QStringLiteral("zzz.cdg")});

    // Closing while a search runs stops it; nothing reaches a gone dialog.
    qobject_cast<CColorEdit*>(dlg->Control(CFileSearch::IDC_FILTER))->setText(QString());
    dlg->OnSearch();
    // Destroys the dialog right after the search was started, so its destructor has to deal with a
    // running thread. The events are then processed to deliver anything posted to it.
    dlg.reset();
    QApplication::processEvents();
    // There is no value left to compare; the test passes by getting here without a crash or a
    // hang.
    SUCCEED();
}

TEST_F(FileSearchTest, AddWithSubfoldersWalksInOrder)
{
    for (const char* sub : {"Songs/A/A1", "Songs/A/A2", "Songs/B/B1/deep", ".hidden/x"})
        QDir().mkpath(m_strFolder + QLatin1Char('/') + QString::fromLatin1(sub));
    Make(QStringLiteral("Songs/B/juke.txt"), "12345678");
    // The link points back at the folder being walked. Following it would never end, and the
    // expected list has no row for it.
    QFile::link(m_strFolder + QStringLiteral("/Songs"), m_strFolder + QStringLiteral("/Songs/A/loop"));
    auto dlg = Open();
    qobject_cast<CAdvCheckBox*>(dlg->Control(CFileSearch::IDC_SUBFOLDERS))->SetState(1);
    m_strChosen = m_strFolder + QStringLiteral("/Songs");
    dlg->OnAdd();
    const QString r = m_strChosen;
    // The direct children of a folder are listed together before the walk goes deeper: A and B
    // come before A/A1. A plain depth-first walk would put A/A1 and A/A2 ahead of B.
    EXPECT_EQ(dlg->FolderRows(), (QStringList{r, r + QStringLiteral("/A"), r + QStringLiteral("/B"),
                                              r + QStringLiteral("/A/A1"), r + QStringLiteral("/A/A2"),
                                              r + QStringLiteral("/B/B1"), r + QStringLiteral("/B/B1/deep")}));
    // Row 2 is Songs/B, the folder that holds a juke.txt; the second column names that file and
    // stays empty for Songs/A.
    EXPECT_EQ(Column(dlg->FolderList(), 1).value(2), QStringLiteral("juke.txt"));
    EXPECT_TRUE(Column(dlg->FolderList(), 1).value(1).isEmpty());
    EXPECT_EQ(dlg->m_strFolderPath, r);

    // Cancelled chooser: nothing added.
    m_strChosen.clear();
    dlg->OnAdd();
    EXPECT_EQ(dlg->FolderRows().size(), 7);
}

TEST_F(FileSearchTest, DeleteClearAndTheQuickListFile)
{
    {
        auto dlg = Open();
        for (int i = 1; i <= 5; ++i)
            dlg->AddFolderRow(QStringLiteral("/songs/%1").arg(i));
        // Two rows that are not neighbours are selected. Removing row 1 moves row 3 up to 2, so a
        // deletion that kept using the old numbers would take the wrong row.
        dlg->FolderList()->topLevelItem(1)->setSelected(true);
        dlg->FolderList()->topLevelItem(3)->setSelected(true);
        dlg->OnDelete();
        EXPECT_EQ(dlg->FolderRows(),
                  (QStringList{QStringLiteral("/songs/1"), QStringLiteral("/songs/3"), QStringLiteral("/songs/5")}));
        dlg->AddFolderRow(QString());  // an empty row is not written
        qobject_cast<CColorEdit*>(dlg->Control(CFileSearch::IDC_FILTER))->setText(QStringLiteral("*.mp3"));
        qobject_cast<CColorEdit*>(dlg->Control(CFileSearch::IDC_FIND))->setText(QStringLiteral("love"));
        dlg->accept();
    }
    const QByteArray bytes = kttest::ReadAll(GetDocumentsAppPath(QStringLiteral("History/QuickList.txt")));
    // The file is UTF-16 little-endian with a byte order mark. A line is the folder, a bar, the
    // second column and CR LF: "/songs/1|" plus two is 11 units, so three lines are 33 units or 66
    // bytes. A line for the empty row would break the match.
    const QByteArray expected = QByteArray("\xFF\xFE", 2) +
                                QByteArray(reinterpret_cast<const char*>(u"/songs/1|\r\n/songs/3|\r\n/songs/5|\r\n"),
                                           2 * 33);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(m_pIni->ReadString(QStringLiteral("FileSearch"), QStringLiteral("strEditFilter")),
              QStringLiteral("*.mp3"));
    EXPECT_EQ(m_pIni->ReadString(QStringLiteral("FileSearch"), QStringLiteral("strEditFind")), QStringLiteral("love"));
    EXPECT_EQ(m_pIni->ReadString(QStringLiteral("FileSearch"), QStringLiteral("nOptonPos")), QStringLiteral("0"));

    // Read back: a UTF-8 file with trailing blanks and blank lines, and the stored texts.
    ASSERT_TRUE(kttest::WriteAll(GetDocumentsAppPath(QStringLiteral("History/QuickList.txt")),
                                 "\xEF\xBB\xBF/a|juke.txt  \r\n\r\n   \r\n/b|\r\n/c"));
    auto dlg = Open();
    // The reader recognises the UTF-8 mark although the dialog writes UTF-16. It trims blanks at
    // the end of a line, skips blank lines, and accepts "/c" without a bar or a line end.
    EXPECT_EQ(dlg->FolderRows(), (QStringList{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));
    EXPECT_EQ(Column(dlg->FolderList(), 1), (QStringList{QStringLiteral("juke.txt"), QString(), QString()}));
    // This text was typed into the first dialog and comes back through the settings file, which
    // its OK wrote.
    EXPECT_EQ(qobject_cast<CColorEdit*>(dlg->Control(CFileSearch::IDC_FIND))->text(), QStringLiteral("love"));
    dlg->OnClear();
    EXPECT_TRUE(dlg->FolderRows().isEmpty());
}

TEST_F(FileSearchTest, DraggingResultsOut)
{
    const QString a = Make(QStringLiteral("d/a.mp3"));
    const QString b = Make(QStringLiteral("d/b.mp3"));
    const QString c = Make(QStringLiteral("d/c.mp3"));
    auto dlg = Open();
    m_strChosen = m_strFolder + QStringLiteral("/d");
    dlg->OnAdd();
    Search(*dlg, QStringLiteral("*.mp3"), QString());
    ASSERT_EQ(dlg->ResultList()->topLevelItemCount(), 3);
    // Puts a, b and c in rows 0, 1 and 2 whatever order the search found them in; the row numbers
    // used below rely on that.
    dlg->ResultList()->sortItems(0, Qt::AscendingOrder);
    dlg->ResultList()->topLevelItem(0)->setSelected(true);
    dlg->ResultList()->topLevelItem(2)->setSelected(true);
    const std::vector<int> rows = dlg->SelectedResultRows();
    ASSERT_EQ(rows, (std::vector<int>{0, 2}));

    // The caller owns the returned data. No real drag takes it over here, so the smart pointer has
    // to free it.
    std::unique_ptr<QMimeData> pData(dlg->MakeDragData(rows));
    EXPECT_EQ(pData->urls(), (QList<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(c)}));
    EXPECT_EQ(pData->data(tables::MultiFilerMimeType()), QByteArray(1, '\0'));
    // The tag is padded with blanks to 16 characters, 11 letters and 5 blanks. Building the drag
    // data is what sets it.
    EXPECT_EQ(m_dragTags, QStringList{QStringLiteral("CFileSearch     ")});
    // The program's own marker: the dialog does not take its own rows back.
    EXPECT_FALSE(CMyDropTarget::Accepts(pData.get()));

    // No effect reported: only rows whose file has gone are removed.
    QFile::remove(c);
    // The files of rows 0 and 2 were dragged. a.mp3 still exists and keeps its row; c.mp3 was
    // deleted just above, so its row goes.
    dlg->FinishDrag(Qt::IgnoreAction, rows);
    EXPECT_EQ(Column(dlg->ResultList(), 0), (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")}));
    // Finishing the drag resets the tag to an empty text, so a later drop is not taken for one
    // from this dialog.
    EXPECT_EQ(m_dragTags.last(), QString());
    // A copy removes the dragged rows.
    dlg->FinishDrag(Qt::CopyAction, {1});
    EXPECT_EQ(Column(dlg->ResultList(), 0), QStringList{QStringLiteral("a.mp3")});
    // A copy takes the row out of the list but leaves the file on disk.
    EXPECT_TRUE(QFileInfo::exists(b));
}

TEST_F(FileSearchTest, DroppingFilesIn)
{
    const QString a = Make(QStringLiteral("drop/a.wav"), QByteArray(100, 'a'));
    const QString b = Make(QStringLiteral("drop/b.mp3"));
    auto dlg = Open();
    QMimeData data;
    // Five addresses with one repeated file, one path that does not exist and one that is not
    // local. Three rows are expected from them.
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b), QUrl::fromLocalFile(a),
                  QUrl::fromLocalFile(m_strFolder + QStringLiteral("/drop/gone.mp3")),
                  QUrl(QStringLiteral("https://example.com/x.mp3"))});
    ASSERT_TRUE(CMyDropTarget::Accepts(&data));

    // sendEvent delivers directly and does not take ownership, so these events can live on the
    // stack and their accepted state can be read right afterwards.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dlg.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dlg.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    const QString gone = m_strFolder + QStringLiteral("/drop/gone.mp3");
    // The repeated file and the web address are dropped, but the missing file still gets a row,
    // just without a size.
    EXPECT_EQ(Column(dlg->ResultList(), 1), (QStringList{a, b, gone}));
    EXPECT_EQ(Column(dlg->ResultList(), 2).value(0), QStringLiteral("100 bytes"));
    EXPECT_EQ(Column(dlg->ResultList(), 2).value(2), QString()) << "nothing there to measure";
    // The same files again: nothing new.
    QDropEvent again(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dlg.get(), &again);
    EXPECT_EQ(dlg->ResultList()->topLevelItemCount(), 3);

    QMimeData own;
    own.setUrls({QUrl::fromLocalFile(a)});
    // The address is the same local file that was accepted above; the extra marker alone makes the
    // dialog refuse it.
    own.setData(tables::MultiFilerMimeType(), QByteArray(1, '\0'));
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &own, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dlg.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}
