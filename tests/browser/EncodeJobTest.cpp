// Background jobs: output names, capture lists, tool command lines, the row loop with cancel, real
// conversions with ffmpeg and real MP3 capture with the encoder library.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

#include "browser/list/EncodeJob.h"
#include "common/TestUtil.h"
#include "lists/ItemInfo.h"
#include "shell/MP3Info.h"

namespace {

struct Notice {
    int nCase, nCode;
    LPARAM lParam;
    QString text;
};

// Frame that keeps the job's notices in the order they were posted, so a test can check them after
// Run(). The tests also set its inherited m_bJobCancel to cancel a job. The job holds a pointer to
// the frame, so the frame is declared first and outlives it.
class RecordingFrame : public CBrowserFrameServices {
public:
    void PostThreadNotify(int nCase, int nCode, LPARAM lParam, const QString& text) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_notices.push_back({nCase, nCode, lParam, text});
    }
    // Returns a copy made under the lock, so the caller can walk it while further notices arrive.
    std::vector<Notice> Notices()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_notices;
    }
    // Keeps the progress texts, those with code 1, and drops other notices. It locks through
    // Notices(); taking m_lock here as well would deadlock, because std::mutex is not recursive.
    QStringList Texts()
    {
        QStringList out;
        for (const Notice& n : Notices())
            if (n.nCase == NOTIFY_PROGRESS && n.nCode == 1)
                out << n.text;
        return out;
    }
    std::mutex m_lock;
    std::vector<Notice> m_notices;
};

// The default pattern names an output after the row's title: a row titled "Title 1" ends up as
// "Title 1.avi".
EncodeJobParams Params(int nKind, const QString& dest, const QString& pattern = QStringLiteral("%3"))
{
    EncodeJobParams p;
    p.dwJobKind = nKind;
    p.dwSampleRate = 44100;
    p.dwBitrate = 128;
    itemlist::SetText(p.szDestFolder, dest);
    itemlist::SetText(p.szNamingPattern, pattern);
    return p;
}

// Row n gets track n + 1, so Row(2, ...) is track 3. The path is only taken apart as text here, so
// the file need not exist; tests that need a source create it themselves.
EncodeJobRow Row(int n, const QString& path, const QString& title)
{
    EncodeJobRow r;
    r.nRow = n;
    r.strPath = path;
    r.strName = QFileInfo(path).fileName();
    r.strTitle = title;
    r.strArtist = QStringLiteral("Band");
    r.strAlbum = QStringLiteral("Album");
    r.strGenre = QStringLiteral("Pop");
    r.nTrack = n + 1;
    r.nYear = 2001;
    r.nDuration = 61;
    r.llSize = 1000;
    return r;
}

// Creates the file or replaces its content, and reports false on a short write. It does not create
// folders, so a missing parent folder makes it fail. The file is closed on return and can be read
// at once.
bool Touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Generates one second of test picture and a 440 Hz tone, so no sample media is needed. ffmpeg
// picks the container from the extension of path, which is how the same call makes both .mp4 and
// .flv sources.
bool MakeVideo(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-f", "lavfi", "-i",
             "sine=frequency=440:duration=1", "-shortest", path});
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFileInfo(path).size() > 0;
}

// Track source with a computed tone in place of a disc. One second is 44100 frames of two 16-bit
// channels, 44100 * 4 = 176400 bytes. The graphics are handed out as given, whether or not the job
// asked for them.
class SinePcm : public CJobPcmSource {
public:
    explicit SinePcm(int nSeconds, QByteArray graphics = {})
        : m_llTotal(int64_t(nSeconds) * 176400), m_graphics(std::move(graphics))
    {
    }
    int64_t TotalBytes() const override { return m_llTotal; }
    QByteArray Graphics() const override { return m_graphics; }
    DWORD Read(BYTE* pBuffer, DWORD nBytes) override
    {
        // Limits the read to what is left and rounds down to whole 4-byte frames: a request for 10
        // bytes yields 8. At the end of the track the result is 0.
        const DWORD n = static_cast<DWORD>(std::min<int64_t>(nBytes, m_llTotal - m_llPos)) & ~3u;
        auto* s = reinterpret_cast<int16_t*>(pBuffer);
        for (DWORD i = 0; i < n / 4; ++i) {
            // The angle uses the frame number within the whole track, not within this buffer, so
            // the tone runs on without a jump between reads. 0.0627 radians per frame is about 440
            // Hz at 44100 frames per second.
            const int16_t v = static_cast<int16_t>(8000 * std::sin(double(m_llPos / 4 + i) * 0.0627));
            s[2 * i] = s[2 * i + 1] = v;
        }
        m_llPos += n;
        return n;
    }

private:
    int64_t m_llTotal, m_llPos = 0;
    QByteArray m_graphics;
};

}  // namespace

