// Small frame operations: the local network addresses, the standby title file, the reserve mode and
// the favourites index (the most played songs per language, for the web songbook).
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

#include "mainframe/MainFrame.h"
#include "shell/NetworkAdapter.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/TunedeckApp.h"

void CMainFrame::CheckNetworkAdapters()
{
    m_arrLocalAddresses.clear();
    m_arrLocalGateways.clear();
    int nNeeded = 0;
    const bool bAsked = EnumNetworkAdapters(nullptr, 0, &nNeeded) == 122;
    std::vector<CNetworkAdapter> adapters(static_cast<size_t>(std::max(0, nNeeded)));
    if (!bAsked || adapters.empty() || EnumNetworkAdapters(adapters.data(), nNeeded, &nNeeded) != 0) {
        PrintMessage("No Network Adapters Found on System.\n");
        return;
    }
    m_arrLocalAddresses = LanAddresses(adapters, &m_arrLocalGateways);
    for (qsizetype i = 0; i < m_arrLocalAddresses.size(); ++i)
        PrintMessage("CheckNetworkAdapters : %s, gateway %s\n", qUtf8Printable(m_arrLocalAddresses[i]),
                     qUtf8Printable(m_arrLocalGateways.value(i)));
    // The servers serve on an address of this computer, so that the phones on its network reach the
    // address the settings show; this runs before the web back end and its link start.
    CTunedeckApp* pApp = TheApp();
    if (!pApp)
        return;
    const QString strHost = ChooseServerHost(pApp->m_strLocalHost, m_arrLocalAddresses);
    if (strHost == pApp->m_strLocalHost)
        return;
    PrintMessage("CheckNetworkAdapters : server host %s is not an address here; %s instead\n",
                 qUtf8Printable(pApp->m_strLocalHost.left(80)), qUtf8Printable(strHost));
    pApp->m_strLocalHost = strHost;
    // A reservation server started on the old host before this window existed moves to the new one.
    if (pApp->m_bServerStart)
        pApp->RestartReservationServer();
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
