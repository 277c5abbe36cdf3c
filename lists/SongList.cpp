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

namespace {

inline char16_t Fold(char16_t c)
{
    return songlist::FoldChar(c);
}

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

template <size_t N>
FieldView ViewOf(const char16_t (&field)[N], bool bFileName = false)
{
    size_t n = 0;
    while (n < N && field[n] && !(bFileName && field[n] == u';'))
        ++n;
    return FieldView{field, n, bFileName};
}

// Case-insensitive comparison of two fixed fields; bSkipBom skips a leading U+FEFF; stops at ";" when
// bToSemicolon.
int CompareNoCase(const char16_t* a, size_t na, const char16_t* b, size_t nb)
{
    size_t i = 0;
    for (; i < na && i < nb; ++i) {
        const char16_t ca = Fold(a[i]);
        const char16_t cb = Fold(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (na == nb)
        return 0;
    return na < nb ? -1 : 1;
}

struct Span {
    const char16_t* p;
    size_t n;
};

template <size_t N>
Span SpanOf(const char16_t (&field)[N], bool bSkipBom, bool bToSemicolon = false)
{
    size_t start = 0;
    if (bSkipBom && field[0] == 0xFEFF)
        start = 1;
    size_t n = start;
    while (n < N && field[n] && !(bToSemicolon && field[n] == u';'))
        ++n;
    return Span{field + start, n - start};
}

// Title or artist as shown: after a "<n>" tag, blanks trimmed.
template <size_t N>
Span ShownSpan(const char16_t (&field)[N])
{
    Span s = SpanOf(field, true);
    if (s.n > 0 && s.p[0] == u'<') {
        size_t k = 0;
        while (k < s.n && s.p[k] != u'>')
            ++k;
        if (k < s.n) {
            s.p += k + 1;
            s.n -= k + 1;
        }
    }
    while (s.n > 0 && (s.p[0] == u' ' || s.p[0] == u'\t')) {
        ++s.p;
        --s.n;
    }
    while (s.n > 0 && (s.p[s.n - 1] == u' ' || s.p[s.n - 1] == u'\t'))
        --s.n;
    return s;
}

int Cmp(Span a, Span b)
{
    return CompareNoCase(a.p, a.n, b.p, b.n);
}

int CmpInt(long long a, long long b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A sort key: the folded (or exact) text, its first four characters packed high to low into a number
// that orders like the text itself (fields hold no NUL, so a shorter text packs with zeros and comes
// first, as in a plain comparison).
struct SortKey {
    std::uint64_t nHead = 0;
    std::u16string tail;   // characters after the first four
    void Set(Span span, bool bFold)
    {
        nHead = 0;
        for (size_t i = 0; i < 4; ++i)
            nHead = (nHead << 16) | (i < span.n ? (bFold ? Fold(span.p[i]) : span.p[i]) : 0);
        tail.clear();
        if (span.n > 4) {
            tail.resize(span.n - 4);
            for (size_t i = 4; i < span.n; ++i)
                tail[i - 4] = bFold ? Fold(span.p[i]) : span.p[i];
        }
    }
    int Compare(const SortKey& o) const
    {
        if (nHead != o.nHead)
            return nHead < o.nHead ? -1 : 1;
        const int c = tail.compare(o.tail);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
};

int CompareColumn(const _ITEMINFO& a, const _ITEMINFO& b, int nColumn)
{
    switch (nColumn) {
    case FIELD_INDEX: return Cmp(SpanOf(a.szIndex, true, true), SpanOf(b.szIndex, true, true));
    case FIELD_TITLE:
        if (a.szTitle[0] == u'<' && b.szTitle[0] == u'<')
            return CmpInt(OrderTagNumber(a.szTitle, std::size(a.szTitle)), OrderTagNumber(b.szTitle, std::size(b.szTitle)));
        return Cmp(ShownSpan(a.szTitle), ShownSpan(b.szTitle));
    case FIELD_ARTIST:
        if (a.szArtist[0] == u'<' && b.szArtist[0] == u'<')
            return CmpInt(OrderTagNumber(a.szArtist, std::size(a.szArtist)), OrderTagNumber(b.szArtist, std::size(b.szArtist)));
        return Cmp(ShownSpan(a.szArtist), ShownSpan(b.szArtist));
    case FIELD_ALBUM: return Cmp(SpanOf(a.szAlbum, true), SpanOf(b.szAlbum, true));
    case FIELD_TRACK: return CmpInt(a.nTrack, b.nTrack);
    case FIELD_GENRE: return Cmp(SpanOf(a.szGenre, true), SpanOf(b.szGenre, true));
    case FIELD_YEAR: return CmpInt(a.nYear, b.nYear);
    case FIELD_MEMO: return Cmp(SpanOf(a.szMemo, true), SpanOf(b.szMemo, true));
    case FIELD_VOLUME: return CmpInt(a.dwFlags & ITEM_FILE_FOUND, b.dwFlags & ITEM_FILE_FOUND);
    case FIELD_FILENAME: return Cmp(SpanOf(a.szFileName, true), SpanOf(b.szFileName, true));
    case FIELD_LANGUAGE: return Cmp(SpanOf(a.szLanguage, false), SpanOf(b.szLanguage, false));
    default: return 0;
    }
}

QString ReplaceDrive(const QString& folder, QChar letter)
{
    if (folder.size() >= 2 && folder.at(1) == u':')
        return QString(letter) + folder.mid(1);
    return QString();
}

}  // namespace

CSongList::CSongList(int nListId) : m_nListId(nListId), m_pServices(&NullListFrameServices())
{
    m_random = [] { return std::rand(); };
}

CSongList::~CSongList()
{
    for (_ITEMINFO& item : m_items)
        ReleaseAttachments(item);
}

void CSongList::SetServices(CListFrameServices* pServices)
{
    m_pServices = pServices ? pServices : &NullListFrameServices();
}

void CSongList::Changed()
{
    if (m_changed)
        m_changed();
    if (m_contentChanged)
        m_contentChanged();
}

// ---- records and rows ----------------------------------------------------------------------------

int CSongList::GetShownCount() const
{
    return m_bSearchOn ? static_cast<int>(m_filterRows.size()) : GetItemCount();
}

int CSongList::MapRowToItem(int nRow) const
{
    if (m_bSearchOn && nRow >= 0 && nRow < static_cast<int>(m_filterRows.size()))
        return m_filterRows[static_cast<size_t>(nRow)];
    return nRow;
}

int CSongList::MapItemToRow(int nPos) const
{
    if (nPos < 0 || nPos >= GetItemCount())
        return -1;
    if (!m_bSearchOn)
        return nPos;
    const auto it = std::lower_bound(m_filterRows.begin(), m_filterRows.end(), nPos);
    if (it != m_filterRows.end() && *it == nPos)
        return static_cast<int>(it - m_filterRows.begin());
    // A sorted search result is not in position order.
    const auto lin = std::find(m_filterRows.begin(), m_filterRows.end(), nPos);
    return lin == m_filterRows.end() ? -1 : static_cast<int>(lin - m_filterRows.begin());
}

_ITEMINFO* CSongList::GetItemAtRow(int nRow)
{
    if (m_bSearchOn && nRow >= static_cast<int>(m_filterRows.size()))
        return nullptr;
    const int nPos = MapRowToItem(nRow);
    if (nPos < 0 || nPos >= GetItemCount())
        return nullptr;
    ApplyFlags(static_cast<size_t>(nPos));
    // The caller may change the record: the search folds it again and sees whether its text changed.
    m_searchIndex.MarkChanged(nPos);
    _ITEMINFO& item = m_items[static_cast<size_t>(nPos)];
    RunPendingFileCheck(item);
    return &item;
}

const _ITEMINFO* CSongList::ItemAt(int nPos) const
{
    if (nPos < 0 || nPos >= GetItemCount())
        return nullptr;
    ApplyFlags(static_cast<size_t>(nPos));
    return &m_items[static_cast<size_t>(nPos)];
}

_ITEMINFO* CSongList::MutableItemAt(int nPos)
{
    if (nPos < 0 || nPos >= GetItemCount())
        return nullptr;
    ApplyFlags(static_cast<size_t>(nPos));
    m_searchIndex.MarkChanged(nPos);
    m_bResultCurrent = false;
    m_bMayHaveHighlight = true;
    return &m_items[static_cast<size_t>(nPos)];
}

void CSongList::ShiftAfterInsert(int nPos)
{
    for (int& r : m_filterRows)
        if (r >= nPos)
            ++r;
    if (m_nCursor >= nPos)
        ++m_nCursor;
    m_bResultCurrent = false;
}

int CSongList::InsertItem(int nPos, const _ITEMINFO& item)
{
    _ITEMINFO copy = item;
    copy.pObject = nullptr;
    copy.pBlock = nullptr;
    return AdoptItem(nPos, std::move(copy));
}

int CSongList::AdoptItem(int nPos, _ITEMINFO&& item)
{
    if (nPos < 0 || nPos > GetItemCount())
        nPos = GetItemCount();
    FlushFlags();
    StampListId(item, m_nListId);
    ShiftAfterInsert(nPos);
    m_bMayHaveHighlight = m_bMayHaveHighlight || (item.dwFlags & ITEM_HIGHLIGHTED);
    m_items.insert(m_items.begin() + nPos, item);
    m_searchIndex.Inserted(nPos);
    item.pObject = nullptr;
    item.pBlock = nullptr;
    Changed();
    return nPos;
}

void CSongList::AppendItems(std::vector<_ITEMINFO>&& items)
{
    FlushFlags();
    for (_ITEMINFO& item : items) {
        StampListId(item, m_nListId);
        m_bMayHaveHighlight = m_bMayHaveHighlight || (item.dwFlags & ITEM_HIGHLIGHTED);
    }
    const size_t nAdded = items.size();
    if (m_items.empty()) {
        // A whole list loaded at once is taken over, not copied: its records are large.
        m_items = std::move(items);
    } else {
        m_items.insert(m_items.end(), items.begin(), items.end());
    }
    items.clear();
    m_searchIndex.Appended(m_items.size());
    // A large list loaded has its titles and artists folded for the search now, while it loads, so
    // the first keystroke does not wait for it.
    if (nAdded > 4096)
        m_searchIndex.Refresh(m_items, SEARCH_TITLE_ARTIST);
    m_bResultCurrent = false;
    Changed();
}

void CSongList::RemoveItems(std::vector<int> positions)
{
    const int n = GetItemCount();
    std::vector<char> removed(static_cast<size_t>(n), 0);
    bool bAny = false;
    for (int p : positions) {
        if (p >= 0 && p < n && !removed[static_cast<size_t>(p)]) {
            removed[static_cast<size_t>(p)] = 1;
            bAny = true;
        }
    }
    if (!bAny)
        return;
    FlushFlags();
    std::vector<int> newIndex(static_cast<size_t>(n), -1);
    int w = 0;
    for (int r = 0; r < n; ++r) {
        _ITEMINFO& item = m_items[static_cast<size_t>(r)];
        if (removed[static_cast<size_t>(r)]) {
            ReleaseAttachments(item);
            continue;
        }
        newIndex[static_cast<size_t>(r)] = w;
        if (w != r)
            m_items[static_cast<size_t>(w)] = item;
        ++w;
    }
    m_items.resize(static_cast<size_t>(w));
    m_searchIndex.Removed(newIndex, static_cast<size_t>(w));
    std::vector<int> rows;
    rows.reserve(m_filterRows.size());
    for (int r : m_filterRows)
        if (r >= 0 && r < n && newIndex[static_cast<size_t>(r)] >= 0)
            rows.push_back(newIndex[static_cast<size_t>(r)]);
    m_filterRows.swap(rows);
    m_nCursor = (m_nCursor >= 0 && m_nCursor < n) ? newIndex[static_cast<size_t>(m_nCursor)] : -1;
    m_bResultCurrent = false;
    Changed();
}

void CSongList::DeleteRows(std::vector<int> positions, bool bDropRowSet)
{
    if (positions.empty())
        return;
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (IsQueue() && m_pServices->IsWebSocketConnected() && !bDropRowSet) {
        for (auto it = positions.rbegin(); it != positions.rend(); ++it)
            if (const _ITEMINFO* p = ItemAt(*it))
                m_pServices->SendQueueDelete(*p);
    }
    RemoveItems(positions);
    ReapplyQueueFilter();
    if (IsQueue()) {
        m_pServices->PostThreadNotify(12, 3, 0);
        if (m_pServices->IsRequestEnabled())
            m_pServices->PostThreadNotify(10, 5, 0);
    }
}

void CSongList::DeleteAllItems()
{
    for (_ITEMINFO& item : m_items)
        ReleaseAttachments(item);
    m_items.clear();
    m_flagPlan = FlagPlan::NONE;
    m_flagStamp.clear();
    m_passMark.clear();
    m_searchIndex.Invalidate();
    m_filterRows.clear();
    m_nCursor = -1;
    m_bResultCurrent = false;
    if (m_nSearchField != SEARCH_CUSTOMER) {
        m_bSearchOn = false;
        m_nSearchField = SEARCH_NONE;
        m_strSearchText.clear();
    }
    Changed();
}

void CSongList::RefreshList()
{
    if (IsQueue())
        m_pServices->SetReserveMode(true);
    Changed();
    m_pServices->PostThreadNotify(8, 4, m_nListId);
}

// ---- search --------------------------------------------------------------------------------------

bool CSongList::PassesSearch(const _ITEMINFO& item, int nField, const std::u16string& text, int nNumber) const
{
    switch (nField) {
    case SEARCH_INDEX: return IndexNumber(item) == nNumber;
    case SEARCH_TRACK: return item.nTrack == nNumber;
    case SEARCH_YEAR: return item.nYear == nNumber;
    case SEARCH_CUSTOMER: {
        const FieldView f = ViewOf(item.szCustomer);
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
    if (m_flagPlan == FlagPlan::NONE || nPos >= m_flagStamp.size() || m_flagStamp[nPos] == m_nFlagGen)
        return;
    // The records are the list's own (never const objects); reading one gives it its flags.
    _ITEMINFO& item = const_cast<_ITEMINFO&>(m_items[nPos]);
    if (m_flagPlan == FlagPlan::CLEAR) {
        item.dwFlags = (item.dwFlags | ITEM_SHOWN) & ~(ITEM_FILTERED_OUT | ITEM_HIGHLIGHTED);
    } else {
        item.dwFlags &= ~ITEM_HIGHLIGHTED;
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
    m_flagPlan = FlagPlan::NONE;
}

void CSongList::SetFlagPlan(FlagPlan plan, const std::vector<int>& excluded)
{
    // A search leaves the no-search records as they are, so an end of search still owed to them is
    // given now.
    if (m_flagPlan == FlagPlan::CLEAR && plan == FlagPlan::SEARCH)
        for (int r : excluded)
            ApplyFlags(static_cast<size_t>(r));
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
    SetFlagPlan(FlagPlan::SEARCH, result.excluded);
    for (int r : result.rows)
        m_passMark[static_cast<size_t>(r)] = m_nFlagGen;
    m_bMayHaveHighlight = false;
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
    FlushFlags();
    const std::u16string text = FoldString(lower);
    const int nNumber = LeadingNumber(lower);
    struct Part {
        std::vector<int> rows;
    };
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
    const bool bNarrow = m_bSearchOn && m_bResultCurrent && nField == m_nSearchField
        && CSongSearchIndex::IsTextField(nField) && lower.startsWith(m_strSearchText);
    RunSearch(nField, text, bNarrow);
}

void CSongList::ClearSearch()
{
    m_filterRows.clear();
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

void CSongList::ReapplySearch()
{
    if (m_bSearchOn)
        RunSearch(m_nSearchField, m_strSearchText, false);
}

// ---- sort ----------------------------------------------------------------------------------------

bool CSongList::IsSortableColumn(int nColumn)
{
    return (nColumn >= 1 && nColumn <= 9) || nColumn == FIELD_FILENAME || nColumn == FIELD_LANGUAGE;
}

bool CSongList::OnColumnClick(int nColumn)
{
    if (nColumn == 0) {
        m_bCheckAll = !m_bCheckAll;
        for (_ITEMINFO& item : m_items) {
            if (m_bCheckAll)
                item.dwFlags |= ITEM_MARKED;
            else
                item.dwFlags &= ~ITEM_MARKED;
        }
        Changed();
        return true;
    }
    if (!IsSortableColumn(nColumn))
        return false;
    if (nColumn == m_nSortColumn)
        m_bSortAscending = !m_bSortAscending;
    else
        m_bSortAscending = true;
    SortByColumn(nColumn, m_bSortAscending);
    return true;
}

void CSongList::SortByColumn(int nColumn, bool bAscending)
{
    if (!IsSortableColumn(nColumn))
        return;
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending;
    if (nColumn == FIELD_VOLUME)
        for (_ITEMINFO& item : m_items)
            RunPendingFileCheck(item);

    std::vector<int> order;
    if (m_bSearchOn) {
        order = m_filterRows;
    } else {
        order.resize(m_items.size());
        std::iota(order.begin(), order.end(), 0);
    }
    const bool bByLanguage = nColumn == FIELD_TITLE || nColumn == FIELD_ARTIST;
    const bool bTextColumn = nColumn != FIELD_TRACK && nColumn != FIELD_YEAR && nColumn != FIELD_VOLUME;
    const std::vector<_ITEMINFO>& items = m_items;
    // The folded texts are taken once per record, not once per comparison, each with its first four
    // characters packed into a number that settles most comparisons.
    std::vector<SortKey> keys(bTextColumn ? items.size() : 0);
    std::vector<SortKey> languages(bByLanguage ? items.size() : 0);
    std::vector<SortKey> exactLanguages(bByLanguage ? items.size() : 0);
    // Order tags: both sides tagged compare by the tag number.
    std::vector<int> tags(bByLanguage ? items.size() : 0, 0);
    std::vector<char> tagged(bByLanguage ? items.size() : 0, 0);
    songlist::ForEachPart(order.size(), 16384, [&](size_t b, size_t e, int) {
        for (size_t k = b; k < e; ++k) {
            const size_t i = static_cast<size_t>(order[k]);
            const _ITEMINFO& item = items[i];
            if (bByLanguage) {
                const Span lang = SpanOf(item.szLanguage, false);
                languages[i].Set(lang, true);
                exactLanguages[i].Set(lang, false);
                const char16_t* field = nColumn == FIELD_TITLE ? item.szTitle : item.szArtist;
                if (field[0] == u'<') {
                    tagged[i] = 1;
                    tags[i] = OrderTagNumber(field, 260);
                }
            }
            if (!bTextColumn)
                continue;
            Span span{nullptr, 0};
            switch (nColumn) {
            case FIELD_INDEX: span = SpanOf(item.szIndex, true, true); break;
            case FIELD_TITLE: span = ShownSpan(item.szTitle); break;
            case FIELD_ARTIST: span = ShownSpan(item.szArtist); break;
            case FIELD_ALBUM: span = SpanOf(item.szAlbum, true); break;
            case FIELD_GENRE: span = SpanOf(item.szGenre, true); break;
            case FIELD_MEMO: span = SpanOf(item.szMemo, true); break;
            case FIELD_FILENAME: span = SpanOf(item.szFileName, true); break;
            case FIELD_LANGUAGE: span = SpanOf(item.szLanguage, false); break;
            default: break;
            }
            keys[i].Set(span, true);
        }
    });
    const auto less = [&](int ia, int ib) {
        const size_t a = static_cast<size_t>(ia);
        const size_t b = static_cast<size_t>(ib);
        if (bByLanguage) {
            // Language groups stay ascending whatever the direction.
            int c = languages[a].Compare(languages[b]);
            if (c == 0)
                c = exactLanguages[a].Compare(exactLanguages[b]);
            if (c != 0)
                return c < 0;
        }
        int c = 0;
        if (bByLanguage && tagged[a] && tagged[b])
            c = CmpInt(tags[a], tags[b]);
        else if (bTextColumn)
            c = keys[a].Compare(keys[b]);
        else
            c = CompareColumn(items[a], items[b], nColumn);
        return bAscending ? c < 0 : c > 0;
    };
    // A stable sort of the parts side by side, then stable merges of neighbours: the same order as
    // one stable sort of the whole.
    std::vector<size_t> bounds{0};
    const int nParts = songlist::ForEachPart(order.size(), 16384, [&](size_t b, size_t e, int) {
        std::stable_sort(order.begin() + static_cast<long>(b), order.begin() + static_cast<long>(e), less);
    });
    for (int p = 1; p <= nParts; ++p)
        bounds.push_back(order.size() * static_cast<size_t>(p) / static_cast<size_t>(nParts));
    while (bounds.size() > 2) {
        std::vector<size_t> next{0};
        const size_t nMerges = (bounds.size() - 1) / 2;
        std::vector<std::thread> threads;
        for (size_t m = 0; m < nMerges; ++m) {
            const size_t lo = bounds[2 * m], mid = bounds[2 * m + 1], hi = bounds[2 * m + 2];
            threads.emplace_back([&, lo, mid, hi] {
                std::inplace_merge(order.begin() + static_cast<long>(lo), order.begin() + static_cast<long>(mid),
                                   order.begin() + static_cast<long>(hi), less);
            });
            next.push_back(hi);
        }
        if ((bounds.size() - 1) % 2)
            next.push_back(bounds.back());
        for (auto& t : threads)
            t.join();
        bounds.swap(next);
    }

    if (m_bSearchOn) {
        m_filterRows.swap(order);
    } else {
        PermuteRecords(order);
        m_nCursor = -1;
    }
    m_bResultCurrent = false;
    Changed();
}

void CSongList::PermuteRecords(const std::vector<int>& order)
{
    // Record j takes record order[j]. Each cycle of the permutation is walked once; long cycles are
    // cut into pieces that several threads move at once, each piece's first record kept aside so the
    // piece before it can still read it.
    FlushFlags();
    m_searchIndex.Permuted(order);
    const size_t n = order.size();
    std::vector<char> done(n, 0);
    std::vector<int> walk;
    walk.reserve(n);
    std::vector<std::pair<size_t, size_t>> cycles;  // [begin, end) in walk
    for (size_t start = 0; start < n; ++start) {
        if (done[start] || static_cast<size_t>(order[start]) == start) {
            done[start] = 1;
            continue;
        }
        const size_t b = walk.size();
        for (size_t j = start; !done[j]; j = static_cast<size_t>(order[j])) {
            done[j] = 1;
            walk.push_back(static_cast<int>(j));
        }
        cycles.emplace_back(b, walk.size());
    }
    if (walk.empty())
        return;
    struct Piece {
        size_t b, e;     // positions in walk
        size_t nNext;    // walk position of the record read last (the next piece's first, or the cycle's)
        int nSaved;      // that record as it was, for a cut cycle; -1: a whole cycle, kept by the mover
    };
    const size_t nHardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t nThreads = std::clamp<size_t>(walk.size() / 16384, 1, std::min<size_t>(8, nHardware));
    const size_t nPieceLen = (walk.size() + nThreads - 1) / nThreads;
    std::vector<Piece> pieces;
    std::vector<_ITEMINFO> saved;
    for (const auto& [cb, ce] : cycles) {
        if (ce - cb <= nPieceLen) {
            pieces.push_back(Piece{cb, ce, cb, -1});
            continue;
        }
        for (size_t b = cb; b < ce; b += nPieceLen) {
            const size_t e = std::min(ce, b + nPieceLen);
            const size_t nNext = e == ce ? cb : e;
            saved.push_back(m_items[static_cast<size_t>(walk[nNext])]);
            pieces.push_back(Piece{b, e, nNext, static_cast<int>(saved.size() - 1)});
        }
    }
    auto movePieces = [&](size_t pb, size_t pe) {
        for (size_t k = pb; k < pe; ++k) {
            const Piece& piece = pieces[k];
            _ITEMINFO first;
            if (piece.nSaved < 0)
                first = m_items[static_cast<size_t>(walk[piece.b])];
            for (size_t w = piece.b; w + 1 < piece.e; ++w)
                m_items[static_cast<size_t>(walk[w])] = m_items[static_cast<size_t>(walk[w + 1])];
            m_items[static_cast<size_t>(walk[piece.e - 1])] = piece.nSaved < 0 ? first : saved[static_cast<size_t>(piece.nSaved)];
        }
    };
    // Pieces are handed out so that each thread moves about the same number of records.
    std::vector<std::thread> threads;
    size_t pb = 0;
    size_t nDone = 0;
    for (size_t t = 0; t < nThreads && pb < pieces.size(); ++t) {
        const size_t nTarget = walk.size() * (t + 1) / nThreads;
        size_t pe = pb;
        while (pe < pieces.size() && (nDone < nTarget || pe == pb)) {
            nDone += pieces[pe].e - pieces[pe].b;
            ++pe;
        }
        if (t + 1 == nThreads)
            pe = pieces.size();
        threads.emplace_back(movePieces, pb, pe);
        pb = pe;
    }
    for (auto& th : threads)
        th.join();
}

// ---- numbering and rows --------------------------------------------------------------------------

int CSongList::GetMaxIndexNumber() const
{
    int nMax = 0;
    for (const _ITEMINFO& item : m_items)
        nMax = std::max(nMax, IndexNumber(item));
    return nMax;
}

void CSongList::RenumberItems(int nMode, int nFirstRow, int nStartNumber)
{
    if (nMode != 1) {
        CloseGaps();
        return;
    }
    const int nShown = GetShownCount();
    int nNumber = nStartNumber;
    for (int row = std::max(0, nFirstRow); row < nShown; ++row) {
        _ITEMINFO* p = MutableItemAt(MapRowToItem(row));
        if (!p)
            continue;
        SetIndexNumberKeepingPart(*p, nStartNumber == 0 ? row + 1 : nNumber);
        ++nNumber;
    }
    Changed();
}

void CSongList::CloseGaps()
{
    std::vector<int> numbered;
    for (int i = 0; i < GetItemCount(); ++i)
        if (IndexNumber(m_items[static_cast<size_t>(i)]) > 0)
            numbered.push_back(i);
    std::stable_sort(numbered.begin(), numbered.end(), [&](int a, int b) {
        return IndexNumber(m_items[static_cast<size_t>(a)]) < IndexNumber(m_items[static_cast<size_t>(b)]);
    });
    int nRank = 0;
    for (int pos : numbered) {
        _ITEMINFO& item = m_items[static_cast<size_t>(pos)];
        ++nRank;
        if (IndexNumber(item) != nRank)
            SetIndexNumberKeepingPart(item, nRank);
    }
    Changed();
}

void CSongList::NumberInListOrder()
{
    int nNumber = 0;
    for (_ITEMINFO& item : m_items) {
        if (IndexNumber(item) <= 0)
            continue;
        ++nNumber;
        if (IndexNumber(item) != nNumber)
            SetIndexNumberKeepingPart(item, nNumber);
    }
}

bool CSongList::MoveItemByNumber(int nSongNumber, int nOperation)
{
    if (nSongNumber == 0)
        return false;
    FlushFlags();
    int nFound = -1;
    for (int i = 0; i < GetItemCount() && nFound < 0; ++i) {
        const _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        if (!(item.dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)))
            continue;
        const QString index = Text(item.szIndex);
        const qsizetype open = index.indexOf(u'(');
        if (open >= 0 && LeadingNumber(index.mid(open + 1)) == nSongNumber)
            nFound = i;
    }
    if (nFound < 0)
        return false;
    _ITEMINFO copy = m_items[static_cast<size_t>(nFound)];
    const int n = GetItemCount();
    int nTarget = -1;
    switch (nOperation) {
    case MOVE_REMOVE: break;
    case MOVE_UP: nTarget = nFound > 0 ? nFound - 1 : nFound; break;
    case MOVE_DOWN: nTarget = nFound < n - 1 ? nFound + 1 : nFound; break;
    case MOVE_TOP: nTarget = 0; break;
    case MOVE_END: nTarget = n - 1; break;
    default: return false;
    }
    const bool bCursor = GetPlayCursor() == nFound;
    if (nOperation == MOVE_REMOVE) {
        RemoveItem(nFound);
    } else if (nTarget != nFound) {
        m_items.erase(m_items.begin() + nFound);
        m_items.insert(m_items.begin() + nTarget, copy);
        m_searchIndex.Invalidate();
        m_nCursor = bCursor ? nTarget : -1;
    }
    ReapplyQueueFilter();
    // The Queue's numbers are positions: after a move they follow the new order.
    NumberInListOrder();
    m_bResultCurrent = false;
    RefreshList();
    return true;
}

bool CSongList::RemoveItemByNumber(int nNumber, int nPair)
{
    FlushFlags();
    int nFound = -1;
    for (int i = 0; i < GetItemCount() && nFound < 0; ++i) {
        const _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        if (!(item.dwFlags & (ITEM_SHOWN | ITEM_FILTERED_OUT)))
            continue;
        const QString index = Text(item.szIndex);
        if (nPair != 0) {
            const qsizetype dash = index.indexOf(u'-');
            if (dash >= 0 && LeadingNumber(index.mid(std::max<qsizetype>(0, dash - 1))) == nPair
                && LeadingNumber(index.mid(dash + 1)) == nNumber)
                nFound = i;
        } else if (nNumber != 0) {
            const qsizetype open = index.indexOf(u'(');
            const int n = open >= 0 ? LeadingNumber(index.mid(open + 1)) : LeadingNumber(index);
            if (n == nNumber)
                nFound = i;
        } else {
            nFound = i;
        }
    }
    if (nFound < 0)
        return false;
    RemoveItem(nFound);
    ReapplyQueueFilter();
    CloseGaps();
    return true;
}

bool CSongList::RemoveItemById(LONGLONG llId)
{
    FlushFlags();
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_items[static_cast<size_t>(i)].llUniqueId == llId) {
            RemoveItem(i);
            return true;
        }
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        item.nPosition = i + 1;
        SetText(item.szIndex, QString::number(i + 1) + QStringLiteral(" (") + Text(item.szSourceTag) + u')');
    }
    Changed();
    return false;
}

void CSongList::ReorderByIdList(const std::vector<LONGLONG>& ids)
{
    FlushFlags();
    m_searchIndex.Invalidate();
    int k = 0;
    for (LONGLONG id : ids) {
        ++k;
        for (_ITEMINFO& item : m_items) {
            if (item.llUniqueId == id) {
                item.nPosition = k;
                SetText(item.szIndex, QString::number(k) + QStringLiteral(" (") + Text(item.szSourceTag) + u')');
                break;
            }
        }
    }
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const _ITEMINFO& a, const _ITEMINFO& b) { return a.nPosition < b.nPosition; });
    m_nCursor = -1;
    m_bResultCurrent = false;
    ReapplySearch();
    Changed();
}

int CSongList::InsertRemoteItem(int nPos, const _ITEMINFO& source)
{
    _ITEMINFO item = source;
    item.pObject = nullptr;
    item.pBlock = nullptr;
    item.dwFlags = (item.dwFlags | ITEM_EXTRA) & ~(ITEM_PLAY_CURSOR | ITEM_HIGHLIGHTED);
    const QString tag = Text(item.szSourceTag);
    if (LeadingNumber(tag) != 0)
        SetText(item.szIndex, QString::number(item.nPosition) + QStringLiteral(" (") + tag + u')');
    if (m_pServices->IsRotation()) {
        const QString customer = Text(item.szCustomer);
        for (int i = GetItemCount() - 1; i >= 0; --i) {
            if (Text(m_items[static_cast<size_t>(i)].szCustomer) == customer) {
                nPos = i + 1;
                break;
            }
        }
    }
    return AdoptItem(nPos, std::move(item));
}

bool CSongList::SetItemField(int nRow, int nKind, const QString& text)
{
    _ITEMINFO* p = GetItemAtRow(nRow);
    if (!p)
        return false;
    m_bResultCurrent = false;
    const bool bKnown = itemlist::SetItemField(*p, nKind, text);
    if (bKnown)
        Changed();
    return bKnown;
}

QString CSongList::GetCellText(int nRow, int nKind)
{
    const _ITEMINFO* p = GetItemAtRow(nRow);
    return p ? FormatCellText(*p, nKind) : QString();
}

bool CSongList::IsItemMarked(int nPos) const
{
    const _ITEMINFO* p = ItemAt(nPos);
    return p && (p->dwFlags & ITEM_MARKED);
}

void CSongList::SetItemMarked(int nPos, bool bOn)
{
    if (nPos < 0 || nPos >= GetItemCount())
        return;
    _ITEMINFO& item = m_items[static_cast<size_t>(nPos)];
    if (bOn)
        item.dwFlags |= ITEM_MARKED;
    else
        item.dwFlags &= ~ITEM_MARKED;
    Changed();
}

int CSongList::FindCloudItem(int nCloudNumber) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        const _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        if ((item.dwFlags & ITEM_CLOUD) && item.nCloudNumber == nCloudNumber)
            return i;
    }
    return -1;
}

int CSongList::HighlightNumber(int nNumber)
{
    FlushFlags();
    int nFound = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        _ITEMINFO& item = m_items[static_cast<size_t>(i)];
        item.dwFlags &= ~ITEM_HIGHLIGHTED;
        if (nFound < 0 && IndexNumber(item) == nNumber) {
            item.dwFlags |= ITEM_HIGHLIGHTED;
            nFound = i;
            m_bMayHaveHighlight = true;
        }
    }
    Changed();
    return nFound;
}

