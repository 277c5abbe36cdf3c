#include <gtest/gtest.h>

#include <QFile>

#include "lists/ItemLine.h"
#include "lists/SongList.h"
#include "ListTestUtil.h"
#include "common/TestUtil.h"
#include "shell/SongListTextFile.h"

using namespace itemlist;
using listtest::Column;
using listtest::Song;

TEST(ListFile, SaveAndLoadKeepEveryField)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("listfile"));
    const QString path = folder + QStringLiteral("/party.txt");
    CSongList list(LIST_ID_INTERLUDE);
    _ITEMINFO a = Song("000001", "<2>Tagged", "Band", "jpn");
    SetText(a.szFolder, QStringLiteral("D:\\Karaoke\\Pop"));
    SetText(a.szFileName, QStringLiteral("a.mp3;a.cdg"));
    SetText(a.szAlbum, QStringLiteral("Album"));
    SetText(a.szMemo, QStringLiteral("intro"));
    SetText(a.szCustomer, QStringLiteral("Anna"));
    SetText(a.szGenre, QStringLiteral("Hip-Hop"));
    SetSetting(a, SET_PITCH, -3);
    SetSetting(a, SET_ON_TIME, 1200);
    a.nDuration = 215;
    a.nTrack = 7;
    a.nYear = 1999;
    a.dwFlags |= ITEM_MARKED;
    list.AppendItem(a);
    list.AppendItem(Song("000002", QString::fromUtf8("노래"), "B"));
    ASSERT_TRUE(list.SaveListFile(path));
    const QByteArray bytes = kttest::ReadAll(path);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);

    CSongList loaded(LIST_ID_INTERLUDE);
    ASSERT_TRUE(loaded.LoadListFile(path));
    ASSERT_EQ(loaded.GetItemCount(), 2);
    const _ITEMINFO& b = *loaded.ItemAt(0);
    EXPECT_EQ(FormatItemLine(b), FormatItemLine(a));
    EXPECT_EQ(Text(b.szLanguage), QStringLiteral("jpn"));
    EXPECT_TRUE(b.dwFlags & ITEM_MARKED);
    EXPECT_TRUE(b.dwFlags & ITEM_FILE_UNCHECKED);  // looked for when first needed
    EXPECT_EQ(Text(loaded.ItemAt(1)->szTitle), QString::fromUtf8("노래"));
    EXPECT_EQ(loaded.GetListFileName(), path);
}

// Rows of one folder hold its texts once; a row that differs holds its own and reads back whole.
TEST(ListFile, LoadedRowsOfOneFolderShareItsTexts)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("sharedlist"));
    const QString path = folder + QStringLiteral("/shared.txt");
    CSongList list(LIST_ID_INTERLUDE);
    for (const char* szNumber : {"000001", "000002", "000003"}) {
        _ITEMINFO item = Song(szNumber, "Song", "Band", "eng");
        SetText(item.szFolder, QStringLiteral("D:\\Karaoke\\Pop"));
        SetText(item.szAlbum, QStringLiteral("Album"));
        list.AppendItem(item);
    }
    _ITEMINFO other = Song("000004", "Other", "Band", "jpn");
    SetText(other.szFolder, QStringLiteral("D:\\Karaoke\\Rock"));
    list.AppendItem(other);
    ASSERT_TRUE(list.SaveListFile(path));

    CSongList loaded(LIST_ID_INTERLUDE);
    ASSERT_TRUE(loaded.LoadListFile(path));
    ASSERT_EQ(loaded.GetItemCount(), 4);
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(loaded.ItemAt(i)->szFolder.SharesWith(loaded.ItemAt(0)->szFolder)) << i;
        EXPECT_TRUE(loaded.ItemAt(i)->szAlbum.SharesWith(loaded.ItemAt(0)->szAlbum)) << i;
        EXPECT_TRUE(loaded.ItemAt(i)->szLanguage.SharesWith(loaded.ItemAt(0)->szLanguage)) << i;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FormatItemLine(*loaded.ItemAt(i)), FormatItemLine(*list.ItemAt(i))) << i;
    EXPECT_EQ(Text(loaded.ItemAt(3)->szFolder), QStringLiteral("D:\\Karaoke\\Rock"));
    EXPECT_EQ(Text(loaded.ItemAt(3)->szLanguage), QStringLiteral("jpn"));
    EXPECT_EQ(Text(loaded.ItemAt(2)->szFolder), QStringLiteral("D:\\Karaoke\\Pop"));
}

TEST(ListFile, UnreadableFileKeepsTheRecords)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("badlist"));
    const QString path = folder + QStringLiteral("/bad.txt");
    kttest::WriteAll(path, QByteArray("\t|\x01\x02 not a list\r\n"));
    CSongList list(0);
    list.AppendItem(Song("1", "kept"));
    QString error;
    EXPECT_FALSE(list.LoadListFile(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(list.LoadListFile(folder + QStringLiteral("/missing.txt"), &error));
    EXPECT_EQ(error, QString::fromUtf16(kErrCannotLoadPlayList));
    EXPECT_EQ(Column(list, FIELD_TITLE), QStringList{"kept"});
}

TEST(ListFile, HeaderlessCatalogueWithLanguageLine)
{
    const QString folder = kttest::MakeTempFolder(QStringLiteral("juke"));
    const QString path = folder + QStringLiteral("/juke.txt");
    QString text = QStringLiteral("#kor\r\n00012.cdg|00012|First Song|Singer\r\n00013.cdg|00013|Second|Other\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    kttest::WriteAll(path, bytes);
    CSongList list(0);
    ASSERT_EQ(list.AppendListFile(path), 2) << qPrintable(QString::fromUtf8(kttest::ReadAll(path)));
    EXPECT_EQ(Column(list, FIELD_TITLE), (QStringList{"First Song", "Second"}));
    EXPECT_EQ(Column(list, FIELD_LANGUAGE), (QStringList{"kor", "kor"}));
    EXPECT_FALSE(Text(list.ItemAt(0)->szFolder).contains(QStringLiteral("lang=")));
}
