#include "lists/SongSearchIndex.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

#include <sched.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "lists/SongListParts.h"

using songlist::FoldChar;

int songlist::ForEachChunk(size_t n, size_t nChunk, const std::function<void(size_t, size_t, int)>& fn)
{
    nChunk = std::max<size_t>(nChunk, 1);
    const size_t nChunks = (n + nChunk - 1) / nChunk;
    struct Job {
        std::atomic<size_t> next{0};
        std::atomic<size_t> done{0};
        std::atomic<long> nToStart{0};
        size_t n = 0, nChunk = 0, nChunks = 0;
        const std::function<void(size_t, size_t, int)>* pFn = nullptr;
        // Each helper starts the next one: the caller pays for one thread's start, not for all.
        static void StartHelper(const std::shared_ptr<Job>& pJob)
        {
            if (pJob->next.load() >= pJob->nChunks || pJob->nToStart.fetch_sub(1) <= 0)
                return;
            std::thread([pJob] {
                StartHelper(pJob);
                pJob->Run();
            }).detach();
        }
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
    pJob->nToStart = static_cast<long>(nThreads) - 1;
    Job::StartHelper(pJob);
    pJob->Run();
    for (size_t d; (d = pJob->done.load()) < nChunks;)
        pJob->done.wait(d);
    return static_cast<int>(nChunks);
}

namespace {

constexpr std::uint8_t kWide = 0x01;      // the field holds a character above U+00FF (kept two bytes each)
constexpr std::uint8_t kNoSearch = 0x02;  // the record has the no-search attribute

// The character mask's last bit: the record has the no-search attribute (a scan then reads the masks
// alone). No character has it.
constexpr std::uint64_t kNoSearchChar = std::uint64_t{1} << 63;

// The candidates' copied texts are kept while they take at most this much a record of the list.
constexpr size_t kCopyBytesPerRecord = 32;
// Searches reading fewer records than this are not shared with helper threads.
constexpr size_t kSplitRecords = 262144;

// A copy starts with its record, and each of its fields with its length, bits and the place where
// the last text searched first lies in it (the length when it does not).
constexpr size_t kCopyRecordBytes = 4;
constexpr size_t kCopyFieldBytes = 5;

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

// First place of the word in the field (npos when none): its first two characters looked for
// together, the rest compared only there.
template <class C>
inline __attribute__((always_inline)) size_t Find(std::basic_string_view<C> v, std::basic_string_view<C> w)
{
    using Head = std::conditional_t<sizeof(C) == 1, std::uint16_t, std::uint32_t>;
    constexpr size_t npos = std::basic_string_view<C>::npos;
    const size_t m = w.size();
    if (m == 0)
        return 0;
    if (m > v.size())
        return npos;
    const C* const p = v.data();
    const size_t nLast = v.size() - m;
    if (m == 1) {
        const C c = w[0];
        for (size_t i = 0; i <= nLast; ++i)
            if (p[i] == c)
                return i;
        return npos;
    }
    Head nHead;
    std::memcpy(&nHead, w.data(), sizeof(nHead));
    for (size_t i = 0; i <= nLast; ++i) {
        Head n;
        std::memcpy(&n, p + i, sizeof(n));
        if (n == nHead && std::equal(w.data() + 2, w.data() + m, p + i + 2))
            return i;
    }
    return npos;
}

// The same over a text kept a byte a character, sixteen places at a time where the bytes up to
// pReadEnd (past the text's end: the texts kept after it) allow.
inline __attribute__((always_inline)) size_t FindBytes(std::string_view v, std::string_view w, const char* pReadEnd)
{
#ifdef __SSE2__
    const size_t m = w.size();
    if (m < 2 || m > v.size())
        return Find(v, w);
    const char* const p = v.data();
    const size_t nLast = v.size() - m;
    const __m128i first = _mm_set1_epi8(w[0]);
    const __m128i second = _mm_set1_epi8(w[1]);
    for (size_t i = 0; i <= nLast; i += 16) {
        if (pReadEnd - (p + i) < 17) {
            const size_t at = Find(v.substr(i), w);
            return at == std::string_view::npos ? at : i + at;
        }
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        auto nHits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
        if (nLast - i < 15)
            nHits &= (2u << (nLast - i)) - 1;
        for (; nHits; nHits &= nHits - 1) {
            const size_t at = i + static_cast<unsigned>(__builtin_ctz(nHits));
            if (std::equal(w.data() + 2, w.data() + m, p + at + 2))
                return at;
        }
    }
    return std::string_view::npos;
#else
    (void)pReadEnd;
    return Find(v, w);
#endif
}

// A record's field folded as the search sees it: lower-cased; the file-name field ends at its first
// ";" and has "-", "_" and "." as blanks.
struct FoldedField {
    char16_t buf[520];
    size_t n = 0;
    std::uint8_t bits = 0;
    std::uint64_t chars = 0;  // the mask of the folded characters
};

// Each character up to U+00FF folded, and its mask bit, looked up (the file name's blanks apart).
struct ByteFolds {
    char16_t fold[256];
    std::uint64_t bit[256];
    ByteFolds()
    {
        for (char16_t c = 0; c < 256; ++c) {
            fold[c] = FoldChar(c);
            bit[c] = CharBit(fold[c]);
        }
    }
};
const ByteFolds g_byteFolds;

template <size_t N>
void FoldField(FoldedField& out, const CFieldText<N>& field, bool bFileName)
{
    static_assert(N <= sizeof(FoldedField::buf) / sizeof(char16_t));
    const QStringView v = field.View();
    const char16_t* p = v.utf16();
    const size_t nLength = static_cast<size_t>(v.size());
    size_t n = 0;
    std::uint64_t nChars = 0;
    for (; n < nLength; ++n) {
        char16_t c = p[n];
        if (!c || (bFileName && c == u';'))
            break;
        if (c <= 0xFF && !bFileName) {
            out.buf[n] = g_byteFolds.fold[c];
            nChars |= g_byteFolds.bit[c];
            continue;
        }
        if (c > 0xFF)
            out.bits |= kWide;
        c = FoldChar(c);
        if (c > 0xFF)
            out.bits |= kWide;
        if (bFileName && (c == u'-' || c == u'_' || c == u'.'))
            c = u' ';
        out.buf[n] = c;
        nChars |= CharBit(c);
    }
    out.n = n;
    out.chars = nChars;
}

// Bytes a field's text takes as it is kept.
inline size_t StoredBytes(size_t nLen, unsigned nBits)
{
    return (nBits & kWide) ? nLen * sizeof(char16_t) : nLen;
}

// The folded field as it is kept: a byte a character unless it holds a wider one. Returns the bytes.
size_t Encode(const FoldedField& f, char* pOut)
{
    if (f.bits & kWide) {
        std::memcpy(pOut, f.buf, f.n * sizeof(char16_t));
        return f.n * sizeof(char16_t);
    }
    for (size_t i = 0; i < f.n; ++i)
        pOut[i] = static_cast<char>(f.buf[i]);
    return f.n;
}

// Writes a field's copy (its length, bits and kept text); returns the end.
inline char* CopyField(char* pOut, const char* pText, size_t nLen, std::uint8_t nBits)
{
    const auto nLen16 = static_cast<std::uint16_t>(nLen);
    std::memcpy(pOut, &nLen16, sizeof(nLen16));
    pOut[2] = static_cast<char>(nBits);
    const std::uint16_t nFrom = 0;
    std::memcpy(pOut + 3, &nFrom, sizeof(nFrom));
    const size_t nBytes = StoredBytes(nLen, nBits);
    std::memcpy(pOut + kCopyFieldBytes, pText, nBytes);
    return pOut + kCopyFieldBytes + nBytes;
}

// Character j of a kept text.
inline char16_t CharAt(const char* p, bool bWide, size_t j)
{
    if (!bWide)
        return static_cast<unsigned char>(p[j]);
    char16_t c;
    std::memcpy(&c, p + j * sizeof(char16_t), sizeof(c));
    return c;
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

constexpr std::uint32_t kGonePlace = 0xFFFFFFFFu;

inline std::uint32_t PairKey(char16_t a, char16_t b)
{
    return (static_cast<std::uint32_t>(a) << 16) | b;
}

inline size_t PairSlot(std::uint32_t nKey, unsigned nShift)
{
    return (nKey * 0x9E3779B1u) >> nShift;
}

inline size_t GapBytes(std::uint32_t n)
{
    size_t nBytes = 1;
    for (; n >= 0x80; n >>= 7)
        ++nBytes;
    return nBytes;
}

// A field's pairs while they are counted: each pair's last record (plus one) and its bytes so far.
struct PairCounts {
    unsigned nShift = 22;
    std::vector<std::uint32_t> keys = std::vector<std::uint32_t>(1024, 0);
    std::vector<std::uint32_t> last = std::vector<std::uint32_t>(1024, 0);
    std::vector<std::uint32_t> bytes = std::vector<std::uint32_t>(1024, 0);
    size_t nUsed = 0;
    size_t Slot(std::uint32_t nKey)
    {
        const size_t nMask = keys.size() - 1;
        for (size_t s = PairSlot(nKey, nShift);; s = (s + 1) & nMask) {
            if (keys[s] == nKey)
                return s;
            if (keys[s] == 0) {
                if (2 * (nUsed + 1) > keys.size()) {
                    Grow();
                    return Slot(nKey);
                }
                keys[s] = nKey;
                ++nUsed;
                return s;
            }
        }
    }
    void Grow()
    {
        PairCounts big;
        big.nShift = nShift - 1;
        big.keys.assign(keys.size() * 2, 0);
        big.last.assign(keys.size() * 2, 0);
        big.bytes.assign(keys.size() * 2, 0);
        for (size_t s = 0; s < keys.size(); ++s)
            if (keys[s]) {
                const size_t t = big.Slot(keys[s]);
                big.last[t] = last[s];
                big.bytes[t] = bytes[s];
            }
        *this = std::move(big);
    }
};

// Calls fn with each record of a pair's list, in order.
template <class F>
void ForEachPairRecord(const std::uint8_t* p, const std::uint8_t* pEnd, F&& fn)
{
    for (std::uint32_t nNext = 0; p < pEnd;) {
        std::uint32_t nGap = 0;
        unsigned nShift = 0;
        std::uint8_t b;
        do {
            b = *p++;
            nGap |= static_cast<std::uint32_t>(b & 0x7F) << nShift;
            nShift += 7;
        } while (b & 0x80);
        const std::uint32_t r = nNext + nGap;
        fn(r);
        nNext = r + 1;
    }
}

}  // namespace

long CSongSearchIndex::PairList::Find(std::uint32_t nKey) const
{
    if (keys.empty())
        return -1;
    const size_t nMask = keys.size() - 1;
    for (size_t s = PairSlot(nKey, nShift);; s = (s + 1) & nMask) {
        if (keys[s] == nKey)
            return static_cast<long>(s);
        if (keys[s] == 0)
            return -1;
    }
}

void CSongSearchIndex::BuildPairs()
{
    m_pairPlace = std::vector<std::uint32_t>();
    m_pairStale.clear();
    m_bNoSearchBits = false;
    m_nPairCounted = 0;
    int kinds[KIND_COUNT];
    int nKinds = 0;
    for (int k = 0; k < KIND_COUNT; ++k) {
        m_pairLists[k] = PairList();
        if (m_fields[k].bBuilt)
            kinds[nKinds++] = k;
    }
    // Each field's list is written in two walks over its texts: one that counts each pair's bytes,
    // one that writes them where they then belong.
    songlist::ForEachPart(static_cast<size_t>(nKinds), 1, [&](size_t b, size_t e, int) {
        for (size_t i = b; i < e; ++i)
            BuildPairList(kinds[i]);
    });
    if (nKinds > 0)
        m_nPairCounted = m_fields[kinds[0]].entries.size();
}

void CSongSearchIndex::BuildPairList(int k)
{
    const Field& f = m_fields[k];
    const char* const pText = m_text.data();
    PairCounts counts;
    // Pairs of two bytes (nearly all) are counted in a table of their own, looked up directly; the
    // wider ones are hashed.
    constexpr size_t kBytePairs = 65536;
    std::vector<std::uint32_t> byteLast(kBytePairs, 0), byteCells(kBytePairs, 0);
    // Each pair's cell (its bytes on the first walk, where it writes next on the second) is given
    // the gap from the pair's last record.
    auto walk = [&](auto&& wideCell, auto&& fn) {
        for (size_t i = 0; i < f.entries.size(); ++i) {
            const Entry& entry = f.entries[i];
            const char* const t = pText + entry.off;
            const auto r = static_cast<std::uint32_t>(i);
            auto pair = [&](std::uint32_t& nLast, std::uint32_t& nCell) {
                if (nLast == r + 1)
                    return;
                fn(nCell, r - nLast);
                nLast = r + 1;
            };
            if (entry.bits & kWide) {
                for (size_t j = 0; j + 1 < entry.len; ++j) {
                    const char16_t a = CharAt(t, true, j), b = CharAt(t, true, j + 1);
                    if ((a | b) <= 0xFF) {
                        const size_t n = (static_cast<size_t>(a) << 8) | b;
                        pair(byteLast[n], byteCells[n]);
                    } else {
                        const size_t s = counts.Slot(PairKey(a, b));
                        pair(counts.last[s], wideCell(s));
                    }
                }
            } else {
                const auto* const u = reinterpret_cast<const unsigned char*>(t);
                for (size_t j = 0; j + 1 < entry.len; ++j) {
                    const size_t n = (static_cast<size_t>(u[j]) << 8) | u[j + 1];
                    pair(byteLast[n], byteCells[n]);
                }
            }
        }
    };
    walk([&](size_t s) -> std::uint32_t& { return counts.bytes[s]; },
         [](std::uint32_t& nBytes, std::uint32_t nGap) { nBytes += static_cast<std::uint32_t>(GapBytes(nGap)); });
    // The byte pairs join the hashed ones: all keys first (the table may grow), then their bytes.
    auto byteKey = [](size_t n) { return PairKey(static_cast<char16_t>(n >> 8), static_cast<char16_t>(n & 0xFF)); };
    for (size_t n = 0; n < kBytePairs; ++n)
        if (byteCells[n])
            counts.Slot(byteKey(n));
    for (size_t n = 0; n < kBytePairs; ++n)
        if (byteCells[n])
            counts.bytes[counts.Slot(byteKey(n))] = byteCells[n];
    PairList& list = m_pairLists[k];
    list.nShift = counts.nShift;
    list.offs.assign(counts.keys.size() + 1, 0);
    for (size_t s = 0; s < counts.keys.size(); ++s)
        list.offs[s + 1] = list.offs[s] + counts.bytes[s];
    list.bytes.resize(list.offs.back());
    std::fill(counts.last.begin(), counts.last.end(), 0);
    std::fill(byteLast.begin(), byteLast.end(), 0);
    std::vector<std::uint32_t> at(list.offs.begin(), list.offs.end() - 1);
    for (size_t n = 0; n < kBytePairs; ++n)
        if (byteCells[n])
            byteCells[n] = at[counts.Slot(byteKey(n))];
    std::uint8_t* const pOut = list.bytes.data();
    walk([&](size_t s) -> std::uint32_t& { return at[s]; },
         [&](std::uint32_t& nAt, std::uint32_t nGap) {
             std::uint8_t* p = pOut + nAt;
             for (; nGap >= 0x80; nGap >>= 7)
                 *p++ = static_cast<std::uint8_t>(nGap | 0x80);
             *p++ = static_cast<std::uint8_t>(nGap);
             nAt = static_cast<std::uint32_t>(p - pOut);
         });
    list.keys = std::move(counts.keys);
    list.bBuilt = true;
}

void CSongSearchIndex::PlacesFollow(const std::function<std::uint32_t(std::uint32_t)>& where)
{
    m_bNoSearchBits = false;
    if (!std::any_of(std::begin(m_pairLists), std::end(m_pairLists), [](const PairList& l) { return l.bBuilt; }))
        return;
    if (m_pairPlace.empty()) {
        m_pairPlace.resize(m_nPairCounted);
        std::iota(m_pairPlace.begin(), m_pairPlace.end(), 0u);
    }
    for (std::uint32_t& p : m_pairPlace)
        if (p != kGonePlace)
            p = where(p);
    std::vector<std::uint32_t> stale;
    for (std::uint32_t p : m_pairStale)
        if (const std::uint32_t q = where(p); q != kGonePlace)
            stale.push_back(q);
    std::sort(stale.begin(), stale.end());
    stale.erase(std::unique(stale.begin(), stale.end()), stale.end());
    m_pairStale.swap(stale);
}

void CSongSearchIndex::MarkPairsStale(size_t nPos)
{
    m_bNoSearchBits = false;
    if (!std::any_of(std::begin(m_pairLists), std::end(m_pairLists), [](const PairList& l) { return l.bBuilt; }))
        return;
    const auto p = static_cast<std::uint32_t>(nPos);
    const auto at = std::lower_bound(m_pairStale.begin(), m_pairStale.end(), p);
    if (at == m_pairStale.end() || *at != p)
        m_pairStale.insert(at, p);
}

const std::vector<std::uint64_t>& CSongSearchIndex::NoSearchBits(const Field& f) const
{
    if (!m_bNoSearchBits || m_noSearchBits.size() != f.chars.size() / 64 + 1) {
        m_noSearchBits.assign(f.chars.size() / 64 + 1, 0);
        for (size_t i = 0; i < f.chars.size(); ++i)
            if (f.chars[i] & kNoSearchChar)
                m_noSearchBits[i / 64] |= std::uint64_t{1} << (i % 64);
        m_bNoSearchBits = true;
    }
    return m_noSearchBits;
}

CSongSearchIndex::PairUse CSongSearchIndex::FindByPairs(const _ITEMINFO* pItems, int nKinds, const Kind* kinds,
                                                        const Query& query, const std::vector<int>* pWithin,
                                                        Result& out) const
{
    const std::vector<std::u16string>& words = *query.pWords;
    // Each field's rarest pair of the words: only its records may hold them all.
    long rarest[2] = {-1, -1};
    size_t nBytes = 0;
    bool bAnyPair = false;
    for (int q = 0; q < nKinds; ++q) {
        const PairList& list = m_pairLists[kinds[q]];
        if (!list.bBuilt)
            return PairUse::NONE;
        size_t nBest = SIZE_MAX;
        bool bMissing = false;
        for (const std::u16string& w : words)
            for (size_t j = 0; j + 1 < w.size() && !bMissing; ++j) {
                bAnyPair = true;
                const long s = list.Find(PairKey(w[j], w[j + 1]));
                bMissing = s < 0;
                const size_t n = bMissing ? 0
                                          : list.offs[static_cast<size_t>(s) + 1] - list.offs[static_cast<size_t>(s)];
                if (!bMissing && n < nBest) {
                    nBest = n;
                    rarest[q] = s;
                }
            }
        if (bMissing)
            rarest[q] = -1;
        else if (rarest[q] >= 0)
            nBytes += nBest;
    }
    if (!bAnyPair)
        return PairUse::NONE;
    const Field& first = m_fields[kinds[0]];
    const size_t nRecords = first.chars.size();
    const size_t nWords = nRecords / 64 + 1;
    const std::uint32_t* const pPlace = m_pairPlace.empty() ? nullptr : m_pairPlace.data();
    for (int q = 0; q < nKinds; ++q) {
        std::vector<std::uint64_t>& bits = m_pairBits[q];
        bits.assign(nWords, 0);
        if (rarest[q] < 0)
            continue;
        const PairList& list = m_pairLists[kinds[q]];
        const std::uint8_t* const p = list.bytes.data();
        std::uint64_t* const pBits = bits.data();
        ForEachPairRecord(p + list.offs[static_cast<size_t>(rarest[q])],
                          p + list.offs[static_cast<size_t>(rarest[q]) + 1], [&](std::uint32_t r) {
                              const std::uint32_t nPlace = pPlace ? pPlace[r] : r;
                              if (nPlace < nRecords)
                                  pBits[nPlace / 64] |= std::uint64_t{1} << (nPlace % 64);
                          });
    }
    // One word of two characters: the pairs are the whole test, but for records changed since
    // they were counted, read below.
    const bool bDecides = query.bOneWord && query.text.size() == 2;
    for (std::uint32_t r : m_pairStale) {
        if (r >= nRecords)
            continue;
        for (int q = 0; q < nKinds; ++q) {
            std::uint64_t& w = m_pairBits[q][r / 64];
            const std::uint64_t nBit = std::uint64_t{1} << (r % 64);
            w = bDecides ? (w & ~nBit) : (w | nBit);
        }
    }
    const std::uint64_t* const pNoSearch = NoSearchBits(first).data();
    // A narrowed search keeps only records of the last one, when they are the fewer.
    const bool bUseWithin = pWithin && pWithin->size() < nBytes;
    if (bUseWithin) {
        m_withinBits.assign(nWords, 0);
        for (int r : *pWithin)
            if (static_cast<size_t>(r) < nRecords)
                m_withinBits[static_cast<size_t>(r) / 64] |= std::uint64_t{1} << (static_cast<size_t>(r) % 64);
    }
    const std::uint64_t* const pWithinBits = bUseWithin ? m_withinBits.data() : nullptr;
    const std::uint64_t* const pBits0 = m_pairBits[0].data();
    const std::uint64_t* const pBits1 = m_pairBits[nKinds - 1].data();
    m_pairHits.clear();
    for (size_t w = 0; w < nWords; ++w) {
        std::uint64_t nAny = (pBits0[w] | pBits1[w]) & (pWithinBits ? pWithinBits[w] : ~std::uint64_t{0});
        // A search of the whole list gives every no-search record its due; a narrowed one those
        // it looked at.
        for (std::uint64_t nOut = pNoSearch[w] & (pWithin ? nAny : ~std::uint64_t{0}); nOut; nOut &= nOut - 1)
            out.excluded.push_back(static_cast<int>(w * 64 + static_cast<unsigned>(__builtin_ctzll(nOut))));
        nAny &= ~pNoSearch[w];
        for (; nAny; nAny &= nAny - 1) {
            const unsigned b = static_cast<unsigned>(__builtin_ctzll(nAny));
            const auto r = static_cast<std::uint32_t>(w * 64 + b);
            if (bDecides) {
                out.rows.push_back(static_cast<int>(r));
                if (!m_pairStale.empty())
                    continue;
            }
            const auto nFields = static_cast<std::uint32_t>(((pBits0[w] >> b) & 1u) | (((pBits1[w] >> b) & 1u) << 1));
            m_pairHits.push_back((r << 2) | (nKinds > 1 ? nFields : 1u));
        }
    }
    if (!bDecides)
        return PairUse::HITS;
    const size_t nCounted = out.rows.size();
    for (std::uint32_t r : m_pairStale) {
        if (r >= nRecords || (pNoSearch[r / 64] >> (r % 64)) & 1u)
            continue;
        int nResult = 0;
        for (int k = 0; k < nKinds && nResult != 2; ++k)
            nResult = Probe(m_fields[kinds[k]], kinds[k], pItems, r, query);
        if (nResult == 2)
            out.rows.push_back(static_cast<int>(r));
    }
    std::inplace_merge(out.rows.begin(), out.rows.begin() + static_cast<long>(nCounted), out.rows.end());
    out.candidates.assign(out.rows.begin(), out.rows.end());
    return PairUse::DECIDED;
}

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
    }
    return m;
}

