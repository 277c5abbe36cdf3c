#pragma once
// The playlist host: ten playlists, the Queue and the Write list, each a CRevListView on one tab of
// the dark tab strip, under one row of controls: the file commands of the current playlist (New,
// Open, Load, Save, Save as, Append), the search field with its Search and All buttons, and the
// customer field. It remembers each playlist tab's file and play-cursor row in [ListLoadFile] and
// [ListLoadPlay] and reloads them at the next start.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "lists/ListFrameServices.h"
#include "platform/Messages.h"

class CAdvCheckBox;
class CColorButton;
class CColorComboBox;
class CColorSplitButton;
class CColorTabCtrl;
class CRevListView;
class IDiscBurner;
class QLineEdit;
class QMenu;
class QProgressBar;

class CPlaylistView : public QWidget, public platform::CMessageWindow {
    Q_OBJECT
public:
    static constexpr int kPlaylistCount = 10;
    static constexpr int kQueueTab = 10;
    static constexpr int kWriteTab = 11;
    static constexpr int kListCount = 12;
    static constexpr int kUnitWidth = 52;
    static constexpr int kUnitHeight = 28;

    // Control and command ids.
    enum {
        IDC_CUSTOM_CHECK = 1212,
        IDC_CUSTOM_FIELD = 1211,
        IDC_CUSTOM_ADD = 1213,
        IDC_CUSTOM_DEL = 1241,
        IDC_NEW = 1198,
        IDC_OPEN = 1197,
        IDC_LOAD = 1199,
        IDC_SAVE = 1200,
        IDC_SAVE_AS = 1219,
        IDC_APPEND = 1221,
        IDC_ALL = 1276,
        IDC_SEARCH_FIELD = 1216,
        IDC_SEARCH = 1217,
        IDC_TABS = 1230,
        IDC_REQUEST_REJECT = 1292,
        IDC_REQUEST_ACCEPT = 1293,
        IDC_REQUEST_CANCEL = 1294,
        IDC_REQUEST_COUNT = 1295,
        ID_SEARCH_TITLE = 32805,
        ID_SEARCH_ARTIST = 32806,
        ID_SEARCH_TITLE_ARTIST = 32807,
        ID_SEARCH_ALL_VIEW = 32808,
        ID_SEARCH_FILENAME = 32813,
        ID_SEARCH_INDEX = 32819,
        ID_SEARCH_ALBUM = 32834
    };

    // Window creation: the tabs, the twelve lists and the control row.
    explicit CPlaylistView(CListFrameServices* pServices = nullptr, QWidget* pParent = nullptr);
    // Saves the host's own state (as its window's destruction does) unless that already happened.
    ~CPlaylistView() override;

    // The first update: settings, customer names, request mode; the Queue is shown first.
    void OnInitialUpdate();
    // What the window's destruction saves: [CPlaylistView] keys and the customer names file.
    void OnDestroy();

    void SelectList(int n);
    // The list of tab n; null (with a log line) for an index out of range.
    CRevListView* GetList(int n) const;
    CRevListView* CurrentList() const { return m_pCurrent; }
    int CurrentTab() const;
    void UpdateControls();
    void LayoutControls();
    void LoadSavedLists();
    void SaveListSettings();
    QString TabTitle(int n) const;

    // ---- commands of the row ---------------------------------------------------------------------
    void OnNew();
    void OnOpen();
    void OnLoad();
    void OnSave();
    void OnSaveAs();
    void OnAppend();
    void OnAll();
    void OnSearchButton();
    void OnSearchCommand(int nId);
    // The index-playlist merge; the output file, empty when cancelled or nothing could be written.
    QString MergeIndexPlaylist(const QString& strLstPath);
    int GetSearchField() const { return m_nSearchField; }
    QString SearchCaption() const;
    // WM_VIEW_SEARCH: field and text of the search dialog.
    void OnViewSearch(int nField, const QString& text);
    // The search button's dialog, opened by the main window under the given point (the button's
    // corner) with the field and the box's text; its OK comes back through OnViewSearch.
    std::function<void(int nField, const QString& strText, QPoint at)> m_fnOpenSearchDialog;

    // ---- customer field and request mode ------------------------------------------------------
    QString GetCustomerName();
    int GetCustomerEntries(QStringList& entries) const;
    void SetCustomerEntries(const QStringList& entries);
    void ApplyCustomerSelection();
    void SetRequestMode(int nMode);
    int GetRequestMode() const { return m_nRequestMode; }
    int GetRequestCount() const { return m_nRequestCount; }
    bool IsCustomerOn() const { return m_bCheckCustom; }
    int GetCustomCurSel() const { return m_nCustomCurSel; }
    void OnCheckCustom();
    void OnAddCustomer();
    void OnDelCustomer();

