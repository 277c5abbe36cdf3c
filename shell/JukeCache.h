#pragma once
// Turns a text playlist of any encoding and shape into a normalised cache file before a list loads it:
// UTF-16LE with FF FE, one record line per song ("\r\n" after each) and nothing else.
//
// The cache lives in "LoadJuke" under the temporary work folder and is named after the CRC-32 of the
// source's bytes ("%08x.txt"), so the same content always maps to the same cache file. A cache is
// taken as it is only when the source is provably the one it was made from (the checksum, size and
// time kept beside it as "<cache name>.src") and the cache is whole and unedited (its own checksum,
// the count recorded); any other is written anew. The grammar is that of the song-list readers, with these
// differences: a header is looked for in every file with a byte-order mark (UTF-8 included), and in
// headerless files "//" lines are comments, one of which holding "utf8" makes an unmarked file UTF-8.
#include <QHash>
#include <QString>

#include "platform/WinTypes.h"

struct JukeCacheResult {
    bool bOk = false;         // the conversion finished (a "naming" list is a success with no records)
    int nRecords = 0;         // records written to the cache
    QString strCachePath;     // set before the source is opened, also on failure
    QString strError;         // the text for the error message box, empty on success
    QString strText;          // on success the cache's text after its mark: the record lines, each ending "\r\n"
    bool bUnwritten = false;  // converted with bWrite false: the cache file is still to be written
};

// The CRC-32 of a file's bytes (reflected 0xEDB88320, as zlib computes it), 0 when it cannot be read.
DWORD JukeFileCrc32(const QString& strPath);

// Converts strSource into its cache under strTempWorkPath + "/LoadJuke" (created when missing).
// An empty strTempWorkPath means the program's temporary work folder (GetTempWorkPath). After each
// successful conversion the settings file records the count: section "Juke", key the cache file name
// (and the next conversion of the same bytes checks the cache against it).
JukeCacheResult ConvertListFileToJukeCache(const QString& strSource, const QString& strTempWorkPath = QString());

// The same in two halves, so that the conversion can run on another thread than the one that owns the
// settings file: the counts of section "Juke" read before, a work folder given (not empty), and the
// count of a finished conversion recorded after it (left alone when it is already so).
using JukeCounts = QHash<QString, int>;
JukeCounts RecordedJukeCounts();
// With bWrite false a new conversion leaves the cache file to WriteJukeCacheFile, so that the caller
// can write it while it reads the records.
JukeCacheResult ConvertListFileToJukeCache(const QString& strSource, const QString& strTempWorkPath,
                                           const JukeCounts& counts, bool bWrite = true);
bool WriteJukeCacheFile(const JukeCacheResult& result);
void RecordJukeCount(const JukeCacheResult& result);
