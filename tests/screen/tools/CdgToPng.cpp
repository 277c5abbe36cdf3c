// Writes the CD+G picture of a ".cdg" file at a given time as a PNG, so a person can look at it.
//   cdg_to_png song.cdg 1:23.5 out.png [scale]   time as seconds or m:ss(.frac)
//   cdg_to_png --generate long.cdg                writes the 4-minute test song
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdio>
#include <vector>

#include "screen/CdgStreamBuilder.h"
#include "screen/cdg/TctDecode.h"

namespace {

// Without a colon the whole text is seconds; with one, the minutes are added as 60 seconds each,
// so "1:23.5" gives 60 + 23.5 = 83.5. Seconds above 59 are accepted: "1:90" gives 150. dSeconds
// may be overwritten even when the result is false.
bool ParseTime(const QString& strText, double& dSeconds)
{
    bool bOk = false;
    const int nColon = strText.indexOf(QLatin1Char(':'));
    if (nColon < 0) {
        dSeconds = strText.toDouble(&bOk);
        return bOk && dSeconds >= 0;
    }
    const int nMinutes = strText.left(nColon).toInt(&bOk);
    if (!bOk)
        return false;
    const double dRest = strText.mid(nColon + 1).toDouble(&bOk);
    dSeconds = nMinutes * 60.0 + dRest;
    return bOk && dSeconds >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Tested before the argument count below, because this form has only three arguments and would
    // otherwise get the usage text.
    if (args.size() == 3 && args[1] == QLatin1String("--generate")) {
        const std::vector<uint8_t> bytes = cdgtest::LongSong();
        QFile out(args[2]);
        // A short write counts as a failure just like a file that can't be opened.
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size())) {
            std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(args[2]));
            return 1;
        }
        std::printf("%s: %zu packets\n", qUtf8Printable(args[2]), bytes.size() / 24);
        return 0;
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s song.cdg time out.png [scale]\n       %s --generate out.cdg\n", argv[0],
                     argv[0]);
        return 2;
    }
    double dSeconds = 0;
    if (!ParseTime(args[2], dSeconds)) {
        std::fprintf(stderr, "bad time \"%s\"\n", qUtf8Printable(args[2]));
        return 2;
    }
    // A missing scale means 2. Text that is no number converts to 0 and is raised to 1, and 20 is
    // lowered to 8.
    const int nScale = args.size() > 4 ? qBound(1, args[4].toInt(), 8) : 2;
    CTctDecode decoder;
    decoder.Reset();
    if (!decoder.LoadFile(args[1])) {
        std::fprintf(stderr, "no CD+G graphics in %s\n", qUtf8Printable(args[1]));
        return 1;
    }
    decoder.Rewind();
    // Adding 0.5 rounds to the nearest hundredth instead of cutting off, so 83.5 seconds becomes
    // 8350 even if the product falls slightly short.
    const uint32_t t = CTctDecode::TimeIndexOf(static_cast<int64_t>(dSeconds * 100.0 + 0.5), 0);
    const uint32_t nPlayed = decoder.Decode(t);
    QImage image(CTctDecode::kWidth, CTctDecode::kHeight, QImage::Format_ARGB32);
    decoder.DrawToTexture(&image, false);
    // The fast transformation repeats pixels without blending, which keeps the enlarged picture
    // sharp.
    if (nScale > 1)
        image = image.scaled(image.width() * nScale, image.height() * nScale, Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
    if (!image.save(args[3], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(args[3]));
        return 1;
    }
    std::printf("%s at %.2f s (time index %u): %u records played, %u in the file\n", qUtf8Printable(args[1]), dSeconds,
                t, nPlayed, decoder.RecordCount());
    return 0;
}
