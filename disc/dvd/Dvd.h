#pragma once
// The disc video model: where a DVD-Video or Video CD disc keeps its video, what the media player
// reported about it, the names of the rows the file browser shows for it, and its title tree.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "disc/dvd/Ifo.h"

// What the video manager file says of the disc.
struct DvdVideoManagerSummary {
    BYTE nRegion = 0;
    BYTE nSide = 0;
    WORD nVolumes = 0;
    WORD nVolumeNumber = 0;
    WORD nTitleSets = 0;
    DWORD nFileLength = 0;
};

// Volume queries, replaceable so that tests need no mounted disc.
struct DvdVolumeQueries {
    std::function<bool(const QString& strPath)> fnIsVolumeRoot;
    std::function<QString(const QString& strPath)> fnVolumeName;
    std::function<QString(const QString& strPath)> fnFileSystemName;
    static DvdVolumeQueries System();
};

class CDVD {
public:
    static constexpr int kMaxTitles = 260;
    static constexpr int kMaxAudioStreams = 128;
    static constexpr int kMaxAudioLine = 259;

    struct TitleInfo {
        int nChapters = 0;
        int nAngles = 0;
    };

    CDVD();
    virtual ~CDVD() = default;

    void Clear();
    // Returns 1, or 0 when the path is no disc folder at all (the label is then "Movie").
    int SetDiscPath(const QString& strPath);
    bool DetectVcd(const QString& strPath);
    QString GetVideoFolder() const { return m_strVideoFolder; }
    bool ReadVideoManager();
    void ScanTitleSets();
    void ParseIdentifyOutput();
    // The media player's arguments for an item name, as an argument vector (e.g. "dvd://2",
    // "-dvdangle", "2", "-chapter", "1-1").
    QStringList BuildPlayArguments(const QString& strItem, int* pnTitle = nullptr, int* pnAngle = nullptr,
                                   int* pnChapter = nullptr) const;
    // Whole seconds of a chapter (1-based; 0 is taken as 1), 0 when no movie has it.
    int GetChapterLength(int nTitle, int nAngle, int nChapter) const;
    // The device argument of the media player: the folder that holds the video folder.
    QString GetPlayDevice() const;
    // The media player's identify run for this disc, as an argument vector.
    QStringList BuildIdentifyArguments(const QString& strPlayer) const;
    // Runs the identify command, keeps its lines and parses them; false when the player did not run.
    bool Identify(const QString& strPlayer);

    void SetVolumeQueries(DvdVolumeQueries queries) { m_volumes = std::move(queries); }

    QString m_strVideoFolder;
    QString m_strVolumeLabel;
    BYTE m_bDvd = 0;
    QStringList m_identifyLines;
    QString m_strVolumeId;
    double m_dFramesPerSecond = 0.0;
    int m_bManyTitles = 0;
    int m_nTitles = 0;
    int m_nAudioStreams = 0;
    TitleInfo m_titles[kMaxTitles];  // title n at n - 1
    QString m_audioStreams[kMaxAudioStreams];
    QStringList m_itemNames;
    std::vector<std::unique_ptr<CMovie>> m_movies;
    std::optional<DvdVideoManagerSummary> m_videoManager;

private:
    void ResetIdentify();
    void BuildItemNames();

    DvdVolumeQueries m_volumes;
};