void CSongList::ClearHighlight()
{
    FlushFlags();
    for (_ITEMINFO& item : m_items)
        item.dwFlags &= ~ITEM_HIGHLIGHTED;
    Changed();
}

// ---- commands ------------------------------------------------------------------------------------

QString CSongList::CheckDuplicateIndexes() const
{
    std::vector<std::pair<int, QString>> indexes;
    indexes.reserve(m_items.size());
    for (const _ITEMINFO& item : m_items)
        indexes.emplace_back(IndexNumber(item), ShownIndex(item));
    std::stable_sort(indexes.begin(), indexes.end());
    QStringList dups;
    for (size_t i = 1; i < indexes.size(); ++i)
        if (indexes[i].first == indexes[i - 1].first)
            dups << indexes[i].second;
    if (dups.isEmpty())
        return QStringLiteral("No duplicate indexes.");
    return QStringLiteral("Duplicate index : ") + dups.join(u',');
}

static std::vector<int> AllOr(const std::vector<int>& positions, int n)
{
    if (!positions.empty())
        return positions;
    std::vector<int> all(static_cast<size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    return all;
}

void CSongList::IndexWithFilename(const std::vector<int>& positions)
{
    for (int pos : AllOr(positions, GetItemCount())) {
        _ITEMINFO* p = MutableItemAt(pos);
        if (!p)
            continue;
        const QString name = MainFileName(*p);
        int nNumber = 0;
        for (qsizetype i = 0; i < name.size() && name.at(i).isDigit() && name.at(i).unicode() < 0x80; ++i)
            nNumber = nNumber * 10 + (name.at(i).unicode() - u'0');
        SetIndexNumberKeepingPart(*p, nNumber);
    }
    Changed();
}

void CSongList::ExchangeTitleArtist(const std::vector<int>& positions)
{
    for (int pos : positions) {
        _ITEMINFO* p = MutableItemAt(pos);
        if (p)
            std::swap(p->szTitle, p->szArtist);
    }
    Changed();
}

bool CSongList::SetLanguage(const std::vector<int>& positions, const QString& code)
{
    bool bChanged = false;
    for (int pos : AllOr(positions, GetItemCount())) {
        _ITEMINFO* p = MutableItemAt(pos);
        if (p && Text(p->szLanguage) != code) {
            SetText(p->szLanguage, code);
            bChanged = true;
        }
    }
    if (bChanged)
        Changed();
    return bChanged;
}

bool CSongList::NameFromPattern(const QStringList& pattern, const std::vector<int>& positions)
{
    auto isPlaceholder = [](const QString& part) { return part.startsWith(u'{') && part.endsWith(u'}'); };
    if (!pattern.contains(QStringLiteral("{Title}")) && !pattern.contains(QStringLiteral("{Artist}")))
        return false;
    for (int pos : AllOr(positions, GetItemCount())) {
        _ITEMINFO* p = MutableItemAt(pos);
        if (!p)
            continue;
        QString name = MainFileName(*p);
        name.chop(4);
        qsizetype at = 0;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QString& part = pattern[i];
            if (isPlaceholder(part)) {
                qsizetype end = name.size();
                if (i + 1 < pattern.size() && !isPlaceholder(pattern[i + 1]) && !pattern[i + 1].isEmpty()) {
                    const qsizetype sep = name.indexOf(pattern[i + 1], at);
                    if (sep >= 0)
                        end = sep;
                }
                const QString piece = name.mid(at, end - at).trimmed();
                if (part == u"{Title}")
                    SetText(p->szTitle, piece);
                else if (part == u"{Artist}")
                    SetText(p->szArtist, piece);
                else if (part == u"{Album}")
                    SetText(p->szAlbum, piece);
                else if (part.contains(QStringLiteral("Track")))
                    p->nTrack = LeadingNumber(piece);
                at = end;
            } else if (!part.isEmpty()) {
                const qsizetype sep = name.indexOf(part, at);
                at = sep < 0 ? name.size() : sep + part.size();
            }
        }
    }
    Changed();
    return true;
}

