#include "controls/MiniCalendarCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// The classic system colours the calendar is drawn in.
constexpr COLORREF kBtnFace = RGB(0xF0, 0xF0, 0xF0);
constexpr COLORREF kBtnText = RGB(0, 0, 0);
constexpr COLORREF kWindow = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBtnShadow = RGB(0xA0, 0xA0, 0xA0);
constexpr int kMonthListTimer_ms = 30;

// "Tahoma" is not on Linux; DejaVu Sans is the nearest installed sans face.
const char* const kDefaultFace = "DejaVu Sans";

QColor Qc(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

void Draw3dRect(QPainter& p, const QRect& r, COLORREF topLeft, COLORREF bottomRight)
{
    p.setPen(Qc(topLeft));
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(Qc(bottomRight));
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

void StepMonth(int& nMonth, int& nYear, int nDelta)
{
    int n = nYear * 12 + (nMonth - 1) + nDelta;
    nYear = n / 12;
    nMonth = n % 12 + 1;
}

// Inclusive rectangle from its two corners, as the drawing rules give them.
QRect R(int l, int t, int r, int b)
{
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

}  // namespace

void CFPSMiniCalendarCtrlFontInfo::CreateFont()
{
    m_pFont = std::make_unique<QFont>(m_strFontName);
    m_pFont->setPointSize(std::max(1, m_nFontSize));
    m_pFont->setWeight(m_bBold ? QFont::Bold : QFont::Thin);
    m_pFont->setItalic(m_bItalic != 0);
    m_pFont->setUnderline(m_bUnderline != 0);
    m_pFont->setStyleStrategy(QFont::PreferQuality);
}

CFPSMiniCalendarCtrl::CFPSMiniCalendarCtrl(QWidget* pParent, DWORD dwStyle, int nId) : QWidget(pParent), m_nId(nId)
{
    const COleDateTime today = COleDateTime::GetCurrentTime();
    m_nCurrentMonth = today.GetMonth();
    m_nCurrentYear = today.GetYear();
    m_strFontName = QString::fromLatin1(kDefaultFace);
    SetFont(0, m_strFontName, 10, kBtnText, true);
    SetFont(1, m_strFontName, 10, kBtnText, false);
    SetFont(2, m_strFontName, 10, kBtnText, false);
    SetFont(3, m_strFontName, 10, kBtnText, true);
    m_crSpecialDay = kBtnFace;
    m_crBackground = kWindow;
    // Month names in English, whatever the process locale.
    for (int m = 1; m <= 12; ++m)
        m_strMonthNames[m - 1] = COleDateTime(2000, m, 1, 0, 0, 0).Format(QStringLiteral("%B"));
    m_dtAnchor = COleDateTime(0.0);
    m_dtSelStart = COleDateTime(0.0);
    m_dtSelEnd = COleDateTime(0.0);
    m_cells.resize(1);

    if (dwStyle & FMC_MULTISELECT)
        m_bMultiSelect = 1;
    if (dwStyle & FMC_NOHIGHLIGHTTODAY)
        m_bMarkToday = 0;
    if (dwStyle & FMC_TODAYBUTTON)
        m_bShowTodayButton = 1;
    if (dwStyle & FMC_NONEBUTTON)
        m_bShowNoneButton = 1;
    if (dwStyle & FMC_NO3DBORDER)
        m_b3DBorder = 0;
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    m_listTimer.setInterval(kMonthListTimer_ms);
    connect(&m_listTimer, &QTimer::timeout, this, [this] {
        if (m_pMonthList)
            m_pMonthList->AutoScroll(QCursor::pos());
    });
    if (dwStyle & FMC_AUTOSIZE) {
        m_bAutoSize = 1;
        AutoSize();
    }
}

CFPSMiniCalendarCtrl::~CFPSMiniCalendarCtrl()
{
    m_listTimer.stop();
    m_pMonthList.reset();
}

void CFPSMiniCalendarCtrl::SetFont(int nIndex, const QString& strFace, int nSize, COLORREF cColor, bool bBold)
{
    if (nSize > 72 || strFace.isEmpty())
        return;
    CFPSMiniCalendarCtrlFontInfo& f = m_fonts[nIndex];
    f.m_strFontName = strFace;
    f.m_nFontSize = nSize;
    f.m_cColor = cColor;
    f.m_bBold = bBold ? 1 : 0;
    f.m_bItalic = 0;
    f.m_bUnderline = 0;
    f.m_pFont.reset();
    m_bFontsCreated = false;
    m_bSizeComputed = false;
}

void CFPSMiniCalendarCtrl::SetHeaderFont(const QString& s, int n, COLORREF c)
{
    SetFont(0, s, n, c, true);
}
void CFPSMiniCalendarCtrl::SetDaysOfWeekFont(const QString& s, int n, COLORREF c)
{
    SetFont(1, s, n, c, false);
}
void CFPSMiniCalendarCtrl::SetDaysFont(const QString& s, int n, COLORREF c)
{
    SetFont(2, s, n, c, false);
}
void CFPSMiniCalendarCtrl::SetSpecialDaysFont(const QString& s, int n, COLORREF c)
{
    SetFont(3, s, n, c, true);
}

void CFPSMiniCalendarCtrl::CreateFonts()
{
    for (auto& f : m_fonts)
        f.CreateFont();
    m_bFontsCreated = true;
}

void CFPSMiniCalendarCtrl::SelectDate(const COleDateTime& date)
{
    if (!date.IsValidValue()) {
        m_dtSelStart.SetStatus(COleDateTime::invalid);
        m_dtSelEnd.SetStatus(COleDateTime::invalid);
        return;
    }
    m_dtSelStart = date.DateOnly();
    m_dtSelEnd = m_dtSelStart;
}

void CFPSMiniCalendarCtrl::AllocateMonthCells()
{
    if (m_nRows * m_nCols <= 0)
        return;
    m_cells.clear();
    m_cells.resize(static_cast<size_t>(m_nRows * m_nCols));
}

QSize CFPSMiniCalendarCtrl::ComputeMonthSize()
{
    if (!m_bFontsCreated)
        CreateFonts();
    const QFontMetrics fmDay(*m_fonts[2].m_pFont), fmSpecial(*m_fonts[3].m_pFont);
    int dayW = 0, dayH = 0;
    for (int d = 1; d <= 31; ++d) {
        const QString t = QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
        for (const QFontMetrics* fm : {&fmDay, &fmSpecial}) {
            const QSize s = fm->size(Qt::TextSingleLine, t);
            dayW = std::max(dayW, s.width());
            dayH = std::max(dayH, s.height());
        }
    }
    const QFontMetrics fmWeek(*m_fonts[1].m_pFont);
    int wkW = 0, wkH = 0;
    for (const char* l : {"S", "M", "T", "W", "F"}) {
        const QSize s = fmWeek.size(Qt::TextSingleLine, QString::fromLatin1(l));
        wkW = std::max(wkW, s.width());
        wkH = std::max(wkH, s.height());
    }
    m_nIndividualDayWidth = std::max(dayW, wkW);
    m_nDaysHeight = dayH;
    m_nDaysOfWeekHeight = wkH;
    const QFontMetrics fmHeader(*m_fonts[0].m_pFont);
    int hdrW = 0, hdrH = 0;
    if (m_nCurrentYear < 0x7FFFFFFF - 10) {
        for (int y = m_nCurrentYear - 10; y <= m_nCurrentYear + 10; ++y) {
            for (const QString& name : m_strMonthNames) {
                const QSize s = fmHeader.size(Qt::TextSingleLine, name + QLatin1Char(' ') + QString::number(y));
                hdrW = std::max(hdrW, s.width());
                hdrH = std::max(hdrH, s.height());
            }
        }
    }
    m_nHeaderHeight = hdrH + 6;
    m_szMonthSize = QSize(std::max({hdrW + 30, 7 * wkW + 60, 7 * dayW + 60}), wkH + hdrH + 6 * (dayH + 2) + 18);
    m_bSizeComputed = true;
    return m_szMonthSize;
}

int CFPSMiniCalendarCtrl::GetButtonStripHeight()
{
    if (!m_bShowTodayButton && !m_bShowNoneButton)
        return 0;
    if (!m_bFontsCreated)
        CreateFonts();
    return QFontMetrics(*m_fonts[1].m_pFont).size(Qt::TextSingleLine, QStringLiteral("Today")).height() + 15;
}

QSize CFPSMiniCalendarCtrl::ContentSize()
{
    const QSize m = ComputeMonthSize();
    const int nBorder = m_b3DBorder ? 6 : 0;
    return QSize(m_nCols * m.width() + nBorder, m_nRows * m.height() + GetButtonStripHeight() + nBorder);
}

void CFPSMiniCalendarCtrl::SizeToContent()
{
    resize(ContentSize());
}

void CFPSMiniCalendarCtrl::AutoSize()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const int nScreen = pScreen ? pScreen->geometry().width() : 1024;
    int nSize = nScreen < 800 ? 9 : nScreen < 1024 ? 10 : nScreen < 1280 ? 12 : 14;
    auto setAll = [&] {
        SetHeaderFont(m_strFontName, nSize, kBtnText);
        SetDaysOfWeekFont(m_strFontName, nSize, kBtnText);
        SetDaysFont(m_strFontName, nSize, kBtnText);
        SetSpecialDaysFont(m_strFontName, nSize, kBtnText);
    };
    setAll();
    QSize total = ContentSize();
    if (m_szMaxSize != QSize(-2, -2)) {
        QSize limit = m_szMaxSize;
        if (m_szMaxSize == QSize(-1, -1) && parentWidget())
            limit = QSize(parentWidget()->width() - x(), parentWidget()->height() - y());
        while ((total.width() > limit.width() || total.height() > limit.height()) && nSize > m_nMinFontSize) {
            --nSize;
            setAll();
            total = ContentSize();
        }
    }
    resize(total);
}

bool CFPSMiniCalendarCtrl::IsSpecialDate(const COleDateTime& day) const
{
    if (!m_pfnSpecialDays)
        return false;
    try {
        return m_pfnSpecialDays(day, m_pSpecialDaysData);
    } catch (...) {
        return false;
    }
}

void CFPSMiniCalendarCtrl::ClearDayCells()
{
    for (MonthCell& c : m_cells)
        for (DayCell& d : c.days)
            d.rect = QRect();
}

void CFPSMiniCalendarCtrl::ScrollBack()
{
    ClearDayCells();
    StepMonth(m_nCurrentMonth, m_nCurrentYear, -m_nRows * m_nCols);
    update();
    Send(FMCN_MONTHCHANGE);
}

void CFPSMiniCalendarCtrl::ScrollForward()
{
    ClearDayCells();
    StepMonth(m_nCurrentMonth, m_nCurrentYear, m_nRows * m_nCols);
    update();
    Send(FMCN_MONTHCHANGE);
}

void CFPSMiniCalendarCtrl::paintEvent(QPaintEvent*)
{
    if (!m_bSizeComputed || !m_bFontsCreated)
        ComputeMonthSize();
    QPainter p(this);
    p.fillRect(rect(), Qc(m_crBackground));
    int nInset = 0;
    if (m_b3DBorder) {
        const QRect r = rect();
        Draw3dRect(p, r, kBtnFace, kBtnText);
        Draw3dRect(p, r.adjusted(1, 1, -1, -1), kWindow, kBtnShadow);
        Draw3dRect(p, r.adjusted(2, 2, -2, -2), kBtnFace, kBtnFace);
        Draw3dRect(p, r.adjusted(3, 3, -3, -3), kBtnShadow, kWindow);
        nInset = 4;
    }
    int nMonth = m_nCurrentMonth, nYear = m_nCurrentYear;
    m_rcLeftArrow = m_rcRightArrow = QRect();
    for (int r = 1; r <= m_nRows; ++r) {
        for (int c = 1; c <= m_nCols; ++c) {
            const size_t nCell = static_cast<size_t>((r - 1) * m_nCols + (c - 1));
            if (nCell >= m_cells.size())
                break;
            MonthCell& cell = m_cells[nCell];
            const int x = nInset + (c - 1) * m_szMonthSize.width();
            int y = nInset + (r - 1) * m_szMonthSize.height();
            y = DrawHeader(p, y, x, r, c, nMonth, nYear, cell);
            y = DrawDaysOfWeek(p, y, x);
            DrawDays(p, y, x, cell, nMonth, nYear);
            StepMonth(nMonth, nYear, 1);
        }
    }
    DrawTodayButton(p, nInset + m_nRows * m_szMonthSize.height());
}

int CFPSMiniCalendarCtrl::DrawHeader(QPainter& p, int y, int x, int nRow, int nCol, int nMonth, int nYear,
                                     MonthCell& cell)
{
    const int W = m_szMonthSize.width();
    const int H = m_nHeaderHeight;
    p.fillRect(QRect(x, y, W - 1, H), Qc(kBtnFace));
    Draw3dRect(p, QRect(x, y, W - 1, H), kWindow, kBtnShadow);
    p.setFont(*m_fonts[0].m_pFont);
    p.setPen(Qc(m_fonts[0].m_cColor));
    p.drawText(R(x + 1, y + 1, x + W - 10, y + H - 2), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
               m_strMonthNames[nMonth - 1] + QLatin1Char(' ') + QString::number(nYear));
    cell.header = R(x + 10, y + 1, x + W - 20, y + H - 2);
    cell.nRow = nRow;
    cell.nCol = nCol;
    if (nRow == 1) {
        const int D = H / 4;
        const int m = y + H / 2;
        p.setPen(Qc(kBtnText));
        if (nCol == 1) {
            for (int j = m - D; j <= m + D; ++j)
                p.drawLine(x + 6, m, x + 6 + D, j);
            m_rcLeftArrow = R(x + 5, m - D - 1, x + D + 7, m + D + 1);
        }
        if (nCol == m_nCols) {
            for (int j = m - D; j <= m + D; ++j)
                p.drawLine(x + W - 10, m, x + W - 10 - D, j);
            m_rcRightArrow = R(x + W - 11 - D, m - D - 1, x + W - 9, m + D + 1);
        }
    }
    return y + H;
}

int CFPSMiniCalendarCtrl::DrawDaysOfWeek(QPainter& p, int y, int x)
{
    const int W = m_szMonthSize.width();
    const int w = m_nIndividualDayWidth;
    const int L = x + W / 2 - (7 * w + 30) / 2;
    static const char* const letters[7] = {"S", "M", "T", "W", "T", "F", "S"};
    p.setFont(*m_fonts[1].m_pFont);
    p.setPen(Qc(m_fonts[1].m_cColor));
    for (int k = 0; k < 7; ++k) {
        const int l = L + k * (w + 5);
        p.drawText(R(l, y + 1, l + w, y + m_nDaysOfWeekHeight + 2),
                   Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine, QString::fromLatin1(letters[k]));
    }
    p.setPen(Qc(kBtnShadow));
    p.drawLine(L, y + m_nDaysOfWeekHeight + 3, x + W / 2 + (7 * w + 30) / 2, y + m_nDaysOfWeekHeight + 3);
    return y + m_nDaysOfWeekHeight + 4;
}

void CFPSMiniCalendarCtrl::DrawDays(QPainter& p, int y, int x, MonthCell& cell, int nMonth, int nYear)
{
    const int W = m_szMonthSize.width();
    const int w = m_nIndividualDayWidth;
    const int h = m_nDaysHeight;
    const int L = x + W / 2 - (7 * w + 30) / 2;
    const COleDateTime today = COleDateTime::GetCurrentTime().DateOnly();
    COleDateTime first;
    first.SetDate(nYear, nMonth, 1);
    const COleDateTime gridStart = first - static_cast<double>(first.GetDayOfWeek() - 1);
    const bool bSel = m_dtSelStart.IsValidValue() && m_dtSelEnd.IsValidValue();
    const double dSelFrom = std::floor(COleDateTime::ToLinear(m_dtSelStart.m_dt));
    const double dSelTo = std::floor(COleDateTime::ToLinear(m_dtSelEnd.m_dt));
    for (DayCell& d : cell.days) {
        d.rect = QRect();
        d.date = COleDateTime();
        d.date.SetStatus(COleDateTime::null);
    }
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 7; ++k) {
            const COleDateTime day = gridStart + static_cast<double>(7 * i + k);
            if (day.GetMonth() != nMonth)
                continue;
            const int u = L + k * (w + 5);
            const int t = y + i * (h + 2);
            const double dDay = std::floor(COleDateTime::ToLinear(day.m_dt));
            COLORREF cText = m_fonts[2].m_cColor;
            if (bSel && dDay >= dSelFrom && dDay <= dSelTo) {
                p.fillRect(QRect(u - 3, t, w + 5, h + 3), Qc(kBtnFace));
                cText = m_crBackground;
            }
            const bool bToday = day == today;
            if (IsSpecialDate(day)) {
                p.setFont(*m_fonts[3].m_pFont);
                p.setPen(Qc(m_crSpecialDay));
                const QRect ellipse = R(u - 3, t, u + w + 2, t + h + 2);
                if (day < today) {
                    p.setBrush(Qt::white);
                } else {
                    p.setBrush(Qc(m_crSpecialDay));
                    cText = RGB(255, 255, 255);
                }
                p.drawEllipse(ellipse);
                p.setBrush(Qt::NoBrush);
            } else {
                p.setFont(*m_fonts[2].m_pFont);
            }
            // Today stands out in a red dark enough to read on the white page; on a filled special
            // day it keeps the white of the others.
            const bool bOnFill = cText == RGB(255, 255, 255);
            p.setPen(bToday && !bOnFill ? QColor(178, 0, 0) : Qc(cText));
            // In bold, so that the thin strokes of a digit reach the full red instead of a pale blur.
            if (bToday) {
                QFont font = p.font();
                font.setBold(true);
                p.setFont(font);
            }
            p.drawText(R(u, t, u + w, t + h), Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
                       QString::number(day.GetDay()));
            if (m_bMarkToday && bToday) {
                p.setPen(QColor(132, 0, 0));
                p.drawRect(QRect(u - 3, t, w + 5, h + 1).adjusted(0, 0, -1, -1));
            }
            DayCell& dc = cell.days[7 * i + k];
            dc.rect = R(u - 3, t, u + w + 2, t + h + 2);
            dc.date = day;
        }
    }
    cell.grid = R(L, y, x + W / 2 + (7 * w + 30) / 2, y + 6 * (h + 2));
}

