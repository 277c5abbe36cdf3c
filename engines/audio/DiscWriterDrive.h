#pragma once
// The CD source's view of the program's optical-drive object: raw reads, the subcode capability, the
// track table and track preparation go to the drive object, which serialises them with its other users.
#include "disc/scsi/DiscWriter.h"
#include "engines/audio/DiscDrive.h"

class CDiscWriterDrive : public IDiscDrive {
public:
    explicit CDiscWriterDrive(CDiscWriter* pWriter) : m_pWriter(pWriter) {}

    bool CanReadRawSubcode() override { return m_pWriter && m_pWriter->CanReadSubcode(); }
    QString GetTrackText(const QString& strFileName) override
    {
        return m_pWriter ? m_pWriter->GetTrackInfoText(strFileName) : QString();
    }
    void PrepareTrack(int nTrackIndex) override
    {
        if (m_pWriter)
            m_pWriter->WriteByte(nTrackIndex);  // the source does not depend on its outcome
    }
    int ReadRawSectors(LONG nFirstSector, int nCount, int nBytesPerSector, BYTE* pBuffer) override
    {
        if (!m_pWriter || nCount <= 0 || nCount > 16)
            return 1;
        return m_pWriter->ReadBlock12(pBuffer, static_cast<uint32_t>(nCount),
                                      static_cast<uint32_t>(nCount) * static_cast<uint32_t>(nBytesPerSector),
                                      nFirstSector);
    }

private:
    CDiscWriter* m_pWriter;
};
