#pragma once
// The CDDB client of the audio-CD listing: the disc id, the commands of CDDB over HTTP (protocol
// level 6) and the parsers of the server's answers. The answers come from the network, so every
// parser bounds what it keeps and refuses a category, disc id, host or address that could change
// the next request into something else. The network calls block (one GET per command).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// One table-of-contents position: minute, second and frame (1/75 s) including the 2-second lead-in.
struct CCDDBTrackPosition {
    int m_nMinute = 0;
    int m_nSecond = 0;
    int m_nFrame = 0;
    // Frames since 00:00:00 (LBA + 150).
    int Frames() const { return m_nMinute * 4500 + m_nSecond * 75 + m_nFrame; }
    static CCDDBTrackPosition FromFrames(int nFrames);
};

struct CCDDBSite {
    QString m_strHost;
    int m_nPort = 80;
    QString m_strAddress;   // path of the CGI
    QString m_strProtocol;  // "http", "cddbp" (empty in the old site format)
    QString m_strLatitude, m_strLongitude, m_strDescription;
};

struct CCDDBQueryResult {
    QString m_strCategory;
    uint32_t m_dwDiscId = 0;
    QString m_strArtist;
    QString m_strTitle;
};

struct CCDDBRecord {
    QString m_strArtist;           // DTITLE before " / "
    QString m_strTitle;            // DTITLE after " / " (all of it without one)
    int m_nYear = 0;               // DYEAR, 0 when missing or not a year
    QString m_strGenre;            // DGENRE
    QStringList m_arrTrackTitles;  // TTITLE0, TTITLE1, ... (a gap ends the list)
};

class CCDDB {
public:
    static constexpr int kMaxTracks = 99;

    // The standard CDDB disc id of a table of contents whose last position is the lead-out; 0 when
    // there is no track or a position goes backwards.
    static uint32_t ComputeDiscId(const std::vector<CCDDBTrackPosition>& arrPositions);
    // The starting server record.
    static CCDDBSite DefaultSite();
    // A server record from an address "http://host[:port][/path]" (port 80 and the default path
    // when not given); false for another scheme or a host or path that could not be sent safely.
    static bool SiteFromUrl(const QString& strUrl, CCDDBSite& site);
    // The text of an answer: UTF-8 as protocol level 6 sends it; bytes that are not UTF-8 come from
    // an entry of an older level and are read as Latin-1.
    static QString AnswerText(const QByteArray& body);

    // "hello=user+host+MfcCDDB+1.31&proto=6", names reduced to letters and digits ('_' for others).
    static QString Hello(const QString& strUser, const QString& strHost);
    static QString SitesCommand() { return QStringLiteral("sites"); }
    static QString QueryCommand(uint32_t dwDiscId, const std::vector<CCDDBTrackPosition>& arrPositions);
    static QString ReadCommand(const QString& strCategory, uint32_t dwDiscId);
    // The request address of one command on a site.
    static QString RequestUrl(const CCDDBSite& site, const QString& strCommand, const QString& strHello);

    // Parsers of the answers (text as the server sent it). False for an error code or a broken
    // answer; what passed the checks is kept.
    static bool ParseSites(const QString& strAnswer, std::vector<CCDDBSite>& arrSites);
    static bool ParseQuery(const QString& strAnswer, std::vector<CCDDBQueryResult>& arrResults);
    static bool ParseRead(const QString& strAnswer, CCDDBRecord& record);

    // Checks on names taken from answers before they go into a request.
    static bool IsSafeCategory(const QString& strCategory);
    static bool IsSafeHost(const QString& strHost);
    static bool IsSafeAddress(const QString& strAddress);

    // The network: one GET per call; false on a transfer failure or a refused answer.
    bool Sites(const CCDDBSite& site, std::vector<CCDDBSite>& arrSites);
    bool Query(const CCDDBSite& site, uint32_t dwDiscId, const std::vector<CCDDBTrackPosition>& arrPositions,
               std::vector<CCDDBQueryResult>& arrResults);
    bool Read(const CCDDBSite& site, const QString& strCategory, uint32_t dwDiscId, CCDDBRecord& record);

    // Replaceable transport (tests); default: CHTTPClient. Returns false on failure.
    std::function<bool(const QString& strUrl, QByteArray& body)> m_fnGet;
    QString m_strUser;  // default "anonymous"
    QString m_strHost;  // default "localhost"
    long m_msConnectTimeout = 10000;
    long m_nStallSeconds = 60;

private:
    bool Get(const CCDDBSite& site, const QString& strCommand, QString& strAnswer);
};

// One GET over the HTTP client: the body of a 200 answer, whole (an answer larger than
// kMaxCddbAnswerBytes fails).
inline constexpr qint64 kMaxCddbAnswerBytes = qint64(1) << 20;
bool CddbHttpGet(const QString& strUrl, QByteArray& body, long msConnectTimeout, long nStallSeconds);

// A track title "guest / song" gives that artist and song (trimmed); otherwise the disc artist and
// the title as it is.
void SplitTrackTitle(const QString& strTrackTitle, const QString& strDiscArtist, QString& strArtist, QString& strTitle);