TEST(EncodeJobRules, OutputBaseSkipsTakenNames)
{
    const QString dir = kttest::MakeTempFolder("Rips");
    ASSERT_TRUE(Touch(dir + "/Song.mp3"));
    ASSERT_TRUE(Touch(dir + "/Song (1).mp3"));
    // "Song" and "Song (1)" are both taken, so the count moves on to 2. The result carries no
    // extension.
    EXPECT_EQ(CEncodeJob::ChooseOutputBase(dir, "Song", ".mp3"), dir + "/Song (2)");
    // Only files with the requested extension count as taken, so the two MP3s don't block an AVI
    // of the same name.
    EXPECT_EQ(CEncodeJob::ChooseOutputBase(dir, "Song", ".avi"), dir + "/Song");
}

TEST(EncodeJobRules, CaptureListNameAndLine)
{
    const QDate may1(2024, 5, 1);
    EXPECT_EQ(CEncodeJob::CaptureListName("/media/Rips", may1), "Rips");
    // With a trailing slash the last path part is empty, and the name falls back to the date.
    EXPECT_EQ(CEncodeJob::CaptureListName("/media/Rips/", may1), "Capture_2024-05-01");
    EXPECT_EQ(CEncodeJob::CaptureListName("D:\\Rips", may1), "Rips");
    EncodeJobRow r = Row(2, "/cd/Track 03.cda", "Song");
    // The line number is padded to six digits, and the output name passed in is listed, not the
    // row's own "Track 03.cda". The 61 is the row's duration, and the tail joins track, genre and
    // year.
    EXPECT_EQ(CEncodeJob::CaptureLine(1, r, "Song (2).mp3", "/media/Rips"),
              "000001|Song|Band|Song (2).mp3|/media/Rips|Album|[0,0,0,0,0,-9,0,0,61]()|3-Pop-2001");
}

TEST(EncodeJobRules, ConvertTargetsAndOptions)
{
    // The source already has the target's extension, so "_copy" keeps the tool from writing over
    // the file it is reading.
    EXPECT_EQ(CEncodeJob::ConvertOutput("/v/movie.mp4", ENCODE_JOB_CONVERT_MP4), "/v/movie_copy.mp4");
    EXPECT_EQ(CEncodeJob::ConvertOutput("/v/clip.flv", ENCODE_JOB_CONVERT_AVI), "/v/clip.avi");
    // Only the extension of the file name is replaced; the dot in the folder "a.b" stays.
    EXPECT_EQ(CEncodeJob::ConvertOutput("/v/a.b/clip.MPG", ENCODE_JOB_CONVERT_MP4), "/v/a.b/clip.mp4");
    const QStringList same = CEncodeJob::ConvertArguments("ffmpeg", "/v/movie.mp4", "/v/movie_copy.mp4",
                                                          ENCODE_JOB_CONVERT_MP4);
    EXPECT_EQ(same.join(' '),
              "ffmpeg -i file:/v/movie.mp4 -vcodec libx264 -b:v 2600k -acodec aac -ar 48000 -b:a 128k -y "
              "file:/v/movie_copy.mp4");
    const QStringList avi = CEncodeJob::ConvertArguments("ffmpeg", "/v/clip.flv", "/v/clip.avi",
                                                         ENCODE_JOB_CONVERT_AVI);
    EXPECT_TRUE(avi.join(' ').contains("-c:v mpeg4 -vtag xvid -b:v 5000k"));
    // A name with blanks and shell characters stays one argument.
    const QStringList odd = CEncodeJob::ConvertArguments("ffmpeg", "/v/a b;rm -rf x.mpg", "/v/a b;rm -rf x.mp4",
                                                         ENCODE_JOB_CONVERT_MP4);
    // Index 2 is the input, after the program and "-i".
    EXPECT_EQ(odd[2], "file:/v/a b;rm -rf x.mpg");
    EXPECT_EQ(odd.back(), "file:/v/a b;rm -rf x.mp4");
    // A name that looks like a protocol or an option is still read as a file.
    EXPECT_EQ(CEncodeJob::ConvertArguments("ffmpeg", "/v/concat:a|b.mpg", "/v/-x.mp4", ENCODE_JOB_CONVERT_MP4).back(),
              "file:/v/-x.mp4");
}

