#pragma once
// The program-wide log call. printf rules with a UTF-8 format; pass text as qUtf8Printable(str).
// A line carries its own "\n". Each line goes to stderr, to this run's log file in "whdump" and,
// while the log socket is open, to the local log viewer on 127.0.0.1.
//
// Never pass outside text as the format: log it with "%s".
#include <QString>

void PrintMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a line that is already formatted.
void PrintMessageText(const QString& line);

// File and stderr only (no socket), cut to 1023 characters; the disc code calls it directly.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While set (the default), each file line starts with the local time "yyyy/mm/dd hh:mm:ss-mmm\t".
void SetLogTimeStamp(int nTimeStamp);
int GetLogTimeStamp();

// The local log socket: a TCP connection to 127.0.0.1 (never another host) on the port, 2000 by
// default. A failed connect leaves it closed and the lines are simply not sent.
bool OpenLogSocket(unsigned short nPort = 2000);
void CloseLogSocket();
bool IsLogSocketOpen();
// The socket's descriptor for the crash handler, -1 when closed.
int LogSocketDescriptor();

// This run's log file, empty until the first line opened it. The name is the local time of the
// first line, "_", the process id and "_discreacode.log", so two runs never share a file. The log
// belongs to the data root it was opened in: a player started on another root begins its own.
//
// The file is bounded: at 4 MB it becomes "<name>.1" (the one before "<name>.2", older ones go) and
// goes on anew, and the folder keeps the logs of the last 30 runs. Lines of one kind (the same text
// but for its numbers) in quick succession are written five times; the rest are told as one line
// "... N more like it (<the line>)" once the burst is over.
QString GetLogFilePath();
// Tells the repeats still being folded and counts every kind anew (the start and the end of a run
// call it).
void FlushLog();

// Routes the platform layer's own log lines through PrintMessage (done on the first log line too).
void InstallPlatformLogSink();