// ---- file check and paths ------------------------------------------------------------------------

bool CSongList::RunFileCheck(_ITEMINFO& item) const
{
    const QString drives = QString(m_strListFile.size() >= 2 && m_strListFile.at(1) == u':'
                                       ? QString(m_strListFile.at(0))
                                       : QString())
        + m_pServices->GetDriveLetters();
    QString folder = Text(item.szFolder);
    if (IsDiscSong(item)) {
        static const QString kIndex = QStringLiteral("zmmd0001.dat");
        if (m_pServices->FileExistsInFolder(folder, kIndex))
            return true;
        for (QChar letter : drives) {
            const QString moved = ReplaceDrive(folder, letter);
            if (!moved.isEmpty() && m_pServices->FileExistsInFolder(moved, kIndex)) {
                SetText(item.szFolder, moved);
                return true;
            }
        }
        return false;
    }
    if (IsCdTrack(item))
        return true;
    const QString name = MainFileName(item);
    if (!folder.endsWith(u'\\') && !folder.endsWith(u'/')) {
        const QFileInfo info(LocalPath(folder));
        if (info.isFile())
            folder = info.path();
    }
    if (m_pServices->FileExistsInFolder(folder, name))
        return true;
    for (QChar letter : drives) {
        const QString moved = ReplaceDrive(folder, letter);
        if (!moved.isEmpty() && m_pServices->FileExistsInFolder(moved, name)) {
            SetText(item.szFolder, moved);
            return true;
        }
    }
    if (folder.mid(2, 14).compare(QStringLiteral("\\Karaoke Songs"), Qt::CaseInsensitive) == 0) {
        const QString renamed = folder.left(2) + QStringLiteral("\\New Songs") + folder.mid(16);
        for (QChar letter : drives) {
            const QString moved = ReplaceDrive(renamed, letter);
            if (!moved.isEmpty() && m_pServices->FileExistsInFolder(moved, name)) {
                SetText(item.szFolder, moved);
                return true;
            }
        }
    }
    return false;
}

