#pragma once
// What the control pane's dialogs need of the main frame: the posted panel commands, the few
// actions they run inside the frame, and the frame state they read (mute memory, light state, the
// fanfare flag). The defaults post to the frame's handle and keep the state here, so a frame
// overrides only what it holds itself and tests override what they watch.
#include <QString>

#include <array>

#include "platform/WinTypes.h"

class CPanelFrameServices {
public:
    explicit CPanelFrameServices(HWND hFrame = nullptr) : m_hFrame(hFrame) {}
    virtual ~CPanelFrameServices() = default;

    void SetFrame(HWND hFrame) { m_hFrame = hFrame; }
    HWND GetFrame() const { return m_hFrame; }

    // Posts WM_USER_THREAD_NOTIFY MAKELONG(4, nCode) with lParam; never sent.
    virtual void PostPanelCommand(WORD nCode, LPARAM lParam);

    // CMainFrame::SelectVirtualFolder (kind 0: Playlist).
    virtual void SelectVirtualFolder(int nKind, const QString& strSubPath) {}
    // CDirTreeView::SelectPath on the frame's source tree, SelectKaraokeNode, then RefreshPanelViews(-1).
    virtual void SelectKaraokeFolder(const QString& strPath, int nNode) {}
    // CMainFrame::CommandString to the remote-control companion.
    virtual void CommandString(const QString& strCommand, int nValue) {}

    // The frame's volume levels (0..100) and their remembered levels (-1 none): 0 master, 1 interlude.
    virtual int GetVolumeLevel(int nWhich) const { return m_anLevel[Index(nWhich)]; }
    virtual void SetVolumeLevel(int nWhich, int nLevel) { m_anLevel[Index(nWhich)] = nLevel; }
    virtual int& RememberedLevel(int nWhich) { return m_anRemembered[Index(nWhich)]; }

    // Room light state: 0 auto, 1 off, 2 on.
    virtual int& LightState() { return m_nLightState; }
    // CTunedeckApp::m_bEnableLightAuto.
    virtual bool IsLightAuto() const;
    // CTunedeckApp::m_bContestEnable.
    virtual bool IsContestEnabled() const { return false; }

    // The frame's fanfare-playing flag.
    virtual void SetFanfarePlaying(bool bPlaying) { m_bFanfarePlaying = bPlaying; }
    bool IsFanfarePlaying() const { return m_bFanfarePlaying; }
    // The score the after-song overlay holds (75 before any score was shown).
    virtual int GetShownScore() const { return 75; }
    // CTunedeckApp::m_nFanfareSeed: 0 at start, never stored.
    virtual DWORD& FanfareSeed() { return m_dwFanfareSeed; }

private:
    static int Index(int nWhich) { return nWhich == 1 ? 1 : 0; }

    HWND m_hFrame;
    std::array<int, 2> m_anLevel{50, 50};
    std::array<int, 2> m_anRemembered{-1, -1};
    int m_nLightState = 0;
    bool m_bFanfarePlaying = false;
    DWORD m_dwFanfareSeed = 0;
};

// The services of a panel that has no frame (posts go nowhere).
CPanelFrameServices& NullPanelFrameServices();
