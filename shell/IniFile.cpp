/*
 * Reads and writes INI settings files through a cache of parsed lines shared by the whole process.
 * Each call makes the path absolute, takes g_mutex, lets Doc reload the file if it changed on
 * disk, and then works on the lines; a change ends in Save, which writes the whole file back.
 * Lines that are not understood keep their text and their place. A CIniWriteBatch holds back the
 * writing so that many changes cost one write. CIniFile only adds a fixed path and buffer size to
 * the free functions.
 */
#include "shell/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <unistd.h>

#include "platform/CodePage.h"
#include "platform/KeptFile.h"
#include "shell/Log.h"
#include "shell/Paths.h"

namespace {

// Save writes strText while lookups use strValue, so whoever changes a key has to set both.
struct IniLine {
    enum Kind { kOther, kBlank, kComment, kSection, kKey } eKind = kOther;
    QString strText;   // the line as read or written
    QString strName;   // section or key name
    QString strValue;  // key value, trimmed and unquoted
};

// The cached state of one file. nSize and mtime are the stamp of the content last read or written,
// with -1 for a missing file; bDirty marks changes held back while nBatch is above 0.
struct IniDoc {
    std::vector<IniLine> lines;
    bool bLoaded = false;
    bool bCrLf = false;
    qint64 nSize = -1;
    QDateTime mtime;
    int nBatch = 0;
    bool bDirty = false;
};

// Guards g_docs, the documents in it and g_pAppIniFile. It is not recursive: a function that holds
// it must not call one of the public functions that lock it.
std::mutex g_mutex;
std::map<QString, std::unique_ptr<IniDoc>> g_docs;

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Takes off one matching pair of quotes at most; a single quote mark or an unequal pair stays part
// of the value.
QString Unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

IniLine ParseLine(const QString& raw)
{
    IniLine line;
    line.strText = raw;
    const QString t = raw.trimmed();
    if (t.isEmpty()) {
        line.eKind = IniLine::kBlank;
    } else if (t.startsWith(u';')) {
        line.eKind = IniLine::kComment;
    } else if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        // A "[" without "]" stays kOther, as does a line without "=" or with nothing before it.
        if (close > 0) {
            line.eKind = IniLine::kSection;
            line.strName = t.mid(1, close - 1).trimmed();
        }
    } else {
        // The first "=" divides the line, so "Path = a=b" gives the key "Path" and the value
        // "a=b".
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0) {
            line.eKind = IniLine::kKey;
            line.strName = t.left(eq).trimmed();
            line.strValue = Unquote(t.mid(eq + 1));
        }
    }
    return line;
}

QString DecodeFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Valid UTF-8 is tried before the code page, since text in an 8-bit code page with accented
    // letters rarely passes as UTF-8, while the code page would accept UTF-8 and garble it.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: an 8-bit file from an older installation.
    return platform::DecodeCodePage(bytes, CP_ACP);
}

// Reloads the document when the file changed on disk. Called with g_mutex held.
IniDoc& Doc(const QString& strPath)
{
    auto& slot = g_docs[strPath];
    if (!slot)
        slot = std::make_unique<IniDoc>();
    IniDoc& doc = *slot;
    if (doc.bDirty)
        return doc;  // unsaved batch writes are newer than the file
    const QFileInfo fi(strPath);
    const qint64 size = fi.exists() ? fi.size() : -1;
    const QDateTime mtime = fi.exists() ? fi.lastModified() : QDateTime();
    // An unchanged size and time spare the parsing; otherwise everything but nBatch is rebuilt, so
    // open batches keep their count across a reload.
    if (doc.bLoaded && size == doc.nSize && mtime == doc.mtime)
        return doc;
    doc.lines.clear();
    doc.bLoaded = true;
    doc.nSize = size;
    doc.mtime = mtime;
    if (size < 0) {
        PrintMessage("settings file %s is missing, defaults are used\n", qUtf8Printable(strPath));
        return doc;
    }
    QFile f(strPath);
    if (!f.open(QIODevice::ReadOnly)) {
        PrintMessage("settings file %s cannot be read, defaults are used\n", qUtf8Printable(strPath));
        return doc;
    }
    const QByteArray bytes = f.readAll();
    // One CR LF is enough to make Save end every line that way.
    doc.bCrLf = bytes.contains("\r\n");
    QString text = DecodeFile(bytes);
    text.remove(u'\r');
    QStringList raw = text.split(u'\n');
    // "a=1\n" splits into "a=1" and an empty rest. Kept, that rest would add one blank line to the
    // file with each save.
    if (!raw.isEmpty() && raw.back().isEmpty())
        raw.removeLast();
    int nBad = 0;
    for (const QString& r : raw) {
        IniLine line = ParseLine(r);
        if (line.eKind == IniLine::kOther)
            ++nBad;
        doc.lines.push_back(std::move(line));
    }
    if (nBad > 0)
        PrintMessage("settings file %s : %d lines not understood, kept as they are\n", qUtf8Printable(strPath), nBad);
    return doc;
}

