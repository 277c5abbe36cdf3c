/*
 * Reads DVD navigation files made by the fixture and checks the tree of titles, angles, chapters
 * and cells built from them. Most tests write one title-set file into a temporary VIDEO_TS folder,
 * let CMovie read it and compare the tree with the sample chains. Others damage the bytes first,
 * to show that a broken table gives fewer titles or empty chapters. The last tests go through
 * CDVD, which reads the video manager, scans the folder for title sets and answers questions about
 * chapter lengths.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "disc/dvd/Dvd.h"
#include "disc/DvdFixture.h"

using namespace dvdfixture;

namespace {

// Gives each test its own temporary folder, so files written by one test are not seen by another.
class DvdIfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strFolder = m_dir.path() + "/VIDEO_TS";
        ASSERT_TRUE(QDir().mkpath(m_strFolder));
    }
    QString Path(const char* name) const { return m_strFolder + "/" + name; }
    // The video files are empty, as the scan goes by their names. Set 2 is there to show what a
    // title set without navigation data turns into.
    void WriteSampleDisc()
    {
        ASSERT_TRUE(WriteFile(Path("VIDEO_TS.IFO"), BuildVmgIfo(2, 1, 1, 1, 2)));
        ASSERT_TRUE(WriteFile(Path("VTS_01_0.IFO"), BuildVtsIfo(SamplePgcs(), SampleAddrCells())));
        ASSERT_TRUE(WriteFile(Path("VTS_01_1.VOB"), QByteArray()));
        // Title set 2 has its video but lost its IFO file.
        ASSERT_TRUE(WriteFile(Path("VTS_02_1.VOB"), QByteArray()));
    }
    // Writes over the same title-set file on each call, so one test can read several variants in
    // turn. The movie is returned for broken files too, which lets the caller look at an empty
    // title list.
    std::unique_ptr<CMovie> ReadMovie(const QByteArray& ifo)
    {
        EXPECT_TRUE(WriteFile(Path("VTS_03_0.IFO"), ifo));
        auto movie = std::make_unique<CMovie>();
        movie->Read(m_strFolder, 3);
        return movie;
    }

    // Holds the movie until the test ends, so references into its tree stay valid. Without it the
    // movie would be destroyed at the end of the statement that read it. The list may grow, as it
    // moves only the pointers and not the movies.
    CMovie* Keep(std::unique_ptr<CMovie> p)
    {
        m_kept.push_back(std::move(p));
        return m_kept.back().get();
    }

    QTemporaryDir m_dir;
    QString m_strFolder;
    std::vector<std::unique_ptr<CMovie>> m_kept;
};

TEST(DvdBcdTime, FrameRateCodes)
{
    // The first case is 1:02:03, which is 3723 seconds, plus 24 frames at 25 per second. The last
    // case shows that digits above 9 are not refused: 0x3F counts as 3 * 10 + 15 = 45 frames. It
    // also shows that the rate bits 0x80 are taken as 29.97 frames per second.
    const struct {
        BYTE time[4];
        double dSeconds;
    } cases[] = {
        {{0x01, 0x02, 0x03, 0x40 | 0x24}, 3723 + 24 / 25.0},
        {{0x00, 0x00, 0x59, 0xC0 | 0x29}, 59 + 29 / (30000.0 / 1001.0)},
        {{0x00, 0x10, 0x00, 0x00}, 600.0},
        {{0x99, 0x59, 0x59, 0x80 | 0x3F}, ((99 * 60.0) + 59) * 60 + 59 + 45 / (30000.0 / 1001.0)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DvdBcdTimeToSeconds(c.time), c.dSeconds, 1e-9);
}

TEST_F(DvdIfo, BuildsTitlesChaptersAndCells)
{
    CMovie& movie = *Keep(ReadMovie(BuildVtsIfo(SamplePgcs(), SampleAddrCells())));
    ASSERT_EQ(movie.m_video.m_titles.size(), 2u);

    const CTitle& t1 = *movie.m_video.m_titles[0];
    EXPECT_EQ(t1.m_nTitle, 1u);
    ASSERT_EQ(t1.m_angles.size(), 1u);
    CAngle& a1 = *t1.m_angles[0];
    // The chapter totals checked below are read after this call has gone over the angle.
    a1.UpdateStatistics();
    ASSERT_EQ(a1.m_chapters.size(), 3u);

    const CChapter& c0 = *a1.m_chapters[0];
    EXPECT_EQ(c0.m_nCellCount, 1u);
    // One minute and 12 frames at 25 per second: 60 + 0.48.
    EXPECT_NEAR(c0.m_dSeconds, 60.48, 1e-9);
    EXPECT_EQ(c0.m_nSectors, 100u);
    EXPECT_EQ(c0.m_nLowestSector, 0u);
    EXPECT_EQ(c0.m_nHighestSector, 99u);

    // The chapter over cells 2 and 3, where cell 3 numbered its zero VOB and cell ids on from cell 2.
    const CChapter& c1 = *a1.m_chapters[1];
    ASSERT_EQ(c1.m_cells.size(), 2u);
    EXPECT_EQ(c1.m_cells[1]->m_nVobId, 2);
    EXPECT_EQ(c1.m_cells[1]->m_nCellId, 3);
    EXPECT_EQ(c1.m_cells[1]->m_nSourceIndex, 2);
    // A one-sector cell counts 0 sectors in a chapter.
    EXPECT_EQ(c1.m_cells[1]->m_nSectors, 0u);
    // The first cell gives 100 sectors and the one-sector cell gives none, so the sum is 100
    // although the chapter reaches from sector 100 to 200.
    EXPECT_EQ(c1.m_nSectors, 100u);
    EXPECT_NEAR(c1.m_dSeconds, 30 + 15 / (30000.0 / 1001.0) + 5, 1e-9);
    EXPECT_EQ(c1.m_nLowestSector, 100u);
    EXPECT_EQ(c1.m_nHighestSector, 200u);

    const CChapter& c2 = *a1.m_chapters[2];
    ASSERT_EQ(c2.m_cells.size(), 1u);
    EXPECT_EQ(c2.m_cells[0]->m_nVobId, 2);
    EXPECT_NEAR(c2.m_dSeconds, 120.0, 1e-9);
}

TEST_F(DvdIfo, AngleBlockGivesOneAngleEachWithItsOwnCell)
{
    CMovie& movie = *Keep(ReadMovie(BuildVtsIfo(SamplePgcs(), SampleAddrCells())));
    ASSERT_EQ(movie.m_video.m_titles.size(), 2u);
    const CTitle& t2 = *movie.m_video.m_titles[1];
    ASSERT_EQ(t2.m_angles.size(), 2u);
    // Cell 5 lies before the block and is played in both angles; cells 6 and 7 belong to one angle
    // each.
    const DWORD expected[2][2] = {{5, 6}, {5, 7}};
    for (int j = 0; j < 2; ++j) {
        const CAngle& a = *t2.m_angles[j];
        EXPECT_EQ(a.m_nIndex, static_cast<DWORD>(j));
        ASSERT_EQ(a.m_chapters.size(), 1u);
        const CChapter& ch = *a.m_chapters[0];
        ASSERT_EQ(ch.m_cells.size(), 2u) << "angle " << j;
        EXPECT_EQ(ch.m_cells[0]->m_nCellId, expected[j][0]);
        EXPECT_EQ(ch.m_cells[1]->m_nCellId, expected[j][1]);
    }
}

// Reads the file through CIFO itself, to see the two cell lists side by side. The same one-sector
// cell, 200 to 200, counts 1 sector in the address table and 0 in the chain.
TEST_F(DvdIfo, AddressTableCellsCountOneSectorCellAsOne)
{
    WriteFile(Path("VTS_04_0.IFO"), BuildVtsIfo(SamplePgcs(), SampleAddrCells()));
    CIFO ifo;
    CMovie movie;
    CUnitManager units;
    ifo.Read(Path("VTS_04_0.IFO"), &movie, &units);
    EXPECT_EQ(ifo.Kind(), CIFO::kTitleSet);
    ASSERT_EQ(units.m_addressCells.size(), SampleAddrCells().size());
    EXPECT_EQ(units.m_addressCells[2]->m_nSectors, 1u);
    ASSERT_EQ(units.m_units.size(), 2u);
    EXPECT_EQ(units.m_units[0]->m_cells[2]->m_nSectors, 0u);
    EXPECT_EQ(units.m_units[1]->m_nAngles, 2u);
    // The cell before the block has 0x11. The two alternatives share the upper digit 2 and differ
    // in the lower one.
    const BYTE marks[] = {0x11, 0x21, 0x22};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(units.m_units[1]->m_cells[i]->m_nAngleMark, marks[i]);
}

TEST_F(DvdIfo, BrokenTitleSetsHaveNoTitles)
{
    // Program chains at sector 0 are absent.
    EXPECT_TRUE(ReadMovie(BuildVtsIfo(SamplePgcs(), SampleAddrCells(), 0))->m_video.m_titles.empty());

    // An end address below 7 leaves the cell address table empty.
    QByteArray ifo = BuildVtsIfo(SamplePgcs(), SampleAddrCells());
    // The header takes sector 0 and the sample chains fit into sector 1, so the cell table starts
    // at byte 4096. Its end address is 4 bytes further on and would be 7 + 12 * 7 = 91 for the
    // seven cells. The chains stay intact, so the empty title list comes from the cell table
    // alone.
    const int nCellTable = 2048 * 2;
    Put32(ifo, nCellTable + 4, 3);
    EXPECT_TRUE(ReadMovie(ifo)->m_video.m_titles.empty());

    // Not a DVD header at all.
    EXPECT_TRUE(ReadMovie(QByteArray(4096, 'x'))->m_video.m_titles.empty());

    // A file shorter than its header.
    EXPECT_TRUE(ReadMovie(QByteArray("DVDVIDEO-VTS"))->m_video.m_titles.empty());
}

TEST_F(DvdIfo, ChainOffsetPastTheTableKeepsTitleNumbering)
{
    QByteArray ifo = BuildVtsIfo(SamplePgcs(), SampleAddrCells());
    // Point the first chain far outside the program chain table.
    Put32(ifo, 2048 + 8 + 4, 0x7FFFFFF0u);
    CMovie& movie = *Keep(ReadMovie(ifo));
    // The unreadable chain still takes up title 1, with one angle and no chapters. Dropping it
    // would move the two-angle chain from title 2 to title 1.
    ASSERT_EQ(movie.m_video.m_titles.size(), 2u);
    EXPECT_TRUE(movie.m_video.m_titles[0]->m_angles[0]->m_chapters.empty());
    EXPECT_EQ(movie.m_video.m_titles[1]->m_angles.size(), 2u);
}

// A 6 KB file that names one chain of 255 programs hundreds of times builds no more than a disc can hold.
TEST_F(DvdIfo, RepeatedChainsAreCappedToWhatADiscHolds)
{
    Pgc pgc;
    for (int i = 0; i < 255; ++i)
        pgc.programMap.push_back(1);
    PgcCell cell;
    cell.nVob = 1;
    cell.nCellId = 1;
    cell.nFirst = 0;
    cell.nLast = 99;
    pgc.cells = {cell};
    const QByteArray pgci = BuildRepeatedPgci(pgc, 700);
    // The table takes 8 + 700 * 8 = 5608 bytes and the chain 520, together 6128, just under the
    // limit of 6144.
    ASSERT_LE(pgci.size(), 6 * 1024);
    CMovie& movie = *Keep(ReadMovie(BuildVtsIfoWithPgci(pgci, {{1, 1, 0, 99}})));
    size_t nChapters = 0, nCells = 0;
    for (const auto& t : movie.m_video.m_titles)
        for (const auto& a : t->m_angles)
            for (const auto& c : a->m_chapters) {
                ++nChapters;
                nCells += c->m_cells.size();
            }
    EXPECT_LE(movie.m_video.m_titles.size(), kMaxDvdTitles);
    // Exactly the cap is expected, so reading goes on until the limit is reached and does not give
    // up on the whole file.
    EXPECT_EQ(nChapters, kMaxDvdChapters);  // 700 x 255 named
    EXPECT_LE(nCells, kMaxDvdCells);
    // The titles kept read as the chain says: 255 chapters, the last one holding the cell.
    const CAngle& first = *movie.m_video.m_titles[0]->m_angles[0];
    ASSERT_EQ(first.m_chapters.size(), 255u);
    ASSERT_EQ(first.m_chapters[254]->m_cells.size(), 1u);
    EXPECT_EQ(first.m_chapters[254]->m_cells[0]->m_nSectors, 100u);

    // Fewer repeats than the chapter cap allows: the title cap holds.
    const QByteArray few = BuildRepeatedPgci(pgc, 20);
    Pgc small = pgc;
    // With two programs per chain, 700 chains name only 1400 chapters, so here the number of
    // titles is what gets cut.
    small.programMap.resize(2);
    CMovie& many = *Keep(ReadMovie(BuildVtsIfoWithPgci(BuildRepeatedPgci(small, 700), {{1, 1, 0, 99}})));
    EXPECT_EQ(many.m_video.m_titles.size(), kMaxDvdTitles);
    CMovie& within = *Keep(ReadMovie(BuildVtsIfoWithPgci(few, {{1, 1, 0, 99}})));
    // Twenty chains name 5100 chapters, and none of the titles is lost.
    EXPECT_EQ(within.m_video.m_titles.size(), 20u);
}

TEST_F(DvdIfo, ProgramWithEntryCellZeroHasNoCells)
{
    auto pgcs = SamplePgcs();
    // The second program starts at cell 2 and is the last one, so it runs to the end of the chain
    // and holds cells 2, 3 and 4.
    pgcs[0].programMap = {0, 2};
    CMovie& movie = *Keep(ReadMovie(BuildVtsIfo(pgcs, SampleAddrCells())));
    ASSERT_FALSE(movie.m_video.m_titles.empty());
    const CAngle& a = *movie.m_video.m_titles[0]->m_angles[0];
    ASSERT_EQ(a.m_chapters.size(), 2u);
    EXPECT_TRUE(a.m_chapters[0]->m_cells.empty());
    EXPECT_EQ(a.m_chapters[1]->m_cells.size(), 3u);
}

TEST_F(DvdIfo, CorruptedFilesNeverReadOutOfBounds)
{
    const QByteArray good = BuildVtsIfo(SamplePgcs(), SampleAddrCells());
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    QRandomGenerator rng(20261231);
    for (int round = 0; round < 300; ++round) {
        QByteArray bad = good;
        const int nFlips = 1 + static_cast<int>(rng.bounded(40));
        for (int i = 0; i < nFlips; ++i) {
            // Most damage lands in the tables, where offsets and counts live.
            const int at = 2048 + static_cast<int>(rng.bounded(bad.size() - 2048));
            bad[at] = static_cast<char>(rng.bounded(256));
        }
        // Every third round also cuts the file at a random length, which may be 0 or fall inside
        // the header sector.
        if (round % 3 == 0)
            bad.truncate(static_cast<int>(rng.bounded(bad.size())));
        // The movie is not passed to Keep, so it is freed at the end of its round and 300 trees do
        // not pile up.
        auto pMovie = ReadMovie(bad);
        CMovie& movie = *pMovie;
        // Whatever survives must still be a consistent tree (the sanitizer build checks the reads).
        for (auto& t : movie.m_video.m_titles) {
            for (auto& a : t->m_angles) {
                a->UpdateStatistics();
                for (auto& ch : a->m_chapters) {
                    ASSERT_LE(ch->m_nCellCount, ch->m_cells.size());
                    for (auto& cell : ch->m_cells) {
                        // Equal or reversed sectors count as 0; for a reversed pair the unsigned
                        // subtraction would wrap to a huge number. So 100 to 199 gives 100, while
                        // 200 to 200 gives 0.
                        const DWORD nExpect = cell->m_nLastSector > cell->m_nFirstSector
                                                  ? cell->m_nLastSector - cell->m_nFirstSector + 1
                                                  : 0;
                        ASSERT_EQ(cell->m_nSectors, nExpect);
                    }
                }
            }
        }
    }
}

TEST_F(DvdIfo, ScanFindsTitleSetsByTheirVideoFiles)
{
    WriteSampleDisc();
    CDVD dvd;
    dvd.m_strVideoFolder = m_strFolder;
    ASSERT_TRUE(dvd.ReadVideoManager());
    ASSERT_TRUE(dvd.m_videoManager.has_value());
    EXPECT_EQ(dvd.m_videoManager->nRegion, 2);
    EXPECT_EQ(dvd.m_videoManager->nSide, 1);
    EXPECT_EQ(dvd.m_videoManager->nTitleSets, 2);
    EXPECT_EQ(dvd.m_videoManager->nFileLength, 2048u);

    dvd.ScanTitleSets();
    ASSERT_EQ(dvd.m_movies.size(), 2u);
    EXPECT_EQ(dvd.m_movies[0]->m_nTitleSet, 1);
    EXPECT_EQ(dvd.m_movies[0]->m_video.m_titles.size(), 2u);
    // Set 2 was found by its video file but has no IFO, so it stays in the list as a movie without
    // titles.
    EXPECT_TRUE(dvd.m_movies[1]->m_video.m_titles.empty());

    // Numbers count from 1, and 0 is taken as the first. Fractions are dropped: 60.48 seconds give
    // 60 and about 35.5 give 35. Title 2 in angle 2 is 10 + 21 = 31 seconds, where angle 1 would
    // give 30. A chapter or title that does not exist has length 0.
    const struct {
        int t, a, c, nSeconds;
    } lengths[] = {{1, 1, 1, 60}, {0, 0, 0, 60}, {1, 1, 2, 35}, {1, 1, 3, 120},
                   {2, 2, 1, 31}, {1, 1, 4, 0},  {3, 1, 1, 0}};
    for (const auto& l : lengths)
        EXPECT_EQ(dvd.GetChapterLength(l.t, l.a, l.c), l.nSeconds) << l.t << "/" << l.a << "/" << l.c;

    dvd.Clear();
    EXPECT_TRUE(dvd.m_movies.empty());
    EXPECT_FALSE(dvd.m_videoManager.has_value());
}

// The file stands in the manager's place but starts with the title-set identifier, so it is
// refused by its content and m_videoManager stays unset.
TEST_F(DvdIfo, TitleSetFileIsNoVideoManager)
{
    ASSERT_TRUE(WriteFile(Path("video_ts.ifo"), BuildVtsIfo(SamplePgcs(), SampleAddrCells())));
    CDVD dvd;
    dvd.m_strVideoFolder = m_strFolder;
    EXPECT_FALSE(dvd.ReadVideoManager());
    EXPECT_FALSE(dvd.m_videoManager.has_value());
}

}  // namespace
