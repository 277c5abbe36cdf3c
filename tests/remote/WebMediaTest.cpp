// Song media for the web player: file resolution, folder preparation, pruning.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "common/TestUtil.h"
#include "remote/web/WebMedia.h"

using itemlist::SetText;

namespace {

// Stands in for the player: each hook answers from public fields that a test may change between
// calls. nLookups counts searches of the song library, which shows whether a request was served
// from a prepared folder.
class FakeMediaFrame : public IWebMediaFrame {
public:
    explicit FakeMediaFrame(const QString& root) : media(root + QStringLiteral("/Lyriva/media")) {}
    QString GetMediaFolder() const override { return media; }
    // The pointer leads into the vector, so a later AddSong could leave it dangling. The tests add
    // their songs before they prepare any.
    _ITEMINFO* FindServerItemByNumber(int n) override
    {
        ++nLookups;
        for (auto& p : server)
            if (p.first == n)
                return &p.second;
        return nullptr;
    }
    bool IsWebKaraokeMode() const override { return bKaraoke; }
    bool ProbeStreams(const QString& path, bool& a, bool& v) override
    {
        // With bRealProbe set, the base class examines the file itself; otherwise the two preset
        // flags are the answer.
        if (bRealProbe)
            return IWebMediaFrame::ProbeStreams(path, a, v);
        a = bAudio;
        v = bVideo;
        return true;
    }
    // Gives the same result whatever the path, so it also serves a zip that comes out of a decoded
    // cloud file.
    QString ExtractZipSong(const QString& path) override { return zipSong; }
    QString DecodeCloudFile(const QString& path) override { return decodeOut; }
    QString ExtractDiscSong(const QString& folder, int n) override
    {
        discFolder = folder;
        discNumber = n;
        return discSong;
    }

    // The file field may hold several names separated by ';', as in "a.mp3;a.wmv".
    void AddSong(int n, const QString& folder, const QString& file)
    {
        _ITEMINFO item = itemlist::MakeItem();
        SetText(item.szFolder, folder);
        SetText(item.szFileName, file);
        server.emplace_back(n, item);
    }

    QString media;
    std::vector<std::pair<int, _ITEMINFO>> server;
    int nLookups = 0;
    bool bKaraoke = false, bRealProbe = false, bAudio = false, bVideo = false;
    QString zipSong, decodeOut, discSong, discFolder;
    int discNumber = -1;
};

// Creates missing folders and replaces an existing file. The ASSERT leaves this helper alone, so a
// calling test goes on after a failure here.
void Touch(const QString& path, qint64 nBytes = 16)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(nBytes, 'x'));
}

