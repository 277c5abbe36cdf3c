// The free-text date and time grammars: what an operator types into a date edit ("tomorrow",
// "3 days after easter", "2nd monday in october", "10 minutes till 5").
#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>

#include "controls/DateTimeEx.h"

namespace {

// One map for the whole program, built on first use. InitDateKeywordMap fills it and
// ExpandDateKeywords reads it.
QHash<QString, QString>& KeywordMap()
{
    static QHash<QString, QString> map;
    return map;
}

// Tests the shape only: ASCII digits and hyphens, at least one character. A signed count such as
// "-3" passes, and Wtoi then gives its value. A caller that cannot take a hyphen must check for it
// itself, as the packed date in ParseDateText does.
bool IsNumericWord(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s) {
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('-'))
            return false;
    }
    return true;
}

// _wtoi: leading blanks, an optional sign, then digits; 0 when none.
int Wtoi(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    bool bNeg = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
        bNeg = s[i++] == QLatin1Char('-');
    long long v = 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        v = v * 10 + (s[i++].unicode() - '0');
        // Held at the int limit inside the loop, so a digit string of any length can neither
        // overflow the long long nor change its sign in the cast below.
        if (v > 0x7FFFFFFF)
            v = 0x7FFFFFFF;
    }
    return static_cast<int>(bNeg ? -v : v);
}

// A leading blank would give an empty word, which IsNumericWord refuses, so the text must be
// trimmed first.
QString FirstWord(const QString& s)
{
    const qsizetype n = s.indexOf(QLatin1Char(' '));
    return n < 0 ? s : s.left(n);
}

// Empty when there is only one word, so a search for a form in the rest simply finds nothing.
QString AfterFirstWord(const QString& s)
{
    const qsizetype n = s.indexOf(QLatin1Char(' '));
    return n < 0 ? QString() : s.mid(n + 1).trimmed();
}

// No count of days (or of anything longer) beyond the span of valid dates can give a valid date;
// refusing it first keeps every product of a count and its unit inside an int.
constexpr int kMaxDayCount = static_cast<int>(kMaxSpanDays);
// Ten thousand years in months. MonthSpan divides it by the unit; AddMonths and SubtractMonths
// check it again for callers that come to them directly.
constexpr int kMaxMonthCount = 12 * 10000;

bool WithinCount(int n, int nMax)
{
    return n >= -nMax && n <= nMax;
}

// The count of a relative phrase: its first word, which must be a number (a word such as "TWO" is
// refused rather than read as 0, which would silently give today) of at most nMax.
bool PhraseCount(const QString& s, int& n, int nMax = kMaxDayCount)
{
    const QString w = FirstWord(s);
    if (!IsNumericWord(w))
        return false;
    // n is set even when the range test then fails, so it may be used only after a true result.
    n = Wtoi(w);
    return WithinCount(n, nMax);
}

// The result of a month shift too long for the calendar. AddMonths and SubtractMonths return a
// date and no flag, so the failure has to travel in the status.
COleDateTime PastTheCalendar()
{
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    return bad;
}

// n units of nPerUnit months; false when that leaves the calendar.
bool MonthSpan(int n, int nPerUnit, int& nMonths)
{
    // The limit is divided instead of the count multiplied, so the product below cannot overflow:
    // with 12 months a unit, counts from -10000 to 10000 pass.
    if (!WithinCount(n, kMaxMonthCount / nPerUnit))
        return false;
    nMonths = n * nPerUnit;
    return true;
}

COleDateTime Now()
{
    return COleDateTime::GetCurrentTime();
}

// A date that does not exist gives an invalid value instead of a neighbouring day; HolidayDate
// relies on this to test a year.
COleDateTime Midnight(int y, int m, int d)
{
    COleDateTime r;
    r.SetDate(y, m, d);
    return r;
}

// The n-th day with the weekday (1 Sunday .. 7 Saturday) of a month, midnight; invalid when none.
COleDateTime NthWeekday(int nYear, int nMonth, int n, int nWeekday)
{
    int nSeen = 0;
    for (int d = 1; d <= DaysInMonth(nMonth, nYear); ++d) {
        const COleDateTime day = Midnight(nYear, nMonth, d);
        // The && stops before ++nSeen on other weekdays, so only matches are counted. For the 2nd
        // Monday of a month that starts on a Wednesday, the 6th makes nSeen 1 and the 13th makes
        // it 2.
        if (day.GetDayOfWeek() == nWeekday && ++nSeen == n)
            return day;
    }
    COleDateTime none;
    none.SetStatus(COleDateTime::invalid);
    return none;
}

// Walks back from the end of the month, so the first match is the last such weekday and turns up
// within seven steps.
COleDateTime LastWeekday(int nYear, int nMonth, int nWeekday)
{
    for (int d = DaysInMonth(nMonth, nYear); d >= 1; --d) {
        const COleDateTime day = Midnight(nYear, nMonth, d);
        if (day.GetDayOfWeek() == nWeekday)
            return day;
    }
    COleDateTime none;
    none.SetStatus(COleDateTime::invalid);
    return none;
}

// Needs the whole name in upper case and in the singular. The result has the numbering of
// GetDayOfWeek, 1 for Sunday, and 0 means no weekday, so callers can use it as a condition.
int WeekdayFromName(const QString& s)
{
    static const char* const names[7] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    for (int i = 0; i < 7; ++i) {
        if (s == QLatin1String(names[i]))
            return i + 1;
    }
    return 0;
}

// Selects the rule HolidayInYear applies, and with it which number fields of Holiday count; the
// three kinds tied to Easter use none of them.
enum class HolidayKind { Fixed, Easter, GoodFriday, AshWednesday, NthWeekday, LastWeekday, NewYear };

