/*
 * Turns the IFO file of a DVD title set into a tree of titles, angles, chapters and cells.
 * CMovie::Read finds the file, and CIFO loads its tables into memory and parses them into a
 * CUnitManager, which holds the program chains and the cell address table. BuildTitles then joins
 * the two: chains give order, angles and playing times, while the address table gives the sectors.
 * Table numbers are big-endian and offsets come from the disc, so parsing goes through a
 * bounds-checking view. The scratch store dies with Read; the movie keeps its own copies of the
 * values.
 */
#include "disc/dvd/Ifo.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <unordered_map>

#include "shell/Log.h"

namespace {

// Reads of table fields stay inside the bytes the table holds; a field past its end reads as absent.
class TableView {
public:
    // Reads are bounded by the buffer; the table's own size only limits how many entries it declares.
    explicit TableView(const QByteArray& data)
        : m_p(reinterpret_cast<const BYTE*>(data.constData())), m_nSize(static_cast<DWORD>(data.size()))
    {
    }
    // Written as a subtraction because nOffset + nWidth could wrap in 32 bits: offset 0xFFFFFFFE
    // with width 4 would add up to 2 and pass.
    bool Has(DWORD nOffset, DWORD nWidth) const { return nOffset <= m_nSize && nWidth <= m_nSize - nOffset; }
    // Fields past the end read as 0, which every caller takes as "absent".
    BYTE U8(DWORD o) const { return Has(o, 1) ? m_p[o] : 0; }
    WORD U16(DWORD o) const { return Has(o, 2) ? static_cast<WORD>((m_p[o] << 8) | m_p[o + 1]) : 0; }
    DWORD U32(DWORD o) const
    {
        if (!Has(o, 4))
            return 0;
        // The casts come before the shifts, since a byte promotes to int and a top byte of 0x80 or
        // more would be shifted into the sign bit.
        return (static_cast<DWORD>(m_p[o]) << 24) | (static_cast<DWORD>(m_p[o + 1]) << 16) |
               (static_cast<DWORD>(m_p[o + 2]) << 8) | m_p[o + 3];
    }
    // Unchecked, unlike the readers above: prove the range with Has before reading through this
    // pointer.
    const BYTE* At(DWORD o) const { return m_p + o; }
    DWORD Size() const { return m_nSize; }

private:
    // Borrowed from the QByteArray, so the array must outlive the view and stay unmodified
    // meanwhile.
    const BYTE* m_p;
    DWORD m_nSize;
};

// Each half of the byte is one decimal digit: 0x59 gives 5 * 10 + 9 = 59.
int Bcd(BYTE b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

// The list owns the element and the caller gets a plain pointer. That pointer stays valid as the
// list grows, because only the unique_ptrs move, not the objects.
template <typename T>
T* Append(std::vector<std::unique_ptr<T>>& list)
{
    list.push_back(std::make_unique<T>());
    return list.back().get();
}

}  // namespace

// Example: the bytes 01 02 30 52 (hex) mean 1 h 2 min 30 s. 0x52 has rate code 1 (25 frames per
// second) and frame digits 1 and 2, so 12 / 25 = 0.48 is added and the result is 3750.48. Any rate
// code other than 1 counts as 30000/1001.
double DvdBcdTimeToSeconds(const BYTE time[4])
{
    const int nHours = Bcd(time[0]);
    const int nMinutes = Bcd(time[1]);
    const int nSeconds = Bcd(time[2]);
    const int nRateCode = time[3] >> 6;
    const int nFrames = ((time[3] >> 4) & 0x03) * 10 + (time[3] & 0x0F);
    const double dRate = nRateCode == 1 ? 25.0 : 30000.0 / 1001.0;
    return (nHours * 60.0 + nMinutes) * 60.0 + nSeconds + nFrames / dRate;
}

CCell* CChapter::AddCell()
{
    CCell* p = Append(m_cells);
    p->m_nIndex = static_cast<DWORD>(m_cells.size() - 1);
    return p;
}

// Totals start from zero on each call, so it can be repeated after cells or their m_bPresent flags
// change. BuildTitles does not call it; until it runs, a chapter holds its initial totals. With no
// present cell the lowest sector stays 0xFFFFFFFF and the highest 0.
void CChapter::UpdateStatistics()
{
    m_nCellCount = 0;
    m_dSeconds = 0.0;
    m_nSectors = 0;
    m_nLowestSector = 0xFFFFFFFFu;
    m_nHighestSector = 0;
    for (const auto& c : m_cells) {
        if (!c->m_bPresent)
            continue;
        ++m_nCellCount;
        m_dSeconds += c->m_dSeconds;
        m_nSectors += c->m_nSectors;
        m_nLowestSector = std::min(m_nLowestSector, c->m_nFirstSector);
        m_nHighestSector = std::max(m_nHighestSector, c->m_nLastSector);
    }
}

CChapter* CAngle::AddChapter()
{
    CChapter* p = Append(m_chapters);
    p->m_nIndex = static_cast<DWORD>(m_chapters.size() - 1);
    return p;
}

void CAngle::UpdateStatistics()
{
    for (auto& c : m_chapters)
        c->UpdateStatistics();
}

CAngle* CTitle::AddAngle()
{
    CAngle* p = Append(m_angles);
    // Copied at creation, so the title must have its number before angles are added; AddTitle sees
    // to that.
    p->m_nTitle = m_nTitle;
    p->m_nIndex = static_cast<DWORD>(m_angles.size() - 1);
    return p;
}

CTitle* CVideo::AddTitle()
{
    CTitle* p = Append(m_titles);
    // Taken after the append, so titles count from 1, while the m_nIndex of angles, chapters and
    // cells counts from 0.
    p->m_nTitle = static_cast<DWORD>(m_titles.size());
    return p;
}

CCell* CUnit::AddCell()
{
    CCell* p = Append(m_cells);
    p->m_nIndex = static_cast<DWORD>(m_cells.size() - 1);
    return p;
}

CUnit* CUnitManager::AddUnit()
{
    CUnit* p = Append(m_units);
    p->m_nIndex = static_cast<DWORD>(m_units.size() - 1);
    return p;
}

CCell* CUnitManager::AddAddressCell()
{
    CCell* p = Append(m_addressCells);
    p->m_nIndex = static_cast<DWORD>(m_addressCells.size() - 1);
    return p;
}

// Loads the table that starts at a sector of the open file. The first sector is read to learn the
// declared end address; a table that reaches further is read again in full. A smaller one stays in
// a one-sector buffer whose unread tail is zero.
int CIFO::ReadTable(DWORD nSector, Slot slot)
{
    const DWORD nOffset = nSector * kDvdSectorBytes;  // 32-bit on purpose: files past 4 GiB are not IFO files
    const qint64 nFileLength = m_file.size();
    const DWORD nLength32 = static_cast<DWORD>(nFileLength);
    // A sector pointer of 0 means the file has no such table; only MAT itself lies at offset 0.
    if (static_cast<qint64>(nOffset) >= nFileLength || nLength32 - nOffset == 0 || (nOffset == 0 && slot != MAT))
        return kAbsent;

    QByteArray head(kDvdSectorBytes, '\0');
    if (!m_file.seek(nOffset))
        return kAbsent;
    const qint64 nGot = m_file.read(head.data(), kDvdSectorBytes);
    const TableView v(head);
    DWORD nDeclared = kDvdSectorBytes;
    // This table has its end address in the first four bytes; the others read here have it at
    // offset 4, after the entry count. MAT is taken as one sector.
    if (slot == TITLE_VOBU_ADDR_MAP)
        nDeclared = v.U32(0);
    else if (slot != MAT)
        nDeclared = v.U32(4);
    // A declared end beyond the file is cut to the bytes left, so a damaged header cannot ask for
    // a huge buffer.
    const DWORD nSize = std::min<DWORD>(nDeclared, nLength32 - nOffset);

    qint64 nRead = std::max<qint64>(nGot, 0);
    // The end address is the offset of the table's last byte, so the buffer keeps one byte more than
    // the size; fields that end on that byte stay inside it.
    if (nSize >= kDvdSectorBytes) {
        // An end address of 4095 means 4096 bytes, hence the + 1, unless the file ends first.
        const qint64 nBuffer = std::min<qint64>(static_cast<qint64>(nSize) + 1, nFileLength - nOffset);
        QByteArray big;
        try {
            big = QByteArray(static_cast<qsizetype>(std::max<qint64>(nBuffer, nSize)), '\0');
        } catch (const std::bad_alloc&) {
            return kNoMemory;
        }
        // The header read moved the file position, so go back to the start of the table.
        m_file.seek(nOffset);
        nRead = std::max<qint64>(m_file.read(big.data(), nBuffer), 0);
        // The view v still points into the old buffer and must not be used from here on.
        head = big;
    }
    // Stored even when the read fell short, with zeros in the missing part; only kAbsent and
    // kNoMemory leave the slot untouched.
    m_tables[slot] = head;
    m_sizes[slot] = nSize;
    return nRead < static_cast<qint64>(nSize) ? kShortRead : kRead;
}

void CIFO::Read(const QString& strPath, CMovie* pMovie, CUnitManager* pUnits)
{
    m_file.setFileName(strPath);
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    if (ReadTable(0, MAT) != kRead) {
        m_file.close();
        return;
    }
    if (pMovie)
        pMovie->m_nIfoLength = static_cast<DWORD>(m_file.size());

    const QByteArray id = m_tables[MAT].left(12);
    if (id == "DVDVIDEO-VTS") {
        m_nKind = kTitleSet;
        const TableView mat(m_tables[MAT]);
        // The results are not checked here: a table that could not be loaded leaves its slot
        // empty, which is tested before parsing.
        ReadTable(mat.U32(0xCC), PGCI);
        ReadTable(mat.U32(0xE0), TITLE_CELL_ADDR);
    } else if (id == "DVDVIDEO-VMG") {
        m_nKind = kVideoManager;
    } else {
        m_nKind = kNeither;
    }
    // Parsing works on the tables in memory, so the file can be closed first.
    m_file.close();

    if (m_nKind == kTitleSet && pUnits) {
        if (!m_tables[PGCI].isEmpty())
            ParseProgramChains(*pUnits);
        if (!m_tables[TITLE_CELL_ADDR].isEmpty())
            ParseCellAddresses(*pUnits);
    }
}

void CIFO::ParseProgramChains(CUnitManager& units) const
{
    const TableView t(m_tables[PGCI]);
    if (!t.Has(0, 8))
        return;
    const WORD nChains = t.U16(0);
    if (nChains > kMaxDvdTitles)
        PrintMessage("CIFO : %u program chains, only the first %zu are read\n", static_cast<unsigned>(nChains),
                     kMaxDvdTitles);
    for (DWORD n = 0; n < std::min<DWORD>(nChains, kMaxDvdTitles); ++n) {
        // An 8-byte header is followed by 8-byte entries, each with the chain's offset from the
        // table start in its last four bytes.
        const DWORD nEntry = 8 + 8 * n;
        if (!t.Has(nEntry, 8))
            break;
        // A chain that does not fit stays as an empty unit, so later titles keep their numbers.
        CUnit* pUnit = units.AddUnit();
        const DWORD nChain = t.U32(nEntry + 4);
        // The fixed part of a chain runs to 0xEB, including the three 16-bit offsets read below,
        // which count from the chain's own start.
        if (!t.Has(nChain, 0xEC))
            continue;
        DWORD nPrograms = t.U8(nChain + 2);
        DWORD nCells = t.U8(nChain + 3);
        const DWORD nMap = nChain + t.U16(nChain + 0xE6);
        const DWORD nPlayback = nChain + t.U16(nChain + 0xE8);
        const DWORD nPosition = nChain + t.U16(nChain + 0xEA);

        // Drops programs from the end until the map fits, so m_nPrograms always equals the length
        // of m_programMap and BuildTitles can index it freely.
        while (nPrograms > 0 && !t.Has(nMap, nPrograms))
            --nPrograms;
        pUnit->m_nPrograms = nPrograms;
        pUnit->m_programMap = QByteArray(reinterpret_cast<const char*>(t.At(nMap)), static_cast<qsizetype>(nPrograms));

        WORD nVob = 0;
        WORD nCellId = 0;
        for (DWORD k = 0; k < nCells; ++k) {
            const DWORD nPos = nPosition + 4 * k;
            const DWORD nPlay = nPlayback + 24 * k;
            if (!t.Has(nPos, 4) || !t.Has(nPlay, 24))
                break;
            const WORD nEntryVob = t.U16(nPos);
            const BYTE nEntryCell = t.U8(nPos + 3);
            // An id of 0 continues from the previous cell: after VOB 3 it becomes 4. The cell id
            // below works the same way.
            nVob = nEntryVob ? nEntryVob : static_cast<WORD>(nVob + 1);
            nCellId = nEntryCell ? nEntryCell : static_cast<WORD>(nCellId + 1);
            CCell* pCell = pUnit->AddCell();
            pCell->m_nVobId = nVob;
            pCell->m_nCellId = nCellId;
            pCell->m_nCategory = t.U8(nPlay);
            pCell->m_dSeconds = DvdBcdTimeToSeconds(t.At(nPlay + 4));
            pCell->m_nFirstSector = t.U32(nPlay + 8);
            pCell->m_nLastSector = t.U32(nPlay + 20);
            pCell->m_nSectors = pCell->m_nLastSector > pCell->m_nFirstSector
                                    ? pCell->m_nLastSector - pCell->m_nFirstSector + 1
                                    : 0;
        }

        // Angle blocks: cells of a block are numbered per angle, the rest carry 0x11.
        BYTE a = 0;
        // The top two category bits say where a cell stands in an angle block: 0 outside, 1 first,
        // 2 middle, 3 last. Categories 1, 2, 3 give the marks 0xF1, 0xF2, 0xF3; the last cell sets
        // a to 3 * 16 = 0x30 and the marks become 0x31, 0x32, 0x33, angle count high and angle
        // number low.
        size_t nBlockStart = 0;
        for (size_t i = 0; i < pUnit->m_cells.size(); ++i) {
            CCell& c = *pUnit->m_cells[i];
            switch (c.m_nCategory >> 6) {
            case 0:
                c.m_nAngleMark = 0x11;
                nBlockStart = i;
                break;
            case 1:
                c.m_nAngleMark = 0xF1;
                a = 1;
                nBlockStart = i;
                break;
            case 2:
                c.m_nAngleMark = static_cast<BYTE>(0xF0 | static_cast<BYTE>(a + 1));
                a = static_cast<BYTE>(a + 1);
                break;
            default:
                c.m_nAngleMark = static_cast<BYTE>(0xF0 | static_cast<BYTE>(a + 1));
                a = static_cast<BYTE>((a + 1) * 16);
                for (size_t j = nBlockStart; j <= i; ++j) {
                    CCell& b = *pUnit->m_cells[j];
                    // Only marks still waiting for their count are rewritten; a 0x11 cell at
                    // nBlockStart keeps its mark.
                    if (b.m_nAngleMark >= 0xF0)
                        b.m_nAngleMark = static_cast<BYTE>((b.m_nAngleMark & 0x0F) | a);
                }
                break;
            }
        }
        // A closed block leaves its count in the high half, 0x30 / 16 = 3, and later cells outside
        // blocks do not touch it. Below 16 no block was closed, so there is one angle.
        pUnit->m_nAngles = a < 16 ? 1 : a / 16;
    }
}

void CIFO::ParseCellAddresses(CUnitManager& units) const
{
    const TableView t(m_tables[TITLE_CELL_ADDR]);
    if (!t.Has(0, 8))
        return;
    const DWORD m = std::min(t.U32(4), m_sizes[TITLE_CELL_ADDR]);
    // Keeps the unsigned subtraction below from wrapping.
    if (m < 7)
        return;
    // m is the offset of the last byte: two entries end at 8 + 24 - 1 = 31, and (31 - 7) / 12 = 2.
    const DWORD nEntries = (m - 7) / 12;
    for (DWORD n = 0; n < nEntries; ++n) {
        const DWORD e = 8 + 12 * n;
        if (!t.Has(e, 12))
            break;
        CCell* pCell = units.AddAddressCell();
        pCell->m_nVobId = t.U16(e);
        pCell->m_nCellId = t.U8(e + 2);
        pCell->m_nFirstSector = t.U32(e + 4);
        pCell->m_nLastSector = t.U32(e + 8);
        pCell->m_nSectors = pCell->m_nLastSector - pCell->m_nFirstSector + 1;
    }
}

// Makes one title per chain, one angle per angle number and one chapter per program. Both inputs
// are needed, so if either is empty no title is made. Titles are appended to m_video; nothing is
// cleared first.
void CMovie::BuildTitles(const CUnitManager& units)
{
    if (units.m_units.empty() || units.m_addressCells.empty())
        return;
    // The address cells of each (VOB, cell) pair in table order: a chain's cells are looked up, not
    // searched for across the whole table.
    std::unordered_map<quint32, std::vector<const CCell*>> addresses;
    // VOB id in the high half, cell id in the low half: VOB 2, cell 5 gives 0x00020005. The lookup
    // below must build its key the same way.
    for (const auto& pAddr : units.m_addressCells)
        addresses[(static_cast<quint32>(pAddr->m_nVobId) << 16) | pAddr->m_nCellId].push_back(pAddr.get());
    // A small file can name the same long chain many times; what a disc can really hold is built.
    size_t nChapters = 0;
    size_t nCellsMade = 0;
    bool bCut = false;
    for (const auto& pUnit : units.m_units) {
        if (m_video.m_titles.size() >= kMaxDvdTitles || nChapters >= kMaxDvdChapters) {
            bCut = true;
            break;
        }
        // Added even for an empty chain, so title numbers match the chain order.
        CTitle* pTitle = m_video.AddTitle();
        const DWORD nCells = static_cast<DWORD>(pUnit->m_cells.size());
        const DWORD nAngles = std::min<DWORD>(pUnit->m_nAngles, kMaxDvdAngles);
        bCut = bCut || nAngles < pUnit->m_nAngles;
        for (DWORD j = 0; j < nAngles; ++j) {
            CAngle* pAngle = pTitle->AddAngle();
            // Restarts for each angle but carries over from chapter to chapter, so an angle's
            // cells move forward on the disc.
            DWORD nPrevLast = 0;
            for (DWORD l = 0; l < pUnit->m_nPrograms; ++l) {
                if (nChapters >= kMaxDvdChapters || nCellsMade >= kMaxDvdCells) {
                    bCut = true;
                    break;
                }
                CChapter* pChapter = pAngle->AddChapter();
                ++nChapters;
                const DWORD nFirst = static_cast<BYTE>(pUnit->m_programMap[l]);
                // A program ends one cell before the next begins: the map 1, 4, 6 with 8 cells
                // gives 1-3, 4-5 and 6-8. If the next entry is 0, the subtraction wraps to the
                // largest DWORD and the cap below brings it back to nCells.
                DWORD nLast = l + 1 == pUnit->m_nPrograms
                                  ? nCells
                                  : static_cast<DWORD>(static_cast<BYTE>(pUnit->m_programMap[l + 1])) - 1;
                nLast = std::min(nLast, nCells);
                if (nFirst == 0)
                    continue;  // an entry cell of 0 names no cell
                for (DWORD u = nFirst; u <= nLast; ++u) {
                    const CCell& uc = *pUnit->m_cells[u - 1];
                    const BYTE nLow = uc.m_nAngleMark & 0x0F;
                    // 0x11 cells are shared by all angles; otherwise the low half names the angle,
                    // so 0x32 is taken only when j is 1.
                    if (!(uc.m_nAngleMark == 0x11 || nLow == j + 1 || nLow == 0))
                        continue;
                    const auto found = addresses.find((static_cast<quint32>(uc.m_nVobId) << 16) | uc.m_nCellId);
                    if (found == addresses.end())
                        continue;
                    bool bFirstTaken = true;
                    for (const CCell* pAddr : found->second) {
                        const CCell& ac = *pAddr;
                        // Skips address cells that do not start after the last one taken. Index 0
                        // is let through because it may start at sector 0, which is not greater
                        // than the initial nPrevLast of 0.
                        if (!(nPrevLast < ac.m_nFirstSector || ac.m_nIndex == 0))
                            continue;
                        if (nCellsMade >= kMaxDvdCells) {
                            bCut = true;
                            break;
                        }
                        CCell* pCell = pChapter->AddCell();
                        ++nCellsMade;
                        pCell->m_nSourceIndex = static_cast<WORD>(ac.m_nIndex);
                        pCell->m_nVobId = ac.m_nVobId;
                        pCell->m_nCellId = ac.m_nCellId;
                        pCell->m_nFirstSector = ac.m_nFirstSector;
                        pCell->m_nLastSector = ac.m_nLastSector;
                        pCell->m_nSectors = ac.m_nLastSector > ac.m_nFirstSector
                                                ? ac.m_nLastSector - ac.m_nFirstSector + 1
                                                : 0;
                        // One chain cell can match several address cells. Only the first carries
                        // the playing time, or the chapter total would count it more than once.
                        pCell->m_dSeconds = bFirstTaken ? uc.m_dSeconds : 0.0;
                        bFirstTaken = false;
                        nPrevLast = ac.m_nLastSector;
                    }
                }
            }
        }
    }
    if (bCut)
        PrintMessage(
            "CMovie::BuildTitles : title set %u holds more than a disc can (%zu program chains); kept %zu "
            "titles, %zu chapters, %zu cells\n",
            static_cast<unsigned>(m_nTitleSet), units.m_units.size(), m_video.m_titles.size(), nChapters, nCellsMade);
}

void CMovie::Read(const QString& strVideoFolder, int nTitleSet)
{
    m_nTitleSet = static_cast<WORD>(nTitleSet);
    // Title set 3 looks for vts_03_0.ifo. Without the file the movie keeps its set number and gets
    // no titles.
    const QString strIfo = FindFileNoCase(strVideoFolder, QString::asprintf("vts_%02d_0.ifo", nTitleSet));
    if (strIfo.isEmpty())
        return;
    CIFO ifo;
    CUnitManager units;
    ifo.Read(strIfo, this, &units);
    BuildTitles(units);
}

QString FindFileNoCase(const QString& strFolder, const QString& strPattern)
{
    QDir dir(strFolder);
    if (!dir.exists())
        return QString();
    // The converted pattern is anchored, so the whole name has to match, not just a part of it.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(strPattern),
                                QRegularExpression::CaseInsensitiveOption);
    // Sorted, so when several names match, the choice does not depend on the order the file system
    // lists them in.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (re.match(name).hasMatch())
            return dir.filePath(name);
    }
    return QString();
}
