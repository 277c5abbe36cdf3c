#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/TestUtil.h"
#include "mainframe/playback/SongFiles.h"
#include "shell/Paths.h"

namespace {

struct ResolveCase {
    const char* szName;
    std::vector<std::pair<const char*, qint64>> files;  // siblings made first (name, size)
    const char* szAudio;                                // "" = empty, "=" = the requested file
    const char* szPicture;
    HRESULT hr;
};

QString Expect(const QString& dir, const QString& requested, const char* sz)
{
    if (QLatin1String(sz) == QLatin1String("="))
        return requested;
    return *sz ? dir + "/" + sz : QString();
}

}  // namespace

TEST(SongFiles, ResolvesTheSoundAndThePictureByExtension)
{
    const ResolveCase cases[] = {
        {"a.cdg", {{"a.cdg", 100}, {"a.wma", 10}, {"a.mp3", 10}}, "a.mp3", "=", S_OK},
        {"b.cdg", {{"b.cdg", 100}, {"b.wav", 10}}, "b.wav", "=", S_OK},
        {"c.mp3", {{"c.mp3", 10}, {"c.lrc", 10}, {"c.cdg", 10}}, "=", "c.cdg", S_OK},
        {"d.mp3", {{"d.mp3", 10}, {"d.wmv", 10}}, "=", "d.wmv", S_OK},
        {"e.MP3", {{"e.MP3", 10}}, "=", "", S_OK},
        {"f.bin", {{"f.bin", 1000000}}, "", "", S_OK},
        {"g.bin", {{"g.bin", 3000000}}, "", "=", S_OK},
        {"h.wav", {{"h.wav", 10}, {"h.cdg", 10}}, "=", "h.cdg", S_OK},
        {"i.mid", {{"i.mid", 10}}, "=", "", E_FAIL},
        {"j.KAR", {{"j.KAR", 10}}, "=", "", E_FAIL},
        {"k.vcd", {}, "", "=", E_FAIL},
        {"l.mp4", {{"l.mp4", 10}}, "", "", S_OK},
        {"m.mpeg", {{"m.mpeg", 10}}, "=", "=", S_OK},
        {"noext", {{"noext", 10}}, "=", "", S_OK},
        {"n.flac", {{"n.flac", 10}, {"n.cdg", 10}}, "=", "", S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        const QString dir = kttest::MakeTempFolder(QString("resolve_%1").arg(c.szName).replace('.', '_'));
        for (const auto& [name, size] : c.files) {
            QFile f(dir + "/" + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(size));
        }
        const QString requested = dir + "/" + c.szName;
        QString audio = "x", picture = "y";
        EXPECT_EQ(ResolveSongFileSet(requested, audio, picture, nullptr), c.hr);
        EXPECT_EQ(audio, Expect(dir, requested, c.szAudio));
        EXPECT_EQ(picture, Expect(dir, requested, c.szPicture));
    }
}

namespace {

QByteArray Id3Tag(int nBodyBytes)
{
    QByteArray t("ID3\x04\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7)
        t.append(static_cast<char>((nBodyBytes >> shift) & 0x7F));
    t.append(QByteArray(nBodyBytes, '\0'));
    return t;
}

}  // namespace

TEST(SongFiles, TagsAreStrippedIntoACopyThatIsReusedAndTheOldestCopyGoes)
{
    const QString dir = kttest::MakeTempFolder("id3");
    const QByteArray audio("\xff\xfb\x90\x00 some frames of sound", 24);
    ASSERT_TRUE(kttest::WriteAll(dir + "/two.mp3", Id3Tag(300) + Id3Tag(200) + audio));
    EXPECT_EQ(MeasureId3Tags(dir + "/two.mp3"), 310 + 210);
    QStringList copies;
    const QString copy = StripId3Tags(dir + "/two.mp3", copies);
    ASSERT_NE(copy, dir + "/two.mp3");
    EXPECT_TRUE(copy.contains("_id3tag"));
    EXPECT_EQ(kttest::ReadAll(copy), audio);
    ASSERT_EQ(copies.size(), 1);
    // The same song again: the copy is reused, nothing is added.
    EXPECT_EQ(StripId3Tags(dir + "/two.mp3", copies), copy);
    EXPECT_EQ(copies.size(), 1);
    // Without tags the file plays as it is.
    ASSERT_TRUE(kttest::WriteAll(dir + "/plain.mp3", audio));
    EXPECT_EQ(StripId3Tags(dir + "/plain.mp3", copies), dir + "/plain.mp3");
    // Sixteen more distinct songs: the first copy is deleted when the seventeenth is made.
    for (int i = 0; i < 16; ++i) {
        const QString path = dir + QString("/s%1.mp3").arg(i);
        ASSERT_TRUE(kttest::WriteAll(path, Id3Tag(20) + audio + QByteArray::number(i)));
        StripId3Tags(path, copies);
        EXPECT_EQ(QFileInfo::exists(copy), i < 15) << i;
    }
    EXPECT_EQ(copies.size(), kMaxStrippedMp3);
    EXPECT_FALSE(copies.contains(copy));
}

TEST(SongFiles, ACopyThatCannotBeWrittenLeavesTheOriginalToPlay)
{
    const QString dir = kttest::MakeTempFolder("id3ro");
    ASSERT_TRUE(kttest::WriteAll(dir + "/t.mp3", Id3Tag(50) + QByteArray("sound bytes")));
    const QString folder = GetTempWorkPath("_id3tag");
    QDir(folder).removeRecursively();
    // A file in the folder's place: nothing can be written under it.
    ASSERT_TRUE(kttest::WriteAll(folder, "in the way"));
    QStringList copies;
    EXPECT_EQ(StripId3Tags(dir + "/t.mp3", copies), dir + "/t.mp3");
    EXPECT_TRUE(copies.isEmpty());
    QFile::remove(folder);
}
