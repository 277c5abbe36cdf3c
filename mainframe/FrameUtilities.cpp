// Small frame operations: the local network addresses, the standby title file, the reserve mode and
// the favourites index (the most played songs per language, for the web songbook).
#include <QFile>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

#include "mainframe/MainFrame.h"
#include "shell/Log.h"
#include "shell/Paths.h"

void CMainFrame::CheckNetworkAdapters()
{
    m_arrLocalAddresses.clear();
    for (const QNetworkInterface& itf : QNetworkInterface::allInterfaces()) {
        const auto flags = itf.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : itf.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                m_arrLocalAddresses << e.ip().toString();
    }
    if (m_arrLocalAddresses.isEmpty()) {
        PrintMessage("No Network Adapters Found on System.\n");
        return;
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
