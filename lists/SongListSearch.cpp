/*
 * Searches a list and keeps the outcome as row numbers in m_filterRows plus shown and filtered-out
 * flags on the records. SearchItems decides whether a text can narrow the previous result;
 * RunSearch then sends text fields to m_searchIndex and tests other fields record by record in
 * parallel parts. A text search or ClearSearch writes most flags late: SetFlagPlan raises a
 * generation number, found rows are marked with it, and ApplyFlags derives a record's flags from
 * plan and mark. Code that depends on those flags must settle the plan first, with ApplyFlags for
 * one record or FlushFlags for the list.
 */
#include "lists/SongList.h"

#include <QChar>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <cstdint>
#include <string>
#include <thread>
#include <string_view>

#include "lists/ItemLine.h"
#include "lists/SongListParts.h"
#include "shell/Log.h"

using namespace itemlist;

using songlist::Fold;

namespace {

// Folds one UTF-16 unit into one, so the result is as long as the text and can be compared
// position by position with FieldView::At.
std::u16string FoldString(const QString& text)
{
    std::u16string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text)
        out.push_back(Fold(c.unicode()));
    return out;
}

// A field as the search sees it: folded; the file-name field also turns "-", "_" and "." into blanks
// and ends at its first ";".
struct FieldView {
    const char16_t* p;
    size_t n;
    bool bFileName;
    char16_t At(size_t i) const
    {
        const char16_t c = Fold(p[i]);
        if (bFileName && (c == u'-' || c == u'_' || c == u'.'))
            return u' ';
        return c;
    }
};

// The view points into the field's own text and holds only while that text is unchanged. With
// bFileName, "a-b;c" gives n = 3 and At(1) reads as a blank.
template <size_t N>
FieldView ViewOf(const CFieldText<N>& field, bool bFileName = false)
{
    const QStringView v = field.View();
    const size_t nLength = static_cast<size_t>(v.size());
    size_t n = 0;
    while (n < nLength && !(bFileName && v[static_cast<qsizetype>(n)] == u';'))
        ++n;
    return FieldView{v.utf16(), n, bFileName};
}

}  // namespace

// ---- search --------------------------------------------------------------------------------------

bool CSongList::PassesSearch(const _ITEMINFO& item, int nField, const std::u16string& text, int nNumber) const
{
    switch (nField) {
    case SEARCH_INDEX: return IndexNumber(item) == nNumber;
    case SEARCH_TRACK: return item.nTrack == nNumber;
    case SEARCH_YEAR: return item.nYear == nNumber;
    case SEARCH_CUSTOMER: {
        const FieldView f = ViewOf(item.szCustomer);
        // The customer must match as a whole, not in part; equal lengths also keep text[i] in
        // range below.
        if (f.n != text.size())
            return false;
        for (size_t i = 0; i < f.n; ++i)
            if (f.At(i) != text[i])
                return false;
        return true;
    }
    default: return false;
    }
}

void CSongList::ApplyFlags(size_t nPos) const
{
    // A stamp equal to the generation means this record already has the plan's flags, so repeated
    // calls cost one comparison.
    if (m_flagPlan == FlagPlan::NONE || nPos >= m_flagStamp.size() || m_flagStamp[nPos] == m_nFlagGen)
        return;
    // The records are the list's own (never const objects); reading one gives it its flags.
    _ITEMINFO& item = const_cast<_ITEMINFO&>(m_items[nPos]);
    if (m_flagPlan == FlagPlan::CLEAR) {
        item.dwFlags = (item.dwFlags | ITEM_SHOWN) & ~(ITEM_FILTERED_OUT | ITEM_HIGHLIGHTED);
    } else {
        item.dwFlags &= ~ITEM_HIGHLIGHTED;
        // Marks left by earlier searches hold a lower generation and count as not found, so they
        // need no clearing between searches. No-search records only lose their highlight.
        if (!(item.dwAttributes & ITEM_ATTR_NO_SEARCH))
            item.dwFlags = m_passMark[nPos] == m_nFlagGen ? (item.dwFlags & ~ITEM_FILTERED_OUT) | ITEM_SHOWN
                                                          : (item.dwFlags & ~ITEM_SHOWN) | ITEM_FILTERED_OUT;
    }
    m_flagStamp[nPos] = m_nFlagGen;
}

void CSongList::FlushFlags() const
{
    if (m_flagPlan == FlagPlan::NONE)
        return;
    songlist::ForEachPart(m_items.size(), 16384, [&](size_t b, size_t e, int) {
        for (size_t k = b; k < e; ++k)
            ApplyFlags(k);
    });
    // Dropped only after ForEachPart has joined its threads, because ApplyFlags does nothing once
    // the plan is NONE.
    m_flagPlan = FlagPlan::NONE;
}

// A pending plan can usually be replaced unapplied: CLEAR sets the three search flags on every
// record, and SEARCH sets them on every record open to search. Only CLEAR followed by SEARCH would
// lose something, on the excluded rows.
void CSongList::SetFlagPlan(FlagPlan plan, const std::vector<int>& excluded)
{
    // A search leaves the no-search records as they are, so an end of search still owed to them is
    // given now.
    if (m_flagPlan == FlagPlan::CLEAR && plan == FlagPlan::SEARCH)
        for (int r : excluded)
            ApplyFlags(static_cast<size_t>(r));
    // Stamps that no longer fit the list, or a counter about to wrap, force a fresh start. The old
    // plan is flushed first because it needs the old stamps and marks; the generation then becomes
    // 1, so the zeros mean neither applied nor found.
    if (m_flagStamp.size() != m_items.size() || m_passMark.size() != m_items.size() || m_nFlagGen == UINT32_MAX) {
        FlushFlags();
        m_flagStamp.assign(m_items.size(), 0);
        m_passMark.assign(m_items.size(), 0);
        m_nFlagGen = 0;
    }
    ++m_nFlagGen;
    m_flagPlan = plan;
}

