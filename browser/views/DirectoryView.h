#pragma once
// The file browser host view: the browser list above a one-line bar of selection buttons, the
// file-type filter, Encode and Playlist, the live search box with its field button, the tag
// commands and the list-file buttons. Most buttons forward to the list; the view adds their enabling,
// the search wiring and saving the list as a song-list file.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "browser/list/BrowserFrame.h"

class CColorButton;
class CColorComboBox;
class CDirListView;
class CDirListing;
class CIniFile;
class QMenu;

class CDirectoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 28;
    static constexpr int kButtonWidth = 58;
    enum : int {
        IDC_SELECT_ALL = 1202,
        IDC_SELECT_NONE = 1203,
        IDC_FILTER = 1069,
        IDC_ENCODE = 1209,
        IDC_PLAYLIST = 1207,
        IDC_SEARCH_TEXT = 1214,
        IDC_SEARCH = 1215,
        IDC_FILENAMING = 1208,
        IDC_LOADTEXT = 1204,
        IDC_LOADTAG = 1205,
        IDC_SAVE = 1206,
        IDC_SAVE_AS = 1218,
        IDC_APPEND = 1224,
        IDC_ALL = 1278,
    };
    // Search-field menu commands.
    enum : int {
        ID_FIELD_TITLE_ARTIST = 32807,
        ID_FIELD_TITLE = 32805,
        ID_FIELD_ARTIST = 32806,
        ID_FIELD_FILENAME = 32813,
        ID_FIELD_ALBUM = 32834,
        ID_ALL_VIEW = 32808,
        ID_FILE_SEARCH = 32809
    };

    explicit CDirectoryView(CBrowserFrameServices* pFrame = nullptr, QWidget* pParent = nullptr);
    ~CDirectoryView() override;

    CDirListView& List() { return *m_pList; }
    void OnInitialUpdate();
    void UpdateButtons();
    static QString GetLastListFile(const CIniFile& ini);
    void LayoutControls(int cx, int cy);

    // Commands.
    void OnTypeFilter(const QString& strEntry);
    void OnSearchTextChanged(const QString& strText);
    // WM_VIEW_KEY_TYPED from the search box: Enter or Delete.
    void OnSearchKey(int nKey);
    // WM_VIEW_SEARCH: the search dialog's answer.
    void OnViewSearch(int nField, const QString& strText);
    void OnSearchField(int nCommand);
    void OnSave();
    void OnSaveAs();
    void OnFileSearch();
    void OnSearchDialog();

    int SearchField() const { return m_nSearchField; }
    static QString FieldName(int nField);
    static QStringList FilterEntries();
    // One song-list line per song row (folder rows skipped), in list order.
    static QStringList BuildSaveLines(const CDirListing& listing);

    QWidget* Control(int nId) const;
    CColorComboBox* FilterCombo() const { return m_pFilter; }
    CColorComboBox* SearchCombo() const { return m_pSearch; }

    // Seams: boxes, the save dialog, the search dialogs (the main window's), the unicode-list choice.
    std::function<bool(const QString&)> m_fnAskYesNo;
    std::function<void(const QString&)> m_fnMessage;
    // The chosen path, and whether the first (Unicode) filter was chosen; empty path: cancelled.
    std::function<QString(const QString& strFolder, bool* pbUnicode)>
        m_fnSaveDialog;  // default: the desktop save dialog with the two list filters
    std::function<void(int nField, const QString& strText)> m_fnOpenSearchDialog;
    std::function<void(CDirListView*)> m_fnOpenFileSearch;
    int m_bUnicodeList = 1;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CColorButton* AddButton(int nId, const QString& strText);
    bool Ask(const QString& strText);
    void SaveLines(const QString& strPath);

    CBrowserFrameServices* m_pFrame;
    CBrowserFrameServices m_ownFrame;
    CDirListView* m_pList = nullptr;
    CColorComboBox* m_pFilter = nullptr;
    CColorComboBox* m_pSearch = nullptr;
    CColorButton* m_pSearchButton = nullptr;
    QMenu* m_pFieldMenu = nullptr;
    std::vector<std::pair<int, CColorButton*>> m_buttons;
    int m_nSearchField = 3;
};
