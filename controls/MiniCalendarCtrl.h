#pragma once
// The owner-drawn month calendar: a grid of rows x columns of months with arrow paging, a month list
// on the headers, day and range selection, today's mark and the owner's special days.
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "controls/DateTimeEx.h"

class CFPSMiniCalendarListCtrl;

// Notification codes sent to the owner, synchronously.
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int FMCN_MONTHCHANGE = 1025;

// Style bits of the calendar.
constexpr DWORD FMC_MULTISELECT = 0x0040;
constexpr DWORD FMC_NOHIGHLIGHTTODAY = 0x0080;
constexpr DWORD FMC_TODAYBUTTON = 0x0100;
constexpr DWORD FMC_NONEBUTTON = 0x0200;
constexpr DWORD FMC_AUTOSIZE = 0x0400;
constexpr DWORD FMC_NO3DBORDER = 0x0800;

class CFPSMiniCalendarCtrlFontInfo {
public:
    virtual ~CFPSMiniCalendarCtrlFontInfo() = default;
    // Builds the font (at the screen's resolution in Qt's point sizes).
    virtual void CreateFont();

    QString m_strFontName;
    int m_nFontSize = 10;
    int m_bBold = 0;
    int m_bItalic = 0;
    int m_bUnderline = 0;
    COLORREF m_cColor = 0;
    std::unique_ptr<QFont> m_pFont;
};

class CFPSMiniCalendarCtrl : public QWidget {
    Q_OBJECT
public:
    using SpecialDaysFn = std::function<bool(const COleDateTime& day, std::intptr_t nData)>;

    explicit CFPSMiniCalendarCtrl(QWidget* pParent = nullptr, DWORD dwStyle = 0, int nId = 0);
    ~CFPSMiniCalendarCtrl() override;

    void SelectDate(const COleDateTime& date);
    void AllocateMonthCells();
    void AutoSize();
    QSize ComputeMonthSize();
    int GetButtonStripHeight();
    void SizeToContent();
    QSize ContentSize();
    void SetHeaderFont(const QString& strFace, int nSize, COLORREF cColor);
    void SetDaysOfWeekFont(const QString& strFace, int nSize, COLORREF cColor);
    void SetDaysFont(const QString& strFace, int nSize, COLORREF cColor);
    void SetSpecialDaysFont(const QString& strFace, int nSize, COLORREF cColor);
    void CreateFonts();
    bool IsSpecialDate(const COleDateTime& day) const;
    void ScrollBack();
    void ScrollForward();
    void ClearDayCells();

    // The day and the header under a point of the client area (as last painted).
    std::optional<COleDateTime> HitTestDay(const QPoint& pt) const;
    int HitTestHeader(const QPoint& pt) const;
    // The rectangles last painted, for callers and tests.
    QRect DayRect(const COleDateTime& day) const;
    QRect HeaderRect(int nCell) const { return m_cells[nCell].header; }
    QRect LeftArrowRect() const { return m_rcLeftArrow; }
    QRect RightArrowRect() const { return m_rcRightArrow; }
    QRect TodayRect() const { return m_rcToday; }
    QRect NoneRect() const { return m_rcNone; }
    CFPSMiniCalendarListCtrl* MonthList() const { return m_pMonthList.get(); }
    int ControlId() const { return m_nId; }
    const CFPSMiniCalendarCtrlFontInfo& DaysFont() const { return m_fonts[2]; }
    QString MonthName(int nMonth) const { return m_strMonthNames[(nMonth + 11) % 12]; }

