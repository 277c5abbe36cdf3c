#pragma once
// The queue as text for the touch-screen list ("History\Queue.txt" holds the same records one a line),
// and the reader that brings the numbered songs back at the next start.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "lists/ItemInfo.h"

// One record "%s|%s|%s|(%d,%d,%s)|%d": song number, title, artist, (key,tempo,singer), remote flag.
// The record and field separators cannot be escaped in this format, so inside the texts ";" and "|"
// become blanks, and in the singer also "," "(" ")", so a record always reads back as it was written.
QString FormatQueueRecord(const _ITEMINFO& item);
// Records joined by ";" in queue order.
QString BuildQueueText(const std::vector<_ITEMINFO>& items);

// The queue file's path: "History/Queue.txt" of the documents folder.
QString QueueFilePath();
// Writes the text with one record a line, no line break after the last (UTF-16LE with its mark),
// through a temporary file renamed over the old one. False when it could not be written (the old file
// is kept).
bool WriteQueueFileText(const QString& strPath, const QString& strQueueText);

// The file's line of a row: the record, then "|folder|file name|state|id". A row comes back by its
// file (a library number may since name another song, and a song from outside the library has
// none), with its state (bit 0 played, bit 1 the play cursor) so that a sung song does not wait
// again, and its id at the web back end so that the back end's copy of it is known for the same row.
// Folder and file name are left empty when they hold "|" or a line break.
// The flag an opened Queue entry gets: it has been sung and is no reservation any more.
inline constexpr DWORD kItemSung = 0x40;
inline constexpr int kQueueRowPlayed = 1;
inline constexpr int kQueueRowCursor = 2;
QString FormatQueueFileLine(const _ITEMINFO& item, bool bCursor = false);
// The line after the rows that keeps the newest id of a phone's entry the player has heard of, so
// that at the next link the back end's entries it never heard of are told from those it took out.
QString FormatQueuePhoneIdLine(int64_t llId);
// Writes the lines (one a line, no line break after the last) through a temporary file renamed over
// the old one; false when it could not be written (the old file is kept).
bool WriteQueueFileLines(const QString& strPath, const QStringList& lines);

struct QueueFileEntry {
    int nSongNumber = 0;
    int nKey = 0;
    int nTempo = 0;
    QString strSinger;
    QString strTitle;
    QString strArtist;
    QString strFolder;
    QString strFileName;
    // Field 0 as written ("000123", or the index text of a song from outside the library).
    QString strNumber;
    bool bRemote = false;
    int nState = 0;
    int64_t llId = 0;
};
// The songs of the file: lines that hold "|" and start with a non-zero number, and lines with a path
// (number 0) of songs from outside the library; a file of the five record fields alone is read by
// its numbers. False when the file is missing or unreadable (nothing restored).
bool ReadQueueFile(const QString& strPath, std::vector<QueueFileEntry>& entries, int64_t* pPhoneId = nullptr);
