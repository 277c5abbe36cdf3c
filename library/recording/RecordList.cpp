/*
 * Holds the recordings as rows, reads and writes them as '|' separated text, and deletes, sorts
 * and adds them. Each row is one heap record owned by m_items, so a pointer from GetItem survives
 * sorting and inserting but not the removal of its row. Inserting, removing, loading and
 * renumbering do not announce themselves; sorting, editing, dropping and deleting files end in
 * RefreshList, which runs the change callback. One row can stand for several files, with names
 * joined by ';' in a single folder.
 */
#include "library/recording/RecordList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/SongFileTags.h"
#include "shell/StdioFileEx.h"

namespace recordfile {
// SaveRecordFile writes this line and LoadRecordFile accepts a file by it, so the word between ':'
// and the first ',' must stay equal to kHeaderType.
const char16_t kHeaderLine[] = u";header : Record, format(|) : index,pathname,title,artist,memo,customer";
const char16_t kHeaderType[] = u"Record";
const char16_t kErrInvalidRecord[] = u"Reacord : Invalid ZEMO Unicode *.txt file";
const char16_t kErrCannotSave[] = u"Cannot save Record list !!!";

// The first line that is not blank decides. From ";header : Record, format(|) : ..." it takes the
// text between the first ':' and the first ',', which is "Record". Anything else, also a file that
// cannot be opened, gives an empty string.
QString ReadHeaderType(const QString& strPath)
{
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead))
        return QString();
    QString line;
    while (file.ReadString(line)) {
        const QString t = line.trimmed();
        if (t.isEmpty())
            continue;
        if (!t.startsWith(QStringLiteral(";header"), Qt::CaseInsensitive))
            return QString();
        const qsizetype nColon = t.indexOf(QLatin1Char(':'));
        if (nColon < 0)
            return QString();
        const QString rest = t.mid(nColon + 1).trimmed();
        const qsizetype nComma = rest.indexOf(QLatin1Char(','));
        return nComma < 0 ? QString() : rest.left(nComma).trimmed();
    }
    return QString();
}
}  // namespace recordfile

namespace {

constexpr DWORD kTagInfo = 0x04;

// A '|' or line break inside a field would shift the later fields or split the record on loading.
// Each becomes one space, so "a|b" is saved as "a b".
QString CleanField(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c == QLatin1Char('|') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return out;
}

// Removes a leading byte order mark, so that a marked title sorts by its visible text.
QString SkipOneMark(const QString& s)
{
    return s.startsWith(QChar(0xFEFF)) ? s.mid(1) : s;
}

// The folder with its separator: the one its own style uses (a Linux folder gets '/').
QString WithSeparator(const QString& strFolder)
{
    // An empty folder stays empty, so a bare file name does not turn into a path from the root.
    // "/data/rec" gets '/', while "C:\Rec" and a plain "Rec" get '\'.
    if (strFolder.isEmpty() || strFolder.endsWith(QLatin1Char('\\')) || strFolder.endsWith(QLatin1Char('/')))
        return strFolder;
    const bool bLinux = strFolder.contains(QLatin1Char('/')) && !strFolder.contains(QLatin1Char('\\'));
    return strFolder + (bLinux ? QLatin1Char('/') : QLatin1Char('\\'));
}

}  // namespace

CRecordList::CRecordList(CListFrameServices* pServices) : m_pServices(pServices) {}

CRecordList::~CRecordList()
{
    DeleteAllItems();
}

CListFrameServices& CRecordList::Services() const
{
    return m_pServices ? *m_pServices : NullListFrameServices();
}

QString CRecordList::DefaultFilePath()
{
    const QString folder = GetSystemDriveAppPath(QStringLiteral("Record"));
    QDir().mkpath(NativePath(folder));
    return folder + QStringLiteral("/Record.txt");
}

const _ITEMINFO* CRecordList::GetItem(int n) const
{
    return n >= 0 && n < GetItemCount() ? m_items[n].get() : nullptr;
}

_ITEMINFO* CRecordList::GetItem(int n)
{
    return n >= 0 && n < GetItemCount() ? m_items[n].get() : nullptr;
}

