#pragma once
// The two playlist file forms a list loads and saves besides the song-list text format:
//   - the ".mpl" archive: the magic "zemomplrev2", a 32-bit count, then five archive strings a song
//     (file name, folder, index, title, artist); the older "zemomplfile" has two (file name, folder).
//     Strings are written 8-bit in the ANSI page; on load the Unicode string form is accepted too.
//   - the text playlist: UTF-16LE with a mark, no header, one "file|index|title|artist" line a song;
//     the folder is not stored (the list file's own folder is taken on load).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct MplSong {
    QString strFileName;
    QString strFolder;
    QString strIndex;
    QString strTitle;
    QString strArtist;
};

enum class MplReadResult { Ok, InvalidMagic, Truncated };

// Parses a whole archive. bOldForm tells which magic it had. On any result but Ok the songs are empty.
MplReadResult ReadMplArchive(const QByteArray& bytes, std::vector<MplSong>& songs, bool& bOldForm);
// The current form of the songs (the file name cut at its first ";").
QByteArray WriteMplArchive(const std::vector<MplSong>& songs);

// Starts reading and parsing a text playlist (a library) on a worker thread; the next list that loads
// the same unchanged file takes its records, waiting only when they are not ready yet.
void PrefetchTextPlaylist(const QString& path);

// One text playlist line without its line end.
QString FormatTextPlaylistLine(const MplSong& song);

// Message texts of the playlist files, as the user sees them.
inline constexpr char16_t kErrCannotSavePlayList[] = u"Cannot save PlayList";
inline constexpr char16_t kErrCannotSaveTextPlayList[] = u"Cannot save Text PlayList";
inline constexpr char16_t kErrInvalidMpl[] = u"ZEMOMPL : Invalid ZEMO *.mpl file";