void CSongList::RunTextSearch(int nField, const QString& lower, bool bNarrow)
{
    const std::u16string text = FoldString(lower);
    std::vector<std::u16string> words;
    for (const QString& w : lower.split(u' ', Qt::SkipEmptyParts))
        words.push_back(FoldString(w));
    // Candidates hold every word of the text. A longer text's words contain the shorter one's, so
    // its candidates are among the shorter text's: typing looks only at those, unless a record's
    // searched text changed in between.
    if (m_searchIndex.Refresh(m_items, nField))
        bNarrow = false;
    CSongSearchIndex::Result& result = m_searchScratch;
    m_searchIndex.Search(m_items, nField, text, words, bNarrow ? &m_candidateRows : nullptr, result);
    // Must come before the marking loop: it raises the generation the marks are written with and
    // may reallocate m_passMark.
    SetFlagPlan(FlagPlan::SEARCH, result.excluded);
    for (int r : result.rows)
        m_passMark[static_cast<size_t>(r)] = m_nFlagGen;
    m_bMayHaveHighlight = false;
    // The old candidates were the input of this search, so they are replaced only now; the swap
    // leaves their storage in the scratch result for reuse.
    m_candidateRows.swap(result.candidates);
    m_filterRows.swap(result.rows);
    m_bSearchOn = true;
    m_nSearchField = nField;
    m_strSearchText = lower;
    m_bResultCurrent = true;
    Changed();
}

void CSongList::RunSearch(int nField, const QString& textIn, bool bNarrow)
{
    const QString lower = textIn.toLower();
    if (CSongSearchIndex::IsTextField(nField)) {
        RunTextSearch(nField, lower, bNarrow);
        return;
    }
    // This path writes flags directly, and a plan still pending would overwrite them later.
    FlushFlags();
    const std::u16string text = FoldString(lower);
    const int nNumber = LeadingNumber(lower);
    struct Part {
        std::vector<int> rows;
    };
    // One slot for each possible part (kMaxParts is 8), so threads append without a lock; joining
    // the slots in part order keeps the rows ascending.
    std::vector<Part> parts(8);
    const int nParts = songlist::ForEachPart(m_items.size(), 16384, [&](size_t b, size_t e, int nPart) {
        Part& part = parts[static_cast<size_t>(nPart)];
        for (size_t k = b; k < e; ++k) {
            _ITEMINFO& item = m_items[k];
            item.dwFlags &= ~ITEM_HIGHLIGHTED;
            if (item.dwAttributes & ITEM_ATTR_NO_SEARCH)
                continue;
            if (PassesSearch(item, nField, text, nNumber)) {
                item.dwFlags = (item.dwFlags & ~ITEM_FILTERED_OUT) | ITEM_SHOWN;
                part.rows.push_back(static_cast<int>(k));
            } else {
                item.dwFlags = (item.dwFlags & ~ITEM_SHOWN) | ITEM_FILTERED_OUT;
            }
        }
    });
    m_bMayHaveHighlight = false;
    std::vector<int> rows;
    for (int p = 0; p < nParts; ++p)
        rows.insert(rows.end(), parts[static_cast<size_t>(p)].rows.begin(), parts[static_cast<size_t>(p)].rows.end());
    m_candidateRows.clear();
    m_filterRows.swap(rows);
    m_bSearchOn = true;
    m_nSearchField = nField;
    m_strSearchText = lower;
    m_bResultCurrent = true;
    Changed();
}

void CSongList::SearchItems(int nField, const QString& text)
{
    const QString lower = text.toLower();
    // After "ab", typing "abc" in the same text field narrows, while "b" searches the whole list.
    // A sort resets m_bResultCurrent, so the search after it is a full one too.
    const bool bNarrow = m_bSearchOn && m_bResultCurrent && nField == m_nSearchField &&
                         CSongSearchIndex::IsTextField(nField) && lower.startsWith(m_strSearchText);
    RunSearch(nField, text, bNarrow);
}

void CSongList::ClearSearch()
{
    m_filterRows.clear();
    // Only the plan changes here; the records get their shown flag back when ApplyFlags or
    // FlushFlags reaches them.
    SetFlagPlan(FlagPlan::CLEAR, {});
    m_bMayHaveHighlight = false;
    m_bSearchOn = false;
    m_nSearchField = SEARCH_NONE;
    m_strSearchText.clear();
    m_bResultCurrent = false;
    Changed();
}

void CSongList::ReapplyQueueFilter()
{
    if (IsQueue() && m_bSearchOn) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        ReapplySearch();
    }
}

// Runs in full because the records may have changed since. Passing m_strSearchText by reference
// works because RunSearch takes its own lowered copy before assigning to the member.
void CSongList::ReapplySearch()
{
    if (m_bSearchOn)
        RunSearch(m_nSearchField, m_strSearchText, false);
}
