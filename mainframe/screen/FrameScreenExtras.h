#pragma once
// The karaoke screen's extras as the frame keeps them between its steps: the after-song score and
// fanfare, the next-singer overlay, the screen notice, the interlude's resume point, the contest's
// call, ranking and gong, the banners and the background layer's video or webcam grabber.
#include <QString>

#include <memory>

#include "platform/WinTypes.h"

class CFrameGrabber;

class CFrameScreenExtras {
public:
    CFrameScreenExtras();
    ~CFrameScreenExtras();

    int GetScoreRequested() const { return m_bScoreRequested; }
    void SetScoreRequested(int bScoreRequested) { m_bScoreRequested = bScoreRequested; }
    DWORD GetScoreDeadline() const { return m_dwScoreDeadline; }
    int GetFanfareState() const { return m_nFanfareState; }
    int GetNextSingerState() const { return m_nNextSingerState; }
    void SetNextSingerState(int nNextSingerState) { m_nNextSingerState = nNextSingerState; }
    void SetNoticeCountdown(int nNoticeCountdown) { m_nNoticeCountdown = nNoticeCountdown; }
    const QString& GetInterludeSong() const { return m_strInterludeSong; }
    void SetInterludeSong(const QString& strInterludeSong) { m_strInterludeSong = strInterludeSong; }
    int GetInterludeSecond() const { return m_nInterludeSecond; }
    void SetInterludeSecond(int nInterludeSecond) { m_nInterludeSecond = nInterludeSecond; }
    bool GetOverlayDirty() const { return m_bOverlayDirty; }
    void SetOverlayDirty(bool bOverlayDirty) { m_bOverlayDirty = bOverlayDirty; }
    bool GetRankingShown() const { return m_bRankingShown; }
    void SetRankingShown(bool bRankingShown) { m_bRankingShown = bRankingShown; }
    bool GetGongShown() const { return m_bGongShown; }
    void SetGongShown(bool bGongShown) { m_bGongShown = bGongShown; }
    int GetContestDisplaySeconds() const { return m_nContestDisplaySeconds; }
    int GetSponsorBanner() const { return m_nSponsorBanner; }
    void SetSponsorBanner(int nSponsorBanner) { m_nSponsorBanner = nSponsorBanner; }
    int GetNextSongBanner() const { return m_nNextSongBanner; }
    void SetNextSongBanner(int nNextSongBanner) { m_nNextSongBanner = nNextSongBanner; }
    CFrameGrabber* GetBackgroundGrabber() const { return m_pBackgroundGrabber.get(); }
    void SetBackgroundGrabber(std::unique_ptr<CFrameGrabber> pGrabber);
    const QString& GetSponsorAddress() const { return m_strSponsorAddress; }
    void SetSponsorAddress(const QString& strSponsorAddress) { m_strSponsorAddress = strSponsorAddress; }
    bool GetFanfarePlaying() const { return m_bFanfarePlaying; }
    void SetFanfarePlaying(bool bFanfarePlaying) { m_bFanfarePlaying = bFanfarePlaying; }
    DWORD GetFanfareStart() const { return m_dwFanfareStart; }

    // The after-song score (waiting for it or in the fanfare) or the next singers cover the screen.
    bool IsScoreShown() const { return m_dwScoreDeadline != 0 || m_nFanfareState >= 0; }
    bool IsNextSingerShown() const { return m_nNextSingerState == 2 || m_bRankingShown; }
    // The wait for the contest's score until the deadline; the next singers give way to it.
    void StartScoreWait(DWORD dwDeadline);
    // True once when the score's wait ran out at dwNow (the stored score is shown then).
    bool TakeScoreTimeUp(DWORD dwNow);
    // A fanfare starts at dwNow; it remembers whether a song was playing (1) and a score was asked for (2).
    void BeginFanfare(int nWasPlaying, DWORD dwNow);
    // The fanfare ends; the play state it remembered (-1 when none ran).
    int EndFanfare();
    // A fanfare that could not be played shows the score alone for msScoreOnly.
    bool IsScoreOnlyOver(DWORD dwNow, DWORD msScoreOnly) const
    {
        return m_nFanfareState >= 0 && !m_bFanfarePlaying && dwNow - m_dwFanfareStart >= msScoreOnly;
    }
    // The interlude song and its resume point are forgotten (it ended or was switched off).
    void ClearInterlude();
    // A new song: its banners may come again.
    void ResetSongBanners()
    {
        m_nSponsorBanner = 0;
        m_nNextSongBanner = 0;
    }
    // The contest's call for votes at the song's second (0: none) and shown for the seconds; true when due.
    bool ScheduleContestCall(int nCallSecond, int nDisplaySeconds);
    // The call's second came (nSecond): true once, with the seconds the call shows until the song ends.
    bool TakeContestCall(int nSecond, int nLastSecond, int& nSeconds);
    // A banner or overlay that was due (1) becomes shown (2, the next-singer overlay idle); true then.
    bool TakeDueNextSongBanner() { return TakeDue(m_nNextSongBanner, 2); }
    bool TakeDueSponsorBanner() { return TakeDue(m_nSponsorBanner, 2); }
    bool TakeDueNextSinger() { return TakeDue(m_nNextSingerState, 0); }

    // One 250 ms step of the screen notice; true when it ran out now.
    bool TickNoticeCountdown() { return m_nNoticeCountdown > 0 && --m_nNoticeCountdown == 0; }
    // The fanfare panel draws its random score from this seed and keeps it going.
    DWORD& FanfareSeed() { return m_dwFanfareSeed; }

private:
    static bool TakeDue(int& nState, int nNext)
    {
        if (nState != 1)
            return false;
        nState = nNext;
        return true;
    }

    int m_bScoreRequested = 0;
    DWORD m_dwScoreDeadline = 0;   // the score shows until then (0: no score)
    int m_nFanfareState = -1;      // the play state a fanfare remembered (-1: no fanfare)
    int m_nNextSingerState = 0;    // 0 idle, 1 due, 2 shown
    int m_nNoticeCountdown = 0;    // 250 ms steps of the screen notice
    QString m_strInterludeSong;    // the interlude song that resumes
    int m_nInterludeSecond = 0;    // its last second (resume at the last position)
    bool m_bOverlayDirty = false;  // the overlay picture changed since its upload
    bool m_bRankingShown = false;  // the contest's ranking table covers the screen
    bool m_bGongShown = false;
    int m_nContestCallSecond = 0;  // the song's second of the call for votes (0: none)
    int m_nContestDisplaySeconds = 0;
    int m_nSponsorBanner = 0;  // 0 idle, 1 due, 2 shown
    int m_nNextSongBanner = 0;
    // The silent video or webcam of the background layer, drawn into the screen's camera texture.
    std::unique_ptr<CFrameGrabber> m_pBackgroundGrabber;
    // [CToolsSetting] SponsorAddress: the sponsor banner's first line (no banner without one).
    QString m_strSponsorAddress;
    bool m_bFanfarePlaying = false;
    DWORD m_dwFanfareSeed = 0;  // the random fanfare score's seed: 0 at start, never stored
    DWORD m_dwFanfareStart = 0;
};
