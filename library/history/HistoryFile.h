#pragma once
// The played-songs history file "History\History.txt" and the rows built from it.
//
// UTF-16LE with FF FE, lines end "\r\n":
//   ;header : History, format(|) : date,time,customer,title,artist,album,filepath,filename,ctrl+memo,info
//   ;
//   2026-12-31|21:05:09|Anna|Title|Artist|Album|song.mp3;song.cdg|D:\Songs\|[0,0,0,0,0,0,0,0,215](memo)|3-Pop-1999|lang=eng
// The header says "filepath" before "filename", but the player writes the file name first; the reader
// takes both orders. An exported block has ten fields (no language) and ends with a ";" line.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "lists/ItemInfo.h"

// Set on history rows: track, genre and year are valid.
constexpr DWORD ITEM_TAG_INFO = 0x04;

namespace historyfile {

// The header line (without its line end); its type word is "History".
extern const char16_t kHeaderLine[];
extern const char16_t kHeaderType[];
// The error text of a history file that cannot be written.
extern const char16_t kErrCannotSave[];
// The error text of Load and Append on a file whose header type is not "History".
extern const char16_t kErrInvalidHistory[];

// The index text of a history row holds three 16-character texts: row number, date, time.
constexpr int kSubFieldChars = 16;
QString RowNumberText(const _ITEMINFO& item);
QString DateText(const _ITEMINFO& item);
QString TimeText(const _ITEMINFO& item);
void SetDateTimeTexts(_ITEMINFO& item, const QString& strNumber, const QString& strDate, const QString& strTime);

// "%4d-%02d-%02d" and "%2d:%02d:%02d" (the hour padded with a blank).
QString FormatDate(const QDate& date);
QString FormatTime(const QTime& time);

// A field made safe for a '|' record: '|', CR and LF become blanks, so a name can never shift the
// fields of its line or split it.
QString CleanField(const QString& strField);

// The twelve values of a history row (row number first) to a record: flags, attribute byte, fields
// cut to their room, the info value cut into track, genre and year, "lang=" removed.
_ITEMINFO BuildHistoryRow(const QStringList& values);

// The record lines of a history file's bytes: UTF-16LE, leading marks skipped, lines cut at CR LF
// (text after the last one is not a line; a lone CR or LF is dropped from its line), trimmed; comment
// lines and lines without '|' dropped. A line with a byte too many or too few is skipped alone and
// counted in *pnDamaged.
QStringList ReadHistoryLines(const QByteArray& bytes, int* pnDamaged = nullptr);

// The twelve row values of the k-th kept line (k from 1); the folder is put before the file name.
QStringList RowValuesFromLine(const QString& strLine, int k);

// True when the text names a folder: a drive ("X:\"), a network path or an absolute Linux path.
bool LooksLikeFolder(const QString& strValue);

// The line that a played song adds (without its line end) and the row values that follow it; the
// played line holds customer, title, artist, file name, folder, album, ctrl+memo, info, language.
QString FormatPlayedLine(const QString& strPlayed, const QDateTime& when, QStringList* pRowValues, int nRowNumber);

// Appends one line (its "\r\n" added here) to a UTF-16LE history file without rewriting it (a file
// rewritten through a temporary copy would cost the whole file for every song). The line goes out
// in one write behind the file's last line end and is synced to the disk before this returns; a
// failed write is cut off again, so the file keeps exactly its whole lines, and is reported. A crash
// leaves at worst the tail of a line, which the reader skips (text after the last line end is not a
// line) and the next append cuts away. bCreate makes a missing file with its byte-order mark; false
// when the line could not be written.
bool AppendLineDurably(const QString& strPath, const QString& strLine, bool bCreate);

// The export line of a row (ten fields, without its line end).
QString FormatExportLine(const _ITEMINFO& item);

// The group key of an item for a column of the history list (plain form, or the tree's form with
// "No Title" and its kin for empty keys).
QString GroupKey(const _ITEMINFO& item, int nColumn, bool bTreeForm);

// The shown text of a column (the history list's column table), cut to 259 characters.
QString CellText(const _ITEMINFO& item, int nColumn);

// The list's comparison for a sort column (ascending; < 0, 0, > 0).
int CompareItems(const _ITEMINFO& a, const _ITEMINFO& b, int nColumn);

}  // namespace historyfile
