#include "mainframe/playback/MediaSource.h"

#include "engines/audio/StreamingSound.h"
#include "engines/midi/AudioSong.h"
#include "screen/cdg/TctDecode.h"

CMediaSource::CMediaSource()
{
}

CMediaSource::~CMediaSource()
{
    Release();
}

void CMediaSource::Release()
{
    delete m_pMidiSong;
    m_pMidiSong = nullptr;
    delete m_pSound;
    m_pSound = nullptr;
    delete m_pCdgDecoder;
    m_pCdgDecoder = nullptr;
}