void CSongList::RunPendingFileCheck(_ITEMINFO& item) const
{
    if (!(item.dwFlags & ITEM_FILE_UNCHECKED))
        return;
    const bool bFound = RunFileCheck(item);
    item.dwFlags &= ~ITEM_FILE_UNCHECKED;
    if (bFound)
        item.dwFlags |= ITEM_FILE_FOUND;
    else
        item.dwFlags &= ~ITEM_FILE_FOUND;
}

bool CSongList::LocateItemFile(int nPos)
{
    _ITEMINFO* p = MutableItemAt(nPos);
    if (!p)
        return false;
    RunPendingFileCheck(*p);
    return (p->dwFlags & ITEM_FILE_FOUND) != 0;
}

QString CSongList::ResolveMediaFileName(const _ITEMINFO& item) const
{
    const QString folder = Text(item.szFolder);
    const QString name = Text(item.szFileName);
    if (!name.isEmpty() && m_pServices->FileExistsInFolder(folder, name))
        return name;
    const QString download = QString::asprintf("%s_%d.zip.enc", qUtf8Printable(Text(item.szLanguage)),
                                               item.nCloudNumber);
    if (m_pServices->FileExistsInFolder(folder, download))
        return download;
    return QString();
}

QString CSongList::ResolveItemPath(int nPos)
{
    _ITEMINFO* p = MutableItemAt(nPos);
    if (!p)
        return QString();
    if (p->dwFlags & ITEM_CLOUD) {
        const QString name = ResolveMediaFileName(*p);
        if (name.isEmpty()) {
            p->dwFlags &= ~ITEM_FILE_FOUND;
            m_pServices->PostCloudResult(QStringLiteral("enter"), *p);
            return QString();
        }
        SetText(p->szFileName, name);
        p->dwFlags |= ITEM_FILE_FOUND;
    }
    const int nNumber = SongNumber(*p);
    const QString folder = Text(p->szFolder);
    const QString name = MainFileName(*p);
    if (name.isEmpty())
        return QString();
    QString path;
    if (name.endsWith(QStringLiteral("scdg"), Qt::CaseInsensitive))
        path = m_pServices->ResolveDiscSong(folder, name, nNumber);
    else if (name.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        path = m_pServices->ResolveZipSong(JoinFolderFile(folder, name));
    else
        path = JoinFolderFile(folder, name);
    // A path that was not found stays empty: a bare song number is no playable path.
    if (!path.isEmpty() && nNumber != 0)
        path += QString::asprintf("|%06d", nNumber);
    return path;
}

QString CSongList::GetItemPath(int nPos)
{
    _ITEMINFO* p = MutableItemAt(nPos);
    if (!p)
        return QString();
    RunPendingFileCheck(*p);
    return ResolveItemPath(nPos);
}

// ---- play cursor and next song -------------------------------------------------------------------

int CSongList::LocateCursor() const
{
    if (m_nCursor >= 0 && m_nCursor < GetItemCount()
        && (m_items[static_cast<size_t>(m_nCursor)].dwFlags & ITEM_PLAY_CURSOR))
        return m_nCursor;
    m_nCursor = -1;
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_items[static_cast<size_t>(i)].dwFlags & ITEM_PLAY_CURSOR) {
            m_nCursor = i;
            break;
        }
    }
    return m_nCursor;
}