void CFPSMiniCalendarCtrl::DrawTodayButton(QPainter& p, int y)
{
    m_rcToday = m_rcNone = QRect();
    if (!m_bShowTodayButton && !m_bShowNoneButton)
        return;
    const QFontMetrics fm(*m_fonts[1].m_pFont);
    const QSize text = fm.size(Qt::TextSingleLine, QStringLiteral("Today"));
    const int bw = text.width() + 12;
    const int bh = text.height() + 6;
    int x = (m_bShowTodayButton && m_bShowNoneButton) ? (width() - (2 * bw + 10)) / 2 : width() / 2 - bw / 2;
    auto button = [&](const QString& caption, bool bSunken) {
        const QRect r(x, y, bw, bh);
        p.fillRect(r, Qc(kBtnFace));
        if (bSunken) {
            Draw3dRect(p, r, kBtnText, kBtnFace);
            Draw3dRect(p, QRect(x + 1, y + 1, text.width() + 10, text.height() + 4), kBtnShadow, kWindow);
        } else {
            Draw3dRect(p, r, kBtnFace, kBtnText);
            Draw3dRect(p, r.adjusted(1, 1, -1, -1), kWindow, kBtnShadow);
        }
        p.setFont(*m_fonts[1].m_pFont);
        p.setPen(Qc(m_fonts[1].m_cColor));
        p.drawText(bSunken ? r.translated(2, 2) : r, Qt::AlignCenter | Qt::TextSingleLine, caption);
        x += bw + 10;
        return r;
    };
    if (m_bShowTodayButton)
        m_rcToday = button(QStringLiteral("Today"), m_bTodayDown && m_bTodayHot);
    if (m_bShowNoneButton)
        m_rcNone = button(QStringLiteral("None"), m_bNoneDown && m_bNoneHot);
}

