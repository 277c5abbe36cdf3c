/*
 * Keeps one 32-bit image that can be changed both through a QPainter and through the raw pointer
 * m_pBits. The constructor either sets up image, pointer and painter together or leaves m_pBits
 * null, and the drawing and pixel calls test for that and do nothing. Drawing calls work in
 * logical units, pixel calls in image pixels, which differ when the reference device has a pixel
 * ratio other than 1. Pen, colours, font and position are kept as members and applied at each
 * call.
 */
#include "shell/controls/BitmapDC.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>

#include "shell/Log.h"
#include "shell/controls/ControlTypes.h"

namespace {
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
}

CBitmapDC::CBitmapDC(int nWidth, int nHeight, const QPaintDevice* pReference)
    : m_nWidth(std::max(0, nWidth)), m_nHeight(std::max(0, nHeight))
{
    const qreal dRatio = pReference ? pReference->devicePixelRatioF() : 1.0;
    const int nPixW = int(std::ceil(m_nWidth * dRatio));
    const int nPixH = int(std::ceil(m_nHeight * dRatio));
    // The product is taken in 64 bits so that huge sizes cannot overflow before they are compared
    // with the limit of 2^28 pixels.
    if (nPixW <= 0 || nPixH <= 0 || qint64(nPixW) * nPixH > (qint64(1) << 28)) {
        PrintMessage("CBitmapDC: cannot make a %d x %d surface\n", nWidth, nHeight);
        return;
    }
    m_image = QImage(nPixW, nPixH, QImage::Format_RGB32);
    if (m_image.isNull()) {
        PrintMessage("CBitmapDC: out of memory for a %d x %d surface\n", nWidth, nHeight);
        return;
    }
    // Must precede begin(), so that the painter scales logical units to image pixels.
    m_image.setDevicePixelRatio(dRatio);
    m_image.fill(0xFFFFFFFFu);
    m_pBits = reinterpret_cast<std::uint32_t*>(m_image.bits());
    m_painter.begin(&m_image);
    if (pReference) {
        // Text drawn into the surface uses the reference device's font resolution.
        m_font = QFont(m_font, pReference);
    }
    m_painter.setFont(m_font);
}

CBitmapDC::~CBitmapDC()
{
    if (m_painter.isActive())
        m_painter.end();
}

std::uint32_t CBitmapDC::GetPixelRGB(int x, int y) const
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return 0;
    // The pitch is in bytes, the pointer in 32-bit words: at 100 pixels a row the pitch is 400,
    // and (5, 2) is word 2 * 100 + 5 = 205.
    return m_pBits[qsizetype(y) * (GetPitch() / 4) + x] & 0x00FFFFFFu;
}

void CBitmapDC::SetPixelRGB(int x, int y, std::uint32_t rgb)
{
    if (!m_pBits || x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return;
    m_pBits[qsizetype(y) * (GetPitch() / 4) + x] = 0xFF000000u | (rgb & 0x00FFFFFFu);
}

COLORREF CBitmapDC::GetPixel(int x, int y) const
{
    // Tested here as well, because the 0 that GetPixelRGB() gives outside the surface would pass
    // for black.
    if (!m_pBits || x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return CLR_INVALID;
    return ctl::ColorrefFromPixel(GetPixelRGB(x, y));
}

void CBitmapDC::SetPixel(int x, int y, COLORREF cr)
{
    // Swaps red and blue: COLORREF 0x0000FF, pure red, is stored as 0xFF0000.
    SetPixelRGB(x, y, (std::uint32_t(GetRValue(cr)) << 16) | (std::uint32_t(GetGValue(cr)) << 8) | GetBValue(cr));
}

void CBitmapDC::FillSolidRect(const QRect& rc, COLORREF cr)
{
    if (!IsValid())
        return;
    m_painter.fillRect(rc, ctl::ToQColor(cr));
}

void CBitmapDC::FrameRect(const QRect& rc, COLORREF cr)
{
    if (!IsValid() || rc.isEmpty())
        return;
    const QColor c = ctl::ToQColor(cr);
    m_painter.fillRect(QRect(rc.left(), rc.top(), rc.width(), 1), c);
    m_painter.fillRect(QRect(rc.left(), rc.bottom(), rc.width(), 1), c);
    m_painter.fillRect(QRect(rc.left(), rc.top(), 1, rc.height()), c);
    m_painter.fillRect(QRect(rc.right(), rc.top(), 1, rc.height()), c);
}

void CBitmapDC::LineTo(int x, int y)
{
    if (IsValid()) {
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(QPen(ctl::ToQColor(m_crPen), 0));
        // The end point itself is not drawn, as line drawing on the desktop does.
        QPoint ptEnd(x, y);
        QPoint delta = ptEnd - m_ptCurrent;
        int nSteps = std::max(std::abs(delta.x()), std::abs(delta.y()));
        if (nSteps > 0) {
            // Stops one step short along the longer axis: from (0, 0) to (9, 3) there are 9 steps,
            // and the last point (8, 2.67) rounds to (8, 3).
            QPointF ptLast(m_ptCurrent.x() + delta.x() * double(nSteps - 1) / nSteps,
                           m_ptCurrent.y() + delta.y() * double(nSteps - 1) / nSteps);
            m_painter.drawLine(QLineF(m_ptCurrent, ptLast.toPoint()));
        }
        m_painter.restore();
    }
    // The position moves even if nothing was drawn.
    m_ptCurrent = QPoint(x, y);
}

void CBitmapDC::SelectFont(const QFont& font)
{
    // Kept without a valid surface too, since GetTextExtent() measures with m_font alone.
    m_font = font;
    if (IsValid())
        m_painter.setFont(m_font);
}

void CBitmapDC::TextOut(int x, int y, const QString& strText)
{
    if (!IsValid() || strText.isEmpty())
        return;
    QFontMetrics fm(m_font);
    QRect rc(x, y, fm.horizontalAdvance(strText), fm.height());
    if (m_bOpaque)
        m_painter.fillRect(rc, ctl::ToQColor(m_crBk));
    m_painter.setPen(ctl::ToQColor(m_crText));
    // drawText() takes the baseline here, so the ascent is added to the cell's top.
    m_painter.drawText(QPoint(x, y + fm.ascent()), strText);
}

void CBitmapDC::DrawText(const QRect& rc, int nFlags, const QString& strText)
{
    if (!IsValid())
        return;
    // Fills only the area the text takes up, not the whole of rc.
    if (m_bOpaque)
        m_painter.fillRect(m_painter.boundingRect(rc, nFlags, strText), ctl::ToQColor(m_crBk));
    m_painter.setPen(ctl::ToQColor(m_crText));
    m_painter.drawText(rc, nFlags, strText);
}

QSize CBitmapDC::GetTextExtent(const QString& strText) const
{
    QFontMetrics fm(m_font);
    return QSize(fm.horizontalAdvance(strText), fm.height());
}

QImage CBitmapDC::CopyImage() const
{
    // A deep copy: a plain QImage assignment would share the pixels that m_pBits writes.
    return m_image.copy();
}

void CBitmapDC::BitBlt(QPainter& target, int x, int y) const
{
    if (IsValid())
        target.drawImage(QPoint(x, y), m_image);
}