TEST(EncodeJobRules, DvdAndVcdCommands)
{
    // Audio track 2 becomes stream 0:3, and stream 0:0 is mapped beside it. Track 0 adds no -map
    // at all, which leaves the choice of streams to ffmpeg.
    const QString two = CEncodeJob::DvdEncodeArguments("ffmpeg", "/w/temp/dump.vob", 2, "/r/T.avi").join(' ');
    EXPECT_TRUE(two.endsWith("-b:a 128k -map 0:0 -map 0:3 file:/r/T.avi")) << qPrintable(two);
    EXPECT_FALSE(CEncodeJob::DvdEncodeArguments("ffmpeg", "d", 0, "o").contains("-map"));
    EXPECT_EQ(CEncodeJob::DvdDumpArguments("mplayer", "/media/dvd", {"dvd://2"}, "/w/temp/dump.vob").join(' '),
              "mplayer -dvd-device /media/dvd dvd://2 -dumpstream -dumpfile /w/temp/dump.vob");
    // The row names a .VCD entry, while the data is read from the .DAT file of the same stem. The
    // run tests therefore create .DAT files for rows that end in .VCD.
    EXPECT_EQ(CEncodeJob::VcdSource("/cd/MPEGAV/AVSEQ01.VCD"), "/cd/MPEGAV/AVSEQ01.DAT");
    EXPECT_TRUE(CEncodeJob::VcdArguments("ffmpeg", "s", "o").join(' ').contains("-b:v 1200k -s 640x480"));
    EXPECT_TRUE(CEncodeJob::IsConvertSource("A.WEBM"));
    EXPECT_FALSE(CEncodeJob::IsConvertSource("a.mp3"));
}

TEST(EncodeJobRun, CancelDuringTheSecondOfThreeRows)
{
    const QString cd = kttest::MakeTempFolder("vcd");
    // "Rips" is not created here. The tool callback can write its output only if Run() has made
    // the folder first.
    const QString dest = kttest::MakeTempFolder("out") + "/Rips";
    std::vector<EncodeJobRow> rows;
    for (int i = 0; i < 3; ++i) {
        const QString path = QStringLiteral("%1/AVSEQ0%2.VCD").arg(cd).arg(i + 1);
        ASSERT_TRUE(Touch(QString(path).replace(".VCD", ".DAT")));
        rows.push_back(Row(i, path, QStringLiteral("Title %1").arg(i + 1)));
    }
    RecordingFrame frame;
    EncodeJobParams p = Params(ENCODE_JOB_DISC_VIDEO, dest);
    CEncodeJob job(&frame, p, rows);
    job.m_strToolFolder = "/opt/tools";
    job.m_strCaptureFolder = kttest::MakeTempFolder("cap") + "/Playlist/Capture";
    job.m_fnOpenFolder = [](const QString&) { return true; };
    std::map<int, QString> results;
    // Keeps just the last text per row, so a row that was never started has no entry.
    job.m_fnResult = [&](int nRow, const QString& s) { results[nRow] = s; };
    QList<QStringList> runs;
    job.m_fnRunTool = [&](const QStringList& argv, const QString& folder) {
        EXPECT_EQ(folder, "/opt/tools");
        runs << argv;
        Touch(QString(argv.back()).remove(0, 5));  // the tool's output (after "file:")
        // The flag is set after the output was written, and the callback still returns true. The
        // row must end as "Cancel" all the same: a cancel outweighs a tool that reports success.
        if (runs.size() == 2)
            frame.m_bJobCancel = 1;  // the operator cancels while the second tool runs
        return true;
    };
    // A cancelled run returns 0 too, so the return value does not tell the caller about the
    // cancel; the row results do.
    EXPECT_EQ(job.Run(), 0);
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0][0], "/opt/tools/ffmpeg");
    EXPECT_EQ(runs[0][3], "file:" + cd + "/AVSEQ01.DAT");
    EXPECT_EQ(results[0], "100%");
    EXPECT_EQ(results[1], "Cancel");
    // The third row is never begun, so it gets no result, not even "Cancel".
    EXPECT_EQ(results.count(2), 0u);
    EXPECT_TRUE(QFileInfo::exists(dest + "/Title 1.avi"));
    EXPECT_FALSE(QFileInfo::exists(dest + "/Title 2.avi")) << "the unfinished output is deleted";
    // Row 1 was finished before the cancel, so it stays listed and the list file is still written.
    ASSERT_EQ(job.CaptureLines().size(), 1);
    EXPECT_EQ(job.CaptureListPath(), job.m_strCaptureFolder + "/Rips.txt");
    ASSERT_TRUE(QFileInfo::exists(job.CaptureListPath()));
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(kttest::ReadAll(job.CaptureListPath()).constData() + 2));
    EXPECT_TRUE(text.contains("|Title 1|Band|Title 1.avi|" + dest + "|Album|")) << qPrintable(text);
    EXPECT_FALSE(text.contains("Title 2"));
    const QStringList texts = frame.Texts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.back(), "Capture Completed.");
    // The counter starts at 1 and runs over all the rows, including those the cancel leaves
    // undone.
    EXPECT_TRUE(texts.contains("(2/3) File ripping & encoding... Please wait"));
}

