#include "lists/SongSearchIndex.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include <sched.h>

#include "lists/SongListParts.h"

using songlist::FoldChar;

int songlist::ForEachChunk(size_t n, size_t nChunk, const std::function<void(size_t, size_t, int)>& fn)
{
    nChunk = std::max<size_t>(nChunk, 1);
    const size_t nChunks = (n + nChunk - 1) / nChunk;
    struct Job {
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        size_t n = 0, nChunk = 0, nChunks = 0;
        const std::function<void(size_t, size_t, int)>* pFn = nullptr;
        // Takes chunks until none is left; fn is only reached while the caller still waits.
        void Run()
        {
            for (size_t c; (c = next.fetch_add(1)) < nChunks;) {
                (*pFn)(c * nChunk, std::min(n, (c + 1) * nChunk), static_cast<int>(c));
                if (done.fetch_add(1) + 1 == nChunks)
                    done.notify_all();
            }
        }
    };
    auto pJob = std::make_shared<Job>();
    pJob->n = n;
    pJob->nChunk = nChunk;
    pJob->nChunks = nChunks;
    pJob->pFn = &fn;
    // Helpers only pay when there are cores to run them: on a process held to one core they would
    // take turns with the caller.
    unsigned nCores = std::max(1u, std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0)
        nCores = std::max(1, CPU_COUNT(&set));
    const size_t nThreads = std::min<size_t>({nChunks, 8, nCores});
    for (size_t t = 1; t < nThreads; ++t)
        std::thread([pJob] { pJob->Run(); }).detach();
    pJob->Run();
    for (size_t d; (d = pJob->done.load()) < nChunks;)
        pJob->done.wait(d);
    return static_cast<int>(nChunks);
}

namespace {

constexpr std::uint8_t kWide = 0x01;      // the field holds a character above U+00FF
constexpr std::uint8_t kNoSearch = 0x02;  // the record has the no-search attribute

// The character mask's last bit: the record has the no-search attribute (a scan then reads the masks
// alone). No character has it.
constexpr std::uint64_t kNoSearchChar = std::uint64_t{1} << 63;

// The candidates' copied texts are kept while they take at most this much a record of the list.
constexpr size_t kCopyBytesPerRecord = 32;

// Letters, digits and the blank have a bit of their own; every other character shares the rest.
inline std::uint64_t CharBit(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return std::uint64_t{1} << (c - u'a');
    if (c >= u'0' && c <= u'9')
        return std::uint64_t{1} << (26 + c - u'0');
    if (c == u' ')
        return std::uint64_t{1} << 36;
    return std::uint64_t{1} << (37 + ((static_cast<std::uint32_t>(c) * 0x9E3779B1u) >> 16) % 26);
}

inline unsigned PairBit(char16_t a, char16_t b)
{
    std::uint32_t h = (static_cast<std::uint32_t>(a) * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(b) * 0x85EBCA77u);
    h ^= h >> 15;
    return h & 127;
}

// First place of the word in the field (npos when none): its first two characters looked for
// together, the rest compared only there.
size_t Find(std::u16string_view v, std::u16string_view w)
{
    const size_t m = w.size();
    if (m == 0)
        return 0;
    if (m > v.size())
        return std::u16string_view::npos;
    const char16_t* const p = v.data();
    const size_t nLast = v.size() - m;
    if (m == 1) {
        const char16_t c = w[0];
        for (size_t i = 0; i <= nLast; ++i)
            if (p[i] == c)
                return i;
        return std::u16string_view::npos;
    }
    std::uint32_t nHead;
    std::memcpy(&nHead, w.data(), sizeof(nHead));
    for (size_t i = 0; i <= nLast; ++i) {
        std::uint32_t n;
        std::memcpy(&n, p + i, sizeof(n));
        if (n == nHead && (m == 2 || std::memcmp(p + i + 2, w.data() + 2, (m - 2) * sizeof(char16_t)) == 0))
            return i;
    }
    return std::u16string_view::npos;
}

// A record's field folded as the search sees it: lower-cased; the file-name field ends at its first
// ";" and has "-", "_" and "." as blanks.
struct FoldedField {
    char16_t buf[520];
    size_t n = 0;
    std::uint8_t bits = 0;
};

template <size_t N>
void FoldField(FoldedField& out, const CFieldText<N>& field, bool bFileName)
{
    static_assert(N <= sizeof(FoldedField::buf) / sizeof(char16_t));
    const QStringView v = field.View();
    const char16_t* p = v.utf16();
    const size_t nLength = static_cast<size_t>(v.size());
    size_t n = 0;
    for (; n < nLength; ++n) {
        char16_t c = p[n];
        if (!c || (bFileName && c == u';'))
            break;
        if (c > 0xFF)
            out.bits |= kWide;
        c = FoldChar(c);
        if (bFileName && (c == u'-' || c == u'_' || c == u'.'))
            c = u' ';
        out.buf[n] = c;
    }
    out.n = n;
}

const char16_t* RawOf(int nKind, const _ITEMINFO& item)
{
    switch (nKind) {
    case 0: return item.szTitle.View().utf16();
    case 1: return item.szArtist.View().utf16();
    case 2: return item.szFileName.View().utf16();
    case 3: return item.szAlbum.View().utf16();
    default: return item.szGenre.View().utf16();
    }
}

void FoldKind(FoldedField& out, int nKind, const _ITEMINFO& item)
{
    out.bits = (item.dwAttributes & ITEM_ATTR_NO_SEARCH) ? kNoSearch : 0;
    switch (nKind) {
    case 0: FoldField(out, item.szTitle, false); break;
    case 1: FoldField(out, item.szArtist, false); break;
    case 2: FoldField(out, item.szFileName, true); break;
    case 3: FoldField(out, item.szAlbum, false); break;
    default: FoldField(out, item.szGenre, false); break;
    }
}

template <class T>
void PermuteVector(std::vector<T>& v, const std::vector<int>& order)
{
    std::vector<T> out(order.size());
    for (size_t j = 0; j < order.size(); ++j)
        out[j] = v[static_cast<size_t>(order[j])];
    v.swap(out);
}

template <class T>
void CompactVector(std::vector<T>& v, const std::vector<int>& newIndex, size_t nNewCount)
{
    for (size_t r = 0; r < newIndex.size() && r < v.size(); ++r)
        if (newIndex[r] >= 0 && static_cast<size_t>(newIndex[r]) != r)
            v[static_cast<size_t>(newIndex[r])] = v[r];
    v.resize(nNewCount);
}

}  // namespace

