// Behaviour of the dark controls: key notices and their window messages, check-box states and radio
// groups, keyboard focus, tab order and the mouse wheel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <vector>

#include "platform/Messages.h"
#include "shell/controls/AdvCheckBox.h"
#include "shell/controls/ColorButton.h"
#include "shell/controls/ColorComboBox.h"
#include "shell/controls/ColorSlider.h"
#include "shell/controls/ControlMessages.h"
#include "shell/controls/ControlStateKit.h"
#include "shell/controls/ControlTypes.h"
#include "shell/controls/InPlaceButton.h"
#include "shell/controls/InPlaceEdit.h"

namespace {

// An owner window with a handle that records what reaches it.
class CRecordingOwner : public QWidget, public platform::CMessageWindow {
public:
    // One message as it arrived. The payload is copied into info or strPayload according to its
    // type, and a field whose type doesn't match keeps its empty default.
    struct Received {
        UINT nMessage;
        WPARAM wParam;
        LPARAM lParam;
        ctl::NMLVDISPINFO info;
        QString strPayload;
    };
    // Gives the widget the handle through which the controls' messages reach WindowProc.
    CRecordingOwner() { CreateMessageWindow(this); }
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        Received r{nMessage, wParam, lParam, {}, {}};
        // Null unless the current message carries this type, so both kinds can be tried for each
        // message.
        if (auto* p = platform::CurrentPayloadAs<ctl::NMLVDISPINFO>())
            r.info = *p;
        if (auto* p = platform::CurrentPayloadAs<QString>())
            r.strPayload = *p;
        m_received.push_back(r);
        return 1;
    }
    // In order of arrival; the tests rely on it when they index the entries.
    std::vector<Received> m_received;
};

// Shows the window and waits until it is active, because keyboard focus and simulated keys depend
// on that. A failed ASSERT leaves only this helper: the failure is recorded, but the calling test
// goes on.
void ShowActive(QWidget* pWindow)
{
    pWindow->show();
    pWindow->activateWindow();
    QApplication::setActiveWindow(pWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(pWindow));
}

}  // namespace

TEST(ColorComboKeys, EnterAndDeleteNotifyTheOwnerAndStillWork)
{
    for (bool bEditable : {true, false}) {
        SCOPED_TRACE(bEditable ? "editable" : "drop-down list");
        CRecordingOwner owner;
        auto* pLayout = new QVBoxLayout(&owner);
        auto* pCombo = new CColorComboBox();
        // Adding the combo to the layout makes it a child of the owner, which is both where its
        // notices go and what deletes it.
        pLayout->addWidget(pCombo);
        pCombo->setEditable(bEditable);
        pCombo->addItems({QStringLiteral("one"), QStringLiteral("two")});
        // The tag is passed back with each key, as the signal's second argument and as the
        // message's lParam.
        pCombo->m_nKeyTag = 1;
        ShowActive(&owner);
        pCombo->setFocus();
        QSignalSpy spy(pCombo, &CColorComboBox::keyTyped);
        // In an editable combo the line edit has the focus and receives the keys; otherwise the
        // combo itself does.
        QWidget* pKeys = bEditable ? static_cast<QWidget*>(pCombo->lineEdit()) : pCombo;
        if (bEditable) {
            pCombo->lineEdit()->setText(QStringLiteral("abc"));
            pCombo->lineEdit()->setCursorPosition(0);
        }
        QTest::keyClick(pKeys, Qt::Key_Delete);
        QTest::keyClick(pKeys, Qt::Key_A);
        QTest::keyClick(pKeys, Qt::Key_Return);
        // Three keys are typed but only Delete and Enter are announced, so the letter between them
        // must not be counted.
        ASSERT_EQ(spy.count(), 2);
        EXPECT_EQ(spy.at(0).at(0).toUInt(), ctl::VK_DELETE);
        EXPECT_EQ(spy.at(0).at(1).toInt(), 1);
        EXPECT_EQ(spy.at(1).at(0).toUInt(), ctl::VK_RETURN);
        if (bEditable) {
            // Delete took the "a" away and the typed "a" came back in its place.
            EXPECT_EQ(pCombo->lineEdit()->text(), QStringLiteral("abc"));
        }
        // The posted notices arrive with the key and the tag.
        QApplication::processEvents();
        ASSERT_EQ(owner.m_received.size(), 2u);
        EXPECT_EQ(owner.m_received[0].nMessage, WM_VIEW_KEY_TYPED);
        EXPECT_EQ(owner.m_received[0].wParam, ctl::VK_DELETE);
        EXPECT_EQ(owner.m_received[0].lParam, 1);
        EXPECT_EQ(owner.m_received[1].wParam, ctl::VK_RETURN);
    }
}