std::optional<COleDateTime> CFPSMiniCalendarCtrl::HitTestDay(const QPoint& pt) const
{
    for (const MonthCell& c : m_cells) {
        if (!c.grid.contains(pt))
            continue;
        for (const DayCell& d : c.days) {
            if (d.rect.isValid() && d.rect.contains(pt))
                return d.date;
        }
    }
    return std::nullopt;
}

int CFPSMiniCalendarCtrl::HitTestHeader(const QPoint& pt) const
{
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i].header.isValid() && m_cells[i].header.contains(pt))
            return static_cast<int>(i);
    }
    return -1;
}

QRect CFPSMiniCalendarCtrl::DayRect(const COleDateTime& day) const
{
    for (const MonthCell& c : m_cells)
        for (const DayCell& d : c.days)
            if (d.rect.isValid() && d.date == day.DateOnly())
                return d.rect;
    return QRect();
}

void CFPSMiniCalendarCtrl::MonthOfCell(int nCell, int& nMonth, int& nYear) const
{
    const MonthCell& c = m_cells[static_cast<size_t>(nCell)];
    nMonth = m_nCurrentMonth;
    nYear = m_nCurrentYear;
    StepMonth(nMonth, nYear, c.nCol + (c.nRow - 1) * m_nCols - 1);
}