// A missing file and an empty one both read as an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(WebMediaResolve, Table)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("resolve"));
    for (const char* name : {"a.mp3", "a.wmv", "b.mp3", "b.cdg", "b.lrc", "c.cdg", "c.wav", "e.wma", "e.cdg", "g.avi",
                             "g.mp3", "h.mp4", "k.mpeg", "m.mid", "n.kar", "v.dvd", "x.ogg"})
        Touch(d + u'/' + QLatin1String(name));
    // The two files sit on either side of the limit: at exactly kSmallGraphicsBytes the graphics
    // file is ignored, and one byte more makes it the lyric file.
    Touch(d + QStringLiteral("/small.cdg"), kSmallGraphicsBytes);
    Touch(d + QStringLiteral("/big.cdg"), kSmallGraphicsBytes + 1);
    Touch(d + QStringLiteral("/small.bin"), 100);

    // An empty music or lyric name means that output has to be empty. bAudio is what the fake
    // probe reports for the file.
    struct Case {
        const char* file;
        bool bAudio;
        const char* music;
        const char* lyric;
        HRESULT hr;
    };
    // The two g.avi rows differ in the probe alone: with sound the video is its own music, without
    // sound g.mp3 beside it is used. A return value is not enough to judge a result: m.mid fails
    // with its music path filled in, while small.cdg succeeds with both outputs empty.
    const Case cases[] = {
        {"a.mp3", false, "a.mp3", "a.wmv", S_OK},  {"b.mp3", false, "b.mp3", "b.cdg", S_OK},
        {"B.MP3", false, "B.MP3", "", S_OK},  // no lyric beside the upper-case name on a case-sensitive disk
        {"c.cdg", false, "c.wav", "c.cdg", S_OK},  {"small.cdg", false, "", "", S_OK},
        {"big.cdg", false, "", "big.cdg", S_OK},   {"small.bin", false, "", "", S_OK},
        {"none.bin", false, "", "none.bin", S_OK}, {"e.wma", false, "e.wma", "e.cdg", S_OK},
        {"g.avi", true, "g.avi", "g.avi", S_OK},   {"g.avi", false, "g.mp3", "g.avi", S_OK},
        {"h.mp4", false, "h.mp4", "h.mp4", S_OK},  {"k.mpeg", false, "k.mpeg", "k.mpeg", S_OK},
        {"m.mid", false, "m.mid", "", E_FAIL},     {"n.kar", false, "n.kar", "", E_FAIL},
        {"v.dvd", false, "", "v.dvd", E_FAIL},     {"x.ogg", false, "x.ogg", "", S_OK},
    };
    FakeMediaFrame frame(d);
    CWebMedia media(&frame);
    for (const Case& c : cases) {
        frame.bAudio = c.bAudio;
        frame.bVideo = true;
        QString music, lyric;
        const QString path = d + u'/' + QLatin1String(c.file);
        EXPECT_EQ(media.ResolveWebSongFiles(path, music, lyric), c.hr) << c.file;
        // Leaves an empty name empty instead of turning it into the folder path.
        auto full = [&d](const char* n) { return *n ? d + u'/' + QLatin1String(n) : QString(); };
        EXPECT_EQ(music, full(c.music)) << c.file;
        EXPECT_EQ(lyric, full(c.lyric)) << c.file;
    }
}

TEST(WebMediaResolve, ContainersArchivesAndCloudFiles)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("resolve2"));
    FakeMediaFrame frame(d);
    CWebMedia media(&frame);
    QString music, lyric;

    // The disc hook returns music and lyric in one string split at ';'. The song number comes from
    // the file name, so "0012" asks for 12, and the folder is the container's own.
    frame.discSong = QStringLiteral("/tmp/x/12.mp3;/tmp/x/12.cdg");
    EXPECT_EQ(media.ResolveWebSongFiles(QStringLiteral("/discs/one/0012.scdg"), music, lyric), S_OK);
    EXPECT_EQ(frame.discFolder, QStringLiteral("/discs/one"));
    EXPECT_EQ(frame.discNumber, 12);
    EXPECT_EQ(music, QStringLiteral("/tmp/x/12.mp3"));
    EXPECT_EQ(lyric, QStringLiteral("/tmp/x/12.cdg"));

    // zipSong is still empty here, so nothing was extracted and the call fails.
    EXPECT_EQ(media.ResolveWebSongFiles(QStringLiteral("/s/a.zip"), music, lyric), E_FAIL);
    frame.zipSong = QStringLiteral("/tmp/u/a.mp3");
    EXPECT_EQ(media.ResolveWebSongFiles(QStringLiteral("/s/a.zip"), music, lyric), S_OK);
    EXPECT_EQ(music, frame.zipSong);
    EXPECT_TRUE(lyric.isEmpty());

    // The JSON object has to be found after the word "Decode": a stray brace comes before it and
    // more text follows it.
    frame.decodeOut = QStringLiteral("noise } company:kca Decode {\"Success\":1,\"File\":\"/c/kca_5.mp4\"}\ntrailer");
    EXPECT_EQ(media.ResolveWebSongFiles(QStringLiteral("/c/kca_5.mp4.enc"), music, lyric), S_OK);
    EXPECT_EQ(music, QStringLiteral("/c/kca_5.mp4"));
    EXPECT_EQ(lyric, QStringLiteral("/c/kca_5.mp4"));
    // Success may be a number or true. The decoded file is itself a zip, so it goes on through the
    // zip hook and ends as zipSong.
    frame.decodeOut = QStringLiteral("Decode {\"Success\":true,\"File\":\"/c/kca_6.zip\"}");
    EXPECT_EQ(media.ResolveWebSongFiles(QStringLiteral("/c/kca_6.zip.enc"), music, lyric), S_OK);
    EXPECT_EQ(music, frame.zipSong);
    // A failed decode still returns S_OK. Music held a path from the call before, so finding it
    // empty shows that the outputs are cleared.
    frame.decodeOut = QStringLiteral("Decode {\"Success\":0,\"File\":\"/c/kca_7.mp4\"}");
    EXPECT_EQ(media.ResolveWebSongFiles(QStringLiteral("/c/kca_7.mp4.enc"), music, lyric), S_OK);
    EXPECT_TRUE(music.isEmpty() && lyric.isEmpty());

    // The last text is a complete object but lacks the word "Decode", so it is refused as well.
    for (const char* bad : {"", "Decode ", "Decode {", "company: Decode []}", "{\"Success\":1,\"File\":\"x.mp4\"}"})
        EXPECT_TRUE(CWebMedia::ParseDecodeOutput(QLatin1String(bad)).isEmpty()) << bad;
}

