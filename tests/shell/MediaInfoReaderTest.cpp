/*
 * Checks the report reader in two ways. The first tests feed it a fixed report text and name a
 * library that does not load, so section lookup, number parsing and the failure path run without
 * the real library. The fixture tests then have ffmpeg make small files and read them through the
 * installed library, and they are skipped where ffmpeg is absent. A reader holds one report at a
 * time: SetReport or Open replaces it, and the getters look their fields up in it.
 */
#include <gtest/gtest.h>

#include "common/TestUtil.h"
#include "shell/MediaFileFixtures.h"
#include "shell/MediaInfoReader.h"

namespace {

// A report as the library writes it (older unit style), with "\n" line ends.
const char* const kReport =
    "General\n"
    "Complete name                            : /songs/x.mp3\n"
    "Format                                   : MPEG Audio\n"
    "Duration                                 : 3mn 25s\n"
    "Track name                               : Hello\n"
    "Track name/Position                      : 7\n"
    "Genre                                    : Pop\n"
    "Recorded date                            : 1999\n"
    "Movie name                               : The Movie\n"
    "\n"
    "Video\n"
    "Format                                   : AVC\n"
    "Bit rate                                 : 1 411 kb/s   \n"
    "\n"
    "Audio\n"
    "Format                                   : MPEG Audio\n"
    "Bit rate                                 : 128 Kbps\n"
    "Duration                                 : 3mn 24s\n"
    "\n"
    "Text\n"
    "Language                                 : English\n";

// Runs the getters against kReport, whose sections repeat names such as Format, Bit rate and
// Duration, so a lookup that ignored the section would give a wrong value.
TEST(MediaInfoReaderTest, ReportLookups)
{
    // The name matches no library, which shows that a report set by hand can be searched without
    // one.
    CMediaInfoReader r("libkt-no-such-mediainfo.so.0");
    r.SetReport(QString::fromUtf8(kReport));
    // The text went in with bare \n line ends, so SetReport has to turn them into \r\n.
    EXPECT_TRUE(r.GetReport().contains(QStringLiteral("General\r\nComplete name")));
    EXPECT_EQ(r.GetTitle(), QStringLiteral("Hello"));
    // The flag picks the title field: the report stays the same, but at 0 the title comes from
    // "Movie name" instead of "Track name".
    r.m_nTitleByTrack = 0;
    EXPECT_EQ(r.GetTitle(), QStringLiteral("The Movie"));
    EXPECT_EQ(r.GetTrackPosition(), QStringLiteral("7"));
    EXPECT_EQ(r.GetGenre(), QStringLiteral("Pop"));
    EXPECT_EQ(r.GetRecordedDate(), QStringLiteral("1999"));
    // 3mn 25s is 3 * 60 + 25 = 205. The Audio section says 3mn 24s, so 204 would mean the wrong
    // section was read.
    EXPECT_EQ(r.GetDurationSeconds(), 205u);
    EXPECT_EQ(r.GetAudioBitRate(), 128u);
    // The blank inside "1 411" groups thousands and must not end the number at 1.
    EXPECT_EQ(r.GetVideoBitRate(), 1411u);
    // The raw value keeps its inner blank and loses the three at the end of the line.
    EXPECT_EQ(r.FindReportValue("Video", "Bit rate"), QStringLiteral("1 411 kb/s"));
    // A field missing in its section is taken from a later one; a missing section gives nothing.
    EXPECT_EQ(r.FindReportValue("Video", "Language"), QStringLiteral("English"));
    EXPECT_EQ(r.FindReportValue("Menu", "Format"), QString());
    EXPECT_EQ(r.FindReportValue("General", "Writing library"), QString());
    r.SetReport(QString());
    EXPECT_EQ(r.GetDurationSeconds(), 0u);
    EXPECT_EQ(r.GetTitle(), QString());
}

// Durations come in old and new unit spellings, with or without blanks. Milliseconds are summed
// before the cut to whole seconds: 12s 1500ms is 13500 ms and gives 13, while 500ms gives 0.
TEST(MediaInfoReaderTest, DurationTexts)
{
    const struct {
        const char* text;
        unsigned seconds;
    } cases[] = {
        {"3mn 25s", 205},    {"500ms", 0},        {"1h 2mn", 3720}, {"3 min 25 s", 205}, {"2 s 37 ms", 2},
        {"1 h 2 min", 3720}, {"1 h 0 min", 3600}, {"", 0},          {"n/a", 0},          {"12s 1500ms", 13},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMediaInfoReader::ParseDurationSeconds(QString::fromUtf8(c.text)), c.seconds) << c.text;
    // The fraction is dropped, and a text without digits gives 0.
    EXPECT_EQ(CMediaInfoReader::ParseReportNumber(QStringLiteral("30.3 kb/s")), 30u);
    EXPECT_EQ(CMediaInfoReader::ParseReportNumber(QStringLiteral("kb")), 0u);
}

TEST(MediaInfoReaderTest, MissingLibraryIsTheFailurePath)
{
    CMediaInfoReader r("libkt-no-such-mediainfo.so.0");
    EXPECT_FALSE(r.IsLibraryLoaded());
    EXPECT_FALSE(r.Open(QStringLiteral("/nonexistent.mp3")));
    EXPECT_TRUE(r.GetReport().isEmpty());
    // With no report to search, text getters give an empty string and number getters give 0.
    EXPECT_EQ(r.GetAlbum(), QString());
    EXPECT_EQ(r.GetPerformer(), QString());
    EXPECT_EQ(r.GetDurationSeconds(), 0u);
    EXPECT_EQ(r.GetAudioBitRate(), 0u);
}

class MediaInfoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mediafixture::HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed";
        m_strDir = kttest::MakeTempFolder(QStringLiteral("mediainfo"));
    }
    QString m_strDir;
};

