#pragma once
// The CD+G graphics of one song. Every source is first converted into 16-byte records stamped with
// their time index (CdgRecord.h); while the song plays, Decode(t) executes the records that are due
// into two 300 x 216 colour-index planes and the picture is copied out as 32-bit ARGB.
//
// Threads: Decode and CopyToArgb run on the playback timer thread, AppendPackets, DrawToTexture,
// loading, Reset and Rewind on the UI thread. There is no lock: the write position moves only after
// the appended records are in place, and Decode re-reads the positions on every step.
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "screen/cdg/CdgRecord.h"
#include "screen/overlays/Dib.h"

class QImage;

class CTctDecode {
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 216;
    static constexpr int kPlaneBytes = kWidth * kHeight;
    static constexpr int kArgbBytes = kPlaneBytes * 4;
    // The visible area; the rest of the frame is the border.
    static constexpr int kVisibleLeft = 6, kVisibleRight = 293, kVisibleTop = 12, kVisibleBottom = 203;

    enum State : uint32_t { kIdle = 0, kPlaying = 1, kWaiting = 2, kFinished = 3 };

    CTctDecode();
    virtual ~CTctDecode();
    CTctDecode(const CTctDecode&) = delete;
    CTctDecode& operator=(const CTctDecode&) = delete;

    void Reset();
    bool LoadFile(const QString& strPath);
    bool LoadMemory(const uint8_t* pBytes, size_t nLength);
    // Prepares an empty record buffer for subcode that arrives while a disc plays.
    bool BeginStreaming(uint32_t nSongSectors);
    // A block of raw subcode: i32 first sector, i32 byte count N, then N bytes, 96 a sector.
    // nBlockBytes is the size of the whole block; a count that does not fit it is refused.
    int AppendPackets(const uint8_t* pBlock, size_t nBlockBytes);
    void Rewind();
    // Executes every record whose time index is <= t (1/75 s); returns the records played since
    // the caller last cleared the count.
    uint32_t Decode(uint32_t t);
    void ClearPlayedCount() { m_nPlayedCount.store(0, std::memory_order_relaxed); }

    // Writes the display plane into a 32-bit ARGB image of at least 300 x 216; 0 without one.
    int DrawToTexture(QImage* pTexture, bool bTransparent) const;
    // 64800 ARGB values, 300 a row; 0 without a destination or when nothing was played.
    int CopyToArgb(uint32_t* pDest, uint32_t nAlpha) const;
    // The same picture regardless of the played count (tools and tests).
    void ResolveArgb(uint32_t* pDest, uint32_t nAlpha) const;

    // The time index of a play position in 1/100 s with the user's sync offset in blocks.
    static uint32_t TimeIndexOf(int64_t nPosition100ths, int nSyncOffset);

    uint32_t State() const { return m_nState.load(std::memory_order_acquire); }
    bool IsStreaming() const { return m_bStreaming; }
    uint32_t RecordCount() const { return m_nWritePos.load(std::memory_order_acquire) / kCdgRecordBytes; }
    uint32_t ReadPos() const { return m_nReadPos.load(std::memory_order_acquire); }
    const CdgRecord* Records() const { return reinterpret_cast<const CdgRecord*>(m_pRecords.get()); }
    const uint8_t* DisplayPlane() const { return m_pDisplay; }
    const uint8_t* WorkPlane() const { return m_work.data(); }
    const uint32_t* ArgbPalette() const { return m_argbPalette; }
    const RGBQUAD* Palette() const { return m_palette; }
    uint8_t PresetColour() const { return m_nPresetColour; }
    uint8_t BorderColour() const { return m_nBorderColour; }
    // Its header sizes the screen's texture. Its colour table changes on the timer thread, so other
    // threads draw the picture through DrawToTexture, not through this bitmap's image.
    const CDib& FrameBitmap() const { return m_frameBitmap; }

    // Converts one 96-byte subcode block into 0..4 records at pOut; returns how many.
    static int ConvertBlock(const uint8_t* pBlock, uint32_t nTimeIndex, CdgRecord* pOut);

private:
    bool ConvertStream(size_t nLength);
    void Execute(const uint8_t* pRecord, bool bNextIsPreset);
    void MemoryPreset(uint8_t nColour, int nRepeat, bool bBandOnly);
    void BorderPreset(uint8_t nColour);
    void LoadColours(const uint8_t* pParams, int nFirst);
    void Tile(const uint8_t* pParams, bool bXor);
    void Scroll(const uint8_t* pParams);
    void CopyVisibleToDisplay();
    inline void Put(int x, int y, uint8_t nColour);

    uint8_t m_nPresetColour = 0;
    uint8_t m_nBorderColour = 0;
    bool m_bPaletteDirty = false;
    CDib m_frameBitmap;
    uint8_t* m_pDisplay = nullptr;  // the frame bitmap's bits, or m_fallbackDisplay
    std::vector<uint8_t> m_fallbackDisplay;
    std::vector<uint8_t> m_work;
    RGBQUAD m_palette[16]{};
    uint32_t m_argbPalette[16]{};
    std::atomic<uint32_t> m_nPlayedCount{0};
    std::atomic<uint32_t> m_nState{kIdle};
    bool m_bStreaming = false;
    std::atomic<uint32_t> m_nReadPos{0};
    std::atomic<uint32_t> m_nWritePos{0};
    uint32_t m_nCapacity = 0;
    std::unique_ptr<uint8_t[]> m_pRecords;
};
