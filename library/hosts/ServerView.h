#pragma once
// "My Server": the library list of every song on the local disk (the master list), with the cloud
// catalogues appended when they are enabled. After every change of its list file it rebuilds the song
// index and tells the touch-screen lists, the web back end and the reservation server; it also
// selects songs by typed number.
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "library/hosts/ListHostView.h"
#include "library/songindex/ReadingTables.h"
#include "library/songindex/SongIndex.h"
#include "library/songindex/SongIndexWorker.h"

class CColorStatic;
class QDialog;
class QLabel;
class QProgressBar;
class QTimer;

// What the library view needs of the main window besides the list services.
class CServerFrameServices : public CListFrameServices {
public:
    enum NumberMode { NUMBER_SONG = 0, NUMBER_FILE = 1, NUMBER_DISC = 2 };
    // Touch-list window selection of SendToTapboard.
    enum { TAPBOARD_FIRST = 1, TAPBOARD_SECOND = 2, TAPBOARD_BOTH = 3 };

    virtual int GetNumberEntryMode() const { return NUMBER_SONG; }
    virtual int GetBrowserRowCount() const { return 0; }
    virtual bool IsMainWindowActive() const { return false; }
    // The millisecond clock of the number-entry timing.
    virtual DWORD GetTime() const;
    // WM_COPYDATA of the text to the touch-screen list windows that exist.
    virtual void SendToTapboard(int nCode, const QString& strText, int nWindows) {}
    virtual void SendWebCommand(const QString& strOperation, const QString& strJson) {}
    virtual void SendServerText(const QString& strText) {}
    virtual void SetRenderEvent() {}
    virtual void SetLinkIndicatorColor(COLORREF cr) {}
    // The device state line of the touch lists, for the leading word.
    virtual QString FormatDeviceState(const QString& strWord) const;
    virtual void PruneUploadedMedia(int nKeep) {}
    virtual void ClearUploadedMedia() {}

    // Cloud catalogues: the enabled set (bit 0 "kca", bit 1 "ptk") and each view's state.
    struct CloudCatalogue {
        bool bHasListFile = false;
        bool bServerAppend = true;
        bool bHasCredentials = false;
        std::vector<_ITEMINFO> items;
    };
    virtual int GetEnabledCloudSet() const { return 0; }
    // False when the main window has no view of that code.
    virtual bool GetCloudCatalogue(const QString& strCode, CloudCatalogue& out) const { return false; }
    virtual void RefreshCloudView(const QString& strCode) {}

    // What the song index builder reads of the main window and the settings pages.
    // default: the build's version, the one the window title and About show
    virtual QString GetVersionText() const;
    virtual bool IsTouchInterfaceEnabled() const { return false; }
    virtual bool IsStartTrellis() const { return false; }
    virtual int GetExchangeIndexSetting() const { return 0; }
    virtual QStringList GetRecorderList() const { return m_recorders; }
    virtual void SetRecorderList(const QStringList& list) { m_recorders = list; }
    virtual void LoadFavoriteIndex(const QString& strListFile) {}

private:
    QStringList m_recorders;
};

class CServerView : public CListHostView, private CSongIndexHost {
    Q_OBJECT
public:
    enum {
        IDC_SEARCH_BOX = 1254,
        IDC_SEARCH = 1255,
        IDC_NEW = 1249,
        IDC_LOAD = 1250,
        IDC_SAVE = 1251,
        IDC_SAVE_AS = 1252,
        IDC_ALL = 1277,
        ID_ADD_MEDIA = 1248,
        ID_APPEND = 1253,
        LIST_ID = -2
    };
    enum { COPYDATA_JUKE = 1005, COPYDATA_DEVICE_STATE = 1007, COPYDATA_INDEX_PATH = 1009 };
    static constexpr COLORREF kLinkColor = 0xFF8000;
    static constexpr COLORREF kGrayText = 0x595959;

    explicit CServerView(CServerFrameServices* pServices = nullptr, QWidget* pParent = nullptr);
    ~CServerView() override;

    void OnInitialUpdate();
    CRevListView* GetList() const { return m_pList; }
    CColorStatic* GetFileNameStatic() const { return m_pFileName; }