bool CSongSearchIndex::IsTextField(int nField)
{
    return nField == 1 || nField == 2 || nField == 3 || nField == 4 || nField == 6 || nField == 7;
}

int CSongSearchIndex::KindsOf(int nField, Kind (&kinds)[2])
{
    switch (nField) {
    case 1: kinds[0] = KIND_TITLE; return 1;
    case 2: kinds[0] = KIND_ARTIST; return 1;
    case 3:
        kinds[0] = KIND_TITLE;
        kinds[1] = KIND_ARTIST;
        return 2;
    case 4: kinds[0] = KIND_FILENAME; return 1;
    case 6: kinds[0] = KIND_ALBUM; return 1;
    case 7: kinds[0] = KIND_GENRE; return 1;
    default: return 0;
    }
}

void CSongSearchIndex::Field::Resize(size_t n)
{
    chars.resize(n, 0);
    entries.resize(n, Entry{});
}

CSongSearchIndex::Mask CSongSearchIndex::MaskOf(std::u16string_view s)
{
    Mask m;
    for (size_t i = 0; i < s.size(); ++i) {
        m.chars |= CharBit(s[i]);
        if (i + 1 < s.size()) {
            const unsigned b = PairBit(s[i], s[i + 1]);
            m.pairs[b >> 6] |= std::uint64_t{1} << (b & 63);
        }
    }
    return m;
}

void CSongSearchIndex::Invalidate()
{
    m_nCopiesField = -1;
    for (Field& f : m_fields)
        f = Field();
    m_text = std::vector<char16_t>();
    m_nGarbage = 0;
    m_changed.clear();
}

