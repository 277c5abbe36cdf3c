#pragma once
// The song index of the library: the files that the programs around the player read (the touch-screen
// list, the web songbook front and back end, the reservation companion), built from the library list
// every time it is loaded (a start finding the library as the last build left it writes nothing again)
// and on demand. Nothing in the player reads them back.
//
// The builder is a plain object over the list's records; the library view holds one and gives it the
// neighbours it needs through CSongIndexHost.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "library/songindex/ReadingTables.h"
#include "lists/ItemInfo.h"
#include "platform/WinTypes.h"
#include "shell/SortedStringArray.h"

// What the builder needs of the view and the main window. The defaults are a player without touch
// list, web back end or recorder list.
class CSongIndexHost {
public:
    virtual ~CSongIndexHost() = default;
    // The program version text for which the web data were last reset is kept beside it.
    virtual QString GetVersionText() const { return QStringLiteral("3.0.1.564"); }
    virtual QString GetProfileString(const QString& strSection, const QString& strKey) const;
    virtual void WriteProfileString(const QString& strSection, const QString& strKey, const QString& strValue);
    // Server settings page: the customer touch interface, "Start Trellis", "Exchange index with"
    // (bits 0-3 on/off, bits 4-7 the chosen entry).
    virtual bool IsTouchInterfaceEnabled() const { return false; }
    virtual bool IsStartTrellis() const { return false; }
    virtual int GetExchangeIndexSetting() const { return 0; }
    // The main window's list of disc recorders (its first entry may be "[Filename]").
    virtual QStringList GetRecorderList() const { return m_recorders; }
    virtual void SetRecorderList(const QStringList& list) { m_recorders = list; }
    virtual void LoadFavoriteIndex(const QString& strListFile) {}
    virtual void ClearUploadedMedia() {}
    // Title of the list ("[cloud kca] Master list.txt", ...), names the web songbook's data file.
    virtual QString GetListTitle() const { return QString(); }
    virtual void OpenSortProgress() {}
    virtual void ShowSortProgress(int nPercent, const QString& strText) {}
    virtual void CloseSortProgress() {}

private:
    QStringList m_recorders;
};

// What the builder leaves in the view (used by number entry).
struct SongIndexState {
    int nIndexBound = 99999;   // largest song number, at least 99999
    int nFileNumberBound = 0;  // largest number that starts a file name
    int nNumberedFiles = 0;    // rows whose file name starts with a number other than 0
};

// The fields of the library's records that the index files are made of, copied out of the list in
// one pass (the number-entry bounds counted on the way), so that a build can run beside the window
// while the list itself changes.
class CSongIndexRows {
public:
    enum Text { INDEX, TITLE, ARTIST, FILE, ALBUM, MEMO, CUSTOMER, GENRE, LANGUAGE, TEXT_COUNT };
    struct Row {
        const char16_t* pText = nullptr;  // the texts one after another
        std::uint16_t len[TEXT_COUNT] = {};
        qint16 settings[SET_COUNT] = {};
        int nIndexNumber = 0;
        int nDuration = 0;
        int nTrack = 0;
        int nYear = 0;
        DWORD dwFlags = 0;
    };

    static CSongIndexRows Take(const std::vector<_ITEMINFO>& items);
    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const Row& operator[](size_t i) const { return m_rows[i]; }
    static QStringView TextOf(const Row& row, Text t);
    const SongIndexState& State() const { return m_state; }

private:
    std::vector<Row> m_rows;
    std::vector<std::vector<char16_t>> m_texts;
    SongIndexState m_state;
};

class CSongIndexBuilder {
public:
    static constexpr DWORD kQtrakMagic = 0x47316157;  // "Wa1G"
    static constexpr int kQtrakRecord = 196;
    static constexpr int kQtrak2Record = 396;
    // Reading flags.
    static constexpr int kReadingChinese = 0x01;
    static constexpr int kReadingJapanese = 0x02;

    CSongIndexBuilder(const CReadingTables* pTables, CSongIndexHost* pHost);

    // Builds every file from the records (in list order); the full path of "index/songbook.dat" when
    // there are records, else an empty text. A call made while a build runs does nothing and returns
    // an empty text.
    QString BuildSongIndex(const std::vector<_ITEMINFO>& items, const QString& strListFile, BOOL bForce);
    QString BuildSongIndexFromRows(const CSongIndexRows& rows, const QString& strListFile, BOOL bForce);
    const SongIndexState& State() const { return m_state; }

