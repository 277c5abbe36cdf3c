/*
 * Stores dates as automation day numbers, formats them, and parses date text in fixed or
 * locale-dependent layouts. Calendar fields enter through SetDateTime, which range-checks them,
 * and come out through Split, on which the getters, DateOnly and Format all rely. Arithmetic and
 * comparison first pass through ToLinear, because the stored form is not monotonic before 30
 * December 1899. SystemParseDateTime tries a time, then a date, then both together, and leaves the
 * range check of the date to SetDate. The parsers take the current year from GetCurrentTime, so a
 * time set with SetNowForTesting also governs them.
 */
#include "controls/DateTimeEx.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

#include "platform/CivilDate.h"

namespace {

// Valid automation dates: 1 January 100 to 31 December 9999.
constexpr double kMinDate = -657434.0;
// The fraction still admits 23:59:59 on the last day, which is about 0.999988, and is too small
// for Split to round up into the year 10000.
constexpr double kMaxDate = 2958465.99999;
// Days from 1970-01-01 to 1899-12-30.
constexpr long long kEpochOffset = -25569;

// While this holds a value it replaces the system clock in GetCurrentTime; an empty optional
// brings the clock back.
std::optional<COleDateTime> g_now;

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

QString Pad(int n, int nWidth, bool bNoPad)
{
    // The width is a minimum: 5 at width 2 gives "05", while a longer number is not cut.
    return bNoPad ? QString::number(n) : QStringLiteral("%1").arg(n, nWidth, 10, QLatin1Char('0'));
}

}  // namespace

// ---- COleDateTime ---------------------------------------------------------------------------------

COleDateTime COleDateTime::GetCurrentTime()
{
    if (g_now)
        return *g_now;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // Milliseconds are dropped, so the result is a whole second.
    return COleDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

void COleDateTime::SetNowForTesting(std::optional<COleDateTime> now)
{
    g_now = now;
}

void COleDateTime::CheckRange()
{
    // The test is written as a negated "inside" so that NaN, for which every comparison is false,
    // also ends up invalid. A status is never turned back to valid here.
    if (!(m_dt >= kMinDate && m_dt <= kMaxDate))
        m_status = invalid;
}

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    // DaysInMonth gets the year as well, so 29 February passes only in leap years. A failure
    // returns 1 and also resets the value to 0, so the previous date is lost.
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > DaysInMonth(nMonth, nYear) ||
        nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    // DaysFromCivil counts from 1970, and subtracting the negative offset moves the origin: 1
    // January 1970 is 0 there and 25569 here.
    const long long nDays = platform::DaysFromCivil(nYear, static_cast<unsigned>(nMonth), static_cast<unsigned>(nDay)) -
                            kEpochOffset;
    const double dFrac = (nHour * 3600 + nMin * 60 + nSec) / 86400.0;
    m_dt = FromLinear(static_cast<double>(nDays) + dFrac);
    m_status = valid;
    return 0;
}

// Turns the stored form into a plain count of days in which time runs forward. In a negative value
// the fraction is the time of day, not a part of the day count: -1.25 is 29 December 1899 at
// 06:00, so ceil gives -1 and the result is -1 + 0.25 = -0.75. Zero and positive values are the
// same in both forms.
double COleDateTime::ToLinear(double dt)
{
    if (dt >= 0)
        return dt;
    const double c = std::ceil(dt);
    return c - (dt - c);
}

// Inverse of ToLinear: for -0.75 the floor is -1 and the fraction 0.25, which gives -1.25 again.
double COleDateTime::FromLinear(double dLinear)
{
    if (dLinear >= 0)
        return dLinear;
    const double f = std::floor(dLinear);
    const double frac = dLinear - f;
    // Negative automation dates count the day backwards and the time forwards.
    return f == 0 ? dLinear : f - frac;
}