struct Holiday {
    // Upper-case spellings, compared whole. A spelling belongs in one row only, since FindHoliday
    // stops at the first hit.
    QStringList names;
    HolidayKind kind;
    int nMonth;
    int nDay;      // Fixed: the day; NthWeekday: n
    int nWeekday;  // 1 Sunday .. 7 Saturday
    // Read by HolidayPhrase alone, for the kinds without a branch of their own there. With false
    // the phrase stays in this year: HALLOWEEN typed in November gives the October day just past,
    // while LABOR DAY typed then gives next year's.
    bool bRollOver;
};

// Built once and not changed afterwards, so the pointers FindHoliday hands out stay good while the
// program runs. As a sample row, THANKSGIVING has month 11, n 4 and weekday 5: the fourth Thursday
// in November.
const std::vector<Holiday>& Holidays()
{
    static const std::vector<Holiday> table = {
        {{"CHRISTMAS", "XMAS", "X-MAS", "X-MASS", "XMASS", "X MASS"}, HolidayKind::Fixed, 12, 25, 0, false},
        {{"CHRISTMAS EVE", "XMAS EVE", "X-MAS EVE", "X-MASS EVE", "XMASS EVE", "X MASS EVE"},
         HolidayKind::Fixed,
         12,
         24,
         0,
         false},
        {{"NEW YEARS", "NEW YEARS DAY"}, HolidayKind::NewYear, 1, 1, 0, false},
        {{"NEW YEARS EVE", "NEW YEARS EVE DAY"}, HolidayKind::Fixed, 12, 31, 0, false},
        {{"HALLOWEEN"}, HolidayKind::Fixed, 10, 31, 0, false},
        {{"JULY 4TH", "JULY FOURTH", "JULY FORTH", "4TH OF JULY", "FOURTH OF JULY", "FORTH OF JULY",
          "INDEPENDENCE DAY"},
         HolidayKind::Fixed,
         7,
         4,
         0,
         true},
        {{"EASTER", "EASTER SUNDAY"}, HolidayKind::Easter, 0, 0, 0, true},
        {{"GOOD FRIDAY"}, HolidayKind::GoodFriday, 0, 0, 0, true},
        {{"ASH WEDNESDAY"}, HolidayKind::AshWednesday, 0, 0, 0, true},
        {{"VETERANS DAY", "VETERAN DAY"}, HolidayKind::Fixed, 11, 11, 0, true},
        {{"MEMORIAL DAY"}, HolidayKind::LastWeekday, 5, 0, 2, true},
        {{"LABOR DAY"}, HolidayKind::NthWeekday, 9, 1, 2, true},
        {{"COLUMBUS DAY"}, HolidayKind::NthWeekday, 10, 2, 2, true},
        {{"THANKSGIVING", "THANKSGIVING DAY"}, HolidayKind::NthWeekday, 11, 4, 5, true},
        {{"WASHINGTON'S BIRTHDAY", "WASHINGTONS BIRTHDAY", "WASHINGTON BIRTHDAY", "PRESIDENTS DAY", "PRESIDENT'S DAY",
          "PRESIDENT DAY"},
         HolidayKind::NthWeekday,
         2,
         3,
         2,
         true},
    };
    return table;
}

// Null when the text is no listed name. A part of a name does not match, so callers strip words
// such as NEXT, or a year, before they ask.
const Holiday* FindHoliday(const QString& strUpper)
{
    for (const Holiday& h : Holidays()) {
        if (h.names.contains(strUpper))
            return &h;
    }
    return nullptr;
}

COleDateTime EasterDate(int nYear)
{
    int m = 0, d = 0;
    EasterSunday(nYear, m, d);
    return Midnight(nYear, m, d);
}

// The holiday in a given year, midnight, no roll-over.
COleDateTime HolidayInYear(const Holiday& h, int nYear)
{
    switch (h.kind) {
    case HolidayKind::Fixed:
    case HolidayKind::NewYear: return Midnight(nYear, h.nMonth, h.nDay);
    case HolidayKind::Easter: return EasterDate(nYear);
    case HolidayKind::GoodFriday: return EasterDate(nYear) - 2;
    // Lent's 40 days leave out its six Sundays, hence 46. With Easter on 31 March 2024 this gives
    // 14 February, and the Good Friday above is 29 March.
    case HolidayKind::AshWednesday: return EasterDate(nYear) - 46;
    case HolidayKind::NthWeekday: return NthWeekday(nYear, h.nMonth, h.nDay, h.nWeekday);
    case HolidayKind::LastWeekday: return LastWeekday(nYear, h.nMonth, h.nWeekday);
    }
    return COleDateTime();
}

// The holiday as an exact phrase: this year's, or next year's once this year's midnight has passed.
COleDateTime HolidayPhrase(const Holiday& h)
{
    const COleDateTime now = Now();
    const int y = now.GetYear();
    // 1 January of this year is never still ahead, so the phrase goes straight to next year.
    if (h.kind == HolidayKind::NewYear)
        return Midnight(y + 1, 1, 1);
    if (h.kind == HolidayKind::GoodFriday || h.kind == HolidayKind::AshWednesday) {
        // The year turns on Easter and not on the day asked for: on the Saturday between the two,
        // GOOD FRIDAY still gives yesterday, and once Easter's midnight has passed it gives next
        // year's.
        COleDateTime easter = EasterDate(y);
        if (easter < now)
            easter = EasterDate(y + 1);
        return easter - (h.kind == HolidayKind::GoodFriday ? 2 : 46);
    }
    COleDateTime d = HolidayInYear(h, y);
    if (h.bRollOver && d.IsValidValue() && d < now)
        d = HolidayInYear(h, y + 1);
    return d;
}

// Reads the fixed point of a phrase, such as EASTER in "3 DAYS AFTER EASTER", by starting the
// grammar again on the remaining text. The recursion ends because its callers pass on a shorter
// text each time. Dates are tried first, so NOW, which both grammars know, is read as a date.
bool ParseBase(const QString& strBase, COleDateTime& out)
{
    return ParseDateText(strBase, out) || ParseTimeText(strBase, out);
}

