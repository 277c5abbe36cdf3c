/*
 * Picks a song row's background and text colours from its flags, its position and the list's
 * state, and gives the empty stripes the same even and odd colours.
 */
#include "lists/ListColors.h"

#include "lists/SongList.h"

namespace itemlist {

COLORREF RowBackground(const _ITEMINFO& item, int nRow, int nListId, bool bSearchOn)
{
    const bool bEven = (nRow % 2) == 0;
    COLORREF color = bEven ? kEvenRowColor : kOddRowColor;
    if ((nListId == LIST_ID_LIBRARY || nListId == LIST_ID_CLOUD) && (item.dwFlags & ITEM_CLOUD))
        color = bEven ? kSearchEvenColor : kSearchOddColor;
    // The checks run from strongest to weakest: the play cursor beats the highlight, the highlight
    // beats the search stripes, and those replace the cloud colour chosen above.
    if (item.dwFlags & ITEM_PLAY_CURSOR)
        return kCursorColor;
    if (item.dwFlags & ITEM_HIGHLIGHTED)
        return kHighlightColor;
    if (bSearchOn)
        return bEven ? kSearchEvenColor : kSearchOddColor;
    return color;
}

COLORREF RowText(const _ITEMINFO& item, bool bRequestEnabled)
{
    if ((item.dwFlags & ITEM_EXTRA) && bRequestEnabled)
        return kRequestTextColor;
    return (item.dwFlags & ITEM_FILE_FOUND) ? kFoundTextColor : kMissingTextColor;
}

COLORREF StripeColor(int nRow, bool bSearchOn)
{
    const bool bEven = (nRow % 2) == 0;
    if (bSearchOn)
        return bEven ? kSearchEvenColor : kSearchOddColor;
    return bEven ? kEvenRowColor : kOddRowColor;
}

}  // namespace itemlist