void CSongSearchIndex::Invalidate()
{
    m_nCopiesField = -1;
    for (Field& f : m_fields)
        f = Field();
    for (PairList& l : m_pairLists)
        l = PairList();
    m_pairPlace = std::vector<std::uint32_t>();
    m_pairStale.clear();
    m_bNoSearchBits = false;
    m_text = std::vector<char>();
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
    const auto nAt = static_cast<std::uint32_t>(nPos);
    PlacesFollow([nAt](std::uint32_t p) { return p >= nAt ? p + 1 : p; });
    MarkPairsStale(static_cast<size_t>(nPos));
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
    m_bNoSearchBits = false;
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
                m_nGarbage += StoredBytes(f.entries[r].len, f.entries[r].bits);
        CompactVector(f.chars, newIndex, nNewCount);
        CompactVector(f.entries, newIndex, nNewCount);
    }
    PlacesFollow([&newIndex](std::uint32_t p) {
        return p < newIndex.size() && newIndex[p] >= 0 ? static_cast<std::uint32_t>(newIndex[p]) : kGonePlace;
    });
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
    if (!bAny)
        return;
    std::vector<int> where(order.size());
    for (size_t j = 0; j < order.size(); ++j)
        where[static_cast<size_t>(order[j])] = static_cast<int>(j);
    PlacesFollow(
        [&where](std::uint32_t p) { return p < where.size() ? static_cast<std::uint32_t>(where[p]) : kGonePlace; });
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
    std::vector<std::vector<char>> texts(8);
    const int nParts = songlist::ForEachPart(items.size(), 16384, [&](size_t b, size_t e, int nPart) {
        std::vector<char>& text = texts[static_cast<size_t>(nPart)];
        text.reserve((e - b) * 24);
        FoldedField one;
        for (size_t i = b; i < e; ++i) {
            for (int k = 0; k < KIND_COUNT; ++k) {
                if (!(nKinds & (1u << k)))
                    continue;
                FoldKind(one, k, items[i]);
                m_fields[k].chars[i] = one.chars | ((one.bits & kNoSearch) ? kNoSearchChar : 0);
                m_fields[k].entries[i] = Entry{static_cast<std::uint32_t>(text.size()),
                                               static_cast<std::uint16_t>(one.n), one.bits};
                const size_t nAt = text.size();
                text.resize(nAt + StoredBytes(one.n, one.bits));
                Encode(one, text.data() + nAt);
            }
        }
    });
    size_t nTotal = 0;
    for (int p = 0; p < nParts; ++p)
        nTotal += texts[static_cast<size_t>(p)].size();
    m_text = std::vector<char>();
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
    BuildPairs();
}

