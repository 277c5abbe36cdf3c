#pragma once
// The singers' recordings: the rows of "Record\Record.txt" and the operations the recordings list and
// the recording view run on them. A plain class; CRecListView holds one and draws it.
//
// Record.txt (written UTF-16LE with FF FE; read in UTF-16, UTF-8 or 8-bit text):
//   ;header : Record, format(|) : index,pathname,title,artist,memo,customer
//   ;
//   001|D:\KT420Mini\Record\001 - Song - Band - Anna.mp3|Song|Band|memo|Anna
//   ;
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "lists/ListFrameServices.h"

namespace recordfile {
extern const char16_t kHeaderLine[];
extern const char16_t kHeaderType[];
extern const char16_t kErrInvalidRecord[];
extern const char16_t kErrCannotSave[];
// The type word of a list file's header in any encoding the text reader knows; empty when none.
QString ReadHeaderType(const QString& strPath);
}  // namespace recordfile

class CRecordList {
public:
    explicit CRecordList(CListFrameServices* pServices = nullptr);
    ~CRecordList();
    CRecordList(const CRecordList&) = delete;
    CRecordList& operator=(const CRecordList&) = delete;

    void SetServices(CListFrameServices* pServices) { m_pServices = pServices; }

    // The default list file: "Record.txt" in the "Record" folder, created when missing.
    static QString DefaultFilePath();
    QString GetFilePath() const { return m_strListFile; }
    void SetFilePath(const QString& strPath) { m_strListFile = strPath; }
    int GetFileEncoding() const { return m_nEncoding; }

    // Appends the rows of a record file (callers empty the list first); rows are numbered "%03d" in
    // file order. FALSE (with the error text) for a file that is not a record file or cannot be read.
    BOOL LoadRecordFile(const QString& strPath);
    // Writes every row; FALSE and nothing written for an empty path or an empty list.
    BOOL SaveRecordFile(const QString& strPath);
    // Returns the inserted row index. The memo keeps at most 79 characters.
    int InsertRecordingRow(int nPosition, const QString& strFolder, const QString& strFileName, const QString& strIndex,
                           const QString& strTitle, const QString& strArtist, const QString& strMemo,
                           const QString& strCustomer);
    void DeleteAllItems();
    void RenumberRows();
    // Removes rows (not their files).
    void RemoveRows(std::vector<int> rows);
    // Deletes the files of the rows (each ';' part) and removes the rows whose files are all gone.
    // Returns whether every file went.
    bool DeleteRecordings(std::vector<int> rows);
    // Deletes the files of every row (only the listed files) and empties the list.
    bool DeleteAllRecordings();

    // Header click on columns 1-3: the same column flips the direction. Returns whether sorted.
    bool OnColumnClick(int nColumn);
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsAscending() const { return m_bAscending; }

    // Dropped paths: ".mpl", ".zml" and "zemo call" text files open in the main window (the first
    // one ends the drop); pictures and videos become rows. Returns the number of rows added.
    int DropFiles(const QStringList& paths);
    static bool IsDroppableMedia(const QString& strPath);

    // The preview player's argument vector for a row: the first file of the row as an absolute path.
    QStringList PreviewArguments(int nRow) const;
    // The full paths of a row's files (folder + each ';' part).
    QStringList RowFiles(int nRow) const;

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const _ITEMINFO* GetItem(int n) const;
    _ITEMINFO* GetItem(int n);
    // Column texts: 1 index, 2 title, 3 artist, 4 memo, 5 customer.
    QString GetRowText(int nRow, int nColumn) const;
    // An edit of columns 2-4 (title, artist, memo with up to 127 characters).
    bool SetRowText(int nRow, int nColumn, const QString& strText);

    QString GetLastError() const { return m_strLastError; }
    // Redraws and tells the main window (case 8, code 7).
    void RefreshList();
    void SetChangedCallback(std::function<void()> fn) { m_fnChanged = std::move(fn); }

private:
    CListFrameServices& Services() const;

    CListFrameServices* m_pServices = nullptr;
    std::function<void()> m_fnChanged;
    std::vector<std::unique_ptr<_ITEMINFO>> m_items;
    QString m_strListFile;
    QString m_strListFolder;
    QString m_strLastError;
    int m_nEncoding = 1;
    int m_nSortColumn = 0;
    bool m_bAscending = true;
};
