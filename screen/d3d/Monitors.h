#pragma once
// The monitors the screen window can be put on, and which one is the built-in panel and which one
// the HDMI output. The monitors come from the desktop (QScreen) in the system's order; a test can
// put its own list in place.
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "screen/d3d/ScreenDevice.h"

// One monitor as the desktop describes it.
struct MonitorDesc {
    QString strDevice;  // display device name ("HDMI-1", "eDP-1")
    ScreenRect rcMonitor;
    bool bPrimary = false;
    QString strModel;
    QString strSerial;
    QPointer<QScreen> pScreen;  // null for monitors a test made up
};

using MonitorProvider = std::function<QList<MonitorDesc>()>;
// Replaces the desktop's monitors (empty function: the desktop again).
void SetMonitorProvider(MonitorProvider fnProvider);
QList<MonitorDesc> EnumDisplayMonitors();

class CMonitor {
public:
    explicit CMonitor(const MonitorDesc& desc) : m_desc(desc) {}
    const MonitorDesc& Desc() const { return m_desc; }

private:
    MonitorDesc m_desc;
};

class CMonitors {
public:
    explicit CMonitors(const QList<MonitorDesc>& arrMonitors);
    int GetCount() const { return static_cast<int>(m_arrMonitors.size()); }
    // Entry n, or null outside the list.
    const CMonitor* GetMonitor(int n) const;

private:
    std::vector<std::unique_ptr<CMonitor>> m_arrMonitors;
};

// The monitor information entry of a monitor: "id|name|connector text", where the connector text is
// the kind ("Internal", "HDMI", "DisplayPort", "External"), the device name and "PRIMARY" for the
// primary monitor, separated by blanks.
QString MonitorInfoEntry(const MonitorDesc& desc);
// Kinds FindMonitorEntry knows: "HDMI PRIMARY", "HDMI", "Internal", "External", "PRIMARY".
int FindMonitorEntry(const QStringList& arrInfo, const QString& strKind);
// The second blank-separated word of an entry's connector text.
QString EntryDeviceName(const QString& strEntry);
QString FindPanelDevice(const QStringList& arrInfo);
QString FindHdmiDevice(const QStringList& arrInfo, const QString& strPanelDevice);
// True when the first entry whose connector text holds the name also holds "PRIMARY".
bool IsPrimaryMonitorEntry(const QStringList& arrInfo, const QString& strDevice);

// The screen window's size for a monitor height (the dialog template the height picks), in pixels.
struct ScreenTemplate {
    int nId;
    int nWidth;
    int nHeight;
};
ScreenTemplate ScreenTemplateForHeight(int nMonitorHeight);
