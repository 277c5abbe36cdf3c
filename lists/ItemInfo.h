#pragma once
// The one song record of every list, the queue, the history and the opened songs. A plain fixed-size
// record: zero-filled when built, copied whole between lists and threads; its text fields are UTF-16
// arrays, always NUL-terminated and cut to their width when filled.
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/WinTypes.h"

// What a record may own besides its fields; freed when the list that holds the record is emptied.
class CItemAttachment {
public:
    virtual ~CItemAttachment() = default;
};

// Flags (dwFlags).
constexpr DWORD ITEM_SHOWN = 0x01;           // passes the current search (set in every new record)
constexpr DWORD ITEM_FILTERED_OUT = 0x02;    // hidden by the current search
constexpr DWORD ITEM_FROM_TEXT = 0x04;       // built from text fields
constexpr DWORD ITEM_FILE_FOUND = 0x08;      // main file (or disc index file) found
constexpr DWORD ITEM_PLAY_CURSOR = 0x10;     // the list's play cursor
constexpr DWORD ITEM_HIGHLIGHTED = 0x20;     // highlighted by jump-to-number
constexpr DWORD ITEM_MARKED = 0x80;          // the row's check box is set
constexpr DWORD ITEM_LIST_ID = 0x3f00;       // id of the holding list, 6 bits
constexpr DWORD ITEM_FILE_UNCHECKED = 0xc000; // file presence still to be checked
constexpr DWORD ITEM_EXTRA = 0x20000;        // library/web/extra-field entry
constexpr DWORD ITEM_CLOUD = 0x80000;        // cloud catalogue song

// Attributes (dwAttributes).
constexpr DWORD ITEM_ATTR_FROM_TEXT = 0x80;
constexpr DWORD ITEM_ATTR_NO_SEARCH = 0x10;  // never part of a search result

// Settings slots (nSettings).
enum ItemSetting {
    SET_VOLUME = 0,
    SET_PITCH,
    SET_TEMPO,
    SET_VOCAL,
    SET_SYNC,
    SET_SILENCE,
    SET_ON_TIME,
    SET_OFF_TIME,
    SET_COUNT
};

struct _ITEMINFO {
    CItemAttachment* pObject;      // owned object, deleted when the list is emptied
    void* pBlock;                  // owned raw block (malloc), freed when the list is emptied
    DWORD dwFlags;
    DWORD dwAttributes;
    BYTE byReserved1[24];
    LONGLONG llTotalSize;          // Write list: summed byte size of the song's files
    INT nIcon;                     // file-type icon index
    INT nReserved2;
    INT nYear;                     // 0 = none
    INT nTrack;                    // 0 = none
    INT nDuration;                 // seconds, 0 = unknown
    INT nExtraB;                   // third value of the extra field
    char16_t szFileName[520];      // ";"-separated file names, the first is the main media file
    char16_t szFolder[260];
    char16_t szCustomer[80];
    char16_t szArtist[260];        // may begin with an order tag "<n>"
    char16_t szTitle[260];         // may begin with an order tag "<n>"
    char16_t szAlbum[128];
    char16_t szGenre[64];
    char16_t szIndex[48];          // the song number as shown
    char16_t szSettings[128];      // settings field as text, from lists that store it so
    SHORT nSettings[SET_COUNT];    // per-song settings; the first six in their low byte
    BYTE byReserved3[14];
    WORD wExtraA;                  // first value of the extra field
    char16_t szMemo[128];
    char16_t szLanguage[32];       // language code, or catalogue code of a cloud song
    char16_t szReserved4[32];
    INT nCloudNumber;
    char16_t szSourceTag[16];      // Queue: song-number text of a cloud/remote entry, or "LocalData"
    BYTE byReserved5[96];
    INT nPosition;                 // 1-based order in the web view of the Queue
    LONGLONG llUniqueId;           // Queue entries while the web link is up; 0 = none
};

static_assert(std::is_trivially_copyable_v<_ITEMINFO>, "records are copied whole");

