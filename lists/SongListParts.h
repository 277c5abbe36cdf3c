#pragma once
// Work over a large list in a few parts at once. A 200,000-song list is close to a gigabyte of
// records, and one thread walking it waits on memory most of the time.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "lists/ItemInfo.h"
#include "lists/SongSearchIndex.h"

namespace songlist {

// Search and sort compare text folded the same way.
inline char16_t Fold(char16_t c)
{
    return FoldChar(c);
}

// The most parts ForEachPart cuts work into.
constexpr int kMaxParts = 8;

// Runs fn(begin, end, part) over parts of [0, n) of at least nMinPerPart each, on up to eight threads
// (the caller's is one of them). Parts are numbered in order, so results gathered per part and joined
// keep the list order. Returns the number of parts.
template <class F>
int ForEachPart(size_t n, size_t nMinPerPart, F&& fn)
{
    const unsigned nHardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t nParts = std::clamp<size_t>(n / std::max<size_t>(nMinPerPart, 1), 1,
                                             std::min(static_cast<unsigned>(kMaxParts), nHardware));
    std::vector<std::thread> threads;
    threads.reserve(nParts - 1);
    for (size_t p = 1; p < nParts; ++p)
        threads.emplace_back([&, p] { fn(n * p / nParts, n * (p + 1) / nParts, static_cast<int>(p)); });
    fn(size_t{0}, n / nParts, 0);
    for (auto& t : threads)
        t.join();
    return static_cast<int>(nParts);
}

// Runs fn(begin, end, chunk) over the chunks of nChunk records of [0, n), on up to eight threads that
// take the next chunk as they come free; chunks are numbered in order. The caller's thread takes
// chunks too and waits only for chunks already taken, never for a helper that the busy machine has
// not run yet (it finds nothing left when it starts). Returns the number of chunks.
int ForEachChunk(size_t n, size_t nChunk, const std::function<void(size_t, size_t, int)>& fn);

// Room for n records in a vector of none. A large list is hundreds of megabytes: its pages are first
// touched by several threads at once, so filling it is not held up by page faults one by one.
void ReserveLarge(std::vector<_ITEMINFO>& items, size_t n);
// Asks for large pages for a large block about to be filled: its first touches then cost a few page
// faults instead of one for every 4 KiB.
void PreferLargePages(void* p, size_t nBytes);
// Keeps the records whose ok entry is set, in order; a kept record shares the texts it repeats from the
// one before it (the folder, album, genre and language of the rows of one folder are held once). An
// entry of 2 says the record was built sharing them with the record before it already.
void CloseGaps(std::vector<_ITEMINFO>& items, const std::vector<char>& ok);

}  // namespace songlist
