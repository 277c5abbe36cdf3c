/*
 * Checks the image list format in both directions, in memory and through files. A list is
 * "ZEMOIL", a count byte, the entries and "#PE"; an entry is a path and a size text, each with a
 * length byte in front and each byte XORed with that length. The encoder is held to exact bytes,
 * and the decoder is given cut and altered copies of them.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "announce/ImageListFile.h"
#include "common/TestUtil.h"

namespace {

// "ZEMOIL", one entry: "C:\a.jpg" XOR 8, "12 KB" XOR 5, "#PE".
const QByteArray kOne = QByteArray::fromHex("5a454d4f494c01084b325469266278 6f053437254e47235045");

TEST(ImageListFile, EncodesTheKnownBytes)
{
    QByteArray bytes;
    ASSERT_EQ(EncodeImageList({{QStringLiteral("C:\\a.jpg"), 12345}}, bytes), ImageListResult::Ok);
    EXPECT_EQ(bytes.toHex(), kOne.toHex());
    // Magic, count, path length, 8 path bytes, size length, 5 size bytes and trailer: 25 in all.
    EXPECT_EQ(bytes.size(), 6 + 1 + 1 + 8 + 1 + 5 + 3);
}

TEST(ImageListFile, FiveBytesAreXoredWithFive)
{
    QByteArray bytes;
    ASSERT_EQ(EncodeImageList({{QStringLiteral("abcde"), 0}}, bytes), ImageListResult::Ok);
    // Offset 7 skips the magic and the count. The length 05 is stored plain, then 'a' 0x61 ^ 5 =
    // 0x64, 'b' 0x62 ^ 5 = 0x67 and so on.
    EXPECT_EQ(bytes.mid(7, 6), QByteArray::fromHex("056467666160"));
}

TEST(ImageListFile, DecodeTable)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        ImageListResult result;
        // Paths decoded before the fault stay in the result, so a cut trailer still leaves one. A
        // path counts only once its size text has been read too: cutting there leaves none.
        int nPaths;
    } cases[] = {
        {"good", kOne, ImageListResult::Ok, 1},
        {"empty list", QByteArray("ZEMOIL\x00#PE", 10), ImageListResult::Ok, 0},
        {"wrong magic", QByteArray("ZEMOIX\x00#PE", 10), ImageListResult::WrongMagic, 0},
        {"too short for magic", QByteArray("ZEM"), ImageListResult::WrongMagic, 0},
        {"no count", QByteArray("ZEMOIL"), ImageListResult::BadFile, 0},
        {"count 128", QByteArray("ZEMOIL\x80", 7) + kOne.mid(7), ImageListResult::TooMany, 0},
        {"wrong trailer", kOne.left(23) + "#PX", ImageListResult::WrongMagic, 1},
        {"cut trailer", kOne.left(24), ImageListResult::BadFile, 1},
        {"cut name", kOne.left(10), ImageListResult::BadFile, 0},
        {"cut size text", kOne.left(17), ImageListResult::BadFile, 0},
        {"second entry missing", QByteArray("ZEMOIL\x02", 7) + kOne.mid(7, 16), ImageListResult::BadFile, 1},
    };
    for (const Case& c : cases) {
        QStringList paths;
        EXPECT_EQ(DecodeImageList(c.bytes, paths), c.result) << c.name;
        EXPECT_EQ(paths.size(), c.nPaths) << c.name;
    }
    QStringList paths;
    DecodeImageList(kOne, paths);
    EXPECT_EQ(paths, QStringList{QStringLiteral("C:\\a.jpg")});
}

TEST(ImageListFile, WriterRefusesWhatCannotBeReadBack)
{
    // 127 entries is the most a list may hold, and one more is refused with the output left empty.
    std::vector<ImageListEntry> many(128, ImageListEntry{QStringLiteral("/a.jpg"), 1});
    QByteArray bytes;
    EXPECT_EQ(EncodeImageList(many, bytes), ImageListResult::TooMany);
    EXPECT_TRUE(bytes.isEmpty());
    many.resize(127);
    EXPECT_EQ(EncodeImageList(many, bytes), ImageListResult::Ok);
    QStringList paths;
    EXPECT_EQ(DecodeImageList(bytes, paths), ImageListResult::Ok);
    EXPECT_EQ(paths.size(), 127);

    // The slash makes this 128 characters, one over the longest path; left(127) is just accepted.
    const QString longPath = QStringLiteral("/") + QString(127, QLatin1Char('x'));
    EXPECT_EQ(EncodeImageList({{longPath, 1}}, bytes), ImageListResult::PathTooLong);
    EXPECT_EQ(EncodeImageList({{longPath.left(127), 1}}, bytes), ImageListResult::Ok);

    const QString dir = kttest::MakeTempFolder(QStringLiteral("zml"));
    const QString file = dir + QStringLiteral("/big.zml");
    kttest::WriteAll(file, "old");
    EXPECT_EQ(WriteImageListFile(file, std::vector<ImageListEntry>(200, {QStringLiteral("/a"), 0})),
              ImageListResult::TooMany);
    // The refusal must come before the file is opened for writing, or the user's old list would be
    // lost.
    EXPECT_EQ(kttest::ReadAll(file), QByteArray("old"));
}

TEST(ImageListFile, NamesRoundTripBeyondTheAnsiPage)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("zml"));
    const QString file = dir + QStringLiteral("/names.zml");
    // Korean and accented names together do not fit one ANSI code page, so both surviving shows
    // the paths are not limited to it.
    const QStringList names = {QStringLiteral("/media/광고/봄.jpg"), QStringLiteral("/media/été.png")};
    ASSERT_EQ(WriteImageListFile(file, {{names[0], 2000}, {names[1], 999}}), ImageListResult::Ok);
    QStringList back;
    ASSERT_EQ(ReadImageListFile(file, back), ImageListResult::Ok);
    EXPECT_EQ(back, names);
    EXPECT_EQ(ReadImageListFile(dir + QStringLiteral("/none.zml"), back), ImageListResult::OpenError);
}

TEST(ImageListFile, OldListsInTheAnsiPageAreRead)
{
    // "C:\é.jpg" in code page 1252: é is 0xE9, which is not UTF-8 on its own.
    QByteArray name("C:\\\xe9.jpg");
    QByteArray bytes("ZEMOIL\x01", 7);
    bytes.append(static_cast<char>(name.size()));
    // The name is 8 bytes in this code page, so each is XORed with 8; the size text below has 4
    // and uses 4.
    for (char c : name)
        bytes.append(static_cast<char>(c ^ name.size()));
    bytes.append('\x04');
    for (char c : QByteArray("1 KB"))
        bytes.append(static_cast<char>(c ^ 4));
    bytes.append("#PE");
    QStringList paths;
    ASSERT_EQ(DecodeImageList(bytes, paths), ImageListResult::Ok);
    EXPECT_EQ(paths, QStringList{QStringLiteral("C:\\é.jpg")});
}

TEST(ImageListFile, ErrorTexts)
{
    EXPECT_EQ(ImageListErrorText(ImageListResult::OpenError), QStringLiteral("List file open error !"));
    EXPECT_EQ(ImageListErrorText(ImageListResult::WrongMagic), QStringLiteral("Wrong Zemo image list file !"));
    EXPECT_EQ(ImageListErrorText(ImageListResult::TooMany),
              QStringLiteral("Image list size exeeds maximum image list size !"));
    EXPECT_EQ(ImageListErrorText(ImageListResult::BadFile), QStringLiteral("Bad image list file !"));
    EXPECT_TRUE(ImageListErrorText(ImageListResult::Ok).isEmpty());
}

}  // namespace
