#pragma once
// The tree through which the operator reaches every song source and side view: the karaoke tree
// ("ZEMO Karaoke" and one node per karaoke view) and the source tree ("My Server" ... "My Computer"
// with the volumes and folders the browser list keeps in step). Selecting a node shows its view and,
// for folders, lists the folder in the browser.
#include <QTreeWidget>

#include "browser/list/BrowserFrame.h"

class CDirListView;

// What a node stands for; kept in the node, so a folder that happens to be called "Playlist" is never
// taken for the karaoke node of that name.
enum DirNodeRole {
    NODE_FOLDER = 0,  // a folder below a volume or below "My Documents"
    NODE_KARAOKE_ROOT,
    NODE_KARAOKE_VIEW,  // index in DirNodeIndex
    NODE_SOURCE_ROOT,   // "My Server", "My Cloud", ...
    NODE_CLOUD,         // a catalogue under "My Cloud"
    NODE_PLAYLIST,      // a personal playlist under "My Playlist"
    NODE_DRIVE,         // a volume under "My Computer"; its root path in DirNodeRoot
};
constexpr int DirNodeRoleData = Qt::UserRole;
constexpr int DirNodeIndexData = Qt::UserRole + 1;
constexpr int DirNodeRootData = Qt::UserRole + 2;

// Karaoke children, by index.
extern const char* const kKaraokeNodes[8];
constexpr int KARAOKE_ADVERTISEMENT = 7;

// Inserts a node with its text and icons under a parent (the top level when null), after the given
// sibling (null: at the end).
QTreeWidgetItem* TreeInsertChild(QTreeWidget* pTree, QTreeWidgetItem* pParent, const QString& strText, int nImage,
                                 int nSelectedImage, QTreeWidgetItem* pInsertAfter = nullptr,
                                 DirNodeRole role = NODE_FOLDER);

class CDirTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CDirTreeView(CBrowserFrameServices* pFrame = nullptr, QWidget* pParent = nullptr);

    void SetBrowserList(CDirListView* pList);
    CDirListView* BrowserList() const { return m_pList; }

    void AddKaraokeRoot();
    void ShowAdvertisementNode(int bOn);
    // nCloudSet: bit 0 "Karaoke Cloud", bit 1 "Starlane Karaoke"; "My Cloud" only when not 0.
    void AddSourceRoots(int nCloudSet);

    QString GetItemPath(QTreeWidgetItem* pItem) const;
    QString GetSelectedPath() const;
    // Pre-order from the node after pStart (after the selected node when null), wrapping round;
    // exact text; never pStart itself.
    QTreeWidgetItem* FindItemByText(const QString& strText, QTreeWidgetItem* pStart = nullptr) const;
    void SelectPath(QString strPath);
    void SelectKaraokeNode(int nIndex);
    QTreeWidgetItem* FindTopLevel(const QString& strText) const;

    // Drive nodes under "My Computer" (text as the browser list builds it).
    void AddDriveNode(const QString& strRoot);
    void RemoveDriveNode(const QString& strRoot);
    // The browser list's new drives and removed drives.
    void UpdateDrives();
    // The rows: the font's height, plus the settings' extra pixels while that is switched on.
    void ApplyItemHeight();
    int ItemHeightExtra() const { return m_nItemExtra; }

    // Dropped files on a node: dispatched by the node's role. The result is 1 when handled.
    int DropFiles(QTreeWidgetItem* pItem, const QStringList& arrFiles, bool bMove);

    bool PathFollows() const { return m_bPathFollows; }
    QString LastPath() const { return m_strLastPath; }
    QString PendingListFile() const { return m_strPendingListFile; }

protected:
    bool viewportEvent(QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void OnSelChanged();
    void MirrorFolders(const QStringList& arrNames);
    void MirrorNewFolder(const QString& strName);
    void HandleKaraokeNode(int nIndex);

    CBrowserFrameServices* m_pFrame;
    CBrowserFrameServices m_ownFrame;
    CDirListView* m_pList = nullptr;
    bool m_bPathFollows = false;
    QString m_strLastPath;
    QString m_strPendingListFile;
    int m_nItemExtra = 0;
};
