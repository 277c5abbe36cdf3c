// The karaoke folders of the source tree: selecting one shows its view and opens the list file
// named under it; saving writes the kind's list; the panel commands 22 to 24 reach these.
#include "announce/AdvertiseView.h"
#include "announce/MessageView.h"
#include "announce/PictureView.h"
#include "browser/tree/DirTreeView.h"
#include "library/hosts/BackgroundView.h"
#include "lists/PlaylistView.h"
#include "lists/RevListView.h"
#include "lists/SongList.h"
#include "mainframe/MainFrame.h"
#include "shell/Log.h"

namespace {

struct FolderKind {
    int nKind;
    int nNode;  // the node under the tree's karaoke root
    const char* szFolder;
};

constexpr FolderKind kFolderKinds[] = {
    {0, 0, "ZEMO Karaoke/Playlist/"},
    {1, 1, "ZEMO Karaoke/Picture/"},
    {2, 2, "ZEMO Karaoke/Message/"},
    {4, 5, "ZEMO Karaoke/Interlude/"},
    {7, KARAOKE_ADVERTISEMENT, "ZEMO Karaoke/Advertisement/"},
};

const FolderKind* FindKind(int nKind)
{
    for (const FolderKind& k : kFolderKinds)
        if (k.nKind == nKind)
            return &k;
    return nullptr;
}

// The list file of a sub path; callers may give it with the folder's tree path in front.
QString ListFileOf(const FolderKind& kind, const QString& strSubPath)
{
    const QString strFolder = QString::fromLatin1(kind.szFolder);
    if (strSubPath.startsWith(strFolder, Qt::CaseInsensitive))
        return strSubPath.mid(strFolder.size());
    return strSubPath;
}

}  // namespace

bool CMainFrame::PlaylistTabHolds(const QString& strFile) const
{
    for (int n = 0; m_pPlaylistView && m_pPlaylistView->GetList(n); ++n)
        if (m_pPlaylistView->GetList(n)->List().GetListFileName() == strFile)
            return true;
    return false;
}

int CMainFrame::PanelFolderKind() const
{
    switch (m_nPanelMode) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 5: return 4;
    case 7: return 7;
    default: return -1;
    }
}

void CMainFrame::SelectVirtualPath(int nKind, const QString& strSubPath)
{
    const FolderKind* pKind = FindKind(nKind);
    if (!pKind || nKind == 4) {
        RefreshPanelViews();
        return;
    }
    const QString strFile = ListFileOf(*pKind, strSubPath);
    if (!strFile.isEmpty()) {
        PrintMessage("SelectVirtualPath(%d, %s)\n", nKind, qUtf8Printable(strFile));
        switch (nKind) {
        case 0:
            // The play-list host loads its own files and names them here as well: not twice, and a
            // file a tab holds never into the Queue (the current list by the time the start's names come).
            if (CRevListView* pCurrent = m_pPlaylistView ? m_pPlaylistView->CurrentList() : nullptr;
                pCurrent && pCurrent->List().GetListFileName() != strFile &&
                !(pCurrent->List().IsQueue() && PlaylistTabHolds(strFile)))
                pCurrent->LoadListFile(strFile);
            break;
        case 1:
            if (m_pPictureView)
                m_pPictureView->Pictures().OpenListFile(strFile);
            break;
        case 2:
            if (m_pMessageView)
                m_pMessageView->Messages().OpenListFile(strFile);
            break;
        case 7:
            if (m_pAdvertiseView)
                m_pAdvertiseView->Adverts().OpenListFile(strFile);
            break;
        default: break;
        }
    }
    RefreshPanelViews();
}

void CMainFrame::SelectVirtualFolder(int nKind, const QString& strSubPath)
{
    const FolderKind* pKind = FindKind(nKind);
    if (!pKind) {
        PrintMessage("SelectVirtualFolder : no folder of kind %d\n", nKind);
        return;
    }
    // The node first: it brings up the kind's view, which then holds the list opened below.
    if (m_pDirTreeView)
        m_pDirTreeView->SelectKaraokeNode(pKind->nNode);
    const QString strFile = ListFileOf(*pKind, strSubPath);
    if (nKind == 4) {
        if (!strFile.isEmpty() && m_pBackgroundView && m_pBackgroundView->GetCurrentList())
            m_pBackgroundView->GetCurrentList()->LoadListFile(strFile);
        RefreshPanelViews();
        return;
    }
    SelectVirtualPath(nKind, strFile);
}

void CMainFrame::SaveVirtualList(int nKind, const QString& strPath)
{
    bool bSaved = false;
    if (!strPath.isEmpty()) {
        switch (nKind) {
        case 0:
            bSaved = m_pPlaylistView && m_pPlaylistView->CurrentList() &&
                     m_pPlaylistView->CurrentList()->SaveListFile(strPath);
            break;
        case 1: bSaved = m_pPictureView && m_pPictureView->Pictures().SaveListFile(strPath); break;
        case 2: bSaved = m_pMessageView && m_pMessageView->Messages().SaveListFile(strPath); break;
        case 7: bSaved = m_pAdvertiseView && m_pAdvertiseView->Adverts().SaveListFile(strPath); break;
        default: break;
        }
        PrintMessage("SaveVirtualList(%d, %s) %s\n", nKind, qUtf8Printable(strPath), bSaved ? "saved" : "not saved");
        if (!bSaved && FindKind(nKind) && nKind != 4)
            ShowStatusMessage(QStringLiteral("The list could not be saved to %1").arg(strPath));
    }
    RefreshPanelViews();
}
