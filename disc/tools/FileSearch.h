#pragma once
// "File Search Dialog": finds files by name in a remembered list of folders (History\QuickList.txt)
// and lets the operator drag the results into the song lists or to other programs. The search runs
// on a thread of its own that hands each hit to the dialog by a queued signal; it never touches a
// widget. A new search, and closing the dialog, stop and join the one before.
#include <QDateTime>
#include <QDialog>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTreeWidget>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

class CAdvCheckBox;
class CColorButton;
class CColorComboBox;
class CColorEdit;
class CMyDropTarget;
class QMimeData;

struct FileSearchHit {
    QString strName;
    QString strPath;  // the full path
    qint64 nSize = 0;
    QDateTime modified;
};
Q_DECLARE_METATYPE(FileSearchHit)

// The search rules, apart from the dialog.
namespace filesearch {
// The extension patterns of a filter text: none for an empty text or "*.*", else its ";" parts.
QStringList ExtensionPatterns(const QString& strFilter);
// A file matches when some pattern's last four characters equal its extension in lower case (the
// patterns as typed), and its lower-cased name holds the lower-cased search text.
bool Matches(const QString& strFileName, const QStringList& patterns, const QString& strLowerText);
// Searches each folder (not its sub-folders) in order; stops early when bStop is set.
void SearchFolders(const QStringList& folders, const QString& strFilter, const QString& strText,
                   const std::atomic<bool>& bStop, const std::function<void(const FileSearchHit&)>& fnHit);
// The folders below a folder: its direct sub-folders (by name), then the same walk below each of
// them in turn. Links to folders are not followed.
QStringList FoldersBelow(const QString& strFolder);
// "123 bytes", "1.50 KB", "12.0 KB", "123 KB", "1.20 MB" ... (three figures, cut, not rounded).
QString FormatByteSize(qint64 nBytes);
// "%d-%m-%Y %I:%M %p" in local time; empty for an invalid time.
QString FormatModified(const QDateTime& when);
FileSearchHit HitOfFile(const QString& strPath);
}  // namespace filesearch

class CFileSearchThread : public QThread {
    Q_OBJECT
public:
    CFileSearchThread(int nSearchId, QStringList folders, QString strFilter, QString strText,
                      QObject* pParent = nullptr);
    void Stop() { m_bStop = true; }

signals:
    void Found(int nSearchId, const FileSearchHit& hit);

protected:
    void run() override;

private:
    int m_nSearchId;
    QStringList m_folders;
    QString m_strFilter;
    QString m_strText;
    std::atomic<bool> m_bStop{false};
};

class CFileSearch;

// The results list: rows can be dragged out as files.
class CFileSearchList : public QTreeWidget {
    Q_OBJECT
public:
    CFileSearchList(CFileSearch* pOwner, QWidget* pParent);

protected:
    void startDrag(Qt::DropActions actions) override;

private:
    CFileSearch* m_pOwner;
};

class CFileSearch : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 111,
        IDC_SUBFOLDERS = 1066,
        IDC_ADD = 1115,
        IDC_DELETE = 1038,
        IDC_CLEAR = 1111,
        IDC_FOLDERS = 1112,
        IDC_SEARCH_BY = 1054,
        IDC_FIND = 1116,
        IDC_FILTER = 1120,
        IDC_SEARCH = 1114,
        IDC_RESULTS = 1113,
    };
    static constexpr const char* kszQuickList = "History\\QuickList.txt";
    static constexpr const char* kszDragTag = "CFileSearch     ";

    explicit CFileSearch(QWidget* pParent = nullptr);
    ~CFileSearch() override;

    // The folder chooser, titled "Select Search Folder", starting at the given folder; empty when cancelled.
    std::function<QString(const QString& strStart)> m_fnChooseFolder;
    // The main window's drag-source text (the class name padded to 16 characters, empty after the drag).
    std::function<void(const QString& strText)> m_fnSetDragSource;

    QString m_strFolderPath;  // the last folder chosen with Add
    int m_nOptionPos = 0;     // search by
    QString m_strEditFilter;
    QString m_strEditFind;

    QWidget* Control(int nId) const;
    QTreeWidget* FolderList() const { return m_pFolders; }
    CFileSearchList* ResultList() const { return m_pResults; }
    QStringList FolderRows() const;
    // Waits for the running search (tests); true when it ended within the time.
    bool WaitForSearch(int msTimeout);

    // Handlers, as the controls call them.
    void OnAdd();
    void OnDelete();
    void OnClear();
    void OnSearch();
    void OnSearchBy(int nIndex);
    void AddFolderRow(const QString& strFolder);
    void AddResultRow(const FileSearchHit& hit);

    // Dragging out: the data of the selected rows (their full paths, with the program's own marker)
    // and what follows the drop.
    QMimeData* MakeDragData(const std::vector<int>& rows) const;
    void FinishDrag(Qt::DropAction action, const std::vector<int>& rows);
    std::vector<int> SelectedResultRows() const;

public slots:
    void done(int nResult) override;

private:
    void OnFound(int nSearchId, const FileSearchHit& hit);
    void UpdateData(bool bSave);
    void StopSearch();
    void SaveState();
    void ResetResultColumns();

    std::map<int, QWidget*> m_controls;
    CAdvCheckBox* m_pSubfolders = nullptr;
    QTreeWidget* m_pFolders = nullptr;
    CFileSearchList* m_pResults = nullptr;
    CColorComboBox* m_pSearchBy = nullptr;
    CColorEdit* m_pFind = nullptr;
    CColorEdit* m_pFilter = nullptr;
    CFileSearchThread* m_pThread = nullptr;
    CMyDropTarget* m_pDropTarget = nullptr;
    int m_nSearchId = 0;
    bool m_bSaved = false;
};
