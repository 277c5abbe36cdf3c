// The browser list's job commands: which rows a convert or rip takes, their result texts coming back
// from the job thread, and the boxes of an empty selection.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>

#include <algorithm>
#include <mutex>

#include "browser/list/DirListView.h"
#include "common/TestUtil.h"

namespace {

// Notices can arrive from the job thread while the test runs, so the vectors are filled under the
// mutex. A test that reads them must hold it too.
struct JobFrame : CBrowserFrameServices {
    std::mutex lock;
    std::vector<std::pair<int, int>> notices;
    QStringList texts;
    void PostThreadNotify(int nCase, int nCode, LPARAM, const QString& text) override
    {
        std::lock_guard<std::mutex> g(lock);
        notices.push_back({nCase, nCode});
        // Code 1 notices carry the text line, so only those are kept in texts. Their order is the
        // order in which they were posted.
        if (nCase == NOTIFY_PROGRESS && nCode == 1)
            texts << text;
    }
};

// Rows are looked up by name because their numbers depend on the sort order and on the ".." row.
// The result is -1 when no row matches, so callers must name a file that is listed.
int RowOf(CDirListView& v, const QString& name)
{
    for (int i = 0; i < v.Listing().RowCount(); ++i)
        if (v.Listing().Row(i)->Name() == name)
            return i;
    return -1;
}

void Select(CDirListView& v, const QStringList& names)
{
    // The old selection is cleared first, since the Select flag adds to what is already selected.
    v.clearSelection();
    for (const QString& n : names)
        v.selectionModel()->select(v.model()->index(RowOf(v, n), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The file is closed, and its four bytes written out, when f goes out of scope. ASSERT_TRUE needs
// a function returning void, and a failure leaves this helper only, not the calling test.
void Touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
}

}  // namespace

TEST(DirListJobs, ConvertTakesOnlyVideosAndResultsComeBackToTheRows)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("jobs"));
    Touch(dir + "/clip.mpg");
    Touch(dir + "/movie.MP4");
    Touch(dir + "/notes.txt");
    JobFrame frame;
    CDirListView v(&frame);
    v.ListSelectDirectory("My Computer\\" + dir);
    v.Listing().WaitMediaInfo();
    v.Listing().m_strJobToolFolder = "/opt/media";
    QList<QStringList> runs;
    // This takes the place of starting a process. It has no lock around runs, so the list is read
    // only after WaitJob has returned.
    v.Listing().m_fnJobRunTool = [&](const QStringList& argv, const QString&) {
        runs << argv;
        // The last argument is the output with a "file:" prefix of five characters, which is
        // removed to get the real path. Success needs all five bytes of "video" written.
        QFile out(QString(argv.back()).remove(0, 5));
        return out.open(QIODevice::WriteOnly) && out.write("video") == 5;
    };
    QString relisted;
    // The relisting is recorded instead of carried out, so the rows and their result texts are
    // still there to check.
    v.Listing().m_fnJobRelist = [&](const QString& p) { relisted = p; };
    Select(v, {"clip.mpg", "movie.MP4", "notes.txt"});
    v.OnConvertToMp4();
    v.Listing().WaitJob();
    // Three rows are selected but two runs follow, as notes.txt is passed over. The assert guards
    // the indexing of runs below.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0][0], "/opt/media/ffmpeg");
    EXPECT_EQ(runs[0][2], "file:" + dir + "/clip.mpg");
    EXPECT_EQ(runs[0].back(), "file:" + dir + "/clip.mp4");
    // Names differ only in case: a file of its own here, so no "_copy".
    EXPECT_EQ(runs[1].back(), "file:" + dir + "/movie.mp4");
    EXPECT_TRUE(runs[1].join(' ').contains("-vcodec libx264 -b:v 2600k")) << "already MP4: the re-encode options";
    EXPECT_EQ(v.Listing().Row(RowOf(v, "clip.mpg"))->strResult, "100%");
    EXPECT_EQ(v.Listing().Row(RowOf(v, "movie.MP4"))->strResult, "100%");
    EXPECT_EQ(v.Listing().Row(RowOf(v, "notes.txt"))->strResult, "0%") << "selected, yet no video";
    // The path went in with a backslash after My Computer and comes back with a slash.
    EXPECT_EQ(relisted, "My Computer/" + dir);
    // The lock is held for the rest of the test, because the iterators below point into the vector
    // and a further push_back could make them invalid.
    std::lock_guard<std::mutex> g(frame.lock);
    // Code 3 must be followed directly by code 4, and the last notice of all must be a code 1
    // text.
    const auto start = std::find(frame.notices.begin(), frame.notices.end(), std::make_pair(NOTIFY_PROGRESS, 3));
    ASSERT_NE(start, frame.notices.end());
    ASSERT_NE(start + 1, frame.notices.end());
    EXPECT_EQ(start[1], std::make_pair(NOTIFY_PROGRESS, 4));
    EXPECT_EQ(frame.notices.back(), std::make_pair(NOTIFY_PROGRESS, 1));
    // The count in the text is 2: it covers the files that will be converted, not the three
    // selected rows.
    EXPECT_EQ(frame.texts.front(), "2 File converting... Please wait.");
    EXPECT_EQ(frame.texts.back(), "Converting Completed.");
}

TEST(DirListJobs, EmptySelectionAndPlainFilesStartNothing)
{
    const QString dir = QDir::cleanPath(kttest::MakeTempFolder("jobs2"));
    Touch(dir + "/clip.mpg");
    JobFrame frame;
    CDirListView v(&frame);
    v.ListSelectDirectory("My Computer\\" + dir);
    v.Listing().WaitMediaInfo();
    QStringList boxes;
    v.m_fnMessage = [&](const QString& s) { boxes << s; };
    // The question is recorded in the same list as the messages and answered with yes, so
    // StartEncodeJob goes on as if the user had agreed to select all.
    v.m_fnAskYesNo = [&](const QString& s) {
        boxes << s;
        return true;
    };
    int nDialogs = 0;
    v.m_fnRipDialog = [&](int, const DirRow&, EncodeJobParams&) {
        ++nDialogs;
        return true;
    };
    v.clearSelection();
    v.OnConvertToAvi();
    EXPECT_EQ(boxes, QStringList{"No File Select !"});
    EXPECT_FALSE(v.Listing().IsJobRunning());
    // Nothing is selected, so the question comes first. After the yes, clip.mpg is among the rows,
    // but it is an ordinary file: no dialog opens, no job starts and its result stays at "0%".
    v.StartEncodeJob();
    EXPECT_EQ(boxes.back(), "Do you want to select all?");
    EXPECT_EQ(nDialogs, 0) << "an ordinary file opens no rip dialog";
    EXPECT_EQ(v.Listing().Row(RowOf(v, "clip.mpg"))->strResult, "0%");
    EXPECT_FALSE(v.Listing().IsJobRunning());
}