// Breaks the value into calendar fields, rounded to the nearest second. It returns false without
// writing to the outputs unless the status is valid and the value in range. The weekday runs from
// 1 for Sunday to 7 for Saturday, the day of the year from 1.
bool COleDateTime::Split(int& y, int& mo, int& d, int& h, int& mi, int& s, int* pWeekday, int* pYearDay) const
{
    if (m_status != valid || !(m_dt >= kMinDate && m_dt <= kMaxDate))
        return false;
    const double lin = ToLinear(m_dt);
    long long nDay = static_cast<long long>(std::floor(lin));
    long long nSec = std::llround((lin - static_cast<double>(nDay)) * 86400.0);
    // Rounding can reach a full day: a fraction of 0.999999 is 86399.9 seconds and becomes 86400,
    // which has to be 00:00:00 of the next day rather than hour 24.
    if (nSec >= 86400) {
        nSec -= 86400;
        ++nDay;
    }
    platform::CivilFromDays(nDay + kEpochOffset, y, mo, d);
    h = static_cast<int>(nSec / 3600);
    mi = static_cast<int>(nSec / 60 % 60);
    s = static_cast<int>(nSec % 60);
    if (pWeekday) {
        // 30 December 1899 was a Saturday.
        long long w = (nDay + 6) % 7;
        // The % operator keeps the sign of a negative left side: day -8 gives -2, which becomes 5
        // and then weekday 6, a Friday.
        if (w < 0)
            w += 7;
        *pWeekday = static_cast<int>(w) + 1;
    }
    if (pYearDay)
        *pYearDay = static_cast<int>(nDay + kEpochOffset - platform::DaysFromCivil(y, 1, 1)) + 1;
    return true;
}

// Body of the getters: it declares the locals that expr names, fills them through Split and
// returns -1 when there is no valid date. The casts to void silence warnings about the parts a
// getter does not use.
#define KT_PART(expr) \
    int y, mo, d, h, mi, s, wd, yd; \
    if (!Split(y, mo, d, h, mi, s, &wd, &yd)) \
        return -1; \
    (void)y; \
    (void)mo; \
    (void)d; \
    (void)h; \
    (void)mi; \
    (void)s; \
    (void)wd; \
    (void)yd; \
    return expr

int COleDateTime::GetYear() const
{
    KT_PART(y);
}
int COleDateTime::GetMonth() const
{
    KT_PART(mo);
}
int COleDateTime::GetDay() const
{
    KT_PART(d);
}
int COleDateTime::GetHour() const
{
    KT_PART(h);
}
int COleDateTime::GetMinute() const
{
    KT_PART(mi);
}
int COleDateTime::GetSecond() const
{
    KT_PART(s);
}
int COleDateTime::GetDayOfWeek() const
{
    KT_PART(wd);
}
#undef KT_PART

// Rebuilds the date from the rounded fields, so a time within half a second of midnight counts as
// the next day. A null date comes back as invalid, not as null.
COleDateTime COleDateTime::DateOnly() const
{
    int y, mo, d, h, mi, s;
    COleDateTime r;
    if (!Split(y, mo, d, h, mi, s)) {
        r.m_status = invalid;
        return r;
    }
    r.SetDate(y, mo, d);
    return r;
}

COleDateTime COleDateTime::operator+(double dDays) const
{
    COleDateTime r;
    // A null date stays null whatever is added; an invalid date or too long a span gives an
    // invalid result.
    if (m_status != valid || std::fabs(dDays) > kMaxSpanDays) {
        r.m_status = m_status == null ? null : invalid;
        return r;
    }
    // The sum has to be made on the linear scale. 29 December 1899 06:00 plus half a day is -0.75
    // + 0.5 = -0.25, stored as -1.75, which is 18:00 that day; adding to the stored -1.25 would
    // give -0.75, read as the 30th.
    r.m_dt = FromLinear(ToLinear(m_dt) + dDays);
    r.m_status = valid;
    r.CheckRange();
    return r;
}

// Gives the difference in days, with the time as a fraction. The status of neither side is looked
// at, so callers have to know that both are valid.
double COleDateTime::operator-(const COleDateTime& other) const
{
    return ToLinear(m_dt) - ToLinear(other.m_dt);
}

bool COleDateTime::operator<(const COleDateTime& o) const
{
    // Comparing the stored values would reverse times within an early day: 18:00 on 29 December
    // 1899 is -1.75 and 06:00 is -1.25.
    return ToLinear(m_dt) < ToLinear(o.m_dt);
}

