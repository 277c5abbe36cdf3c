#pragma once
// Folders of the installation, path building and splitting, and small file helpers.
//
// Every data folder hangs under the data root (platform::DataRoot): the documents application folder
// and the system-drive folder are the root itself, so "History", "Record", "Utility", "whdump" and the
// rest are its sub-folders. Program files live beside the executable. Names may be given with
// Windows separators ("History\\History.txt"): backslashes are read as separators when joining and
// opening. Paths read from stored files keep their backslashes until they are opened (NativePath).
//
// The helpers return owned strings; there are no shared result buffers.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/WinTypes.h"

// The program's fixed identifier (a braced GUID of 38 characters): names the temporary work folder
// and is handed to the cloud back end.
QString AppIdentifier();

// A stored path made ready to open: every backslash becomes "/".
QString NativePath(const QString& strPath);

// Folder helpers: the folder joined with the name; an empty name gives the folder itself.
QString GetDocumentsAppPath(const QString& strName = QString());    // created when missing
QString GetSystemDriveAppPath(const QString& strName = QString());  // created when missing
QString GetExeDirPath(const QString& strName = QString());          // never created
// The folder where the outside screen recorder's ffmpeg and mplayer are looked for: the folder of
// "ffmpeg" on PATH; empty when there is none.
QString GetScreenRecorderFfmpegPath(const QString& strName = QString());
// The per-user temporary work folder (mode 0700, owner checked), created on every call; the name is
// appended as given and doubled separators are collapsed.
QString GetTempWorkPath(const QString& strName = QString());

QString GetMyDocumentsFolder();
// "~/Karaoke Songs".
QString GetDefaultSongFolder();
// Linux has no drive letters: the mount points of real (block-device or network) file systems, in
// mount order; the stand-in for the drive list.
QStringList GetVolumeRoots();
// The drive letter of a Windows-style stored path ("D:\\..."), upper case; 0 for any other path.
char16_t GetDriveLetterOfPath(const QString& strPath);

// Splitting; both "\" and "/" count as separators.
BOOL GetFolderOfPath(const QString& strPath, QString& strFolder);      // with its trailing separator
BOOL GetFileNameOfPath(const QString& strPath, QString& strName);      // name + extension
BOOL GetFileTitleOfPath(const QString& strPath, QString& strTitle);    // name without extension
BOOL GetFileExtensionOfPath(const QString& strPath, QString& strExt);  // ".mp3"

// Volume label and file-system type of the volume holding the path; returns the statvfs flags, 0 when
// the path is not on a mounted volume.
DWORD GetVolumeInfo(const QString& strRoot, QString* pstrLabel, QString* pstrFileSystem);

// TRUE when folder + the first ";"-separated part of the names matches an entry (wildcards allowed,
// case-insensitive, as song folders copied from Windows differ in case).
BOOL FileExistsInFolder(const QString& strFolder, const QString& strNames);

// Makes the data root and everything in it the user's alone (no group or other bits; links are
// left as they are), also when an older release or a person made it open; logs what it changed.
void MakeDataRootPrivate();

// Replaces the file with the bytes (through a temporary file); false when it cannot be written.
bool WriteBufferToFile(const QString& strPath, const QByteArray& bytes);
// The whole file; empty when it cannot be read.
QByteArray ReadFileToBuffer(const QString& strPath);
// At most nSize bytes of the file into the caller's buffer; returns the count read, -1 on failure.
qint64 ReadFileToBuffer(const QString& strPath, char* pBuffer, qint64 nSize);

// Deletes the files matching the pattern ("*.*" or empty: all) in the folder and every sub-folder with
// all it holds; removes the folder itself when bRemoveFolder is set. Links are removed, never followed.
void DeleteFolderTree(const QString& strFolder, BOOL bRemoveFolder, const QString& strPattern = QString());

// Replaces each of \ / : * ? " < > | by one blank; the length is kept.
void MakeValidFileName(QString& strName);

// Empties the array and adds each non-empty ";"-separated part (the text is cut to 519 characters).
int SplitSemicolonList(const QString& strText, QStringList& arrParts);

BOOL IsSongFileName(const QString& strPath);

// One record's file for CollectSongFiles: its folder and its file name with extension.
struct SongFileRef {
    QString strFolder;
    QString strFileName;
};
// The files that together make one song, beginning at the record at nIndex (the song-record form of
// the song-list arrays); returns the number of followers, 0 when they do not make a song.
int CollectSongFiles(const QList<SongFileRef>& arrRecords, int nIndex, QString& strFiles);
// The same over "|"-separated item lines whose first field is the full path.
int CollectSongFilesOfLines(const QStringList& arrLines, int nIndex, QString& strFiles);

// The base folder that AppendToBaseFolder joins to; AppendToBaseFolder keeps its result as the new base.
void SetBaseFolder(const QString& strFolder);
QString AppendToBaseFolder(const QString& strName);

// Non-empty, right-trimmed lines of GetDocumentsAppPath(name); sorted when bSort is set.
void ReadAppTextFile(const QString& strName, QStringList& arrLines, BOOL bSort);
// The lines, each ending "\r\n", as UTF-16LE with a byte-order mark; sorted and without empty lines
// when bSort is set. False when the file cannot be written.
bool WriteAppTextFile(const QString& strName, const QStringList& arrLines, BOOL bSort);

// "{Album}", "{Artist}", "{Track}", "{Title}", "{Index}", "{Genre}", "{Year}"; empty out of range.
QString GetTagPlaceholder(int nIndex);
