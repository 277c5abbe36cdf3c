#include "shell/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void PrintMessageText(const QString& line)
{
    std::fputs(line.toUtf8().constData(), stderr);
}

void PrintMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 0) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    va_end(args);
    PrintMessageText(QString::fromUtf8(buf.data()));
}