    // The rows are there on return; the song index follows off the window's thread and fnReady runs
    // (on this thread) once it is written and announced.
    void LoadMasterList(std::function<void()> fnReady = {});
    void UpdateButtons() override;
    void BeginNumberEntry(QChar ch);
    void TypeSongNumber(int nDigit, int* pnPrevious = nullptr);
    // The number the main window's keys typed: matches counted (file numbers) and the entry's time-outs
    // armed, without a notice (the main window sends its own); 0 clears the entry.
    void SetTypedNumber(int nNumber);
    int PrevNumberMatch();
    int NextNumberMatch();
    // The first shown or filtered-out record whose index number equals the number; none: nullptr.
    const _ITEMINFO* FindItemByNumber(int nNumber);
    QString GetPlaylistIndexPath() const;
    QString GetListTitle() const override;
    void SaveSettings();
    // Songs of dropped or browsed folders and files join the library: numbered after its last song,
    // titled from their tags (else their file names' "Artist - Title"), and kept at once in the
    // library's list file ([ListLoadFile] CServerView, or "Playlist/Master Playlist.txt" when it names
    // none), so the next start has them. The number of songs added.
    int AddSongFiles(const QStringList& arrPaths);
    // Rebuilds the song index from the list beside the window; fnDone gets the songbook path (empty for
    // an empty list) on this thread when the files are written. A request made while a build runs is
    // served by one more build of the list as it is then, after which every waiting fnDone runs.
    void BuildSongIndex(BOOL bForce, std::function<void(const QString&)> fnDone = {});
    bool IsSongIndexBuilding() const { return m_bIndexBuilding; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Timer 1 (every 250 ms).
    void OnTimer(UINT_PTR nId) override;

    const CReadingTables& ReadingTables() const { return m_tables; }
    CSongIndexBuilder& IndexBuilder() { return m_builder; }
    QString GetCloudCodes() const { return m_strCloudCodes; }
    int GetTypedNumber() const { return m_nTypedNumber; }
    int GetMatchCursor() const { return m_nMatchCursor; }
    int GetMatchCount() const { return m_nMatchCount; }
    DWORD GetLastKeyTime() const { return m_dwLastKeyTime; }
    int GetIndexBound() const { return m_nIndexBound; }
    int GetFileNumberBound() const { return m_nFileNumberBound; }
    int GetNumberedFileCount() const { return m_nNumberedFiles; }
    // The web command "load" text for the list title.
    static QString MakeLoadCommand(const QString& strTitle);

protected:
    void AfterNew() override;
    void AfterLoad(const QString& strPath) override;
    void AfterSave(bool bWritten) override;
    bool HasRows() const override;
    QStringList FormatRows() const override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // CSongIndexHost: the builder's view of the main window.
    QString GetVersionText() const override;
    QString GetProfileString(const QString& strSection, const QString& strKey) const override;
    void WriteProfileString(const QString& strSection, const QString& strKey, const QString& strValue) override;
    bool IsTouchInterfaceEnabled() const override;
    bool IsStartTrellis() const override;
    int GetExchangeIndexSetting() const override;
    QStringList GetRecorderList() const override;
    void SetRecorderList(const QStringList& list) override;
    void LoadFavoriteIndex(const QString& strListFile) override;
    void ClearUploadedMedia() override;
    void OpenSortProgress() override;
    void ShowSortProgress(int nPercent, const QString& strText) override;
    void CloseSortProgress() override;

    CServerFrameServices& Frame() const;
    void AppendCloudCatalogues(bool bRefreshViews);
    void ShowListFile();
    void Publish();
    void SendJukeNotice();
    void CountFileMatches();
    // The list's own number edit also sets the typed number.
    void WatchJumpEdit();
    void OnJumpEditText(const QString& strText);
    void StartSongIndexBuild();
    void OnSongIndexBuilt(CSongIndexWorker::Built& built);

    CServerFrameServices* m_pFrame;
    CRevListView* m_pList;
    CColorStatic* m_pFileName;
    QTimer* m_pTimer;
    CReadingTables m_tables;
    CSongIndexBuilder m_builder;
    QPointer<QDialog> m_pProgress;
    QLabel* m_pProgressText = nullptr;
    QProgressBar* m_pProgressBar = nullptr;

    QString m_strCloudCodes;
    int m_nTypedNumber = 0;
    int m_nIndexBound = 99999;
    int m_nMatchCursor = 0;
    int m_nMatchCount = 0;
    DWORD m_dwLastKeyTime = 0;
    int m_nFileNumberBound = 0;
    int m_nNumberedFiles = 0;

    // The build under way and the one asked for meanwhile.
    bool m_bIndexBuilding = false;
    bool m_bIndexPending = false;
    BOOL m_bPendingForce = FALSE;
    std::vector<std::function<void(const QString&)>> m_arrIndexDone, m_arrPendingDone;
    CSongIndexWorker m_indexWorker;
};
