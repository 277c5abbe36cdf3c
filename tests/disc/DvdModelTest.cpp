/*
 * Checks the parts of CDVD that need no navigation files: reading the player's identify output,
 * making item names from it, turning such a name back into player arguments, and telling a DVD, a
 * plain folder and a Video CD apart. The output is placed straight into m_identifyLines, or
 * printed by a small script that takes the player's place. Questions about volumes are answered by
 * functions set through SetVolumeQueries, so no disc has to be mounted.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "disc/DvdFixture.h"
#include "disc/dvd/Dvd.h"

namespace {

// mplayer -identify output of a two-title disc, as Debian's mplayer prints it.
const char* const kIdentifyTwoTitles[] = {
    "MPlayer 1.5 (Debian), built with gcc-12 (C) 2000-2022 MPlayer Team",
    "Playing dvd://.",
    "ID_DVD_TITLES=2",
    "ID_DVD_TITLE_1_CHAPTERS=3",
    "ID_DVD_TITLE_1_ANGLES=1",
    "ID_DVD_TITLE_1_LENGTH=120.000",
    "ID_DVD_TITLE_2_CHAPTERS=1",
    "ID_DVD_TITLE_2_ANGLES=2",
    "ID_DVD_TITLE_2_LENGTH=60.500",
    "ID_DVD_TITLE_900_CHAPTERS=4",
    "ID_DVD_VOLUME_ID=KARAOKE_VOL_1",
    "  audio stream: 0 format: ac3 (stereo) language: en aid: 128.",
    "audio stream: 1 format: lpcm (stereo) language: unknown aid: 160.",
    "audio stream: 500 format: bogus",
    "number of audio channels on disk: 2.",
    "ID_VIDEO_FPS=25.000",
};

// Makes exactly one path a volume root. Both paths are cleaned before they are compared, so a
// slash at the end makes no difference. The functions capture the texts by value, because they are
// called after the parameters are gone.
DvdVolumeQueries FakeVolumes(const QString& strRoot, const QString& strFs = "iso9660")
{
    DvdVolumeQueries q;
    q.fnIsVolumeRoot = [strRoot](const QString& p) { return QDir::cleanPath(p) == QDir::cleanPath(strRoot); };
    q.fnVolumeName = [](const QString&) { return QStringLiteral("KARAOKE_DISC"); };
    q.fnFileSystemName = [strFs](const QString&) { return strFs; };
    return q;
}

TEST(DvdModel, IdentifyOutputGivesTitlesStreamsAndItemNames)
{
    CDVD dvd;
    for (const char* line : kIdentifyTwoTitles)
        dvd.m_identifyLines << QString::fromUtf8(line);
    dvd.ParseIdentifyOutput();
    // The disc says it has two titles, so the line about title 900 must neither raise the count
    // nor write outside the title list.
    EXPECT_EQ(dvd.m_nTitles, 2);
    EXPECT_EQ(dvd.m_titles[0].nChapters, 3);
    EXPECT_EQ(dvd.m_titles[1].nAngles, 2);
    EXPECT_EQ(dvd.m_strVolumeId, QStringLiteral("KARAOKE_VOL_1"));
    EXPECT_DOUBLE_EQ(dvd.m_dFramesPerSecond, 25.0);
    // Stream 500 is not counted, and neither is the line about audio channels, which only
    // resembles a stream line.
    EXPECT_EQ(dvd.m_nAudioStreams, 2);
    // Stream lines are kept as they came, untrimmed.
    EXPECT_EQ(dvd.m_audioStreams[0], QStringLiteral("  audio stream: 0 format: ac3 (stereo) language: en aid: 128."));
    EXPECT_TRUE(dvd.m_audioStreams[1].startsWith("audio stream: 1"));
    EXPECT_FALSE(dvd.m_bManyTitles);
    // The angle is named only where a title has more than one. Title 1 gives three names for its
    // chapters; title 2 gives one name per angle for its single chapter.
    const QStringList expected = {"Title_01 Chapter_01.dvd", "Title_01 Chapter_02.dvd", "Title_01 Chapter_03.dvd",
                                  "Title_02 Angle_1 Chapter_01.dvd", "Title_02 Angle_2 Chapter_01.dvd"};
    EXPECT_EQ(dvd.m_itemNames, expected);

    // A second parse starts from scratch.
    dvd.m_identifyLines = {"ID_DVD_TITLES=0"};
    dvd.ParseIdentifyOutput();
    EXPECT_TRUE(dvd.m_itemNames.isEmpty());
    // Counters and stream texts of the first parse must be gone too, or a newly inserted disc
    // would show the streams of the last one.
    EXPECT_EQ(dvd.m_nAudioStreams, 0);
    EXPECT_TRUE(dvd.m_audioStreams[0].isEmpty());
}

TEST(DvdModel, ManyTitlesGiveOneNamePerTitle)
{
    // Seven and eight lie on the two sides of the limit: seven titles with two chapters give 14
    // names, eight titles give just eight.
    for (int nTitles : {7, 8}) {
        CDVD dvd;
        dvd.m_identifyLines << QString("ID_DVD_TITLES=%1").arg(nTitles);
        for (int t = 1; t <= nTitles; ++t)
            dvd.m_identifyLines << QString("ID_DVD_TITLE_%1_CHAPTERS=2").arg(t)
                                << QString("ID_DVD_TITLE_%1_ANGLES=1").arg(t);
        dvd.ParseIdentifyOutput();
        if (nTitles == 8) {
            EXPECT_TRUE(dvd.m_bManyTitles);
            ASSERT_EQ(dvd.m_itemNames.size(), 8);
            EXPECT_EQ(dvd.m_itemNames.last(), QStringLiteral("Title_08.dvd"));
        } else {
            EXPECT_FALSE(dvd.m_bManyTitles);
            EXPECT_EQ(dvd.m_itemNames.size(), 14);
        }
    }
}

TEST(DvdModel, PlayArgumentsFromItemNames)
{
    // A name with only a chapter means title 1. The angle is passed on for angle 2 but not for
    // angle 1, and the chapter is given as a range from itself to itself, so that playback ends
    // with it. A name with no known part gives title 0, and none of its text reaches the
    // arguments.
    const struct {
        const char* name;
        QStringList args;
        int t, a, c;
    } cases[] = {
        {"Title_03.dvd", {"dvd://3"}, 3, 0, 0},
        {"Chapter_05.dvd", {"dvd://1", "-chapter", "5-5"}, 1, 0, 5},
        {"Title_02 Angle_2 Chapter_01.dvd", {"dvd://2", "-dvdangle", "2", "-chapter", "1-1"}, 2, 2, 1},
        {"Title_01 Angle_1 Chapter_12.dvd", {"dvd://1", "-chapter", "12-12"}, 1, 1, 12},
        {"garbage; rm -rf ~", {"dvd://0"}, 0, 0, 0},
    };
    CDVD dvd;
    for (const auto& c : cases) {
        // Starting at -1 shows that the call sets the three numbers even when the name lacks that
        // part.
        int t = -1, a = -1, ch = -1;
        EXPECT_EQ(dvd.BuildPlayArguments(c.name, &t, &a, &ch), c.args) << c.name;
        EXPECT_EQ(t, c.t);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(ch, c.c);
    }
}

TEST(DvdModel, DiscPathGivesVideoFolderLabelAndFlag)
{
    // A volume root, or the VIDEO_TS folder right below it, counts as a disc and takes the
    // volume's name as label. Elsewhere the label is the folder's name, or its parent's if the
    // folder is VIDEO_TS. The bare root folder has no name to use, so it gets "Movie" and the
    // result 0.
    const struct {
        const char* path;
        const char* folder;
        const char* label;
        int bDvd;
        int nResult;
    } cases[] = {
        {"/media/cdrom", "/media/cdrom/VIDEO_TS", "KARAOKE_DISC", 1, 1},
        {"/media/cdrom/", "/media/cdrom/VIDEO_TS", "KARAOKE_DISC", 1, 1},
        {"/media/cdrom/VIDEO_TS", "/media/cdrom/VIDEO_TS", "KARAOKE_DISC", 1, 1},
        {"/home/kj/Films/Movie1/VIDEO_TS", "/home/kj/Films/Movie1/VIDEO_TS", "Movie1", 0, 1},
        {"/home/kj/Films/Movie2", "/home/kj/Films/Movie2", "Movie2", 0, 1},
        {"/", "/", "Movie", 0, 0},
    };
    for (const auto& c : cases) {
        CDVD dvd;
        dvd.SetVolumeQueries(FakeVolumes("/media/cdrom"));
        EXPECT_EQ(dvd.SetDiscPath(c.path), c.nResult) << c.path;
        EXPECT_EQ(dvd.GetVideoFolder(), QString(c.folder)) << c.path;
        EXPECT_EQ(dvd.m_strVolumeLabel, QString(c.label)) << c.path;
        EXPECT_EQ(dvd.m_bDvd, c.bDvd) << c.path;
    }
    CDVD dvd;
    dvd.SetVolumeQueries(FakeVolumes("/media/cdrom"));
    dvd.SetDiscPath("/media/cdrom");
    // The player is given the root of the disc, not the VIDEO_TS folder below it.
    EXPECT_EQ(dvd.GetPlayDevice(), QStringLiteral("/media/cdrom"));
}

TEST(DvdModel, VideoCdNeedsIsoFileSystemAndMpegavData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strRoot = dir.path();
    ASSERT_TRUE(QDir().mkpath(strRoot + "/MPEGAV"));

    CDVD dvd;
    dvd.SetVolumeQueries(FakeVolumes(strRoot));
    EXPECT_FALSE(dvd.DetectVcd(strRoot)) << "no .DAT track yet";

    // The lower-case name shows that the track's extension is matched without regard to case.
    ASSERT_TRUE(dvdfixture::WriteFile(strRoot + "/MPEGAV/avseq01.dat", QByteArray(16, '\0')));
    EXPECT_TRUE(dvd.DetectVcd(strRoot + "/"));
    EXPECT_EQ(dvd.GetVideoFolder(), strRoot + "/MPEGAV");
    EXPECT_EQ(dvd.m_strVolumeLabel, QStringLiteral("KARAOKE_DISC"));
    EXPECT_EQ(dvd.m_bDvd, 0);

    // Folder and track are the same as before; only the file system differs, and that alone rules
    // out a Video CD.
    CDVD other;
    other.SetVolumeQueries(FakeVolumes(strRoot, "ext4"));
    EXPECT_FALSE(other.DetectVcd(strRoot));
}

TEST(DvdModel, IdentifyRunsThePlayerWithAnArgumentVector)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A stand-in player that prints the recorded output and its own arguments.
    const QString strPlayer = dir.path() + "/mplayer";
    QByteArray script = "#!/bin/sh\n";
    // The lines hold no single quotes, so they can stand quoted in the script as they are.
    for (const char* line : kIdentifyTwoTitles)
        script += QByteArray("printf '%s\\n' '") + line + "'\n";
    script += "echo \"ARGS:$*\"\n";
    ASSERT_TRUE(dvdfixture::WriteFile(strPlayer, script));
    // A newly written file cannot be executed, so the script would not start without this.
    QFile::setPermissions(strPlayer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    CDVD dvd;
    dvd.SetVolumeQueries(FakeVolumes("/media/dvd drive"));
    dvd.SetDiscPath("/media/dvd drive");
    ASSERT_TRUE(dvd.Identify(strPlayer));
    EXPECT_EQ(dvd.m_nTitles, 2);
    EXPECT_EQ(dvd.m_itemNames.size(), 5);
    // The script prints its arguments after the recorded output, which makes them the last line.
    EXPECT_EQ(dvd.m_identifyLines.last(),
              QStringLiteral("ARGS:-identify -vo null -ao null -frames 0 -dvd-device /media/dvd drive dvd://"));

    EXPECT_FALSE(dvd.Identify(dir.path() + "/missing-player"));
    // The five names of the successful run must not survive a failed one.
    EXPECT_TRUE(dvd.m_itemNames.isEmpty());
}

}  // namespace
