/*
 * Tests the text form of an advert schedule: parsing, formatting, changing the priority, checking
 * the date rule and deciding whether an advert is due. A table of cases drives the due test with a
 * fixed date, time and tick, so no real clock is involved; the remaining tests stand alone. The
 * text reads priority,(mode,from,to),(dates on,first~last,[skipped days],[extra days]).
 */
#include <gtest/gtest.h>

#include "announce/AdvertSchedule.h"
#include "controls/DateTimeEx.h"
#include "shell/Algorithms.h"

namespace {

// One row of the table: a schedule, the moment it is asked about, the tick before which a
// repeating advert must wait, and the expected answer.
struct DueCase {
    const char* schedule;
    int year, month, day, hour, minute;
    std::uint64_t dueTick;
    bool due;
};

class ScheduleDueTest : public ::testing::TestWithParam<DueCase> {};

// Hours count to the end of the last one: with 9 to 18 an advert is due at 18:59 but not at 19:00.
// When the first hour is greater than the last, as in 20 to 4, the window runs over midnight, so
// 0:30 is inside and 5:00 is not.
TEST_P(ScheduleDueTest, AgainstFixedNow)
{
    const DueCase& c = GetParam();
    const COleDateTime now(c.year, c.month, c.day, c.hour, c.minute, 0);
    // The tick for every case. A due tick of 5,000,000 is already reached, while one 600,000 ms
    // later still has to wait.
    const std::uint64_t tickNow = 5'000'000;
    EXPECT_EQ(IsAdvertScheduleDue(ParseAdvertSchedule(QString::fromUtf8(c.schedule)), now, c.dueTick, tickNow), c.due)
        << c.schedule << " at " << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
}

// Day numbers: 25 Dec 2026 = 2461400, 26 Dec = 2461401, 4 Jan 2027 = 2461410, 5 Jan 2027 = 2461411.
const DueCase kDueCases[] = {
    {"1,(3,0,23),(0,0~0,[],[])", 2026, 3, 4, 0, 0, 0, true},
    {"1,(3,0,23),(0,0~0,[],[])", 2026, 3, 4, 23, 59, 0, true},
    {"1,(1,0,0),(0,0~0,[],[])", 2026, 3, 4, 9, 30, 0, true},
    {"1,(1,0,0),(0,0~0,[],[])", 2026, 3, 4, 13, 0, 0, false},
    {"1,(1,0,0),(0,0~0,[],[])", 2026, 3, 4, 11, 59, 0, true},
    {"1,(2,0,0),(0,0~0,[],[])", 2026, 3, 4, 9, 30, 0, false},
    {"1,(2,0,0),(0,0~0,[],[])", 2026, 3, 4, 13, 0, 0, true},
    {"1,(0,9,18),(0,0~0,[],[])", 2026, 3, 4, 8, 59, 0, false},
    {"1,(0,9,18),(0,0~0,[],[])", 2026, 3, 4, 9, 0, 0, true},
    {"1,(0,9,18),(0,0~0,[],[])", 2026, 3, 4, 18, 59, 0, true},
    {"1,(0,9,18),(0,0~0,[],[])", 2026, 3, 4, 19, 0, 0, false},
    // A window from 20 to 4 runs across midnight.
    {"1,(0,20,4),(0,0~0,[],[])", 2026, 3, 4, 19, 59, 0, false},
    {"1,(0,20,4),(0,0~0,[],[])", 2026, 3, 4, 20, 0, 0, true},
    {"1,(0,20,4),(0,0~0,[],[])", 2026, 3, 4, 0, 30, 0, true},
    {"1,(0,20,4),(0,0~0,[],[])", 2026, 3, 4, 4, 59, 0, true},
    {"1,(0,20,4),(0,0~0,[],[])", 2026, 3, 4, 5, 0, 0, false},
    // Unknown modes give the window 0 to 0.
    {"1,(-1,5,9),(0,0~0,[],[])", 2026, 3, 4, 0, 10, 0, true},
    {"1,(-1,5,9),(0,0~0,[],[])", 2026, 3, 4, 6, 0, 0, false},
    // Repeat modes wait for their tick, whatever the hour.
    {"1,(5,0,0),(0,0~0,[],[])", 2026, 3, 4, 13, 0, 5'000'000 + 600'000, false},
    {"1,(5,0,0),(0,0~0,[],[])", 2026, 3, 4, 13, 0, 0, true},
    {"1,(5,0,0),(0,0~0,[],[])", 2026, 3, 4, 13, 0, 5'000'000, true},
    {"1,(4,0,0),(0,0~0,[],[])", 2026, 3, 4, 3, 0, 4'999'999, true},
    // Day rules.
    {"1,(3,0,23),(1,2461400~2461410,[2461401],[])", 2026, 12, 25, 12, 0, 0, true},
    {"1,(3,0,23),(1,2461400~2461410,[2461401],[])", 2026, 12, 26, 12, 0, 0, false},
    {"1,(3,0,23),(1,2461400~2461410,[2461401],[])", 2027, 1, 4, 12, 0, 0, true},
    {"1,(3,0,23),(1,2461400~2461410,[2461401],[])", 2027, 1, 5, 12, 0, 0, false},
    {"1,(3,0,23),(1,2461400~2461410,[2461401],[2461411])", 2027, 1, 5, 12, 0, 0, true},
    {"1,(3,0,23),(1,2461400~2461410,[2461401],[2461411])", 2026, 12, 24, 12, 0, 0, false},
    // A skip list ends at its first 0.
    {"1,(3,0,23),(1,2461400~2461410,[2461401,0,2461402],[])", 2026, 12, 27, 12, 0, 0, true},
    {"1,(3,0,23),(1,2461400~2461410,[2461401,0,2461402],[])", 2026, 12, 26, 12, 0, 0, false},
    // Dates off: every day.
    {"1,(3,0,23),(0,2461400~2461410,[2461401],[])", 2026, 12, 26, 12, 0, 0, true},
    // Hours and days together.
    {"1,(1,0,0),(1,2461400~2461410,[],[])", 2026, 12, 25, 13, 0, 0, false},
    // A text with no brackets is the default schedule.
    {"7", 2026, 3, 4, 13, 0, 0, true},
    {"", 2026, 3, 4, 2, 0, 0, true},
    {"1,(1,0,0)", 2026, 3, 4, 13, 0, 0, true},
};

// In the day cases both ends of the range count: 4 January, day 2461410, is due and 5 January is
// not, unless it is listed as an extra day. A skipped day is left out although it lies in the
// range. The hour rule must hold as well, so a morning advert is not due at 13:00 on a valid day.
INSTANTIATE_TEST_SUITE_P(Table, ScheduleDueTest, ::testing::ValuesIn(kDueCases));

// Ties the day numbers in the table to calendar dates; if this fails, the day cases above test
// other dates than they say. The arguments go day, month, year.
TEST(AdvertSchedule, DayNumbersOfTheFixtures)
{
    EXPECT_EQ(JulianDayNumber(25, 12, 2026), 2461400);
    EXPECT_EQ(JulianDayNumber(26, 12, 2026), 2461401);
    EXPECT_EQ(JulianDayNumber(5, 1, 2027), 2461411);
}

TEST(AdvertSchedule, ParseReadsEveryField)
{
    const AdvertSchedule s = ParseAdvertSchedule(
        QStringLiteral("10,(0,9,18),(1,2461376~2461380,[2461378,2461379],[2461385])"));
    EXPECT_EQ(s.nPriority, 10);
    EXPECT_EQ(s.nTimeMode, 0);
    EXPECT_EQ(s.nFromHour, 9);
    EXPECT_EQ(s.nToHour, 18);
    EXPECT_EQ(s.nDatesOn, 1);
    EXPECT_EQ(s.nFirstDay, 2461376);
    EXPECT_EQ(s.nLastDay, 2461380);
    EXPECT_EQ(s.arrSkipDays, (std::vector<int>{2461378, 2461379}));
    EXPECT_EQ(s.arrExtraDays, (std::vector<int>{2461385}));
    EXPECT_EQ(FormatAdvertSchedule(s), QStringLiteral("10,(0,9,18),(1,2461376~2461380,[2461378,2461379],[2461385])"));
}

// A default-constructed schedule and the default text must describe the same thing, since a text
// without a schedule is read as the default.
TEST(AdvertSchedule, DefaultRoundTrips)
{
    const QString def = QString::fromUtf16(kDefaultAdvertSchedule);
    EXPECT_EQ(FormatAdvertSchedule(ParseAdvertSchedule(def)), def);
    EXPECT_EQ(FormatAdvertSchedule(AdvertSchedule{}), def);
}

// Texts cut off at different points, or with letters for numbers. Any answer to the due question
// will do, so it is discarded; parsing has to return and formatting has to give some text.
TEST(AdvertSchedule, BrokenTextsDoNotCrash)
{
    const char* texts[] = {"(",
                           ")",
                           "[",
                           "1,(",
                           "1,(3,0,23),(",
                           "1,(3,0,23),(1,5~",
                           "1,(3,0,23),(1,5~9,[1,2",
                           "1,(3,0,23),(1,5~9,[1],[",
                           "[[[]]]",
                           "x,(y,z),(a,b~c,[d],[e])"};
    const COleDateTime now(2026, 3, 4, 12, 0, 0);
    for (const char* t : texts) {
        const AdvertSchedule s = ParseAdvertSchedule(QString::fromUtf8(t));
        (void)IsAdvertScheduleDue(s, now, 0, 0);
        EXPECT_FALSE(FormatAdvertSchedule(s).isEmpty()) << t;
    }
}

TEST(AdvertSchedule, PriorityCellKeepsTheRestAndHoldsTheRange)
{
    const QString def = QString::fromUtf16(kDefaultAdvertSchedule);
    EXPECT_EQ(SetAdvertSchedulePriority(def, 7), QStringLiteral("7,(3,0,23),(0,0~0,[],[])"));
    EXPECT_EQ(SetAdvertSchedulePriority(def, 15), QStringLiteral("10,(3,0,23),(0,0~0,[],[])"));
    EXPECT_EQ(SetAdvertSchedulePriority(def, -3), QStringLiteral("1,(3,0,23),(0,0~0,[],[])"));
    // With no comma the whole text is the priority: it is replaced, and no default schedule is
    // added behind it.
    EXPECT_EQ(SetAdvertSchedulePriority(QStringLiteral("4"), 2), QStringLiteral("2"));
}

// Modes 4 to 7 repeat after 15, 30, 60 and 120 minutes; the modes on either side give 0, which
// means no repeat.
TEST(AdvertSchedule, RepeatPeriods)
{
    EXPECT_EQ(AdvertRepeatSeconds(4), 900);
    EXPECT_EQ(AdvertRepeatSeconds(5), 1800);
    EXPECT_EQ(AdvertRepeatSeconds(6), 3600);
    EXPECT_EQ(AdvertRepeatSeconds(7), 7200);
    EXPECT_EQ(AdvertRepeatSeconds(3), 0);
    EXPECT_EQ(AdvertRepeatSeconds(8), 0);
    EXPECT_EQ(AdvertScheduleTimeMode(QStringLiteral("1,(6,0,0),(0,0~0,[],[])")), 6);
    // Without the square brackets of the date part the whole text counts as the default schedule,
    // so the 6 is ignored and the mode is the default's 3.
    EXPECT_EQ(AdvertScheduleTimeMode(QStringLiteral("1,(6,0,0)")), 3);
}

// The date part is checked only when its first number switches it on. Then both ends must be
// numbers, the first above 0 and the last not before it, so 46000~46000 is a valid single day and
// 46010~46000 is not.
TEST(AdvertSchedule, DateRulesThatDoNotReadAsDaysAreRefused)
{
    struct Case {
        const char* text;
        bool bReadable;
    };
    const Case cases[] = {
        {"1,(3,0,23),(0,0~0,[],[])", true},  // dates off: any range
        {"1,(3,0,23),(1,46000~46010,[],[])", true},
        {"1,(3,0,23),(1,46000~46000,[46000],[])", true},
        {"4", true},  // no schedule: the default
        {"1,(3,0,23),(1,soon~later,[],[])", false},
        {"1,(3,0,23),(1,46010~46000,[],[])", false},  // ends before it starts
        {"1,(3,0,23),(1,0~46000,[],[])", false},
        {"1,(3,0,23),(1,46000,[],[])", false},  // no end
        {"1,(3,0,23),(1,46000~4x,[],[])", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAdvertScheduleReadable(QString::fromUtf8(c.text)), c.bReadable) << c.text;
}

}  // namespace