void CSongSearchIndex::MarkChanged(int nPos)
{
    const bool bAny = std::any_of(std::begin(m_fields), std::end(m_fields), [](const Field& f) { return f.bBuilt; });
    if (!bAny || nPos < 0)
        return;
    m_changed.push_back(nPos);
    // Rows drawn again and again mark the same records; past a point a new fold of everything is cheaper.
    if (m_changed.size() > 65536) {
        std::sort(m_changed.begin(), m_changed.end());
        m_changed.erase(std::unique(m_changed.begin(), m_changed.end()), m_changed.end());
        if (m_changed.size() > 32768)
            Invalidate();
    }
}

void CSongSearchIndex::Inserted(int nPos)
{
    m_nCopiesField = -1;
    bool bAny = false;
    for (Field& f : m_fields) {
        if (!f.bBuilt)
            continue;
        bAny = true;
        const auto at = static_cast<long>(nPos);
        f.chars.insert(f.chars.begin() + at, 0);
        f.entries.insert(f.entries.begin() + at, Entry{});
    }
    if (!bAny)
        return;
    for (int& p : m_changed)
        if (p >= nPos)
            ++p;
    m_changed.push_back(nPos);
}

void CSongSearchIndex::Appended(size_t nNewCount)
{
    m_nCopiesField = -1;
    size_t nOld = nNewCount;
    for (Field& f : m_fields) {
        if (!f.bBuilt)
            continue;
        nOld = f.entries.size();
        // A whole list loaded is folded in parts side by side at the next search.
        if (nNewCount < nOld || nNewCount - nOld > 4096) {
            Invalidate();
            return;
        }
        f.Resize(nNewCount);
    }
    for (size_t p = nOld; p < nNewCount; ++p)
        m_changed.push_back(static_cast<int>(p));
}

void CSongSearchIndex::Removed(const std::vector<int>& newIndex, size_t nNewCount)
{
    m_nCopiesField = -1;
    for (Field& f : m_fields) {
        if (!f.bBuilt)
            continue;
        for (size_t r = 0; r < newIndex.size() && r < f.entries.size(); ++r)
            if (newIndex[r] < 0)
                m_nGarbage += f.entries[r].len;
        CompactVector(f.chars, newIndex, nNewCount);
        CompactVector(f.entries, newIndex, nNewCount);
    }
    std::vector<int> kept;
    for (int p : m_changed)
        if (p >= 0 && static_cast<size_t>(p) < newIndex.size() && newIndex[static_cast<size_t>(p)] >= 0)
            kept.push_back(newIndex[static_cast<size_t>(p)]);
    m_changed.swap(kept);
}

void CSongSearchIndex::Permuted(const std::vector<int>& order)
{
    m_nCopiesField = -1;
    bool bAny = false;
    for (Field& f : m_fields) {
        if (!f.bBuilt)
            continue;
        if (f.entries.size() != order.size()) {
            Invalidate();
            return;
        }
        bAny = true;
        PermuteVector(f.chars, order);
        PermuteVector(f.entries, order);
    }
    if (!bAny || m_changed.empty())
        return;
    std::vector<int> where(order.size());
    for (size_t j = 0; j < order.size(); ++j)
        where[static_cast<size_t>(order[j])] = static_cast<int>(j);
    for (int& p : m_changed)
        if (p >= 0 && static_cast<size_t>(p) < where.size())
            p = where[static_cast<size_t>(p)];
}

