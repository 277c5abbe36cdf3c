#pragma once
// The program-wide log call. printf rules with a UTF-8 format; pass text as qUtf8Printable(str).
// A line carries its own "\n".
#include <QString>

void PrintMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a line that is already formatted.
void PrintMessageText(const QString& line);