TEST(ColorComboKeys, DeleteStillDeletesText)
{
    // The combo is a window of its own here, with no owner to notify. The signal must still come
    // once and the key must still edit the text.
    CColorComboBox combo;
    combo.setEditable(true);
    combo.lineEdit()->setText(QStringLiteral("xyz"));
    combo.lineEdit()->setCursorPosition(0);
    ShowActive(&combo);
    QSignalSpy spy(&combo, &CColorComboBox::keyTyped);
    QTest::keyClick(combo.lineEdit(), Qt::Key_Delete);
    EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("yz"));
    EXPECT_EQ(spy.count(), 1);
}

TEST(InPlaceMessages, EndOfEditReachesTheListsParentAsNotify)
{
    for (bool bCancel : {false, true}) {
        CRecordingOwner owner;
        auto* pLayout = new QVBoxLayout(&owner);
        // The list has no message handle of its own; its parent, the owner, is the one that
        // records the notice.
        auto* pList = new QTableWidget(4, 3);
        pLayout->addWidget(pList);
        ShowActive(&owner);
        // Row 3, column 2 and the starting text. Row and column come back as iItem and iSubItem.
        auto* pEdit = new CInPlaceEdit(pList, 3, 2, QStringLiteral("abc"));
        pEdit->m_nCtrlId = 77;
        QApplication::processEvents();
        // The result below is "done" and not "abcdone", so the starting text has to be selected
        // when typing begins.
        QTest::keyClicks(pEdit, QStringLiteral("done"));
        QTest::keyClick(pEdit, bCancel ? Qt::Key_Escape : Qt::Key_Return);
        ASSERT_EQ(owner.m_received.size(), 1u);
        const auto& r = owner.m_received[0];
        EXPECT_EQ(r.nMessage, ctl::WM_NOTIFY);
        EXPECT_EQ(r.wParam, 77u);
        EXPECT_EQ(r.info.code, ctl::LVN_ENDLABELEDIT);
        EXPECT_EQ(r.info.iItem, 3);
        EXPECT_EQ(r.info.iSubItem, 2);
        // On Escape the flag is false and the text empty. A receiver must look at bHasText before
        // it uses strText.
        EXPECT_EQ(r.info.bHasText, !bCancel);
        EXPECT_EQ(r.info.strText, bCancel ? QString() : QStringLiteral("done"));
    }
}

TEST(InPlaceMessages, NumberEntrySendsTheOwnerListANoticePerCharacter)
{
    QWidget window;
    auto* pLayout = new QVBoxLayout(&window);
    // The owner list itself has the handle here.
    class COwnerList : public QTableWidget, public platform::CMessageWindow {
    public:
        // In this test the messages go to the list, so the list has the handle and not its parent.
        COwnerList() : QTableWidget(3, 3) { CreateMessageWindow(this); }
        LRESULT WindowProc(UINT nMessage, WPARAM, LPARAM) override
        {
            if (nMessage == ctl::WM_INPLACE_NUMBER_TYPED)
                m_texts.push_back(platform::CurrentPayloadAs<QString>() ? *platform::CurrentPayloadAs<QString>()
                                                                        : QString());
            return 0;
        }
        std::vector<QString> m_texts;
    };
    auto* pList = new COwnerList();
    pLayout->addWidget(pList);
    ShowActive(&window);
    // FALSE as the last argument makes this the number entry, which reports while the user is
    // still typing.
    auto* pEdit = new CInPlaceEdit(pList, 0, 0, QString(), FALSE);
    QApplication::processEvents();
    QTest::keyClicks(pEdit, QStringLiteral("42"));
    ASSERT_EQ(pList->m_texts.size(), 2u);
    // Each notice holds the whole text so far and not just the new character: "4", then "42".
    EXPECT_EQ(pList->m_texts[0], QStringLiteral("4"));
    EXPECT_EQ(pList->m_texts[1], QStringLiteral("42"));
    QTest::keyClick(pEdit, Qt::Key_Escape);
}

TEST(InPlaceMessages, ButtonClickReachesTheListsParent)
{
    CRecordingOwner owner;
    auto* pLayout = new QVBoxLayout(&owner);
    auto* pList = new QTableWidget(2, 2);
    pLayout->addWidget(pList);
    auto* pButton = new CInPlaceButton(1, 1, QStringLiteral("..."), pList->viewport());
    // The button's parent is the viewport, so it is told separately which list it belongs to.
    pButton->m_pList = pList;
    // Arrives at the owner as wParam, in the same way as the edit's m_nCtrlId.
    pButton->m_nListCtrlId = 1001;
    pButton->setGeometry(0, 0, 30, 20);
    ShowActive(&owner);
    QTest::mouseClick(pButton, Qt::LeftButton);
    ASSERT_EQ(owner.m_received.size(), 1u);
    EXPECT_EQ(owner.m_received[0].wParam, 1001u);
    EXPECT_EQ(owner.m_received[0].info.strText, QStringLiteral("..."));
}

