// The score's two bitmap fonts, made at run time: each symbol is drawn with QPainter into a small
// image and stored as a 1-bit bitmap in the glyph-font layout the surface reads.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>
#include <mutex>

#include "score/ScoreDC.h"

namespace {

constexpr int kFirst = 30;
constexpr int kLast = 255;
constexpr int kBaseline = 42;
constexpr int kCell = 86;

struct Made {
    int nXOffset = 0;
    int nAbove = 0;  // rows above the baseline
    int nAdvance = 0;
    QImage image;  // white background, black ink; empty = no bitmap
};

// A canvas whose row `above` is the baseline's row... drawn in glyph coordinates.
QImage Canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

Made Box()
{
    Made m;
    m.image = Canvas(20, 24);
    QPainter p(&m.image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 19, 23);
    m.nAbove = 24;
    m.nAdvance = 22;
    return m;
}

// Text drawn centred in a w x h canvas.
Made TextGlyph(const QString& s, int pixelSize, int w, int h, int above, int advance, bool bold = true)
{
    Made m;
    m.image = Canvas(w, h);
    QPainter p(&m.image);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, s);
    m.nAbove = above;
    m.nAdvance = advance;
    return m;
}

Made Head(bool filled, bool half)
{
    // 9 x 7 oval centred 41 rows below the pen's y (one row below the baseline), so that a head
    // at a line's step sits on that line.
    Made m;
    m.image = Canvas(10, 8);
    QPainter p(&m.image);
    p.setPen(Qt::black);
    p.setBrush(filled ? QBrush(Qt::black) : Qt::NoBrush);
    p.translate(4.5, 3.5);
    p.rotate(half || filled ? -20 : 0);
    p.drawEllipse(QPointF(0, 0), 4.3, filled || half ? 3.0 : 3.2);
    m.nAbove = 4;
    m.nAdvance = 10;
    return m;
}

Made Cross()
{
    Made m;
    m.image = Canvas(9, 7);
    QPainter p(&m.image);
    p.setPen(Qt::black);
    p.drawLine(0, 0, 8, 6);
    p.drawLine(0, 6, 8, 0);
    m.nAbove = 4;
    m.nAdvance = 10;
    return m;
}

// Flags of a stem: up flags hang from the top of a stem at x + 8, down flags from the bottom at x.
Made Flags(int n, bool up)
{
    Made m;
    m.image = Canvas(8, 6 + 5 * n);
    QPainter p(&m.image);
    p.setPen(QPen(Qt::black, 1.6));
    for (int i = 0; i < n; ++i) {
        const int y = up ? i * 5 : m.image.height() - 1 - i * 5;
        p.drawLine(QPointF(0.5, y), QPointF(6.5, up ? y + 6 : y - 6));
    }
    // up: the stem top lies at y(s) + 40 - stem length; the flag is placed by the caller's offset
    m.nXOffset = up ? 8 : 0;
    // up: the flag's top at the stem's top (pen y + 16); down: its bottom at the stem's end (pen y + 65)
    m.nAbove = up ? 28 : m.image.height() - 26;
    m.nAdvance = 0;
    return m;
}

Made Rest(int kind)
{
    Made m;
    m.nAdvance = 10;
    switch (kind) {
    case 0:  // whole: hangs from the fourth line
    case 1:  // half: sits on the middle line
        m.image = Canvas(9, 4);
        m.image.fill(Qt::black);
        m.nAbove = kind == 0 ? 8 : 5;  // under the fourth line, on the middle line
        return m;
    default: break;
    }
    m.image = Canvas(9, 20);
    QPainter p(&m.image);
    p.setPen(QPen(Qt::black, 1.5));
    if (kind == 2) {
        p.drawLine(2, 0, 6, 5);
        p.drawLine(6, 5, 2, 10);
        p.drawLine(2, 10, 6, 15);
        p.drawLine(6, 15, 3, 19);
    } else {
        const int hooks = kind - 2;
        p.drawLine(7, 0, 3, 19);
        for (int i = 0; i < hooks; ++i) {
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(2.5, 2.5 + i * 5), 1.8, 1.8);
            p.drawLine(QPointF(2.5, 3.5 + i * 5), QPointF(7 - i, 1.5 + i * 5));
        }
    }
    m.nAbove = 11;  // centred on the middle line
    return m;
}

