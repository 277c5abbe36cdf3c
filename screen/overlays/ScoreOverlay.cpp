/*
 * Composes the score, ranking and next-singer pictures in one 640 x 480 ARGB surface that
 * UploadToTexture copies into a texture. LoadImage or MakeEmptySurface must come first, since the
 * drawing calls do nothing without a surface. For a score, ShowScore sets the slots and the
 * fanfare; a frame then needs DrawToDC for the background, Animate for the sprites and SetAlpha to
 * become visible, because DrawToDC zeroes the alpha and Animate keeps it. The ranking and
 * next-singer panels overwrite the whole surface and set their own alpha.
 */
#include "screen/overlays/ScoreOverlay.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "screen/d3d/ScreenDevice.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/controls/ApplicationFont.h"

namespace {

constexpr int kDigitCell = 113;
constexpr int kDigitStrip = 1130;
constexpr int kStarStrip = 678;
const QColor kBrush(98, 138, 206);

// Rectangles kept as left, top, right, bottom with right and bottom exclusive.
QRect Ltrb(int l, int t, int r, int b)
{
    // QRect counts its second corner as inside, hence the - 1: Ltrb(40, 20, 600, 460) is 560 wide
    // and 440 high, with right() 599 and bottom() 459.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QFont ArialBold(int nHeight)
{
    return CApplicationFont::MakeFont(QStringLiteral("Arial"), nHeight, 700, false, false, false, true);
}

// Text drawn with a one-pixel black shadow into a clear layer; pixels the text touches become
// opaque when the layer is merged (what the surface's alpha fix after each band does).
class CTextLayer {
public:
    CTextLayer() : m_layer(CScoreOverlay::kWidth, CScoreOverlay::kHeight, QImage::Format_ARGB32) { m_layer.fill(0u); }
    // Text with its cell's top-left corner at (x, y).
    void Text(int x, int y, const QString& strText, const QFont& font, const QColor& color)
    {
        QPainter p(&m_layer);
        p.setFont(font);
        // drawText places the baseline, so the ascent is added to make y the cell's top. The
        // shadow goes first so that the coloured text covers it.
        const int nAscent = QFontMetrics(font).ascent();
        p.setPen(Qt::black);
        p.drawText(x + 1, y + 1 + nAscent, strText);
        p.setPen(color);
        p.drawText(x, y + nAscent, strText);
    }
    static QSize Extent(const QString& strText, const QFont& font)
    {
        const QFontMetrics fm(font);
        return QSize(fm.horizontalAdvance(strText), fm.height());
    }
    // Centred in the rectangle (x left..right, y top..bottom).
    void Centred(int l, int t, int r, int b, const QString& strText, const QFont& font, const QColor& color)
    {
        const QSize sz = Extent(strText, font);
        Text(l + (r - l - sz.width()) / 2, t + (b - t - sz.height()) / 2, strText, font, color);
    }
    // Blends the layer's colours into the surface and makes every touched pixel opaque.
    void MergeInto(QImage& surface)
    {
        for (int y = 0; y < m_layer.height(); ++y) {
            const auto* pSrc = reinterpret_cast<const quint32*>(m_layer.constScanLine(y));
            auto* pDst = reinterpret_cast<quint32*>(surface.scanLine(y));
            for (int x = 0; x < m_layer.width(); ++x) {
                const quint32 s = pSrc[x];
                const quint32 a = s >> 24;
                if (a == 0)
                    continue;
                const quint32 d = pDst[x];
                // Blend with rounding: text 255 at coverage 128 over 98 gives (32640 + 12446 +
                // 127) / 255 = 177. The surface's own alpha takes no part, so even a faint edge
                // pixel ends opaque.
                auto mix = [a](quint32 cs, quint32 cd) { return (cs * a + cd * (255 - a) + 127) / 255; };
                const quint32 r = mix((s >> 16) & 0xFF, (d >> 16) & 0xFF);
                const quint32 g = mix((s >> 8) & 0xFF, (d >> 8) & 0xFF);
                const quint32 bl = mix(s & 0xFF, d & 0xFF);
                pDst[x] = 0xFF000000u | (r << 16) | (g << 8) | bl;
            }
        }
        m_layer.fill(0u);
    }

private:
    QImage m_layer;
};

// Puts the brush colour in every pixel but shows it only in the panel: alpha is 0 outside and 0x50
// inside, the value RaiseBand looks for. Nothing is clipped here, so the panel must lie inside the
// surface.
void FillPanelBackground(QImage& surface, const QRect& panel)
{
    surface.fill(kBrush.rgb() & 0x00FFFFFFu);
    for (int y = panel.top(); y <= panel.bottom(); ++y) {
        auto* p = reinterpret_cast<quint32*>(surface.scanLine(y));
        for (int x = panel.left(); x <= panel.right(); ++x)
            p[x] = (p[x] & 0x00FFFFFFu) | 0x50000000u;
    }
}

void HLine(QImage& s, int x0, int x1, int y)
{
    if (y < 0 || y >= s.height())
        return;
    auto* p = reinterpret_cast<quint32*>(s.scanLine(y));
    for (int x = std::max(0, x0); x < std::min(s.width(), x1); ++x)
        p[x] = 0xFF000000u | (kBrush.rgb() & 0x00FFFFFFu);
}

void VLine(QImage& s, int x, int y0, int y1)
{
    if (x < 0 || x >= s.width())
        return;
    for (int y = std::max(0, y0); y < std::min(s.height(), y1); ++y)
        reinterpret_cast<quint32*>(s.scanLine(y))[x] = 0xFF000000u | (kBrush.rgb() & 0x00FFFFFFu);
}

void Frame(QImage& s, const QRect& r)
{
    HLine(s, r.left(), r.right() + 1, r.top());
    HLine(s, r.left(), r.right() + 1, r.bottom());
    VLine(s, r.left(), r.top(), r.bottom() + 1);
    VLine(s, r.right(), r.top(), r.bottom() + 1);
}

// The band's panel pixels (alpha 0x50) take the new alpha.
void RaiseBand(QImage& s, int y0, int y1, quint32 nAlpha)
{
    // Matching 0x50 exactly leaves lines and text at 0xFF, pixels outside the panel at 0, and
    // bands raised earlier as they are.
    for (int y = std::max(0, y0); y < std::min(s.height(), y1); ++y) {
        auto* p = reinterpret_cast<quint32*>(s.scanLine(y));
        for (int x = 0; x < s.width(); ++x)
            if ((p[x] >> 24) == 0x50)
                p[x] = (p[x] & 0x00FFFFFFu) | (nAlpha << 24);
    }
}

// The score a ranking line begins with, for ordering (text that is no number orders last).
double LineScore(const QString& strLine, bool* pOk)
{
    return strLine.section(QLatin1Char(' '), 0, 0).toDouble(pOk);
}

}  // namespace

CScoreOverlay::CScoreOverlay() : m_fnRand([] { return std::rand(); })
{
    SetBackgroundSlot();
}

// Slot 5 describes the score background, the 640 x 480 area from column 250 of the sprite image.
// DrawToDC copies the same area without reading this slot, so a new layout must change both.
void CScoreOverlay::SetBackgroundSlot()
{
    m_slot[5] = Slot();
    m_slot[5].dest = Ltrb(0, 0, 640, 480);
    m_slot[5].src = Ltrb(250, 0, 890, 480);
}

// A file in the documents folder wins over one beside the program. The second path is returned
// unchecked, so a missing file shows only when the caller opens it.
QString CScoreOverlay::UtilityPath(const QString& strName)
{
    const QString strPath = GetDocumentsAppPath(QStringLiteral("Utility")) + QLatin1Char('/') + strName;
    if (QFileInfo::exists(strPath))
        return strPath;
    return GetExeDirPath(strName);
}

bool CScoreOverlay::LoadImage(int, int, const QString& strName)
{
    const QString strPath = UtilityPath(strName);
    QImage image(strPath);
    if (image.isNull()) {
        PrintMessage("ScoreOverlay: cannot load %s\n", qUtf8Printable(strPath));
        return false;
    }
    // Sprite words are 0x00RRGGBB: the overlay's alpha comes only from SetAlpha and the panels.
    m_pImage = std::make_unique<QImage>(image.convertToFormat(QImage::Format_ARGB32));
    for (int y = 0; y < m_pImage->height(); ++y) {
        auto* p = reinterpret_cast<quint32*>(m_pImage->scanLine(y));
        for (int x = 0; x < m_pImage->width(); ++x)
            p[x] &= 0x00FFFFFFu;
    }
    m_pSurface = std::make_unique<QImage>(kWidth, kHeight, QImage::Format_ARGB32);
    m_pSurface->fill(0u);
    return true;
}

void CScoreOverlay::MakeEmptySurface()
{
    if (m_pSurface)
        return;
    m_pSurface = std::make_unique<QImage>(kWidth, kHeight, QImage::Format_ARGB32);
    m_pSurface->fill(0u);
}

// Files are appended in name order to what m_arrFanfare already holds. The random index stands for
// the last file played, so with two or more files PickFanfareFile's first choice differs from it.
int CScoreOverlay::ScanFanfareFolder()
{
    const QDir fanfare(GetDocumentsAppPath(QStringLiteral("fanfare")));
    for (const QFileInfo& info : fanfare.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString strExt = info.fileName().right(4).toLower();
        if (strExt == QStringLiteral(".avi") || strExt == QStringLiteral(".mp4"))
            m_arrFanfare << info.absoluteFilePath() + QLatin1Char('|') + info.fileName();
    }
    if (!m_arrFanfare.isEmpty())
        m_nFanfareIndex = m_fnRand() % m_arrFanfare.size();
    const QDir utility(GetDocumentsAppPath(QStringLiteral("Utility")));
    for (const QFileInfo& info : utility.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.completeBaseName().toLower() == QStringLiteral("welcomevideo")) {
            m_strWelcomeVideo = info.absoluteFilePath();
            break;
        }
    }
    return static_cast<int>(m_arrFanfare.size());
}