bool EndsWithAny(const QString& s, std::initializer_list<const char*> endings, QString* pEnding = nullptr)
{
    for (const char* e : endings) {
        if (s.endsWith(QLatin1String(e))) {
            if (pEnding)
                *pEnding = QString::fromLatin1(e);
            return true;
        }
    }
    return false;
}

// "N DAYS" or "N WEEKS" as a day count.
bool DayCountOf(const QString& s, int& nDays)
{
    const QString w = FirstWord(s);
    const QString rest = AfterFirstWord(s);
    if (!IsNumericWord(w))
        return false;
    const int n = Wtoi(w);
    if (rest == QLatin1String("DAYS") && WithinCount(n, kMaxDayCount)) {
        nDays = n;
        return true;
    }
    // The limit is divided by 7 here, so that 7 * n still lies within the span of days.
    if (rest == QLatin1String("WEEKS") && WithinCount(n, kMaxDayCount / 7)) {
        nDays = 7 * n;
        return true;
    }
    return false;
}

bool ExactPhrase(const QString& s, COleDateTime& out)
{
    // Read once, so the weekday searches below test and return the same day even if midnight
    // passes meanwhile.
    const COleDateTime now = Now();
    // Whole phrases with a fixed shift in days. The wordy ones have to be listed because
    // PhraseCount takes digits only: "ONE DAY AGO", or "DAY AGO" with no count, would be refused
    // by the counted forms.
    static const QHash<QString, int> dayShifts = {{"TODAY", 0},
                                                  {"NOW", 0},
                                                  {"YESTERDAY", -1},
                                                  {"DAY BEFORE YESTERDAY", -2},
                                                  {"TOMORROW", 1},
                                                  {"DAY AFTER TOMORROW", 2},
                                                  {"NEXT WEEK", 7},
                                                  {"LAST WEEK", -7},
                                                  {"ONE DAY AGO", -1},
                                                  {"1 DAY AGO", -1},
                                                  {"A DAY AGO", -1},
                                                  {"DAY AGO", -1},
                                                  {"ONE DAYS AGO", -1},
                                                  {"1 DAYS AGO", -1},
                                                  {"A DAYS AGO", -1},
                                                  {"DAYS AGO", -1},
                                                  {"ONE DAY FROM NOW", 1},
                                                  {"1 DAY FROM NOW", 1},
                                                  {"A DAY FROM NOW", 1},
                                                  {"DAY FROM NOW", 1},
                                                  {"ONE DAYS FROM NOW", 1},
                                                  {"1 DAYS FROM NOW", 1},
                                                  {"A DAYS FROM NOW", 1},
                                                  {"DAYS FROM NOW", 1}};
    const auto it = dayShifts.find(s);
    if (it != dayShifts.end()) {
        // The time of day is kept here, whereas the holiday, month and year phrases below give
        // midnight.
        out = now + it.value();
        return true;
    }
    if (const Holiday* h = FindHoliday(s)) {
        out = HolidayPhrase(*h);
        return true;
    }
    if (s == QLatin1String("NEXT YEAR") || s == QLatin1String("THIS NEXT YEAR")) {
        out = Midnight(now.GetYear() + 1, now.GetMonth(), now.GetDay());
        return true;
    }
    if (s == QLatin1String("PAST YEAR") || s == QLatin1String("THIS PAST YEAR") || s == QLatin1String("LAST YEAR") ||
        s == QLatin1String("THIS LAST YEAR")) {
        out = Midnight(now.GetYear() - 1, now.GetMonth(), now.GetDay());
        return true;
    }
    // The month abbreviations "NM" and "LM" come here as these phrases.
    if (s == QLatin1String("NEXT MONTH")) {
        out = AddMonths(now, 1);
        return true;
    }
    if (s == QLatin1String("LAST MONTH")) {
        out = SubtractMonths(now, 1);
        return true;
    }
    for (const char* prefix : {"LAST ", "THIS PAST ", "PAST "}) {
        if (s.startsWith(QLatin1String(prefix))) {
            const int wd = WeekdayFromName(s.mid(static_cast<qsizetype>(strlen(prefix))));
            if (wd) {
                // Starts at 1, so today never counts: on a Wednesday, LAST MONDAY is two days back
                // and LAST WEDNESDAY is seven.
                for (int k = 1; k <= 7; ++k) {
                    if ((now - k).GetDayOfWeek() == wd) {
                        out = now - k;
                        return true;
                    }
                }
            }
        }
    }
    // NEXT is optional, so MONDAY and NEXT MONDAY mean the same day, one to seven days ahead. A
    // text such as NEXT EASTER fails the weekday test and is left to NextOrLastHoliday.
    QString strDay = s;
    if (strDay.startsWith(QLatin1String("NEXT ")))
        strDay = strDay.mid(5);
    if (const int wd = WeekdayFromName(strDay)) {
        for (int k = 1; k <= 7; ++k) {
            if ((now + k).GetDayOfWeek() == wd) {
                out = now + k;
                return true;
            }
        }
    }
    return false;
}

