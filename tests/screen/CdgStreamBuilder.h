#pragma once
// Builds CD+G subcode packet by packet, as a disc or a ".cdg" file carries it: 24-byte packs, four
// to a 96-byte block, block i played at time index i. Shared by the tests, the look-at tool and
// the benchmark.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cdgtest {

using Pack = std::array<uint8_t, 24>;

inline Pack GraphicsPack(int nInstruction, const uint8_t (&data)[16])
{
    Pack p{};
    p[0] = 9;
    p[1] = static_cast<uint8_t>(nInstruction);
    std::memcpy(p.data() + 4, data, 16);
    return p;
}

inline Pack EmptyPack()
{
    return Pack{};
}

inline Pack MemoryPreset(int nColour, int nRepeat)
{
    uint8_t d[16] = {static_cast<uint8_t>(nColour & 0xF), static_cast<uint8_t>(nRepeat & 0xF)};
    return GraphicsPack(1, d);
}

inline Pack BorderPreset(int nColour)
{
    uint8_t d[16] = {static_cast<uint8_t>(nColour & 0xF)};
    return GraphicsPack(2, d);
}

// Eight 12-bit colours 0xRGB for entries 0-7 (bHigh false) or 8-15, in the two-symbol layout.
inline Pack LoadColours(bool bHigh, const std::array<uint16_t, 8>& colours)
{
    uint8_t d[16] = {};
    for (int k = 0; k < 8; ++k) {
        const int r = (colours[k] >> 8) & 0xF, g = (colours[k] >> 4) & 0xF, b = colours[k] & 0xF;
        d[2 * k] = static_cast<uint8_t>((r << 2) | (g >> 2));
        d[2 * k + 1] = static_cast<uint8_t>(((g & 3) << 4) | b);
    }
    return GraphicsPack(bHigh ? 31 : 30, d);
}

// A tile of 6 x 12 pixels: rows[r] bit 5 is the leftmost pixel.
inline Pack Tile(bool bXor, int nColour0, int nColour1, int nRow, int nColumn, const std::array<uint8_t, 12>& rows)
{
    uint8_t d[16] = {static_cast<uint8_t>(nColour0 & 0xF), static_cast<uint8_t>(nColour1 & 0xF),
                     static_cast<uint8_t>(nRow & 0x1F), static_cast<uint8_t>(nColumn & 0x3F)};
    for (int r = 0; r < 12; ++r)
        d[4 + r] = rows[r] & 0x3F;
    return GraphicsPack(bXor ? 38 : 6, d);
}

inline std::array<uint8_t, 12> SolidRows(uint8_t nBits = 0x3F)
{
    std::array<uint8_t, 12> rows{};
    rows.fill(nBits);
    return rows;
}

// nHorizontal/nVertical: 0 none, 1 right/down, 2 left/up; bCopy picks instruction 24 over 20.
inline Pack Scroll(bool bCopy, int nColour, int nHorizontal, int nVertical, int nHOffset = 0, int nVOffset = 0)
{
    uint8_t d[16] = {static_cast<uint8_t>(nColour & 0xF),
                     static_cast<uint8_t>(((nHorizontal & 3) << 4) | (nHOffset & 7)),
                     static_cast<uint8_t>(((nVertical & 3) << 4) | (nVOffset & 0xF))};
    return GraphicsPack(bCopy ? 24 : 20, d);
}

class Stream {
public:
    // Appends a pack in the next free slot.
    Stream& Add(const Pack& p)
    {
        m_bytes.insert(m_bytes.end(), p.begin(), p.end());
        return *this;
    }
    // Pads with empty packs up to the start of block nBlock (no-op when already there or beyond).
    Stream& PadToBlock(size_t nBlock)
    {
        while (m_bytes.size() < nBlock * 96)
            Add(EmptyPack());
        return *this;
    }
    // Completes the current block.
    Stream& EndBlock()
    {
        while (m_bytes.size() % 96)
            Add(EmptyPack());
        return *this;
    }
    size_t Blocks() const { return m_bytes.size() / 96; }
    size_t Packets() const { return m_bytes.size() / 24; }
    const std::vector<uint8_t>& Bytes() { return EndBlock().m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A deterministic 4-minute song (72,000 packets) that looks like karaoke: a palette, a border,
// lines of "letters" drawn as tiles, XOR wipes over the sung words, a clear every 20 seconds by a
// run of presets, scrolls now and then, and the empty packs real files are full of.
inline std::vector<uint8_t> LongSong(int nSeconds = 240)
{
    Stream s;
    uint32_t seed = 12345;
    auto rnd = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    s.Add(LoadColours(false, {0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF}));
    s.Add(LoadColours(true, {0x444, 0x800, 0x080, 0x008, 0x880, 0x088, 0x808, 0xAAA}));
    s.Add(BorderPreset(3));
    s.Add(MemoryPreset(0, 0));
    const size_t nTotalBlocks = static_cast<size_t>(nSeconds) * 75;
    s.EndBlock();
    while (s.Blocks() < nTotalBlocks) {
        const size_t b = s.Blocks();
        const size_t nSecond = b / 75;
        if (b % 1500 == 0 && b + 4 <= nTotalBlocks) {
            for (int r = 0; r < 16; ++r)
                s.Add(MemoryPreset(static_cast<int>(nSecond / 20) % 2 ? 8 : 0, r));
            continue;
        }
        if (b % 977 == 0) {
            // One draw at a time: the order of a call's arguments differs between compilers.
            const int nVertical = static_cast<int>(rnd() % 3);
            const int nHorizontal = 1 + static_cast<int>(rnd() % 2);
            s.Add(Scroll(b % 2 == 0, 0, nHorizontal, nVertical));
            s.EndBlock();
            continue;
        }
        // About half of the packs carry drawing; the rest stay empty.
        for (int p = 0; p < 4; ++p) {
            const uint32_t v = rnd();
            if (v % 2) {
                s.Add(EmptyPack());
                continue;
            }
            const int nLine = static_cast<int>(2 + (nSecond % 4) * 4);
            const int nColumn = static_cast<int>(2 + (b * 4 + p) % 46);
            std::array<uint8_t, 12> rows{};
            for (auto& r : rows)
                r = static_cast<uint8_t>(rnd() & 0x3F);
            if (v % 7 == 0)
                s.Add(Tile(true, 0, 4, nLine, nColumn, SolidRows()));
            else
                s.Add(Tile(false, 0, 1 + static_cast<int>(v % 7), nLine + static_cast<int>(v % 3), nColumn, rows));
        }
    }
    return s.Bytes();
}

// FNV-1a over the 32-bit picture.
inline uint64_t HashArgb(const uint32_t* pPixels, size_t nCount)
{
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < nCount; ++i)
        for (int k = 0; k < 4; ++k) {
            h ^= (pPixels[i] >> (8 * k)) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

}  // namespace cdgtest
