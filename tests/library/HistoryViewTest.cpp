/*
 * Drives the history view as a user would, through buttons, header clicks, commands, drags and
 * painting, and checks the list behind it. FakeFrame takes the place of the main frame and keeps
 * settings, pasted lines and drag data in memory, so a test can read what the view sent out and
 * choose what it gets back. The fixture removes the default history file and creates a fresh view
 * for each case; a case then calls OnInitialUpdate before using the list. Error messages and the
 * file choice go through replaceable functions, so no dialog has to be answered.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <map>

#include "common/TestUtil.h"
#include "library/history/HistoryFile.h"
#include "library/history/HistoryView.h"
#include "lists/RevListView.h"
#include "shell/Paths.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/ColorButton.h"

namespace {

// Profile entries are kept under "section/key", for example "CSqlListView/strLoadFile". The tests
// fill and read the map directly with the same spelling.
struct FakeFrame : CListFrameServices {
    std::map<QString, QString> profile;
    std::vector<std::pair<int, QStringList>> pasted;
    QString dragText;
    std::vector<_ITEMINFO> dragItems;
    QString GetProfileString(const QString& s, const QString& k) const override
    {
        auto it = profile.find(s + QLatin1Char('/') + k);
        // A key that was never written gives a null QString, and the lookup uses find so that
        // reading does not add an entry.
        return it == profile.end() ? QString() : it->second;
    }
    void WriteProfileString(const QString& s, const QString& k, const QString& v) override
    {
        profile[s + QLatin1Char('/') + k] = v;
    }
    void PasteIntoList(int nListId, const QStringList& lines) override { pasted.emplace_back(nListId, lines); }
    void SetDragSource(const QString& text, const std::vector<_ITEMINFO>& items) override
    {
        // An empty text leaves the previous drag text and items in place, so a test can still
        // inspect the last drag after the source has been cleared.
        if (!text.isEmpty()) {
            dragText = text;
            dragItems = items;
        }
    }
    std::vector<_ITEMINFO> GetDragItems() const override { return dragItems; }
    QString GetDragSourceText() const override { return dragText; }
    void CollectMediaFiles(const QString&, QStringList&) const override {}
};

// Writes the byte order mark and then each UTF-16 unit low byte first: 'A' (0x0041) becomes 41 00.
// Characters outside the basic plane come out as two units, as UTF-16 requires.
QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

class HistoryViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_strFolder = kttest::MakeTempFolder(QStringLiteral("hview"));
        // Every case starts without a history of earlier cases.
        QFile::remove(NativePath(CHistoryList::DefaultFilePath()));
        m_frame.profile["CSqlListView/strLoadFile"] = QString();
        m_pView = std::make_unique<CHistoryView>(&m_frame);
        // Collects the messages in m_errors, so that the cases can compare their texts and number.
        m_pView->GetListView()->m_fnErrorBox = [this](const QString& s) { m_errors << s; };
        // The geometry checks count from this size: 800 wide, 400 high.
        m_pView->resize(800, 400);
    }
    QString m_strFolder;
    FakeFrame m_frame;
    // Declared after m_frame and therefore destroyed before it, which keeps the frame pointer held
    // by the view valid for the view's whole life.
    std::unique_ptr<CHistoryView> m_pView;
    QStringList m_errors;
};

TEST_F(HistoryViewTest, FirstShowCreatesTheHistoryFileAndButtonsFollowRows)
{
    m_pView->OnInitialUpdate();
    const QString path = CHistoryList::DefaultFilePath();
    ASSERT_TRUE(QFileInfo::exists(NativePath(path)));
    EXPECT_EQ(m_pView->GetListView()->List().GetFilePath(), path);
    EXPECT_EQ(GetListFileHeaderType(path), "History");
    // Without rows there is nothing to clear or to append to a file, so New and Append are
    // disabled while Load stays available. The checks after the first song and after OnNew follow
    // the same rule.
    EXPECT_FALSE(m_pView->GetButton(CHistoryView::IDC_NEW)->isEnabled());
    EXPECT_FALSE(m_pView->GetButton(CHistoryView::IDC_APPEND)->isEnabled());
    EXPECT_TRUE(m_pView->GetButton(CHistoryView::IDC_LOAD)->isEnabled());
    EXPECT_EQ(CSqlListView::GetInstance(), m_pView->GetListView());

    m_pView->GetListView()->AppendPlayedSong(
        QStringLiteral("Anna|Song|Band|a.mp3|D:\\Songs\\|Album|[0,1,2,0,0,0,0,0,200](memo)|3-Pop-1999|lang=eng"));
    EXPECT_EQ(m_pView->GetListView()->model()->rowCount(), 1);
    EXPECT_TRUE(m_pView->GetButton(CHistoryView::IDC_NEW)->isEnabled());
    EXPECT_TRUE(m_pView->GetButton(CHistoryView::IDC_APPEND)->isEnabled());
    m_pView->show();
    // QRect::right() is left + width - 1, so a button ending 2 pixels before the edge reports 797.
    // Three buttons at steps of 52 put New's left edge at 798 - 156 = 642. The list takes what is
    // left below the 28 pixel button strip.
    EXPECT_EQ(m_pView->GetButton(CHistoryView::IDC_APPEND)->geometry().right(), 800 - 3);
    EXPECT_EQ(m_pView->GetButton(CHistoryView::IDC_NEW)->geometry().left(), 800 - 2 - 3 * 52);
    EXPECT_EQ(m_pView->GetListView()->geometry(), QRect(0, 28, 800, 400 - 28));

    m_pView->OnNew();
    EXPECT_EQ(m_pView->GetListView()->List().GetItemCount(), 0);
    EXPECT_FALSE(m_pView->GetButton(CHistoryView::IDC_NEW)->isEnabled());

    m_pView->GetListView()->SaveSettings();
    // The path is saved even after the rows were cleared, and a list without grouping is stored as
    // group column -1.
    EXPECT_EQ(m_frame.profile["CSqlListView/strLoadFile"], path);
    EXPECT_EQ(m_frame.profile["CSqlListView/nGroupByColumn"], "-1");
}

TEST_F(HistoryViewTest, LoadAndAppendCheckTheHeaderType)
{
    m_pView->OnInitialUpdate();
    CSqlListView* pList = m_pView->GetListView();
    pList->AppendPlayedSong(QStringLiteral("Anna|Mine|Band|a.mp3|D:\\Songs\\|||"));
    const QString ownPath = pList->List().GetFilePath();

    const QString playlist = m_strFolder + QStringLiteral("/list.txt");
    // A well-formed file of another list type: the encoding is right, but the header names a
    // playlist. Load and append must both refuse it, with one error each, and leave the list's
    // single row in place.
    ASSERT_TRUE(
        kttest::WriteAll(playlist, Utf16Le(QStringLiteral(";header : playlist, format(|) : index\r\n;\r\n1|a|b\r\n"))));
    EXPECT_FALSE(m_pView->LoadFile(playlist));
    EXPECT_FALSE(m_pView->AppendToFile(playlist));
    EXPECT_EQ(m_errors,
              (QStringList{"History : Invalid ZEMO Unicode *.txt file", "History : Invalid ZEMO Unicode *.txt file"}));
    EXPECT_EQ(pList->List().GetItemCount(), 1);

    const QString other = m_strFolder + QStringLiteral("/old.txt");
    ASSERT_TRUE(kttest::WriteAll(
        other,
        Utf16Le(
            QString::fromUtf16(historyfile::kHeaderLine) +
            QStringLiteral(
                "\r\n;\r\n2020-01-01|10:00:00|B|Old1|R||o.mp3|D:\\o\\||0--0|\r\n2020-01-01|11:00:00|C|Old2|R||p.mp3|D:\\o\\||0--0|\r\n"))));
    // Takes the place of the file dialog for both OnLoad and OnAppend. It captures the local path
    // by reference, so it may be called only while this test body runs.
    m_pView->m_fnChooseFile = [&](bool, const QString&) { return other; };
    m_pView->OnLoad();
    // Loading replaces the list's contents: the song "Mine" is gone and the two songs of the file
    // remain.
    ASSERT_EQ(pList->List().GetItemCount(), 2);
    EXPECT_EQ(pList->List().GetRowText(0, 4), "Old1");
    EXPECT_EQ(pList->List().GetFilePath(), ownPath);  // played songs still go to the list's own file

    m_pView->OnAppend();
    CHistoryList back;
    back.LoadHistoryFile(other);
    // OnAppend adds the list's two rows to the same file they were loaded from, after the two it
    // already has, which gives 2 + 2 = 4.
    EXPECT_EQ(back.GetItemCount(), 4);
}

TEST_F(HistoryViewTest, HeaderClickShowsTheTreeAndIndexHidesIt)
{
    m_pView->OnInitialUpdate();
    CSqlListView* pList = m_pView->GetListView();
    for (const char* t : {"A", "B", "A"})
        pList->AppendPlayedSong(QStringLiteral("X|%1|R|f.mp3|D:\\s\\|||").arg(QLatin1String(t)));
    // Emitting the header's signal takes the same path as a mouse click. Titles A, B, A become two
    // group rows, and column 0, which holds the tree, gets its width.
    emit pList->horizontalHeader()->sectionClicked(4);
    EXPECT_EQ(pList->model()->rowCount(), 2);
    EXPECT_EQ(pList->columnWidth(0), 200);
    EXPECT_EQ(pList->model()->index(0, 0).data().toString(), "(2) A");
    emit pList->horizontalHeader()->sectionClicked(10);  // Ctrl&Memo does not sort
    EXPECT_EQ(pList->List().GetSortColumn(), 4);
    emit pList->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(pList->model()->rowCount(), 3);
    // Without a tree, column 0 is folded to width 0 and the three songs are visible rows again.
    EXPECT_EQ(pList->columnWidth(0), 0);
}

TEST_F(HistoryViewTest, SendToListsAndDragCarrySongLinesAndFiles)
{
    m_pView->OnInitialUpdate();
    CSqlListView* pList = m_pView->GetListView();
    // The file field names two files separated by ';', both in the folder of the next field. The
    // second number in the brackets is the pitch, checked below as 2.
    pList->AppendPlayedSong(
        QStringLiteral("Anna|Song|Band|a.mp3;a.cdg|/srv/k/|Album|[0,2,0,0,0,0,0,0,200](memo)|3-Pop-1999|lang=eng"));
    pList->selectRow(0);
    ASSERT_TRUE(pList->OnCommand(ID_HISTORY_TO_QUEUE));
    ASSERT_EQ(m_frame.pasted.size(), 1u);
    EXPECT_EQ(m_frame.pasted[0].first, 10);
    ASSERT_EQ(m_frame.pasted[0].second.size(), 1);
    const QString line = m_frame.pasted[0].second[0];
    EXPECT_TRUE(line.contains(QStringLiteral("|Song|Band|"))) << qPrintable(line);
    EXPECT_TRUE(line.contains(QStringLiteral("(memo)"))) << qPrintable(line);

    // Besides returning the mime data, MakeMimeData passes the drag text and the row copies to the
    // frame through SetDragSource. The file field's two names become two URLs, while the drag text
    // names just the mp3. The list's name in that text is padded to 16 characters before the ';'.
    std::unique_ptr<QMimeData> pData(pList->MakeMimeData(pList->SelectedItems()));
    const QList<QUrl> urls = pData->urls();
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(urls[0].toLocalFile(), "/srv/k/a.cdg");
    EXPECT_EQ(urls[1].toLocalFile(), "/srv/k/a.mp3");
    EXPECT_TRUE(pData->hasFormat(QString::fromLatin1(kListItemsMimeType)));
    EXPECT_TRUE(m_frame.dragText.startsWith(QStringLiteral("CSqlListView    ;/srv/k/a.mp3|Song|Band|Album|")));
    ASSERT_EQ(m_frame.dragItems.size(), 1u);
    EXPECT_EQ(itemlist::GetSetting(m_frame.dragItems[0], SET_PITCH), 2);

    // A drag from this list adds nothing; rows of another list are added as copies, folders are not.
    EXPECT_EQ(pList->DropData(pData.get(), true), 0);
    _ITEMINFO song{};
    itemlist::SetText(song.szTitle, QStringLiteral("Dropped"));
    _ITEMINFO folder{};
    folder.dwAttributes = 0x10;
    // DropData takes the rows from the frame's drag items, not from the mime data, so replacing
    // them here decides what is dropped. The folder is recognised by its attribute bit and
    // skipped, so one row is added and numbered 000002.
    m_frame.dragItems = {song, folder};
    EXPECT_EQ(pList->DropData(pData.get(), false), 1);
    ASSERT_EQ(pList->List().GetItemCount(), 2);
    EXPECT_EQ(pList->List().GetRowText(1, 4), "Dropped");
    EXPECT_EQ(pList->List().GetRowText(1, 1), "000002");
}

TEST_F(HistoryViewTest, RowsArePaintedInBands)
{
    m_pView->OnInitialUpdate();
    CSqlListView* pList = m_pView->GetListView();
    pList->AppendPlayedSong(QStringLiteral("A|One|R|f.mp3|D:\\s\\|||"));
    pList->AppendPlayedSong(QStringLiteral("B|Two|R|f.mp3|D:\\s\\|||"));
    m_pView->show();
    const QImage img = pList->viewport()->grab().toImage();
    // The last column's right end, or the view's where the columns reach past it.
    const int x = std::min(pList->columnViewportPosition(11) + pList->columnWidth(11), img.width()) - 3;
    // Samples 2 pixels below each row's top and 3 pixels inside the right end, a spot that cell
    // text is unlikely to cover, so the colour read is the row's background.
    const QColor even = img.pixelColor(x, pList->rowViewportPosition(0) + 2);
    const QColor odd = img.pixelColor(x, pList->rowViewportPosition(1) + 2);
    EXPECT_EQ(even, QColor(0x2D, 0x2D, 0x30));
    EXPECT_EQ(odd, QColor(0x25, 0x25, 0x26));
}

}  // namespace