int CSongList::GetPlayCursor() const
{
    return LocateCursor();
}

void CSongList::ClearPlayCursor()
{
    for (_ITEMINFO& item : m_items)
        item.dwFlags &= ~ITEM_PLAY_CURSOR;
    m_nCursor = -1;
}

void CSongList::SetPlayCursor(int nPos)
{
    ClearPlayCursor();
    if (nPos < 0 || nPos >= GetItemCount())
        return;
    _ITEMINFO& item = m_items[static_cast<size_t>(nPos)];
    StampListId(item, m_nListId);
    item.dwFlags |= ITEM_PLAY_CURSOR;
    m_nCursor = nPos;
}

int CSongList::ChooseNextIndex(int nCursor, int nCount)
{
    FlushFlags();
    if (m_pServices->IsRotation()) {
        const QString next = m_pServices->GetNextSinger();
        int nIndex = -1;
        if (!next.isEmpty()) {
            for (int i = 0; i < GetItemCount(); ++i) {
                if (Text(m_items[static_cast<size_t>(i)].szCustomer) == next) {
                    nIndex = i;
                    break;
                }
            }
        }
        const int nResult = nIndex >= 0 ? nIndex : 0;
        const _ITEMINFO* p = ItemAt(nResult);
        PrintMessage("m_strPlayedCustomer %s, strNextCustomer %s, nIndex %d, nCursor %d, %s\n",
                     qUtf8Printable(m_pServices->GetLastPlayedSinger()), qUtf8Printable(next), nIndex, nResult,
                     qUtf8Printable(p ? Text(p->szCustomer) : QString()));
        return nResult;
    }
    const int nRepeat = m_pServices->GetRepeatMode();
    if (nRepeat == 1)
        return nCursor < 0 ? 0 : nCursor;
    int b = nCursor + 1;
    if (m_pServices->IsRandomPlay() && nCount > 2) {
        do {
            b = m_random() % nCount;
            if (b < 0)
                b = -b;
        } while (b == nCursor);
    }
    if (nRepeat == 2 && b >= nCount)
        b = 0;
    if (!m_bSearchOn)
        return b;
    for (int i = b; i < nCount && i < GetItemCount(); ++i) {
        const DWORD f = m_items[static_cast<size_t>(i)].dwFlags;
        if ((f & ITEM_SHOWN) && !(f & ITEM_FILTERED_OUT))
            return i;
    }
    return 0;
}

