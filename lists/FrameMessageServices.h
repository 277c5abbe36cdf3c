#pragma once
// The list services of a running program: notices go to the main frame as window messages, and the
// frame keeps the state the lists read (play modes, links, settings) up to date in the members.
#include "lists/ListFrameServices.h"
#include "platform/Messages.h"

// Text that travels with a WM_USER_THREAD_NOTIFY of the lists (a path to play, a customer name).
struct CListNoticeText {
    QString strText;
};

// A WM_CLOUD_RESULT of the lists: "download", "enter" or "queue" and a copy of the song record.
struct CListCloudRequest {
    QString strWhat;
    _ITEMINFO item{};
};

class CFrameMessageServices : public CListFrameServices {
public:
    explicit CFrameMessageServices(HWND hFrame = nullptr) : m_hFrame(hFrame) {}
    void SetFrame(HWND hFrame) { m_hFrame = hFrame; }
    HWND GetFrame() const { return m_hFrame; }

    // State the frame keeps current.
    int m_nRepeatMode = 0;
    bool m_bRandomPlay = false;
    bool m_bRotation = false;
    bool m_bRequest = false;
    bool m_bPopupWindow = false;
    bool m_bServerLinked = false;
    bool m_bWebSocketConnected = false;
    bool m_bTapboardPresent = false;
    int m_nLibraryItemCount = 0;
    int m_nPlayingRemainingSeconds = 0;
    QString m_strPlaylistEntryText;
    QString m_strNextSinger;
    QString m_strLastPlayedSinger;
    QString m_strDriveLetters;

    int GetRepeatMode() const override { return m_nRepeatMode; }
    bool IsRandomPlay() const override { return m_bRandomPlay; }
    bool IsRotation() const override { return m_bRotation; }
    bool IsRequestEnabled() const override { return m_bRequest; }
    bool IsPopupWindow() const override { return m_bPopupWindow; }
    bool IsServerLinked() const override { return m_bServerLinked; }
    bool IsWebSocketConnected() const override { return m_bWebSocketConnected; }
    bool IsTapboardPresent() const override { return m_bTapboardPresent; }
    int GetLibraryItemCount() const override { return m_nLibraryItemCount; }
    int GetPlayingRemainingSeconds() const override { return m_nPlayingRemainingSeconds; }
    QString GetPlaylistEntryText() const override { return m_strPlaylistEntryText; }
    QString GetNextSinger() const override { return m_strNextSinger; }
    QString GetLastPlayedSinger() const override { return m_strLastPlayedSinger; }
    QString GetDriveLetters() const override { return m_strDriveLetters; }

    void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text = QString()) override;
    void PostCloudResult(const QString& what, const _ITEMINFO& item) override;

    // The drag-source text and the drag-record array: every drag or copy of a list refills them and
    // the drop targets (lists, the singer tree, the history) read them.
    void SetDragSource(const QString& text, const std::vector<_ITEMINFO>& items) override;
    QString GetDragSourceText() const override { return m_strDragSource; }
    std::vector<_ITEMINFO> GetDragItems() const override { return m_arrDragItems; }

private:
    HWND m_hFrame;
    QString m_strDragSource;
    std::vector<_ITEMINFO> m_arrDragItems;
};