TEST(WebMediaPrepare, CopiesMusicAndReusesTheFolder)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("prep"));
    // The sizes differ so that the check on the copy tells which file was taken.
    Touch(d + QStringLiteral("/lib/a.mp3"), 1000);
    Touch(d + QStringLiteral("/lib/a.wmv"), 2000);
    FakeMediaFrame frame(d);
    frame.AddSong(123, d + QStringLiteral("/lib"), QStringLiteral("a.mp3;a.wmv"));
    CWebMedia media(&frame);
    QStringList lines;
    EXPECT_TRUE(media.PrepareWebMedia(QStringLiteral("123"), lines));
    // Karaoke mode is off, and the video that resolves as the lyric of a.mp3 is neither listed nor
    // copied.
    EXPECT_EQ(lines, QStringList{QStringLiteral("MusicFile:a.mp3")});
    const QString folder = frame.media + QStringLiteral("/123");
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/a.mp3")).size(), 1000);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/a.wmv")));
    // The list file, named after the number, stores the same lines with CRLF ends. It is what the
    // second request is answered from.
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/123.txt")), QByteArray("MusicFile:a.mp3\r\n"));
    EXPECT_TRUE(QFileInfo::exists(d + QStringLiteral("/lib/a.mp3")));  // copied, not moved

    QStringList again;
    EXPECT_TRUE(media.PrepareWebMedia(QStringLiteral("123"), again));
    EXPECT_EQ(again, lines);
    EXPECT_EQ(frame.nLookups, 1);  // the second request never touched the library
}

TEST(WebMediaPrepare, NothingUsableGivesTheErrorLine)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("prep2"));
    Touch(d + QStringLiteral("/lib/s.cdg"), kSmallGraphicsBytes);
    Touch(d + QStringLiteral("/lib/m.mid"), 100);
    FakeMediaFrame frame(d);
    frame.AddSong(1, d + QStringLiteral("/lib"), QStringLiteral("s.cdg"));
    frame.AddSong(2, d + QStringLiteral("/lib"), QStringLiteral("m.mid"));
    CWebMedia media(&frame);
    // Three ways to end with nothing: graphics that are too small, a type that fails to resolve,
    // and a number the library does not know.
    for (const char* number : {"1", "2", "3"}) {
        QStringList lines;
        EXPECT_FALSE(media.PrepareWebMedia(QLatin1String(number), lines)) << number;
        EXPECT_TRUE(lines.isEmpty());
        const QString list = frame.media + u'/' + QLatin1String(number) + u'/' + QLatin1String(number) +
                             QStringLiteral(".txt");
        // The error line goes into the list file, while the caller's lines stay empty.
        EXPECT_EQ(ReadAll(list), QByteArray(kszWebMediaError) + "\r\n") << number;
    }
    // An error folder is prepared again on the next request.
    const int nBefore = frame.nLookups;
    QStringList lines;
    media.PrepareWebMedia(QStringLiteral("1"), lines);
    EXPECT_EQ(frame.nLookups, nBefore + 1);
}

