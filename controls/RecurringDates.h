/*
 * Holds a rule as plain public fields and expands it into a list of dates. Kind, end kind and the
 * modes are small integers that say which case applies, and the setters store what they get
 * without checking it. Generate takes the end condition as arguments, so GenerateCount and
 * GenerateUntil can expand the same rule under a limit passed by the caller. The four generators
 * share one private walk and hand it the callable that proposes a day's date. Extra and excluded
 * days are kept as text in one fixed format, on which adding and removing both depend.
 */
#pragma once
// One recurrence rule (daily, weekly, monthly or yearly, with its start, its end rule and lists of
// extra and excluded days) and its expansion into the dates on which an advert runs.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "controls/DateTimeEx.h"
#include "platform/MfcArchive.h"

struct CFPSRecurringDate_Skip {
    int nHoliday = 0;
    QString strDate;
    SHORT nRule = 0;
    int bEnabled = 0;
};

class CFPSRecurringDates {
public:
    using DateList = std::vector<COleDateTime>;

    // A walk that finds no date stops after this many days (a rule that can never match).
    static constexpr int kMaxWalkDays = 100000;

    CFPSRecurringDates();
    virtual ~CFPSRecurringDates() = default;
    // The user-declared destructor would suppress the implicit moves, so both are defaulted by
    // name. Declaring them deletes the copies, which the unique_ptr list could not support anyway:
    // a rule can be moved but not copied.
    CFPSRecurringDates(CFPSRecurringDates&&) = default;
    CFPSRecurringDates& operator=(CFPSRecurringDates&&) = default;

    // Stores or loads the rule; false when the archive is short, malformed or of the wrong mode.
    virtual bool Serialize(CArchive& ar);
    virtual bool ContainsDate(const DateList& list, const COleDateTime& date) const;
    virtual bool IsOccurrence(const COleDateTime& date);
    virtual bool Generate(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate);
    // Passes end kind 1, the value IsEndAfter() tests for, whatever m_nEndKind holds. The current
    // time fills the end date parameter, for which a count has no value of its own.
    virtual bool GenerateCount(DateList& list, int nCount)
    {
        return Generate(list, 1, nCount, COleDateTime::GetCurrentTime());
    }
    virtual bool GenerateUntil(DateList& list, const COleDateTime& date) { return Generate(list, 2, 0, date); }
    virtual bool GenerateByEndRule(DateList& list);
    virtual bool IsExcluded(const COleDateTime& date) const;
    virtual bool FindSkip(const COleDateTime& date, int& nRule) const;
    virtual bool GetSkipHolidayDate(int nHoliday, COleDateTime& date, int nYear) const;
    virtual void FreeDates(DateList& list) { list.clear(); }

    // The date texts of the extra and excluded lists ("%B %d %Y").
    static QString DateText(const COleDateTime& date) { return date.Format(QStringLiteral("%B %d %Y")); }

    virtual void RemoveAllExcluded() { m_lstExcluded.clear(); }
    virtual int GetExcludedCount() const { return static_cast<int>(m_lstExcluded.size()); }
    // Compares by day text, so the time of day plays no part: 5 March 2024 at 08:00 and at 20:00
    // both give "March 05 2024". removeOne takes out the first match only, and does nothing when
    // there is none.
    virtual void RemoveExcluded(const COleDateTime& date) { m_lstExcluded.removeOne(DateText(date)); }
    // Appends without looking for the same day, so a day added twice needs two RemoveExcluded
    // calls to disappear.
    virtual void AddExcluded(const COleDateTime& date) { m_lstExcluded.append(DateText(date)); }
    virtual void RemoveAllIncluded() { m_lstIncluded.clear(); }
    virtual void RemoveIncluded(const COleDateTime& date) { m_lstIncluded.removeOne(DateText(date)); }
    virtual void AddIncluded(const COleDateTime& date) { m_lstIncluded.append(DateText(date)); }
    // Destroys the entries along with the list, so a raw pointer taken from it must not be used
    // afterwards.
    virtual void RemoveAllSkips() { m_lstSkip.clear(); }
    virtual int GetSkipCount() const { return static_cast<int>(m_lstSkip.size()); }

    virtual bool ApplySkipRule(const COleDateTime& date, int nRule, DateList& list, COleDateTime& last, int nEndKind,
                               const COleDateTime& endDate);
    virtual bool IsFinished(const DateList& list, const COleDateTime& current, int nEndKind, int nCount,
                            const COleDateTime& endDate) const;
    virtual bool AddDate(DateList& list, const COleDateTime& date);
    virtual bool GenerateDaily(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate);
    virtual bool GenerateWeekly(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate);
    virtual bool GenerateMonthly(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate);
    virtual bool GenerateYearly(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate);

