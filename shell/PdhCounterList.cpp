/*
 * Answers Windows-style performance counter paths from the text of proc/stat, proc/meminfo and
 * proc/net/dev. AddCounter parses a path, tries its source once and stores a record under a new
 * id; GetCounterValue then has Sample read the source afresh and puts the raw reading into the
 * record's ring of past values. Processor and network values are computed between two calls, so a
 * record without an earlier reading returns kCounterValueInvalid and only sets its starting point.
 * Records change on every query and no lock is taken here, so calls from several threads must be
 * serialised by the caller.
 */
#include "shell/PdhCounterList.h"

#include <QRegularExpression>
#include <QStringList>

#include <chrono>

#include "shell/SystemInfo.h"

namespace {

enum Kind { kProcessor = 1, kMemoryCommitted = 2, kNetworkBytes = 3 };

QStringList Fields(const QString& line)
{
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    return line.split(ws, Qt::SkipEmptyParts);
}

// busy and total jiffies of "cpu" (instance "_Total") or "cpuN".
bool ReadCpu(const QString& strStat, const QString& strInstance, quint64* pBusy, quint64* pTotal)
{
    // "_Total" selects the summary line "cpu" and "1" selects "cpu1". The whole first field is
    // compared, so "cpu1" does not match "cpu10".
    const QString want = strInstance == QLatin1String("_Total") ? QStringLiteral("cpu")
                                                                : QStringLiteral("cpu") + strInstance;
    for (const QString& line : strStat.split(u'\n')) {
        const QStringList f = Fields(line);
        if (f.size() < 5 || f[0] != want)
            continue;
        quint64 total = 0;
        // Stops after the eighth number: the guest times that follow are already contained in user
        // and nice time and would count twice.
        for (qsizetype i = 1; i < f.size() && i <= 8; ++i)
            total += f[i].toULongLong();
        // Waiting for I/O counts as idle. "cpu 100 0 50 800 50" gives total 1000, idle 850 and
        // busy 150.
        const quint64 idle = f[4].toULongLong() + (f.size() > 5 ? f[5].toULongLong() : 0);
        *pTotal = total;
        *pBusy = total - idle;
        return true;
    }
    return false;
}

bool ReadMeminfo(const QString& strMem, quint64* pCommitted, quint64* pLimit)
{
    bool bCommitted = false, bLimit = false;
    for (const QString& line : strMem.split(u'\n')) {
        const QStringList f = Fields(line);
        if (f.size() < 2)
            continue;
        if (f[0] == QLatin1String("Committed_AS:")) {
            *pCommitted = f[1].toULongLong();
            bCommitted = true;
        } else if (f[0] == QLatin1String("CommitLimit:")) {
            *pLimit = f[1].toULongLong();
            bLimit = true;
        }
    }
    // Both lines must be present, and the limit must be above zero because Sample divides by it.
    return bCommitted && bLimit && *pLimit > 0;
}

bool ReadNetBytes(const QString& strNetDev, const QString& strIface, quint64* pBytes)
{
    for (const QString& line : strNetDev.split(u'\n')) {
        const qsizetype n = line.indexOf(u':');
        if (n < 0 || line.left(n).trimmed() != strIface)
            continue;
        // Splitting after the colon works even when the first number follows it without a blank.
        // Field 0 is bytes received and field 8 bytes sent, hence the minimum of 9 fields.
        const QStringList f = Fields(line.mid(n + 1));
        if (f.size() < 9)
            return false;
        *pBytes = f[0].toULongLong() + f[8].toULongLong();
        return true;
    }
    return false;
}

}  // namespace

QStringList NetDevInterfaceNames(const QString& strNetDev)
{
    QStringList out;
    for (const QString& line : strNetDev.split(u'\n')) {
        const qsizetype n = line.indexOf(u':');
        // The heading lines of the table have no colon and drop out here.
        if (n < 0)
            continue;
        const QString name = line.left(n).trimmed();
        if (!name.isEmpty() && name != QLatin1String("lo") && !name.contains(u'|'))
            out << name;
    }
    return out;
}

int StatProcessorCount(const QString& strStat)
{
    // The digits are required, so the summary line "cpu" is not counted as a processor.
    static const QRegularExpression re(QStringLiteral("^cpu\\d+\\s"));
    int n = 0;
    for (const QString& line : strStat.split(u'\n'))
        if (re.match(line).hasMatch())
            ++n;
    return n;
}

CPdhCounterList::CPdhCounterList()
    : m_fnNowMs([] {
          using namespace std::chrono;
          // The steady clock never runs backwards or jumps when the system time is set, which the
          // network rate relies on.
          return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
      })
{
}