// In folder mode the result is a "path|name" entry; otherwise, or with no files, it is the plain
// path ShowScore stored. Callers must handle both forms.
QString CScoreOverlay::PickFanfareFile()
{
    const int nCount = static_cast<int>(m_arrFanfare.size());
    if (!m_bFanfareFolder || nCount == 0)
        return m_strFanfare;
    int nIndex;
    // One file repeats and two alternate; with a single file the random loop would never find a
    // different index. From three files on it draws until it leaves the last index, so m_fnRand
    // must not be negative or stay on one value.
    if (nCount < 3) {
        nIndex = (m_nFanfareIndex + 1) % nCount;
    } else {
        do
            nIndex = m_fnRand() % nCount;
        while (nIndex == m_nFanfareIndex);
    }
    m_nFanfareIndex = nIndex;
    return m_arrFanfare[nIndex];
}

// Scores of 11 and more roll two digits; lower ones, including the -1 that picks the gong, spin
// five stars. This only prepares the targets: m_bScoring ends false, and Animate draws nothing
// until it is true.
void CScoreOverlay::ShowScore(int nScore)
{
    m_nScore = nScore;
    m_nFrames = 0;
    m_bStars = nScore < 11;
    m_nFrameValue = -1;
    if (!m_bStars) {
        // The units digit settles first, at 4 s, and the tens digit at 6 s: 87 shows its 7 and
        // then its 8.
        const int stopTimes[2] = {600, 400};
        const int values[2] = {nScore / 10, nScore % 10};
        for (int i = 0; i < 2; ++i) {
            m_slot[i] = Slot();
            m_slot[i].stopped = false;
            m_slot[i].value = values[i];
            m_slot[i].stopTime = stopTimes[i];
            m_slot[i].pos = m_fnRand() % kDigitStrip;
        }
        const QString strName = nScore >= 95   ? QStringLiteral("Fanfare1.wmv")
                                : nScore >= 85 ? QStringLiteral("Fanfare2.wmv")
                                               : QStringLiteral("Fanfare3.wmv");
        m_strFanfare = UtilityPath(strName);
    } else {
        for (int i = 0; i < 5; ++i) {
            m_slot[i] = Slot();
            m_slot[i].stopped = false;
            m_slot[i].value = 0;
            m_slot[i].speed = 10;
            m_slot[i].stopTime = 300;
            m_slot[i].pos = (m_fnRand() % 6) * kDigitCell;
        }
        SetBackgroundSlot();
        if (nScore == -1) {
            m_strFanfare = UtilityPath(QStringLiteral("FanfareGong.wmv"));
        } else {
            // Two points make a full star and an odd point a half: 7 gives the values 2, 2, 2, 1,
            // 0, and 10 gives five full stars with no half.
            const int nFull = std::max(0, nScore / 2);
            for (int i = 0; i < nFull && i < 5; ++i)
                m_slot[i].value = 2;
            if (nScore > 0 && nScore % 2 == 1 && nFull < 5)
                m_slot[nFull].value = 1;
            switch (m_fnRand() % 4) {
            case 0: m_strFanfare = UtilityPath(QStringLiteral("Fanfare1-1.wmv")); break;
            case 1: m_strFanfare = UtilityPath(QStringLiteral("Fanfare2-1.wmv")); break;
            default: m_strFanfare = UtilityPath(QStringLiteral("Fanfare3-1.wmv")); break;
            }
        }
    }
    m_bScoring = false;
}