// Index of the first section line named so, or -1.
qsizetype FindSection(const IniDoc& doc, const QString& strSection)
{
    // With repeated sections only the first one is read and changed.
    for (size_t i = 0; i < doc.lines.size(); ++i)
        if (doc.lines[i].eKind == IniLine::kSection && SameName(doc.lines[i].strName, strSection))
            return static_cast<qsizetype>(i);
    return -1;
}

// Index of the first key line of the section, or -1; *pnEnd gets the index past the section.
qsizetype FindKey(const IniDoc& doc, qsizetype nSection, const QString& strKey, qsizetype* pnEnd = nullptr)
{
    qsizetype hit = -1;
    qsizetype i = nSection + 1;
    // Goes on after a hit, because callers also need the end of the section.
    for (; i < static_cast<qsizetype>(doc.lines.size()); ++i) {
        const IniLine& l = doc.lines[static_cast<size_t>(i)];
        if (l.eKind == IniLine::kSection)
            break;
        if (hit < 0 && l.eKind == IniLine::kKey && SameName(l.strName, strKey))
            hit = i;
    }
    if (pnEnd)
        *pnEnd = i;
    return hit;
}

}  // namespace

bool WritePrivateFile(const QString& strPath, const QByteArray& bytes)
{
    return platform::ReplaceKeptFile(strPath, bytes, true);
}

