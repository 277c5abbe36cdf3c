#pragma once
// What a song list needs of the main frame and its neighbours: the frame's state that lists read,
// the notices they post and the few services they call. The frame gives each list one of these; the
// defaults are the state of a frame without links, remote clients or rotation, so tests override only
// what they exercise.
#include <QString>
#include <QStringList>

#include <vector>

#include "lists/ItemInfo.h"
#include "platform/WinTypes.h"

class CListFrameServices {
public:
    virtual ~CListFrameServices() = default;

    // Play modes the lists read: repeat 0 none, 1 one, 2 all; random on/off.
    virtual int GetRepeatMode() const { return 0; }
    virtual bool IsRandomPlay() const { return false; }

    // Application settings members the lists read.
    virtual bool IsRotation() const { return false; }  // m_bRotation
    virtual void SetRotation(bool bOn) {}
    virtual bool IsRequestEnabled() const { return false; }  // m_bRequest / [Settings] bRequest
    virtual bool IsPopupWindow() const { return false; }     // m_bPopupWindow

    // Links and neighbours.
    virtual bool IsServerLinked() const { return false; }  // reservation-server link up
    virtual bool IsWebSocketConnected() const { return false; }
    virtual bool IsTapboardPresent() const { return false; }  // touch-screen list's first window
    virtual int GetLibraryItemCount() const { return 0; }
    // Remaining seconds of the playing song (position slider maximum minus position).
    virtual int GetPlayingRemainingSeconds() const { return 0; }
    // The customer name typed in the playlist host (CMainFrame::GetPlaylistEntryText).
    virtual QString GetPlaylistEntryText() const { return QString(); }
    // The singer who sings next by rotation (CQueTreeView::GetNextSinger); empty when none.
    virtual QString GetNextSinger() const { return QString(); }
    // The singer whose song the frame opened last (rotation).
    virtual QString GetLastPlayedSinger() const { return QString(); }
    // The singer selected in the rotation tree (preset of a queue-entry dialog).
    virtual QString GetSelectedSinger() const { return QString(); }

    // WM_USER_THREAD_NOTIFY to the main frame, case in the low word, code in the high word. Text
    // notices (paths, customer names) travel as text; lParam carries a number where there is one.
    virtual void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text = QString()) {}
    // WM_CLOUD_RESULT with "download", "enter" or "queue" and a copy of the record.
    virtual void PostCloudResult(const QString& what, const _ITEMINFO& item) {}

    virtual bool CheckCoinCredit() { return true; }
    virtual void SetReserveMode(bool bOn) {}
    virtual bool ReserveSong(int nSongNumber, int nPitch, int nTempo, const QString& customer) { return false; }
    virtual void DpfServerUpdateKey(int nMode, int nZero, int nCount) {}
    virtual void NotifyClientCommand(const QString& notice, int nValue) {}
    virtual int AnswerRequest(int nAnswer, const _ITEMINFO& item) { return 1; }
    virtual void SelectVirtualFolder(int nKind, const QString& path) {}
    virtual void SetStatusText(const QString& text) {}
    // The Write tab's device choice: the frame's current writer device, its render event and the
    // touch-screen lists' device state line ("PlayList").
    virtual void SetWriterDevice(int nDevice) {}

    // Web clients of the Queue.
    virtual void SendQueueInsert(const _ITEMINFO& item) {}
    virtual void SendQueueDelete(const _ITEMINFO& item) {}
    virtual void SendQueueOrder(const std::vector<LONGLONG>& ids) {}
    // "Refresh" in the Queue: the frame sends the whole Queue to the web clients again.
    virtual void ResendQueueToWeb() {}

    // Drag source text and the records being dragged, kept by the frame.
    virtual void SetDragSource(const QString& text, const std::vector<_ITEMINFO>& items) {}
    virtual QString GetDragSourceText() const { return QString(); }
    virtual std::vector<_ITEMINFO> GetDragItems() const { return {}; }

    // Song-disc songs: the playable path, empty when the disc reader does not find the song.
    virtual QString ResolveDiscSong(const QString& folder, const QString& name, int nSongNumber);
    // A ".zip" song: the path of the song unpacked from the archive (its graphics handed to the frame
    // with SetPendingGraphics); the archive's own path when it holds no song.
    virtual QString ResolveZipSong(const QString& path);
    // CD+G graphics taken from a song archive, kept by the frame for the next song it opens.
    virtual void SetPendingGraphics(const QByteArray& graphics) {}

    // True when the folder holds the file (backslash paths as stored in lists are accepted).
    virtual bool FileExistsInFolder(const QString& folder, const QString& name) const;
    // Drive letters tried when a song is looked for on other drives.
    virtual QString GetDriveLetters() const { return QString(); }

    // Library view's media collection: folders expand to their media files, item lines and disc
    // tracks pass as they are.
    virtual void CollectMediaFiles(const QString& path, QStringList& out) const;

    // The settings file's plain profile strings (header layouts); the default is the program's
    // settings file.
    virtual QString GetProfileString(const QString& section, const QString& key) const;
    virtual void WriteProfileString(const QString& section, const QString& key, const QString& value);

    // The naming dialog's pattern for "Filenaming": placeholders ("{Title}", "{Artist}", "{Album}",
    // "{Track}") with the separator texts between them; empty when the dialog was cancelled.
    virtual QStringList AskNamingPattern() { return {}; }

    // "Queue" and "Write" commands: item lines pasted into list 10 or 11 of the host.
    virtual void PasteIntoList(int nListId, const QStringList& lines) {}

    // A queue-entry dialog for a line or record (rotation or pop-up mode); returns whether one opened.
    virtual bool OpenQueueEntryDialog(const QString& source, const QString& line, const _ITEMINFO* pItem)
    {
        return false;
    }

    // ---- the user's answers (message boxes and file dialogs) ------------------------------------
    // The frame shows them; the defaults are the desktop's dialogs, so tests override them.
    enum MessageIcon { MSG_PLAIN = 0, MSG_ERROR = 0x10, MSG_WARNING = 0x30, MSG_INFO = 0x40 };
    virtual void ShowMessage(const QString& text, int nIcon = MSG_PLAIN);
    // Yes/No question; true for Yes.
    virtual bool AskYesNo(const QString& text);
    // Open dialog: the chosen files (none when cancelled). strFilter is the "Name|*.a;*.b|...||" form.
    virtual QStringList AskOpenFileNames(const QString& strFilter, const QString& strStartFolder, bool bMultiple);
    // Save dialog (overwrite confirmed): the chosen path, empty when cancelled; *pnFilter gets the
    // 1-based filter chosen.
    virtual QString AskSaveFileName(const QString& strFilter, const QString& strDefaultExt,
                                    const QString& strStartFolder, int* pnFilter);
};

// The services of a list that has no frame (tests, tools): the defaults above.
CListFrameServices& NullListFrameServices();

namespace itemlist {
// A stored path ("C:\Songs\a.mp3" or "/home/x/a.mp3") in the form the file system opens.
QString LocalPath(const QString& stored);
}  // namespace itemlist
