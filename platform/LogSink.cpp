/*
 * Formats printf-style lines as text and hands them to the installed sink, or to stderr while
 * there is none.
 */
#include "platform/LogSink.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {
namespace {
std::mutex g_mutex;
std::function<void(const QString&)> g_fnSink;
}  // namespace

void SetLogSink(std::function<void(const QString&)> fnSink)
{
    std::lock_guard lock(g_mutex);
    g_fnSink = std::move(fnSink);
}

QString FormatV(const char* format, va_list args)
{
    va_list copy;
    // vsnprintf uses up its argument list, so the measuring pass gets a copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return QString();
    // One more for the terminator: "abc" measures 3 and needs 4.
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return QString::fromUtf8(buf.data(), n);
}

void LogLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString line = FormatV(format, args);
    va_end(args);

    std::function<void(const QString&)> fn;
    {
        // Copied under the lock but called outside it, so a sink may itself log without a
        // deadlock.
        std::lock_guard lock(g_mutex);
        fn = g_fnSink;
    }
    if (fn)
        fn(line);
    else
        std::fputs(line.toUtf8().constData(), stderr);
}

}  // namespace platform
