/*
 * Feeds typed date and time phrases to COleDateTimeEx::ParseDateTime and compares the result,
 * turned into text, with tables of expected strings. The fixture pins two process-wide settings
 * before each test, the clock behind the relative phrases and the default QLocale behind the field
 * order, and undoes both afterwards. Parse builds a new object for each phrase, so rows share
 * nothing but that clock and locale, which some tests change midway. The last two tests run
 * without the fixture and call NormalizeAmPm and EasterSunday directly.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "controls/DateTimeEx.h"

namespace {

// Every case runs against a fixed "now" and a month-day-year locale.
class DateParser : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The time of day matters as much as the date: day and week steps keep 14:10, while month,
        // year and holiday results come back at 00:00, so the expected strings show which kind of
        // step was taken.
        SetNow(2026, 3, 11, 14, 10);  // a Wednesday
    }
    void TearDown() override
    {
        // The override is static and would outlive this test, leaving later ones with a frozen
        // clock; nullopt removes it.
        COleDateTime::SetNowForTesting(std::nullopt);
        QLocale::setDefault(QLocale::system());
    }
    static void SetNow(int y, int m, int d, int h = 12, int mi = 0)
    {
        COleDateTime::SetNowForTesting(COleDateTime(y, m, d, h, mi, 0));
    }
    // "yyyy-mm-dd hh:mm" of what the parser made, "rejected" or "invalid".
    static std::string Parse(const char* text, DWORD dwFlags = 0, int nHourMode = 0, int nThreshold = 7)
    {
        COleDateTimeEx t;
        // Both settings belong to the object and steer how a bare hour is read, so they must be in
        // place before the parse.
        t.SetHourMode(nHourMode);
        t.SetPmThreshold(nThreshold);
        if (!t.ParseDateTime(QString::fromUtf8(text), dwFlags))
            return "rejected";
        // A text can be accepted and still name no real moment: "975" as a time gives 9 hours and
        // 75 minutes, so ParseDateTime returns true but the value is invalid.
        if (!t.IsValid())
            return "invalid";
        return t.Format("%Y-%m-%d %H:%M").toStdString();
    }
};

struct Case {
    const char* text;
    const char* expected;
};

TEST_F(DateParser, SystemFormsAndPackedDigits)
{
    // Six packed digits carry a two-digit year and eight a four-digit one, so 122525 and 12252025
    // are the same day. A date without a year takes the current one, and a time without a date
    // lands on 1899-12-30, day zero of the OLE count.
    const Case cases[] = {
        {"12/25/2025", "2025-12-25 00:00"},
        {"122525", "2025-12-25 00:00"},
        {"12252025", "2025-12-25 00:00"},
        {"2026-07-04", "2026-07-04 00:00"},
        {"December 25, 2025", "2025-12-25 00:00"},
        {"25 Dec 2025 8:30 PM", "2025-12-25 20:30"},
        {"3/14", "2026-03-14 00:00"},
        {"10 A.M.", "1899-12-30 10:00"},
        {"7:45 p.m.", "1899-12-30 19:45"},
        {"13/40/2025", "rejected"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST_F(DateParser, KeywordsAndRelativePhrases)
{
    // TM+3 counts from tomorrow, the 12th, and so gives the 15th, with the operands in either
    // order. On this Wednesday "next wednesday" and "last wednesday" are a full week away, not
    // today. Counted weekdays move one occurrence at a time: "2 mondays ago" passes the 9th and
    // stops at the 2nd.
    const Case cases[] = {
        {"T", "2026-03-11 14:10"},
        {"today", "2026-03-11 14:10"},
        {"TM+3", "2026-03-15 14:10"},
        {"3+TM", "2026-03-15 14:10"},
        {"TOMORROW + 3", "2026-03-15 14:10"},
        {"TODAY - 1 WEEKS", "2026-03-04 14:10"},
        {"y", "2026-03-10 14:10"},
        {"dt", "2026-03-13 14:10"},
        {"day before yesterday", "2026-03-09 14:10"},
        {"next week", "2026-03-18 14:10"},
        {"friday", "2026-03-13 14:10"},
        {"next wednesday", "2026-03-18 14:10"},
        {"last wednesday", "2026-03-04 14:10"},
        {"L2", "2026-03-09 14:10"},
        {"3 days ago", "2026-03-08 14:10"},
        {"2 weeks from now", "2026-03-25 14:10"},
        {"in 10 days", "2026-03-21 14:10"},
        {"10 days", "2026-03-21 14:10"},
        {"in 3 weeks", "2026-04-01 14:10"},
        {"a day ago", "2026-03-10 14:10"},
        {"2 mondays ago", "2026-03-02 14:10"},
        {"2 fridays from now", "2026-03-20 14:10"},
        {"next year", "2027-03-11 00:00"},
        {"last year", "2025-03-11 00:00"},
        {"1 month from now", "2026-04-11 00:00"},
        {"2 years ago", "2024-03-11 00:00"},
        {"NM", "2026-04-11 00:00"},
        {"LM", "2026-02-11 00:00"},
        // A count that is no number is refused instead of read as 0.
        {"two days ago", "rejected"},
        {"in many days", "rejected"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST_F(DateParser, HolidaysAndEaster)
{
    // A holiday without a year normally means the coming one: Presidents Day 2026 was 16 February,
    // so the answer is 15 February 2027. The first Sunday in March moves on in the same way,
    // because 1 March has passed. An ordinal that the month cannot supply, like a fifth Monday in
    // February, is refused and does not spill into the next month.
    const Case cases[] = {
        {"christmas", "2026-12-25 00:00"},
        {"X", "2026-12-25 00:00"},
        {"xmas", "2026-12-25 00:00"},
        {"x-mas", "2026-12-25 00:00"},
        {"x mass eve", "2026-12-24 00:00"},
        {"easter", "2026-04-05 00:00"},
        {"good friday", "2026-04-03 00:00"},
        {"ash wednesday", "2026-02-18 00:00"},  // counted back from the coming Easter, so it may lie behind
        {"memorial day", "2026-05-25 00:00"},
        {"labor day", "2026-09-07 00:00"},
        {"thanksgiving", "2026-11-26 00:00"},
        {"presidents day", "2027-02-15 00:00"},
        {"new years", "2027-01-01 00:00"},
        {"EASTER 2049", "2049-04-18 00:00"},
        {"easter 2076", "2076-04-19 00:00"},
        {"GOOD FRIDAY 2030", "2030-04-19 00:00"},
        {"3 days after easter", "2026-04-08 00:00"},
        {"2 weeks before christmas", "rejected"},
        {"next halloween", "2026-10-31 00:00"},
        {"last halloween", "2025-10-31 00:00"},
        {"2nd monday in october", "2026-10-12 00:00"},
        {"1st sunday in march", "2027-03-07 00:00"},
        {"5th monday in february", "rejected"},
        {"4 weeks after thanksgiving", "2026-12-24 00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST_F(DateParser, HolidayRollOverOnTheDayItself)
{
    // The point of roll-over differs by holiday. On the fourth Thursday itself "thanksgiving"
    // already means 2027, yet "christmas" asked on 26 December still gives the day before.
    SetNow(2026, 11, 26);  // thanksgiving, noon
    EXPECT_EQ(Parse("thanksgiving"), "2027-11-25 00:00");
    SetNow(2026, 12, 26);
    EXPECT_EQ(Parse("christmas"), "2026-12-25 00:00");
    SetNow(2026, 1, 1);
    EXPECT_EQ(Parse("next new years"), "2027-01-01 00:00");
    // On the 25th "last christmas" is that same day; on the 24th, below, it still reaches back to
    // 2025.
    SetNow(2026, 12, 25);
    EXPECT_EQ(Parse("last christmas"), "2026-12-25 00:00");
    SetNow(2026, 12, 24);
    EXPECT_EQ(Parse("last christmas"), "2025-12-25 00:00");
    // Easter itself is still ahead on the 5th, so Good Friday is taken from this year although it
    // was yesterday.
    SetNow(2026, 4, 4);  // Easter Saturday
    EXPECT_EQ(Parse("good friday"), "2026-04-03 00:00");
}

TEST_F(DateParser, MonthArithmetic)
{
    // Going back, months that lack the day are passed over and not counted. From 31 March one step
    // skips February and lands on 31 January; from 31 May the first step is 31 March and the
    // second again 31 January.
    SetNow(2026, 3, 31);
    EXPECT_EQ(Parse("1 month ago"), "2026-01-31 00:00");
    SetNow(2026, 5, 31);
    EXPECT_EQ(Parse("2 months ago"), "2026-01-31 00:00");
    SetNow(2026, 1, 31);
    // The day February lacks runs on into March.
    EXPECT_EQ(Parse("1 month from now"), "2026-03-03 00:00");
    // A year step does not run on as the month step above does: 29 February 2025 does not exist,
    // so the text is accepted but the value is invalid.
    SetNow(2024, 2, 29);
    EXPECT_EQ(Parse("next year"), "invalid");
}

TEST_F(DateParser, CountsBeyondTheCalendarAreRefused)
{
    // The 32-bit rows sit just past or beyond the signed limit of 2147483647: 178956971 * 12 is
    // 2147483652 and 357913942 * 7 is 2505397594. The accepted rows touch the last year: 2026 +
    // 7973 is 9999, and 95685 months are 7973 years and 9 months, which leads from March to
    // December 9999. A negative count turns the direction round, so "-5 years ago" is 2031.
    const Case cases[] = {
        {"in 99999999999 years", "rejected"},
        {"in 99999999999 months", "rejected"},
        {"in 99999999999 weeks", "rejected"},
        {"in 99999999999 days", "rejected"},
        {"99999999999 hours from now", "rejected"},
        {"99999999999 minutes ago", "rejected"},
        {"99999999999 years ago", "rejected"},
        {"-99999999999 years ago", "rejected"},
        {"99999999999 months from now", "rejected"},
        {"99999999999 weeks from now", "rejected"},
        {"99999999999 days ago", "rejected"},
        {"99999999999 years after christmas", "rejected"},
        {"99999999999 months before easter", "rejected"},
        {"today + 99999999999 weeks", "rejected"},
        // Where twelve or seven times the count no longer fits 32 bits.
        {"178956971 years from now", "rejected"},
        {"357913942 weeks from now", "rejected"},
        {"in 357913942 weeks", "rejected"},
        {"today - 357913942 weeks", "rejected"},
        // Counts the calendar still holds are kept.
        {"in 7973 years", "9999-03-11 00:00"},
        {"7973 years from now", "9999-03-11 00:00"},
        {"in 95685 months", "9999-12-11 00:00"},
        {"in 100 days", "2026-06-19 14:10"},
        {"-5 years ago", "2031-03-11 00:00"},
        {"-2 months from now", "2026-01-11 00:00"},
        {"48 hours from now", "2026-03-13 14:10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.text;
}

TEST_F(DateParser, LeapYearsAndLocaleOrder)
{
    EXPECT_EQ(Parse("2/29/2024"), "2024-02-29 00:00");
    EXPECT_EQ(Parse("2/29/2023"), "rejected");
    // The day comes first from here on, in packed digits too: 250226 is 25 February 2026. TearDown
    // resets the locale even if an expectation fails.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(Parse("03/04/2026"), "2026-04-03 00:00");
    EXPECT_EQ(Parse("250226"), "2026-02-25 00:00");
    // Texts written in the fixed month-name form read the same in every locale.
    EXPECT_EQ(Parse("March 05 2026"), "2026-03-05 00:00");
}

TEST_F(DateParser, TimeGrammar)
{
    // In mode 0 hours below the threshold become afternoon: with 7, "6" is 18:00 but "7" stays
    // 07:00. Mode 1 gives afternoon for every row here, even 1130. In mode 2 a leading zero keeps
    // the morning, so 830 is 20:30 and 0830 is 08:30. Mode 3 takes a bare 5 as 05:00, but
    // "O'CLOCK" still makes it 17:00.
    const struct {
        const char* text;
        int nMode, nThreshold;
        const char* expected;
    } cases[] = {
        {"930", 0, 7, "09:30"},
        {"530", 0, 7, "17:30"},
        {"0615", 0, 7, "18:15"},
        {"1145", 0, 7, "11:45"},
        {"6", 0, 7, "18:00"},
        {"7", 0, 7, "07:00"},
        {"30", 0, 7, "23:00"},
        {"3", 1, 7, "15:00"},
        {"2", 1, 7, "14:00"},
        {"1", 1, 7, "13:00"},
        {"0230", 1, 7, "14:30"},
        {"1130", 1, 7, "23:30"},
        {"8", 2, 9, "20:00"},
        {"830", 2, 9, "20:30"},
        {"0830", 2, 9, "08:30"},
        {"5", 3, 7, "05:00"},
        {"5 O'CLOCK", 3, 7, "17:00"},
        {"5 oclock", 0, 7, "17:00"},
        {"10 minutes till 5", 0, 7, "16:50"},
        {"half past 4", 0, 7, "16:30"},
        {"15 minutes past noon", 0, 7, "12:15"},
        {"noon", 0, 7, "12:00"},
        {"midnight", 0, 7, "00:00"},
    };
    for (const auto& c : cases) {
        const std::string r = Parse(c.text, VAR_TIMEVALUEONLY, c.nMode, c.nThreshold);
        // Only the last five characters, the time, are compared. Without this check a shorter
        // result would make size() - 5 wrap round and substr throw. "rejected" is long enough to
        // pass here and fails in the comparison below instead.
        ASSERT_GE(r.size(), 5u) << c.text << " gave " << r;
        EXPECT_EQ(r.substr(r.size() - 5), c.expected) << c.text << " mode " << c.nMode;
    }
    EXPECT_EQ(Parse("5O'CLOCK", VAR_TIMEVALUEONLY), "rejected");
    EXPECT_EQ(Parse("59 MINUTES TILL 5", VAR_TIMEVALUEONLY), "rejected");
    EXPECT_EQ(Parse("975", VAR_TIMEVALUEONLY), "invalid");
    EXPECT_EQ(Parse("20 minutes from now"), "2026-03-11 14:30");
    EXPECT_EQ(Parse("2 hours ago"), "2026-03-11 12:10");
    EXPECT_EQ(Parse("10 hours from now"), "2026-03-12 00:10");
    EXPECT_EQ(Parse("many minutes ago"), "rejected");
}

TEST(DateParserAmPm, NormalizeAmPm)
{
    // A match is upper-cased as a whole and gets one space after the marker, even at the end of
    // the text. Without a number in front of the marker the text comes back unchanged, case
    // included.
    const Case cases[] = {
        {"10 a.m.", "10 AM "},  {"10A.M", "10 AM "}, {"7 p m", "7 PM "}, {"8:30 pm. today", "8:30 PM TODAY"},
        {"a.m. 10", "a.m. 10"}, {"noon", "noon"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeAmPm(c.text), QString(c.expected)) << c.text;
}

TEST(DateParserEaster, KnownDates)
{
    const struct {
        // 22 March and 25 April are the earliest and latest dates Easter can take. 2049 and 2076
        // are years in which the plain Gauss formula comes out a week late and needs its
        // correction.
        int y, m, d;
    } cases[] = {{2024, 3, 31}, {2025, 4, 20}, {2026, 4, 5},  {2049, 4, 18},
                 {2076, 4, 19}, {1818, 3, 22}, {2285, 3, 22}, {2038, 4, 25}};
    for (const auto& c : cases) {
        int m = 0, d = 0;
        EasterSunday(c.y, m, d);
        // Month and day are packed into one number, 331 for 31 March, so that a single comparison
        // covers both.
        EXPECT_EQ(m * 100 + d, c.m * 100 + c.d) << c.y;
    }
}

}  // namespace
