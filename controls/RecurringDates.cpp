/*
 * Expands a recurrence rule into a list of dates and stores or loads the rule through an archive.
 * GenerateByEndRule turns the stored end condition into arguments for Generate, which picks a
 * generator by kind. The generators hand Walk a lambda that proposes a candidate for a given day;
 * Walk steps day by day from the start date and filters the candidates by range, exclusions and
 * skip rules. Start, end and included dates are kept as text and parsed again on each run, so a
 * start date that does not parse makes the walk fail.
 */
#include "controls/RecurringDates.h"

CFPSRecurringDates::CFPSRecurringDates()
{
    // The times go through a parse and a format so that the stored text has the locale's own form.
    COleDateTimeEx t;
    t.ParseDateTime(QStringLiteral("08:00 AM"), VAR_TIMEVALUEONLY);
    m_strStartTime = t.Format(QStringLiteral("%X"));
    t.ParseDateTime(QStringLiteral("08:30 AM"), VAR_TIMEVALUEONLY);
    m_strEndTime = t.Format(QStringLiteral("%X"));
    const COleDateTime today = COleDateTime::GetCurrentTime();
    const QString strFormat = GetLocaleShortDateFormat();
    m_strStartDate = today.Format(strFormat);
    m_strEndDate = (today + 14.0).Format(strFormat);
    // A weekly rule needs at least one weekday flag to yield dates, so today's weekday is preset.
    WeekdayFlag(today.GetDayOfWeek()) = 1;
    m_nYearlyMonth = today.GetMonth();
    m_nYearlyKindMonth = today.GetMonth();
}

// Returns a reference, so callers can set the flag as well as read it. Days run from 1 (Sunday) to
// 7 (Saturday); a value outside that range gets the Sunday flag.
int& CFPSRecurringDates::WeekdayFlag(int nDayOfWeek)
{
    int* const flags[7] = {&m_bSunday, &m_bMonday, &m_bTuesday, &m_bWednesday, &m_bThursday, &m_bFriday, &m_bSaturday};
    return *flags[(nDayOfWeek >= 1 && nDayOfWeek <= 7) ? nDayOfWeek - 1 : 0];
}

// The archive holds no field names or tags, so the read order and widths below must mirror the
// write order exactly. A new field has to be added to both branches at the same position.
bool CFPSRecurringDates::Serialize(CArchive& ar)
{
    int* const weekdays[7] = {&m_bSunday,   &m_bMonday, &m_bTuesday, &m_bWednesday,
                              &m_bThursday, &m_bFriday, &m_bSaturday};
    if (ar.IsStoring()) {
        ar.WriteWord(static_cast<WORD>(m_nKind));
        ar.WriteString(m_strStartTime);
        ar.WriteString(m_strEndTime);
        ar.WriteWord(static_cast<WORD>(m_nEndKind));
        ar.WriteString(m_strStartDate);
        ar.WriteString(m_strEndDate);
        ar.WriteDword(static_cast<DWORD>(m_nOccurrences));
        ar.WriteWord(static_cast<WORD>(m_nDailyMode));
        ar.WriteDword(static_cast<DWORD>(m_nDailyInterval));
        ar.WriteDword(static_cast<DWORD>(m_nWeeklyInterval));
        for (int* p : weekdays)
            ar.WriteDword(static_cast<DWORD>(*p));
        ar.WriteWord(static_cast<WORD>(m_nMonthlyMode));
        for (int v :
             {m_nMonthlyDay, m_nMonthlyDayInterval, m_nMonthlyOrdinal, m_nMonthlyDayKind, m_nMonthlyKindInterval})
            ar.WriteDword(static_cast<DWORD>(v));
        ar.WriteWord(static_cast<WORD>(m_nYearlyMode));
        for (int v : {m_nYearlyMonth, m_nYearlyDay, m_nYearlyOrdinal, m_nYearlyDayKind, m_nYearlyKindMonth})
            ar.WriteDword(static_cast<DWORD>(v));
        ar.WriteStringList(m_lstIncluded);
        ar.WriteStringList(m_lstExcluded);
        return !ar.Failed();
    }
    // Load into a copy so that a short or broken archive leaves the rule as it was.
    CFPSRecurringDates r;
    // The offset settings are not in the archive; without these copies a load would reset them to
    // their defaults.
    r.m_nOffsetOrdinal = m_nOffsetOrdinal;
    r.m_nOffsetDayKind = m_nOffsetDayKind;
    r.m_nOffsetInterval = m_nOffsetInterval;
    r.m_bOffsetBefore = m_bOffsetBefore;
    r.m_nOffsetDays = m_nOffsetDays;
    int* const rWeekdays[7] = {&r.m_bSunday,   &r.m_bMonday, &r.m_bTuesday, &r.m_bWednesday,
                               &r.m_bThursday, &r.m_bFriday, &r.m_bSaturday};
    // The cast through SHORT restores the sign of a negative value that was stored as a WORD.
    r.m_nKind = static_cast<SHORT>(ar.ReadWord());
    r.m_strStartTime = ar.ReadString();
    r.m_strEndTime = ar.ReadString();
    r.m_nEndKind = static_cast<SHORT>(ar.ReadWord());
    r.m_strStartDate = ar.ReadString();
    r.m_strEndDate = ar.ReadString();
    r.m_nOccurrences = static_cast<int>(ar.ReadDword());
    r.m_nDailyMode = static_cast<SHORT>(ar.ReadWord());
    r.m_nDailyInterval = static_cast<int>(ar.ReadDword());
    r.m_nWeeklyInterval = static_cast<int>(ar.ReadDword());
    for (int* p : rWeekdays)
        *p = static_cast<int>(ar.ReadDword());
    r.m_nMonthlyMode = static_cast<SHORT>(ar.ReadWord());
    for (int* p : {&r.m_nMonthlyDay, &r.m_nMonthlyDayInterval, &r.m_nMonthlyOrdinal, &r.m_nMonthlyDayKind,
                   &r.m_nMonthlyKindInterval})
        *p = static_cast<int>(ar.ReadDword());
    r.m_nYearlyMode = static_cast<SHORT>(ar.ReadWord());
    for (int* p : {&r.m_nYearlyMonth, &r.m_nYearlyDay, &r.m_nYearlyOrdinal, &r.m_nYearlyDayKind, &r.m_nYearlyKindMonth})
        *p = static_cast<int>(ar.ReadDword());
    r.m_lstIncluded = ar.ReadStringList();
    r.m_lstExcluded = ar.ReadStringList();
    if (ar.Failed())
        return false;
    // The skip list is not archived either. It is moved only after the failure check, because
    // moving it earlier would empty this rule's list on a failed load.
    r.m_lstSkip = std::move(m_lstSkip);
    *this = std::move(r);
    return true;
}

