/*
 * Converts raw CD+G subcode into time-stamped records and draws them on two planes that hold one
 * colour index per pixel. A load goes idle, zeroes both positions, fills and converts the record
 * buffer, and only then sets kPlaying; a stream starts empty and grows through AppendPackets.
 * Decode runs the records between the read and write positions until one is not yet due. The work
 * plane also keeps what was drawn in the border, which Scroll later brings into view, while the
 * display plane holds the picture that is shown. Indexes become ARGB only when the picture is
 * copied out, so a colour change needs no redrawing.
 */
#include "screen/cdg/TctDecode.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <new>

#include "shell/Log.h"

namespace {

constexpr int W = CTctDecode::kWidth;
constexpr int H = CTctDecode::kHeight;
constexpr int kVisL = CTctDecode::kVisibleLeft;
constexpr int kVisR = CTctDecode::kVisibleRight;
constexpr int kVisT = CTctDecode::kVisibleTop;
constexpr int kVisB = CTctDecode::kVisibleBottom;
constexpr int kVisW = kVisR - kVisL + 1;  // 288

// Packs nSymbols 6-bit symbols into bytes, most significant bit first.
void PackSymbols(const uint8_t* pSymbols, int nSymbols, uint8_t* pOut)
{
    // After each symbol at most 12 bits are pending, so the 32-bit accumulator may lose its oldest
    // bits at the top without harm. 16 symbols give 12 bytes and 12 symbols give 9; bits that do
    // not fill a last byte are dropped.
    uint32_t nAcc = 0;
    int nBits = 0;
    int o = 0;
    for (int i = 0; i < nSymbols; ++i) {
        nAcc = (nAcc << 6) | (pSymbols[i] & 0x3F);
        nBits += 6;
        while (nBits >= 8) {
            nBits -= 8;
            pOut[o++] = static_cast<uint8_t>(nAcc >> nBits);
        }
    }
}

// Six bits starting at bit nBit of a most-significant-first bit string (the string has a zero pad).
inline uint8_t Symbol6(const uint8_t* p, int nBit)
{
    // A 16-bit window always covers the six bits, since they start at offset 7 at the latest. Bit
    // 66 starts in byte 8 at offset 2, so the shift is 8; byte 9 is read as well, which is why the
    // string needs its pad.
    const int i = nBit >> 3;
    const uint32_t w = (static_cast<uint32_t>(p[i]) << 8) | p[i + 1];
    return static_cast<uint8_t>((w >> (10 - (nBit & 7))) & 0x3F);
}

}  // namespace

CTctDecode::CTctDecode() : m_work(kPlaneBytes, 0)
{
    // Every drawing method addresses a pixel as y * W + x, so the bitmap serves as display plane
    // only if its rows are exactly 300 bytes wide. Otherwise a plain buffer of the same layout
    // takes its place, and m_pDisplay points to a plane either way.
    if (m_frameBitmap.LoadFrameBitmap() && m_frameBitmap.m_ds.bmWidthBytes == W) {
        m_pDisplay = m_frameBitmap.Bits();
    } else {
        PrintMessage("CTctDecode: frame bitmap unavailable, using a plain plane\n");
        m_fallbackDisplay.assign(kPlaneBytes, 0);
        m_pDisplay = m_fallbackDisplay.data();
    }
    std::memset(m_pDisplay, 0, kPlaneBytes);
}

CTctDecode::~CTctDecode() = default;

uint32_t CTctDecode::TimeIndexOf(int64_t nPosition100ths, int nSyncOffset)
{
    // Multiply before dividing so the index keeps its 1/75 s steps.
    const int64_t t = nPosition100ths * 75 / 100 + nSyncOffset;
    // A negative sync offset can reach back before the start of the song: position 100 with offset
    // -80 gives 75 - 80 = -5, which becomes 0.
    if (t <= 0)
        return 0;
    return t > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
}