    // Accessors of the rule's fields.
    SHORT GetKind() const { return m_nKind; }
    // Values 0 to 3 name a kind; with any other, IsDaily, IsWeekly, IsMonthly and IsYearly are all
    // false.
    void SetKind(SHORT n) { m_nKind = n; }
    bool IsDaily() const { return m_nKind == 0; }
    bool IsWeekly() const { return m_nKind == 1; }
    bool IsMonthly() const { return m_nKind == 2; }
    bool IsYearly() const { return m_nKind == 3; }
    void SetDaily() { m_nKind = 0; }
    void SetWeekly() { m_nKind = 1; }
    void SetMonthly() { m_nKind = 2; }
    void SetYearly() { m_nKind = 3; }
    QString GetStartTime() const { return m_strStartTime; }
    QString GetEndTime() const { return m_strEndTime; }
    void SetStartTime(const QString& s) { m_strStartTime = s; }
    void SetEndTime(const QString& s) { m_strEndTime = s; }
    SHORT GetEndKind() const { return m_nEndKind; }
    // 0, 1 and 2 are the values tested below. Changing the end kind leaves m_nOccurrences and
    // m_strEndDate alone, so both survive a switch to another kind and back.
    void SetEndKind(SHORT n) { m_nEndKind = n; }
    bool IsNoEnd() const { return m_nEndKind == 0; }
    bool IsEndAfter() const { return m_nEndKind == 1; }
    bool IsEndBy() const { return m_nEndKind == 2; }
    void SetNoEnd() { m_nEndKind = 0; }
    void SetEndAfter() { m_nEndKind = 1; }
    void SetEndBy() { m_nEndKind = 2; }
    QString GetStartDate() const { return m_strStartDate; }
    QString GetEndDate() const { return m_strEndDate; }
    int GetOccurrences() const { return m_nOccurrences; }
    void SetStartDate(const QString& s) { m_strStartDate = s; }
    void SetEndDate(const QString& s) { m_strEndDate = s; }
    void SetOccurrences(int n) { m_nOccurrences = n; }
    SHORT GetDailyMode() const { return m_nDailyMode; }
    void SetDailyMode(SHORT n) { m_nDailyMode = n; }
    bool IsEveryNDays() const { return m_nDailyMode == 0; }
    bool IsEveryWeekday() const { return m_nDailyMode == 1; }
    void SetEveryNDays() { m_nDailyMode = 0; }
    void SetEveryWeekday() { m_nDailyMode = 1; }
    int GetDailyInterval() const { return m_nDailyInterval; }
    void SetDailyInterval(int n) { m_nDailyInterval = n; }
    int GetWeeklyInterval() const { return m_nWeeklyInterval; }
    void SetWeeklyInterval(int n) { m_nWeeklyInterval = n; }
    int GetSunday() const { return m_bSunday; }
    int GetMonday() const { return m_bMonday; }
    int GetTuesday() const { return m_bTuesday; }
    int GetWednesday() const { return m_bWednesday; }
    int GetThursday() const { return m_bThursday; }
    int GetFriday() const { return m_bFriday; }
    int GetSaturday() const { return m_bSaturday; }
    void SetSunday(int b) { m_bSunday = b; }
    void SetMonday(int b) { m_bMonday = b; }
    void SetTuesday(int b) { m_bTuesday = b; }
    void SetWednesday(int b) { m_bWednesday = b; }
    void SetThursday(int b) { m_bThursday = b; }
    void SetFriday(int b) { m_bFriday = b; }
    void SetSaturday(int b) { m_bSaturday = b; }
    // The flag of a weekday, 1 Sunday .. 7 Saturday.
    int& WeekdayFlag(int nDayOfWeek);
    SHORT GetMonthlyMode() const { return m_nMonthlyMode; }
    void SetMonthlyMode(SHORT n) { m_nMonthlyMode = n; }
    SHORT GetYearlyMode() const { return m_nYearlyMode; }
    void SetYearlyMode(SHORT n) { m_nYearlyMode = n; }

    // Refers to the live list: a later AddIncluded or RemoveIncluded shows through it, so a caller
    // that edits while iterating needs a copy.
    const QStringList& Included() const { return m_lstIncluded; }
    const QStringList& Excluded() const { return m_lstExcluded; }

    SHORT m_nKind = 0;
    QString m_strStartTime;
    QString m_strEndTime;
    SHORT m_nEndKind = 0;
    QString m_strStartDate;
    QString m_strEndDate;
    int m_nOccurrences = 10;
    SHORT m_nDailyMode = 0;
    int m_nDailyInterval = 1;
    int m_nWeeklyInterval = 1;
    // With all seven flags 0 by default, a new rule switched by SetWeekly() has no weekday chosen
    // until one of the setters is called.
    int m_bSunday = 0;
    int m_bMonday = 0;
    int m_bTuesday = 0;
    int m_bWednesday = 0;
    int m_bThursday = 0;
    int m_bFriday = 0;
    int m_bSaturday = 0;
    SHORT m_nMonthlyMode = 0;
    // From here to m_nOffsetDays there are no accessors; callers reach these fields directly, and
    // only the mode above has a getter and setter.
    int m_nMonthlyDay = 1;
    int m_nMonthlyDayInterval = 1;
    int m_nMonthlyOrdinal = 0;
    int m_nMonthlyDayKind = 0;
    int m_nMonthlyKindInterval = 1;
    int m_nOffsetOrdinal = 0;
    int m_nOffsetDayKind = 0;
    int m_nOffsetInterval = 1;
    int m_bOffsetBefore = 0;
    int m_nOffsetDays = 1;
    SHORT m_nYearlyMode = 0;
    int m_nYearlyMonth = 1;
    int m_nYearlyDay = 1;
    int m_nYearlyOrdinal = 0;
    int m_nYearlyDayKind = 0;
    int m_nYearlyKindMonth = 1;
    QStringList m_lstIncluded;
    QStringList m_lstExcluded;
    std::vector<std::unique_ptr<CFPSRecurringDate_Skip>> m_lstSkip;

private:
    // The walk that all four generators share; fnCandidate gives the date examined on a day, if any.
    template <class Fn>
    bool Walk(DateList& list, int nEndKind, int nCount, const COleDateTime& endDate, Fn fnCandidate);
};