// Makes a row from texts without looking at the disk: the file counts as found from the start. It
// neither renumbers nor refreshes, which is left to the caller.
int CRecordList::InsertRecordingRow(int nPosition, const QString& strFolder, const QString& strFileName,
                                    const QString& strIndex, const QString& strTitle, const QString& strArtist,
                                    const QString& strMemo, const QString& strCustomer)
{
    auto p = std::make_unique<_ITEMINFO>();
    *p = _ITEMINFO{};
    p->dwFlags = ITEM_SHOWN | ITEM_FILE_FOUND | kTagInfo;
    p->dwAttributes = 0x80;
    itemlist::SetText(p->szFolder, strFolder);
    itemlist::SetText(p->szFileName, strFileName);
    itemlist::SetText(p->szIndex, strIndex);
    itemlist::SetText(p->szTitle, strTitle);
    itemlist::SetText(p->szArtist, strArtist);
    itemlist::SetText(p->szMemo, strMemo.left(79));
    itemlist::SetText(p->szCustomer, strCustomer);
    // With 5 rows, position 9 becomes 5 and -1 becomes 0. The corrected position is returned.
    nPosition = std::clamp(nPosition, 0, GetItemCount());
    m_items.insert(m_items.begin() + nPosition, std::move(p));
    return nPosition;
}

// Adds the file's rows after those already in the list, so a caller who wants only the file's rows
// empties the list first. The header is checked before anything is added.
BOOL CRecordList::LoadRecordFile(const QString& strPath)
{
    m_strLastError.clear();
    if (recordfile::ReadHeaderType(strPath).compare(QString::fromUtf16(recordfile::kHeaderType), Qt::CaseInsensitive) !=
        0) {
        m_strLastError = QString::fromUtf16(recordfile::kErrInvalidRecord);
        PrintMessage("Record: %s is not a record file\n", qUtf8Printable(strPath));
        return FALSE;
    }
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeRead))
        return FALSE;
    QString line;
    // Rows are numbered 001, 002 and so on in file order; the index stored in the file is not
    // used.
    int k = 0;
    while (file.ReadString(line)) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Leading blanks go first, so an indented ';' line still counts as a comment. The header
        // line is skipped by the same test.
        qsizetype nLead = 0;
        while (nLead < line.size() && line.at(nLead).isSpace())
            ++nLead;
        line = line.mid(nLead);
        if (line.startsWith(QLatin1Char(';')) || !line.contains(QLatin1Char('|')))
            continue;
        QStringList f = line.split(QLatin1Char('|'));
        // Short lines are filled up because f[1] to f[5] are read below. A line with three fields
        // gets three empty ones; fields after the sixth are ignored.
        while (f.size() < 6)
            f.append(QString());
        QString strFolder, strName;
        GetFolderOfPath(f[1], strFolder);
        GetFileNameOfPath(f[1], strName);
        ++k;
        InsertRecordingRow(GetItemCount(), strFolder, strName, QString::asprintf("%03d", k), f[2], f[3], f[4], f[5]);
    }
    file.Close();
    m_strListFile = strPath;
    GetFolderOfPath(strPath, m_strListFolder);
    m_nEncoding = CStdioFileEx::GetFileEncoding(strPath);
    return TRUE;
}

BOOL CRecordList::SaveRecordFile(const QString& strPath)
{
    m_strLastError.clear();
    // Checked before Open, so saving an empty list leaves an existing file as it is. No error text
    // is set for this case.
    if (strPath.isEmpty() || m_items.empty())
        return FALSE;
    CStdioFileEx file;
    if (!file.Open(strPath, CStdioFileEx::modeCreate | CStdioFileEx::modeWrite | CStdioFileEx::modeWriteUnicode)) {
        m_strLastError = QString::fromUtf16(recordfile::kErrCannotSave);
        return FALSE;
    }
    using itemlist::Text;
    // Lines that start with ';' are comments to LoadRecordFile, so the header and the ';' lines do
    // not come back as rows.
    QString text = QString::fromUtf16(recordfile::kHeaderLine) + QStringLiteral("\r\n;\r\n");
    for (const auto& p : m_items) {
        const QStringList fields = {Text(p->szIndex), WithSeparator(Text(p->szFolder)) + Text(p->szFileName),
                                    Text(p->szTitle), Text(p->szArtist),
                                    Text(p->szMemo),  Text(p->szCustomer)};
        QStringList clean;
        for (const QString& s : fields)
            clean.append(CleanField(s));
        text += clean.join(QLatin1Char('|')) + QStringLiteral("\r\n");
    }
    text += QStringLiteral(";\r\n");
    file.WriteString(text);
    // Success is judged by Close, because the result of WriteString is not read. Path and folder
    // are remembered only after it succeeds.
    if (!file.Close()) {
        m_strLastError = QString::fromUtf16(recordfile::kErrCannotSave);
        return FALSE;
    }
    m_strListFile = strPath;
    m_nEncoding = 1;
    GetFolderOfPath(strPath, m_strListFolder);
    return TRUE;
}