bool ReadPrivateFileLine(const QString& strPath, QString& strLine)
{
    QFile f(strPath);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Narrows a file that was created with wider rights to its owner before its content is used.
    QFile::setPermissions(strPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // At most 4096 bytes are looked at, so a longer line is cut there. An empty file gives an
    // empty line and still counts as success.
    QByteArray line = f.read(4096);
    const qsizetype nEnd = line.indexOf('\n');
    if (nEnd >= 0)
        line.truncate(nEnd);
    strLine = QString::fromUtf8(line);
    return true;
}

namespace {

bool Save(const QString& strPath, IniDoc& doc)
{
    // During a batch the change stays in memory and true means only that it was accepted; the last
    // batch to end does the writing.
    if (doc.nBatch > 0) {
        doc.bDirty = true;
        return true;
    }
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    const QString eol = doc.bCrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const IniLine& l : doc.lines)
        text += l.strText + eol;
    const bool ok = WritePrivateFile(strPath, text.toUtf8());
    doc.bDirty = false;
    if (!ok) {
        PrintMessage("settings file %s cannot be written\n", qUtf8Printable(strPath));
        // With bDirty cleared as well, the next access drops the unwritten change and shows what
        // the file really holds.
        doc.bLoaded = false;  // read the file again next time
        return false;
    }
    const QFileInfo fi(strPath);
    // Takes over the new stamp, so that Doc does not read back what was just written.
    doc.nSize = fi.size();
    doc.mtime = fi.lastModified();
    return true;
}

// A value that reads back as written: one line, quoted when trimming or unquoting would change it.
QString StoredValue(const QString& strValue)
{
    QString v = strValue;
    if (v.contains(u'\n') || v.contains(u'\r')) {
        PrintMessage("settings value with a line break stored on one line\n");
        v.replace(u'\r', u' ');
        v.replace(u'\n', u' ');
    }
    // Reading strips one pair of quotes, so a value that is itself quoted gets a second pair: "x"
    // is stored as ""x"" and comes back as "x" with its quotes.
    if (v != v.trimmed() || Unquote(v) != v)
        return u'"' + v + u'"';
    return v;
}

// Refuses names that ParseLine would read back differently: a key "a=b" would return as the key
// "a", and one starting with ";" as a comment.
bool ValidName(const QString& strName, bool bSection)
{
    const QString t = strName.trimmed();
    if (t.isEmpty() || t != strName || t.contains(u'\n') || t.contains(u'\r'))
        return false;
    if (bSection)
        return !t.contains(u']');
    return !t.contains(u'=') && !t.startsWith(u'[') && !t.startsWith(u';');
}

QString Canonical(const QString& strPath)
{
    const QString native = NativePath(strPath);
    return QFileInfo(native).absoluteFilePath();
}

// The value is copied out under the lock, as the document may be reloaded once it is released. On
// false strValue is left as it was.
bool LookUp(const QString& strPath, const QString& strSection, const QString& strKey, QString& strValue)
{
    std::lock_guard lock(g_mutex);
    const IniDoc& doc = Doc(strPath);
    const qsizetype s = FindSection(doc, strSection);
    if (s < 0)
        return false;
    const qsizetype k = FindKey(doc, s, strKey);
    if (k < 0)
        return false;
    strValue = doc.lines[static_cast<size_t>(k)].strValue;
    return true;
}

QString CutTo(const QString& s, int nMax)
{
    if (nMax <= 0)
        return QString();
    if (s.size() <= nMax)
        return s;
    qsizetype n = nMax;
    // A cut between the two halves of a surrogate pair would leave a broken character, so the
    // first half goes too: "ab" and one pair, cut to 3 units, gives "ab".
    if (s[n - 1].isHighSurrogate())
        --n;
    return s.left(n);
}

// Reads as far as the digits go: "12px" gives 12, "0x1F" gives 31, and text without a leading
// number gives 0.
int ParseLeadingInt(const QString& strValue)
{
    const QString t = strValue.trimmed();
    qsizetype i = 0;
    bool bNeg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        bNeg = t[i++] == u'-';
    int base = 10;
    if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    long long v = 0;
    for (; i < t.size(); ++i) {
        const int d = t[i].isDigit() ? t[i].digitValue()
                      : (base == 16 && QStringLiteral("abcdef").contains(t[i].toLower()))
                          ? 10 + static_cast<int>(QStringLiteral("abcdef").indexOf(t[i].toLower()))
                          : -1;
        if (d < 0 || d >= base)
            break;
        v = v * base + d;
        // Held at the 32-bit maximum, so any number of further digits cannot overflow v. The
        // conversion below then turns "4294967295" into -1.
        if (v > 0xFFFFFFFFLL)
            v = 0xFFFFFFFFLL;
    }
    // Values wrap like the 32-bit integer they are stored from.
    const auto u = static_cast<std::uint32_t>(v);
    return bNeg ? -static_cast<int>(u) : static_cast<int>(u);
}

// Not owned here; the registered object has to live until another pointer or null is set.
CIniFile* g_pAppIniFile = nullptr;

}  // namespace

DWORD GetPrivateProfileString(const QString& strSection, const QString& strKey, const QString& strDefault,
                              QString& strOut, DWORD nSize, const QString& strPath)
{
    QString value;
    if (!LookUp(Canonical(strPath), strSection, strKey, value))
        value = strDefault;
    // nSize counts a terminating NUL as a C buffer would, so 1024 leaves 1023 characters, and 0 or
    // 1 gives an empty text. The default is cut in the same way.
    strOut = CutTo(value, nSize == 0 ? 0 : static_cast<int>(std::min<DWORD>(nSize - 1, 0x7FFFFFFF)));
    return static_cast<DWORD>(strOut.size());
}