TEST(WebMediaPrepare, NumbersThatAreNotPlainNumbersAreRefused)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("prep3"));
    FakeMediaFrame frame(d);
    CWebMedia media(&frame);
    // Besides letters, signs and spaces this covers path parts, which would lead out of the media
    // folder, and a number of 17 digits.
    for (const char* bad : {"", "../1", "1/2", "..", "12a", " 12", "-5", "12345678901234567"}) {
        QStringList lines;
        EXPECT_FALSE(media.PrepareWebMedia(QLatin1String(bad), lines)) << bad;
    }
    // No lookup at all shows that the text is refused before the library is searched.
    EXPECT_EQ(frame.nLookups, 0);
    EXPECT_FALSE(QFileInfo::exists(frame.media + QStringLiteral("/../1")));
}

TEST(WebMediaPrepare, ListLinesKeepTheirTextAfterTheColon)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("prep4"));
    FakeMediaFrame frame(d);
    // The folder is made by hand and the library is empty, so the lines can come from the list
    // file alone.
    const QString folder = frame.media + QStringLiteral("/55");
    Touch(folder + QStringLiteral("/55.txt"));
    QFile f(folder + QStringLiteral("/55.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The byte order mark has to go, or the first line would not start with "MusicFile:". Outer
    // spaces are trimmed and the noise line is dropped, but the space after the colon belongs to
    // the name and stays.
    f.write("\xEF\xBB\xBFMusicFile: spaced.mp3\r\nnoise\r\n  LyricFile:55.mp4  \r\n");
    f.close();
    CWebMedia media(&frame);
    QStringList lines;
    EXPECT_TRUE(media.PrepareWebMedia(QStringLiteral("55"), lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("MusicFile: spaced.mp3"), QStringLiteral("LyricFile:55.mp4")}));
}

TEST(WebMediaPrepare, ArchiveExtractsAreMovedInUnderTheNumber)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("prep5"));
    Touch(d + QStringLiteral("/lib/song.zip"));
    // The number replaces the inner name and the extension turns to lower case, so "Inner
    // Name.MP3" arrives as 9.mp3.
    Touch(d + QStringLiteral("/tmp/Inner Name.MP3"), 300);
    FakeMediaFrame frame(d);
    frame.AddSong(9, d + QStringLiteral("/lib"), QStringLiteral("song.zip"));
    frame.zipSong = d + QStringLiteral("/tmp/Inner Name.MP3");
    CWebMedia media(&frame);
    QStringList lines;
    EXPECT_TRUE(media.PrepareWebMedia(QStringLiteral("9"), lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("MusicFile:9.mp3")});
    EXPECT_EQ(QFileInfo(frame.media + QStringLiteral("/9/9.mp3")).size(), 300);
    // The extract is moved, unlike a library file, which is copied and stays where it was.
    EXPECT_FALSE(QFileInfo::exists(frame.zipSong));
}

