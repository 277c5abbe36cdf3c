#include "shell/controls/ApplicationFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kDefaultCellHeight = 16;  // what a height of 0 gives on a 96 dpi desktop
constexpr int kNarrowAverageWidth = 6;
constexpr int kSmallestSansSerifCell = 13;

bool HasFamily(const QString& strFamily)
{
    return QFontDatabase::families().contains(strFamily, Qt::CaseInsensitive);
}

void SqueezeToAverageWidth(QFont& font, int nAverageWidth)
{
    QFont plain = font;
    plain.setStretch(QFont::Unstretched);
    double dAverage = QFontMetricsF(plain).averageCharWidth();
    if (dAverage > 0) {
        int nStretch = int(std::lround(100.0 * nAverageWidth / dAverage));
        font.setStretch(std::clamp(nStretch, 50, 200));
    }
}

}  // namespace

CApplicationFont::CApplicationFont()
{
    CreateFonts();
}

CApplicationFont& CApplicationFont::Get()
{
    static CApplicationFont theFont;
    return theFont;
}

QString CApplicationFont::NearestInstalledFace(const QString& strWindowsFace)
{
    static const struct {
        const char* szWindows;
        const char* szLinux;
    } kFaces[] = {
        {"Segoe UI", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},
        {"MS Shell Dlg 2", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Arial Narrow", "Liberation Sans Narrow"},
        {"Verdana", "DejaVu Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Consolas", "DejaVu Sans Mono"},
    };
    QString strFace = strWindowsFace;
    for (const auto& f : kFaces) {
        if (strWindowsFace.compare(QLatin1String(f.szWindows), Qt::CaseInsensitive) == 0) {
            strFace = QString::fromLatin1(f.szLinux);
            break;
        }
    }
    if (HasFamily(strFace))
        return strFace;
    if (HasFamily(strWindowsFace))
        return strWindowsFace;
    return QStringLiteral("DejaVu Sans");
}

QFont CApplicationFont::MakeFont(const QString& strFaceName, int nHeight, int nWeight, bool bItalic, bool bUnderline,
                                 bool bStrikeOut, bool bAntialiased)
{
    QFont font(NearestInstalledFace(strFaceName));
    int nCell = nHeight == 0 ? kDefaultCellHeight : nHeight;
    // "MS Sans Serif" is a bitmap face on the desktop: a smaller cell than its smallest size (13
    // pixels) gets that size, so texts asked at height 8 stay readable as they are there.
    if (nCell > 0 && nCell < kSmallestSansSerifCell &&
        strFaceName.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        nCell = kSmallestSansSerifCell;
    if (nCell < 0) {
        font.setPixelSize(std::max(1, -nCell));
    } else {
        // A positive height is the whole cell; find the em size whose ascent + descent fills it.
        QFont probe = font;
        probe.setPixelSize(100);
        QFontMetricsF fm(probe);
        double dCell = fm.ascent() + fm.descent();
        int nPixels = dCell > 0 ? int(std::lround(nCell * 100.0 / dCell)) : nCell;
        font.setPixelSize(std::max(1, nPixels));
    }
    // Weights as CreateFont takes them: 400 normal, 700 bold, 900 heavy.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(nWeight, 100, 900)));
    font.setItalic(bItalic);
    font.setUnderline(bUnderline);
    font.setStrikeOut(bStrikeOut);
    font.setStyleStrategy(bAntialiased ? QFont::PreferAntialias : QFont::PreferDefault);
    return font;
}

void CApplicationFont::CreateFonts()
{
    // Start from the desktop's general font (the stand-in for the status-bar font of the
    // non-client metrics), then apply the program's face and height.
    QFont base = QApplication::font();
    int nHeight = m_nHeightOverride != 0 ? m_nHeightOverride : -std::max(1, QFontInfo(base).pixelSize());
    // The program makes its fonts 2 pixels larger than asked, away from zero.
    nHeight = nHeight < 0 ? nHeight - 2 : nHeight + 2;
    m_nNormalHeight = nHeight;
    m_fontNormal = MakeFont(m_strFaceName, nHeight, base.weight() >= QFont::Bold ? 700 : 400);
    m_fontNormal.setStyleHint(QFont::SansSerif);

    if (m_nWidthOverride != 0)
        SqueezeToAverageWidth(m_fontNormal, std::abs(m_nWidthOverride));

    // The narrow font: the same face squeezed to an average character width of 6 pixels.
    m_nNarrowWidth = kNarrowAverageWidth;
    m_fontNarrow = m_fontNormal;
    SqueezeToAverageWidth(m_fontNarrow, m_nNarrowWidth);
}
