/*
 * Checks the system queries behind the shell: processor and disk names, network adapters,
 * performance counters and the load monitor. Tests on FixtureRoot point the queries at a folder of
 * made-up proc and sys files, and change a reading by writing a file again between two calls.
 * Other tests pass such texts straight to the parsing functions, and a few ask the real machine.
 * The system root is shared by the whole process, so the fixture resets it after each of its
 * tests. Processor load and network rate come from the difference between two readings, so the
 * order of Put and GetCounterValue matters.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "common/TestUtil.h"
#include "shell/NetworkAdapter.h"
#include "shell/PdhCounterList.h"
#include "shell/SystemInfo.h"
#include "shell/SystemLoadMonitor.h"

namespace {

// A system root of fixture files in place of /proc, /sys and /etc.
class FixtureRoot : public ::testing::Test {
protected:
    // The folder takes the name of the running test. The root has to be set before a counter or
    // monitor is made, because these look up processors and interfaces in the files.
    void SetUp() override
    {
        m_root = kttest::MakeTempFolder(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        sysinfo::SetSystemRoot(m_root);
    }
    void TearDown() override { sysinfo::SetSystemRoot(QString()); }
    // Creates the folders above the file first. A second Put of the same path replaces the text,
    // which is how the tests let time pass.
    void Put(const QString& rel, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(m_root + "/" + rel).absolutePath());
        kttest::WriteAll(m_root + "/" + rel, text);
    }
    QString m_root;
};

const char kCpuInfo[] =
    "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Atom(TM) CPU N450   @ 1.66GHz\n\n"
    "processor\t: 1\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Atom(TM) CPU N450   @ 1.66GHz\n";

TEST_F(FixtureRoot, ProcessorAndDiskNames)
{
    Put("proc/cpuinfo", kCpuInfo);
    // The blank before the line end must not appear in the name.
    Put("sys/block/sda/device/model", "Samsung SSD 860 \n");
    Put("sys/block/loop0/device/model", "should not show\n");
    Put("sys/block/nvme0n1/device/model", "WD Blue SN570\n");
    EXPECT_EQ(GetProcessorBrandString(), QString("Intel(R) Atom(TM) CPU N450   @ 1.66GHz"));
    EXPECT_EQ(GetDeviceClassNames("Processor"),
              QString("Intel(R) Atom(TM) CPU N450   @ 1.66GHz;Intel(R) Atom(TM) CPU N450   @ 1.66GHz"));
    // Names are joined with ';', nvme0n1 before sda, and the loop device is left out. Processors,
    // in contrast, are listed once per entry even when the names are equal.
    EXPECT_EQ(GetDeviceClassNames("DiskDrive"), QString("WD Blue SN570;Samsung SSD 860"));
    EXPECT_TRUE(GetDeviceClassNames("Ports").isEmpty());
}

TEST(ProcessorName, FromCpuInfoTexts)
{
    // "model name" is used first, then "Hardware"; without either the result is empty.
    EXPECT_EQ(ProcessorNameFromCpuInfo(kCpuInfo), QString("Intel(R) Atom(TM) CPU N450   @ 1.66GHz"));
    EXPECT_EQ(ProcessorNameFromCpuInfo("processor : 0\nHardware : BCM2835\n"), QString("BCM2835"));
    EXPECT_EQ(ProcessorNameFromCpuInfo("processor : 0\nBogoMIPS : 38.40\n"), QString());
    EXPECT_EQ(ProcessorNameFromCpuInfo(""), QString());
    // The real system answers something on every machine the program runs on.
    sysinfo::SetSystemRoot(QString());
    EXPECT_FALSE(GetProcessorBrandString().isEmpty());
}

// Addresses are hexadecimal with the bytes reversed: 0101A8C0 is C0.A8.01.01, or 192.168.1.1. Flag
// value 2 marks a route through a gateway, so the last wlan0 row, with flags 0001, adds none
// although its gateway column is filled. The broken line has to be skipped.
const char kRoute[] =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
    "eth0\t0010A8C0\t0A01A8C0\t0003\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
    "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "wlan0\t00000000\t01000A0A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
    "wlan0\t00000000\t02000A0A\t0001\t0\t0\t700\t00000000\t0\t0\t0\n"
    "broken line\n";

TEST(NetworkAdapters, GatewaysFromProcNetRoute)
{
    const auto routes = ParseProcNetRoute(kRoute);
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_EQ(routes[0].first, QString("eth0"));
    // The default route first, then the route through another gateway; a route without one is none.
    EXPECT_EQ(routes[0].second, (QStringList{"192.168.1.1", "192.168.1.10"}));
    EXPECT_EQ(routes[1].second, QStringList{"10.10.0.1"});
    EXPECT_TRUE(ParseProcNetRoute("").empty());
}

TEST(NetworkAdapters, BuiltFromAddressesRoutesAndResolver)
{
    // Fields are the name, the loopback flag, the address, the mask and the hardware address. The
    // three eth0 records have to merge into one adapter; tun0 has nothing but a name and is still
    // kept.
    std::vector<IfAddressRecord> recs = {
        {"lo", true, "127.0.0.1", "255.0.0.0", ""},           {"eth0", false, "", "", "00:11:22:33:44:55"},
        {"eth0", false, "192.168.1.20", "255.255.255.0", ""}, {"eth0", false, "192.168.5.9", "255.255.255.0", ""},
        {"wlan0", false, "10.10.0.7", "255.255.0.0", ""},     {"tun0", false, "", "", ""},
    };
    const auto adapters =
        BuildNetworkAdapters(recs, kRoute, "# comment\nnameserver 192.168.1.1\nsearch lan\nnameserver 9.9.9.9 # x\n");
    // Six records give eth0, wlan0 and tun0; the loopback is dropped.
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0].m_strName, QString("eth0"));
    EXPECT_EQ(adapters[0].GetFirstIpAddress(), QString("192.168.1.20"));
    // One mask per address in the same order, so equal masks must not be merged.
    EXPECT_EQ(adapters[0].m_ipMasks, (QStringList{"255.255.255.0", "255.255.255.0"}));
    EXPECT_EQ(adapters[0].GetFirstGateway(), QString("192.168.1.1"));
    EXPECT_EQ(adapters[0].m_strHardwareAddress, QString("00:11:22:33:44:55"));
    // The resolver lines are not tied to an interface. Comment lines, "search" and the text after
    // '#' are ignored.
    EXPECT_EQ(adapters[0].m_dnsServers, (QStringList{"192.168.1.1", "9.9.9.9"}));
    EXPECT_EQ(adapters[1].GetFirstGateway(), QString("10.10.0.1"));
    EXPECT_TRUE(adapters[2].GetFirstIpAddress().isEmpty());
    EXPECT_TRUE(adapters[2].GetFirstGateway().isEmpty());
}

TEST(NetworkAdapters, EnumReportsNeededCapacity)
{
    // Starts at -1 so that the check below proves the call has set it.
    int nNeeded = -1;
    const int rc = EnumNetworkAdapters(nullptr, 0, &nNeeded);
    ASSERT_GE(nNeeded, 0);
    // With no room the call reports the count and returns 122; on a machine without adapters zero
    // room is enough and it returns 0. The second call, with a list of that size, must return 0.
    EXPECT_EQ(rc, nNeeded == 0 ? 0 : 122);
    std::vector<CNetworkAdapter> list(static_cast<size_t>(nNeeded));
    EXPECT_EQ(EnumNetworkAdapters(list.data(), nNeeded, &nNeeded), 0);
    for (const auto& a : list)
        EXPECT_NE(a.m_strName, QString("lo"));
}

// An adapter with its first address and gateway.
CNetworkAdapter Adapter(const QString& strAddress, const QString& strGateway)
{
    // An empty argument leaves the list empty instead of adding an empty string, so the adapter
    // really has no address or gateway.
    CNetworkAdapter a;
    if (!strAddress.isEmpty())
        a.m_ipAddresses << strAddress;
    if (!strGateway.isEmpty())
        a.m_gateways << strGateway;
    return a;
}

TEST(NetworkAdapters, LanAddressesAreThoseWithAnAddressAndAGateway)
{
    QStringList gateways;
    // The first adapter fails on its gateway, the third has none and the fourth has no address.
    // The gateways come back in step with the addresses, so entry i of both lists belongs to the
    // same adapter.
    const QStringList lan = LanAddresses({Adapter("192.168.1.20", "0.0.0.0"), Adapter("192.168.0.5", "10.0.0.2"),
                                          Adapter("10.1.2.3", ""), Adapter("", "192.168.1.1"),
                                          Adapter("172.16.0.9", "172.16.0.1")},
                                         &gateways);
    // A gateway of 0.0.0.0 is none; a gateway that shares no bits with the address still routes it.
    EXPECT_EQ(lan, (QStringList{"192.168.0.5", "172.16.0.9"}));
    EXPECT_EQ(gateways, (QStringList{"10.0.0.2", "172.16.0.1"}));
}

TEST(NetworkAdapters, TheServerHostIsAnAddressOfThisComputerOrLoopback)
{
    const QStringList lan{"192.168.0.5", "172.16.0.9"};
    const struct {
        const char* pszHost;
        const char* pszChosen;
    } cases[] = {
        {"192.168.0.5", "192.168.0.5"},    {"172.16.0.9", "172.16.0.9"},  // one of them: stays
        {"192.168.7.7", "192.168.0.5"},                                   // gone from this computer: the first
        {"server.example", "192.168.0.5"}, {"", "192.168.0.5"},          {"127.0.0.1", "127.0.0.1"},
        {"127.1.2.3", "127.1.2.3"},        {"localhost", "localhost"},  // the single-PC choice
    };
    // A host in the list or a loopback name stays, and anything else, even an empty host, becomes
    // the first address. With no addresses there is nothing to choose from, so the host is left
    // alone.
    for (const auto& c : cases)
        EXPECT_EQ(ChooseServerHost(QString::fromLatin1(c.pszHost), lan), QString::fromLatin1(c.pszChosen)) << c.pszHost;
    EXPECT_EQ(ChooseServerHost(QStringLiteral("192.168.7.7"), {}), QStringLiteral("192.168.7.7"))
        << "without a network the host stays as configured";
}

// The first numbers are user, nice, system, idle and I/O wait time. Here the total is 1000, of
// which 200 is busy.
const char kStat1[] =
    "cpu  100 0 100 800 0 0 0 0 0 0\ncpu0 50 0 50 400 0 0 0 0 0 0\ncpu1 50 0 50 400 0 0 0 0 0 0\nintr 1 2 3\n";
// I/O wait counts as idle. The total line gains 100 of each, so only 200 of its 400 new ticks are
// busy; cpu1 gains 50 idle and 50 waiting and no busy time.
const char kStat2[] =
    "cpu  250 0 150 900 100 0 0 0 0 0\ncpu0 200 0 100 450 50 0 0 0 0 0\ncpu1 50 0 50 450 50 0 0 0 0 0\nintr 1 2 3\n";

TEST_F(FixtureRoot, ProcessorCountersNeedTwoReadings)
{
    Put("proc/stat", kStat1);
    CPdhCounterList list;
    // Counters are numbered from 0 in the order they are added. A processor that is not in
    // proc/stat, an unknown object or a malformed path gives -1.
    const int total = list.AddCounter("\\Processor(_Total)\\% Processor Time");
    const int cpu1 = list.AddCounter("\\Processor(1)\\% Processor Time");
    EXPECT_EQ(total, 0);
    EXPECT_EQ(cpu1, 1);
    EXPECT_EQ(list.AddCounter("\\Processor(7)\\% Processor Time"), -1);
    EXPECT_EQ(list.AddCounter("\\Bogus\\Thing"), -1);
    EXPECT_EQ(list.AddCounter("not a path"), -1);
    // Adding a counter does not count as its first reading; this call does, and so has nothing to
    // compare with yet.
    EXPECT_EQ(list.GetCounterValue(total), kCounterValueInvalid);
    EXPECT_EQ(list.GetCounterValue(cpu1), kCounterValueInvalid);
    Put("proc/stat", kStat2);
    // total: busy 200 -> 400 (+200) of 1000 -> 1400 (+400) = 50 %; cpu1: busy +0 of +50 = 0 %.
    EXPECT_EQ(list.GetCounterValue(total), 50);
    EXPECT_EQ(list.GetCounterValue(cpu1), 0);
    EXPECT_EQ(list.GetCounterValue(99), kCounterValueInvalid);
    // The record keeps the last value after it has been returned.
    EXPECT_EQ(list.FindRecord(total)->nValue, 50);
}

TEST_F(FixtureRoot, MemoryAndNetworkCounters)
{
    Put("proc/meminfo", "MemTotal: 8000 kB\nCommitLimit:     4000 kB\nCommitted_AS:    3000 kB\n");
    Put("proc/net/dev",
        "Inter-|   Receive                                                |  Transmit\n"
        " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
        "    lo: 999 1 0 0 0 0 0 0 999 1 0 0 0 0 0 0\n"
        "  eth0: 1000 10 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n");
    CPdhCounterList list;
    qint64 now = 1000;
    // Replaces the clock, so the time between two readings is exact and does not depend on the
    // speed of the machine. The lambda refers to the local variable, and changing that moves the
    // time on.
    list.m_fnNowMs = [&] { return now; };
    const int mem = list.AddCounter("\\Memory\\% Committed Bytes In Use");
    const int net = list.AddCounter("\\Network Interface(eth0)\\Bytes Total/sec");
    EXPECT_EQ(list.AddCounter("\\Network Interface(wlan9)\\Bytes Total/sec"), -1);
    // 3000 of 4000 kB is 75 %. This is a share, not a rate, so the first reading already gives a
    // value.
    EXPECT_EQ(list.GetCounterValue(mem), 75);
    EXPECT_EQ(list.GetCounterValue(net), kCounterValueInvalid);
    Put("proc/net/dev", "  eth0: 3000 10 0 0 0 0 0 0 4000 20 0 0 0 0 0 0\n");
    now = 1500;
    // Received and sent bytes are added: 1000 + 2000 first, then 3000 + 4000. The 4000 more in 500
    // ms make 8000 per second.
    EXPECT_EQ(list.GetCounterValue(net), 8000);  // 4000 bytes in half a second
    EXPECT_EQ(NetDevInterfaceNames("  lo: 1\n eth0: 2\nInter-|x\n"), QStringList{"eth0"});
}

// Values 1 to 20 fill slots 0 to 19, then 21 to 25 overwrite slots 0 to 4. The next write and the
// oldest value, 6, are therefore both at slot 5, and the newest is at slot 4. AddCounter stores
// nothing, or the indices would be one further.
TEST_F(FixtureRoot, HistoryRingKeepsTheLastTwentyRawValues)
{
    CPdhCounterList list;
    Put("proc/meminfo", "CommitLimit: 100 kB\nCommitted_AS: 0 kB\n");
    const int mem = list.AddCounter("\\Memory\\% Committed Bytes In Use");
    for (int i = 1; i <= 25; ++i) {
        // With a limit of 100 kB the percentage equals i, so a slot shows which reading it holds.
        Put("proc/meminfo", QStringLiteral("CommitLimit: 100 kB\nCommitted_AS: %1 kB\n").arg(i).toUtf8());
        EXPECT_EQ(list.GetCounterValue(mem), i);
    }
    const auto* r = list.FindRecord(mem);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nCount, 20);
    EXPECT_EQ(r->nWriteIndex, 5);
    EXPECT_EQ(r->nOldestIndex, 5);
    EXPECT_EQ(r->history[static_cast<size_t>(r->nOldestIndex)], 6);
    EXPECT_EQ(r->history[4], 25);
}

TEST_F(FixtureRoot, LoadMonitorCountersPerProcessorAndInterface)
{
    Put("proc/stat", kStat1);
    Put("proc/net/dev",
        "    lo: 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n  eth0: 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n"
        " wlan0: 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n");
    CSystemLoadMonitor mon;
    // Called after the files are in place, since it takes the processors and interfaces from them.
    mon.Initialize();
    // Counts cpu0 and cpu1 but not the "cpu" line with the totals; "lo" is left out of the
    // interfaces in the same way.
    EXPECT_EQ(mon.GetProcessorCount(), 2);
    EXPECT_EQ(mon.GetInterfaceNames(), (QStringList{"eth0", "wlan0"}));
    EXPECT_EQ(mon.GetTotalProcessorLoad(), kCounterValueInvalid);
    EXPECT_EQ(mon.GetProcessorLoad(0), kCounterValueInvalid);
    Put("proc/stat", kStat2);
    EXPECT_EQ(mon.GetTotalProcessorLoad(), 50);
    // cpu0: busy 100 -> 300 (+200) of 500 -> 800 (+300) = 66 %.
    EXPECT_EQ(mon.GetProcessorLoad(0), 66);
    EXPECT_EQ(mon.GetProcessorLoad(5), kCounterValueInvalid);
}

}  // namespace
