/*
 * Takes a list of song records to a burnt disc: recorder lines are read for their media kinds, the
 * list's size is gauged against a kind's capacity, the songs' files are copied into a new numbered
 * folder, and xorriso writes that folder. CXorrisoBurner turns xorriso's output into the "Recorder
 * " lines that ParseRecorderLine reads back, so the two must agree on the format. The drive index
 * in such a line is a position in the burner's device list and holds only until the next scan.
 * Apart from that list and the program path, nothing is kept between calls but constant tables.
 */
#include "lists/DiscWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "lists/ItemLine.h"
#include "lists/ListFrameServices.h"
#include "shell/CommandRunner.h"
#include "shell/Log.h"
#include "shell/Paths.h"
#include "shell/StdioFileEx.h"

using namespace itemlist;

namespace discwrite {

const std::vector<MediaEntry>& MediaEntries()
{
    static const std::vector<MediaEntry> kEntries{{"700MB CD Media", MEDIA_CD, 700000000LL},
                                                  {"4.7GB DVD Media", MEDIA_DVD, 4700000000LL},
                                                  {"8.5GB Dual-Layer DVD", MEDIA_DVD_DL, 8500000000LL}};
    return kEntries;
}

// A number outside the table gives 0, which changes nothing when ParseRecorderLine ors it into a
// recorder's kinds.
int KindOfMediaType(int nType)
{
    switch (nType) {
    case 1:
    case 2:
    case 3: return MEDIA_CD;
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10: return MEDIA_DVD;
    case 8:
    case 11:
    case 13: return MEDIA_DVD_DL;
    default: return 0;
    }
}

// Expects a single kind. A combination such as MEDIA_CD | MEDIA_DVD = 3 matches no entry and gives
// 0, which MediaGauge takes as an unknown capacity.
qint64 CapacityOfKind(int nKind)
{
    for (const MediaEntry& e : MediaEntries())
        if (e.nKind == nKind)
            return e.nCapacity;
    return 0;
}

// "Recorder 0: Burner X, [0,2,10] (0)" gives the name "Burner X", kinds 1 | 2 = 3 and drive index
// 0. Only the prefix decides bValid; a part that is absent leaves its default, so a valid line may
// still have drive index -1.
RecorderLine ParseRecorderLine(const QString& line)
{
    RecorderLine r;
    if (!line.startsWith(QStringLiteral("Recorder ")))
        return r;
    r.bValid = true;
    const qsizetype colon = line.indexOf(u':');
    if (colon >= 0) {
        const qsizetype comma = line.indexOf(u',', colon + 1);
        // Without a comma the length is -1, which makes mid() take the rest of the line.
        r.strName = line.mid(colon + 1, comma >= 0 ? comma - colon - 1 : -1).trimmed();
    }
    const qsizetype open = line.indexOf(u'[');
    qsizetype after = open;
    if (open >= 0) {
        const qsizetype close = line.indexOf(u']', open);
        const QStringList numbers = line.mid(open + 1, close >= 0 ? close - open - 1 : -1).split(u',');
        for (qsizetype i = 1; i < numbers.size(); ++i)  // the first number is not a media type
            r.nKinds |= KindOfMediaType(LeadingNumber(numbers[i]));
        after = close >= 0 ? close : open;
    }
    // The search starts behind the bracketed numbers, so a parenthesis within the name is not
    // taken for the drive index.
    const qsizetype paren = line.indexOf(u'(', after < 0 ? 0 : after);
    if (paren >= 0) {
        const QString rest = line.mid(paren + 1).trimmed();
        if (!rest.isEmpty() && rest.front().isDigit())
            r.nDriveIndex = LeadingNumber(rest);
    }
    return r;
}

Gauge MediaGauge(qint64 nTotalBytes, int nKind)
{
    Gauge g;
    const qint64 nCapacity = CapacityOfKind(nKind);
    // Tested before the capacity, so an empty list sets the gauge back to 0 even when the medium
    // is unknown.
    if (nTotalBytes <= 0)
        return g;
    if (nCapacity == 0) {
        g.bChange = false;
        return g;
    }
    // The zero capacity has returned by now, so the division is defined. On a CD, 350,000,000
    // bytes give 50; 1,400,000,000 give 200, shown as position 100 with the error state.
    const qint64 nPercent = nTotalBytes * 100 / nCapacity;
    g.nPosition = static_cast<int>(std::min<qint64>(nPercent, 100));
    g.bError = nPercent > 100;
    return g;
}

int ProgressPercent(const QString& line)
{
    const qsizetype pct = line.indexOf(u'%');
    if (pct < 0)
        return -1;
    // Back over the whole number, so "100%" is 100 and "45.3%" is 45.
    qsizetype start = pct;
    while (start > 0 && (line[start - 1].isDigit() || line[start - 1] == u'.'))
        --start;
    return LeadingNumber(line.mid(start, pct - start));
}

QString CleanBurnerLine(const QString& line)
{
    QString s = line;
    const auto dropBackspaces = [&] {
        while (!s.isEmpty() && s.front() == u'\b')
            s.remove(0, 1);
    };
    dropBackspaces();
    s = s.trimmed();
    // Trimming does not remove backspaces but can bring more of them to the front: backspace,
    // blank, backspace, "45%" needs this second pass to become "45%".
    dropBackspaces();
    return s;
}

// Gaps are filled: with Disc000 and Disc002 present the result is Disc001. A plain file of that
// name also counts as taken. The result is empty when all 1000 names are in use or the folder
// cannot be created, so callers must test it.
QString MakeDiscFolder(const QString& strImageFolder)
{
    QDir().mkpath(strImageFolder);
    for (int n = 0; n < 1000; ++n) {
        const QString folder = strImageFolder + QStringLiteral("/Disc%1").arg(n, 3, 10, QLatin1Char('0'));
        if (QFileInfo::exists(folder))
            continue;
        return QDir().mkdir(folder) ? folder : QString();
    }
    return QString();
}

// Creating JUKE.TXT overrides the pattern, and a rule without placeholders makes CopySongs keep
// the source file names. Parts must match a known placeholder exactly: "{Artist}-x-{Title}" keeps
// two, but in "{Artist} - {Title}" the blanks stay with the parts and neither matches.
NamingRule MakeNamingRule(bool bCreate, bool bNaming, const QString& strPattern)
{
    NamingRule rule;
    rule.bCreateJuke = bCreate;
    if (bCreate || !bNaming || strPattern.isEmpty())
        return rule;
    QStringList known;
    // The placeholders are numbered from 0, and the first empty one ends the list.
    for (int i = 0; !GetTagPlaceholder(i).isEmpty(); ++i)
        known << GetTagPlaceholder(i);
    for (const QString& part : strPattern.split(u'-'))
        if (known.contains(part))
            rule.placeholders << part;
    return rule;
}

namespace {

// A placeholder added to GetTagPlaceholder needs a branch here as well, or it adds only empty text
// to the names.
QString PlaceholderValue(const _ITEMINFO& item, const QString& tag)
{
    if (tag == QStringLiteral("{Album}"))
        return Text(item.szAlbum);
    if (tag == QStringLiteral("{Artist}"))
        return Text(item.szArtist);
    if (tag == QStringLiteral("{Track}"))
        return QString::number(item.nTrack);
    if (tag == QStringLiteral("{Title}"))
        return Text(item.szTitle);
    if (tag == QStringLiteral("{Index}"))
        return Text(item.szIndex);
    if (tag == QStringLiteral("{Genre}"))
        return Text(item.szGenre);
    if (tag == QStringLiteral("{Year}"))
        return QString::number(item.nYear);
    return QString();
}

// A name taken from record fields never leaves the disc folder: separators and other characters a
// file name cannot hold become blanks, leading dots go, and the length is capped.
QString SafeName(QString name)
{
    MakeValidFileName(name);
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = name.trimmed();
    if (name.size() > 200)
        name.truncate(200);
    // The extension is added by the caller, so an empty result would leave a name of nothing but
    // ".mp3"; "_" stands in for it.
    return name.isEmpty() ? QStringLiteral("_") : name;
}

// The dot is included, and a name without one gives empty text, so callers can append the result
// without a test.
QString ExtensionOf(const QString& file)
{
    const qsizetype dot = file.lastIndexOf(u'.');
    return dot >= 0 ? file.mid(dot) : QString();
}

QString SourceFolderOf(const QString& storedFolder)
{
    QString folder = storedFolder;
    // Doubled backslashes are made single before LocalPath sees the folder, and the test for "/"
    // below works on LocalPath's result, so the order matters. "/music/rock" gives "/music/"; a
    // text without any slash gives an empty folder.
    folder.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    folder = LocalPath(folder);
    if (!folder.endsWith(u'/')) {
        // A last component without a trailing separator is not part of the folder.
        const qsizetype slash = folder.lastIndexOf(u'/');
        folder = slash >= 0 ? folder.left(slash + 1) : QString();
    }
    return folder;
}

}  // namespace

// Names follow one of three ways: the song index when JUKE.TXT is wanted, the placeholder values,
// or the source file's own name. A file that fails is counted and listed, and the copying goes on.
CopyReport CopySongs(const std::vector<_ITEMINFO>& items, const QString& strDiscFolder, const NamingRule& rule)
{
    CopyReport report;
    CStdioFileEx juke;
    bool bJuke = false;
    if (rule.bCreateJuke) {
        bJuke = juke.Open(strDiscFolder + QStringLiteral("/JUKE.TXT"),
                          CStdioFileEx::modeCreate | CStdioFileEx::modeWrite);
        // Without the file the songs are still copied under their index names; bJukeWritten then
        // stays false.
        if (!bJuke)
            PrintMessage("Write: JUKE.TXT cannot be created in %s\n", qUtf8Printable(strDiscFolder));
    }
    for (const _ITEMINFO& item : items) {
        const QStringList files = Text(item.szFileName).split(u';', Qt::SkipEmptyParts);
        const QString source = SourceFolderOf(Text(item.szFolder));
        QString built;
        for (qsizetype f = 0; f < files.size(); ++f) {
            const QString& file = files[f];
            const QString ext = ExtensionOf(file);
            QString name;
            if (rule.bCreateJuke) {
                name = SafeName(Text(item.szIndex)) + ext;
            } else if (!rule.placeholders.isEmpty()) {
                // The name is built once per record and reused for its further files, so
                // "a.mp3;a.cdg" stays a pair that differs only in extension.
                if (f == 0) {
                    for (const QString& tag : rule.placeholders) {
                        // No dash is set while the name is still empty: an empty artist and the
                        // title "Song" give "Song", not "-Song".
                        if (!built.isEmpty())
                            built += u'-';
                        built += PlaceholderValue(item, tag);
                    }
                    built = SafeName(built);
                    const QString base = built;
                    // The number is added to the cleaned base, not to the previous try: "X.mp3" is
                    // followed by "X (1).mp3" and "X (2).mp3".
                    for (int n = 1; QFileInfo::exists(strDiscFolder + u'/' + built + ext); ++n)
                        built = QStringLiteral("%1 (%2)").arg(base).arg(n);
                }
                name = built + ext;
            } else {
                // Only the last path component is kept, so a file stored with a subfolder lands
                // directly in the disc folder.
                name = SafeName(QFileInfo(LocalPath(file)).fileName());
            }
            const QString from = source + file;
            const QString to = strDiscFolder + u'/' + name;
            // QFile::copy does not overwrite, so a file already there has to go first.
            if (QFileInfo::exists(to))
                QFile::remove(to);
            if (QFile::copy(LocalPath(from), to)) {
                ++report.nCopied;
            } else {
                ++report.nFailed;
                report.failed << from;
                PrintMessage("Write: %s could not be copied\n", qUtf8Printable(from));
            }
        }
        // One line per record, however many files it has.
        if (bJuke)
            juke.WriteString(
                QStringLiteral("%1|%2|%3\r\n").arg(Text(item.szIndex), Text(item.szTitle), Text(item.szArtist)));
    }
    if (bJuke)
        report.bJukeWritten = juke.Close() != FALSE;
    return report;
}

// The cut to 32 comes first, then each character is tested. The ASCII limit is needed because
// isLetterOrNumber accepts letters of other scripts: "Café 1" becomes "Caf_ 1". A name that is
// empty or only blanks gets a fixed one.
QString SafeVolumeName(const QString& name)
{
    QString out;
    for (QChar c : name.left(32))
        out += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u' ' || c == u'.' || c == u'_' || c == u'-' ? c
                                                                                                                : u'_';
    return out.trimmed().isEmpty() ? QStringLiteral("KT420Mini") : out;
}

}  // namespace discwrite

