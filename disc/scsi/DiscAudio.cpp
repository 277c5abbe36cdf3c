/*
 * Holds an audio disc's tracks as raw pointers that it owns; Reset, which the destructor also
 * runs, deletes them, so pointers from GetTrack end there.
 */
#include "disc/scsi/DiscAudio.h"

CDiscAudio::~CDiscAudio()
{
    Reset();
}

int CDiscAudio::GetTrackCount()
{
    return int(m_tracks.size());
}

void CDiscAudio::Reset()
{
    for (CAudioTrack* pTrack : m_tracks)
        delete pTrack;
    m_tracks.clear();
}

int CDiscAudio::AddTrack(const QString& name, int start, int length)
{
    auto* pTrack = new CAudioTrack;
    // Integer division drops the part second: 200 sectors give 2 seconds and 352800 bytes, not the
    // 470400 they hold.
    const int nSeconds = length / 75;
    pTrack->seconds = double(nSeconds);
    pTrack->bytes = int32_t(pTrack->seconds * 176400.0);
    pTrack->name = name;
    pTrack->start = start;
    pTrack->length = length;
    m_tracks.push_back(pTrack);
    return nSeconds;
}

CDiscAudio::CAudioTrack* CDiscAudio::GetTrack(int nIndex)
{
    return nIndex >= 0 && nIndex < int(m_tracks.size()) ? m_tracks[size_t(nIndex)] : nullptr;
}

const CDiscAudio::CAudioTrack* CDiscAudio::GetTrack(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_tracks.size()) ? m_tracks[size_t(nIndex)] : nullptr;
}