// Expands strftime-like codes, with English names and AM/PM whatever the locale. A '#' after the
// percent sign drops the leading zeros. A date that Split refuses gives an empty string.
QString COleDateTime::Format(const QString& strFormat) const
{
    int y, mo, d, h, mi, s, wd, yd;
    if (!Split(y, mo, d, h, mi, s, &wd, &yd))
        return QString();
    QString out;
    for (qsizetype i = 0; i < strFormat.size(); ++i) {
        const QChar c = strFormat[i];
        // A percent sign at the very end has no code after it and is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= strFormat.size()) {
            out += c;
            continue;
        }
        bool bNoPad = false;
        QChar f = strFormat[++i];
        if (f == QLatin1Char('#') && i + 1 < strFormat.size()) {
            bNoPad = true;
            f = strFormat[++i];
        }
        // Hours 0 and 12 both show as 12, and 15 shows as 3.
        const int h12 = h % 12 == 0 ? 12 : h % 12;
        switch (f.unicode()) {
        case 'a': out += QString::fromLatin1(kDayNames[wd - 1]).left(3); break;
        case 'A': out += QString::fromLatin1(kDayNames[wd - 1]); break;
        case 'b': out += QString::fromLatin1(kMonthNames[mo - 1]).left(3); break;
        case 'B': out += QString::fromLatin1(kMonthNames[mo - 1]); break;
        case 'd': out += Pad(d, 2, bNoPad); break;
        case 'm': out += Pad(mo, 2, bNoPad); break;
        case 'y': out += Pad(y % 100, 2, bNoPad); break;
        case 'Y': out += QString::number(y); break;
        case 'H': out += Pad(h, 2, bNoPad); break;
        case 'I': out += Pad(h12, 2, bNoPad); break;
        case 'M': out += Pad(mi, 2, bNoPad); break;
        case 'S': out += Pad(s, 2, bNoPad); break;
        case 'p': out += h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"); break;
        case 'j': out += Pad(yd, 3, bNoPad); break;
        // This code counts from 0 for Sunday, one less than GetDayOfWeek.
        case 'w': out += QString::number(wd - 1); break;
        case 'x': out += Format(QStringLiteral("%m/%d/%y")); break;
        case 'X': out += Format(QStringLiteral("%I:%M:%S %p")); break;
        case 'c': out += Format(QStringLiteral("%m/%d/%y %I:%M:%S %p")); break;
        case '%': out += QLatin1Char('%'); break;
        default:
            out += QLatin1Char('%');
            out += f;
            break;
        }
    }
    return out;
}

// ---- the system parser stand-in -------------------------------------------------------------------

namespace {

enum class DateOrder { MDY, DMY, YMD };

// Reads the order of day, month and year from where their letters first stand in the locale's
// short date pattern: "dd/MM/yyyy" gives DMY. Any pattern that is neither year-first nor
// day-before-month counts as MDY.
DateOrder LocaleDateOrder()
{
    const QString p = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype d = p.indexOf(QLatin1Char('d'));
    const qsizetype m = p.indexOf(QLatin1Char('M'));
    const qsizetype y = p.indexOf(QLatin1Char('y'));
    if (y >= 0 && y < m && y < d)
        return DateOrder::YMD;
    if (d >= 0 && m >= 0 && d < m)
        return DateOrder::DMY;
    return DateOrder::MDY;
}

int FullYear(const QString& strDigits)
{
    const int n = strDigits.toInt();
    // The number of digits decides, not the value: "25" is 2025 and "85" is 1985, but "0025" stays
    // 25 and is later refused by the range check.
    if (strDigits.size() <= 2)
        return n < 30 ? 2000 + n : 1900 + n;  // the two-digit year window 1930-2029
    return n;
}

// The time part "h[:mm[:ss]] [AM|PM]"; -1 when the text is no time.
double ParseClock(const QString& strText)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})(?::(\\d{1,2}))?(?::(\\d{1,2}))?\\s*(AM|PM|A|P)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    // The result is a fraction of a day, so "8:30 PM" gives 73800 / 86400, about 0.854. Midnight
    // gives 0, which is why callers test for >= 0.
    const auto m = re.match(strText.trimmed());
    if (!m.hasMatch())
        return -1;
    // A bare number is no time unless AM or PM follows it.
    if (m.captured(2).isEmpty() && m.captured(4).isEmpty())
        return -1;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ap = m.captured(4).toUpper();
    if (!ap.isEmpty()) {
        // With AM or PM the hour must be on the 12-hour clock. 12 AM then becomes 0 and 12 PM
        // stays 12.
        if (h < 1 || h > 12)
            return -1;
        if (ap.startsWith(QLatin1Char('A')))
            h = h == 12 ? 0 : h;
        else
            h = h == 12 ? 12 : h + 12;
    }
    if (h > 23 || mi > 59 || s > 59)
        return -1;
    return (h * 3600 + mi * 60 + s) / 86400.0;
}

