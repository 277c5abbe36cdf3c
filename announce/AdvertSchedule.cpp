/*
 * Turns the schedule text of an advert into numbers and back, and decides from those numbers
 * whether the advert may play at a given moment. Parsing is lenient and always yields a schedule,
 * so IsAdvertScheduleReadable exists to reject date ranges that the parser would quietly read as
 * 0. IsAdvertScheduleDue combines the parsed fields with the clock, first the time rule and then
 * the date rule. The functions keep no state; the due tick of a repeating advert is passed in by
 * the caller.
 */
#include "announce/AdvertSchedule.h"

#include <algorithm>

#include "controls/DateTimeEx.h"
#include "shell/Algorithms.h"
#include "shell/SongListTextFile.h"

namespace {

// The day numbers of a "[a,b,c]" list text, up to its first 0.
std::vector<int> ReadDayList(const QString& strList)
{
    std::vector<int> days;
    for (const QString& part : strList.split(QLatin1Char(','))) {
        const int n = LeadingNumber(part);
        // An empty part also reads as 0, so the text between the brackets of "[]" gives an empty
        // list.
        if (n == 0)
            break;
        days.push_back(n);
    }
    return days;
}

QString JoinDays(const std::vector<int>& days)
{
    QStringList parts;
    for (int d : days)
        parts << QString::number(d);
    return parts.join(QLatin1Char(','));
}

bool Contains(const std::vector<int>& days, int nDay)
{
    return std::find(days.begin(), days.end(), nDay) != days.end();
}

}  // namespace

// For "2,(0,9,18),(1,2460000~2460010,[2460003],[2460020])" this gives priority 2, mode 0, hours 9
// to 18, dates on, the range 2460000 to 2460010, one skip day and one extra day.
AdvertSchedule ParseAdvertSchedule(const QString& strGiven)
{
    const QString strText = strGiven.contains(QLatin1Char('[')) ? strGiven : QString::fromUtf16(kDefaultAdvertSchedule);
    AdvertSchedule s;
    s.nPriority = LeadingNumber(strText);

    const qsizetype nOpen = strText.indexOf(QLatin1Char('('));
    if (nOpen < 0)
        return s;
    qsizetype nClose = strText.indexOf(QLatin1Char(')'), nOpen + 1);
    const QStringList timeFields = strText.mid(nOpen + 1, nClose < 0 ? -1 : nClose - nOpen - 1).split(QLatin1Char(','));
    // The mode is written in hexadecimal but read as decimal digits; for the modes 0 to 7 the two
    // are the same.
    s.nTimeMode = LeadingNumber(timeFields.value(0));
    s.nFromHour = LeadingNumber(timeFields.value(1));
    s.nToHour = LeadingNumber(timeFields.value(2));
    // Without a closing bracket the place of the dates group is unknown, so the date rule stays
    // off.
    if (nClose < 0) {
        s.nDatesOn = 0;
        return s;
    }

    const qsizetype nDateOpen = strText.indexOf(QLatin1Char('('), nClose + 1);
    if (nDateOpen < 0) {
        s.nDatesOn = 0;
        return s;
    }
    const QString strDates = strText.mid(nDateOpen + 1);
    // This split also cuts through the day lists, but only the first two fields are used; the
    // lists are found by their brackets below.
    const QStringList dateFields = strDates.split(QLatin1Char(','));
    s.nDatesOn = LeadingNumber(dateFields.value(0));
    const QString strRange = dateFields.value(1);
    const qsizetype nTilde = strRange.indexOf(QLatin1Char('~'));
    s.nFirstDay = LeadingNumber(strRange);
    s.nLastDay = nTilde < 0 ? 0 : LeadingNumber(strRange.mid(nTilde + 1));

    const qsizetype nSkipOpen = strDates.indexOf(QLatin1Char('['));
    const qsizetype nSkipClose = nSkipOpen < 0 ? -1 : strDates.indexOf(QLatin1Char(']'), nSkipOpen + 1);
    if (nSkipOpen >= 0)
        s.arrSkipDays = ReadDayList(strDates.mid(nSkipOpen + 1, nSkipClose < 0 ? -1 : nSkipClose - nSkipOpen - 1));
    // The extra days are looked for behind the end of the skip list, so an empty skip list must
    // still be written as "[]" to hold its place.
    if (nSkipClose >= 0) {
        const qsizetype nExtraOpen = strDates.indexOf(QLatin1Char('['), nSkipClose + 1);
        if (nExtraOpen >= 0) {
            const qsizetype nExtraClose = strDates.indexOf(QLatin1Char(']'), nExtraOpen + 1);
            s.arrExtraDays = ReadDayList(
                strDates.mid(nExtraOpen + 1, nExtraClose < 0 ? -1 : nExtraClose - nExtraOpen - 1));
        }
    }
    return s;
}

