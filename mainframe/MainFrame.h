#pragma once
// The player's main window. This is the first form of the frame: a real main window that takes the
// internal command message and the start notices of the application object and logs the start-up
// stages; the panes, devices, timers and playback of the full frame come in with it later.
#include <QMainWindow>

#include <mutex>
#include <vector>

#include "platform/LocalBridge.h"
#include "platform/Messages.h"
#include "shell/TunedeckApp.h"

class CMainFrame : public QMainWindow, public platform::CMessageWindow, public IMainFrameLink {
public:
    // The window class other programs find the player by (the upgrader closes it with WM_CLOSE).
    static constexpr const char* kszWindowClass = "KT420MiniFrameClass";

    explicit CMainFrame(QWidget* pParent = nullptr);
    ~CMainFrame() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The internal command message: low word the case, high word the code.
    LRESULT OnUserThreadNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCopyData(const platform::COPYDATASTRUCT* pCds);
    // The media-job runner's notices (the tool's process id, its lines, its end) and the web link's
    // frames; the texts they carry are payloads, freed with the message.
    LRESULT OnCmdProcessHandle(WPARAM wParam, LPARAM lParam);
    LRESULT OnCmdLine(WPARAM wParam, LPARAM lParam);
    LRESULT OnCmdFinished(WPARAM wParam, LPARAM lParam);
    LRESULT OnWebSocketFrame(WPARAM wParam, LPARAM lParam);

    QWidget* FrameWidget() override { return this; }
    HWND FrameHwnd() const override { return GetSafeHwnd(); }
    DWORD RenderFrame(int nFlags) override;

    // The start-up stages seen so far (1, 11, ...), in order.
    std::vector<int> StartupStages() const;
    int RenderCount() const { return m_nRenders; }
    // The period of the sound timer: 20 ms on a slow processor, else 10.
    UINT m_msVedoradavaPeriod = 10;
    // The running console tool's process id (0 when none) and its last line.
    DWORD m_dwCmdProcessId = 0;
    QString m_strLastCmdLine;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_stages;
    int m_nRenders = 0;
};
