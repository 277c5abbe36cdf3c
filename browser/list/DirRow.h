#pragma once
// One row of the file browser list: the shared song record plus what only the browser shows (the
// untruncated path, the type name, the job result text, the folder's open icon and the file times).
#include <QDateTime>
#include <QString>

#include "lists/ItemInfo.h"

constexpr DWORD DIR_TAGS_KNOWN = 0x04;   // title/artist/... read (or taken from a catalogue)
constexpr DWORD DIR_ROW_MARKED = 0x20;   // drawn in the marked colour
constexpr DWORD DIR_ATTR_FOLDER = 0x10;  // attribute bit of folder rows

struct DirRow {
    _ITEMINFO item{};   // szFileName: ';'-joined names of one song; szFolder: its folder
    QString strPath;    // full path of the row's file (folder rows: the folder; drive rows: the root)
    QString strType;    // the desktop's type name (80 characters at most)
    QString strResult;  // job progress text (16 characters at most)
    int nSelectedIcon = 0;
    QDateTime timeCreated, timeAccessed, timeWritten;

    bool IsFolder() const { return (item.dwAttributes & DIR_ATTR_FOLDER) != 0; }
    bool TagsKnown() const { return (item.dwFlags & DIR_TAGS_KNOWN) != 0; }
    QString Name() const { return itemlist::Text(item.szFileName); }
    // The name up to its first ';' (the row's own file).
    QString FirstName() const { return Name().section(u';', 0, 0); }
};

// The tag fields a tag reader fills (duration, title, artist, album, year, track, genre).
struct DirTagFields {
    int nDuration = 0;
    QString strTitle, strArtist, strAlbum, strGenre;
    int nYear = 0, nTrack = 0;
    bool bKnown = false;

    static DirTagFields FromRow(const DirRow& row);
    void ApplyTo(DirRow& row) const;
    // The tag array rule: item 0 the duration; with more than 8 items title (3), artist (4), album (5),
    // year (6), track (7), genre (8) and the tags-known flag.
    void Apply(const QStringList& arrTags);
};
