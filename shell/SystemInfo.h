#pragma once
// Processor and disk names, and the folder the system probes read (/proc, /sys, /etc), which a test
// can point at fixture files.
#include <QString>

namespace sysinfo {

// The folder that holds "proc", "sys" and "etc"; "/" unless a test moved it.
QString SystemRoot();
void SetSystemRoot(const QString& strRoot);
// SystemRoot() + relative path ("proc/stat").
QString SystemFile(const QString& strRelative);
QString ReadSystemFile(const QString& strRelative);

}  // namespace sysinfo

// The processor's brand text: "model name" of /proc/cpuinfo (the processor identification
// instruction where that has none), trimmed.
QString GetProcessorBrandString();
// The same from a /proc/cpuinfo text; empty when it names none.
QString ProcessorNameFromCpuInfo(const QString& strCpuInfo);

// The names of the present devices of a class joined by ";": "Processor" (one per logical processor)
// or "DiskDrive" (the model of each disk under /sys/block). Empty for other classes.
QString GetDeviceClassNames(const QString& strClass);
