#pragma once
// What the text search of a song list reads, kept beside the records: each searched field folded once
// into one compact buffer, with a mask of the characters it holds, and for every pair of neighbouring
// characters the records holding it. A keystroke then reads a few megabytes instead of a field in
// each record of a list that is close to a gigabyte, and most records are never looked at.
//
// It follows the list: a record changed in place is folded again before the next search (and tells
// whether its text really changed), inserted, removed and moved records move their entries.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QChar>

#include "lists/ItemInfo.h"

namespace songlist {

// A character as search and sort compare it: lower-cased, surrogates as they are.
inline char16_t FoldChar(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    return static_cast<char16_t>(QChar::toLower(static_cast<char32_t>(c)));
}

}  // namespace songlist

class CSongSearchIndex {
public:
    // Fields of a text search (the list's search fields 1-4, 6, 7).
    static bool IsTextField(int nField);

    // Everything is folded again when next searched.
    void Invalidate();
    // The record at the position may have changed in place.
    void MarkChanged(int nPos);
    // A record was inserted at the position (the list has its new size).
    void Inserted(int nPos);
    // Records were appended at the end, making nNewCount.
    void Appended(size_t nNewCount);
    // Records were removed: newIndex gives each former position its new one, -1 when removed.
    void Removed(const std::vector<int>& newIndex, size_t nNewCount);
    // Record j took record order[j].
    void Permuted(const std::vector<int>& order);

    // Brings the fields the search field reads up to date with the records. Returns true when the
    // searched text or the no-search attribute of some record changed since the last refresh.
    bool Refresh(const std::vector<_ITEMINFO>& items, int nField);

    struct Result {
        std::vector<int> candidates;  // records holding every word, in list order
        std::vector<int> rows;        // records passing, in list order
        std::vector<int> excluded;    // records with the no-search attribute that were visited
    };
    // The search rules over the folded fields: a record passes when its field holds the whole text or,
    // for two words and more, the first occurrence of each word starts a word. Only the records of
    // pWithin are looked at when given. Refresh must have run for the field.
    void Search(const std::vector<_ITEMINFO>& items, int nField, const std::u16string& text,
                const std::vector<std::u16string>& words, const std::vector<int>* pWithin, Result& out) const;

private:
    enum Kind { KIND_TITLE, KIND_ARTIST, KIND_FILENAME, KIND_ALBUM, KIND_GENRE, KIND_COUNT };
    // A record's field: where its folded text lies (a byte a character, two when the field holds a
    // character above U+00FF), its length in characters, its bits.
    struct Entry {
        std::uint32_t off = 0;
        std::uint16_t len = 0;
        std::uint8_t bits = 0;
    };
    // The character masks apart from the rest: a first keystroke reads only those.
    struct Field {
        bool bBuilt = false;
        std::vector<std::uint64_t> chars;
        std::vector<Entry> entries;
        void Resize(size_t n);
    };
    struct Mask {
        std::uint64_t chars = 0;
    };
    static int KindsOf(int nField, Kind (&kinds)[2]);
    // The text searched and its words, also a byte a character when they fit: the fields kept a byte
    // a character are compared with those.
    struct Query {
        std::u16string_view text;
        const std::vector<std::u16string>* pWords = nullptr;
        bool bOneWord = false;
        bool bFits8 = false;
        bool bGrown = false;
        std::string text8;
        std::vector<std::string> words8;
    };
    // Folds every record into the fields that are built and those asked for, the fields of one
    // record side by side in the text.
    void Build(unsigned nKinds, const std::vector<_ITEMINFO>& items);
    // Folds one record into the field (appending its text); true when text or bits changed.
    bool Store(Kind kind, const _ITEMINFO& item, size_t nPos);
    // Whether the field of record r holds the text (2), every word but not by the rules (1), or not (0).
    int Probe(const Field& f, Kind kind, const _ITEMINFO* pItems, size_t r, const Query& q) const;
    // The same for a field's text as it is kept (the bytes after it up to pReadEnd may be read too).
    // pFrom (when given) is where the last text was first found, and is moved to where this one is.
    static int Judge(const char* p, const char* pReadEnd, size_t nLen, unsigned nBits, Kind kind, const _ITEMINFO& item,
                     const Query& q, std::uint16_t* pFrom = nullptr);
    // A text grown from the last one searched in the field: only the copies of its candidates are
    // read. False when the copies are not those of pWithin.
    bool NarrowCopies(const std::vector<_ITEMINFO>& items, int nKinds, const Kind* kinds, const Query& q,
                      const std::vector<int>& within) const;
    struct Part;
    // Judges the part's copies and keeps those of its candidates; false when they are not those of
    // pWithin (when given).
    bool JudgeCopies(Part& part, const _ITEMINFO* pItems, int nKinds, const Kind* kinds, const Query& q,
                     const int* pWithin, size_t nWithin) const;
    void Gather(int nParts, bool bOneWord, Result& out) const;
    static Mask MaskOf(std::u16string_view s);

