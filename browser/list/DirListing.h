#pragma once
// The data of the file browser list: its rows, the current folder, the remembered drives, the
// juke-list state and the listers of every kind of folder (drives, plain folders, folder trees,
// song-folder indexes, juke folders). A plain object: the list view shows its rows, tests drive it
// directly. Runs on the user-interface thread; the media-information pass works on copies.
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "browser/list/BrowserFrame.h"
#include "browser/list/DirRow.h"

class CDVD;
class CJobPcmSource;
struct EncodeJobParams;
struct EncodeJobRow;

class CDirListing : public QObject {
    Q_OBJECT
public:
    explicit CDirListing(CBrowserFrameServices* pFrame = nullptr, QObject* pParent = nullptr);
    ~CDirListing() override;

    // ---- Listing ----
    // Empties the list and lists a tree path ("My Computer", "My Computer\<folder>", "My Documents",
    // ...). bIntermediate: the tree walks through a level of a longer path; the finishing steps
    // (display sort, labels, filter, media information) are skipped.
    void ListSelectDirectory(QString strPath, int bIntermediate = 0);
    void StopMediaInfoAndClear();
    // Stops a running media-information pass and drops its results; the rows stay.
    void StopMediaInfo();
    bool AddFileRow(const QString& strPath, int nDuration, const QFileInfo& info);
    bool AddDriveRow(const QString& strText, const QString& strRoot, const QString& strType, int nIcon, int nSelIcon);
    void RemoveRowByPointer(const DirRow* pRow);
    // Adds a row for an existing file, with its tags; the new row count, -1 when the name is listed.
    int AddDroppedFile(const QString& strFullPath);
    int AddNewFolderRow(const QString& strFullPath);

    void ListDrives();
    // A row for each optical drive ("<name> (D:)", root "D:\\"): an audio CD is never mounted, so the
    // volumes alone would not show it.
    void ListOpticalDrives();
    // Whether a path is the root of an optical drive row ("D:", "D:\\", "D:/").
    bool IsOpticalDriveRoot(const QString& strPath);
    void ListFolder(const QString& strPath);
    void ListSongFolderIndex(QString strPath);
    void ListJukeFolder(QString strPath);
    // Song discs (numbered containers), DVD-Video and Video CD; non-zero when the path was one of
    // them. bOnCd: the path lies on an optical drive (else only a copied song disc is recognised).
    int ListDisc(const QString& strPath, int bOnCd);
    // Audio CDs: true when the path's drive gives a table of contents with a track.
    bool IsAudioCd(const QString& strRoot);
    // One row per track, titled from the CDDB server when reachable; 0 when no disc id could be made.
    int ListAudioCd(const QString& strPath);
    CCDDBSite m_cddbSite = CCDDB::DefaultSite();
    CDiscAudio& AudioDisc();
    CdDiscFields& CdFields();

    // ---- background jobs ----
    // Marks the rows "0%" and starts a convert job (2 AVI, 3 MP4) over those that are videos; the
    // number of job rows (0: nothing started).
    int StartConvertJob(int nKind, const std::vector<int>& arrSelected);
    // Marks the rows "0%"; the rip kind by the first row's name: 0 ".cda", 1 ".dvd"/".vcd", -1 none.
    int PrepareEncodeJob(const std::vector<int>& arrSelected);
    // Starts a rip with the dialog's parameters over the rows PrepareEncodeJob marked.
    bool StartEncodeJob(const EncodeJobParams& params);
    bool IsJobRunning() const { return m_bJobRunning.load(); }
    // Waits for a running job and applies its results (tests and shut-down).
    void WaitJob();
    // Seams of the job: its tool runner (empty: the job's own), a CD track's PCM, the tree's relist.
    std::function<bool(const QStringList&, const QString&)> m_fnJobRunTool;  // default: the job runs the tool itself
    std::function<std::unique_ptr<CJobPcmSource>(const EncodeJobRow&)> m_fnOpenCdTrack;
    std::function<void(const QString&)> m_fnJobRelist;
    std::function<bool(const QString&)> m_fnJobOpenFolder;  // default: the desktop's folder opener
    // The job's cancel question and its warnings (called on the job's thread).
    std::function<bool()> m_fnJobConfirmCancel;
    std::function<void(const QString&)> m_fnJobWarning;
    // The rows of the job that was last prepared or started.
    const std::vector<int>& JobRows() const { return m_arrJobRows; }
    QString m_strJobToolFolder;  // empty: the installed ffmpeg's folder