// Makes the phrases for a single unit from templates: with MONTH, "A %1 AGO" becomes "A MONTH
// AGO", and its FROM NOW twin is made from that by replacement. Counted forms follow for the same
// unit. A year is handled as 12 months throughout.
bool MonthsAndYears(const QString& s, COleDateTime& out)
{
    const COleDateTime now = Now();
    static const char* const oneForms[] = {"ONE %1 AGO",  "1 %1 AGO",  "A %1 AGO",  "%1 AGO",
                                           "ONE %1S AGO", "1 %1S AGO", "A %1S AGO", "%1S AGO"};
    for (const char* unit : {"MONTH", "YEAR"}) {
        const int nMonths = unit[0] == 'M' ? 1 : 12;
        for (const char* form : oneForms) {
            const QString ago = QString::fromLatin1(form).arg(QLatin1String(unit));
            QString fromNow = ago;
            fromNow.replace(QLatin1String(" AGO"), QLatin1String(" FROM NOW"));
            if (s == ago) {
                out = SubtractMonths(now, nMonths);
                return true;
            }
            if (s == fromNow) {
                out = AddMonths(now, nMonths);
                return true;
            }
        }
        int n = 0;
        int nSpan = 0;
        const QString plural = QStringLiteral(" %1S").arg(QLatin1String(unit));
        // The comma expression sets out only after the count and the span have passed, then yields
        // true; a refused count leaves out as it was. "3 YEARS AGO" gives n = 3 and nSpan = 36.
        if (s.endsWith(plural + QLatin1String(" AGO")))
            return PhraseCount(s, n) && MonthSpan(n, nMonths, nSpan) && (out = SubtractMonths(now, nSpan), true);
        if (s.endsWith(plural + QLatin1String(" FROM NOW")))
            return PhraseCount(s, n) && MonthSpan(n, nMonths, nSpan) && (out = AddMonths(now, nSpan), true);
    }
    return false;
}

