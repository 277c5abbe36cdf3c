/*
 * Runs the shell-style helpers on real files and processes and checks what is left on disk. File
 * operations are set up step by step, with the operation, flags, sources and destinations given
 * before Go carries them out. Other tests cover the autostart entry, starting a program, the cache
 * of file types and bringing a window to the front. Work is done in temporary folders, and the
 * configuration folder is redirected for the autostart test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <QWidget>

#include <signal.h>

#include "common/TestUtil.h"
#include "shell/ProcessHelpers.h"

namespace {

// Creates the parent folders first and returns the path, so a call can stand directly as an
// argument of AddSourceFile.
QString Make(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    kttest::WriteAll(path, bytes);
    return path;
}

// The missing second source makes Go return 1, but the sources after it are still copied. A folder
// is copied with its contents under its own name, so sub/b.cdg appears in out as well as b.cdg.
TEST(ShellFileOp, CopyManyIntoOneFolderAndKeepGoingPastAFailure)
{
    const QString dir = kttest::MakeTempFolder("fileop-copy");
    CShellFileOp op;
    op.SetOperation(CShellFileOp::FO_COPY);
    op.AddSourceFile(Make(dir + "/a.mp3", "aaa"));
    op.AddSourceFile(dir + "/missing.mp3");
    op.AddSourceFile(Make(dir + "/sub/b.cdg", "bbb"));
    op.AddSourceFile(dir + "/sub");
    QDir().mkpath(dir + "/out");
    op.AddDestFile(dir + "/out");
    EXPECT_EQ(op.Go(), 1);
    EXPECT_EQ(kttest::ReadAll(dir + "/out/a.mp3"), QByteArray("aaa"));
    EXPECT_EQ(kttest::ReadAll(dir + "/out/b.cdg"), QByteArray("bbb"));
    EXPECT_EQ(kttest::ReadAll(dir + "/out/sub/b.cdg"), QByteArray("bbb"));
    EXPECT_TRUE(QFile::exists(dir + "/a.mp3"));
}

TEST(ShellFileOp, ExistingTargetIsReplacedOnlyWhenAsked)
{
    const QString dir = kttest::MakeTempFolder("fileop-replace");
    Make(dir + "/out/a.txt", "old");
    {
        CShellFileOp op;
        op.SetOperation(CShellFileOp::FO_COPY);
        op.AddSourceFile(Make(dir + "/a.txt", "new"));
        op.AddDestFile(dir + "/out");
        EXPECT_EQ(op.Go(), 1);
        // Without FOF_NOCONFIRMATION an existing target is kept and counts as a failure.
        EXPECT_EQ(kttest::ReadAll(dir + "/out/a.txt"), QByteArray("old"));
    }
    CShellFileOp op;
    op.SetOperation(CShellFileOp::FO_COPY);
    op.SetFlags(CShellFileOp::FOF_NOCONFIRMATION);
    op.AddSourceFile(dir + "/a.txt");
    op.AddDestFile(dir + "/out");
    EXPECT_EQ(op.Go(), 0);
    EXPECT_EQ(kttest::ReadAll(dir + "/out/a.txt"), QByteArray("new"));
}

TEST(ShellFileOp, MoveRenameAndDelete)
{
    const QString dir = kttest::MakeTempFolder("fileop-move");
    CShellFileOp move;
    move.SetOperation(CShellFileOp::FO_MOVE);
    // Pairs each source with the destination at the same position. Without it the tests above use
    // one destination for several sources.
    move.SetFlags(CShellFileOp::FOF_MULTIDESTFILES);
    move.AddSourceFile(Make(dir + "/1.wav", "1"));
    move.AddSourceFile(Make(dir + "/2.wav", "2"));
    // Neither x nor y exists yet, so the move has to create them.
    move.AddDestFile(dir + "/x/one.wav");
    move.AddDestFile(dir + "/y/two.wav");
    EXPECT_EQ(move.Go(), 0);
    EXPECT_FALSE(QFile::exists(dir + "/1.wav"));
    EXPECT_EQ(kttest::ReadAll(dir + "/y/two.wav"), QByteArray("2"));

    CShellFileOp ren;
    ren.SetOperation(CShellFileOp::FO_RENAME);
    ren.AddSourceFile(dir + "/x/one.wav");
    ren.AddDestFile(dir + "/x/uno.wav");
    EXPECT_EQ(ren.Go(), 0);
    EXPECT_TRUE(QFile::exists(dir + "/x/uno.wav"));

    CShellFileOp del;
    del.SetOperation(CShellFileOp::FO_DELETE);
    del.AddSourceFile(dir + "/x");
    del.AddSourceFile(dir + "/y/two.wav");
    // Never existed, so Go reports 1 although the other two are deleted.
    del.AddSourceFile(dir + "/never-there");
    EXPECT_EQ(del.Go(), 1);
    EXPECT_FALSE(QFile::exists(dir + "/x"));
    EXPECT_FALSE(QFile::exists(dir + "/y/two.wav"));
}

TEST(StartupShortcut, IsAnAutostartEntry)
{
    const QString config = kttest::MakeTempFolder("xdg-config");
    // Points the autostart folder at a temporary one, which keeps the test away from the user's
    // real login entries.
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    EXPECT_EQ(StartupShortcutPath(), config + "/autostart/KT420Mini.desktop");
    ASSERT_TRUE(CreateStartupShortcut("/opt/KT 420/bin/KT420Mini"));
    const QString text = QString::fromUtf8(kttest::ReadAll(StartupShortcutPath()));
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nName=KT420 Mini\n"));
    // The program path contains a blank, so Exec has to quote it or it would be split into two
    // words.
    EXPECT_TRUE(text.contains("\nExec=\"/opt/KT 420/bin/KT420Mini\"\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(DeleteStartupShortcut());
    EXPECT_FALSE(QFile::exists(StartupShortcutPath()));
    // Nothing is left to delete the second time, and that is reported as failure.
    EXPECT_FALSE(DeleteStartupShortcut());
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(ShellExecuteProgram, StartsExistingProgramsWithArgumentsOnly)
{
    EXPECT_EQ(ShellExecuteProgram("/nonexistent/tool"), 0);
    const QString dir = kttest::MakeTempFolder("shellexec");
    // The name holds a semicolon and a command substitution. A shell would act on them; a direct
    // start passes them through as plain text.
    const QString marker = dir + "/ran;touch injected$(touch injected)";
    const pid_t pid = ShellExecuteProgram("/usr/bin/touch", {marker});
    ASSERT_GT(pid, 0);
    QElapsedTimer t;
    t.start();
    // The program runs on its own after the call returns, so the file is polled for up to 10
    // seconds.
    while (!QFile::exists(marker) && t.elapsed() < 10000)
        QThread::msleep(10);
    // The whole text was one argument: the file has exactly that name.
    EXPECT_TRUE(QFile::exists(marker));
}

TEST(FileTypeCache, OneEntryPerExtension)
{
    const int a = CShGetFileInfo::GetIconIndex("/songs/one.mp3");
    const int b = CShGetFileInfo::GetIconIndex("/other/TWO.MP3");
    const int c = CShGetFileInfo::GetIconIndex("/songs/three.mp3");
    EXPECT_EQ(a, c);
    EXPECT_NE(a, b);  // the comparison of extensions is exact
    EXPECT_FALSE(CShGetFileInfo::GetTypeName("/songs/one.mp3").isEmpty());
    // Three lookups and a type name query used .mp3 or .MP3; the exact spelling .mp3 must have a
    // single cache entry.
    int nMp3 = 0;
    for (const QString& e : CShGetFileInfo::CacheEntries())
        if (e.startsWith(".mp3|"))
            ++nMp3;
    EXPECT_EQ(nMp3, 1);
    EXPECT_TRUE(CShGetFileInfo::GetIcon(-1).isNull());
}

TEST(ForegroundWindow, NullAndShownWindows)
{
    EXPECT_EQ(ForceForegroundWindow(static_cast<QWidget*>(nullptr)), 0);
    QWidget w;
    const int r = ForceForegroundWindow(&w);
    // The desktop may refuse to hand over the foreground, so both answers are accepted. The window
    // must be visible either way, although it was never shown before the call.
    EXPECT_TRUE(r == 0 || r == 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(IsThemeActiveAndSupported());
}

}  // namespace