void CTctDecode::Reset()
{
    // Decode tests the state before each record, so the state leaves kPlaying before the positions
    // and the buffer change.
    m_nState.store(kIdle, std::memory_order_release);
    m_nReadPos.store(0, std::memory_order_release);
    m_nWritePos.store(0, std::memory_order_release);
    m_pRecords.reset();
    m_bStreaming = false;
    m_nCapacity = 0;
    // With a zero count CopyToArgb delivers nothing until Decode has played a record again.
    m_nPlayedCount.store(0, std::memory_order_relaxed);
    std::fill(m_work.begin(), m_work.end(), 0);
    std::memset(m_pDisplay, 0, kPlaneBytes);
    std::memset(m_palette, 0, sizeof(m_palette));
}

int CTctDecode::ConvertBlock(const uint8_t* pBlock, uint32_t nTimeIndex, CdgRecord* pOut)
{
    int nRecords = 0;
    // A block holds four packs of equal size. Only the low six bits of each byte carry graphics
    // data, hence the masks; a skipped pack leaves no gap in the output.
    for (int p = 0; p < 4; ++p) {
        const uint8_t* pack = pBlock + p * kCdgPackBytes;
        if ((pack[0] & 0x3F) != kCdgCommandTvGraphics)
            continue;
        // The command, the instruction and two parity bytes come before the 16 data symbols.
        const uint8_t* data = pack + 4;
        CdgRecord rec;
        std::memset(&rec, 0, sizeof(rec));
        switch (pack[1] & 0x3F) {
        case 1:
            rec.op = kCdgOpMemoryPreset;
            // The colour goes into the low half and the repeat number into the high half, as
            // Execute unpacks them: colour 5 with repeat 2 is stored as 0x25.
            rec.params[0] = static_cast<uint8_t>((data[0] & 0x0F) | ((data[1] & 0x0F) << 4));
            break;
        case 2:
            rec.op = kCdgOpBorderPreset;
            rec.params[0] = data[0] & 0x0F;
            break;
        case 30:
        case 31:
            rec.op = (pack[1] & 0x3F) == 30 ? kCdgOpColoursLow : kCdgOpColoursHigh;
            // 16 symbols are 96 bits, or 24 components of four bits: red, green and blue for eight
            // colours.
            PackSymbols(data, 16, rec.params);
            break;
        case 6:
        case 38:
            // A tile with this bit set in its second colour symbol is left out; the continue
            // applies to the pack loop, so no record is counted.
            if (data[1] & 0x20)
                continue;
            rec.op = (pack[1] & 0x3F) == 6 ? kCdgOpTile : kCdgOpTileXor;
            rec.params[0] = static_cast<uint8_t>((data[0] & 0x0F) | ((data[1] & 0x0F) << 4));
            rec.params[1] = data[2] & 0x1F;
            rec.params[2] = data[3] & 0x3F;
            // Twelve rows of six pixels pack into 9 bytes, which follow the colour pair, the row
            // and the column.
            PackSymbols(data + 4, 12, rec.params + 3);
            break;
        case 20:
        case 24:
            rec.op = (pack[1] & 0x3F) == 20 ? kCdgOpScrollPreset : kCdgOpScrollCopy;
            std::memcpy(rec.params, data, 4);
            break;
        default: continue;  // Define Transparent Colour and every other instruction are not drawn
        }
        rec.SetTimeIndex(std::min(nTimeIndex, kCdgMaxTimeIndex));
        std::memcpy(pOut + nRecords, &rec, sizeof(rec));
        ++nRecords;
    }
    return nRecords;
}

bool CTctDecode::ConvertStream(size_t nLength)
{
    // In place: block i is read from byte 96 i and its records go to at most 64 i + 64, so the
    // writer never overtakes the block being read once the block is copied out.
    uint8_t* pBuf = m_pRecords.get();
    uint32_t nWrite = 0;
    // An incomplete block at the end is ignored: 250 bytes give two blocks and leave 58 unread.
    // The block number serves as the time index, as one block lasts 1/75 s.
    const size_t nBlocks = nLength / kCdgBlockBytes;
    for (size_t i = 0; i < nBlocks; ++i) {
        uint8_t block[kCdgBlockBytes];
        std::memcpy(block, pBuf + i * kCdgBlockBytes, kCdgBlockBytes);
        CdgRecord recs[4];
        const int n = ConvertBlock(block, static_cast<uint32_t>(std::min<size_t>(i, kCdgMaxTimeIndex)), recs);
        for (int r = 0; r < n && nWrite + kCdgRecordBytes <= m_nCapacity; ++r) {
            std::memcpy(pBuf + nWrite, &recs[r], kCdgRecordBytes);
            nWrite += kCdgRecordBytes;
        }
    }
    m_nReadPos.store(0, std::memory_order_release);
    m_nWritePos.store(nWrite, std::memory_order_release);
    // Without a single record the callers report failure and stay idle.
    return nWrite > 0;
}

