#pragma once
// A single-line edit in which a date is typed as free text ("next friday", "tomorrow", a numeric
// date) and shown back in a fixed format, with an arrow button that drops down a month calendar.
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <memory>

#include "controls/MiniCalendarCtrl.h"

class CFPSDateTimeCtrl;

class CFPSDateTimeButtonCtrl : public QToolButton {
    Q_OBJECT
public:
    CFPSDateTimeButtonCtrl(CFPSDateTimeCtrl* pOwner, QWidget* pParent);
    static constexpr int kControlId = 9191;

private:
    CFPSDateTimeCtrl* m_pOwner;
};

class CFPSDateTimePopupCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCalendarId = 32999;

    CFPSDateTimePopupCtrl(CFPSDateTimeCtrl* pOwner, const COleDateTime& date, DWORD dwCalendarStyle,
                          CFPSMiniCalendarCtrl::SpecialDaysFn fnSpecialDays);
    CFPSMiniCalendarCtrl& Calendar() { return *m_pCalendar; }
    const COleDateTime& Date() const { return m_date; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void OnCalendarNotify(int nCode);

    CFPSMiniCalendarCtrl* m_pCalendar = nullptr;  // child, owned by the popup
    COleDateTime m_date;
    CFPSDateTimeCtrl* m_pOwner;
};

class CFPSDateTimeCtrl : public QLineEdit {
    Q_OBJECT
public:
    explicit CFPSDateTimeCtrl(QWidget* pParent = nullptr);
    ~CFPSDateTimeCtrl() override;

    virtual QString GetFormat() const { return m_strFormat; }
    virtual void SetFormat(const QString& strFormat) { m_strFormat = strFormat; }
    virtual int GetParseFlags() const { return m_nParseFlags; }
    virtual void SetParseFlags(int n) { m_nParseFlags = n; }
    virtual COleDateTimeEx GetDate() const;
    virtual void SetDate(const COleDateTime& date);
    virtual void SetShowButton(bool bShow);
    virtual void SetCalendarStyle(DWORD dwStyle) { m_dwCalendarStyle = dwStyle; }
    virtual void SetSpecialDaysCallback(CFPSMiniCalendarCtrl::SpecialDaysFn fn) { m_fnSpecialDays = std::move(fn); }

    // The typed text shown in the output format, or unchanged when it is no date.
    QString ReformatText(const QString& strText) const;
    void DropDown();
    void CloseDropDown();
    void PositionButton();
    CFPSDateTimeButtonCtrl* Button() const { return m_pButton; }
    CFPSDateTimePopupCtrl* Popup() const { return m_pPopup.get(); }

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void OnTextChanged();
    COleDateTimeEx MakeParser() const;

    QString m_strFormat;
    bool m_bUpdating = false;
    int m_nParseFlags = 0;
    int m_nHourMode = 0;
    int m_nPmThreshold = 7;
    DWORD m_dwCalendarStyle = FMC_TODAYBUTTON | FMC_NONEBUTTON;
    CFPSMiniCalendarCtrl::SpecialDaysFn m_fnSpecialDays;
    bool m_bShowButton = false;
    QPointer<CFPSDateTimeButtonCtrl> m_pButton;
    std::unique_ptr<CFPSDateTimePopupCtrl> m_pPopup;
};
