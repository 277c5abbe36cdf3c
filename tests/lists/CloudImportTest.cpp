/*
 * Checks how a cloud list turns two shapes of JSON catalogue into rows: an array of objects and an
 * object whose "items" are arrays. The fake frame names the archive files that count as present,
 * so file names and found flags can be tested without any download. Each import replaces the rows
 * of the list when the text can be parsed and leaves them alone when it cannot. The last test
 * covers numbering catalogue songs from a base.
 */
#include <gtest/gtest.h>

#include "lists/SongList.h"
#include "ListTestUtil.h"
#include "shell/Paths.h"

using namespace itemlist;
using listtest::Column;
using listtest::FakeFrame;
using listtest::Song;

namespace {

struct CloudFixture : ::testing::Test {
    FakeFrame frame;
    CSongList list{LIST_ID_CLOUD};
    QString folder;
    void SetUp() override
    {
        list.SetServices(&frame);
        folder = GetSystemDriveAppPath(QStringLiteral("Lyriva/cloud")) + QStringLiteral("/database/");
        // Two archives are named as present, one for each catalogue, written as folder, bar and
        // file name. Other cloud files count as missing.
        frame.bUseExisting = true;
        frame.existing = {folder + QStringLiteral("|kca_12.zip.enc"), folder + QStringLiteral("|ptk_7.mp4.enc")};
    }
};

}  // namespace

TEST_F(CloudFixture, KcaSongObjects)
{
    const QByteArray json = R"([
        {"ID": 12, "Title": "Caf\u00e9", "ArtistName": "Ann", "GenreName": "Pop", "Duration": "3:05",
         "Price": 1.5, "Available": true},
        {"ID": "40", "Title": "Second", "Duration": "0:59"},
        7,
        {"Title": ["not", "text"]}
    ])";
    // All four elements become rows, even the bare 7, so positions match the catalogue. IDs are
    // accepted as number or as text: 12 gives index 000012 and "40" gives kca_40.
    ASSERT_EQ(list.ImportCloudCatalogObjects(json), 4);
    const _ITEMINFO& a = *list.ItemAt(0);
    EXPECT_EQ(Text(a.szTitle), QString::fromUtf8("Café"));
    EXPECT_EQ(Text(a.szArtist), QStringLiteral("Ann"));
    EXPECT_EQ(Text(a.szGenre), QStringLiteral("Pop"));
    // "3:05" is 3 * 60 + 5 = 185 seconds.
    EXPECT_EQ(a.nDuration, 185);
    EXPECT_EQ(a.nCloudNumber, 12);
    EXPECT_EQ(Text(a.szIndex), QStringLiteral("000012"));
    EXPECT_EQ(Text(a.szLanguage), QStringLiteral("kca"));
    EXPECT_EQ(Text(a.szFileName), QStringLiteral("kca_12.zip.enc"));  // the archive is there
    EXPECT_EQ(Text(a.szFolder), folder);
    EXPECT_TRUE(a.dwFlags & ITEM_CLOUD);
    EXPECT_TRUE(a.dwFlags & ITEM_FILE_FOUND);
    EXPECT_EQ(GetSetting(a, SET_SILENCE), -9);
    const _ITEMINFO& b = *list.ItemAt(1);
    // No archive for 40 is present, so the name falls back to the .mp4.enc form, whereas song 12
    // took the .zip.enc name that was found.
    EXPECT_EQ(Text(b.szFileName), QStringLiteral("kca_40.mp4.enc"));
    EXPECT_FALSE(b.dwFlags & ITEM_FILE_FOUND);
    EXPECT_EQ(b.nDuration, 59);
    // Entries that are not objects, or members of the wrong kind, read as empty.
    EXPECT_EQ(Text(list.ItemAt(2)->szTitle), QString());
    EXPECT_EQ(Text(list.ItemAt(3)->szIndex), QStringLiteral("000000"));
}

TEST_F(CloudFixture, PtkRows)
{
    const QByteArray json = R"({"items": [
        ["7", "x", "Title", "Artist", "1:02:03", 1, 2, 2004, "a", "b"],
        ["8", "x", "Short"]
    ]})";
    // Values are taken by position, and a row that ends early is still imported with the remaining
    // fields empty or zero. "1:02:03" is 3600 + 120 + 3 = 3723 seconds.
    ASSERT_EQ(list.ImportCloudCatalogRows(json), 2);
    const _ITEMINFO& a = *list.ItemAt(0);
    EXPECT_EQ(a.nDuration, 3723);
    EXPECT_EQ(a.nYear, 2004);
    EXPECT_EQ(a.nCloudNumber, 7);
    EXPECT_EQ(Text(a.szFileName), QStringLiteral("ptk_7.mp4.enc"));
    EXPECT_TRUE(a.dwFlags & ITEM_FILE_FOUND);
    EXPECT_EQ(Text(a.szLanguage), QStringLiteral("ptk"));
    EXPECT_EQ(Text(list.ItemAt(1)->szArtist), QString());
    EXPECT_EQ(list.ItemAt(1)->nDuration, 0);
}

TEST_F(CloudFixture, BadTextKeepsTheListAndEmptyArraysEmptyIt)
{
    list.AppendItem(Song("1", "kept"));
    // None of these texts is valid JSON, so the existing row must survive both importers.
    for (const char* bad : {"", "[{\"ID\": 1,", "{items: []}", "\xff\xfe"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(list.ImportCloudCatalogObjects(QByteArray(bad)), 0);
        EXPECT_EQ(list.ImportCloudCatalogRows(QByteArray(bad)), 0);
        EXPECT_EQ(Column(list, FIELD_TITLE), QStringList{"kept"});
    }
    // Valid JSON without rows empties the list. The result is 0 here as well as for bad text, so a
    // caller cannot tell the two apart by the return value.
    EXPECT_EQ(list.ImportCloudCatalogObjects("[]"), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
    list.AppendItem(Song("1", "kept"));
    EXPECT_EQ(list.ImportCloudCatalogRows(R"({"items": "none"})"), 0);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(CloudFixture, AppendNumberedItemsFromABase)
{
    list.AppendItem(Song("000001", "first"));
    std::vector<_ITEMINFO> catalogue(2, Song("x", "c"));
    catalogue[0].nCloudNumber = 5;
    catalogue[1].nCloudNumber = 9;
    // The index is the base plus the cloud number, 100000 + 5 and 100000 + 9, and the "x" in the
    // record is ignored. The result is 1 although two songs were added, so it is not a count.
    EXPECT_EQ(list.AppendNumberedItems(100000, catalogue), 1);
    EXPECT_EQ(Column(list, FIELD_INDEX), (QStringList{"000001", "100005", "100009"}));
    EXPECT_EQ((list.ItemAt(2)->dwFlags & ITEM_LIST_ID), ListIdBits(LIST_ID_CLOUD));
}