void CRecordList::DeleteAllItems()
{
    // Attachments are released before the records that point to them go away. The change callback
    // is not called, also because the destructor comes through here.
    for (auto& p : m_items)
        itemlist::ReleaseAttachments(*p);
    m_items.clear();
}

void CRecordList::RenumberRows()
{
    // Rewrites only the index text, from the present order: row 0 becomes "001" and row 999
    // becomes "1000".
    for (int i = 0; i < GetItemCount(); ++i)
        itemlist::SetText(m_items[i]->szIndex, QString::asprintf("%03d", i + 1));
}

void CRecordList::RemoveRows(std::vector<int> rows)
{
    // Rows {4, 1, 4} become {1, 4} and are erased as 4, then 1. Going down keeps the remaining
    // numbers valid, and without unique the second 4 would take the row that moved up.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= GetItemCount())
            continue;
        // A row with neither flag set is left in place.
        if (!(m_items[*it]->dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)))
            continue;
        itemlist::ReleaseAttachments(*m_items[*it]);
        m_items.erase(m_items.begin() + *it);
    }
}

QStringList CRecordList::RowFiles(int nRow) const
{
    QStringList out;
    const _ITEMINFO* p = GetItem(nRow);
    if (!p)
        return out;
    const QString folder = WithSeparator(itemlist::Text(p->szFolder));
    // "a.jpg;b.jpg" gives two full paths. Empty parts are skipped, so a trailing ';' does not
    // yield the bare folder as a file.
    for (const QString& part : itemlist::Text(p->szFileName).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.append(folder + part);
    return out;
}

// A row goes only when none of its files failed to delete; a file already missing counts as
// deleted. If one of several fails, the row stays although the others are gone. The result is true
// when all given rows went.
bool CRecordList::DeleteRecordings(std::vector<int> rows)
{
    bool bAll = true;
    std::vector<int> gone;
    for (int nRow : rows) {
        bool bRowGone = GetItem(nRow) != nullptr;
        for (const QString& path : RowFiles(nRow)) {
            const QString local = NativePath(path);
            if (QFileInfo::exists(local) && !QFile::remove(local)) {
                PrintMessage("Record: cannot delete %s\n", qUtf8Printable(path));
                bRowGone = false;
            }
        }
        if (bRowGone)
            gone.push_back(nRow);
        else
            bAll = false;
    }
    // Rows are removed after the loop, so the row numbers stay valid while the files are being
    // deleted.
    RemoveRows(gone);
    RefreshList();
    return bAll;
}

bool CRecordList::DeleteAllRecordings()
{
    if (m_items.empty())
        return true;
    std::vector<int> rows(GetItemCount());
    for (int i = 0; i < GetItemCount(); ++i)
        rows[i] = i;
    return DeleteRecordings(rows);
}

// A second click on the same column reverses the order, and a new column starts ascending. Index
// is compared as text, which matches number order up to 999 thanks to the leading zeros.
bool CRecordList::OnColumnClick(int nColumn)
{
    if (nColumn < 1 || nColumn > 3)
        return false;
    if (nColumn == m_nSortColumn) {
        m_bAscending = !m_bAscending;
    } else {
        m_nSortColumn = nColumn;
        m_bAscending = true;
    }
    auto key = [nColumn](const _ITEMINFO& item) {
        using itemlist::Text;
        return SkipOneMark(nColumn == 1 ? Text(item.szIndex) : nColumn == 2 ? Text(item.szTitle) : Text(item.szArtist));
    };
    // The stable sort keeps equal rows in their present order: sorting by title and then by artist
    // leaves each artist's titles sorted. Descending uses '>' and not a negated '<', since equal
    // rows must compare false both ways.
    std::stable_sort(m_items.begin(), m_items.end(), [&](const auto& a, const auto& b) {
        const int c = QString::compare(key(*a), key(*b), Qt::CaseInsensitive);
        return m_bAscending ? c < 0 : c > 0;
    });
    RefreshList();
    return true;
}

// Goes by the extension alone, in any case; the file is not opened.
bool CRecordList::IsDroppableMedia(const QString& strPath)
{
    const QString lower = strPath.toLower();
    for (const char* ext : {".bmp", ".jpg", ".png", ".tga", ".tag"})
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    return IsVideoFileName(strPath);
}

// Nothing is inserted until all paths have been looked at. A single list file therefore takes over
// the whole drop: it is opened as a virtual folder, the other files are ignored and 0 is returned.
int CRecordList::DropFiles(const QStringList& paths)
{
    QStringList collected;
    for (const QString& raw : paths) {
        const QString path = raw.left(1023);
        const QString lower = path.right(4).toLower();
        if (lower == QLatin1String(".mpl")) {
            Services().SelectVirtualFolder(0, path);
            return 0;
        }
        if (lower == QLatin1String(".zml")) {
            Services().SelectVirtualFolder(1, path);
            return 0;
        }
        if (lower == QLatin1String(".txt")) {
            CStdioFileEx file;
            QString first;
            // Only a text file whose first line contains "zemo call" is a list. Others are
            // collected and must still pass IsDroppableMedia.
            if (file.Open(path, CStdioFileEx::modeRead) && file.ReadString(first) &&
                first.toLower().contains(QStringLiteral("zemo call"))) {
                Services().SelectVirtualFolder(2, path);
                return 0;
            }
        }
        collected.append(path);
    }
    // Sorting makes the new rows independent of the order in which the files were dragged.
    std::sort(collected.begin(), collected.end());
    int nAdded = 0;
    for (const QString& path : collected) {
        if (!IsDroppableMedia(path))
            continue;
        QString folder, name;
        GetFolderOfPath(path, folder);
        GetFileNameOfPath(path, name);
        InsertRecordingRow(GetItemCount(), folder, name, QString::asprintf("%03d", GetItemCount() + 1), QString(),
                           QString(), QString(), QString());
        ++nAdded;
    }
    RefreshList();
    return nAdded;
}

QStringList CRecordList::PreviewArguments(int nRow) const
{
    const QStringList files = RowFiles(nRow);
    if (files.isEmpty())
        return {};
    // Only the first file is previewed. An absolute path does not begin with '-', so the player
    // cannot take a file name for an option.
    return {QFileInfo(NativePath(files.first())).absoluteFilePath()};
}

QString CRecordList::GetRowText(int nRow, int nColumn) const
{
    const _ITEMINFO* p = GetItem(nRow);
    if (!p)
        return QString();
    using itemlist::Text;
    switch (nColumn) {
    case 1: return Text(p->szIndex);
    case 2: return Text(p->szTitle);
    case 3: return Text(p->szArtist);
    case 4: return Text(p->szMemo);
    case 5: return Text(p->szCustomer);
    default: return QString();
    }
}

bool CRecordList::SetRowText(int nRow, int nColumn, const QString& strText)
{
    _ITEMINFO* p = GetItem(nRow);
    if (!p)
        return false;
    switch (nColumn) {
    case 2: itemlist::SetText(p->szTitle, strText); break;
    case 3: itemlist::SetText(p->szArtist, strText); break;
    case 4: itemlist::SetText(p->szMemo, strText); break;
    // Index, customer and unknown columns are refused before the refresh, so a rejected edit
    // causes no redraw.
    default: return false;
    }
    RefreshList();
    return true;
}

void CRecordList::RefreshList()
{
    // The callback may be empty, as it is after the view's destructor has cleared it. The
    // notification is posted either way, after the callback has run.
    if (m_fnChanged)
        m_fnChanged();
    Services().PostThreadNotify(8, 7, 0);
}