// Nearest-pixel scaling: row 90 of a 180-row digit reads row 90 * 113 / 180 = 56 of its cell.
// Black pixels are skipped and the target's alpha byte is kept, so a sprite shows only where
// SetAlpha supplies alpha.
void CScoreOverlay::TransparentBlit(const QRect& dest, const QRect& src)
{
    if (!m_pSurface || !m_pImage || dest.isEmpty() || src.isEmpty())
        return;
    const int nDw = dest.width(), nDh = dest.height();
    const int nSw = src.width(), nSh = src.height();
    for (int dy = 0; dy < nDh; ++dy) {
        const int y = dest.top() + dy;
        const int sy = src.top() + dy * nSh / nDh;
        // Source rows beyond the image (a score of 100 asks for a cell under the ten digits) are
        // left out rather than read past the picture.
        if (y < 0 || y >= kHeight || sy < 0 || sy >= m_pImage->height())
            continue;
        const auto* pSrc = reinterpret_cast<const quint32*>(m_pImage->constScanLine(sy));
        auto* pDst = reinterpret_cast<quint32*>(m_pSurface->scanLine(y));
        for (int dx = 0; dx < nDw; ++dx) {
            const int x = dest.left() + dx;
            const int sx = src.left() + dx * nSw / nDw;
            if (x < 0 || x >= kWidth || sx < 0 || sx >= m_pImage->width())
                continue;
            const quint32 rgb = pSrc[sx] & 0x00FFFFFFu;
            if (rgb != 0)
                pDst[x] = (pDst[x] & 0xFF000000u) | rgb;
        }
    }
}

