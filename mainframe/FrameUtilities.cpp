// Small frame operations: the local network addresses, the standby title file, the reserve mode and
// the favourites index (the most played songs per language, for the web songbook).
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

#include "mainframe/MainFrame.h"
#include "shell/NetworkAdapter.h"
#include "shell/Log.h"
#include "shell/Paths.h"

void CMainFrame::CheckNetworkAdapters()
{
    m_arrLocalAddresses.clear();
    int nNeeded = 0;
    const bool bAsked = EnumNetworkAdapters(nullptr, 0, &nNeeded) == 122;
    std::vector<CNetworkAdapter> adapters(static_cast<size_t>(std::max(0, nNeeded)));
    if (!bAsked || adapters.empty() || EnumNetworkAdapters(adapters.data(), nNeeded, &nNeeded) != 0) {
        PrintMessage("No Network Adapters Found on System.\n");
        return;
    }
    // An address counts when it shares bits with its adapter's gateway: the adapter reaches a network.
    for (const CNetworkAdapter& adapter : adapters) {
        const QHostAddress gateway(adapter.GetFirstGateway()), address(adapter.GetFirstIpAddress());
        if (gateway.protocol() == QAbstractSocket::IPv4Protocol &&
            address.protocol() == QAbstractSocket::IPv4Protocol &&
            (gateway.toIPv4Address() & address.toIPv4Address()) != 0)
            m_arrLocalAddresses << adapter.GetFirstIpAddress();
    }
    PrintMessage("CheckNetworkAdapters : %s\n", qUtf8Printable(m_arrLocalAddresses.join(u',')));
}

bool CMainFrame::LoadStandbyTitleFile()
{
    QFile file(GetDocumentsAppPath(QStringLiteral("Utility/title.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString strText;
    if (bytes.startsWith("\xFF\xFE"))
        strText = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        strText = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    QStringList lines;
    for (const QString& l : strText.split(u'\n')) {
        const QString t = l.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    if (lines.isEmpty())
        return false;
    m_strStandbyTitle = lines.join(u'|');
    return true;
}