bool CSongSearchIndex::Store(Kind kind, const _ITEMINFO& item, size_t nPos)
{
    Field& f = m_fields[kind];
    Entry& entry = f.entries[nPos];
    FoldedField one;
    FoldKind(one, kind, item);
    char kept[sizeof(one.buf)];
    const size_t nBytes = Encode(one, kept);
    if (entry.len == one.n && entry.bits == one.bits && std::memcmp(m_text.data() + entry.off, kept, nBytes) == 0)
        return false;
    m_nCopiesField = -1;
    MarkPairsStale(nPos);
    m_nGarbage += StoredBytes(entry.len, entry.bits);
    f.chars[nPos] = one.chars | ((one.bits & kNoSearch) ? kNoSearchChar : 0);
    entry = Entry{static_cast<std::uint32_t>(m_text.size()), static_cast<std::uint16_t>(one.n), one.bits};
    m_text.insert(m_text.end(), kept, kept + nBytes);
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
    } else if (m_pairStale.size() > std::max<size_t>(2048, items.size() / 32)) {
        // Records changed since the pairs were counted are read at every search: past a point the
        // pairs are counted again.
        BuildPairs();
    }
    return bChanged;
}

int CSongSearchIndex::Probe(const Field& f, Kind kind, const _ITEMINFO* pItems, size_t r, const Query& q) const
{
    const Entry& entry = f.entries[r];
    return Judge(m_text.data() + entry.off, m_text.data() + m_text.size(), entry.len, entry.bits, kind, pItems[r], q);
}

