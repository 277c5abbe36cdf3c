#pragma once
// The list services of a view whose own frame interface extends CListFrameServices: every list
// service goes to the frame's one list-services object, so a view sees the same play modes, links,
// notices and answers as the playlists do.
#include "lists/ListFrameServices.h"

template <class Base>
class CListServicesRelay : public Base {
public:
    explicit CListServicesRelay(CListFrameServices& target) : m_target(target) {}

    int GetRepeatMode() const override { return m_target.GetRepeatMode(); }
    bool IsRandomPlay() const override { return m_target.IsRandomPlay(); }
    bool IsRotation() const override { return m_target.IsRotation(); }
    void SetRotation(bool bOn) override { m_target.SetRotation(bOn); }
    bool IsRequestEnabled() const override { return m_target.IsRequestEnabled(); }
    bool IsPopupWindow() const override { return m_target.IsPopupWindow(); }
    bool IsServerLinked() const override { return m_target.IsServerLinked(); }
    bool IsWebSocketConnected() const override { return m_target.IsWebSocketConnected(); }
    bool IsTapboardPresent() const override { return m_target.IsTapboardPresent(); }
    int GetLibraryItemCount() const override { return m_target.GetLibraryItemCount(); }
    int GetPlayingRemainingSeconds() const override { return m_target.GetPlayingRemainingSeconds(); }
    QString GetPlaylistEntryText() const override { return m_target.GetPlaylistEntryText(); }
    QString GetNextSinger() const override { return m_target.GetNextSinger(); }
    QString GetLastPlayedSinger() const override { return m_target.GetLastPlayedSinger(); }
    QString GetSelectedSinger() const override { return m_target.GetSelectedSinger(); }
    void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text = QString()) override
    {
        m_target.PostThreadNotify(nCase, nCode, lParam, text);
    }
    void PostCloudResult(const QString& what, const _ITEMINFO& item) override { m_target.PostCloudResult(what, item); }
    bool CheckCoinCredit() override { return m_target.CheckCoinCredit(); }
    void SetReserveMode(bool bOn) override { m_target.SetReserveMode(bOn); }
    bool ReserveSong(int nSongNumber, int nPitch, int nTempo, const QString& customer) override
    {
        return m_target.ReserveSong(nSongNumber, nPitch, nTempo, customer);
    }
    void DpfServerUpdateKey(int nMode, int nZero, int nCount) override { m_target.DpfServerUpdateKey(nMode, nZero, nCount); }
    void NotifyClientCommand(const QString& notice, int nValue) override { m_target.NotifyClientCommand(notice, nValue); }
    int AnswerRequest(int nAnswer, const _ITEMINFO& item) override { return m_target.AnswerRequest(nAnswer, item); }
    void SelectVirtualFolder(int nKind, const QString& path) override { m_target.SelectVirtualFolder(nKind, path); }
    void SetStatusText(const QString& text) override { m_target.SetStatusText(text); }
    void SetWriterDevice(int nDevice) override { m_target.SetWriterDevice(nDevice); }
    void SendQueueInsert(const _ITEMINFO& item) override { m_target.SendQueueInsert(item); }
    void SendQueueDelete(const _ITEMINFO& item) override { m_target.SendQueueDelete(item); }
    void SendQueueOrder(const std::vector<LONGLONG>& ids) override { m_target.SendQueueOrder(ids); }
    void ResendQueueToWeb() override { m_target.ResendQueueToWeb(); }
    void SetDragSource(const QString& text, const std::vector<_ITEMINFO>& items) override { m_target.SetDragSource(text, items); }
    QString GetDragSourceText() const override { return m_target.GetDragSourceText(); }
    std::vector<_ITEMINFO> GetDragItems() const override { return m_target.GetDragItems(); }
    QString ResolveDiscSong(const QString& folder, const QString& name, int nSongNumber) override
    {
        return m_target.ResolveDiscSong(folder, name, nSongNumber);
    }
    QString ResolveZipSong(const QString& path) override { return m_target.ResolveZipSong(path); }
    void SetPendingGraphics(const QByteArray& graphics) override { m_target.SetPendingGraphics(graphics); }
    bool FileExistsInFolder(const QString& folder, const QString& name) const override
    {
        return m_target.FileExistsInFolder(folder, name);
    }
    QString GetDriveLetters() const override { return m_target.GetDriveLetters(); }
    void CollectMediaFiles(const QString& path, QStringList& out) const override { m_target.CollectMediaFiles(path, out); }
    QString GetProfileString(const QString& section, const QString& key) const override
    {
        return m_target.GetProfileString(section, key);
    }
    void WriteProfileString(const QString& section, const QString& key, const QString& value) override
    {
        m_target.WriteProfileString(section, key, value);
    }
    QStringList AskNamingPattern() override { return m_target.AskNamingPattern(); }
    void PasteIntoList(int nListId, const QStringList& lines) override { m_target.PasteIntoList(nListId, lines); }
    bool OpenQueueEntryDialog(const QString& source, const QString& line, const _ITEMINFO* pItem) override
    {
        return m_target.OpenQueueEntryDialog(source, line, pItem);
    }
    void ShowMessage(const QString& text, int nIcon = CListFrameServices::MSG_PLAIN) override { m_target.ShowMessage(text, nIcon); }
    bool AskYesNo(const QString& text) override { return m_target.AskYesNo(text); }
    QStringList AskOpenFileNames(const QString& strFilter, const QString& strStartFolder, bool bMultiple) override
    {
        return m_target.AskOpenFileNames(strFilter, strStartFolder, bMultiple);
    }
    QString AskSaveFileName(const QString& strFilter, const QString& strDefaultExt, const QString& strStartFolder,
                            int* pnFilter) override
    {
        return m_target.AskSaveFileName(strFilter, strDefaultExt, strStartFolder, pnFilter);
    }

protected:
    CListFrameServices& m_target;
};
