#pragma once
// A subcode encoder written from the compact-disc rules for channels R-W, independent of the
// decoder: GF(64) over x^6 + x + 1 by shift and add, Q parity RS(4,2) over symbols 0-1 and P
// parity RS(24,20) over symbols 0-19 by division by the generator (roots alpha^0 ..), symbol 0 as
// the highest power; then the swaps 1<->18, 2<->5, 3<->23 and the interleave (symbol j of pack n is
// sent in pack n + j mod 8).
#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace subcodetest {

using Pack = std::array<uint8_t, 24>;

inline uint8_t GfMul(uint8_t a, uint8_t b)
{
    uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        b >>= 1;
        a <<= 1;
        if (a & 0x40)
            a ^= 0x43;
    }
    return r & 0x3F;
}

inline uint8_t GfPow(int e)
{
    uint8_t r = 1;
    for (int i = 0; i < e; ++i)
        r = GfMul(r, 2);
    return r;
}

// Remainder of msg(x) x^m mod g(x), g = (x + 1)(x + a)...(x + a^(m-1)); msg[0] is the highest power.
inline std::vector<uint8_t> Parity(const uint8_t* msg, int k, int m)
{
    std::vector<uint8_t> g = {1};  // g[0] highest
    for (int j = 0; j < m; ++j) {
        std::vector<uint8_t> next(g.size() + 1, 0);
        const uint8_t root = GfPow(j);
        for (size_t i = 0; i < g.size(); ++i) {
            next[i] ^= g[i];
            next[i + 1] ^= GfMul(g[i], root);
        }
        g = next;
    }
    std::vector<uint8_t> rem(m, 0);
    for (int i = 0; i < k; ++i) {
        const uint8_t feedback = msg[i] ^ rem[0];
        for (int j = 0; j < m - 1; ++j)
            rem[j] = rem[j + 1] ^ GfMul(feedback, g[j + 1]);
        rem[m - 1] = GfMul(feedback, g[m]);
    }
    return rem;
}

// r(alpha^j) with symbol 0 as the highest power.
inline uint8_t Evaluate(const uint8_t* c, int n, int j)
{
    uint8_t s = 0;
    const uint8_t x = GfPow(j);
    for (int i = 0; i < n; ++i)
        s = GfMul(s, x) ^ (c[i] & 0x3F);
    return s;
}

inline bool IsCodeword(const Pack& p)
{
    for (int j = 0; j < 4; ++j)
        if (Evaluate(p.data(), 24, j))
            return false;
    return Evaluate(p.data(), 4, 0) == 0 && Evaluate(p.data(), 4, 1) == 0;
}

// Fills in Q (2-3) and P (20-23) of a pack whose symbols 0-1 and 4-19 are set.
inline Pack Encode(Pack p)
{
    for (auto& s : p)
        s &= 0x3F;
    const std::vector<uint8_t> q = Parity(p.data(), 2, 2);
    p[2] = q[0];
    p[3] = q[1];
    const std::vector<uint8_t> par = Parity(p.data(), 20, 4);
    for (int i = 0; i < 4; ++i)
        p[20 + i] = par[i];
    return p;
}

inline Pack Swapped(Pack p)
{
    std::swap(p[1], p[18]);
    std::swap(p[2], p[5]);
    std::swap(p[3], p[23]);
    return p;
}

// The raw subcode of a run of packs (already encoded, errors already in), 7 packs longer than the
// input and padded to whole sectors. Bits 7 and 6 get noise from the generator when one is given.
inline std::vector<uint8_t> Interleave(const std::vector<Pack>& packs, std::mt19937* pNoise = nullptr)
{
    size_t nRaw = packs.size() + 7;
    nRaw = (nRaw + 3) / 4 * 4;
    std::vector<uint8_t> raw(nRaw * 24, 0);
    for (size_t n = 0; n < packs.size(); ++n) {
        const Pack s = Swapped(packs[n]);
        for (int j = 0; j < 24; ++j)
            raw[(n + j % 8) * 24 + j] = s[j];
    }
    if (pNoise)
        for (auto& b : raw)
            b |= static_cast<uint8_t>(((*pNoise)() & 3) << 6);
    return raw;
}

inline Pack RandomPack(std::mt19937& gen)
{
    Pack p{};
    p[0] = 9;
    p[1] = static_cast<uint8_t>(gen() % 64);
    for (int i = 4; i < 20; ++i)
        p[i] = static_cast<uint8_t>(gen() % 64);
    return Encode(p);
}

}  // namespace subcodetest
