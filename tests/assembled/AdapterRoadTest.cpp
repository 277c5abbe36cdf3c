// The address the player serves its phones on: a host in the settings that is not an address of this
// computer (it moved to another network) gives way to the computer's LAN address, where the phones
// then reach the web back end and which the settings keep; a loopback host is the single-PC choice and
// stays. Skipped on a computer without an adapter that has a gateway.
#include <QComboBox>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>

#include "assembled/RemoteRoad.h"
#include "settings/prefs/SAPrefsDialog.h"
#include "shell/IniFile.h"

using namespace assembled;

namespace {

// The IPv4 addresses of the interfaces that route through a gateway, as the system's route table
// and interface list tell them; pGateways gets each one's gateway.
QStringList AddressesWithAGateway(QStringList* pGateways)
{
    QFile routes(QStringLiteral("/proc/net/route"));
    if (!routes.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    const QList<QByteArray> lines = routes.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = QString::fromLatin1(lines[i]).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                  Qt::SkipEmptyParts);
        const quint32 gateway = f.size() >= 4 ? f[2].toUInt(nullptr, 16) : 0;
        if (gateway == 0 || (f[3].toUInt(nullptr, 16) & 3) != 3)
            continue;
        for (const QNetworkAddressEntry& e : QNetworkInterface::interfaceFromName(f[0]).addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !out.contains(e.ip().toString())) {
                out << e.ip().toString();
                // The table holds the gateway's bytes in network order, read as a number of this machine.
                *pGateways << QHostAddress(qFromBigEndian(gateway)).toString();
            }
    }
    return out;
}

// Whether a phone's browser gets the back end's page at the address.
bool PhoneReaches(const QString& strHost, quint16 nPort)
{
    QTcpSocket socket;
    socket.connectToHost(strHost, nPort);
    if (!socket.waitForConnected(3000))
        return false;
    socket.write("GET / HTTP/1.0\r\nHost: " + strHost.toLatin1() + ":" + QByteArray::number(nPort) + "\r\n\r\n");
    QByteArray reply;
    while (!reply.contains("\r\n") && socket.waitForReadyRead(5000))
        reply += socket.readAll();
    return reply.startsWith("HTTP/1.1 200") || reply.startsWith("HTTP/1.0 200");
}

struct HostCase {
    const char* pszName;
    const char* pszHost;  // "" for the computer's first LAN address itself
    bool bBecomesLan;     // else the host stays
};

void PrintTo(const HostCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class AdapterRoad : public BackEndRoad, public ::testing::WithParamInterface<HostCase> {};

}  // namespace

TEST_P(AdapterRoad, ThePhonesReachTheBackEndOnTheHostTheSettingsKeep)
{
    const HostCase& c = GetParam();
    QStringList gateways;
    const QStringList lan = AddressesWithAGateway(&gateways);
    if (lan.isEmpty())
        GTEST_SKIP() << "no network adapter with a gateway on this computer";
    const QString strHost = *c.pszHost ? QString::fromLatin1(c.pszHost) : lan.first();
    if (c.bBecomesLan && QNetworkInterface::allAddresses().contains(QHostAddress(strHost)))
        GTEST_SKIP() << qPrintable(strHost) << " is an address of this computer";
    ASSERT_NO_FATAL_FAILURE(PrepareBackEnd({{101, "Blue Harbour", "The Testers", 4.0}}));
    SetIni("Settings", "strLocalHost", strHost);
    ASSERT_NO_FATAL_FAILURE(StartLinked());

    // Exactly one address of the computer serves the phones: a LAN address in place of a lost host,
    // else the host itself.
    QStringList reached;
    for (const QString& s : lan + QStringList{QStringLiteral("127.0.0.1")})
        if (PhoneReaches(s, m_nPort))
            reached << s;
    const QString strServed = c.bBecomesLan ? reached.value(0) : strHost;
    if (c.bBecomesLan) {
        ASSERT_EQ(reached.size(), 1) << qPrintable(reached.join(u' '));
        EXPECT_TRUE(lan.contains(reached[0])) << qPrintable(reached[0]);
    } else {
        EXPECT_TRUE(PhoneReaches(strHost, m_nPort)) << qPrintable(strHost);
    }
    // The settings' Server page shows that address chosen, a LAN address with its gateway.
    QAction* pSetting = MenuAction(Frame(), "Tools", "Setting");
    ASSERT_NE(pSetting, nullptr);
    QString strShown, strTip;
    DriveModal([&] { pSetting->trigger(); },
               [&](QWidget* p) {
                   auto* pDlg = qobject_cast<CSAPrefsDialog*>(p);
                   ASSERT_NE(pDlg, nullptr);
                   const QList<QTreeWidgetItem*> pages =
                       pDlg->GetTree()->findItems(QStringLiteral("Server &"), Qt::MatchStartsWith | Qt::MatchRecursive);
                   ASSERT_FALSE(pages.isEmpty());
                   QTest::mouseClick(pDlg->GetTree()->viewport(), Qt::LeftButton, {},
                                     pDlg->GetTree()->visualItemRect(pages.first()).center());
                   QComboBox* pAddress = nullptr;
                   RunUntil([&] {
                       pAddress = pDlg->findChild<QComboBox*>(QStringLiteral("1287"));
                       return pAddress && pAddress->isVisible();
                   });
                   ASSERT_NE(pAddress, nullptr);
                   strShown = pAddress->currentText();
                   if (QAccessibleInterface* pList = QAccessible::queryAccessibleInterface(pAddress->view()))
                       if (QAccessibleInterface* pItem = pList->child(pAddress->currentIndex()))
                           strTip = pItem->text(QAccessible::Description);
                   pDlg->reject();
               });
    EXPECT_EQ(strShown, strServed);
    const qsizetype nLan = lan.indexOf(strServed);
    EXPECT_EQ(strTip, nLan >= 0 ? QStringLiteral("Gateway ") + gateways[nLan] : QString());

    EXPECT_EQ(StopPlayer(), 0);
    CIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("Settings", "strLocalHost"), strServed);
}

INSTANTIATE_TEST_SUITE_P(AdapterRoad, AdapterRoad,
                         ::testing::Values(HostCase{"AHostOfAnotherNetwork", "198.51.100.77", true},
                                           HostCase{"TheLanAddressItself", "", false},
                                           HostCase{"Loopback", "127.0.0.1", false},
                                           HostCase{"LocalhostByName", "localhost", false}),
                         [](const ::testing::TestParamInfo<HostCase>& i) { return std::string(i.param.pszName); });
