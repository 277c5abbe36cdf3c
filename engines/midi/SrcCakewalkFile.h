#pragma once
// The song reader of Cakewalk work files (".wrk"). Their event data is already the track stream
// layout, so stream chunks are copied into their tracks; the other chunks fill the clock.
#include <QByteArray>

#include "engines/midi/AudioFile.h"

// The chunks of a work file, each checked against the file's end.
struct WrkChunk {
    int nType = 0;
    const BYTE* p = nullptr;
    int nLength = 0;
};

// Splits the file into chunks after its header; false when it is no work file. A chunk that runs
// past the end of the file ends the list (bCut says so).
bool SplitWrkChunks(const QByteArray& data, std::vector<WrkChunk>& chunks, bool* pbCut = nullptr);

// Reads a track record chunk (type 1 old layout, 36 new layout); false when it is cut short.
bool ReadWrkTrackRecord(const WrkChunk& c, int& nNumber, tagTrackInfo& info);

class CSrcCakewalkFile : public CAudioFile {
public:
    CSrcCakewalkFile() = default;
    ~CSrcCakewalkFile() override = default;

    int Open(const QString& strPath) override;
    int Load() override;

    int m_nChunkPos = 0;
    int m_nFilePPQ = 0;
    int m_nFileEndTick = 0;

private:
    CAudioTrack* TrackOfNumber(int nNumber) const;
    void ReadTrack(const WrkChunk& c);
    void AppendStream(int nNumber, const BYTE* p, int n, bool bOldLayout);

    QByteArray m_data;
};