TEST_F(MediaInfoLibraryTest, ReadsFilesMadeWithFfmpeg)
{
    CMediaInfoReader probe;
    ASSERT_TRUE(probe.IsLibraryLoaded()) << "libmediainfo.so.0 is part of the installed packages";

    const QString mp3 = m_strDir + "/tone.mp3";
    // One channel at a fixed 128k makes the bit rate checked below predictable.
    ASSERT_TRUE(mediafixture::MakeTone(mp3, 2.0, 44100, {"-ac", "1", "-c:a", "libmp3lame", "-b:a", "128k"},
                                       {"title=Hello", "artist=Band", "album=Hits", "genre=Pop"}));
    CMediaInfoReader r;
    ASSERT_TRUE(r.Open(mp3));
    EXPECT_EQ(r.m_nTitleByTrack, 1);
    EXPECT_EQ(r.GetTitle(), QStringLiteral("Hello"));
    EXPECT_EQ(r.GetPerformer(), QStringLiteral("Band"));
    EXPECT_EQ(r.GetAlbum(), QStringLiteral("Hits"));
    EXPECT_EQ(r.GetGenre(), QStringLiteral("Pop"));
    EXPECT_EQ(r.GetDurationSeconds(), 2u);
    EXPECT_EQ(r.GetAudioBitRate(), 128u);

    const QString m4a = m_strDir + "/tone.m4a";
    ASSERT_TRUE(mediafixture::MakeTone(m4a, 3.0, 44100, {"-c:a", "aac"}, {"title=T4"}));
    // The same reader is used again, so the title must now be T4 and not the Hello left from the
    // MP3.
    ASSERT_TRUE(r.Open(m4a));
    EXPECT_EQ(r.GetTitle(), QStringLiteral("T4"));
    EXPECT_EQ(r.GetDurationSeconds(), 3u);
    EXPECT_GT(r.GetAudioBitRate(), 0u);

    // The upper-case extension is deliberate input: the title choice of 0 has to hold for this
    // spelling too.
    const QString avi = m_strDir + "/clip.AVI";
    ASSERT_TRUE(mediafixture::RunFfmpeg({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "mpeg4",
                                         "-metadata", "title=Clip", avi}));
    ASSERT_TRUE(r.Open(avi));
    EXPECT_EQ(r.m_nTitleByTrack, 0);
    EXPECT_EQ(r.GetTitle(), QStringLiteral("Clip"));
    EXPECT_GT(r.GetVideoBitRate(), 0u);

    // A file that is not there: FALSE and an empty report.
    EXPECT_FALSE(r.Open(m_strDir + "/missing.mp3"));
    // The failed Open must also drop the AVI's report, or the getters would go on answering for
    // the previous file.
    EXPECT_TRUE(r.GetReport().isEmpty());
    EXPECT_EQ(r.GetPerformer(), QString());
}

}  // namespace
