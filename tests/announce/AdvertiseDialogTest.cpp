/*
 * Drives the advert schedule dialog through its widgets and compares the schedule text it gives
 * back. The text goes in and out through m_strExchange: Open sets it before OnInitDialog, and Ok
 * reads it after OnOK, so a test can reopen a dialog with its own result. Its fields run interval,
 * priority, (mode, from hour, to hour), (dates on, first~last day, [days off], [extra days]), with
 * days as Julian day numbers. The fixture fixes the clock because the default date range starts
 * today. The last test reaches the dialog through a row's button in the list view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>

#include "AnnounceTestUtil.h"
#include "announce/AdvListView.h"
#include "announce/AdvertiseDialog.h"
#include "common/TestUtil.h"
#include "controls/DateTimeCtrl.h"
#include "controls/MiniCalendarCtrl.h"
#include "shell/Algorithms.h"
#include "shell/controls/AdvCheckBox.h"

namespace {

class AdvertiseDialogTest : public ::testing::Test {
protected:
    // The expected default range and the calendar's year both follow from this date, so changing
    // it means changing those assertions too.
    void SetUp() override { COleDateTime::SetNowForTesting(COleDateTime(2026, 11, 30, 10, 0, 0)); }
    // The test clock is static state; left set, it would carry over into tests that run later in
    // the same process.
    void TearDown() override { COleDateTime::SetNowForTesting(std::nullopt); }

    std::unique_ptr<CAdvertiseDialog> Open(const QString& strExchange)
    {
        auto p = std::make_unique<CAdvertiseDialog>();
        p->m_strExchange = strExchange;
        // Error texts land in the fixture's list instead of a message box. The callback holds the
        // fixture's address, which works because the tests keep their dialogs as locals that die
        // before the fixture.
        p->m_fnShowError = [this](const QString& text) { errors << text; };
        EXPECT_TRUE(p->OnInitDialog());
        return p;
    }
    static QString Ok(CAdvertiseDialog& d)
    {
        EXPECT_TRUE(d.OnOK());
        return d.m_strExchange;
    }
    static void Click(QAbstractButton* p)
    {
        // A fatal assertion returns from this helper only, so a null button is reported and
        // skipped while the calling test runs on.
        ASSERT_NE(p, nullptr);
        announcetest::ClickWidget(p);
    }
    // Takes year, month, day and turns them round for JulianDayNumber, which wants the day first:
    // Day(2026, 12, 1) gives 2461376.
    static int Day(int y, int m, int d) { return JulianDayNumber(d, m, y); }

    QStringList errors;
};

TEST_F(AdvertiseDialogTest, DefaultScheduleOpensAsAllDayAndComesBackUnchanged)
{
    auto d = Open(QStringLiteral("10,1,(3,0,23),(0,0~0,[],[])"));
    EXPECT_EQ(d->IntervalList()->currentText(), QStringLiteral("10"));
    EXPECT_EQ(d->PriorityList()->currentText(), QStringLiteral("1"));
    EXPECT_TRUE(d->ModeRadio(3)->isChecked());
    EXPECT_EQ(d->FromHourList()->currentIndex(), 0);
    EXPECT_EQ(d->ToHourList()->currentIndex(), 23);
    // The hour lists can be edited in mode 0 only; in the all-day mode 3 they show 0 to 23 but
    // stay disabled.
    EXPECT_FALSE(d->FromHourList()->isEnabled());
    EXPECT_FALSE(d->ToHourList()->isEnabled());
    EXPECT_EQ(d->DatesOnBox()->m_nState, 0);
    EXPECT_FALSE(d->FirstDayEdit()->isEnabled());
    EXPECT_TRUE(d->MarkedDays().isEmpty());
    // Range texts start today and three months on (30 November: the end of February).
    EXPECT_EQ(d->FirstDayText(), QStringLiteral("11/30/2026"));
    EXPECT_EQ(d->LastDayText(), QStringLiteral("02/28/2027"));
    EXPECT_EQ(Ok(*d), QStringLiteral("10,1,(3,0,23),(0,0~0,[],[])"));
}

TEST_F(AdvertiseDialogTest, ListsHoldTheirEntries)
{
    auto d = Open(QString());
    // Twelve entries from 5 to 60 make steps of five, so row 8 is 5 * 9 = 45, which the test of
    // the clear button relies on.
    ASSERT_EQ(d->IntervalList()->count(), 12);
    EXPECT_EQ(d->IntervalList()->itemText(0), QStringLiteral("5"));
    EXPECT_EQ(d->IntervalList()->itemText(11), QStringLiteral("60"));
    ASSERT_EQ(d->PriorityList()->count(), 10);
    ASSERT_EQ(d->FromHourList()->count(), 24);
    // Row numbers equal hours, with row 0 as midnight, which is why the other tests can compare
    // currentIndex() with the hours in the text.
    EXPECT_EQ(d->FromHourList()->itemText(13), QStringLiteral("01:00:00 PM"));
}

TEST_F(AdvertiseDialogTest, HourRadiosStoreTheirModesAndReopen)
{
    const struct {
        int nMode;
        // These are the rows expected in the hour lists after reopening, not values the test
        // enters. For mode 5 they differ from the stored text: it says 0,23, yet both lists reopen
        // at row 0.
        int nFrom;
        int nTo;
        const char* szExpected;
    } cases[] = {{1, 0, 11, "10,1,(1,0,11),(0,0~0,[],[])"},
                 {2, 12, 23, "10,1,(2,12,23),(0,0~0,[],[])"},
                 {0, 9, 18, "10,1,(0,9,18),(0,0~0,[],[])"},
                 {5, 0, 0, "10,1,(5,0,23),(0,0~0,[],[])"}};  // repeat modes ignore the hour lists
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        auto d = Open(QStringLiteral("10,1,(3,0,23),(0,0~0,[],[])"));
        // The click alone changes the hours, as the test never touches the lists: from 0 to 23,
        // mode 1 goes to 0 to 11, mode 2 to 12 to 23 and mode 0 to 9 to 18.
        Click(d->ModeRadio(c.nMode));
        EXPECT_TRUE(d->ModeRadio(c.nMode)->isChecked());
        EXPECT_EQ(d->FromHourList()->isEnabled(), c.nMode == 0);
        const QString strText = Ok(*d);
        EXPECT_EQ(strText, QString::fromLatin1(c.szExpected));
        auto again = Open(strText);
        EXPECT_TRUE(again->ModeRadio(c.nMode)->isChecked());
        EXPECT_EQ(again->FromHourList()->currentIndex(), c.nFrom);
        EXPECT_EQ(again->ToHourList()->currentIndex(), c.nTo);
    }
}

TEST_F(AdvertiseDialogTest, TimeWindowAcrossMidnightIsKept)
{
    // From 20 to 4 runs past midnight. The pair must not be swapped or refused because the end is
    // smaller than the start.
    auto d = Open(QStringLiteral("15,4,(0,20,4),(0,0~0,[],[])"));
    EXPECT_TRUE(d->ModeRadio(0)->isChecked());
    EXPECT_TRUE(d->FromHourList()->isEnabled());
    EXPECT_EQ(d->FromHourList()->currentIndex(), 20);
    EXPECT_EQ(d->ToHourList()->currentIndex(), 4);
    EXPECT_EQ(Ok(*d), QStringLiteral("15,4,(0,20,4),(0,0~0,[],[])"));
}

TEST_F(AdvertiseDialogTest, RangeWithOneDayOffAndOneExtraDay)
{
    auto d = Open(QStringLiteral("10,1,(3,0,23),(0,0~0,[],[])"));
    Click(d->DatesOnBox());
    EXPECT_EQ(d->DatesOn(), 1);
    EXPECT_TRUE(d->FirstDayEdit()->isEnabled());
    // Setting the text is enough to mark the days again. After this line the range still ends on
    // its default, 28 February 2027; the next one cuts it to 1 to 5 December, five days with both
    // ends.
    d->FirstDayEdit()->setText(QStringLiteral("12/01/2026"));
    d->LastDayEdit()->setText(QStringLiteral("12/05/2026"));
    EXPECT_EQ(d->MarkedDays().size(), 5);
    EXPECT_TRUE(d->MarkedDays().contains(QStringLiteral("12-03-2026")));
    // The same call has two outcomes: 3 December is inside the range and becomes a day off, while
    // 10 December is outside it and becomes an extra day.
    d->ToggleMarkedDay(COleDateTime(2026, 12, 3, 0, 0, 0));
    d->ToggleMarkedDay(COleDateTime(2026, 12, 10, 0, 0, 0));
    // IsMarkedDay is static and gets its dialog as an integer parameter, so the pointer has to be
    // cast. With 0 in place of a dialog it answers false.
    EXPECT_TRUE(
        CAdvertiseDialog::IsMarkedDay(COleDateTime(2026, 12, 10, 0, 0, 0), reinterpret_cast<std::intptr_t>(d.get())));
    EXPECT_FALSE(
        CAdvertiseDialog::IsMarkedDay(COleDateTime(2026, 12, 3, 0, 0, 0), reinterpret_cast<std::intptr_t>(d.get())));
    EXPECT_FALSE(CAdvertiseDialog::IsMarkedDay(COleDateTime(2026, 12, 10, 0, 0, 0), 0));
    const QString strText = Ok(*d);
    // 2461376 is 1 December 2026, so the range ends at 2461380, the day off is 2461378 (the 3rd)
    // and the extra day 2461385 (the 10th).
    EXPECT_EQ(strText, QStringLiteral("10,1,(3,0,23),(1,2461376~2461380,[2461378],[2461385])"));

    // Reopened: the range, the day off and the extra day show again.
    auto again = Open(strText);
    EXPECT_EQ(again->DatesOnBox()->m_nState, 1);
    EXPECT_EQ(again->FirstDayText(), QStringLiteral("12/01/2026"));
    EXPECT_EQ(again->LastDayText(), QStringLiteral("12/05/2026"));
    EXPECT_FALSE(again->MarkedDays().contains(QStringLiteral("12-03-2026")));
    EXPECT_TRUE(again->MarkedDays().contains(QStringLiteral("12-10-2026")));
    EXPECT_TRUE(again->MarkedDays().contains(QStringLiteral("12-04-2026")));
    EXPECT_EQ(Ok(*again), strText);
}

TEST_F(AdvertiseDialogTest, DaysMarkedWithRangeOffSurviveAndJoinALaterRange)
{
    auto d = Open(QStringLiteral("10,1,(3,0,23),(0,0~0,[],[])"));
    // The later day is marked first on purpose of the check below: the text lists days in date
    // order, not in the order they were marked.
    d->ToggleMarkedDay(COleDateTime(2026, 12, 24, 0, 0, 0));
    d->ToggleMarkedDay(COleDateTime(2026, 12, 10, 0, 0, 0));
    const QString strText = Ok(*d);
    EXPECT_EQ(strText,
              QStringLiteral("10,1,(3,0,23),(0,0~0,[],[%1,%2])").arg(Day(2026, 12, 10)).arg(Day(2026, 12, 24)));

    auto again = Open(strText);
    EXPECT_EQ(again->MarkedDays().size(), 2);
    Click(again->DatesOnBox());
    EXPECT_EQ(again->FirstDayText(), QStringLiteral("11/30/2026"));
    // The range days and the kept days are all marked: 91 days of the range (both ends) ...
    EXPECT_TRUE(again->MarkedDays().contains(QStringLiteral("12-24-2026")));
    EXPECT_TRUE(again->MarkedDays().contains(QStringLiteral("02-28-2027")));
    const QString strOn = Ok(*again);
    // 10 and 24 December now lie inside 30 November to 28 February, so they are ordinary range
    // days and both lists come out empty.
    EXPECT_EQ(strOn, QStringLiteral("10,1,(3,0,23),(1,%1~%2,[],[])").arg(Day(2026, 11, 30)).arg(Day(2027, 2, 28)));
}

TEST_F(AdvertiseDialogTest, SwitchingDatesOffKeepsTheMarkedDaysAsExtraDays)
{
    auto d = Open(QStringLiteral("10,1,(3,0,23),(1,%1~%2,[],[])").arg(Day(2026, 12, 1)).arg(Day(2026, 12, 2)));
    EXPECT_EQ(d->MarkedDays().size(), 2);
    d->ToggleMarkedDay(COleDateTime(2026, 12, 9, 0, 0, 0));
    Click(d->DatesOnBox());
    EXPECT_EQ(d->DatesOn(), 0);
    EXPECT_TRUE(d->MarkedDays().contains(QStringLiteral("12-09-2026")));
    // Only the day outside the range survives. 1 and 2 December were marked by the range itself
    // and go away with it, and the range is written as 0~0.
    EXPECT_EQ(Ok(*d), QStringLiteral("10,1,(3,0,23),(0,0~0,[],[%1])").arg(Day(2026, 12, 9)));
}

TEST_F(AdvertiseDialogTest, IntervalsOutsideTheListAreKept)
{
    // 99 and 9999 are kept although the list ends at 60, but 12 moves up to 15 rather than to the
    // nearer 10. Text that is no number falls back to 10, and a text cut after the interval gets
    // defaults for the rest.
    const struct {
        const char* szIn;
        const char* szInterval;
    } cases[] = {{"9999,1,(3,0,23),(0,0~0,[],[])", "9999"},
                 {"99,1,(3,0,23),(0,0~0,[],[])", "99"},
                 {"12,1,(3,0,23),(0,0~0,[],[])", "15"},
                 {"abc,1,(3,0,23),(0,0~0,[],[])", "10"},
                 {"20,", "20"},
                 {"", "10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szIn);
        auto d = Open(QString::fromLatin1(c.szIn));
        EXPECT_EQ(d->IntervalList()->currentText(), QString::fromLatin1(c.szInterval));
        EXPECT_EQ(Ok(*d), QString::fromLatin1(c.szInterval) + QStringLiteral(",1,(3,0,23),(0,0~0,[],[])"));
    }
}

TEST_F(AdvertiseDialogTest, PriorityOutsideTheListShowsOne)
{
    auto d = Open(QStringLiteral("10,7,(3,0,23),(0,0~0,[],[])"));
    EXPECT_EQ(d->PriorityList()->currentText(), QStringLiteral("7"));
    // The list has ten priorities, so 7 is found while 42 is not and falls back to 1.
    auto e = Open(QStringLiteral("10,42,(3,0,23),(0,0~0,[],[])"));
    EXPECT_EQ(e->PriorityList()->currentText(), QStringLiteral("1"));
}

TEST_F(AdvertiseDialogTest, NonDateRangeTextRefusesOk)
{
    auto d = Open(QStringLiteral("10,1,(3,0,23),(0,0~0,[],[])"));
    Click(d->DatesOnBox());
    d->LastDayEdit()->setText(QStringLiteral("soon-ish"));
    // Replaces the opening text with a marker, so that any write by the refused OnOK would show.
    // Ok() cannot be used here because it expects success.
    d->m_strExchange = QStringLiteral("unchanged");
    EXPECT_FALSE(d->OnOK());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("last"))) << qPrintable(errors[0]);
    EXPECT_EQ(d->m_strExchange, QStringLiteral("unchanged"));
    EXPECT_NE(d->result(), QDialog::Accepted);
}

TEST_F(AdvertiseDialogTest, ClearKeepsIntervalAndPriorityAndResetsTheRest)
{
    auto d = Open(QStringLiteral("30,5,(6,0,23),(1,%1~%2,[],[])").arg(Day(2026, 12, 1)).arg(Day(2026, 12, 3)));
    EXPECT_TRUE(d->ModeRadio(6)->isChecked());
    d->IntervalList()->setCurrentIndex(8);  // 45
    // The button is looked up by object name; if that name changes, findChild returns null and
    // Click reports it.
    Click(d->findChild<QPushButton*>(QStringLiteral("ctl1037")));
    EXPECT_TRUE(d->ModeRadio(3)->isChecked());
    EXPECT_EQ(d->DatesOn(), 0);
    EXPECT_FALSE(d->FirstDayEdit()->isEnabled());
    EXPECT_EQ(Ok(*d), QStringLiteral("45,5,(3,0,23),(0,0~0,[],[])"));
}

TEST_F(AdvertiseDialogTest, CalendarClickTogglesTheDayAndClearsTheSelection)
{
    auto d = Open(QStringLiteral("10,1,(3,0,23),(0,0~0,[],[])"));
    CFPSMiniCalendarCtrl* pCal = d->Calendar();
    ASSERT_NE(pCal, nullptr);
    // Three rows of four months show the whole of 2026 starting in January, although the fixed
    // date is in November.
    EXPECT_EQ(pCal->m_nRows, 3);
    EXPECT_EQ(pCal->m_nCols, 4);
    EXPECT_EQ(pCal->m_nCurrentMonth, 1);
    EXPECT_EQ(pCal->m_nCurrentYear, 2026);
    pCal->SelectDate(COleDateTime(2026, 3, 17, 0, 0, 0));
    // The signal stands in for a mouse click. The day must be selected before it, since the
    // handler works on the selection and then clears it; that is why the second round selects the
    // day again.
    emit pCal->notify(NM_CLICK);
    EXPECT_TRUE(d->MarkedDays().contains(QStringLiteral("03-17-2026")));
    EXPECT_FALSE(pCal->m_dtSelStart.IsValidValue());
    pCal->SelectDate(COleDateTime(2026, 3, 17, 0, 0, 0));
    emit pCal->notify(NM_CLICK);
    EXPECT_FALSE(d->MarkedDays().contains(QStringLiteral("03-17-2026")));
}

TEST(AdvertiseDialogJulian, DateOfJulianDayInvertsJulianDayNumber)
{
    // The values include 1 January of 1900, 2000 and 2100, so the conversion is tried on century
    // years that are leap years and ones that are not.
    for (int nDay : {2451545, 2461376, 2415021, 2488070, 2460000}) {
        const COleDateTime d = CAdvertiseDialog::DateOfJulianDay(nDay);
        ASSERT_TRUE(d.IsValidValue());
        EXPECT_EQ(JulianDayNumber(d.GetDay(), d.GetMonth(), d.GetYear()), nDay);
    }
    const COleDateTime y2k = CAdvertiseDialog::DateOfJulianDay(2451545);
    EXPECT_EQ(y2k.GetYear(), 2000);
    EXPECT_EQ(y2k.GetMonth(), 1);
    EXPECT_EQ(y2k.GetDay(), 1);
}

}  // namespace

namespace {

// The Setting button of a row opens the dialog with the row's interval and schedule and takes the
// edited text back; Cancel changes nothing.
TEST(AdvertiseDialogFromList, SettingButtonEditsTheRowSchedule)
{
    announcetest::FakeServices services;
    CAdvListView view(&services);
    view.resize(700, 300);
    const QString dir = kttest::MakeTempFolder(QStringLiteral("settingbutton"));
    announcetest::WritePng(dir + QStringLiteral("/a.png"));
    view.Adverts().InsertAdvert(0, QStringLiteral("001"), dir, QStringLiteral("a.png"), QStringLiteral("20"),
                                QString::fromUtf16(kDefaultAdvertSchedule), true);
    // The advert went straight into the list object, so the view has to be told before the button
    // of row 0 is looked up.
    view.OnListChanged();
    auto* pButton = qobject_cast<QPushButton*>(view.indexWidget(view.Model()->index(0, 6)));
    ASSERT_NE(pButton, nullptr);

    QString strSeen;
    bool bAccept = true;
    // Plays the user while the dialog is open. It reads bAccept by reference when it runs, so the
    // same lambda first accepts and later cancels.
    auto answer = [&] {
        auto* pDialog = qobject_cast<CAdvertiseDialog*>(QApplication::activeModalWidget());
        if (!pDialog) {
            strSeen = QStringLiteral("no dialog");
            return;
        }
        strSeen = pDialog->m_strExchange;
        if (bAccept) {
            pDialog->PriorityList()->setCurrentIndex(6);
            pDialog->ModeRadio(6)->setChecked(true);
            pDialog->OnOK();
        } else {
            pDialog->reject();
        }
    };
    // The timer must be queued before the click: click() does not return until the modal dialog
    // closes, and the dialog's own event loop runs the answer.
    QTimer::singleShot(0, &view, answer);
    pButton->click();
    EXPECT_EQ(strSeen, QStringLiteral("20,1,(3,0,23),(0,0~0,[],[])"));
    EXPECT_EQ(CAnnounceList::RowSeconds(*view.Adverts().GetRow(0)), QStringLiteral("20"));
    // The returned text is split at its first comma: 20 goes back to the row's seconds, and the
    // rest, starting with priority 7 from list row 6, becomes its schedule.
    EXPECT_EQ(CAdvList::RowSchedule(*view.Adverts().GetRow(0)), QStringLiteral("7,(6,0,23),(0,0~0,[],[])"));

    bAccept = false;
    QTimer::singleShot(0, &view, answer);
    pButton->click();
    EXPECT_EQ(strSeen, QStringLiteral("20,7,(6,0,23),(0,0~0,[],[])"));
    EXPECT_EQ(CAdvList::RowSchedule(*view.Adverts().GetRow(0)), QStringLiteral("7,(6,0,23),(0,0~0,[],[])"));
}

}  // namespace
