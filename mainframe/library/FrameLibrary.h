#pragma once
// The frame's side of the song library: what the library view ("My Server") and its song index
// builder ask of the main window, answered by the frame and its list services.
#include "library/hosts/ServerView.h"

class CMainFrame;

class CFrameLibraryServices : public CServerFrameServices {
public:
    explicit CFrameLibraryServices(CMainFrame& frame);

    // The list services are the frame's own, so the library reads the same play modes and links.
    int GetRepeatMode() const override;
    bool IsRandomPlay() const override;
    bool IsRotation() const override;
    bool IsRequestEnabled() const override;
    bool IsServerLinked() const override;
    bool IsTapboardPresent() const override;
    int GetLibraryItemCount() const override;
    QString GetPlaylistEntryText() const override;
    void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text = QString()) override;
    void PostCloudResult(const QString& what, const _ITEMINFO& item) override;
    bool CheckCoinCredit() override;
    bool ReserveSong(int nSongNumber, int nPitch, int nTempo, const QString& customer) override;
    void DpfServerUpdateKey(int nMode, int nZero, int nCount) override;
    void NotifyClientCommand(const QString& notice, int nValue) override;
    void PasteIntoList(int nListId, const QStringList& lines) override;
    bool OpenQueueEntryDialog(const QString& source, const QString& line, const _ITEMINFO* pItem) override;
    void SetPendingGraphics(const QByteArray& graphics) override;

    int GetNumberEntryMode() const override;
    bool IsMainWindowActive() const override;
    void SendToTapboard(int nCode, const QString& strText, int nWindows) override;
    void SendServerText(const QString& strText) override;
    void SetRenderEvent() override;
    QString FormatDeviceState(const QString& strWord) const override;
    void LoadFavoriteIndex(const QString& strListFile) override;

private:
    CMainFrame& m_frame;
};