    // The disc video model (the main window's; a list of its own until one is set).
    void SetDiscModel(CDVD* pDvd) { m_pDvd = pDvd; }
    CDVD& DiscModel() { return *m_pDvd; }
    // Whether a path lies on an optical drive (a mounted /dev/sr device); replaceable for tests.
    std::function<bool(const QString&)> m_fnIsOpticalPath;
    // An optical drive's folder is about to be listed: the main window makes sure its disc drives
    // know that drive.
    std::function<void(const QString& strPath)> m_fnOpticalDriveListed;
    // The media player for the DVD identify run; empty when the media tools are missing.
    std::function<QString()> m_fnMediaPlayer;

    // Keeps the drive nodes in step: what was added and removed since the last drive listing.
    // Empty lists when nothing changed or no drive listing was made yet.
    void UpdateDrives(QStringList* pAdded, QStringList* pRemoved);
    // "<root> (<label>)" or the root alone.
    static QString DriveRowText(const QString& strRoot);

    // ---- Orders ----
    static int CompareListingOrder(const DirRow& a, const DirRow& b);
    // nParam: column in the low 16 bits, ascending in bit 16.
    static int CompareRows(const DirRow& a, const DirRow& b, int nParam);
    // Sorts the rows with CompareRows (stable).
    void SortRows(int nColumn, bool bAscending);

    // ---- Media information ----
    // Reads the tags of one row (mode 1 the program's own reader, 0 the media-information library)
    // into the fields; false when the row's name is empty or one of its files is missing.
    static bool LoadMediaFile(int nMode, bool bForce, const DirRow& row, DirTagFields& fields, int& nCounter,
                              const QString& strLogPrefix = QString());
    // Starts a pass over the rows (all, or those listed); a running pass is stopped first.
    void StartMediaInfo(int nMode, const std::vector<int>& arrSelected = {});
    bool IsMediaInfoRunning() const { return m_bMediaInfoRunning.load(); }
    // Waits for a running pass to end and applies its results (tests and shut-down).
    void WaitMediaInfo();
    int LastMediaInfoResult() const { return m_nMediaInfoResult.load(); }

    // ---- Data ----
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    DirRow* Row(int i) { return m_rows[static_cast<size_t>(i)].get(); }
    const DirRow* Row(int i) const { return m_rows[static_cast<size_t>(i)].get(); }
    int IndexOf(const DirRow* pRow) const;
    QString GetDirectory() const { return m_strDirectory; }
    // The rows are My Computer's volumes (each row's path is its mount point).
    bool IsDriveList() const { return m_bShowingDrives; }
    QString GetJukeListPath() const { return m_strJukeListPath; }
    int GetJukeListEncoding() const { return m_nJukeListEncoding; }
    // The list file a save goes to (the host view's "Save as").
    void SetJukeListPath(const QString& strPath) { m_strJukeListPath = strPath; }
    QStringList RememberedDrives() const { return m_arrDrives; }
    QString GetSelectionTag(int nFlag, const std::vector<int>& arrSelected) const;

    // ---- editing ----
    void SetNewFolderPending(int bOn) { m_bNewFolderPending = bOn; }
    int NewFolderPending() const { return m_bNewFolderPending; }
    // The end of an in-place edit: column 0 names a new folder or renames the row's file or folder,
    // columns 2..7 set a tag. False when nothing changed (a failed new folder also loses its row).
    bool EndLabelEdit(int nRow, int nColumn, const QString& strText);
    // The folder a double-click on a folder row opens ("..": the parent; the root stays the root).
    static QString OpenFolderTarget(const QString& strCurrent, const QString& strName);
    // The folder a row's record carries, as every song list reads it: a file row's own folder
    // (ending in its separator), a folder row's whole path.
    static QString RecordFolder(const QString& strPath, bool bFolder);
    // Renames the node of a folder under the tree's selected node.
    std::function<void(const QString& strOld, const QString& strNew)> m_fnRenameFolderNode;

    // ---- commands ----
    // The search filter: 1 title, 2 artist, 3 title or artist, 4 file name, 5 album, -1 file type.
    // Folders are never hidden by it. Returns the number of shown rows.
    int FilterRows(int nMode, const QString& strText);
    // Clears any filter; the number of rows that changed.
    int ShowAllRows();
    bool FilterMode() const { return m_bFilterMode; }
    // FileFilter: the rows whose lower-cased name holds one of the type patterns and, with a name
    // text, holds that text. Returns the number of rows that passed or changed.
    int ApplyFileFilter(const QString& strNameText, const QString& strTypeList);
    // FileNaming: tags from the file names of the rows by an ordered pattern ("{Artist} - ", "{Title}").
    // False when the pattern has neither a title nor an artist part.
    bool ApplyFileNaming(const QStringList& arrParts, const std::vector<int>& arrRows);
    // LoadText: labels the numbered song rows from a song-list text file; -1 when it cannot be read,
    // else the number of lines.
    int CountListFileLines(const QString& strPath, QStringList* pLines) const;
    void LabelFromLines(const QStringList& arrLines)
    {
        ApplyJukeLabels(arrLines);
        emit rowsChanged();
    }
    // LoadTag: a full pass over the rows (the selected ones when given, even with known tags).
    void LoadTag(const std::vector<int>& arrSelected);
    // SubFolder: false when a folder-tree listing is already pending; else the flag is set and the
    // frame asked (panel command 29) to list the current folder again.
    bool SubFolder();
    // The text rule of the search filter (exposed for tests).
    static bool TextRule(const QString& strField, const QString& strText, const QStringList& arrWords);

