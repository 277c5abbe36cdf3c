#pragma once
// The file browser's services of the main window: its notices, the views of the two rows that the
// source tree switches, the drag record, the status text and the lower row's state.
#include "browser/list/BrowserFrame.h"

class CMainFrame;

class CFrameBrowserServices : public CBrowserFrameServices {
public:
    explicit CFrameBrowserServices(CMainFrame& frame) : m_frame(frame) {}

    void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text = QString()) override;
    void SelectExtraView(int nView) override;
    void ShowKaraokeView(int nIndex) override;
    void ShowLowerView(int nOffset) override;
    void OpenKaraokeList(int nIndex, const QString& strListFile, bool bFollows) override;
    void SelectPersonalPlaylist(int nTab) override;
    void DropOnKaraokeView(int nIndex, const QStringList& arrFiles) override;
    void CopyFilesToListedFolder(const QStringList& arrFiles, bool bMove) override;
    void DropOnLibrary(const QStringList& arrFiles) override;
    void SetDragSource(const QString& strText, const std::vector<_ITEMINFO>& arrItems) override;
    void SetStatusText(const QString& strText) override;
    void OpenPlaylistFolder(int nList, const QString& strCommand) override;
    bool IsLowerRowShown() const override;
    void PumpMessages() override;
    CdDiscFields* CdFields() override { return &m_cdFields; }
    // The audio CD under a path through the frame's drives, and the frame's track table.
    bool ReadAudioCdToc(const QString& strPath, std::vector<CCDDBTrackPosition>& arrPositions) override;
    CDiscAudio* AudioDisc() override;
    // The frame's drives: the optical drives of the machine, or the file-backed ones of the settings.
    QStringList ListOpticalDrives() override;
    bool InternetReachable() override;

private:
    CMainFrame& m_frame;
    CdDiscFields m_cdFields;
};