bool CTctDecode::LoadFile(const QString& strPath)
{
    QFile file(strPath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        PrintMessage("CTctDecode: cannot open \"%s\"\n", qUtf8Printable(strPath));
        return false;
    }
    const qint64 nSize = file.size();
    // A record index holds 24 bits, so longer files cannot be timed; they are far beyond any song.
    if (nSize <= 0 || nSize > static_cast<qint64>(kCdgMaxTimeIndex) * kCdgBlockBytes) {
        PrintMessage("CTctDecode: \"%s\" has an unusable size (%lld bytes)\n", qUtf8Printable(strPath),
                     static_cast<long long>(nSize));
        return false;
    }
    // Up to here a failure leaves the previous song loaded; from here on it is gone, whatever the
    // outcome.
    m_nState.store(kIdle, std::memory_order_release);
    m_nReadPos.store(0, std::memory_order_release);
    m_nWritePos.store(0, std::memory_order_release);
    m_pRecords.reset(new (std::nothrow) uint8_t[static_cast<size_t>(nSize)]);
    m_nCapacity = 0;
    if (!m_pRecords) {
        PrintMessage("CTctDecode: no memory for \"%s\"\n", qUtf8Printable(strPath));
        return false;
    }
    m_nCapacity = static_cast<uint32_t>(nSize);
    const qint64 nRead = file.read(reinterpret_cast<char*>(m_pRecords.get()), nSize);
    if (nRead != nSize) {
        PrintMessage("CTctDecode: short read of \"%s\"\n", qUtf8Printable(strPath));
        m_pRecords.reset();
        m_nCapacity = 0;
        return false;
    }
    // A file is complete once loaded, so Decode may set kFinished after its last record.
    m_bStreaming = false;
    if (!ConvertStream(static_cast<size_t>(nSize))) {
        PrintMessage("CTctDecode: \"%s\" holds no CD+G graphics\n", qUtf8Printable(strPath));
        return false;
    }
    // Set last, because Decode starts to consume records as soon as it sees this state.
    m_nState.store(kPlaying, std::memory_order_release);
    return true;
}

bool CTctDecode::LoadMemory(const uint8_t* pBytes, size_t nLength)
{
    m_nState.store(kIdle, std::memory_order_release);
    m_nReadPos.store(0, std::memory_order_release);
    m_nWritePos.store(0, std::memory_order_release);
    m_pRecords.reset();
    m_nCapacity = 0;
    // In this mode Decode never sets kFinished, so the state stays kPlaying after the last record.
    m_bStreaming = true;
    if (!pBytes || nLength == 0 || nLength > static_cast<size_t>(kCdgMaxTimeIndex) * kCdgBlockBytes)
        return false;
    m_pRecords.reset(new (std::nothrow) uint8_t[nLength]);
    if (!m_pRecords) {
        PrintMessage("CTctDecode: no memory for %zu bytes of graphics\n", nLength);
        return false;
    }
    m_nCapacity = static_cast<uint32_t>(nLength);
    // The conversion overwrites its input, so it works on a copy and the caller's bytes stay as
    // they are.
    std::memcpy(m_pRecords.get(), pBytes, nLength);
    if (!ConvertStream(nLength))
        return false;
    m_nState.store(kPlaying, std::memory_order_release);
    return true;
}