// Valid dates match on the exact serial value, time of day included; two null dates also match
// each other. Invalid entries never match.
bool CFPSRecurringDates::ContainsDate(const DateList& list, const COleDateTime& date) const
{
    for (const COleDateTime& d : list) {
        if ((d.IsValidValue() && date.IsValidValue() && d.m_dt == date.m_dt) ||
            (d.GetStatus() == COleDateTime::null && date.GetStatus() == COleDateTime::null))
            return true;
    }
    return false;
}

// Builds a fresh series for each query, so testing many dates is cheaper against one generated
// list.
bool CFPSRecurringDates::IsOccurrence(const COleDateTime& date)
{
    DateList list;
    if (!GenerateUntil(list, date))
        return false;
    return ContainsDate(list, date);
}

bool CFPSRecurringDates::Generate(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate)
{
    bool bResult = true;
    switch (m_nKind) {
    case 0: bResult = GenerateDaily(list, nEndKind, nCount, endDate); break;
    case 1: bResult = GenerateWeekly(list, nEndKind, nCount, endDate); break;
    case 2: bResult = GenerateMonthly(list, nEndKind, nCount, endDate); break;
    case 3: bResult = GenerateYearly(list, nEndKind, nCount, endDate); break;
    default: break;
    }
    // Included dates bypass the end condition, exclusions and skip rules. They go at the end of
    // the list, which is therefore not necessarily sorted, and they are added even when the
    // generator failed.
    for (const QString& strText : m_lstIncluded) {
        const auto d = SystemParseDateTime(strText, 0);
        COleDateTime extra;
        if (d) {
            extra = *d;
        } else {
            // Text that does not parse still takes a place in the list, as an entry marked
            // invalid, so readers must check the status.
            extra = COleDateTime(-1.0);
            extra.SetStatus(COleDateTime::invalid);
        }
        AddDate(list, extra);
    }
    return bResult;
}

bool CFPSRecurringDates::GenerateByEndRule(DateList& list)
{
    switch (m_nEndKind) {
    // With end kind 1 only the count matters and the date argument is ignored; a rule without an
    // end is cut off at 31 dates.
    case 0: return Generate(list, 1, 31, COleDateTime::GetCurrentTime());
    case 1: return Generate(list, 1, m_nOccurrences, COleDateTime::GetCurrentTime());
    default: {
        const auto end = SystemParseDateTime(m_strEndDate, 0);
        if (!end)
            return false;
        return Generate(list, 2, 0, *end);
    }
    }
}

bool CFPSRecurringDates::IsExcluded(const COleDateTime& date) const
{
    // The match is on text, so an excluded entry must be spelled just as DateText writes the date.
    return m_lstExcluded.contains(DateText(date));
}