// Draws one frame of sprites over what the surface holds. Black sprite pixels write nothing, so
// without a fresh DrawToDC the previous frame would show through.
int CScoreOverlay::Animate(int t)
{
    if (!m_bScoring || m_bFanfareFolder)
        return 0;
    static const int kSpeeds[10] = {20, 25, 30, 35, 40, 45, 50, 50, 50, 50};
    int nMoving = 0;
    if (!m_bStars) {
        m_slot[0].dest = Ltrb(180, 190, 330, 370);
        m_slot[1].dest = Ltrb(330, 190, 480, 370);
        for (int i = 0; i < 2; ++i) {
            Slot& s = m_slot[i];
            if (!s.stopped) {
                ++nMoving;
                // The call that stops a digit still counts it as moving and reads it 20 rows below
                // its cell's top; the next call draws the exact cell. While scoring, a return of 0
                // therefore means the sprites stand at their final places.
                if (s.stopTime < t) {
                    s.stopped = true;
                    s.pos = 0;
                }
                // The roll slows as time runs out: with 250 hundredths left the index is 2, so 30
                // pixels; below 100 it is 20. The distance is per call, so the visible speed
                // follows the call rate.
                const int nStep = std::clamp((s.stopTime - t) / 100, 0, 9);
                s.pos = (s.pos + kSpeeds[nStep]) % kDigitStrip;
                // Value and offset wrap on the 1130-pixel strip: digit 8 at offset 300 reads from
                // 904 + 300 - 1130 = 74.
                const int y = (s.value * kDigitCell + s.pos) % kDigitStrip;
                s.src = Ltrb(1, y, 150, y + kDigitCell);
            } else {
                s.src = Ltrb(1, s.value * kDigitCell, 150, s.value * kDigitCell + kDigitCell);
            }
            TransparentBlit(s.dest, s.src);
        }
    } else {
        for (int k = 0; k < 5; ++k) {
            Slot& s = m_slot[k];
            s.dest = Ltrb(180 + 60 * k, 230, 240 + 60 * k, 343);
            if (!s.stopped) {
                ++nMoving;
                if (s.stopTime < t) {
                    s.stopped = true;
                    s.pos = 0;
                }
                const int y = (s.value * 100 + s.pos) % kStarStrip;
                s.src = Ltrb(150, y + 1, 250, y + 100);
                s.pos = (s.pos + s.speed) % kStarStrip;
            } else {
                // Each value skips two 113-pixel cells, so 0, 1 and 2 land on cells 0, 2 and 4.
                // The + 1 leaves out the cell's first row: value 2 reads rows 453 to 564.
                s.src = Ltrb(150, s.value * 226 + 1, 250, s.value * 226 + kDigitCell);
            }
            TransparentBlit(s.dest, s.src);
        }
    }
    ++m_nFrames;
    return nMoving;
}

