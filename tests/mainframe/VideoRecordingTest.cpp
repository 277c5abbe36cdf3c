// The command lines of a video recording: the picture inputs, the recording and the join.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "engines/capture/CameraDevices.h"
#include "mainframe/media/VideoRecording.h"

TEST(VideoRecording, TheKaraokeScreenIsGrabbedOnlyFromAnX11Display)
{
    QString strWhy;
    // The odd 641x361 shows the rounding down to 640x360; yuv420p, which the recording uses,
    // halves the colour planes both ways and needs even sizes.
    const QStringList input = videorec::ScreenInput(QRect(10, 20, 641, 361), &strWhy);
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !qEnvironmentVariable("DISPLAY").isEmpty()) {
        // Even sizes, the region's corner on the display.
        EXPECT_EQ(input, (QStringList{"-f", "x11grab", "-framerate", "25", "-video_size", "640x360", "-i",
                                      qEnvironmentVariable("DISPLAY") + "+10,20"}));
    } else {
        // Without an X11 display the refusal is an empty argument list together with a reason in
        // strWhy.
        EXPECT_TRUE(input.isEmpty());
        EXPECT_FALSE(strWhy.isEmpty());
    }
}

TEST(VideoRecording, CommandLines)
{
    const CameraDevice camera{"Stage Camera", "/dev/video2", "v4l2"};
    const QStringList cam = videorec::CameraInput(camera);
    EXPECT_EQ(cam, (QStringList{"-f", "v4l2", "-i", "/dev/video2"}));
    struct Case {
        bool bMp4;
        double dOffset;
        QStringList want;
    };
    // Both formats end alike. The output path stays last because ffmpeg applies options to the
    // file named after them.
    const QStringList tail{"-pix_fmt", "yuv420p", "-s", "hd480", "-vsync", "vfr", "-y", "/t/p.x"};
    // An offset of 0 adds no -ss. An offset of 2.5 becomes "2.500" and stands before the camera's
    // arguments, where ffmpeg takes it as an input option.
    const Case cases[] = {
        {true, 0,
         QStringList{"-loglevel", "info"} + cam + QStringList{"-an", "-vcodec", "libx264", "-preset", "ultrafast"} +
             tail},
        {false, 2.5,
         QStringList{"-loglevel", "info", "-ss", "2.500"} + cam +
             QStringList{"-an", "-vcodec", "mpeg4", "-b:v", "2000k"} + tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(videorec::RecordArgs(cam, c.bMp4, c.dOffset, "/t/p.x"), c.want) << c.bMp4;
    // The picture comes from the first input and the sound from the second; -shortest ends the
    // result with the shorter one.
    EXPECT_EQ(videorec::JoinArgs("/t/p.mp4", "/t/s.mp3", true, "/t/out.mp4"),
              (QStringList{"-loglevel", "error", "-i", "/t/p.mp4", "-i", "/t/s.mp3", "-map", "0:v", "-map", "1:a",
                           "-c:v", "copy", "-c:a", "aac", "-b:a", "128k", "-shortest", "-y", "/t/out.mp4"}));
    // Entries 12 and 13 are the audio codec pair, after the log level, two inputs, two maps and
    // the video codec.
    EXPECT_EQ(videorec::JoinArgs("/t/p.avi", "/t/s.mp3", false, "/t/out.avi").mid(12, 2),
              (QStringList{"-c:a", "copy"}));
}
