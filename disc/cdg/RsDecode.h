#pragma once
// Raw R-W subcode of an audio CD to corrected CD+G packs. Packs are kept in a ring; each one is
// de-interleaved (symbol j comes from the pack j mod 8 later), its symbol swaps undone, and it is
// corrected with the two Reed-Solomon codes of the compact-disc subcode over GF(64) (x^6 + x + 1):
// P, RS(24,20) over the whole pack, and Q, RS(4,2) over its first four symbols.
//
// A pack that cannot be corrected is delivered exactly as received (masked to six bits), never
// half corrected, and is counted; a P correction is kept only when the result also passes Q.
// No allocation, no locks: one reading thread uses one decoder.
#include <cstdint>

class CRsDecode {
public:
    static constexpr int kRingBytes = 18432;  // 768 packs, the subcode of 192 sectors
    static constexpr int kPackBytes = 24;
    static constexpr int kSectorSubcodeBytes = 96;

    // What became of the last pack decoded.
    enum PackStatus : int {
        kPackClean = 0,
        kPackCorrectedP = 1,        // P corrected it
        kPackHeaderCorrectedQ = 2,  // P could not; Q corrected command/instruction
        kPackHeaderCleanQ = 3,      // P could not; command/instruction pass Q, data may be wrong
        kPackFailed = 4,            // neither code could clear it
    };

    struct Stats {
        uint64_t nPacks = 0;
        uint64_t nClean = 0;
        uint64_t nCorrectedP = 0;
        uint64_t nCorrectedSymbols = 0;
        uint64_t nUncorrectableP = 0;  // P failed (the last three states above)
        uint64_t nCorrectedQ = 0;
        uint64_t nFailed = 0;
    };

    CRsDecode();
    virtual ~CRsDecode();

    void Reset();
    void PutSubcode(const uint8_t* pSubcode96);
    bool HasPacks() const;
    // Decodes while more than 8 packs are buffered; 24 bytes a pack to pOut (room for 18432).
    int DecodePacks(uint8_t* pOut);

    // Whole packs buffered and not yet delivered.
    int BufferedPacks() const;
    // The sector that the first pack of the next DecodePacks output belongs to, for a batch whose
    // first sector is nBatchFirstSector, asked before that batch's PutSubcode calls. Packs come out
    // two sectors behind the input once the ring is primed, so this labels them by their own sector.
    int32_t FirstOutputSector(int32_t nBatchFirstSector) const { return nBatchFirstSector - BufferedPacks() / 4; }

    PackStatus LastPackStatus() const { return m_nLastStatus; }
    const Stats& GetStats() const { return m_stats; }
    const uint8_t* DecodedPack() const { return m_decoded; }

    // The codec steps, open to tests. Syndromes are in log form (63 stands for zero).
    int DecodePack();
    int CheckSyndromes(const uint8_t* pSymbols, uint8_t* pSyndromes, int n, int k) const;
    // Corrects pSymbols in place only when the whole correction is consistent; the number of
    // symbols changed, or -1 with pSymbols untouched.
    int CorrectErrors(uint8_t* pSymbols, const uint8_t* pSyndromes, int n, int k) const;
    void MakeGaloisTables();

    uint8_t Antilog(int i) const { return m_antilog[i & 63]; }
    uint8_t Log(int x) const { return m_log[x & 63]; }

private:
    uint8_t Mul(uint8_t a, uint8_t b) const;
    uint8_t Div(uint8_t a, uint8_t b) const;
    uint8_t Pow(int e) const;

    uint8_t m_ring[kRingBytes];
    uint8_t m_decoded[kPackBytes];
    int32_t m_nReadPos = 0;
    int32_t m_nWritePos = 0;
    uint8_t m_antilog[64];
    uint8_t m_log[64];
    uint8_t m_poly[7];
    PackStatus m_nLastStatus = kPackClean;
    Stats m_stats;
};