bool NthWeekdayInMonth(const QString& s, COleDateTime& out)
{
    static const QRegularExpression re(QStringLiteral("^(\\S+) (\\S+) IN (.+)$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    static const QHash<QString, int> ordinals = {{"1ST", 1},   {"1", 1},      {"FIRST", 1}, {"2ND", 2},
                                                 {"2", 2},     {"SECOND", 2}, {"3RD", 3},   {"3", 3},
                                                 {"THIRD", 3}, {"4TH", 4},    {"4", 4},     {"FOURTH", 4},
                                                 {"FORTH", 4}, {"5TH", 5},    {"5", 5},     {"FIFTH", 5}};
    const int n = ordinals.value(m.captured(1), 0);
    const int wd = WeekdayFromName(m.captured(2));
    // Only the last word after IN has to be the month, so "2ND MONDAY IN NEXT OCTOBER" reads like
    // "2ND MONDAY IN OCTOBER".
    const QString strLast = m.captured(3).split(QLatin1Char(' ')).last();
    const int nMonth = MonthFromName(strLast);
    if (!n || !wd || !nMonth)
        return false;
    const COleDateTime now = Now();
    COleDateTime d = NthWeekday(now.GetYear(), nMonth, n, wd);
    if (!d.IsValidValue())
        return false;
    // d is a midnight, so on the day itself the phrase already means next year's. A fifth weekday
    // may be missing in either year, which is why the new date is tested again.
    if (d < now) {
        d = NthWeekday(now.GetYear() + 1, nMonth, n, wd);
        if (!d.IsValidValue())
            return false;
    }
    out = d;
    return true;
}

bool RelativeToPhrase(const QString& s, COleDateTime& out)
{
    int n = 0;
    if (!PhraseCount(s, n))
        return false;
    // The added blank lets a form that ends in one match even when nothing follows it; the base is
    // then empty and ParseBase refuses it.
    const QString rest = AfterFirstWord(s) + QLatin1Char(' ');
    // In each row one of the two factors is zero, which tells whether days or months are counted.
    // "2 YEARS BEFORE EASTER" finds -12: MonthSpan makes 24 months from its size, and its sign
    // picks SubtractMonths.
    static const struct {
        const char* form;
        int nDaySign;    // days per unit, signed
        int nMonthSign;  // months per unit, signed
    } forms[] = {{"DAYS FROM ", 1, 0},      {"DAYS AFTER ", 1, 0},     {"DAYS BEFORE ", -1, 0}, {"WEEKS FROM ", 7, 0},
                 {"WEEKS AFTER ", 7, 0},    {"MONTHS BEFORE ", 0, -1}, {"MONTHS FROM ", 0, 1},  {"MONTHS AFTER ", 0, 1},
                 {"YEARS BEFORE ", 0, -12}, {"YEARS FROM ", 0, 12},    {"YEARS AFTER ", 0, 12}};
    for (const auto& f : forms) {
        if (!rest.startsWith(QLatin1String(f.form)))
            continue;
        COleDateTime base;
        if (!ParseBase(rest.mid(static_cast<qsizetype>(strlen(f.form))).trimmed(), base))
            return false;
        int nMonths = 0;
        if (f.nDaySign)
            out = base + static_cast<double>(n) * f.nDaySign;
        else if (!MonthSpan(n, std::abs(f.nMonthSign), nMonths))
            return false;
        else if (f.nMonthSign > 0)
            out = AddMonths(base, nMonths);
        else
            out = SubtractMonths(base, nMonths);
        return true;
    }
    return false;
}

bool SumOrDifference(const QString& s, COleDateTime& out)
{
    // Searched in this order, so the signs with blanks come before the bare ones: "X-MAS - 3" is
    // split at " - " and not at the hyphen of X-MAS, and gives 22 December. The first sign found
    // decides; if its two sides make no sense, no other is tried.
    static const struct {
        const char* op;
        int nSign;
    } ops[] = {{" + ", 1},  {" +", 1},  {"+ ", 1},  {"+", 1},  {" PLUS ", 1},
               {" - ", -1}, {"- ", -1}, {" -", -1}, {"-", -1}, {" MINUS ", -1}};
    for (const auto& o : ops) {
        const qsizetype at = s.indexOf(QLatin1String(o.op));
        if (at < 0)
            continue;
        const QString left = s.left(at).trimmed();
        const QString right = s.mid(at + static_cast<qsizetype>(strlen(o.op))).trimmed();
        int nDays = 0;
        QString base;
        // The count may stand on either side, and a bare number is preferred to a phrase such as
        // "2 WEEKS". The sign applies to the count wherever it stands; the other side is the base
        // date.
        if (IsNumericWord(left)) {
            nDays = Wtoi(left);
            base = right;
        } else if (IsNumericWord(right)) {
            nDays = Wtoi(right);
            base = left;
        } else if (DayCountOf(left, nDays)) {
            base = right;
        } else if (DayCountOf(right, nDays)) {
            base = left;
        } else {
            return false;
        }
        COleDateTime b;
        if (!ParseBase(base, b))
            return false;
        out = b + static_cast<double>(o.nSign) * nDays;
        return true;
    }
    return false;
}

bool CountingWeekdays(const QString& s, COleDateTime& out)
{
    int n = 0;
    if (!PhraseCount(s, n) || n < 1)
        return false;
    static const char* const names[7] = {"SUNDAYS",   "MONDAYS", "TUESDAYS", "WEDNESDAYS",
                                         "THURSDAYS", "FRIDAYS", "SATURDAYS"};
    const COleDateTime now = Now();
    for (int wd = 1; wd <= 7; ++wd) {
        const QString name = QString::fromLatin1(names[wd - 1]);
        int nStep = 0;
        if (s.endsWith(name + QLatin1String(" AGO")))
            nStep = -1;
        else if (s.endsWith(name + QLatin1String(" FROM NOW")) || s.endsWith(name + QLatin1String(" FROM TODAY")))
            nStep = 1;
        if (!nStep)
            continue;
        int nSeen = 0;
        // Today is not counted, as k starts at 1. 200 days hold at least 28 of each weekday, so
        // counts up to 28 are found; a 29th is reached only when the first lies within four days,
        // and larger counts are refused.
        for (int k = 1; k <= 200; ++k) {
            const COleDateTime d = now + static_cast<double>(nStep * k);
            if (d.GetDayOfWeek() == wd && ++nSeen == n) {
                out = d;
                return true;
            }
        }
        return false;
    }
    return false;
}

// Picks the nearest holiday strictly ahead of or behind the present moment, whatever bRollOver
// says. On 1 June, LAST CHRISTMAS first gives this December, which is not past, and so moves to
// the year before; LAST EASTER stays in this year. Weekdays with these prefixes have gone to
// ExactPhrase before.
bool NextOrLastHoliday(const QString& s, COleDateTime& out)
{
    static const struct {
        const char* prefix;
        int nDirection;
    } prefixes[] = {{"NEXT ", 1},  {"THIS NEXT ", 1},  {"LAST ", -1},
                    {"PAST ", -1}, {"THIS LAST ", -1}, {"THIS PAST ", -1}};
    const COleDateTime now = Now();
    for (const auto& p : prefixes) {
        if (!s.startsWith(QLatin1String(p.prefix)))
            continue;
        const Holiday* h = FindHoliday(s.mid(static_cast<qsizetype>(strlen(p.prefix))).trimmed());
        if (!h)
            return false;
        COleDateTime d = HolidayInYear(*h, now.GetYear());
        if (p.nDirection > 0 && d <= now)
            d = HolidayInYear(*h, now.GetYear() + 1);
        else if (p.nDirection < 0 && d >= now)
            d = HolidayInYear(*h, now.GetYear() - 1);
        out = d;
        return true;
    }
    return false;
}

bool HolidayOfYear(const QString& s, COleDateTime& out)
{
    // Split at the last blank, because holiday names contain blanks themselves: "LABOR DAY 2024"
    // gives LABOR DAY and 2024, and so 2 September.
    const qsizetype n = s.lastIndexOf(QLatin1Char(' '));
    if (n < 0)
        return false;
    const QString strYear = s.mid(n + 1);
    if (!IsNumericWord(strYear))
        return false;
    return HolidayDate(s.left(n).trimmed(), Wtoi(strYear), out);
}

// A negative count goes back in time; for months and years AddMonths then hands over to
// SubtractMonths. Only the first word and the ending are looked at, not what stands between them,
// so the stricter forms must have had their turn.
bool PlainCount(const QString& s, COleDateTime& out)
{
    QString t = s;
    if (t.startsWith(QLatin1String("IN ")))
        t = t.mid(3).trimmed();
    int n = 0;
    const COleDateTime now = Now();
    if (t.endsWith(QLatin1String(" DAYS")))
        return PhraseCount(t, n) && (out = now + static_cast<double>(n), true);
    if (t.endsWith(QLatin1String(" WEEKS")))
        return PhraseCount(t, n, kMaxDayCount / 7) && (out = now + 7.0 * n, true);
    int nMonths = 0;
    if (t.endsWith(QLatin1String(" MONTHS")))
        return PhraseCount(t, n) && MonthSpan(n, 1, nMonths) && (out = AddMonths(now, nMonths), true);
    if (t.endsWith(QLatin1String(" YEARS")))
        return PhraseCount(t, n) && MonthSpan(n, 12, nMonths) && (out = AddMonths(now, nMonths), true);
    return false;
}

// Hour completion for a bare hour: the columns are one-digit with minutes, two-digit with minutes,
// and an hour alone.
enum class HourForm { OneDigit, TwoDigit, Alone };

// Settles the half of the day for an hour typed without AM or PM. With no options the default
// branch applies: 1 to 6 become 13 to 18, and 7 stays in the morning.
int CompleteHour(int h, HourForm form, const COleDateTimeEx* pOptions)
{
    const int nMode = pOptions ? pOptions->nHourMode : 0;
    const int nThreshold = pOptions ? pOptions->nPmThreshold : 7;
    const int nNowHour = Now().GetHour();
    switch (nMode) {
    case 1:
        // Mode 1 moves an hour that is already past into the second half of the day: at 14:00 a 9
        // becomes 21, at 8:00 it stays 9.
        if (form == HourForm::OneDigit ? h < nNowHour : (h < 12 && h < nNowHour))
            h += 12;
        break;
    case 2:
        // Mode 2 compares with the threshold of the options. A two-digit hour with minutes, such
        // as "0530", is left as typed.
        if (form == HourForm::OneDigit ? h < nThreshold : form == HourForm::Alone && h < 12 && h < nThreshold)
            h += 12;
        break;
    case 3: break;
    default:
        if (h < 7)
            h += 12;
        break;
    }
    // An hour of 24 or more is held at 23, so that it still names a time within the day.
    return h > 23 ? 23 : h;
}

// Goes through text, 5 and 7 giving "05:07", so that the value comes from the same parser as a
// typed time. If that parser refuses the text, the failure shows only in the status of the result.
COleDateTime ClockTime(int h, int m)
{
    auto two = [](int v) {
        const QString s = QStringLiteral("00") + QString::number(v);
        return s.right(2);
    };
    const auto r = SystemParseDateTime(two(h) + QLatin1Char(':') + two(m), VAR_TIMEVALUEONLY);
    if (r)
        return *r;
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    return bad;
}

}  // namespace

