#pragma once
// The schedule text of an advert row:
//   priority,(time mode,from hour,to hour),(dates on,first day~last day,[skip days],[extra days])
// Days are Julian day numbers; the time mode is written "%x" (0 from-to hours, 1 A.M, 2 P.M, 3 all
// day, 4-7 repeat every 15 / 30 / 60 / 120 minutes).
#include <QString>

#include <cstdint>
#include <vector>

class COleDateTime;

inline constexpr char16_t kDefaultAdvertSchedule[] = u"1,(3,0,23),(0,0~0,[],[])";

struct AdvertSchedule {
    int nPriority = 1;
    int nTimeMode = 3;
    int nFromHour = 0;
    int nToHour = 23;
    int nDatesOn = 0;
    int nFirstDay = 0;
    int nLastDay = 0;
    std::vector<int> arrSkipDays;
    std::vector<int> arrExtraDays;
};

// Reads the text as the choice does: a text without "[" is the default schedule; numbers are their
// leading decimal digits; a day list ends at its first number that reads as 0. The priority is the
// first comma field of the text as written.
AdvertSchedule ParseAdvertSchedule(const QString& strText);
// False for a text with dates switched on whose day range does not read as days (a first day that is
// not a positive number, a last day before it, or fields that are not numbers).
bool IsAdvertScheduleReadable(const QString& strText);
// The text form ("%d,(%x,%d,%d),(%d,%d~%d,[..],[..])").
QString FormatAdvertSchedule(const AdvertSchedule& schedule);

// The time mode the choice reads (3 for a text without "[").
int AdvertScheduleTimeMode(const QString& strText);
// The priority as the choice reads it (the leading number of the text).
int AdvertSchedulePriority(const QString& strText);
// The text with its first field replaced by the priority, which is held to 1-10 so that every
// priority can play; a text without "," gains nothing after the number.
QString SetAdvertSchedulePriority(const QString& strText, int nPriority);

// The hour window of the time modes 0-3 (and of other values: 0 to 0).
void AdvertScheduleHourWindow(const AdvertSchedule& schedule, int& nFrom, int& nTo);

// Whether the advert may play at now. Repeat modes (above 3) wait for the due tick (milliseconds of
// the list's clock, 0 = not armed) and ignore the hours; the other modes play inside their hour
// window, which wraps midnight when from is after to (20 to 4: 20:00 to 04:59). Then the day rules.
bool IsAdvertScheduleDue(const AdvertSchedule& schedule, const COleDateTime& now, std::uint64_t nDueTickMs,
                         std::uint64_t nTickNowMs);

// The repeat period of a repeat mode in seconds (900, 1800, 3600, 7200), 0 for the other modes.
int AdvertRepeatSeconds(int nTimeMode);