void CSongSearchIndex::Build(unsigned nKinds, const std::vector<_ITEMINFO>& items)
{
    m_nCopiesField = -1;
    for (int k = 0; k < KIND_COUNT; ++k)
        if (m_fields[k].bBuilt)
            nKinds |= 1u << k;
    for (int k = 0; k < KIND_COUNT; ++k) {
        m_fields[k] = Field();
        if (nKinds & (1u << k))
            m_fields[k].Resize(items.size());
    }
    std::vector<std::vector<char16_t>> texts(8);
    const int nParts = songlist::ForEachPart(items.size(), 16384, [&](size_t b, size_t e, int nPart) {
        std::vector<char16_t>& text = texts[static_cast<size_t>(nPart)];
        text.reserve((e - b) * 48);
        FoldedField one;
        for (size_t i = b; i < e; ++i) {
            for (int k = 0; k < KIND_COUNT; ++k) {
                if (!(nKinds & (1u << k)))
                    continue;
                FoldKind(one, k, items[i]);
                const std::u16string_view v(one.buf, one.n);
                const Mask m = MaskOf(v);
                m_fields[k].chars[i] = m.chars | ((one.bits & kNoSearch) ? kNoSearchChar : 0);
                m_fields[k].entries[i] = Entry{m.pairs, static_cast<std::uint32_t>(text.size()),
                                               static_cast<std::uint16_t>(one.n), one.bits};
                text.insert(text.end(), v.begin(), v.end());
            }
        }
    });
    size_t nTotal = 0;
    for (int p = 0; p < nParts; ++p)
        nTotal += texts[static_cast<size_t>(p)].size();
    m_text = std::vector<char16_t>();
    m_text.reserve(nTotal + nTotal / 8);
    m_nGarbage = 0;
    for (int p = 0; p < nParts; ++p) {
        const size_t b = items.size() * static_cast<size_t>(p) / static_cast<size_t>(nParts);
        const size_t e = items.size() * static_cast<size_t>(p + 1) / static_cast<size_t>(nParts);
        const auto nBase = static_cast<std::uint32_t>(m_text.size());
        for (int k = 0; k < KIND_COUNT; ++k)
            if (nKinds & (1u << k))
                for (size_t i = b; i < e; ++i)
                    m_fields[k].entries[i].off += nBase;
        m_text.insert(m_text.end(), texts[static_cast<size_t>(p)].begin(), texts[static_cast<size_t>(p)].end());
    }
    for (int k = 0; k < KIND_COUNT; ++k)
        m_fields[k].bBuilt = (nKinds & (1u << k)) != 0;
}

bool CSongSearchIndex::Store(Kind kind, const _ITEMINFO& item, size_t nPos)
{
    Field& f = m_fields[kind];
    Entry& entry = f.entries[nPos];
    FoldedField one;
    FoldKind(one, kind, item);
    if (entry.len == one.n && entry.bits == one.bits &&
        std::memcmp(m_text.data() + entry.off, one.buf, one.n * sizeof(char16_t)) == 0)
        return false;
    m_nCopiesField = -1;
    m_nGarbage += entry.len;
    const std::u16string_view v(one.buf, one.n);
    const Mask m = MaskOf(v);
    f.chars[nPos] = m.chars | ((one.bits & kNoSearch) ? kNoSearchChar : 0);
    entry = Entry{m.pairs, static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint16_t>(one.n), one.bits};
    m_text.insert(m_text.end(), v.begin(), v.end());
    return true;
}

bool CSongSearchIndex::Refresh(const std::vector<_ITEMINFO>& items, int nField)
{
    Kind kinds[2];
    const int nKinds = KindsOf(nField, kinds);
    bool bChanged = false;
    for (Field& f : m_fields)
        if (f.bBuilt && f.entries.size() != items.size())
            f = Field();
    for (int k = 0; k < KIND_COUNT; ++k) {
        if (!m_fields[k].bBuilt)
            continue;
        const bool bSearched = std::find(kinds, kinds + nKinds, static_cast<Kind>(k)) != kinds + nKinds;
        for (int p : m_changed)
            if (p >= 0 && static_cast<size_t>(p) < items.size() &&
                Store(static_cast<Kind>(k), items[static_cast<size_t>(p)], static_cast<size_t>(p)))
                bChanged = bChanged || bSearched;
    }
    m_changed.clear();
    unsigned nMissing = 0;
    for (int k = 0; k < nKinds; ++k)
        if (!m_fields[kinds[k]].bBuilt)
            nMissing |= 1u << kinds[k];
    // Text left behind by changed records is dropped once it is as large as the rest (the offsets
    // must also stay in 32 bits).
    if (nMissing || (m_nGarbage > 65536 && m_nGarbage > m_text.size() / 2) || m_text.size() > 0xF0000000u) {
        Build(nMissing, items);
        bChanged = bChanged || nMissing;
    }
    return bChanged;
}

int CSongSearchIndex::Probe(const Field& f, Kind kind, const _ITEMINFO* pItems, size_t r, std::u16string_view text,
                            const std::vector<std::u16string>& words, bool bOneWord) const
{
    const Entry& entry = f.entries[r];
    return Judge(std::u16string_view(m_text.data() + entry.off, entry.len), entry.bits, kind, pItems[r], text, words,
                 bOneWord);
}

