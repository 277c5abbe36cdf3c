#pragma once
// What the advert, picture and message panel views need of the main frame: its advert, slide and
// call fields, the source tree, the next-singers overlay, the notices, the settings file and the
// user's answers in file dialogs and message boxes. The frame gives each view one of these; tests
// give a fake that records what happened. The defaults are a frame without state and the desktop's
// own dialogs.
#include <QString>
#include <QStringList>

class CAnnounceViewFrame {
public:
    virtual ~CAnnounceViewFrame() = default;

    // ---- adverts (m_bAdvertMode, m_nAdvertCountdown) ----
    virtual bool IsAdvertMode() const { return false; }
    // Clears the advert countdown, the two advert position fields and the current advert text, and
    // sets advert mode.
    virtual void StartAdvertMode() {}
    virtual void SetAdvertCountdown(int nTicks) {}

    // ---- slide show ----
    virtual bool IsSlideShowStarted() const { return false; }
    // Clears the slide countdown, the two slide counters and the current slide's path, and marks the
    // slide show started.
    virtual void StartSlideShow() {}
    virtual void SetSlideCountdown(int nTicks) {}

    // ---- singer calls ----
    virtual bool IsCallShowing() const { return false; }
    virtual void SetCallCountdown(int nTicks) {}
    virtual void SetCallAuto(bool bOn) {}
    virtual void SetQueueAuto(bool bOn) {}
    virtual void SetQueueSize(int nIndex) {}
    // CMainFrame::ShowNextSingers: shows the next-singers overlay, or hides it when it is showing.
    virtual void ShowNextSingers(const QString& strFrom) {}

    // The source tree selects the path ("ZEMO Karaoke/Advertisement/..."), which opens a list.
    virtual void SelectSourcePath(const QString& strPath) {}
    // WM_USER_THREAD_NOTIFY to the frame with its own copy of the text.
    virtual void PostThreadNotify(int nCase, int nCode, const QString& text = QString()) {}

    // ---- settings file ----
    virtual QString GetProfileString(const QString& strSection, const QString& strKey) const;
    virtual void WriteProfileString(const QString& strSection, const QString& strKey, const QString& strValue);

    // ---- the user's answers ----
    // Filters are the "Name|*.a;*.b|...||" form. Empty when cancelled.
    virtual QStringList AskOpenFileNames(const QString& strFilter, const QString& strDefaultExt,
                                         const QString& strStartFolder, bool bMultiple);
    virtual QString AskSaveFileName(const QString& strFilter, const QString& strDefaultExt,
                                    const QString& strStartFolder);
    virtual bool AskYesNo(const QString& strText);
    // A message box with the error icon.
    virtual void ShowError(const QString& strText);
};

// A frame that knows nothing (tools, the view before the frame links it).
CAnnounceViewFrame& NullAnnounceViewFrame();
