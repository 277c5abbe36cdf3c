/*
 * Sorts a list by one column and handles clicks on column headers. SortByColumn orders row
 * numbers, not records: it builds one key per row in parallel, sorts parts of the order side by
 * side and merges neighbouring parts until one run is left. While a search is on, only
 * m_filterRows takes the new order and the records stay put. Otherwise PermuteRecords moves the
 * records themselves, after settling pending flags and telling the search index, since both go by
 * position.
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

// Case-insensitive comparison of two fixed fields; bSkipBom skips a leading U+FEFF; stops at ";" when
// bToSemicolon.
int CompareNoCase(const char16_t* a, size_t na, const char16_t* b, size_t nb)
{
    // The first differing folded unit decides; if one text is the start of the other, the shorter
    // comes first, so "ab" against "abc" gives -1.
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

// Points into a record's text without owning it, so it must not outlive a change to that record.
struct Span {
    const char16_t* p;
    size_t n;
};

// The length is counted after the skipped mark: U+FEFF followed by "ab;c", with both options on,
// has start 1 and n 3 and yields the two characters "ab".
template <size_t N>
Span SpanOf(const CFieldText<N>& field, bool bSkipBom, bool bToSemicolon = false)
{
    const QStringView v = field.View();
    const char16_t* p = v.utf16();
    const size_t nLength = static_cast<size_t>(v.size());
    size_t start = 0;
    if (bSkipBom && nLength > 0 && p[0] == 0xFEFF)
        start = 1;
    size_t n = start;
    while (n < nLength && !(bToSemicolon && p[n] == u';'))
        ++n;
    return Span{p + start, n - start};
}

// Title or artist as shown: after a "<n>" tag, blanks trimmed.
template <size_t N>
Span ShownSpan(const CFieldText<N>& field)
{
    // "<12> Abba " becomes "Abba": the tag goes first, then the blanks it leaves in front and
    // those at the end. A "<" with no closing ">" is not a tag, and the text stays whole.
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

// Compares instead of subtracting, so distant values cannot overflow.
int CmpInt(long long a, long long b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A sort key: the folded (or exact) text, its first four characters packed high to low into a number
// that orders like the text itself (fields hold no NUL, so a shorter text packs with zeros and comes
// first, as in a plain comparison).
struct SortKey {
    // Taken exactly, "ab" packs to 0x0061006200000000 and "abc" to 0x0061006200630000, so one
    // integer comparison puts "ab" first.
    std::uint64_t nHead = 0;
    std::u16string tail;  // characters after the first four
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
    // Equal heads leave the decision to the tails, which compare by UTF-16 unit. That is the order
    // CompareNoCase gives on the same folded text.
    int Compare(const SortKey& o) const
    {
        if (nHead != o.nHead)
            return nHead < o.nHead ? -1 : 1;
        const int c = tail.compare(o.tail);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
};

// Each text case picks its span the way SortByColumn does when it builds keys, so a change to how
// a column is read belongs in both places. An unknown column compares equal.
int CompareColumn(const _ITEMINFO& a, const _ITEMINFO& b, int nColumn)
{
    switch (nColumn) {
    case FIELD_INDEX: return Cmp(SpanOf(a.szIndex, true, true), SpanOf(b.szIndex, true, true));
    case FIELD_TITLE:
        if (a.szTitle[0] == u'<' && b.szTitle[0] == u'<')
            return CmpInt(OrderTagNumber(a.szTitle), OrderTagNumber(b.szTitle));
        return Cmp(ShownSpan(a.szTitle), ShownSpan(b.szTitle));
    case FIELD_ARTIST:
        if (a.szArtist[0] == u'<' && b.szArtist[0] == u'<')
            return CmpInt(OrderTagNumber(a.szArtist), OrderTagNumber(b.szArtist));
        return Cmp(ShownSpan(a.szArtist), ShownSpan(b.szArtist));
    case FIELD_ALBUM: return Cmp(SpanOf(a.szAlbum, true), SpanOf(b.szAlbum, true));
    case FIELD_TRACK: return CmpInt(a.nTrack, b.nTrack);
    case FIELD_GENRE: return Cmp(SpanOf(a.szGenre, true), SpanOf(b.szGenre, true));
    case FIELD_YEAR: return CmpInt(a.nYear, b.nYear);
    case FIELD_MEMO: return Cmp(SpanOf(a.szMemo, true), SpanOf(b.szMemo, true));
    // Only the masked bit counts, so ascending order puts records without the found flag first.
    case FIELD_VOLUME: return CmpInt(a.dwFlags & ITEM_FILE_FOUND, b.dwFlags & ITEM_FILE_FOUND);
    case FIELD_FILENAME: return Cmp(SpanOf(a.szFileName, true), SpanOf(b.szFileName, true));
    case FIELD_LANGUAGE: return Cmp(SpanOf(a.szLanguage, false), SpanOf(b.szLanguage, false));
    default: return 0;
    }
}

}  // namespace

// ---- sort ----------------------------------------------------------------------------------------

bool CSongList::IsSortableColumn(int nColumn)
{
    return (nColumn >= 1 && nColumn <= 9) || nColumn == FIELD_FILENAME || nColumn == FIELD_LANGUAGE;
}

bool CSongList::OnColumnClick(int nColumn)
{
    // Column 0 sorts nothing: it flips the mark on every record of the list, including those a
    // search has filtered out.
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
    // A second click on the same column turns the direction round; another column starts
    // ascending. Unsortable columns have already returned, leaving the current sort untouched.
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
    // This column compares ITEM_FILE_FOUND, so checks still pending are run before the threads
    // start comparing.
    if (nColumn == FIELD_VOLUME)
        for (_ITEMINFO& item : m_items)
            RunPendingFileCheck(item);

    std::vector<int> order;
    // The order holds row numbers of m_items in their present sequence, which is what rows with
    // equal keys fall back to.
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
    // Like the other key arrays, indexed by record number and not by place in the order; during a
    // search only the entries of found rows are filled.
    std::vector<SortKey> languages(bByLanguage ? items.size() : 0);
    std::vector<SortKey> exactLanguages(bByLanguage ? items.size() : 0);
    // Order tags: both sides tagged compare by the tag number.
    std::vector<int> tags(bByLanguage ? items.size() : 0, 0);
    // A char per record, not vector<bool>, whose packed bits would make threads working on
    // neighbouring records write the same memory.
    std::vector<char> tagged(bByLanguage ? items.size() : 0, 0);
    songlist::ForEachPart(order.size(), 16384, [&](size_t b, size_t e, int) {
        for (size_t k = b; k < e; ++k) {
            const size_t i = static_cast<size_t>(order[k]);
            const _ITEMINFO& item = items[i];
            if (bByLanguage) {
                const Span lang = SpanOf(item.szLanguage, false);
                languages[i].Set(lang, true);
                // Separates languages that differ only in case, so each spelling forms its own
                // group inside the folded one.
                exactLanguages[i].Set(lang, false);
                const CFieldText<260>& field = nColumn == FIELD_TITLE ? item.szTitle : item.szArtist;
                if (field[0] == u'<') {
                    tagged[i] = 1;
                    tags[i] = OrderTagNumber(field);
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
        // Descending tests c > 0 instead of negating the ascending result: equal rows must give
        // false both ways, as the standard sort requires, and so keep their earlier sequence in
        // either direction.
        return bAscending ? c < 0 : c > 0;
    };
    // A stable sort of the parts side by side, then stable merges of neighbours: the same order as
    // one stable sort of the whole.
    std::vector<size_t> bounds{0};
    const int nParts = songlist::ForEachPart(order.size(), 16384, [&](size_t b, size_t e, int) {
        std::stable_sort(order.begin() + static_cast<long>(b), order.begin() + static_cast<long>(e), less);
    });
    // Must repeat the cuts ForEachPart made, or the merges would get ranges that are not sorted.
    // 50,000 rows in 3 parts give 0, 16666, 33333 and 50000; an empty order gives 0 and 0 and
    // skips the merging.
    for (int p = 1; p <= nParts; ++p)
        bounds.push_back(order.size() * static_cast<size_t>(p) / static_cast<size_t>(nParts));
    // Every round merges runs in pairs. With bounds 0, 16666, 33333 and 50000, the first round
    // merges the first two runs and leaves 0, 33333 and 50000; the second merges those.
    while (bounds.size() > 2) {
        std::vector<size_t> next{0};
        const size_t nMerges = (bounds.size() - 1) / 2;
        std::vector<std::thread> threads;
        for (size_t m = 0; m < nMerges; ++m) {
            const size_t lo = bounds[2 * m], mid = bounds[2 * m + 1], hi = bounds[2 * m + 2];
            // The three limits are captured by value because they end with this pass of the loop
            // while the thread is still running.
            threads.emplace_back([&, lo, mid, hi] {
                std::inplace_merge(order.begin() + static_cast<long>(lo), order.begin() + static_cast<long>(mid),
                                   order.begin() + static_cast<long>(hi), less);
            });
            next.push_back(hi);
        }
        // An odd run at the end has no partner and is carried over by its end bound alone.
        if ((bounds.size() - 1) % 2)
            next.push_back(bounds.back());
        // The next round reads what these threads write, so all must finish before the bounds are
        // swapped.
        for (auto& t : threads)
            t.join();
        bounds.swap(next);
    }

    if (m_bSearchOn) {
        m_filterRows.swap(order);
    } else {
        // Here the records really change places, so the cursor's row number would point at some
        // other record and is reset.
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
    // Told before the early return below. Flags had to be flushed before this point because stamps
    // and marks belong to positions, and would be applied to the wrong records after the move.
    m_searchIndex.Permuted(order);
    const size_t n = order.size();
    std::vector<char> done(n, 0);
    std::vector<int> walk;
    walk.reserve(n);
    std::vector<std::pair<size_t, size_t>> cycles;  // [begin, end) in walk
    // The order must hold every row number exactly once, or the cycles would not close. For {2, 0,
    // 1, 3}, start 0 walks 0, 2, 1, while row 3 is already in place and is skipped.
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
        size_t b, e;   // positions in walk
        size_t nNext;  // walk position of the record read last (the next piece's first, or the cycle's)
        int nSaved;    // that record as it was, for a cut cycle; -1: a whole cycle, kept by the mover
    };
    const size_t nHardware = std::max(1u, std::thread::hardware_concurrency());
    // One thread for each 16384 records to move, from one up to eight or the hardware's count.
    // With 40,000 records and at least two hardware threads, that is 2 threads and pieces of
    // 20,000.
    const size_t nThreads = std::clamp<size_t>(walk.size() / 16384, 1, std::min<size_t>(8, nHardware));
    const size_t nPieceLen = (walk.size() + nThreads - 1) / nThreads;
    std::vector<Piece> pieces;
    std::vector<_ITEMINFO> saved;
    for (const auto& [cb, ce] : cycles) {
        // A short cycle stays in one piece and reads only its own records, so nothing has to be
        // saved for it in advance.
        if (ce - cb <= nPieceLen) {
            pieces.push_back(Piece{cb, ce, cb, -1});
            continue;
        }
        for (size_t b = cb; b < ce; b += nPieceLen) {
            const size_t e = std::min(ce, b + nPieceLen);
            // The last piece wraps round to the start of the cycle. A cycle of 50,000 with pieces
            // of 16,667 is cut at 16667 and 33334, and its third piece ends by reading walk
            // position 0.
            const size_t nNext = e == ce ? cb : e;
            // Copied before any thread starts, since the thread that owns this record may
            // overwrite it before the neighbouring piece needs it.
            saved.push_back(m_items[static_cast<size_t>(walk[nNext])]);
            pieces.push_back(Piece{b, e, nNext, static_cast<int>(saved.size() - 1)});
        }
    }
    auto movePieces = [&](size_t pb, size_t pe) {
        for (size_t k = pb; k < pe; ++k) {
            const Piece& piece = pieces[k];
            _ITEMINFO first;
            // The first step below overwrites the first record of a whole cycle, yet the last
            // position still needs it.
            if (piece.nSaved < 0)
                first = m_items[static_cast<size_t>(walk[piece.b])];
            // Going forward matters: each record is read by one step and overwritten by the next.
            // A piece of one record skips this loop and takes only the closing assignment.
            for (size_t w = piece.b; w + 1 < piece.e; ++w)
                m_items[static_cast<size_t>(walk[w])] = m_items[static_cast<size_t>(walk[w + 1])];
            m_items[static_cast<size_t>(walk[piece.e - 1])] = piece.nSaved < 0
                                                                  ? first
                                                                  : saved[static_cast<size_t>(piece.nSaved)];
        }
    };
    // Pieces are handed out so that each thread moves about the same number of records.
    std::vector<std::thread> threads;
    size_t pb = 0;
    size_t nDone = 0;
    for (size_t t = 0; t < nThreads && pb < pieces.size(); ++t) {
        // A running target, so a thread that got a large piece leaves less for those after it. The
        // pe == pb test gives each thread at least one piece, and the last thread takes whatever
        // remains.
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
    // The threads use pieces, walk and saved by reference, so they must end before these locals
    // do.
    for (auto& th : threads)
        th.join();
}