    // ---- disc writing (the Write tab) -----------------------------------------------------------
    enum {
        IDC_WRITE_DEVICE = 1235,
        IDC_WRITE_MEDIA = 1236,
        IDC_WRITE_START = 1237,
        IDC_WRITE_SETTING = 1238,
        IDC_WRITE_VOLUME = 1239,
        IDC_WRITE_GAUGE = 1240
    };
    // The burner (xorriso by default); the host owns it.
    void SetDiscBurner(std::unique_ptr<IDiscBurner> pBurner);
    int ListRecorders();
    void OnDeviceChange();
    void OnMediaChange();
    void UpdateMediaGauge();
    void OnWrite();
    // "Setting": the burn settings dialog, modal; the next write reads what it saved.
    void OnBurnSetting();
    const QStringList& RecorderLines() const { return m_recorders; }
    int GetDriveIndex() const { return m_nDriveIndex; }
    int GetMediaKind() const { return m_nMediaKind; }
    int GetProgressMax() const { return m_nProgressMax; }
    QString GetProgressText() const { return m_strProgress; }
    bool IsGaugeInError() const { return m_bGaugeError; }
    CColorComboBox* DeviceField() const { return m_pDevice; }
    CColorComboBox* MediaField() const { return m_pMedia; }
    QLineEdit* VolumeField() const { return m_pVolume; }
    QProgressBar* MediaGauge() const { return m_pGauge; }
    CColorButton* WriteButton() const { return m_pWrite; }
    CColorButton* BurnSettingButton() const { return m_pBurnSetting; }

    // The controls, for the frame's layout and for tests.
    CColorTabCtrl* Tabs() const { return m_pTabs; }
    CColorButton* Button(int nId) const;
    CColorComboBox* CustomerField() const { return m_pCustomField; }
    CColorComboBox* SearchField() const { return m_pSearchField; }
    CColorComboBox* RequestCountField() const { return m_pRequestCount; }
    CAdvCheckBox* CustomerCheck() const { return m_pCheckCustom; }
    CAdvCheckBox* RequestBox(int nId) const;
    CColorSplitButton* SearchButton() const { return m_pSearchButton; }
    QMenu* SearchMenu() const { return m_pSearchMenu; }
    QWidget* WriteGroup() const { return m_pWriteGroup; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    CRevListView* AddListTab(int nListId, const QString& title);
    QString ListFileKey(int n) const { return QStringLiteral("CRevListView%1").arg(n); }
    QString StartFolderForLists() const;
    void LoadIntoCurrent(const QString& path);
    bool WriteListLines(const QString& path, bool bUnicode);
    void OnSearchEdited(const QString& text);
    void OnKeyTyped(UINT nVk, int nTag);
    void OnCustomSelChange(int nIndex);
    void FillCustomerField(const QStringList& names);
    void OnRequestBox(int nId);
    void OnRequestCount(int nIndex);
    int ReadInt(const QString& section, const QString& key, int nDefault) const;
    void OnBurnerStarted(WPARAM wParam);
    void OnBurnerLine(const QString* pLine);
    void OnBurnerFinished();

    CListFrameServices* m_pServices;
    CColorTabCtrl* m_pTabs = nullptr;
    std::vector<CRevListView*> m_lists;
    CRevListView* m_pCurrent = nullptr;
    int m_nLastTab = -1;
    int m_nSearchField = 3;
    QString m_strOpenFile;
    bool m_bDestroyed = false;

    // Customer and request state.
    bool m_bCheckCustom = false;
    int m_nCustomCurSel = -1;
    int m_nRotationCurSel = -1;
    int m_nRequestMode = 0;
    int m_nRequestCount = 10;
    bool m_bFilling = false;

    CAdvCheckBox* m_pCheckCustom = nullptr;
    CColorComboBox* m_pCustomField = nullptr;
    CColorButton* m_pAdd = nullptr;
    CColorButton* m_pDel = nullptr;
    CColorButton* m_pNew = nullptr;
    CColorButton* m_pOpen = nullptr;
    CColorButton* m_pLoad = nullptr;
    CColorButton* m_pSave = nullptr;
    CColorButton* m_pSaveAs = nullptr;
    CColorButton* m_pAppend = nullptr;
    CColorButton* m_pAll = nullptr;
    CColorComboBox* m_pSearchField = nullptr;
    CColorSplitButton* m_pSearchButton = nullptr;
    QMenu* m_pSearchMenu = nullptr;
    CAdvCheckBox* m_pRequestBoxes[3] = {nullptr, nullptr, nullptr};
    CColorComboBox* m_pRequestCount = nullptr;
    QWidget* m_pWriteGroup = nullptr;
    CColorComboBox* m_pDevice = nullptr;
    CColorComboBox* m_pMedia = nullptr;
    QLineEdit* m_pVolume = nullptr;
    QProgressBar* m_pGauge = nullptr;
    CColorButton* m_pWrite = nullptr;
    CColorButton* m_pBurnSetting = nullptr;
    std::unique_ptr<IDiscBurner> m_pBurner;
    QStringList m_recorders;
    int m_nCdromDevice = 0;
    int m_nDriveIndex = -1;
    int m_nMediaKind = -1;
    int m_nProgressMax = 0;
    QString m_strProgress;
    bool m_bGaugeError = false;
    std::vector<QWidget*> m_playlistGroup;
    std::vector<QWidget*> m_requestGroup;
};