void CFPSMiniCalendarCtrl::StartMonthList(int nCell, const QPoint& ptGlobal)
{
    m_nPressedHeader = nCell;
    int nMonth = 0, nYear = 0;
    MonthOfCell(nCell, nMonth, nYear);
    m_pMonthList.reset();
    m_pMonthList = std::make_unique<CFPSMiniCalendarListCtrl>(this, nMonth, nYear);
    m_pMonthList->PlaceAtCursor(ptGlobal);
    m_pMonthList->show();
    m_listTimer.start();
    m_bListOpen = true;
}

void CFPSMiniCalendarCtrl::EndMonthList()
{
    if (m_nPressedHeader >= 0 && m_pMonthList) {
        const MonthCell& c = m_cells[static_cast<size_t>(m_nPressedHeader)];
        int nMonth = m_pMonthList->GetSelMonth(), nYear = m_pMonthList->GetSelYear();
        StepMonth(nMonth, nYear, -(c.nCol + (c.nRow - 1) * m_nCols - 1));
        if (nMonth >= 1 && nMonth <= 12 && nYear >= 100 && nYear <= 9999) {
            m_nCurrentMonth = nMonth;
            m_nCurrentYear = nYear;
        }
        Send(FMCN_MONTHCHANGE);
    }
    m_pMonthList.reset();
    m_listTimer.stop();
    m_bListOpen = false;
    m_nPressedHeader = -1;
}

