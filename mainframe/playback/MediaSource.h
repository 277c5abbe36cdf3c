#pragma once
// One opened song, ready to play: the engines that make its sound and picture, its play position and
// volume fade, its file names and a copy of its song record. The frame keeps these in a first-in
// first-out queue whose head is the song that plays or is about to play.
#include <QString>
#include <QStringList>

#include <atomic>

#include "lists/ItemInfo.h"
#include "platform/WinTypes.h"

class CStreamingSound;
class CTctDecode;
class CAudioSong;
class CAudioManager;
class CScoreCtrl;
class CVideoStream;
class CBladeEnc;
class CDvdRedirector;

class CMediaSource {
public:
    CMediaSource();
    ~CMediaSource();
    CMediaSource(const CMediaSource&) = delete;
    CMediaSource& operator=(const CMediaSource&) = delete;

    // Deletes the owned engines (MIDI song, score, sound player with its source, CD+G decoder) and nulls them.
    void Release();
    // True when something can play: a sound player or a MIDI song.
    bool HasPlayer() const { return m_pSound != nullptr || m_pMidiSong != nullptr || m_pOutside != nullptr; }

    CStreamingSound* m_pSound = nullptr;
    CTctDecode* m_pCdgDecoder = nullptr;
    CAudioSong* m_pMidiSong = nullptr;
    // The notation and lyrics picture of a MIDI song over the song's own melody score (not owned).
    CScoreCtrl* m_pScore = nullptr;
    // True when the score has notation or lyrics to show.
    bool HasScorePage() const;
    // The picture of a video song, shown at the song's position by the render step.
    CVideoStream* m_pVideo = nullptr;
    // The encoder of a performance recorded while the song plays (its file is m_strRecordFile).
    CBladeEnc* m_pRecorder = nullptr;
    QString m_strRecordFile;
    QString m_strRecordLine;  // "singer|title|artist" for the recordings list
    // The outside media player of a DVD or Video CD title (started by play) and its command line.
    CDvdRedirector* m_pOutside = nullptr;
    QString m_strOutsideProgram;
    QStringList m_arrOutsideArgs;
    // True when the sound comes from an audio CD or a raw disc image (its graphics from the subcode).
    bool m_bDiscSong = false;

    std::atomic<DWORD> m_nPosition{0};  // 1/100 s
    int m_nLastLoadPercent = -1;        // decoded length last reported (1/100 s), -1 = none
    int m_nLastSecond = -1;
    DWORD m_dwLastService = 0xFFFFFFFFu;  // ms of the frame's clock
    int m_nDuration = 0;                  // 1/100 s
    DWORD m_dwPausePosition = 0;          // device play cursor saved by a pause
    std::atomic<int> m_bFading{0};
    int m_nFadeDirection = 0;  // 1 in, 0 out
    float m_fFadeLevel = 1.0f;
    DWORD m_dwFadeStart = 0;  // 0 = take the start at the next tick
    DWORD m_dwFadeLength = 0;
    DWORD m_dwLastFadeStep = 0;
    // A seek the tick performs with a fade in (second; -1 = none).
    std::atomic<int> m_nPendingSeekSecond{-1};
    // The end of the stream was reported once; a song ends only once however many ticks see it.
    bool m_bEndReported = false;

    QString m_strAudioFile;
    QString m_strPictureFile;
    QString m_strCoverFile;
    QString m_strTitle;
    QString m_strItemText;
    _ITEMINFO m_Item{};
};