TEST(AdvCheckBox, RadioClickChecksItAndClearsItsGroup)
{
    QWidget dialog;
    auto* pLayout = new QVBoxLayout(&dialog);
    std::vector<CAdvCheckBox*> radios;
    for (int i = 0; i < 3; ++i) {
        // The vector only points at the radios; the dialog owns them once they are in its layout.
        radios.push_back(new CAdvCheckBox(QStringLiteral("Radio %1").arg(i), ctl::BS_AUTORADIOBUTTON));
        pLayout->addWidget(radios.back());
    }
    auto* pOtherGroup = new CAdvCheckBox(QStringLiteral("Other"), ctl::BS_AUTORADIOBUTTON);
    // The other radios keep the default group, so a different number is enough to set this one
    // apart, even in the same dialog.
    pOtherGroup->m_nGroup = 1;
    pOtherGroup->m_nState = 1;
    pLayout->addWidget(pOtherGroup);
    auto* pCheck = new CAdvCheckBox(QStringLiteral("Check"), ctl::BS_AUTOCHECKBOX);
    pCheck->m_nState = 1;
    pLayout->addWidget(pCheck);
    ShowActive(&dialog);

    // Set directly, without a click, so that the start state doesn't depend on the group clearing
    // under test.
    radios[0]->m_nState = 1;
    QSignalSpy clicked(radios[2], &QAbstractButton::clicked);
    QTest::mouseClick(radios[2], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(radios[0]->m_nState, 0);
    EXPECT_EQ(radios[1]->m_nState, 0);
    EXPECT_EQ(radios[2]->m_nState, 1);
    EXPECT_EQ(pOtherGroup->m_nState, 1);  // another group
    EXPECT_EQ(pCheck->m_nState, 1);       // not a radio
    // Clicking it again keeps it checked.
    QTest::mouseClick(radios[2], Qt::LeftButton, {}, QPoint(5, 5));
    // A checked radio is not a toggle: only a click on another one in its group clears it.
    EXPECT_EQ(radios[2]->m_nState, 1);
}

TEST(AdvCheckBox, ClicksCycleByMode)
{
    struct Case {
        DWORD nStyle;
        // State expected after each click, starting from 0. Two-state boxes go 1, 0, 1 and
        // three-state boxes 1, 2, 0, 1; the styles without AUTO cycle in the same way.
        std::vector<int> states;
    } cases[] = {
        {ctl::BS_AUTOCHECKBOX, {1, 0, 1}},
        {ctl::BS_CHECKBOX, {1, 0, 1}},
        {ctl::BS_AUTO3STATE, {1, 2, 0, 1}},
        {ctl::BS_3STATE, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStyle);
        CAdvCheckBox box(QStringLiteral("Box"), c.nStyle);
        box.resize(100, 20);
        ShowActive(&box);
        EXPECT_TRUE(box.IsOwnerDrawn());
        // The type bits now say owner-drawn, so they no longer tell a check box from a three-state
        // one. The clicks below show that the type given at construction still counts.
        EXPECT_EQ(box.m_nStyle & ctl::BS_TYPEMASK, ctl::BS_OWNERDRAW);
        for (int nExpected : c.states) {
            // The point is on the caption, to the right of the box, so a click anywhere on the
            // control has to count.
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(50, 10));
            EXPECT_EQ(box.m_nState, nExpected);
        }
    }
}

TEST(AdvCheckBox, ReleaseOutsideChangesNothing)
{
    QWidget window;
    auto* pBox = new CAdvCheckBox(QStringLiteral("Box"), ctl::BS_AUTOCHECKBOX, &window);
    pBox->setGeometry(0, 0, 100, 20);
    // The window is larger than the box, so the release at (150, 60) is outside the box but still
    // inside the window.
    window.resize(200, 100);
    ShowActive(&window);
    QSignalSpy clicked(pBox, &QAbstractButton::clicked);
    QTest::mousePress(pBox, Qt::LeftButton, {}, QPoint(10, 10));
    // The move comes before the release, so that the box learns the pointer has left while the
    // button is held.
    QTest::mouseMove(pBox, QPoint(150, 60));
    QTest::mouseRelease(pBox, Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_EQ(pBox->m_nState, 0);
    EXPECT_EQ(clicked.count(), 0);
}

TEST(AdvCheckBox, SpaceTogglesFromTheKeyboard)
{
    CAdvCheckBox box(QStringLiteral("Box"), ctl::BS_AUTOCHECKBOX);
    ShowActive(&box);
    box.setFocus();
    QSignalSpy clicked(&box, &QAbstractButton::clicked);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.m_nState, 1);
    // A key click is a press and a release together, and the pair must give one click, not two.
    EXPECT_EQ(clicked.count(), 1);
}

