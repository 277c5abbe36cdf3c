#pragma once
// The item line: the text form of one song record used for copy and paste, drag and drop and queue
// additions. Nine "|"-separated fields (index, title, artist, file, folder, album, settings,
// track-genre-year, customer) and, for records with ITEM_EXTRA, a tenth field of three numbers.
#include <QString>
#include <QStringList>

#include "lists/ItemInfo.h"

namespace itemlist {

// Positions of the field array that InsertItemFromFields takes (not the item line's order).
enum InsertField {
    INS_FULL_PATH = 0,  // used only for the icon
    INS_TITLE,
    INS_ARTIST,
    INS_INDEX,
    INS_FILE,
    INS_FOLDER,
    INS_ALBUM,
    INS_SETTINGS,
    INS_DATE,      // track-genre-year[-mark]
    INS_EXTRA,     // "A,flag,B", read only when it holds a ","
    INS_LANGUAGE,  // "lang=" + code
    INS_MAX_FIELDS
};

// "[vol,pitch,tempo,vocal,sync,silence,on,off,duration](memo)".
QString FormatSettingsField(const _ITEMINFO& item);
// "%d-%s-%d": track, genre, year.
QString FormatDateField(const _ITEMINFO& item);
// "%d,%d,%d": extra A, 1, extra B.
QString FormatExtraField(const _ITEMINFO& item);

// The full item line; the tenth field only when the record has ITEM_EXTRA.
QString FormatItemLine(const _ITEMINFO& item);

// A file-drop line: full path of the main file | title | artist | album | settings | date.
QString FormatFileDropLine(const _ITEMINFO& item);

// Reads the settings ("ctrl") field into the record: the nine values, the duration from the ninth,
// the memo and, when not empty, the customer after the ")".
void ParseSettingsField(QStringView text, _ITEMINFO& item);

// Reads "track-genre-year[-mark]"; a genre that itself holds "-" is kept whole. Sets ITEM_MARKED
// from the mark only when bCheckBoxes.
void ParseDateField(QStringView text, _ITEMINFO& item, bool bCheckBoxes);

// Reads "A,flag,B" (only when it holds a ",").
void ParseExtraField(QStringView text, _ITEMINFO& item);

// Builds a record from an InsertItemFromFields field array (at least five fields): flags = list id,
// ITEM_SHOWN, ITEM_FROM_TEXT, ITEM_FILE_FOUND; attributes 0x80; silence -9. No file check here.
bool BuildItemFromFields(const QStringList& fields, int nListId, bool bCheckBoxes, _ITEMINFO& item);
// The same from views of the fields (nFields of them), as a line is cut without copying its texts.
bool BuildItemFromFields(const QStringView* fields, qsizetype nFields, int nListId, bool bCheckBoxes, _ITEMINFO& item);
// The same with what a row of a list file adds: the language its folder is tagged with (wins when not
// empty) and the row before it (when given), whose folder, album, genre and language the record
// shares when it repeats them.
bool BuildItemFromFields(const QStringView* fields, qsizetype nFields, int nListId, bool bCheckBoxes, _ITEMINFO& item,
                         QStringView language, const _ITEMINFO* pBefore);

// An item line split into the InsertItemFromFields array (full path, title, artist, index, file,
// folder, album, settings, date, extra); the customer (field 9) is returned apart.
QStringList ItemLineToInsertFields(const QString& line, QString* pCustomer);

// A record built from an item line as from its ItemLineToInsertFields array (the customer is not
// read), without copying its texts first.
bool BuildItemFromItemLine(QStringView line, int nListId, bool bCheckBoxes, _ITEMINFO& item);

// Joins folder and file name with one "\" between them.
QString JoinFolderFile(const QString& folder, const QString& file);

}  // namespace itemlist

struct SongListRecord;
namespace itemlist {
// The record to and from the fields of a song-list text file.
SongListRecord ToSongListRecord(const _ITEMINFO& item);
bool RecordFromListLine(QStringView line, int nListId, bool bCheckBoxes, _ITEMINFO& item,
                        const _ITEMINFO* pBefore = nullptr);
}  // namespace itemlist