std::map<int, Made> MakeGlyphs()
{
    std::map<int, Made> g;
    for (int c : {30, 31, 58, 127, 158, 159, 173, 174, 175, 234, 235, 236})
        g[c] = Box();
    {
        Made space;
        space.nAdvance = 8;
        g[32] = space;
    }
    // Accidentals: centred on the pen's step like a head (41 rows down).
    g[33] = TextGlyph(QString(QChar(0x266F)), 16, 8, 18, 42 - 32, 9, false);
    g[34] = TextGlyph(QString(QChar(0x266D)), 16, 8, 18, 42 - 30, 9, false);
    g[35] = TextGlyph(QString(QChar(0x266E)), 16, 8, 18, 42 - 32, 9, false);
    for (int d = 0; d < 10; ++d) {
        // time-signature digits: two spaces high, from the top of the row given
        Made m = TextGlyph(QString::number(d), 16, 10, 14, 0, 11);
        m.nAbove = 42 - 34;
        g[48 + d] = m;
        Made s = TextGlyph(QString::number(d), 9, 6, 9, 0, 6, false);
        s.nAbove = 42 - 33;
        g[240 + d] = s;
    }
    {
        Made staff;
        staff.image = Canvas(29, 29);
        for (int line = 0; line < 5; ++line)
            for (int x = 0; x < 29; ++x)
                staff.image.setPixel(x, line * 7, 0xFF000000);
        staff.nAbove = 42 - 13;
        staff.nAdvance = 29;
        g[61] = staff;
    }
    g[65] = Head(false, false);
    g[78] = Cross();
    g[116] = Head(true, false);
    g[124] = Head(false, true);
    for (int n = 1; n <= 4; ++n) {
        g[72 + n] = Flags(n, true);
        g[88 + n] = Flags(n, false);
    }
    for (int r = 0; r < 7; ++r)
        g[97 + r] = Rest(r);
    {
        Made ledger;
        ledger.image = Canvas(13, 1);
        ledger.image.fill(Qt::black);
        ledger.nAbove = 42 - 41;
        ledger.nAdvance = 0;
        g[110] = ledger;
    }
    {
        // a drawn treble clef: a spiral over a long stroke
        Made clef;
        clef.image = Canvas(18, 46);
        QPainter p(&clef.image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(Qt::black, 1.8));
        QPainterPath path;
        path.moveTo(10, 44);
        path.cubicTo(4, 46, 4, 38, 9, 39);
        path.lineTo(8, 4);
        path.cubicTo(14, 0, 16, 10, 6, 18);
        path.cubicTo(0, 24, 2, 34, 9, 34);
        path.cubicTo(16, 34, 16, 24, 9, 25);
        path.cubicTo(5, 26, 6, 30, 8, 30);
        p.drawPath(path);
        clef.nAbove = 42 - 13;
        clef.nAdvance = 20;
        g[128] = clef;
    }
    {
        Made bar;
        bar.image = Canvas(1, 29);
        bar.image.fill(Qt::black);
        bar.nAbove = 42 - 13;
        bar.nAdvance = 1;
        g[187] = bar;
        Made fin;
        fin.image = Canvas(7, 29);
        QPainter p(&fin.image);
        p.fillRect(0, 0, 1, 29, Qt::black);
        p.fillRect(3, 0, 4, 29, Qt::black);
        fin.nAbove = 42 - 13;
        fin.nAdvance = 7;
        g[190] = fin;
    }
    {
        Made dot;
        dot.image = Canvas(3, 3);
        dot.image.fill(Qt::black);
        dot.nAbove = 42 - 40;
        dot.nAdvance = 4;
        g[199] = dot;
    }
    return g;
}

QByteArray BuildGlyphFont()
{
    const std::map<int, Made> glyphs = MakeGlyphs();
    const int count = kLast - kFirst + 1;
    QByteArray out(16 + 10 * count, '\0');
    auto put16 = [&](int off, int v) {
        out[off] = char(v & 0xFF);
        out[off + 1] = char((v >> 8) & 0xFF);
    };
    out[0] = 'L';
    out[1] = 'F';
    put16(2, 0x0100);
    put16(4, 48);
    put16(6, kCell);
    put16(8, kBaseline);
    put16(10, count);
    put16(12, kFirst);
    put16(14, kLast);
    for (int code = kFirst; code <= kLast; ++code) {
        const int rec = 16 + 10 * (code - kFirst);
        auto it = glyphs.find(code);
        if (it == glyphs.end())
            continue;
        const Made& m = it->second;
        const int w = m.image.isNull() ? 0 : m.image.width();
        const int h = m.image.isNull() ? 0 : m.image.height();
        const int offset = int(out.size());
        if (w > 0) {
            const int rowBytes = (w + 7) / 8;
            for (int y = 0; y < h; ++y)
                for (int b = 0; b < rowBytes; ++b) {
                    unsigned char byte = 0;
                    for (int bit = 0; bit < 8; ++bit) {
                        const int x = b * 8 + bit;
                        if (x < w && qGray(m.image.pixel(x, y)) < 128)
                            byte |= 0x80 >> bit;
                    }
                    out.append(char(byte));
                }
        }
        out[rec] = char(offset & 0xFF);
        out[rec + 1] = char((offset >> 8) & 0xFF);
        out[rec + 2] = char((offset >> 16) & 0xFF);
        out[rec + 3] = char((offset >> 24) & 0xFF);
        out[rec + 4] = char(w);
        out[rec + 5] = char(h);
        out[rec + 6] = char(m.nXOffset);
        out[rec + 7] = char(m.nAbove);
        out[rec + 8] = char(m.nAdvance);
        out[rec + 9] = 0;
    }
    return out;
}

QByteArray BuildCharacterFont()
{
    // Codes 0-31 in the shapes of code page 437 (face, heart, notes, arrows...), drawn in 8 x 16.
    static const char16_t shapes[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    QByteArray out(4096, '\0');
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(13);
    f.setStyleStrategy(QFont::NoAntialias);
    for (int c = 1; c < 32; ++c) {
        QImage img(8, 16, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, 8, 16), Qt::AlignCenter, QString(QChar(shapes[c])));
        }
        for (int y = 0; y < 16; ++y) {
            unsigned char byte = 0;
            for (int x = 0; x < 8; ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    byte |= 0x80 >> x;
            out[c * 16 + y] = char(byte);
        }
    }
    // 0xB0 light shade and 0xDB full block, the two the layout names.
    for (int y = 0; y < 16; ++y) {
        out[0xB0 * 16 + y] = char(y % 2 ? 0x44 : 0x11);
        out[0xDB * 16 + y] = char(0xFF);
    }
    return out;
}

}  // namespace

const QByteArray& ScoreGlyphFont()
{
    static std::once_flag once;
    static QByteArray font;
    std::call_once(once, [] { font = BuildGlyphFont(); });
    return font;
}

const QByteArray& ScoreCharacterFont()
{
    static std::once_flag once;
    static QByteArray font;
    std::call_once(once, [] { font = BuildCharacterFont(); });
    return font;
}
