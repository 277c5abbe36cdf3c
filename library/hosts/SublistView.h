#pragma once
// "My Playlist": ten personal song lists on tabs, each remembering its list file across runs and
// listed under "My Playlist" in the source tree.
#include <QPointer>

#include <array>

#include "library/hosts/ListHostView.h"

class CColorTabCtrl;
class QTreeWidget;

class CSublistView : public CListHostView {
    Q_OBJECT
public:
    enum { IDC_TAB = 1230, kListCount = 10, kFirstNumber = 11 };

    explicit CSublistView(CListFrameServices* pServices = nullptr, QWidget* pParent = nullptr);
    ~CSublistView() override;

    void OnInitialUpdate();
    // The source tree that holds the "My Playlist" root (none: no entries are kept).
    void SetSourceTree(QTreeWidget* pTree);

    void SelectList(int n);
    void LoadSavedLists();
    void SaveListSettings();
    void SetTabCaption(const QString& strPath);
    void AddTreeEntry(int n, const QString& strPath);
    void RemoveTreeEntry(int n);

    CRevListView* GetList(int n) const { return n >= 0 && n < kListCount ? m_lists[n] : nullptr; }
    CColorTabCtrl* GetTabCtrl() const { return m_pTab; }
    int GetSelectedTab() const;

protected:
    void AfterNew() override;
    void AfterLoad(const QString& strPath) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QRect ListRect() const;

    CColorTabCtrl* m_pTab;
    QWidget* m_pTabArea;
    std::array<CRevListView*, kListCount> m_lists{};
    std::array<bool, kListCount> m_bShownOnce{};
    QPointer<QTreeWidget> m_pSourceTree;
};
