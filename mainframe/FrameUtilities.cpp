// Small frame operations: the local network addresses, the standby title file, the reserve mode and
// the favourites index (the most played songs per language, for the web songbook).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

#include "lists/ItemInfo.h"
#include "mainframe/FrameUtilities.h"
#include "shell/NetworkAdapter.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"
#include "shell/TunedeckApp.h"

// Holds small pieces of frame state and the play counts behind the web songbook's favourites.
// LoadFavoriteIndex empties the counts, passes each history line to AddFavoriteEntry, which counts
// it in the list GetFavoriteList finds or makes, and ends with WriteFavoriteIndex, which sorts the
// lists and writes the leaders. The network step fills two lists paired by index and may move the
// application's server host. The title and reserve methods stand alone and only set members.
void CFrameUtilities::CheckNetworkAdapters()
{
    m_arrLocalAddresses.clear();
    m_arrLocalGateways.clear();
    int nNeeded = 0;
    // Asked twice: the call without a buffer has to answer 122 and set nNeeded, then the second
    // call fills the vector. If either fails or nNeeded is zero, both lists stay empty and the
    // server host is left as it is.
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
    // An unchanged host ends here, so a running reservation server is restarted only when its host
    // really moves.
    if (strHost == pApp->m_strLocalHost)
        return;
    PrintMessage("CheckNetworkAdapters : server host %s is not an address here; %s instead\n",
                 qUtf8Printable(pApp->m_strLocalHost.left(80)), qUtf8Printable(strHost));
    pApp->m_strLocalHost = strHost;
    // A reservation server started on the old host before this window existed moves to the new one.
    if (pApp->m_bServerStart)
        pApp->RestartReservationServer();
}

bool CFrameUtilities::LoadStandbyTitleFile()
{
    QFile file(GetDocumentsAppPath(QStringLiteral("Utility/title.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString strText;
    // The two mark bytes are skipped and the rest is counted in 16-bit units: a file of 10 bytes
    // gives (10 - 2) / 2 = 4 units.
    if (bytes.startsWith("\xFF\xFE"))
        strText = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else
        strText = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    QStringList lines;
    for (const QString& l : strText.split(u'\n')) {
        // Trimming also takes the carriage return that the split on line feeds leaves behind.
        const QString t = l.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    // With only blank lines the title already set stays in place.
    if (lines.isEmpty())
        return false;
    m_strStandbyTitle = lines.join(u'|');
    return true;
}

int CFrameUtilities::SetReserveMode(bool bOn, bool bDisplay)
{
    // Switching on restarts the countdown even when bDisplay keeps the mode at 0; switching off
    // leaves the countdown running.
    if (bOn)
        m_nReserveCountdown = 60;
    m_nReserveMode = bOn && bDisplay ? 1 : 0;
    return m_nReserveMode;
}

// ---- favourites -------------------------------------------------------------------------------------

QString CFrameUtilities::FavoriteHistoryPath(const QString& strListFile)
{
    QString strName;
    GetFileNameOfPath(NativePath(strListFile), strName);
    const QString strFolder = GetSystemDriveAppPath(QStringLiteral("index/favorite"));
    QDir().mkpath(strFolder);
    return strFolder + QStringLiteral("/[History] ") + strName;
}

QStringList& CFrameUtilities::GetFavoriteList(const QString& strKey)
{
    for (auto& [key, list] : m_arrFavorites)
        if (key == strKey)
            return list;
    // An unknown key gets an empty list, which adds no line to the index. Growing the vector can
    // move its lists, so a reference returned earlier must not be used after a call with a new
    // key.
    m_arrFavorites.emplace_back(strKey, QStringList());
    return m_arrFavorites.back().second;
}

void CFrameUtilities::AddFavoriteEntry(const QString& strLine)
{
    if (strLine.isEmpty())
        return;
    const QStringList f = strLine.split(u'|');
    // A field "lang=en" gives the key "en"; without "=" the whole field is the key. value()
    // returns an empty string on a short line, which is then skipped.
    const QString strLang = f.value(10);
    const qsizetype nEq = strLang.indexOf(u'=');
    const QString strKey = nEq >= 0 ? strLang.mid(nEq + 1) : strLang;
    if (strKey.isEmpty())
        return;
    const QString strEntry = QStringList{f.value(3), f.value(4), f.value(5)}.join(u'|');
    QStringList& list = GetFavoriteList(strKey);
    for (QString& e : list) {
        const qsizetype nBar = e.indexOf(u'|');
        // Compared from behind the count: "4|A|B|C" matches the entry "A|B|C" and becomes
        // "5|A|B|C".
        if (nBar >= 0 && e.mid(nBar + 1) == strEntry) {
            e = QString::number(LeadingNumber(e) + 1) + u'|' + strEntry;
            return;
        }
    }
    list << QStringLiteral("1|") + strEntry;
}

bool CFrameUtilities::WriteFavoriteIndex()
{
    QStringList lines;
    for (auto& [key, list] : m_arrFavorites) {
        // Sorts the kept list itself, not a copy; equal counts stay in the order they were first
        // seen.
        std::stable_sort(list.begin(), list.end(),
                         [](const QString& a, const QString& b) { return LeadingNumber(a) > LeadingNumber(b); });
        for (qsizetype i = 0; i < std::min<qsizetype>(list.size(), 20); ++i)
            lines << key + u'|' + list[i];
    }
    // Here the key stands in front, as in "en|7|A|B|C", so the count is section 1 rather than the
    // leading number.
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return LeadingNumber(a.section(u'|', 1, 1)) > LeadingNumber(b.section(u'|', 1, 1));
    });
    CStdioFileEx file;
    const QString strPath = GetSystemDriveAppPath(QStringLiteral("index/favorite.txt"));
    if (!file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode))
        return false;
    for (const QString& line : lines)
        file.WriteString(line + QStringLiteral("\r\n"));
    return file.Close() != FALSE;
}

void CFrameUtilities::LoadFavoriteIndex(const QString& strListFile)
{
    if (strListFile.isEmpty())
        return;
    m_arrFavorites.clear();
    CStdioFileEx file;
    const QString strPath = FavoriteHistoryPath(strListFile);
    if (QFileInfo(strPath).isFile() && file.Open(strPath, CStdioFileEx::modeRead)) {
        QString line;
        // A line cut off by a crash has no language field and so counts nothing.
        while (file.ReadString(line))
            AddFavoriteEntry(line.trimmed());
    }
    // Runs without a history file too, so the index then holds no entries instead of those of the
    // library before.
    WriteFavoriteIndex();
}
