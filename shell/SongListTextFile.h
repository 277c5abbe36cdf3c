#pragma once
// The text form of a song list: saved playlists, lists written by the rip and convert jobs, the
// "juke.txt" catalogues of song folders and lists other programs make.
//
// A list file (UTF-16LE with FF FE when this program writes it; lines end "\r\n"):
//   ;header : playlist, format(|) : index,title,artist,file,path,album,ctrl,info
//   ;
//   000001|Title|Artist|song.mp3|D:\Karaoke\Pop|Album|[0,0,0,0,0,-9,0,0,215](memo)Anna|7-Pop-1999-0|lang=eng
//   ;
// Comment lines begin ";"; a line "#" + a three-letter code ("#jpn") sets the language of the records
// after it. Paths inside records are kept exactly as written (Windows folders included).
//
// The readers accept the header types "playlist" and "record" ("naming" is a list without songs), and
// two headerless shapes: four "|" fields (file|index|title|artist) and fixed columns (5-character index,
// 39-character title, artist).
//
// Errors are returned (and logged); a window that calls the readers shows the error text in a message
// box with the error icon.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

#include "platform/WinTypes.h"

class CStdioFileEx;

// The header line this program writes on playlists (without its line end).
inline constexpr char16_t kPlaylistHeaderLine[] =
    u";header : playlist, format(|) : index,title,artist,file,path,album,ctrl,info";

// The readers' error texts, exactly as the user sees them.
inline constexpr char16_t kErrCannotLoadPlayList[] = u"Cannot load PlayList !!!";
inline constexpr char16_t kErrInvalidUnicodeList[] = u"Invalid ZEMO Unicode *.txt file";
inline constexpr char16_t kErrInvalidList[] = u"Invalid ZEMO *.txt file";

// The fields of one record line. The song record of the lists converts to and from this; the field
// widths of that record are applied there (ParseCtrlFieldToItem cuts memo and customer as it does).
struct SongListRecord {
    enum Setting { Volume, Pitch, Tempo, Vocal, Sync, Silence, OnTime, OffTime, SettingCount };

    QString strIndex;
    QString strTitle;
    QString strArtist;
    QString strFileName;  // the file name field; may carry further ";"-separated parts after the name
    QString strFolder;
    QString strAlbum;
    std::array<qint16, SettingCount> nSettings{};
    qint32 nDuration = 0;  // seconds
    QString strMemo;
    QString strCustomer;
    int nTrack = 0;
    QString strGenre;
    int nYear = 0;
    bool bChecked = false;
    QString strLanguage;  // "eng", "jpn", ...; empty for none
    // For LabelListItemsFromCatalog: a record with bSkip set is left alone; 0x04 is set on a match.
    bool bSkip = false;
    DWORD dwFlags = 0;
};

// Writers of new records without settings use this ctrl field (Silence -9: not analysed yet).
QString MakeNewRecordCtrlField(int nDurationSeconds);

// The record line (fields 0 to 7, then "|lang=" and the language when there is one).
// nMode 0: as stored. nMode > 0: the index field holds the first ";" part of the file name field.
// nMode < 0: the file field holds only the first ";" part and the path field is empty.
void FormatItemInfoLine(const SongListRecord& record, QString& strLine, int nMode = 0);
QString FormatItemInfoLine(const SongListRecord& record, int nMode = 0);

// The ctrl field "[v,p,t,vo,sy,si,on,off,dur](memo)customer". Values 0-5 are signed 8-bit numbers,
// 6-8 16-bit; missing numbers are 0. Memo and customer start empty.
void ParseCtrlField(QStringView strText, std::array<qint16, 9>& nValues, QString& strMemo, QString& strCustomer);
// The same into a record: its eight settings, its duration (value 8, unsigned 16-bit), its memo (at
// most 127 characters) and, when not empty, its customer (at most 79 characters).
void ParseCtrlFieldToItem(const QString& strText, SongListRecord& record);

// The type word of a list's header ("playlist", "Record", "History", ...), or empty. Only files that
// begin with a byte-order mark are examined.
QString GetListFileHeaderType(const QString& strPath);

// Reads a list into record lines: header-mode records joined and tagged with their language, headerless
// records as "index|title|artist|file|path" (",lang=" + code appended to the path when a language line
// is in force). TRUE on success; FALSE with an empty output and the error text.
BOOL ReadListFile(const QString& strPath, QStringList& arrLines, QString* pstrError = nullptr);

// Writes record lines. bUnicode FALSE: an 8-bit "index|title|artist" catalogue in the ANSI page, no
// header. Unicode: nMode 0 a new list (header, ";", the lines, ";"); nMode 1 appends with the indexes
// renumbered after the highest in the file (a missing file is created first); nMode 2 appends as they
// are. Each write replaces the file atomically. FALSE when nothing could be written.
BOOL SaveListFileLines(const QString& strPath, BOOL bUnicode, int nMode, const QStringList& arrLines);
// The same with the lines read from an open text file until its end (bAppend: as nMode 1, but a
// missing file is not created).
BOOL SaveListFileFromReader(const QString& strPath, BOOL bUnicode, BOOL bAppend, CStdioFileEx& reader);

// The number of "|" in a text.
int CountFieldSeparators(const QString& strText);

// Gives the records shown in a file list their title, artist, album, language and settings from a
// catalogue read with ReadListFile. Records match by the number at the start of their file name when
// more than half of the catalogue lines begin with a number, else by the file name itself; each
// catalogue line matches once. fnDuration (optional) gives the seconds of a song file when the
// catalogue has no ctrl field; fnPump (optional) runs after each record so a window stays responsive.
BOOL LabelListItemsFromCatalog(std::vector<SongListRecord>& arrRecords, QStringList arrLines,
                               const std::function<int(const QString& strMp3Path)>& fnDuration = {},
                               const std::function<void()>& fnPump = {});

// ---- Shared grammar of the list readers (also used by the juke cache conversion) ----

struct ListFileReadOptions {
    // Scan for a header in every file with a byte-order mark, UTF-8 included (else UTF-16 only).
    bool bHeaderInAnyMarkedFile = false;
    // Headerless files: "//" lines are comments, and one holding "utf8" makes an unmarked file UTF-8.
    bool bSlashComments = false;
};

enum class ListFileReadResult { Ok, Naming, CannotOpen, InvalidUnicodeList, InvalidList };

// Runs the reader grammar over a list file and hands each record line to fnRecord.
ListFileReadResult ReadListFileRecords(const QString& strPath, const ListFileReadOptions& options,
                                       const std::function<void(const QString& strRecord)>& fnRecord);

// The error text of a result (empty for Ok and Naming).
QString ListFileReadErrorText(ListFileReadResult result);

// _wtoi-style number at the start of a text (leading blanks and a sign allowed; 0 when none).
int LeadingNumber(QStringView strText);
int LeadingNumber(const QString& strText);
