/*
 * Edits the interval and schedule of one advert through a single text, m_strExchange, which the
 * caller sets before DoModal and reads after acceptance. OnInitDialog spreads the text over the
 * controls and OnOK builds it anew from them. The days on which the advert plays are kept twice:
 * as texts in m_lstMarkedDays, which the calendar draws and OnOK saves, and as a date rule with
 * exceptions in m_pRecurring, from which RefreshMarkedDays rebuilds the texts. A change to a
 * single day must reach both. While m_bExchanging is set, the change handlers of the combo boxes
 * and date edits ignore what the code itself puts into the controls.
 */
#include "announce/AdvertiseDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "announce/AdvertSchedule.h"
#include "controls/DateTimeCtrl.h"
#include "controls/MiniCalendarCtrl.h"
#include "shell/Algorithms.h"
#include "shell/Log.h"
#include "shell/SongListTextFile.h"
#include "shell/controls/AdvCheckBox.h"

namespace {

const QString kRangeFormat = QStringLiteral("%m/%d/%Y");
// Marked days are compared as text, so what enters or searches m_lstMarkedDays must be formatted
// with this one pattern.
const QString kMarkFormat = QStringLiteral("%m-%d-%Y");
// The recurrence rule reads its start and end with the date parser: month names read the same in
// every locale, numeric dates do not.
const QString kRuleFormat = QStringLiteral("%B %d %Y");

// The month must be 1 to 12, because it indexes the table directly.
int MonthLengthOf(int nYear, int nMonth)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return nMonth == 2 && COleDateTimeEx::IsLeap(nYear) ? 29 : kDays[nMonth - 1];
}

// Uses the same day numbering as IsAdvertScheduleDue, so the days saved here can be compared with
// today's number there.
int DayNumber(const COleDateTime& date)
{
    return JulianDayNumber(date.GetDay(), date.GetMonth(), date.GetYear());
}

QString JoinDays(const std::vector<int>& days)
{
    QStringList parts;
    for (int d : days)
        parts << QString::number(d);
    return parts.join(QLatin1Char(','));
}

// Radio order of the time modes 0-7.
constexpr int kModeIds[8] = {CAdvertiseDialog::IDC_TIME,     CAdvertiseDialog::IDC_AM,
                             CAdvertiseDialog::IDC_PM,       CAdvertiseDialog::IDC_ALL_DAY,
                             CAdvertiseDialog::IDC_EVERY_15, CAdvertiseDialog::IDC_EVERY_30,
                             CAdvertiseDialog::IDC_EVERY_60, CAdvertiseDialog::IDC_EVERY_120};

QString CtlName(int nId)
{
    return QStringLiteral("ctl%1").arg(nId);
}

}  // namespace

// Turns a Julian day number back into a calendar date with whole-number divisions whose remainders
// are dropped on purpose, so the order of the operations matters. Day 2451545 gives n = 68, i = 99
// and j = 11, and from these 1 January 2000. The sums use 64 bits because the number comes from a
// text and may be large. Callers test the result with IsValidValue before they use it.
COleDateTime CAdvertiseDialog::DateOfJulianDay(int nDay)
{
    long long l = static_cast<long long>(nDay) + 68569;
    const long long n = 4 * l / 146097;
    l -= (146097 * n + 3) / 4;
    const long long i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const long long j = 80 * l / 2447;
    const int nDate = static_cast<int>(l - 2447 * j / 80);
    l = j / 11;
    const int nMonth = static_cast<int>(j + 2 - 12 * l);
    const int nYear = static_cast<int>(100 * (n - 49) + i + l);
    COleDateTime d;
    d.SetDate(nYear, nMonth, nDate);
    return d;
}

