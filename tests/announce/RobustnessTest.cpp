/*
 * Puts the three announce lists through bad input and refused saves and checks what they keep and
 * report. The first test damages one list text in memory, writes it out and opens the same file as
 * adverts, pictures and messages. The other two drive SaveListFile into failures and read the
 * error texts back from FakeServices, which the lists were given at construction, so each test
 * makes its own instance to count only its own errors.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <random>

#include "AnnounceTestUtil.h"
#include "announce/AdvList.h"
#include "announce/MsgList.h"
#include "announce/PicList.h"
#include "common/TestUtil.h"

using namespace announcetest;

namespace {

TEST(AnnounceRobustness, MutatedListFilesNeverCrash)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("mut"));
    WritePng(dir + QStringLiteral("/a.png"));
    const QString body = QStringLiteral(
                             "001|%1/a.png|15|1|2,(0,9,18),(1,2461400~2461410,[2461401],[])\r\n"
                             "002|%1/b.mp4|15\r\n;\r\n")
                             .arg(dir);
    const QStringList headers = {QString::fromUtf16(kAdvertHeaderLine), QString::fromUtf16(kPictureHeaderLine),
                                 QString::fromUtf16(kMessageHeaderLine)};
    // The fixed seed makes the same damage on every run, so a failing round can be repeated.
    std::mt19937 rng(7);
    FakeServices services;
    for (int round = 0; round < 300; ++round) {
        const QString text = headers[round % 3] + QStringLiteral(";\r\n") + body;
        QByteArray bytes("\xff\xfe", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        const int nChanges = 1 + static_cast<int>(rng() % 6);
        // The offset starts at 2, so the changes spare the byte order mark. The same place may be
        // hit twice, and a byte may be replaced by itself.
        for (int k = 0; k < nChanges; ++k)
            bytes[static_cast<qsizetype>(2 + rng() % (bytes.size() - 2))] = static_cast<char>(rng());
        // About one round in four also cuts the file to between 0 and size - 1 bytes, which may
        // leave an empty file or half a UTF-16 unit.
        if (rng() % 4 == 0)
            bytes.truncate(static_cast<qsizetype>(rng() % bytes.size()));
        const QString file = dir + QStringLiteral("/m.txt");
        kttest::WriteAll(file, bytes);
        CAdvList adverts(&services);
        adverts.OpenListFile(file);
        CPicList pictures(&services);
        pictures.OpenListFile(file);
        CMsgList messages(&services);
        messages.OpenListFile(file);
        QString path;
        int seconds = 0;
        adverts.GetNextAdvert(path, seconds);
        pictures.GetNextPicture(path, seconds);
        // The undamaged body has two item rows; the bound leaves room for one more that damage may
        // split off.
        EXPECT_LE(adverts.GetItemCount(), 3);
        EXPECT_LE(pictures.GetItemCount(), 3);
        EXPECT_LE(messages.GetItemCount(), 3);
    }
}

TEST(AnnounceRobustness, UnwritablePlaceGivesTheMessage)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("ro"));
    WritePng(dir + QStringLiteral("/a.png"));
    FakeServices services;
    CAdvList list(&services);
    list.AddFiles(false, {dir + QStringLiteral("/a.png")});
    const QString file = dir + QStringLiteral("/keep.txt");
    ASSERT_TRUE(list.SaveListFile(file));
    // A folder that does not exist cannot take a list.
    EXPECT_FALSE(list.SaveListFile(dir + QStringLiteral("/missing/new.txt")));
    EXPECT_FALSE(list.SaveListFile(dir + QStringLiteral("/missing/new.zml")));
    ASSERT_EQ(services.errors.size(), 2);
    EXPECT_EQ(services.errors[0], QStringLiteral("KT420Mini: Cannot save Text Advertisement"));
    EXPECT_EQ(services.errors[1], QStringLiteral("Image List: List file open error !"));
    // Only the save that worked sets the current file; the two failures leave it alone.
    EXPECT_EQ(list.GetCurrentListFile(), file);
    EXPECT_FALSE(QDir(dir + QStringLiteral("/missing")).exists());
}

TEST(AnnounceRobustness, ImageListsBeyondTheFormatAreRefused)
{
    const QString dir = kttest::MakeTempFolder(QStringLiteral("big"));
    FakeServices services;
    CPicList list(&services);
    for (int i = 0; i < 128; ++i)
        list.InsertPicture(i, QString::asprintf("%03d", i + 1), QString::fromUtf16(kCameraFolder),
                           QStringLiteral("cam%1.wec").arg(i), QStringLiteral("30"), true);
    EXPECT_FALSE(list.SaveListFile(dir + QStringLiteral("/big.zml")));
    // A refused save leaves no file behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/big.zml")));
    ASSERT_EQ(services.errors.size(), 1);
    EXPECT_EQ(services.errors[0], QStringLiteral("Image List: Image list size exeeds maximum image list size !"));
    // The text list holds any number of rows.
    EXPECT_TRUE(list.SaveListFile(dir + QStringLiteral("/big.txt")));
    CPicList back(&services);
    back.OpenListFile(dir + QStringLiteral("/big.txt"));
    EXPECT_EQ(back.GetItemCount(), 128);
}

}  // namespace
