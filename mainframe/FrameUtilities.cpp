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

namespace {
constexpr int kFavoriteLanguages = 16;
constexpr int kFavoritesPerLanguage = 20;

int LeadingCount(const QString& s)
{
    return s.section(u'|', 0, 0).toInt();
}
}  // namespace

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

QStringList* CMainFrame::GetFavoriteList(const QString& strKey)
{
    qsizetype n = m_arrFavoriteKeys.indexOf(strKey);
    if (n < 0) {
        // Sixteen languages are kept; a seventeenth has no list.
        if (m_arrFavoriteKeys.size() >= kFavoriteLanguages)
            return nullptr;
        m_arrFavoriteKeys << strKey;
        m_arrFavorites.emplace_back();
        n = m_arrFavoriteKeys.size() - 1;
    }
    return &m_arrFavorites[static_cast<size_t>(n)];
}

void CMainFrame::AddFavoriteEntry(const QString& strLine)
{
    if (strLine.isEmpty())
        return;
    const QStringList f = strLine.split(u'|');
    const QString strLang = f.value(10);
    const QString strKey = strLang.contains(u'=') ? strLang.section(u'=', 1) : strLang;
    if (strKey.isEmpty())
        return;
    QStringList* pList = GetFavoriteList(strKey);
    if (!pList)
        return;
    const QString strEntry = QStringLiteral("%1|%2|%3").arg(f.value(3), f.value(4), f.value(5));
    for (QString& e : *pList)
        if (e.section(u'|', 1) == strEntry) {
            e = QStringLiteral("%1|%2").arg(LeadingCount(e) + 1).arg(strEntry);
            return;
        }
    pList->append(QStringLiteral("1|") + strEntry);
}

bool CMainFrame::WriteFavoriteIndex()
{
    QStringList all;
    for (size_t i = 0; i < m_arrFavorites.size(); ++i) {
        QStringList& list = m_arrFavorites[i];
        std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) { return LeadingCount(a) > LeadingCount(b); });
        for (qsizetype k = 0; k < list.size() && k < kFavoritesPerLanguage; ++k)
            all << m_arrFavoriteKeys[static_cast<qsizetype>(i)] + u'|' + list[k];
    }
    std::stable_sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
        return a.section(u'|', 1, 1).toInt() > b.section(u'|', 1, 1).toInt();
    });
    // Written whole beside the old one first: a failed write keeps the old index.
    QSaveFile file(GetSystemDriveAppPath(QStringLiteral("index")) + QStringLiteral("/favorite.txt"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString strText;
    for (const QString& l : all)
        strText += l + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(strText.utf16()), strText.size() * 2);
    file.write(bytes);
    return file.commit();
}

void CMainFrame::LoadFavoriteIndex(const QString& strIndexPath)
{
    if (strIndexPath.isEmpty())
        return;
    m_arrFavoriteKeys.clear();
    m_arrFavorites.clear();
    QString strName = strIndexPath;
    strName.replace(u'\\', u'/');
    strName = strName.section(u'/', -1);
    QFile file(GetSystemDriveAppPath(QStringLiteral("index/favorite")) + QStringLiteral("/[History] ") + strName);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        const QString strText = bytes.startsWith("\xFF\xFE")
                                    ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
                                    : QString::fromUtf8(bytes);
        for (const QString& l : strText.split(u'\n'))
            AddFavoriteEntry(l.trimmed());
    }
    WriteFavoriteIndex();
}

void CMainFrame::SetReserveMode(int bOn)
{
    if (bOn)
        m_nReserveCountdown = 60;
    m_nReserveMode = bOn && m_bReserveDisplay ? 1 : 0;
    SendToTapboard(1005, QStringLiteral("Reserve(%1)").arg(m_nReserveMode), 3);
    SetRenderEvent();
}
