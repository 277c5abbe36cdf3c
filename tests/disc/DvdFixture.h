/*
 * Builds the tables of an IFO file in memory, with numbers stored high byte first. The program
 * chains and the cell addresses are made as separate tables, padded to whole sectors of 2048 bytes
 * and put behind a header sector that holds their sector numbers. WriteFile then stores the
 * result. The two sample functions belong together: their cells name the same sector ranges, and
 * the expected values in the tests follow from them.
 */
#pragma once
// Writes DVD-Video navigation files from their byte layouts, so readers can be tested on discs made
// to measure.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

#include "platform/WinTypes.h"

namespace dvdfixture {

// Time holds hours, minutes, seconds and frames as BCD digits, with the frame rate in the top two
// bits of the last byte. Both sectors belong to the cell, so 0 to 99 is 100 sectors.
struct PgcCell {
    BYTE nCategory = 0;
    BYTE time[4] = {0, 0, 0, 0};
    DWORD nFirst = 0;
    DWORD nLast = 0;
    WORD nVob = 0;
    BYTE nCellId = 0;
};

// An entry of programMap is the number of the program's first cell, counted from 1.
struct Pgc {
    std::vector<BYTE> programMap;
    std::vector<PgcCell> cells;
};

struct AddrCell {
    WORD nVob = 0;
    BYTE nCellId = 0;
    DWORD nFirst = 0;
    DWORD nLast = 0;
};

// Grows the array with zeros when the place lies past its end, so a table can be written without
// working out its size first. Bits above the lower 16 are dropped.
inline void Put16(QByteArray& b, int o, unsigned v)
{
    if (b.size() < o + 2)
        b.resize(o + 2, '\0');
    b[o] = static_cast<char>(v >> 8);
    b[o + 1] = static_cast<char>(v);
}

inline void Put32(QByteArray& b, int o, DWORD v)
{
    Put16(b, o, v >> 16);
    Put16(b, o + 2, v & 0xFFFF);
}

// Rounds up to whole sectors: 2049 bytes become 4096, and empty data still gives one sector of
// zeros.
inline QByteArray Sector(const QByteArray& data)
{
    QByteArray s = data;
    const int n = (static_cast<int>(s.size()) + 2047) / 2048 * 2048;
    s.resize(n > 0 ? n : 2048, '\0');
    return s;
}

inline QByteArray BuildPgci(const std::vector<Pgc>& pgcs)
{
    QByteArray t;
    Put16(t, 0, static_cast<unsigned>(pgcs.size()));
    // Chains start behind the 8-byte head and one 8-byte entry per chain, so with two chains the
    // first is at 24. Offsets count from the table's start.
    int nAt = 8 + 8 * static_cast<int>(pgcs.size());
    for (size_t n = 0; n < pgcs.size(); ++n) {
        const Pgc& p = pgcs[n];
        Put32(t, 8 + 8 * static_cast<int>(n) + 4, static_cast<DWORD>(nAt));
        QByteArray c(0xEC, '\0');
        c[2] = static_cast<char>(p.programMap.size());
        c[3] = static_cast<char>(p.cells.size());
        const int nMap = 0xEC;
        // The program map is padded to an even length: three programs take four bytes, which puts
        // the cell entries at 0xF0.
        const int nPlay = nMap + ((static_cast<int>(p.programMap.size()) + 1) & ~1);
        const int nPos = nPlay + 24 * static_cast<int>(p.cells.size());
        Put16(c, 0xE6, nMap);
        Put16(c, 0xE8, nPlay);
        Put16(c, 0xEA, nPos);
        c.resize(nPos + 4 * static_cast<int>(p.cells.size()), '\0');
        for (size_t i = 0; i < p.programMap.size(); ++i)
            c[nMap + static_cast<int>(i)] = static_cast<char>(p.programMap[i]);
        for (size_t k = 0; k < p.cells.size(); ++k) {
            const PgcCell& cell = p.cells[k];
            const int e = nPlay + 24 * static_cast<int>(k);
            c[e] = static_cast<char>(cell.nCategory);
            for (int i = 0; i < 4; ++i)
                c[e + 4 + i] = static_cast<char>(cell.time[i]);
            Put32(c, e + 8, cell.nFirst);
            Put32(c, e + 20, cell.nLast);
            const int q = nPos + 4 * static_cast<int>(k);
            Put16(c, q, cell.nVob);
            c[q + 3] = static_cast<char>(cell.nCellId);
        }
        // Keeps room for the entries still to come. With two chains the table is only 16 bytes
        // long here in the first round, and appending at once would put the chain where the second
        // entry belongs.
        t.resize(nAt, '\0');
        t.append(c);
        nAt = static_cast<int>(t.size());
    }
    // The end address is the offset of the last byte, hence one less than the size.
    Put32(t, 4, static_cast<DWORD>(t.size() - 1));
    return t;
}

inline QByteArray BuildCellAddr(const std::vector<AddrCell>& cells)
{
    QByteArray t;
    Put16(t, 0, static_cast<unsigned>(cells.size()));
    Put32(t, 4, 7 + 12 * static_cast<DWORD>(cells.size()));
    for (size_t n = 0; n < cells.size(); ++n) {
        const int e = 8 + 12 * static_cast<int>(n);
        Put16(t, e, cells[n].nVob);
        // Put16 has made the array only e + 2 bytes long, so the entry gets its full 12 bytes
        // before byte e + 2 is set.
        t.resize(e + 12, '\0');
        t[e + 2] = static_cast<char>(cells[n].nCellId);
        Put32(t, e + 4, cells[n].nFirst);
        Put32(t, e + 8, cells[n].nLast);
    }
    return t;
}

// A title-set IFO around a program-chain table as given.
inline QByteArray BuildVtsIfoWithPgci(const QByteArray& pgciTable, const std::vector<AddrCell>& cells,
                                      DWORD nPgciSector = 1)
{
    QByteArray mat("DVDVIDEO-VTS");
    mat.resize(2048, '\0');
    const QByteArray pgci = Sector(pgciTable);
    // Sector 0 goes into the header as given and marks the chains as absent. Their data still
    // takes up space from sector 1, so the cell table's sector is counted from there.
    const DWORD nCellSector = (nPgciSector == 0 ? 1 : nPgciSector) + static_cast<DWORD>(pgci.size() / 2048);
    Put32(mat, 0xCC, nPgciSector);
    Put32(mat, 0xE0, nCellSector);
    QByteArray file = mat;
    file.append(pgci);
    file.append(Sector(BuildCellAddr(cells)));
    return file;
}

// A title-set IFO: MAT in sector 0, the program chains at nPgciSector, the cell addresses after them.
inline QByteArray BuildVtsIfo(const std::vector<Pgc>& pgcs, const std::vector<AddrCell>& cells, DWORD nPgciSector = 1)
{
    return BuildVtsIfoWithPgci(BuildPgci(pgcs), cells, nPgciSector);
}

// A program-chain table of nEntries entries that all name the one chain: a few kilobytes that name
// far more titles and chapters than a disc holds.
inline QByteArray BuildRepeatedPgci(const Pgc& pgc, int nEntries)
{
    // The 16 bytes cut off are the 8-byte head and the single entry. The offsets inside a chain
    // count from the chain's own start, so it can be moved.
    const QByteArray chain = BuildPgci({pgc}).mid(16);  // after its own one-entry table
    QByteArray t;
    Put16(t, 0, static_cast<unsigned>(nEntries));
    const int nAt = 8 + 8 * nEntries;
    for (int n = 0; n < nEntries; ++n)
        Put32(t, 8 + 8 * n + 4, static_cast<DWORD>(nAt));
    t.resize(nAt, '\0');
    t.append(chain);
    Put32(t, 4, static_cast<DWORD>(t.size() - 1));
    return t;
}

inline QByteArray BuildVmgIfo(BYTE nRegion, BYTE nSide, WORD nVolumes, WORD nVolume, WORD nTitleSets)
{
    QByteArray mat("DVDVIDEO-VMG");
    mat.resize(2048, '\0');
    mat[0x23] = static_cast<char>(nRegion);
    Put16(mat, 0x26, nVolumes);
    Put16(mat, 0x28, nVolume);
    mat[0x2A] = static_cast<char>(nSide);
    Put16(mat, 0x3E, nTitleSets);
    return mat;
}

inline bool WriteFile(const QString& strPath, const QByteArray& bytes)
{
    // Truncating matters when a test writes the same path again: a shorter file would otherwise
    // keep the tail of the longer one.
    QFile f(strPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The title set of the tests: a chain of three programs over four cells, and a chain with one
// two-angle block.
inline std::vector<Pgc> SamplePgcs()
{
    Pgc a;
    // The programs start at cells 1, 2 and 4, so the second one covers cells 2 and 3.
    a.programMap = {1, 2, 4};
    a.cells = {
        {0x00, {0x00, 0x01, 0x00, 0x40 | 0x12}, 0, 99, 1, 1},     // 1:00 and 12 frames at 25 fps
        {0x00, {0x00, 0x00, 0x30, 0xC0 | 0x15}, 100, 199, 1, 2},  // 0:30 and 15 frames at 29.97 fps
        {0x00, {0x00, 0x00, 0x05, 0x40}, 200, 200, 0, 0},         // numbered on: VOB 2, cell 3
        {0x00, {0x00, 0x02, 0x00, 0x40}, 300, 399, 2, 1},
    };
    Pgc b;
    b.programMap = {1};
    // The first cell comes before the angle block. Category 0x40 opens the block and 0xC0 closes
    // it, so the last two cells are alternatives for the same stretch.
    b.cells = {
        {0x00, {0x00, 0x00, 0x10, 0x40}, 400, 499, 1, 5},
        {0x40, {0x00, 0x00, 0x20, 0x40}, 500, 599, 1, 6},
        {0xC0, {0x00, 0x00, 0x21, 0x40}, 600, 699, 1, 7},
    };
    return {a, b};
}

inline std::vector<AddrCell> SampleAddrCells()
{
    // The entries follow the order of the chain cells. The third one carries the ids 2 and 3 that
    // the sample chain leaves at zero.
    return {{1, 1, 0, 99},    {1, 2, 100, 199}, {2, 3, 200, 200}, {2, 1, 300, 399},
            {1, 5, 400, 499}, {1, 6, 500, 599}, {1, 7, 600, 699}};
}

}  // namespace dvdfixture