// The date part; false when the text is no date.
bool ParseCalendarDate(const QString& strText, int& y, int& mo, int& d)
{
    const QString t = strText.trimmed();
    // Stands in for the year when the text gives only a day and a month.
    const int nThisYear = COleDateTime::GetCurrentTime().GetYear();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression num3(
        QStringLiteral("^(\\d{1,4})\\s*[/.\\-]\\s*(\\d{1,2})\\s*[/.\\-]\\s*(\\d{1,4})$"));
    static const QRegularExpression num2(QStringLiteral("^(\\d{1,2})\\s*[/.\\-]\\s*(\\d{1,2})$"));
    static const QRegularExpression named1(QStringLiteral("^([A-Za-z]+)\\.?\\s+(\\d{1,2})(?:\\s*,?\\s*(\\d{2,4}))?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named2(
        QStringLiteral("^(\\d{1,2})\\s*[\\s\\-]\\s*([A-Za-z]+)\\.?(?:\\s*[,\\-]?\\s*(\\d{2,4}))?$"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m;
    if ((m = iso.match(t)).hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
        return true;
    }
    if ((m = num3.match(t)).hasMatch()) {
        const QString a = m.captured(1), b = m.captured(2), c = m.captured(3);
        DateOrder order = LocaleDateOrder();
        // Four leading digits can only be a year, so "2025/12/25" reads the same in every locale.
        if (a.size() == 4)
            order = DateOrder::YMD;
        switch (order) {
        case DateOrder::MDY:
            mo = a.toInt();
            d = b.toInt();
            y = FullYear(c);
            break;
        case DateOrder::DMY:
            d = a.toInt();
            mo = b.toInt();
            y = FullYear(c);
            break;
        case DateOrder::YMD:
            y = FullYear(a);
            mo = b.toInt();
            d = c.toInt();
            break;
        }
        return true;
    }
    if ((m = num2.match(t)).hasMatch()) {
        const int a = m.captured(1).toInt(), b = m.captured(2).toInt();
        // Without a year, only a day-first locale puts the day in front; a year-first locale reads
        // month and day, like MDY.
        if (LocaleDateOrder() == DateOrder::DMY) {
            d = a;
            mo = b;
        } else {
            mo = a;
            d = b;
        }
        y = nThisYear;
        return true;
    }
    // The pattern accepts any word, so MonthFromName decides whether it is a month; it returns 0
    // for other words and the next pattern gets its turn.
    if ((m = named1.match(t)).hasMatch() && MonthFromName(m.captured(1))) {
        mo = MonthFromName(m.captured(1));
        d = m.captured(2).toInt();
        y = m.captured(3).isEmpty() ? nThisYear : FullYear(m.captured(3));
        return true;
    }
    if ((m = named2.match(t)).hasMatch() && MonthFromName(m.captured(2))) {
        mo = MonthFromName(m.captured(2));
        d = m.captured(1).toInt();
        y = m.captured(3).isEmpty() ? nThisYear : FullYear(m.captured(3));
        return true;
    }
    // A true result only means that the layout fits. Numbers such as month 13 get through and are
    // refused by SetDate in SystemParseDateTime.
    return false;
}

}  // namespace

std::optional<COleDateTime> SystemParseDateTime(const QString& strText, DWORD dwFlags)
{
    // Collapsing runs of whitespace to one space lets the later split yield words with no empty
    // ones between them.
    QString t = strText.simplified();
    if (t.isEmpty())
        return std::nullopt;
    static const QRegularExpression isoT(QStringLiteral("(\\d)T(\\d)"));
    t.replace(isoT, QStringLiteral("\\1 \\2"));  // ISO "2025-12-25T20:30"
    // A leading weekday name ("Thursday, December 25, 2025") carries nothing the date lacks.
    static const QRegularExpression weekday(QStringLiteral("^(sun|mon|tue|wed|thu|fri|sat)[a-z]*\\.?,?\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    t.remove(weekday);

    double dTime = -1;
    bool bDate = false;
    int y = 0, mo = 0, d = 0;
    // ParseClock refuses a bare number, so trying the time first cannot take text such as "12/25"
    // away from the date patterns.
    if ((dTime = ParseClock(t)) >= 0) {
        // time only
    } else if (ParseCalendarDate(t, y, mo, d)) {
        bDate = true;
        dTime = 0;
    } else {
        // Date and time: try each split point between words.
        const QStringList words = t.split(QLatin1Char(' '));
        // For "25 Dec 2025 8:30 PM" the splits after one and two words fail, and the one after
        // three gives the date on the left and the time on the right. Each split is tried in both
        // orders, so the time may also come first.
        for (qsizetype k = 1; k < words.size() && !bDate; ++k) {
            const QString left = words.mid(0, k).join(QLatin1Char(' '));
            const QString right = words.mid(k).join(QLatin1Char(' '));
            double dt = -1;
            if (ParseCalendarDate(left, y, mo, d) && (dt = ParseClock(right)) >= 0) {
                bDate = true;
                dTime = dt;
            } else if ((dt = ParseClock(left)) >= 0 && ParseCalendarDate(right, y, mo, d)) {
                bDate = true;
                dTime = dt;
            }
        }
        if (!bDate)
            return std::nullopt;
    }

    COleDateTime r;
    if (bDate) {
        // Refuses dates that do not exist, such as 30 February.
        if (r.SetDate(y, mo, d) != 0)
            return std::nullopt;
    }
    // Applied only after the whole text has parsed, so a bad date fails even when only the time is
    // wanted.
    if (dwFlags & VAR_DATEVALUEONLY)
        dTime = 0;
    if (dwFlags & VAR_TIMEVALUEONLY)
        r = COleDateTime(0.0);
    // Goes through operator+ so that the time is added correctly to dates before 1899 too.
    return r + dTime;
}

// Walks format and text side by side, with k in the format and i in the text. Other characters
// must match exactly, and the format must supply year, month and day: "3/7/2025" with "%m/%d/%Y"
// gives 7 March 2025. Codes other than those for day, month and year make it fail.
std::optional<COleDateTime> ParseFixedFormatDate(const QString& strText, const QString& strFormat)
{
    const QString t = strText.trimmed();
    int y = -1, mo = -1, d = -1;
    qsizetype i = 0;
    auto number = [&](int nMaxDigits, int& out) {
        qsizetype j = i;
        // isDigit also accepts digits of other scripts, hence the extra test for ASCII.
        while (j < t.size() && j - i < nMaxDigits && t[j].isDigit() && t[j].unicode() < 128)
            ++j;
        if (j == i)
            return false;
        out = t.mid(i, j - i).toInt();
        i = j;
        return true;
    };
    for (qsizetype k = 0; k < strFormat.size(); ++k) {
        if (strFormat[k] != QLatin1Char('%') || k + 1 >= strFormat.size()) {
            if (i >= t.size() || t[i] != strFormat[k])
                return std::nullopt;
            ++i;
            continue;
        }
        QChar f = strFormat[++k];
        // The '#' flag matters only for output; number() takes one digit as readily as two.
        if (f == QLatin1Char('#') && k + 1 < strFormat.size())
            f = strFormat[++k];
        bool bOk = true;
        switch (f.unicode()) {
        case 'm': bOk = number(2, mo); break;
        case 'd': bOk = number(2, d); break;
        case 'Y': bOk = number(4, y); break;
        case 'y':
            bOk = number(2, y);
            if (bOk)
                y += y < 30 ? 2000 : 1900;
            break;
        case 'B':
        case 'b': {
            qsizetype j = i;
            while (j < t.size() && t[j].isLetter())
                ++j;
            mo = MonthFromName(t.mid(i, j - i));
            // Either the full or the short month name fits both codes, since MonthFromName knows
            // both.
            bOk = mo > 0;
            i = j;
            break;
        }
        default: return std::nullopt;
        }
        if (!bOk)
            return std::nullopt;
    }
    COleDateTime r;
    // Text left over after the format ends is an error, as is a field still at -1 because the
    // format never named it.
    if (i != t.size() || y < 0 || mo < 0 || d < 0 || r.SetDate(y, mo, d) != 0)
        return std::nullopt;
    return r;
}

// ---- COleDateTimeEx -------------------------------------------------------------------------------

COleDateTimeEx::COleDateTimeEx()
{
    InitDateKeywordMap();
}

COleDateTimeEx::COleDateTimeEx(const COleDateTime& dt) : COleDateTime(dt)
{
    InitDateKeywordMap();
}

// Maps ordinals 0 to 3 to the first to fourth matching day and 4 to the last one. Other ordinals
// leave the date unchanged.
void COleDateTimeEx::SetOrdinalDayKind(int nMonth, int nYear, int nOrdinal, int nKind)
{
    if (nOrdinal >= 0 && nOrdinal <= 3)
        SetNthDayKind(nMonth, nYear, nOrdinal + 1, nKind);
    else if (nOrdinal == 4)
        SetLastDayKind(nMonth, nYear, nKind);
}

// Searches backwards from the end of the month. For kind 5, a Tuesday, in February 2024 it tries
// the 29th and 28th and stops at the 27th. A hit also resets the hour mode and PM threshold to
// their defaults; a bad month, year or kind changes nothing.
void COleDateTimeEx::SetLastDayKind(int nMonth, int nYear, int nKind)
{
    const int nDays = DaysInMonth(nMonth, nYear);
    if (nDays == 0 || nYear < 100 || nYear > 9999)
        return;
    for (int d = nDays; d >= 1; --d) {
        COleDateTimeEx probe;
        probe.SetDate(nYear, nMonth, d);
        if (probe.IsDayKind(nKind)) {
            m_dt = probe.m_dt;
            m_status = probe.m_status;
            nHourMode = 0;
            nPmThreshold = 7;
            return;
        }
    }
}

void COleDateTimeEx::SetNthDayKind(int nMonth, int nYear, int n, int nKind)
{
    const int nDays = DaysInMonth(nMonth, nYear);
    if (nDays == 0 || nYear < 100 || nYear > 9999)
        return;
    int nSeen = 0;
    for (int d = 1; d <= nDays; ++d) {
        COleDateTimeEx probe;
        probe.SetDate(nYear, nMonth, d);
        // Only matching days are counted, because ++nSeen runs after IsDayKind succeeds. For kind
        // 7, a Thursday, and n = 3 in November 2025 the hits are the 6th, 13th and 20th. If the
        // month has no nth match, the object stays as it was.
        if (probe.IsDayKind(nKind) && ++nSeen == n) {
            m_dt = probe.m_dt;
            m_status = probe.m_status;
            nHourMode = 0;
            nPmThreshold = 7;
            return;
        }
    }
}

// Takes over value and status but keeps this object's hour mode and PM threshold; Copy takes those
// over too.
void COleDateTimeEx::Assign(const COleDateTime& dt)
{
    m_dt = dt.m_dt;
    m_status = dt.m_status;
}

void COleDateTimeEx::Copy(const COleDateTimeEx& dt)
{
    Assign(dt);
    nHourMode = dt.nHourMode;
    nPmThreshold = dt.nPmThreshold;
}

bool COleDateTimeEx::IsDayKind(int nKind) const
{
    switch (nKind) {
    case 0: return true;
    case 1: return IsWeekday();
    case 2: return IsWeekend();
    // Kinds 3 to 9 are single weekdays, shifted by two from GetDayOfWeek: 3 is Sunday and 9 is
    // Saturday.
    default: return nKind >= 3 && nKind <= 9 && IsWeekdayNumber(nKind - 2);
    }
}

void COleDateTimeEx::SetPmThreshold(int n)
{
    // A value out of range is ignored and the old setting stays; SetHourMode does the same.
    if (n >= 1 && n <= 11)
        nPmThreshold = n;
}

void COleDateTimeEx::SetHourMode(int m)
{
    if (m >= 0 && m <= 3)
        nHourMode = m;
}

bool COleDateTimeEx::IsWeekend() const
{
    // Without a valid date GetDayOfWeek gives -1, which matches neither day.
    return IsWeekdayNumber(1) || IsWeekdayNumber(7);
}

bool COleDateTimeEx::IsLeapYear() const
{
    const int y = GetYear();
    // GetYear returns -1 when there is no valid date, and the first test keeps that from IsLeap.
    return y > 0 && IsLeap(y);
}

bool COleDateTimeEx::IsWeekdayNumber(int n) const
{
    return GetDayOfWeek() == n;
}

bool COleDateTimeEx::IsMonthNumber(int n) const
{
    return GetMonth() == n;
}

// ---- helpers ---------------------------------------------------------------------------------------

int DaysInMonth(int nMonth, int nYear)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The 0 for a bad month also tells callers to refuse it: in SetDateTime any day is then too
    // large.
    if (nMonth < 1 || nMonth > 12)
        return 0;
    if (nMonth == 2 && COleDateTimeEx::IsLeap(nYear))
        return 29;
    return days[nMonth - 1];
}

QString IntToText(int n)
{
    return QString::number(n);
}

QString GetLocaleShortDateFormat()
{
    const QString strPicture = QLocale().dateFormat(QLocale::ShortFormat);
    // Falls back to month/day/year when the locale's pattern is empty or 100 characters or longer.
    if (strPicture.isEmpty() || strPicture.size() >= 100)
        return QStringLiteral("%m/%d/%Y");
    return ConvertLocaleDateFormat(strPicture);
}

QString ConvertLocaleDateFormat(const QString& strPicture)
{
    // The first match wins, so for each letter the longer tokens must come before the shorter
    // ones; with "d" ahead of "dd", a two-digit day would turn into "%#d%#d". For example,
    // "d.M.yyyy" becomes "%#d.%#m.%Y".
    static const struct {
        const char* token;
        const char* out;
    } table[] = {{"dddd", "%A"}, {"MMMM", "%B"}, {"yyyy", "%Y"}, {"ddd", "%a"}, {"MMM", "%b"}, {"dd", "%d"},
                 {"MM", "%m"},   {"yy", "%y"},   {"''", "'"},    {"hh", "%I"},  {"HH", "%H"},  {"mm", "%M"},
                 {"ss", "%S"},   {"tt", "%p"},   {"h", "%#I"},   {"H", "%#H"},  {"m", "%#M"},  {"s", "%#S"},
                 {"t", "%p"},    {"d", "%#d"},   {"M", "%#m"},   {"y", "%#y"}};
    const QString p = strPicture.left(198);
    QString out;
    qsizetype i = 0;
    while (i < p.size()) {
        bool bMatched = false;
        for (const auto& row : table) {
            const QLatin1String tok(row.token);
            if (p.mid(i, tok.size()) == tok) {
                out += QLatin1String(row.out);
                i += tok.size();
                bMatched = true;
                break;
            }
        }
        if (bMatched)
            continue;
        // Quoted text is copied whole, so its letters are not taken for tokens: "d 'de' MMMM"
        // gives "%#d de %B". Without a closing quote, the rest of the pattern is literal.
        if (p[i] == QLatin1Char('\'')) {
            const qsizetype nEnd = p.indexOf(QLatin1Char('\''), i + 1);
            if (nEnd < 0) {
                out += p.mid(i + 1);
                break;
            }
            out += p.mid(i + 1, nEnd - i - 1);
            i = nEnd + 1;
            continue;
        }
        out += p[i++];
    }
    return out;
}

int MonthFromName(const QString& strName)
{
    static const char* const full[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                         "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    static const char* const shortNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    QString s = strName.toUpper();
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    for (int i = 0; i < 12; ++i) {
        // Only the full name or the three-letter form matches, in any case; "Sept" gives 0.
        if (s == QLatin1String(full[i]) || s == QLatin1String(shortNames[i]))
            return i + 1;
    }
    return 0;
}
