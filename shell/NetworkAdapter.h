#pragma once
// The computer's network adapters with their addresses; the main window shows the first address and
// gateway. Addresses come from getifaddrs, gateways from /proc/net/route, DNS servers from
// /etc/resolv.conf. The loopback interface is not an adapter.
#include <QString>
#include <QStringList>

#include <vector>

class CNetworkAdapter {
public:
    QString GetFirstIpAddress() const { return m_ipAddresses.isEmpty() ? QString() : m_ipAddresses.first(); }
    QString GetFirstGateway() const { return m_gateways.isEmpty() ? QString() : m_gateways.first(); }

    QString m_strName;
    QString m_strDescription;
    QString m_strHardwareAddress;  // "aa:bb:cc:dd:ee:ff"
    QString m_strType;             // "Ethernet", "Wireless", "Other"
    bool m_bDhcpEnabled = false;
    QStringList m_ipAddresses;  // IPv4 addresses in the order the system lists them
    QStringList m_ipMasks;      // the mask of each address
    QStringList m_gateways;     // default gateways first
    QStringList m_dnsServers;
};

// What the system says about one address of an interface (one getifaddrs entry).
struct IfAddressRecord {
    QString strName;
    bool bLoopback = false;
    QString strIpv4;  // empty for entries without an IPv4 address
    QString strMask;
    QString strHardware;
};

// Fills up to nCapacity adapters in the order the system lists them; *pnNeeded is the number of
// adapters. 0 when they fit, 122 (the buffer is too small) otherwise.
int EnumNetworkAdapters(CNetworkAdapter* pAdapters, int nCapacity, int* pnNeeded);
std::vector<CNetworkAdapter> ListNetworkAdapters();

// The address of each adapter that reaches a network: its first IPv4 address and first gateway are
// both set (not 0.0.0.0); pGateways, when given, gets each one's gateway.
QStringList LanAddresses(const std::vector<CNetworkAdapter>& adapters, QStringList* pGateways = nullptr);
// "localhost" or an address of 127.0.0.0/8.
bool IsLoopbackHost(const QString& strHost);
// The host the reservation server and the web back end serve on: a loopback host ("localhost",
// 127.0.0.0/8) is the operator's choice for a player without a network and stays, as does one of
// the LAN addresses; any other host (an address this computer no longer has) becomes the first LAN
// address. Without LAN addresses the host stays.
QString ChooseServerHost(const QString& strHost, const QStringList& arrLanAddresses);

// The parts, apart so that they can be checked on given texts.
std::vector<CNetworkAdapter> BuildNetworkAdapters(const std::vector<IfAddressRecord>& records,
                                                  const QString& strProcNetRoute, const QString& strResolvConf,
                                                  const QString& strSysClassNet = QString());
// Interface name -> gateways (default routes first) from the text of /proc/net/route.
std::vector<std::pair<QString, QStringList>> ParseProcNetRoute(const QString& strText);
QStringList ParseResolvConf(const QString& strText);