void CFPSMiniCalendarCtrl::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(e);
    const QPoint pt = e->position().toPoint();
    m_dtAnchor.SetStatus(COleDateTime::invalid);
    setFocus(Qt::MouseFocusReason);
    if (m_rcLeftArrow.isValid() && m_rcLeftArrow.contains(pt)) {
        m_bScrolling = true;
        ScrollBack();
    } else if (m_rcRightArrow.isValid() && m_rcRightArrow.contains(pt)) {
        m_bScrolling = true;
        ScrollForward();
    } else if (m_rcToday.isValid() && m_rcToday.contains(pt)) {
        m_bTodayDown = m_bTodayHot = true;
        update();
    } else if (m_rcNone.isValid() && m_rcNone.contains(pt)) {
        m_bNoneDown = m_bNoneHot = true;
        update();
    } else if (const int nHeader = HitTestHeader(pt); nHeader >= 0) {
        StartMonthList(nHeader, e->globalPosition().toPoint());
    } else if (const auto day = HitTestDay(pt)) {
        if (m_bMultiSelect)
            m_dtAnchor = *day;
        m_dtSelStart = m_dtSelEnd = *day;
        m_bSelecting = true;
        update();
    }
}

void CFPSMiniCalendarCtrl::SelectRangeTo(const COleDateTime& day)
{
    if (!m_bMultiSelect || !m_dtAnchor.IsValidValue()) {
        SelectDate(day);
        return;
    }
    const bool bForward = !(day < m_dtAnchor);
    const COleDateTime from = bForward ? m_dtAnchor : day;
    const COleDateTime to = bForward ? day : m_dtAnchor;
    const int nSpan = static_cast<int>(std::lround(to - from));
    if (m_nMaxSelDays == -1 || nSpan <= m_nMaxSelDays) {
        m_dtSelStart = from;
        m_dtSelEnd = to;
    } else if (bForward) {
        m_dtSelStart = m_dtAnchor;
        m_dtSelEnd = m_dtAnchor + static_cast<double>(m_nMaxSelDays);
    } else {
        m_dtSelStart = m_dtAnchor - static_cast<double>(m_nMaxSelDays);
        m_dtSelEnd = m_dtAnchor;
    }
}

