#pragma once
// "Date and time settings": edits the display seconds and the schedule of one advert row. The time
// choice is a set of radio buttons and two hour lists; the date range two date edits; the days the
// advert plays are marked on a twelve-month calendar, from which single days can be taken out of the
// range or added outside it.
//
// The exchange text is "interval,schedule" in and out (see AdvertSchedule.h for the schedule form).
// Dates this dialog stores are read back with their fixed formats, never with the user's locale.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "controls/DateTimeEx.h"
#include "controls/RecurringDates.h"

class CFPSDateTimeCtrl;
class CFPSMiniCalendarCtrl;
class CAdvCheckBox;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QVBoxLayout;
class QPushButton;
class QRadioButton;

class CAdvertiseDialog : public QDialog {
    Q_OBJECT
public:
    // Control ids of the dialog, also the object names ("ctl<id>") tests find them by.
    enum : int {
        IDC_INTERVAL = 1231,
        IDC_PRIORITY = 1229,
        IDC_DATES_ON = 1236,
        IDC_FIRST_DAY = 1232,
        IDC_LAST_DAY = 1233,
        IDC_CLEAR = 1037,
        IDC_DAILY_GROUP = 1226,
        IDC_ALL_DAY = 1055,
        IDC_AM = 1056,
        IDC_PM = 1057,
        IDC_TIME = 1058,
        IDC_FROM_HOUR = 1227,
        IDC_TO_HOUR = 1228,
        IDC_EVERY_15 = 1059,
        IDC_EVERY_30 = 1060,
        IDC_EVERY_60 = 1213,
        IDC_EVERY_120 = 1214,
        IDC_CALENDAR = 1001,
    };

    explicit CAdvertiseDialog(QWidget* pParent = nullptr);
    ~CAdvertiseDialog() override;

    // Set by the caller before DoModal / OnInitDialog.
    QString m_strExchange;
    int m_nRow = -1;
    int m_nColumn = -1;

    // Fills the controls from the exchange text (DoModal runs it; tests call it directly).
    bool OnInitDialog();
    // OnInitDialog, then the modal loop; QDialog::Accepted after OK.
    int DoModal();
    // Builds the exchange text and closes with Accepted; refuses (and stays open) when dates are on
    // and a range text is no date.
    bool OnOK();

    // The calendar's special-day callback.
    static bool IsMarkedDay(const COleDateTime& date, std::intptr_t nContext);
    void RefreshMarkedDays();
    void ApplyDateRange();
    void ShowHourWindow(int nMode, int nFrom = 9, int nTo = 18);
    // A click on a calendar day (what NM_CLICK does with the calendar's selected day).
    void ToggleMarkedDay(const COleDateTime& date);
    void OnClear();

    const QStringList& MarkedDays() const { return m_lstMarkedDays; }
    CFPSMiniCalendarCtrl* Calendar() const { return m_pCalendar; }
    CFPSDateTimeCtrl* FirstDayEdit() const { return m_pFirstDay; }
    CFPSDateTimeCtrl* LastDayEdit() const { return m_pLastDay; }
    QComboBox* IntervalList() const { return m_pInterval; }
    QComboBox* PriorityList() const { return m_pPriority; }
    QComboBox* FromHourList() const { return m_pFromHour; }
    QComboBox* ToHourList() const { return m_pToHour; }
    CAdvCheckBox* DatesOnBox() const { return m_pDatesOn; }
    QRadioButton* ModeRadio(int nMode) const;
    int DatesOn() const { return m_bDatesOn; }
    QString FirstDayText() const { return m_strFirstDay; }
    QString LastDayText() const { return m_strLastDay; }

    // What a refused OK says; tests replace it to record the text.
    std::function<void(const QString&)> m_fnShowError;

    // The Gregorian date of a Julian day number (the inverse of JulianDayNumber).
    static COleDateTime DateOfJulianDay(int nDay);

protected:
    void accept() override;

private:
    void CreateControls();
    void OnDatesOnClicked();
    void OnDateEdited();
    void OnCalendarNotify(int nCode);
    void SetDatesOn(bool bOn);
    int CheckedMode() const;
    static std::optional<COleDateTime> ReadRangeDate(const QString& strText);

    CFPSDateTimeCtrl* m_pFirstDay = nullptr;
    CFPSDateTimeCtrl* m_pLastDay = nullptr;
    CFPSMiniCalendarCtrl* m_pCalendar = nullptr;
    std::unique_ptr<CFPSRecurringDates> m_pRecurring;
    CFPSRecurringDates::DateList m_lstDates;
    QStringList m_lstMarkedDays;

    QComboBox* m_pInterval = nullptr;
    QComboBox* m_pPriority = nullptr;
    QComboBox* m_pFromHour = nullptr;
    QComboBox* m_pToHour = nullptr;
    CAdvCheckBox* m_pDatesOn = nullptr;
    QGroupBox* m_pDailyGroup = nullptr;
    QVBoxLayout* m_pMainLayout = nullptr;
    QButtonGroup* m_pModes = nullptr;

    int m_nIntervalIndex = 1;
    int m_nPriorityIndex = 0;
    int m_nTimeMode = 3;
    int m_nFromHour = 9;
    int m_nToHour = 18;
    int m_bDatesOn = 0;
    int m_nEndKind = 2;
    QString m_strFirstDay;
    QString m_strLastDay;
    bool m_bExchanging = false;
    bool m_bInitialised = false;
};