// Prepares a range from today to the same day three months later, which stays in the date edits
// when the exchange text brings no usable dates.
CAdvertiseDialog::CAdvertiseDialog(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("Date and time settings"));
    const COleDateTime today = COleDateTime::GetCurrentTime().DateOnly();
    m_strFirstDay = today.Format(kRangeFormat);
    int nMonth = today.GetMonth() + 3;
    int nYear = today.GetYear();
    // November plus three is month 14, which becomes month 2 of the following year.
    if (nMonth > 12) {
        nMonth -= 12;
        ++nYear;
    }
    // 30 November plus three months is the last day of February, not an invalid date.
    COleDateTime last;
    last.SetDate(nYear, nMonth, std::min(today.GetDay(), MonthLengthOf(nYear, nMonth)));
    m_strLastDay = last.Format(kRangeFormat);
    // The message goes to the log in any case, but the box appears only over a visible dialog, so
    // OnOK can be called on a hidden one without waiting for a user.
    m_fnShowError = [this](const QString& text) {
        PrintMessage("AdvertiseDialog: %s\n", qUtf8Printable(text));
        if (isVisible())
            QMessageBox::warning(this, windowTitle(), text);
    };
    CreateControls();
}

// The rule object exists only once OnInitDialog has run. It is asked to release the generated
// dates while it is still alive.
CAdvertiseDialog::~CAdvertiseDialog()
{
    if (m_pRecurring)
        m_pRecurring->FreeDates(m_lstDates);
}

