#pragma once
// Song media for the web player: one folder per song number under Lyriva/media holding the song's
// playable music and video and its list file <number>.txt ("MusicFile:"/"LyricFile:" lines, or the
// single error line), kept to the newest 129 folders. The back end serves these folders as they are.
//
// The song number comes from a browser, so it must be a plain number before it names a folder; the
// outside programs (ffmpeg, ffprobe) get their arguments as a list, never through a shell.
#include <QString>
#include <QStringList>

#include "lists/ItemInfo.h"
#include "platform/WinTypes.h"

inline constexpr const char kszWebMediaError[] = "error:This format is not supported.";
// Graphics of this size or less are not worth a lyric part of their own.
inline constexpr qint64 kSmallGraphicsBytes = 2623999;

class IWebMediaFrame {
public:
    virtual ~IWebMediaFrame() = default;
    // Lyriva/media in the system-drive folder.
    virtual QString GetMediaFolder() const;
    virtual _ITEMINFO* FindServerItemByNumber(int nNumber) { return nullptr; }
    // [Settings] bWebKaraokeMode.
    virtual bool IsWebKaraokeMode() const { return false; }
    // m_bEnableDirectShow: MP4 decoding is available.
    virtual bool IsMp4Playable() const { return true; }  // default: FFmpeg always decodes MP4
    virtual QString GetFfmpegPath() const;
    // Whether a file has an audio and a video stream (ffprobe by default).
    virtual bool ProbeStreams(const QString& strPath, bool& bAudio, bool& bVideo);
    // Runs ffmpeg with the arguments and returns its whole output (both channels); false when it
    // could not run.
    virtual bool RunFfmpeg(const QStringList& arrArgs, QString& strOutput);
    // ".scdg": the song of the container folder with that number, "music;lyric"; empty when none.
    virtual QString ExtractDiscSong(const QString& strFolder, int nSongNumber) { return QString(); }
    // ".zip": the unpacked audio file (graphics handed to the frame); empty when extraction fails.
    virtual QString ExtractZipSong(const QString& strPath) { return QString(); }
    // ".enc": the cloud client's decode of the file; its whole output text.
    virtual QString DecodeCloudFile(const QString& strPath) { return QString(); }
};

class CWebMedia {
public:
    explicit CWebMedia(IWebMediaFrame* pFrame) : m_pFrame(pFrame) {}

    // The song folder of the number made ready; the lines it offers go to arrLines. True when at
    // least one line exists.
    bool PrepareWebMedia(const QString& strNumber, QStringList& arrLines);
    // The music and lyric files of a song file; S_OK or E_FAIL (see the table in the source).
    HRESULT ResolveWebSongFiles(const QString& strPath, QString& strMusic, QString& strLyric);
    // Keeps the n + 1 newest prepared folders.
    void PruneUploadedMedia(int n);
    // Deletes every prepared folder.
    void ClearUploadedMedia();

    // The song number as a folder name: digits only, at most 16 of them.
    static bool IsSafeNumber(const QString& strNumber);
    // "Cloud decode" output: the decoded file named by the JSON after "Decode ", or empty.
    static QString ParseDecodeOutput(const QString& strOutput);

private:
    QStringList PreparedFolders() const;
    bool ExtractAudio(const QString& strVideo, const QString& strOut);

    IWebMediaFrame* m_pFrame;
};
