#pragma once
// The queue as text for the touch-screen list ("History\Queue.txt" holds the same records one a line),
// and the reader that brings the numbered songs back at the next start.
#include <QString>
#include <QStringList>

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

// The file's line of a row: the record, then "|folder|file name" so that a song that is not in the
// song library (a file given on the command line, a song of a playlist) comes back from its path.
// Folder and file name are left empty when they hold "|" or a line break.
QString FormatQueueFileLine(const _ITEMINFO& item);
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
};
// The songs of the file: lines that hold "|" and start with a non-zero number, and lines with a path
// (number 0) of songs from outside the library. False when the file is missing or unreadable
// (nothing restored).
bool ReadQueueFile(const QString& strPath, std::vector<QueueFileEntry>& entries);
