#pragma once
// Performance counters for the main window's load line, read from /proc: processor time (total and
// per processor, /proc/stat), committed memory (/proc/meminfo) and network bytes per second
// (/proc/net/dev). Counter paths are written as the load line asks for them:
//   "\Processor(_Total)\% Processor Time", "\Processor(0)\% Processor Time",
//   "\Memory\% Committed Bytes In Use", "\Network Interface(eth0)\Bytes Total/sec".
// A rate has no value before its second reading.
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "platform/WinTypes.h"

constexpr LONG kCounterValueInvalid = -999;

class CPdhCounterList {
public:
    static constexpr int kHistorySize = 20;
    struct CounterRecord {
        int nId = 0;
        LONG nValue = 0;  // the last value read
        int nKind = 0;
        QString strInstance;                         // processor number or interface name
        std::array<qint64, kHistorySize> history{};  // raw readings, a ring
        int nWriteIndex = 0;
        int nCount = 0;
        int nOldestIndex = 0;
        bool bHavePrevious = false;
        quint64 nPrevA = 0, nPrevB = 0;
        qint64 msPrevious = 0;
    };

    CPdhCounterList();

    // The new counter's id (from 0 up), or -1 when the path names no counter this system has.
    int AddCounter(const QString& strCounterPath);
    // The counter's value now as a whole number; -999 when it cannot be read yet or the id is unknown.
    LONG GetCounterValue(int nId);
    void RemoveAll();

    const CounterRecord* FindRecord(int nId) const;
    // The clock of the rates, in ms (tests drive it).
    std::function<qint64()> m_fnNowMs;  // default: the monotonic clock, set by the constructor

private:
    bool Sample(CounterRecord& r, LONG* pnValue, qint64* pnRaw);
    void SampleRawValue(CounterRecord& r, qint64 nRaw);

    std::vector<CounterRecord> m_records;
    int m_nNextId = 0;
};

// Interfaces (without loopback) listed in a /proc/net/dev text, in its order.
QStringList NetDevInterfaceNames(const QString& strNetDev);
// The number of "cpuN" lines of a /proc/stat text.
int StatProcessorCount(const QString& strStat);