// A default-constructed AdvertSchedule comes out as the same text as kDefaultAdvertSchedule.
QString FormatAdvertSchedule(const AdvertSchedule& s)
{
    return QStringLiteral("%1,(%2,%3,%4),(%5,%6~%7,[%8],[%9])")
        .arg(s.nPriority)
        .arg(QString::number(static_cast<unsigned>(s.nTimeMode), 16))
        .arg(s.nFromHour)
        .arg(s.nToHour)
        .arg(s.nDatesOn)
        .arg(s.nFirstDay)
        .arg(s.nLastDay)
        .arg(JoinDays(s.arrSkipDays), JoinDays(s.arrExtraDays));
}

int AdvertScheduleTimeMode(const QString& strText)
{
    return ParseAdvertSchedule(strText).nTimeMode;
}

// Reads the text as given, without the fallback to the default schedule: "5" is priority 5 here,
// while ParseAdvertSchedule gives 1 for it.
int AdvertSchedulePriority(const QString& strText)
{
    return LeadingNumber(strText);
}

QString SetAdvertSchedulePriority(const QString& strText, int nPriority)
{
    const int n = std::clamp(nPriority, 1, 10);
    const qsizetype nComma = strText.indexOf(QLatin1Char(','));
    return QString::number(n) + (nComma < 0 ? QString() : strText.mid(nComma));
}

void AdvertScheduleHourWindow(const AdvertSchedule& s, int& nFrom, int& nTo)
{
    switch (s.nTimeMode) {
    case 0:
        nFrom = s.nFromHour;
        nTo = s.nToHour;
        break;
    case 1:
        // Both ends of a window count as whole hours, so 0 to 11 lasts until 11:59.
        nFrom = 0;
        nTo = 11;
        break;
    case 2:
        nFrom = 12;
        nTo = 23;
        break;
    case 3:
        nFrom = 0;
        nTo = 23;
        break;
    default:
        nFrom = 0;
        nTo = 0;
        break;
    }
}

int AdvertRepeatSeconds(int nTimeMode)
{
    switch (nTimeMode) {
    case 4: return 900;
    case 5: return 1800;
    case 6: return 3600;
    case 7: return 7200;
    default: return 0;
    }
}

bool IsAdvertScheduleDue(const AdvertSchedule& s, const COleDateTime& now, std::uint64_t nDueTickMs,
                         std::uint64_t nTickNowMs)
{
    if (!now.IsValidValue())
        return false;
    const int nHour = now.GetHour();
    // A repeating advert skips the hour window but still has to pass the date rule below. A due
    // tick of 0 means it has not played yet, so it may start at once.
    if (s.nTimeMode > 3) {
        if (nDueTickMs != 0 && nTickNowMs < nDueTickMs)
            return false;
    } else {
        int nFrom = 0, nTo = 0;
        AdvertScheduleHourWindow(s, nFrom, nTo);
        const bool bInside = nFrom <= nTo ? (nHour >= nFrom && nHour <= nTo) : (nHour >= nFrom || nHour <= nTo);
        if (!bInside)
            return false;
    }
    // With dates off the extra days are not looked at, even if the text holds some.
    if (s.nDatesOn == 0)
        return true;
    const int nToday = JulianDayNumber(now.GetDay(), now.GetMonth(), now.GetYear());
    // Inside the range only the skip days count, outside it only the extra days. With 2460000 to
    // 2460010 and skip day 2460003, day 2460004 plays, 2460003 does not, and 2460011 plays only as
    // an extra day.
    if (s.nFirstDay <= nToday && nToday <= s.nLastDay)
        return !Contains(s.arrSkipDays, nToday);
    return Contains(s.arrExtraDays, nToday);
}

bool IsAdvertScheduleReadable(const QString& strText)
{
    if (!strText.contains(QLatin1Char('[')))
        return true;
    const AdvertSchedule s = ParseAdvertSchedule(strText);
    if (s.nDatesOn == 0)
        return true;
    // The range "first~last" of the dates group, both plain day numbers.
    const qsizetype nClose = strText.indexOf(QLatin1Char(')'));
    const qsizetype nDateOpen = nClose < 0 ? -1 : strText.indexOf(QLatin1Char('('), nClose + 1);
    // The range is cut out of the text again because the parsed numbers no longer show whether a
    // field was a clean number: "12x" parses as 12 but fails toInt here.
    const QString strRange = nDateOpen < 0 ? QString() : strText.mid(nDateOpen + 1).section(QLatin1Char(','), 1, 1);
    const QStringList days = strRange.split(QLatin1Char('~'));
    bool bFirst = false, bLast = false;
    const int nFirst = days.value(0).trimmed().toInt(&bFirst);
    const int nLast = days.value(1).trimmed().toInt(&bLast);
    return days.size() == 2 && bFirst && bLast && nFirst > 0 && nLast >= nFirst;
}
