#include "shell/controls/ColorStatic.h"

#include <QMouseEvent>
#include <QPainter>

#include "shell/Log.h"
#include "shell/controls/AccessibleText.h"
#include "shell/controls/ApplicationFont.h"
#include "shell/controls/BitmapDC.h"
#include "shell/controls/ControlTypes.h"

const char* const kFontNotCreatedMessage = "Font could not be created!";

bool IsUsableFontHeight(int nHeight)
{
    return nHeight != 0 && nHeight > -2000 && nHeight < 2000;
}

QString RotateTextByOne(const QString& strText, bool bBackwards)
{
    if (strText.size() < 2)
        return strText;
    if (bBackwards)
        return strText.right(1) + strText.left(strText.size() - 1);
    return strText.mid(1) + strText.left(1);
}

CColorStatic::CColorStatic(QWidget* pParent) : QWidget(pParent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A screen reader reads the text the label paints.
    ctl::SetAccessibleText(this, QAccessible::StaticText,
                           [this](QAccessible::Text t) { return t == QAccessible::Name ? m_strText : QString(); });
}

void CColorStatic::SetText(const QString& strText, bool bShorten)
{
    m_strText = strText;
    m_bShorten = bShorten;
    m_nTextLength = int(strText.size());
    update();
}

QFont CColorStatic::MakeFont() const
{
    return CApplicationFont::MakeFont(m_strFaceName, m_nFontHeight, m_bBold ? 900 : 400, m_bItalic, m_bUnderline,
                                      m_bStrikeOut, m_bAntialiased);
}

QSize CColorStatic::sizeHint() const
{
    QFontMetrics fm(MakeFont());
    return QSize(fm.horizontalAdvance(m_strText) + 4, fm.height() + 2);
}

QString CColorStatic::DisplayText(int nWidth) const
{
    QFontMetrics fm(MakeFont());
    if (!m_bShorten || fm.horizontalAdvance(m_strText) < nWidth || m_strText.size() <= 3)
        return m_strText;
    // The first three characters, "~", and the longest tail of the rest that still fits.
    const QString strHead = m_strText.left(3) + QLatin1Char('~');
    const int nRoom = nWidth - fm.horizontalAdvance(strHead);
    QString strRest = m_strText.mid(3);
    while (!strRest.isEmpty() && fm.horizontalAdvance(strRest) > nRoom)
        strRest.remove(0, 1);
    return strHead + strRest;
}

void CColorStatic::paintEvent(QPaintEvent*)
{
    QPainter window(this);
    CBitmapDC dc(width(), height(), this);
    if (!dc.IsValid())
        return;
    dc.FillSolidRect(rect(), m_bOwnBackground ? m_crBackground : ctl::GetSysColor(ctl::COLOR_BTNFACE));
    if (!IsUsableFontHeight(m_nFontHeight)) {
        PrintMessage("CColorStatic: %s (height %d)\n", kFontNotCreatedMessage, m_nFontHeight);
        dc.BitBlt(window);
        return;
    }
    dc.SelectFont(MakeFont());
    dc.SetTextColor(m_crText);
    dc.SetBkOpaque(false);

    const QString strText = DisplayText(width());
    const QSize size = dc.GetTextExtent(strText);
    const int nFreeW = width() - size.width();
    const int nFreeH = height() - size.height();
    int x = 0;
    if (m_bCenter)
        x = std::max(0, nFreeW / 2);
    else if (m_bRight && nFreeW > 0)
        x = nFreeW;
    const int y = m_bVCenter ? nFreeH / 2 : 0;
    dc.TextOut(x, y, strText);
    dc.BitBlt(window);
}

void CColorStatic::RotateText()
{
    if (m_strText.isEmpty())
        return;
    m_strText = RotateTextByOne(m_strText, m_bRotateBackwards);
    update();
}

void CColorStatic::timerEvent(QTimerEvent*)
{
    RotateText();
}

void CColorStatic::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton && rect().contains(pEvent->position().toPoint()))
        emit clicked();
    QWidget::mouseReleaseEvent(pEvent);
}