// Leaves the state idle: records may be appended, but none is played until Rewind has been called.
// Each sector gets 96 bytes while its records need at most 64, so 18000 sectors, four minutes,
// reserve 1728000 bytes.
bool CTctDecode::BeginStreaming(uint32_t nSongSectors)
{
    m_nState.store(kIdle, std::memory_order_release);
    m_nReadPos.store(0, std::memory_order_release);
    m_nWritePos.store(0, std::memory_order_release);
    m_pRecords.reset();
    m_nCapacity = 0;
    m_bStreaming = true;
    const uint64_t nBytes = static_cast<uint64_t>(nSongSectors) * kCdgBlockBytes;
    if (nBytes == 0 || nBytes > 0xFFFFFFF0ull)
        return false;
    m_pRecords.reset(new (std::nothrow) uint8_t[nBytes]);
    if (!m_pRecords) {
        PrintMessage("CTctDecode: no memory for a stream of %u sectors\n", nSongSectors);
        return false;
    }
    m_nCapacity = static_cast<uint32_t>(nBytes);
    return true;
}

int CTctDecode::AppendPackets(const uint8_t* pBlock, size_t nBlockBytes)
{
    if (!pBlock || nBlockBytes < 8)
        return 1;
    int32_t nFirst = 0;
    int32_t nCount = 0;
    std::memcpy(&nFirst, pBlock, 4);
    std::memcpy(&nCount, pBlock + 4, 4);
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one. Subtracting the 8 header bytes cannot wrap, as shorter blocks were turned away above.
    if (nCount <= 0 || static_cast<uint64_t>(nCount) > nBlockBytes - 8) {
        PrintMessage("CTctDecode: subcode block with a bad byte count %d (block of %zu bytes)\n", nCount, nBlockBytes);
        return 1;
    }
    if (m_pRecords && m_nCapacity > 0) {
        uint32_t nWrite = m_nWritePos.load(std::memory_order_acquire);
        const int nUnits = nCount / kCdgBlockBytes;
        for (int i = 0; i < nUnits; ++i) {
            // The sum is made in 64 bits so that a first sector near the 32-bit limit does not
            // overflow. Sectors before 0 get index 0 and are due at once.
            const int64_t nIndex = static_cast<int64_t>(nFirst) + i;
            CdgRecord recs[4];
            const int n = ConvertBlock(pBlock + 8 + static_cast<size_t>(i) * kCdgBlockBytes,
                                       nIndex < 0 ? 0u
                                                  : static_cast<uint32_t>(std::min<int64_t>(nIndex, kCdgMaxTimeIndex)),
                                       recs);
            // When the buffer is full, further records are dropped and the ones already stored
            // stay valid.
            for (int r = 0; r < n && nWrite + kCdgRecordBytes <= m_nCapacity; ++r) {
                std::memcpy(m_pRecords.get() + nWrite, &recs[r], kCdgRecordBytes);
                nWrite += kCdgRecordBytes;
            }
        }
        // Published only after the bytes are in place: the timer thread reads up to this position.
        m_nWritePos.store(nWrite, std::memory_order_release);
    }
    // Only a waiting song starts here. An idle one stays idle and a playing one needs no change.
    if (m_nWritePos.load(std::memory_order_acquire) > 0 && m_nState.load(std::memory_order_acquire) == kWaiting)
        m_nState.store(kPlaying, std::memory_order_release);
    return 1;
}

void CTctDecode::Rewind()
{
    // Leaving kPlaying first stops Decode at its next check, before the read position moves. The
    // records are kept, so the song can play again; with none yet, the state stays kWaiting until
    // AppendPackets stores the first.
    m_nState.store(kWaiting, std::memory_order_release);
    if (m_pRecords)
        m_nReadPos.store(0, std::memory_order_release);
    if (m_nWritePos.load(std::memory_order_acquire) > 0)
        m_nState.store(kPlaying, std::memory_order_release);
}