void CFPSMiniCalendarCtrl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (m_bSelecting) {
        if (const auto day = HitTestDay(pt)) {
            SelectRangeTo(*day);
            update();
        }
    } else if (m_bScrolling) {
        if (m_rcLeftArrow.isValid() && m_rcLeftArrow.contains(pt))
            ScrollBack();
        else if (m_rcRightArrow.isValid() && m_rcRightArrow.contains(pt))
            ScrollForward();
    } else if (m_bTodayDown || m_bNoneDown) {
        bool& bHot = m_bTodayDown ? m_bTodayHot : m_bNoneHot;
        const bool bOver = (m_bTodayDown ? m_rcToday : m_rcNone).contains(pt);
        if (bOver != bHot) {
            bHot = bOver;
            update();
        }
    } else if (m_bListOpen && m_pMonthList) {
        m_pMonthList->AutoScroll(e->globalPosition().toPoint());
    }
}

void CFPSMiniCalendarCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(e);
    const QPoint pt = e->position().toPoint();
    if (m_bSelecting) {
        m_bSelecting = false;
        update();
        Send(NM_CLICK);
    } else if (m_bScrolling) {
        m_bScrolling = false;
        update();
        Send(FMCN_MONTHCHANGE);
    } else if (m_bTodayDown) {
        const bool bOver = m_rcToday.contains(pt);
        m_bTodayDown = m_bTodayHot = false;
        if (bOver)
            DoToday();
        update();
    } else if (m_bNoneDown) {
        const bool bOver = m_rcNone.contains(pt);
        m_bNoneDown = m_bNoneHot = false;
        if (bOver)
            DoNone();
        update();
    } else if (m_bListOpen) {
        if (m_pMonthList)
            m_pMonthList->AutoScroll(e->globalPosition().toPoint());
        EndMonthList();
        update();
    }
}

void CFPSMiniCalendarCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (const auto day = HitTestDay(e->position().toPoint())) {
        m_dtSelStart = m_dtSelEnd = *day;
        update();
        Send(NM_DBLCLK);
    }
}

void CFPSMiniCalendarCtrl::keyPressEvent(QKeyEvent* e)
{
    // Keys move the selection a day or a week, Shift extends a range, Page keys turn the page and
    // Enter picks the selected day, as in the mouse path.
    int nDays = 0;
    switch (e->key()) {
    case Qt::Key_Left: nDays = -1; break;
    case Qt::Key_Right: nDays = 1; break;
    case Qt::Key_Up: nDays = -7; break;
    case Qt::Key_Down: nDays = 7; break;
    case Qt::Key_PageUp: ScrollBack(); return;
    case Qt::Key_PageDown: ScrollForward(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: Send(NM_CLICK); return;
    default: QWidget::keyPressEvent(e); return;
    }
    const bool bHaveSel = m_dtSelStart.IsValidValue() && m_dtSelStart.m_dt != 0.0;
    const COleDateTime from = bHaveSel ? (nDays < 0 ? m_dtSelStart : m_dtSelEnd)
                                       : COleDateTime::GetCurrentTime().DateOnly();
    const COleDateTime day = from + static_cast<double>(bHaveSel ? nDays : 0);
    if ((e->modifiers() & Qt::ShiftModifier) && m_bMultiSelect) {
        if (!m_dtAnchor.IsValidValue())
            m_dtAnchor = bHaveSel ? (nDays < 0 ? m_dtSelEnd : m_dtSelStart) : day;
        SelectRangeTo(day);
    } else {
        m_dtAnchor = day;
        SelectDate(day);
    }
    // Keep the selected day on the page.
    int nLastMonth = m_nCurrentMonth, nLastYear = m_nCurrentYear;
    StepMonth(nLastMonth, nLastYear, m_nRows * m_nCols - 1);
    const int nKey = day.GetYear() * 12 + day.GetMonth();
    if (nKey < m_nCurrentYear * 12 + m_nCurrentMonth)
        ScrollBack();
    else if (nKey > nLastYear * 12 + nLastMonth)
        ScrollForward();
    update();
}

void CFPSMiniCalendarCtrl::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
        repaint();
}

void CFPSMiniCalendarCtrl::DoToday()
{
    const COleDateTime today = COleDateTime::GetCurrentTime();
    m_nCurrentMonth = today.GetMonth();
    m_nCurrentYear = today.GetYear();
    SelectDate(today);
    update();
    Send(NM_CLICK);
}

void CFPSMiniCalendarCtrl::DoNone()
{
    const COleDateTime today = COleDateTime::GetCurrentTime();
    m_nCurrentMonth = today.GetMonth();
    m_nCurrentYear = today.GetYear();
    m_dtSelStart.SetStatus(COleDateTime::invalid);
    m_dtSelEnd.SetStatus(COleDateTime::invalid);
    update();
    Send(NM_CLICK);
}

// ---- the month list -------------------------------------------------------------------------------

