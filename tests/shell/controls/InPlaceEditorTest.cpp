// The in-place editors and the editable list, driven by key, mouse and focus events.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "shell/controls/ComboItem.h"
#include "shell/controls/ControlStateKit.h"
#include "shell/controls/EditItem.h"
#include "shell/controls/EditList.h"
#include "shell/controls/InPlaceButton.h"
#include "shell/controls/InPlaceEdit.h"

namespace {

// Ended editors are removed with a delayed delete, which processEvents() alone may leave pending,
// so those events are sent explicitly. The first pass runs work that may still request a deletion,
// the last one handles what the destruction caused. Afterwards a plain pointer to an ended editor
// dangles; use a QPointer to ask whether it is gone.
void FlushDeletes()
{
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// A shown, active window holding an owner list and a second field to move the focus to.
struct EditHost {
    // The layout makes both fields children of the window, so they are freed with it and need no
    // delete.
    QWidget window;
    QTableWidget* pList;
    QLineEdit* pOther;
    EditHost()
    {
        auto* pLayout = new QVBoxLayout(&window);
        pList = new QTableWidget(5, 3);
        pOther = new QLineEdit();
        pLayout->addWidget(pList);
        pLayout->addWidget(pOther);
        window.resize(400, 300);
        window.show();
        // Focus events reach a widget only in an active window, and the editors depend on them, so
        // construction waits for activation.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        // ASSERT_TRUE returns from the function and can't be used in a constructor, hence
        // EXPECT_TRUE.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Opens an editor for item 2, sub-item 1, the numbers its end signal must carry back. The
    // tests never delete it: it removes itself when the edit ends, or goes with its parent.
    // Pending events run before it is returned, so the focus has settled when keys are sent.
    CInPlaceEdit* Open(const QString& strText, BOOL bTextEntry = TRUE)
    {
        auto* pEdit = new CInPlaceEdit(pList, 2, 1, strText, bTextEntry);
        pEdit->setGeometry(10, 10, 80, 22);
        QApplication::processEvents();
        return pEdit;
    }
};

// The first four arguments of an endLabelEdit signal, in the order they are sent.
struct EndResult {
    int nItem, nSubItem;
    QString strText;
    bool bCancelled;
};

// Check the spy's count before calling, since at() must not be used past the end. Further
// arguments, such as the fifth one of CComboItem, are ignored.
EndResult Result(const QSignalSpy& spy, int i = 0)
{
    const QList<QVariant>& a = spy.at(i);
    return {a.at(0).toInt(), a.at(1).toInt(), a.at(2).toString(), a.at(3).toBool()};
}

}  // namespace

// The editor is given the list but becomes a child of its viewport, so its geometry is in viewport
// coordinates and scrolls with the cells. With all text selected, the first typed character
// replaces the old value.
TEST(InPlaceEdit, BeginsFocusedWithTheTextSelected)
{
    EditHost host;
    CInPlaceEdit* pEdit = host.Open(QStringLiteral("Hello"));
    EXPECT_TRUE(pEdit->hasFocus());
    EXPECT_EQ(pEdit->selectedText(), QStringLiteral("Hello"));
    EXPECT_EQ(pEdit->parentWidget(), host.pList->viewport());
    EXPECT_EQ(pEdit->font(), host.pList->viewport()->font());
}

// With bTextEntry FALSE nothing is selected, so typing appends. Each signal carries the whole text
// so far, not the new character: "12" gives "123" and then "1234".
TEST(InPlaceEdit, NumberEntryPutsTheCaretAfterTheTextAndReportsEachCharacter)
{
    EditHost host;
    CInPlaceEdit* pEdit = host.Open(QStringLiteral("12"), FALSE);
    EXPECT_FALSE(pEdit->hasSelectedText());
    EXPECT_EQ(pEdit->cursorPosition(), 2);
    QSignalSpy spy(pEdit, &CInPlaceEdit::numberTyped);
    QTest::keyClicks(pEdit, QStringLiteral("34"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("123"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("1234"));
    // Moving the caret types nothing and reports nothing.
    QTest::keyClick(pEdit, Qt::Key_Left);
    EXPECT_EQ(spy.count(), 2);
}

TEST(InPlaceEdit, EnterCommitsOnceAndTheEditorGoes)
{
    EditHost host;
    // A QPointer turns null when the editor deletes itself, which is checked at the end.
    QPointer<CInPlaceEdit> pEdit = host.Open(QStringLiteral("Old"));
    QSignalSpy spy(pEdit.data(), &CInPlaceEdit::endLabelEdit);
    // The old text is still selected, so the typed characters replace "Old" and nothing of it
    // remains.
    QTest::keyClicks(pEdit, QStringLiteral("New title"));
    QTest::keyClick(pEdit, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EndResult r = Result(spy);
    EXPECT_EQ(r.nItem, 2);
    EXPECT_EQ(r.nSubItem, 1);
    EXPECT_EQ(r.strText, QStringLiteral("New title"));
    EXPECT_FALSE(r.bCancelled);
    EXPECT_TRUE(host.pList->hasFocus());
    FlushDeletes();
    EXPECT_TRUE(pEdit.isNull());
    // Enter moves the focus to the list, so the editor also sees a focus loss, and later its
    // destruction. Neither may send the result again.
    EXPECT_EQ(spy.count(), 1);
}

TEST(InPlaceEdit, FocusLossCommitsTheText)
{
    EditHost host;
    CInPlaceEdit* pEdit = host.Open(QStringLiteral("Old"));
    QSignalSpy spy(pEdit, &CInPlaceEdit::endLabelEdit);
    // End drops the selection, so " song" is added to "Old" and doesn't replace it.
    QTest::keyClick(pEdit, Qt::Key_End);
    QTest::keyClicks(pEdit, QStringLiteral(" song"));
    QTest::mouseClick(host.pOther, Qt::LeftButton);
    // A simulated click doesn't move the focus on every platform, so it is also moved by hand. If
    // the click did move it, this changes nothing, and the count of 1 holds either way.
    host.pOther->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(Result(spy).strText, QStringLiteral("Old song"));
    EXPECT_FALSE(Result(spy).bCancelled);
}

// A cancelled edit reports an empty text, neither the old "Keep me" nor the typed one. A receiver
// must therefore look at the cancelled flag before it stores the text, or Escape would clear the
// cell.
TEST(InPlaceEdit, EscapeCancelsWithNoText)
{
    EditHost host;
    CInPlaceEdit* pEdit = host.Open(QStringLiteral("Keep me"));
    QSignalSpy spy(pEdit, &CInPlaceEdit::endLabelEdit);
    QTest::keyClicks(pEdit, QStringLiteral("typed"));
    QTest::keyClick(pEdit, Qt::Key_Escape);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(Result(spy).bCancelled);
    EXPECT_TRUE(Result(spy).strText.isEmpty());
}

TEST(InPlaceEdit, OwnContextMenuDoesNotEndTheEdit)
{
    EditHost host;
    CInPlaceEdit* pEdit = host.Open(QStringLiteral("x"));
    QSignalSpy spy(pEdit, &CInPlaceEdit::endLabelEdit);
    // Opening a context menu takes the focus with the popup reason. The event is sent directly, so
    // the reason alone decides and no real menu is needed.
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(pEdit, &popupOut);
    EXPECT_EQ(spy.count(), 0);
}

// Typing and pasting are refused differently. Typed text is judged one character at a time, so
// "a|b;c" leaves "abc"; a pasted text with a separator is dropped whole, so "x|y" adds nothing,
// not even "xy".
TEST(InPlaceEdit, RefusesBarAndSemicolonTypedOrPasted)
{
    EditHost host;
    CInPlaceEdit* pEdit = host.Open(QString());
    QTest::keyClicks(pEdit, QStringLiteral("a|b;c"));
    EXPECT_EQ(pEdit->text(), QStringLiteral("abc"));
    EXPECT_EQ(pEdit->ToolTipText(), QString::fromLatin1(CInPlaceEdit::kRefusedTip));
    // Also compares with the literal wording, so changing the constant alone makes this test fail.
    EXPECT_EQ(pEdit->ToolTipText(), QStringLiteral("Characters '|' and ';' are not allowed"));

    // Clears the tip from the typing part, so that finding it again proves the paste set it.
    pEdit->setToolTip(QString());
    QApplication::clipboard()->setText(QStringLiteral("x|y"));
    // Stops here if the platform's clipboard doesn't work; otherwise the refused paste would seem
    // to pass with nothing to paste.
    ASSERT_EQ(QApplication::clipboard()->text(), QStringLiteral("x|y"));
    QTest::keySequence(pEdit, QKeySequence::Paste);
    EXPECT_EQ(pEdit->text(), QStringLiteral("abc"));
    EXPECT_EQ(pEdit->toolTip(), QString::fromLatin1(CInPlaceEdit::kRefusedTip));
    // Text without separators pastes as usual.
    QApplication::clipboard()->setText(QStringLiteral("de"));
    QTest::keySequence(pEdit, QKeySequence::Paste);
    EXPECT_EQ(pEdit->text(), QStringLiteral("abcde"));
}

TEST(InPlaceEdit, ResultIsCutTo260Characters)
{
    EditHost host;
    CInPlaceEdit* pEdit = host.Open(QString(300, QLatin1Char('x')));
    QSignalSpy spy(pEdit, &CInPlaceEdit::endLabelEdit);
    // Removes the selection without changing the text, so Enter commits all 300 characters and the
    // cut to 260 shows in the result.
    QTest::keyClick(pEdit, Qt::Key_End);
    QTest::keyClick(pEdit, Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(Result(spy).strText.size(), 260);
}

TEST(InPlaceEdit, GrowsWithTheTextButNeverPastTheList)
{
    EditHost host;
    CInPlaceEdit* pEdit = host.Open(QString());
    // Taken before any typing; Open() has set the geometry to 80 pixels wide at x = 10.
    const int nStart = pEdit->width();
    QTest::keyClicks(pEdit, QStringLiteral("A rather long title that does not fit"));
    EXPECT_GT(pEdit->width(), nStart);
    QTest::keyClicks(pEdit, QString(200, QLatin1Char('W')));
    const int nClient = host.pList->viewport()->width();
    EXPECT_LE(pEdit->x() + pEdit->width(), nClient);
    // The limit is reached exactly: after 200 wide letters the right edge lies on the viewport's
    // edge, neither beyond it nor short of it.
    EXPECT_EQ(pEdit->x() + pEdit->width(), nClient);
}

// Return would press the default button and accept the dialog, Escape would reject it. Rejection
// also leaves result() at 0, so only the visibility check can notice an Escape that got through.
TEST(InPlaceEdit, EnterAndEscapeDoNotReachTheDialog)
{
    QDialog dialog;
    auto* pLayout = new QVBoxLayout(&dialog);
    auto* pList = new QTableWidget(3, 2);
    auto* pOk = new QPushButton(QStringLiteral("OK"));
    pOk->setDefault(true);
    QObject::connect(pOk, &QPushButton::clicked, &dialog, &QDialog::accept);
    pLayout->addWidget(pList);
    pLayout->addWidget(pOk);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        // Each key ends its editor, so every round needs a new one, and the old one is flushed
        // away before the next.
        auto* pEdit = new CInPlaceEdit(pList, 0, 1, QStringLiteral("t"));
        QApplication::processEvents();
        QSignalSpy spy(pEdit, &CInPlaceEdit::endLabelEdit);
        QTest::keyClick(pEdit, key);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 0);
        FlushDeletes();
    }
}

// Item -1 makes the button inactive: the same click that reports item 3 with its caption sends no
// signal at all.
TEST(InPlaceButton, ClickReportsTheCaptionUnlessInactive)
{
    for (int nItem : {3, -1}) {
        CInPlaceButton button(nItem, 2, QStringLiteral("Browse"));
        button.resize(60, 20);
        button.show();
        QSignalSpy spy(&button, &CInPlaceButton::endLabelEdit);
        QTest::mouseClick(&button, Qt::LeftButton);
        if (nItem == -1) {
            EXPECT_EQ(spy.count(), 0);
        } else {
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(Result(spy).nItem, 3);
            EXPECT_EQ(Result(spy).nSubItem, 2);
            EXPECT_EQ(Result(spy).strText, QStringLiteral("Browse"));
        }
    }
}

namespace {

// Like EditHost, but with the real editable list. Rows 0 to 3 start as Title, Artist, Skip, Skip,
// with 0, 10, 20, 30 in column 1 and an empty column 2; the tests below rely on these values.
struct ListHost {
    QWidget window;
    CEditList* pList;
    QLineEdit* pOther;
    ListHost()
    {
        auto* pLayout = new QVBoxLayout(&window);
        pList = new CEditList();
        pOther = new QLineEdit();
        pLayout->addWidget(pList);
        pLayout->addWidget(pOther);
        pList->InsertColumn(0, QStringLiteral("Field"), Qt::AlignLeft, 100);
        pList->InsertColumn(1, QStringLiteral("Width"), Qt::AlignRight, 80);
        pList->InsertColumn(2, QStringLiteral("Note"), Qt::AlignHCenter, 80);
        pList->m_aChoices = {QStringLiteral("Skip"), QStringLiteral("Title"), QStringLiteral("Artist"),
                             QStringLiteral("Album")};
        const char* kRows[] = {"Title", "Artist", "Skip", "Skip"};
        for (int i = 0; i < 4; ++i) {
            pList->InsertItem(i, QString::fromLatin1(kRows[i]));
            pList->SetItemText(i, 1, QString::number(10 * i));
        }
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The result is in viewport coordinates, so clicks must go to the viewport and not to the
    // list, whose origin differs by the header.
    QPoint CellCentre(int nRow, int nColumn) const
    {
        return pList->visualRect(pList->model()->index(nRow, nColumn)).center();
    }
};

}  // namespace

TEST(EditList, ClickOnACellOpensAnEditorThatCommitsOnEnter)
{
    ListHost host;
    QTest::mouseClick(host.pList->viewport(), Qt::LeftButton, {}, host.CellCentre(1, 1));
    // The list creates and removes the editor, so it is watched through a QPointer.
    QPointer<CEditItem> pEdit = host.pList->ActiveEditItem();
    ASSERT_TRUE(pEdit);
    EXPECT_TRUE(pEdit->hasFocus());
    EXPECT_EQ(pEdit->selectedText(), QStringLiteral("10"));
    // The editor takes over the alignment of its column, right for column 1, so the number doesn't
    // jump when editing starts.
    EXPECT_EQ(pEdit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // QRect::right() is the last pixel inside, hence the - 1.
    EXPECT_LE(pEdit->geometry().right(), host.pList->viewport()->width() - 1);
    QSignalSpy spy(host.pList, &CEditList::cellEdited);
    QTest::keyClicks(pEdit, QStringLiteral("42"));
    QTest::keyClick(pEdit, Qt::Key_Return);
    EXPECT_EQ(host.pList->GetItemText(1, 1), QStringLiteral("42"));
    EXPECT_EQ(spy.count(), 1);
    FlushDeletes();
    EXPECT_TRUE(pEdit.isNull());
}

// The second edit starts from the "note" committed by the first, so finding it after Escape proves
// that the old value was kept and the cell wasn't emptied. The first editor is flushed before the
// next opens, and pEdit is fetched again because the old pointer is then invalid.
TEST(EditList, CellEditorCommitsOnFocusLossAndCancelsOnEscape)
{
    ListHost host;
    host.pList->EditCell(0, 2);
    CEditItem* pEdit = host.pList->ActiveEditItem();
    ASSERT_TRUE(pEdit);
    QTest::keyClicks(pEdit, QStringLiteral("note"));
    host.pOther->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(host.pList->GetItemText(0, 2), QStringLiteral("note"));
    FlushDeletes();

    host.pList->EditCell(0, 2);
    pEdit = host.pList->ActiveEditItem();
    ASSERT_TRUE(pEdit);
    QTest::keyClicks(pEdit, QStringLiteral("lost"));
    QTest::keyClick(pEdit, Qt::Key_Escape);
    EXPECT_EQ(host.pList->GetItemText(0, 2), QStringLiteral("note"));
    EXPECT_TRUE(host.pList->hasFocus());
}

TEST(EditList, FirstColumnOpensTheChoicesAtTheCellsText)
{
    ListHost host;
    // The click lands 30 pixels right of the centre, still inside the 100 pixel column and away
    // from the check box, where a click would toggle and open nothing.
    QTest::mouseClick(host.pList->viewport(), Qt::LeftButton, {}, host.CellCentre(1, 0) + QPoint(30, 0));
    CComboItem* pCombo = host.pList->ActiveComboItem();
    ASSERT_TRUE(pCombo);
    EXPECT_EQ(pCombo->count(), 4);
    EXPECT_EQ(pCombo->currentText(), QStringLiteral("Artist"));
    EXPECT_TRUE(pCombo->view()->isVisible());
    EXPECT_FALSE(host.pList->ActiveEditItem());
}

// The cases run in order on one list, each starting from what the previous one left, so they can't
// be reordered. Rows 0 to 3 end as Album, Skip, Title, Artist.
TEST(EditList, FirstColumnValuesStayUniqueExceptSkip)
{
    struct Case {
        int nRow;
        const char* szChoice;
        const char* szExpected;
    } cases[] = {
        {0, "Artist", "Title"},   // row 1 has Artist already: refused
        {0, "Album", "Album"},    // free: taken
        {1, "Skip", "Skip"},      // Skip may repeat
        {2, "Title", "Title"},    // a Skip row takes a free value
        {3, "Album", "Skip"},     // refused: row 0 has it now
        {3, "Artist", "Artist"},  // row 1 gave it up for Skip
    };
    ListHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szChoice);
        host.pList->EditCell(c.nRow, 0);
        CComboItem* pCombo = host.pList->ActiveComboItem();
        ASSERT_TRUE(pCombo);
        // Move to the choice in the open drop-down and take it with Enter.
        pCombo->view()->setCurrentIndex(pCombo->model()->index(pCombo->findText(QString::fromLatin1(c.szChoice)), 0));
        QTest::keyClick(pCombo->view(), Qt::Key_Return);
        FlushDeletes();
        // Enter in the drop-down may only close it and leave the combo box open. In that case a
        // second Enter, sent to the combo box itself, ends the edit.
        if (host.pList->ActiveComboItem()) {
            QTest::keyClick(host.pList->ActiveComboItem(), Qt::Key_Return);
            FlushDeletes();
        }
        EXPECT_FALSE(host.pList->ActiveComboItem());
        EXPECT_EQ(host.pList->GetItemText(c.nRow, 0), QString::fromLatin1(c.szExpected));
    }
}

// Calls the handler directly, as an ending editor would, without opening one. It returns true only
// when the text is stored: row 0 already has "Title", so row 2 is refused and the signal is sent
// once.
TEST(EditList, RefusedValueIsReported)
{
    ListHost host;
    QSignalSpy refused(host.pList, &CEditList::editRefused);
    EXPECT_FALSE(host.pList->OnEndLabelEdit(2, 0, QStringLiteral("Title"), false));
    EXPECT_EQ(refused.count(), 1);
    // Case matters: "title" is not "Title".
    EXPECT_TRUE(host.pList->OnEndLabelEdit(2, 0, QStringLiteral("title"), false));
    // The last argument marks the edit as cancelled, so "x" is dropped although column 1 would
    // accept it, and the cell keeps its 20.
    EXPECT_FALSE(host.pList->OnEndLabelEdit(2, 1, QStringLiteral("x"), true));
    EXPECT_EQ(host.pList->GetItemText(2, 1), QStringLiteral("20"));
}

TEST(EditList, EscapeInTheChoicesChangesNothing)
{
    ListHost host;
    host.pList->EditCell(0, 0);
    CComboItem* pCombo = host.pList->ActiveComboItem();
    ASSERT_TRUE(pCombo);
    QSignalSpy spy(pCombo, &CComboItem::endLabelEdit);
    // Moves only the highlight in the open drop-down; "Album" is not taken until Enter or a click.
    pCombo->view()->setCurrentIndex(pCombo->model()->index(pCombo->findText(QStringLiteral("Album")), 0));
    QTest::keyClick(pCombo->view(), Qt::Key_Escape);
    FlushDeletes();
    // The first Escape may only close the drop-down, so a second one goes to the combo box if it
    // is still there. After the flush pCombo may dangle, and only the list and the spy are used.
    if (host.pList->ActiveComboItem())
        QTest::keyClick(host.pList->ActiveComboItem(), Qt::Key_Escape);
    FlushDeletes();
    EXPECT_EQ(host.pList->GetItemText(0, 0), QStringLiteral("Title"));
    EXPECT_FALSE(host.pList->ActiveComboItem());
    // The entry was selected, so a result went out, marked cancelled and without text.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(2).toString().isEmpty());
    EXPECT_TRUE(spy.at(0).at(3).toBool());
}

// Finish() sends a result only if an entry is current. A new CComboItem made on its own starts at
// index -1, so the first ends silently; the second, set to index 1, reports "b".
TEST(EditList, ChoiceClosedWithoutAnEntrySendsNothing)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    auto* pCombo = new CComboItem(1, 0, {QStringLiteral("a"), QStringLiteral("b")}, &parent, &parent);
    QSignalSpy spy(pCombo, &CComboItem::endLabelEdit);
    ASSERT_EQ(pCombo->currentIndex(), -1);
    pCombo->Finish();
    EXPECT_EQ(spy.count(), 0);

    auto* pChosen = new CComboItem(1, 0, {QStringLiteral("a"), QStringLiteral("b")}, &parent, &parent);
    QSignalSpy spyChosen(pChosen, &CComboItem::endLabelEdit);
    pChosen->setCurrentIndex(1);
    pChosen->Finish();
    ASSERT_EQ(spyChosen.count(), 1);
    EXPECT_EQ(spyChosen.at(0).at(2).toString(), QStringLiteral("b"));
    EXPECT_EQ(spyChosen.at(0).at(4).toInt(), 1);  // the entry's item data
    FlushDeletes();
}

TEST(EditList, ClickOnTheCheckBoxTogglesWithoutOpeningTheChoices)
{
    ListHost host;
    const QRect rc = host.pList->visualRect(host.pList->model()->index(0, 0));
    QStyleOptionViewItem opt;
    opt.initFrom(host.pList);
    opt.rect = rc;
    // Without this feature flag the style gives no rectangle for the check box and the click would
    // miss it.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint ptCheck =
        host.pList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, host.pList).center();
    // Row 0 starts unchecked, so one click leaves it checked. Its cell lies in the column that
    // otherwise opens the choices, so only the position within the cell decides.
    QTest::mouseClick(host.pList->viewport(), Qt::LeftButton, {}, ptCheck);
    EXPECT_FALSE(host.pList->ActiveComboItem());
    EXPECT_TRUE(host.pList->GetCheck(0));
}

// Removing row 1 (Artist) moves the first Skip row up to index 1. Delete follows the selection and
// not the current cell, so once the selection is cleared it removes nothing and three rows stay.
TEST(EditList, DeleteRemovesTheSelectedRow)
{
    ListHost host;
    host.pList->selectRow(1);
    host.pList->setFocus();
    QTest::keyClick(host.pList, Qt::Key_Delete);
    ASSERT_EQ(host.pList->rowCount(), 3);
    EXPECT_EQ(host.pList->GetItemText(1, 0), QStringLiteral("Skip"));
    host.pList->clearSelection();
    QTest::keyClick(host.pList, Qt::Key_Delete);
    EXPECT_EQ(host.pList->rowCount(), 3);
}

// F2 acts on the current cell, here row 2, column 1, and the editor opens with that cell's text.
TEST(EditList, F2OpensTheCurrentCellFromTheKeyboard)
{
    ListHost host;
    host.pList->setFocus();
    host.pList->setCurrentCell(2, 1);
    QTest::keyClick(host.pList, Qt::Key_F2);
    ASSERT_TRUE(host.pList->ActiveEditItem());
    EXPECT_EQ(host.pList->ActiveEditItem()->text(), QStringLiteral("20"));
}

TEST(EditList, MouseChoiceInTheDropDownIsTaken)
{
    ListHost host;
    host.pList->EditCell(0, 0);
    CComboItem* pCombo = host.pList->ActiveComboItem();
    ASSERT_TRUE(pCombo);
    // The entry's rectangle below is only meaningful once the drop-down is shown and laid out.
    ASSERT_TRUE(pCombo->view()->isVisible());
    const int nAlbum = pCombo->findText(QStringLiteral("Album"));
    const QRect rcEntry = pCombo->view()->visualRect(pCombo->model()->index(nAlbum, 0));
    QTest::mouseClick(pCombo->view()->viewport(), Qt::LeftButton, {}, rcEntry.center());
    // After this the combo box may be gone, so pCombo must not be used again.
    FlushDeletes();
    EXPECT_FALSE(host.pList->ActiveComboItem());
    EXPECT_EQ(host.pList->GetItemText(0, 0), QStringLiteral("Album"));
    // The focus went back to the list (the test platform may leave the window inactive once the
    // drop-down's own window closes, so ask the window rather than the application).
    EXPECT_EQ(host.window.focusWidget(), host.pList);
}

TEST(EditList, OnlyOneEditorAtATime)
{
    ListHost host;
    host.pList->EditCell(0, 1);
    QPointer<CEditItem> pFirst = host.pList->ActiveEditItem();
    ASSERT_TRUE(pFirst);
    // A click on another cell first ends the open edit (focus moves to the list), then opens anew.
    QTest::mouseClick(host.pList->viewport(), Qt::LeftButton, {}, host.CellCentre(2, 2));
    FlushDeletes();
    // Null only if the first editor was really destroyed; one merely hidden or replaced in the
    // list would still be found here.
    EXPECT_TRUE(pFirst.isNull());
    ASSERT_TRUE(host.pList->ActiveEditItem());
    // The new editor carries the clicked cell's numbers, so its result will go to row 2, column 2
    // and not to the cell edited first.
    EXPECT_EQ(host.pList->ActiveEditItem()->m_nItem, 2);
    EXPECT_EQ(host.pList->ActiveEditItem()->m_nSubItem, 2);
}