int CPdhCounterList::AddCounter(const QString& strCounterPath)
{
    // "\Processor(_Total)\% Processor Time" splits into object, instance and counter. The instance
    // may be missing, as for Memory; a path that starts with two backslashes does not match.
    static const QRegularExpression re(QStringLiteral("^\\\\([^\\\\(]+)(?:\\(([^)]*)\\))?\\\\(.+)$"));
    const auto m = re.match(strCounterPath);
    if (!m.hasMatch())
        return -1;
    const QString object = m.captured(1);
    const QString instance = m.captured(2);
    const QString counter = m.captured(3);
    CounterRecord r;
    if (object.compare(QLatin1String("Processor"), Qt::CaseInsensitive) == 0 &&
        counter.compare(QLatin1String("% Processor Time"), Qt::CaseInsensitive) == 0) {
        // The values of this trial read are thrown away: it only proves that the instance exists
        // and sets no starting point for later differences.
        quint64 a = 0, b = 0;
        if (!ReadCpu(sysinfo::ReadSystemFile(QStringLiteral("proc/stat")), instance, &a, &b))
            return -1;
        r.nKind = kProcessor;
    } else if (object.compare(QLatin1String("Memory"), Qt::CaseInsensitive) == 0 && instance.isEmpty() &&
               counter.compare(QLatin1String("% Committed Bytes In Use"), Qt::CaseInsensitive) == 0) {
        quint64 a = 0, b = 0;
        if (!ReadMeminfo(sysinfo::ReadSystemFile(QStringLiteral("proc/meminfo")), &a, &b))
            return -1;
        r.nKind = kMemoryCommitted;
    } else if (object.compare(QLatin1String("Network Interface"), Qt::CaseInsensitive) == 0 &&
               counter.compare(QLatin1String("Bytes Total/sec"), Qt::CaseInsensitive) == 0) {
        quint64 a = 0;
        if (!ReadNetBytes(sysinfo::ReadSystemFile(QStringLiteral("proc/net/dev")), instance, &a))
            return -1;
        r.nKind = kNetworkBytes;
    } else {
        return -1;
    }
    r.strInstance = instance;
    // RemoveAll does not reset the numbering, so an id from before it does not find a record added
    // later.
    r.nId = m_nNextId++;
    m_records.push_back(r);
    return r.nId;
}

// The pointer leads into m_records and must not be used after RemoveAll.
const CPdhCounterList::CounterRecord* CPdhCounterList::FindRecord(int nId) const
{
    for (const auto& r : m_records)
        if (r.nId == nId)
            return &r;
    return nullptr;
}

// False means there is no value this time; the caller then leaves the stored value and the history
// alone.
bool CPdhCounterList::Sample(CounterRecord& r, LONG* pnValue, qint64* pnRaw)
{
    const qint64 now = m_fnNowMs();
    quint64 a = 0, b = 0;
    switch (r.nKind) {
    case kProcessor: {
        if (!ReadCpu(sysinfo::ReadSystemFile(QStringLiteral("proc/stat")), r.strInstance, &a, &b))
            return false;
        *pnRaw = static_cast<qint64>(a);
        const bool bHad = r.bHavePrevious;
        // These unsigned differences wrap when a counter has gone back; bForward keeps such
        // results from being used.
        const quint64 dBusy = a - r.nPrevA, dTotal = b - r.nPrevB;
        const bool bForward = a >= r.nPrevA && b >= r.nPrevB;
        // The new reading is stored before any return, so after a failed comparison the next call
        // measures from here.
        r.nPrevA = a;
        r.nPrevB = b;
        r.bHavePrevious = true;
        // Past this test, busy going from 150 to 200 and total from 1000 to 1200 gives 50 * 100 /
        // 200 = 25 percent.
        if (!bHad || !bForward)
            return false;
        *pnValue = dTotal ? static_cast<LONG>(dBusy * 100 / dTotal) : 0;
        return true;
    }
    // Needs no earlier reading. The result can pass 100, as Linux may commit more memory than the
    // limit.
    case kMemoryCommitted:
        if (!ReadMeminfo(sysinfo::ReadSystemFile(QStringLiteral("proc/meminfo")), &a, &b))
            return false;
        *pnRaw = static_cast<qint64>(a);
        *pnValue = static_cast<LONG>(a * 100 / b);
        return true;
    case kNetworkBytes: {
        if (!ReadNetBytes(sysinfo::ReadSystemFile(QStringLiteral("proc/net/dev")), r.strInstance, &a))
            return false;
        *pnRaw = static_cast<qint64>(a);
        const bool bHad = r.bHavePrevious;
        const quint64 prev = r.nPrevA;
        const qint64 msPrev = r.msPrevious;
        r.nPrevA = a;
        r.msPrevious = now;
        r.bHavePrevious = true;
        // A clock that has not advanced would mean division by zero. Otherwise 500000 more bytes
        // in 2000 ms give 250000 bytes per second.
        if (!bHad || now <= msPrev || a < prev)
            return false;
        *pnValue = static_cast<LONG>((a - prev) * 1000 / static_cast<quint64>(now - msPrev));
        return true;
    }
    default: return false;
    }
}

void CPdhCounterList::SampleRawValue(CounterRecord& r, qint64 nRaw)
{
    r.history[static_cast<size_t>(r.nWriteIndex)] = nRaw;
    r.nWriteIndex = (r.nWriteIndex + 1) % kHistorySize;
    if (r.nCount < kHistorySize)
        ++r.nCount;
    // Once the ring is full, the slot to be written next holds the oldest value, so both indexes
    // move together from then on.
    if (r.nCount == kHistorySize)
        r.nOldestIndex = r.nWriteIndex;
}

LONG CPdhCounterList::GetCounterValue(int nId)
{
    for (auto& r : m_records) {
        if (r.nId != nId)
            continue;
        LONG nValue = 0;
        qint64 nRaw = 0;
        // A failed sample adds nothing to the history, so the ring holds only readings that came
        // with a value.
        if (!Sample(r, &nValue, &nRaw))
            return kCounterValueInvalid;
        r.nValue = nValue;
        SampleRawValue(r, nRaw);
        return nValue;
    }
    return kCounterValueInvalid;
}

void CPdhCounterList::RemoveAll()
{
    m_records.clear();
}
