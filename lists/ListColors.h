#pragma once
// The colours of a song-list row: striping, the play cursor, jump highlight, search result and cloud
// songs, and the text colour by file state and request entries.
#include "lists/ItemInfo.h"
#include "platform/WinTypes.h"

class CSongList;

namespace itemlist {

constexpr COLORREF kCursorColor = 0x0048B8;
constexpr COLORREF kEvenRowColor = 0x302D2D;
constexpr COLORREF kOddRowColor = 0x262525;
// The search stripes and the missing files' grey keep 4.5:1 with each other and with the dark rows.
constexpr COLORREF kSearchEvenColor = 0x4C382C;
constexpr COLORREF kSearchOddColor = 0x5A3D2C;
constexpr COLORREF kHighlightColor = 0xFFE09F;
constexpr COLORREF kRequestTextColor = 0x00FFFF;
constexpr COLORREF kFoundTextColor = 0xFFFFFF;
constexpr COLORREF kMissingTextColor = 0xAAAAAA;
constexpr COLORREF kHeaderColor = 0x535353;

COLORREF RowBackground(const _ITEMINFO& item, int nRow, int nListId, bool bSearchOn);
COLORREF RowText(const _ITEMINFO& item, bool bRequestEnabled);
// The colours of the empty stripes below the last row.
COLORREF StripeColor(int nRow, bool bSearchOn);

}  // namespace itemlist