    // Every pair of neighbouring characters of one field exactly: for each pair some record's field
    // holds, the records holding it, as their places when the pairs were counted. A text of two
    // characters is then a list read, and a longer one reads the texts of its rarest pair's records
    // only. The places are kept as gaps, seven bits a byte.
    struct PairList {
        bool bBuilt = false;
        std::vector<std::uint32_t> keys;  // the pairs, open addressed (0: a free slot)
        std::vector<std::uint32_t> offs;  // slot s has the bytes [offs[s], offs[s + 1])
        std::vector<std::uint8_t> bytes;
        unsigned nShift = 32;
        // The slot of the pair, or -1 when no record holds it.
        long Find(std::uint32_t nKey) const;
    };
    // Counts the pairs of every field that is built, from the folded texts as they are now.
    void BuildPairs();
    void BuildPairList(int nKind);
    // The record at the place no longer has the pairs counted for it.
    void MarkPairsStale(size_t nPos);
    // The records moved: where gives each former place its new one (kGonePlace when removed).
    void PlacesFollow(const std::function<std::uint32_t(std::uint32_t)>& where);
    enum class PairUse { NONE, DECIDED, HITS };
    // The records that may pass, found through the pairs when the words have any: DECIDED when the
    // pairs alone gave the result (in out; m_pairHits has its records too while no record is
    // stale), HITS when the records to read are in m_pairHits (as the first pass leaves them) and
    // the no-search ones in out, NONE when the masks must be read instead.
    PairUse FindByPairs(const _ITEMINFO* pItems, int nKinds, const Kind* kinds, const Query& q,
                        const std::vector<int>* pWithin, Result& out) const;
    // The records with the no-search attribute, by place.
    const std::vector<std::uint64_t>& NoSearchBits(const Field& f) const;

    Field m_fields[KIND_COUNT];
    PairList m_pairLists[KIND_COUNT];
    // The place now of each record counted into the pairs (kGonePlace when removed); empty while
    // the places are those counted.
    std::vector<std::uint32_t> m_pairPlace;
    // Places whose pairs are not those counted (records changed or inserted since), ascending.
    std::vector<std::uint32_t> m_pairStale;
    size_t m_nPairCounted = 0;
    mutable std::vector<std::uint64_t> m_noSearchBits;
    mutable bool m_bNoSearchBits = false;
    mutable std::vector<std::uint64_t> m_pairBits[2];
    mutable std::vector<std::uint64_t> m_withinBits;
    mutable std::vector<std::uint32_t> m_pairHits;
    std::vector<char> m_text;
    mutable Query m_query;
    size_t m_nGarbage = 0;
    std::vector<int> m_changed;
    // The parts of a search, kept for the next one: each part's records whose masks pass (the record
    // shifted by two, the fields that may hold the text in the low bits) and its result.
    struct Part {
        std::vector<std::uint32_t> hits;
        Result result;
        // The part's candidates copied side by side, nCopies of them: the record (four bytes), then
        // for each field read its length (two bytes), its bits (one) and its text as it is kept.
        std::vector<char> copies;
        size_t nCopies = 0;
        // Where the texts of records found through a pair lie, while they are copied.
        std::vector<std::uint64_t> spots;
    };
    mutable std::vector<Part> m_parts;
    // The candidates of the last search of this field are in the parts' copies (-1: none are).
    mutable int m_nCopiesField = -1;
    mutable size_t m_nCopyParts = 0;
    mutable size_t m_nCopiesCount = 0;
    mutable std::u16string m_copiesText;
    mutable std::vector<size_t> m_copyBase;
};
