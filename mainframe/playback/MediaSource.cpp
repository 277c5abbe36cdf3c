#include "mainframe/playback/MediaSource.h"

#include "engines/audio/StreamingSound.h"
#include "engines/encode/BladeEnc.h"
#include "engines/video/VideoStream.h"
#include "engines/midi/AudioSong.h"
#include "score/ScoreCtrl.h"
#include "shell/DvdRedirector.h"
#include "screen/cdg/TctDecode.h"

CMediaSource::CMediaSource() {}

CMediaSource::~CMediaSource()
{
    Release();
}

void CMediaSource::Release()
{
    // The picture's decoder thread goes first: nothing may draw a frame of a closed song.
    delete m_pVideo;
    m_pVideo = nullptr;
    delete m_pRecorder;
    m_pRecorder = nullptr;
    delete m_pOutside;
    m_pOutside = nullptr;
    delete m_pMidiSong;
    m_pMidiSong = nullptr;
    delete m_pScore;
    m_pScore = nullptr;
    delete m_pSound;
    m_pSound = nullptr;
    delete m_pCdgDecoder;
    m_pCdgDecoder = nullptr;
}

bool CMediaSource::HasScorePage() const
{
    return m_pScore && (m_pScore->ScorePage().m_nMode != 0 || m_pScore->LyricPage().m_nMode != 0);
}
