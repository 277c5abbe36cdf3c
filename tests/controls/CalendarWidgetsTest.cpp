/*
 * Drives the calendar, its pop-up month list and the date edit with synthetic mouse and key
 * events, then checks their state, notifications and painted pixels. The fixtures freeze the clock
 * and the locale, so that dates, colours and formatted text are predictable. Hit rectangles come
 * from painting, so the tests call grab() after changing the shown month and before asking for a
 * rectangle. The date edit does part of its work through the event loop, and its tests call
 * Settle() before they look at the result.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "controls/DateTimeCtrl.h"
#include "controls/MiniCalendarCtrl.h"

namespace {

// Midnight of the day, so that it compares equal to the dates the calendar selects.
COleDateTime Day(int y, int m, int d)
{
    return COleDateTime(y, m, d, 0, 0, 0);
}

class CalendarWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // "Now" is 11 March 2026, 14:10, in each test. Today, past and later days, and "tomorrow"
        // below all derive from it.
        COleDateTime::SetNowForTesting(COleDateTime(2026, 3, 11, 14, 10, 0));
    }
    void TearDown() override
    {
        // The clock override and the default locale are global, so they are put back for whatever
        // test runs next.
        COleDateTime::SetNowForTesting(std::nullopt);
        QLocale::setDefault(QLocale::system());
    }
    // A shown, painted calendar, so that its hit areas exist.
    static std::unique_ptr<CFPSMiniCalendarCtrl> Shown(DWORD dwStyle, int nRows = 1, int nCols = 1)
    {
        auto p = std::make_unique<CFPSMiniCalendarCtrl>(nullptr, dwStyle, 77);
        p->m_nRows = nRows;
        p->m_nCols = nCols;
        // The cells are allocated for the grid set just above, and the size then follows from the
        // content.
        p->AllocateMonthCells();
        p->SizeToContent();
        p->show();
        p->grab();
        return p;
    }
    // One fixed pixel format, so that the colour counts do not depend on what the platform grabs.
    static QImage Picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Pixels that are mostly red (text is drawn anti-aliased).
    static int CountReddish(const QImage& img, const QRect& r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.rect().contains(x, y)) {
                    const QRgb p = img.pixel(x, y);
                    // Adds 1 for a reddish pixel and 0 otherwise. The dark red of today's frame,
                    // 132, stays below the limit of 180 and is not counted as text.
                    n += qRed(p) > 180 && qGreen(p) < 120 && qBlue(p) < 120;
                }
        return n;
    }
    // Counts exact matches and ignores alpha, so blended edge pixels are left out. Points outside
    // the image are skipped, which lets callers pass a rectangle grown past the edge.
    static int CountColour(const QImage& img, const QRect& r, QRgb c)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.rect().contains(x, y) && (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF))
                    ++n;
        return n;
    }
};

TEST_F(CalendarWidgets, ArrowsAndPagingOfAYearGrid)
{
    auto one = Shown(0);
    EXPECT_TRUE(one->LeftArrowRect().isValid());
    EXPECT_TRUE(one->RightArrowRect().isValid());

    // Three rows of four months. HeaderRect(0) to HeaderRect(3) are the top row, so a right arrow
    // beyond header 2 lies in the fourth, top-right month.
    auto year = Shown(0, 3, 4);
    year->m_nCurrentMonth = 1;
    year->m_nCurrentYear = 2026;
    year->grab();
    const QRect left = year->LeftArrowRect(), right = year->RightArrowRect();
    ASSERT_TRUE(left.isValid());
    ASSERT_TRUE(right.isValid());
    // Left arrow in the top-left month, right arrow in the top-right month.
    EXPECT_LT(left.right(), year->HeaderRect(0).right());
    EXPECT_GT(right.left(), year->HeaderRect(2).right());
    QSignalSpy spy(year.get(), &CFPSMiniCalendarCtrl::notify);
    QTest::mousePress(year.get(), Qt::LeftButton, {}, right.center());
    QTest::mouseRelease(year.get(), Qt::LeftButton, {}, right.center());
    // One click gives two FMCN_MONTHCHANGE notifications but turns a single page. A page is the
    // whole grid of 12 months, so January 2026 becomes January 2027.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].toInt(), FMCN_MONTHCHANGE);
    EXPECT_EQ(spy[1][0].toInt(), FMCN_MONTHCHANGE);
    EXPECT_EQ(year->m_nCurrentYear, 2027);
    EXPECT_EQ(year->m_nCurrentMonth, 1);
}

TEST_F(CalendarWidgets, ClickSelectsADayOfTheShownMonthOnly)
{
    auto cal = Shown(0);
    cal->m_nCurrentMonth = 3;
    cal->m_nCurrentYear = 2026;
    // Repaints, because the rectangles still belong to the month shown before.
    cal->grab();
    // March 2026 begins on a Sunday: the first row holds 1 to 7 and no February days.
    const QRect r1 = cal->DayRect(Day(2026, 3, 1));
    const QRect r7 = cal->DayRect(Day(2026, 3, 7));
    ASSERT_TRUE(r1.isValid());
    EXPECT_EQ(r1.top(), r7.top());
    EXPECT_FALSE(cal->DayRect(Day(2026, 2, 28)).isValid());
    // (r7.left - r1.left) / 6 is the width of one column, so the point lies one column left of the
    // first. Five row heights down is the sixth row, below the last days of March, so no day may
    // be found there.
    EXPECT_FALSE(cal->HitTestDay(QPoint(r1.left() - (r7.left() - r1.left()) / 6, r1.center().y() + r1.height() * 5))
                     .has_value());

    QSignalSpy spy(cal.get(), &CFPSMiniCalendarCtrl::notify);
    const QRect r18 = cal->DayRect(Day(2026, 3, 18));
    QTest::mouseClick(cal.get(), Qt::LeftButton, {}, r18.center());
    // Press and release together count as one NM_CLICK, and a single day is both the start and the
    // end of the selection.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), NM_CLICK);
    EXPECT_EQ(cal->m_dtSelStart, Day(2026, 3, 18));
    EXPECT_EQ(cal->m_dtSelEnd, Day(2026, 3, 18));
}

TEST_F(CalendarWidgets, TodayIsRedAndFramedUnlessMarkingIsOff)
{
    // The style takes away the frame alone: the number stays red in both rounds.
    for (DWORD dwStyle : {DWORD(0), FMC_NOHIGHLIGHTTODAY}) {
        auto cal = Shown(dwStyle);
        const QRect today = cal->DayRect(Day(2026, 3, 11));
        ASSERT_TRUE(today.isValid());
        const QImage img = Picture(*cal);
        // Shrinking by 2 pixels leaves the frame out, so just the number is counted. The next day
        // serves as the control and must have no red at all.
        EXPECT_GT(CountReddish(img, today.adjusted(2, 2, -2, -2)), 3) << "red number";
        EXPECT_EQ(CountReddish(img, cal->DayRect(Day(2026, 3, 12)).adjusted(2, 2, -2, -2)), 0);
        // Growing by 1 pixel takes in the frame. A one-pixel frame has two edges as long as the
        // width plus its two sides, hence more than twice the width below.
        const int nFrame = CountColour(img, today.adjusted(-1, -1, 1, 1), qRgb(132, 0, 0));
        if (dwStyle == 0)
            EXPECT_GT(nFrame, 2 * today.width()) << "dark red frame";
        else
            EXPECT_EQ(nFrame, 0);
    }
}

TEST_F(CalendarWidgets, SpecialDaysPastOutlinedLaterFilled)
{
    auto cal = Shown(0);
    cal->m_crSpecialDay = RGB(0, 0x80, 0);
    // The 4th lies before the frozen today and the 20th after it, so one shows the outline and the
    // other the filled form. The exception for the 13th must not leave the calendar:
    // IsSpecialDate() treats it as "not special".
    cal->m_pfnSpecialDays = [](const COleDateTime& d, std::intptr_t) {
        if (d.GetDay() == 13)
            throw std::runtime_error("the owner's test failed");
        return d.GetDay() == 4 || d.GetDay() == 20;
    };
    const QImage img = Picture(*cal);
    const QRect past = cal->DayRect(Day(2026, 3, 4));
    const QRect later = cal->DayRect(Day(2026, 3, 20));
    const int nPastFill = CountColour(img, past, qRgb(0, 0x80, 0));
    const int nLaterFill = CountColour(img, later, qRgb(0, 0x80, 0));
    EXPECT_GT(nPastFill, 0) << "outline";
    // An outline has few pixels and a filled ellipse many, so a factor of 3 tells them apart
    // without depending on the exact size.
    EXPECT_GT(nLaterFill, 3 * nPastFill) << "filled ellipse";
    EXPECT_GT(CountColour(img, later, qRgb(255, 255, 255)), 0) << "white number";
    EXPECT_FALSE(cal->IsSpecialDate(Day(2026, 3, 13)));
}

TEST_F(CalendarWidgets, RangeDragIsCutToTheLongestSelection)
{
    auto cal = Shown(FMC_MULTISELECT);
    cal->m_nMaxSelDays = 3;
    auto drag = [&](int nFrom, int nTo) {
        QTest::mousePress(cal.get(), Qt::LeftButton, {}, cal->DayRect(Day(2026, 3, nFrom)).center());
        // Built by hand so that the move carries the held left button, which is what makes it a
        // drag.
        QMouseEvent move(QEvent::MouseMove, cal->DayRect(Day(2026, 3, nTo)).center(),
                         cal->mapToGlobal(cal->DayRect(Day(2026, 3, nTo)).center()), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(cal.get(), &move);
        QTest::mouseRelease(cal.get(), Qt::LeftButton, {}, cal->DayRect(Day(2026, 3, nTo)).center());
    };
    drag(10, 20);
    EXPECT_EQ(cal->m_dtSelStart, Day(2026, 3, 10));
    // The limit counts days away from the pressed one: 10 + 3 gives 13, so four days are selected.
    EXPECT_EQ(cal->m_dtSelEnd, Day(2026, 3, 13));
    drag(10, 1);
    // Dragging backwards is cut from the pressed day too, 10 - 3 = 7, and the earlier date becomes
    // the start.
    EXPECT_EQ(cal->m_dtSelStart, Day(2026, 3, 7));
    EXPECT_EQ(cal->m_dtSelEnd, Day(2026, 3, 10));
    // -1 lifts the limit, so 25 back to 5 is selected in full.
    cal->m_nMaxSelDays = -1;
    drag(25, 5);
    EXPECT_EQ(cal->m_dtSelStart, Day(2026, 3, 5));
    EXPECT_EQ(cal->m_dtSelEnd, Day(2026, 3, 25));
}

TEST_F(CalendarWidgets, KeysMoveAndExtendTheSelection)
{
    auto cal = Shown(FMC_MULTISELECT);
    cal->SelectDate(Day(2026, 3, 30));
    QTest::keyClick(cal.get(), Qt::Key_Right);
    EXPECT_EQ(cal->m_dtSelStart, Day(2026, 3, 31));
    // From 31 March one more step crosses into April, which the shown month has to follow.
    QTest::keyClick(cal.get(), Qt::Key_Right);
    EXPECT_EQ(cal->m_dtSelStart, Day(2026, 4, 1));
    EXPECT_EQ(cal->m_nCurrentMonth, 4) << "the page follows the selection";
    // Shift keeps the start and moves the end. Down is one week, so 1 April grows to 1 to 8 April.
    QTest::keyClick(cal.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(cal->m_dtSelStart, Day(2026, 4, 1));
    EXPECT_EQ(cal->m_dtSelEnd, Day(2026, 4, 8));
    // The spy is created here so that the key presses above do not count. Return reports the same
    // NM_CLICK as a mouse click.
    QSignalSpy spy(cal.get(), &CFPSMiniCalendarCtrl::notify);
    QTest::keyClick(cal.get(), Qt::Key_Return);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), NM_CLICK);
}

TEST_F(CalendarWidgets, TodayAndNoneButtons)
{
    auto cal = Shown(FMC_TODAYBUTTON | FMC_NONEBUTTON);
    // A page far from the frozen date, so that the jump made by the Today button can be seen.
    cal->m_nCurrentMonth = 1;
    cal->m_nCurrentYear = 2020;
    cal->grab();
    ASSERT_TRUE(cal->TodayRect().isValid());
    ASSERT_TRUE(cal->NoneRect().isValid());
    QSignalSpy spy(cal.get(), &CFPSMiniCalendarCtrl::notify);
    // Pressed, but released outside: nothing.
    QTest::mousePress(cal.get(), Qt::LeftButton, {}, cal->TodayRect().center());
    // The pointer leaves the button with the mouse key still held, so the release that follows
    // must not trigger it.
    QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), cal->mapToGlobal(QPointF(1, 1)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(cal.get(), &away);
    QTest::mouseRelease(cal.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(cal->m_nCurrentYear, 2020);

    QTest::mouseClick(cal.get(), Qt::LeftButton, {}, cal->TodayRect().center());
    ASSERT_EQ(spy.count(), 1);
    // Today both selects the date and turns the page to its month.
    EXPECT_EQ(cal->m_dtSelStart, Day(2026, 3, 11));
    EXPECT_EQ(cal->m_nCurrentMonth, 3);
    EXPECT_EQ(cal->m_nCurrentYear, 2026);

    cal->grab();
    QTest::mouseClick(cal.get(), Qt::LeftButton, {}, cal->NoneRect().center());
    // The spy keeps counting from the Today click, so 2 means one more notification.
    ASSERT_EQ(spy.count(), 2);
    // None leaves an invalid date as the start of the selection.
    EXPECT_FALSE(cal->m_dtSelStart.IsValidValue());
}

TEST_F(CalendarWidgets, MonthListPicksAMonthForThePressedHeader)
{
    auto cal = Shown(0);
    cal->m_nCurrentMonth = 3;
    cal->m_nCurrentYear = 2026;
    cal->grab();
    const QPoint header = cal->HeaderRect(0).center();
    // Press without release: the list exists while the button is held and is gone after the
    // release.
    QTest::mousePress(cal.get(), Qt::LeftButton, {}, header);
    CFPSMiniCalendarListCtrl* pList = cal->MonthList();
    ASSERT_NE(pList, nullptr);
    int m = 0, y = 0;
    pList->RowMonth(0, m, y);
    // Month and year are packed into one number so that one check covers both. The pressed month
    // sits in row 3 of 7, so row 0 is three months earlier, December 2025, and row 6 is June 2026.
    EXPECT_EQ(m * 10000 + y, 12 * 10000 + 2025);
    pList->RowMonth(3, m, y);
    EXPECT_EQ(m * 10000 + y, 3 * 10000 + 2026);
    pList->RowMonth(6, m, y);
    EXPECT_EQ(m * 10000 + y, 6 * 10000 + 2026);
    EXPECT_TRUE(pList->geometry().contains(cal->mapToGlobal(header)));

    // Holding the pointer 20 pixels above scrolls two months a step; 5 pixels above, one.
    const QPoint far(pList->geometry().center().x(), pList->geometry().top() - 20);
    for (int i = 0; i < 5; ++i)
        pList->AutoScroll(far);
    // Five calls move the middle from March to January, a single step of two months, so not every
    // call scrolls.
    EXPECT_EQ(pList->GetMiddleMonth(), 1);
    const QPoint near(far.x(), pList->geometry().top() - 5);
    for (int i = 0; i < 10; ++i)
        pList->AutoScroll(near);
    // Ten calls this close move one month, from January 2026 back into the previous year.
    EXPECT_EQ(pList->GetMiddleMonth(), 12);
    EXPECT_EQ(pList->GetMiddleYear(), 2025);

    // Released above the list: the first row, September 2025.
    QSignalSpy spy(cal.get(), &CFPSMiniCalendarCtrl::notify);
    // Sent to the calendar, which received the press, with its position in both local and global
    // coordinates. A point above the list counts as its first row, three months before the middle:
    // December 2025 - 3 = September 2025.
    QMouseEvent release(QEvent::MouseButtonRelease, cal->mapFromGlobal(near), near, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(cal.get(), &release);
    EXPECT_EQ(cal->MonthList(), nullptr);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toInt(), FMCN_MONTHCHANGE);
    EXPECT_EQ(cal->m_nCurrentMonth, 9);
    EXPECT_EQ(cal->m_nCurrentYear, 2025);
}

TEST_F(CalendarWidgets, MonthListStopsAtTheEdgesOfTime)
{
    auto cal = Shown(0);
    // Made directly, without a pressed header, so that the middle month can start close to the
    // lowest year.
    CFPSMiniCalendarListCtrl list(cal.get(), 2, 100);
    list.PlaceAtCursor(QPoint(300, 300));
    for (int i = 0; i < 50; ++i)
        list.AutoScroll(QPoint(300, list.geometry().top() - 40));
    EXPECT_EQ(list.GetMiddleYear(), 100) << "stops once the year 100 is reached";
    CFPSMiniCalendarListCtrl high(cal.get(), 11, 9999);
    high.PlaceAtCursor(QPoint(300, 300));
    // November 9999 has one month left before the end, far fewer than 50 calls might scroll.
    for (int i = 0; i < 50; ++i)
        high.AutoScroll(QPoint(300, high.geometry().bottom() + 40));
    EXPECT_EQ(high.GetMiddleYear(), 9999);
}

TEST_F(CalendarWidgets, AutoSizeShrinksToItsLimit)
{
    QWidget parent;
    parent.resize(150, 150);
    CFPSMiniCalendarCtrl cal(&parent, 0, 1);
    cal.m_bAutoSize = 1;
    // The parent's 150 pixels are the limit here: the calendar has to fit its width, yet the font
    // may not go below m_nMinFontSize.
    cal.AutoSize();
    EXPECT_LE(cal.width(), 150);
    EXPECT_EQ(cal.DaysFont().m_nFontSize >= cal.m_nMinFontSize, true);
    cal.m_szMaxSize = QSize(-2, -2);
    cal.AutoSize();
    EXPECT_GT(cal.DaysFont().m_nFontSize, 5);
}

// Adds a dialog with the date edit and a plain edit beside it, which takes the focus when a test
// has to leave the date edit. The dialog is the parent of both and deletes them, so the pointers
// are not deleted here.
class DateEdit : public CalendarWidgets {
protected:
    void SetUp() override
    {
        CalendarWidgets::SetUp();
        m_dialog.resize(300, 120);
        m_pEdit = new CFPSDateTimeCtrl(&m_dialog);
        m_pEdit->setGeometry(10, 10, 120, 24);
        m_pOther = new QLineEdit(&m_dialog);
        m_pOther->setGeometry(10, 50, 120, 24);
        // Creates the drop-down button. An edit without this call has none, as
        // ButtonSitsBesideTheEdit checks.
        m_pEdit->SetShowButton(true);
        m_dialog.show();
        // A widget gets the keyboard focus when its window is active, and the tests depend on
        // focus changes.
        QApplication::setActiveWindow(&m_dialog);
    }
    // Lets the event loop run, because reformatting the text and closing the popup happen after
    // the call that causes them.
    void Settle() { QTest::qWait(20); }

    QWidget m_dialog;
    CFPSDateTimeCtrl* m_pEdit = nullptr;
    QLineEdit* m_pOther = nullptr;
};

TEST_F(DateEdit, TypedTextIsReformattedWhenLeft)
{
    // Follows from the US locale set by the base fixture: month and day without leading zeros and
    // a two-digit year, so 12 March 2026 reads 3/12/26.
    EXPECT_EQ(m_pEdit->GetFormat(), QStringLiteral("%#m/%#d/%y"));
    m_pEdit->setFocus();
    QTest::keyClicks(m_pEdit, "tomorrow");
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("tomorrow")) << "left as typed while focused";
    m_pOther->setFocus();
    Settle();
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("3/12/26"));

    m_pEdit->setFocus();
    m_pEdit->clear();
    // Text that is no date must survive losing the focus, and GetDate() reports it as invalid.
    QTest::keyClicks(m_pEdit, "whenever suits");
    m_pOther->setFocus();
    Settle();
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("whenever suits"));
    EXPECT_FALSE(m_pEdit->GetDate().IsValid());
}

TEST_F(DateEdit, TextSetFromOutsideIsShownFormatted)
{
    // The focus goes elsewhere first, because a focused edit keeps its text as typed.
    m_pOther->setFocus();
    m_pEdit->setText("march 20 2026");
    // Still the raw text here: the formatting takes place once the event loop runs.
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("march 20 2026"));
    Settle();
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("3/20/26"));
    // A default COleDateTime is the zero date, 30 December 1899, which counts as a valid date and
    // is shown. A date with null status empties the edit instead.
    m_pEdit->SetDate(COleDateTime());
    Settle();
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("12/30/99"));
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    m_pEdit->SetDate(none);
    EXPECT_TRUE(m_pEdit->text().isEmpty());
}

TEST_F(DateEdit, ButtonSitsBesideTheEdit)
{
    ASSERT_NE(m_pEdit->Button(), nullptr);
    const QRect e = m_pEdit->geometry();
    const QRect b = m_pEdit->Button()->geometry();
    // QRect::right() is the last pixel inside, so + 2 leaves a gap of one pixel. The edit covers
    // 10 to 129 and the button starts at 131.
    EXPECT_EQ(b.left(), e.right() + 2);
    EXPECT_EQ(b.width(), 16);
    EXPECT_EQ(b.top(), e.top() + 1);
    EXPECT_EQ(b.bottom(), e.bottom() - 1);
    // The button is a separate widget, so it has to be moved along with the edit.
    m_pEdit->move(40, 30);
    EXPECT_EQ(m_pEdit->Button()->geometry().left(), m_pEdit->geometry().right() + 2);

    CFPSDateTimeCtrl plain(&m_dialog);
    EXPECT_EQ(plain.Button(), nullptr);
}

TEST_F(DateEdit, DropDownPicksTodayADayOrNone)
{
    m_pEdit->setText("no date here");
    Settle();
    m_pEdit->Button()->click();
    CFPSDateTimePopupCtrl* pPopup = m_pEdit->Popup();
    ASSERT_NE(pPopup, nullptr);
    // Nothing parses: today's month, nothing selected.
    EXPECT_EQ(pPopup->Calendar().m_nCurrentMonth, 3);
    EXPECT_FALSE(pPopup->Calendar().m_dtSelStart.IsValidValue());
    // Adding (1, 1) gives the first pixel outside the edit, since bottomRight() still lies inside.
    const QPoint editBottomRight = m_pEdit->mapToGlobal(m_pEdit->rect().bottomRight() + QPoint(1, 1));
    EXPECT_EQ(pPopup->geometry().top(), editBottomRight.y());
    // The popup ends 18 pixels past the edit, so it reaches over the 16-pixel button as well.
    EXPECT_EQ(pPopup->geometry().right() + 1, editBottomRight.x() + 18);

    // The calendar belongs to this popup, which is gone after the pick. Each further opening
    // therefore fetches its own reference.
    CFPSMiniCalendarCtrl& cal = pPopup->Calendar();
    cal.grab();
    QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.DayRect(Day(2026, 3, 24)).center());
    Settle();
    EXPECT_EQ(m_pEdit->Popup(), nullptr);
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("3/24/26"));

    m_pEdit->Button()->click();
    ASSERT_NE(m_pEdit->Popup(), nullptr);
    // On reopening, the calendar selects the date that it reads from the edit's text.
    EXPECT_EQ(m_pEdit->Popup()->Calendar().m_dtSelStart, Day(2026, 3, 24));
    CFPSMiniCalendarCtrl& cal2 = m_pEdit->Popup()->Calendar();
    cal2.grab();
    QTest::mouseClick(&cal2, Qt::LeftButton, {}, cal2.NoneRect().center());
    Settle();
    EXPECT_TRUE(m_pEdit->text().isEmpty());

    m_pEdit->Button()->click();
    CFPSMiniCalendarCtrl& cal3 = m_pEdit->Popup()->Calendar();
    cal3.grab();
    QTest::mouseClick(&cal3, Qt::LeftButton, {}, cal3.TodayRect().center());
    Settle();
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("3/11/26"));
}

TEST_F(DateEdit, EscapeAndOutsideClickCloseWithoutChange)
{
    m_pEdit->setText("3/5/26");
    Settle();
    m_pEdit->Button()->click();
    ASSERT_NE(m_pEdit->Popup(), nullptr);
    // Escape goes to the popup itself. Popup() returns null after the event loop has run, and the
    // text is unchanged.
    QTest::keyClick(m_pEdit->Popup(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(m_pEdit->Popup(), nullptr);
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("3/5/26"));

    m_pEdit->Button()->click();
    ASSERT_NE(m_pEdit->Popup(), nullptr);
    // A Qt popup hides itself on a click outside it.
    m_pEdit->Popup()->hide();
    // Hiding alone has to end the popup: the edit must forget it, or the button could not open a
    // new one.
    Settle();
    EXPECT_EQ(m_pEdit->Popup(), nullptr);
    EXPECT_EQ(m_pEdit->text(), QStringLiteral("3/5/26"));
}

}  // namespace
