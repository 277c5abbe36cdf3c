#include "shell/SystemLoadMonitor.h"

#include "shell/SystemInfo.h"

void CSystemLoadMonitor::Initialize()
{
    m_counters.RemoveAll();
    m_processorIds.clear();
    m_interfaceIds.clear();
    m_interfaces.clear();
    m_nTotalId = m_counters.AddCounter(QStringLiteral("\\Processor(_Total)\\% Processor Time"));
    const int nProcessors = StatProcessorCount(sysinfo::ReadSystemFile(QStringLiteral("proc/stat")));
    for (int i = 0; i < nProcessors; ++i) {
        const int id = m_counters.AddCounter(QStringLiteral("\\Processor(%1)\\").arg(i) +
                                             QStringLiteral("% Processor Time"));
        if (id >= 0)
            m_processorIds.push_back(id);
    }
    for (const QString& name : NetDevInterfaceNames(sysinfo::ReadSystemFile(QStringLiteral("proc/net/dev")))) {
        const int id = m_counters.AddCounter(QStringLiteral("\\Network Interface(%1)\\Bytes Total/sec").arg(name));
        if (id >= 0) {
            m_interfaceIds.push_back(id);
            m_interfaces << name;
        }
    }
}

LONG CSystemLoadMonitor::GetProcessorLoad(int n)
{
    if (n < 0 || n >= static_cast<int>(m_processorIds.size()))
        return kCounterValueInvalid;
    return m_counters.GetCounterValue(m_processorIds[static_cast<size_t>(n)]);
}
