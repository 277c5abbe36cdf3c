#include "mainframe/playback/FrameSongState.h"

#include <algorithm>

void CFrameSongState::SetHistory(const QString& strLine, int nSongNumber, bool bFavourite)
{
    m_strHistoryLine = strLine;
    m_nSongNumber = nSongNumber;
    m_bFavouriteHistory = bFavourite;
}

int CFrameSongState::ApplyPlayWindow(int nIntro, int nStart, int nEnd, int nDurationSeconds)
{
    if (nIntro >= -5 && nIntro <= 5)
        m_nIntroMode = (nIntro & 0xFF) | 0x100;
    if (nStart > 0 && nStart < nDurationSeconds)
        m_nStartSecond = nStart;
    if (nEnd != 0) {
        m_nEndSecond = nEnd < 0 ? nDurationSeconds + nEnd : nEnd;
        if (m_nStartSecond != 0 && m_nEndSecond < m_nStartSecond)
            m_nEndSecond = 0;
    }
    return m_nStartSecond;
}

void CFrameSongState::ClearHistory()
{
    m_strHistoryLine.clear();
    m_nSongNumber = 0;
    m_bFavouriteHistory = false;
}

void CFrameSongState::ForgetUnplayedSong()
{
    if (!m_bHistoryArmed)
        return;
    m_bHistoryArmed = false;
    ClearHistory();
}

bool CFrameSongState::TickHistory()
{
    if (!m_bHistoryArmed)
        return false;
    if (m_nHistoryCountdown > 0) {
        --m_nHistoryCountdown;
        return false;
    }
    m_bHistoryArmed = false;
    return true;
}

std::optional<_ITEMINFO> CFrameSongState::TakePendingPlayItem()
{
    std::optional<_ITEMINFO> item = m_pendingPlayItem;
    m_pendingPlayItem.reset();
    return item;
}

bool CFrameSongState::ApplyOwnValue(OwnValue which, int nOwn, int nMin, int nMax, int& nPanel)
{
    std::optional<int>& saved = m_saved[which];
    if (nOwn != 0) {
        if (!saved)
            saved = nPanel;
        nPanel = std::clamp(nOwn, nMin, nMax);
        return true;
    }
    if (!saved)
        return false;
    nPanel = *saved;
    saved.reset();
    return true;
}
