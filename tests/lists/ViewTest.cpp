// The list view under the offscreen platform: colours, header layout, column menu, edits, messages.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "shell/controls/ColorHeaderCtrl.h"
#include "lists/HeaderLayout.h"
#include "lists/ItemLine.h"
#include "lists/ListColors.h"
#include "lists/RevListView.h"
#include "ListTestUtil.h"
#include "common/TestUtil.h"
#include "shell/Paths.h"

using namespace itemlist;
using listtest::Song;

namespace {

QColor Color(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

std::unique_ptr<CRevListView> MakeView(int nListId, listtest::FakeFrame* pFrame, int nRows)
{
    auto view = std::make_unique<CRevListView>(nListId, pFrame);
    view->resize(700, 300);
    view->OnInitialUpdate();
    for (int i = 0; i < nRows; ++i)
        view->List().AppendItem(Song(QString::asprintf("%06d", i + 1), QString::asprintf("Song %d", i + 1)));
    return view;
}

QStringList MenuTexts(QMenu* pMenu, QStringList* pDisabled = nullptr)
{
    QStringList out;
    for (QAction* a : pMenu->actions()) {
        if (a->isSeparator())
            continue;
        out << a->text();
        if (pDisabled && !a->isEnabled())
            *pDisabled << a->text();
    }
    return out;
}

}  // namespace

TEST(ListView, RowsStripeCursorAndHighlightInTheListColours)
{
    listtest::FakeFrame frame;
    auto view = MakeView(0, &frame, 6);
    view->List().SetPlayCursor(2);
    view->List().MutableItemAt(4)->dwFlags |= ITEM_HIGHLIGHTED;
    view->List().RefreshList();
    view->show();
    QApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    const int x = view->columnViewportPosition(FIELD_GENRE) + view->columnWidth(FIELD_GENRE) / 2;
    ASSERT_GT(view->columnWidth(FIELD_GENRE), 4);
    const int h = view->rowHeight(0);
    auto at = [&](int row) { return QColor(image.pixel(x, row * h + h / 2)); };
    EXPECT_EQ(at(0), Color(kEvenRowColor));
    EXPECT_EQ(at(1), Color(kOddRowColor));
    EXPECT_EQ(at(2), Color(kCursorColor));
    EXPECT_EQ(at(3), Color(kOddRowColor));
    EXPECT_EQ(at(4), Color(kHighlightColor));
    EXPECT_EQ(at(5), Color(kOddRowColor));
    // The empty space below the last song keeps the striping.
    EXPECT_EQ(at(6), Color(kEvenRowColor));
    EXPECT_EQ(at(7), Color(kOddRowColor));
    EXPECT_EQ(Color(kCursorColor), QColor(0xB8, 0x48, 0x00));

    view->List().SearchItems(SEARCH_TITLE, QStringLiteral("song"));
    view->List().ClearPlayCursor();
    view->List().ClearHighlight();
    QApplication::processEvents();
    const QImage searched = view->viewport()->grab().toImage();
    EXPECT_EQ(QColor(searched.pixel(x, h / 2)), Color(kSearchEvenColor));
    EXPECT_EQ(QColor(searched.pixel(x, h + h / 2)), Color(kSearchOddColor));
    EXPECT_EQ(QColor(searched.pixel(x, 7 * h + h / 2)), Color(kSearchOddColor));
}

TEST(ListView, TextColoursByFileStateAndRequests)
{
    listtest::FakeFrame frame;
    auto view = MakeView(LIST_ID_QUEUE, &frame, 0);
    _ITEMINFO found = Song("1", "found");
    _ITEMINFO missing = Song("2", "missing");
    missing.dwFlags &= ~ITEM_FILE_FOUND;
    _ITEMINFO request = Song("3", "request");
    request.dwFlags |= ITEM_EXTRA;
    view->List().AppendItems({found, missing, request});
    CRevListModel& model = view->Model();
    auto fg = [&](int row) { return model.data(model.index(row, FIELD_TITLE), Qt::ForegroundRole).value<QColor>(); };
    EXPECT_EQ(fg(0), Color(kFoundTextColor));
    EXPECT_EQ(fg(1), Color(kMissingTextColor));
    EXPECT_EQ(fg(2), Color(kFoundTextColor));
    model.SetRequestEnabled(true);
    EXPECT_EQ(fg(2), QColor(Qt::yellow));
}

TEST(ListView, ModelServesRowsWithoutItems)
{
    CSongList list(0);
    std::vector<_ITEMINFO> items(200000, Song("000001", "x"));
    list.AppendItems(std::move(items));
    CRevListModel model(list);
    EXPECT_EQ(model.rowCount(), 200000);
    EXPECT_EQ(model.columnCount(), kColumnCount);
    EXPECT_EQ(model.data(model.index(199999, FIELD_TITLE)).toString(), QStringLiteral("x"));
    EXPECT_EQ(model.headerData(FIELD_ON_TIME, Qt::Horizontal).toString(), QStringLiteral("On time"));
}

TEST(ListView, HiddenColumnSurvivesARestartAndComesBackAtTableWidth)
{
    listtest::FakeFrame frame;
    {
        auto view = MakeView(3, &frame, 2);
        view->setColumnWidth(FIELD_TITLE, 150);
        view->OnColumnMenuCommand(ID_COLUMN_FIRST + int(FIELD_TITLE));
        EXPECT_FALSE(view->IsColumnShown(FIELD_TITLE));
        EXPECT_TRUE(view->horizontalHeader()->isSectionHidden(FIELD_TITLE));
    }
    const QString text = frame.GetProfileString(QStringLiteral("CRevListView"), QStringLiteral("ColumnHeaderCtrl03"));
    ASSERT_TRUE(text.startsWith(QStringLiteral("(21,1) :"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral(" 0,2,40 ")));  // hidden Title written with its table width
    // It went to the program's settings file.
    const QString ini = QString::fromUtf8(kttest::ReadAll(GetDocumentsAppPath(QStringLiteral("KT420Mini.ini"))));
    EXPECT_TRUE(ini.contains(QStringLiteral("[CRevListView]"))) << qPrintable(ini);
    EXPECT_TRUE(ini.contains(QStringLiteral("ColumnHeaderCtrl03=(21,1) :")));
    auto view = MakeView(3, &frame, 2);
    EXPECT_FALSE(view->IsColumnShown(FIELD_TITLE));
    view->OnColumnMenuCommand(ID_COLUMN_FIRST + int(FIELD_TITLE));
    EXPECT_TRUE(view->IsColumnShown(FIELD_TITLE));
    // The table's width, or the caption's where that needs more.
    auto* pHeader = qobject_cast<CColorHeaderCtrl*>(view->horizontalHeader());
    ASSERT_NE(pHeader, nullptr);
    EXPECT_EQ(view->columnWidth(FIELD_TITLE), std::max(40, pHeader->CaptionWidth(FIELD_TITLE)));
}

TEST(ListView, OrderAndWidthsAreRestored)
{
    listtest::FakeFrame frame;
    {
        auto view = MakeView(LIST_ID_SUBLIST, &frame, 0);
        view->horizontalHeader()->moveSection(view->horizontalHeader()->visualIndex(FIELD_ARTIST), 1);
        view->setColumnWidth(FIELD_ALBUM, 177);
    }
    auto other = MakeView(LIST_ID_SUBLIST, &frame, 0);  // every sublist shares the key of id -1
    EXPECT_EQ(other->horizontalHeader()->logicalIndex(1), FIELD_ARTIST);
    EXPECT_EQ(other->columnWidth(FIELD_ALBUM), 177);
    EXPECT_FALSE(
        frame.GetProfileString(QStringLiteral("CRevListView"), QStringLiteral("ColumnHeaderCtrl-1")).isEmpty());
}

TEST(ListView, LayoutOfAnotherColumnCountIsIgnored)
{
    listtest::FakeFrame frame;
    QString twenty = QStringLiteral("(20,1) :");
    for (int i = 0; i < 20; ++i)
        twenty += QString::asprintf(" 0,%d,99", i);
    frame.WriteProfileString(QStringLiteral("CRevListView"), QStringLiteral("ColumnHeaderCtrl04"), twenty);
    auto view = MakeView(4, &frame, 0);
    for (int i = 1; i < kColumnCount; ++i)
        EXPECT_TRUE(view->IsColumnShown(i)) << i;
    EXPECT_EQ(view->columnWidth(FIELD_FILENAME), 120);
}

TEST(HeaderLayoutText, CurrentAndOlderForms)
{
    HeaderLayout layout;
    QString current = QStringLiteral("(3,0) : 1,2,30 0,0,60 1,1,45");
    ASSERT_TRUE(ParseHeaderLayout(current, 3, layout));
    EXPECT_FALSE(layout.bAutoWidth);
    EXPECT_EQ(layout.shown, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(layout.order, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(layout.widths, (std::vector<int>{30, 60, 45}));
    // The older form gives display positions: column 0 at 2, column 1 at 0, column 2 at 1.
    ASSERT_TRUE(ParseHeaderLayout(QStringLiteral("[3,1] : 1,2,30 1,0,60 1,1,45"), 3, layout));
    EXPECT_TRUE(layout.bAutoWidth);
    EXPECT_EQ(layout.order, (std::vector<int>{1, 2, 0}));
    for (const char* bad : {"", "x(3,1) : 1,0,1 1,1,1 1,2,1", "(4,1) : 1,0,1 1,1,1 1,2,1", "(3,1) : 1,0,1 1,1",
                            "{3,1} : 1,0,1 1,1,1 1,2,1"})
        EXPECT_FALSE(ParseHeaderLayout(QString::fromUtf8(bad), 3, layout)) << bad;
    // A broken order array leaves the table order.
    ASSERT_TRUE(ParseHeaderLayout(QStringLiteral("(3,1) : 1,0,1 1,0,1 1,9,1"), 3, layout));
    EXPECT_EQ(layout.order, (std::vector<int>{0, 1, 2}));
    HeaderLayout out{true, {true, false}, {1, 0}, {25, 0}};
    EXPECT_EQ(FormatHeaderLayout(out, false), QStringLiteral("(2,1) : 1,1,25 0,0,60"));
    EXPECT_EQ(HeaderLayoutKey(7), QStringLiteral("ColumnHeaderCtrl07"));
    EXPECT_EQ(HeaderLayoutKey(-3), QStringLiteral("ColumnHeaderCtrl-3"));
}

TEST(ListView, WriteListColumnMenu)
{
    listtest::FakeFrame frame;
    auto view = MakeView(LIST_ID_WRITE, &frame, 1);
    std::unique_ptr<QMenu> menu(view->BuildColumnMenu(nullptr));
    QStringList disabled;
    const QStringList texts = MenuTexts(menu.get(), &disabled);
    EXPECT_EQ(texts, (QStringList{"Index", "Title", "Artist", "Album", "Track", "Genre", "Year", "Filename",
                                  "Column Width", "Default"}));
    EXPECT_EQ(disabled, QStringList{"Index"});
    view->OnColumnMenuCommand(ID_COLUMN_DEFAULT);
    for (int c = 8; c <= 17; ++c)
        EXPECT_FALSE(view->IsColumnShown(c)) << c;
    EXPECT_FALSE(view->IsColumnShown(FIELD_CUSTOMER));
    EXPECT_TRUE(view->IsColumnShown(FIELD_FILENAME));
    EXPECT_TRUE(view->IsAutoWidth());
    view->OnColumnMenuCommand(ID_COLUMN_WIDTH);
    EXPECT_FALSE(view->IsAutoWidth());
}

TEST(ListView, ContextMenuStates)
{
    listtest::FakeFrame frame;
    auto view = MakeView(2, &frame, 3);
    EXPECT_FALSE(view->IsCommandEnabled(ID_EDIT_COPY));
    EXPECT_TRUE(view->IsCommandEnabled(ID_EDIT_PASTE));
    EXPECT_TRUE(view->IsCommandEnabled(ID_LIST_INDEX));
    view->SelectRows({1});
    EXPECT_TRUE(view->IsCommandEnabled(ID_EDIT_COPY));
    EXPECT_FALSE(view->IsCommandEnabled(ID_EDIT_PASTE));
    EXPECT_TRUE(view->IsCommandEnabled(ID_LIST_TO_QUEUE));
    EXPECT_FALSE(view->IsCommandEnabled(ID_LIST_CLOUD_BUFFERING));
    auto queue = MakeView(LIST_ID_QUEUE, &frame, 0);
    EXPECT_FALSE(queue->IsCommandEnabled(ID_LIST_TO_QUEUE));
    EXPECT_FALSE(queue->IsCommandEnabled(ID_LIST_INDEX));
    EXPECT_FALSE(queue->OnCommand(ID_LIST_CHECK));
}

TEST(ListView, LanguageAndDeleteCommands)
{
    listtest::FakeFrame frame;
    auto view = MakeView(LIST_ID_QUEUE, &frame, 4);
    view->SelectRows({0, 2});
    ASSERT_TRUE(view->OnCommand(32862));
    EXPECT_EQ(listtest::Column(view->List(), FIELD_LANGUAGE), (QStringList{"jpn", "", "jpn", ""}));
    view->SelectRows({1});
    ASSERT_TRUE(view->OnCommand(ID_LIST_DELETE));
    EXPECT_EQ(listtest::Column(view->List(), FIELD_INDEX), (QStringList{"000001", "000002", "000003"}));
    EXPECT_EQ(frame.nServerUpdates, 1);
    EXPECT_EQ(LanguageOfCommand(32866), QStringLiteral("phi"));
    EXPECT_EQ(LanguageOfCommand(32870), QString());
}

TEST(ListView, InPlaceEditClampsPitch)
{
    listtest::FakeFrame frame;
    auto view = MakeView(1, &frame, 2);
    view->show();
    QApplication::processEvents();
    ASSERT_TRUE(view->BeginCellEdit(1, FIELD_PITCH));
    QApplication::processEvents();
    QLineEdit* pEditor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->text(), QStringLiteral("0"));
    pEditor->setText(QStringLiteral("-8"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(pEditor, &enter);
    QApplication::processEvents();
    EXPECT_EQ(GetSetting(*view->List().ItemAt(1), SET_PITCH), -6);
    view->setColumnWidth(FIELD_MEMO, 0);
    EXPECT_FALSE(view->BeginCellEdit(0, FIELD_MEMO));
    EXPECT_FALSE(view->BeginCellEdit(0, FIELD_DURATION));
}

TEST(ListView, IndexEditRenumbersFromThatRow)
{
    listtest::FakeFrame frame;
    auto view = MakeView(1, &frame, 4);
    view->CommitEdit(1, FIELD_INDEX, QStringLiteral("40"));
    EXPECT_EQ(listtest::Column(view->List(), FIELD_INDEX), (QStringList{"000001", "000040", "000041", "000042"}));
    view->CommitEdit(0, FIELD_SILENCE, QStringLiteral("12"));
    EXPECT_EQ(GetSetting(*view->List().ItemAt(0), SET_SILENCE), 9);
}

TEST(ListView, JumpToNumberHighlightsAndPlays)
{
    listtest::FakeFrame frame;
    auto view = MakeView(1, &frame, 30);
    view->show();
    QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, QStringLiteral("2"));
    QApplication::sendEvent(view.get(), &two);
    ASSERT_NE(view->JumpEdit(), nullptr);
    EXPECT_TRUE(view->List().ItemAt(1)->dwFlags & ITEM_HIGHLIGHTED);
    view->JumpEdit()->setText(QStringLiteral("25"));
    EXPECT_FALSE(view->List().ItemAt(1)->dwFlags & ITEM_HIGHLIGHTED);
    EXPECT_TRUE(view->List().ItemAt(24)->dwFlags & ITEM_HIGHLIGHTED);
    view->JumpEdit()->setText(QStringLiteral("99"));
    for (const _ITEMINFO& item : view->List().Items())
        EXPECT_FALSE(item.dwFlags & ITEM_HIGHLIGHTED);
    view->JumpEdit()->setText(QStringLiteral("7"));
    // Ending the entry plays the highlighted song (files of the fake songs do not exist: pretend they do).
    frame.bUseExisting = true;
    for (const _ITEMINFO& item : view->List().Items())
        frame.existing << QStringLiteral("/songs|") + MainFileName(item);
    view->EndJumpToNumber(true);
    EXPECT_EQ(view->List().GetPlayCursor(), 6);
    EXPECT_TRUE(frame.HasNotice(4, 2));
    EXPECT_FALSE(view->List().ItemAt(6)->dwFlags & ITEM_HIGHLIGHTED);
}

TEST(ListView, QueueAddMessage)
{
    listtest::FakeFrame frame;
    auto queue = MakeView(LIST_ID_QUEUE, &frame, 0);
    const _ITEMINFO song = Song("000321", "Sent", "Band");
    const LRESULT r = platform::SendMessage(
        queue->GetSafeHwnd(), WM_QUEUE_ADD_ITEM, 0, 0,
        platform::MakePayload<CQueueAddItem>(
            CQueueAddItem{FormatItemLine(song).section(u'|', 0, 7) + QStringLiteral("|Kim"), false, {}}));
    EXPECT_EQ(r, 1);
    auto withRecord = platform::MakePayload<CQueueAddItem>(
        CQueueAddItem{QStringLiteral("CRevListView|Lou"), true, song});
    EXPECT_EQ(platform::SendMessage(queue->GetSafeHwnd(), WM_QUEUE_ADD_ITEM, 0, 0, std::move(withRecord)), 1);
    EXPECT_EQ(listtest::Column(queue->List(), FIELD_CUSTOMER), (QStringList{"Kim", "Lou"}));
    EXPECT_EQ(listtest::Column(queue->List(), FIELD_INDEX).last(), QStringLiteral("2 (000321)"));
    platform::SendMessage(queue->GetSafeHwnd(), WM_LIST_SET_REQUEST_ROW, 1, 0);
    EXPECT_EQ(queue->GetRequestRow(), 1);
}

TEST(ListView, RequestCommandsOnTheRequestRow)
{
    listtest::FakeFrame frame;
    auto view = MakeView(LIST_ID_QUEUE, &frame, 0);
    _ITEMINFO request = Song("1", "req");
    request.pObject = new CRequestButton;
    view->List().AdoptItem(0, std::move(request));
    view->List().AppendItem(Song("2", "other"));
    EXPECT_TRUE(view->OnCommand(ID_REQUEST_REJECT));  // no request row: nothing
    EXPECT_EQ(view->List().GetItemCount(), 2);
    platform::SendMessage(view->GetSafeHwnd(), WM_LIST_SET_REQUEST_ROW, 0, 0);
    view->OnCommand(ID_REQUEST_REJECT);
    EXPECT_EQ(view->List().GetItemCount(), 2);
    EXPECT_EQ(static_cast<CRequestButton*>(view->List().ItemAt(0)->pObject)->strText, QStringLiteral("Reject"));
    view->OnCommand(ID_REQUEST_ACCEPT);
    EXPECT_EQ(listtest::Column(view->List(), FIELD_TITLE), QStringList{"other"});
}

TEST(ListView, CopyPasteAndFileDrops)
{
    listtest::FakeFrame frame;
    auto view = MakeView(2, &frame, 3);
    view->SelectRows({0});
    ASSERT_TRUE(view->OnCommand(ID_EDIT_COPY));
    view->clearSelection();
    ASSERT_TRUE(view->OnCommand(ID_EDIT_PASTE));
    EXPECT_EQ(view->List().GetItemCount(), 4);
    EXPECT_EQ(Text(view->List().ItemAt(3)->szTitle), QStringLiteral("Song 1"));
    EXPECT_EQ(Text(view->List().ItemAt(3)->szIndex), QStringLiteral("000005"));  // renumbered: 000001 was taken

    const QString folder = kttest::MakeTempFolder(QStringLiteral("viewdrop"));
    kttest::WriteAll(folder + QStringLiteral("/new.mp3"), QByteArray("x"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(folder + QStringLiteral("/new.mp3"))});
    ASSERT_TRUE(view->OnDropData(&files, false));
    EXPECT_EQ(view->List().GetItemCount(), 5);
    EXPECT_EQ(MainFileName(*view->List().ItemAt(4)), QStringLiteral("new.mp3"));

    QMimeData playlist;
    playlist.setUrls({QUrl::fromLocalFile(folder + QStringLiteral("/party.mpl"))});
    ASSERT_TRUE(view->OnDropData(&playlist, false));
    EXPECT_EQ(view->List().GetItemCount(), 5);

    // Rows of one playlist dropped on another arrive as copies of their records.
    auto other = MakeView(3, &frame, 0);
    view->SelectRows({1, 2});
    std::unique_ptr<QMimeData> data(view->MakeMimeData());
    ASSERT_TRUE(other->OnDropData(data.get(), false));
    EXPECT_EQ(listtest::Column(other->List(), FIELD_TITLE), (QStringList{"Song 2", "Song 3"}));
}

TEST(ListView, HeaderClickSortsAndChecksAll)
{
    listtest::FakeFrame frame;
    auto view = MakeView(LIST_ID_INTERLUDE, &frame, 3);
    emit view->horizontalHeader()->sectionClicked(FIELD_INDEX);
    emit view->horizontalHeader()->sectionClicked(FIELD_INDEX);
    EXPECT_EQ(listtest::Column(view->List(), FIELD_INDEX), (QStringList{"000003", "000002", "000001"}));
    EXPECT_EQ(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    emit view->horizontalHeader()->sectionClicked(0);
    EXPECT_TRUE(view->List().IsItemMarked(0));
    EXPECT_EQ(view->Model().headerData(0, Qt::Horizontal, Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST(ListView, SpecialFilesOpenTheirFoldersAndAddNothing)
{
    listtest::FakeFrame frame;
    auto view = MakeView(2, &frame, 1);
    const QString folder = kttest::MakeTempFolder(QStringLiteral("special"));
    const QString call = folder + QStringLiteral("/calls.txt");
    const QString plain = folder + QStringLiteral("/notes.txt");
    const QString head = QStringLiteral(";ZEMO Call message list\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QByteArray(reinterpret_cast<const char*>(head.utf16()), head.size() * 2);
    kttest::WriteAll(call, bytes);
    kttest::WriteAll(plain, QByteArray("just text\r\n"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(call)});
    ASSERT_TRUE(view->OnDropData(&data, false));
    ASSERT_EQ(frame.folders.size(), 1u);
    EXPECT_EQ(frame.folders[0].first, 2);
    EXPECT_EQ(view->List().GetItemCount(), 1);
    QMimeData zml;
    zml.setUrls({QUrl::fromLocalFile(folder + QStringLiteral("/slides.zml"))});
    view->OnDropData(&zml, false);
    ASSERT_EQ(frame.folders.size(), 2u);
    EXPECT_EQ(frame.folders[1].first, 1);
    EXPECT_EQ(view->List().GetItemCount(), 1);
}

TEST(ListView, FilenamingUsesTheDialogsPattern)
{
    listtest::FakeFrame frame;
    auto view = MakeView(2, &frame, 0);
    _ITEMINFO song = Song("1", "");
    SetText(song.szFileName, QStringLiteral("Adele - Hello.mp3"));
    view->List().AppendItem(song);
    view->OnCommand(ID_LIST_FILENAMING);  // cancelled dialog: nothing
    EXPECT_EQ(view->List().GetCellText(0, FIELD_TITLE), QString());
    frame.namingPattern = QStringList{"{Artist}", " - ", "{Title}"};
    ASSERT_TRUE(view->OnCommand(ID_LIST_FILENAMING));
    EXPECT_EQ(view->List().GetCellText(0, FIELD_TITLE), QStringLiteral("Hello"));
    EXPECT_EQ(view->List().GetCellText(0, FIELD_ARTIST), QStringLiteral("Adele"));
}

TEST(ListView, CopyTellsTheFrameTheDragSource)
{
    listtest::FakeFrame frame;
    auto view = MakeView(LIST_ID_LIBRARY, &frame, 3);
    view->SelectRows({0, 2});
    view->OnCommand(ID_EDIT_COPY);
    EXPECT_TRUE(frame.dragText.startsWith(QStringLiteral("CRevListView(-2)")));
    EXPECT_EQ(frame.dragText.left(16), QStringLiteral("CRevListView(-2)"));
    EXPECT_TRUE(frame.dragText.mid(16).contains(QStringLiteral("000003.mp3")));  // file mode: file-drop lines
    EXPECT_EQ(frame.nDragItems, 2u);
}

TEST(ListView, DropEffectOfFilesFromElsewhere)
{
    listtest::FakeFrame frame;
    auto view = MakeView(2, &frame, 0);
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/media/songs/a.mp3"))};
    EXPECT_EQ(view->DropActionForFiles(urls, Qt::NoModifier), Qt::CopyAction);  // no list folder yet
    EXPECT_EQ(view->DropActionForFiles(urls, Qt::ShiftModifier), Qt::MoveAction);
    view->List().SetListFile(QStringLiteral("/home/lists/party.txt"));
    EXPECT_EQ(view->DropActionForFiles(urls, Qt::NoModifier), Qt::MoveAction);  // same drive
    EXPECT_EQ(view->DropActionForFiles(urls, Qt::ControlModifier), Qt::CopyAction);
    view->List().SetListFile(QStringLiteral("D:\\Lists\\party.txt"));
    EXPECT_EQ(view->DropActionForFiles(urls, Qt::NoModifier), Qt::CopyAction);
}