    // Record files: the index and second file take their paths from the first (".idx", "2.dat").
    BOOL WriteQtrakInfoFiles(const std::vector<_ITEMINFO>& items, const QString& strPath) const;
    // The same, also giving the bytes written (each file's header and records).
    struct QtrakInfoFiles {
        QByteArray dat, idx, dat2;
    };
    BOOL WriteQtrakInfoFiles(const std::vector<_ITEMINFO>& items, const QString& strPath, QtrakInfoFiles& files) const;
    BOOL WriteQtrakInfoFiles(const CSongIndexRows& rows, const QString& strPath, QtrakInfoFiles& files) const;
    // Writes the lines to the file in "Lyriva/data" named by the title's last path part.
    bool WriteWebSongbookList(const QStringList& arrLines, const QString& strTitle) const;

    // ---- sorted language files ------------------------------------------------------------------
    void AddSongReadings(QStringList& arrLines);
    void SplitLanguages(const QStringList& arrLines, DWORD dwCrc);
    void WriteLanguageFiles(const QString& strCode, QStringList arrLines);
    void WriteAllLanguageFiles(const QStringList& arrTable, const QStringList& arrLines);
    int BuildJumpTable(int nMode, const QStringList& arrLines, QStringList& arrOut, int nCount) const;
    bool WriteTempList(const QString& strName, const QStringList& arrLines) const;
    int ReadTempList(const QString& strName, QStringList& arrLines) const;
    void AppendTempLine(const QString& strName, const QString& strText) const;
    QString GetIndexKey(const QString& strLine) const;
    // Sets the index key mode and album key from the "Exchange index with" setting.
    void SetIndexKeyMode(int nSetting);

    // The index line of a record (file-name-only form, Chinese and Japanese titles normalised).
    QString MakeIndexLine(const _ITEMINFO& item) const;
    QString MakeIndexLine(const CSongIndexRows::Row& row) const;
    // The language of an index line ("eng" when untagged; trimmed, as written).
    static QString LineLanguage(const QString& strLine);
    // The same with "zho" read as "chi" and "fre" as "fra".
    static QString SplitLanguage(const QString& strLine);
    // A title or artist with an angle-bracket prefix removed ("<12>Song" gives "Song").
    static QString StripPrefix(const QString& strText);

    const CReadingTables* Tables() const { return m_pTables; }
    int GetReadingFlags() const { return m_nReadingFlags; }
    int GetIndexKeyMode() const { return m_nIndexKeyMode; }
    int GetAlbumKeyMode() const { return m_nAlbumKeyMode; }

    // The outside converter for Japanese readings. It is taken only from the program's own folder
    // ("nodejs/cli-apps.js" beside the executable), never from a data folder that others can write.
    QString m_strConverterScript;
    QString m_strNodeProgram;  // empty: "node" (or "nodejs") on PATH
    int m_msConverterTimeout = 120000;

private:
    QString WorkPath(const QString& strName) const;
    // The web songbook's data file for a list title (empty when the title names no file).
    QString WebSongbookPath(const QString& strTitle) const;
    // Sets the view state from the records and returns the stamp of everything the files are made of.
    QString ScanRecords(const CSongIndexRows& rows, const QString& strListFile, const QString& strTitle,
                        const QString& strVersion);
    // True when the last build's files are all as it left them but for the record files' work copies,
    // which are then copied back from their History copies.
    static bool RestoreTempRecordFiles(const QString& strStored, const QString& strStamp, const QStringList& outputs);
    QString TempListPath(const QString& strName) const;
    // The record files' bytes (header and records); false when there are no records.
    bool FillQtrakInfoFiles(const CSongIndexRows& rows, QtrakInfoFiles& files) const;
    void ResetWebData();
    void RunWebSongbookStep(const QString& strListFile);
    CSortedStringArray MakeSortArray(const QStringList& arrLines) const;
    QString ArtistBlockKey(const QString& strCode, const QStringList& fields) const;
    QString AlbumKey(const QStringList& fields) const;
    bool ZipTempFolder(const QString& strZip) const;

    const CReadingTables* m_pTables;
    CSongIndexHost* m_pHost;
    SongIndexState m_state;
    QStringList m_arrIndexLines;
    int m_nReadingFlags = 0;
    int m_nIndexKeyMode = 0;
    int m_nAlbumKeyMode = 5;
    bool m_bBuilding = false;
};