// The first enabled entry that falls on the date decides the rule; entries that do not parse are
// passed over. nRule stays -1 when nothing matches.
bool CFPSRecurringDates::FindSkip(const COleDateTime& date, int& nRule) const
{
    nRule = -1;
    for (const auto& p : m_lstSkip) {
        if (!p->bEnabled)
            continue;
        COleDateTime d;
        if (p->nHoliday != 0) {
            if (!GetSkipHolidayDate(p->nHoliday, d, date.GetYear()))
                continue;
        } else {
            const auto parsed = SystemParseDateTime(p->strDate, 0);
            if (!parsed)
                continue;
            d = *parsed;
        }
        if (d.IsValidValue() && date.IsValidValue() && d.m_dt == date.m_dt) {
            nRule = p->nRule;
            return true;
        }
    }
    return false;
}

bool CFPSRecurringDates::GetSkipHolidayDate(int, COleDateTime& date, int) const
{
    date = COleDateTime(0.0);
    return true;
}

// Replaces a skipped date with a later one, starting the search on the following day. Rule 1 seeks
// a weekday, 2 a weekend day, 3 to 9 a given day of the week, and other values take the following
// day as it is. For example, rule 4 means day 2, Monday: a skipped Monday starts at Tuesday and
// moves six days to the next Monday.
bool CFPSRecurringDates::ApplySkipRule(const COleDateTime& date, int nRule, DateList& list, COleDateTime& last,
                                       int nEndKind, const COleDateTime& endDate)
{
    COleDateTimeEx d(date + 1.0);
    auto moveUntil = [&](auto pred) {
        for (int k = 0; k < 7 && d.IsValid() && !pred(); ++k)
            d.Assign(d + 1.0);
    };
    if (nRule == 1)
        moveUntil([&] { return d.IsWeekday(); });
    else if (nRule == 2)
        moveUntil([&] { return d.IsWeekend(); });
    else if (nRule >= 3 && nRule <= 9)
        moveUntil([&] { return d.GetDayOfWeek() == nRule - 2; });
    if (d.IsValid() && d > last && (nEndKind != 2 || d <= endDate))
        AddDate(list, d);
    // Moves forward even if the replacement lay past the end date, so that Walk drops later
    // candidates that fall before it.
    if (d.IsValid() && d > last)
        last = d;
    return true;
}

// For a count the whole list is measured, including entries the caller had put there. An end kind
// other than 1 or 2 finishes after the first day.
bool CFPSRecurringDates::IsFinished(const DateList& list, const COleDateTime& current, int nEndKind, int nCount,
                                    const COleDateTime& endDate) const
{
    if (nEndKind == 1)
        return static_cast<int>(list.size()) >= nCount;
    if (nEndKind == 2)
        return current.IsValidValue() && current > endDate;
    return true;
}

