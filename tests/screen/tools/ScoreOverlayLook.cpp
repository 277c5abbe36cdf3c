// Writes the after-song overlay pictures as PNG files to look at: a score in digits, one in stars,
// the ranking table and the next-singer panel, over a simple generated sprite image (or the real
// "ScoreNum.bmp" when the Utility folder has one).
//   kt_score_overlay_look <output folder> [score]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "screen/overlays/ScoreOverlay.h"
#include "shell/Paths.h"

namespace {

// Uses the sheet layout the overlay expects: ten digit cells and six star cells of 113 rows each,
// with the 640x480 background from x 250.
void MakeSprites(const QString& strPath)
{
    QImage image(890, 1130, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"), 60, QFont::Bold);
    p.setFont(font);
    for (int d = 0; d < 10; ++d) {
        p.setPen(QColor(255, 200 - d * 10, 40));
        p.drawText(QRect(1, d * 113, 149, 113), Qt::AlignCenter, QString::number(d));
    }
    // Stopped stars show cells 0, 2 and 4 for empty, half and full, so only those get a mark. The
    // odd cells stay blank and appear only while the stars roll.
    const char* stars[6] = {"o", "", "*", "", "@", ""};
    for (int c = 0; c < 6; ++c) {
        p.setPen(QColor(255, 230, 0));
        p.drawText(QRect(150, c * 113, 100, 113), Qt::AlignCenter, QString::fromLatin1(stars[c]));
    }
    QLinearGradient g(250, 0, 890, 480);
    g.setColorAt(0, QColor(20, 30, 90));
    g.setColorAt(1, QColor(90, 20, 60));
    p.fillRect(250, 0, 640, 480, g);
    p.end();
    image.save(strPath, "BMP");
}

// Needs an overlay whose image has loaded, since Surface() is null before that.
bool Save(const CScoreOverlay& o, const QString& strPath)
{
    const bool bOk = o.Surface()->save(strPath);
    std::printf("%s %s\n", bOk ? "wrote" : "could not write", qPrintable(strPath));
    return bOk;
}

}  // namespace

int main(int argc, char** argv)
{
    // Drawing text with QPainter needs a running GUI application, so this comes before any sprite
    // is made.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [score]\n", argv[0]);
        return 2;
    }
    const QString strOut = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(strOut);
    const int nScore = argc > 2 ? std::atoi(argv[2]) : 87;

    CScoreOverlay overlay;
    // LoadImage gets only a file name, so a generated sheet must be copied into the Utility folder
    // before the second try can find it.
    if (!overlay.LoadImage(640, 480, QStringLiteral("ScoreNum.bmp"))) {
        const QString strSprites = strOut + QStringLiteral("/ScoreNum.bmp");
        MakeSprites(strSprites);
        QDir().mkpath(GetDocumentsAppPath(QStringLiteral("Utility")));
        // QFile::copy never overwrites, so an unreadable sheet already there has to be removed
        // first.
        QFile::remove(GetDocumentsAppPath(QStringLiteral("Utility")) + QStringLiteral("/ScoreNum.bmp"));
        QFile::copy(strSprites, GetDocumentsAppPath(QStringLiteral("Utility")) + QStringLiteral("/ScoreNum.bmp"));
        if (!overlay.LoadImage(640, 480, QStringLiteral("ScoreNum.bmp"))) {
            std::fprintf(stderr, "no sprite image\n");
            return 1;
        }
    }
    bool bOk = true;
    // 87, the default, shows digits, and 7 shows three full stars, a half one and an empty one.
    for (int nShown : {nScore, 7}) {
        overlay.ShowScore(nShown);
        overlay.m_bScoring = true;
        // Running to 800 passes the last digit stop at 600, so the saved picture is at rest.
        // DrawToDC comes first in each step to clear away the sprites of the previous frame.
        for (int t = 0; t < 800; t += 4) {
            overlay.DrawToDC();
            overlay.Animate(t);
        }
        // Drawing leaves alpha at 0; ORing in 255 makes the whole score picture opaque. The two
        // tables below keep their own alphas.
        overlay.SetAlpha(nullptr, 255);
        // &= keeps an earlier failure while the remaining pictures are still written.
        bOk &= Save(overlay, strOut + QStringLiteral("/score-%1.png").arg(nShown));
    }
    // The first line is the newest result and the one highlighted, although 95.0 ranks above it.
    overlay.DrawRanking({QStringLiteral("88.5 Newest Singer"), QStringLiteral("95.0 Alice"), QStringLiteral("9.5 Bob"),
                         QStringLiteral("72.0 A singer with a very long name that does not fit the column at all")});
    bOk &= Save(overlay, strOut + QStringLiteral("/ranking.png"));
    overlay.DrawNextSinger({QStringLiteral("000123|My Way|Frank Sinatra|Ann|Album"),
                            QStringLiteral("004567|Imagine|John Lennon|Bert|Album")},
                           5);
    bOk &= Save(overlay, strOut + QStringLiteral("/next-singers.png"));
    return bOk ? 0 : 1;
}
