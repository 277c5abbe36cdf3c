// FFmpeg's messages reach the program's log, whole lines only and errors and worse, and never the
// terminal.
#include <gtest/gtest.h>

#include <QStringList>

extern "C" {
#include <libavutil/log.h>
}

#include "platform/FfmpegDecoder.h"
#include "platform/LogSink.h"

namespace {

// av_vlog hands the message to whatever log callback is installed, so these calls take the same
// route as FFmpeg's own messages.
void Log(int nLevel, const char* szFormat, ...)
{
    va_list args;
    va_start(args, szFormat);
    av_vlog(nullptr, nLevel, szFormat, args);
    va_end(args);
}

}  // namespace

TEST(FfmpegLog, ErrorsGoToTheProgramsLogAsWholeLinesAndChatterIsDropped)
{
    QStringList lines;
    platform::SetLogSink([&lines](const QString& s) { lines << s; });
    platform::RouteFfmpegLog();
    // Five calls give two lines: the two halves join at the newline, the warning and the info text
    // are dropped, and the fatal one passes.
    Log(AV_LOG_ERROR, "first half, ");
    Log(AV_LOG_ERROR, "second half %d\n", 7);
    Log(AV_LOG_WARNING, "Estimated duration from bitrate\n");
    Log(AV_LOG_INFO, "Stream #0:0: Audio: mp3\n");
    Log(AV_LOG_FATAL, "cannot go on\n");
    // The sink holds a reference to the local list, so it is removed before the list goes away.
    platform::SetLogSink({});
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join(u'|'));
    EXPECT_EQ(lines[0], QString("FFmpeg : first half, second half 7\n"));
    EXPECT_EQ(lines[1], QString("FFmpeg : cannot go on\n"));
}
