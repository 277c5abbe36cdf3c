/*
 * Expands recurrence rules into lists of dates and checks how a rule is stored. The fixture fixes
 * the clock before any rule is constructed, because a new CFPSRecurringDates takes its default
 * dates and weekday from the current day. Tests then adjust the rule through setters and public
 * fields, call Generate or GenerateByEndRule, and compare the list as text through Days. The
 * archive tests compare the stored bytes with a layout written by hand, then load them back, both
 * whole and cut short.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "controls/RecurringDates.h"

namespace {

class RecurringDates : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        COleDateTime::SetNowForTesting(COleDateTime(2026, 3, 4, 9, 0, 0));
    }
    void TearDown() override
    {
        COleDateTime::SetNowForTesting(std::nullopt);
        QLocale::setDefault(QLocale::system());
    }
    static QStringList Days(const CFPSRecurringDates::DateList& list)
    {
        QStringList out;
        // Unreadable dates can stand in a generated list as invalid values; giving them a word of
        // their own keeps them visible in comparisons.
        for (const COleDateTime& d : list)
            out << (d.IsValidValue() ? d.Format("%Y-%m-%d") : QStringLiteral("invalid"));
        return out;
    }
};

TEST_F(RecurringDates, DefaultRuleGivesThirtyOneDaysFromToday)
{
    CFPSRecurringDates r;
    EXPECT_EQ(r.GetStartDate(), QStringLiteral("3/4/26"));
    EXPECT_EQ(r.GetEndDate(), QStringLiteral("3/18/26"));
    EXPECT_EQ(r.GetStartTime(), QStringLiteral("08:00:00 AM"));
    EXPECT_EQ(r.GetEndTime(), QStringLiteral("08:30:00 AM"));
    // 4 March 2026 is a Wednesday, so that flag starts out set. Weekly tests that want other days
    // must clear it first.
    EXPECT_EQ(r.GetWednesday(), 1);
    EXPECT_EQ(r.GetMonday(), 0);
    CFPSRecurringDates::DateList list;
    ASSERT_TRUE(r.GenerateByEndRule(list));
    // The preset end date of 18 March does not limit the default rule: 28 days in March and 3 in
    // April make 31.
    ASSERT_EQ(list.size(), 31u);
    EXPECT_EQ(Days(list).front(), QStringLiteral("2026-03-04"));
    EXPECT_EQ(Days(list).back(), QStringLiteral("2026-04-03"));
}

TEST_F(RecurringDates, ExpansionTable)
{
    // Generate uses nCount when nEndKind is 1 and end when it is 2; the row leaves the other one
    // at zero or default.
    struct Rule {
        const char* name;
        std::function<void(CFPSRecurringDates&)> setup;
        int nEndKind;
        int nCount;
        COleDateTime end;
        QStringList expected;
    };
    const std::vector<Rule> rules = {
        {"every 3 days",
         [](CFPSRecurringDates& r) {
             r.SetStartDate("3/1/2026");
             r.SetDailyInterval(3);
         },
         1,
         4,
         {},
         {"2026-03-01", "2026-03-04", "2026-03-07", "2026-03-10"}},
        {"end by the start date",
         [](CFPSRecurringDates& r) { r.SetStartDate("3/1/2026"); },
         2,
         0,
         COleDateTime(2026, 3, 1, 0, 0, 0),
         {"2026-03-01"}},
        {"end before the start",
         [](CFPSRecurringDates& r) { r.SetStartDate("3/1/2026"); },
         2,
         0,
         COleDateTime(2026, 2, 1, 0, 0, 0),
         {}},
        {"every weekday",
         [](CFPSRecurringDates& r) {
             // 6 March is a Friday, so the next match jumps the weekend to Monday the 9th.
             r.SetStartDate("3/6/2026");
             r.SetEveryWeekday();
         },
         1,
         3,
         {},
         {"2026-03-06", "2026-03-09", "2026-03-10"}},
        {"every 2 weeks on Monday and Friday",
         [](CFPSRecurringDates& r) {
             r.SetWeekly();
             r.SetStartDate("3/4/2026");
             // The interval counts calendar weeks, not matches. Monday the 2nd lies before the
             // start, Friday the 6th counts, the week of the 9th is skipped, and the 16th and 20th
             // follow.
             r.SetWeeklyInterval(2);
             r.SetWednesday(0);
             r.SetMonday(1);
             r.SetFriday(1);
         },
         1,
         3,
         {},
         {"2026-03-06", "2026-03-16", "2026-03-20"}},
        {"monthly on the 31st",
         [](CFPSRecurringDates& r) {
             r.SetMonthly();
             r.SetStartDate("1/1/2026");
             // Months without a 31st are left out, not shortened to their last day, and the end
             // date itself still belongs to the list.
             r.m_nMonthlyDay = 31;
         },
         2,
         0,
         COleDateTime(2026, 12, 31, 0, 0, 0),
         {"2026-01-31", "2026-03-31", "2026-05-31", "2026-07-31", "2026-08-31", "2026-10-31", "2026-12-31"}},
        {"last weekday, starting after it",
         [](CFPSRecurringDates& r) {
             r.SetMonthly();
             r.SetMonthlyMode(1);
             r.m_nMonthlyOrdinal = 4;
             r.m_nMonthlyDayKind = 1;
             r.SetStartDate("5/30/2026");  // May 2026 ends on a weekend; its last weekday is the 29th
         },
         1,
         2,
         {},
         {"2026-06-30", "2026-07-31"}},
        {"two days before the first Monday",
         [](CFPSRecurringDates& r) {
             r.SetMonthly();
             r.SetMonthlyMode(2);
             // The first Mondays are 5 January, 2 February and 2 March. Two days earlier gives 3
             // January, 31 January and 28 February, so a result may fall in the month before its
             // Monday.
             r.m_nOffsetOrdinal = 0;
             r.m_nOffsetDayKind = 4;
             r.m_bOffsetBefore = 1;
             r.m_nOffsetDays = 2;
             r.SetStartDate("1/1/2026");
         },
         1,
         3,
         {},
         {"2026-01-03", "2026-01-31", "2026-02-28"}},
        {"yearly on 29 February",
         [](CFPSRecurringDates& r) {
             r.SetYearly();
             r.m_nYearlyMonth = 2;
             r.m_nYearlyDay = 29;
             r.SetStartDate("1/1/2026");
         },
         1,
         2,
         {},
         {"2028-02-29", "2032-02-29"}},
        {"fourth Thursday of November",
         [](CFPSRecurringDates& r) {
             r.SetYearly();
             r.SetYearlyMode(1);
             // Ordinals start at 0, so 3 is the fourth, and kind 7 is Thursday. The start lies
             // after 26 November 2026, which pushes the first match to 2027.
             r.m_nYearlyOrdinal = 3;
             r.m_nYearlyDayKind = 7;
             r.m_nYearlyKindMonth = 11;
             r.SetStartDate("12/1/2026");
         },
         1,
         2,
         {},
         {"2027-11-25", "2028-11-23"}},
    };
    for (const Rule& rule : rules) {
        // Each row needs a new rule, since its setup changes only a few fields and relies on
        // defaults for the rest.
        CFPSRecurringDates r;
        rule.setup(r);
        CFPSRecurringDates::DateList list;
        ASSERT_TRUE(r.Generate(list, rule.nEndKind, rule.nCount, rule.end)) << rule.name;
        EXPECT_EQ(Days(list), rule.expected) << rule.name;
    }
}

TEST_F(RecurringDates, ExcludedDaysAreSkippedAndDoNotCount)
{
    CFPSRecurringDates r;
    r.SetStartDate("3/1/2026");
    r.AddExcluded(COleDateTime(2026, 3, 2, 0, 0, 0));
    r.AddIncluded(COleDateTime(2026, 4, 1, 0, 0, 0));
    r.m_lstIncluded << QStringLiteral("not a date");
    EXPECT_EQ(r.Excluded(), QStringList{"March 02 2026"});
    CFPSRecurringDates::DateList list;
    ASSERT_TRUE(r.Generate(list, 1, 3, COleDateTime()));
    // The excluded 2 March does not use up the count, so three rule dates still appear. Included
    // dates come on top of the count and after them, and the unreadable one is kept as an invalid
    // entry.
    EXPECT_EQ(Days(list), (QStringList{"2026-03-01", "2026-03-03", "2026-03-04", "2026-04-01", "invalid"}));
    EXPECT_TRUE(r.IsOccurrence(COleDateTime(2026, 3, 3, 0, 0, 0)));
    EXPECT_FALSE(r.IsOccurrence(COleDateTime(2026, 3, 2, 0, 0, 0)));

    r.RemoveExcluded(COleDateTime(2026, 3, 2, 0, 0, 0));
    EXPECT_EQ(r.GetExcludedCount(), 0);
}

TEST_F(RecurringDates, RulesThatNeverMatchStop)
{
    CFPSRecurringDates weekly;
    weekly.SetWeekly();
    weekly.SetWednesday(0);
    CFPSRecurringDates::DateList list;
    // The count of 5 can never be reached here, so the search needs a limit of its own. Finding
    // nothing is still success; false is kept for dates that cannot be read.
    EXPECT_TRUE(weekly.Generate(list, 1, 5, COleDateTime()));
    EXPECT_TRUE(list.empty());

    CFPSRecurringDates monthly;
    monthly.SetMonthly();
    monthly.m_nMonthlyDay = 32;
    EXPECT_TRUE(monthly.Generate(list, 1, 5, COleDateTime()));
    EXPECT_TRUE(list.empty());
}

TEST_F(RecurringDates, UnreadableDatesFail)
{
    CFPSRecurringDates r;
    r.SetStartDate("whenever");
    CFPSRecurringDates::DateList list;
    EXPECT_FALSE(r.Generate(list, 1, 3, COleDateTime()));
    EXPECT_TRUE(list.empty());

    CFPSRecurringDates e;
    e.SetEndBy();
    e.SetEndDate("someday");
    // This entry is a marker: a failed call must leave the caller's list as it was.
    list.push_back(COleDateTime(2026, 1, 1, 0, 0, 0));
    EXPECT_FALSE(e.GenerateByEndRule(list));
    EXPECT_EQ(list.size(), 1u);
}

// The stored layout, written out by hand: little-endian numbers and Unicode strings with their marker.
QByteArray ExpectedArchive()
{
    QByteArray b;
    // The low byte goes first, and w32 likewise writes its low half first.
    auto w16 = [&](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto w32 = [&](int v) {
        w16(v & 0xFFFF);
        w16((v >> 16) & 0xFFFF);
    };
    auto str = [&](const QString& s) {
        // The marker FF FE FF is followed by a one-byte length in characters and then two bytes
        // for each character, so "08:00:00 AM" takes 4 + 22 bytes. This helper therefore suits
        // short strings only.
        b.append(char(0xFF)).append(char(0xFE)).append(char(0xFF)).append(char(s.size()));
        for (QChar c : s)
            w16(c.unicode());
    };
    w16(1);  // weekly
    str("08:00:00 AM");
    str("08:30:00 AM");
    w16(2);
    str("3/4/26");
    str("3/18/26");
    w32(10);
    w16(0);
    w32(1);
    w32(2);
    // The seven weekday flags start with Sunday, so these are Monday and Friday.
    for (int v : {0, 1, 0, 0, 0, 1, 0})
        w32(v);
    w16(0);
    for (int v : {15, 1, 0, 0, 1})
        w32(v);
    w16(0);
    for (int v : {3, 1, 0, 0, 3})
        w32(v);
    // Each of the two date lists is preceded by its number of entries; the excluded one is empty
    // and consists of its zero alone.
    w16(1);
    str("April 01 2026");
    w16(0);
    return b;
}

TEST_F(RecurringDates, ArchiveLayoutIsExactAndRoundTrips)
{
    CFPSRecurringDates r;
    r.SetWeekly();
    r.SetEndBy();
    r.SetWeeklyInterval(2);
    r.SetWednesday(0);
    r.SetMonday(1);
    r.SetFriday(1);
    r.m_nMonthlyDay = 15;
    r.m_nOffsetDays = 9;  // not stored
    r.AddIncluded(COleDateTime(2026, 4, 1, 0, 0, 0));
    CArchive out(CArchive::store);
    ASSERT_TRUE(r.Serialize(out));
    // Comparing hex text makes a mismatch readable in the test output.
    EXPECT_EQ(out.Buffer().toHex(), ExpectedArchive().toHex());

    CFPSRecurringDates back;
    // This differs from both the default and the 9 in the saved rule, so finding 4 after loading
    // shows that the field was not touched.
    back.m_nOffsetDays = 4;
    CArchive in(CArchive::load, out.Buffer());
    ASSERT_TRUE(back.Serialize(in));
    EXPECT_EQ(back.GetKind(), 1);
    EXPECT_EQ(back.GetEndKind(), 2);
    EXPECT_EQ(back.GetFriday(), 1);
    EXPECT_EQ(back.m_nMonthlyDay, 15);
    EXPECT_EQ(back.m_nOffsetDays, 4);
    EXPECT_EQ(back.Included(), QStringList{"April 01 2026"});
    // Storing the loaded rule again covers the fields that are not checked one by one above.
    CArchive again(CArchive::store);
    ASSERT_TRUE(back.Serialize(again));
    EXPECT_EQ(again.Buffer(), out.Buffer());
}

TEST_F(RecurringDates, ShortOrMisusedArchiveLeavesTheRule)
{
    CFPSRecurringDates r;
    r.SetYearly();
    CArchive out(CArchive::store);
    ASSERT_TRUE(r.Serialize(out));
    // The cuts fall before any data, inside the first word, after a string marker, inside the
    // second string and one byte before the end. The last shows that loading must not change the
    // rule until everything has been read.
    for (int nCut : {0, 1, 5, 40, static_cast<int>(out.Buffer().size()) - 1}) {
        CFPSRecurringDates target;
        target.SetMonthly();
        CArchive in(CArchive::load, out.Buffer().left(nCut));
        EXPECT_FALSE(target.Serialize(in)) << nCut;
        EXPECT_EQ(in.GetError(), CArchive::endOfFile);
        EXPECT_EQ(target.GetKind(), 2) << nCut;
    }
    CArchive wrong(CArchive::load);
    // Writing to a loading archive is recorded as an error on the archive.
    wrong.WriteWord(1);
    EXPECT_EQ(wrong.GetError(), CArchive::readOnly);
}

}  // namespace