uint32_t CTctDecode::Decode(uint32_t t)
{
    if (!m_pRecords || m_nCapacity == 0)
        return 0;
    const uint8_t* pBuf = m_pRecords.get();
    for (;;) {
        if (m_nState.load(std::memory_order_acquire) != kPlaying)
            break;
        const uint32_t nRead = m_nReadPos.load(std::memory_order_acquire);
        const uint32_t nWrite = m_nWritePos.load(std::memory_order_acquire);
        if (nRead >= nWrite)
            break;
        const uint8_t* pRec = pBuf + nRead;
        const uint32_t nIndex = reinterpret_cast<const CdgRecord*>(pRec)->TimeIndex();
        // Records run strictly in stored order, so one that is not due also holds back everything
        // behind it.
        if (nIndex > t)
            break;
        // The look-ahead needs the whole next record below the write position. A preset that is
        // the last to have arrived therefore counts as the end of its run and fills the whole
        // area.
        const bool bNextIsPreset = nRead + 2 * kCdgRecordBytes <= nWrite && pRec[kCdgRecordBytes] == kCdgOpMemoryPreset;
        Execute(pRec, bNextIsPreset);
        m_nReadPos.store(nRead + kCdgRecordBytes, std::memory_order_release);
        if (!m_bStreaming && nRead + kCdgRecordBytes >= nWrite)
            m_nState.store(kFinished, std::memory_order_release);
        m_nPlayedCount.fetch_add(1, std::memory_order_relaxed);
    }
    // The bitmap's colour table is set once per call, however many colour records the loop has
    // run.
    if (m_bPaletteDirty) {
        if (m_frameBitmap.IsValid())
            m_frameBitmap.SetColourTable(m_palette, 16);
        m_bPaletteDirty = false;
    }
    return m_nPlayedCount.load(std::memory_order_relaxed);
}

inline void CTctDecode::Put(int x, int y, uint8_t nColour)
{
    // As unsigned values, negative coordinates become very large, so one comparison covers both
    // ends of the range.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(W) || static_cast<unsigned>(y) >= static_cast<unsigned>(H))
        return;
    m_work[y * W + x] = nColour;
    // Pixels in the border reach only the work plane; they stay out of the picture until a scroll
    // moves them in.
    if (x >= kVisL && x <= kVisR && y >= kVisT && y <= kVisB)
        m_pDisplay[y * W + x] = nColour;
}

void CTctDecode::Execute(const uint8_t* pRecord, bool bNextIsPreset)
{
    const uint8_t* p = pRecord + 1;
    switch (pRecord[0]) {
    case kCdgOpMemoryPreset: MemoryPreset(p[0] & 0x0F, p[0] >> 4, bNextIsPreset); break;
    case kCdgOpBorderPreset: BorderPreset(p[0] & 0x0F); break;
    case kCdgOpColoursLow: LoadColours(p, 0); break;
    case kCdgOpColoursHigh: LoadColours(p, 8); break;
    case kCdgOpTile: Tile(p, false); break;
    case kCdgOpTileXor: Tile(p, true); break;
    case kCdgOpScrollPreset:
    case kCdgOpScrollCopy: Scroll(p); break;
    default: break;  // a record of a newer format; nothing to draw
    }
}

void CTctDecode::MemoryPreset(uint8_t nColour, int nRepeat, bool bBandOnly)
{
    // Within a run of presets each one wipes one 12-row band; the last of the run (or a lone one)
    // fills the whole visible area. The border is never touched.
    int nTop = kVisT;
    int nBottom = kVisB;
    if (bBandOnly) {
        // Repeat 0 wipes rows 12 to 23 and repeat 15 rows 192 to 203, so the 16 possible bands
        // cover the visible area exactly.
        nTop = kVisT + 12 * nRepeat;
        nBottom = std::min(nTop + 11, kVisB);
    }
    for (int y = nTop; y <= nBottom; ++y) {
        std::memset(&m_work[y * W + kVisL], nColour, kVisW);
        std::memset(&m_pDisplay[y * W + kVisL], nColour, kVisW);
    }
    // Remembered because the copy-out methods make this colour transparent on request.
    m_nPresetColour = nColour;
}

