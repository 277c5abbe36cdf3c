// Playlist archives and cloud catalogues come from files and servers: random, cut and oversized input
// must give a clear result, never a fault.
#include <gtest/gtest.h>

#include <QByteArray>

#include <random>

#include "lists/PlaylistFile.h"
#include "lists/SongList.h"

namespace {
// The length runs from 0 to nMax - 1, so an empty array comes up too. nMax must be above 0, since
// a remainder by zero is undefined.
QByteArray RandomBytes(std::mt19937& rng, int nMax)
{
    QByteArray bytes(static_cast<qsizetype>(rng() % static_cast<unsigned>(nMax)), '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng() & 0xFF);
    return bytes;
}
}  // namespace

TEST(PlaylistParsersAsan, ArchivesCutAndCorruptedAnywhere)
{
    std::vector<MplSong> songs;
    for (int i = 0; i < 40; ++i)
        songs.push_back({QStringLiteral("f%1.mp3").arg(i), QStringLiteral("/s"), QStringLiteral("%1").arg(i),
                         QString(i * 13, u'x'), QStringLiteral("\u00e9")});
    const QByteArray good = WriteMplArchive(songs);
    std::vector<MplSong> out;
    bool bOld = false;
    ASSERT_EQ(ReadMplArchive(good, out, bOld), MplReadResult::Ok);
    ASSERT_EQ(out.size(), songs.size());
    // The first cut leaves no bytes at all, and each later one stops short of the end, so none may
    // read as Ok.
    for (qsizetype cut = 0; cut < good.size(); cut += 7)
        EXPECT_NE(ReadMplArchive(good.left(cut), out, bOld), MplReadResult::Ok) << cut;
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 rng(11);
    for (int k = 0; k < 3000; ++k) {
        QByteArray bytes = good;
        for (int n = 0; n < 4; ++n)
            bytes[static_cast<qsizetype>(rng() % static_cast<unsigned>(bytes.size()))] = static_cast<char>(rng() &
                                                                                                           0xFF);
        // Four changed bytes may still leave a readable archive, for instance when they fall
        // inside a song's text, so Ok is allowed here. A refused archive must leave out empty,
        // even if an earlier read filled it.
        if (ReadMplArchive(bytes, out, bOld) != MplReadResult::Ok) {
            EXPECT_TRUE(out.empty());
        }
        (void)ReadMplArchive(RandomBytes(rng, 300), out, bOld);
    }
    // A huge count with nothing behind it.
    QByteArray huge = good.left(12);
    // Read as little-endian, these four bytes are 2147483647, the largest signed 32-bit value.
    huge += QByteArray("\xff\xff\xff\x7f", 4);
    EXPECT_EQ(ReadMplArchive(huge, out, bOld), MplReadResult::Truncated);
}

TEST(PlaylistParsersAsan, CatalogueJsonOfEveryShape)
{
    CSongList list(LIST_ID_CLOUD);
    const char* const texts[] = {
        "[]",
        "{}",
        "[1,2,3]",
        "[{\"ID\":{}}]",
        "[{\"ID\":1e300,\"Duration\":\"99999999:99999999\"}]",
        "{\"items\":[[],[null],[1,2,3,4,5,6,7,8,9,10,11]]}",
        "{\"items\":[[\"1\",0,{\"a\":1},[1],\"::::\"]]}",
        "[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]",
        "\"text\"",
        "null",
    };
    // Both importers get each text, including shapes meant for the other. Return values are
    // dropped because the calls only have to come back.
    for (const char* t : texts) {
        (void)list.ImportCloudCatalogObjects(QByteArray(t));
        (void)list.ImportCloudCatalogRows(QByteArray(t));
    }
    std::mt19937 rng(5);
    for (int k = 0; k < 2000; ++k) {
        QByteArray json("[{\"ID\":1,\"Title\":\"a\",\"Duration\":\"3:05\"},{\"items\":[[\"2\",\"x\",\"t\"]]}]");
        for (int n = 0; n < 3; ++n)
            json[static_cast<qsizetype>(rng() % static_cast<unsigned>(json.size()))] = static_cast<char>(rng() & 0xFF);
        (void)list.ImportCloudCatalogObjects(json);
        (void)list.ImportCloudCatalogRows(json);
    }
    // 1:1 is one minute and one second, 1 * 60 + 1 = 61. It must be in row 0, although earlier
    // rounds imported into the same list.
    EXPECT_GE(list.ImportCloudCatalogObjects("[{\"ID\":3,\"Duration\":\"1:1\"}]"), 1);
    EXPECT_EQ(list.ItemAt(0)->nDuration, 61);
}