bool CSongList::HasNextSong() const
{
    const int n = GetItemCount();
    int a = GetPlayCursor();
    if (m_pServices->IsRotation() && m_pServices->GetNextSinger().isEmpty())
        a = n;
    if (a + 1 < n)
        return true;
    if (m_pServices->GetRepeatMode() != 0)
        return true;
    return m_pServices->IsRandomPlay();
}

HRESULT CSongList::GetNextSongFile(QString& path)
{
    path.clear();
    const int n = GetItemCount();
    if (n == 0)
        return E_FAIL;
    const int nNext = ChooseNextIndex(GetPlayCursor(), n);
    if (nNext < 0 || nNext >= n)
        return E_FAIL;
    const QString resolved = GetItemPath(nNext);
    if (resolved.isEmpty())
        return E_FAIL;
    SetPlayCursor(nNext);
    m_strPath = resolved;
    path = resolved;
    RefreshList();
    return S_OK;
}

HRESULT CSongList::GetPrevSongFile(QString& path)
{
    path.clear();
    const int nCursor = GetPlayCursor();
    if (GetItemCount() < 2 || nCursor <= 0)
        return E_FAIL;
    // The cursor moves only once the row above gives a path: a failed step back keeps it.
    const QString resolved = GetItemPath(nCursor - 1);
    if (resolved.isEmpty())
        return E_FAIL;
    SetPlayCursor(nCursor - 1);
    m_strPath = resolved;
    path = resolved;
    RefreshList();
    return S_OK;
}

