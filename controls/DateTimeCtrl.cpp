/*
 * Rewrites free-typed dates in a fixed format and lets the user pick one from a drop-down
 * calendar. Typed text goes through ReformatText when focus leaves the edit; text set while it has
 * no focus takes the same path from a queued call, and m_bUpdating keeps those rewrites from
 * starting another. The arrow button calls DropDown, which opens a popup on the parsed date, and a
 * click in its calendar comes back through OnCalendarNotify to SetDate and CloseDropDown.
 */
#include "controls/DateTimeCtrl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace {

// The 7 x 4 black downward triangle on light grey of the arrow button.
QIcon ArrowIcon()
{
    QPixmap pm(7, 4);
    pm.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&pm);
    p.setPen(Qt::black);
    // Each row loses a pixel at both ends: row 0 spans x 0 to 6, row 3 only x 3.
    for (int row = 0; row < 4; ++row)
        p.drawLine(row, row, 6 - row, row);
    return QIcon(pm);
}

}  // namespace

CFPSDateTimeButtonCtrl::CFPSDateTimeButtonCtrl(CFPSDateTimeCtrl* pOwner, QWidget* pParent)
    : QToolButton(pParent), m_pOwner(pOwner)
{
    setIcon(ArrowIcon());
    setIconSize(QSize(7, 4));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] { m_pOwner->DropDown(); });
}

CFPSDateTimeCtrl::CFPSDateTimeCtrl(QWidget* pParent) : QLineEdit(pParent), m_strFormat(GetLocaleShortDateFormat())
{
    connect(this, &QLineEdit::textChanged, this, &CFPSDateTimeCtrl::OnTextChanged);
}

CFPSDateTimeCtrl::~CFPSDateTimeCtrl()
{
    m_pPopup.reset();
    // The button is a child of the edit's parent, so it would outlive the edit and keep a dangling
    // m_pOwner. The QPointer is null if the parent has already deleted it.
    delete m_pButton.data();
}

COleDateTimeEx CFPSDateTimeCtrl::MakeParser() const
{
    COleDateTimeEx t;
    // Values out of range fall back to mode 0 and threshold 7 instead of reaching the parser.
    t.nHourMode = (m_nHourMode >= 0 && m_nHourMode <= 3) ? m_nHourMode : 0;
    t.nPmThreshold = (m_nPmThreshold >= 1 && m_nPmThreshold <= 11) ? m_nPmThreshold : 7;
    return t;
}

COleDateTimeEx CFPSDateTimeCtrl::GetDate() const
{
    COleDateTimeEx t = MakeParser();
    t.ParseDateTime(text(), static_cast<DWORD>(m_nParseFlags));
    return t;
}

void CFPSDateTimeCtrl::SetDate(const COleDateTime& date)
{
    setText(date.IsValidValue() ? date.Format(m_strFormat) : QString());
}

void CFPSDateTimeCtrl::SetShowButton(bool bShow)
{
    m_bShowButton = bShow;
    // Without a parent only the flag is kept, since the button has to be the edit's sibling to sit
    // beside it.
    if (bShow && !m_pButton && parentWidget()) {
        m_pButton = new CFPSDateTimeButtonCtrl(this, parentWidget());
        m_pButton->setObjectName(QStringLiteral("dateButton%1").arg(CFPSDateTimeButtonCtrl::kControlId));
        m_pButton->show();
        PositionButton();
    } else if (!bShow && m_pButton) {
        delete m_pButton.data();
    }
}

QString CFPSDateTimeCtrl::ReformatText(const QString& strText) const
{
    COleDateTimeEx t = MakeParser();
    if (!t.ParseDateTime(strText, static_cast<DWORD>(m_nParseFlags)) || !t.IsValid())
        return strText;
    return t.Format(m_strFormat);
}

void CFPSDateTimeCtrl::focusOutEvent(QFocusEvent* e)
{
    m_bUpdating = true;
    // The text changes before the base handler runs, so slots on its editingFinished signal read
    // the reformatted date.
    setText(ReformatText(text()));
    m_bUpdating = false;
    QLineEdit::focusOutEvent(e);
}

void CFPSDateTimeCtrl::OnTextChanged()
{
    // Text being typed is left alone until focusOutEvent.
    if (m_bUpdating || hasFocus())
        return;
    // Set the new text outside this change notice, as a posted message would.
    const QString strNew = ReformatText(text());
    QTimer::singleShot(0, this, [this, strNew] {
        m_bUpdating = true;
        setText(strNew);
        m_bUpdating = false;
    });
}

void CFPSDateTimeCtrl::moveEvent(QMoveEvent* e)
{
    QLineEdit::moveEvent(e);
    if (m_bShowButton)
        PositionButton();
}

