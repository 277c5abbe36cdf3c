#pragma once
// The processor load in total and per processor, and the network bytes per second of every interface,
// for the main window's load line.
#include <QStringList>

#include <vector>

#include "shell/PdhCounterList.h"

class CSystemLoadMonitor {
public:
    // Adds the total, one counter per processor and one per network interface; counters that cannot
    // be had are left out.
    void Initialize();

    LONG GetTotalProcessorLoad() { return m_counters.GetCounterValue(m_nTotalId); }
    int GetProcessorCount() const { return static_cast<int>(m_processorIds.size()); }
    LONG GetProcessorLoad(int n);
    const QStringList& GetInterfaceNames() const { return m_interfaces; }

    CPdhCounterList m_counters;

private:
    int m_nTotalId = -1;
    std::vector<int> m_processorIds;
    std::vector<int> m_interfaceIds;
    QStringList m_interfaces;
};