    void SetSubFolderFlag(int bOn) { m_bSubFolder = bOn; }
    void SetTypeFilter(const QString& strFilter) { m_strTypeFilter = strFilter; }
    int SortColumn() const { return m_nSortColumn; }
    bool SortAscending() const { return m_bSortAscending != 0; }

    // Seams: the volume roots (default: the home folder, removable media and mounted volumes) and the
    // tree mirror of folder rows.
    std::function<QStringList()> m_fnDriveRoots;
    // Called for each folder row of a listing, in order (name, icon, selected icon).
    std::function<void(const QStringList& arrNames)> m_fnMirrorFolders;
    // Called with the name of a new folder row (not while the new-folder command is pending).
    std::function<void(const QString& strName)> m_fnMirrorNewFolder;

    // The debug log "Utility\directory.log", truncated by each listing.
    void DirectoryLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void CloseDirectoryLog();

signals:
    // Rows were hidden or shown by a filter (the view hides the filtered-out rows).
    void rowsFiltered();
    // The rows were replaced or reordered (the view resets its model).
    void rowsReset();
    // The tags of rows changed (the view redraws them).
    void rowsChanged();
    void mediaInfoFinished(int nResult);

private:
    struct MediaJob {
        int nRow;
        const DirRow* pRow;  // identity only; never read by the worker
        QString strName, strPath;
        DWORD dwFlags;
        bool bFolder;
        DirTagFields fields;
    };
    void ScanMediaInfo(int nMode, bool bForce, std::vector<MediaJob> jobs, unsigned nGeneration);
    Q_INVOKABLE void ApplyMediaResults(unsigned nGeneration);
    void FinishListing(int bIntermediate, QStringList& arrJukeLines);
    void ApplyJukeLabels(const QStringList& arrJukeLines);
    void PumpEvery256(size_t nAdded);

    CBrowserFrameServices* m_pFrame;
    CBrowserFrameServices m_ownFrame;
    std::vector<std::unique_ptr<DirRow>> m_rows;
    QString m_strDirectory;
    QStringList m_arrDrives;
    bool m_bDrivesListed = false;
    bool m_bShowingDrives = false;
    int m_bSubFolder = 0;
    int m_bNewFolderPending = 0;
    int m_nSortColumn = 0;
    int m_bSortAscending = 1;
    int m_nJukeListEncoding = 0;
    QString m_strJukeListPath;
    QString m_strTypeFilter;
    bool m_bFilterMode = false;
    // A listing pumps events; a listing asked for meanwhile waits for it to end and then runs.
    bool m_bListing = false;
    bool m_bHasPendingListing = false;
    QString m_strPendingPath;
    int m_bPendingIntermediate = 0;
    FILE* m_pLog = nullptr;
    std::unique_ptr<CDVD> m_pOwnDvd;
    std::unique_ptr<CDiscAudio> m_pOwnAudio;
    // The running job: one at a time (they share the cancel flag and the dump file).
    bool StartJobThread(const EncodeJobParams& params, const QString& strText);
    std::thread m_jobThread;
    std::atomic<bool> m_bJobRunning{false};
    std::vector<int> m_arrJobRows;
    CdDiscFields m_ownCdFields;
    CDVD* m_pDvd = nullptr;

    // Media information: the pass works on copies and hands results back through m_results.
    std::thread m_mediaThread;
    std::atomic<bool> m_bMediaInfoRunning{false};
    std::atomic<bool> m_bMediaQuit{false};
    std::atomic<int> m_nMediaInfoResult{0};
    std::atomic<unsigned> m_nGeneration{0};
    std::mutex m_resultLock;
    std::vector<MediaJob> m_results;
    bool m_bFinishPending = false;
};

// The files of a plain folder with a '/'-free name; the tree walk of the SubFolder command: one line
// "name|folder|size" per file and "|folder|" per folder, symbolic links to folders not followed.
QStringList ListFolderRecursive(const QString& strFolder);
