/*
 * Supplies a class body with a ready set of overrides, one per list service, each handing its
 * arguments to another object and returning that object's answer. Nothing is stored, checked or
 * changed on the way, so state such as the rotation or the drag source lives in the target alone,
 * and views relaying to the same target can't drift apart. A call runs straight through on the
 * caller's thread and comes back when the target's does. What a view sets through SetDragSource,
 * for instance, another view reads back through GetDragItems from the same object.
 */
#pragma once
// The list services of a view whose own frame interface extends CListFrameServices: every list
// service goes to the frame's one list-services object, so a view sees the same play modes, links,
// notices and answers as the playlists do. Used inside the adapter's class body, the argument being
// the CListFrameServices& the calls go to.
#include "lists/ListFrameServices.h"

// The argument is pasted into each body and evaluated at each call, not once, so it may name a
// member of the class using it, but it must be valid whenever a service can be called. It must not
// lead back to the relaying object, or a call would recurse without end. Const overrides see that
// object as const. The override keywords make a changed base signature fail to compile. The two
// default arguments are repeated because C++ takes defaults from the static type of the call. A //
// comment inside would swallow the rest, since the backslashes join the lines first.
#define KT_LIST_SERVICES_RELAY(target) \
    int GetRepeatMode() const override \
    { \
        return (target).GetRepeatMode(); \
    } \
    bool IsRandomPlay() const override \
    { \
        return (target).IsRandomPlay(); \
    } \
    bool IsRotation() const override \
    { \
        return (target).IsRotation(); \
    } \
    void SetRotation(bool bOn) override \
    { \
        (target).SetRotation(bOn); \
    } \
    bool IsRequestEnabled() const override \
    { \
        return (target).IsRequestEnabled(); \
    } \
    bool IsPopupWindow() const override \
    { \
        return (target).IsPopupWindow(); \
    } \
    bool IsServerLinked() const override \
    { \
        return (target).IsServerLinked(); \
    } \
    bool IsWebSocketConnected() const override \
    { \
        return (target).IsWebSocketConnected(); \
    } \
    bool IsTapboardPresent() const override \
    { \
        return (target).IsTapboardPresent(); \
    } \
    int GetLibraryItemCount() const override \
    { \
        return (target).GetLibraryItemCount(); \
    } \
    int GetPlayingRemainingSeconds() const override \
    { \
        return (target).GetPlayingRemainingSeconds(); \
    } \
    QString GetPlaylistEntryText() const override \
    { \
        return (target).GetPlaylistEntryText(); \
    } \
    QString GetNextSinger() const override \
    { \
        return (target).GetNextSinger(); \
    } \
    QString GetLastPlayedSinger() const override \
    { \
        return (target).GetLastPlayedSinger(); \
    } \
    QString GetSelectedSinger() const override \
    { \
        return (target).GetSelectedSinger(); \
    } \
    void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text = QString()) override \
    { \
        (target).PostThreadNotify(nCase, nCode, lParam, text); \
    } \
    void PostCloudResult(const QString& what, const _ITEMINFO& item) override \
    { \
        (target).PostCloudResult(what, item); \
    } \
    bool CheckCoinCredit() override \
    { \
        return (target).CheckCoinCredit(); \
    } \
    void SetReserveMode(bool bOn) override \
    { \
        (target).SetReserveMode(bOn); \
    } \
    bool ReserveSong(int nSongNumber, int nPitch, int nTempo, const QString& customer) override \
    { \
        return (target).ReserveSong(nSongNumber, nPitch, nTempo, customer); \
    } \
    void DpfServerUpdateKey(int nMode, int nZero, int nCount) override \
    { \
        (target).DpfServerUpdateKey(nMode, nZero, nCount); \
    } \
    void NotifyClientCommand(const QString& notice, int nValue) override \
    { \
        (target).NotifyClientCommand(notice, nValue); \
    } \
    int AnswerRequest(int nAnswer, const _ITEMINFO& item) override \
    { \
        return (target).AnswerRequest(nAnswer, item); \
    } \
    void SelectVirtualFolder(int nKind, const QString& path) override \
    { \
        (target).SelectVirtualFolder(nKind, path); \
    } \
    void SetStatusText(const QString& text) override \
    { \
        (target).SetStatusText(text); \
    } \
    void SetWriterDevice(int nDevice) override \
    { \
        (target).SetWriterDevice(nDevice); \
    } \
    void SendQueueInsert(const _ITEMINFO& item) override \
    { \
        (target).SendQueueInsert(item); \
    } \
    void SendQueueDelete(const _ITEMINFO& item) override \
    { \
        (target).SendQueueDelete(item); \
    } \
    void SendQueueOrder(const std::vector<LONGLONG>& ids) override \
    { \
        (target).SendQueueOrder(ids); \
    } \
    void ResendQueueToWeb() override \
    { \
        (target).ResendQueueToWeb(); \
    } \
    void SetDragSource(const QString& text, const std::vector<_ITEMINFO>& items) override \
    { \
        (target).SetDragSource(text, items); \
    } \
    QString GetDragSourceText() const override \
    { \
        return (target).GetDragSourceText(); \
    } \
    std::vector<_ITEMINFO> GetDragItems() const override \
    { \
        return (target).GetDragItems(); \
    } \
    QString ResolveDiscSong(const QString& folder, const QString& name, int nSongNumber) override \
    { \
        return (target).ResolveDiscSong(folder, name, nSongNumber); \
    } \
    QString ResolveZipSong(const QString& path) override \
    { \
        return (target).ResolveZipSong(path); \
    } \
    void SetPendingGraphics(const QByteArray& graphics) override \
    { \
        (target).SetPendingGraphics(graphics); \
    } \
    bool FileExistsInFolder(const QString& folder, const QString& name) const override \
    { \
        return (target).FileExistsInFolder(folder, name); \
    } \
    QString GetDriveLetters() const override \
    { \
        return (target).GetDriveLetters(); \
    } \
    void CollectMediaFiles(const QString& path, QStringList& out) const override \
    { \
        (target).CollectMediaFiles(path, out); \
    } \
    QString GetProfileString(const QString& section, const QString& key) const override \
    { \
        return (target).GetProfileString(section, key); \
    } \
    void WriteProfileString(const QString& section, const QString& key, const QString& value) override \
    { \
        (target).WriteProfileString(section, key, value); \
    } \
    QStringList AskNamingPattern() override \
    { \
        return (target).AskNamingPattern(); \
    } \
    void PasteIntoList(int nListId, const QStringList& lines) override \
    { \
        (target).PasteIntoList(nListId, lines); \
    } \
    bool OpenQueueEntryDialog(const QString& source, const QString& line, const _ITEMINFO* pItem) override \
    { \
        return (target).OpenQueueEntryDialog(source, line, pItem); \
    } \
    void ShowMessage(const QString& text, int nIcon = CListFrameServices::MSG_PLAIN) override \
    { \
        (target).ShowMessage(text, nIcon); \
    } \
    bool AskYesNo(const QString& text) override \
    { \
        return (target).AskYesNo(text); \
    } \
    QStringList AskOpenFileNames(const QString& strFilter, const QString& strStartFolder, bool bMultiple) override \
    { \
        return (target).AskOpenFileNames(strFilter, strStartFolder, bMultiple); \
    } \
    QString AskSaveFileName(const QString& strFilter, const QString& strDefaultExt, const QString& strStartFolder, \
                            int* pnFilter) override \
    { \
        return (target).AskSaveFileName(strFilter, strDefaultExt, strStartFolder, pnFilter); \
    }