HRESULT CSongList::GetNextMarkedFile(QString& path)
{
    path.clear();
    const int n = GetItemCount();
    int nMarked = 0;
    for (const _ITEMINFO& item : m_items)
        if (item.dwFlags & ITEM_MARKED)
            ++nMarked;
    if (n == 0 || nMarked == 0)
        return E_FAIL;
    const int nCursor = GetPlayCursor();
    int nNext = -1;
    if (nMarked > 2 && m_pServices->IsRandomPlay()) {
        do {
            nNext = m_random() % n;
            if (nNext < 0)
                nNext = -nNext;
        } while (nNext == nCursor || !(m_items[static_cast<size_t>(nNext)].dwFlags & ITEM_MARKED));
    } else {
        const int nStart = nCursor < 0 ? 0 : nCursor + 1;
        for (int k = 0; k < n; ++k) {
            const int i = (nStart + k) % n;
            if (m_items[static_cast<size_t>(i)].dwFlags & ITEM_MARKED) {
                nNext = i;
                break;
            }
        }
    }
    if (nNext < 0)
        return E_FAIL;
    const QString resolved = GetItemPath(nNext);
    if (resolved.isEmpty())
        return E_FAIL;
    SetPlayCursor(nNext);
    m_strPath = resolved;
    path = resolved;
    RefreshList();
    return S_OK;
}

