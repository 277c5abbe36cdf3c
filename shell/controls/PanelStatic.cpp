/*
 * Paints a status panel of three rows: lamps, a scrolling banner, and a line with times and modes.
 * The state sits in members that paintEvent reads to draw a complete off-screen picture before
 * copying it to the window. One timer, started by SetWelcomeText, drives both the banner's
 * rotation and the blinking of the mode text. The same state is also turned into words for screen
 * readers through the text helpers.
 */
#include "shell/controls/PanelStatic.h"

#include <QPainter>
#include <QTimerEvent>

#include "shell/Log.h"
#include "shell/controls/AccessibleText.h"
#include "shell/controls/ApplicationFont.h"
#include "shell/controls/BitmapDC.h"
#include "shell/controls/ColorStatic.h"
#include "shell/controls/ControlTypes.h"

const char* const CPanelStatic::kDefaultBanner = "WELCOME TO ZEMO SING ALONG";

CPanelStatic::CPanelStatic(QWidget* pParent)
    : QWidget(pParent), m_crDim(ctl::GetSysColor(ctl::COLOR_GRAYTEXT)), m_crLit(ctl::GetSysColor(ctl::COLOR_BTNFACE))
{
    // Qt no longer clears the background, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_strBanner = QString::fromLatin1(kDefaultBanner);
    // A screen reader gets the title as the name and the bottom row as the value, as painted.
    ctl::SetAccessibleText(this, QAccessible::StatusBar, [this](QAccessible::Text t) {
        switch (t) {
        case QAccessible::Name:
            // Uses the source text rather than m_strBanner, which carries padding and is rotated a
            // step on each tick.
            return (m_bBannerSet ? m_strBannerSource : QString::fromLatin1(kDefaultBanner)).simplified();
        case QAccessible::Value:
        case QAccessible::Description: {
            QStringList parts{ElapsedText()};
            // The word is spoken for state 2, the one painted in the bright text colour; other
            // nonzero states are painted grey.
            if (m_nRecording == 2)
                parts << QStringLiteral("Rec");
            parts << (m_nPlayMode ? QStringLiteral("Single") : QStringLiteral("Continue")) << m_strMode
                  << RemainingText();
            // The value goes on with the lamps, which have no words of their own to read.
            return t == QAccessible::Value ? parts.join(u' ') + QStringLiteral(", ") + LampsText() : parts.join(u' ');
        }
        default: return QString();
        }
    });
}

QSize CPanelStatic::sizeHint() const
{
    return QSize(240, 60);
}

QFont CPanelStatic::MakeFont() const
{
    return CApplicationFont::MakeFont(m_strFaceName, m_nFontHeight, m_bBold ? 900 : 400, m_bItalic, m_bUnderline,
                                      m_bStrikeOut, m_bAntialiased);
}

QString CPanelStatic::LampLabel(int nLamp, int nState)
{
    // Rows with fewer than five labels are filled up with null pointers, which the test below
    // turns into an empty string: lamp 1 has four labels, so its state 4 yields no text. The row
    // order must match the lamp indexes.
    static const char* const kLabels[LAMP_COUNT][5] = {
        {"SCR", "SCR"}, {"BG", "PIC", "VID", "WEC"}, {"FG", "FG"}, {"ST", "L", "R", "ON", "OFF"}, {"RPT", "ONE", "ALL"},
        {"R", "R"},
    };
    if (nLamp < 0 || nLamp >= LAMP_COUNT || nState < 0 || nState >= 5 || !kLabels[nLamp][nState])
        return QString();
    return QString::fromLatin1(kLabels[nLamp][nState]);
}

QString CPanelStatic::GetStateText(int nLamp) const
{
    auto onOff = [](int n) { return QString::fromLatin1(n ? "on" : "off"); };
    switch (nLamp) {
    case LAMP_SCREEN: return onOff(m_nLamp[LAMP_SCREEN]);
    case LAMP_BACKGROUND:
        switch (m_nLamp[LAMP_BACKGROUND]) {
        case 1: return QStringLiteral("picture");
        case 2: return QStringLiteral("video");
        case 3: return QStringLiteral("webcam");
        default: return QStringLiteral("off");
        }
    case LAMP_FOREGROUND: return onOff(m_nLamp[LAMP_FOREGROUND]);
    case LAMP_CHANNEL:
        switch (m_nLamp[LAMP_CHANNEL]) {
        case 1: return QStringLiteral("left");
        case 2: return QStringLiteral("right");
        case 3: return QStringLiteral("track1");
        case 4: return QStringLiteral("track2");
        default: return QStringLiteral("stereo");
        }
    case LAMP_REPEAT:
        switch (m_nLamp[LAMP_REPEAT]) {
        case 1: return QStringLiteral("one");
        case 2: return QStringLiteral("all");
        default: return QStringLiteral("off");
        }
    case LAMP_SIXTH: return onOff(m_nLamp[LAMP_SIXTH]);
    // Not one of the lamps: an extra index for the recording state, where any nonzero value reads
    // as "on".
    case kStateRecording: return onOff(m_nRecording);
    default: return QString();
    }
}