int CSongSearchIndex::Judge(std::u16string_view v, unsigned nBits, Kind kind, const _ITEMINFO& item,
                            std::u16string_view text, const std::vector<std::u16string>& words, bool bOneWord)
{
    for (const std::u16string& w : words)
        if (Find(v, w) == std::u16string_view::npos)
            return 0;
    if (bOneWord || Find(v, text) != std::u16string_view::npos)
        return 2;
    if (words.size() < 2)
        return 1;
    for (const std::u16string& w : words) {
        const size_t at = Find(v, w);
        const bool bWordStart = at == 0 || v[at - 1] == u' ' || ((nBits & kWide) && RawOf(kind, item)[at] > 0xFF);
        if (!bWordStart)
            return 1;
    }
    return 2;
}

void CSongSearchIndex::Search(const std::vector<_ITEMINFO>& items, int nField, const std::u16string& text,
                              const std::vector<std::u16string>& words, const std::vector<int>* pWithin,
                              Result& out) const
{
    // The vectors of the last search are filled again: a keystroke allocates nothing once typing runs.
    out.candidates.clear();
    out.rows.clear();
    out.excluded.clear();
    Kind kinds[2];
    const int nKinds = KindsOf(nField, kinds);
    if (nKinds == 0)
        return;
    Mask need;
    for (const std::u16string& w : words) {
        const Mask m = MaskOf(w);
        need.chars |= m.chars;
        need.pairs[0] |= m.pairs[0];
        need.pairs[1] |= m.pairs[1];
    }
    // One word and nothing else: holding the word is passing.
    const bool bOneWord = words.size() == 1 && words.front() == text;
    // A single letter, digit or blank has a bit of its own: the mask alone says whether it is held.
    const bool bMaskDecides = bOneWord && text.size() == 1 &&
                              (std::u16string_view(u"abcdefghijklmnopqrstuvwxyz0123456789 ").find(text[0]) !=
                               std::u16string_view::npos);
    const Field& first = m_fields[kinds[0]];
    const Field& second = m_fields[kinds[nKinds - 1]];
    const _ITEMINFO* const pItems = items.data();
    std::vector<Part>& parts = m_parts;
    if (pWithin && m_nCopiesField == nField && m_nCopiesCount == pWithin->size() &&
        NarrowCopies(items, nKinds, kinds, text, words, bOneWord, *pWithin)) {
        Gather(static_cast<int>(m_nCopyParts), bOneWord, out);
        return;
    }
    m_nCopiesField = -1;
    const size_t nVisit = pWithin ? pWithin->size() : items.size();
    // Chunks of a few thousand records: the masks and folded texts are read from memory, and several
    // threads read them faster than one.
    constexpr size_t kChunk = 4096;
    parts.resize(std::max(parts.size(), (nVisit + kChunk - 1) / kChunk));
    for (Part& part : parts) {
        part.result.candidates.clear();
        part.result.rows.clear();
        part.result.excluded.clear();
    }
    // The candidates' texts are copied while they are read anyway, for the keystrokes that follow.
    const bool bCopy = !bMaskDecides;
    const bool bPairs = (need.pairs[0] | need.pairs[1]) != 0;
    const unsigned nKindBits = nKinds > 1 ? 3u : 1u;
    const int nParts = songlist::ForEachChunk(nVisit, kChunk, [&](size_t b, size_t e, int nPart) {
        Part& part = parts[static_cast<size_t>(nPart)];
        Result& res = part.result;
        // First the masks alone, without a branch on their outcome (which a text typed so far makes
        // a coin toss): each record's fields that may hold the text, kept when there is one.
        part.hits.resize(e - b);
        std::uint32_t* const pHits = part.hits.data();
        size_t nHits = 0;
        part.copies.clear();
        part.nCopies = 0;
        const std::uint64_t* const pChars0 = first.chars.data();
        const std::uint64_t* const pChars1 = second.chars.data();
        const Entry* const pEntries0 = first.entries.data();
        const Entry* const pEntries1 = second.entries.data();
        auto holdsPairs = [&](const Entry& entry) {
            return static_cast<unsigned>((entry.pairs[0] & need.pairs[0]) == need.pairs[0]) &
                   static_cast<unsigned>((entry.pairs[1] & need.pairs[1]) == need.pairs[1]);
        };
        // The records a narrowed search visits are scattered over the masks: they are asked for
        // ahead, as the folded texts are below, so their loads overlap instead of waiting in turn.
        constexpr size_t kAhead = 16;
        for (size_t k = b; k < e; ++k) {
            if (pWithin && k + kAhead < e) {
                const auto a = static_cast<size_t>((*pWithin)[k + kAhead]);
                __builtin_prefetch(pChars0 + a);
                __builtin_prefetch(pChars1 + a);
                if (bPairs) {
                    __builtin_prefetch(pEntries0 + a);
                    __builtin_prefetch(pEntries1 + a);
                }
            }
            const size_t r = pWithin ? static_cast<size_t>((*pWithin)[k]) : k;
            const std::uint64_t nChars0 = pChars0[r];
            if (nChars0 & kNoSearchChar) {
                res.excluded.push_back(static_cast<int>(r));
                continue;
            }
            unsigned nPass = static_cast<unsigned>((nChars0 & need.chars) == need.chars) |
                             (static_cast<unsigned>((pChars1[r] & need.chars) == need.chars) << 1);
            if (bPairs)
                nPass &= holdsPairs(pEntries0[r]) | (holdsPairs(pEntries1[r]) << 1);
            nPass &= nKindBits;
            pHits[nHits] = static_cast<std::uint32_t>(r << 2) | nPass;
            nHits += nPass != 0;
        }
        const char16_t* const pText = m_text.data();
        auto askText = [&](const Entry& entry) {
            __builtin_prefetch(pText + entry.off);
            __builtin_prefetch(pText + entry.off + entry.len - 1);
        };
        for (size_t h = 0; h < nHits && !bMaskDecides; ++h) {
            if (h + 2 * kAhead < nHits) {
                const size_t a = pHits[h + 2 * kAhead] >> 2;
                __builtin_prefetch(pEntries0 + a);
                __builtin_prefetch(pEntries1 + a);
            }
            if (h + kAhead < nHits) {
                const std::uint32_t a = pHits[h + kAhead];
                if (a & 1u)
                    askText(pEntries0[a >> 2]);
                if (a & 2u)
                    askText(pEntries1[a >> 2]);
            }
            const size_t r = pHits[h] >> 2;
            const unsigned nPass = pHits[h] & 3u;
            int nResult = 0;
            for (int q = 0; q < nKinds && nResult != 2; ++q)
                if (nPass & (1u << q))
                    nResult = std::max(nResult, Probe(m_fields[kinds[q]], kinds[q], pItems, r, text, words, bOneWord));
            // One word: candidates and passing records are the same, kept once until the end.
            if (nResult > 0 && !bOneWord)
                res.candidates.push_back(static_cast<int>(r));
            if (nResult == 2)
                res.rows.push_back(static_cast<int>(r));
            if (bCopy && (bOneWord ? nResult == 2 : nResult > 0)) {
                std::vector<char16_t>& c = part.copies;
                c.push_back(static_cast<char16_t>(r & 0xFFFF));
                c.push_back(static_cast<char16_t>(r >> 16));
                for (int q = 0; q < nKinds; ++q) {
                    const Entry& entry = m_fields[kinds[q]].entries[r];
                    c.push_back(static_cast<char16_t>(entry.len));
                    c.push_back(static_cast<char16_t>(entry.bits));
                    c.insert(c.end(), pText + entry.off, pText + entry.off + entry.len);
                }
                ++part.nCopies;
            }
        }
        // A letter, digit or blank alone: the masks were the whole test.
        if (bMaskDecides)
            for (size_t h = 0; h < nHits; ++h)
                res.rows.push_back(static_cast<int>(pHits[h] >> 2));
    });
    if (bCopy) {
        size_t nUnits = 0;
        for (int p = 0; p < nParts; ++p)
            nUnits += parts[static_cast<size_t>(p)].copies.size();
        // Copies larger than the fields themselves are not kept: the masks narrow such a text better.
        if (nUnits * sizeof(char16_t) <= items.size() * kCopyBytesPerRecord) {
            m_nCopiesField = nField;
            m_nCopyParts = static_cast<size_t>(nParts);
            m_nCopiesCount = 0;
            for (int p = 0; p < nParts; ++p)
                m_nCopiesCount += parts[static_cast<size_t>(p)].nCopies;
        } else {
            for (Part& part : parts)
                std::vector<char16_t>().swap(part.copies);
        }
    }
    Gather(nParts, bOneWord, out);
}