void CFPSDateTimeCtrl::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    if (m_bShowButton)
        PositionButton();
}

void CFPSDateTimeCtrl::PositionButton()
{
    if (!m_pButton || !parentWidget())
        return;
    const QRect r = geometry();  // in the parent's client coordinates
    // QRect::right() is the last column inside: if it is 109, the button covers columns 111 to 126
    // and leaves 110 as a gap.
    m_pButton->setGeometry(QRect(QPoint(r.right() + 2, r.top() + 1), QPoint(r.right() + 17, r.bottom() - 1)));
}

void CFPSDateTimeCtrl::DropDown()
{
    CloseDropDown();
    const QPoint br = mapToGlobal(rect().bottomRight() + QPoint(1, 1));
    m_pPopup = std::make_unique<CFPSDateTimePopupCtrl>(this, GetDate(), m_dwCalendarStyle, m_fnSpecialDays);
    // Right edge in line with the arrow button's, top on the edit's bottom.
    m_pPopup->move(br.x() + 18 - m_pPopup->width(), br.y());
    m_pPopup->show();
    update();
}

void CFPSDateTimeCtrl::CloseDropDown()
{
    if (!m_pPopup)
        return;
    // The popup may be the one asking to close: let it finish its handler first.
    CFPSDateTimePopupCtrl* p = m_pPopup.release();
    // release() has already cleared m_pPopup, so hideEvent sees that Popup() is not this popup and
    // queues no second close.
    p->hide();
    p->deleteLater();
}

CFPSDateTimePopupCtrl::CFPSDateTimePopupCtrl(CFPSDateTimeCtrl* pOwner, const COleDateTime& date, DWORD dwCalendarStyle,
                                             CFPSMiniCalendarCtrl::SpecialDaysFn fnSpecialDays)
    : QWidget(pOwner, Qt::Popup | Qt::FramelessWindowHint), m_date(date), m_pOwner(pOwner)
{
    m_pCalendar = new CFPSMiniCalendarCtrl(this, dwCalendarStyle, kCalendarId);
    m_pCalendar->m_szMaxSize = QSize(-2, -2);
    m_pCalendar->SelectDate(date);
    // Text that is no date opens the calendar on the current month.
    const COleDateTime shown = date.IsValidValue() ? date : COleDateTime::GetCurrentTime();
    if (shown.GetMonth() >= 1 && shown.GetYear() >= 100 && shown.GetYear() <= 9999) {
        m_pCalendar->m_nCurrentMonth = shown.GetMonth();
        m_pCalendar->m_nCurrentYear = shown.GetYear();
    }
    m_pCalendar->m_pfnSpecialDays = std::move(fnSpecialDays);
    m_pCalendar->m_pSpecialDaysData = 0;
    m_pCalendar->m_nRows = m_pCalendar->m_nCols = 1;
    m_pCalendar->AllocateMonthCells();
    m_pCalendar->m_bAutoSize = 1;
    m_pCalendar->AutoSize();
    const QSize size = m_pCalendar->ContentSize();
    m_pCalendar->setGeometry(QRect(QPoint(0, 0), size));
    resize(size);
    // Connected last, so notifications sent while the calendar is being set up do not reach the
    // edit.
    connect(m_pCalendar, &CFPSMiniCalendarCtrl::notify, this, &CFPSDateTimePopupCtrl::OnCalendarNotify);
}

void CFPSDateTimePopupCtrl::OnCalendarNotify(int nCode)
{
    if (nCode != NM_CLICK)
        return;
    // A multiple selection has no single date; the invalid value makes SetDate clear the text.
    if (m_pCalendar->m_bMultiSelect) {
        m_date = COleDateTime();
        m_date.SetStatus(COleDateTime::invalid);
    } else {
        m_date = m_pCalendar->m_dtSelStart;
    }
    if (m_pOwner) {
        m_pOwner->SetDate(m_date);
        m_pOwner->CloseDropDown();
    }
}

void CFPSDateTimePopupCtrl::keyPressEvent(QKeyEvent* e)
{
    // Escape closes without calling SetDate, so the text stays as it was.
    if (e->key() == Qt::Key_Escape && m_pOwner) {
        m_pOwner->CloseDropDown();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CFPSDateTimePopupCtrl::hideEvent(QHideEvent* e)
{
    // A click outside closes a Qt popup by hiding it; the edit forgets it then.
    QWidget::hideEvent(e);
    // A match means the hide did not come from CloseDropDown, so m_pPopup still has to be let go.
    if (m_pOwner && m_pOwner->Popup() == this)
        QTimer::singleShot(0, m_pOwner, [owner = m_pOwner] { owner->CloseDropDown(); });
}
