// The words of a sound song from a MIDI or Cakewalk file beside it: the file's melody score is taken
// over by a score picture that shows the lyric lines only and follows the sound's position.
#include "engines/midi/AudioManager.h"
#include "engines/midi/AudioSong.h"
#include "lists/ListFrameServices.h"
#include "mainframe/MainFrame.h"
#include "mainframe/playback/MediaSource.h"
#include "score/ScoreCtrl.h"
#include "shell/Log.h"

bool CMainFrame::OpenLyricsPicture(CMediaSource* pSource, const QString& strLyrics)
{
    if (!m_pAudioManager)
        return false;
    CAudioSong* pLoaded = nullptr;
    if (m_pAudioManager->LoadSong(&pLoaded, itemlist::LocalPath(strLyrics)) != 1 || !pLoaded) {
        delete pLoaded;
        PrintMessage("OpenSoundFile : the lyrics %s do not read, the sound plays alone\n", qUtf8Printable(strLyrics));
        return false;
    }
    const std::unique_ptr<CAudioSong> pSong(pLoaded);
    CMelodyScore* pModel = pSong->Score();
    if (!pModel || !pModel->HasContent() || pModel->m_nLyricTracks == 0) {
        PrintMessage("OpenSoundFile : %s holds no lyrics, the sound plays alone\n", qUtf8Printable(strLyrics));
        return false;
    }
    // The picture keeps the model after the song is gone; its notes are not drawn over a sound song.
    pSong->m_bOwnsScore = 0;
    pModel->m_nNoteTracks = 0;
    auto pScore = std::make_unique<CScoreCtrl>();
    pScore->SetModel(pModel, true);
    pScore->Initialize(true);
    pSource->m_pScore = pScore.release();
    SendToTapboard(1007, QStringLiteral("Open;"), 1);
    return true;
}
