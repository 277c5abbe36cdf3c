/*
 * Checks the date type underneath the parser: the stored day number, the calendar parts taken from
 * it, the day-kind searches, and the conversions between locale pictures, format strings and text.
 * Most tests build a value, read it back through getters or Format, and compare it with
 * hand-worked constants. There is no fixture, so the tests that change the default QLocale put it
 * back to the system one themselves.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "controls/DateTimeEx.h"

namespace {

COleDateTimeEx Date(int y, int m, int d)
{
    COleDateTimeEx t;
    t.SetDate(y, m, d);
    return t;
}

TEST(DateTimeEx, CalendarPartsAcrossTheEpoch)
{
    const struct {
        int y, m, d, h, mi, s;
        // Whole days count from 30 December 1899, and the fraction is the time of day even below
        // zero: -1.25 is day -1 plus a quarter of a day, so 29 December 06:00. Weekdays run from 1
        // for Sunday to 7 for Saturday. The last two rows are the first and last days of the
        // supported range.
        double dt;
        int nWeekday;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0, 7},    {1899, 12, 29, 6, 0, 0, -1.25, 6},
        {1900, 1, 1, 12, 0, 0, 2.5, 2},     {2026, 12, 31, 18, 30, 15, 46387 + (18 * 3600 + 30 * 60 + 15) / 86400.0, 5},
        {100, 1, 1, 0, 0, 0, -657434.0, 6}, {9999, 12, 31, 0, 0, 0, 2958465.0, 6},
    };
    for (const auto& c : cases) {
        COleDateTime t(c.y, c.m, c.d, c.h, c.mi, c.s);
        ASSERT_TRUE(t.IsValidValue());
        EXPECT_NEAR(t.m_dt, c.dt, 1e-9) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(t.GetYear(), c.y);
        EXPECT_EQ(t.GetMonth(), c.m);
        EXPECT_EQ(t.GetDay(), c.d);
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(t.GetMinute(), c.mi);
        EXPECT_EQ(t.GetSecond(), c.s);
        EXPECT_EQ(t.GetDayOfWeek(), c.nWeekday);
    }
    // Day arithmetic runs on the linear count: one day before 30 December 1899 06:00 is the 29th 06:00.
    const COleDateTime t = COleDateTime(1899, 12, 30, 6, 0, 0) - 1.0;
    // Plain subtraction from 0.25 would give -0.75, which reads as 18:00 on 30 December, so the
    // operator has to convert to a linear count and back.
    EXPECT_NEAR(t.m_dt, -1.25, 1e-9);
    EXPECT_EQ(COleDateTime(1900, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
    EXPECT_EQ((COleDateTime(2000, 1, 1, 0, 0, 0) + 3615898.0).GetStatus(), COleDateTime::invalid);
}

TEST(DateTimeEx, DayKindsAndOrdinals)
{
    COleDateTimeEx t;
    // Month comes before year in these calls. Kind 1 is a weekday, 2 a weekend day, and 4 to 9 run
    // from Monday to Saturday.
    t.SetLastDayKind(2, 2024, 1);
    EXPECT_EQ(t.Format("%Y-%m-%d %A"), QStringLiteral("2024-02-29 Thursday"));
    t.SetNthDayKind(9, 2025, 1, 4);
    EXPECT_EQ(t.Format("%Y-%m-%d %A"), QStringLiteral("2025-09-01 Monday"));
    const double dBefore = t.m_dt;
    // Ordinals start at 0 here, unlike the count in SetNthDayKind, and 4 stands for the last one.
    // An ordinal of 5, or a month of 13 below, leaves the stored value alone.
    t.SetOrdinalDayKind(5, 2025, 5, 1);
    EXPECT_EQ(t.m_dt, dBefore);
    t.SetOrdinalDayKind(5, 2025, 4, 2);  // last weekend day of May 2025
    EXPECT_EQ(t.Format("%d %a"), QStringLiteral("31 Sat"));
    t.SetOrdinalDayKind(13, 2025, 0, 0);
    EXPECT_EQ(t.Format("%d %a"), QStringLiteral("31 Sat"));

    COleDateTimeEx bad;
    bad.SetStatus(COleDateTime::invalid);
    // IsWeekday answers true even for an invalid value, so a true result does not prove that there
    // is a date; the status has to be asked separately.
    EXPECT_TRUE(bad.IsWeekday());
    EXPECT_FALSE(bad.IsMonday());
    EXPECT_FALSE(bad.IsLeapYear());
    EXPECT_TRUE(Date(2026, 12, 26).IsWeekend());
    EXPECT_TRUE(Date(2026, 12, 26).IsDayKind(9));
    EXPECT_TRUE(Date(2026, 12, 28).IsDayKind(1));
    EXPECT_FALSE(Date(2026, 12, 28).IsDayKind(10));
}

TEST(DateTimeEx, SettingsKeepTheirRanges)
{
    COleDateTimeEx t;
    t.SetHourMode(2);
    // Values out of range are ignored, not clamped: the mode stays 2, and thresholds of 12 and 0
    // leave 9 in place. Copy carries both settings along with the date.
    t.SetHourMode(4);
    EXPECT_EQ(t.GetHourMode(), 2);
    t.SetPmThreshold(9);
    t.SetPmThreshold(12);
    t.SetPmThreshold(0);
    EXPECT_EQ(t.GetPmThreshold(), 9);
    COleDateTimeEx c;
    c.Copy(t);
    EXPECT_EQ(c.GetHourMode(), 2);
    EXPECT_EQ(c.GetPmThreshold(), 9);
}

TEST(DateTimeEx, DaysInMonth)
{
    // Century years are leap years only when 400 divides them, hence 28 days for 1900 and 29 for
    // 2000. A month outside the calendar gives 0.
    EXPECT_EQ(DaysInMonth(2, 1900), 28);
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    EXPECT_EQ(DaysInMonth(2, 2024), 29);
    EXPECT_EQ(DaysInMonth(13, 2000), 0);
    EXPECT_EQ(DaysInMonth(4, 2026), 30);
    EXPECT_EQ(IntToText(-42), QStringLiteral("-42"));
}

TEST(DateTimeEx, LocalePictureToFormat)
{
    // A single letter means no leading zero, which the # flag expresses. Case separates months
    // (MM) from minutes (mm). Quoted text is copied as it stands, so the d in 'de' is not taken
    // for a day, and a doubled quote yields one quote.
    const struct {
        const char* picture;
        const char* format;
    } cases[] = {{"M/d/yyyy", "%#m/%#d/%Y"},
                 {"dd.MM.yy", "%d.%m.%y"},
                 {"dd/MM/yyyy", "%d/%m/%Y"},
                 {"d 'de' MMMM", "%#d de %B"},
                 {"HH", "%H"},
                 {"dddd, MMMM d, yyyy", "%A, %B %#d, %Y"},
                 {"h:mm tt", "%#I:%M %p"},
                 {"yyyy''MM", "%Y'%m"}};
    for (const auto& c : cases)
        EXPECT_EQ(ConvertLocaleDateFormat(c.picture), QString(c.format)) << c.picture;

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(GetLocaleShortDateFormat(), QStringLiteral("%d/%m/%Y"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(GetLocaleShortDateFormat(), QStringLiteral("%#m/%#d/%y"));
    QLocale::setDefault(QLocale::system());
}

TEST(DateTimeEx, FormatUsesEnglishNamesAndWindowsFlags)
{
    const COleDateTime t(2026, 3, 5, 8, 4, 9);
    EXPECT_EQ(t.Format("%B %d %Y"), QStringLiteral("March 05 2026"));
    EXPECT_EQ(t.Format("%#m/%#d/%y %a %b"), QStringLiteral("3/5/26 Thu Mar"));
    EXPECT_EQ(t.Format("%X"), QStringLiteral("08:04:09 AM"));
    // Hour 0 is shown as 12 on the twelve-hour clock.
    EXPECT_EQ(COleDateTime(2026, 3, 5, 0, 0, 0).Format("%#I %p"), QStringLiteral("12 AM"));
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    EXPECT_TRUE(bad.Format("%Y").isEmpty());
}

TEST(DateTimeEx, FixedFormatDatesReadTheSameInEveryLocale)
{
    const struct {
        const char* text;
        const char* format;
        // An empty string means that no date came back. Trailing text and days that do not exist
        // are refused, and 26 is read as 2026.
        const char* expected;
    } cases[] = {
        {"03/12/2026", "%m/%d/%Y", "2026-03-12"},
        {"03-12-2026", "%m-%d-%Y", "2026-03-12"},
        {"March 05 2026", "%B %d %Y", "2026-03-05"},
        {"3/5/26", "%#m/%#d/%y", "2026-03-05"},
        {"13/12/2026", "%m/%d/%Y", ""},
        {"03/12/2026 x", "%m/%d/%Y", ""},
        {"02-29-2025", "%m-%d-%Y", ""},
        {"", "%m/%d/%Y", ""},
    };
    // Both locales put the day first, so a parser that followed the locale would turn 03/12/2026
    // into 3 December.
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedKingdom), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const auto& c : cases) {
            const auto d = ParseFixedFormatDate(c.text, c.format);
            EXPECT_EQ(d ? d->Format("%Y-%m-%d").toStdString() : std::string(), c.expected) << c.text;
        }
    }
    QLocale::setDefault(QLocale::system());
}

}  // namespace
