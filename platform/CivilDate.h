/*
 * Turns a year, month and day into a day number and back, splitting time into 400-year eras of
 * 146097 days and starting each year on 1 March, so that the leap day falls last.
 */
#pragma once
// Proleptic Gregorian dates <-> day counts since 1970-01-01. Plain arithmetic without allocation, so a
// crash handler may use it too.

namespace platform {

constexpr long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // 1970-01-01 counts as January of 1969: era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 +
    // 135080 - 719468 gives 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

constexpr void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    // Division truncates toward zero, so negative values are shifted first to round down: z = -1
    // gives era -1 and doe 146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(1899, 12, 30) == -25569);

}  // namespace platform
