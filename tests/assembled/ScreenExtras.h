#pragma once
// Fixtures and readers for the karaoke screen's road tests and the screen-shot tool: small pictures
// and tone songs, the screen's back buffer and the share of a colour in it.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>

#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "screen/d3d/DrawScreen.h"

namespace assembled {

inline const QRgb kBackgroundColour = qRgb(32, 64, 192);
inline const QRgb kScoreColour = qRgb(0, 192, 64);
inline const QRgb kAdvertColour = qRgb(200, 40, 40);

inline bool WriteSolidPicture(const QString& strPath, int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(strPath);
}

// The score sprites: white digits and stars on black (the sprites' transparent colour), the score
// background at x 250..889 in one colour.
inline bool WriteScoreSprites(const QString& strPath, QRgb background)
{
    QImage image(890, 1130, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.fillRect(250, 0, 640, 480, QColor(background));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(90);
    p.setFont(font);
    p.setPen(Qt::white);
    for (int d = 0; d < 10; ++d)
        p.drawText(QRect(1, d * 113, 149, 113), Qt::AlignCenter, QString::number(d));
    for (int s = 0; s < 6; ++s)
        p.fillRect(160, s * 113 + 20, 70 * s / 5 + 10, 70, Qt::yellow);
    p.end();
    return image.save(strPath, "BMP");
}

// A 16-bit stereo tone of the given length (peaks of nAmplitude).
inline bool WriteToneWav(const QString& strPath, double dSeconds, int nAmplitude = 8000)
{
    const int nRate = 44100;
    const auto nFrames = static_cast<uint32_t>(dSeconds * nRate);
    QByteArray data;
    data.reserve(static_cast<int>(nFrames * 4));
    for (uint32_t i = 0; i < nFrames; ++i) {
        const auto v = static_cast<int16_t>(nAmplitude * std::sin(2 * M_PI * 440.0 * i / nRate));
        for (int c = 0; c < 2; ++c) {
            data.append(static_cast<char>(v & 0xFF));
            data.append(static_cast<char>((v >> 8) & 0xFF));
        }
    }
    auto le32 = [](uint32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    auto le16 = [](uint16_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
    QByteArray wav = "RIFF" + le32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + le32(16) + le16(1) +
                     le16(2) + le32(nRate) + le32(nRate * 4) + le16(4) + le16(16) + "data" +
                     le32(static_cast<uint32_t>(data.size())) + data;
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

// An advert text list (UTF-16 with its byte-order mark) of "index|path|seconds|check|schedule" rows.
inline bool WriteAdvertList(const QString& strPath, const QStringList& arrRows)
{
    QString text = QStringLiteral(
        ";header : Advertisement, format(|) : index,filefullname,interval,check,Priority \r\n");
    for (const QString& row : arrRows)
        text += row + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The karaoke screen's last finished frame (its system-memory copy of the back buffer).
inline QImage ScreenImage(const CMainFrame* pFrame)
{
    const CDrawScreen* pScreen = pFrame ? pFrame->GetDrawScreen() : nullptr;
    const CScreenSurface* pCopy = pScreen ? pScreen->GetCopySurface() : nullptr;
    return pCopy && pCopy->IsValid() ? pCopy->Image().copy() : QImage();
}

// The share of pixels within a small distance of the colour.
inline double ShareOfColour(const QImage& image, QRgb colour, int nTolerance = 24)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return 0;
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    qint64 nMatch = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (std::abs(qRed(p[x]) - qRed(colour)) <= nTolerance &&
                std::abs(qGreen(p[x]) - qGreen(colour)) <= nTolerance &&
                std::abs(qBlue(p[x]) - qBlue(colour)) <= nTolerance)
                ++nMatch;
    }
    return static_cast<double>(nMatch) / (static_cast<double>(img.width()) * img.height());
}

// The share of pixels that differ between two pictures of one size (by more than nTolerance in a channel).
inline double ShareChanged(const QImage& a, const QImage& b, int nTolerance = 0)
{
    if (a.size() != b.size() || a.isNull())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 n = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(r));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            n += std::abs(qRed(p[c]) - qRed(q[c])) > nTolerance || std::abs(qGreen(p[c]) - qGreen(q[c])) > nTolerance ||
                         std::abs(qBlue(p[c]) - qBlue(q[c])) > nTolerance
                     ? 1
                     : 0;
    }
    return static_cast<double>(n) / (static_cast<double>(x.width()) * x.height());
}

// Keeps the screen as "<name>.png" in the folder KT_SCREEN_SHOTS names, for a person to look at.
inline void SaveShot(const CMainFrame* pFrame, const char* pszName)
{
    const QByteArray dir = qgetenv("KT_SCREEN_SHOTS");
    if (!dir.isEmpty())
        ScreenImage(pFrame).save(QString::fromLocal8Bit(dir) + u'/' + QLatin1String(pszName) + QStringLiteral(".png"));
}

}  // namespace assembled
