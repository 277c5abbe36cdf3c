// The player program started on a full data disk, as a person at a terminal meets it: the kept files
// stay whole and, with the log on the same full disk, the failure is on standard error.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "common/TestUtil.h"

namespace {

TEST(FullDiskProgram, KeptFilesStayWholeAndStandardErrorSaysWhy)
{
    const QString root = kttest::MakeTempFolder(QStringLiteral("full-disk-root"));
    if (::mount("tmpfs", QFile::encodeName(root).constData(), "tmpfs", 0, "size=4m,mode=0700") != 0)
        GTEST_SKIP() << "no small file system can be mounted here (needs the superuser)";
    struct Unmount {
        QString strRoot;
        ~Unmount() { ::umount2(QFile::encodeName(strRoot).constData(), MNT_DETACH); }
    } unmount{root};

    // What an earlier run kept.
    const QByteArray registry =
        "[HKEY_CURRENT_USER]\nSoftware\\ZEMO%20Vedoradava%20Inc.\\KT420Mini\\Settings\\Config=/songs/old.ini\n";
    const QByteArray settings = "[Settings]\nstrKeptByTheTest=yes\n";
    ASSERT_TRUE(kttest::WriteAll(root + "/registry.ini", registry));
    ASSERT_TRUE(kttest::WriteAll(root + "/KT420Mini.ini", settings));
    {
        QFile filler(root + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size()) {}
        while (filler.write(block.left(1)) > 0) {}
    }

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KT420_HOME", root);
    env.insert("KT420_NULL_AUDIO", "1");
    env.insert("KT420_LOG_SOCKET_PORT", "0");
    env.remove("KT420_LOG_TO_TERMINAL");  // the log goes to its file only, while it can be written
    env.insert("HOME", kttest::MakeTempFolder(QStringLiteral("full-disk-home")));
    env.remove("XDG_CONFIG_HOME");
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(KT_PLAYER_PROGRAM), {});
    ASSERT_TRUE(player.waitForStarted(30000));
    QByteArray err;
    QElapsedTimer t;
    t.start();
    while (!err.contains("cannot save") && t.elapsed() < 60000 && player.state() == QProcess::Running) {
        player.waitForReadyRead(200);
        err += player.readAllStandardError();
        QCoreApplication::processEvents();
    }
    player.terminate();
    EXPECT_TRUE(player.waitForFinished(60000));
    err += player.readAllStandardError();
    if (player.state() != QProcess::NotRunning) {
        player.kill();
        player.waitForFinished(10000);
    }
    EXPECT_TRUE(err.contains("cannot save") && err.contains("the old file is kept")) << err.right(3000).constData();
    EXPECT_EQ(kttest::ReadAll(root + "/registry.ini"), registry);
    EXPECT_EQ(kttest::ReadAll(root + "/KT420Mini.ini"), settings);
}

}  // namespace