void CTctDecode::BorderPreset(uint8_t nColour)
{
    for (int y = 0; y < H; ++y) {
        if (y < kVisT || y > kVisB) {
            std::memset(&m_work[y * W], nColour, W);
            std::memset(&m_pDisplay[y * W], nColour, W);
        } else {
            // Beside the visible rows the border is columns 0 to 5 and 294 to 299, six on each
            // side. Filling the work plane too erases whatever was drawn there for a later scroll.
            std::memset(&m_work[y * W], nColour, kVisL);
            std::memset(&m_pDisplay[y * W], nColour, kVisL);
            std::memset(&m_work[y * W + kVisR + 1], nColour, W - kVisR - 1);
            std::memset(&m_pDisplay[y * W + kVisR + 1], nColour, W - kVisR - 1);
        }
    }
    m_nBorderColour = nColour;
}

void CTctDecode::LoadColours(const uint8_t* pParams, int nFirst)
{
    for (int k = 0; k < 8; ++k) {
        // Even component numbers take the high half of a byte, odd ones the low half. Colour 1
        // uses components 3, 4 and 5: the low half of byte 1, then both halves of byte 2.
        auto nibble = [pParams](int n) -> uint8_t {
            const uint8_t b = pParams[n >> 1];
            return (n & 1) ? (b & 0x0F) : (b >> 4);
        };
        // Components scale by 16, so 15 gives 240.
        const uint8_t r = static_cast<uint8_t>(nibble(3 * k) * 16);
        const uint8_t g = static_cast<uint8_t>(nibble(3 * k + 1) * 16);
        const uint8_t b = static_cast<uint8_t>(nibble(3 * k + 2) * 16);
        // The same colour is kept twice: m_palette, blue first, feeds the bitmap's colour table,
        // and m_argbPalette serves the copy-out methods.
        m_palette[nFirst + k] = RGBQUAD{b, g, r, 255};
        m_argbPalette[nFirst + k] = 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
                                    b;
    }
    m_bPaletteDirty = true;
}

void CTctDecode::Tile(const uint8_t* pParams, bool bXor)
{
    const int nColumn = pParams[2] & 0x3F;
    const int nRow = pParams[1] & 0x1F;
    // The last tile allowed, column 49 and row 17, ends at x = 299 and y = 215, the corner of the
    // plane. This check is what keeps the row pointers below inside it.
    if (nColumn > 49 || nRow > 17)
        return;
    const uint8_t c0 = pParams[0] & 0x0F;
    const uint8_t c1 = pParams[0] >> 4;
    uint8_t bits[10];
    std::memcpy(bits, pParams + 3, 9);
    // Row 11 starts at bit 66, for which Symbol6 also reads this tenth byte.
    bits[9] = 0;
    const int x0 = nColumn * 6;
    const int y0 = nRow * 12;
    // Columns 1 to 48 and rows 1 to 16 are exactly the visible area, x 6 to 293 and y 12 to 203,
    // so such tiles can be written without a test per pixel.
    const bool bInside = nColumn >= 1 && nColumn <= 48 && nRow >= 1 && nRow <= 16;
    for (int r = 0; r < 12; ++r) {
        const uint8_t nLine = Symbol6(bits, 6 * r);
        const int y = y0 + r;
        uint8_t* pWork = &m_work[y * W + x0];
        uint8_t* pDisp = &m_pDisplay[y * W + x0];
        for (int c = 0; c < 6; ++c) {
            uint8_t v = (nLine & (0x20 >> c)) ? c1 : c0;
            // The old index comes from the work plane, which is also right for border tiles: index
            // 5 with colour 3 gives 6.
            if (bXor)
                v = static_cast<uint8_t>((pWork[c] ^ v) & 0x0F);
            if (bInside) {
                pWork[c] = v;
                pDisp[c] = v;
            } else {
                Put(x0 + c, y, v);
            }
        }
    }
}

void CTctDecode::CopyVisibleToDisplay()
{
    for (int y = kVisT; y <= kVisB; ++y)
        std::memcpy(&m_pDisplay[y * W + kVisL], &m_work[y * W + kVisL], kVisW);
}

