#pragma once
// What the file browser needs of the main frame: its notices (progress, list changed), the view
// switch of the lower row, the disc-writer look-up and the job cancel flag. The frame gives the browser
// one of these; tests give a recording fake.
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

#include "browser/list/CDDB.h"
#include "lists/ItemInfo.h"

#include "platform/ThreadNotify.h"
#include "platform/WinTypes.h"

class CDiscAudio;

// The main window's fields of the last listed audio CD.
struct CdDiscFields {
    QString strTitle;   // 128 characters at most
    QString strArtist;  // 260
    QString strGenre;   // 64
    int nYear = 0;
    void Clear() { *this = CdDiscFields(); }
};

class CBrowserFrameServices {
public:
    virtual ~CBrowserFrameServices() = default;
    // Safe from any thread; the text travels as an owned copy.
    virtual void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text = QString()) {}
    // CMainFrame::SelectExtraView: 0 file browser, 2 recordings.
    virtual void SelectExtraView(int nView) {}
    // Shows view id on the right pane switcher and refreshes the panel (the tree's karaoke nodes).
    virtual void ShowKaraokeView(int nIndex) {}
    // Shows a lower view (file browser host B, B+1 personal playlists, ...).
    virtual void ShowLowerView(int nOffset) {}
    // Opens a list file in a karaoke view (Playlist, Picture, Message, Interlude, Advertisement).
    virtual void OpenKaraokeList(int nIndex, const QString& strListFile, bool bFollows) {}
    // The personal playlist view selects a tab (the tree's "My Playlist" nodes).
    virtual void SelectPersonalPlaylist(int nTab) {}
    // Files dropped on a karaoke node (index as the karaoke tree numbers them); the view takes them.
    virtual void DropOnKaraokeView(int nIndex, const QStringList& arrFiles) {}
    // Files dropped on "My Computer": copied (or moved) into the folder the browser lists.
    virtual void CopyFilesToListedFolder(const QStringList& arrFiles, bool bMove) {}
    // Folders and files dropped on "My Server": their songs join the library, which keeps them.
    virtual void DropOnLibrary(const QStringList& arrFiles) {}  // default: no library beside the browser
    // The drag record: the drag-source text and copies of the dragged records (empty to clear).
    virtual void SetDragSource(const QString& strText, const std::vector<_ITEMINFO>& arrItems) {}
    virtual void SetStatusText(const QString& strText) {}
    // CMainFrame::OpenPlaylistFolder: shows the Playlist folder, switches to list nList (-1 keeps the
    // current one) and sends it the command ("^V": paste).
    virtual void OpenPlaylistFolder(int nList, const QString& strCommand) {}
    // Whether the lower (file browser) row is shown.
    virtual bool IsLowerRowShown() const { return true; }
    // Runs pending events so a long listing keeps the window alive.
    virtual void PumpMessages() {}

    // The table of contents of the audio CD under a path (its drive made the read and write drive),
    // lead-out last; false when the path holds no audio disc.
    virtual bool ReadAudioCdToc(const QString& strPath, std::vector<CCDDBTrackPosition>& arrPositions) { return false; }
    // The main window's audio-disc model and CD fields; null: the listing keeps its own.
    virtual CDiscAudio* AudioDisc() { return nullptr; }
    // Every optical drive, with a disc or without, mounted or not, as "<letter>|<name>".
    // default: a listing without the main window knows only the mounted volumes
    virtual QStringList ListOpticalDrives() { return {}; }
    virtual CdDiscFields* CdFields() { return nullptr; }
    virtual bool InternetReachable();

    // CTunedeckApp::m_bJobCancel: set by the operator's Cancel, cleared by starters, polled by workers.
    std::atomic<int> m_bJobCancel{0};
};