CFPSMiniCalendarListCtrl::CFPSMiniCalendarListCtrl(CFPSMiniCalendarCtrl* pOwner, int nMonth, int nYear)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), m_pOwner(pOwner)
{
    const COleDateTime today = COleDateTime::GetCurrentTime();
    m_nMiddleMonth = m_nSelMonth = today.GetMonth();
    m_nMiddleYear = m_nSelYear = today.GetYear();
    SetMiddleMonthYear(nMonth, nYear);
    // The calendar keeps the mouse; the list only shows what the pointer picks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void CFPSMiniCalendarListCtrl::SetMiddleMonthYear(int nMonth, int nYear)
{
    if (nMonth >= 1 && nMonth <= 12)
        m_nMiddleMonth = nMonth;
    if (nYear >= 100 && nYear <= 9999)
        m_nMiddleYear = nYear;
}

int CFPSMiniCalendarListCtrl::RowHeight() const
{
    return QFontMetrics(*m_pOwner->DaysFont().m_pFont)
        .size(Qt::TextSingleLine, QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
        .height();
}

void CFPSMiniCalendarListCtrl::PlaceAtCursor(const QPoint& ptGlobal)
{
    if (!m_pOwner->DaysFont().m_pFont)
        m_pOwner->CreateFonts();
    const QFontMetrics fm(*m_pOwner->DaysFont().m_pFont);
    int nWidest = 0;
    for (int m = 1; m <= 12; ++m)
        nWidest = std::max(nWidest,
                           fm.size(Qt::TextSingleLine, m_pOwner->MonthName(m) + QStringLiteral(" 0000")).width());
    const int hw = (nWidest + 20) / 2;
    const int hh = (RowHeight() * 7 + 3) / 2;
    m_ptCursor = ptGlobal;
    setGeometry(ptGlobal.x() - hw, ptGlobal.y() - hh, 2 * hw, 2 * hh);
    ChooseRow();
    repaint();
}

void CFPSMiniCalendarListCtrl::RowMonth(int i, int& nMonth, int& nYear) const
{
    nMonth = m_nMiddleMonth;
    nYear = m_nMiddleYear;
    StepMonth(nMonth, nYear, i - m_nRows / 2);
}

void CFPSMiniCalendarListCtrl::ChooseRow()
{
    const int nRowH = RowHeight();
    const int py = m_ptCursor.y() - geometry().top();
    for (int i = 0; i < m_nRows; ++i) {
        const bool bChosen = (py >= i * nRowH && py <= (i + 1) * nRowH - 1) || (py < 0 && i == 0) ||
                             (py >= height() && i == m_nRows - 1);
        if (bChosen)
            RowMonth(i, m_nSelMonth, m_nSelYear);
    }
}

void CFPSMiniCalendarListCtrl::paintEvent(QPaintEvent*)
{
    ChooseRow();
    QPainter p(this);
    p.setFont(*m_pOwner->DaysFont().m_pFont);
    p.fillRect(rect(), Qc(m_cBackColor));
    const int nRowH = RowHeight();
    const QFontMetrics fm(p.font());
    for (int i = 0; i < m_nRows; ++i) {
        int nMonth = 0, nYear = 0;
        RowMonth(i, nMonth, nYear);
        const QString t = m_pOwner->MonthName(nMonth) + QLatin1Char(' ') + QString::number(nYear);
        const QRect r(10, i * nRowH, fm.horizontalAdvance(t), nRowH);
        const bool bChosen = nMonth == m_nSelMonth && nYear == m_nSelYear;
        if (bChosen)
            p.fillRect(QRect(0, i * nRowH, width(), nRowH), Qc(m_cTextColor));
        p.setPen(Qc(bChosen ? m_cBackColor : m_cTextColor));
        p.drawText(r, Qt::AlignLeft | Qt::TextSingleLine, t);
    }
}

void CFPSMiniCalendarListCtrl::AutoScroll(const QPoint& ptGlobal)
{
    m_ptCursor = ptGlobal;
    const QRect r = geometry();
    const int py = ptGlobal.y();
    if (py < r.top()) {
        const bool bFar = r.top() - py > 15;
        m_nUpFactor += bFar ? 2 : 1;
        m_nDownFactor = 0;
        if (m_nUpFactor > 9) {
            for (int k = 0; k < (bFar ? 2 : 1) && m_nMiddleYear > 100; ++k)
                StepMonth(m_nMiddleMonth, m_nMiddleYear, -1);
            m_nUpFactor = 0;
        }
    } else if (py > r.bottom()) {
        const bool bFar = py - r.bottom() > 15;
        m_nDownFactor += bFar ? 2 : 1;
        m_nUpFactor = 0;
        if (m_nDownFactor > 9) {
            for (int k = 0; k < (bFar ? 2 : 1) && m_nMiddleYear < 9999; ++k)
                StepMonth(m_nMiddleMonth, m_nMiddleYear, 1);
            m_nDownFactor = 0;
        }
    } else {
        m_nUpFactor = m_nDownFactor = 0;
    }
    ChooseRow();
    repaint();
}
