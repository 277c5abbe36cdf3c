/*
 * Describes the columns of the song lists and turns a list's header state into one line of
 * settings text and back. A constant table supplies the heading, default width and alignment that
 * the small lookup functions return. Formatting fills gaps in a HeaderLayout from that table,
 * while parsing walks the text with two cursor helpers and checks it before the caller's layout is
 * replaced. Reading and writing the settings themselves is left to the caller, which gets the key
 * from HeaderLayoutKey.
 */
#include "lists/HeaderLayout.h"

#include <Qt>

#include <algorithm>

#include "lists/ItemInfo.h"
#include "lists/SongList.h"

namespace itemlist {

namespace {
struct ColumnDef {
    const char* text;
    int nWidth;
    int nAlign;
};
// The place in this array is the column number and matches FieldKind in lists/ItemInfo.h (1 index
// to 20 language), so both must change together.
const ColumnDef kColumns[kColumnCount] = {
    {"", 0, Qt::AlignRight},           {"Index", 60, Qt::AlignHCenter},    {"Title", 40, Qt::AlignLeft},
    {"Artist", 40, Qt::AlignLeft},     {"Album", 30, Qt::AlignLeft},       {"Track", 30, Qt::AlignRight},
    {"Genre", 30, Qt::AlignLeft},      {"Year", 30, Qt::AlignRight},       {"Memo", 50, Qt::AlignLeft},
    {"Volume", 40, Qt::AlignHCenter},  {"Pitch", 40, Qt::AlignHCenter},    {"Tempo", 45, Qt::AlignHCenter},
    {"Vocal", 45, Qt::AlignHCenter},   {"Sync", 40, Qt::AlignHCenter},     {"Silence", 40, Qt::AlignHCenter},
    {"On time", 40, Qt::AlignHCenter}, {"Off time", 40, Qt::AlignHCenter}, {"Duration", 40, Qt::AlignRight},
    {"Filename", 120, Qt::AlignLeft},  {"Customer", 50, Qt::AlignHCenter}, {"Language", 60, Qt::AlignHCenter}};

// Reads a number at the front (after blanks) and moves past it.
bool ReadNumber(const QString& text, qsizetype& at, int& value)
{
    while (at < text.size() && text.at(at) == u' ')
        ++at;
    const qsizetype start = at;
    if (at < text.size() && (text.at(at) == u'-' || text.at(at) == u'+'))
        ++at;
    while (at < text.size() && text.at(at).isDigit())
        ++at;
    // No number at all fails here. A sign without digits gets past this test but is refused by
    // toInt, as is a value too big for an int.
    if (at == start)
        return false;
    bool bOk = false;
    value = text.mid(start, at - start).toInt(&bOk);
    return bOk;
}

// Whatever lies before c is passed over unchecked, so "1 x,2" reads like "1,2". On failure the
// cursor stays where it was.
bool SkipPast(const QString& text, qsizetype& at, QChar c)
{
    const qsizetype pos = text.indexOf(c, at);
    if (pos < 0)
        return false;
    at = pos + 1;
    return true;
}
}  // namespace

QString ColumnHeaderText(int nColumn)
{
    return nColumn >= 0 && nColumn < kColumnCount ? QString::fromLatin1(kColumns[nColumn].text) : QString();
}

int ColumnTableWidth(int nColumn, bool bCheckBoxes)
{
    // The table holds 0 for column 0, as its width depends on whether the list has check boxes.
    if (nColumn == 0)
        return bCheckBoxes ? 30 : 0;
    return nColumn > 0 && nColumn < kColumnCount ? kColumns[nColumn].nWidth : 0;
}

int ColumnAlignment(int nColumn)
{
    return (nColumn >= 0 && nColumn < kColumnCount ? kColumns[nColumn].nAlign : Qt::AlignLeft) | Qt::AlignVCenter;
}

QString HeaderLayoutKey(int nListId)
{
    // The sign counts towards the two places, so 5 gives "05" but -1 gives "-1".
    return QString::asprintf("ColumnHeaderCtrl%02d", nListId);
}

QString FormatHeaderLayout(const HeaderLayout& layout, bool bCheckBoxes)
{
    // The shown array sets the column count; order and widths may be shorter and are filled up
    // below.
    const int n = static_cast<int>(layout.shown.size());
    QString text = QString::asprintf("(%d,%d) :", n, layout.bAutoWidth ? 1 : 0);
    for (int i = 0; i < n; ++i) {
        const int nOrder = i < static_cast<int>(layout.order.size()) ? layout.order[static_cast<size_t>(i)] : i;
        int nWidth = i < static_cast<int>(layout.widths.size()) ? layout.widths[static_cast<size_t>(i)] : 0;
        // A hidden column holds width 0, so its table width is written and it has a width when
        // shown again.
        if (nWidth == 0)
            nWidth = ColumnTableWidth(i, bCheckBoxes);
        // Index i plays two parts: shown and width belong to column i, but nOrder is the column at
        // position i. With shown {1,1,0}, order {0,2,1}, widths {30,60,0} and auto width on, the
        // text is "(3,1) : 1,0,30 1,2,60 0,1,40".
        text += QString::asprintf(" %d,%d,%d", layout.shown[static_cast<size_t>(i)] ? 1 : 0, nOrder, nWidth);
    }
    return text;
}

bool ParseHeaderLayout(const QString& text, int nColumns, HeaderLayout& out)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    if (first != u'(' && first != u'[')
        return false;
    const bool bOldForm = first == u'[';
    qsizetype at = 1;
    int nCount = 0;
    if (!ReadNumber(text, at, nCount) || nCount != nColumns)
        return false;
    if (!SkipPast(text, at, u','))
        return false;
    int nAuto = 0;
    if (!ReadNumber(text, at, nAuto))
        return false;
    qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return false;
    at = colon + 1;
    // Filled apart from out, so a text that ends in the middle of a triple leaves the caller's
    // layout as it was.
    HeaderLayout layout;
    layout.bAutoWidth = nAuto != 0;
    std::vector<int> seconds;
    for (int i = 0; i < nColumns; ++i) {
        int nShown = 0, nSecond = 0, nWidth = 0;
        if (!ReadNumber(text, at, nShown) || !SkipPast(text, at, u',') || !ReadNumber(text, at, nSecond) ||
            !SkipPast(text, at, u',') || !ReadNumber(text, at, nWidth))
            return false;
        layout.shown.push_back(nShown != 0);
        // A negative width becomes 0, the value for a hidden column.
        layout.widths.push_back(std::max(0, nWidth));
        seconds.push_back(nSecond);
    }
    // The order must name every column once; a broken one leaves the table order.
    std::vector<int> order(static_cast<size_t>(nColumns), -1);
    bool bValid = true;
    for (int i = 0; i < nColumns && bValid; ++i) {
        const int v = seconds[static_cast<size_t>(i)];
        if (v < 0 || v >= nColumns) {
            bValid = false;
        } else if (bOldForm) {
            // Column i gives its position v here, so the pairs are turned round: positions {1,2,0}
            // become order {2,0,1}. A position taken twice would overwrite an earlier column.
            if (order[static_cast<size_t>(v)] != -1)
                bValid = false;
            else
                order[static_cast<size_t>(v)] = i;
        } else {
            order[static_cast<size_t>(i)] = v;
        }
    }
    if (bValid) {
        // Finds duplicates in the newer form, whose values are copied straight: {0,0,2} sorted
        // differs from 0,1,2 at place 1.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < nColumns; ++i)
            if (sorted[static_cast<size_t>(i)] != i)
                bValid = false;
    }
    // Only the order is reset; the shown flags and widths just read are kept and the call still
    // succeeds.
    if (!bValid)
        for (int i = 0; i < nColumns; ++i)
            order[static_cast<size_t>(i)] = i;
    layout.order = order;
    out = layout;
    return true;
}

bool IsFixedHiddenColumn(int nListId, int nColumn)
{
    if (nListId == LIST_ID_WRITE)
        return (nColumn >= 8 && nColumn <= 17) || nColumn == 19 || nColumn == 20;
    // Unlike the Write list, this one keeps volume, pitch and tempo (9 to 11) available.
    if (nListId == LIST_ID_INTERLUDE)
        return nColumn == 8 || (nColumn >= 12 && nColumn <= 17) || nColumn == 19 || nColumn == 20;
    return false;
}

}  // namespace itemlist
