#pragma once
// Splits one Standard MIDI File track chunk into its events (delta times summed, running status
// resolved). Both the song reader and the song-information reader walk these.
#include <QByteArray>

#include <vector>

#include "platform/WinTypes.h"

struct SmfEvent {
    int nTick = 0;
    BYTE byStatus = 0;  // channel status, 0xF0/0xF7 system exclusive, 0xFF meta, other system status
    BYTE byData1 = 0;   // raw bytes as in the file (the reader masks them before use)
    BYTE byData2 = 0;
    BYTE byMetaType = 0;
    QByteArray data;  // meta data or system-exclusive bytes after the length
};

struct SmfTrackResult {
    std::vector<SmfEvent> events;
    int nEndTick = 0;                 // the tick of the last event read
    bool bDataWithoutStatus = false;  // stopped at a data byte that had no status before it
    bool bTruncated = false;          // the chunk ended inside an event
    bool bTickOverflow = false;       // stopped at a tick the track format cannot hold
};

// Reads events until end of track (0xFF 0x2F, kept as the last event), a data byte without status,
// the end of the data or a tick above 16,777,215.
SmfTrackResult ParseSmfTrack(const BYTE* p, int nLength);

// Big-endian helpers over a bounded buffer.
inline int SmfRead16(const BYTE* p)
{
    return (p[0] << 8) | p[1];
}
inline std::uint32_t SmfRead32(const BYTE* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
