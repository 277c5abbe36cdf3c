#pragma once
// Date-time values of the date widgets, the recurrence rules and the free-text parsers: an automation
// date (days since 30 December 1899, the fraction the time of day) with a status, as the advert files
// and schedules store them.
#include <QString>

#include <optional>

#include "platform/WinTypes.h"

// Flags of the date parsers.
constexpr DWORD VAR_TIMEVALUEONLY = 1;
constexpr DWORD VAR_DATEVALUEONLY = 2;

// Spans beyond this many days make a result invalid.
constexpr double kMaxSpanDays = 3615897.0;

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(double dt) : m_dt(dt) { CheckRange(); }
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
    {
        SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
    }

    // The current local time; tests may fix it with SetNowForTesting.
    static COleDateTime GetCurrentTime();
    static void SetNowForTesting(std::optional<COleDateTime> now);

    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    DateTimeStatus GetStatus() const { return m_status; }
    bool IsValidValue() const { return m_status == valid; }

    double m_dt = 0.0;
    DateTimeStatus m_status = valid;

    // Calendar parts; -1 (AFX_OLE_DATETIME_ERROR) for a value that is not valid.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 Sunday .. 7 Saturday
    // Midnight of the same day.
    COleDateTime DateOnly() const;

    // Adds or subtracts days (fractions for hours and minutes) on the linear day count.
    COleDateTime operator+(double dDays) const;
    COleDateTime operator-(double dDays) const { return *this + (-dDays); }
    COleDateTime& operator+=(double dDays) { return *this = *this + dDays; }
    COleDateTime& operator-=(double dDays) { return *this = *this - dDays; }
    // The span between two values, in days.
    double operator-(const COleDateTime& other) const;

    bool operator==(const COleDateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const;
    bool operator>(const COleDateTime& o) const { return o < *this; }
    bool operator<=(const COleDateTime& o) const { return !(o < *this); }
    bool operator>=(const COleDateTime& o) const { return !(*this < o); }

    // strftime-style formatting with fixed English names (never the process locale); "%#d" drops the
    // leading zero as the Windows runtime does.
    QString Format(const QString& strFormat) const;

    static double ToLinear(double dt);
    static double FromLinear(double dLinear);

protected:
    void CheckRange();
    // Split into parts; false when not valid.
    bool Split(int& y, int& mo, int& d, int& h, int& mi, int& s, int* pWeekday = nullptr,
               int* pYearDay = nullptr) const;
};

// The stand-in of the system date parser: numeric dates in the locale's short-date order, ISO dates,
// month-name dates ("December 25 2025", "25 Dec 2025"), and times "h[:mm[:ss]] [AM|PM]". Answers
// nothing for text it does not read.
std::optional<COleDateTime> SystemParseDateTime(const QString& strText, DWORD dwFlags);

// Reads back a date this program wrote with a fixed format ("%m/%d/%Y", "%m-%d-%Y", "%B %d %Y"), in
// whatever locale it now runs; the tokens are %m %d %Y %y %B %b and their "%#" forms.
std::optional<COleDateTime> ParseFixedFormatDate(const QString& strText, const QString& strFormat);

class COleDateTimeEx : public COleDateTime {
public:
    COleDateTimeEx();
    COleDateTimeEx(const COleDateTime& dt);
    virtual ~COleDateTimeEx() = default;

    virtual void SetOrdinalDayKind(int nMonth, int nYear, int nOrdinal, int nKind);
    virtual void SetLastDayKind(int nMonth, int nYear, int nKind);
    virtual void SetNthDayKind(int nMonth, int nYear, int n, int nKind);
    virtual bool Reserved() { return true; }
    virtual void Assign(const COleDateTime& dt);
    virtual void Copy(const COleDateTimeEx& dt);
    virtual bool IsDayKind(int nKind) const;
    virtual BOOL ParseDateTime(const QString& strText, DWORD dwFlags = 0, DWORD lcid = 0);
    virtual int GetPmThreshold() const { return nPmThreshold; }
    virtual void SetPmThreshold(int n);
    virtual int GetHourMode() const { return nHourMode; }
    virtual void SetHourMode(int m);
    virtual bool IsWeekend() const;
    virtual bool IsWeekday() const { return !IsWeekend(); }
    virtual bool IsSunday() const { return IsWeekdayNumber(1); }
    virtual bool IsMonday() const { return IsWeekdayNumber(2); }
    virtual bool IsTuesday() const { return IsWeekdayNumber(3); }
    virtual bool IsWednesday() const { return IsWeekdayNumber(4); }
    virtual bool IsThursday() const { return IsWeekdayNumber(5); }
    virtual bool IsFriday() const { return IsWeekdayNumber(6); }
    virtual bool IsSaturday() const { return IsWeekdayNumber(7); }
    virtual bool IsJanuary() const { return IsMonthNumber(1); }
    virtual bool IsFebruary() const { return IsMonthNumber(2); }
    virtual bool IsMarch() const { return IsMonthNumber(3); }
    virtual bool IsApril() const { return IsMonthNumber(4); }
    virtual bool IsMay() const { return IsMonthNumber(5); }
    virtual bool IsJune() const { return IsMonthNumber(6); }
    virtual bool IsJuly() const { return IsMonthNumber(7); }
    virtual bool IsAugust() const { return IsMonthNumber(8); }
    virtual bool IsSeptember() const { return IsMonthNumber(9); }
    virtual bool IsOctober() const { return IsMonthNumber(10); }
    virtual bool IsNovember() const { return IsMonthNumber(11); }
    virtual bool IsDecember() const { return IsMonthNumber(12); }
    virtual bool IsLeapYear() const;
    virtual bool IsLeapYear(int nYear) const { return IsLeap(nYear); }
    virtual bool IsValid() const { return m_status == valid; }

    static bool IsLeap(int nYear) { return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0; }

    // How the time parser completes a bare hour: 0 early hours are afternoon, 1 next occurrence,
    // 2 below the PM threshold is afternoon, 3 as typed.
    int nHourMode = 0;
    int nPmThreshold = 7;

private:
    bool IsWeekdayNumber(int n) const;
    bool IsMonthNumber(int n) const;
};

int DaysInMonth(int nMonth, int nYear);
QString IntToText(int n);
// The user's short-date picture (from the locale) as a strftime format; "%m/%d/%Y" when unknown.
QString GetLocaleShortDateFormat();
QString ConvertLocaleDateFormat(const QString& strPicture);

// English month number of a name or its three-letter abbreviation ("JAN" .. "DEC"), 0 when none.
int MonthFromName(const QString& strName);

// The date grammar and the time grammar of the free-text parser, and what they use.
bool ParseDateText(const QString& strText, COleDateTime& out);
bool ParseTimeText(const QString& strText, COleDateTime& out, const COleDateTimeEx* pOptions = nullptr);
QString NormalizeAmPm(const QString& strText);
bool HolidayDate(const QString& strName, int nYear, COleDateTime& out);
void EasterSunday(int nYear, int& nMonth, int& nDay);
COleDateTime AddMonths(const COleDateTime& dt, int n);
COleDateTime SubtractMonths(const COleDateTime& dt, int n);
void InitDateKeywordMap();
// The keyword expansion of the free-text parser ("TM+3" gives "TOMORROW+3").
QString ExpandDateKeywords(const QString& strUpper);