int CScoreOverlay::DrawToDC()
{
    if (!m_pSurface)
        return 0;
    m_pSurface->fill(0u);
    if (m_pImage) {
        const int nRows = std::min(kHeight, m_pImage->height());
        // A picture narrower than 890 gives fewer columns, 450 for a width of 700 and none at 250
        // or below; the rest stays 0.
        const int nCols = std::clamp(m_pImage->width() - 250, 0, kWidth);
        for (int y = 0; y < nRows; ++y)
            std::memcpy(m_pSurface->scanLine(y), m_pImage->constScanLine(y) + 250 * 4, static_cast<size_t>(nCols) * 4);
    }
    return 1;
}

// The bits are ORed, so the alpha comes out exact only over 0, as DrawToDC leaves it: 0x80
// followed by 0x40 gives 0xC0. A rectangle wholly outside changes nothing and still returns 1.
int CScoreOverlay::SetAlpha(const QRect* pRect, int nAlpha)
{
    if (!m_pSurface)
        return 0;
    const QRect all(0, 0, kWidth, kHeight);
    const QRect r = pRect ? pRect->intersected(all) : all;
    const quint32 nBits = static_cast<quint32>(nAlpha & 0xFF) << 24;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* p = reinterpret_cast<quint32*>(m_pSurface->scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            p[x] |= nBits;
    }
    return 1;
}

int CScoreOverlay::UploadToTexture(CScreenTexture* pTexture) const
{
    if (!pTexture || !pTexture->IsValid() || !m_pSurface)
        return 0;
    if (pTexture->Width() != kWidth || pTexture->Height() != kHeight || pTexture->Format() != D3DFMT_A8R8G8B8)
        return 0;
    int nPitch = 0;
    uint8_t* pBits = pTexture->Lock(&nPitch);
    if (!pBits)
        return 0;
    // Copied row by row because the texture's pitch may exceed the 2560 bytes of a surface row.
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(pBits + static_cast<size_t>(y) * nPitch, m_pSurface->constScanLine(y), kWidth * 4);
    pTexture->Unlock();
    return 1;
}