namespace {

// The rules over one field's folded text; pRaw (given when the field holds wide characters) is the
// field as written, whose wide characters also start words.
template <class C, class Words>
inline __attribute__((always_inline)) int JudgeText(std::basic_string_view<C> v, const char* pReadEnd,
                                                    const char16_t* pRaw, std::basic_string_view<C> text,
                                                    const Words& words, bool bOneWord, std::uint16_t* pFrom)
{
    constexpr size_t npos = std::basic_string_view<C>::npos;
    auto find = [pReadEnd](std::basic_string_view<C> in, std::basic_string_view<C> w) {
        if constexpr (sizeof(C) == 1)
            return FindBytes(in, w, pReadEnd);
        (void)pReadEnd;
        return Find(in, w);
    };
    // Every word is part of the text: a field holding the text holds them all. A text grown from one
    // first found at some place is first found there or later (and not at all when that was not).
    const size_t nFrom = pFrom ? std::min<size_t>(*pFrom, v.size()) : 0;
    const size_t at = find(v.substr(nFrom), text);
    if (pFrom)
        *pFrom = static_cast<std::uint16_t>(at == npos ? v.size() : nFrom + at);
    if (at != npos)
        return 2;
    if (bOneWord)
        return 0;
    for (const auto& w : words)
        if (find(v, std::basic_string_view<C>(w)) == npos)
            return 0;
    if (words.size() < 2)
        return 1;
    for (const auto& w : words) {
        const size_t nAt = find(v, std::basic_string_view<C>(w));
        const bool bWordStart = nAt == 0 || v[nAt - 1] == C(' ') || (pRaw && pRaw[nAt] > 0xFF);
        if (!bWordStart)
            return 1;
    }
    return 2;
}

}  // namespace

