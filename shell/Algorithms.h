#pragma once
// Small shared algorithms: CRC-32, day numbers, the hundredths-of-a-second date stamp, file names from
// a naming pattern, dotted version comparison, ZIP song archives (listing and unpacking in-process,
// with Info-ZIP's unzip only as the fallback for archives the library cannot open) and a confirmation
// box that closes itself.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/WinTypes.h"

// Win32 error numbers that these helpers report.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_CRC = 23;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_OPEN_FAILED = 110;

class CCrc32Dynamic {
public:
    CCrc32Dynamic() = default;
    virtual ~CCrc32Dynamic() = default;

    // Builds the table of the reflected polynomial 0xEDB88320 (again on every call).
    void Init();
    // The standard CRC-32 (ZIP, zlib). 0, or ERROR_CRC before Init; the CRC is 0 after a failure.
    DWORD BufferCrc32(const void* pData, size_t nLength, DWORD& dwCrc32) const;
    // The CRC-32 of the whole file. 0, the open error, ERROR_READ_FAULT when a read fails, or
    // ERROR_CRC before Init; the CRC is 0 after a failure.
    DWORD FileCrc32(const QString& strPath, DWORD& dwCrc32) const;

private:
    std::unique_ptr<DWORD[]> m_pTable;
};

// The Julian Day Number of a Gregorian date (1 January 2000 gives 2451545).
std::int32_t JulianDayNumber(int nDay, int nMonth, int nYear);

struct CDateTimeStamp {
    DWORD m_dwYear = 0;
    DWORD m_dwStamp = 0;  // hundredths of a second since 1 January 00:00:00.00 of the year
    BYTE m_bValid = 0;

    // Month 1-12, full year. An invalid date or time leaves the stamp and clears m_bValid.
    void Set(int nSecond, int nMinute, int nHour, int nDay, int nMonth, int nYear);
};

// What a naming pattern takes from a song record.
struct NamingFields {
    QString strAlbum;
    QString strArtist;
    QString strTitle;
    QString strFileName;  // the record's file name with its extension
    int nTrack = 0;
};

// "%0" album (or "ALBUM"), "%1" artist, "%2" track "%02d", "%3" title, "%4" file name without its last
// four characters, "%5" " artist ", "%6" " title " (values trimmed). A "%" with no digit after it
// counts as "%0"; a code above 6 stays as written. Without any code, " <track>" is appended, or an
// empty pattern gives "Track <nn>". Each value is made a valid file name first, so a tag can never
// add a folder to the result.
QString ExpandNamingPattern(const QString& strPattern, const NamingFields& fields);

// 1 when a is newer, -1 when b is, 0 when equal, -21 when a is not a version, -22 when b is not.
int CompareVersionStrings(const QString& strA, const QString& strB);

// ZIP listing flags.
constexpr DWORD ZIP_HAS_CDG = 0x01;
constexpr DWORD ZIP_HAS_WRK = 0x10;
constexpr DWORD ZIP_HAS_MID = 0x20;
constexpr DWORD ZIP_HAS_KAR = 0x40;
constexpr DWORD ZIP_HAS_MP3 = 0x100;
constexpr int kZipMaxEntries = 10;  // a song archive; the listing of more is not examined

// 1 for a graphics-and-audio song (".cdg" and ".mp3"), else 2 for a MIDI song (".wrk", ".mid", ".kar"),
// else 0. The graphics size is the first ".cdg" entry's length, the audio size the last ".mp3" one's.
int ListZipArchive(const QString& strArchive, DWORD& dwAudioSize, DWORD& dwGraphicsSize, DWORD& dwFlags);
// The same from the text of an "unzip -l" listing.
int ParseZipListing(const QStringList& arrLines, DWORD& dwAudioSize, DWORD& dwGraphicsSize, DWORD& dwFlags);

// What one archive entry of outside origin may inflate to: at most nMaxBytes, and at most nMaxRatio
// times its compressed size (with 1 MiB to spare for tiny entries). A zip bomb passes one of them.
struct ZipEntryLimits {
    qint64 nMaxBytes = 256LL * 1024 * 1024;
    qint64 nMaxRatio = 200;
};
// Inflates the current entry of a minizip archive (an unzFile) piece by piece into fnChunk (false
// from it stops). False with the reason when the entry is damaged, passes a limit or was stopped;
// a limit is found out before more than it was inflated.
bool InflateZipEntry(void* zip, const ZipEntryLimits& limits, const std::function<bool(const char*, int)>& fnChunk,
                     QString* pstrReason = nullptr);
// The same into memory.
bool ReadZipEntryBounded(void* zip, QByteArray& out, const ZipEntryLimits& limits = {}, QString* pstrReason = nullptr);

// Unpacks the song of an archive that ListZipArchive classified (its flags) into a fresh private
// folder under the temporary work folder's "_unzip": the ".mp3" (or the MIDI file) becomes the media
// path and stays on disk; the graphics file (".cdg") is read into graphics, as long as it really is.
// Entry names are never used as paths: absolute names and ".." are refused and every file is written
// under the fresh folder by its own file name; entries are inflated within ZipEntryLimits. TRUE when
// a media path was found.
BOOL ExtractZipArchive(const QString& strArchive, QString& strMediaPath, QByteArray& graphics, DWORD dwFlags);

// Removes the unpacked songs of earlier runs (the "dec" folders under "_unzip"); for the start of a
// run, while no song of this run is playing from there.
void ClearZipWorkFolder();

// The same through the outside unzip program (the route for archives the library cannot open).
BOOL ExtractZipArchiveWithTool(const QString& strArchive, QString& strMediaPath, QByteArray& graphics, DWORD dwFlags);

// Shows the text in a "Confirm" box with a question icon and an OK button that closes itself after
// the seconds; returns 1 (OK) either way.
int MessageBoxWithTimeout(const QString& strText, int nSeconds);
