// Song discs and Video CDs in the browser list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "browser/list/DirListing.h"
#include "common/TestUtil.h"
#include "disc/dvd/Dvd.h"
#include "screen/SongDiscFixture.h"

namespace {
// The listing expects a tree path: the root's name and one backslash, then the folder as an
// ordinary absolute path.
QString TreePath(const QString& folder)
{
    return QStringLiteral("My Computer\\") + folder;
}

// Writes a disc image with nEntries songs that don't overlap. An entry spans nGraphics + nAudio =
// 3 units, so starts are 3 apart: entry 0 starts at 2 and entry 1 at 5. The data goes to nStart +
// 2, the last unit of the entry's own span (4 for entry 0). The titles are padded with blanks so
// that a reader must trim them.
bool WriteDisc(const QString& folder, int nEntries)
{
    disctest::Disc disc(1);
    for (int i = 0; i < nEntries; ++i) {
        disctest::Entry e;
        e.nFileIndex = 0;
        e.nStart = static_cast<uint32_t>(2 + i * 3);
        e.nGraphics = 1;
        e.nAudio = 2;
        e.title = QByteArray(" Song ") + QByteArray::number(i + 1) + " ";
        e.artist = "Band";
        disc.AddEntry(e);
        disc.PutData(1, e.nStart + 2, QByteArray(4096, 'a'));
    }
    QDir().mkpath(folder);
    return disc.Write(folder);
}
}  // namespace

TEST(DirListDisc, CopiedSongDiscListsNumberedSongsWithLabelAndCount)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("MyDisc")) + "/ZEMO_MCG";
    ASSERT_TRUE(WriteDisc(dir, 250));
    CDirListing l;
    l.m_fnMediaPlayer = [] { return QString(); };
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    ASSERT_EQ(l.RowCount(), 250);
    // Checks the first and last rows, which pins both ends of the numbering: index 0 is
    // 000001.scdg and index 249 is 000250.scdg.
    for (int i : {0, 249}) {
        const DirRow& r = *l.Row(i);
        EXPECT_EQ(r.Name(), QString::asprintf("%06d.scdg", i + 1));
        EXPECT_EQ(r.item.nTrack, i + 1);
        EXPECT_EQ(itemlist::Text(r.item.szAlbum), "MyDisc (250)") << "the folder above ZEMO_MCG names the disc";
        EXPECT_EQ(itemlist::Text(r.item.szGenre), "Karaoke");
        EXPECT_EQ(itemlist::Text(r.item.szTitle), QString("Song %1").arg(i + 1));
        EXPECT_EQ(itemlist::Text(r.item.szArtist), "Band");
        EXPECT_TRUE(r.TagsKnown());
        EXPECT_EQ(r.item.llTotalSize, 4096);
        EXPECT_EQ(r.strPath, dir + "/" + r.Name());
        EXPECT_EQ(r.item.nYear, QDate::currentDate().year());
    }
}

TEST(DirListDisc, FolderWithoutDiscFilesIsNoDisc)
{
    const QString dir = kttest::MakeTempFolder("nodisc");
    kttest::WriteAll(dir + "/other.dat", "x");
    kttest::WriteAll(dir + "/song.mp3", "x");
    CDirListing l;
    // ListDisc() is called directly first. It returns 0 and adds no row, and that lets
    // ListSelectDirectory() below fall back to listing plain files.
    EXPECT_EQ(l.ListDisc(dir, 0), 0);
    EXPECT_EQ(l.RowCount(), 0);
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    EXPECT_EQ(l.RowCount(), 3);  // "..", other.dat, song.mp3: the plain lister ran
}

TEST(DirListDisc, VideoCdTracksWithSizeEstimate)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("vcd"));
    QDir().mkpath(dir + "/MPEGAV");
    QFile f(dir + "/MPEGAV/AVSEQ01.DAT");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The duration is estimated from the file size alone: 17740000 bytes come out as 100 seconds,
    // which is 177400 bytes a second. The file is only stretched to that length and holds no
    // video.
    ASSERT_TRUE(f.resize(17740000));  // sparse
    f.close();
    CDirListing l;
    l.m_fnMediaPlayer = [] { return QString(); };
    l.m_fnIsOpticalPath = [&](const QString& p) { return p.startsWith(dir); };
    // Replaces the questions asked about the volume with fixed answers, so an ordinary folder
    // passes for a mounted Video CD. They must be in place before ListSelectDirectory(), which
    // does the asking.
    DvdVolumeQueries q;
    q.fnIsVolumeRoot = [](const QString&) { return true; };
    q.fnVolumeName = [](const QString&) { return QString("MY_VCD"); };
    q.fnFileSystemName = [](const QString&) { return QString("iso9660"); };
    l.DiscModel().SetVolumeQueries(q);
    l.ListSelectDirectory(TreePath(dir));
    l.WaitMediaInfo();
    // The track is the only row, with no "..", and AVSEQ01.DAT is listed under the extension .VCD.
    ASSERT_EQ(l.RowCount(), 1);
    const DirRow& r = *l.Row(0);
    EXPECT_EQ(r.Name(), "AVSEQ01.VCD");
    EXPECT_EQ(r.item.nDuration, 100);
    EXPECT_EQ(r.item.nTrack, 1);
    EXPECT_EQ(itemlist::Text(r.item.szAlbum), "MY_VCD");
    EXPECT_EQ(r.item.llTotalSize, 17740000);
}
