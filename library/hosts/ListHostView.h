#pragma once
// What the song-list host views share: a bar of controls over (or under) a song list that loads,
// saves, fills and searches it. The members add their own lists and follow-ups.
#include <QPointer>
#include <QWidget>

#include "lists/RevListView.h"
#include "settings/panel/SerachInfo.h"

class CColorButton;
class CColorComboBox;
class CColorSplitButton;

class QMenu;

class CListHostView : public QWidget, public platform::CMessageWindow {
    Q_OBJECT
public:
    // Control ids of one member (they differ per member).
    struct ControlIds {
        int nSearchBox, nSearch, nNew, nLoad, nSave, nSaveAs, nAll;
    };
    // Search menu commands and their fields.
    enum {
        ID_SEARCH_TITLE_ARTIST = 32807,
        ID_SEARCH_TITLE = 32805,
        ID_SEARCH_ARTIST = 32806,
        ID_SEARCH_FILENAME = 32813,
        ID_SEARCH_INDEX = 32819,
        ID_SEARCH_ALBUM = 32834,
        ID_SEARCH_ALL_VIEW = 32808
    };
    static constexpr int kUnit = 52;
    static constexpr int kBar = 28;

    CListHostView(CListFrameServices* pServices, const ControlIds& ids, QWidget* pParent = nullptr);
    ~CListHostView() override;

    // WM_VIEW_KEY_TYPED from the search box and WM_VIEW_SEARCH from the search dialog arrive here.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CRevListView* GetCurrentList() const { return m_pCurrentList; }
    QWidget* GetControl(int nId) const;
    int GetSearchField() const { return m_nSearchField; }
    QString GetSearchButtonText() const;

    virtual void UpdateButtons();

    // Bar commands.
    void OnNew();
    void OnLoad();
    void OnSave();
    void OnSaveAs();
    void OnAppend();
    void OnAddMediaFiles();
    void OnAll();
    void OnSearchMenu(int nCommand);
    void OnSearchEditChange(const QString& strText);
    // "Search": the modeless search dialog next to the search box.
    void OnSearchDialog();
    CSerachInfo* GetSearchDialog() const { return m_pSearchDialog; }
    // WM_VIEW_KEY_TYPED from the search box (lParam 1): Enter (13) and Delete (46).
    void OnKeyTyped(int nKey, LPARAM lParam);
    // WM_VIEW_SEARCH from the search dialog.
    void OnViewSearch(int nField, const QString& strText);

    // Loads a file into the current list as Load does after its dialog.
    bool LoadFile(const QString& strPath);
    // The lines that Save writes (every row; a member may leave rows out).
    virtual QStringList FormatRows() const;
    // The path buffer of New and Load.
    QString m_strPathBuffer;
    QString m_strLastAddedFile;

protected:
    // Member follow-ups of New and Load.
    virtual void BeforeNew() {}
    virtual void AfterNew() {}
    virtual void BeforeLoad() {}
    virtual void AfterLoad(const QString& strPath) {}
    // Member follow-ups of Save, Save as (bWritten: the text form was written; archives do not
    // count) and Append.
    virtual void AfterSave(bool bWritten) {}
    virtual void AfterAppend(bool bWritten) {}
    // Whether the current list has rows by the member's rule.
    virtual bool HasRows() const;
    void LayoutBottomBar(int cx, int cy);
    void SetCurrentList(CRevListView* pList) { m_pCurrentList = pList; }
    CListFrameServices& Services() const;
    QString StartFolder(const QString& strPath, const QString& strFallback) const;
    void paintEvent(QPaintEvent* pEvent) override;
    // Enter and Delete that the search box let through end here: they are the box's keys, not the
    // window's (Enter would otherwise reach the frame's play key).
    void keyPressEvent(QKeyEvent* pEvent) override;

    CListFrameServices* m_pServices;
    CRevListView* m_pCurrentList = nullptr;
    int m_nSearchField = 3;
    // "Open" of the interlude view takes several files with its own filter.
    bool m_bMultipleAdd = false;
    // Caption of the search dialog and whether the bar is at the top (the dialog then opens below it).
    QString m_strSearchCaption;
    bool m_bBarOnTop = false;
    QPointer<CSerachInfo> m_pSearchDialog;
    // "All" of the library view first empties the search box.
    bool m_bClearBoxOnAll = false;
    ControlIds m_ids;
    CColorComboBox* m_pSearchBox;
    CColorSplitButton* m_pSearch;
    QMenu* m_pSearchMenu;
    CColorButton* m_pNew;
    CColorButton* m_pLoad;
    CColorButton* m_pSave;
    CColorButton* m_pSaveAs;
    CColorButton* m_pAll;
};
