#include <gtest/gtest.h>

#include "remote/companions/ChildProcessMessages.h"

namespace {

struct Case {
    int kind;
    int64_t totalBytes;
    int totalFrames;
    const char* line;
    bool progress;
    int percent;
    const char* row;
};

TEST(ChildProcessProgress, ProgressLinesByJobKind)
{
    const Case cases[] = {
        {1, 1000, 0, "dump: 500", true, 50, "25%"},
        {1, 1000, 0, "dump:1000", true, 100, "50%"},
        {1, 0, 0, "dump: 500", false, 0, ""},  // no size: no figure
        {1, 1000, 0, "frame= 500", false, 0, ""},
        {2, 0, 600, "frame=  300", true, 50, "75%"},
        {2, 0, 0, "frame=  300", false, 0, ""},
        {3, 0, 1000, "frame= 1200", true, 100, "100%"},
        {3, 0, 1000, "frame= 250 fps=30", true, 25, "25%"},
        {3, 0, 1000, "size=  100kB", false, 0, ""},
        {0, 1000, 1000, "frame= 10", false, 0, ""},
        // A tool's figure far past the total shows as done.
        {1, 1000, 0, "dump: 99999999999999999999", true, 100, "50%"},
        {2, 0, 600, "frame= 99999999999999999999", true, 100, "100%"},
        {3, 0, 1000, "frame= 99999999999999999999", true, 100, "100%"},
    };
    for (const Case& c : cases) {
        CChildProcessProgress p;
        p.m_nJobKind = c.kind;
        p.m_nJobTotalBytes = c.totalBytes;
        p.m_nJobTotalFrames = c.totalFrames;
        p.m_strJobName = QStringLiteral("(1/2) Disc ripping... Please wait");
        p.m_bJobRow = true;
        QString posted;
        int redraws = 0;
        p.m_fnPostStatus = [&](const QString& s) { posted = s; };
        p.m_fnRedrawRow = [&] { ++redraws; };
        EXPECT_EQ(p.OnCmdLine(QString::fromLatin1(c.line)), c.progress) << c.line;
        if (c.progress) {
            EXPECT_EQ(posted, QStringLiteral("(1/2) Disc ripping... Please wait , %1 Percent Complete.").arg(c.percent))
                << c.line;
            EXPECT_EQ(p.m_strJobProgress, QString::fromLatin1(c.row)) << c.line;
            EXPECT_EQ(redraws, 1);
        } else {
            EXPECT_TRUE(posted.isEmpty()) << c.line;
            EXPECT_EQ(redraws, 0);
        }
    }
}

TEST(ChildProcessProgress, DurationLineSetsFramesOfSingleEncoding)
{
    CChildProcessProgress p;
    p.m_nJobKind = CChildProcessProgress::kJobSingleEncoding;
    int posts = 0;
    p.m_fnPostStatus = [&](const QString&) { ++posts; };
    EXPECT_FALSE(p.OnCmdLine(QStringLiteral("frame= 100")));  // before any Duration line: ignored
    EXPECT_FALSE(p.OnCmdLine(QStringLiteral("  Duration: 00:03:20.50, start: 0")));
    EXPECT_EQ(p.m_nJobDurationSeconds, 200);
    EXPECT_EQ(p.m_nJobTotalFrames, 5994);
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(p.OnCmdLine(QStringLiteral("frame= 2997")));
    EXPECT_EQ(p.m_strStatus, QStringLiteral(" , 50 Percent Complete."));
}

TEST(ChildProcessProgress, WildDurationIsHeldWhereItsFramesFit)
{
    CChildProcessProgress p;
    p.m_nJobKind = CChildProcessProgress::kJobSingleEncoding;
    EXPECT_FALSE(p.OnCmdLine(QStringLiteral("  Duration: 99999999999999999999:99999999999:99, start: 0")));
    EXPECT_EQ(p.m_nJobDurationSeconds, INT32_MAX / 30);
    EXPECT_GT(p.m_nJobTotalFrames, 0);
    EXPECT_TRUE(p.OnCmdLine(QStringLiteral("frame= 1")));
    EXPECT_EQ(p.m_strStatus, QStringLiteral(" , 0 Percent Complete."));
}

TEST(ChildProcessProgress, NothingWithoutDvdModelAndProcessId)
{
    CChildProcessProgress p;
    p.m_nJobKind = 1;
    p.m_nJobTotalBytes = 10;
    EXPECT_FALSE(p.OnCmdLine(QStringLiteral("dump: 5"), false));
    EXPECT_EQ(p.OnCmdProcessHandle(4242), 0);
    EXPECT_EQ(p.m_dwToolProcessId, 4242u);
    p.OnCmdFinished();
    EXPECT_EQ(p.m_dwToolProcessId, 0u);
}

}  // namespace
