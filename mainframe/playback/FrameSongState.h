#pragma once
// The state of the song the frame opened: the played-song history it writes once the song has run
// ten seconds, the list record and archive graphics the next open takes, and the panel values a
// song's own settings replaced until the next song without its own.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <optional>

#include "lists/ItemInfo.h"

class CFrameSongState {
public:
    // ---- what plays
    // 0 song, 1 fanfare, 2 interlude, 4 advert video.
    int GetPlayKind() const { return m_nPlayKind; }
    void SetPlayKind(int nKind) { m_nPlayKind = nKind; }
    // What the karaoke screen shows of it: 0 nothing, 1 lyrics, 2 video.
    int GetScreenKind() const { return m_nScreenKind; }
    void SetScreenKind(int nKind) { m_nScreenKind = nKind; }
    // The playing song's "|"-separated number, title, artist and singer.
    const QString& GetCurrentSong() const { return m_strCurrentSong; }
    void SetCurrentSong(const QString& strSong) { m_strCurrentSong = strSong; }
    // The Queue's restore: 0 before start-up, 1 pending, 2 done (the Queue is saved on every change then).
    int GetQueueRestore() const { return m_nQueueRestore; }
    void SetQueueRestore(int nState) { m_nQueueRestore = nState; }

    // ---- the played-song history
    // The opened song's history line, its number and whether it came from the favourites history.
    void SetHistory(const QString& strLine, int nSongNumber, bool bFavourite);
    // A song opened without a list record: no history line, its number from the request.
    void SetUnlistedSong(int nSongNumber)
    {
        m_strHistoryLine.clear();
        m_nSongNumber = nSongNumber;
    }
    const QString& GetHistoryLine() const { return m_strHistoryLine; }
    int GetSongNumber() const { return m_nSongNumber; }
    bool IsFavouriteHistory() const { return m_bFavouriteHistory; }
    // The history was written, or another song took its place.
    void ClearHistory();
    // Ten seconds (40 steps of the 250 ms timer) make a song count as played.
    void ArmHistory()
    {
        m_bHistoryArmed = true;
        m_nHistoryCountdown = 40;
    }
    bool IsHistoryArmed() const { return m_bHistoryArmed; }
    // A song stopped within its first ten seconds is not a played song.
    void ForgetUnplayedSong();
    // One 250 ms step of the countdown; true once, when the song has become a played song.
    bool TickHistory();
    // Who asked for the song ("localhost" for the jukebox's own songs).
    void SetRequesterId(const QByteArray& id) { m_strRequesterId = id; }

    // ---- the song's own play window: its start and end second and its intro (silence) mode
    // From the song's settings: the intro in -5..+5 seconds, the start (kept when inside the song),
    // the end (negative: before the song's end; dropped when before the start). Returns the start.
    int ApplyPlayWindow(int nIntro, int nStart, int nEnd, int nDurationSeconds);
    void ClearPlayWindow()
    {
        m_nIntroMode = 0;
        m_nEndSecond = 0;
        m_nStartSecond = 0;
    }
    int GetStartSecond() const { return m_nStartSecond; }
    void SetStartSecond(int nSecond) { m_nStartSecond = std::max(0, nSecond); }
    int GetEndSecond() const { return m_nEndSecond; }
    void SetEndSecond(int nSecond) { m_nEndSecond = nSecond; }
    int GetIntroMode() const { return m_nIntroMode; }

    // ---- a pause or seek that waits for the fade before it
    // Pending: 0 none, else the slow-fade switch it was made with plus 1. Target -1: a pause.
    int GetSeekPending() const { return m_nSeekPending; }
    int GetSeekTarget() const { return m_nSeekTarget; }
    void SchedulePause()
    {
        m_nSeekPending = 1;
        m_nSeekTarget = -1;
    }
    void ScheduleSeek(int nSecond, int nSlowFade)
    {
        m_nSeekTarget = nSecond;
        m_nSeekPending = nSlowFade + 1;
    }
    void ClearSeek()
    {
        m_nSeekPending = 0;
        m_nSeekTarget = -1;
    }

    // ---- what the song is
    // A song of sound alone (no picture, no graphics): the coin mode charges it as music.
    void SetSongIsMusic(bool bMusic) { m_bSongIsMusic = bMusic; }
    bool IsSongMusic() const { return m_bSongIsMusic; }
    // "path|seconds" of the playing song's cover for the background layer (empty: none).
    const QString& GetCoverLine() const { return m_strCoverLine; }
    void SetCoverLine(const QString& strLine) { m_strCoverLine = strLine; }

    // ---- what the next open takes
    void SetPendingPlayItem(const _ITEMINFO& item) { m_pendingPlayItem = item; }
    void DropPendingPlayItem() { m_pendingPlayItem.reset(); }
    // The record, taken once.
    std::optional<_ITEMINFO> TakePendingPlayItem();
    void SetPendingGraphics(const QByteArray& graphics) { m_pendingGraphics = graphics; }
    bool HasPendingGraphics() const { return !m_pendingGraphics.isEmpty(); }
    const QByteArray& GetPendingGraphics() const { return m_pendingGraphics; }
    void ClearPendingGraphics() { m_pendingGraphics.clear(); }
    void SetLastOpenWasMidi(bool bMidi) { m_bLastOpenWasMidi = bMidi; }

    // ---- the panel values a song's own settings replace
    enum OwnValue { kOwnVolume, kOwnVocal, kOwnSync };
    // A song's own value (nOwn, 0 for none; clamped to nMin..nMax) replaces the panel's nPanel, which the
    // next song without its own gets back. True when nPanel changed.
    bool ApplyOwnValue(OwnValue which, int nOwn, int nMin, int nMax, int& nPanel);

private:
    int m_nPlayKind = 0;
    int m_nScreenKind = 0;
    QString m_strCurrentSong;
    int m_nQueueRestore = 0;
    int m_nStartSecond = 0;
    int m_nEndSecond = 0;
    int m_nIntroMode = 0;
    int m_nSeekPending = 0;
    int m_nSeekTarget = -1;
    bool m_bSongIsMusic = false;
    QString m_strCoverLine;
    bool m_bHistoryArmed = false;
    int m_nHistoryCountdown = 0;
    QString m_strHistoryLine;
    int m_nSongNumber = 0;
    bool m_bFavouriteHistory = false;
    QByteArray m_strRequesterId;
    std::optional<_ITEMINFO> m_pendingPlayItem;
    QByteArray m_pendingGraphics;
    bool m_bLastOpenWasMidi = false;
    // Panel values a song's own settings replaced, by OwnValue.
    std::optional<int> m_saved[3];
};
