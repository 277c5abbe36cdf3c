// Writes a picture of a month calendar (a year grid with special days and a selection) as PNG, so a
// person can look at it: calendar_png out.png [rows cols]
#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "controls/MiniCalendarCtrl.h"

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [rows cols]\n", argv[0]);
        return 2;
    }
    CFPSMiniCalendarCtrl cal(nullptr, FMC_MULTISELECT | FMC_TODAYBUTTON | FMC_NONEBUTTON);
    cal.m_nRows = argc > 3 ? std::atoi(argv[2]) : 3;
    cal.m_nCols = argc > 3 ? std::atoi(argv[3]) : 4;
    cal.m_nCurrentMonth = 1;
    cal.m_crSpecialDay = RGB(0x30, 0x90, 0x30);
    cal.m_pfnSpecialDays = [](const COleDateTime& d, std::intptr_t) {
        return d.GetDayOfWeek() == 6 && d.GetDay() <= 14;
    };
    const COleDateTime today = COleDateTime::GetCurrentTime().DateOnly();
    cal.m_dtSelStart = today - 3.0;
    cal.m_dtSelEnd = today + 3.0;
    cal.AllocateMonthCells();
    cal.SizeToContent();
    cal.show();
    if (!cal.grab().toImage().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
