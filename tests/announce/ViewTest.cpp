/*
 * Drives the advert, picture and message list views much as a user would, through keys, header
 * clicks, buttons and drops, and reads the outcome from the view's model, its list and the notices
 * held by FakeServices. AdvViewFixture gives the advert tests a view with four rows; the message
 * and picture tests build their own. Dialogs are replaced by setting the view's function members,
 * so no test waits for a person. Where an editor closes after a key press, processEvents runs
 * before the result is read.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>

#include "AnnounceTestUtil.h"
#include "announce/AdvListView.h"
#include "announce/MsgListView.h"
#include "announce/PicListView.h"
#include "common/TestUtil.h"
#include "lists/ListColors.h"
#include "shell/controls/ControlTypes.h"

using namespace announcetest;
using itemlist::Text;

namespace {

// sendEvent delivers at once, so the widget has been given both press and release on return,
// without needing the keyboard focus.
void PressKey(QWidget* pWidget, int nKey, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, text);
    QApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, text);
    QApplication::sendEvent(pWidget, &release);
}

// services stands before view because the view takes its address, and members are built in order
// and destroyed in reverse. gone.jpg is listed but not written, so row 3 is the row of a missing
// file.
struct AdvViewFixture : ::testing::Test {
    FakeServices services;
    CAdvListView view{&services};
    QString dir;

    void SetUp() override
    {
        dir = kttest::MakeTempFolder(QStringLiteral("view"));
        view.resize(700, 300);
        for (const char* n : {"a.png", "b.png", "c.png"})
            WritePng(dir + QLatin1Char('/') + QLatin1String(n));
        view.Adverts().AddFiles(false, {dir + "/a.png", dir + "/b.png", dir + "/c.png", dir + "/gone.jpg"});
    }
    QString Cell(int nRow, int nColumn) const { return view.Model()->index(nRow, nColumn).data().toString(); }
    QColor Back(int nRow, int nColumn = 1) const
    {
        return view.Model()->index(nRow, nColumn).data(Qt::BackgroundRole).value<QColor>();
    }
};

TEST_F(AdvViewFixture, ColumnsAndColours)
{
    ASSERT_EQ(view.Model()->rowCount(), 4);
    EXPECT_EQ(view.Model()->columnCount(), 7);
    EXPECT_EQ(view.Model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Priority"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("001"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("a.png"));
    EXPECT_EQ(Cell(0, 3), QStringLiteral("20"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("1"));
    EXPECT_FALSE(view.Model()->index(0, 5).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(view.Model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The missing file starts out unchecked, and its name is drawn grey below.
    EXPECT_EQ(view.Model()->index(3, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(Back(0), ctl::ToQColor(itemlist::kEvenRowColor));
    EXPECT_EQ(Back(1), ctl::ToQColor(itemlist::kOddRowColor));
    EXPECT_EQ(view.Model()->index(3, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(view.Model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    view.Adverts().ShowRow(1);
    EXPECT_EQ(Back(1), QColor(0xB8, 0x48, 0x00));
    // Numbers count from 1 and rows from 0, so number 3 marks row 2. The mark, like that of the
    // shown row, replaces the alternating row colour.
    view.Adverts().JumpToNumber(3);
    EXPECT_EQ(Back(2), QColor(0x9F, 0xE0, 0xFF));
    // Every row has its Setting button.
    auto* pButton = qobject_cast<QPushButton*>(view.indexWidget(view.Model()->index(2, 6)));
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->text(), QStringLiteral("Setting"));
    EXPECT_LE(pButton->maximumWidth(), 100);
}

TEST_F(AdvViewFixture, CheckBoxesAndHeader)
{
    ASSERT_TRUE(view.Model()->setData(view.Model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(view.Adverts().IsChecked(0));
    // A click on the check column checks the rows again, but passes over the missing file.
    emit view.horizontalHeader()->sectionClicked(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(view.Adverts().IsChecked(i));
    EXPECT_FALSE(view.Adverts().IsChecked(3));
    // The second click on the same column leaves the order descending, which brings gone.jpg above
    // c, b and a.
    emit view.horizontalHeader()->sectionClicked(2);
    emit view.horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(Cell(0, 2), QStringLiteral("gone.jpg"));
    EXPECT_FALSE(view.Adverts().IsSortAscending());
}

TEST_F(AdvViewFixture, CopyPasteAndMove)
{
    view.selectRow(0);
    view.CopyToClipboard();
    view.clearSelection();
    view.Paste();
    ASSERT_EQ(view.Model()->rowCount(), 5);
    EXPECT_EQ(Cell(4, 2), QStringLiteral("a.png"));
    EXPECT_EQ(Cell(4, 1), QStringLiteral("005"));

    // A drag inside the list moves the row.
    view.selectRow(0);
    std::unique_ptr<QMimeData> payload(view.BuildRowPayload());
    ASSERT_TRUE(payload);
    EXPECT_FALSE(payload->hasUrls());
    EXPECT_TRUE(std::unique_ptr<QMimeData>(view.BuildRowPayload(true))->hasUrls());
    // The drop row counts before the dragged row is taken out: from a, b, c, gone, a, row 0 goes
    // in front of row 3, giving b, c, a, gone, a. The row lands at index 2 and the count stays 5.
    view.List().m_nDropRow = 3;
    ASSERT_TRUE(view.DropData(payload.get(), true));
    ASSERT_EQ(view.Model()->rowCount(), 5);
    EXPECT_EQ(Cell(0, 2), QStringLiteral("b.png"));
    EXPECT_EQ(Cell(2, 2), QStringLiteral("a.png"));

    // Rows of another list are not taken.
    FakeServices other;
    CPicListView pictures(&other);
    EXPECT_FALSE(pictures.DropData(payload.get(), false));
    EXPECT_EQ(pictures.Model()->rowCount(), 0);

    view.selectRow(4);
    view.Cut();
    EXPECT_EQ(view.Model()->rowCount(), 4);
    PressKey(&view, Qt::Key_Delete);
    EXPECT_EQ(view.Model()->rowCount(), 4) << "nothing selected after the cut";
}

TEST_F(AdvViewFixture, NumberEntryShowsTheRow)
{
    view.show();
    PressKey(&view, Qt::Key_2, QStringLiteral("2"));
    ASSERT_NE(view.NumberEdit(), nullptr);
    // The typed number marks its row while the entry is open; Return closes the entry, clears the
    // mark and shows the row.
    EXPECT_TRUE(view.List().GetRow(1)->dwFlags & ITEM_HIGHLIGHTED);
    PressKey(view.NumberEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(view.NumberEdit(), nullptr);
    EXPECT_FALSE(view.List().GetRow(1)->dwFlags & ITEM_HIGHLIGHTED);
    ASSERT_EQ(services.CountNotices(NOTIFY_PLAY_FILE, 1), 1);
    EXPECT_EQ(services.notices.back().nCase, NOTIFY_SWITCH_VIEW);
    EXPECT_EQ(view.List().GetCurrentItem(), 1);
}

TEST_F(AdvViewFixture, CellEditsAndTheScheduleDialog)
{
    view.show();
    view.RequestCellEdit(0, 4);
    QLineEdit* pEdit = view.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    pEdit->setText(QStringLiteral("7"));
    PressKey(pEdit, Qt::Key_Return);
    QApplication::processEvents();
    // The typed priority becomes the first field of the schedule text.
    EXPECT_EQ(CAdvList::RowSchedule(*view.List().GetRow(0)), QStringLiteral("7,(3,0,23),(0,0~0,[],[])"));

    QString seen;
    // The exchange text is the row's seconds followed by its schedule. The answer is split the
    // same way: 45 goes to the seconds column and 3 to the priority.
    view.m_fnScheduleDialog = [&seen](const QString& exchange) -> std::optional<QString> {
        seen = exchange;
        return QStringLiteral("45,3,(6,0,0),(0,0~0,[],[])");
    };
    auto* pButton = qobject_cast<QPushButton*>(view.indexWidget(view.Model()->index(0, 6)));
    ASSERT_NE(pButton, nullptr);
    pButton->click();
    EXPECT_EQ(seen, QStringLiteral("20,7,(3,0,23),(0,0~0,[],[])"));
    EXPECT_EQ(Cell(0, 3), QStringLiteral("45"));
    EXPECT_EQ(Cell(0, 4), QStringLiteral("3"));
}

TEST(MsgView, CallButtonsAndColours)
{
    FakeServices services;
    CMsgListView view(&services);
    view.Messages().InsertMessage(0, "Next singer {name}", "20", "Arial,24,ff,ff00,0,0");
    view.Messages().InsertMessage(1, "Break", "30", "Arial,24,ffffff,0");
    view.Messages().Refresh();
    ASSERT_EQ(view.Model()->rowCount(), 2);
    EXPECT_EQ(view.Model()->index(0, 4).data().toString(), QStringLiteral("Arial,24"));
    // The colours are hex numbers with red in the low byte, so ff is red and ff00 is green. The
    // first is the text colour, the second the background.
    EXPECT_EQ(view.Model()->index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0xff, 0, 0));
    EXPECT_EQ(view.Model()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 0xff, 0));
    EXPECT_TRUE(view.Model()->index(0, 0).data(Qt::CheckStateRole).isNull());
    auto* pButton = qobject_cast<QPushButton*>(view.indexWidget(view.Model()->index(1, 5)));
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->text(), QStringLiteral("Call"));
    pButton->click();
    ASSERT_EQ(services.CountNotices(NOTIFY_PANEL_COMMAND, PANEL_CALL_MESSAGE), 1);
    EXPECT_EQ(services.notices.back().text, QStringLiteral("30|Break|Arial,24,ffffff,0"));

    view.m_fnFontDialog = [](const MessageFont& f) -> std::optional<MessageFont> {
        MessageFont out = f;
        out.strFace = QStringLiteral("DejaVu Sans");
        out.bBold = true;
        return out;
    };
    view.selectRow(1);
    view.ActivateRow(1, 4);
    // The row had no style fields; writing the font back adds both, with 1 for the bold set above.
    EXPECT_EQ(CMsgList::RowFontSpec(*view.List().GetRow(1)), QStringLiteral("DejaVu Sans,24,ffffff,0,1,0"));
}

TEST(PicView, ColumnsAndDoubleClickShow)
{
    FakeServices services;
    const QString dir = kttest::MakeTempFolder(QStringLiteral("picview"));
    WritePng(dir + QStringLiteral("/s.png"));
    CPicListView view(&services);
    view.Pictures().AddFiles(false, {dir + QStringLiteral("/s.png")});
    ASSERT_EQ(view.Model()->rowCount(), 1);
    EXPECT_EQ(view.Model()->index(0, 2).data().toString(), dir + QStringLiteral("/s.png"));
    EXPECT_EQ(view.Model()->index(0, 3).data().toString(), QStringLiteral("30"));
    view.ActivateRow(0, 2);
    ASSERT_EQ(services.CountNotices(NOTIFY_PLAY_FILE, 1), 1);
    // One more notice follows the play notice, so it is the last but one.
    EXPECT_EQ(services.notices[services.notices.size() - 2].text, dir + QStringLiteral("/s.png|30"));
}

}  // namespace