// ---- xorriso ---------------------------------------------------------------------------------

CXorrisoBurner::CXorrisoBurner(QString strProgram) : m_strProgram(std::move(strProgram))
{
    // The path stays empty when nothing is found; ListRecorders then returns no lines and Write
    // returns false.
    if (m_strProgram.isEmpty())
        m_strProgram = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
}

void CXorrisoBurner::ParseDevices(const QString& text, QStringList& paths, QStringList& names)
{
    // "0  -dev '/dev/sr0' rwrw-- :  'HL-DT-ST' 'DVDRAM GH24NSB0'"
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\d+\\s+-dev\\s+'([^']+)'[^:]*:\\s*'([^']*)'\\s*'([^']*)'"));
    // The two lists run in parallel: entry i of both describes the same device, and ListRecorders
    // relies on it.
    paths.clear();
    names.clear();
    for (const QString& line : text.split(u'\n')) {
        const QRegularExpressionMatch m = re.match(line);
        if (!m.hasMatch())
            continue;
        paths << m.captured(1);
        // The outer trim removes the joining blank when either the vendor or the model is empty.
        names << (m.captured(2).trimmed() + u' ' + m.captured(3).trimmed()).trimmed();
    }
}

// Keeps the order of the text. The results are the numbers KindOfMediaType reads: profile 0x0009
// becomes 2, which is a CD.
QList<int> CXorrisoBurner::ParseProfiles(const QString& text)
{
    // "Profile      : 0x0009 (CD-R)": the MMC profile numbers as the disc-writing media numbers.
    static const QRegularExpression re(QStringLiteral("Profile\\s*:\\s*0x([0-9A-Fa-f]{4})"));
    QList<int> types;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const int nProfile = it.next().captured(1).toInt(nullptr, 16);
        int nType = 0;
        switch (nProfile) {
        case 0x08: nType = 1; break;  // CD-ROM
        case 0x09: nType = 2; break;  // CD-R
        case 0x0A: nType = 3; break;  // CD-RW
        case 0x10: nType = 4; break;  // DVD-ROM
        case 0x12: nType = 5; break;  // DVD-RAM
        case 0x1B: nType = 6; break;  // DVD+R
        case 0x1A: nType = 7; break;  // DVD+RW
        case 0x2B: nType = 8; break;  // DVD+R DL
        case 0x11: nType = 9; break;  // DVD-R
        case 0x13:
        case 0x14: nType = 10; break;  // DVD-RW
        case 0x15:
        case 0x16: nType = 11; break;  // DVD-R DL
        default: break;
        }
        // Unknown profiles stay 0 and are left out. Two profiles can share a number (0x13 and 0x14
        // both give 10), hence the test for duplicates.
        if (nType && !types.contains(nType))
            types << nType;
    }
    return types;
}

