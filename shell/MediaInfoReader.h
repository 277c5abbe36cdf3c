#pragma once
// Facts about a media file from libmediainfo's text report: bit rates, names, dates and the duration.
//
// The library is loaded at run time (dlopen of "libmediainfo.so.0", through its C interface) the first
// time a reader is made; without it every getter gives empty text or 0 and Open gives FALSE.
#include <QString>

#include "platform/WinTypes.h"

class CMediaInfoReader {
public:
    CMediaInfoReader();
    // The same with another library file name (a setting, or a missing one in tests).
    explicit CMediaInfoReader(const char* pszLibrary);
    CMediaInfoReader(const CMediaInfoReader&) = delete;
    CMediaInfoReader& operator=(const CMediaInfoReader&) = delete;
    ~CMediaInfoReader();

    // Opens the file in the library and takes its report. TRUE when the library gave a handle and
    // opened the file.
    BOOL Open(const QString& strPath);
    bool IsLibraryLoaded() const { return m_pHandle != nullptr; }

    // The report text ("\r\n" line ends). SetReport puts in a report got elsewhere.
    const QString& GetReport() const { return m_strReport; }
    void SetReport(const QString& strReport);

    // The value of a field of a section of the report ("Audio", "Bit rate"), or empty. The field is
    // looked for from the section on, so a field missing in its section comes from a later one.
    QString FindReportValue(const QString& strSection, const QString& strField) const;

    unsigned GetAudioBitRate() const;
    unsigned GetVideoBitRate() const;
    QString GetAlbum() const;
    QString GetPerformer() const;
    // "Track name" of section "General", or "Movie name" for ".avi" and ".wmv" files.
    QString GetTitle() const;
    QString GetTrackPosition() const;
    QString GetGenre() const;
    QString GetRecordedDate() const;
    // "Duration" of "General", else of "Audio", in whole seconds ("3 min 25 s" and "3mn 25s" give 205).
    unsigned GetDurationSeconds() const;
    // The same to the millisecond ("1 s 175 ms" gives 1175).
    quint64 GetDurationMs() const;

    // A "Duration" text in seconds.
    static unsigned ParseDurationSeconds(const QString& strDuration);
    static quint64 ParseDurationMs(const QString& strDuration);
    // The number at the start of a report value ("128 kb/s" 128, "1 411 kb/s" 1411), 0 when none.
    static unsigned ParseReportNumber(const QString& strValue);

    int m_nTitleByTrack = 1;

    // The loaded library's entry points (one per library name, kept for the life of the process).
    struct Library;

private:
    QString GeneralParameter(const char16_t* pszName) const;
    unsigned BitRate(const QString& strSection) const;

    const Library* m_pLibrary = nullptr;
    void* m_pHandle = nullptr;
    bool m_bFileOpen = false;
    QString m_strReport;
};