// The number at the start of a text (leading blanks and a sign allowed; 0 when none); the shell's
// text helper.
int LeadingNumber(const QString& strText);

namespace itemlist {

// A record as every new one starts: zero-filled, silence -9 (not yet analysed), shown.
void InitItem(_ITEMINFO& item);
_ITEMINFO MakeItem();

// Field text helpers: a fixed field to QString (up to its NUL) and back (cut to width - 1).
template <size_t N>
inline QString Text(const char16_t (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return QString::fromUtf16(field, static_cast<qsizetype>(n));
}
template <size_t N>
inline void SetText(char16_t (&field)[N], const QString& text)
{
    const size_t n = std::min<size_t>(static_cast<size_t>(text.size()), N - 1);
    for (size_t i = 0; i < n; ++i)
        field[i] = text.at(static_cast<qsizetype>(i)).unicode();
    for (size_t i = n; i < N; ++i)
        field[i] = 0;
}
template <size_t N>
inline size_t Length(const char16_t (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n])
        ++n;
    return n;
}

// List id <-> the 6 ITEM_LIST_ID bits: (id x 256) & 0x3f00.
DWORD ListIdBits(int nListId);
void StampListId(_ITEMINFO& item, int nListId);

// Settings slot value: the first six slots are signed 8-bit values in the low byte.
int GetSetting(const _ITEMINFO& item, int nSlot);
void SetSetting(_ITEMINFO& item, int nSlot, int nValue);

// Title/artist shown text: an order tag "<n>" in front is removed and blanks trimmed; a text that
// begins with "<" but holds no ">" is shown whole.
QString StripOrderTag(const QString& text);
// The number n of a leading "<n>" (0 when none).
int OrderTagNumber(const char16_t* text, size_t nMax);

// The number at the start of the index text.
int IndexNumber(const _ITEMINFO& item);
// The song number: the number after "(" when the index text holds "(", else the index number.
int SongNumber(const _ITEMINFO& item);
// The index text up to its first ";" (what the Index column shows).
QString ShownIndex(const _ITEMINFO& item);
// The first ";" part of the file name (the main media file).
QString MainFileName(const _ITEMINFO& item);
// The "(...)" part of the index text, from "(" on; empty when none.
QString IndexParenPart(const _ITEMINFO& item);
// Sets the index text to "%06d" of the number, or "%d %s" keeping the "(...)" part.
void SetIndexNumberKeepingPart(_ITEMINFO& item, int nNumber);

// Disc song (file name ends in "scdg") and audio-CD track (".cda").
bool IsDiscSong(const _ITEMINFO& item);
bool IsCdTrack(const _ITEMINFO& item);

// Frees what the record owns and clears both attachment pointers.
void ReleaseAttachments(_ITEMINFO& item);

// Field kinds of the cells (1 index ... 20 language), as the columns number them.
enum FieldKind {
    FIELD_INDEX = 1,
    FIELD_TITLE,
    FIELD_ARTIST,
    FIELD_ALBUM,
    FIELD_TRACK,
    FIELD_GENRE,
    FIELD_YEAR,
    FIELD_MEMO,
    FIELD_VOLUME,
    FIELD_PITCH,
    FIELD_TEMPO,
    FIELD_VOCAL,
    FIELD_SYNC,
    FIELD_SILENCE,
    FIELD_ON_TIME,
    FIELD_OFF_TIME,
    FIELD_DURATION,
    FIELD_FILENAME,
    FIELD_CUSTOMER,
    FIELD_LANGUAGE,
    FIELD_COUNT = 21
};

// The text of one cell of a record.
QString FormatCellText(const _ITEMINFO& item, int nKind);
// Sets one field from text with the field's bounds; false when the kind cannot be set.
bool SetItemField(_ITEMINFO& item, int nKind, const QString& text);
// The edit value an in-place editor starts from ("Auto" -> "0", "Left" -> "1", ...).
QString EditValueFromCellText(int nKind, const QString& cellText);

// "%d:%02d" of seconds, empty for 0.
QString FormatMinutesSeconds(int nSeconds);

}  // namespace itemlist