int GetPrivateProfileInt(const QString& strSection, const QString& strKey, int nDefault, const QString& strPath)
{
    QString value;
    // A blank value counts as missing and gives the default, unlike a value such as "abc", which
    // gives 0.
    if (!LookUp(Canonical(strPath), strSection, strKey, value) || value.trimmed().isEmpty())
        return nDefault;
    // A value that does not begin with a number reads as 0 (the settings file's rule of old); the log
    // names the broken setting once per value.
    static const QRegularExpression kNumber(QStringLiteral("^\\s*[-+]?[0-9]"));
    if (!kNumber.match(value).hasMatch()) {
        static std::mutex s_logged;
        static std::set<QString> s_seen;
        // The separator keeps the three parts apart; without it "ab" with "c" and "a" with "bc"
        // would count as the same setting.
        const QString strId = strSection + u'\x1f' + strKey + u'\x1f' + value;
        bool bFirst = false;
        {
            std::lock_guard lock(s_logged);
            bFirst = s_seen.insert(strId).second;
        }
        if (bFirst)
            PrintMessage("settings [%s] %s: \"%s\" is not a number, read as 0\n", qUtf8Printable(strSection),
                         qUtf8Printable(strKey), qUtf8Printable(value.left(80)));
    }
    return ParseLeadingInt(value);
}

BOOL WritePrivateProfileString(const QString& strSection, const QString& strKey, const QString& strValue,
                               const QString& strPath)
{
    if (!ValidName(strSection, true) || !ValidName(strKey, false)) {
        PrintMessage("settings name [%s] %s refused\n", qUtf8Printable(strSection), qUtf8Printable(strKey));
        return FALSE;
    }
    const QString path = Canonical(strPath);
    std::lock_guard lock(g_mutex);
    IniDoc& doc = Doc(path);
    IniLine line;
    line.eKind = IniLine::kKey;
    line.strName = strKey;
    line.strValue = strValue;
    // Breaks are replaced here just as StoredValue does it, so a lookup gives the same value from
    // memory as after a reload.
    line.strValue.replace(u'\r', u' ').replace(u'\n', u' ');
    line.strText = strKey + u'=' + StoredValue(strValue);
    const qsizetype s = FindSection(doc, strSection);
    // An unknown section is appended at the end of the file together with its first key.
    if (s < 0) {
        IniLine head;
        head.eKind = IniLine::kSection;
        head.strName = strSection;
        head.strText = u'[' + strSection + u']';
        doc.lines.push_back(head);
        doc.lines.push_back(line);
    } else {
        qsizetype end = 0;
        const qsizetype k = FindKey(doc, s, strKey, &end);
        if (k >= 0) {
            line.strName = doc.lines[static_cast<size_t>(k)].strName;  // keep the stored spelling
            line.strText = line.strName + u'=' + StoredValue(strValue);
            doc.lines[static_cast<size_t>(k)] = line;
        } else {
            // After the section's last non-blank line.
            qsizetype at = end;
            // Keeps the blank lines before the next section behind the new key: with the section
            // at 0, a key at 1, a blank at 2 and the next section at 3, the key goes in at 2.
            while (at > s + 1 && doc.lines[static_cast<size_t>(at - 1)].eKind == IniLine::kBlank)
                --at;
            doc.lines.insert(doc.lines.begin() + at, line);
        }
    }
    return Save(path, doc) ? TRUE : FALSE;
}

BOOL DeletePrivateProfileKey(const QString& strSection, const QString& strKey, const QString& strPath)
{
    const QString path = Canonical(strPath);
    std::lock_guard lock(g_mutex);
    IniDoc& doc = Doc(path);
    const qsizetype s = FindSection(doc, strSection);
    // Nothing to delete counts as success, and the file is not written.
    if (s < 0)
        return TRUE;
    const qsizetype k = FindKey(doc, s, strKey);
    if (k < 0)
        return TRUE;
    doc.lines.erase(doc.lines.begin() + k);
    return Save(path, doc) ? TRUE : FALSE;
}

BOOL DeletePrivateProfileSection(const QString& strSection, const QString& strPath)
{
    const QString path = Canonical(strPath);
    std::lock_guard lock(g_mutex);
    IniDoc& doc = Doc(path);
    const qsizetype s = FindSection(doc, strSection);
    if (s < 0)
        return TRUE;
    qsizetype end = 0;
    // Called only for the end index; a parsed key has a name, so the empty one finds nothing.
    // Comments and blank lines up to the next section are erased too.
    FindKey(doc, s, QString(), &end);
    doc.lines.erase(doc.lines.begin() + s, doc.lines.begin() + end);
    return Save(path, doc) ? TRUE : FALSE;
}

CIniFile::CIniFile(const QString& strPath, int nBufferSize) : m_strPath(strPath), m_nBufferSize(nBufferSize) {}

CIniFile::~CIniFile() = default;