QString CPanelStatic::LampsText() const
{
    // Paired by index with GetStateText, so a lamp that is added or moved needs the same change
    // here and in the label table.
    static const char* const kNames[LAMP_COUNT] = {"Screen", "Background", "Foreground", "Vocal", "Repeat", "Random"};
    QStringList parts;
    for (int i = 0; i < LAMP_COUNT; ++i)
        parts << QString::fromLatin1(kNames[i]) + u' ' + GetStateText(i);
    parts << QStringLiteral("Record ") + GetStateText(kStateRecording);
    return parts.join(QStringLiteral(", "));
}

QString CPanelStatic::ElapsedText() const
{
    // Minutes are not split into hours: 125 gives "2:05" and 3725 gives "62:05". Negative
    // positions show as "0:00".
    const int n = std::max(0, m_nElapsed);
    return QString::asprintf("%d:%02d", n / 60, n % 60);
}

QString CPanelStatic::RemainingText() const
{
    // Past the end (a late position report) the time left stays at 0:00 instead of going negative.
    const int n = std::max(0, m_nDuration - m_nElapsed);
    return QString::asprintf("-%d:%02d", n / 60, n % 60);
}

void CPanelStatic::SetModeText(const QString& strText)
{
    m_strMode = strText.isEmpty() ? QStringLiteral("Stop") : strText;
    update();
}

void CPanelStatic::SetWelcomeText(const QString& strText)
{
    // The timer is stopped while the text is rebuilt and restarted below, so the new banner gets a
    // full first period.
    m_timerBanner.stop();
    // Kept without padding, so that a resize can lay the banner out again from it; empty stands
    // for the default banner.
    m_strBannerSource = strText;
    m_bBannerSet = !strText.isEmpty();
    m_strBanner = m_bBannerSet ? strText : QString::fromLatin1(kDefaultBanner);

    // Pad the banner to the client width, then add a gap of blanks so the text runs in from the right.
    QFontMetrics fm(MakeFont());
    // Example with blanks 4 pixels wide, a 240 pixel client and a 100 pixel text: 35 blanks pad it
    // to 240, the full gap is 60 blanks, and 60 - (35 + 3) = 22 more are added. The text is then
    // followed by 57 blanks, three short of a client width.
    const int nClient = width();
    int nAppended = 0;
    while (fm.horizontalAdvance(m_strBanner) < nClient) {
        m_strBanner += QLatin1Char(' ');
        ++nAppended;
    }
    QString strGap;
    while (fm.horizontalAdvance(strGap) < nClient)
        strGap += QLatin1Char(' ');
    // For a short text the padding already makes up nearly the whole gap; a remainder below 3, or
    // a negative one, adds nothing.
    const int nGap = int(strGap.size()) - (nAppended + 3);
    if (nGap >= 3)
        m_strBanner += strGap.left(nGap);

    m_timerBanner.start(kBannerPeriodMs, this);
    m_nBannerLength = int(m_strBanner.size());
    m_bRotateBackwards = false;
    update();
}

void CPanelStatic::resizeEvent(QResizeEvent* pEvent)
{
    // The banner's padding depends on the width: lay it out again for the new size.
    QWidget::resizeEvent(pEvent);
    // Until SetWelcomeText has started the timer, there is no padded layout to renew.
    if (m_timerBanner.isActive())
        SetWelcomeText(m_strBannerSource);
}

void CPanelStatic::OnBannerTimer()
{
    // The text is a ring: the rotation changes the order of its characters, not their number, so
    // the blanks appended in SetWelcomeText travel along as the gap.
    m_strBanner = RotateTextByOne(m_strBanner, m_bRotateBackwards);
    // Also the clock for the blinking mode text in paintEvent, which therefore stands still while
    // the timer is stopped.
    ++m_nTick;
    update();
}

