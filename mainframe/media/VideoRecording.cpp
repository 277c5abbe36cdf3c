/*
 * Builds the ffmpeg argument lists for a video recording and runs nothing itself. ScreenInput or
 * CameraInput gives the input part, RecordArgs wraps it into the silent picture recording, and
 * JoinArgs later merges that file with the sound. Both of the last two must get the same bMp4,
 * because the join copies the picture stream unchanged.
 */
#include "mainframe/media/VideoRecording.h"

#include <QGuiApplication>

#include "engines/capture/CameraDevices.h"

namespace videorec {

QStringList ScreenInput(const QRect& region, QString* pWhy)
{
    const QString strDisplay = qEnvironmentVariable("DISPLAY");
    QString why;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        why = QStringLiteral("the program does not run on an X11 display (%1)").arg(QGuiApplication::platformName());
    else if (strDisplay.isEmpty())
        why = QStringLiteral("no X display is named");
    else if (region.width() < 2 || region.height() < 2)
        why = QStringLiteral("the karaoke screen has no region");
    if (!why.isEmpty()) {
        if (pWhy)
            *pWhy = why;
        return {};
    }
    // Even sizes: the encoders take no odd ones.
    const int w = region.width() & ~1, h = region.height() & ~1;
    // On display ":0", a region of 1281x721 at (100, 50) becomes size "1280x720" and input
    // ":0+100,50".
    return {
        QStringLiteral("-f"),          QStringLiteral("x11grab"),
        QStringLiteral("-framerate"),  QStringLiteral("25"),
        QStringLiteral("-video_size"), QStringLiteral("%1x%2").arg(w).arg(h),
        QStringLiteral("-i"),          QStringLiteral("%1+%2,%3").arg(strDisplay).arg(region.left()).arg(region.top())};
}

QStringList CameraInput(const CameraDevice& camera)
{
    return {QStringLiteral("-f"), camera.strFormat, QStringLiteral("-i"), camera.strUrl};
}

QStringList RecordArgs(const QStringList& arrInput, bool bMp4, double dStartOffset, const QString& strOut)
{
    QStringList args{QStringLiteral("-loglevel"), QStringLiteral("info")};
    // Placed before the input's -i, -ss applies to the input and not to the output; 1.5 is written
    // as "1.500".
    if (dStartOffset > 0)
        args << QStringLiteral("-ss") << QString::number(dStartOffset, 'f', 3);
    // No sound is taken here; it comes from the player's own recording in JoinArgs.
    args << arrInput << QStringLiteral("-an");
    if (bMp4)
        args << QStringLiteral("-vcodec") << QStringLiteral("libx264") << QStringLiteral("-preset")
             << QStringLiteral("ultrafast");
    else
        args << QStringLiteral("-vcodec") << QStringLiteral("mpeg4") << QStringLiteral("-b:v")
             << QStringLiteral("2000k");
    // hd480 fixes the size whatever the region's shape. With -y ffmpeg overwrites without asking,
    // which matters as its standard input is kept for the "q".
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-s") << QStringLiteral("hd480")
         << QStringLiteral("-vsync") << QStringLiteral("vfr") << QStringLiteral("-y") << strOut;
    return args;
}

QStringList JoinArgs(const QString& strPicture, const QString& strSound, bool bMp4, const QString& strOut)
{
    // The order of the inputs matters: 0:v takes the picture from the first and 1:a the sound from
    // the second.
    QStringList args{QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-i"),        strPicture,
                     QStringLiteral("-i"),        strSound,
                     QStringLiteral("-map"),      QStringLiteral("0:v"),
                     QStringLiteral("-map"),      QStringLiteral("1:a"),
                     QStringLiteral("-c:v"),      QStringLiteral("copy")};
    // An MP4 gets the sound encoded again as AAC, while an AVI takes the MP3 stream as it is.
    if (bMp4)
        args << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("128k");
    else
        args << QStringLiteral("-c:a") << QStringLiteral("copy");
    args << QStringLiteral("-shortest") << QStringLiteral("-y") << strOut;
    return args;
}

}  // namespace videorec
