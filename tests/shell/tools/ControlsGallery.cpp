// Writes one PNG of every dark control in each of its states (normal, hover, pressed, checked,
// disabled, focused), plus the memory bitmap and the application fonts, so a person can look at them.
// Usage: kt_controls_gallery [out.png] [scale]   (scale 2 renders as on a high-density screen)
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "shell/controls/ApplicationFont.h"
#include "shell/controls/BitmapDC.h"
#include "shell/controls/ControlStateKit.h"
#include "shell/controls/ControlTypes.h"

int main(int argc, char** argv)
{
    // Both variables must be set before QApplication is constructed, which reads them then. A
    // platform chosen by the caller is kept; without one the tool runs with no display.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc > 2)
        setenv("QT_SCALE_FACTOR", argv[2], 1);
    QApplication app(argc, argv);
    const QString strOut = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("controls-gallery.png");
    // Set before any sample is made, so controls without a font of their own inherit it.
    QApplication::setFont(CApplicationFont::Get().GetNormalFont());

    using namespace ctltest;
    const auto samples = GallerySamples();
    const auto& states = AllStates();
    const int nNameW = 160, nCellW = 270, nPad = 8, nHeadH = 24;
    int nTotalH = nHeadH;
    // Adds up the same row steps as the drawing loop below, so y ends exactly at nTotalH. Any
    // change to the row height must be made in both places.
    for (const auto& s : samples)
        nTotalH += s.size.height() + nPad;
    // Room for the two sections below the rows: the 70-pixel bitmap, then the font lines, which
    // start 80 down and have their last baseline at 140.
    const int nExtraH = 170;
    const int nTotalW = nNameW + int(states.size()) * nCellW;
    const qreal dRatio = qApp->devicePixelRatio();
    // The image is sized in device pixels. Once its ratio is set, the painter works in logical
    // coordinates, so the layout numbers hold at any scale.
    QImage sheet(QSize(nTotalW, nTotalH + nExtraH) * dRatio, QImage::Format_RGB32);
    sheet.setDevicePixelRatio(dRatio);
    sheet.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    painter.setFont(CApplicationFont::Get().GetNormalFont());
    for (size_t i = 0; i < states.size(); ++i)
        painter.drawText(QRect(nNameW + int(i) * nCellW, 0, nCellW, nHeadH), Qt::AlignCenter, StateName(states[i]));

    int y = nHeadH;
    for (const auto& s : samples) {
        painter.setPen(Qt::white);
        painter.drawText(QRect(4, y, nNameW - 8, s.size.height()), Qt::AlignLeft | Qt::AlignVCenter, s.strName);
        for (size_t i = 0; i < states.size(); ++i) {
            // Each state gets a new widget, so nothing carries over from the state before; the
            // pointer deletes it at the end of the round.
            std::unique_ptr<QWidget> pTop(s.fnMake());
            pTop->resize(s.size);
            // The target belongs to this widget tree and must be looked up again each time. It
            // stays null for samples without fnTarget.
            QWidget* pTarget = s.fnTarget ? s.fnTarget(pTop.get()) : nullptr;
            QImage img = RenderInState(pTop.get(), states[i], pTarget, s.fnCheck, s.bKeepFocus);
            painter.drawImage(QPoint(nNameW + int(i) * nCellW + 8, y), img);
        }
        y += s.size.height() + nPad;
    }

    // The memory bitmap: fills, lines, text and direct pixel writes.
    {
        CBitmapDC dc(250, 70);
        dc.FillSolidRect(0, 0, 250, 70, 0x262525);
        dc.FillSolidRect(4, 4, 40, 20, RGB(255, 0, 0));
        dc.FillSolidRect(48, 4, 40, 20, RGB(0, 255, 0));
        dc.FillSolidRect(92, 4, 40, 20, RGB(0, 0, 255));
        dc.SetPen(0xFFFFFF);
        dc.MoveTo(4, 30);
        dc.LineTo(246, 30);
        dc.SelectFont(CApplicationFont::Get().GetNormalFont());
        dc.SetTextColor(0xFFFFFF);
        dc.SetBkOpaque(false);
        dc.TextOut(4, 34, QStringLiteral("CBitmapDC text"));
        // A red ramp written straight into the buffer: x * 255 / 99 runs from 0 at the left to 255
        // at x = 99. It covers columns 140 to 239 and rows 52 to 67, inside the 250 x 70 surface.
        // The row step is GetPixelWidth, because m_pBits is indexed in image pixels.
        for (int x = 0; x < 100; ++x)
            for (int yy = 0; yy < 16; ++yy)
                dc.m_pBits[(52 + yy) * dc.GetPixelWidth() + 140 + x] = std::uint32_t(x * 255 / 99) << 16;  // 0x00RR0000
        painter.drawText(QRect(4, y, nNameW - 8, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CBitmapDC"));
        dc.BitBlt(painter, nNameW + 8, y);
    }
    // The application fonts and the faces that stand in for the desktop's.
    {
        const auto& af = CApplicationFont::Get();
        // The bitmap is 70 high, so 80 leaves a gap of ten before the font lines.
        int yy = y + 80;
        painter.setPen(Qt::white);
        painter.drawText(QRect(4, yy, nNameW - 8, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("CApplicationFont"));
        painter.setFont(af.GetNormalFont());
        // The family and size printed come from QFontInfo, so the sheet names the font really used
        // and not the one asked for.
        painter.drawText(nNameW + 8, yy + 16,
                         QStringLiteral("Normal: %1 %2px  The quick brown fox jumps over the lazy dog 0123456789")
                             .arg(QFontInfo(af.GetNormalFont()).family())
                             .arg(QFontInfo(af.GetNormalFont()).pixelSize()));
        painter.setFont(af.GetNarrowFont());
        painter.drawText(nNameW + 8, yy + 40,
                         QStringLiteral("Narrow: %1 %2px  The quick brown fox jumps over the lazy dog 0123456789")
                             .arg(QFontInfo(af.GetNarrowFont()).family())
                             .arg(QFontInfo(af.GetNarrowFont()).pixelSize()));
        // The positive 8 is a cell height, not a character size.
        painter.setFont(CApplicationFont::MakeFont(QStringLiteral("MS Sans Serif"), 8));
        painter.drawText(nNameW + 8, yy + 60,
                         QStringLiteral("MS Sans Serif height 8 -> %1")
                             .arg(CApplicationFont::NearestInstalledFace(QStringLiteral("MS Sans Serif"))));
    }
    // Painting must be finished before the image is saved, and the painter would otherwise stay
    // active until main returns.
    painter.end();
    // No format is passed, so Qt picks it from the file name's ending; an unknown ending fails
    // just like a path that can't be written, and the tool then returns 1.
    if (!sheet.save(strOut)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(strOut));
        return 1;
    }
    // The size printed is in device pixels, so scale 2 reports twice the logical width and height.
    std::printf("wrote %s (%dx%d)\n", qPrintable(strOut), sheet.width(), sheet.height());
    return 0;
}
