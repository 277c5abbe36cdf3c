#pragma once
// The PCM of an audio-CD track for a rip job, read through the frame's drive object.
#include <memory>
#include <vector>

#include "browser/list/EncodeJob.h"

class CDiscWriter;
class CRsDecode;

// One audio-CD track read raw (2352 bytes a sector) through the drive object, for a rip job's thread.
// With bSubcode the sectors come with their 96 bytes of R-W subcode, corrected into the track's
// CD+G packs as they are read.
class CDiscTrackPcm : public CJobPcmSource {
public:
    static constexpr int kSectorBytes = 2352;
    static constexpr int kRawSectorBytes = 2448;
    static constexpr int kSubcodeBytes = 96;
    static constexpr int kBatchSectors = 75;
    CDiscTrackPcm(CDiscWriter& writer, int nDrive, int32_t nFirst, int32_t nSectors, bool bSubcode = false);
    ~CDiscTrackPcm() override;
    int64_t TotalBytes() const override { return static_cast<int64_t>(m_nSectors) * kSectorBytes; }
    DWORD Read(BYTE* pBuffer, DWORD nBytes) override;
    QByteArray Graphics() const override { return m_graphics; }
    // Sectors that failed twice and were handed on as silence.
    int FailedSectors() const { return m_nFailed; }

private:
    // The batch just read into m_raw: its audio into m_batch, its subcode through the decoder.
    void SplitSubcode(int nSectors);

    CDiscWriter& m_writer;
    int m_nDrive;
    int32_t m_nFirst;
    int32_t m_nSectors;
    int32_t m_nNext = 0;  // sectors read so far
    std::vector<BYTE> m_batch;
    size_t m_nBatchAt = 0;  // bytes of m_batch handed out
    int m_nFailed = 0;
    std::unique_ptr<CRsDecode> m_pRsDecode;  // only while subcode is read
    std::vector<BYTE> m_raw;
    QByteArray m_graphics;
};
