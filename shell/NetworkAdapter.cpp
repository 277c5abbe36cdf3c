#include "shell/NetworkAdapter.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include "shell/SystemInfo.h"

namespace {

QString Ipv4Text(const sockaddr* p)
{
    if (!p || p->sa_family != AF_INET)
        return QString();
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(p)->sin_addr, buf, sizeof buf);
    return QString::fromLatin1(buf);
}

QString HardwareText(const sockaddr* p)
{
    if (!p || p->sa_family != AF_PACKET)
        return QString();
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(p);
    QStringList parts;
    for (int i = 0; i < ll->sll_halen && i < 8; ++i)
        parts << QStringLiteral("%1").arg(ll->sll_addr[i], 2, 16, QLatin1Char('0'));
    return parts.join(u':');
}

std::vector<IfAddressRecord> SystemRecords()
{
    std::vector<IfAddressRecord> out;
    ifaddrs* pList = nullptr;
    if (::getifaddrs(&pList) != 0)
        return out;
    for (ifaddrs* p = pList; p; p = p->ifa_next) {
        if (!p->ifa_addr)
            continue;
        IfAddressRecord r;
        r.strName = QString::fromLocal8Bit(p->ifa_name);
        r.bLoopback = (p->ifa_flags & IFF_LOOPBACK) != 0;
        r.strIpv4 = Ipv4Text(p->ifa_addr);
        r.strMask = Ipv4Text(p->ifa_netmask);
        r.strHardware = HardwareText(p->ifa_addr);
        if (!r.strIpv4.isEmpty() || !r.strHardware.isEmpty())
            out.push_back(r);
    }
    ::freeifaddrs(pList);
    return out;
}

}  // namespace

std::vector<std::pair<QString, QStringList>> ParseProcNetRoute(const QString& strText)
{
    constexpr unsigned kRtfUp = 0x1, kRtfGateway = 0x2;
    std::vector<std::pair<QString, QStringList>> out;
    auto slot = [&out](const QString& name) -> QStringList& {
        for (auto& e : out)
            if (e.first == name)
                return e.second;
        out.emplace_back(name, QStringList());
        return out.back().second;
    };
    // Default routes first, then other routes through a gateway, in file order.
    for (int pass = 0; pass < 2; ++pass) {
        const QStringList lines = strText.split(u'\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            if (f.size() < 8)
                continue;
            bool bOk1 = false, bOk2 = false, bOk3 = false;
            const quint32 dest = f[1].toUInt(&bOk1, 16);
            const quint32 gw = f[2].toUInt(&bOk2, 16);
            const unsigned flags = f[3].toUInt(&bOk3, 16);
            if (!bOk1 || !bOk2 || !bOk3 || gw == 0 || (flags & (kRtfUp | kRtfGateway)) != (kRtfUp | kRtfGateway))
                continue;
            if ((pass == 0) != (dest == 0))
                continue;
            // The file holds the address in the machine's byte order, as the kernel stores it.
            in_addr a{};
            a.s_addr = gw;
            char buf[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &a, buf, sizeof buf);
            QStringList& list = slot(f[0]);
            const QString text = QString::fromLatin1(buf);
            if (!list.contains(text))
                list << text;
        }
    }
    return out;
}

QStringList ParseResolvConf(const QString& strText)
{
    QStringList out;
    for (const QString& raw : strText.split(u'\n')) {
        const QString line = raw.section(u'#', 0, 0).trimmed();
        const QStringList f = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (f.size() >= 2 && f[0] == QLatin1String("nameserver") && !out.contains(f[1]))
            out << f[1];
    }
    return out;
}

std::vector<CNetworkAdapter> BuildNetworkAdapters(const std::vector<IfAddressRecord>& records,
                                                  const QString& strProcNetRoute, const QString& strResolvConf,
                                                  const QString& strSysClassNet)
{
    std::vector<CNetworkAdapter> out;
    auto find = [&out](const QString& name) -> CNetworkAdapter* {
        for (auto& a : out)
            if (a.m_strName == name)
                return &a;
        return nullptr;
    };
    for (const IfAddressRecord& r : records) {
        if (r.bLoopback)
            continue;
        CNetworkAdapter* p = find(r.strName);
        if (!p) {
            out.emplace_back();
            p = &out.back();
            p->m_strName = r.strName;
            p->m_strDescription = r.strName;
            p->m_strType = QStringLiteral("Other");
            if (!strSysClassNet.isEmpty()) {
                const QString base = strSysClassNet + QLatin1Char('/') + r.strName;
                if (QDir(base + QStringLiteral("/wireless")).exists())
                    p->m_strType = QStringLiteral("Wireless");
                else {
                    QFile f(base + QStringLiteral("/type"));
                    if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1")
                        p->m_strType = QStringLiteral("Ethernet");
                }
            }
        }
        if (!r.strHardware.isEmpty())
            p->m_strHardwareAddress = r.strHardware;
        if (!r.strIpv4.isEmpty()) {
            p->m_ipAddresses << r.strIpv4;
            p->m_ipMasks << r.strMask;
        }
    }
    const auto routes = ParseProcNetRoute(strProcNetRoute);
    const QStringList dns = ParseResolvConf(strResolvConf);
    for (auto& a : out) {
        for (const auto& [name, gws] : routes)
            if (name == a.m_strName)
                a.m_gateways = gws;
        a.m_dnsServers = dns;
    }
    return out;
}

std::vector<CNetworkAdapter> ListNetworkAdapters()
{
    return BuildNetworkAdapters(SystemRecords(), sysinfo::ReadSystemFile(QStringLiteral("proc/net/route")),
                                sysinfo::ReadSystemFile(QStringLiteral("etc/resolv.conf")),
                                sysinfo::SystemFile(QStringLiteral("sys/class/net")));
}

int EnumNetworkAdapters(CNetworkAdapter* pAdapters, int nCapacity, int* pnNeeded)
{
    const std::vector<CNetworkAdapter> all = ListNetworkAdapters();
    if (pnNeeded)
        *pnNeeded = static_cast<int>(all.size());
    if (nCapacity < static_cast<int>(all.size()) || (!pAdapters && !all.empty()))
        return 122;
    for (size_t i = 0; i < all.size(); ++i)
        pAdapters[i] = all[i];
    return 0;
}

QStringList LanAddresses(const std::vector<CNetworkAdapter>& adapters, QStringList* pGateways)
{
    QStringList out;
    if (pGateways)
        pGateways->clear();
    for (const CNetworkAdapter& adapter : adapters) {
        const QHostAddress gateway(adapter.GetFirstGateway()), address(adapter.GetFirstIpAddress());
        // Both must be real addresses; their bits need not overlap (10.0.0.2 routes 192.168.0.5 too).
        if (gateway.protocol() != QAbstractSocket::IPv4Protocol ||
            address.protocol() != QAbstractSocket::IPv4Protocol || gateway.toIPv4Address() == 0 ||
            address.toIPv4Address() == 0)
            continue;
        out << adapter.GetFirstIpAddress();
        if (pGateways)
            *pGateways << adapter.GetFirstGateway();
    }
    return out;
}

bool IsLoopbackHost(const QString& strHost)
{
    const QString host = strHost.trimmed();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QString ChooseServerHost(const QString& strHost, const QStringList& arrLanAddresses)
{
    if (arrLanAddresses.isEmpty() || arrLanAddresses.contains(strHost.trimmed()) || IsLoopbackHost(strHost))
        return strHost;
    return arrLanAddresses.first();
}