TEST(EncodeJobRun, RealConvertsWithFfmpeg)
{
    if (CEncodeJob::ToolFolder().isEmpty())
        GTEST_SKIP() << "no ffmpeg";
    const QString dir = kttest::MakeTempFolder("conv");
    ASSERT_TRUE(MakeVideo(dir + "/movie.mp4"));
    ASSERT_TRUE(MakeVideo(dir + "/clip.flv"));
    // Takes the plain target name, so the AVI case has to move on to "clip (1).avi".
    ASSERT_TRUE(Touch(dir + "/clip.avi", "old"));
    const struct {
        int nKind;
        const char* src;
        const char* out;
    } cases[] = {{ENCODE_JOB_CONVERT_MP4, "movie.mp4", "movie_copy.mp4"},
                 {ENCODE_JOB_CONVERT_AVI, "clip.flv", "clip (1).avi"}};
    for (const auto& c : cases) {
        RecordingFrame frame;
        // The destination is empty for conversions; the output lands beside its source.
        CEncodeJob job(&frame, Params(c.nKind, QString()), {Row(0, dir + "/" + c.src, "x")});
        job.m_strToolFolder = CEncodeJob::ToolFolder();
        bool bRelisted = false;
        job.m_fnRelist = [&] { bRelisted = true; };
        QString result;
        job.m_fnResult = [&](int, const QString& s) { result = s; };
        job.Run();
        EXPECT_EQ(result, "100%") << c.src;
        // The size check catches a tool that reports success but leaves an empty or nearly empty
        // file.
        EXPECT_GT(QFileInfo(dir + "/" + c.out).size(), 1000) << c.out;
        EXPECT_TRUE(bRelisted);
        EXPECT_EQ(frame.Texts().back(), "Converting Completed.");
    }
    EXPECT_EQ(kttest::ReadAll(dir + "/clip.avi"), "old") << "an existing file of the target name is kept";
}

TEST(EncodeJobRun, FailedToolsAndMissingSourcesAreErrorsAndNotListed)
{
    const QString cd = kttest::MakeTempFolder("vcd2");
    const QString dest = kttest::MakeTempFolder("out2") + "/Rips";
    // Only the first row's .DAT exists. Row 0 thus reaches the tool and fails there, while row 1
    // fails before any tool is started.
    ASSERT_TRUE(Touch(cd + "/AVSEQ01.DAT"));
    std::vector<EncodeJobRow> rows = {Row(0, cd + "/AVSEQ01.VCD", "Fails"), Row(1, cd + "/AVSEQ02.VCD", "Missing")};
    RecordingFrame frame;
    CEncodeJob job(&frame, Params(ENCODE_JOB_DISC_VIDEO, dest), rows);
    job.m_strCaptureFolder = kttest::MakeTempFolder("cap2");
    job.m_fnOpenFolder = [](const QString&) { return true; };
    int nRuns = 0;
    job.m_fnRunTool = [&](const QStringList&, const QString&) {
        ++nRuns;
        return false;  // the tool exited with an error
    };
    std::map<int, QString> results;
    job.m_fnResult = [&](int nRow, const QString& s) { results[nRow] = s; };
    job.Run();
    EXPECT_EQ(nRuns, 1) << "no tool for a missing source";
    EXPECT_EQ(results[0], "Error");
    EXPECT_EQ(results[1], "Error");
    EXPECT_TRUE(job.CaptureLines().isEmpty());
    EXPECT_TRUE(job.CaptureListPath().isEmpty()) << "no capture list without a produced file";
}