void CPanelStatic::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == m_timerBanner.timerId())
        OnBannerTimer();
    else
        QWidget::timerEvent(pEvent);
}

void CPanelStatic::paintEvent(QPaintEvent*)
{
    QPainter window(this);
    const int w = width();
    const int h = height();
    // All drawing goes to this bitmap, and the window changes in a single copy at the end, which
    // avoids flicker.
    CBitmapDC dc(w, h, this);
    if (!dc.IsValid())
        return;
    dc.FillSolidRect(rect(), m_bOwnBackground ? m_crBackground : ctl::GetSysColor(ctl::COLOR_BTNFACE));
    if (!IsUsableFontHeight(m_nFontHeight)) {
        PrintMessage("CPanelStatic: %s (height %d)\n", kFontNotCreatedMessage, m_nFontHeight);
        // The filled background is still copied, since nothing else would paint this opaque
        // widget.
        dc.BitBlt(window);
        return;
    }
    dc.SelectFont(MakeFont());
    dc.SetBkOpaque(false);
    const COLORREF crGrey = m_crDim;
    const COLORREF crLit = m_crLit;

    // Lamps: their labels in a font as tall as the boxes, so that a label stays inside its outline.
    const int nBox = h / 3 - 3;
    if (nBox > 0 && nBox < m_nFontHeight)
        dc.SelectFont(CApplicationFont::MakeFont(m_strFaceName, nBox, m_bBold ? 900 : 400, m_bItalic, m_bUnderline,
                                                 m_bStrikeOut, m_bAntialiased));
    for (int i = 0; i < LAMP_COUNT; ++i) {
        // Multiplying before dividing spreads the rounding over the boxes. The extra -1 is there
        // because QRect includes its bottom-right point: at width 240 box 1 runs from x 42 to 77.
        QRect rcBox(QPoint(i * w / 6 + 2, 1), QPoint((i + 1) * w / 6 - 2 - 1, h / 3 - 2 - 1));
        dc.FrameRect(rcBox, crGrey);
        const QString strLabel = LampLabel(i, m_nLamp[i]);
        if (strLabel.isEmpty())
            continue;
        dc.SetTextColor(m_nLamp[i] != 0 ? crLit : crGrey);
        dc.DrawText(rcBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, strLabel);
    }

    // Back to the full-size font, as the lamps may have selected a smaller one.
    dc.SelectFont(MakeFont());

    // Banner.
    dc.SetTextColor(m_bBannerSet ? m_crText : crGrey);
    // Rows are h / 3 high, measured from the bottom, so leftover pixels fall to the top row: at
    // height 62 the banner starts at 22 and the bottom row at 42.
    dc.TextOut(2, h - 2 * (h / 3), m_strBanner);

    // Bottom row.
    const int y = h - h / 3;
    const COLORREF crTime = m_nDuration > 0 ? m_crText : m_crDim;
    // x moves along behind each piece of text, so the play mode shifts right when "Rec" is shown.
    // The remaining time is placed from the right edge and the mode text from the middle,
    // independent of x.
    int x = 2;
    const QString strElapsed = ElapsedText();
    dc.SetTextColor(crTime);
    dc.TextOut(x, y, strElapsed);
    x += dc.GetTextExtent(strElapsed).width();
    if (m_nRecording != 0) {
        x += 12;
        dc.SetTextColor(m_nRecording == 2 ? m_crText : crGrey);
        dc.TextOut(x, y, QStringLiteral("Rec"));
        x += dc.GetTextExtent(QStringLiteral("Rec")).width();
    }
    x += 22;
    dc.SetTextColor(m_crText);
    dc.TextOut(x, y, m_nPlayMode ? QStringLiteral("Single") : QStringLiteral("Continue"));

    const QString strRemaining = RemainingText();
    dc.SetTextColor(crTime);
    dc.TextOut(w - 2 - dc.GetTextExtent(strRemaining).width(), y, strRemaining);

    // Blinks in a cycle of four ticks: grey for ticks 0 and 1, bright for 2 and 3.
    dc.SetTextColor((m_nTick % 4 == 2 || m_nTick % 4 == 3) ? m_crText : crGrey);
    dc.TextOut(w / 2 + 20, y, m_strMode);

    dc.BitBlt(window);
}
