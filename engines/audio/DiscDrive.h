#pragma once
// What the audio-CD source needs of the optical drive object: the disc code's drive implements it
// (SCSI pass-through on /dev/sr*). The drive serialises its own commands.
#include <QString>

#include "platform/WinTypes.h"

class IDiscDrive {
public:
    virtual ~IDiscDrive() = default;
    // True when the drive returns the 96-byte subcode channel with raw sectors.
    virtual bool CanReadRawSubcode() = 0;
    // "track|first sector|sector count" of the disc's track named like the file name; empty when none.
    virtual QString GetTrackText(const QString& strFileName) = 0;
    // Readies the drive for the track (0-based index).
    virtual void PrepareTrack(int nTrackIndex) = 0;
    // Reads up to 16 raw sectors of nBytesPerSector (2352, or 2448 with subcode); non-zero on failure.
    virtual int ReadRawSectors(LONG nFirstSector, int nCount, int nBytesPerSector, BYTE* pBuffer) = 0;
};