TEST(EncodeJobRun, CancelEndsARunningTool)
{
    RecordingFrame frame;
    // No rows are needed, because the test calls RunTool() directly and not through Run().
    CEncodeJob job(&frame, Params(ENCODE_JOB_CONVERT_MP4, QString()), {});
    std::thread canceller([&] {
        // The delay gives the tool time to start, so the cancel meets a running process and not
        // one still to be launched.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        frame.m_bJobCancel = 1;
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(job.RunTool({QStandardPaths::findExecutable("sleep"), "60"}, "/"))
        << "a cancelled tool did not finish";
    // Joining before the flag is cleared below makes sure that the thread can't set it again
    // afterwards.
    canceller.join();
    // The tool would sleep for 60 seconds; returning within 30 shows that it was ended and not
    // waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    // Left set, the flag would make the later calls look cancelled, and the "true" case could not
    // succeed.
    frame.m_bJobCancel = 0;
    // A program that can't be started gives the same false as one that fails.
    EXPECT_FALSE(job.RunTool({"/no/such/tool"}, "/"));
    EXPECT_TRUE(job.RunTool({QStandardPaths::findExecutable("true")}, "/"));
    EXPECT_FALSE(job.RunTool({QStandardPaths::findExecutable("false")}, "/")) << "a non-zero exit is a failure";
}

TEST(EncodeJobRun, CdCaptureWritesTaggedMp3sAndSkipsTracksThatDoNotOpen)
{
    const QString dest = kttest::MakeTempFolder("cdout") + "/Rips";
    ASSERT_TRUE(QDir().mkpath(dest));
    // Occupies the first row's name, so its capture goes to "First (1).mp3" and this file is left
    // alone.
    ASSERT_TRUE(Touch(dest + "/First.mp3"));
    RecordingFrame frame;
    std::vector<EncodeJobRow> rows = {Row(0, "/cd/Track 01.cda", "First"), Row(1, "/cd/Track 02.cda", "Missing"),
                                      Row(2, "/cd/Track 03.cda", "Third")};
    CEncodeJob job(&frame, Params(ENCODE_JOB_CD_CAPTURE, dest), rows);
    job.m_strCaptureFolder = kttest::MakeTempFolder("cdcap");
    // The disc's details differ from the rows' "Album", "Pop" and 2001, so the tags read back
    // below show which of the two the job used.
    job.m_disc.strTitle = "Disc";
    job.m_disc.strArtist = "Disc Band";
    job.m_disc.strGenre = "Rock";
    job.m_disc.nYear = 1999;
    // Makes opening the folder fail. That must lead to a warning only; the captured tracks still
    // count as done.
    job.m_fnOpenFolder = [](const QString&) { return false; };
    QStringList warnings;
    job.m_fnWarning = [&](const QString& s) { warnings << s; };
    job.m_fnOpenTrack = [](const EncodeJobRow& r) -> std::unique_ptr<CJobPcmSource> {
        if (r.strTitle == "Missing")
            return nullptr;
        return std::make_unique<SinePcm>(2);
    };
    // Collects the texts of a row in order, so the test can see the 50% step as well as the final
    // 100%.
    std::map<int, QStringList> results;
    job.m_fnResult = [&](int nRow, const QString& s) { results[nRow] << s; };
    job.Run();
    // Two of the three tracks open, so a run with no result at all is taken to mean that the
    // encoder could not be loaded.
    if (results.empty())
        GTEST_SKIP() << "no MP3 encoder library";
    EXPECT_EQ(results[0].back(), "100%");
    EXPECT_TRUE(results[0].contains("50%"));
    EXPECT_EQ(results.count(1), 0u) << "a track that does not open gets no result";
    const QString mp3 = dest + "/First (1).mp3";
    ASSERT_GT(QFileInfo(mp3).size(), 1000);
    CMP3Info info;
    ASSERT_TRUE(info.Parse(mp3));
    EXPECT_EQ(info.m_strTitle, "First");
    // The album tag joins the disc's artist and title.
    EXPECT_EQ(info.m_strAlbum, "Disc Band / Disc");
    EXPECT_EQ(info.m_strYear, "1999");
    EXPECT_EQ(info.m_nGenre, 17);  // "Rock"
    ASSERT_EQ(job.CaptureLines().size(), 2);
    EXPECT_TRUE(job.CaptureLines()[0].contains("|First (1).mp3|"));
    EXPECT_TRUE(job.CaptureLines()[1].startsWith("000002|Third|"));
    EXPECT_TRUE(warnings.contains("Opening Folder Path Failed."));
    EXPECT_EQ(frame.Texts().back(), "Encoding Completed.");
}

// The capture dialog's "CD+G" box and what the track carried: a .cdg beside the MP3 only when the
// box is ticked and the subcode held graphics instructions.
struct CdgCase {
    DWORD dwCdgBox;
    bool bGraphics;
    bool bCdgFile;
};

// Holds no state of its own; it only carries the CdgCase into the test.
class EncodeJobCdg : public ::testing::TestWithParam<CdgCase> {};

TEST_P(EncodeJobCdg, TheTracksGraphicsGoBesideTheMp3AsTheBoxSays)
{
    const CdgCase c = GetParam();
    const QString dest = kttest::MakeTempFolder("cdgout") + "/Rips";
    ASSERT_TRUE(QDir().mkpath(dest));
    // Two seconds of packs: 150 sectors of four, a memory-preset instruction in every first pack.
    QByteArray packs(150 * 96, '\0');
    // Without graphics the packs stay zero but are still handed to the job. That case therefore
    // checks that the content decides, not whether the data is empty.
    if (c.bGraphics)
        for (int i = 0; i < packs.size(); i += 96) {
            packs[i] = 0x09;
            packs[i + 1] = 0x01;
            // The value follows the sector number and wraps at 16, so sector 17 gets 1. Lost or
            // reordered sectors would then show in the comparison at the end.
            packs[i + 4] = static_cast<char>(i / 96 % 16);
        }
    RecordingFrame frame;
    EncodeJobParams params = Params(ENCODE_JOB_CD_CAPTURE, dest);
    // The box travels in dwReserved; any non-zero value should make the job ask for graphics.
    params.dwReserved = c.dwCdgBox;
    CEncodeJob job(&frame, params, {Row(0, "/cd/Track 01.cda", "Sung")});
    job.m_strCaptureFolder = kttest::MakeTempFolder("cdgcap");
    job.m_fnOpenFolder = [](const QString&) { return true; };
    bool bAskedGraphics = false;
    job.m_fnOpenTrack = [&](const EncodeJobRow& r) -> std::unique_ptr<CJobPcmSource> {
        // Records what the job asked for. The source returns its packs either way, so with the box
        // off the missing .cdg is the job's own decision.
        bAskedGraphics = r.bReadGraphics;
        return std::make_unique<SinePcm>(2, packs);
    };
    std::map<int, QStringList> results;
    job.m_fnResult = [&](int nRow, const QString& s) { results[nRow] << s; };
    job.Run();
    if (results.empty())
        GTEST_SKIP() << "no MP3 encoder library";
    EXPECT_EQ(bAskedGraphics, c.dwCdgBox != 0);
    ASSERT_EQ(results[0].back(), "100%");
    ASSERT_TRUE(QFileInfo(dest + "/Sung.mp3").isFile());
    QFile cdg(dest + "/Sung.cdg");
    ASSERT_EQ(cdg.exists(), c.bCdgFile);
    if (c.bCdgFile) {
        ASSERT_TRUE(cdg.open(QIODevice::ReadOnly));
        // The packs must reach the file byte for byte, zero packs included.
        EXPECT_EQ(cdg.readAll(), packs);
    }
}

INSTANTIATE_TEST_SUITE_P(EncodeJobRun, EncodeJobCdg,
                         ::testing::Values(CdgCase{1, true, true}, CdgCase{0, true, false}, CdgCase{1, false, false}));

TEST(EncodeJobRules, OnlyPacksWithCdgInstructionsCountAsGraphics)
{
    // 96 bytes are four packs of 24, so index 48 is the first byte of the third pack. The search
    // must look beyond the first pack.
    QByteArray packs(96, '\0');
    EXPECT_FALSE(CEncodeJob::HasCdgInstructions(packs));
    EXPECT_FALSE(CEncodeJob::HasCdgInstructions(QByteArray()));
    // 0xC9 & 0x3F is 0x09, so the command still matches once the top two bits are masked off.
    packs[48] = static_cast<char>(0xC9);  // the P and Q bits above the six-bit command
    EXPECT_TRUE(CEncodeJob::HasCdgInstructions(packs));
    packs[48] = 0x08;
    EXPECT_FALSE(CEncodeJob::HasCdgInstructions(packs));
}

TEST(EncodeJobRun, DvdTitleIsDumpedThenEncodedWithTheChosenAudio)
{
    const QString work = kttest::MakeTempFolder("work");
    const QString dest = kttest::MakeTempFolder("dvdout") + "/Movies";
    RecordingFrame frame;
    EncodeJobParams p = Params(ENCODE_JOB_DISC_VIDEO, dest);
    p.dwDvd = 1;
    p.dwAudioTrack = 2;
    std::vector<EncodeJobRow> rows = {Row(0, "/media/dvd/VIDEO_TS/Title_02.dvd", "Feature"),
                                      Row(1, "/media/dvd/VIDEO_TS/Title_09.dvd", "NoTitle")};
    CEncodeJob job(&frame, p, rows);
    job.m_strToolFolder = "/opt/tools";
    job.m_strWorkFolder = work;
    job.m_strDvdDevice = "/media/dvd";
    job.m_strCaptureFolder = kttest::MakeTempFolder("dvdcap");
    job.m_fnOpenFolder = [](const QString&) { return true; };
    // Returning 0 tells the job that the row has no title on the disc. The second row then ends in
    // an error without a tool run.
    job.m_fnDvdTitleArgs = [](const EncodeJobRow& r, QStringList& args) {
        if (r.strTitle != "Feature")
            return 0;
        args = {"dvd://2"};
        return 2;
    };
    QList<QStringList> runs;
    std::vector<int> phases;
    job.m_fnRunTool = [&](const QStringList& argv, const QString&) {
        runs << argv;
        // Read while the tool is running: phase 1 is the dump, phase 2 the encode. After the run
        // it must be back to 0.
        phases.push_back(job.CurrentProgress().nPhase);
        QString out = argv.back();
        // The dump step passes a plain path and the encode step one with "file:", so the prefix is
        // removed only where it is present.
        if (out.startsWith("file:"))
            out.remove(0, 5);
        // Touch() can't create folders, so the dump succeeds only if the job has already made
        // "temp" in the work folder.
        return Touch(out, "video");
    };
    std::map<int, QString> results;
    job.m_fnResult = [&](int nRow, const QString& s) { results[nRow] = s; };
    job.Run();
    ASSERT_EQ(runs.size(), 2) << "dump and encode; no title, no tool";
    EXPECT_EQ(runs[0].join(' '),
              "/opt/tools/mplayer -dvd-device /media/dvd dvd://2 -dumpstream -dumpfile " + work + "/temp/dump.vob");
    // The encoder reads the very file the dump step wrote. Its path holds nothing of the row, so a
    // second title would use the same one.
    EXPECT_EQ(runs[1][3], "file:" + work + "/temp/dump.vob");
    EXPECT_TRUE(runs[1].join(' ').contains("-map 0:0 -map 0:3 file:" + dest + "/Feature.avi"));
    EXPECT_EQ(phases, (std::vector<int>{1, 2}));
    EXPECT_EQ(job.CurrentProgress().nPhase, 0);
    EXPECT_EQ(results[0], "100%");
    EXPECT_EQ(results[1], "Error") << "the first title's dump is not encoded again under this name";
    EXPECT_FALSE(QFileInfo::exists(dest + "/NoTitle.avi"));
    EXPECT_EQ(job.CaptureLines().size(), 1);
    EXPECT_EQ(frame.Texts().back(), "Capture Completed.");
}
