// Draws the pictures a fresh install needs into the folder given: "ScoreNum.bmp" (the score overlay's
// sprite sheet: a strip of ten digits, empty, half and full stars, and the 640x480 gong picture) and
// "ScreenBG.bmp" (the karaoke screen's default background). Shapes only, so no font is needed.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kSheetWidth = 890;
constexpr int kSheetHeight = 1130;
constexpr int kCell = 113;

// The seven segments of a digit (a top, b top right, c bottom right, d bottom, e bottom left,
// f top left, g middle) in a 100x160 box.
void DrawDigit(QPainter& p, const QRectF& box, int nDigit)
{
    static const char* const kSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                              "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    const double w = box.width(), h = box.height(), t = w * 0.18;
    const double x = box.left(), y = box.top();
    auto seg = [&](char c) {
        switch (c) {
        case 'a': return QRectF(x + t, y, w - 2 * t, t);
        case 'b': return QRectF(x + w - t, y + t, t, h / 2 - 1.5 * t);
        case 'c': return QRectF(x + w - t, y + h / 2 + t / 2, t, h / 2 - 1.5 * t);
        case 'd': return QRectF(x + t, y + h - t, w - 2 * t, t);
        case 'e': return QRectF(x, y + h / 2 + t / 2, t, h / 2 - 1.5 * t);
        case 'f': return QRectF(x, y + t, t, h / 2 - 1.5 * t);
        default: return QRectF(x + t, y + h / 2 - t / 2, w - 2 * t, t);
        }
    };
    for (const char* s = kSegments[nDigit]; *s; ++s)
        p.drawRoundedRect(seg(*s), t / 3, t / 3);
}

QPainterPath StarPath(const QPointF& centre, double r)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = i % 2 ? r * 0.45 : r;
        const QPointF pt(centre.x() + rr * std::cos(a), centre.y() + rr * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

bool MakeScoreSheet(const QString& strPath)
{
    // Black is the overlay's transparent colour.
    QImage sheet(kSheetWidth, kSheetHeight, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gold(0, 0, 0, kCell);
    gold.setColorAt(0, QColor(255, 236, 140));
    gold.setColorAt(1, QColor(230, 150, 20));
    gold.setSpread(QGradient::RepeatSpread);
    p.setPen(QPen(QColor(120, 60, 0), 3));
    p.setBrush(gold);
    for (int d = 0; d < 10; ++d)
        DrawDigit(p, QRectF(40, d * kCell + 8, 70, kCell - 16), d);
    // Stars: empty, half and full, each in the upper cell of its 226-pixel row.
    for (int v = 0; v < 3; ++v) {
        const QPainterPath star = StarPath(QPointF(200, v * 226 + 1 + kCell / 2.0), 45);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 220, 60), 4));
        p.drawPath(star);
        if (v > 0) {
            p.save();
            if (v == 1)
                p.setClipRect(QRectF(150, v * 226, 50, kCell));
            p.fillPath(star, QColor(255, 210, 40));
            p.restore();
        }
    }
    // The gong: a bronze disc on a dark stage.
    const QRectF stage(250, 0, 640, 480);
    QLinearGradient back(stage.topLeft(), stage.bottomLeft());
    back.setColorAt(0, QColor(60, 10, 20));
    back.setColorAt(1, QColor(20, 4, 10));
    p.fillRect(stage, back);
    QRadialGradient bronze(QPointF(570, 220), 190, QPointF(520, 170));
    bronze.setColorAt(0, QColor(255, 230, 150));
    bronze.setColorAt(0.6, QColor(200, 130, 40));
    bronze.setColorAt(1, QColor(110, 60, 10));
    p.setPen(QPen(QColor(80, 40, 5), 6));
    p.setBrush(bronze);
    p.drawEllipse(QPointF(570, 220), 180, 180);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 70, 15), 3));
    for (int r = 40; r < 180; r += 35)
        p.drawEllipse(QPointF(570, 220), r, r);
    p.setPen(QPen(QColor(90, 50, 20), 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(400, 450), QPointF(740, 450));
    p.drawLine(QPointF(430, 450), QPointF(470, 60));
    p.drawLine(QPointF(710, 450), QPointF(670, 60));
    p.end();
    return sheet.save(strPath, "BMP");
}

bool MakeBackground(const QString& strPath)
{
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(16, 24, 72));
    sky.setColorAt(1, QColor(70, 20, 90));
    p.fillRect(image.rect(), sky);
    // Soft stage lights.
    const QPointF lights[] = {{140, 120}, {400, 80}, {660, 140}, {260, 420}, {560, 460}};
    for (const QPointF& c : lights) {
        QRadialGradient glow(c, 220);
        glow.setColorAt(0, QColor(255, 255, 255, 60));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(image.rect(), glow);
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        const double x = std::fmod(i * 197.0, 800.0), y = std::fmod(i * 131.0, 600.0);
        p.setBrush(QColor(255, 255, 255, 40 + (i * 37) % 80));
        p.drawEllipse(QPointF(x, y), 2 + i % 4, 2 + i % 4);
    }
    p.end();
    return image.save(strPath, "BMP");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString strFolder = QString::fromLocal8Bit(argv[1]);
    if (!MakeScoreSheet(strFolder + QStringLiteral("/ScoreNum.bmp")) ||
        !MakeBackground(strFolder + QStringLiteral("/ScreenBG.bmp"))) {
        std::fprintf(stderr, "%s: cannot write the pictures into %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
