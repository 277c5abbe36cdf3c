#pragma once
// The title tree of a DVD-Video title set, read from its navigation (".IFO") files: titles, angles,
// chapters and cells, each chapter with its playing time and size in 2048-byte sectors.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

#include "platform/WinTypes.h"

constexpr DWORD kDvdSectorBytes = 2048;
// What the title tree of one title set is built up to: a disc holds at most 99 titles and 9 angles;
// the chapter and cell caps stand well above any real disc. More is cut with a log line.
constexpr size_t kMaxDvdTitles = 99;
constexpr DWORD kMaxDvdAngles = 9;
constexpr size_t kMaxDvdChapters = 10000;
constexpr size_t kMaxDvdCells = 65535;

// Hours, minutes, seconds (BCD) and frames (frame-rate code in bits 7-6) to seconds.
double DvdBcdTimeToSeconds(const BYTE time[4]);

class CCell {
public:
    virtual ~CCell() = default;

    BYTE m_bPresent = 1;
    DWORD m_nIndex = 0;
    WORD m_nSourceIndex = 0;
    WORD m_nVobId = 0;
    WORD m_nCellId = 0;
    BYTE m_nCategory = 0;
    BYTE m_nAngleMark = 0;
    DWORD m_nFirstSector = 0;
    DWORD m_nLastSector = 0;
    double m_dSeconds = 0.0;
    DWORD m_nSectors = 0;
};

class CChapter {
public:
    virtual ~CChapter() = default;
    CCell* AddCell();
    void UpdateStatistics();

    DWORD m_nIndex = 0;
    DWORD m_nCellCount = 0;
    double m_dSeconds = 0.0;
    DWORD m_nSectors = 0;
    DWORD m_nLowestSector = 0xFFFFFFFFu;
    DWORD m_nHighestSector = 0;
    std::vector<std::unique_ptr<CCell>> m_cells;
};

class CAngle {
public:
    virtual ~CAngle() = default;
    CChapter* AddChapter();
    void UpdateStatistics();

    DWORD m_nTitle = 0;
    DWORD m_nIndex = 0;
    std::vector<std::unique_ptr<CChapter>> m_chapters;
};

class CTitle {
public:
    virtual ~CTitle() = default;
    CAngle* AddAngle();

    DWORD m_nTitle = 0;
    std::vector<std::unique_ptr<CAngle>> m_angles;
};

class CVideo {
public:
    virtual ~CVideo() = default;
    CTitle* AddTitle();

    std::vector<std::unique_ptr<CTitle>> m_titles;
};

// One program chain while a title set is read.
class CUnit {
public:
    virtual ~CUnit() = default;
    CCell* AddCell();

    DWORD m_nPrograms = 0;
    QByteArray m_programMap;  // 1-based entry cell number of each program
    std::vector<std::unique_ptr<CCell>> m_cells;
    DWORD m_nIndex = 0;
    DWORD m_nAngles = 1;
};

// Scratch store of one title-set read.
class CUnitManager {
public:
    virtual ~CUnitManager() = default;
    CUnit* AddUnit();
    CCell* AddAddressCell();

    std::vector<std::unique_ptr<CUnit>> m_units;
    std::vector<std::unique_ptr<CCell>> m_addressCells;
};

class CMovie {
public:
    virtual ~CMovie() = default;
    // Reads "vts_%02d_0.ifo" of the folder and builds the title tree.
    void Read(const QString& strVideoFolder, int nTitleSet);
    // Builds the titles from the program chains and the cell address table, within the caps above.
    void BuildTitles(const CUnitManager& units);

    WORD m_nTitleSet = 0;
    DWORD m_nIfoLength = 0;
    CVideo m_video;
};

// Reader of one IFO file.
class CIFO {
public:
    enum Slot {
        MAT,
        PTT_SRPT,
        PGCI,
        MENU_PGCI,
        TMAPTI,
        MENU_CELL_ADDR,
        MENU_VOBU_ADDR_MAP,
        TITLE_CELL_ADDR,
        TITLE_VOBU_ADDR_MAP,
        kSlotCount
    };
    enum Kind : BYTE { kNeither = 0, kVideoManager = 1, kTitleSet = 2 };
    enum ReadResult { kRead = 0, kAbsent = 1, kNoMemory = 2, kShortRead = 4 };

    virtual ~CIFO() = default;

    // Reads one IFO file into the movie; program chains and cells go to pUnits when given.
    void Read(const QString& strPath, CMovie* pMovie, CUnitManager* pUnits = nullptr);
    int ReadTable(DWORD nSector, Slot slot);

    // The table as read; its size may be below the buffer's (the rest is zero-filled).
    const QByteArray& Table(Slot slot) const { return m_tables[slot]; }
    DWORD TableSize(Slot slot) const { return m_sizes[slot]; }
    BYTE Kind() const { return m_nKind; }

private:
    void ParseProgramChains(CUnitManager& units) const;
    void ParseCellAddresses(CUnitManager& units) const;

    QFile m_file;
    QByteArray m_tables[kSlotCount];
    DWORD m_sizes[kSlotCount] = {};
    BYTE m_nKind = kNeither;
};

// Case-insensitive lookup of a file in a folder, as disc file systems and copied folders vary in case.
// Returns the full path of the first match of a wildcard pattern, or an empty string.
QString FindFileNoCase(const QString& strFolder, const QString& strPattern);