bool CFPSRecurringDates::AddDate(DateList& list, const COleDateTime& date)
{
    // A failed push_back leaves the list unchanged, so false means that only this date is absent.
    try {
        list.push_back(date);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

template <class Fn>
bool CFPSRecurringDates::Walk(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate, Fn fnCandidate)
{
    COleDateTimeEx start;
    if (!start.ParseDateTime(m_strStartDate, 0) || !start.IsValid())
        return false;
    // One day before the start, so that a candidate on the start date itself can pass.
    COleDateTime last = start - 1.0;
    COleDateTime current = start;
    // The day limit ends rules that can never meet their count, such as a weekly rule with no
    // weekday set.
    for (int nDays = 0; nDays < kMaxWalkDays; ++nDays) {
        COleDateTime candidate;
        // A candidate may lie well before or after the day being walked, since monthly and yearly
        // rules propose a date for the whole period. That is why it is checked against the start,
        // the last date and the end here.
        if (fnCandidate(COleDateTimeEx(current), nDays == 0, candidate) && candidate.IsValidValue() &&
            candidate >= start && candidate >= last && !IsExcluded(candidate) &&
            (nEndKind != 2 || candidate <= endDate)) {
            int nRule = -1;
            if (FindSkip(candidate, nRule)) {
                ApplySkipRule(candidate, nRule, list, last, nEndKind, endDate);
            } else {
                AddDate(list, candidate);
                last = candidate;
            }
        }
        current = current + 1.0;
        if (IsFinished(list, current, nEndKind, nCount, endDate))
            break;
    }
    return true;
}

bool CFPSRecurringDates::GenerateDaily(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate)
{
    if (m_nDailyMode == 1)
        return Walk(list, nEndKind, nCount, endDate, [](const COleDateTimeEx& day, bool, COleDateTime& out) {
            out = day;
            return day.IsWeekday();
        });
    if (m_nDailyMode != 0)
        return false;
    const int n = m_nDailyInterval;
    // Starting at n makes the first day a hit. With n = 3 the counter runs 3, 1, 2, 3, giving days
    // 0, 3 and 6.
    int nCounter = n;
    return Walk(list, nEndKind, nCount, endDate, [&](const COleDateTimeEx& day, bool bFirst, COleDateTime& out) {
        if (!bFirst)
            nCounter = nCounter >= n ? 1 : nCounter + 1;
        out = day;
        return nCounter == n;
    });
}

bool CFPSRecurringDates::GenerateWeekly(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate)
{
    const int n = m_nWeeklyInterval;
    int nCounter = n;
    return Walk(list, nEndKind, nCount, endDate, [&](const COleDateTimeEx& day, bool bFirst, COleDateTime& out) {
        // Weeks turn over on Sunday, and the week of the start date counts as active even if
        // partial. With n = 2 and a Wednesday start, dates come up to that Saturday, then the next
        // week is left out.
        if (!bFirst && day.IsSunday())
            nCounter = nCounter == n ? 1 : nCounter + 1;
        out = day;
        return nCounter == n && WeekdayFlag(day.GetDayOfWeek()) != 0;
    });
}

bool CFPSRecurringDates::GenerateMonthly(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate)
{
    if (m_nMonthlyMode == 0) {
        const int n = m_nMonthlyDayInterval;
        int nCounter = n;
        return Walk(list, nEndKind, nCount, endDate, [&](const COleDateTimeEx& day, bool bFirst, COleDateTime& out) {
            // The start month is active even if its day has passed: from 20 January with day 15
            // and n = 2, the first date is 15 March. A month without the chosen day yields
            // nothing.
            if (!bFirst && day.GetDay() == 1)
                nCounter = nCounter == n ? 1 : nCounter + 1;
            out = day;
            return nCounter == n && day.GetDay() == m_nMonthlyDay;
        });
    }
    if (m_nMonthlyMode != 1 && m_nMonthlyMode != 2)
        return false;
    const bool bOffset = m_nMonthlyMode == 2;
    const int n = bOffset ? m_nOffsetInterval : m_nMonthlyKindInterval;
    const int nOrdinal = bOffset ? m_nOffsetOrdinal : m_nMonthlyOrdinal;
    const int nKind = bOffset ? m_nOffsetDayKind : m_nMonthlyDayKind;
    int nCounter = n;
    return Walk(list, nEndKind, nCount, endDate, [&](const COleDateTimeEx& day, bool bFirst, COleDateTime& out) {
        // The ordinal date is worked out once a month, on the 1st, and also on the start day so
        // that a start in mid-month is covered.
        if (!bFirst && day.GetDay() != 1)
            return false;
        if (!bFirst)
            nCounter = nCounter == n ? 1 : nCounter + 1;
        if (nCounter != n)
            return false;
        COleDateTimeEx kind;
        // Marked invalid beforehand, so that if no date gets set the check below rejects it.
        kind.SetStatus(COleDateTime::invalid);
        kind.SetOrdinalDayKind(day.GetMonth(), day.GetYear(), nOrdinal, nKind);
        if (!kind.IsValid())
            return false;
        out = kind;
        // The offset is applied after the ordinal day is found and may carry the date into a
        // neighbouring month.
        if (bOffset)
            out = out + (m_bOffsetBefore ? -1.0 : 1.0) * m_nOffsetDays;
        return true;
    });
}

bool CFPSRecurringDates::GenerateYearly(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate)
{
    if (m_nYearlyMode != 0 && m_nYearlyMode != 1)
        return false;
    return Walk(list, nEndKind, nCount, endDate, [&](const COleDateTimeEx& day, bool bFirst, COleDateTime& out) {
        // One proposal a year, on 1 January, plus one on the start day. For a start on 10 June and
        // a rule for 1 March, the first proposal is dropped by Walk as too early and the next
        // January supplies the following March.
        if (!bFirst && !(day.GetMonth() == 1 && day.GetDay() == 1))
            return false;
        if (m_nYearlyMode == 0) {
            COleDateTime d;
            // A nonzero result means there is no such date, as with 29 February in a common year;
            // that year is left out.
            if (d.SetDate(day.GetYear(), m_nYearlyMonth, m_nYearlyDay) != 0)
                return false;
            out = d;
            return true;
        }
        if (m_nYearlyOrdinal < 0 || m_nYearlyOrdinal > 4)
            return false;
        COleDateTimeEx kind;
        kind.SetStatus(COleDateTime::invalid);
        kind.SetOrdinalDayKind(m_nYearlyKindMonth, day.GetYear(), m_nYearlyOrdinal, m_nYearlyDayKind);
        if (!kind.IsValid())
            return false;
        out = kind;
        return true;
    });
}
