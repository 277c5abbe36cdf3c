#include "mainframe/commands/QueueFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"

namespace {

QString Clean(QString s, const char* szExtra = "")
{
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u == u';' || u == u'|' || u == u'\r' || u == u'\n')
            c = u' ';
        for (const char* p = szExtra; *p; ++p)
            if (u == static_cast<char16_t>(*p))
                c = u' ';
    }
    return s;
}

// Field 0: the number between the first "(" and the last ")" of an index text "%d (%06d)" that starts
// with a non-zero number; otherwise the whole index text.
QString SongNumberField(const QString& strIndex)
{
    const qsizetype nOpen = strIndex.indexOf(u'(');
    if (LeadingNumber(strIndex) != 0 && nOpen >= 0) {
        const qsizetype nClose = strIndex.lastIndexOf(u')');
        if (nClose > nOpen)
            return strIndex.mid(nOpen + 1, nClose - nOpen - 1);
        return strIndex.mid(nOpen + 1);
    }
    return strIndex;
}

}  // namespace

QString FormatQueueRecord(const _ITEMINFO& item)
{
    using itemlist::Text;
    const QString strNumber = Clean(SongNumberField(itemlist::ShownIndex(item)));
    return QString::asprintf("%s|%s|%s|(%d,%d,%s)|%d", qUtf8Printable(strNumber),
                             qUtf8Printable(Clean(itemlist::StripOrderTag(Text(item.szTitle)))),
                             qUtf8Printable(Clean(itemlist::StripOrderTag(Text(item.szArtist)))),
                             itemlist::GetSetting(item, SET_PITCH), itemlist::GetSetting(item, SET_TEMPO),
                             qUtf8Printable(Clean(Text(item.szCustomer), ",()").trimmed()),
                             (item.dwFlags & ITEM_EXTRA) ? 1 : 0);
}

QString BuildQueueText(const std::vector<_ITEMINFO>& items)
{
    QStringList records;
    for (const _ITEMINFO& item : items)
        records << FormatQueueRecord(item);
    return records.join(u';');
}

namespace {
const QString kPhoneIdPrefix = QStringLiteral(";phone id ");
}

QString FormatQueuePhoneIdLine(int64_t llId)
{
    return kPhoneIdPrefix + QString::number(llId);
}

QString FormatQueueFileLine(const _ITEMINFO& item, bool bCursor)
{
    QString strFolder = itemlist::Text(item.szFolder);
    QString strFile = itemlist::Text(item.szFileName);
    const auto bad = [](const QString& t) { return t.contains(u'|') || t.contains(u'\r') || t.contains(u'\n'); };
    if (bad(strFolder) || bad(strFile))
        strFolder.clear(), strFile.clear();
    const int nState = ((item.dwFlags & kItemSung) ? kQueueRowPlayed : 0) | (bCursor ? kQueueRowCursor : 0);
    return FormatQueueRecord(item) + u'|' + strFolder + u'|' + strFile + u'|' + QString::number(nState) + u'|' +
           QString::number(item.llUniqueId);
}

bool WriteQueueFileLines(const QString& strPath, const QStringList& lines)
{
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode)) {
        PrintMessage("WriteQueueFile : cannot create %s\n", qUtf8Printable(strPath));
        return false;
    }
    file.WriteString(lines.join(QStringLiteral("\r\n")));
    if (!file.Close()) {
        PrintMessage("WriteQueueFile : cannot write %s\n", qUtf8Printable(strPath));
        return false;
    }
    return true;
}

QString QueueFilePath()
{
    const QString strFolder = GetDocumentsAppPath(QStringLiteral("History"));
    QDir().mkpath(strFolder);
    return strFolder + QStringLiteral("/Queue.txt");
}

bool WriteQueueFileText(const QString& strPath, const QString& strQueueText)
{
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode)) {
        PrintMessage("WriteQueueFile : cannot create %s\n", qUtf8Printable(strPath));
        return false;
    }
    QString text = strQueueText;
    text.replace(u';', QStringLiteral("\r\n"));
    file.WriteString(text);
    if (!file.Close()) {
        PrintMessage("WriteQueueFile : cannot write %s\n", qUtf8Printable(strPath));
        return false;
    }
    return true;
}

bool ReadQueueFile(const QString& strPath, std::vector<QueueFileEntry>& entries, int64_t* pPhoneId)
{
    entries.clear();
    if (pPhoneId)
        *pPhoneId = 0;
    if (!QFileInfo(strPath).isFile())
        return false;
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead)) {
        PrintMessage("Queue restore : cannot read %s\n", qUtf8Printable(strPath));
        return false;
    }
    QString line;
    while (file.ReadString(line)) {
        line = line.trimmed();
        if (line.startsWith(kPhoneIdPrefix)) {
            if (pPhoneId)
                *pPhoneId = std::max<int64_t>(0, line.mid(kPhoneIdPrefix.size()).trimmed().toLongLong());
            continue;
        }
        if (!line.contains(u'|'))
            continue;
        const QStringList f = line.split(u'|');
        QueueFileEntry e;
        e.nSongNumber = LeadingNumber(f[0]);
        e.strTitle = f.value(1);
        e.strArtist = f.value(2);
        e.strFolder = f.value(5);
        e.strFileName = f.value(6);
        e.strNumber = f[0].trimmed();
        e.bRemote = f.value(4).trimmed() == u"1";
        e.nState = f.value(7).trimmed().toInt() & (kQueueRowPlayed | kQueueRowCursor);
        e.llId = std::max<qlonglong>(0, f.value(8).trimmed().toLongLong());
        if (e.nSongNumber == 0 && e.strFileName.isEmpty())
            continue;
        if (f.size() > 3) {
            QString s = f[3].trimmed();
            if (s.startsWith(u'('))
                s.remove(0, 1);
            if (s.endsWith(u')'))
                s.chop(1);
            const QStringList parts = s.split(u',');
            e.nKey = parts.size() > 0 ? LeadingNumber(parts[0]) : 0;
            e.nTempo = parts.size() > 1 ? LeadingNumber(parts[1]) : 0;
            e.strSinger = parts.size() > 2 ? parts.mid(2).join(u',').trimmed() : QString();
        }
        entries.push_back(e);
    }
    return true;
}
