/*
 * Lists the monitors, describes each as a line of text and finds the panel, HDMI and primary
 * outputs by searching those lines. EnumDisplayMonitors fills the descriptors, MonitorInfoEntry
 * turns one into an entry, and the Find functions pick an entry by kind and hand back its device
 * name. The entry text is the only link between these steps, so its layout and the parsing in
 * ConnectorText, IsKind and EntryDeviceName have to change together. Separately, a monitor height
 * is mapped to a window size.
 */
#include "screen/d3d/Monitors.h"

#include <QGuiApplication>
#include <QSet>

#include <cmath>

namespace {

// Holds the replaceable source in a local static, built on first use, and returns a reference so
// that SetMonitorProvider can assign through it.
MonitorProvider& Provider()
{
    static MonitorProvider s_fn;
    return s_fn;
}

// Gives the third field, or an empty string for an entry with fewer fields, which then matches no
// kind.
QString ConnectorText(const QString& strEntry)
{
    return strEntry.section(QLatin1Char('|'), 2, 2);
}

QString ConnectorKind(const QString& strDevice)
{
    static const char* const kInternal[] = {"eDP", "LVDS", "DSI"};
    for (const char* p : kInternal) {
        if (strDevice.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return QStringLiteral("Internal");
    }
    if (strDevice.startsWith(QLatin1String("HDMI"), Qt::CaseInsensitive))
        return QStringLiteral("HDMI");
    if (strDevice.startsWith(QLatin1String("DP"), Qt::CaseInsensitive))
        return QStringLiteral("DisplayPort");
    return QStringLiteral("External");
}

bool IsKind(const QString& strEntry, const QString& strKind)
{
    const QString c = ConnectorText(strEntry).trimmed();
    const bool bPrimary = c.contains(QLatin1String("PRIMARY"));
    if (strKind == QLatin1String("HDMI PRIMARY"))
        return c.startsWith(QLatin1String("HDMI")) && bPrimary;
    // Leaves out the primary one, so "HDMI HDMI-1 PRIMARY" matches the kind "HDMI PRIMARY" but not
    // "HDMI".
    if (strKind == QLatin1String("HDMI"))
        return c.startsWith(QLatin1String("HDMI")) && !bPrimary;
    if (strKind == QLatin1String("Internal"))
        return c.startsWith(QLatin1String("Internal"));
    if (strKind == QLatin1String("External")) {
        // Any output that is neither the panel nor HDMI; a connector text that starts with a
        // non-zero number counts too.
        if (c.startsWith(QLatin1String("External")) || c.startsWith(QLatin1String("DisplayPort")))
            return true;
        int n = 0;
        while (n < c.size() && c[n].isDigit())
            ++n;
        return n > 0 && c.left(n).toLongLong() != 0;
    }
    if (strKind == QLatin1String("PRIMARY"))
        return bPrimary;
    return false;
}

}  // namespace

void SetMonitorProvider(MonitorProvider fnProvider)
{
    Provider() = std::move(fnProvider);
}

QList<MonitorDesc> EnumDisplayMonitors()
{
    if (Provider())
        return Provider()();
    QList<MonitorDesc> list;
    QScreen* pPrimary = QGuiApplication::primaryScreen();
    for (QScreen* pScreen : QGuiApplication::screens()) {
        MonitorDesc d;
        d.strDevice = pScreen->name();
        const QRect g = pScreen->geometry();
        // Right and bottom lie one past the last pixel: a screen 1920 wide at 0 gets 1920, where
        // QRect::right() would give 1919.
        d.rcMonitor = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        d.bPrimary = pScreen == pPrimary;
        d.strModel = pScreen->model();
        d.strSerial = pScreen->serialNumber();
        // Turns null by itself when Qt deletes the screen, so test it before each use.
        d.pScreen = pScreen;
        list.append(d);
    }
    return list;
}

CMonitors::CMonitors(const QList<MonitorDesc>& arrMonitors)
{
    for (const MonitorDesc& d : arrMonitors)
        m_arrMonitors.push_back(std::make_unique<CMonitor>(d));
}

const CMonitor* CMonitors::GetMonitor(int n) const
{
    if (n < 0 || n >= GetCount())
        return nullptr;
    return m_arrMonitors[static_cast<size_t>(n)].get();
}

// A primary "HDMI-1" with model "TV" becomes "HDMI-1|TV|HDMI HDMI-1 PRIMARY". The device name has
// to stay the second word, where EntryDeviceName looks for it.
QString MonitorInfoEntry(const MonitorDesc& desc)
{
    QString strConnector = ConnectorKind(desc.strDevice) + QLatin1Char(' ') + desc.strDevice;
    if (desc.bPrimary)
        strConnector += QLatin1String(" PRIMARY");
    return desc.strDevice + QLatin1Char('|') + desc.strModel + QLatin1Char('|') + strConnector;
}

int FindMonitorEntry(const QStringList& arrInfo, const QString& strKind)
{
    // A single monitor gives no match, whatever its kind.
    if (arrInfo.size() < 2)
        return -1;
    for (int i = 0; i < arrInfo.size(); ++i) {
        if (IsKind(arrInfo[i], strKind))
            return i;
    }
    return -1;
}

QString EntryDeviceName(const QString& strEntry)
{
    return ConnectorText(strEntry).simplified().section(QLatin1Char(' '), 1, 1);
}

QString FindPanelDevice(const QStringList& arrInfo)
{
    // The order is the preference: a built-in panel, then an output that is not HDMI, then the
    // primary monitor, which may be an HDMI one.
    for (const char* pKind : {"Internal", "External", "PRIMARY"}) {
        const int i = FindMonitorEntry(arrInfo, QLatin1String(pKind));
        if (i >= 0)
            return EntryDeviceName(arrInfo[i]);
    }
    return QString();
}

// Tries ever looser matches and may end at an output that is not HDMI. An HDMI entry that is not
// primary wins; a primary one is tried next only if two entries share a device name.
QString FindHdmiDevice(const QStringList& arrInfo, const QString& strPanelDevice)
{
    QSet<QString> names;
    for (const QString& e : arrInfo)
        names.insert(EntryDeviceName(e));
    int i = FindMonitorEntry(arrInfo, QStringLiteral("HDMI"));
    if (i < 0 && names.size() < arrInfo.size())
        i = FindMonitorEntry(arrInfo, QStringLiteral("HDMI PRIMARY"));
    if (i < 0) {
        for (int j = 0; j < arrInfo.size() && i < 0; ++j) {
            // Searches the whole entry, model included, so a primary HDMI output passed over above
            // can still be found here.
            if (arrInfo[j].contains(QLatin1String("HDMI")))
                i = j;
        }
    }
    // Last resort, the first entry that does not mention the panel: with "eDP-1" as panel and a
    // second output "DP-2", the result is "DP-2".
    if (i < 0 && !strPanelDevice.isEmpty()) {
        for (int j = 0; j < arrInfo.size() && i < 0; ++j) {
            if (!arrInfo[j].contains(strPanelDevice))
                i = j;
        }
    }
    return i >= 0 ? EntryDeviceName(arrInfo[i]) : QString();
}

bool IsPrimaryMonitorEntry(const QStringList& arrInfo, const QString& strDevice)
{
    if (arrInfo.size() < 2 || strDevice.isEmpty())
        return false;
    for (const QString& e : arrInfo) {
        const QString c = ConnectorText(e);
        if (c.contains(strDevice))
            return c.contains(QLatin1String("PRIMARY"));
    }
    return false;
}

ScreenTemplate ScreenTemplateForHeight(int h)
{
    // The templates' dialog units at the dialog font's base units (6 x 13 pixels per 4 x 8 units).
    auto make = [](int nId, int cx, int cy) {
        // Dividing by 4.0 and 8.0 keeps the fraction for rounding: 533 x 369 units are 799.5 x
        // 599.6 and become 800 x 600 pixels.
        return ScreenTemplate{nId, static_cast<int>(std::lround(cx * 6 / 4.0)),
                              static_cast<int>(std::lround(cy * 13 / 8.0))};
    };
    // The only strict limit: a height of 900 still gets template 142, while 1080 gets 143 with
    // 1023 x 767 pixels.
    if (h > 900)
        return make(143, 682, 472);
    if (h >= 720)
        return make(142, 533, 369);
    if (h >= 612)
        return make(141, 480, 295);
    if (h >= 600)
        return make(140, 426, 295);
    return make(153, 213, 147);
}