void CTctDecode::Scroll(const uint8_t* pParams)
{
    // The colour and the fine offsets are not used: content moves in whole tiles, and what enters
    // the visible area comes from the border, where a song can draw it beforehand.
    const int nHorizontal = (pParams[1] >> 4) & 0x3;
    const int nVertical = (pParams[2] >> 4) & 0x3;
    if (nHorizontal == 1 || nHorizontal == 2) {
        for (int y = kVisT; y <= kVisB; ++y) {
            uint8_t* row = &m_work[y * W];
            if (nHorizontal == 1) {
                // Source and target overlap, hence memmove. Columns 0 to 5 enter at the left edge
                // and themselves stay unchanged.
                std::memmove(row + kVisL, row + kVisL - 6, kVisW);
            } else {
                std::memmove(row + kVisL, row + kVisL + 6, kVisW);
                // Columns 294 to 299 have just moved into view and are refilled from the left
                // border, so the next scroll to the left brings in that content.
                std::memcpy(row + kVisR + 1, row, 6);
            }
        }
        CopyVisibleToDisplay();
    }
    if (nVertical == 1 || nVertical == 2) {
        if (nVertical == 1) {
            // Moving down runs from the bottom row up, so that each source row is read before it
            // is overwritten; moving up runs the other way for the same reason.
            for (int y = kVisB; y >= kVisT; --y)
                std::memcpy(&m_work[y * W + kVisL], &m_work[(y - 12) * W + kVisL], kVisW);
        } else {
            for (int y = kVisT; y <= kVisB; ++y)
                std::memcpy(&m_work[y * W + kVisL], &m_work[(y + 12) * W + kVisL], kVisW);
            // Rows 204 to 215 have moved into view and are refilled from rows 0 to 11.
            for (int y = kVisB + 1; y < H; ++y)
                std::memcpy(&m_work[y * W + kVisL], &m_work[(y - (kVisB + 1)) * W + kVisL], kVisW);
        }
        CopyVisibleToDisplay();
    }
}

void CTctDecode::ResolveArgb(uint32_t* pDest, uint32_t nAlpha) const
{
    if (!pDest)
        return;
    uint32_t pal[16];
    for (int i = 0; i < 16; ++i)
        pal[i] = m_argbPalette[i] | 0xFF000000u;
    // Alpha belongs to the colour index, not to a place: tile pixels that use the preset or border
    // colour turn translucent too. With alpha 128, 0xFF102030 becomes 0x80102030.
    if (nAlpha < 255) {
        const uint32_t a = nAlpha << 24;
        pal[m_nPresetColour & 0x0F] = (pal[m_nPresetColour & 0x0F] & 0x00FFFFFFu) | a;
        pal[m_nBorderColour & 0x0F] = (pal[m_nBorderColour & 0x0F] & 0x00FFFFFFu) | a;
    }
    for (int i = 0; i < kPlaneBytes; ++i)
        pDest[i] = pal[m_pDisplay[i] & 0x0F];
}

int CTctDecode::CopyToArgb(uint32_t* pDest, uint32_t nAlpha) const
{
    // The count grows in Decode and is cleared by the caller, so 0 tells that nothing was played
    // since then.
    if (!pDest || m_nPlayedCount.load(std::memory_order_relaxed) == 0)
        return 0;
    ResolveArgb(pDest, nAlpha);
    return kArgbBytes;
}

int CTctDecode::DrawToTexture(QImage* pTexture, bool bTransparent) const
{
    if (!pTexture || pTexture->isNull() || pTexture->width() < W || pTexture->height() < H || pTexture->depth() != 32)
        return 0;
    uint32_t pal[16];
    for (int i = 0; i < 16; ++i)
        pal[i] = m_argbPalette[i] | 0xFF000000u;
    if (bTransparent) {
        pal[m_nPresetColour & 0x0F] &= 0x00FFFFFFu;
        pal[m_nBorderColour & 0x0F] &= 0x00FFFFFFu;
    }
    for (int y = 0; y < H; ++y) {
        // Each row is fetched separately because the image may be wider than 300 pixels; what lies
        // beyond 300 x 216 stays untouched.
        auto* pLine = reinterpret_cast<uint32_t*>(pTexture->scanLine(y));
        const uint8_t* pSrc = m_pDisplay + y * W;
        for (int x = 0; x < W; ++x)
            pLine[x] = pal[pSrc[x] & 0x0F];
    }
    return 1;
}
