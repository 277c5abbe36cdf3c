#pragma once
// The favourite-folder view: a drop-down of favourite folders with "Add" and "Del" above the source
// tree. Choosing a favourite selects its folder in the tree, which lists it in the browser.
#include <QWidget>

#include "browser/list/BrowserFrame.h"

class CColorButton;
class CColorComboBox;
class CDirTreeView;

class CDirectoryTree : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 52;
    static constexpr int kBarHeight = 28;

    // strFile: the favourites file (default History\FolderMenu.txt).
    explicit CDirectoryTree(CBrowserFrameServices* pFrame = nullptr, QWidget* pParent = nullptr,
                            const QString& strFile = QString());
    ~CDirectoryTree() override;

    CDirTreeView* Tree() const { return m_pTree; }
    CColorComboBox* Combo() const { return m_pCombo; }
    CColorButton* DelButton() const { return m_pDel; }

    void OnInitialUpdate();
    void OnAddFolder();
    void OnDelFolder();
    void OnChooseFolder();
    void UpdateDelButton();
    void Save();

    // A tree path's folder ("My Computer\/media/usb\Songs" -> "/media/usb/Songs"); empty for nodes
    // that are no folder.
    static QString FolderOfTreePath(const QString& strPath);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void Layout();

    QString m_strFile;
    CColorComboBox* m_pCombo = nullptr;
    CColorButton* m_pDel = nullptr;
    CColorButton* m_pAdd = nullptr;
    CDirTreeView* m_pTree = nullptr;
    bool m_bLoaded = false;
};