void InitDateKeywordMap()
{
    static bool bFilled = false;
    // ExpandDateKeywords calls this every time; the flag lets later calls return at once.
    if (bFilled)
        return;
    bFilled = true;
    // Keys must be upper case and made of letters and digits only, as ExpandDateKeywords looks up
    // such runs. A replacement is not expanded again, so it has to be a full phrase the parsers
    // know. The digits in N1 to N7 and L1 to L7 are weekday numbers, 1 for Sunday.
    static const char* const pairs[][2] = {{"T", "TODAY"},
                                           {"N", "NOW"},
                                           {"Y", "YESTERDAY"},
                                           {"TM", "TOMORROW"},
                                           {"NW", "NEXT WEEK"},
                                           {"NM", "NEXT MONTH"},
                                           {"N1", "NEXT SUNDAY"},
                                           {"N2", "NEXT MONDAY"},
                                           {"N3", "NEXT TUESDAY"},
                                           {"N4", "NEXT WEDNESDAY"},
                                           {"N5", "NEXT THURSDAY"},
                                           {"N6", "NEXT FRIDAY"},
                                           {"N7", "NEXT SATURDAY"},
                                           {"LW", "LAST WEEK"},
                                           {"LM", "LAST MONTH"},
                                           {"L1", "LAST SUNDAY"},
                                           {"L2", "LAST MONDAY"},
                                           {"L3", "LAST TUESDAY"},
                                           {"L4", "LAST WEDNESDAY"},
                                           {"L5", "LAST THURSDAY"},
                                           {"L6", "LAST FRIDAY"},
                                           {"L7", "LAST SATURDAY"},
                                           {"DY", "DAY BEFORE YESTERDAY"},
                                           {"DT", "DAY AFTER TOMORROW"},
                                           {"X", "CHRISTMAS"},
                                           {"XE", "CHRISTMAS EVE"},
                                           {"E", "EASTER"},
                                           {"GF", "GOOD FRIDAY"},
                                           {"AW", "ASH WEDNESDAY"},
                                           {"H", "HALLOWEEN"},
                                           {"NY", "NEW YEARS"},
                                           {"NYE", "NEW YEARS EVE"},
                                           {"J4", "JULY 4TH"},
                                           {"MD", "MEMORIAL DAY"},
                                           {"LD", "LABOR DAY"},
                                           {"VD", "VETERANS DAY"},
                                           {"CD", "COLUMBUS DAY"},
                                           {"TH", "THANKSGIVING"},
                                           {"PD", "PRESIDENTS DAY"}};
    for (const auto& p : pairs)
        KeywordMap().insert(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
}

// Replaces whole runs of letters and digits, never a part of one: "T+3" becomes "TODAY+3", but the
// TH in "4TH OF JULY" stays. Everything between the runs is copied unchanged.
QString ExpandDateKeywords(const QString& strUpper)
{
    InitDateKeywordMap();
    QString out;
    qsizetype i = 0;
    auto isWordChar = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
    while (i < strUpper.size()) {
        if (!isWordChar(strUpper[i])) {
            out += strUpper[i++];
            continue;
        }
        qsizetype j = i;
        while (j < strUpper.size() && isWordChar(strUpper[j]))
            ++j;
        const QString run = strUpper.mid(i, j - i);
        const QString after = strUpper.mid(j);
        // X alone stands for CHRISTMAS, so "X-MAS" would turn into "CHRISTMAS-MAS" and match no
        // holiday. These two spellings keep their X and are found in the holiday table.
        const bool bXmasSpelling = run == QLatin1String("X") && (after.startsWith(QLatin1String("-MAS")) ||
                                                                 after.startsWith(QLatin1String(" MASS")));
        const auto it = KeywordMap().constFind(run);
        out += (it != KeywordMap().cend() && !bXmasSpelling) ? it.value() : run;
        i = j;
    }
    return out;
}

// Holds for the Gregorian calendar; the month comes out as 3 or 4. Worked for 2024: a = 10, b =
// 20, c = 24, d = 5, e = 0, f = 1, g = 6, h = 4, i = 6, k = 0, l = 5 and m = 0.
void EasterSunday(int nYear, int& nMonth, int& nDay)
{
    // The anonymous Gregorian computus.
    const int a = nYear % 19;
    const int b = nYear / 100;
    const int c = nYear % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    // Month and day are the quotient and remainder of one sum, so both lines must use the same
    // one. For 2024 it is 4 + 5 + 114 = 123: 123 / 31 is 3, and the remainder 30 plus 1 is 31, so
    // 31 March.
    nMonth = (h + l - 7 * m + 114) / 31;
    nDay = ((h + l - 7 * m + 114) % 31) + 1;
}

bool HolidayDate(const QString& strName, int nYear, COleDateTime& out)
{
    const Holiday* h = FindHoliday(strName.trimmed().toUpper());
    // A year outside the calendar is refused here; HolidayInYear would only return an invalid
    // date, and the call would still report success. On false, out is left as it was.
    if (!h || !Midnight(nYear, 1, 1).IsValidValue())
        return false;
    out = HolidayInYear(*h, nYear);
    return true;
}

COleDateTime AddMonths(const COleDateTime& dt, int n)
{
    // The range is tested before the sign is changed, because the smallest int has no positive
    // counterpart. SubtractMonths mirrors this, so a count is handed over once at most and the two
    // cannot call each other for ever.
    if (n < 0)
        return n < -kMaxMonthCount ? PastTheCalendar() : SubtractMonths(dt, -n);
    int y = dt.GetYear(), m = dt.GetMonth();
    int d = dt.GetDay();
    // A negative year marks a dt that is not valid; it is handed back instead of being calculated
    // with.
    if (y < 0)
        return dt + 0.0;
    if (n > kMaxMonthCount)
        return PastTheCalendar();
    // Months count from 0 here so that the division works: November plus 3 is 10 + 3 = 13, which
    // is one year on and month 2, February. Only the date is carried over; the result is midnight.
    const int nMonths = m - 1 + n;
    y += nMonths / 12;
    m = nMonths % 12 + 1;
    // A day the month lacks runs on into the following month, as the calendar counts it.
    if (d > DaysInMonth(m, y)) {
        // 31 January 2025 plus one month: February has 28 days, so day 31 becomes day 3 and the
        // month becomes March.
        d -= DaysInMonth(m, y);
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return Midnight(y, m, d);
}

COleDateTime SubtractMonths(const COleDateTime& dt, int n)
{
    if (n < 0)
        return n < -kMaxMonthCount ? PastTheCalendar() : AddMonths(dt, -n);
    int y = dt.GetYear(), m = dt.GetMonth();
    const int d = dt.GetDay();
    if (y < 0)
        return dt + 0.0;
    if (n > kMaxMonthCount)
        return PastTheCalendar();
    auto back = [&] {
        if (--m < 1) {
            m = 12;
            --y;
        }
    };
    // Goes back month by month and passes over those too short for the day: 31 March minus 1 is 31
    // January, as February is skipped. AddMonths runs on into the next month instead, so adding
    // the same count again need not lead back to the start.
    for (int k = 0; k < n; ++k) {
        back();
        // Ends at the latest in a month of 31 days, which has room for any day.
        while (d > DaysInMonth(m, y))
            back();
    }
    return Midnight(y, m, d);
}

QString NormalizeAmPm(const QString& strText)
{
    const QString up = strText.toUpper();
    static const struct {
        const char* form;
        bool bPm;
    } forms[] = {{"A.M.", false}, {"A M", false}, {"A.M", false}, {"A M.", false}, {"AM.", false},
                 {"P.M.", true},  {"P M", true},  {"P.M", true},  {"P M.", true},  {"PM.", true}};
    for (const auto& f : forms) {
        // The search starts at 1, since a mark needs an hour in front of it.
        const qsizetype at = up.indexOf(QLatin1String(f.form), 1);
        if (at < 1)
            continue;
        QString before = up.left(at);
        while (before.endsWith(QLatin1Char(' ')))
            before.chop(1);
        QString after = up.mid(at + static_cast<qsizetype>(strlen(f.form)));
        while (after.startsWith(QLatin1Char(' ')))
            after.remove(0, 1);
        // "5 p.m." becomes "5 PM ", in upper case and with the trailing blank. Text without one of
        // the listed forms, plain "5 pm" included, is returned as it came.
        return before + (f.bPm ? QStringLiteral(" PM ") : QStringLiteral(" AM ")) + after;
    }
    return strText;
}

bool ParseTimeText(const QString& strText, COleDateTime& out, const COleDateTimeEx* pOptions)
{
    const QString s = strText.trimmed().toUpper();
    const COleDateTime now = Now();
    // Set to the current time even if the text is refused further down, so callers may use out
    // only after a true result.
    out = now;
    if (s == QLatin1String("NOW"))
        return true;
    if (s == QLatin1String("NOON") || s == QLatin1String("MIDNIGHT")) {
        out = ClockTime(s == QLatin1String("NOON") ? 12 : 0, 0);
        return true;
    }
    if (IsNumericWord(s)) {
        // The length tells what was typed: "530" is hour 5 and 30 minutes, "0930" is hour 9 and 30
        // minutes, and any other length is an hour alone. Without options "530" gives 17:30.
        if (s.size() == 3) {
            out = ClockTime(CompleteHour(Wtoi(s.left(1)), HourForm::OneDigit, pOptions), Wtoi(s.right(2)));
        } else if (s.size() == 4) {
            out = ClockTime(CompleteHour(Wtoi(s.left(2)), HourForm::TwoDigit, pOptions), Wtoi(s.right(2)));
        } else {
            out = ClockTime(CompleteHour(Wtoi(s), HourForm::Alone, pOptions), 0);
        }
        return true;
    }
    for (const char* form : {"OCLOCK", "O'CLOCK", "O CLOCK"}) {
        const qsizetype at = s.indexOf(QLatin1String(form));
        // At least two characters must stand in front, room for a digit and a blank.
        if (at >= 2) {
            int n = 0;
            if (s.indexOf(QLatin1Char(' ')) < 0 || !PhraseCount(s, n))
                return false;
            // The hour options are not consulted for this phrase: "5 OCLOCK" is 17:00 and "9
            // OCLOCK" is 9:00 in every mode.
            out = ClockTime(n < 7 ? n + 12 : (n > 23 ? 23 : n), 0);
            return true;
        }
    }
    // Date values count in days, so a minute is 1/1440 and an hour 1/24.
    static const struct {
        const char* ending;
        double dDaysPerUnit;
    } endings[] = {{"MINUTES FROM NOW", 1.0 / 1440},
                   {"HOURS FROM NOW", 1.0 / 24},
                   {"MINUTES AGO", -1.0 / 1440},
                   {"HOURS AGO", -1.0 / 24}};
    for (const auto& e : endings) {
        if (!s.endsWith(QLatin1String(e.ending)))
            continue;
        int n = 0;
        if (!PhraseCount(s, n, kMaxDayCount * 24))
            return false;
        out = now + n * e.dDaysPerUnit;
        return true;
    }
    const QString first = FirstWord(s);
    if (IsNumericWord(first)) {
        const int n = Wtoi(first);
        const QString rest = AfterFirstWord(s);
        static const struct {
            const char* form;
            int nSign;
        } forms[] = {{"MINUTES TILL ", -1},  {"TILL ", -1},         {"TIL ", -1},
                     {"MINUTES UNTIL ", -1}, {"UNTIL ", -1},        {"MINUTES PAST ", 1},
                     {"PAST ", 1},           {"MINUTES AFTER ", 1}, {"AFTER ", 1}};
        for (const auto& f : forms) {
            if (!rest.startsWith(QLatin1String(f.form)))
                continue;
            if (n < 1 || n > 58)
                return false;
            COleDateTime base;
            if (!ParseTimeText(rest.mid(static_cast<qsizetype>(strlen(f.form))), base, pOptions))
                return false;
            // "10 MINUTES TILL 5" reads the 5 through this same function, 17:00 without options,
            // and takes off 10/1440 of a day: 16:50. Dividing by 1440.0 matters, as an int
            // division would give 0.
            out = base + f.nSign * n / 1440.0;
            return true;
        }
        return false;
    }
    if (s.startsWith(QLatin1String("HALF PAST "))) {
        COleDateTime base;
        // 10 is the length of the prefix with its last blank. "HALF PAST 5" without options is
        // 17:00 plus 1/48 of a day, 17:30.
        if (!ParseTimeText(s.mid(10), base, pOptions))
            return false;
        out = base + 1.0 / 48;
        return true;
    }
    return false;
}

bool ParseDateText(const QString& strText, COleDateTime& out)
{
    const QString s = strText.trimmed().toUpper();
    if (s.isEmpty())
        return false;
    // 1. Packed month, day and year digits.
    if ((s.size() == 6 || s.size() == 8) && IsNumericWord(s) && !s.contains(QLatin1Char('-'))) {
        // "122524" becomes "12/25/24", and eight digits leave a four-digit year. The hyphen test
        // above keeps out "1-2-24", which also has six characters and passes IsNumericWord.
        const QString slashed = s.left(2) + QLatin1Char('/') + s.mid(2, 2) + QLatin1Char('/') + s.mid(4);
        const auto r = SystemParseDateTime(slashed, VAR_DATEVALUEONLY);
        // Zero is 30 December 1899, the day a value without a date falls on, so it is not taken as
        // an answer and the phrases below get their turn.
        if (r && r->IsValidValue() && r->m_dt != 0) {
            out = *r;
            return true;
        }
    }
    // Must run before the counted endings: "ONE DAY AGO" also ends in " DAY AGO", and there
    // PhraseCount would refuse ONE and end the parse.
    if (ExactPhrase(s, out))
        return true;
    // 3. Day and week endings.
    {
        QString e;
        const COleDateTime now = Now();
        int n = 0;
        // A fitting ending settles the matter: when its count is refused the whole text is
        // refused, without trying the forms further down.
        if (EndsWithAny(s, {" DAYS AGO", " DAY AGO"}))
            return PhraseCount(s, n) && (out = now - static_cast<double>(n), true);
        if (EndsWithAny(s, {" DAYS FROM NOW", " DAY FROM NOW"}))
            return PhraseCount(s, n) && (out = now + static_cast<double>(n), true);
        if (EndsWithAny(s, {"WEEKS AGO", "WEEK AGO"}))
            return PhraseCount(s, n, kMaxDayCount / 7) && (out = now - 7.0 * n, true);
        if (EndsWithAny(s, {"WEEKS FROM NOW", "WEEK FROM NOW"}))
            return PhraseCount(s, n, kMaxDayCount / 7) && (out = now + 7.0 * n, true);
    }
    // The first form that accepts wins, so the order counts. "2 DAYS + 3 DAYS" must reach
    // SumOrDifference, which gives five days from now; PlainCount would see the first word and the
    // ending and answer two.
    return MonthsAndYears(s, out) || NthWeekdayInMonth(s, out) || RelativeToPhrase(s, out) || SumOrDifference(s, out) ||
           CountingWeekdays(s, out) || NextOrLastHoliday(s, out) || HolidayOfYear(s, out) || PlainCount(s, out);
}

BOOL COleDateTimeEx::ParseDateTime(const QString& strText, DWORD dwFlags, DWORD)
{
    QString t = strText;
    // AM and PM marks matter only when a time may be in the text; for a date alone the text stays
    // as typed.
    if (dwFlags == 0 || dwFlags == VAR_TIMEVALUEONLY)
        t = NormalizeAmPm(t);
    if (const auto r = SystemParseDateTime(t, dwFlags)) {
        // When only a date is wanted, zero means that the text held none, so it goes on to the
        // phrases.
        if (!(dwFlags == VAR_DATEVALUEONLY && r->m_dt == 0.0)) {
            Assign(*r);
            return TRUE;
        }
    }
    QString norm = t.trimmed().toUpper();
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    // The phrase tables hold upper case with single blanks, and FirstWord splits at one blank, so
    // this has to come before the keywords are expanded and the text is parsed.
    norm.replace(spaces, QStringLiteral(" "));
    norm = ExpandDateKeywords(norm);

    COleDateTime result;
    bool bApplied = false;
    // When both kinds are allowed, the date grammar goes first: "122524" reaching this point is 25
    // December and not an hour. The time grammar also gets this object, whose hour options
    // CompleteHour reads.
    if (dwFlags == VAR_DATEVALUEONLY)
        bApplied = ParseDateText(norm, result);
    else if (dwFlags == VAR_TIMEVALUEONLY)
        bApplied = ParseTimeText(norm, result, this);
    else
        bApplied = ParseDateText(norm, result) || ParseTimeText(norm, result, this);
    if (!bApplied) {
        // Marks the object itself, so that the value it held before cannot pass for the result of
        // this text.
        m_status = invalid;
        return FALSE;
    }
    Assign(result);
    return TRUE;
}
