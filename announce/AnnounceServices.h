#pragma once
// What the advert, picture and message lists need of the main frame, the screen and the playback
// engines: the notices they post, the frame's state they read, message boxes, the media probes behind
// their rows and the millisecond clock of the repeat adverts. The frame gives each list one of these;
// tests give a fake that records what was posted.
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "platform/ThreadNotify.h"
#include "platform/WinTypes.h"

// Panel command codes the lists post (WM_USER_THREAD_NOTIFY case NOTIFY_PANEL_COMMAND).
constexpr int PANEL_SAVE_LIST = 23;
constexpr int PANEL_SELECT_LIST = 24;
constexpr int PANEL_CALL_MESSAGE = 25;

// Source-tree folder kinds of CMainFrame::SelectVirtualFolder.
constexpr int VIRTUAL_FOLDER_PLAYLIST = 0;
constexpr int VIRTUAL_FOLDER_PICTURE = 1;
constexpr int VIRTUAL_FOLDER_MESSAGE = 2;

// The frame's background modes.
constexpr int BACKGROUND_PICTURES = 1;
constexpr int BACKGROUND_VIDEOS = 2;
constexpr int BACKGROUND_CAMERAS = 3;

class CAnnounceServices {
public:
    virtual ~CAnnounceServices() = default;

    // WM_USER_THREAD_NOTIFY to the main frame. The text travels as the message's own copy, which the
    // frame frees, so a later request of the list never changes a notice still in the queue.
    virtual void PostThreadNotify(int nCase, int nCode, const QString& text = QString()) {}
    virtual void SelectVirtualFolder(int nKind, const QString& path) {}
    // The frame's m_nBackgroundMode.
    virtual int GetBackgroundMode() const { return BACKGROUND_PICTURES; }
    // The frame's camera names (m_arrCameraNames).
    virtual QStringList GetCameraNames() const { return {}; }

    // A message box with the error icon; the default writes the log only.
    virtual void ShowError(const QString& text, const QString& caption);

    // Length of a video in 1/100 s, -1 when it cannot be opened (the frame grabber's OpenFile and
    // GetDuration). The default asks FFmpeg.
    virtual int GetVideoDuration100ths(const QString& path);
    // The 32 x 32 preview of a picture file; a null image when it cannot be loaded.
    virtual QImage MakeThumbnail(const QString& path);

    // Milliseconds of a steady 64-bit clock (stands for timeGetTime, without its 49-day wrap).
    virtual std::uint64_t TickNowMs() const;
};

// Services of a list without a frame (tools, tests that need nothing else): the defaults above.
CAnnounceServices& NullAnnounceServices();

// The services of a running program: notices go to the frame window as messages whose payload is a
// CListNoticeText (lists/FrameMessageServices.h), SelectVirtualFolder as case 4 code 24 with the
// kind in lParam; the frame keeps the state members current.
class CFrameAnnounceServices : public CAnnounceServices {
public:
    explicit CFrameAnnounceServices(HWND hFrame = nullptr) : m_hFrame(hFrame) {}
    void SetFrame(HWND hFrame) { m_hFrame = hFrame; }

    int m_nBackgroundMode = BACKGROUND_PICTURES;
    QStringList m_arrCameraNames;

    void PostThreadNotify(int nCase, int nCode, const QString& text = QString()) override;
    void SelectVirtualFolder(int nKind, const QString& path) override;
    int GetBackgroundMode() const override { return m_nBackgroundMode; }
    QStringList GetCameraNames() const override { return m_arrCameraNames; }
    void ShowError(const QString& text, const QString& caption) override;

private:
    void Post(int nCase, int nCode, LPARAM lParam, const QString& text);
    HWND m_hFrame = nullptr;
};

// Reads the file's length through FFmpeg's demuxer; -1 when it has none or cannot be opened.
int ProbeMediaDuration100ths(const QString& path);
