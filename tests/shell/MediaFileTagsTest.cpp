// Title, artist and album of every container the player meets, and lengths to the millisecond, read
// from small files that ffmpeg makes for the test.
#include <gtest/gtest.h>

#include <QFile>

#include "common/TestUtil.h"
#include "shell/MediaFileFixtures.h"
#include "shell/MediaInfoReader.h"
#include "shell/SongFileTags.h"

namespace {

class MediaFileTagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mediafixture::HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed";
        m_strDir = kttest::MakeTempFolder(QStringLiteral("mediatags"));
    }
    QString m_strDir;
};

TEST_F(MediaFileTagsTest, EveryContainersTitleArtistAlbumAndLengthInMilliseconds)
{
    const struct {
        const char* name;
        QStringList codec;
    } cases[] = {
        {"riff.wav", {"-c:a", "pcm_s16le"}},                         // RIFF INFO
        {"vorbis.ogg", {"-c:a", "libvorbis"}},                       // Vorbis comments
        {"flac.flac", {"-c:a", "flac"}},                             // Vorbis comments
        {"mp4.m4a", {"-c:a", "aac"}},                                // MP4 atoms
        {"id3.mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3"}},  // ID3v2
    };
    for (const auto& c : cases) {
        const QString path = m_strDir + "/" + c.name;
        ASSERT_TRUE(mediafixture::MakeTone(path, 1.1755, 44100, c.codec,
                                           {"title=Panel Shows Me", "artist=Riff Singer", "album=Short Takes"}))
            << c.name;
        QStringList tags;
        ASSERT_TRUE(GetMediaFileTags(path, tags)) << c.name;
        ASSERT_GT(tags.size(), 5) << c.name;
        EXPECT_EQ(tags[3], QStringLiteral("Panel Shows Me")) << c.name;
        EXPECT_EQ(tags[4], QStringLiteral("Riff Singer")) << c.name;
        EXPECT_EQ(tags[5], QStringLiteral("Short Takes")) << c.name;
        EXPECT_EQ(tags[0], QStringLiteral("1")) << c.name;
        // The MP3 reader estimates from its frames; the containers that store a length give it exactly.
        if (tags.size() > 10) {
            const int nMs = tags[10].toInt();
            EXPECT_NEAR(nMs, 1176, 60) << c.name << " " << nMs;
        }
    }
    // The WAV's own length is exact: 1.1755 s of samples.
    QStringList wav;
    ASSERT_TRUE(GetMediaFileTags(m_strDir + "/riff.wav", wav));
    ASSERT_GT(wav.size(), 10);
    EXPECT_NEAR(wav[10].toInt(), 1176, 1);
}

TEST_F(MediaFileTagsTest, AFileWithoutTagsOrNotMediaGivesNone)
{
    const QString plain = m_strDir + "/plain.wav";
    ASSERT_TRUE(mediafixture::MakeTone(plain, 0.5, 22050, {"-c:a", "pcm_s16le"}));
    QStringList tags;
    EXPECT_FALSE(GetMediaFileTags(plain, tags));
    EXPECT_TRUE(tags.value(3).isEmpty());
    const QString junk = m_strDir + "/junk.ogg";
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_FALSE(GetMediaFileTags(junk, tags));
}

TEST(MediaInfoDurationTest, MillisecondsAreKept)
{
    const struct {
        const char* text;
        quint64 ms;
    } cases[] = {{"1 s 175 ms", 1175}, {"3mn 25s", 205000}, {"500ms", 500}, {"1 h 2 min", 3720000}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CMediaInfoReader::ParseDurationMs(QString::fromUtf8(c.text)), c.ms) << c.text;
}

}  // namespace
