#pragma once
// The audio-CD track model: the tracks (name, start sector, length) that the file browser lists and
// that the drive object consults when the CD player opens a track file.
#include <cstdint>
#include <vector>

#include <QString>

class CDisc {
public:
    virtual ~CDisc() = default;
    virtual int GetTrackCount() = 0;
    virtual void Reset() = 0;
};

class CDiscAudio : public CDisc {
public:
    struct CAudioTrack {
        int32_t bytes = 0;     // seconds x 176400 (44.1 kHz 16-bit stereo)
        double seconds = 0.0;  // whole seconds of the length
        QString name;          // "Track %02d.cda" from the file browser
        int32_t start = 0;     // first sector (LBA)
        int32_t length = 0;    // sectors of 1/75 s
        QString artist;
        QString title;
    };

    CDiscAudio() = default;
    ~CDiscAudio() override;
    CDiscAudio(const CDiscAudio&) = delete;
    CDiscAudio& operator=(const CDiscAudio&) = delete;

    int GetTrackCount() override;
    void Reset() override;
    // Appends a track and returns its whole seconds (length / 75).
    int AddTrack(const QString& name, int start, int length);

    // Tracks by index from 0; null outside the list.
    CAudioTrack* GetTrack(int nIndex);
    const CAudioTrack* GetTrack(int nIndex) const;

private:
    std::vector<CAudioTrack*> m_tracks;
};