QStringList CXorrisoBurner::WriteArguments(const QString& strDevice, const QString& strVolume, const QString& strFolder,
                                           bool bClose, bool bEject)
{
    // xorriso carries out its commands in the order given: the abort rule has to stand before what
    // it governs, the device and the mapping before the commit, and the eject after it. Each entry
    // is one argument, so a folder with blanks needs no quoting.
    QStringList args{QStringLiteral("-abort_on"),
                     QStringLiteral("FAILURE"),
                     QStringLiteral("-outdev"),
                     strDevice,
                     QStringLiteral("-volid"),
                     discwrite::SafeVolumeName(strVolume),
                     QStringLiteral("-joliet"),
                     QStringLiteral("on"),
                     QStringLiteral("-map"),
                     strFolder,
                     QStringLiteral("/"),
                     QStringLiteral("-close"),
                     bClose ? QStringLiteral("on") : QStringLiteral("off"),
                     QStringLiteral("-commit")};
    if (bEject)
        args << QStringLiteral("-eject") << QStringLiteral("all");
    return args;
}

QStringList CXorrisoBurner::ListRecorders()
{
    // Cleared before anything can fail, so an index from an earlier scan cannot reach a device
    // that is no longer listed.
    m_devices.clear();
    if (m_strProgram.isEmpty()) {
        PrintMessage("Write: no burner program (xorriso) found\n");
        return {};
    }
    QStringList paths, names;
    ParseDevices(RunCommandCapture(m_strProgram, {QStringLiteral("-devices")}), paths, names);
    QStringList lines;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QList<int> types = ParseProfiles(
            RunCommandCapture(m_strProgram, {QStringLiteral("-outdev"), paths[i], QStringLiteral("-list_profiles"),
                                             QStringLiteral("out")}));
        // The leading 0 fills the place ParseRecorderLine skips; types 2 and 10 give "0,2,10".
        QString numbers = QStringLiteral("0");
        for (int t : types)
            numbers += u',' + QString::number(t);
        // Name and numbers go in through one arg() call, which replaces both in a single pass, so
        // a "%3" within a device name is left alone.
        lines << QStringLiteral("Recorder %1: %2, [%3] (%1)").arg(i).arg(names[i], numbers);
        m_devices << paths[i];
    }
    return lines;
}

bool CXorrisoBurner::Write(HWND hWnd, int nDriveIndex, const QString& strVolume, const QString& strFolder, bool bClose,
                           bool bEject)
{
    // Scans only when no devices are known; otherwise the index refers to the scan whose lines the
    // caller has seen.
    if (m_devices.isEmpty())
        ListRecorders();
    // Also turns away -1, the index of a recorder line that named no drive.
    if (nDriveIndex < 0 || nDriveIndex >= m_devices.size() || m_strProgram.isEmpty())
        return false;
    CCommandRunner runner(m_strProgram, hWnd);
    runner.SetTimeout(-1);
    return runner.RunAndPost(WriteArguments(m_devices[nDriveIndex], strVolume, strFolder, bClose, bEject)) != FALSE;
}
