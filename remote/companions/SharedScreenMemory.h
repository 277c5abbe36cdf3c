#pragma once
// The 48 MiB block that mirrors the karaoke screen for the touch-screen list program: five slots, each
// with a header whose change counter tells the reader that new content is there. Writers put the
// payload first, then the byte count and tag, then bump the counter and set the state; there is no lock.
//
// The block is a POSIX shared-memory object of mode 0600 whose name carries the user id, so only the
// user's own programs can open it, and an object of another owner is refused.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class SharedScreenMemory {
public:
    static constexpr std::size_t kBlockSize = 50331648;  // 48 MiB
    static constexpr std::size_t kSlotCount = 5;
    static constexpr std::size_t kHeaderSize = 64;
    static constexpr std::size_t kOverlayHeaderSize = 260;
    static constexpr std::size_t kOverlayPixelOffset = kHeaderSize + kOverlayHeaderSize;  // 324
    static constexpr const char* kszSuffix = "{BCBBB450-A82E-4b4c-9EAB-1404777AA456}";
    static constexpr const char* kszPrefix = "Tapboard";

    // Header field offsets within a slot.
    static constexpr std::size_t kOffCounter = 4, kOffState = 8, kOffFormat = 12, kOffSourceKind = 52,
                                 kOffByteCount = 56, kOffTag = 60, kOffPayload = 64;

    SharedScreenMemory();
    ~SharedScreenMemory();
    SharedScreenMemory(const SharedScreenMemory&) = delete;
    SharedScreenMemory& operator=(const SharedScreenMemory&) = delete;

    QString m_strSuffix;
    // A reader that waits for the player's block asks again and again: a missing block is then
    // not worth a log line each time.
    bool m_bQuietWhenMissing = false;

    // The prefix of this run's block: "Tapboard", with a tag of the data root when KT420_HOME moves
    // it (runs in roots of their own, as tests are, keep blocks of their own).
    static QString RunPrefix();

    // The shared-memory object's name for a prefix and suffix ("/<prefix>-<suffix>.<uid>").
    static QString MappingName(const QString& strPrefix, const QString& strSuffix);

    // Creates (or opens, when it exists) the mapping and maps all of it; false when it cannot be had.
    // bReadOnly opens an existing block for reading only (the touch list's side).
    bool Open(const QString& strPrefix, bool bReadOnly = false);
    void Close();
    // Removes the name (a reader's open mapping stays valid); the frame does it when it is destroyed.
    static bool Unlink(const QString& strPrefix, const QString& strSuffix);
    bool IsOpen() const { return m_pBase != nullptr; }

    // Zeroes offsets 0 to 64 of every slot header.
    void ClearSlots();
    // What the frame's constructor does after Open: clear, state -1 and counter incremented in every slot.
    void InitSlots();
    // The 40-byte picture header and the source kind of slot 0; zeroes 56, 60 and the byte at 64.
    void SetVideoFormat(const void* pBitmapInfoHeader, uint32_t nSourceKind);

    std::size_t SlotOffset(int nSlot) const;
    std::size_t SlotSize(int nSlot) const;
    // The room a payload has in the slot (slot size less the 64-byte header).
    std::size_t PayloadCapacity(int nSlot) const { return SlotSize(nSlot) - kHeaderSize; }

    // Writes a raw payload (slots 0 and 3): payload, byte count, tag, counter, state. False (and nothing
    // written) when the slot is out of range, the block is missing or the payload does not fit.
    bool WriteSlot(int nSlot, const void* pData, std::size_t nBytes, int32_t nTag, int32_t nState);
    // Sets the state alone (the content stays).
    bool SetSlotState(int nSlot, int32_t nState);
    // Sets the state and bumps the change counter, so that the reader looks again (an overlay ended).
    bool MarkSlot(int nSlot, int32_t nState);

    // Publishes overlay i (0 to 3) into slot i + 1: the 260-byte picture header (format, type, usage,
    // pool, multisample type and quality, width, height; pitch; the index) and pitch x height bytes of
    // pixels at 324. False when it would not fit in the slot (nothing is written then).
    struct SurfaceDesc {
        uint32_t nFormat = 21;  // 32-bit ARGB
        uint32_t nType = 3;     // texture
        uint32_t nUsage = 0;
        uint32_t nPool = 1;  // managed
        uint32_t nMultiSampleType = 0;
        uint32_t nMultiSampleQuality = 0;
        uint32_t nWidth = 0;
        uint32_t nHeight = 0;
    };
    bool PublishOverlay(int nOverlay, const SurfaceDesc& desc, int32_t nPitch, const void* pPixels);

    // Reading (the touch list, tests).
    uint32_t ReadU32(int nSlot, std::size_t nOffset) const;
    int32_t ReadI32(int nSlot, std::size_t nOffset) const { return static_cast<int32_t>(ReadU32(nSlot, nOffset)); }
    QByteArray ReadBytes(int nSlot, std::size_t nOffset, std::size_t nBytes) const;
    uint8_t* SlotPointer(int nSlot) const;

private:
    void WriteU32(int nSlot, std::size_t nOffset, uint32_t v);
    void BumpCounter(int nSlot);

    int m_fd = -1;
    uint8_t* m_pBase = nullptr;
    bool m_bReadOnly = false;
    uint8_t* m_pSlots[kSlotCount] = {};
};