void CIniFile::GetString(const QString& strSection, const QString& strKey, QString& strOut, const QString& strDefault,
                         int nSize) const
{
    ::GetPrivateProfileString(strSection, strKey, strDefault, strOut, nSize < 0 ? 0 : static_cast<DWORD>(nSize),
                              m_strPath);
}

QString CIniFile::ReadString(const QString& strSection, const QString& strKey, const QString& strDefault) const
{
    QString out;
    // The buffer size given to the constructor limits the length of what is returned, the default
    // included.
    GetString(strSection, strKey, out, strDefault, m_nBufferSize);
    return out;
}

int CIniFile::GetInt(const QString& strSection, const QString& strKey, int nDefault) const
{
    return ::GetPrivateProfileInt(strSection, strKey, nDefault, m_strPath);
}

BOOL CIniFile::WriteString(const QString& strSection, const QString& strKey, const QString& strValue)
{
    return ::WritePrivateProfileString(strSection, strKey, strValue, m_strPath);
}

BOOL CIniFile::WriteInt(const QString& strSection, const QString& strKey, int nValue)
{
    return ::WritePrivateProfileString(strSection, strKey, QString::number(nValue), m_strPath);
}

BOOL CIniFile::DeleteKey(const QString& strSection, const QString& strKey)
{
    return ::DeletePrivateProfileKey(strSection, strKey, m_strPath);
}

BOOL CIniFile::DeleteSection(const QString& strSection)
{
    return ::DeletePrivateProfileSection(strSection, m_strPath);
}

QStringList CIniFile::GetSectionNames() const
{
    std::lock_guard lock(g_mutex);
    const IniDoc& doc = Doc(Canonical(m_strPath));
    QStringList names;
    for (const IniLine& l : doc.lines) {
        if (l.eKind != IniLine::kSection)
            continue;
        // Repeated sections are listed once, in the spelling of the first, matching the lookups,
        // which stop there.
        bool seen = false;
        for (const QString& n : names)
            seen |= SameName(n, l.strName);
        if (!seen)
            names.append(l.strName);
    }
    return names;
}

QStringList CIniFile::GetKeyNames(const QString& strSection) const
{
    std::lock_guard lock(g_mutex);
    const IniDoc& doc = Doc(Canonical(m_strPath));
    QStringList names;
    const qsizetype s = FindSection(doc, strSection);
    if (s < 0)
        return names;
    // Stops at the next section line. A key that occurs twice is listed twice.
    for (size_t i = static_cast<size_t>(s) + 1; i < doc.lines.size() && doc.lines[i].eKind != IniLine::kSection; ++i)
        if (doc.lines[i].eKind == IniLine::kKey)
            names.append(doc.lines[i].strName);
    return names;
}

CIniWriteBatch::CIniWriteBatch(const QString& strPath) : m_strPath(Canonical(strPath))
{
    std::lock_guard lock(g_mutex);
    // Batches on one file may nest or overlap; each adds one to the count, which holds back writes
    // to that file from every thread.
    ++Doc(m_strPath).nBatch;
}

CIniWriteBatch::~CIniWriteBatch()
{
    std::lock_guard lock(g_mutex);
    IniDoc& doc = Doc(m_strPath);
    // The last batch to end writes the file, once and only if something changed. A failure shows
    // only in the log, as a destructor has no result to return.
    if (--doc.nBatch == 0 && doc.bDirty)
        Save(m_strPath, doc);
}

void SetAppIniFile(CIniFile* pIniFile)
{
    std::lock_guard lock(g_mutex);
    g_pAppIniFile = pIniFile;
}

CIniFile* GetAppIniFile()
{
    // The lock covers only the copy of the pointer and is released before the caller reads through
    // it, which takes the same lock again.
    std::lock_guard lock(g_mutex);
    return g_pAppIniFile;
}

QString ReadIniString(const QString& strSection, const QString& strKey, const QString& strDefault)
{
    if (CIniFile* p = GetAppIniFile())
        return p->ReadString(strSection, strKey, strDefault);
    // Used until a settings object is registered. A temporary one costs little, because the parsed
    // lines stay in g_docs.
    const CIniFile current(GetDocumentsAppPath(QStringLiteral("KT420Mini.ini")), 1024);
    return current.ReadString(strSection, strKey, strDefault);
}