inline __attribute__((always_inline)) int CSongSearchIndex::Judge(const char* p, const char* pReadEnd, size_t nLen,
                                                                  unsigned nBits, Kind kind, const _ITEMINFO& item,
                                                                  const Query& q, std::uint16_t* pFrom)
{
    if (!(nBits & kWide)) {
        // A text with a character above U+00FF has it in a word too: no byte field holds either.
        if (!q.bFits8)
            return 0;
        return JudgeText(std::string_view(p, nLen), pReadEnd, nullptr, std::string_view(q.text8), q.words8, q.bOneWord,
                         pFrom);
    }
    char16_t wide[sizeof(FoldedField::buf) / sizeof(char16_t)];
    std::memcpy(wide, p, nLen * sizeof(char16_t));
    return JudgeText(std::u16string_view(wide, nLen), nullptr, RawOf(kind, item), q.text, *q.pWords, q.bOneWord, pFrom);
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
    }
    // One word and nothing else: holding the word is passing.
    const bool bOneWord = words.size() == 1 && words.front() == text;
    // A single letter, digit or blank has a bit of its own: the mask alone says whether it is held.
    const bool bMaskDecides = bOneWord && text.size() == 1 &&
                              (std::u16string_view(u"abcdefghijklmnopqrstuvwxyz0123456789 ").find(text[0]) !=
                               std::u16string_view::npos);
    Query& q = m_query;
    q.text = text;
    q.pWords = &words;
    q.bOneWord = bOneWord;
    q.bFits8 = std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; });
    q.text8.assign(text.begin(), text.end());
    q.words8.resize(words.size());
    for (size_t w = 0; w < words.size(); ++w)
        q.words8[w].assign(words[w].begin(), words[w].end());
    const Field& first = m_fields[kinds[0]];
    const Field& second = m_fields[kinds[nKinds - 1]];
    const _ITEMINFO* const pItems = items.data();
    std::vector<Part>& parts = m_parts;
    // The places kept with the copies hold for a text grown from the one they were found for.
    q.bGrown = text.size() >= m_copiesText.size() && std::equal(m_copiesText.begin(), m_copiesText.end(), text.begin());
    if (pWithin && m_nCopiesField == nField && m_nCopiesCount == pWithin->size() &&
        NarrowCopies(items, nKinds, kinds, q, *pWithin)) {
        m_copiesText = text;
        Gather(static_cast<int>(m_nCopyParts), bOneWord, out);
        return;
    }
    m_nCopiesField = -1;
    const PairUse use = bMaskDecides ? PairUse::NONE : FindByPairs(pItems, nKinds, kinds, q, pWithin, out);
    // Two characters found through their pair: the records are copied now for the next keystroke,
    // which would wait for their scattered texts (unless they are many; an edit since the pairs
    // were counted leaves them to it).
    const bool bDecided = use == PairUse::DECIDED;
    if (bDecided && (!m_pairStale.empty() || out.rows.size() * 4 > items.size()))
        return;
    const bool bByPairs = use != PairUse::NONE;
    const size_t nVisit = bByPairs ? m_pairHits.size() : pWithin ? pWithin->size() : items.size();
    // Chunks of a few thousand records: the masks and folded texts are read from memory, and several
    // threads read them faster than one. Fewer records are read by the caller alone: on a busy
    // machine a helper may be held up halfway through its chunk, and the keystroke with it.
    const size_t nChunk = nVisit >= kSplitRecords ? size_t{4096} : std::max<size_t>(nVisit, 1);
    parts.resize(std::max(parts.size(), (nVisit + nChunk - 1) / nChunk));
    for (Part& part : parts) {
        part.result.candidates.clear();
        part.result.rows.clear();
        part.result.excluded.clear();
    }
    if (bByPairs && !bDecided && !parts.empty())
        parts[0].result.excluded.swap(out.excluded);
    // The candidates' texts are copied while they are read anyway, for the keystrokes that follow.
    const bool bCopy = !bMaskDecides;
    const unsigned nKindBits = nKinds > 1 ? 3u : 1u;
    const int nParts = songlist::ForEachChunk(nVisit, nChunk, [&](size_t b, size_t e, int nPart) {
        Part& part = parts[static_cast<size_t>(nPart)];
        Result& res = part.result;
        // First the masks alone, without a branch on their outcome (which a text typed so far makes
        // a coin toss): each record's fields that may hold the text, kept when there is one.
        part.hits.resize(bByPairs ? 0 : e - b);
        std::uint32_t* const pHits = bByPairs ? m_pairHits.data() + b : part.hits.data();
        size_t nHits = bByPairs ? e - b : 0;
        part.copies.clear();
        part.nCopies = 0;
        const std::uint64_t* const pChars0 = first.chars.data();
        const std::uint64_t* const pChars1 = second.chars.data();
        const Entry* const pEntries0 = first.entries.data();
        const Entry* const pEntries1 = second.entries.data();
        // The records a narrowed search visits are scattered over the masks: they are asked for
        // ahead, as the folded texts are below, so their loads overlap instead of waiting in turn.
        constexpr size_t kAhead = 16;
        for (size_t k = b; k < e && !bByPairs; ++k) {
            if (pWithin && k + kAhead < e) {
                const auto a = static_cast<size_t>((*pWithin)[k + kAhead]);
                __builtin_prefetch(pChars0 + a);
                __builtin_prefetch(pChars1 + a);
            }
            const size_t r = pWithin ? static_cast<size_t>((*pWithin)[k]) : k;
            const std::uint64_t nChars0 = pChars0[r];
            if (nChars0 & kNoSearchChar) {
                res.excluded.push_back(static_cast<int>(r));
                continue;
            }
            unsigned nPass = static_cast<unsigned>((nChars0 & need.chars) == need.chars) |
                             (static_cast<unsigned>((pChars1[r] & need.chars) == need.chars) << 1);
            nPass &= nKindBits;
            pHits[nHits] = static_cast<std::uint32_t>(r << 2) | nPass;
            nHits += nPass != 0;
        }
        const char* const pText = m_text.data();
        auto askText = [&](const Entry& entry) {
            __builtin_prefetch(pText + entry.off);
            __builtin_prefetch(pText + entry.off + StoredBytes(entry.len, entry.bits) - 1);
        };
        if (bByPairs) {
            // Records found through a pair are scattered over the texts: where their texts lie is
            // read first, then the texts are copied, each walk's loads asked for ahead so that they
            // overlap, and only the copies are judged.
            std::vector<std::uint64_t>& spots = part.spots;
            spots.resize(nHits * static_cast<size_t>(nKinds));
            size_t nBytes = 0;
            for (size_t h = 0; h < nHits; ++h) {
                if (h + kAhead < nHits) {
                    const size_t a = pHits[h + kAhead] >> 2;
                    __builtin_prefetch(pEntries0 + a);
                    __builtin_prefetch(pEntries1 + a);
                }
                const size_t r = pHits[h] >> 2;
                for (int k = 0; k < nKinds; ++k) {
                    // A field without the pair holds neither these words nor the longer ones typed
                    // next: it is copied empty.
                    const Entry& entry = (k == 0 ? pEntries0 : pEntries1)[r];
                    const std::uint64_t nLen = (pHits[h] >> k) & 1u ? entry.len : 0;
                    spots[h * static_cast<size_t>(nKinds) + static_cast<size_t>(k)] = entry.off | (nLen << 32) |
                                                                                      (std::uint64_t{entry.bits} << 48);
                    nBytes += StoredBytes(nLen, entry.bits);
                }
            }
            std::vector<char>& c = part.copies;
            c.resize(nBytes + nHits * (kCopyRecordBytes + kCopyFieldBytes * static_cast<size_t>(nKinds)));
            char* pOut = c.data();
            const std::uint64_t* pSpot = spots.data();
            const size_t nAheadSpots = kAhead * static_cast<size_t>(nKinds);
            for (size_t h = 0; h < nHits; ++h) {
                const auto r = static_cast<std::uint32_t>(pHits[h] >> 2);
                std::memcpy(pOut, &r, kCopyRecordBytes);
                pOut += kCopyRecordBytes;
                for (int k = 0; k < nKinds; ++k, ++pSpot) {
                    if (pSpot + nAheadSpots < spots.data() + spots.size()) {
                        const std::uint64_t a = pSpot[nAheadSpots];
                        if (const size_t nAheadLen = (a >> 32) & 0xFFFF) {
                            __builtin_prefetch(pText + static_cast<std::uint32_t>(a));
                            __builtin_prefetch(pText + static_cast<std::uint32_t>(a) +
                                               StoredBytes(nAheadLen, static_cast<unsigned>(a >> 48)) - 1);
                        }
                    }
                    const std::uint64_t nSpot = *pSpot;
                    const size_t nLen = (nSpot >> 32) & 0xFFFF;
                    pOut = CopyField(pOut, pText + static_cast<std::uint32_t>(nSpot), nLen,
                                     static_cast<std::uint8_t>(nSpot >> 48));
                }
            }
            part.nCopies = nHits;
            if (!bDecided)
                JudgeCopies(part, pItems, nKinds, kinds, q, nullptr, 0);
            return;
        }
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
            for (int k = 0; k < nKinds && nResult != 2; ++k)
                if (nPass & (1u << k))
                    nResult = std::max(nResult, Probe(m_fields[kinds[k]], kinds[k], pItems, r, q));
            // One word: candidates and passing records are the same, kept once until the end.
            if (nResult > 0 && !bOneWord)
                res.candidates.push_back(static_cast<int>(r));
            if (nResult == 2)
                res.rows.push_back(static_cast<int>(r));
            if (bCopy && (bOneWord ? nResult == 2 : nResult > 0)) {
                std::vector<char>& c = part.copies;
                size_t nAt = c.size();
                size_t nBytes = kCopyRecordBytes;
                for (int k = 0; k < nKinds; ++k) {
                    const Entry& entry = m_fields[kinds[k]].entries[r];
                    nBytes += kCopyFieldBytes + StoredBytes(entry.len, entry.bits);
                }
                c.resize(nAt + nBytes);
                const auto nRecord = static_cast<std::uint32_t>(r);
                std::memcpy(c.data() + nAt, &nRecord, kCopyRecordBytes);
                char* pOut = c.data() + nAt + kCopyRecordBytes;
                for (int k = 0; k < nKinds; ++k) {
                    const Entry& entry = m_fields[kinds[k]].entries[r];
                    pOut = CopyField(pOut, pText + entry.off, entry.len, entry.bits);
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
        size_t nBytes = 0;
        for (int p = 0; p < nParts; ++p)
            nBytes += parts[static_cast<size_t>(p)].copies.size();
        // Copies larger than the fields themselves are not kept: the masks narrow such a text better.
        if (nBytes <= items.size() * kCopyBytesPerRecord) {
            m_nCopiesField = nField;
            m_copiesText = text;
            m_nCopyParts = static_cast<size_t>(nParts);
            m_nCopiesCount = 0;
            for (int p = 0; p < nParts; ++p)
                m_nCopiesCount += parts[static_cast<size_t>(p)].nCopies;
        } else {
            for (Part& part : parts)
                std::vector<char>().swap(part.copies);
        }
    }
    if (!bDecided)
        Gather(nParts, bOneWord, out);
}

bool CSongSearchIndex::NarrowCopies(const std::vector<_ITEMINFO>& items, int nKinds, const Kind* kinds, const Query& q,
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
    auto judge = [&](size_t b, size_t e, int) {
        for (; b < e; ++b) {
            parts[b].result.excluded.clear();
            if (!JudgeCopies(parts[b], pItems, nKinds, kinds, q, within.data() + m_copyBase[b],
                             m_copyBase[b + 1] - m_copyBase[b]))
                bStale = true;
        }
    };
    if (m_nCopiesCount >= kSplitRecords)
        songlist::ForEachChunk(m_nCopyParts, 1, judge);
    else
        judge(0, m_nCopyParts, 0);
    if (bStale) {
        m_nCopiesField = -1;
        return false;
    }
    m_nCopiesCount = 0;
    for (size_t p = 0; p < m_nCopyParts; ++p)
        m_nCopiesCount += parts[p].nCopies;
    return true;
}

bool CSongSearchIndex::JudgeCopies(Part& part, const _ITEMINFO* pItems, int nKinds, const Kind* kinds, const Query& q,
                                   const int* pWithin, size_t nWithin) const
{
    const bool bOneWord = q.bOneWord;
    Result& res = part.result;
    res.candidates.clear();
    res.rows.clear();
    {
        // The copies that pass are moved down in place: the next keystroke reads only them.
        char* const pBegin = part.copies.data();
        char* const pEnd = pBegin + part.copies.size();
        char* pOut = pBegin;
        size_t nKept = 0;
        size_t i = 0;
        for (char* p = pBegin; p < pEnd; ++i) {
            std::uint32_t r;
            std::memcpy(&r, p, kCopyRecordBytes);
            if (pWithin && (i >= nWithin || r != static_cast<std::uint32_t>(pWithin[i])))
                return false;
            char* f = p + kCopyRecordBytes;
            int nResult = 0;
            for (int k = 0; k < nKinds; ++k) {
                std::uint16_t nLen;
                std::memcpy(&nLen, f, sizeof(nLen));
                const auto nBits = static_cast<std::uint8_t>(f[2]);
                std::uint16_t nFrom = 0;
                if (q.bGrown)
                    std::memcpy(&nFrom, f + 3, sizeof(nFrom));
                if (nResult != 2)
                    nResult = std::max(nResult,
                                       Judge(f + kCopyFieldBytes, pEnd, nLen, nBits, kinds[k], pItems[r], q, &nFrom));
                else
                    nFrom = 0;
                std::memcpy(f + 3, &nFrom, sizeof(nFrom));
                f += kCopyFieldBytes + StoredBytes(nLen, nBits);
            }
            const auto nUnits = static_cast<size_t>(f - p);
            if (bOneWord ? nResult == 2 : nResult > 0) {
                if (pOut != p)
                    std::copy(p, p + nUnits, pOut);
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
    }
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