// The title takes the panel's first 40 pixels and ten rows of 40 follow, from 60 to 460. Lines
// beyond the ten best are not shown, while row numbers appear even without an entry.
int CScoreOverlay::DrawRanking(const QStringList& arrLines)
{
    if (!m_pSurface)
        return 0;
    QImage& s = *m_pSurface;
    const QRect panel = Ltrb(40, 20, 600, 460);
    FillPanelBackground(s, panel);
    Frame(s, panel);
    VLine(s, 100, 60, 460);
    VLine(s, 520, 60, 460);
    for (int k = 0; k <= 10; ++k)
        HLine(s, 40, 600, 20 + 40 * k);
    RaiseBand(s, 20, 60, 0x74);

    CTextLayer text;
    text.Centred(40, 20, 600, 60, QStringLiteral("Ranking Top 10"), ArialBold(34), QColor(0, 255, 128));
    text.MergeInto(s);

    // Highest score first. Scores compare as numbers, so 85.0 comes before 9.5; equal scores keep
    // the descending text order of their lines.
    struct Entry {
        QString strText;
        int nIndex;
        double dScore;
        bool bNumber;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < arrLines.size(); ++i) {
        bool bOk = false;
        const double d = LineScore(arrLines[i], &bOk);
        // The suffix carries the line's index through the sort, 0 being the newest. It also orders
        // identical lines, as text: "|3" comes before "|0". Drawing cuts it at the last bar, so a
        // bar within the name survives.
        entries.push_back({arrLines[i] + QStringLiteral("|%1").arg(i), i, d, bOk});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.bNumber != b.bNumber)
            return a.bNumber;
        if (a.bNumber && a.dScore != b.dScore)
            return a.dScore > b.dScore;
        return a.strText.compare(b.strText) > 0;
    });

    for (int r = 0; r < 10; ++r) {
        const int nTop = 60 + 40 * r, nBottom = nTop + 40;
        const bool bEntry = r < static_cast<int>(entries.size());
        const bool bNewest = bEntry && entries[r].nIndex == 0;
        const QFont font = ArialBold(bNewest ? 36 : 32);
        const QColor yellow(255, 255, 0);
        text.Centred(40, nTop, 100, nBottom, QString::number(r + 1), font, yellow);
        if (bEntry) {
            const QString strLine = entries[r].strText.left(entries[r].strText.lastIndexOf(QLatin1Char('|')));
            const qsizetype nSpace = strLine.indexOf(QLatin1Char(' '));
            const QString strScore = nSpace < 0 ? strLine : strLine.left(nSpace);
            QString strName = nSpace < 0 ? QString() : strLine.mid(nSpace + 1);
            // Each pass shortens the name by one character and ends it in two dots: "Karaoke"
            // becomes "Kara..", then "Kar..". 415 is the distance from the name's start at 105 to
            // the score column at 520. Two characters are the shortest result.
            while (strName.size() > 2 && CTextLayer::Extent(strName, font).width() > 415) {
                strName.chop(1);
                strName = strName.left(strName.size() - 2) + QStringLiteral("..");
            }
            const int nNameTop = nTop + (40 - CTextLayer::Extent(strName, font).height()) / 2;
            text.Text(105, nNameTop, strName, font, bNewest ? yellow : QColor(Qt::white));
            text.Centred(520, nTop, 600, nBottom, strScore, font, bNewest ? QColor(Qt::white) : QColor(0, 255, 255));
        }
        text.MergeInto(s);
        // Text and rules are opaque by now, so only the row's bare panel changes. No row is raised
        // when the newest line is not among the ten best.
        if (bNewest)
            RaiseBand(s, nTop, nBottom, 0xD6);
    }
    return 1;
}

int CScoreOverlay::DrawNextSinger(const QStringList& arrItems, int n)
{
    if (!m_pSurface)
        return 0;
    n = std::clamp(n, 1, 7);
    QImage& s = *m_pSurface;
    // The panel is 60 * (n + 1) pixels high and centred: n = 3 gives 120 to 360, and n = 7 the
    // full 0 to 480.
    const int nTop = (7 - n) * 30, nBottom = kHeight - (7 - n) * 30;
    const QRect panel = Ltrb(40, nTop, 600, nBottom);
    FillPanelBackground(s, panel);
    Frame(s, panel);
    VLine(s, 80, nTop + 60, nBottom);
    for (int k = 1; k <= n; ++k)
        HLine(s, 40, 600, nTop + 60 * k);
    RaiseBand(s, nTop, nTop + 60, 0x74);

    CTextLayer text;
    text.Centred(40, nTop, 600, nTop + 60, QStringLiteral("Next Singer....."), ArialBold(48), Qt::white);
    text.MergeInto(s);

    const QFont font32 = ArialBold(32);
    const QFont font28 = ArialBold(28);
    for (int i = 0; i < n && i < arrItems.size(); ++i) {
        const QStringList fields = arrItems[i].split(QLatin1Char('|'));
        // value() gives an empty string for a missing field, so a short item draws blanks instead
        // of failing.
        const QString strTitle = fields.value(1), strArtist = fields.value(2), strSinger = fields.value(3);
        const int T = nTop + 60 * (i + 1);
        text.Centred(40, T, 80, T + 60, QStringLiteral("%1.").arg(i + 1), font32, Qt::white);
        text.Text(85, T, strSinger, font32, QColor(255, 255, 0));
        const int nAfter = 85 + CTextLayer::Extent(strSinger, font32).width();
        text.Text(nAfter, T, QStringLiteral(": %1").arg(strTitle), font32, Qt::white);
        // The artist sits at the row's bottom right, ending at x 595, five pixels short of the
        // panel's edge.
        const QSize sz = CTextLayer::Extent(strArtist, font28);
        text.Text(595 - sz.width(), T + 60 - sz.height(), strArtist, font28, Qt::white);
        text.MergeInto(s);
    }
    return 1;
}