    int m_nCurrentMonth = 1;
    int m_nCurrentYear = 2000;
    COLORREF m_crSpecialDay = 0;
    COLORREF m_crBackground = 0;
    int m_bMarkToday = 1;
    int m_bShowTodayButton = 0;
    int m_bShowNoneButton = 0;
    int m_nRows = 1;
    int m_nCols = 1;
    int m_bMultiSelect = 0;
    int m_b3DBorder = 1;
    int m_bAutoSize = 0;
    QSize m_szMaxSize{-1, -1};
    QString m_strFontName;
    int m_nMinFontSize = 5;
    int m_nMaxSelDays = -1;
    SpecialDaysFn m_pfnSpecialDays;
    std::intptr_t m_pSpecialDaysData = 0;
    COleDateTime m_dtAnchor;
    COleDateTime m_dtSelStart;
    COleDateTime m_dtSelEnd;

signals:
    // A WM_NOTIFY of the calendar: NM_CLICK, NM_DBLCLK or FMCN_MONTHCHANGE.
    void notify(int nCode);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    struct DayCell {
        QRect rect;
        COleDateTime date;
    };
    struct MonthCell {
        QRect header;
        int nRow = 0;
        int nCol = 0;
        QRect grid;
        DayCell days[42];
    };

    void SetFont(int nIndex, const QString& strFace, int nSize, COLORREF cColor, bool bBold);
    int DrawHeader(QPainter& p, int y, int x, int nRow, int nCol, int nMonth, int nYear, MonthCell& cell);
    int DrawDaysOfWeek(QPainter& p, int y, int x);
    void DrawDays(QPainter& p, int y, int x, MonthCell& cell, int nMonth, int nYear);
    void DrawTodayButton(QPainter& p, int y);
    void DoToday();
    void DoNone();
    void SelectRangeTo(const COleDateTime& day);
    void MonthOfCell(int nCell, int& nMonth, int& nYear) const;
    void StartMonthList(int nCell, const QPoint& ptGlobal);
    void EndMonthList();
    void Send(int nCode) { emit notify(nCode); }

    int m_nId = 0;
    CFPSMiniCalendarCtrlFontInfo m_fonts[4];  // header, weekday, day, special day
    QString m_strMonthNames[12];
    bool m_bSelecting = false;
    bool m_bScrolling = false;
    bool m_bTodayDown = false;
    bool m_bTodayHot = false;
    bool m_bNoneDown = false;
    bool m_bNoneHot = false;
    bool m_bListOpen = false;
    std::unique_ptr<CFPSMiniCalendarListCtrl> m_pMonthList;
    QTimer m_listTimer;
    int m_nPressedHeader = -1;
    QRect m_rcLeftArrow, m_rcRightArrow, m_rcToday, m_rcNone;
    bool m_bFontsCreated = false;
    bool m_bSizeComputed = false;
    int m_nHeaderHeight = 0;
    int m_nIndividualDayWidth = 0;
    int m_nDaysOfWeekHeight = 0;
    int m_nDaysHeight = 0;
    QSize m_szMonthSize;
    std::vector<MonthCell> m_cells;
};

// The popup list of seven months that a pressed month header shows under the pointer.
class CFPSMiniCalendarListCtrl : public QWidget {
    Q_OBJECT
public:
    CFPSMiniCalendarListCtrl(CFPSMiniCalendarCtrl* pOwner, int nMonth, int nYear);

    void SetMiddleMonthYear(int nMonth, int nYear);
    // Places the list centred on the pointer (global coordinates of the last mouse event).
    void PlaceAtCursor(const QPoint& ptGlobal);
    // Scrolls while the pointer is held above or below the list; called on moves and timer ticks.
    void AutoScroll(const QPoint& ptGlobal);
    int GetSelMonth() const { return m_nSelMonth; }
    int GetSelYear() const { return m_nSelYear; }
    int GetMiddleMonth() const { return m_nMiddleMonth; }
    int GetMiddleYear() const { return m_nMiddleYear; }
    // The month of row i (0 top).
    void RowMonth(int i, int& nMonth, int& nYear) const;
    int RowHeight() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void ChooseRow();

    int m_nMiddleMonth;
    int m_nMiddleYear;
    int m_nRows = 7;
    int m_nSelMonth;
    int m_nSelYear;
    COLORREF m_cBackColor = 0xFFFFFF;
    COLORREF m_cTextColor = 0;
    CFPSMiniCalendarCtrl* m_pOwner;
    int m_nUpFactor = 0;
    int m_nDownFactor = 0;
    QPoint m_ptCursor;
};