TEST(AdvCheckBox, DisabledWhenMadeKeepsItsTypeAndIsNotOwnerDrawn)
{
    // The last argument makes the box disabled from the start. It then keeps its type bits,
    // whereas an enabled one has them replaced by the owner-drawn type.
    CAdvCheckBox box(QStringLiteral("Box"), ctl::BS_AUTOCHECKBOX, nullptr, false);
    EXPECT_FALSE(box.IsOwnerDrawn());
    EXPECT_EQ(box.m_nStyle & ctl::BS_TYPEMASK, ctl::BS_AUTOCHECKBOX);
    CAdvCheckBox push(QStringLiteral("Push"), ctl::BS_PUSHBUTTON);
    // An enabled control of push-button type isn't turned into an owner-drawn one either.
    EXPECT_FALSE(push.IsOwnerDrawn());
}

TEST(Keyboard, TabWalksTheControlsInOrder)
{
    QWidget dialog;
    auto* pLayout = new QVBoxLayout(&dialog);
    auto* pButton = new CColorButton(QStringLiteral("OK"));
    auto* pCombo = new CColorComboBox();
    pCombo->addItem(QStringLiteral("x"));
    auto* pCheck = new CAdvCheckBox(QStringLiteral("Repeat"));
    auto* pSlider = new CColorSlider();
    // The layout makes the controls children of the dialog in this order, and Qt's default tab
    // order follows it.
    for (QWidget* p : std::initializer_list<QWidget*>{pButton, pCombo, pCheck, pSlider})
        pLayout->addWidget(p);
    ShowActive(&dialog);
    pButton->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> order;
    for (int i = 0; i < 4; ++i) {
        // The focus is noted before Tab is sent, so the first entry is the button and the fourth
        // Tab has to wrap round to it.
        order.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], pButton);
    EXPECT_EQ(order[1], pCombo);
    EXPECT_EQ(order[2], pCheck);
    EXPECT_EQ(order[3], pSlider);
    EXPECT_EQ(QApplication::focusWidget(), pButton);  // round again
}

TEST(Keyboard, SliderAnswersKeysAndTheWheel)
{
    CColorSlider slider;
    slider.setRange(0, 100);
    slider.setValue(50);
    slider.resize(200, 28);
    ShowActive(&slider);
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Right);
    // An arrow key moves by one single step.
    EXPECT_EQ(slider.value(), 51);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_EQ(slider.value(), 100);
    const QPointF pt(100, 14);
    // An angle of -120 is one notch of the wheel towards the user. Starting from the maximum, a
    // turn the wrong way would leave the value at 100 and fail.
    QWheelEvent wheel(pt, slider.mapToGlobal(pt), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&slider, &wheel);
    // Only the direction is checked, since the distance per notch depends on the wheel settings.
    EXPECT_LT(slider.value(), 100);
}

TEST(Keyboard, ButtonClicksOnSpace)
{
    CColorButton button(QStringLiteral("Go"));
    ShowActive(&button);
    button.setFocus();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(Keyboard, VerticalSliderRunsDownFromTheTopAndUpMovesUp)
{
    CColorSlider slider(Qt::Vertical);
    slider.setRange(0, 10);
    slider.setValue(5);
    slider.resize(28, 200);
    ShowActive(&slider);
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Up);
    // Up moves the thumb up, and with the minimum at the top that lowers the value, the reverse of
    // a standard vertical QSlider.
    EXPECT_EQ(slider.value(), 4);
    slider.setValue(0);
    // The thumb of the minimum sits above the thumb of the maximum. (The thumb is the only light
    // part of the dark slider; without focus there is no white focus frame either.)
    slider.clearFocus();
    // Walks down column 14, the middle of the 28-pixel slider, and returns the first row in either
    // of the thumb's light colours, or -1 if there is none.
    auto thumbY = [&] {
        QImage img = slider.grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            if (QColor(img.pixel(14, y)) == QColor(240, 240, 240) || QColor(img.pixel(14, y)) == QColor(Qt::white))
                return y;
        return -1;
    };
    const int yMin = thumbY();
    slider.setValue(10);
    const int yMax = thumbY();
    // Only the first result needs this check. If the second thumb were missing, yMax would be -1
    // and the comparison below would fail by itself.
    ASSERT_NE(yMin, -1);
    EXPECT_LT(yMin, yMax);
}
