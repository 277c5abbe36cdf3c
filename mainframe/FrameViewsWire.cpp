// The views' hooks that the main window answers: the browser's search dialogs and its list's tools.
#include <QFileDialog>
#include <QPointer>

#include "browser/list/DirListView.h"
#include "browser/list/DirListing.h"
#include "browser/views/DirectoryTree.h"
#include "browser/views/DirectoryView.h"
#include "shell/IniFile.h"
#include "disc/tools/FileSearch.h"
#include "lists/PlaylistView.h"
#include "mainframe/MainFrame.h"
#include "settings/panel/SerachInfo.h"

void CMainFrame::WireViews()
{
    // The Playlist host's search button: the same small dialog, answered into the host's own search.
    if (m_pPlaylistView)
        m_pPlaylistView->m_fnOpenSearchDialog = [this](int nField, const QString& strText, QPoint at) {
            delete m_pPlaylistSearchDialog;
            auto* pDialog = new CSerachInfo(this);
            m_pPlaylistSearchDialog = pDialog;
            pDialog->setAttribute(Qt::WA_DeleteOnClose);
            pDialog->m_nSearchField = nField;
            pDialog->m_strSearchText = strText;
            pDialog->m_bAlbumMode = 0;
            QPointer<CPlaylistView> pView = m_pPlaylistView;
            connect(pDialog, &QDialog::accepted, this, [pDialog, pView] {
                if (pView)
                    pView->OnViewSearch(pDialog->m_nSearchField, pDialog->m_strSearchText);
            });
            pDialog->Create(QStringLiteral("Search - Playlist"));
            pDialog->move(at);
        };
    // The browser's search box: the small search dialog, answered into the browser's own search.
    m_pDirectoryView->m_fnOpenSearchDialog = [this](int nField, const QString& strText) {
        auto* pDialog = new CSerachInfo(this);
        pDialog->setAttribute(Qt::WA_DeleteOnClose);
        pDialog->m_nSearchField = nField;
        pDialog->m_strSearchText = strText;
        QPointer<CDirectoryView> pView = m_pDirectoryView;
        connect(pDialog, &QDialog::accepted, this, [pDialog, pView] {
            if (pView)
                pView->OnViewSearch(pDialog->m_nSearchField, pDialog->m_strSearchText);
        });
        pDialog->Create(QStringLiteral("Search - File Browser"));
    };
    // A disc drive the disc tools do not know yet (plugged in since the start) is looked for again.
    m_pDirectoryView->List().Listing().m_fnOpticalDriveListed = [this](const QString& strPath) {
        if (DriveIndexForPath(strPath) < 0)
            InitDiscWriter(1);
    };
    // The file search over folders; its rows are dragged into the lists.
    m_pDirectoryView->m_fnOpenFileSearch = [this](CDirListView*) {
        auto* pDialog = new CFileSearch(this);
        pDialog->setAttribute(Qt::WA_DeleteOnClose);
        pDialog->m_fnSetDragSource = [this](const QString& strText) { m_listServices.SetDragSource(strText, {}); };
        pDialog->show();
    };
}

int CMainFrame::BrowserRowCount() const
{
    return m_pDirectoryView ? m_pDirectoryView->List().Listing().RowCount() : 0;
}

void CMainFrame::SaveBrowserState(CIniFile& ini)
{
    if (m_pDirectoryView)
        ini.WriteString(QStringLiteral("ListLoadFile"), QStringLiteral("CDirListView"),
                        m_pDirectoryView->List().Listing().GetDirectory());
    if (m_pDirectoryTree)
        m_pDirectoryTree->Save();
}

void CMainFrame::ApplyFileListRowHeight()
{
    if (m_pDirectoryView)
        m_pDirectoryView->List().ApplyRowHeight();
}
