#pragma once
// The status panel of the main window: six state lamps, a running banner, the play and remaining
// times, the recording and continue states and a blinking mode word. The main frame writes the
// state members and then calls update().
#include <QBasicTimer>
#include <QWidget>

#include "platform/WinTypes.h"

class CPanelStatic : public QWidget {
    Q_OBJECT
public:
    explicit CPanelStatic(QWidget* pParent = nullptr);

    enum { LAMP_SCREEN, LAMP_BACKGROUND, LAMP_FOREGROUND, LAMP_CHANNEL, LAMP_REPEAT, LAMP_SIXTH, LAMP_COUNT };
    static constexpr int kStateRecording = 6;  // GetStateText's index for the recording state
    static constexpr int kBannerTimerId = 1;
    static constexpr int kBannerPeriodMs = 500;
    static const char* const kDefaultBanner;

    void SetWelcomeText(const QString& strText);
    QString GetWelcomeText() const { return m_strBanner; }
    void SetModeText(const QString& strText);
    QString GetModeText() const { return m_strMode; }
    // The state word of a lamp for the remote clients (0-5 the lamps, 6 recording).
    QString GetStateText(int nLamp) const;
    // The label a lamp shows in a state; empty when it shows none.
    static QString LampLabel(int nLamp, int nState);
    // "%d:%02d" of the elapsed time and "-%d:%02d" of the time left (never below 0:00).
    QString ElapsedText() const;
    // The lamps as words a screen reader says ("Screen on, Background picture, ...").
    QString LampsText() const;
    QString RemainingText() const;
    // One banner tick (what the 500 ms timer does).
    void OnBannerTimer();
    bool IsBannerRunning() const { return m_timerBanner.isActive(); }
    QFont MakeFont() const;

    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
    bool m_bAntialiased = false;
    bool m_bOwnBackground = false;
    QString m_strFaceName = QStringLiteral("MS Sans Serif");
    int m_nFontHeight = 8;
    COLORREF m_crText = 0;
    // The colour of what is off or waiting (unlit lamps, the default banner, the mode word's dark
    // blink) and of lit lamp labels.
    COLORREF m_crDim;
    COLORREF m_crLit;
    COLORREF m_crBackground = 0x262525;
    int m_nLamp[LAMP_COUNT] = {0, 0, 0, 0, 0, 0};
    int m_nRecording = 0;  // 0 off, 1 armed, 2 recording
    int m_nPlayMode = 0;   // 0 continue, 1 single
    int m_nElapsed = 0;    // seconds
    int m_nDuration = 0;   // seconds, 0 while unknown
    QString m_strBanner;
    bool m_bBannerSet = false;
    QString m_strMode = QStringLiteral("Stop");
    int m_nTick = 0;
    int m_nBannerLength = 0;
    bool m_bRotateBackwards = false;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QBasicTimer m_timerBanner;
    QString m_strBannerSource;
};