// Builds the fixed controls with their connections but leaves the combo boxes empty and the
// calendar out; OnInitDialog adds those. The object names are made from the control numbers, so a
// control can be found by its number.
void CAdvertiseDialog::CreateControls()
{
    // The template's order and proportions: the display and date groups side by side, the daily
    // times under them, the calendar (made with the schedule) and the buttons at the bottom.
    resize(640, 660);
    auto* pDisplay = new QGroupBox(QStringLiteral("Display"), this);
    auto* pDisplayGrid = new QGridLayout(pDisplay);
    pDisplayGrid->addWidget(new QLabel(QStringLiteral("Interval (Seconds)"), pDisplay), 0, 0);
    m_pInterval = new QComboBox(this);
    m_pInterval->setObjectName(CtlName(IDC_INTERVAL));
    pDisplayGrid->addWidget(m_pInterval, 0, 1);
    pDisplayGrid->addWidget(new QLabel(QStringLiteral("Priority"), pDisplay), 1, 0);
    m_pPriority = new QComboBox(this);
    m_pPriority->setObjectName(CtlName(IDC_PRIORITY));
    pDisplayGrid->addWidget(m_pPriority, 1, 1);

    auto* pRange = new QGroupBox(QStringLiteral("Range of dates"), this);
    auto* pRangeGrid = new QGridLayout(pRange);
    m_pDatesOn = new CAdvCheckBox(QStringLiteral("Start on"), 0x3, this);
    m_pDatesOn->setObjectName(CtlName(IDC_DATES_ON));
    m_pDatesOn->setMinimumSize(80, 20);
    pRangeGrid->addWidget(m_pDatesOn, 0, 0);
    m_pFirstDay = new CFPSDateTimeCtrl(this);
    m_pFirstDay->setObjectName(CtlName(IDC_FIRST_DAY));
    pRangeGrid->addWidget(new QLabel(QStringLiteral("Ends by"), pRange), 1, 0);
    m_pLastDay = new CFPSDateTimeCtrl(this);
    m_pLastDay->setObjectName(CtlName(IDC_LAST_DAY));
    for (CFPSDateTimeCtrl* p : {m_pFirstDay, m_pLastDay}) {
        p->SetFormat(kRangeFormat);
        p->setMinimumWidth(110);
    }
    pRangeGrid->addWidget(m_pFirstDay, 0, 1);
    pRangeGrid->addWidget(m_pLastDay, 1, 1);
    // Room for the calendar button each edit keeps at its right.
    pRangeGrid->setColumnMinimumWidth(2, 20);

    m_pDailyGroup = new QGroupBox(QStringLiteral("Daily"), this);
    m_pDailyGroup->setObjectName(CtlName(IDC_DAILY_GROUP));
    auto* pDailyGrid = new QGridLayout(m_pDailyGroup);
    // The buttons are registered under their control numbers, and ModeRadio goes from a time mode
    // to its button through kModeIds. The order of the table below sets only the layout, not the
    // mode.
    m_pModes = new QButtonGroup(this);
    m_pModes->setExclusive(true);
    const struct {
        int nId;
        const char* szText;
        int nRow, nColumn;
    } radios[] = {{IDC_ALL_DAY, "All day", 0, 0},
                  {IDC_AM, "A.M", 0, 1},
                  {IDC_PM, "P.M", 0, 2},
                  {IDC_TIME, "Time", 0, 3},
                  {IDC_EVERY_15, "Every 15 Minutes", 1, 0},
                  {IDC_EVERY_30, "Every 30 Minutes", 1, 1},
                  {IDC_EVERY_60, "Every 1 Hour", 1, 2},
                  {IDC_EVERY_120, "Every 2 Hours", 1, 3}};
    for (const auto& r : radios) {
        auto* p = new QRadioButton(QString::fromLatin1(r.szText), this);
        p->setObjectName(CtlName(r.nId));
        pDailyGrid->addWidget(p, r.nRow, r.nColumn);
        m_pModes->addButton(p, r.nId);
    }
    m_pFromHour = new QComboBox(this);
    m_pFromHour->setObjectName(CtlName(IDC_FROM_HOUR));
    pDailyGrid->addWidget(m_pFromHour, 0, 4);
    m_pToHour = new QComboBox(this);
    m_pToHour->setObjectName(CtlName(IDC_TO_HOUR));
    pDailyGrid->addWidget(m_pToHour, 0, 5);
    pDailyGrid->setColumnStretch(6, 1);

    auto* pClear = new QPushButton(QStringLiteral("Clear"), this);
    pClear->setObjectName(CtlName(IDC_CLEAR));
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setObjectName(QStringLiteral("ctl1"));
    pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pCancel->setObjectName(QStringLiteral("ctl2"));

    auto* pTop = new QHBoxLayout;
    pTop->addWidget(pDisplay);
    pTop->addWidget(pRange);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch(1);
    for (QPushButton* p : {pClear, pOk, pCancel})
        pButtons->addWidget(p);
    m_pMainLayout = new QVBoxLayout(this);
    m_pMainLayout->setContentsMargins(8, 4, 8, 8);
    m_pMainLayout->addLayout(pTop);
    m_pMainLayout->addWidget(m_pDailyGroup);
    m_pMainLayout->addStretch(1);
    m_pMainLayout->addLayout(pButtons);

    // OK goes straight to OnOK, and the accept override leads there too, so the exchange text is
    // built on either way.
    connect(pOk, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(pClear, &QPushButton::clicked, this, &CAdvertiseDialog::OnClear);
    // The group sends idClicked for user clicks and not for setChecked, so code that checks a
    // radio button must call ShowHourWindow itself.
    connect(m_pModes, &QButtonGroup::idClicked, this, [this](int nId) {
        if (nId == IDC_ALL_DAY)
            ShowHourWindow(3);
        else if (nId == IDC_AM)
            ShowHourWindow(1);
        else if (nId == IDC_PM)
            ShowHourWindow(2);
        else if (nId == IDC_TIME)
            ShowHourWindow(0, 9, 18);
    });
    // The chosen index is remembered so that OnClear can leave interval and priority as the user
    // last set them.
    connect(m_pInterval, &QComboBox::currentIndexChanged, this, [this](int n) {
        if (!m_bExchanging)
            m_nIntervalIndex = n;
    });
    connect(m_pPriority, &QComboBox::currentIndexChanged, this, [this](int n) {
        if (!m_bExchanging)
            m_nPriorityIndex = n;
    });
    connect(m_pFromHour, &QComboBox::currentIndexChanged, this, [this](int n) {
        if (!m_bExchanging)
            m_nFromHour = n;
    });
    connect(m_pToHour, &QComboBox::currentIndexChanged, this, [this](int n) {
        if (!m_bExchanging)
            m_nToHour = n;
    });
    connect(m_pDatesOn, &QAbstractButton::clicked, this, &CAdvertiseDialog::OnDatesOnClicked);
    // The edits report text set by code as well as typed text, which is why OnDateEdited tests
    // m_bExchanging first.
    for (CFPSDateTimeCtrl* p : {m_pFirstDay, m_pLastDay})
        connect(p, &QLineEdit::textChanged, this, &CAdvertiseDialog::OnDateEdited);
}

// Gives null outside 0 to 7. The callers that use the result directly pass a mode already brought
// into that range.
QRadioButton* CAdvertiseDialog::ModeRadio(int nMode) const
{
    if (nMode < 0 || nMode > 7)
        return nullptr;
    return qobject_cast<QRadioButton*>(m_pModes->button(kModeIds[nMode]));
}

int CAdvertiseDialog::DoModal()
{
    // This must come before exec, because it fills the combo boxes, creates the calendar and reads
    // the exchange text.
    OnInitDialog();
    return exec();
}

// Carries the exchange text into the controls. The order matters: the lists are filled first, then
// the text is parsed, the date rule and calendar are set up, the range is applied, and at last the
// skip and extra days are laid over the range.
bool CAdvertiseDialog::OnInitDialog()
{
    // Filling and selecting below would otherwise run the change handlers and overwrite the
    // remembered indexes and hours.
    m_bExchanging = true;
    m_pInterval->clear();
    for (int n = 5; n <= 60; n += 5)
        m_pInterval->addItem(QString::number(n));
    m_pPriority->clear();
    for (int n = 1; n <= 10; ++n)
        m_pPriority->addItem(QString::number(n));
    m_pFromHour->clear();
    m_pToHour->clear();
    // Entry h stands for hour h, so the index of an hour box is used as the hour itself throughout
    // the dialog, whatever the locale makes of the label.
    for (int h = 0; h < 24; ++h) {
        const QString strHour = COleDateTime(1899, 12, 30, h, 0, 0).Format(QStringLiteral("%X"));
        m_pFromHour->addItem(strHour);
        m_pToHour->addItem(strHour);
    }
    m_pInterval->setCurrentIndex(5);
    m_pPriority->setCurrentIndex(0);
    m_pFromHour->setCurrentIndex(0);
    m_pToHour->setCurrentIndex(0);

    // Split the exchange text: "interval,schedule".
    const qsizetype nComma = m_strExchange.indexOf(QLatin1Char(','));
    const QString strIntervalField = nComma < 0 ? m_strExchange : m_strExchange.left(nComma);
    const QString strSchedule = nComma < 0 ? QString() : m_strExchange.mid(nComma + 1);
    // A row's own interval stays even when its schedule text is missing or old.
    int nInterval = LeadingNumber(strIntervalField);
    if (nInterval <= 0)
        nInterval = 10;
    AdvertSchedule schedule;
    // A text without "[" carries no schedule that can be read, so the dialog starts with priority
    // 1, all day and no date range.
    if (m_strExchange.contains(QLatin1Char('['))) {
        schedule = ParseAdvertSchedule(strSchedule);
        schedule.nPriority = LeadingNumber(strSchedule.section(QLatin1Char(','), 0, 0));
    } else {
        schedule.nPriority = 1;
        schedule.nTimeMode = 3;
        schedule.nFromHour = 0;
        schedule.nToHour = 23;
        schedule.nDatesOn = 0;
    }
    m_bDatesOn = schedule.nDatesOn ? 1 : 0;
    if (m_bDatesOn) {
        const COleDateTime first = DateOfJulianDay(schedule.nFirstDay);
        const COleDateTime last = DateOfJulianDay(schedule.nLastDay);
        // Both ends must be valid; if one is not, both edits keep the range prepared earlier
        // instead of mixing old and new dates.
        if (first.IsValidValue() && last.IsValidValue()) {
            m_strFirstDay = first.Format(kRangeFormat);
            m_strLastDay = last.Format(kRangeFormat);
        }
    }
    m_pFirstDay->setText(m_strFirstDay);
    m_pLastDay->setText(m_strLastDay);

    m_pFirstDay->SetShowButton(true);
    m_pLastDay->SetShowButton(true);

    // A new rule object for each start drops exceptions left from an earlier run of the same
    // dialog.
    m_pRecurring = std::make_unique<CFPSRecurringDates>();
    m_pRecurring->SetKind(0);

    // The calendar is made on the first run and reused later, so its signal is connected once.
    if (!m_pCalendar) {
        m_pCalendar = new CFPSMiniCalendarCtrl(this, 0, IDC_CALENDAR);
        m_pCalendar->setObjectName(CtlName(IDC_CALENDAR));
        connect(m_pCalendar, &CFPSMiniCalendarCtrl::notify, this, &CAdvertiseDialog::OnCalendarNotify);
    }
    // The view begins with January, so that three rows of four show the twelve months of one year.
    m_pCalendar->m_nCurrentMonth = 1;
    const int nYear = COleDateTime::GetCurrentTime().GetYear();
    if (nYear >= 100 && nYear <= 9999)
        m_pCalendar->m_nCurrentYear = nYear;
    m_pCalendar->m_crSpecialDay = RGB(0, 0, 255);
    // The calendar hands this number back to IsMarkedDay, which turns it into the dialog pointer
    // again.
    m_pCalendar->m_pSpecialDaysData = reinterpret_cast<std::intptr_t>(this);
    m_pCalendar->m_pfnSpecialDays = &CAdvertiseDialog::IsMarkedDay;
    m_pCalendar->m_nRows = 3;
    m_pCalendar->m_nCols = 4;
    m_pCalendar->AllocateMonthCells();
    if (m_pCalendar->m_bAutoSize)
        m_pCalendar->AutoSize();
    // Below the daily group, all twelve months and both arrows in view: the dialog grows to hold them.
    m_pCalendar->setMinimumSize(m_pCalendar->ContentSize());
    // The layout is searched first so that a second run does not insert the calendar twice.
    // Positions 2 and 3 lie behind the top row and the daily group.
    if (m_pMainLayout->indexOf(m_pCalendar) < 0) {
        m_pMainLayout->insertSpacing(2, 12 - m_pMainLayout->spacing());
        m_pMainLayout->insertWidget(3, m_pCalendar, 1);
    }
    m_pCalendar->show();

    // An interval beyond the list (a camera's 9999) is offered as an entry of its own so that OK
    // gives it back unchanged.
    int nIntervalIndex = -1;
    for (int i = 0; i < m_pInterval->count(); ++i) {
        // Picks the first entry that is not below the interval: 10 selects "10", while 12 selects
        // "15", which is then what OK writes.
        if (m_pInterval->itemText(i).toInt() >= nInterval) {
            nIntervalIndex = i;
            break;
        }
    }
    if (nIntervalIndex < 0) {
        m_pInterval->addItem(QString::number(nInterval));
        nIntervalIndex = m_pInterval->count() - 1;
    }
    m_pInterval->setCurrentIndex(nIntervalIndex);
    m_nIntervalIndex = nIntervalIndex;
    const int nPriorityIndex = m_pPriority->findText(QString::number(schedule.nPriority));
    // A priority outside 1 to 10 has no entry and falls back to the first one, priority 1.
    m_nPriorityIndex = nPriorityIndex < 0 ? 0 : nPriorityIndex;
    m_pPriority->setCurrentIndex(m_nPriorityIndex);
    m_bExchanging = false;

    m_bInitialised = true;
    m_pDatesOn->SetState(m_bDatesOn);
    m_pFirstDay->setEnabled(m_bDatesOn);
    m_pLastDay->setEnabled(m_bDatesOn);
    // Has to run before the two loops below, because it rebuilds the marked days from the range
    // and would wipe out single days marked earlier.
    ApplyDateRange();

    // A skip day is taken out of the drawn list and also entered in the rule as excluded;
    // otherwise the next RefreshMarkedDays would bring it back.
    for (int nDay : schedule.arrSkipDays) {
        const COleDateTime d = DateOfJulianDay(nDay);
        if (!d.IsValidValue())
            continue;
        m_lstMarkedDays.removeAll(d.Format(kMarkFormat));
        m_pRecurring->RemoveIncluded(d);
        m_pRecurring->AddExcluded(d);
    }
    // Extra days go the opposite way: they join the list once and are entered in the rule as
    // included, after any exclusion of the same day is lifted. A day in both lists therefore ends
    // up marked.
    for (int nDay : schedule.arrExtraDays) {
        const COleDateTime d = DateOfJulianDay(nDay);
        if (!d.IsValidValue())
            continue;
        if (!m_lstMarkedDays.contains(d.Format(kMarkFormat)))
            m_lstMarkedDays.append(d.Format(kMarkFormat));
        m_pRecurring->RemoveExcluded(d);
        m_pRecurring->AddIncluded(d);
    }
    m_pCalendar->update();

    // An unknown mode is shown as all day, so ModeRadio below has a button to give.
    const int nMode = (schedule.nTimeMode >= 0 && schedule.nTimeMode <= 7) ? schedule.nTimeMode : 3;
    m_nTimeMode = nMode;
    // Hours are taken from the text only for the from-to mode, held to valid list positions: an
    // hour of 30 becomes 23.
    if (nMode == 0) {
        m_nFromHour = std::clamp(schedule.nFromHour, 0, 23);
        m_nToHour = std::clamp(schedule.nToHour, 0, 23);
    }
    ModeRadio(nMode)->setChecked(true);
    ShowHourWindow(nMode, m_nFromHour, m_nToHour);
    return true;
}

// The calendar calls this through a plain function pointer, so the dialog arrives as a number. A
// context of 0 marks nothing.
bool CAdvertiseDialog::IsMarkedDay(const COleDateTime& date, std::intptr_t nContext)
{
    const auto* pDialog = reinterpret_cast<const CAdvertiseDialog*>(nContext);
    if (!pDialog)
        return false;
    return pDialog->m_lstMarkedDays.contains(date.Format(kMarkFormat));
}

// Rebuilds the marked days from the rule. The old list is thrown away, so a day that was not
// entered in the rule would be lost here.
void CAdvertiseDialog::RefreshMarkedDays()
{
    if (!m_pRecurring)
        return;
    m_lstMarkedDays.clear();
    // The generated dates are released before the list is filled again.
    m_pRecurring->FreeDates(m_lstDates);
    if (!m_pRecurring->IsNoEnd()) {
        m_pRecurring->GenerateByEndRule(m_lstDates);
    } else {
        // With the range off the days marked one by one still show and are kept as extra days.
        for (const QString& strText : m_pRecurring->Included())
            if (const auto d = ParseFixedFormatDate(strText, kRuleFormat))
                m_lstDates.push_back(*d);
    }
    for (const COleDateTime& d : m_lstDates) {
        if (!d.IsValidValue())
            continue;
        const QString strText = d.Format(kMarkFormat);
        // The same day may be produced more than once, and it is listed a single time.
        if (!m_lstMarkedDays.contains(strText))
            m_lstMarkedDays.append(strText);
    }
    if (m_pCalendar)
        m_pCalendar->update();
}

std::optional<COleDateTime> CAdvertiseDialog::ReadRangeDate(const QString& strText)
{
    return ParseFixedFormatDate(strText.trimmed(), kRangeFormat);
}

// Carries the two date texts and the range switch into the rule and then redraws the marks.
void CAdvertiseDialog::ApplyDateRange()
{
    if (!m_pRecurring)
        return;
    m_pRecurring->SetKind(0);
    const auto first = ReadRangeDate(m_strFirstDay);
    const auto last = ReadRangeDate(m_strLastDay);
    // A half-typed date leaves the rule as it was until it reads again.
    if (first)
        m_pRecurring->SetStartDate(first->Format(kRuleFormat));
    if (last)
        m_pRecurring->SetEndDate(last->Format(kRuleFormat));
    // With the range off the end kind is 0 whatever m_nEndKind holds, and RefreshMarkedDays then
    // finds just the days marked one by one.
    m_pRecurring->SetEndKind(static_cast<SHORT>(m_bDatesOn ? m_nEndKind : 0));
    // While an end of an active range does not read as a date, the marks stay as they were instead
    // of jumping with each key typed.
    if (m_bDatesOn && (!first || !last))
        return;
    RefreshMarkedDays();
}

// Shows the hours that belong to a mode and enables the hour boxes only for mode 0. For the repeat
// modes the shown hours stay as they are.
void CAdvertiseDialog::ShowHourWindow(int nMode, int nFrom, int nTo)
{
    // The windows of modes 1 to 3 are for show, so the handlers are held off and the user's own
    // hours in m_nFromHour and m_nToHour survive.
    m_bExchanging = true;
    const bool bEnable = nMode == 0;
    switch (nMode) {
    case 0:
        m_pFromHour->setCurrentIndex(nFrom);
        m_pToHour->setCurrentIndex(nTo);
        break;
    case 1:
        m_pFromHour->setCurrentIndex(0);
        m_pToHour->setCurrentIndex(11);
        break;
    case 2:
        m_pFromHour->setCurrentIndex(12);
        m_pToHour->setCurrentIndex(23);
        break;
    case 3:
        m_pFromHour->setCurrentIndex(0);
        m_pToHour->setCurrentIndex(23);
        break;
    default: break;
    }
    // The flag is cleared without regard to its earlier value, so callers finish their own
    // exchange before calling; OnInitDialog and OnClear both do.
    m_bExchanging = false;
    if (nMode == 0) {
        m_nFromHour = m_pFromHour->currentIndex();
        m_nToHour = m_pToHour->currentIndex();
    }
    m_pFromHour->setEnabled(bEnable);
    m_pToHour->setEnabled(bEnable);
}

// Flips one day in the list and in the rule together. Taking a mark away also excludes the day,
// because being inside the range would otherwise mark it again at the next rebuild.
void CAdvertiseDialog::ToggleMarkedDay(const COleDateTime& date)
{
    if (!m_pRecurring || !date.IsValidValue())
        return;
    // The time of day is dropped so that the rule receives the plain day.
    const COleDateTime day = date.DateOnly();
    const QString strText = day.Format(kMarkFormat);
    if (m_lstMarkedDays.contains(strText)) {
        m_lstMarkedDays.removeAll(strText);
        m_pRecurring->RemoveIncluded(day);
        m_pRecurring->AddExcluded(day);
    } else {
        m_lstMarkedDays.append(strText);
        m_pRecurring->RemoveExcluded(day);
        m_pRecurring->AddIncluded(day);
    }
    if (m_pCalendar)
        m_pCalendar->update();
}

void CAdvertiseDialog::OnCalendarNotify(int nCode)
{
    if (nCode == FMCN_MONTHCHANGE) {
        RefreshMarkedDays();
    } else if (nCode == NM_CLICK) {
        // A click switches the day and leaves no selection behind: the invalid date passed to
        // SelectDate stands for none.
        ToggleMarkedDay(m_pCalendar->m_dtSelStart);
        COleDateTime none;
        none.SetStatus(COleDateTime::invalid);
        m_pCalendar->SelectDate(none);
        m_pCalendar->update();
    }
}

// Runs on each change of either date text, so the marks follow the typing as soon as both dates
// read.
void CAdvertiseDialog::OnDateEdited()
{
    if (m_bExchanging || !m_pRecurring)
        return;
    m_strFirstDay = m_pFirstDay->text();
    m_strLastDay = m_pLastDay->text();
    ApplyDateRange();
}

// Sets the flag, the check box, the two edits and the marks together, for both the check box click
// and OnClear.
void CAdvertiseDialog::SetDatesOn(bool bOn)
{
    m_bDatesOn = bOn ? 1 : 0;
    m_pDatesOn->SetState(m_bDatesOn);
    m_pFirstDay->setEnabled(bOn);
    m_pLastDay->setEnabled(bOn);
    ApplyDateRange();
}

void CAdvertiseDialog::OnDatesOnClicked()
{
    // The check box has already changed its own state when the click arrives, so that state is
    // read rather than flipped.
    SetDatesOn(m_pDatesOn->m_nState != 0);
}

// Resets the times to all day and switches the date range off, but keeps the interval and the
// priority. Days marked one by one also stay, because the rule still holds them as included.
void CAdvertiseDialog::OnClear()
{
    m_bExchanging = true;
    m_pInterval->setCurrentIndex(m_nIntervalIndex);
    m_pPriority->setCurrentIndex(m_nPriorityIndex);
    m_bExchanging = false;
    m_nTimeMode = 3;
    // These hours are only remembered; the boxes show 0 to 23 for the all-day mode.
    m_nFromHour = 9;
    m_nToHour = 18;
    ModeRadio(3)->setChecked(true);
    ShowHourWindow(3);
    SetDatesOn(false);
}

// At most one button of the exclusive group is checked, so the order does not change the result.
// The remembered mode answers when none is.
int CAdvertiseDialog::CheckedMode() const
{
    static const int kOrder[8] = {7, 6, 5, 4, 3, 1, 2, 0};
    for (int nMode : kOrder)
        if (ModeRadio(nMode)->isChecked())
            return nMode;
    return m_nTimeMode;
}

// Callers of accept, not only the OK button, must pass through OnOK, or the dialog would close
// with the old exchange text.
void CAdvertiseDialog::accept()
{
    OnOK();
}

// Builds the new exchange text and closes the dialog. On a date that cannot be read it reports the
// error and returns false, with the dialog still open and m_strExchange unchanged.
bool CAdvertiseDialog::OnOK()
{
    const int nInterval = m_pInterval->currentText().toInt();
    const int nPriority = m_pPriority->currentText().toInt();
    const int nFrom = m_pFromHour->currentIndex();
    const int nTo = m_pToHour->currentIndex();
    m_nTimeMode = CheckedMode();
    // Interval 30, priority 1, all day and no dates or marks give "30,1,(3,0,23),(0,0~0,[],[])" in
    // the end.
    QString strText = QStringLiteral("%1,%2,(%3,%4,%5)")
                          .arg(nInterval)
                          .arg(nPriority)
                          .arg(QString::number(m_nTimeMode, 16))
                          .arg(nFrom)
                          .arg(nTo);

    std::vector<int> marked;
    for (const QString& strDay : m_lstMarkedDays)
        if (const auto d = ParseFixedFormatDate(strDay, kMarkFormat))
            marked.push_back(DayNumber(*d));
    // The binary search below needs the days in order, and sorting also brings equal days together
    // for unique to drop.
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());

    if (m_bDatesOn) {
        m_strFirstDay = m_pFirstDay->text();
        m_strLastDay = m_pLastDay->text();
        auto first = ReadRangeDate(m_strFirstDay);
        auto last = ReadRangeDate(m_strLastDay);
        // Free text the edit has not turned into its fixed form yet.
        if (!first)
            first = ReadRangeDate(m_pFirstDay->ReformatText(m_strFirstDay));
        if (!last)
            last = ReadRangeDate(m_pLastDay->ReformatText(m_strLastDay));
        if (!first || !last) {
            m_fnShowError(QStringLiteral("Please enter the %1 day as a date (mm/dd/yyyy).")
                              .arg(first ? QStringLiteral("last") : QStringLiteral("first")));
            return false;
        }
        const int nFirst = DayNumber(*first);
        const int nLast = DayNumber(*last);
        // The marks are split by the range: unmarked days inside it become skip days, marked days
        // outside it extra days. With the range 2460000 to 2460004 and marks on 2460000, 2460001,
        // 2460003 and 2460010, the skips are 2460002 and 2460004 and the extra day is 2460010.
        std::vector<int> skips;
        for (int d = nFirst; d <= nLast; ++d)
            if (!std::binary_search(marked.begin(), marked.end(), d))
                skips.push_back(d);
        std::vector<int> extras;
        for (int d : marked)
            if (d < nFirst || d > nLast)
                extras.push_back(d);
        strText += QStringLiteral(",(1,%1~%2,[%3],[%4])").arg(nFirst).arg(nLast).arg(JoinDays(skips), JoinDays(extras));
    } else {
        // Days marked while the range is off are kept as extra days.
        strText += QStringLiteral(",(0,0~0,[],[%1])").arg(JoinDays(marked));
    }
    m_strExchange = strText;
    // The base class is named explicitly, because a plain accept() would call the override and
    // come back here without end.
    QDialog::accept();
    return true;
}
