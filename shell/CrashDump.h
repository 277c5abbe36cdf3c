#pragma once
// The crash report: a fatal signal (segmentation fault, bus error, illegal instruction, arithmetic
// fault, abort) writes "<local time>_<application>_<version>.crash" with the signal and a backtrace
// into the dump folder, tells the log viewer over the log socket, and lets the process end with the
// same signal. It stands where a minidump would be written.
#include <QString>

// The names of the report: application name, dump folder (empty: the temporary work folder) and
// version text (empty: "Version"). Set before the filter is installed.
void SetCrashDumpNames(const QString& strAppName, const QString& strDumpFolder, const QString& strVersion);

// Installs the handler for the fatal signals; true when installed.
bool InstallCrashDumpFilter();

// The report path the handler will use for a crash at the given moment (tests and the log).
QString CrashReportPathFor(long long nUnixSeconds);
