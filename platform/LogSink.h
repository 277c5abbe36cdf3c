#pragma once
// The platform layer's own log lines go through one hook, which the program's logging installs, so
// that platform code needs nothing from the subsystems above it.
#include <QString>

#include <cstdarg>
#include <functional>

namespace platform {

// Installs the receiver of platform log lines (a line carries its own "\n"); null restores stderr.
void SetLogSink(std::function<void(const QString&)> fnSink);

// printf rules over a UTF-8 format, the result as text (any length).
QString FormatV(const char* format, va_list args);

// printf-style; UTF-8 format and "%s" arguments.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