bool CSongSearchIndex::NarrowCopies(const std::vector<_ITEMINFO>& items, int nKinds, const Kind* kinds,
                                    std::u16string_view text, const std::vector<std::u16string>& words, bool bOneWord,
                                    const std::vector<int>& within) const
{
    std::vector<Part>& parts = m_parts;
    // Each part's copies are one stretch of the candidates, which tells where they begin there.
    m_copyBase.resize(m_nCopyParts + 1);
    m_copyBase[0] = 0;
    for (size_t p = 0; p < m_nCopyParts; ++p)
        m_copyBase[p + 1] = m_copyBase[p] + parts[p].nCopies;
    std::atomic<bool> bStale{false};
    const _ITEMINFO* const pItems = items.data();
    songlist::ForEachChunk(m_nCopyParts, 1, [&](size_t b, size_t, int) {
        Part& part = parts[b];
        Result& res = part.result;
        res.candidates.clear();
        res.rows.clear();
        res.excluded.clear();
        // The copies that pass are moved down in place: the next keystroke reads only them.
        char16_t* const pBegin = part.copies.data();
        char16_t* const pEnd = pBegin + part.copies.size();
        char16_t* pOut = pBegin;
        size_t nKept = 0;
        size_t i = m_copyBase[b];
        for (char16_t* p = pBegin; p < pEnd; ++i) {
            const size_t r = p[0] | (static_cast<size_t>(p[1]) << 16);
            if (i >= m_copyBase[b + 1] || r != static_cast<size_t>(within[i])) {
                bStale = true;
                return;
            }
            const char16_t* q = p + 2;
            int nResult = 0;
            for (int k = 0; k < nKinds; ++k) {
                const size_t nLen = q[0];
                if (nResult != 2)
                    nResult = std::max(nResult, Judge(std::u16string_view(q + 2, nLen), q[1], kinds[k], pItems[r], text,
                                                      words, bOneWord));
                q += 2 + nLen;
            }
            const auto nUnits = static_cast<size_t>(q - p);
            if (bOneWord ? nResult == 2 : nResult > 0) {
                if (pOut != p)
                    std::memmove(pOut, p, nUnits * sizeof(char16_t));
                pOut += nUnits;
                ++nKept;
            }
            if (nResult > 0 && !bOneWord)
                res.candidates.push_back(static_cast<int>(r));
            if (nResult == 2)
                res.rows.push_back(static_cast<int>(r));
            p += nUnits;
        }
        part.copies.resize(static_cast<size_t>(pOut - pBegin));
        part.nCopies = nKept;
    });
    if (bStale) {
        m_nCopiesField = -1;
        return false;
    }
    m_nCopiesCount = 0;
    for (size_t p = 0; p < m_nCopyParts; ++p)
        m_nCopiesCount += parts[p].nCopies;
    return true;
}

void CSongSearchIndex::Gather(int nParts, bool bOneWord, Result& out) const
{
    std::vector<Part>& parts = m_parts;
    if (nParts == 1) {
        std::swap(out, parts[0].result);
    } else {
        size_t nCandidates = 0, nRows = 0;
        for (int p = 0; p < nParts; ++p) {
            nCandidates += parts[static_cast<size_t>(p)].result.candidates.size();
            nRows += parts[static_cast<size_t>(p)].result.rows.size();
        }
        out.candidates.reserve(nCandidates);
        out.rows.reserve(nRows);
        for (int p = 0; p < nParts; ++p) {
            Result& part = parts[static_cast<size_t>(p)].result;
            out.candidates.insert(out.candidates.end(), part.candidates.begin(), part.candidates.end());
            out.rows.insert(out.rows.end(), part.rows.begin(), part.rows.end());
            out.excluded.insert(out.excluded.end(), part.excluded.begin(), part.excluded.end());
        }
    }
    if (bOneWord)
        out.candidates.assign(out.rows.begin(), out.rows.end());
}
