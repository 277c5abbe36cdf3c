// Item lines from the clipboard, drops and other programs, list-file lines, and header layouts.
#include "FuzzSupport.h"

#include <iterator>

#include "lists/HeaderLayout.h"
#include "lists/ItemLine.h"

using namespace itemlist;

// Hands the whole input, decoded as one UTF-8 line, to the item, list-line and header-layout
// parsers in turn. It traps if a built item's title or memo lacks its closing zero, or if an
// accepted layout has a list without exactly kColumnCount entries.
KT_FUZZ_INIT()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(fuzz::Bytes(data, size));
    QString customer;
    const QStringList fields = ItemLineToInsertFields(line, &customer);
    _ITEMINFO item;
    // size % 13 - 3 runs from -3 to 9, so negative numbers are passed too.
    if (BuildItemFromFields(fields, static_cast<int>(size % 13) - 3, size % 2 == 0, item)) {
        if (item.szTitle[std::size(item.szTitle) - 1] != 0 || item.szMemo[std::size(item.szMemo) - 1] != 0)
            __builtin_trap();
        (void)FormatItemLine(item);
    }
    _ITEMINFO fromFile;
    (void)RecordFromListLine(line, 0, true, fromFile);
    HeaderLayout layout;
    if (ParseHeaderLayout(line, kColumnCount, layout) && (layout.shown.size() != static_cast<size_t>(kColumnCount) ||
                                                          layout.order.size() != static_cast<size_t>(kColumnCount)))
        __builtin_trap();
    return 0;
}