TEST(WebMediaPrepare, KaraokeModeExtractsTheAudioOfAVideo)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "no ffmpeg";
    const QString d = kttest::MakeTempFolder(QStringLiteral("prep6"));
    QDir().mkpath(d + QStringLiteral("/lib"));
    const QString video = d + QStringLiteral("/lib/clip.mp4");
    QProcess p;
    // Makes a one-second clip with a tone and a blue picture, so that the real probe finds both an
    // audio and a video stream.
    p.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"), QStringLiteral("-f"),
                     QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=blue:s=64x48:d=1"),
                     QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                     QStringLiteral("-shortest"), QStringLiteral("-y"), video});
    ASSERT_TRUE(p.waitForFinished(60000));
    // waitForFinished is also true when ffmpeg ends with an error, so the file itself is checked
    // too.
    ASSERT_TRUE(QFileInfo::exists(video));

    FakeMediaFrame frame(d);
    frame.bRealProbe = true;
    frame.AddSong(40, d + QStringLiteral("/lib"), QStringLiteral("clip.mp4"));
    // The same clip gets a second number because the folder for 40 would be reused as prepared,
    // and karaoke mode would never come into play.
    frame.AddSong(41, d + QStringLiteral("/lib"), QStringLiteral("clip.mp4"));
    CWebMedia media(&frame);
    QStringList plain;
    EXPECT_TRUE(media.PrepareWebMedia(QStringLiteral("40"), plain));
    // Outside karaoke mode the video is listed once, as the lyric file, and no separate music line
    // is written.
    EXPECT_EQ(plain, QStringList{QStringLiteral("LyricFile:clip.mp4")});

    frame.bKaraoke = true;
    QStringList lines;
    EXPECT_TRUE(media.PrepareWebMedia(QStringLiteral("41"), lines));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("MusicFile:clip.aac"), QStringLiteral("LyricFile:clip.mp4")}));
    // The exact size depends on the encoder, so this just checks that the extracted file holds
    // more than a stub.
    EXPECT_GT(QFileInfo(frame.media + QStringLiteral("/41/clip.aac")).size(), 100);
    EXPECT_EQ(QFileInfo(frame.media + QStringLiteral("/41/clip.mp4")).size(), QFileInfo(video).size());
    EXPECT_FALSE(QFileInfo::exists(d + QStringLiteral("/lib/clip.aac")));  // nothing written into the library
}

TEST(WebMediaPrune, KeepsTheNewest129AndClearRemovesAll)
{
    const QString d = kttest::MakeTempFolder(QStringLiteral("prune"));
    FakeMediaFrame frame(d);
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < 130; ++i) {
        const QString n = QString::number(1000 + i);
        const QString list = frame.media + u'/' + n + u'/' + n + QStringLiteral(".txt");
        Touch(list);
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Age is set on the list files, ten seconds apart, with 1000 the oldest. All 130 lie most
        // of a day back, so the song prepared below is the newest.
        ASSERT_TRUE(f.setFileTime(base.addSecs(i * 10), QFileDevice::FileModificationTime));
    }
    QDir().mkpath(frame.media + QStringLiteral("/other"));  // no list file: not ours, stays
    Touch(d + QStringLiteral("/lib/a.mp3"));
    frame.AddSong(7, d + QStringLiteral("/lib"), QStringLiteral("a.mp3"));
    CWebMedia media(&frame);
    QStringList lines;
    // Preparing a song also prunes the media folder, after the new one has joined the count: 130 +
    // 1 - 129 = 2 to remove.
    ASSERT_TRUE(media.PrepareWebMedia(QStringLiteral("7"), lines));
    // 131 prepared: the two oldest go, 129 stay.
    EXPECT_FALSE(QFileInfo::exists(frame.media + QStringLiteral("/1000")));
    EXPECT_FALSE(QFileInfo::exists(frame.media + QStringLiteral("/1001")));
    EXPECT_TRUE(QFileInfo::exists(frame.media + QStringLiteral("/1002/1002.txt")));
    EXPECT_TRUE(QFileInfo::exists(frame.media + QStringLiteral("/7/a.mp3")));
    EXPECT_EQ(QDir(frame.media).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 130);  // 129 + "other"

    // Goes by the list file as pruning does, so "other" survives here too while the song just
    // prepared is removed.
    media.ClearUploadedMedia();
    EXPECT_EQ(QDir(frame.media).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("other")});
}