bool CSongList::PlayItem(int nRow)
{
    if (nRow < 0)
        return false;
    if (!m_pServices->CheckCoinCredit())
        return false;
    const int nPos = MapRowToItem(nRow);
    const QString resolved = GetItemPath(nPos);
    if (resolved.isEmpty())
        return false;
    if (m_bFileMode)
        ClearPlayCursor();
    else
        SetPlayCursor(nPos);
    m_strPath = resolved;
    RefreshList();
    if (m_nListId >= 0 && m_nListId <= 9)
        m_pServices->PostThreadNotify(4, 2, 0, m_strPath);
    return true;
}

bool CSongList::PlayInterludeItem(int nRow)
{
    if (nRow < 0)
        return false;
    const int nPos = MapRowToItem(nRow);
    const QString resolved = GetItemPath(nPos);
    if (resolved.isEmpty())
        return false;
    SetPlayCursor(nPos);
    m_strPath = resolved;
    RefreshList();
    m_pServices->PostThreadNotify(4, 77, 0, m_strPath);
    return true;
}

int CSongList::DeletePlayListCursor()
{
    if (!IsQueue())
        return 0;
    const int nCursor = GetPlayCursor();
    PrintMessage("DeletePlayListCursor %d, nCursor %d\n", m_nListId, nCursor);
    if (nCursor < 0)
        return 0;
    RemoveItem(nCursor);
    ReapplyQueueFilter();
    CloseGaps();
    RefreshList();
    if (m_pServices->IsRequestEnabled())
        m_pServices->PostThreadNotify(10, 5, 0);
    return 1;
}

// ---- upcoming songs ------------------------------------------------------------------------------

int CSongList::FormatUpcomingSongs(int nStartRow, QStringList& lines, int nCount)
{
    int nRunning = nStartRow != 0 ? std::max(0, m_pServices->GetPlayingRemainingSeconds()) : 0;
    const QStringList templates = lines;
    lines.clear();
    const bool bHasLibrary = m_pServices->GetLibraryItemCount() > 0;
    if ((m_pServices->IsServerLinked() && bHasLibrary) || (m_pServices->IsTapboardPresent() && bHasLibrary))
        nStartRow = 0;
    auto split = [](const QString& line, QString& fieldPart, QString& rest) {
        const qsizetype bar = line.indexOf(u'|');
        fieldPart = bar >= 0 ? line.left(bar) : line;
        rest = bar >= 0 ? line.mid(bar + 1) : QString();
    };
    const int n = GetItemCount();
    if (n > 0 && nStartRow >= 0 && nStartRow < n) {
        for (int r = nStartRow; r < n; ++r) {
            for (const QString& tpl : templates) {
                QString fieldPart, rest;
                split(tpl, fieldPart, rest);
                const qsizetype close = fieldPart.indexOf(u'}');
                QString text = fieldPart;
                if (close >= 0)
                    text = FormatTemplateField(r, fieldPart.mid(1, close - 1), nRunning);
                lines << text + u'|' + rest;
            }
            if (r - nStartRow >= nCount)
                break;
            nRunning += m_items[static_cast<size_t>(r)].nDuration;
        }
    } else if (n == 0) {
        for (int k = 0; k <= nCount; ++k) {
            for (const QString& tpl : templates) {
                QString fieldPart, rest;
                split(tpl, fieldPart, rest);
                const qsizetype close = fieldPart.indexOf(u'}');
                lines << (close >= 0 ? fieldPart.mid(1, close - 1) : fieldPart) + u'|' + rest;
            }
        }
    }
    return nStartRow;
}

QString CSongList::FormatTemplateField(int nRow, const QString& nameIn, int nSeconds)
{
    static const char* const kNames[] = {"Index", "Title", "Artist", "Album", "Track", "Genre", "Year",
                                         "Memo", "Volume", "Pitch", "Tempo", "Vocal", "Sync", "Silence",
                                         "On time", "Off time", "Duration", "Filename", "Customer", "Time"};
    int nKind = LeadingNumber(nameIn);
    if (nKind == 0) {
        QString name = nameIn.trimmed();
        if (!name.isEmpty() && name.back().isDigit()) {
            const int d = name.back().digitValue();
            name.chop(1);
            if (d > 1)
                nRow += d - 1;
        }
        for (int i = 0; i < 20; ++i) {
            if (name.compare(QLatin1String(kNames[i]), Qt::CaseInsensitive) == 0) {
                nKind = i + 1;
                break;
            }
        }
    }
    if (nKind == 20)
        return FormatMinutesSeconds(nSeconds);
    if (nKind < 1 || nKind > 19)
        return QString();
    const _ITEMINFO* p = ItemAt(nRow);
    return p ? FormatCellText(*p, nKind) : QString();
}
