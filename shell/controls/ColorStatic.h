#pragma once
// A label with its own font, colours and alignment that can shorten a long text (a path) with "~" and
// run its text round on a timer the owner starts (startTimer on the label).
#include <QWidget>

#include "platform/WinTypes.h"

class CColorStatic : public QWidget {
    Q_OBJECT
public:
    explicit CColorStatic(QWidget* pParent = nullptr);

    void SetText(const QString& strText, bool bShorten = false);
    QString GetText() const { return m_strText; }
    // The text as it is drawn into a client of nWidth pixels (shortened when that is asked and needed).
    QString DisplayText(int nWidth) const;
    // The font the label draws with.
    QFont MakeFont() const;

    bool m_bBold = false;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
    bool m_bAntialiased = false;
    bool m_bOwnBackground = false;
    bool m_bCenter = false;
    bool m_bRight = false;
    bool m_bVCenter = false;
    bool m_bShorten = false;
    QString m_strText;
    QString m_strFaceName = QStringLiteral("MS Sans Serif");
    COLORREF m_crText = 0xFFFFFF;
    COLORREF m_crBackground = 0x262525;
    int m_nFontHeight = 8;
    int m_nTextLength = 0;
    bool m_bRotateBackwards = false;

    QSize sizeHint() const override;

    // Moves the text round by one character (what each timer tick does).
    void RotateText();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
};

// One step of the running text: the first character to the end, or the last to the front.
QString RotateTextByOne(const QString& strText, bool bBackwards);
// Fonts the labels cannot use (a zero or absurd size) are refused with this message.
extern const char* const kFontNotCreatedMessage;
bool IsUsableFontHeight(int nHeight);
