#pragma once
// The disc-writing list's logic apart from its controls: recorder lines, media kinds and the fill
// gauge, the disc folder with the copies of the songs' files and "JUKE.TXT", the burner's progress
// lines, and the burner itself. The burner is xorriso: its device scan is told as "Recorder " lines
//   Recorder <n>: <name>, [0,<media types>] (<drive index>)
// whose media types are the disc-writing interface's physical media numbers (1-3 CD, 4-7/9/10 DVD,
// 8/11/13 dual-layer DVD), and a write runs it with an argument vector.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "lists/ItemInfo.h"
#include "platform/WinTypes.h"

class CCommandRunner;

namespace discwrite {

enum MediaKind { MEDIA_NONE = -1, MEDIA_CD = 1, MEDIA_DVD = 2, MEDIA_DVD_DL = 4 };

struct MediaEntry {
    const char* text;
    int nKind;
    qint64 nCapacity;
};
// "700MB CD Media", "4.7GB DVD Media", "8.5GB Dual-Layer DVD" with their kinds and capacities.
const std::vector<MediaEntry>& MediaEntries();
// The kind of one media-type number, 0 for none.
int KindOfMediaType(int nType);
qint64 CapacityOfKind(int nKind);

struct RecorderLine {
    bool bValid = false;
    QString strName;
    int nKinds = 0;  // bitwise or of the kinds of its media types
    int nDriveIndex = -1;
};
// A line beginning "Recorder " (with case).
RecorderLine ParseRecorderLine(const QString& line);

// The gauge of a list's total bytes on a media kind: position 0-100 and whether it is in the error
// state (the list does not fit). bChange false: the gauge keeps what it shows (capacity unknown).
struct Gauge {
    bool bChange = true;
    int nPosition = 0;
    bool bError = false;
};
Gauge MediaGauge(qint64 nTotalBytes, int nKind);

// The percentage in a burner line: the number right before its first "%" ("45%", "45.3%", "100%");
// -1 when the line holds no "%".
int ProgressPercent(const QString& line);
// A burner line as shown: leading backspaces, blanks at both ends and leading backspaces again gone.
QString CleanBurnerLine(const QString& line);

// The first "Disc%03d" under the folder that does not exist yet, created; empty when it cannot be.
QString MakeDiscFolder(const QString& strImageFolder);

// How the copies are named ([BurnSetting] Create, Naming, strFileName).
struct NamingRule {
    bool bCreateJuke = false;
    QStringList placeholders;  // the kept "{...}" parts of the pattern, in its order
};
NamingRule MakeNamingRule(bool bCreate, bool bNaming, const QString& strPattern);

struct CopyReport {
    int nCopied = 0;
    int nFailed = 0;
    QStringList failed;  // source paths
    bool bJukeWritten = false;
};
// Copies every file of every record into the disc folder by the rule (and writes "JUKE.TXT").
CopyReport CopySongs(const std::vector<_ITEMINFO>& items, const QString& strDiscFolder, const NamingRule& rule);

// A volume name a disc may carry: up to 32 characters, letters, digits, blanks, "._-"; others become "_".
QString SafeVolumeName(const QString& name);

}  // namespace discwrite

// The recorder behind the Write tab. The default runs xorriso; tests put their own in its place.
class IDiscBurner {
public:
    virtual ~IDiscBurner() = default;
    // The recorders as "Recorder " lines, in order; empty when none (or no burner program).
    virtual QStringList ListRecorders() = 0;
    // Starts writing the folder to the recorder of the drive index; the runner posts the progress to
    // the window (UPM_HANDLE, UPM_LINE, UPM_FINISHED) and returns when the burner ended. False when it
    // could not start.
    virtual bool Write(HWND hWnd, int nDriveIndex, const QString& strVolume, const QString& strFolder, bool bClose,
                       bool bEject) = 0;
};

class CXorrisoBurner : public IDiscBurner {
public:
    // strProgram: the burner program, "xorriso" found on PATH by default.
    explicit CXorrisoBurner(QString strProgram = QString());
    QStringList ListRecorders() override;
    bool Write(HWND hWnd, int nDriveIndex, const QString& strVolume, const QString& strFolder, bool bClose,
               bool bEject) override;

    // Translations of xorriso's texts, for tests: the device scan ("-devices") into device paths and
    // names, and a profile list ("-list_profiles out") into media-type numbers.
    static void ParseDevices(const QString& text, QStringList& paths, QStringList& names);
    static QList<int> ParseProfiles(const QString& text);
    // The argument vector of a write.
    static QStringList WriteArguments(const QString& strDevice, const QString& strVolume, const QString& strFolder,
                                      bool bClose, bool bEject);

private:
    QString m_strProgram;
    QStringList m_devices;
};
